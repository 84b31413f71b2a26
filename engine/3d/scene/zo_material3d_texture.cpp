// Textures of materials: a material's picture converted to a back end's pixel form at
// a square side, the in-memory cache of converted pictures and the texture files
// (.txc, chunk TXCH) that hold every stored kind of a picture at every mipmap side.
#include "engine/3d/scene/zo_material3d.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Turns a material's picture into the square texture that a request names by kind and side, and
// can keep the results in memory and on disk. A request tries the memory records, then the
// picture's .txc file under a stored kind that may differ from the requested one, and last a fresh
// conversion, which also writes the file when it can be named but not read. Settings and records
// share one structure hung on ptr_teng3d. Both stores are keyed by picture name and not by
// content, so pictures of the same name share textures.
static const char texture_source[] = "zo_material3d_texture";

enum { TEXTURE_ERRORCOLOR = 0x8000 };

// The pointer is not tested, so ptr_teng3d must be set before any function that reads the settings
// or the memory records is called.
static zo_teng3dtexturecache *cache()
{
    return &ptr_teng3d->texturecache;
}

// ---------------------------------------------------------------------------
// Conversion

// Every 32-bit pixel's bytes from alpha, red, green, blue to red, green, blue, alpha.
static void rotatebytes(zo_tbitmap *p)
{
    uint8_t *b = p->picture;
    // Each group of four moves one place left and its first byte goes to the end: 80 10 20 30
    // becomes 10 20 30 80. Bytes short of a whole pixel stay as they are.
    for (int32_t i = 0; i + 4 <= p->size; i += 4) {
        uint8_t a = b[i];
        b[i] = b[i + 1], b[i + 1] = b[i + 2], b[i + 2] = b[i + 3], b[i + 3] = a;
    }
}

// The two bytes of every 16-bit pixel exchanged: the big-endian chip's order, whatever
// the host's.
static void swapbytes(zo_tbitmap *p)
{
    for (int32_t i = 0; i + 2 <= p->size; i += 2)
        zo_sys_forceinvertdata(p->picture + i, 2);
}

// A one-row 8-bit picture holding the zotc blocks of the copy, which is freed.
static zo_tbitmap *toblocks(zo_tbitmap *copy, int32_t mode)
{
    zo_tbitmap *result = nullptr;
    // The picture only carries the block data, so its width is the byte count. A size of zero or
    // less leaves result null, which skips the conversion. The copy is freed on success and
    // failure alike, so callers return at once and do not touch it again.
    const int32_t bytes = zo_bitmap_getzotcsize(copy, mode);
    if (bytes > 0)
        result = zo_bitmap_create(copy->name, bytes, 1, 8);
    if (result && zo_bitmap_converttozotc(copy, result->picture, mode) < 0) {
        zo_bitmap_free(result);
        result = nullptr;
    }
    zo_bitmap_free(copy);
    return result;
}

// The copy at the depth and side, raw.
static bool prepare(zo_tbitmap *copy, int32_t bitpixel, int32_t side)
{
    // What these calls return is not looked at. The test at the end compares crunch state, depth
    // and sides with the request instead, so a step that did not take effect shows up there.
    zo_bitmap_convert(copy, bitpixel);
    zo_bitmap_changesize(copy, side, side);
    zo_bitmap_decrunch(copy);
    return copy->crunch == 0 && copy->bitpixel == bitpixel && copy->sizex == side &&
           copy->sizey == side && copy->picture;
}

