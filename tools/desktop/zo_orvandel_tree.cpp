// The project tree's rows: built from the base editor's data at every walk, in drawing
// order, under the desktop's open flags; and the tree's geometry in the desktop window.
#include "tools/desktop/zo_orvandel_tree.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// Stands in for a missing scene, a material without a picture and a field without a name value.
// Objects, portals, models and the like whose name is null get an empty name through tree_text
// instead.
const char tree_noname[] = "No name";
const char tree_box[] = "Tree";

// The state of one walk, passed by reference through all the row builders. The single row is
// overwritten by each emit, so a visitor that wants to keep a row's text after returning must copy
// it.
struct TreeWalk {
    zo_torvandeltreevisit visit;
    void *user;
    // Rows emitted so far, which is also the number the next row gets.
    int32_t count;
    // Set when the visitor answers nonzero and not cleared again during the walk.
    bool stopped;
    zo_torvandeltreerow row;
};

const char *tree_text(const char *text)
{
    return text ? text : "";
}

// Emits one row of prefix + name (+ suffix); false once the walk has ended.
bool tree_emit(TreeWalk &w, int32_t header, int32_t node, int32_t index, const char *prefix,
               const char *name, const char *suffix = nullptr)
{
    // This test lets the row builders ignore the result: after a stop their loops run to the end,
    // but the visitor is not called and the count does not move.
    if (w.stopped)
        return false;
    zo_torvandeltreerow &r = w.row;
    // Numbers start at 0. The row on which the visitor stops is already counted, so a stop at row
    // 5 makes the walk return 6.
    r.number = w.count++;
    r.header = header;
    r.node = node;
    r.index = index;
    zo_str_copy(r.text, prefix);
    zo_str_append(r.text, tree_text(name));
    if (suffix)
        zo_str_append(r.text, suffix);
    // Without a visitor the rows are still built and numbered, which makes a walk with a null
    // visit a plain row count.
    if (w.visit && w.visit(&r, w.user))
        w.stopped = true;
    return !w.stopped;
}

// A null scene reads "No name", while a scene whose name is null reads as empty text.
const char *tree_scenename(zo_tscn3d *scene)
{
    return scene ? tree_text(zo_scn3d_getname(scene)) : tree_noname;
}

// A material is shown under the name of its bitmap, so materials sharing a bitmap show the same
// text.
const char *tree_materialname(zo_tmaterial3d *material)
{
    zo_tbitmap *picture = material ? zo_material3d_getbitmap(material) : nullptr;
    return picture ? tree_text(zo_bitmap_getname(picture)) : tree_noname;
}

// "      " + the name of every object of the scene.
void tree_objects(TreeWalk &w, int32_t node, zo_tscn3d *scene)
{
    // A null scene counts as having no objects, so callers may pass on whatever scene lookup gave
    // them.
    int32_t n = scene ? zo_scn3d_getnbobj3d(scene) : 0;
    for (int32_t i = 0; i < n; i++)
        tree_emit(w, 0, node, -1, "      ", zo_obj3d_getname(zo_scn3d_getindexedobj3d(scene, i)));
}

zo_tscn3d *tree_sectorscene(zo_tworld3d *world, int32_t s)
{
    return zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, s));
}

// The lists of a world: its materials, sectors, objects, portals and occluders (typed
// occluders name their kind).
void tree_worldmaterial(TreeWalk &w, int32_t node, zo_tworld3d *world)
{
    // Material rows carry their index in the world, which lets the receiver of a row find the
    // material again; the sector, object, portal and occluder rows carry -1.
    int32_t n = world ? zo_world3d_getnbmaterial3d(world) : 0;
    for (int32_t i = 0; i < n; i++)
        tree_emit(w, 0, node, i, "    ",
                  tree_materialname(zo_world3d_getindexedmaterial3d(world, i)));
}

void tree_worldsector(TreeWalk &w, int32_t node, zo_tworld3d *world)
{
    int32_t n = world ? zo_world3d_getnbsector(world) : 0;
    for (int32_t s = 0; s < n; s++)
        tree_emit(w, 0, node, -1, "    ", tree_scenename(tree_sectorscene(world, s)));
}

