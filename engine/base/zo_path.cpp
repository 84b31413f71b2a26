// Key paths: the record's operations, playback, tessellation and the PT3D chunk.
#include "engine/base/zo_path.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"

// Stores, edits and plays back camera key paths. A path owns one array of seven-word keys plus a
// playback counter and speed; editing replaces or shifts that array, and key and nbkey are kept in
// step throughout. Playback does not advance by itself: the caller sets the counter, and
// zo_path_getcurrentkey turns counter times speed into a pair of keys and a blend between them.
// Loading checks the key count against the QUAT block before the keys are allocated, then unpacks
// and decodes them. Tessellation, floor snapping and nearest-point search work directly on the key
// array.
static_assert(sizeof(zo_tpathkey) == 28, "a key is seven 32-bit words in files");
// zo_path_getcurrentkey copies keys into zo_teng3dquatern records byte for byte, which needs equal
// sizes.
static_assert(sizeof(zo_tpathkey) == sizeof(zo_teng3dquatern), "keys are camera keys");

// Files up to this version stored 32-byte keys whose word 3 is dropped.
static constexpr int32_t PATH_WIDEKEYVERSION = 6245;
// Seven words of 4 bytes give the 28 bytes asserted above.
static constexpr int32_t PATH_KEYWORDS = 7;

// Wraps an angle into one turn of 8192 units. The mask works for negative values too: 8200 becomes
// 8 and -1 becomes 8191.
static int32_t reduceangle(float a)
{
    return zo_sys_ftoi(a) & 8191;
}

// A count of zero or less gives null, so an empty path has no array at all. New keys are zeroed.
static zo_tpathkey *newkeys(int32_t n)
{
    return n > 0 ? (zo_tpathkey *)zo_mem_clearallocdebug(n * (int32_t)sizeof(zo_tpathkey), __FILE__,
                                                         __LINE__)
                 : nullptr;
}

ZO_WORLDCHUNK_PARENTACCESSORS(path, zo_tpath, path)

zo_tpath *zo_path_new()
{
    return (zo_tpath *)zo_mem_clearallocdebug(sizeof(zo_tpath), __FILE__, __LINE__);
}

zo_tpath *zo_path_load(const char *name)
{
    return (zo_tpath *)zo_filechunck_loadfile(
        "zo_path_load", name,
        [](int32_t f, int32_t e, int32_t s) { return (void *)zo_path_loadchunck(f, e, s); });
}

// QUAT into the path's keys: the block is unpacked into a buffer of exactly the
// expected size, so a stored length or a count that disagrees cannot reach past it.
static bool readkeys(int32_t file, int32_t end, int32_t version, int32_t method, zo_tpath *path)
{
    // A missing block is accepted here, because a path with keys has already had its QUAT block
    // confirmed by keysfit.
    if (zo_filechunck_openread(file, end, "QUAT", 0) < 0)
        return true;
    const int32_t stored = zo_filechunck_getcurrentpayload(file);
    const int32_t words = version <= PATH_WIDEKEYVERSION ? 8 : PATH_KEYWORDS;
    // Ten keys take 320 bytes in the wide layout and 280 in the present one. The product fits an
    // int32_t because the loader has already limited nbkey using the larger key size.
    const int32_t bytes = path->nbkey * words * 4;
    bool ok = true;
    if (bytes > 0) {
        uint8_t *block = (uint8_t *)zo_mem_clearallocdebug(bytes, __FILE__, __LINE__);
        // The result of zo_filechunck_readdata is not used, so the error flag is cleared here and
        // tested after the read.
        zo_file_error = 0;
        // Unpacked data must supply at least the expected bytes, and a longer block is tolerated.
        // With any other method the unpacker gets both the stored and the expected size.
        if (stored <= 0)
            ok = false;
        else if (method == 0)
            ok = stored >= bytes && zo_filechunck_read(file, block, bytes) == bytes;
        else
            zo_filechunck_readdata(file, stored, bytes, block, method);
        ok = ok && zo_file_error == 0;
        for (int32_t k = 0; ok && k < path->nbkey; k++) {
            // The key is filled as seven consecutive floats starting at x, so the field order of
            // zo_tpathkey is part of the file format.
            float *out = &path->key[k].x;
            const uint8_t *in = block + (size_t)k * words * 4;
            // w walks the stored words and o the key's words; o moves only when a word is kept. In
            // a wide key, words 0, 1, 2, 4, 5, 6 and 7 land in 0 to 6.
            for (int32_t w = 0, o = 0; w < words; w++) {
                if (words == 8 && w == 3)
                    continue;
                // The word is assembled from little-endian bytes and its bits are copied, not
                // converted, into the float.
                const uint32_t v = zo_sys_getle32(in + 4 * w);
                std::memcpy(&out[o++], &v, 4);
            }
        }
        // Reached on success and on failure alike, so the buffer is released either way.
        zo_mem_deallocdebug(block, __FILE__, __LINE__);
    }
    zo_filechunck_close(file);
    return ok;
}

