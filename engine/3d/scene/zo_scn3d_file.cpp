// Scene files: the SCEN chunk with its materials, objects (MODL), root list, camera
// keys and render geometry; the reader takes every layout from version 4096 on and
// converts the older ones, the writer writes the newest.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

static const char file_source[] = "zo_scn3d";
static const char loader[] = "zo_scn3d_loadchunck";

// Versions at which the stored layouts changed; a test "before V" is version < V.
enum {
    V_OLDEST = 4096,        // below: refused
    V_FLAG84 = 4176,        // before: flag bits 0x84 cleared
    V_CHILDLIST = 4177,     // before: child lists rebuilt from the parents
    V_REMAP1 = 4615,        // before: first render-mode table
    V_COLOR = 4688,         // before: channel colours forced to 255
    V_PMATLEAD = 4870,      // before: PMAT starts with an extra int
    V_POINT16 = 4944,       // up to: 16-byte point entries
    V_FACE68 = 4947,        // up to: 68-byte faces, 44-byte fixed-point face points
    V_FLAG40 = 5201,        // before: flag 0x40 moves to 0x80
    V_REMAP2 = 5456,        // before: second render-mode table
    V_PMATFULL = 5638,      // before: PMAT gives the animation type alone
    V_REMAP3 = 5976,        // before: third table; up to: int16 map coordinates
    V_FACE48 = 6145,        // up to: 48-byte faces
    V_PACKEDNAME = 6227,    // before: 512-byte names
    V_SPHERE = 6231,        // before: radius alone; the scene is checked after reading
    V_FLAG200 = 6233,       // before: flag 0x200 cleared
    V_KEY32 = 6245,         // up to: 32-byte keys
    MESSAGE_COLOR = 0x8000, // console colour of the reader's messages
    DEFAULT_PACK = 2,       // compression method of a file without PACK
    NAMESIZE = 512,         // stored text names
    OBJNAMEMAX = 63,        // characters kept of an object name
    FACESIZE = 52,          // face entry of the current layout
    FACEPOINTSIZE = 44,     // face-point entry of the current layout
    KEYSIZE = 28,           // quaternion and camera keys
    POINTSIZE = 12,         // x, y, z
    PROGRESSCALLS = 8,      // progress texts per list at most
};

static void message(const char *kind, const char *tag, const char *what)
{
    char text[512];
    snprintf(text, sizeof text, "%s() %s: [%s] %s", loader, kind, tag, what);
    zo_winbox_printcolorconsol(text, MESSAGE_COLOR);
}

static void error(const char *tag, const char *what = "not found!")
{
    message("error", tag, what);
}

static void warning(const char *tag, const char *what = "not found!")
{
    message("warning", tag, what);
}

// Open chunks of the file, so that a failed read closes what it opened.
static int32_t chunkdepth(int32_t file)
{
    int32_t n = 0;
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilechunck; i++)
        n += ptr_tfileglobal->filechunck[i].file == file;
    return n;
}

// Before item i of n: at most eight texts, the first before item 0.
struct Progress {
    int32_t calls = 0;
    void step(int32_t i, int32_t n, const char *text)
    {
        if (calls < PROGRESSCALLS && n > 0 && (int64_t)8 * i / n >= calls) {
            zo_sys_launchprogressbar(text);
            calls++;
        }
    }
};

struct Reader {
    int32_t file;
    int32_t limit;
    int32_t version;
    int32_t pack;
};

