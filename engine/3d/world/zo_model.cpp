// Model entries: the MDEL chunk, the entry's fields, its skin and animations, and the
// group animations kept consistent with the skin's animation count.
#include <cmath>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winboxdialog.h"

// Passed with __LINE__ to the array calls below as the place of the request.
static const char model_source[] = "zo_model.cpp";

// The CYLD chunk holds the mass from this version on.
static const int32_t MODEL_MASSVERSION = 6232;

// ---------------------------------------------------------------------------------
// Record

void *zo_model_getparentclass(zo_tmodel *model)
{
    return model ? model->parent : nullptr;
}

// Attaches a wrapper object to the entry. A wrapper already attached is replaced without its
// callback being run; releasewrappers is what calls the callback, with the parent as its argument.
void zo_model_setparentclass(zo_tmodel *model, void *parent, zo_tmodelcallback callback)
{
    if (!model)
        return;
    model->parent = parent;
    model->callback = callback;
}

zo_tfield *zo_model_getfield(zo_tmodel *model)
{
    return model ? model->field : nullptr;
}

// The pointer is stored as given and the previous field is not freed, so a caller replacing one
// has to deal with the old one first.
void zo_model_setfield(zo_tmodel *model, zo_tfield *field)
{
    if (model)
        model->field = field;
}

char *zo_model_getname(zo_tmodel *model)
{
    return model ? model->name : nullptr;
}

void zo_model_setname(zo_tmodel *model, const char *name)
{
    if (model)
        zo_str_copy(model->name, name);
}

zo_tskin *zo_model_getskin(zo_tmodel *model)
{
    return model ? model->skin : nullptr;
}

int32_t zo_model_getdynamiclighttype(zo_tmodel *model)
{
    return model ? model->dynamiclighttype : 0;
}

void zo_model_setdynamiclighttype(zo_tmodel *model, int32_t type)
{
    if (model)
        model->dynamiclighttype = type;
}

// Set, unset and test of the flags that have engine calls.
// clang-format off
#define MODEL_FLAGS(X) \
    X(mirrorcolcylinder, ZO_MODEL_MIRRORCOLCYLINDER) \
    X(dynamiccollision, ZO_MODEL_DYNAMICCOLLISION)
// clang-format on
#define GEN_MODEL_FLAG(name, bit)                                                                  \
    zo_tmodel *zo_model_setflag##name(zo_tmodel *model)                                            \
    {                                                                                              \
        if (model)                                                                                 \
            model->flag |= bit;                                                                    \
        return model;                                                                              \
    }                                                                                              \
    zo_tmodel *zo_model_unsetflag##name(zo_tmodel *model)                                          \
    {                                                                                              \
        if (model)                                                                                 \
            model->flag &= ~bit;                                                                   \
        return model;                                                                              \
    }                                                                                              \
    int32_t zo_model_getflag##name(zo_tmodel *model)                                               \
    {                                                                                              \
        return model && (model->flag & bit) ? 1 : 0;                                               \
    }
// Makes three functions per flag, such as zo_model_setflagdynamiccollision. Set and unset return
// the model, null included, and the test gives 1 or 0 whatever the bit's value.
MODEL_FLAGS(GEN_MODEL_FLAG)
#undef GEN_MODEL_FLAG

int32_t zo_model_getmass(zo_tmodel *model)
{
    return model ? model->mass : 0;
}

void zo_model_setmass(zo_tmodel *model, int32_t mass)
{
    // Held to 0 to 255: -5 is stored as 0 and 300 as 255.
    if (model)
        model->mass = mass < 0 ? 0 : (mass > 255 ? 255 : mass);
}

// Gives the size first and the radius second, the reverse of their order in the CYLD chunk. Both
// pointers are written even for a null model, so neither may be null.
void zo_model_getcolcylinder(zo_tmodel *model, float *size, float *radius)
{
    *size = model ? model->colcylindersize : 0.0f;
    *radius = model ? model->colcylinderradius : 0.0f;
}

void zo_model_setcolcylinder(zo_tmodel *model, float size, float radius)
{
    if (!model)
        return;
    model->colcylindersize = size;
    model->colcylinderradius = radius;
}