// Works on a copy, so the source stays unchanged and the caller owns the result. A picture given
// wins over the material's bitmap, and the material may then be null. Null comes back for a
// missing source, a side of zero or less, a kind out of range or a failed step.
zo_tbitmap *zo_material3d_generatetexture(zo_tmaterial3d *material, zo_tbitmap *picture,
                                          int32_t kind, int32_t side)
{
    zo_tbitmap *source = picture ? picture : material ? material->bitmap : nullptr;
    if (!source || side <= 0 || kind < 0 || kind >= ZO_MATERIAL3D_NBKIND)
        return nullptr;
    zo_tbitmap *copy = zo_bitmap_copy(source);
    if (!copy || zo_bitmap_decrunch(copy) != 0) {
        zo_bitmap_free(copy);
        return nullptr;
    }
    // Indexed by kind, this is the depth used for resizing and not always the final one: KIND8 is
    // resized at 32 bits and cut to 8 in the switch. A new kind needs its entry at its own
    // position.
    static const int32_t depth[ZO_MATERIAL3D_NBKIND] = {32, 24, 32, 16, 32, 32, 24,
                                                        32, 32, 32, 16, 32, 32};
    if (!prepare(copy, depth[kind], side)) {
        zo_bitmap_free(copy);
        return nullptr;
    }
    switch (kind) {
    case ZO_MATERIAL3D_KIND8:
        zo_bitmap_convert(copy, 8);
        break;
    case ZO_MATERIAL3D_KINDZOTC:
        return toblocks(copy, 0);
    case ZO_MATERIAL3D_KINDZOTCA:
        return toblocks(copy, 2);
    case ZO_MATERIAL3D_KIND4444:
    case ZO_MATERIAL3D_KIND4444SWAP:
        zo_bitmap_converttoargb16(copy);
        break;
    case ZO_MATERIAL3D_KIND1555:
        zo_bitmap_converttoargb15(copy);
        break;
    case ZO_MATERIAL3D_KIND4444RGBA:
    case ZO_MATERIAL3D_KIND4444RGBASWAP:
        // The packing below reads its input as alpha, red, green, blue. Once the bytes are
        // rotated, red takes alpha's place and alpha takes blue's, so the rotation has to come
        // before the packing, while each channel is still a whole byte.
        rotatebytes(copy);
        zo_bitmap_converttoargb16(copy);
        break;
    case ZO_MATERIAL3D_KIND32RGBA:
        rotatebytes(copy);
        break;
    default:
        break;
    }
    // Relies on the swapped kinds being numbered last and on their pixels being 16-bit by now. A
    // kind added after KIND565SWAP would have its bytes exchanged too.
    if (kind >= ZO_MATERIAL3D_KIND565SWAP)
        swapbytes(copy);
    return copy;
}

// ---------------------------------------------------------------------------
// Settings

char *zo_material3d_getcachedtexturedirectory()
{
    return cache()->directory;
}

void zo_material3d_setcachedtexturedirectory(const char *directory)
{
    // Setting the directory also resets the masks: kinds up to KIND4444 are stored and later ones
    // are not. Masks of the caller's own must be set after the directory, or they are lost.
    zo_str_copy(cache()->directory, directory);
    for (int32_t k = 0; k < ZO_MATERIAL3D_NBTXCKIND; k++)
        cache()->directorymask[k] = k <= ZO_MATERIAL3D_KIND4444 ? 1 : 0;
}

int32_t zo_material3d_getcachedtexturedirectorymipmap()
{
    // The setting is held inverted, so a zeroed structure means that mipmaps are on.
    return cache()->nomipmap ? 0 : 1;
}

void zo_material3d_setcachedtexturedirectorymipmap(int32_t on)
{
    cache()->nomipmap = on ? 0 : 1;
}

int32_t zo_material3d_getcachedtexturedirectorymask(int32_t kind)
{
    return kind >= 0 && kind < ZO_MATERIAL3D_NBTXCKIND ? cache()->directorymask[kind] : 0;
}

void zo_material3d_setcachedtexturedirectorymask(int32_t kind, int32_t value)
{
    if (kind >= 0 && kind < ZO_MATERIAL3D_NBTXCKIND)
        cache()->directorymask[kind] = value;
}

int32_t zo_material3d_iscachedtexturememory()
{
    return cache()->memory;
}

