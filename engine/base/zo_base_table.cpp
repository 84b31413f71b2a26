// Bases: the element tables. Models, actors and lights are held by value in blocks
// that move when they grow or shrink, so every change to one of them first releases
// the wrappers of that whole table; pictures, key paths, waypoint graphs and event
// boxes are held by pointer and never move.
#include <cmath>
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

// Adds, removes and looks up the elements of a base. A change to a table follows one path: check
// the base and index, report an installed base, release wrappers where records are held by value,
// then alter the cells. Actors refer to models twice, by index and by pointer, so inserting or
// deleting a model ends by rebuilding those pointers. Deleting a model also deletes its actors
// through the actor table. Name lookups give the first match. An element that is not found has
// index -1 for actors but 0 in the other tables, the same as the first element.
static const char table_source[] = "zo_base_table.cpp";

// Editing an installed base is reported; the edit goes on when the report returns.
static void checkinstalled(zo_tbase *base, int32_t line)
{
    if (base->flags & ZO_BASE_INSTALLED)
        zo_sys_assert("Error, base is allready installed!", table_source, line);
}

// The wrapper of every record of a table is released and unbound.
template <typename R> static void releasewrappers(R *cells, int32_t count)
{
    // Must run while the records are still at their old addresses, before the block can move. The
    // callback needs both members set; clearing them afterwards means a second pass finds nothing
    // to release.
    for (int32_t i = 0; i < count; i++) {
        R *r = &cells[i];
        if (r->parent && r->callback)
            r->callback(r->parent);
        r->parent = nullptr;
        r->callback = nullptr;
    }
}

static bool inrange(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

// ---------------------------------------------------------------------------------
// Models

zo_tmodel *zo_base_getnamedmodel(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    // The pointer returned leads into the model block, so it can be stale after the next insertion
    // or deletion of a model.
    for (int32_t i = 0; i < base->nbmodel; i++)
        if (zo_str_cmpcase(base->model[i].name, name) == 0)
            return &base->model[i];
    return nullptr;
}

void zo_base_updateactormodels(zo_tbase *base)
{
    if (!base)
        return;
    // The index is what counts; the pointer is worked out from it again after the model block may
    // have moved. An index outside the table gives null, not a stray address.
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        a->model = inrange(a->modelindex, base->nbmodel) ? &base->model[a->modelindex] : nullptr;
    }
}

void zo_base_insertmodel(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->model, base->nbmodel);
    // Inserting at nbmodel appends, so the model indices stored in actors stay right.
    auto *m = (zo_tmodel *)zo_array_insertcelldebug(&base->nbmodel, (void **)&base->model,
                                                    (int32_t)sizeof(zo_tmodel), base->nbmodel,
                                                    table_source, __LINE__);
    if (m)
        zo_str_copy(m->name, name);
    zo_base_updateactormodels(base);
}

void zo_base_deletemodel(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbmodel))
        return;
    checkinstalled(base, __LINE__);
    // Actors of this model go first, and those of later models have their index lowered to match
    // the table as it will be. When model 1 is deleted and the actors use models 0, 1 and 3, the
    // second actor goes, the third slides to i = 1 and its index becomes 2. That slide is why i is
    // not advanced after a deletion. Until the last call of this function, indices and model
    // pointers can disagree.
    for (int32_t i = 0; i < base->nbactor;) {
        zo_tactor *a = &base->actor[i];
        if (a->modelindex == index) {
            zo_base_deleteactor(base, i);
            continue;
        }
        if (a->modelindex > index)
            a->modelindex--;
        i++;
    }
    // What the model owns is freed while its cell is still there; the skin pointer is then cleared
    // so that it does not dangle while the wrapper callbacks run.
    zo_tmodel *m = &base->model[index];
    zo_model_freegroupanim(m);
    zo_skin_free(base->world, m->skin);
    m->skin = nullptr;
    releasewrappers(base->model, base->nbmodel);
    zo_field_free(base->model[index].field);
    zo_array_deletecelldebug(&base->nbmodel, (void **)&base->model, (int32_t)sizeof(zo_tmodel),
                             index, table_source, __LINE__);
    // The block is now in its final place, so the lowered indices can be turned back into
    // pointers.
    zo_base_updateactormodels(base);
}