// Fits the collision cylinder to the scene's box, measured from the origin and not from the box's
// centre. A box of x -1 to 2, y -0.5 to 1.8 and z -3 to 1 gives radius 3.5 and size 2.3, mirrored.
void zo_model_autocol3dcylinder(zo_tmodel *model, zo_tscn3d *scene)
{
    if (!model || !scene)
        return;
    float minx, maxx, miny, maxy, minz, maxz;
    zo_scn3d_calculatebox(scene, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    const float radius = std::fmax(std::fmax(std::fabs(minx), std::fabs(maxx)),
                                   std::fmax(std::fabs(minz), std::fabs(maxz)));
    const float size = std::fmax(std::fabs(miny), std::fabs(maxy));
    // mirrored when the model stands mostly above its origin
    bool mirror = false;
    // A box wholly above the origin is mirrored and one wholly below is not. One that crosses it
    // is mirrored when the upper part exceeds a quarter of the lower: with miny at -4, a maxy of
    // 1.5 passes the limit of 1 and 0.8 does not.
    if (miny >= 0.0f)
        mirror = true;
    else if (maxy >= 0.0f)
        mirror = std::fabs(maxy) > 0.25f * std::fabs(miny);
    if (mirror)
        model->flag |= ZO_MODEL_MIRRORCOLCYLINDER;
    else
        model->flag &= ~ZO_MODEL_MIRRORCOLCYLINDER;
    // Half a unit is added to both measures, so even a flat or empty extent gives a cylinder with
    // some thickness.
    model->colcylinderradius = radius + 0.5f;
    model->colcylindersize = size + 0.5f;
}

// ---------------------------------------------------------------------------------
// Group animations

static void freegroup(zo_tgroupanim *g)
{
    zo_array_freedebug(&g->nbanim, (void **)&g->anim, model_source, __LINE__);
}

static void deletegroup(zo_tmodel *model, int32_t n)
{
    // The index array belongs to the group and must be released before its cell goes. Later groups
    // then move down by one, so a loop that calls this must look at n again instead of advancing.
    freegroup(&model->groupanim[n]);
    zo_array_deletecelldebug(&model->nbgroupanim, (void **)&model->groupanim,
                             (int32_t)sizeof(zo_tgroupanim), n, model_source, __LINE__);
}

// Adds at the end of the group without looking for duplicates; zo_model_insertgroupanim does that
// beforehand. When the insertion fails the group is left as it was.
static void appendindex(zo_tgroupanim *g, int32_t index)
{
    auto *cell = (int32_t *)zo_array_insertcelldebug(&g->nbanim, (void **)&g->anim, 4, g->nbanim,
                                                     model_source, __LINE__);
    if (cell)
        *cell = index;
}

void zo_model_freegroupanim(zo_tmodel *model)
{
    if (!model)
        return;
    // The index arrays are released first, since the pointers to them are in the table freed next.
    for (int32_t i = 0; i < model->nbgroupanim; i++)
        freegroup(&model->groupanim[i]);
    zo_array_freedebug(&model->nbgroupanim, (void **)&model->groupanim, model_source, __LINE__);
}

// The animation count: the custom skin's hook when there is one, else the skin's.
static int32_t animcount(zo_tmodel *model)
{
    // The hook is asked only for an entry marked customskin; it receives the model as parameter 0.
    // The model must not be null here, so callers test it first.
    zo_tplugincallback *hook = zo_plugin_gethook(ZO_HOOK_zo_skin_getnbanimcb);
    if (model->customskin && hook) {
        zo_plugin_callbacksetvoidparameter(0, model);
        return zo_plugin_callbackrunintfunction(hook);
    }
    return zo_skin_getnbanim(model->skin);
}

void zo_model_insertgroupanim(zo_tmodel *model, const char *name, int32_t index)
{
    if (!model || !name)
        return;
    // An index must refer to an existing animation: with three animations, 0 to 2 are accepted and
    // anything else leaves the groups unchanged.
    if (index < 0 || index >= animcount(model))
        return;
    const int32_t n = zo_model_getnamedgroupanim(model, name);
    if (n >= 0) {
        zo_tgroupanim *g = &model->groupanim[n];
        // A group holds an index once. Adding it again is silently ignored, so repeated calls
        // don't raise its chance in zo_model_getrandomgroupanim.
        for (int32_t k = 0; k < g->nbanim; k++)
            if (g->anim[k] == index)
                return;
        appendindex(g, index);
        return;
    }
    auto *g = (zo_tgroupanim *)zo_array_insertcelldebug(
        &model->nbgroupanim, (void **)&model->groupanim, (int32_t)sizeof(zo_tgroupanim),
        model->nbgroupanim, model_source, __LINE__);
    if (!g)
        return;
    // The name is new, so the group is created together with its first index.
    zo_str_copy(g->name, name);
    appendindex(g, index);
}

void zo_model_deletegroupanim(zo_tmodel *model, const char *name, int32_t index)
{
    if (!model || !name)
        return;
    // The search goes on past a group of that name that lacks the index, so a later group with an
    // equal name can still match. One occurrence is removed per call.
    for (int32_t n = 0; n < model->nbgroupanim; n++) {
        zo_tgroupanim *g = &model->groupanim[n];
        if (zo_str_cmpcase(g->name, name) != 0)
            continue;
        for (int32_t k = 0; k < g->nbanim; k++) {
            if (g->anim[k] != index)
                continue;
            zo_array_deletecelldebug(&g->nbanim, (void **)&g->anim, 4, k, model_source, __LINE__);
            // A group that has lost its last index is removed whole. The return below is needed
            // after that, because g no longer points at the same group.
            if (g->nbanim == 0)
                deletegroup(model, n);
            return;
        }
    }
}

int32_t zo_model_getnbgroupanim(zo_tmodel *model)
{
    return model ? model->nbgroupanim : 0;
}

static bool ingroups(zo_tmodel *model, int32_t n)
{
    return model && n >= 0 && n < model->nbgroupanim;
}

// The pointer leads into the table itself. Inserting or deleting groups can move the cells, so it
// should not be kept across such calls.
zo_tgroupanim *zo_model_getindexedgroupanim(zo_tmodel *model, int32_t n)
{
    return ingroups(model, n) ? &model->groupanim[n] : nullptr;
}

// Gives the first group whose name compares equal, or -1 when there is none or an argument is
// null. Insertion relies on this to extend an existing group instead of making a second one.
int32_t zo_model_getnamedgroupanim(zo_tmodel *model, const char *name)
{
    if (!model || !name)
        return -1;
    for (int32_t n = 0; n < model->nbgroupanim; n++)
        if (zo_str_cmpcase(model->groupanim[n].name, name) == 0)
            return n;
    return -1;
}

char *zo_model_getgroupanimname(zo_tmodel *model, int32_t n)
{
    return ingroups(model, n) ? model->groupanim[n].name : nullptr;
}

int32_t zo_model_getgroupanimnbanim(zo_tmodel *model, int32_t n)
{
    return ingroups(model, n) ? model->groupanim[n].nbanim : 0;
}

int32_t zo_model_getgroupanimindexanim(zo_tmodel *model, int32_t n, int32_t k)
{
    // The 0 given for a bad position is also a valid animation index, so a caller who must tell
    // them apart checks the count from zo_model_getgroupanimnbanim first.
    if (!ingroups(model, n) || k < 0 || k >= model->groupanim[n].nbanim)
        return 0;
    return model->groupanim[n].anim[k];
}

int32_t zo_model_getrandomgroupanim(zo_tmodel *model, int32_t n)
{
    if (!ingroups(model, n))
        return 0;
    const zo_tgroupanim &g = model->groupanim[n];
    if (g.nbanim <= 0)
        return 0; // only a file can hold an empty group
    // The mask clears the sign bit, so the remainder can't be negative: a random value of -1
    // becomes 2147483647, which in a group of three picks position 1.
    return g.anim[(zo_sys_getrandom() & 0x7FFFFFFF) % g.nbanim];
}

// Brings the groups back in line after the animation count has dropped. With three animations
// left, a group of 0, 3 and 5 keeps just 0, and a group holding only 4 is removed.
void zo_model_checkgroupanim(zo_tmodel *model)
{
    if (!model)
        return;
    for (int32_t n = 0; n < model->nbgroupanim;) {
        zo_tgroupanim *g = &model->groupanim[n];
        // Neither loop advances after a deletion, because the next index or group has moved into
        // the place just freed.
        for (int32_t k = 0; k < g->nbanim;) {
            if (g->anim[k] >= animcount(model))
                zo_array_deletecelldebug(&g->nbanim, (void **)&g->anim, 4, k, model_source,
                                         __LINE__);
            else
                k++;
        }
        if (g->nbanim == 0)
            deletegroup(model, n);
        else
            n++;
    }
}

// ---------------------------------------------------------------------------------
// Skin and animations

void zo_model_deleteskin(zo_tbase *base, zo_tmodel *model)
{
    if (!base || !model)
        return;
    // The skin's scenes are released while the skin still exists, then the skin itself. The groups
    // go too, since their indices refer to the animations of the skin being dropped.
    zo_skin_freescn3d(base->world, model->skin);
    zo_skin_free(base->world, model->skin);
    model->skin = nullptr;
    zo_model_freegroupanim(model);
}

// A new skin for the entry from the scene: split into levels, or levels generated.
static void newskin(zo_tbase *base, zo_tmodel *model, zo_tscn3d *scene, bool generate)
{
    if (!scene)
        return;
    // without a world no skin can take the scene (its materials register with the world)
    if (!base || !model || !base->world) {
        // The scene belongs to this function from the call on, so it is freed even when no skin
        // can be made. The caller must not use it afterwards.
        zo_scn3d_free(scene);
        return;
    }
    // The old skin and its groups go first; the groups of the new skin start empty.
    zo_model_deleteskin(base, model);
    model->skin = zo_skin_new();
    // The cylinder is measured before the scene is handed to the skin, while this function still
    // holds it.
    zo_model_autocol3dcylinder(model, scene);
    if (generate)
        zo_skin_generatelod(model->skin, base->world, scene);
    else
        zo_skin_setscn3d(base->world, model->skin, scene);
}

void zo_model_insertskin(zo_tbase *base, zo_tmodel *model, zo_tscn3d *scene)
{
    newskin(base, model, scene, false);
}

// Same path as zo_model_insertskin, but with generated levels. Note that the model comes before
// the base here.
void zo_model_insertskinlod(zo_tmodel *model, zo_tbase *base, zo_tscn3d *scene)
{
    newskin(base, model, scene, true);
}

void zo_model_insertanim(zo_tmodel *model, zo_tscn3d *scene, const char *name)
{
    // An animation needs a skin that already has a scene at level 0. Otherwise nothing is
    // inserted, yet the scene is freed all the same.
    if (model && scene && model->skin && zo_skin_getscn3d(model->skin, 0))
        zo_skin_insertanim(model->skin, scene, name);
    zo_scn3d_free(scene);
}

void zo_model_replaceanim(zo_tmodel *model, zo_tscn3d *scene, int32_t index, const char *name)
{
    if (!scene)
        return;
    // The scene is consumed even for a null model, which is why the test covers this call alone. A
    // null scene, on the other hand, changes nothing.
    if (model)
        zo_skin_replaceanim(model->skin, index, scene, name);
    zo_scn3d_free(scene);
    // The replacement may have changed the number of animations, so indices now out of range are
    // dropped. This call accepts a null model.
    zo_model_checkgroupanim(model);
}

void zo_model_deleteanim(zo_tmodel *model, int32_t index)
{
    if (!model)
        return;
    zo_skin_deleteanim(model->skin, index);
    // With no animation left, no group can refer to anything, so all of them go at once.
    if (zo_skin_getnbanim(model->skin) == 0) {
        zo_model_freegroupanim(model);
        return;
    }
    for (int32_t n = 0; n < model->nbgroupanim;) {
        zo_tgroupanim *g = &model->groupanim[n];
        for (int32_t k = 0; k < g->nbanim;) {
            // The deleted index leaves the groups and higher ones step down with the animations
            // they name. Deleting animation 2 turns a group of 1, 2 and 4 into 1 and 3.
            if (g->anim[k] == index) {
                zo_array_deletecelldebug(&g->nbanim, (void **)&g->anim, 4, k, model_source,
                                         __LINE__);
                continue;
            }
            if (g->anim[k] > index)
                g->anim[k]--;
            k++;
        }
        // As k, n stays in place after a deletion, because the following group has moved into it.
        if (g->nbanim == 0)
            deletegroup(model, n);
        else
            n++;
    }
    // The renumbering looks at the deleted index alone; this final pass removes whatever still
    // lies beyond the current count.
    zo_model_checkgroupanim(model);
}

void zo_model_cloneanim(zo_tmodel *source, zo_tmodel *destination)
{
    // A model can't be cloned onto itself: freeing the destination's groups below would destroy
    // the source's before they are copied.
    if (!source || !destination || source == destination)
        return;
    zo_skin_cloneanim(source->skin, destination->skin);
    zo_model_freegroupanim(destination);
    for (int32_t n = 0; n < source->nbgroupanim; n++) {
        const zo_tgroupanim &g = source->groupanim[n];
        auto *copy = (zo_tgroupanim *)zo_array_insertcelldebug(
            &destination->nbgroupanim, (void **)&destination->groupanim,
            (int32_t)sizeof(zo_tgroupanim), destination->nbgroupanim, model_source, __LINE__);
        // A failed insertion ends the copy, and the groups already made stay in the destination.
        if (!copy)
            return;
        zo_str_copy(copy->name, g.name);
        // The indices are copied into an array of the new group's own, so either model can later
        // change or free its groups alone. An empty group is copied as a name with no array.
        if (g.nbanim > 0)
            zo_array_insertarraydebug(&copy->nbanim, (void **)&copy->anim, 4, 0, g.nbanim, g.anim,
                                      model_source, __LINE__);
    }
}

// ---------------------------------------------------------------------------------
// MDEL chunk

// Every entry's wrapper is released: the table may move.
static void releasewrappers(zo_tbase *base)
{
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tmodel *m = &base->model[i];
        // The callback is given the wrapper, not the entry. Both fields are then cleared, so a
        // second pass does not call it again.
        if (m->parent && m->callback)
            m->callback(m->parent);
        m->parent = nullptr;
        m->callback = nullptr;
    }
}