void zo_material3d_setcachedtexturememory(int32_t on)
{
    // The memory cache is emptied whichever way the switch goes, so turning it on again also
    // starts from nothing. Pointers from zo_material3d_peekcachedtexture are dead after this call,
    // while copies from zo_material3d_getcachedtexture live on.
    zo_teng3dtexturecache *c = cache();
    c->memory = on != 0 ? 1 : 0;
    zo_txarray *records = c->records;
    c->records = nullptr;
    if (!records)
        return;
    const int32_t n = zo_xarray_getnbcell(records);
    for (int32_t i = 0; i < n; i++) {
        auto *r = (zo_tmaterial3dcacherecord *)zo_xarray_getcell(records, i, 0);
        // Records own lists and lists own pictures, so freeing goes from the inside out. A kind of
        // which nothing was kept has a null list.
        for (zo_txarray *list : r->list) {
            if (!list)
                continue;
            const int32_t m = zo_xarray_getnbcell(list);
            for (int32_t j = 0; j < m; j++)
                zo_bitmap_free(((zo_tmaterial3dcachecell *)zo_xarray_getcell(list, j, 0))->picture);
            zo_xarray_freedebug(list, texture_source, __LINE__);
        }
    }
    zo_xarray_freedebug(records, texture_source, __LINE__);
}

// ---------------------------------------------------------------------------
// The stored kind that serves each request

static int32_t mask(int32_t kind)
{
    return cache()->directorymask[kind];
}

// k when its mask is set, else the alternative when that one's is.
static int32_t unlessoff(int32_t k, int32_t alternative)
{
    return mask(k) == 0 && mask(alternative) != 0 ? alternative : k;
}

// Gives the kind to look for in the file, from which fromstored makes the requested one. With the
// masks that setting the directory leaves, KIND24 is read as KIND565, KIND32RGBA as KIND4444, and
// KIND1555 stays itself. The mask of the answer may still be off, so the caller tests it.
int32_t zo_material3d_getstoredkind(int32_t kind)
{
    switch (kind) {
    case ZO_MATERIAL3D_KIND565:
    case ZO_MATERIAL3D_KIND565SWAP:
        return unlessoff(ZO_MATERIAL3D_KIND565, ZO_MATERIAL3D_KIND24);
    case ZO_MATERIAL3D_KIND4444:
    case ZO_MATERIAL3D_KIND4444RGBA:
    case ZO_MATERIAL3D_KIND4444SWAP:
    case ZO_MATERIAL3D_KIND4444RGBASWAP:
        return unlessoff(ZO_MATERIAL3D_KIND4444, ZO_MATERIAL3D_KIND32);
    case ZO_MATERIAL3D_KIND1555:
        // Masks 5 and 7 are those of KIND1555 and KIND32. KIND32 is tried before KIND24 because a
        // 1555 pixel has an alpha bit, which a 24-bit picture could not supply.
        if (mask(5) == 0 && mask(7) != 0)
            return ZO_MATERIAL3D_KIND32;
        return unlessoff(ZO_MATERIAL3D_KIND1555, ZO_MATERIAL3D_KIND24);
    case ZO_MATERIAL3D_KIND24:
        return mask(6) ? ZO_MATERIAL3D_KIND24 : ZO_MATERIAL3D_KIND565;
    case ZO_MATERIAL3D_KIND32:
    case ZO_MATERIAL3D_KIND32RGBA:
        return mask(7) ? ZO_MATERIAL3D_KIND32 : ZO_MATERIAL3D_KIND4444;
    default:
        return kind;
    }
}

// ---------------------------------------------------------------------------
// Texture files

// A picture name is file data: one that could lead the path out of the cache directory
// (separators, a drive, "..", control characters) has no texture file.
static bool issafename(const char *name)
{
    if (zo_str_find(name, "..") >= 0)
        return false;
    // The cast keeps bytes of 128 and above, which are negative where char is signed, from
    // counting as control characters.
    for (const char *c = name; *c; c++)
        if (*c == '/' || *c == '\\' || *c == ':' || (uint8_t)*c < 32 || *c == 127)
            return false;
    return true;
}