// Each sector of the world as a row of its scene's name (an indented "- " heading),
// followed by the rows rows(s, scene) emits for it; the scene may be null.
template <class Rows>
void tree_sectors(TreeWalk &w, int32_t node, zo_tworld3d *world, const Rows &rows)
{
    int32_t n = world ? zo_world3d_getnbsector(world) : 0;
    for (int32_t s = 0; s < n; s++) {
        zo_tscn3d *scene = tree_sectorscene(world, s);
        // The heading is emitted before rows() runs and also for a null scene, so a sector without
        // a scene still shows as "    - No name".
        tree_emit(w, 0, node, -1, "    - ", tree_scenename(scene));
        rows(s, scene);
    }
}

void tree_worldobject(TreeWalk &w, int32_t node, zo_tworld3d *world)
{
    // The sector number is not needed here, and tree_objects copes with a null scene itself,
    // unlike the portal and occluder lists, which test for it first.
    tree_sectors(w, node, world, [&](int32_t, zo_tscn3d *scene) { tree_objects(w, node, scene); });
}

void tree_worldportal(TreeWalk &w, int32_t node, zo_tworld3d *world)
{
    tree_sectors(w, node, world, [&](int32_t s, zo_tscn3d *scene) {
        // Leaves the lambda for this sector only; tree_sectors goes on with the next one.
        if (!scene)
            return;
        int32_t portals = zo_world3d_getnbportal(world, s);
        for (int32_t p = 0; p < portals; p++)
            tree_emit(w, 0, node, -1, "      ", zo_world3d_getportalname(world, s, p));
    });
}

void tree_worldoccluder(TreeWalk &w, int32_t node, zo_tworld3d *world, bool typed)
{
    tree_sectors(w, node, world, [&](int32_t s, zo_tscn3d *scene) {
        if (!scene)
            return;
        int32_t occluders = zo_world3d_getnboccluder(world, s);
        for (int32_t j = 0; j < occluders; j++) {
            // Occluders are labelled by their position in the sector, so numbering restarts at 0
            // under each heading. Occluder 2 of type 1 reads "Occluder 2 (antiportal)" when typed
            // and "Occluder 2" otherwise. The local buffer is enough because tree_emit copies it
            // into the row.
            char name[ZO_STR_SIZE];
            zo_str_copy(name, "Occluder ");
            zo_str_appenddec(name, j);
            if (typed) {
                int32_t type = zo_world3d_getoccludertype(world, s, j);
                zo_str_append(name, " (");
                // A type other than 0 or 1 leaves the parentheses empty.
                zo_str_append(name, type == 0 ? "sphere" : type == 1 ? "antiportal" : "");
                zo_str_append(name, ")");
            }
            tree_emit(w, 0, node, -1, "      ", name);
        }
    });
}

// A model's row: its name, the level tag after its deepest level of detail and the
// skin's animation count.
void tree_model(TreeWalk &w, int32_t node, int32_t index, zo_tmodel *model)
{
    zo_tskin *skin = zo_model_getskin(model);
    const char *tag = ", lod=0, anim=";
    // The deepest slot is tested first, so the highest filled one decides the tag, and slot n is
    // shown as level n + 1. A skin with slots 0 and 1 filled and 4 animations gives " (lod=2,
    // anim=4)".
    if (zo_skin_getscn3d(skin, 2))
        tag = " (lod=3, anim=";
    else if (zo_skin_getscn3d(skin, 1))
        tag = " (lod=2, anim=";
    else if (zo_skin_getscn3d(skin, 0))
        tag = " (lod=1, anim=";
    char suffix[ZO_STR_SIZE];
    zo_str_copy(suffix, tag);
    // A model without a skin shows 0 animations.
    zo_str_appenddec(suffix, skin ? zo_skin_getnbanim(skin) : 0);
    zo_str_append(suffix, ")");
    tree_emit(w, 0, node, index, "    ", zo_model_getname(model), suffix);
}