int32_t zo_base_getnbmodel(zo_tbase *base)
{
    return base ? base->nbmodel : 0;
}

zo_tmodel *zo_base_getindexedmodel(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nbmodel) ? &base->model[index] : nullptr;
}

int32_t zo_base_getmodelindex(zo_tbase *base, zo_tmodel *model)
{
    // 0 is also the answer for a null or foreign model, so a caller that must tell them apart
    // compares zo_base_getindexedmodel(base, 0) with its own pointer.
    if (!base || !model)
        return 0;
    for (int32_t i = 0; i < base->nbmodel; i++)
        if (&base->model[i] == model)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------------
// Actors

void zo_base_insertactor(zo_tbase *base, const char *name, int32_t model, float x, float y, float z,
                         int32_t ax, int32_t ay, int32_t az)
{
    // An actor is not added without a model: an index outside the model table changes nothing and
    // reports nothing.
    if (!base || !inrange(model, base->nbmodel))
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->actor, base->nbactor);
    auto *a = (zo_tactor *)zo_array_insertcelldebug(&base->nbactor, (void **)&base->actor,
                                                    (int32_t)sizeof(zo_tactor), base->nbactor,
                                                    table_source, __LINE__);
    if (!a)
        return;
    zo_str_copy(a->name, name);
    a->modelindex = model;
    a->model = &base->model[model];
    a->firstposx = x;
    a->firstposy = y;
    a->firstposz = z;
    a->firstangx = ax;
    a->firstangy = ay;
    a->firstangz = az;
}

void zo_base_deleteactor(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbactor))
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->actor, base->nbactor);
    zo_field_free(base->actor[index].field);
    zo_actor_deletecustommatrix(&base->actor[index]);
    zo_array_deletecelldebug(&base->nbactor, (void **)&base->actor, (int32_t)sizeof(zo_tactor),
                             index, table_source, __LINE__);
}

void zo_base_copyactor(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbactor))
        return;
    checkinstalled(base, __LINE__);
    // Releasing first also serves the copy: parent and callback of the source are null by the time
    // its bytes are copied, so the new actor does not inherit a wrapper.
    releasewrappers(base->actor, base->nbactor);
    auto *a = (zo_tactor *)zo_array_insertcelldebug(&base->nbactor, (void **)&base->actor,
                                                    (int32_t)sizeof(zo_tactor), base->nbactor,
                                                    table_source, __LINE__);
    if (!a)
        return;
    const zo_tactor &source = base->actor[index]; // after the block may have moved
    // Name and model stay those of the source. As the copy sits at the end, zo_base_getnamedactor
    // still finds the earlier actor.
    std::memcpy((void *)a, (const void *)&source, sizeof(zo_tactor));
    // zo_base_deleteactor frees the field of the actor it removes, so the two records need
    // separate ones.
    a->field = zo_field_copy(source.field);
    // the copy hangs from nothing, and what the source owns is freed once, with it
    a->parentactor = nullptr;
    a->nextattached = nullptr;
    a->attachpoint[0] = a->attachpoint[1] = a->attachpoint[2] = nullptr;
    a->physic = nullptr;
    a->automat = nullptr;
    a->custommatrix = nullptr;
    a->clonedvariable = nullptr;
    // Count and both pointers are cleared together, so the copy starts with no messages and does
    // not reach into the list of the source.
    a->nbmessage = 0;
    a->message = nullptr;
    a->oldestmessage = nullptr;
}

int32_t zo_base_getnbactor(zo_tbase *base)
{
    return base ? base->nbactor : 0;
}

zo_tactor *zo_base_getindexedactor(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nbactor) ? &base->actor[index] : nullptr;
}