// The console line and window of a refused entry; MDEL is closed.
static void refuse(int32_t file, const char *tag, const char *what)
{
    zo_worldchunk_error("zo_base_loadchunk", tag, what);
    zo_winbox_consol(-1, -1);
    zo_filechunck_close(file);
}

// GANI into the entry's (empty) group table. Every count is checked against the bytes
// left in the chunk before anything is made; false for a damaged chunk.
static bool readgroups(zo_tmodel *model, int32_t file, int32_t version)
{
    // left counts the bytes of the chunk not yet read and is lowered after each read, so that a
    // count can be tested against it before memory is taken.
    int32_t left = zo_filechunck_getcurrentpayload(file);
    int32_t count = 0;
    if (left < 4)
        return false;
    zo_filechunck_readint(file, &count);
    left -= 4;
    const int32_t namebytes = version >= ZO_WORLDCHUNK_PACKEDNAME ? 4 : 512; // at least
    // A group needs at least its name and a count of 4 bytes. With 100 bytes left and packed
    // names, at most 100 / 8 = 12 groups are possible. Dividing, instead of multiplying the count,
    // keeps a huge value from overflowing.
    if (count < 0 || count > left / (namebytes + 4))
        return false;
    for (int32_t n = 0; n < count; n++) {
        auto *g = (zo_tgroupanim *)zo_array_insertcelldebug(
            &model->nbgroupanim, (void **)&model->groupanim, (int32_t)sizeof(zo_tgroupanim),
            model->nbgroupanim, model_source, __LINE__);
        // The first test assumed the shortest names, so earlier groups may have used more than
        // their share. The remaining bytes are therefore checked again for each group.
        if (!g || left < namebytes + 4)
            return false;
        left -= version >= ZO_WORLDCHUNK_PACKEDNAME ? zo_filechunck_readpackedstring(file, g->name)
                                                    : zo_filechunck_readstring(file, g->name);
        // The name comes from the file and might fill its buffer, so the last byte is made a
        // terminator before anything compares it.
        g->name[511] = 0;
        int32_t nb = 0;
        if (left < 4)
            return false;
        zo_filechunck_readint(file, &nb);
        left -= 4;
        // Same division as above: with 20 bytes left a group may announce up to 5 indices, and 6
        // means a damaged chunk.
        if (nb < 0 || nb > left / 4)
            return false;
        if (nb > 0 && !zo_array_insertblockdebug(&g->nbanim, (void **)&g->anim, 4, 0, nb,
                                                 model_source, __LINE__))
            return false;
        for (int32_t k = 0; k < nb; k++)
            zo_filechunck_readint(file, &g->anim[k]);
        left -= 4 * nb;
    }
    return true;
}