// The texture file of a picture name; false when there is none (empty directory,
// unsafe name, a path longer than a string holds).
static bool txcpath(const char *name, char *path)
{
    const char *directory = cache()->directory;
    const int32_t d = zo_str_getsize(directory);
    if (d == 0 || !issafename(name))
        return false;
    // Room is counted for the slash, the name, the extension and, through >=, the end zero:
    // "cache" and "wall" make 5 + 1 + 4 + 4 = 14 characters and need 15 bytes. The path buffer
    // must hold ZO_STR_SIZE bytes.
    if (d + 1 + zo_str_getsize(name) + 4 >= ZO_STR_SIZE)
        return false;
    zo_str_copy(path, directory);
    if (directory[d - 1] != '/')
        zo_str_append(path, "/");
    zo_str_append(path, name);
    zo_str_append(path, ".txc");
    return true;
}

static void txcerror(const char *text, const char *path)
{
    zo_winbox_printcolorconsol(text, TEXTURE_ERRORCOLOR);
    zo_winbox_printcolorconsol(path, TEXTURE_ERRORCOLOR);
}

// Opens the file's TXCH and reads its version; the chunk stays open on success.
// Messages name the function given.
static int32_t txcopen(const char *path, int32_t *h, int32_t *size, int32_t *version,
                       const char *function)
{
    char text[ZO_STR_SIZE];
    *size = zo_file_getsize(path);
    // This and a failed open give no message, since zo_material3d_getcachedtexture tries to load
    // before the file has ever been written.
    if (*size <= 0)
        return -1;
    zo_file_open(path, h, 1);
    if (*h < 0)
        return -1;
    const char *why = nullptr;
    // Each failure closes just what is open by then: without a TXCH there is no chunk to close,
    // and the file itself is closed last for all three.
    if (zo_filechunck_openread(*h, *size, "TXCH", 0) < 0) {
        why = "() error: [TXCH] not found:";
    } else if (zo_filechunck_readvalue(*h, *size, "VERS", version) != 0) {
        why = "() error: [VERS] not found in [TXCH]:";
        zo_filechunck_close(*h);
    } else if (*version < 0) {
        why = "() error: obsolete version found:";
        zo_filechunck_close(*h);
    }
    if (!why)
        return 0;
    zo_str_copy(text, function);
    zo_str_append(text, why);
    txcerror(text, path);
    zo_file_close(*h);
    return -1;
}

int32_t zo_material3d_getinfotxc(const char *path, int32_t *alpha, int32_t *side)
{
    *alpha = 0;
    *side = 0;
    int32_t h, size, version;
    if (txcopen(path, &h, &size, &version, "zo_material3d_isalphatxc") != 0)
        return 0;
    int32_t a = 0, s = 0, r = 0;
    // The side comes from the first BTCH. That is the largest one, because
    // zo_material3d_generatetxc writes the full side first. A file without any block counts as
    // unreadable here, and both outputs stay 0.
    if (zo_filechunck_readvalue(h, size, "ALPH", &a) == 0 &&
        zo_filechunck_openread(h, size, "BTCH", 0) >= 0) {
        if (zo_filechunck_readvalue(h, size, "SIZE", &s) == 0)
            r = 1;
        else
            txcerror("zo_material3d_getsizetxc() error: [SIZE] not found in [BTCH]:", path);
        zo_filechunck_close(h);
    }
    zo_filechunck_close(h);
    zo_file_close(h);
    if (r) {
        *alpha = a;
        *side = s;
    }
    return r;
}

