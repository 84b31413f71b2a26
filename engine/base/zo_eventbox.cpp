// Event boxes: the record's operations and its EVTB chunk.
#include "engine/base/zo_eventbox.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_mem.h"
#include "engine/startup/zo_orvandel.h"

// Angles are stored from this version on; older boxes keep 0.
static constexpr int32_t EVENTBOX_ANGLEVERSION = 5714;

// The parent, name, sector and position accessors declared in the header have no written-out
// bodies below; these two macros generate them for the record.
ZO_WORLDCHUNK_PARENTACCESSORS(eventbox, zo_teventbox, box)
ZO_WORLDCHUNK_PLACEACCESSORS(eventbox, zo_teventbox, box)

zo_teventbox *zo_eventbox_new()
{
    // Cleared memory already supplies the other defaults: flags 0 means the box starts disabled,
    // type 0 is an oriented box, and collision id 0 makes it an event volume.
    zo_teventbox *box =
        (zo_teventbox *)zo_mem_clearallocdebug(sizeof(zo_teventbox), __FILE__, __LINE__);
    zo_str_copy(box->name, "No_name");
    // Going through the setter also fills the radius: half sizes of 100 give sqrt(30000), about
    // 173.2.
    zo_eventbox_setsize(box, 100.0f, 100.0f, 100.0f);
    // Zero could be taken for a real sector, so none has to be set explicitly after the clear.
    box->currentsector = -1;
    return box;
}

int32_t zo_eventbox_free(zo_teventbox *box)
{
    if (!box)
        return 0;
    // The box owns its field, so a field still attached here dies with it. Detach it first with
    // zo_eventbox_setfield(box, nullptr) to keep it.
    zo_field_free(box->field);
    // The callback receives the wrapper, not the box, and runs only when both pointers are set.
    if (box->parent && box->callback)
        box->callback(box->parent);
    zo_mem_deallocdebug(box, __FILE__, __LINE__);
    return 0;
}

zo_teventbox *zo_eventbox_copy(zo_teventbox *box)
{
    if (!box)
        return nullptr;
    zo_teventbox *copy =
        (zo_teventbox *)zo_mem_clearallocdebug(sizeof(zo_teventbox), __FILE__, __LINE__);
    // A flat copy carries over name, flags, placement, sizes, angles and sector; the pointers it
    // duplicates are then replaced one by one.
    std::memcpy(copy, box, sizeof *copy);
    // The wrapper belongs to the source box. If the copy kept it, freeing the copy would notify a
    // wrapper that still holds the original.
    copy->parent = nullptr;
    copy->callback = nullptr;
    // Each box frees its own field, so sharing one pointer would release it twice.
    copy->field = box->field ? zo_field_copy(box->field) : nullptr;
    return copy;
}

zo_teventbox *zo_eventbox_load(const char *name)
{
    return (zo_teventbox *)zo_filechunck_loadfile(
        "zo_eventbox_load", name,
        [](int32_t f, int32_t e, int32_t s) { return (void *)zo_eventbox_loadchunck(f, e, s); });
}

int32_t zo_eventbox_save(zo_teventbox *box, const char *name)
{
    if (!box)
        return 0;
    // A null box returns 0 before this point, so no file is opened for it.
    return zo_filechunck_savefile(
        name, box, [](void *b, int32_t f) { return zo_eventbox_savechunck((zo_teventbox *)b, f); });
}

// Sub-chunks are found from the payload's start in any order; FIEL is looked for
// behind the last one read, where the writer puts it.
zo_teventbox *zo_eventbox_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "EVTB", start) < 0) {
        zo_worldchunk_error("zo_eventbox_loadchunck", "EVTB", "not found!");
        return nullptr;
    }
    int32_t after = 0;
    int32_t version = ZO_WORLDCHUNK_NOVERSION;
    zo_worldchunk_readwords(file, end, "VERS", &version, 1, &after);
    zo_teventbox *box =
        (zo_teventbox *)zo_mem_clearallocdebug(sizeof(zo_teventbox), __FILE__, __LINE__);
    // Set before any reading, since the sector is not part of the chunk.
    box->currentsector = -1;
    zo_worldchunk_readname(file, end, "NAME", version, box->name, &after);
    zo_worldchunk_readwords(file, end, "FLAG", &box->flags, 1, &after);
    float vec[3];
    // Only the stored placement is filled; the current centre, which the collision tests use,
    // stays at 0 until it is set separately.
    if (zo_worldchunk_readwords(file, end, "POS_", vec, 3, &after)) {
        box->firstposx = vec[0];
        box->firstposy = vec[1];
        box->firstposz = vec[2];
    }
    zo_worldchunk_readwords(file, end, "TYPE", &box->type, 1, &after);
    zo_worldchunk_readwords(file, end, "CLID", &box->collisionid, 1, &after);
    if (zo_worldchunk_readwords(file, end, "SIZE", vec, 3, &after)) {
        box->sizex = vec[0];
        box->sizey = vec[1];
        box->sizez = vec[2];
    }
    // The radius is taken as stored, not recomputed from SIZE. The tests on an oriented box reject
    // by this radius first, so a value too small for the half sizes would hide its corners.
    zo_worldchunk_readwords(file, end, "RADS", &box->radius, 1, &after);
    if (version >= EVENTBOX_ANGLEVERSION) {
        int32_t ang[3];
        if (zo_worldchunk_readwords(file, end, "ANGL", ang, 3, &after)) {
            box->angx = ang[0];
            box->angy = ang[1];
            box->angz = ang[2];
        }
    }
    box->field = zo_worldchunk_readfield(file, end, after);
    zo_filechunck_close(file);
    return box;
}