zo_tactor *zo_base_getnamedactor(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    for (int32_t i = 0; i < base->nbactor; i++)
        if (zo_str_cmpcase(base->actor[i].name, name) == 0)
            return &base->actor[i];
    return nullptr;
}

int32_t zo_base_getactorindex(zo_tbase *base, zo_tactor *actor)
{
    // -1 means not found, so unlike in the model lookup, 0 names a real actor. The match is by
    // address, not by name.
    if (!base || !actor)
        return -1;
    for (int32_t i = 0; i < base->nbactor; i++)
        if (&base->actor[i] == actor)
            return i;
    return -1;
}

zo_txarray *zo_base_getprojectilexarray(zo_tbase *base)
{
    return base ? base->projectile : nullptr;
}

// ---------------------------------------------------------------------------------
// Lights

void zo_base_insertlight(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->light, base->nblight);
    auto *l = (zo_tlight *)zo_array_insertcelldebug(&base->nblight, (void **)&base->light,
                                                    (int32_t)sizeof(zo_tlight), base->nblight,
                                                    table_source, __LINE__);
    if (!l)
        return;
    zo_str_copy(l->name, name);
    l->r = l->g = l->b = 255;
    l->radius = 1000.0f;
}

void zo_base_deletelight(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nblight))
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->light, base->nblight);
    zo_field_free(base->light[index].field);
    zo_array_deletecelldebug(&base->nblight, (void **)&base->light, (int32_t)sizeof(zo_tlight),
                             index, table_source, __LINE__);
}

void zo_base_freelight(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    releasewrappers(base->light, base->nblight);
    for (int32_t i = 0; i < base->nblight; i++)
        zo_field_free(base->light[i].field);
    zo_array_freedebug(&base->nblight, (void **)&base->light, table_source, __LINE__);
}

int32_t zo_base_getnblight(zo_tbase *base)
{
    return base ? base->nblight : 0;
}

zo_tlight *zo_base_getindexedlight(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nblight) ? &base->light[index] : nullptr;
}

zo_tlight *zo_base_getnamedlight(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    for (int32_t i = 0; i < base->nblight; i++)
        if (zo_str_cmpcase(base->light[i].name, name) == 0)
            return &base->light[i];
    return nullptr;
}

int32_t zo_base_getlightindex(zo_tbase *base, zo_tlight *light)
{
    if (!base || !light)
        return 0;
    for (int32_t i = 0; i < base->nblight; i++)
        if (&base->light[i] == light)
            return i;
    return 0;
}

// Another light of the same flags value exists.
static bool sharesflags(zo_tbase *base, int32_t i)
{
    for (int32_t j = 0; j < base->nblight; j++)
        if (j != i && base->light[j].flags == base->light[i].flags)
            return true;
    return false;
}