// Emits the rows below one open sub-header. The sources are fetched anew on each call, so the rows
// follow the editor's current data. A missing source gives no rows rather than an error.
void tree_body(TreeWalk &w, int32_t node)
{
    zo_tbase *base = zo_baseed_getptrbase();
    // The base's own world feeds the Base nodes, while the editor's world and scene below feed the
    // World and Scene nodes.
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tworld3d *edworld = zo_baseed_getptrworld3d();
    zo_tscn3d *scene = zo_baseed_getptrscn3d();
    switch (node) {
    case ZO_ORVANDEL_TREEBASIC:
        for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++) {
            zo_ttexteditor *text = zo_baseed_getindexedbasic(i);
            // A missing text editor still gets a blank row, so the rows stay in step with the
            // editor's indices.
            tree_emit(w, 0, node, i, "    ", text ? zo_winbox_texteditorgetname(text) : "");
        }
        break;
    case ZO_ORVANDEL_TREEFIELD:
        for (int32_t i = 0; i < zo_baseed_getnbfield(); i++) {
            // A field's name is the value stored in it under the key "baseed_field"; without that
            // value the row reads "No name".
            const char *name =
                zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(i), "baseed_field");
            tree_emit(w, 0, node, i, "    ", name ? name : tree_noname);
        }
        break;
    case ZO_ORVANDEL_TREEGRAPHEDITOR:
        for (int32_t i = 0; i < zo_baseed_getnbgrapheditor(); i++)
            tree_emit(w, 0, node, i, "    ",
                      zo_grapheditor_getname(zo_baseed_getindexedgrapheditor(i)));
        break;
    case ZO_ORVANDEL_TREEBASENAME:
        if (base)
            tree_emit(w, 0, node, 0, "    ", zo_base_getname(base));
        break;
    case ZO_ORVANDEL_TREEBASEMATERIAL:
        tree_worldmaterial(w, node, world);
        break;
    case ZO_ORVANDEL_TREEBASESECTOR:
        tree_worldsector(w, node, world);
        break;
    case ZO_ORVANDEL_TREEBASEOBJECT:
        // No world means no rows at all here, models included. Past this test base cannot be null,
        // since world is taken from it, which is why the model loop does not check base again.
        if (!world)
            break;
        tree_worldobject(w, node, world);
        for (int32_t i = 0; i < zo_base_getnbmodel(base); i++) {
            zo_tmodel *model = zo_base_getindexedmodel(base, i);
            tree_emit(w, 0, node, -1, "    - ", zo_model_getname(model));
            // Objects are listed from the skin's slot 0; the scenes in its other slots are not
            // shown.
            tree_objects(w, node, zo_skin_getscn3d(zo_model_getskin(model), 0));
        }
        break;
    case ZO_ORVANDEL_TREEBASEPORTAL:
        tree_worldportal(w, node, world);
        break;
    case ZO_ORVANDEL_TREEBASEOCCLUDER:
        tree_worldoccluder(w, node, world, true);
        break;
    case ZO_ORVANDEL_TREEBASEMODEL:
        for (int32_t i = 0; base && i < zo_base_getnbmodel(base); i++)
            tree_model(w, node, i, zo_base_getindexedmodel(base, i));
        break;
    case ZO_ORVANDEL_TREEBASEACTOR:
        for (int32_t i = 0; base && i < zo_base_getnbactor(base); i++) {
            zo_tactor *actor = zo_base_getindexedactor(base, i);
            // The actor refers to its model by index. When no model is found for it, the row ends
            // in "()"; otherwise the model name follows the actor name directly, as in
            // "guard(soldier)".
            zo_tmodel *model = zo_base_getindexedmodel(base, zo_actor_getmodelindex(actor));
            char suffix[ZO_STR_SIZE];
            zo_str_copy(suffix, "(");
            zo_str_append(suffix, tree_text(model ? zo_model_getname(model) : nullptr));
            zo_str_append(suffix, ")");
            tree_emit(w, 0, node, i, "    ", zo_actor_getname(actor), suffix);
        }
        break;
    case ZO_ORVANDEL_TREEBASELIGHT:
        for (int32_t i = 0; base && i < zo_base_getnblight(base); i++)
            tree_emit(w, 0, node, i, "    ", zo_light_getname(zo_base_getindexedlight(base, i)));
        break;
    case ZO_ORVANDEL_TREEBASESHADOW:
        for (int32_t i = 0; base && i < zo_base_getnbshadow(base); i++) {
            // Both buffers start empty so that the text built from them is valid even if a name is
            // not filled in. Sector "hall" and object "lamp" are joined to "hall:lamp".
            char sector[ZO_STR_SIZE] = "", object[ZO_STR_SIZE] = "";
            zo_base_getshadowname(base, i, sector, object);
            zo_str_append(sector, ":");
            tree_emit(w, 0, node, i, "    ", sector, object);
        }
        break;
    case ZO_ORVANDEL_TREEBASEBITMAP:
        for (int32_t i = 0; base && i < zo_base_getnbbitmap(base); i++) {
            zo_tbitmap *picture = zo_base_getindexedbitmap(base, i);
            tree_emit(w, 0, node, i, "    ", picture ? zo_bitmap_getname(picture) : "");
        }
        break;
    case ZO_ORVANDEL_TREEBASEEVENTBOX:
        for (int32_t i = 0; base && i < zo_base_getnbeventbox(base); i++)
            tree_emit(w, 0, node, i, "    ",
                      zo_eventbox_getname(zo_base_getindexedeventbox(base, i)));
        break;
    case ZO_ORVANDEL_TREEBASEPATH:
        for (int32_t i = 0; base && i < zo_base_getnbpath(base); i++)
            tree_emit(w, 0, node, i, "    ", zo_path_getname(zo_base_getindexedpath(base, i)));
        break;
    case ZO_ORVANDEL_TREEBASEPATHFIND:
        for (int32_t i = 0; base && i < zo_base_getnbpathfind(base); i++)
            tree_emit(w, 0, node, i, "    ",
                      zo_pathfind_getname(zo_base_getindexedpathfind(base, i)));
        break;
    case ZO_ORVANDEL_TREEWORLDNAME:
        if (edworld)
            tree_emit(w, 0, node, 0, "    ", zo_world3d_getname(edworld));
        break;
    case ZO_ORVANDEL_TREEWORLDMATERIAL:
        tree_worldmaterial(w, node, edworld);
        break;
    case ZO_ORVANDEL_TREEWORLDSECTOR:
        tree_worldsector(w, node, edworld);
        break;
    case ZO_ORVANDEL_TREEWORLDOBJECT:
        tree_worldobject(w, node, edworld);
        break;
    case ZO_ORVANDEL_TREEWORLDPORTAL:
        tree_worldportal(w, node, edworld);
        break;
    case ZO_ORVANDEL_TREEWORLDOCCLUDER:
        // The editor's world lists its occluders without their kind, unlike the base's list.
        tree_worldoccluder(w, node, edworld, false);
        break;
    case ZO_ORVANDEL_TREESCENENAME:
        if (scene)
            tree_emit(w, 0, node, 0, "    ", zo_scn3d_getname(scene));
        break;
    case ZO_ORVANDEL_TREESCENEMATERIAL:
        // These material rows carry -1 as index, although the material rows of both worlds carry a
        // real one.
        for (int32_t i = 0; scene && i < zo_scn3d_getnbmaterial3d(scene); i++)
            tree_emit(w, 0, node, -1, "    ",
                      tree_materialname(zo_scn3d_getindexedmaterial3d(scene, i)));
        break;
    case ZO_ORVANDEL_TREESCENEOBJECT:
        for (int32_t i = 0; scene && i < zo_scn3d_getnbobj3d(scene); i++)
            tree_emit(w, 0, node, -1, "    ", zo_obj3d_getname(zo_scn3d_getindexedobj3d(scene, i)));
        break;
    // The four top nodes have no rows of their own; their sub-headers are separate entries of the
    // header table.
    default:
        break;
    }
}

