// Point lights: the record's operations and its LIGH chunk.
#include "engine/base/zo_light.h"

#include <cstring>

#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_mem.h"
#include "engine/startup/zo_orvandel.h"

// Creates, loads, saves, copies and edits point light records. Loading starts from a cleared
// record and fills it from the tagged blocks of a LIGH chunk; saving writes the same tags back. A
// light owns its field, so free, copy and merge treat that pointer separately from the plain data,
// and they also keep the parent and its callback tied to one record. The on/off state and the
// roles are bits of one flags word, changed and tested through setflag and hasflag. The parent and
// placement accessors come from the two macros here.
ZO_WORLDCHUNK_PARENTACCESSORS(light, zo_tlight, light)
ZO_WORLDCHUNK_PLACEACCESSORS(light, zo_tlight, light)

zo_tlight *zo_light_new()
{
    // The cleared memory is the default state: no flags, hence enabled and without a role, no
    // parent, no field, and zero position, radius and colour.
    return (zo_tlight *)zo_mem_clearallocdebug(sizeof(zo_tlight), __FILE__, __LINE__);
}

zo_tlight *zo_light_load(const char *name)
{
    // The lambda captures nothing, so it converts to a plain function pointer; it is there to turn
    // the typed result into void *.
    return (zo_tlight *)zo_filechunck_loadfile(
        "zo_light_load", name,
        [](int32_t f, int32_t e, int32_t s) { return (void *)zo_light_loadchunck(f, e, s); });
}

zo_tlight *zo_light_loadchunck(int32_t file, int32_t end, int32_t start)
{
    // Nothing is allocated before this test, so a missing chunk needs no cleanup.
    if (zo_filechunck_openread(file, end, "LIGH", start) < 0) {
        zo_worldchunk_error("zo_light_loadchunck", "LIGH", "not found!");
        return nullptr;
    }
    const int32_t version = zo_worldchunk_readversion(file, end, 0);
    zo_tlight *light = zo_light_new();
    zo_worldchunk_readname(file, end, "NAME", version, light->name);
    zo_worldchunk_readwords(file, end, "FLAG", &light->flags, 1);
    // The three words are read into a local array and moved only when the read succeeds; otherwise
    // the zeros of the new record stay. Only the stored placement is filled here, so posx, posy
    // and posz are still 0 after loading.
    float pos[3] = {0.0f, 0.0f, 0.0f};
    if (zo_worldchunk_readwords(file, end, "POS_", pos, 3)) {
        light->firstposx = pos[0];
        light->firstposy = pos[1];
        light->firstposz = pos[2];
    }
    zo_worldchunk_readwords(file, end, "RADS", &light->radius, 1);
    // Handled like the position: a failed read leaves the colour at 0, 0, 0.
    int32_t colour[3] = {0, 0, 0};
    if (zo_worldchunk_readwords(file, end, "COLO", colour, 3)) {
        light->r = colour[0];
        light->g = colour[1];
        light->b = colour[2];
    }
    light->field = zo_worldchunk_readfield(file, end, 0);
    zo_filechunck_close(file);
    return light;
}

int32_t zo_light_save(zo_tlight *light, const char *name)
{
    // A null light returns before zo_filechunck_savefile is reached.
    if (!light)
        return 0;
    return zo_filechunck_savefile(
        name, light, [](void *l, int32_t f) { return zo_light_savechunck((zo_tlight *)l, f); });
}

// Writes the light as one LIGH chunk and also changes it: the current position is set back to the
// stored one, so a light moved with setpos loses that move when saved. For a null light the chunk
// is still opened and closed, which leaves it without content.
int32_t zo_light_savechunck(zo_tlight *light, int32_t file)
{
    zo_filechunck_openwrite(file, "LIGH");
    if (light) {
        const int32_t version = zo_orvandel_getversion();
        zo_worldchunk_writeints(file, "VERS", &version, 1);
        zo_worldchunk_writename(file, "NAME", light->name);
        zo_worldchunk_writeints(file, "FLAG", &light->flags, 1);
        // a saved light stands where it is stored
        light->posx = light->firstposx;
        light->posy = light->firstposy;
        light->posz = light->firstposz;
        const float pos[3] = {light->firstposx, light->firstposy, light->firstposz};
        zo_worldchunk_writefloats(file, "POS_", pos, 3);
        zo_worldchunk_writefloats(file, "RADS", &light->radius, 1);
        const int32_t colour[3] = {light->r, light->g, light->b};
        zo_worldchunk_writeints(file, "COLO", colour, 3);
        // The field is written before LIGH is closed, so it lies inside the chunk, where the
        // loader looks for it.
        zo_field_savechunck(light->field, file);
    }
    return zo_filechunck_close(file);
}