// The fields of the entry read from the open MDEL after its name.
static void readvalues(zo_tmodel *model, int32_t file, int32_t end, int32_t version)
{
    zo_worldchunk_readwords(file, end, "FLAG", &model->flag, 1);
    zo_worldchunk_readwords(file, end, "DYNL", &model->dynamiclighttype, 1);
    float cylinder[2];
    // CYLD stores the radius before the size, as zo_model_savechunck writes them.
    if (zo_worldchunk_readwords(file, end, "CYLD", cylinder, 2)) {
        model->colcylinderradius = cylinder[0];
        model->colcylindersize = cylinder[1];
    }
    int32_t withmass[3];
    // The same chunk is read a second time as three integers, of which only the last, the mass, is
    // used. In an older file the mass is not touched, so an existing entry keeps the one it had.
    if (version >= MODEL_MASSVERSION && zo_worldchunk_readwords(file, end, "CYLD", withmass, 3))
        model->mass = withmass[2];
}

// Loads one entry from an MDEL chunk, replacing the entry of the same name or adding one. MDEL
// stays open while its parts are read, and each way out after that has to close it. The result
// points into the base's table and is null on failure.
zo_tmodel *zo_model_loadchunck(zo_tbase *base, int32_t file, int32_t end, int32_t start)
{
    if (!base)
        return nullptr;
    // This comes before the first test of the file, so wrappers are detached even when the load
    // then fails.
    releasewrappers(base);
    if (zo_filechunck_openread(file, end, "MDEL", start) < 0) {
        zo_worldchunk_error("zo_model_loadchunk", "MDEL", "not found!");
        return nullptr;
    }
    const int32_t version = zo_worldchunk_readversion(file, end, 0);
    char name[512];
    if (!zo_worldchunk_readname(file, end, "NAME", version, name)) {
        refuse(file, "NAME", "not found in [MDEL]!");
        return nullptr;
    }
    zo_tworld3d *world = base->world;
    zo_tmodel *model = zo_base_getnamedmodel(base, name);
    const bool added = model == nullptr;
    if (model) {
        // A known entry keeps its place in the table and so its index. Its groups must be emptied
        // because readgroups appends, and its old skin and field are freed before their pointers
        // are overwritten.
        zo_model_freegroupanim(model);
        zo_skin_free(world, model->skin);
        zo_field_free(model->field);
        model->skin = nullptr;
        model->field = nullptr;
    } else {
        model = (zo_tmodel *)zo_array_insertcelldebug(&base->nbmodel, (void **)&base->model,
                                                      (int32_t)sizeof(zo_tmodel), base->nbmodel,
                                                      model_source, __LINE__);
        if (!model) {
            zo_filechunck_close(file);
            return nullptr;
        }
    }
    // The position is kept for the deletion in the failure path below.
    const int32_t index = (int32_t)(model - base->model);
    zo_str_copy(model->name, name);
    readvalues(model, file, end, version);
    // a skin stored under the older WMDL tag is not taken here
    if (zo_filechunck_openread(file, end, "SKIN", 0) >= 0) {
        // SKIN is opened merely to learn whether it exists and is closed again, because
        // zo_skin_loadchunck is then given the same range to load it from.
        zo_filechunck_close(file);
        model->skin = zo_skin_loadchunck(world, file, end, 0);
    }
    const bool gani = zo_filechunck_openread(file, end, "GANI", 0) >= 0;
    const bool groups = gani && readgroups(model, file, version);
    // GANI lies inside MDEL and must be closed first, since refuse closes MDEL.
    if (gani)
        zo_filechunck_close(file);
    if (!groups) {
        refuse(file, "GANI", gani ? "damaged in [MDEL]!" : "not found in [MDEL]!");
        // readgroups may have stopped halfway, so the groups made so far are freed. An entry added
        // by this call is removed with its skin, while one that was already there stays in the
        // table, without groups or field.
        zo_model_freegroupanim(model);
        if (added) {
            zo_skin_free(world, model->skin);
            zo_array_deletecelldebug(&base->nbmodel, (void **)&base->model,
                                     (int32_t)sizeof(zo_tmodel), index, model_source, __LINE__);
        }
        return nullptr;
    }
    // The field is read last, once the entry is accepted, so the failure path above has no field
    // to release.
    model->field = zo_worldchunk_readfield(file, end, 0);
    zo_filechunck_close(file);
    return model;
}