int32_t zo_eventbox_savechunck(zo_teventbox *box, int32_t file)
{
    // A null box still yields an EVTB chunk, just an empty one.
    zo_filechunck_openwrite(file, "EVTB");
    if (box) {
        // The engine's current version is stamped, not the one the box was loaded with. ANGL is
        // always written, but the loader reads it back only when this number is at least 5714.
        const int32_t version = zo_orvandel_getversion();
        zo_worldchunk_writeints(file, "VERS", &version, 1);
        zo_worldchunk_writename(file, "NAME", box->name);
        zo_worldchunk_writeints(file, "FLAG", &box->flags, 1);
        const float pos[3] = {box->firstposx, box->firstposy, box->firstposz};
        zo_worldchunk_writefloats(file, "POS_", pos, 3);
        zo_worldchunk_writeints(file, "TYPE", &box->type, 1);
        zo_worldchunk_writeints(file, "CLID", &box->collisionid, 1);
        const float size[3] = {box->sizex, box->sizey, box->sizez};
        zo_worldchunk_writefloats(file, "SIZE", size, 3);
        zo_worldchunk_writefloats(file, "RADS", &box->radius, 1);
        const int32_t ang[3] = {box->angx, box->angy, box->angz};
        zo_worldchunk_writeints(file, "ANGL", ang, 3);
        // The field goes last because the loader searches for it behind the last sub-chunk it
        // read.
        zo_field_savechunck(box->field, file);
    }
    return zo_filechunck_close(file);
}

zo_tfield *zo_eventbox_getfield(zo_teventbox *box)
{
    // The pointer is lent: the box keeps ownership and frees the field with itself.
    return box ? box->field : nullptr;
}

// The box takes the field; the one it held before stays with the caller.
void zo_eventbox_setfield(zo_teventbox *box, zo_tfield *field)
{
    if (box)
        box->field = field;
}

void zo_eventbox_enable(zo_teventbox *box)
{
    if (box)
        box->flags |= ZO_EVENTBOX_ENABLED;
}

void zo_eventbox_disable(zo_teventbox *box)
{
    // Clears bit 0 alone, so flags 5 become 4. While it is clear, the event and collision tests
    // answer 0.
    if (box)
        box->flags &= ~ZO_EVENTBOX_ENABLED;
}

int32_t zo_eventbox_isenabled(zo_teventbox *box)
{
    return box && (box->flags & ZO_EVENTBOX_ENABLED) ? 1 : 0;
}

int32_t zo_eventbox_gettype(zo_teventbox *box)
{
    return box ? box->type : 0;
}

void zo_eventbox_settype(zo_teventbox *box, int32_t type)
{
    if (box)
        box->type = type;
}

float zo_eventbox_getradius(zo_teventbox *box)
{
    return box ? box->radius : 0.0f;
}

// The half sizes become those of the cube inscribed in the sphere.
void zo_eventbox_setradius(zo_teventbox *box, float radius)
{
    if (!box)
        return;
    box->radius = radius > 0.0f ? radius : 0.0f;
    // A cube of half size h has its corners at h * sqrt(3), so a radius of 100 gives about 57.7
    // and the corners land on the sphere. Earlier half sizes are lost.
    const float half = zo_eng3d_sqrt(box->radius * box->radius / 3.0f);
    box->sizex = box->sizey = box->sizez = half;
}

void zo_eventbox_getsize(zo_teventbox *box, float *sx, float *sy, float *sz)
{
    zo_worldchunk_get3(box, &zo_teventbox::sizex, &zo_teventbox::sizey, &zo_teventbox::sizez, sx,
                       sy, sz);
}

// The radius becomes that of the box's bounding sphere.
void zo_eventbox_setsize(zo_teventbox *box, float sx, float sy, float sz)
{
    if (!box)
        return;
    // Negative sizes become 0, and so does NaN, because its comparison is false.
    box->sizex = sx > 0.0f ? sx : 0.0f;
    box->sizey = sy > 0.0f ? sy : 0.0f;
    box->sizez = sz > 0.0f ? sz : 0.0f;
    // Half sizes 3, 4 and 12 give 13, the distance from centre to corner. This overwrites a radius
    // set earlier, so for a sphere call zo_eventbox_setradius last.
    box->radius =
        zo_eng3d_sqrt(box->sizex * box->sizex + box->sizey * box->sizey + box->sizez * box->sizez);
}

void zo_eventbox_getang(zo_teventbox *box, int32_t *ax, int32_t *ay, int32_t *az)
{
    zo_worldchunk_get3(box, &zo_teventbox::angx, &zo_teventbox::angy, &zo_teventbox::angz, ax, ay,
                       az);
}

void zo_eventbox_setang(zo_teventbox *box, int32_t ax, int32_t ay, int32_t az)
{
    // Angles are stored without wrapping, so 8192, a full turn, reads back as 8192 and not 0.
    zo_worldchunk_set3(box, &zo_teventbox::angx, &zo_teventbox::angy, &zo_teventbox::angz, ax, ay,
                       az);
}

int32_t zo_eventbox_getcollisionid(zo_teventbox *box)
{
    return box ? box->collisionid : 0;
}

void zo_eventbox_setcollisionid(zo_teventbox *box, int32_t id)
{
    // Changing the id also changes which tests see the box: 0 leaves it to the event test, while 6
    // makes it solid for masks containing bit 2 or 4.
    if (box)
        box->collisionid = id;
}