// Whether the QUAT block can hold nbkey keys: stored keys take their bytes, packed ones
// at most what the method makes of the block's bytes.
static bool keysfit(int32_t file, int32_t end, int32_t version, int32_t method, int32_t nbkey)
{
    if (zo_filechunck_openread(file, end, "QUAT", 0) < 0)
        return false;
    const int64_t stored = zo_filechunck_getcurrentpayload(file);
    // Only the size is needed; closing the block again lets readkeys open it afterwards.
    zo_filechunck_close(file);
    // Computed in 64 bits so that a large count cannot wrap round to a small size that seems to
    // fit.
    const int64_t bytes = (int64_t)nbkey * (version <= PATH_WIDEKEYVERSION ? 8 : PATH_KEYWORDS) * 4;
    return bytes <= (method == 0 ? stored : zo_crunch_getunpackbound(method, stored));
}

zo_tpath *zo_path_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "PT3D", start) < 0) {
        zo_worldchunk_error("zo_path_loadchunck", "PT3D", "not found!");
        return nullptr;
    }
    const int32_t version = zo_worldchunk_readversion(file, end, ZO_WORLDCHUNK_NOVERSION);
    int32_t method = 0;
    // Without PACK the key block cannot be interpreted, so loading stops. No path exists yet, so
    // only the chunk has to be closed.
    if (!zo_worldchunk_readwords(file, end, "PACK", &method, 1)) {
        zo_filechunck_close(file);
        return nullptr;
    }
    zo_tpath *path = zo_path_new();
    zo_worldchunk_readname(file, end, "NAME", version, path->name);
    zo_worldchunk_readwords(file, end, "SPED", &path->animationspeed, 1);
    int32_t nbkey = 0;
    // A count of zero skips the checks and leaves the path with a null key array.
    if (zo_worldchunk_readwords(file, end, "NQUT", &nbkey, 1) && nbkey != 0) {
        // the count is checked, and its keys found in QUAT, before anything is sized from it
        const int64_t bytes = (int64_t)nbkey * 32;
        // A non-null tag doubles as the failure mark and names the block to report. The byte count
        // uses the wide 32-byte key for all versions, so it is an upper bound: 67108863 keys still
        // pass, and 67108864 reach 2147483648 and are refused.
        const char *tag = nullptr, *what = "bad key count!";
        if (nbkey < 0 || bytes > 0x7fffffff)
            tag = "NQUT";
        else if (!keysfit(file, end, version, method, nbkey))
            tag = "QUAT", what = "damaged!";
        else if (!zo_lowmem_canalloc(bytes))
            tag = "NQUT";
        if (tag) {
            zo_sys_loaderror("zo_path_loadchunck", tag, what);
            zo_filechunck_close(file);
            // The new path has no parent yet, so freeing it here calls no callback.
            zo_path_free(path);
            return nullptr;
        }
        path->nbkey = nbkey;
        path->key = newkeys(nbkey);
    }
    // By now the keys are allocated, and zo_path_free releases them along with the record.
    if (!readkeys(file, end, version, method, path)) {
        zo_sys_loaderror("zo_path_loadchunck", "QUAT", "damaged!");
        zo_filechunck_close(file);
        zo_path_free(path);
        return nullptr;
    }
    zo_filechunck_close(file);
    return path;
}

