// Skin levels of detail and welds: splitting a scene into level scenes by its object
// names, deriving coarser levels by welding copies, the welds that keep pieces joined,
// and removing levels.
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_skin_intern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"

// Holds a skin's scenes, one slot per level of detail, and the point links that keep separate
// objects of a level joined. zo_skin_setscn3d splits a scene into the slots by a six-character
// name prefix. zo_skin_generatelod can first derive two coarser copies, merge them back under
// level 1 and 2 prefixes and pass the result on to it. Filled slots run from level 0 without a
// gap, and removal depends on that. Links are measured in the rest pose with the engine's global
// welding size.
enum : int32_t {
    PREFIXSIZE = 6,
    PREFIXLEVEL = 4, // the digit of a prefix: "lvod0_"
    KINDPLAIN = 0,
    KINDWELD = 1,
    KINDMORPH = 2,
};

static const float MAXWELDINGSIZE = 256.0f;

// The prefix of a level and kind: "lvod0_", "weld1_", "mrph2_" ...
static void prefixof(char out[PREFIXSIZE + 1], int32_t level, int32_t kind)
{
    // Indexed by the KIND constants, so both orders must match; level becomes a single digit and
    // has to stay below 10.
    static const char *const kinds[] = {"lvod", "weld", "mrph"};
    zo_str_copy(out, kinds[kind]);
    out[4] = (char)('0' + level);
    out[5] = '_';
    out[6] = 0;
}

// The kind of the level's prefix the name begins with, -1 for none.
static int32_t prefixkind(const char *name, int32_t level)
{
    char p[PREFIXSIZE + 1];
    for (int32_t kind = 0; kind < 3; kind++) {
        prefixof(p, level, kind);
        if (skin_hasprefix(name, p))
            return kind;
    }
    return -1;
}

static int32_t facecount(const zo_tscn3d *scene)
{
    int32_t n = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        n += scene->obj3d[k].nbface;
    return n;
}

static bool validlevel(const zo_tskin *skin, int32_t level)
{
    // The cast turns a negative level into a huge number, -1 into 4294967295, so one comparison
    // guards both ends of the slot array.
    return skin && (uint32_t)level < ZO_SKIN_NBLEVEL && skin->scn3d[level];
}

// ---------------------------------------------------------------------------
// Welds

int32_t zo_skin_getnbweld(zo_tskin *skin, int32_t level)
{
    if (!skin || (uint32_t)level >= ZO_SKIN_NBLEVEL)
        return 0;
    return skin->nbweld[level];
}

// The scene in its rest pose in its own space: transformed points at key 0.
static void restpose(zo_tscn3d *s)
{
    s->counter = 0;
    s->camerax = s->cameray = s->cameraz = 0.0f;
    zo_eng3d_matrixsetidentity(&s->cameramatrix);
    zo_eng3d_matrixsetidentity(&s->matrix);
    zo_scn3d_transform3d(s);
}

void zo_skin_makeweld(zo_tskin *skin, int32_t level, int32_t object, int32_t depth)
{
    (void)depth;
    if (!validlevel(skin, level))
        return;
    zo_tscn3d *s = skin->scn3d[level];
    if (object < 0 || object >= s->nbobj3d)
        return;
    // an object is welded once: welding it again would link every point twice
    for (int32_t w = 0; w < skin->nbweld[level]; w++)
        if (skin->weld[level][w].dstobj3d == object)
            return;
    restpose(s);
    const zo_tobj3d *d = &s->obj3d[object];
    if (d->nbpoint <= 0 || !d->pointdst)
        return;
    const float w = ptr_teng3d->weldingsize;
    // Compared with squared distances, this is the diagonal of a cube of side w: a welding size of
    // 2 gives 12, which links points up to about 3.46 apart.
    const float reach = 3.0f * w * w;
    for (int32_t j = 0; j < s->nbobj3d; j++) {
        if (j == object)
            continue;
        // A weld from this object to j already joins the pair; another one the other way round
        // would link the same points twice.
        bool reverse = false;
        for (int32_t k = 0; k < skin->nbweld[level] && !reverse; k++)
            reverse = skin->weld[level][k].srcobj3d == object && skin->weld[level][k].dstobj3d == j;
        const zo_tobj3d *o = &s->obj3d[j];
        if (reverse || o->nbpoint <= 0 || !o->pointdst)
            continue;
        zo_tskinweld *weld = nullptr;
        for (int32_t a = 0; a < o->nbpoint; a++) {
            const float *pa = o->pointdst + 3 * a;
            for (int32_t b = 0; b < d->nbpoint; b++) {
                const float *pb = d->pointdst + 3 * b;
                const float dx = pa[0] - pb[0], dy = pa[1] - pb[1], dz = pa[2] - pb[2];
                if (dx * dx + dy * dy + dz * dz > reach)
                    continue;
                // Created at the first near pair, so objects out of reach leave no entry.
                // Inserting at cell 0 pushes older welds back, so weld indices do not last across
                // calls.
                if (!weld) {
                    weld = (zo_tskinweld *)zo_array_insertcelldebug(
                        &skin->nbweld[level], (void **)&skin->weld[level],
                        (int32_t)sizeof(zo_tskinweld), 0, skin_source, __LINE__);
                    if (!weld)
                        return;
                    *weld = {j, object, nullptr};
                }
                if (!weld->vertexlink)
                    weld->vertexlink = zo_xarray_newarraydebug((int32_t)sizeof(zo_tskinvertexlink),
                                                               skin_source, __LINE__);
                auto *link = (zo_tskinvertexlink *)zo_xarray_insertcellenddebug(
                    weld->vertexlink, skin_source, __LINE__);
                if (link)
                    *link = {a, b};
            }
        }
    }
}