zo_tmodel *zo_model_load(zo_tbase *base, const char *name)
{
    // A null base gives a size of 0 and ends here, before the file is touched.
    const int32_t size = base ? zo_file_getloadsize("zo_model_load", name) : 0;
    if (size <= 0)
        return nullptr;
    // Set to -1 beforehand so that a failed open is recognised by the test below.
    int32_t file = -1;
    zo_file_open(name, &file, 1);
    if (file < 0)
        return nullptr;
    // The file's size serves as the end of the range searched for MDEL.
    zo_tmodel *model = zo_model_loadchunck(base, file, size, 0);
    zo_file_close(file);
    // the chunk reader's line names the chunk: this one names the file
    if (!model)
        zo_sys_loaderror("zo_model_load", name, "not loaded!");
    return model;
}

int32_t zo_model_savechunck(zo_tmodel *model, int32_t file)
{
    // The chunk is opened and closed even for a null model, which writes an empty MDEL.
    zo_filechunck_openwrite(file, "MDEL");
    if (model) {
        const int32_t version = zo_orvandel_getversion();
        // The version goes with the entry because loading depends on it: it decides how names are
        // stored and whether CYLD holds a mass.
        zo_worldchunk_writeints(file, "VERS", &version, 1);
        zo_worldchunk_writename(file, "NAME", model->name);
        zo_worldchunk_writeints(file, "FLAG", &model->flag, 1);
        zo_worldchunk_writeints(file, "DYNL", &model->dynamiclighttype, 1);
        zo_filechunck_openwrite(file, "CYLD");
        // Radius, size, mass: readvalues takes them by position, so the order can't change without
        // changing it as well.
        zo_filechunck_writefloat(file, model->colcylinderradius);
        zo_filechunck_writefloat(file, model->colcylindersize);
        zo_filechunck_writeint(file, model->mass);
        zo_filechunck_close(file);
        zo_skin_savechunck(model->skin, file);
        zo_filechunck_openwrite(file, "GANI");
        // The layout is the one readgroups expects: the number of groups, then for each its packed
        // name, its number of indices and the indices themselves.
        zo_filechunck_writeint(file, model->nbgroupanim);
        for (int32_t n = 0; n < model->nbgroupanim; n++) {
            const zo_tgroupanim &g = model->groupanim[n];
            zo_filechunck_writepackedstring(file, g.name);
            zo_filechunck_writeint(file, g.nbanim);
            for (int32_t k = 0; k < g.nbanim; k++)
                zo_filechunck_writeint(file, g.anim[k]);
        }
        zo_filechunck_close(file);
        zo_field_savechunck(model->field, file);
    }
    return zo_filechunck_close(file);
}

int32_t zo_model_save(zo_tmodel *model, const char *name)
{
    if (!model)
        return 0;
    // The lambda captures nothing, so it can be passed as a plain function; it turns the untyped
    // pointer back into the model given beside it.
    return zo_filechunck_savefile(
        name, model, [](void *m, int32_t f) { return zo_model_savechunck((zo_tmodel *)m, f); });
}