int32_t zo_path_save(zo_tpath *path, const char *name)
{
    if (!path)
        return 0;
    return zo_filechunck_savefile(
        name, path, [](void *p, int32_t f) { return zo_path_savechunck((zo_tpath *)p, f); });
}

int32_t zo_path_savechunck(zo_tpath *path, int32_t file)
{
    zo_filechunck_openwrite(file, "PT3D");
    if (path) {
        // The pack method is fetched once, so the value written in PACK is the same one used to
        // pack QUAT below.
        const int32_t head[2] = {zo_orvandel_getversion(), zo_sys_getpack()};
        zo_worldchunk_writeints(file, "VERS", &head[0], 1);
        zo_worldchunk_writeints(file, "PACK", &head[1], 1);
        zo_worldchunk_writename(file, "NAME", path->name);
        zo_worldchunk_writeints(file, "SPED", &path->animationspeed, 1);
        zo_worldchunk_writeints(file, "NQUT", &path->nbkey, 1);
        // QUAT is written even for a path without keys. It is then empty, which the loader accepts
        // because it expects zero bytes.
        zo_filechunck_openwrite(file, "QUAT");
        const int32_t bytes = path->nbkey * (int32_t)sizeof(zo_tpathkey);
        if (bytes > 0) {
            // the keys go out as little-endian words, whatever the host
            uint8_t *block = (uint8_t *)zo_mem_allocdebug(bytes, __FILE__, __LINE__);
            for (int32_t k = 0; k < path->nbkey; k++)
                for (int32_t w = 0; w < PATH_KEYWORDS; w++) {
                    uint32_t v;
                    std::memcpy(&v, &path->key[k].x + w, 4);
                    // Word w of key k lies at byte (k * 7 + w) * 4, so word 3 of key 2 starts at
                    // byte 68.
                    zo_sys_putle32(block + (size_t)(k * PATH_KEYWORDS + w) * 4, v);
                }
            zo_filechunck_writedata(file, bytes, block, head[1]);
            zo_mem_deallocdebug(block, __FILE__, __LINE__);
        }
        zo_filechunck_close(file);
    }
    return zo_filechunck_close(file);
}

// Drops the keys but keeps the name, speed, counter and parent. Pointer and count are reset
// together, since other functions use nbkey alone to decide whether keys may be read.
void zo_path_deleteall(zo_tpath *path)
{
    if (!path)
        return;
    zo_mem_deallocdebug(path->key, __FILE__, __LINE__);
    path->key = nullptr;
    path->nbkey = 0;
}

int32_t zo_path_free(zo_tpath *path)
{
    if (!path)
        return 0;
    zo_path_deleteall(path);
    // The parent is told after the keys are gone but before the record is released.
    if (path->parent && path->callback)
        path->callback(path->parent);
    zo_mem_deallocdebug(path, __FILE__, __LINE__);
    return 0;
}

zo_tpath *zo_path_copy(zo_tpath *path)
{
    if (!path)
        return nullptr;
    zo_tpath *copy = zo_path_new();
    std::memcpy(copy, path, sizeof *copy);
    copy->parent = nullptr;
    copy->callback = nullptr;
    // The byte copy left the source's array pointer here. Replacing it gives the copy its own
    // keys, so editing or freeing one path does not touch the other.
    copy->key = newkeys(path->nbkey);
    if (copy->key)
        std::memcpy(copy->key, path->key, sizeof(zo_tpathkey) * (size_t)path->nbkey);
    return copy;
}