static float getfloat(const uint8_t *p)
{
    uint32_t v = zo_sys_getle32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

static void putfloat(uint8_t *p, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    zo_sys_putle32(p, v);
}

static int32_t getint(const uint8_t *p)
{
    return (int32_t)zo_sys_getle32(p);
}

// ---------------------------------------------------------------------------
// Reading blocks

// An unpacked block: every byte is written by the read before it is used, so the
// buffer is not cleared first.
class Block
{
public:
    Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    ~Block() { clear(); }
    void clear()
    {
        if (m_data)
            zo_mem_deallocdebug(m_data, file_source, __LINE__);
        m_data = nullptr;
        m_size = 0;
    }
    void allocate(size_t n)
    {
        clear();
        m_data = (uint8_t *)zo_mem_allocdebug((int32_t)n, file_source, __LINE__);
        m_size = n;
    }
    uint8_t *data() { return m_data; }
    size_t size() const { return m_size; }
    const uint8_t &operator[](size_t i) const { return m_data[i]; }

private:
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

// Bytes to unpack of a block of count entries of the open chunk (stored length: the
// payload behind the first 'header' bytes). A block must hold all its entries, except a
// short one (morph frames), which gives the entries it holds: none when it is empty, as
// many as it stores whole when unpacked. -1 when the count or the block is damaged.
static int64_t blocklength(const Reader &r, const char *tag, int32_t count, int32_t entry,
                           int32_t header, bool canbeshort, int32_t *stored)
{
    int64_t unpacked = (int64_t)count * entry;
    *stored = zo_filechunck_getcurrentpayload(r.file) - header;
    bool ok = count >= 0 && unpacked <= 0x7FFFFFFF && *stored >= 0;
    if (ok && r.pack == 0 && *stored < unpacked) {
        // a block stored as it is says how many entries it holds
        ok = canbeshort;
        unpacked = (int64_t)(*stored / entry) * entry;
    }
    if (ok && r.pack != 0 && *stored == 0 && unpacked > 0) {
        ok = canbeshort;
        unpacked = 0;
    }
    // a packed block unpacks whole: to no more than its method makes of its bytes
    if (ok && r.pack != 0 && unpacked > zo_crunch_getunpackbound(r.pack, *stored))
        ok = false;
    if (!ok) {
        error(tag, "corrupted!");
        return -1;
    }
    return unpacked;
}

static bool unpackinto(const Reader &r, const char *tag, int32_t stored, int64_t unpacked,
                       void *destination)
{
    zo_file_error = 0;
    zo_filechunck_readdata(r.file, r.pack == 0 ? (int32_t)unpacked : stored, (int32_t)unpacked,
                           destination, r.pack);
    if (zo_file_error != 0) {
        error(tag, "corrupted!");
        return false;
    }
    return true;
}

// The block of count entries unpacked into out.
static bool readblock(const Reader &r, const char *tag, int32_t count, int32_t entry,
                      int32_t header, Block &out, bool canbeshort = false)
{
    out.clear();
    int32_t stored = 0;
    const int64_t unpacked = blocklength(r, tag, count, entry, header, canbeshort, &stored);
    if (unpacked <= 0)
        return unpacked == 0;
    if (!zo_lowmem_canload(loader, tag, unpacked))
        return false;
    out.allocate((size_t)unpacked);
    return unpackinto(r, tag, stored, unpacked, out.data());
}

// An array chunk: int32 count, then the block. Absent: false with *present false.
static bool readarray(const Reader &r, const char *tag, int32_t entry, int32_t *count, Block &out,
                      bool *present)
{
    *count = 0;
    out.clear();
    *present = zo_filechunck_openread(r.file, r.limit, tag, 0) >= 0;
    if (!*present)
        return true;
    bool ok =
        zo_filechunck_getcurrentpayload(r.file) >= 4 && zo_filechunck_readint(r.file, count) == 4;
    if (!ok)
        error(tag, "corrupted!");
    ok = ok && readblock(r, tag, *count, entry, 4, out);
    zo_filechunck_close(r.file);
    return ok;
}

// A new zero-filled array of count cells; false when it cannot be had.
template <typename T> static bool newarray(int32_t count, int32_t *n, T **cells, int32_t size)
{
    *n = 0;
    *cells = nullptr;
    if (count <= 0)
        return true;
    if (!zo_lowmem_canload(loader, "array", (int64_t)count * size))
        return false;
    zo_array_createdebug(n, (void **)cells, size, count, file_source, __LINE__);
    return *cells != nullptr;
}

// An array chunk whose entries are stored in the record's own layout, unpacked straight
// into a new array; the 32-bit words at the offsets listed (in every entry) are then
// turned to host order. *present false when the chunk is absent.
static bool readstraight(const Reader &r, const char *tag, int32_t size, int32_t *n, void **cells,
                         const int32_t *words, int32_t nbwords, bool *present)
{
    *n = 0;
    *cells = nullptr;
    *present = zo_filechunck_openread(r.file, r.limit, tag, 0) >= 0;
    if (!*present)
        return true;
    int32_t count = 0, stored = 0;
    bool ok =
        zo_filechunck_getcurrentpayload(r.file) >= 4 && zo_filechunck_readint(r.file, &count) == 4;
    if (!ok)
        error(tag, "corrupted!");
    const int64_t unpacked = ok ? blocklength(r, tag, count, size, 4, false, &stored) : -1;
    ok = unpacked >= 0 && newarray(count, n, (uint8_t **)cells, size) &&
         (unpacked == 0 || unpackinto(r, tag, stored, unpacked, *cells));
    zo_filechunck_close(r.file);
    for (int64_t i = 0; ok && i < count; i++) {
        uint8_t *e = (uint8_t *)*cells + i * size;
        for (int32_t k = 0; k < nbwords; k++) {
            const uint32_t v = zo_sys_getle32(e + words[k]);
            memcpy(e + words[k], &v, 4);
        }
    }
    return ok;
}

// x, y, z of count entries of the block into points.
static void convertpoints(const Block &block, int32_t entry, int64_t count, float *points)
{
    for (int64_t i = 0; i < count; i++)
        for (int32_t a = 0; a < 3; a++)
            points[i * 3 + a] = getfloat(&block[(size_t)i * entry + a * 4]);
}

// Points of 12 bytes, or 16 up to version 4944.
static bool readpoints(const Reader &r, const char *tag, int32_t *n, float **points)
{
    static const int32_t xyz[3] = {0, 4, 8};
    bool present;
    if (r.version > V_POINT16)
        return readstraight(r, tag, POINTSIZE, n, (void **)points, xyz, 3, &present);
    int32_t entry = 16, count = 0;
    Block block;
    if (!readarray(r, tag, entry, &count, block, &present))
        return false;
    if (!newarray(count, n, points, POINTSIZE))
        return false;
    convertpoints(block, entry, count, *points);
    return true;
}

// Keys of 28 bytes, or 32 up to version 6245 (bytes 12 to 15 skipped).
static void convertkeys(const Reader &r, const Block &block, int32_t count, float *keys)
{
    const bool old = r.version <= V_KEY32;
    const int32_t entry = old ? 32 : KEYSIZE;
    for (int32_t k = 0; k < count; k++)
        for (int32_t j = 0; j < 7; j++) {
            int32_t at = j * 4 + (old && j >= 3 ? 4 : 0);
            keys[k * 7 + j] = getfloat(&block[(size_t)k * entry + at]);
        }
}

static bool readkeys(const Reader &r, const char *tag, int32_t *n, float **keys)
{
    int32_t count = 0;
    Block block;
    bool present;
    if (!readarray(r, tag, r.version <= V_KEY32 ? 32 : KEYSIZE, &count, block, &present))
        return false;
    if (!newarray(count, n, keys, KEYSIZE))
        return false;
    convertkeys(r, block, count, *keys);
    return true;
}

// ---------------------------------------------------------------------------
// Faces and face points of every layout

// Where an older face layout keeps its fields (offsets in the entry).
struct FaceLayout {
    int32_t size;
    int32_t nbpoint, nbchannel;
    int32_t nbchannelstored; // channels whose mode, colour and material are stored
    int32_t mode[4];
    int32_t color;
    int32_t first;
    int32_t material[4];
};

static const FaceLayout face4096 = {44, 28, 9, 2, {12, 16, 0, 0}, 20, 32, {36, 40, 0, 0}};
static const FaceLayout face4947 = {68, 44, 9, 4, {12, 16, 20, 24}, 28, 48, {52, 56, 60, 64}};
static const FaceLayout face6145 = {48, 6, 5, 4, {8, 9, 10, 11}, 12, 28, {32, 36, 40, 44}};

static const FaceLayout *facelayout(int32_t version)
{
    if (version == V_OLDEST)
        return &face4096;
    if (version <= V_FACE68)
        return &face4947;
    if (version <= V_FACE48)
        return &face6145;
    return nullptr;
}

static void convertface(const FaceLayout *l, const uint8_t *e, zo_tobj3dface *f)
{
    f->flags = zo_sys_getle32(e);
    if (!l) {
        f->nbpoint = (uint16_t)zo_sys_getle16(e + 4);
        f->nbchannel = e[6];
        f->effectchannel = e[7];
        f->smoothgroup = (uint16_t)zo_sys_getle16(e + 8);
        memcpy(f->rendermode, e + 10, 4);
        memcpy(f->color, e + 14, 16);
        f->firstfacepoint = getint(e + 32);
        for (int32_t c = 0; c < 4; c++)
            f->material[c] = getint(e + 36 + c * 4);
        return;
    }
    f->nbpoint = (uint16_t)zo_sys_getle16(e + l->nbpoint);
    f->nbchannel = e[l->nbchannel];
    f->effectchannel = 4;
    f->smoothgroup = 1;
    for (int32_t c = 0; c < l->nbchannelstored; c++) {
        f->rendermode[c] = e[l->mode[c]];
        memcpy(f->color[c], e + l->color + c * 4, 4);
        f->material[c] = getint(e + l->material[c]);
    }
    f->firstfacepoint = getint(e + l->first);
}

// Where an older face-point layout keeps its map coordinates.
struct FacePointLayout {
    int32_t size;
    int32_t u, v;  // channel 0; channel 1 follows
    int32_t width; // 4: 16.16 fixed point, 2: int16 whole numbers
};

static const FacePointLayout point4096 = {28, 12, 20, 4};
static const FacePointLayout point4947 = {44, 12, 28, 4};
static const FacePointLayout point5976 = {28, 12, 20, 2};

static const FacePointLayout *facepointlayout(int32_t version)
{
    if (version == V_OLDEST)
        return &point4096;
    if (version <= V_FACE68)
        return &point4947;
    if (version <= V_REMAP3)
        return &point5976;
    return nullptr;
}

static float oldcoord(const FacePointLayout *l, const uint8_t *p)
{
    if (l->width == 2)
        return (float)(int16_t)zo_sys_getle16(p);
    return (float)getint(p) / 65536.0f;
}

// An older face point (the current one is read straight into its record).
static void convertfacepoint(const FacePointLayout *l, const uint8_t *e, zo_tobj3dfacepoint *p)
{
    p->point = getint(e);
    memcpy(p->bakedcolor, e + 4, 4);
    for (int32_t c = 0; c < 2; c++) {
        p->u[c] = oldcoord(l, e + l->u + c * l->width);
        p->v[c] = oldcoord(l, e + l->v + c * l->width);
    }
}

// ---------------------------------------------------------------------------
// Reading one object

static bool readname(const Reader &r, char *name)
{
    memset(name, 0, NAMESIZE);
    if (r.version < V_PACKEDNAME)
        zo_filechunck_readstring(r.file, name);
    else
        zo_filechunck_readpackedstring(r.file, name);
    name[NAMESIZE - 1] = 0;
    return true;
}

static uint32_t correctflags(uint32_t flags, int32_t version)
{
    if (version < V_FLAG84)
        flags &= ~0x84u;
    if (version < V_FLAG40 && (flags & 0x40u))
        flags = (flags & ~0x40u) | 0x80u;
    if (version < V_FLAG200)
        flags &= ~0x200u;
    return flags;
}

// Floats of a chunk that must be there; false (with its error) when it is not.
static bool readfloats(const Reader &r, const char *tag, float *out, int32_t n)
{
    if (zo_filechunck_openread(r.file, r.limit, tag, 0) < 0) {
        error(tag);
        return false;
    }
    int32_t have = zo_filechunck_getcurrentpayload(r.file) / 4;
    for (int32_t i = 0; i < n && i < have; i++)
        zo_filechunck_readfloat(r.file, &out[i]);
    zo_filechunck_close(r.file);
    return true;
}

static bool readhierarchy(const Reader &r, zo_tobj3d *o)
{
    if (zo_filechunck_openread(r.file, r.limit, "HIER", 0) < 0) {
        warning("HIER");
        o->parentindex = -1; // a walk up from the object must end
        return true;
    }
    int32_t payload = zo_filechunck_getcurrentpayload(r.file), count = 0;
    zo_filechunck_readint(r.file, &o->parentindex);
    zo_filechunck_readint(r.file, &count);
    bool ok = payload >= 8 && count >= 0 && count <= (payload - 8) / 4;
    if (!ok)
        error("HIER", "corrupted!");
    ok = ok && newarray(count, &o->nbchild, &o->child, 4);
    for (int32_t i = 0; ok && i < count; i++)
        zo_filechunck_readint(r.file, &o->child[i]);
    zo_filechunck_close(r.file);
    return ok;
}

// An array of records in the version's layout (null: the current one of size bytes),
// each converted into its cell. The chunk must be there.
template <typename T, typename L>
static bool readrecords(const Reader &r, const char *tag, const L *layout, int32_t size, int32_t *n,
                        T **cells, void (*convert)(const L *, const uint8_t *, T *))
{
    const int32_t entry = layout ? layout->size : size;
    int32_t count = 0;
    Block block;
    bool present;
    if (!readarray(r, tag, entry, &count, block, &present))
        return false;
    if (!present) {
        error(tag);
        return false;
    }
    if (!newarray(count, n, cells, (int32_t)sizeof(T)))
        return false;
    for (int32_t i = 0; i < count; i++)
        convert(layout, &block[(size_t)i * entry], &(*cells)[i]);
    return true;
}

// The current face-point entry is the record itself: point index, the bytes of the two
// colours, then u and v of the four channels.
static_assert(sizeof(zo_tobj3dfacepoint) == FACEPOINTSIZE &&
                  offsetof(zo_tobj3dfacepoint, u) == 12 && offsetof(zo_tobj3dfacepoint, v) == 28,
              "face points are read straight into their records");

static bool readfacepoints(const Reader &r, zo_tobj3d *o)
{
    const FacePointLayout *l = facepointlayout(r.version);
    if (l)
        return readrecords(r, "PFCS", l, FACEPOINTSIZE, &o->nbfacepoint, &o->facepoint,
                           convertfacepoint);
    static const int32_t words[9] = {0, 12, 16, 20, 24, 28, 32, 36, 40};
    bool present;
    if (!readstraight(r, "PFCS", FACEPOINTSIZE, &o->nbfacepoint, (void **)&o->facepoint, words, 9,
                      &present))
        return false;
    if (!present)
        error("PFCS");
    return present;
}

// Every face names face points inside the array, every face point a point.
static bool checkindices(const zo_tobj3d *o)
{
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        if (f.firstfacepoint < 0 || (int64_t)f.firstfacepoint + f.nbpoint > o->nbfacepoint) {
            error("FACE", "corrupted!");
            return false;
        }
    }
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        if (o->facepoint[i].point < 0 || o->facepoint[i].point >= o->nbpoint) {
            error("PFCS", "corrupted!");
            return false;
        }
    return true;
}

// Morph frames: MRPH (frame count, then frames x points entries) and MPHN (frames x
// normals entries, no count). A short block leaves the rest zero.
// A block of frames x points entries (the chunk is open): the array has every cell,
// those the block does not hold stay zero.
static bool readframes(const Reader &r, const char *tag, int32_t header, int64_t cells, int32_t *n,
                       float **points)
{
    const int32_t entry = r.version <= V_POINT16 ? 16 : POINTSIZE;
    Block block;
    // frames announced without their points still take their cells
    bool ok = cells <= 0x7FFFFFFF / entry && zo_lowmem_canload(loader, tag, cells * POINTSIZE) &&
              readblock(r, tag, (int32_t)cells, entry, header, block, true);
    zo_filechunck_close(r.file);
    if (!ok || !newarray((int32_t)cells, n, points, POINTSIZE))
        return false;
    convertpoints(block, entry, (int64_t)block.size() / entry, *points);
    return true;
}

// Morph frames: MRPH (frame count, then frames x points entries) and MPHN (frames x
// normals entries, no count).
static bool readmorph(const Reader &r, zo_tobj3d *o)
{
    if (zo_filechunck_openread(r.file, r.limit, "MRPH", 0) < 0)
        return true;
    int32_t frames = 0;
    if (zo_filechunck_getcurrentpayload(r.file) < 4 ||
        zo_filechunck_readint(r.file, &frames) != 4 || frames < 0) {
        error("MRPH", "corrupted!");
        zo_filechunck_close(r.file);
        return false;
    }
    if (!readframes(r, "MRPH", 4, (int64_t)frames * o->nbpoint, &o->nbmorphpoint, &o->morphpoint))
        return false;
    o->nbmorph = frames;
    if (o->nbnorm == 0 || frames == 0 || zo_filechunck_openread(r.file, r.limit, "MPHN", 0) < 0)
        return true;
    return readframes(r, "MPHN", 0, (int64_t)frames * o->nbnorm, &o->nbmorphnorm, &o->morphnorm);
}

static bool readobject(const Reader &r, zo_tobj3d *o)
{
    char name[NAMESIZE];
    if (zo_filechunck_openread(r.file, r.limit, "NAME", 0) < 0) {
        error("NAME");
        return false;
    }
    readname(r, name);
    zo_filechunck_close(r.file);
    name[OBJNAMEMAX] = 0;
    memcpy(o->name, name, OBJNAMEMAX + 1);

    int32_t flags = 0;
    if (zo_filechunck_readvalue(r.file, r.limit, "FLAG", &flags) != 0) {
        error("FLAG");
        return false;
    }
    o->flags = correctflags((uint32_t)flags, r.version);
    if (!readhierarchy(r, o))
        return false;
    int32_t value = 0;
    if (zo_filechunck_readvalue(r.file, r.limit, "COLL", &value) != 0) {
        warning("COLL");
        value = 0;
    }
    o->col3did = (uint32_t)value;
    value = 0;
    if (zo_filechunck_readvalue(r.file, r.limit, "ZLIM", &value) != 0)
        value = 0;
    o->zlimit = value;

    float sphere[4] = {0, 0, 0, 0};
    if (!readfloats(r, "BARI", &o->posx, 3) || !readfloats(r, "CENT", &o->spherex, 3) ||
        !readfloats(r, "SPHE", sphere, r.version < V_SPHERE ? 1 : 4))
        return false;
    o->radius = sphere[0];
    o->sizex = r.version < V_SPHERE ? sphere[0] : sphere[1];
    o->sizey = r.version < V_SPHERE ? sphere[0] : sphere[2];
    o->sizez = r.version < V_SPHERE ? sphere[0] : sphere[3];

    if (!readpoints(r, "VERT", &o->nbpoint, &o->point) ||
        !readpoints(r, "NPTS", &o->nbnorm, &o->norm) ||
        !readrecords(r, "FACE", facelayout(r.version), FACESIZE, &o->nbface, &o->face,
                     convertface) ||
        !readfacepoints(r, o) || !checkindices(o))
        return false;
    if (o->nbnorm != 0 && o->nbnorm != o->nbpoint) {
        error("NPTS", "corrupted!");
        return false;
    }
    if (!readkeys(r, "QUAT", &o->nbquatern, (float **)&o->quatern) || !readmorph(r, o))
        return false;

    zo_toctree *tree = zo_octree_loadchunck(r.file, r.limit, 0);
    if (tree) {
        o->octree = *tree;
        zo_mem_deallocdebug(tree, file_source, __LINE__);
    }
    if (zo_filechunck_openread(r.file, r.limit, "FIEL", 0) >= 0) {
        zo_filechunck_close(r.file);
        o->field = zo_field_loadchunck(r.file, r.limit, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading the scene

static bool readmaterials(const Reader &r, zo_tscn3d *scene)
{
    if (zo_filechunck_openread(r.file, r.limit, "MATE", 0) < 0)
        return true;
    int32_t count = 0, payload = zo_filechunck_getcurrentpayload(r.file);
    zo_filechunck_readint(r.file, &count);
    // every material takes at least one chunk header
    bool ok = payload >= 4 && count >= 0 && count <= (payload - 4) / 8;
    if (!ok)
        error("MATE", "corrupted!");
    ok = ok &&
         newarray(count, &scene->nbmaterial, &scene->material, (int32_t)sizeof(zo_tmaterial3d));
    int32_t offset = 4;
    Progress progress;
    for (int32_t i = 0; ok && i < count; i++) {
        progress.step(i, count, "Loading material3d...");
        zo_tmaterial3d *m = &scene->material[i];
        if (zo_filechunck_openread(r.file, r.limit, "KVXB", offset) < 0) {
            error("KVXB", "not found in [MATE]!");
            ok = false;
            break;
        }
        const int32_t before = offset;
        offset = zo_filechunck_close(r.file);
        m->bitmap = zo_bitmap_loadchunck(r.file, r.limit, before);
        if (!m->bitmap) {
            error("KVXB", "corrupted!");
            ok = false;
            break;
        }
        if (zo_filechunck_openread(r.file, r.limit, "PMAT", offset) < 0) {
            warning("PMAT", "not found in [MATE]!");
            continue;
        }
        int32_t values[6] = {0, 0, 0, 0, 0, 0};
        int32_t n = zo_filechunck_getcurrentpayload(r.file) / 4;
        for (int32_t k = 0; k < n && k < 6; k++)
            zo_filechunck_readint(r.file, &values[k]);
        offset = zo_filechunck_close(r.file);
        const int32_t *v = r.version < V_PMATLEAD ? values + 1 : values;
        m->animtype = v[0];
        if (r.version >= V_PMATFULL) {
            m->flags = v[1];
            m->animspeed = v[2];
            m->blocksizex = v[3];
            m->blocksizey = v[4];
        }
    }
    zo_filechunck_close(r.file);
    return ok;
}

static bool readobjects(const Reader &r, zo_tscn3d *scene)
{
    if (zo_filechunck_openread(r.file, r.limit, "OBJE", 0) < 0) {
        warning("OBJE");
        return true;
    }
    int32_t count = 0, payload = zo_filechunck_getcurrentpayload(r.file);
    zo_filechunck_readint(r.file, &count);
    bool ok = payload >= 4 && count >= 0 && count <= (payload - 4) / 8;
    if (!ok)
        error("OBJE", "corrupted!");
    ok = ok && newarray(count, &scene->nbobj3d, &scene->obj3d, (int32_t)sizeof(zo_tobj3d));
    // parents of objects not read yet point nowhere until their own MODL is read
    for (int32_t i = 0; ok && i < count; i++)
        scene->obj3d[i].parentindex = -1;
    int32_t offset = 4;
    Progress progress;
    for (int32_t i = 0; ok && i < count; i++) {
        progress.step(i, count, "Loading obj3d...");
        if (zo_filechunck_openread(r.file, r.limit, "MODL", offset) < 0) {
            error("MODL", "not found in [OBJE]!");
            ok = false;
            break;
        }
        zo_tobj3d *o = &scene->obj3d[i];
        ok = readobject(r, o);
        if (!ok)
            break;
        offset = zo_filechunck_close(r.file);
        zo_obj3d_makepointer(o, scene);
    }
    if (ok)
        zo_filechunck_close(r.file);
    return ok;
}

static bool listed(int32_t count, const int32_t *list, int32_t v)
{
    for (int32_t k = 0; k < count; k++)
        if (list[k] == v)
            return true;
    return false;
}

// Child and root indices outside the objects are dropped; an object whose parent index
// is outside them (or itself) becomes a root.
static void repairhierarchy(zo_tscn3d *scene)
{
    const int32_t n = scene->nbobj3d;
    auto drop = [n](int32_t *count, int32_t **list, int32_t self) {
        for (int32_t k = 0; k < *count;)
            if ((*list)[k] < 0 || (*list)[k] >= n || (*list)[k] == self)
                zo_array_deletecelldebug(count, (void **)list, 4, k, file_source, __LINE__);
            else
                k++;
    };
    drop(&scene->nbroot, &scene->root, -1);
    for (int32_t i = 0; i < n; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        drop(&o->nbchild, &o->child, i);
        if (o->parentindex >= -1 && o->parentindex < n && o->parentindex != i)
            continue;
        o->parentindex = -1;
        if (listed(scene->nbroot, scene->root, i))
            continue;
        auto *cell = (int32_t *)zo_array_insertcelldebug(&scene->nbroot, (void **)&scene->root, 4,
                                                         scene->nbroot, file_source, __LINE__);
        if (cell)
            *cell = i;
    }
}

static bool readroots(const Reader &r, zo_tscn3d *scene)
{
    if (zo_filechunck_openread(r.file, r.limit, "HIER", 0) < 0) {
        warning("HIER");
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            scene->obj3d[i].parentindex = -1;
            zo_scn3d_unlinkobj3d(scene, i);
        }
        return true;
    }
    int32_t count = 0, payload = zo_filechunck_getcurrentpayload(r.file);
    zo_filechunck_readint(r.file, &count);
    bool ok = payload >= 4 && count >= 0 && count <= (payload - 4) / 4;
    if (!ok)
        error("HIER", "corrupted!");
    ok = ok && newarray(count, &scene->nbroot, &scene->root, 4);
    for (int32_t i = 0; ok && i < count; i++)
        zo_filechunck_readint(r.file, &scene->root[i]);
    zo_filechunck_close(r.file);
    return ok;
}

// Render-mode tables of the older layouts; a value beyond a table becomes 12 (map).
static const uint8_t remap4615[] = {2,  3,  4,  7,  8,  9,  12, 13, 14,
                                    18, 18, 19, 20, 21, 25, 25, 23, 19};
static const uint8_t remap5456[] = {2,  3,  4,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                    16, 18, 19, 20, 21, 22, 23, 25, 19, 19, 21, 22, 23, 20};
static const uint8_t remap5976[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25, 19,
                                    20, 21, 22, 23, 20, 19, 20, 21, 22, 23, 20};

static void convertold(zo_tscn3d *scene, int32_t version)
{
    const int32_t n = scene->nbobj3d;
    if (version < V_CHILDLIST)
        for (int32_t i = 0; i < n; i++) {
            int32_t p = scene->obj3d[i].parentindex;
            if (p < 0 || p >= n)
                continue;
            zo_tobj3d *parent = &scene->obj3d[p];
            if (!listed(parent->nbchild, parent->child, i)) {
                auto *c =
                    (int32_t *)zo_array_insertcelldebug(&parent->nbchild, (void **)&parent->child,
                                                        4, parent->nbchild, file_source, __LINE__);
                if (c)
                    *c = i;
            }
        }
    const uint8_t *table = nullptr;
    size_t size = 0;
    if (version < V_REMAP1) {
        table = remap4615;
        size = sizeof remap4615;
    } else if (version < V_REMAP2) {
        table = remap5456;
        size = sizeof remap5456;
    } else if (version < V_REMAP3) {
        table = remap5976;
        size = sizeof remap5976;
    }
    for (int32_t i = 0; i < n; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        for (int32_t f = 0; f < o->nbface; f++) {
            zo_tobj3dface &face = o->face[f];
            for (int32_t c = 0; table && c < 4; c++)
                face.rendermode[c] = face.rendermode[c] < size ? table[face.rendermode[c]] : 12;
            for (int32_t c = 0; version < V_COLOR && c < 4; c++)
                face.color[c][1] = face.color[c][2] = face.color[c][3] = 255;
        }
    }
    if (version < V_SPHERE)
        zo_scn3d_check(scene);
}

static bool readcamera(const Reader &r, zo_tscn3d *scene)
{
    return readkeys(r, "CANI", &scene->nbcamerakey, (float **)&scene->camerakey);
}

static zo_tscn3d *readscene(Reader &r)
{
    if (zo_filechunck_readvalue(r.file, r.limit, "VERS", &r.version) != 0)
        return nullptr;
    if (r.version < V_OLDEST || zo_filechunck_openread(r.file, r.limit, "NAME", 0) < 0) {
        zo_winbox_printcolorconsol("zo_scn3d_loadchunck() error: obsolete version found!",
                                   MESSAGE_COLOR);
        return nullptr;
    }
    zo_tscn3d *scene = zo_scn3d_new();
    readname(r, scene->name);
    zo_filechunck_close(r.file);

    if (zo_filechunck_readvalue(r.file, r.limit, "PACK", &r.pack) != 0) {
        warning("PACK");
        r.pack = DEFAULT_PACK;
    }
    struct {
        const char *tag;
        uint32_t *value;
    } values[] = {{"NANI", &scene->nbmaxanim},
                  {"CAMS", &scene->cameraspeed},
                  {"QUTS", &scene->quaternspeed},
                  {"MPHS", &scene->morphspeed}};
    for (auto &v : values) {
        int32_t x = 0;
        if (zo_filechunck_readvalue(r.file, r.limit, v.tag, &x) != 0) {
            warning(v.tag);
            x = 0;
        }
        *v.value = (uint32_t)x;
    }
    bool ok = readmaterials(r, scene) && readobjects(r, scene) && readroots(r, scene) &&
              readcamera(r, scene);
    if (ok) {
        zo_sys_launchprogressbar("Loading geom...");
        if (zo_filechunck_openread(r.file, r.limit, "GEOM", 0) >= 0) {
            zo_filechunck_close(r.file);
            scene->geom = zo_geom_loadchunck(r.file, r.limit, 0);
        }
        repairhierarchy(scene);
        return scene;
    }
    zo_scn3d_free(scene);
    return nullptr;
}

zo_tscn3d *zo_scn3d_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    const int32_t depth = chunkdepth(file);
    if (zo_filechunck_openread(file, limit, "SCEN", start) < 0) {
        error("SCEN");
        return nullptr;
    }
    Reader r = {file, limit, 0, DEFAULT_PACK};
    zo_tscn3d *scene = readscene(r);
    while (chunkdepth(file) > depth)
        zo_filechunck_close(file);
    if (scene)
        convertold(scene, r.version);
    return scene;
}

zo_tscn3d *zo_scn3d_load(const char *path)
{
    auto *scene = (zo_tscn3d *)zo_filechunck_loadfile(
        "zo_scn3d_load", path,
        [](int32_t f, int32_t e, int32_t s) -> void * { return zo_scn3d_loadchunck(f, e, s); });
    if (scene && !scene->name[0])
        zo_str_getfilename(scene->name, path);
    return scene;
}

// ---------------------------------------------------------------------------
// Writing

static void writevalue(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

static void writefloats(int32_t file, const char *tag, const float *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writefloat(file, values[i]);
    zo_filechunck_close(file);
}

static void writename(int32_t file, const char *name)
{
    char text[NAMESIZE];
    memset(text, 0, sizeof text);
    zo_str_copy(text, name);
    zo_filechunck_openwrite(file, "NAME");
    zo_filechunck_writepackedstring(file, text);
    zo_filechunck_close(file);
}

// An array chunk: count (unless count is negative), then the block in the scene's method.
static void writeblock(int32_t file, const char *tag, int32_t count, const std::vector<uint8_t> &b)
{
    zo_filechunck_openwrite(file, tag);
    if (count >= 0)
        zo_filechunck_writeint(file, count);
    zo_filechunck_writedata(file, (int32_t)b.size(), b.data(), zo_sys_getpack());
    zo_filechunck_close(file);
}

static std::vector<uint8_t> floatblock(const float *values, int64_t n)
{
    std::vector<uint8_t> b((size_t)n * 4);
    for (int64_t i = 0; i < n; i++)
        putfloat(&b[(size_t)i * 4], values[i]);
    return b;
}

static std::vector<uint8_t> faceblock(const zo_tobj3d *o)
{
    std::vector<uint8_t> b((size_t)o->nbface * FACESIZE, 0);
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        uint8_t *e = &b[(size_t)i * FACESIZE];
        zo_sys_putle32(e, f.flags);
        zo_sys_putle16(e + 4, f.nbpoint);
        e[6] = f.nbchannel;
        e[7] = f.effectchannel;
        zo_sys_putle16(e + 8, f.smoothgroup);
        memcpy(e + 10, f.rendermode, 4);
        memcpy(e + 14, f.color, 16);
        zo_sys_putle32(e + 32, (uint32_t)f.firstfacepoint);
        for (int32_t c = 0; c < 4; c++)
            zo_sys_putle32(e + 36 + c * 4, (uint32_t)f.material[c]);
    }
    return b;
}

static std::vector<uint8_t> facepointblock(const zo_tobj3d *o)
{
    std::vector<uint8_t> b((size_t)o->nbfacepoint * FACEPOINTSIZE, 0);
    for (int32_t i = 0; i < o->nbfacepoint; i++) {
        const zo_tobj3dfacepoint &p = o->facepoint[i];
        uint8_t *e = &b[(size_t)i * FACEPOINTSIZE];
        zo_sys_putle32(e, (uint32_t)p.point);
        memcpy(e + 4, p.bakedcolor, 4);
        memcpy(e + 8, p.color, 4);
        for (int32_t c = 0; c < 4; c++) {
            putfloat(e + 12 + c * 4, p.u[c]);
            putfloat(e + 28 + c * 4, p.v[c]);
        }
    }
    return b;
}

static void writeobject(int32_t file, zo_tobj3d *o)
{
    zo_filechunck_openwrite(file, "MODL");
    writename(file, o->name);
    writevalue(file, "PACK", zo_sys_getpack());
    writevalue(file, "FLAG", (int32_t)o->flags);
    zo_filechunck_openwrite(file, "HIER");
    zo_filechunck_writeint(file, o->parentindex);
    zo_filechunck_writeint(file, o->nbchild);
    for (int32_t k = 0; k < o->nbchild; k++)
        zo_filechunck_writeint(file, o->child[k]);
    zo_filechunck_close(file);
    writevalue(file, "COLL", (int32_t)o->col3did);
    writevalue(file, "ZLIM", o->zlimit);
    writefloats(file, "BARI", &o->posx, 3);
    writefloats(file, "CENT", &o->spherex, 3);
    const float sphere[4] = {o->radius, o->sizex, o->sizey, o->sizez};
    writefloats(file, "SPHE", sphere, 4);
    writeblock(file, "VERT", o->nbpoint, floatblock(o->point, (int64_t)o->nbpoint * 3));
    if (o->nbnorm)
        writeblock(file, "NPTS", o->nbnorm, floatblock(o->norm, (int64_t)o->nbnorm * 3));
    writeblock(file, "FACE", o->nbface, faceblock(o));
    writeblock(file, "PFCS", o->nbfacepoint, facepointblock(o));
    if (o->nbquatern)
        writeblock(file, "QUAT", o->nbquatern,
                   floatblock((const float *)o->quatern, (int64_t)o->nbquatern * 7));
    if (o->nbmorph) {
        writeblock(file, "MRPH", o->nbmorph,
                   floatblock(o->morphpoint, (int64_t)o->nbmorphpoint * 3));
        if (o->nbnorm)
            writeblock(file, "MPHN", -1, floatblock(o->morphnorm, (int64_t)o->nbmorphnorm * 3));
    }
    zo_octree_savechunck(&o->octree, file);
    zo_field_savechunck(o->field, file);
    zo_filechunck_close(file);
}

int32_t zo_scn3d_savechunck(zo_tscn3d *scene, int32_t file)
{
    zo_scn3d_check(scene);
    zo_filechunck_openwrite(file, "SCEN");
    if (!scene)
        return zo_filechunck_close(file);
    writevalue(file, "VERS", zo_orvandel_getversion());
    writename(file, scene->name);
    writevalue(file, "PACK", zo_sys_getpack());
    writevalue(file, "NANI", (int32_t)scene->nbmaxanim);
    writevalue(file, "CAMS", (int32_t)scene->cameraspeed);
    writevalue(file, "QUTS", (int32_t)scene->quaternspeed);
    writevalue(file, "MPHS", (int32_t)scene->morphspeed);
    if (scene->nbmaterial > 0) {
        zo_filechunck_openwrite(file, "MATE");
        zo_filechunck_writeint(file, scene->nbmaterial);
        for (int32_t i = 0; i < scene->nbmaterial; i++) {
            zo_tmaterial3d *m = &scene->material[i];
            zo_bitmap_savechunck(m->bitmap, file);
            zo_filechunck_openwrite(file, "PMAT");
            const int32_t values[5] = {m->animtype, m->flags, m->animspeed, m->blocksizex,
                                       m->blocksizey};
            for (int32_t v : values)
                zo_filechunck_writeint(file, v);
            zo_filechunck_close(file);
        }
        zo_filechunck_close(file);
    }
    zo_filechunck_openwrite(file, "OBJE");
    zo_filechunck_writeint(file, scene->nbobj3d);
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        writeobject(file, &scene->obj3d[i]);
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "HIER");
    zo_filechunck_writeint(file, scene->nbroot);
    for (int32_t i = 0; i < scene->nbroot; i++)
        zo_filechunck_writeint(file, scene->root[i]);
    zo_filechunck_close(file);
    if (scene->nbcamerakey > 0)
        writeblock(file, "CANI", scene->nbcamerakey,
                   floatblock((const float *)scene->camerakey, (int64_t)scene->nbcamerakey * 7));
    zo_geom_savechunck(scene->geom, file);
    return zo_filechunck_close(file);
}

void zo_scn3d_save(zo_tscn3d *scene, const char *path)
{
    zo_filechunck_savefile(path, scene, [](void *x, int32_t f) -> int32_t {
        zo_scn3d_savechunck((zo_tscn3d *)x, f);
        return 0;
    });
}