void zo_skin_deleteweld(zo_tskin *skin, int32_t level, int32_t object)
{
    if (!validlevel(skin, level) || object < 0 || object >= skin->scn3d[level]->nbobj3d)
        return;
    // Runs backwards because a deletion moves the later cells down, while those still to visit
    // keep their index.
    for (int32_t w = skin->nbweld[level] - 1; w >= 0; w--) {
        zo_tskinweld &weld = skin->weld[level][w];
        if (weld.dstobj3d != object)
            continue;
        if (weld.vertexlink)
            zo_xarray_freedebug(weld.vertexlink, skin_source, __LINE__);
        zo_array_deletecelldebug(&skin->nbweld[level], (void **)&skin->weld[level],
                                 (int32_t)sizeof(zo_tskinweld), w, skin_source, __LINE__);
    }
}

// ---------------------------------------------------------------------------
// Levels

void zo_skin_setscn3d(zo_tworld3d *world, zo_tskin *skin, zo_tscn3d *scene)
{
    if (!world || !skin || !scene || skin->scn3d[0])
        return;
    bool prefixed = false;
    for (int32_t k = 0; k < scene->nbobj3d && !prefixed; k++)
        prefixed = prefixkind(scene->obj3d[k].name, 0) >= 0;
    if (!prefixed) {
        skin->scn3d[0] = scene;
        zo_world3d_updatescn3d(world, scene);
        zo_scn3d_freeanim(scene);
        return;
    }
    zo_tscn3d *copy[ZO_SKIN_NBLEVEL];
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        copy[l] = zo_scn3d_copy(scene);
        // Also backwards, as deleting shifts the rest. For level 1, weld1_arm stays and lvod0_arm
        // goes.
        for (int32_t k = copy[l]->nbobj3d - 1; k >= 0; k--)
            if (prefixkind(copy[l]->obj3d[k].name, l) < 0)
                zo_scn3d_deleteobj3d(copy[l], k);
        if (copy[l]->nbobj3d == 0) {
            // Nothing is merged into the world yet, so the plain free is right here; after
            // zo_world3d_updatescn3d a scene shares the world's pictures and must go through
            // zo_world3d_freescn3d.
            zo_scn3d_free(copy[l]);
            copy[l] = nullptr;
        }
    }
    // Without a level 1, level 2 is given up: zo_skin_freelod takes an empty slot 1 to mean that
    // level 0 is the last.
    if (!copy[1] && copy[2]) {
        zo_scn3d_free(copy[2]);
        copy[2] = nullptr;
    }
    zo_scn3d_free(scene);
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        if ((skin->scn3d[l] = copy[l]))
            zo_world3d_updatescn3d(world, copy[l]);
    const int32_t depth = zo_field_getnamedkeyint(zo_sys_getfield(), "importer_skindepth", 0);
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        zo_tscn3d *s = skin->scn3d[l];
        if (!s)
            continue;
        for (int32_t k = 0; k < s->nbobj3d; k++) {
            const int32_t kind = prefixkind(s->obj3d[k].name, l);
            // Has to come before zo_scn3d_freeanim below, since the rest pose is taken at key 0.
            if (kind == KINDWELD)
                zo_skin_makeweld(skin, l, k, depth);
            if (kind >= 0) {
                // The tail lies inside the name field being rewritten, so it is copied out first.
                // lvod0_arm and lvod1_arm both become arm, which lets zo_skin_freelod match
                // objects between levels by name.
                char rest[sizeof(s->obj3d[k].name)];
                zo_str_copy(rest, s->obj3d[k].name + PREFIXSIZE);
                zo_obj3d_setname(&s->obj3d[k], rest);
            }
        }
        zo_scn3d_freeanim(s);
    }
}

// Welds the copy at growing sizes from *w until it holds at most target faces, or the
// largest welding size was used.
static void coarsen(zo_tscn3d *copy, int32_t target, float *w)
{
    // One pass runs even if the copy is small enough already. *w ends one above the last size
    // tried; after 256 it is 257, and a following copy then gets a single pass clamped to 256.
    do {
        zo_eng3d_setweldingsize(*w < MAXWELDINGSIZE ? *w : MAXWELDINGSIZE);
        zo_scn3d_weld(copy);
        *w += 1.0f;
    } while (facecount(copy) > target && *w <= MAXWELDINGSIZE);
}