char *zo_path_getname(zo_tpath *path)
{
    return path ? path->name : nullptr;
}

void zo_path_setname(zo_tpath *path, const char *name)
{
    if (path)
        zo_str_copy(path->name, name);
}

// The scene's camera keys have the path key's seven words; their angles are reduced to
// whole units 0..8191 as every key setter does.
int32_t zo_path_importscn3d(zo_tpath *path, zo_tscn3d *scene)
{
    static_assert(sizeof(zo_tpathkey) == sizeof(zo_tscn3dcamerakey), "seven words per key");
    if (!path || !scene)
        return 0;
    // A scene without camera keys counts as zero, so the import then empties the path and still
    // returns 1.
    const int32_t n = scene->camerakey ? scene->nbcamerakey : 0;
    zo_tpathkey *keys = newkeys(n);
    for (int32_t k = 0; k < n; k++) {
        const zo_tscn3dcamerakey &c = scene->camerakey[k];
        keys[k].x = c.x, keys[k].y = c.y, keys[k].z = c.z;
        keys[k].ax = (float)reduceangle(c.angle1);
        keys[k].ay = (float)reduceangle(c.angle2);
        keys[k].az = (float)reduceangle(c.angle3);
        keys[k].reserved = c.reserved;
    }
    // The old keys are released only after the new array has been filled.
    zo_path_deleteall(path);
    path->key = keys;
    path->nbkey = n;
    return 1;
}

void zo_path_move(zo_tpath *path, float dx, float dy, float dz)
{
    // The null test sits in the loop condition, so a null path makes no pass.
    for (int32_t k = 0; path && k < path->nbkey; k++) {
        path->key[k].x += dx;
        path->key[k].y += dy;
        path->key[k].z += dz;
    }
}

int32_t zo_path_getnbkey(zo_tpath *path)
{
    return path ? path->nbkey : 0;
}

// Opens a zeroed slot at index; index equal to nbkey appends. The array is reallocated, so
// pointers and references to keys taken before the call are no longer valid.
void zo_path_insertkey(zo_tpath *path, int32_t index)
{
    if (!path || index < 0 || index > path->nbkey)
        return;
    zo_tpathkey *keys = newkeys(path->nbkey + 1);
    if (path->key) {
        // The old keys are copied in two parts around the gap. With five keys and index 2, keys 0
        // and 1 stay in place, keys 2 to 4 move to 3 to 5, and slot 2 stays zero.
        std::memcpy(keys, path->key, sizeof(zo_tpathkey) * (size_t)index);
        std::memcpy(keys + index + 1, path->key + index,
                    sizeof(zo_tpathkey) * (size_t)(path->nbkey - index));
        zo_mem_deallocdebug(path->key, __FILE__, __LINE__);
    }
    path->key = keys;
    path->nbkey++;
}

void zo_path_deletekey(zo_tpath *path, int32_t index)
{
    if (!path || index < 0 || index >= path->nbkey)
        return;
    // Removing the last key releases the array, so an empty path again has a null pointer.
    if (path->nbkey == 1) {
        zo_path_deleteall(path);
        return;
    }
    // Closes the gap in place: deleting key 1 of five moves three keys down. The array keeps its
    // size and only the count shrinks.
    std::memmove(path->key + index, path->key + index + 1,
                 sizeof(zo_tpathkey) * (size_t)(path->nbkey - index - 1));
    path->nbkey--;
}

int32_t zo_path_getanimationspeed(zo_tpath *path)
{
    return path ? path->animationspeed : 0;
}

void zo_path_setanimationspeed(zo_tpath *path, int32_t speed)
{
    if (path)
        path->animationspeed = speed;
}

