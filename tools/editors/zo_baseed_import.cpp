// The base editor's asset import from a scene of named helper objects (lights, actors,
// path keys, pathfind nodes, event boxes), and the three optimisation commands that ask
// their parameters before running the base's own tools.
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Turns the objects of a scene into items of a base according to their names, and runs three
// optimisation tools with values from dialogs. The import goes over the scene three times: lights,
// then dash-separated names, then event boxes. An item already known by its name is updated,
// otherwise it is created, so a scene can be imported again after changes. The import takes the
// scene over and frees it.
enum {
    CENTRED = -1,
    IMPORT_MAXKEY = 65535, // highest path key index an object may name
    OPTIM_FRAMES = 6,
    OPTIM_MINFRAMES = 2,
    OPTIM_MAXFRAMES = 65536,
    OPTIM_TEXTURESIZE = 2048,
    OPTIM_COLORS = 256,
    OPTIM_MINCOLORS = 2,
};

static const char import_light[] = "light_";
// Begins with the light prefix too, so ambient objects are found by the same pass as the other
// lights.
static const char import_ambient[] = "light_ambient";
static const char import_eventbox[] = "eventbox_";

// True when text begins with prefix, ASCII case ignored.
static bool startswith(const char *text, const char *prefix)
{
    for (; *prefix; text++, prefix++) {
        // Only the text is lowered, so prefixes must be written in lower case: "Light_a" matches
        // "light_". A text shorter than the prefix fails at its terminating zero, which ends the
        // loop in time.
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

static bool same(const char *a, const char *b)
{
    return zo_str_cmpcase(a, b) == 0;
}

static void importlight(zo_tbase *base, zo_tobj3d *o, const char *objectname)
{
    // sizeof counts the terminating zero, hence the minus one. The rest of the object name is the
    // light's name: "light_ambient1" gives "ambient1".
    const char *name = objectname + sizeof import_light - 1;
    float x, y, z;
    zo_obj3d_getpos(o, &x, &y, &z);
    int32_t a, r, g, b;
    zo_obj3d_getfacecolor(o, 0, 0, &a, &r, &g, &b);
    zo_tlight *light = zo_base_getnamedlight(base, name);
    if (!light) {
        zo_base_insertlight(base, name);
        // The new light is taken from the end of the base's list.
        light = zo_base_getindexedlight(base, zo_base_getnblight(base) - 1);
        if (!light)
            return;
        // These settings are made only for a new light. One that already exists keeps its own and
        // gets just the position, radius and colour below.
        zo_light_setactor(light);
        if (startswith(objectname, import_ambient))
            zo_light_setambient(light);
    }
    zo_light_setfirstpos(light, x, y, z);
    zo_light_setradius(light, zo_obj3d_getsphere(o));
    zo_light_setcolor(light, r, g, b);
}

// Actors, path keys and pathfind nodes of the dash-separated names, read as comma
// fields of one buffer: each test compares the text the previous step left in it.
static void importnamed(zo_tbase *base, zo_tobj3d *o, const char *objectname)
{
    char line[ZO_STR_SIZE], field[ZO_STR_SIZE], name[ZO_STR_SIZE];
    // The dashes are replaced in a copy, so the object keeps its name. "path-door-3" becomes the
    // fields "path", "door" and "3". A dash inside a name would split it as well.
    zo_str_copy(line, objectname);
    for (char *c = line; *c; c++)
        if (*c == '-')
            *c = ',';
    float x, y, z;
    zo_obj3d_getpos(o, &x, &y, &z);
    zo_vub_getfield(field, line, 0);
    if (same(field, "actor")) {
        // The model is the third part and the actor the second: "actor-guard-soldier" is actor
        // guard with model soldier. The model is looked up first, and without it no actor is
        // created or moved.
        zo_vub_getfield(field, line, 2);
        zo_tmodel *model = zo_base_getnamedmodel(base, field);
        if (model) {
            const int32_t index = zo_base_getmodelindex(base, model);
            zo_str_copy(name, field);
            zo_vub_getfield(field, line, 1);
            zo_tactor *actor = zo_base_getnamedactor(base, field);
            if (actor) {
                // An actor that exists is moved and given the model, so importing it again does
                // not add a second one.
                zo_actor_setfirstpos(actor, x, y, z);
                zo_actor_setmodelindex(base, actor, index);
            } else {
                zo_base_insertactor(base, field, index, x, y, z, 0, 0, 0);
            }
        }
    }
    if (same(field, "path")) {
        zo_vub_getfield(name, line, 1);
        zo_tpath *path = zo_base_getnamedpath(base, name);
        if (!path) {
            path = zo_path_new();
            zo_path_setname(path, name);
            zo_base_insertpath(base, path);
            // Fetched again by name after the insertion, so the test below sees what the base
            // really holds.
            path = zo_base_getnamedpath(base, name);
        }
        zo_vub_getfield(field, line, 2);
        const int32_t key = zo_str_dectoint(field);
        // The upper limit also bounds the loop below, which could otherwise add keys almost
        // without end for a huge number in a name.
        if (path && key >= 0 && key <= IMPORT_MAXKEY) {
            // Adds keys at the end until the wanted index exists, so the objects may come in any
            // order. With 2 keys and index 4, keys 2, 3 and 4 are added, and only key 4 is set
            // here.
            while (zo_path_getnbkey(path) <= key)
                zo_path_insertkey(path, zo_path_getnbkey(path));
            zo_path_setkey(path, key, x, y, z, 0, 0, 0);
        }
    }
    if (same(field, "pathfind")) {
        zo_vub_getfield(name, line, 1);
        zo_tpathfind *graph = zo_base_getnamedpathfind(base, name);
        if (!graph) {
            graph = zo_pathfind_new();
            zo_pathfind_setname(graph, name);
            zo_base_insertpathfind(base, graph);
            graph = zo_base_getnamedpathfind(base, name);
        }
        zo_vub_getfield(field, line, 2);
        if (!graph)
            return;
        // Nodes are identified by the text of the third part, not by a number. An unknown name
        // adds a node at the end and names it.
        int32_t node = zo_pathfind_getnamednode(graph, field);
        if (node < 0) {
            zo_pathfind_insertnode(graph);
            node = zo_pathfind_getnbnode(graph) - 1;
            zo_pathfind_setnodename(graph, node, field);
        }
        zo_pathfind_setnodepos(graph, node, x, y, z);
        zo_pathfind_setnoderadius(graph, node, zo_obj3d_getsphere(o));
    }
}

static void importeventbox(zo_tbase *base, zo_tobj3d *o, const char *objectname)
{
    const char *name = objectname + sizeof import_eventbox - 1;
    float lo[3], hi[3];
    zo_obj3d_calculatebox(o, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    float c[3], h[3];
    for (int32_t a = 0; a < 3; a++) {
        // Event boxes take a centre and half sizes. Bounds of 2 and 10 on one axis give a centre
        // of 6 and a half size of 4.
        c[a] = (lo[a] + hi[a]) * 0.5f;
        h[a] = (hi[a] - lo[a]) * 0.5f;
    }
    zo_teventbox *box = zo_base_getnamedeventbox(base, name);
    // A box that exists only gets the new position and size, and its other properties stay.
    if (box) {
        zo_eventbox_setfirstpos(box, c[0], c[1], c[2]);
        zo_eventbox_setsize(box, h[0], h[1], h[2]);
        return;
    }
    box = zo_eventbox_new();
    zo_eventbox_setname(box, name);
    zo_eventbox_setfirstpos(box, c[0], c[1], c[2]);
    zo_eventbox_setsize(box, h[0], h[1], h[2]);
    zo_base_inserteventbox(base, box);
}

void zo_baseed_importassetfromscn3d(zo_tbase *base, zo_tscn3d *scene)
{
    if (!base) {
        // The scene is freed even when there is no base to import into, so the caller never has to
        // release it.
        zo_scn3d_free(scene);
        return;
    }
    if (!scene) {
        char path[ZO_STR_SIZE] = "";
        zo_winbox_fileselect("Select scene to import", "scn", path, CENTRED, CENTRED);
        if (path[0] != 0)
            scene = zo_scn3d_load(path);
        // Covers both a cancelled choice and a file that failed to load.
        if (!scene)
            return;
    }
    const int32_t count = zo_scn3d_getnbobj3d(scene);
    for (int32_t i = 0; i < count; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        if (startswith(zo_obj3d_getname(o), import_light))
            importlight(base, o, zo_obj3d_getname(o));
    }
    // No name test is needed in this pass, as importnamed compares the first part itself and
    // ignores other names.
    for (int32_t i = 0; i < count; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        importnamed(base, o, zo_obj3d_getname(o));
    }
    for (int32_t i = 0; i < count; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        if (startswith(zo_obj3d_getname(o), import_eventbox))
            importeventbox(base, o, zo_obj3d_getname(o));
    }
    // Freed after the last pass, because the object names handed to the helpers belong to the
    // scene.
    zo_scn3d_free(scene);
}

// ---------------------------------------------------------------------------
// Optimisation

int32_t zo_baseed_optimizeanim(zo_tbase *base)
{
    if (!base)
        return 0;
    int32_t frames = OPTIM_FRAMES;
    zo_winbox_modify("Minimun frames to optimize", &frames, OPTIM_MINFRAMES, OPTIM_MAXFRAMES,
                     CENTRED, CENTRED);
    // The tool runs with whatever value the dialog leaves, 6 if it is not changed.
    zo_base_optimizeanim(base, frames);
    return 0;
}

int32_t zo_baseed_optimizetexture(zo_tbase *base)
{
    if (!base)
        return 0;
    // Lists the sizes from 2048 down to 8, halving each time, which makes nine entries.
    for (int32_t size = OPTIM_TEXTURESIZE; size >= 8; size >>= 1) {
        char entry[ZO_STR_SIZE];
        zo_str_copy(entry, "Texture size optimization = ");
        zo_str_appenddec(entry, size);
        zo_winbox_addselect(0, entry, 0);
    }
    const int32_t index =
        zo_winbox_select("Select texture size limit", nullptr, nullptr, CENTRED, CENTRED, 0);
    // Leaves before the number of colours is asked, with nothing optimised.
    if (index < 0)
        return -1;
    int32_t colors = OPTIM_COLORS;
    zo_winbox_modify("Number of colors", &colors, OPTIM_MINCOLORS, OPTIM_COLORS, CENTRED, CENTRED);
    // Each list position halves the size once more, so the shift turns the index back into a size:
    // index 3 gives 2048 >> 3 = 256. It relies on the list above starting at the same constant.
    zo_base_optimizetexture(base, OPTIM_TEXTURESIZE >> index, colors);
    return 0;
}

int32_t zo_baseed_generategeom(zo_tbase *base)
{
    if (!base)
        return 0;
    // The position in this table is the number handed to the base, so the order matters. "None" is
    // index 0 and a real choice, while a cancelled list is negative.
    static const char *const kinds[] = {"None", "Triangle list", "Triangle fan", "Triangle strip",
                                        "Triangle fan and strip"};
    for (const char *kind : kinds)
        zo_winbox_addselect(0, kind, 0);
    const int32_t index = zo_winbox_listselect(nullptr, nullptr, CENTRED, CENTRED, 0);
    if (index < 0)
        return -1;
    zo_base_generategeom(base, index);
    return 0;
}