// The headers in drawing order: the base's Model header comes before its Actor header
// although the Actor flag is stored first. A sub-header shows while its parent is open.
struct TreeHeader {
    int32_t node;
    // Also used as an index into the open flags, so it must be a node value or negative.
    int32_t parent; // -1 for the four top headers
    const char *label;
};

// clang-format off
const TreeHeader tree_headers[] = {
    {ZO_ORVANDEL_TREEPROJECT, -1, "Project"},
    {ZO_ORVANDEL_TREEBASIC, ZO_ORVANDEL_TREEPROJECT, "Basic"},
    {ZO_ORVANDEL_TREEFIELD, ZO_ORVANDEL_TREEPROJECT, "Field"},
    {ZO_ORVANDEL_TREEGRAPHEDITOR, ZO_ORVANDEL_TREEPROJECT, "Grapheditor"},
    {ZO_ORVANDEL_TREEBASE, -1, "Base"},
    {ZO_ORVANDEL_TREEBASENAME, ZO_ORVANDEL_TREEBASE, "Name"},
    {ZO_ORVANDEL_TREEBASEMATERIAL, ZO_ORVANDEL_TREEBASE, "Material"},
    {ZO_ORVANDEL_TREEBASESECTOR, ZO_ORVANDEL_TREEBASE, "Sector"},
    {ZO_ORVANDEL_TREEBASEOBJECT, ZO_ORVANDEL_TREEBASE, "Object"},
    {ZO_ORVANDEL_TREEBASEPORTAL, ZO_ORVANDEL_TREEBASE, "Portal"},
    {ZO_ORVANDEL_TREEBASEOCCLUDER, ZO_ORVANDEL_TREEBASE, "Occluder"},
    {ZO_ORVANDEL_TREEBASEMODEL, ZO_ORVANDEL_TREEBASE, "Model"},
    {ZO_ORVANDEL_TREEBASEACTOR, ZO_ORVANDEL_TREEBASE, "Actor"},
    {ZO_ORVANDEL_TREEBASELIGHT, ZO_ORVANDEL_TREEBASE, "Light"},
    {ZO_ORVANDEL_TREEBASESHADOW, ZO_ORVANDEL_TREEBASE, "Shadow"},
    {ZO_ORVANDEL_TREEBASEBITMAP, ZO_ORVANDEL_TREEBASE, "Bitmap"},
    {ZO_ORVANDEL_TREEBASEEVENTBOX, ZO_ORVANDEL_TREEBASE, "Eventbox"},
    {ZO_ORVANDEL_TREEBASEPATH, ZO_ORVANDEL_TREEBASE, "Path"},
    {ZO_ORVANDEL_TREEBASEPATHFIND, ZO_ORVANDEL_TREEBASE, "Pathfind"},
    {ZO_ORVANDEL_TREEWORLD, -1, "World"},
    {ZO_ORVANDEL_TREEWORLDNAME, ZO_ORVANDEL_TREEWORLD, "Name"},
    {ZO_ORVANDEL_TREEWORLDMATERIAL, ZO_ORVANDEL_TREEWORLD, "Material"},
    {ZO_ORVANDEL_TREEWORLDSECTOR, ZO_ORVANDEL_TREEWORLD, "Sector"},
    {ZO_ORVANDEL_TREEWORLDOBJECT, ZO_ORVANDEL_TREEWORLD, "Object"},
    {ZO_ORVANDEL_TREEWORLDPORTAL, ZO_ORVANDEL_TREEWORLD, "Portal"},
    {ZO_ORVANDEL_TREEWORLDOCCLUDER, ZO_ORVANDEL_TREEWORLD, "Occluder"},
    {ZO_ORVANDEL_TREESCENE, -1, "Scene"},
    {ZO_ORVANDEL_TREESCENENAME, ZO_ORVANDEL_TREESCENE, "Name"},
    {ZO_ORVANDEL_TREESCENEMATERIAL, ZO_ORVANDEL_TREESCENE, "Material"},
    {ZO_ORVANDEL_TREESCENEOBJECT, ZO_ORVANDEL_TREESCENE, "Object"},
};
// clang-format on
static_assert(sizeof(tree_headers) / sizeof(tree_headers[0]) == ZO_ORVANDEL_TREENBNODE,
              "every node has one header");