int32_t zo_path_getcount(zo_tpath *path)
{
    return path ? (int32_t)path->count : 0;
}

void zo_path_setcount(zo_tpath *path, int32_t count)
{
    if (path)
        path->count = (uint32_t)count;
}

// Gives the counter value at which playback has covered the path. Speed is in 1/65536 of a segment
// per count. Five keys at speed 4096 make four segments and 64 counts, or 80 when looping, because
// the way from the last key back to the first is included.
int32_t zo_path_getmaxcount(zo_tpath *path, int32_t loop)
{
    if (!path || path->animationspeed == 0)
        return 0;
    const uint32_t keys = loop ? (uint32_t)path->nbkey : (uint32_t)path->nbkey - 1u;
    return (int32_t)((keys << 16) / (uint32_t)path->animationspeed);
}

void zo_path_getkey(zo_tpath *path, int32_t index, float *x, float *y, float *z, int32_t *ax,
                    int32_t *ay, int32_t *az)
{
    // A bad index yields zeros rather than untouched outputs. Both paths write through the six
    // pointers without a test, so none may be null.
    if (!path || index < 0 || index >= path->nbkey) {
        *x = *y = *z = 0.0f;
        *ax = *ay = *az = 0;
        return;
    }
    const zo_tpathkey &k = path->key[index];
    *x = k.x, *y = k.y, *z = k.z;
    *ax = zo_sys_ftoi(k.ax), *ay = zo_sys_ftoi(k.ay), *az = zo_sys_ftoi(k.az);
}

void zo_path_setkey(zo_tpath *path, int32_t index, float x, float y, float z, int32_t ax,
                    int32_t ay, int32_t az)
{
    if (!path || index < 0 || index >= path->nbkey)
        return;
    zo_tpathkey &k = path->key[index];
    k.x = x, k.y = y, k.z = z;
    // Angles are wrapped to 0..8191 before they are stored: -1 is kept as 8191.
    k.ax = (float)(ax & 8191), k.ay = (float)(ay & 8191), k.az = (float)(az & 8191);
}

// A path without keys has no current key: zeros.
void zo_path_getcurrentkey(zo_tpath *path, float *x, float *y, float *z, int32_t *ax, int32_t *ay,
                           int32_t *az)
{
    if (!path || path->nbkey <= 0) {
        *x = *y = *z = 0.0f;
        *ax = *ay = *az = 0;
        return;
    }
    // The product is a position with 16 fraction bits. With count 100 and speed 1000 it is 100000:
    // the upper half gives key 1, and the next eight bits give 134, a fraction of about 0.52.
    // Unsigned arithmetic makes an overflow wrap in a defined way.
    const uint32_t t = path->count * (uint32_t)path->animationspeed;
    const uint32_t n = (uint32_t)path->nbkey;
    const uint32_t i = (t >> 16) % n;
    // After the last key comes the first, so playback always runs as a closed loop.
    const uint32_t j = i + 1 == n ? 0 : i + 1;
    const float fraction = (float)((t >> 8) & 255) / 256.0f;
    zo_teng3dquatern a, b, out;
    // The interpolation works on local copies and may adjust their angles. Those are written back
    // below, so this getter modifies the path.
    std::memcpy(&a, &path->key[i], sizeof a);
    std::memcpy(&b, &path->key[j], sizeof b);
    zo_eng3d_interpolquaternposang(&a, &b, &out, fraction);
    // the prepared angles stay in the keys (a one-key path gets the later write)
    path->key[i].ax = a.qx, path->key[i].ay = a.qy, path->key[i].az = a.qz;
    path->key[j].ax = b.qx, path->key[j].ay = b.qy, path->key[j].az = b.qz;
    *x = out.x, *y = out.y, *z = out.z;
    *ax = zo_sys_ftoi(out.qx), *ay = zo_sys_ftoi(out.qy), *az = zo_sys_ftoi(out.qz);
}