// Lowers the number of lights to target by merging, step by step, the smallest light that shares
// its flags value into the nearest light of equal flags. A negative target changes nothing and 0
// frees the whole table. More lights than target can remain, as lights of differing flags are not
// merged.
void zo_base_optimizelight(zo_tbase *base, int32_t target, float factor)
{
    if (!base || target < 0)
        return;
    if (target == 0) {
        zo_base_freelight(base);
        return;
    }
    // A larger factor makes the merged light grow less. The clamp to 1 to 8 also keeps the
    // division below away from zero.
    if (factor < 1.0f)
        factor = 1.0f;
    if (factor > 8.0f)
        factor = 8.0f;
    // Lights with no reach or no color go first, even if the count is already at or below target.
    // i stays put after a deletion because the next light moves into its place.
    for (int32_t i = 0; i < base->nblight;) {
        const zo_tlight &l = base->light[i];
        if (l.radius <= 0.0f || (l.r == 0 && l.g == 0 && l.b == 0))
            zo_base_deletelight(base, i);
        else
            i++;
    }
    const float pi = 3.14159f;
    // Each pass removes one light or returns, so the loop ends.
    while (base->nblight > target) {
        int32_t chosen = -1;
        // This start value is also a limit: a light whose radius is 327680 or more is not chosen,
        // and further down a partner that far away is not taken.
        float best = 327680.0f;
        for (int32_t i = 0; i < base->nblight; i++)
            if (base->light[i].radius < best && sharesflags(base, i)) {
                best = base->light[i].radius;
                chosen = i;
            }
        if (chosen < 0)
            return;
        // c and p refer into the light block and hold only until the deletion at the end of the
        // pass.
        const zo_tlight &c = base->light[chosen];
        int32_t partner = -1;
        best = 327680.0f;
        for (int32_t j = 0; j < base->nblight; j++) {
            const zo_tlight &p = base->light[j];
            if (j == chosen || p.flags != c.flags)
                continue;
            const float dx = p.firstposx - c.firstposx;
            const float dy = p.firstposy - c.firstposy;
            const float dz = p.firstposz - c.firstposz;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < best) {
                best = d;
                partner = j;
            }
        }
        if (partner < 0)
            return;
        zo_tlight &p = base->light[partner];
        // The weights are sphere volumes, so a light counts by the cube of its radius: radii 10
        // and 20 weigh 1 to 8, and the larger light keeps most of its color. They are taken before
        // p.radius grows. The sweep above has removed radii of zero or less, which could otherwise
        // bring the sum used as a divisor to zero.
        const float wc = 4.0f * pi * c.radius * c.radius * c.radius / 3.0f;
        const float wp = 4.0f * pi * p.radius * p.radius * p.radius / 3.0f;
        // With weights of 1 to 8, red 255 in c and 0 in p give 255 / 9, stored as 28. The cap
        // holds the result to at most 255.
        auto mix = [&](int32_t cc, int32_t pc) {
            const int32_t v = zo_sys_ftoi((wc * (float)cc + wp * (float)pc) / (wc + wp));
            return v > 255 ? 255 : v;
        };
        p.r = mix(c.r, p.r);
        p.g = mix(c.g, p.g);
        p.b = mix(c.b, p.b);
        // The kept light stays where it was and just grows. With factor 4, a light of radius 200
        // that takes in one of 100 ends at 225.
        p.radius += c.radius / factor;
        // Last in the pass, because it shifts later lights and can move the block under c and p.
        // It also releases the wrappers and reports an installed base.
        zo_base_deletelight(base, chosen);
    }
}

void zo_base_scalelight(zo_tbase *base, float factor)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    for (int32_t i = 0; i < base->nblight; i++)
        base->light[i].radius *= factor;
}

void zo_base_launchimmediatelight(zo_tbase *base, zo_tlight *light, int32_t sector, float x,
                                  float y, float z, int32_t r, int32_t g, int32_t b, float radius,
                                  int32_t flags)
{
    // Without a list the light is dropped. The light table itself is not touched, so an installed
    // base is not reported.
    if (!base || !base->immediatelight)
        return;
    auto *cell =
        (zo_tlight *)zo_xarray_insertcellenddebug(base->immediatelight, table_source, __LINE__);
    if (!cell)
        return;
    if (light) {
        // A given light is taken whole, and the sector, position, color, radius and flags
        // arguments are then ignored.
        std::memcpy((void *)cell, (const void *)light, sizeof(zo_tlight));
        // the wrapper stays with the light of the table
        cell->parent = nullptr;
        cell->callback = nullptr;
        return;
    }
    cell->currentsector = sector;
    cell->posx = x;
    cell->posy = y;
    cell->posz = z;
    cell->r = r;
    cell->g = g;
    cell->b = b;
    cell->radius = radius;
    cell->flags = flags;
}

zo_txarray *zo_base_getimmediatelightxarray(zo_tbase *base)
{
    return base ? base->immediatelight : nullptr;
}

// ---------------------------------------------------------------------------------
// Pointer tables: pictures (held by materials), key paths, waypoint graphs