// Nodes index the open flags directly, so a node added without a matching flag would make the walk
// read past them.
static_assert((int32_t)ZO_ORVANDEL_TREENBNODE == (int32_t)ZO_ORVANDEL_DESKTOPNBOPEN,
              "one open flag per node");

} // namespace

// Visits the header table in order and returns the number of rows emitted. With all nodes closed
// that is 4 rows; opening Project alone adds its three sub-headers and gives 7.
int32_t zo_orvandel_treewalk(zo_torvandeltreevisit visit, void *user)
{
    // The flags are read in place, not copied: a visitor that changes the flag of the header it is
    // being given decides whether that header's rows follow in this same walk.
    const int32_t *open = ptr_torvandel->desktopopen;
    TreeWalk w{visit, user, 0, false, {}};
    for (const TreeHeader &h : tree_headers) {
        // A closed parent hides its sub-headers but leaves their flags alone, so they come back as
        // they were when the parent is opened again.
        if (h.parent >= 0 && !open[h.parent])
            continue;
        // The sign tells open ("-") from closed ("+"), and sub-headers are indented by two more
        // spaces than top headers.
        const char *prefix =
            h.parent < 0 ? (open[h.node] ? "- " : "+ ") : (open[h.node] ? "  - " : "  + ");
        if (!tree_emit(w, 1, h.node, -1, prefix, h.label))
            break;
        if (h.parent >= 0 && open[h.node])
            tree_body(w, h.node);
        // tree_body returns nothing, so a stop inside its rows is noticed here, before the next
        // header is built.
        if (w.stopped)
            break;
    }
    return w.count;
}