void zo_skin_generatelod(zo_tskin *skin, zo_tworld3d *world, zo_tscn3d *scene)
{
    if (!skin || !world) {
        zo_scn3d_free(scene);
        return;
    }
    if (!scene || skin->scn3d[0])
        return;
    int32_t faces = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        if (prefixkind(o->name, 1) >= 0 || prefixkind(o->name, 2) >= 0) {
            zo_skin_setscn3d(world, skin, scene); // the artist made the levels
            return;
        }
        if (prefixkind(o->name, 0) < 0) {
            char name[PREFIXSIZE + sizeof(o->name)];
            prefixof(name, 0, KINDPLAIN);
            zo_str_append(name, o->name);
            zo_obj3d_setname(o, name);
        }
        faces += o->nbface;
    }
    zo_tscn3d *copy[2];
    for (int32_t c = 0; c < 2; c++) {
        copy[c] = zo_scn3d_copy(scene);
        // Each object has a level 0 prefix by now, so changing the digit is enough: weld0_arm
        // becomes weld1_arm, then weld2_arm, and keeps its kind.
        for (int32_t k = 0; k < copy[c]->nbobj3d; k++)
            copy[c]->obj3d[k].name[PREFIXLEVEL] = (char)('1' + c);
    }
    const float w0 = ptr_teng3d->weldingsize;
    // Both copies share the running size. With 1000 faces the targets are 500 and 250; if the
    // first copy is done at size 4, the second starts at 5.
    float w = 1.0f;
    coarsen(copy[0], faces / 2, &w);
    coarsen(copy[1], faces / 4, &w);
    for (int32_t c = 0; c < 2; c++) {
        zo_scn3d_mergescn3d(scene, copy[c]);
        zo_scn3d_free(copy[c]);
    }
    // Restored before the split, because zo_skin_makeweld derives its reach from this global and
    // would otherwise use the last coarsening size.
    zo_eng3d_setweldingsize(w0);
    zo_skin_setscn3d(world, skin, scene);
}

void zo_skin_freescn3d(zo_tworld3d *world, zo_tskin *skin)
{
    if (!world || !skin || !skin->scn3d[0])
        return;
    zo_skin_uncloneanim(skin); // shared keys are the source skin's
    skin_freeanims(skin);
    // Every level lets go of borrowed keys before the first scene is freed, so no level is left
    // pointing at keys freed with another.
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++)
        skin_dropborrowedkeys(skin, l);
    for (int32_t l = 0; l < ZO_SKIN_NBLEVEL; l++) {
        skin_freewelds(skin, l);
        zo_world3d_freescn3d(world, skin->scn3d[l]);
        skin->scn3d[l] = nullptr;
    }
}

void zo_skin_freelod(zo_tworld3d *world, zo_tskin *skin, int32_t level)
{
    if (!world || !skin || !skin->scn3d[0] || !validlevel(skin, level))
        return;
    if (level == 0 && !skin->scn3d[1]) {
        zo_skin_freescn3d(world, skin);
        return;
    }
    if (level == 0) {
        // the keys go down to level 1, which becomes level 0
        zo_tscn3d *from = skin->scn3d[0], *to = skin->scn3d[1];
        for (int32_t k = 0; k < from->nbobj3d; k++) {
            zo_tobj3d *a = &from->obj3d[k];
            zo_tobj3d *b = zo_scn3d_getnamedobj3d(to, a->name);
            if (!b)
                continue;
            // Equal pointers mean level 1 already borrows these keys; freeing them would destroy
            // what is being handed over.
            if (b->quatern != a->quatern)
                zo_obj3d_freequaternanim(b);
            b->nbquatern = a->nbquatern;
            b->quatern = a->quatern;
            // The old level 0 is freed below and must not take the moved keys with it.
            a->nbquatern = 0;
            a->quatern = nullptr;
        }
        zo_scn3d_updatenbmaxanim(from);
        zo_scn3d_updatenbmaxanim(to);
    } else {
        skin_dropborrowedkeys(skin, level);
    }
    skin_freewelds(skin, level);
    zo_world3d_freescn3d(world, skin->scn3d[level]);
    // Higher levels move down together with their welds: removing level 1 puts level 2 in slot 1.
    // The top slot is then cleared, or two slots would own one scene.
    for (int32_t l = level; l + 1 < ZO_SKIN_NBLEVEL; l++) {
        skin->scn3d[l] = skin->scn3d[l + 1];
        skin->nbweld[l] = skin->nbweld[l + 1];
        skin->weld[l] = skin->weld[l + 1];
    }
    skin->scn3d[ZO_SKIN_NBLEVEL - 1] = nullptr;
    skin->nbweld[ZO_SKIN_NBLEVEL - 1] = 0;
    skin->weld[ZO_SKIN_NBLEVEL - 1] = nullptr;
}