template <typename T> static bool holds(T **cells, int32_t count, const T *record)
{
    for (int32_t i = 0; i < count; i++)
        if (cells[i] == record)
            return true;
    return false;
}

template <typename T> static void appendpointer(int32_t *count, T ***cells, T *record)
{
    auto **cell = (T **)zo_array_insertcelldebug(count, (void **)cells, (int32_t)sizeof(T *),
                                                 *count, table_source, __LINE__);
    if (cell)
        *cell = record;
}

template <typename T> static void deletepointer(int32_t *count, T ***cells, int32_t index)
{
    // This takes out just the pointer. The caller must free the record before, while the cell can
    // still be read.
    zo_array_deletecelldebug(count, (void **)cells, (int32_t)sizeof(T *), index, table_source,
                             __LINE__);
}

// Frees every record of a pointer table, then the table.
template <typename T>
static void freepointers(int32_t *count, T ***cells, int32_t (*freerecord)(T *), int32_t line)
{
    for (int32_t i = 0; i < *count; i++)
        freerecord((*cells)[i]);
    zo_array_freedebug(count, (void **)cells, table_source, line);
}

// The first record of a pointer table whose name equals name, ASCII case ignored.
template <typename T>
static T *namedpointer(T **cells, int32_t count, const char *name, char *(*nameof)(T *))
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < count; i++)
        if (cells[i] && zo_str_cmpcase(nameof(cells[i]), name) == 0)
            return cells[i];
    return nullptr;
}

template <typename T> static int32_t indexof(T **cells, int32_t count, const T *record)
{
    // A null record is turned away first so that it cannot match an empty cell. The 0 given for
    // not found is also the first index.
    if (!record)
        return 0;
    for (int32_t i = 0; i < count; i++)
        if (cells[i] == record)
            return i;
    return 0;
}

void zo_base_insertbitmap(zo_tbase *base, zo_tbitmap *picture)
{
    if (!base || !picture)
        return;
    checkinstalled(base, __LINE__);
    // This pass must finish before the next begins. If the picture is held at index 3 and another
    // of the same name at index 1, a joint pass would replace the one at 1 and leave the picture
    // under two materials.
    for (int32_t i = 0; i < base->nbbitmap; i++)
        if (base->bitmap[i] && zo_material3d_getbitmap(base->bitmap[i]) == picture)
            return; // already held: taking it again would free it under itself
    for (int32_t i = 0; i < base->nbbitmap; i++) {
        zo_tmaterial3d *m = base->bitmap[i];
        zo_tbitmap *old = m ? zo_material3d_getbitmap(m) : nullptr;
        if (old && zo_str_cmpcase(zo_bitmap_getname(old), zo_bitmap_getname(picture)) == 0) {
            // The material keeps its address and its index and just its picture changes, so code
            // that holds the material gets the new picture.
            zo_bitmap_free(old);
            zo_material3d_setbitmap(m, picture);
            return;
        }
    }
    zo_tmaterial3d *m = zo_material3d_new();
    if (!m)
        return;
    zo_material3d_setbitmap(m, picture);
    appendpointer(&base->nbbitmap, &base->bitmap, m);
}

void zo_base_deletebitmap(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbbitmap))
        return;
    checkinstalled(base, __LINE__);
    zo_material3d_free(base->bitmap[index]);
    deletepointer(&base->nbbitmap, &base->bitmap, index);
}

void zo_base_freebitmap(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    for (int32_t i = 0; i < base->nbbitmap; i++)
        zo_material3d_free(base->bitmap[i]);
    zo_array_freedebug(&base->nbbitmap, (void **)&base->bitmap, table_source, __LINE__);
}

int32_t zo_base_getnbbitmap(zo_tbase *base)
{
    return base ? base->nbbitmap : 0;
}

zo_tbitmap *zo_base_getindexedbitmap(zo_tbase *base, int32_t index)
{
    return zo_material3d_getbitmap(zo_base_getindexedbitmapmaterial3d(base, index));
}