zo_tbitmap *zo_material3d_loadtxc(const char *path, int32_t kind, int32_t side)
{
    int32_t h, size, version;
    if (txcopen(path, &h, &size, &version, "zo_material3d_loadtxc") != 0)
        return nullptr;
    const int32_t txchstart = zo_filechunck_getcurrentstart(h);
    int32_t alpha;
    const char *why = nullptr;
    zo_tbitmap *picture = nullptr;
    if (zo_filechunck_readvalue(h, size, "ALPH", &alpha) != 0)
        why = "zo_material3d_loadtxc() error: [ALPH] not found in [TXCH]:";
    // blocks in file order; each one's end is where the next search starts
    for (int32_t offset = 0; !why && !picture;) {
        if (zo_filechunck_openread(h, size, "BTCH", offset) < 0)
            break;
        // Read while the BTCH is still the current chunk. The end is a file position but the
        // search takes an offset within TXCH, so the start of TXCH is subtracted.
        offset = zo_filechunck_getcurrentend(h) - txchstart - 8;
        int32_t type = 0, s = 0;
        if (zo_filechunck_readvalue(h, size, "TYPE", &type) != 0) {
            why = "zo_material3d_loadtxc() error: [TYPE] not found in [BTCH]:";
        } else if (zo_filechunck_readvalue(h, size, "SIZE", &s) != 0) {
            why = "zo_material3d_loadtxc() error: [SIZE] not found in [BTCH]:";
        } else {
            // Files from before the renumbering have no KIND1555, so their later types sit one
            // lower: a stored 5 is read as 6, which is KIND24.
            if (version < ZO_MATERIAL3D_TXCRENUMBER && type >= ZO_MATERIAL3D_KIND1555)
                type++;
            if (type == kind && s == side) {
                // Opened only to tell a missing chunk from one that does not load, then closed so
                // that BTCH is the current chunk again for zo_bitmap_loadchunck.
                if (zo_filechunck_openread(h, size, "KVXB", 0) < 0) {
                    why = "zo_material3d_loadtxc() error: [KVXB] not found in [BTCH]!";
                } else {
                    zo_filechunck_close(h);
                    picture = zo_bitmap_loadchunck(h, size, 0);
                    if (picture && zo_bitmap_decrunch(picture) != 0) {
                        zo_bitmap_free(picture);
                        picture = nullptr;
                    }
                    if (!picture)
                        why = "zo_material3d_loadtxc() error: [KVXB] not loaded in [BTCH]!";
                }
            }
        }
        zo_filechunck_close(h);
    }
    if (why)
        txcerror(why, path);
    zo_filechunck_close(h);
    zo_file_close(h);
    return picture;
}

// Kinds 1, 3 and 6 serve pictures without alpha, 2, 4 and 7 those with; 0 and 5 both.
static bool suits(int32_t kind, int32_t alpha)
{
    switch (kind) {
    case ZO_MATERIAL3D_KINDZOTC:
    case ZO_MATERIAL3D_KIND565:
    case ZO_MATERIAL3D_KIND24:
        return alpha == 0;
    case ZO_MATERIAL3D_KINDZOTCA:
    case ZO_MATERIAL3D_KIND4444:
    case ZO_MATERIAL3D_KIND32:
        return alpha != 0;
    default:
        return true;
    }
}

static void writevalue(int32_t h, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(h, tag);
    zo_filechunck_writeint(h, value);
    zo_filechunck_close(h);
}