// Nonzero exactly when the view mode equals ZO_ORVANDEL_TREEVIEWMODEFULL. The mode is looked up in
// the system field on each call, so a change there takes effect at the next call.
int32_t zo_orvandel_treehidden()
{
    return zo_field_getindexedkeyint(zo_sys_getfield(), ptr_tbaseed->viewmodekey, 0) ==
           ZO_ORVANDEL_TREEVIEWMODEFULL;
}

int32_t zo_orvandel_treewidth()
{
    return ptr_torvandel->desktopwide ? ZO_ORVANDEL_TREEWIDE : ZO_ORVANDEL_TREENARROW;
}

// The rows start 8 units inside the corner of the "Tree" box. One row height is held back before
// dividing, so a box 10.5 rows high holds 9 rows. Truncation makes a box of half a row give 0, but
// one of zero height gives -1.
void zo_orvandel_treegeometry(zo_twbwindow *window, int32_t *x, int32_t *y, int32_t *rows)
{
    *x = zo_winbox_windowgetrealposxressource(window, tree_box) + 8;
    *y = zo_winbox_windowgetrealposyressource(window, tree_box) + 8;
    // C++ division truncates toward zero, as the row count wants
    *rows = (zo_winbox_windowgetsizeyressource(window, tree_box) - ZO_ORVANDEL_TREEROWHEIGHT) /
            ZO_ORVANDEL_TREEROWHEIGHT;
}

// Cuts out the part of a row's text visible at a horizontal scroll, counted in characters.
// "Project" with scrollx 2 and width 3 gives "oje". shown needs room for the characters copied
// plus the closing zero, at most ZO_STR_SIZE bytes.
void zo_orvandel_treeshown(const char *text, int32_t scrollx, int32_t width, char *shown)
{
    // Set first so that the early return for text scrolled fully out of view leaves a valid empty
    // string.
    shown[0] = 0;
    int32_t size = zo_str_getsize(text);
    // A negative scroll would read before the start of the text, so it counts as 0.
    if (scrollx < 0)
        scrollx = 0;
    if (size <= scrollx)
        return;
    int32_t n = size - scrollx;
    if (n > width)
        n = width;
    // Keeps one place for the closing zero in a buffer of ZO_STR_SIZE, however wide the view is.
    if (n > ZO_STR_SIZE - 1)
        n = ZO_STR_SIZE - 1;
    for (int32_t i = 0; i < n; i++)
        shown[i] = text[scrollx + i];
    shown[n] = 0;
}