// Adds a midpoint to each long segment, at most once per call. With maxdistance 100, a segment of
// 300 becomes two of 150, and a further call leaves these alone because half of 150 is below the
// limit.
void zo_path_tessellate(zo_tpath *path, float maxdistance)
{
    if (!path)
        return;
    for (int32_t i = 0; i < path->nbkey - 1;) {
        const zo_tpathkey &a = path->key[i], &b = path->key[i + 1];
        const float d = zo_eng3d_getdistpoint(a.x, a.y, a.z, b.x, b.y, b.z);
        // The limit applies to half the length, so a segment just under twice maxdistance stays
        // whole, while one of exactly twice is split.
        if (d * 0.5f < maxdistance) {
            i++;
            continue;
        }
        // The insertion replaces the array, leaving a and b dangling. The neighbours are therefore
        // taken afresh, the former key i + 1 now being at i + 2.
        zo_path_insertkey(path, i + 1);
        const zo_tpathkey &p = path->key[i], &q = path->key[i + 2];
        zo_tpathkey &m = path->key[i + 1];
        m.x = (p.x + q.x) * 0.5f;
        m.y = (p.y + q.y) * 0.5f;
        m.z = (p.z + q.z) * 0.5f;
        // a plain mean of the angles, not the shorter way across 0
        m.ax = (float)reduceangle((p.ax + q.ax) * 0.5f);
        // For angles 8000 and 200 this gives 4100, while the shorter way would give 4.
        m.ay = (float)reduceangle((p.ay + q.ay) * 0.5f);
        m.az = (float)reduceangle((p.az + q.az) * 0.5f);
        // Steps over the new key to the end of the old segment, so the two halves are not examined
        // again in this call.
        i += 2;
    }
}

// A vertical sweep of a thin cylinder from a little above each key down through the
// world; y grows downward.
void zo_path_recaletofloor(zo_tpath *path, zo_tworld3d *world, int32_t collisionid)
{
    if (!path || !world)
        return;
    for (int32_t i = 0; i < path->nbkey; i++) {
        zo_tpathkey &k = path->key[i];
        // For a key at y 100 the sweep runs from 50 to 32868. On a hit only y is taken over, so
        // the key moves straight up or down; without a hit it stays unchanged.
        float x = k.x, y = k.y + 32768.0f, z = k.z;
        if (zo_world3d_testcol3dcylinder(world, (uint32_t)collisionid, &x, &y, &z, nullptr, nullptr,
                                         nullptr, k.x, k.y - 50.0f, k.z, 1.0f))
            k.y = y;
    }
}

// Fewer than two keys make no segment: 0.0, segment 0, the point left as it is.
float zo_path_getdistancefrompoint(zo_tpath *path, float *x, float *y, float *z, int32_t *segment)
{
    *segment = 0;
    if (!path || path->nbkey < 2)
        return 0.0f;
    // The best point is kept in locals because *x, *y and *z must go on holding the query point
    // until the last segment has been measured.
    float best = 0.0f, bx = *x, by = *y, bz = *z;
    // Segment i joins keys i and i + 1. The closing stretch from the last key to the first, which
    // playback does use, is not searched.
    for (int32_t i = 0; i < path->nbkey - 1; i++) {
        const zo_tpathkey &a = path->key[i], &b = path->key[i + 1];
        float px = *x, py = *y, pz = *z;
        zo_eng3d_projectpointtosegment(a.x, a.y, a.z, b.x, b.y, b.z, &px, &py, &pz);
        const float d = zo_eng3d_getdistpoint(*x, *y, *z, px, py, pz);
        // The first segment sets the starting value. The strict comparison lets the earlier
        // segment win a tie, as when the nearest point is a key shared by two segments.
        if (i == 0 || d < best) {
            best = d;
            bx = px, by = py, bz = pz;
            *segment = i;
        }
    }
    *x = bx, *y = by, *z = bz;
    return best;
}