// The file replaces the previous one only once it is complete.
int32_t zo_material3d_generatetxc(zo_tbitmap *picture, const char *path)
{
    if (!picture || !path || !path[0])
        return -1;
    int32_t h;
    zo_file_openreplace(path, &h);
    if (h < 0)
        return -1;
    const int32_t alpha = zo_bitmap_isalphapresent(picture);
    zo_filechunck_openwrite(h, "TXCH");
    writevalue(h, "VERS", zo_orvandel_getversion());
    writevalue(h, "ALPH", alpha);
    for (int32_t kind = 0; kind < ZO_MATERIAL3D_NBTXCKIND; kind++) {
        if (!cache()->directorymask[kind] || !suits(kind, alpha))
            continue;
        // Sides halve by integer division: 100 gives 100, 50, 25, 12, 6, 3 and 1. The start is the
        // width alone, so a picture that is not square is stored square.
        for (int32_t side = zo_bitmap_getsizex(picture); side >= 1; side /= 2) {
            zo_tbitmap *texture = zo_material3d_generatetexture(nullptr, picture, kind, side);
            if (texture) {
                zo_bitmap_crunch(texture, zo_sys_getpack());
                zo_filechunck_openwrite(h, "BTCH");
                writevalue(h, "TYPE", kind);
                writevalue(h, "SIZE", side);
                zo_bitmap_savechunck(texture, h);
                zo_filechunck_close(h);
                zo_bitmap_free(texture);
            }
            if (cache()->nomipmap)
                break;
        }
    }
    const int32_t r = zo_filechunck_close(h) < 0 ? -1 : 0;
    zo_file_close(h);
    return r != 0 || zo_file_error != 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// The caches

static zo_tmaterial3dcacherecord *findrecord(const char *name)
{
    zo_txarray *records = cache()->records;
    const int32_t n = records ? zo_xarray_getnbcell(records) : 0;
    for (int32_t i = 0; i < n; i++) {
        auto *r = (zo_tmaterial3dcacherecord *)zo_xarray_getcell(records, i, 0);
        if (zo_str_cmpcase(r->name, name) == 0)
            return r;
    }
    return nullptr;
}

static zo_tmaterial3dcachecell *findcell(zo_tmaterial3dcacherecord *r, int32_t kind, int32_t side)
{
    zo_txarray *list = r ? r->list[kind] : nullptr;
    const int32_t n = list ? zo_xarray_getnbcell(list) : 0;
    for (int32_t i = 0; i < n; i++) {
        auto *cell = (zo_tmaterial3dcachecell *)zo_xarray_getcell(list, i, 0);
        if (cell->size == side)
            return cell;
    }
    return nullptr;
}

static void makecontainer()
{
    if (!cache()->records)
        cache()->records = zo_xarray_newarraydebug((int32_t)sizeof(zo_tmaterial3dcacherecord),
                                                   texture_source, __LINE__);
}

// Keeps a copy of the texture under the picture's name, kind and side.
static void memoryinsert(const char *name, int32_t alpha, int32_t kind, int32_t side,
                         zo_tbitmap *texture)
{
    makecontainer();
    zo_tmaterial3dcacherecord *r = findrecord(name);
    if (!r) {
        r = (zo_tmaterial3dcacherecord *)zo_xarray_insertcellenddebug(cache()->records,
                                                                      texture_source, __LINE__);
        if (!r)
            return;
        zo_str_copy(r->name, name);
        r->alpha = alpha;
        r->size = side;
    }
    // The record remembers the largest side kept so far, whatever its kind, and
    // zo_material3d_getcachedtextureinfo reports it: sides 64, 256 and 128 in turn leave 256.
    if (r->size < side)
        r->size = side;
    if (!r->list[kind])
        r->list[kind] = zo_xarray_newarraydebug((int32_t)sizeof(zo_tmaterial3dcachecell),
                                                texture_source, __LINE__);
    if (findcell(r, kind, side))
        return;
    auto *cell = (zo_tmaterial3dcachecell *)zo_xarray_insertcellenddebug(r->list[kind],
                                                                         texture_source, __LINE__);
    if (cell) {
        cell->size = side;
        cell->picture = zo_bitmap_copy(texture);
    }
}

// A texture loaded as the stored kind brought to the requested kind.
static zo_tbitmap *fromstored(zo_tmaterial3d *material, zo_tbitmap *loaded, int32_t kind,
                              int32_t side)
{
    // The depth of the loaded picture tells which stored kind was read. For KIND4444, 16 bits
    // means it already has that form, and anything else means KIND32 stood in and must be packed.
    // The function takes loaded over and either returns or frees it.
    switch (kind) {
    case ZO_MATERIAL3D_KIND565:
        zo_bitmap_convert(loaded, 16);
        return loaded;
    case ZO_MATERIAL3D_KIND24:
        zo_bitmap_convert(loaded, 24);
        return loaded;
    case ZO_MATERIAL3D_KIND4444:
        if (zo_bitmap_getbitpixel(loaded) != 16)
            zo_bitmap_converttoargb16(loaded);
        return loaded;
    case ZO_MATERIAL3D_KIND1555:
        if (zo_bitmap_getbitpixel(loaded) != 16)
            zo_bitmap_converttoargb15(loaded);
        return loaded;
    case ZO_MATERIAL3D_KIND32:
        if (zo_bitmap_getbitpixel(loaded) == 16)
            zo_bitmap_convertfromargb16(loaded);
        return loaded;
    case ZO_MATERIAL3D_KIND4444RGBA:
    case ZO_MATERIAL3D_KIND32RGBA:
    case ZO_MATERIAL3D_KIND4444SWAP:
    case ZO_MATERIAL3D_KIND4444RGBASWAP:
    case ZO_MATERIAL3D_KIND565SWAP: {
        // The conversion below expects a plain picture, so a 16-bit one with alpha is first
        // widened to 32 bits; its alpha bits would otherwise be read as colour.
        if (kind == ZO_MATERIAL3D_KIND565SWAP)
            zo_bitmap_convert(loaded, 16);
        else if (zo_bitmap_getbitpixel(loaded) == 16)
            zo_bitmap_convertfromargb16(loaded);
        zo_tbitmap *result = zo_material3d_generatetexture(material, loaded, kind, side);
        zo_bitmap_free(loaded);
        return result;
    }
    default:
        return loaded;
    }
}

// Returns the cache's own picture, which the caller must not free. Null means that the memory
// cache is off or that the texture was not kept; nothing is generated here.
zo_tbitmap *zo_material3d_peekcachedtexture(zo_tmaterial3d *material, int32_t kind, int32_t side)
{
    if (!cache()->memory || !material || !material->bitmap || kind < 0 ||
        kind >= ZO_MATERIAL3D_NBKIND)
        return nullptr;
    zo_tmaterial3dcachecell *cell = findcell(findrecord(material->bitmap->name), kind, side);
    return cell ? cell->picture : nullptr;
}

zo_tbitmap *zo_material3d_getcachedtexture(zo_tmaterial3d *material, int32_t kind, int32_t side)
{
    if (!material || !material->bitmap || kind < 0 || kind >= ZO_MATERIAL3D_NBKIND)
        return nullptr;
    zo_tbitmap *picture = material->bitmap;
    const char *name = picture->name;
    const int32_t alpha = zo_bitmap_isalphapresentfast(picture);
    if (zo_tbitmap *kept = zo_material3d_peekcachedtexture(material, kind, side))
        return zo_bitmap_copy(kept);
    const int32_t stored = zo_material3d_getstoredkind(kind);
    char path[ZO_STR_SIZE];
    const bool hasfile = txcpath(name, path);
    zo_tbitmap *result = nullptr;
    // With the stored kind off and a file present, the file is not read. With no file yet, the
    // load below fails and the file gets written for the kinds that are on.
    if (!hasfile || (cache()->directorymask[stored] == 0 && zo_file_getsize(path) != 0)) {
        result = zo_material3d_generatetexture(material, nullptr, kind, side);
    } else if (zo_tbitmap *loaded = zo_material3d_loadtxc(path, stored, side)) {
        result = fromstored(material, loaded, kind, side);
    } else {
        int32_t a, s;
        // The load also fails for a readable file that lacks this block, such as KIND565 for a
        // picture with alpha. The information test keeps such a file from being rewritten at each
        // request.
        if (zo_file_getsize(path) == 0 || !zo_material3d_getinfotxc(path, &a, &s)) {
            zo_winbox_printconsol("Saving TXC:");
            zo_winbox_printconsol(path);
            zo_material3d_generatetxc(picture, path);
        }
        result = zo_material3d_generatetexture(material, nullptr, kind, side);
    }
    if (cache()->memory && result)
        memoryinsert(name, alpha, kind, side, result);
    return result;
}

void zo_material3d_getcachedtextureinfo(zo_tmaterial3d *material, int32_t *alpha, int32_t *side)
{
    // Both outputs stay untouched here, so the caller sets them beforehand. Otherwise memory, the
    // file and the picture itself are asked in that order, and the first answer wins.
    if (!material || !material->bitmap)
        return;
    zo_tbitmap *picture = material->bitmap;
    if (cache()->memory) {
        makecontainer();
        if (zo_tmaterial3dcacherecord *r = findrecord(picture->name)) {
            *alpha = r->alpha;
            *side = r->size;
            return;
        }
    }
    char path[ZO_STR_SIZE];
    int32_t a, s;
    if (txcpath(picture->name, path) && zo_material3d_getinfotxc(path, &a, &s)) {
        *alpha = a;
        *side = s;
        return;
    }
    *alpha = zo_bitmap_isalphapresentfast(picture);
    *side = zo_bitmap_getsizex(picture);
}