zo_tmaterial3d *zo_base_getnamedbitmapmaterial3d(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    for (int32_t i = 0; i < base->nbbitmap; i++) {
        // The name compared is the picture's, not the material's; a material without a picture is
        // passed over.
        zo_tbitmap *p = base->bitmap[i] ? zo_material3d_getbitmap(base->bitmap[i]) : nullptr;
        if (p && zo_str_cmpcase(zo_bitmap_getname(p), name) == 0)
            return base->bitmap[i];
    }
    return nullptr;
}

zo_tbitmap *zo_base_getnamedbitmap(zo_tbase *base, const char *name)
{
    return zo_material3d_getbitmap(zo_base_getnamedbitmapmaterial3d(base, name));
}

int32_t zo_base_getbitmapindex(zo_tbase *base, zo_tbitmap *picture)
{
    if (!base || !picture)
        return 0;
    for (int32_t i = 0; i < base->nbbitmap; i++)
        if (base->bitmap[i] && zo_material3d_getbitmap(base->bitmap[i]) == picture)
            return i;
    return 0;
}

zo_tmaterial3d *zo_base_getindexedbitmapmaterial3d(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nbbitmap) ? base->bitmap[index] : nullptr;
}

int32_t zo_base_getbitmapmaterial3dindex(zo_tbase *base, zo_tmaterial3d *material)
{
    return base ? indexof(base->bitmap, base->nbbitmap, material) : 0;
}

void zo_base_insertpath(zo_tbase *base, zo_tpath *path)
{
    // A path already held returns before the installed check, so inserting it again is silent. It
    // also must not reach the loop below, where it could match its own name and be freed.
    if (!base || !path || holds(base->path, base->nbpath, path))
        return;
    checkinstalled(base, __LINE__);
    for (int32_t i = 0; i < base->nbpath; i++)
        if (base->path[i] &&
            zo_str_cmpcase(zo_path_getname(base->path[i]), zo_path_getname(path)) == 0) {
            // A path of the same name is replaced in place, so the index stays, but pointers to
            // the old path die here.
            zo_path_free(base->path[i]);
            base->path[i] = path;
            return;
        }
    appendpointer(&base->nbpath, &base->path, path);
}

void zo_base_deletepath(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbpath))
        return;
    checkinstalled(base, __LINE__);
    zo_path_free(base->path[index]);
    deletepointer(&base->nbpath, &base->path, index);
}

void zo_base_copypath(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbpath) || !base->path[index])
        return;
    checkinstalled(base, __LINE__);
    // The copy is appended directly. Through zo_base_insertpath, a copy with the name of its
    // source could free and replace the source.
    zo_tpath *copy = zo_path_copy(base->path[index]);
    if (copy)
        appendpointer(&base->nbpath, &base->path, copy);
}

void zo_base_freepath(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    freepointers(&base->nbpath, &base->path, &zo_path_free, __LINE__);
}

int32_t zo_base_getnbpath(zo_tbase *base)
{
    return base ? base->nbpath : 0;
}

zo_tpath *zo_base_getindexedpath(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nbpath) ? base->path[index] : nullptr;
}

zo_tpath *zo_base_getnamedpath(zo_tbase *base, const char *name)
{
    return base ? namedpointer(base->path, base->nbpath, name, &zo_path_getname) : nullptr;
}

int32_t zo_base_getpathindex(zo_tbase *base, zo_tpath *path)
{
    return base ? indexof(base->path, base->nbpath, path) : 0;
}

void zo_base_insertpathfind(zo_tbase *base, zo_tpathfind *graph)
{
    // Unlike paths, graphs are matched by address alone, so two of one name can stand side by
    // side; the name lookup then gives the one with the lower index.
    if (!base || !graph || holds(base->pathfind, base->nbpathfind, graph))
        return;
    checkinstalled(base, __LINE__);
    appendpointer(&base->nbpathfind, &base->pathfind, graph);
}