int32_t zo_light_free(zo_tlight *light)
{
    if (!light)
        return 0;
    // The field goes first, while the record still holds its pointer. The callback then runs with
    // the record allocated but its field already released, and it receives only the parent. The
    // record itself goes last.
    zo_field_free(light->field);
    if (light->parent && light->callback)
        light->callback(light->parent);
    zo_mem_deallocdebug(light, __FILE__, __LINE__);
    return 0;
}

zo_tlight *zo_light_copy(zo_tlight *light)
{
    if (!light)
        return nullptr;
    zo_tlight *copy = zo_light_new();
    // The byte copy also duplicates the pointers, so they are put right below. Without a parent,
    // freeing the copy does not notify the original's wrapper, and with a field of its own,
    // neither light releases the other's.
    std::memcpy(copy, light, sizeof *copy);
    copy->parent = nullptr;
    copy->callback = nullptr;
    copy->field = light->field ? zo_field_copy(light->field) : nullptr;
    return copy;
}

// The destination's own field is released before it takes the copy.
void zo_light_merge(zo_tlight *dest, zo_tlight *source)
{
    // Merging a light into itself has to stop here, since its field would be freed and then copied
    // from.
    if (!dest || !source || dest == source)
        return;
    // These are saved because the copy below overwrites the whole record. The destination keeps
    // its own wrapper and takes everything else from the source, name and flags included.
    void *parent = dest->parent;
    zo_tlightcallback callback = dest->callback;
    zo_field_free(dest->field);
    std::memcpy(dest, source, sizeof *dest);
    dest->field = source->field ? zo_field_copy(source->field) : nullptr;
    dest->parent = parent;
    dest->callback = callback;
}

// The pointer is lent: the light still owns the field and releases it in zo_light_free.
zo_tfield *zo_light_getfield(zo_tlight *light)
{
    return light ? light->field : nullptr;
}

// A null field leaves the old one in place.
void zo_light_setfield(zo_tlight *light, zo_tfield *field)
{
    if (light && field)
        light->field = field;
}

static zo_tlight *setflag(zo_tlight *light, int32_t flag, bool on)
{
    // Other bits are left alone. With flags 6 (world and actor), clearing actor gives 6 & ~4 = 2,
    // and setting shadow gives 6 | 8 = 14.
    if (light)
        light->flags = on ? (light->flags | flag) : (light->flags & ~flag);
    return light;
}

static int32_t hasflag(zo_tlight *light, int32_t flag)
{
    // The conditional turns the masked bit, which may be 8 or 16, into a plain 1.
    return light && (light->flags & flag) ? 1 : 0;
}

// The stored bit means disabled, so enabling clears it.
zo_tlight *zo_light_enable(zo_tlight *light)
{
    return setflag(light, ZO_LIGHT_DISABLED, false);
}

zo_tlight *zo_light_disable(zo_tlight *light)
{
    return setflag(light, ZO_LIGHT_DISABLED, true);
}

int32_t zo_light_isenabled(zo_tlight *light)
{
    // Not simply the opposite of hasflag, which would report a null light as enabled.
    return light && !(light->flags & ZO_LIGHT_DISABLED) ? 1 : 0;
}

// Expands to the set, unset and test functions of one role.
#define LIGHT_ROLE(role, flag)                                                                     \
    zo_tlight *zo_light_set##role(zo_tlight *light)                                                \
    {                                                                                              \
        return setflag(light, flag, true);                                                         \
    }                                                                                              \
    zo_tlight *zo_light_unset##role(zo_tlight *light)                                              \
    {                                                                                              \
        return setflag(light, flag, false);                                                        \
    }                                                                                              \
    int32_t zo_light_is##role(zo_tlight *light)                                                    \
    {                                                                                              \
        return hasflag(light, flag);                                                               \
    }
// Four roles with three functions each make twelve definitions. The header declares them from the
// same list, so a role added there is both declared and defined.
ZO_LIGHT_ROLES(LIGHT_ROLE)

float zo_light_getradius(zo_tlight *light)
{
    return light ? light->radius : 0.0f;
}

void zo_light_setradius(zo_tlight *light, float radius)
{
    if (light)
        light->radius = radius;
}

void zo_light_getcolor(zo_tlight *light, int32_t *r, int32_t *g, int32_t *b)
{
    zo_worldchunk_get3(light, &zo_tlight::r, &zo_tlight::g, &zo_tlight::b, r, g, b);
}

// No clamping is done here, so readers of the colour must cope with values outside their range.
void zo_light_setcolor(zo_tlight *light, int32_t r, int32_t g, int32_t b)
{
    zo_worldchunk_set3(light, &zo_tlight::r, &zo_tlight::g, &zo_tlight::b, r, g, b);
}