void zo_base_deletepathfind(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, base->nbpathfind))
        return;
    checkinstalled(base, __LINE__);
    zo_pathfind_free(base->pathfind[index]);
    deletepointer(&base->nbpathfind, &base->pathfind, index);
}

void zo_base_freepathfind(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    freepointers(&base->nbpathfind, &base->pathfind, &zo_pathfind_free, __LINE__);
}

int32_t zo_base_getnbpathfind(zo_tbase *base)
{
    return base ? base->nbpathfind : 0;
}

zo_tpathfind *zo_base_getindexedpathfind(zo_tbase *base, int32_t index)
{
    return base && inrange(index, base->nbpathfind) ? base->pathfind[index] : nullptr;
}

zo_tpathfind *zo_base_getnamedpathfind(zo_tbase *base, const char *name)
{
    return base ? namedpointer(base->pathfind, base->nbpathfind, name, &zo_pathfind_getname)
                : nullptr;
}

int32_t zo_base_getpathfindindex(zo_tbase *base, zo_tpathfind *graph)
{
    return base ? indexof(base->pathfind, base->nbpathfind, graph) : 0;
}

// ---------------------------------------------------------------------------------
// Event boxes: a list of pointer cells made by the first insertion

static zo_teventbox *eventboxat(zo_tbase *base, int32_t index)
{
    // The cell stores a pointer, so the cell address is read through once. No range check is made
    // here: the list must exist and index must lie below zo_base_getnbeventbox.
    return *(zo_teventbox **)zo_xarray_getcell(base->eventbox, index, 0);
}

void zo_base_inserteventbox(zo_tbase *base, zo_teventbox *box)
{
    if (!base || !box)
        return;
    checkinstalled(base, __LINE__);
    // This works before the list exists, since the count is then 0 and eventboxat is not reached.
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        if (eventboxat(base, i) == box)
            return; // already held
    if (!base->eventbox)
        base->eventbox =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_teventbox *), table_source, __LINE__);
    auto **cell =
        (zo_teventbox **)zo_xarray_insertcellenddebug(base->eventbox, table_source, __LINE__);
    if (cell)
        *cell = box;
}

void zo_base_deleteeventbox(zo_tbase *base, int32_t index)
{
    if (!base || !inrange(index, zo_base_getnbeventbox(base)))
        return;
    checkinstalled(base, __LINE__);
    // The box is freed first because its pointer is read from the cell that goes next.
    zo_eventbox_free(eventboxat(base, index));
    zo_xarray_deletecelldebug(base->eventbox, index, table_source, __LINE__);
}

void zo_base_freeeventbox(zo_tbase *base)
{
    if (!base || !base->eventbox)
        return;
    checkinstalled(base, __LINE__);
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        zo_eventbox_free(eventboxat(base, i));
    zo_xarray_freedebug(base->eventbox, table_source, __LINE__);
    // Null counts as an empty list and lets the next insertion make a new one.
    base->eventbox = nullptr;
}

int32_t zo_base_getnbeventbox(zo_tbase *base)
{
    return base && base->eventbox ? zo_xarray_getnbcell(base->eventbox) : 0;
}

zo_teventbox *zo_base_getindexedeventbox(zo_tbase *base, int32_t index)
{
    return base && inrange(index, zo_base_getnbeventbox(base)) ? eventboxat(base, index) : nullptr;
}

zo_teventbox *zo_base_getnamedeventbox(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++) {
        zo_teventbox *box = eventboxat(base, i);
        if (box && zo_str_cmpcase(zo_eventbox_getname(box), name) == 0)
            return box;
    }
    return nullptr;
}

int32_t zo_base_geteventboxindex(zo_tbase *base, zo_teventbox *box)
{
    // A result of 0 can mean the first box or none, so it should be compared with
    // zo_base_getindexedeventbox before it is used to delete.
    if (!base || !box)
        return 0;
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        if (eventboxat(base, i) == box)
            return i;
    return 0;
}
