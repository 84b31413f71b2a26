// Materials: the record, the preparation of its picture for texturing, the MATE chunk,
// the hand-over of material arrays to the back end, the animation and switch accessors
// and the material arrays.
#include "engine/3d/scene/zo_material3d.h"

#include "engine/3d/render/zo_render.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Keeps texture materials: one record holds a picture, its animation settings and its switch
// flags. A picture given through setbitmap or arrayinsert runs through zo_material3d_checkbitmap,
// which makes it square with a power-of-two side and then packs it as an option asks; saving runs
// the same step first, while loading a chunk keeps the picture as stored. A record may be bound to
// a wrapper object, which is released before the record is freed or its array grows. Handing an
// array to the back end also publishes it in ptr_teng3d until it is unloaded.
static const char material_source[] = "zo_material3d";

// The two MAX values bound what the setters store, with 0 as the lower bound; values read from a
// PMAT chunk do not pass through them.
enum {
    MATERIAL_MAXSPEED = 65535,
    MATERIAL_MAXBLOCK = 7,
    MATERIAL_WARNINGCOLOR = 0x8000,
    MATERIAL_REFERENCESIZE = 65536, // bytes of the pixels of a reference picture
};

// ---------------------------------------------------------------------------
// Record

zo_tmaterial3d *zo_material3d_new()
{
    // The cleared memory is a usable default: animation type 0 is ZO_MATERIAL3D_ANIMNONE, and
    // flags 0 reads as mipmapping, filtering and compression on and dynamic off.
    return (zo_tmaterial3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tmaterial3d),
                                                    material_source, __LINE__);
}

// Runs the wrapper's release callback once and unbinds it.
static void releaseparent(zo_tmaterial3d *material)
{
    // Both fields are emptied before the callback runs, so a callback that comes back to this
    // material finds no wrapper and cannot be run a second time. A wrapper bound without a
    // callback is just forgotten.
    if (material->parent) {
        void *parent = material->parent;
        zo_tmaterial3dcallback callback = material->callback;
        material->parent = nullptr;
        material->callback = nullptr;
        if (callback)
            callback(parent);
    }
}

void zo_material3d_free(zo_tmaterial3d *material)
{
    if (!material)
        return;
    // The wrapper goes first, while the record and its picture still exist for the callback to
    // look at.
    releaseparent(material);
    zo_bitmap_free(material->bitmap);
    zo_mem_deallocdebug(material, material_source, __LINE__);
}

// The copy starts unbound: sharing the source's wrapper would let the copy's free
// release a wrapper that still stands for the source.
zo_tmaterial3d *zo_material3d_copy(zo_tmaterial3d *material)
{
    if (!material)
        return nullptr;
    // The assignment takes over flags, animation values, index and back-end handle as they are;
    // the wrapper fields and the picture must then be replaced, since they cannot be shared.
    zo_tmaterial3d *copy = zo_material3d_new();
    *copy = *material;
    copy->parent = nullptr;
    copy->callback = nullptr;
    // Each record frees its own picture, so sharing the pointer would free the same picture twice.
    copy->bitmap = zo_bitmap_copy(material->bitmap);
    return copy;
}

void *zo_material3d_getparentclass(zo_tmaterial3d *material)
{
    return material ? material->parent : nullptr;
}

void zo_material3d_setparentclass(zo_tmaterial3d *material, void *parent,
                                  zo_tmaterial3dcallback callback)
{
    if (!material)
        return;
    // The new pair overwrites the old one without running the old callback; the callback stored
    // here runs later from releaseparent.
    material->parent = parent;
    material->callback = callback;
}

zo_tbitmap *zo_material3d_getbitmap(zo_tmaterial3d *material)
{
    return material ? material->bitmap : nullptr;
}

void zo_material3d_setbitmap(zo_tmaterial3d *material, zo_tbitmap *picture)
{
    // A null picture leaves the current one in place, so this call cannot be used to empty a
    // material.
    if (!material || !picture)
        return;
    // The pointer is taken over, not copied: zo_material3d_free releases this picture later, and
    // the preparation below resizes and packs the caller's object itself. The picture held before
    // is not freed here.
    material->bitmap = picture;
    zo_material3d_check(material);
}

int32_t zo_material3d_gethandle3dindex(zo_tmaterial3d *material)
{
    // A null material answers 0, which is also the index of a first record.
    return material ? material->handle3dindex : 0;
}

void zo_material3d_sethandle3dindex(zo_tmaterial3d *material, int32_t index)
{
    if (material)
        material->handle3dindex = index;
}

void *zo_material3d_gethandle3d(zo_tmaterial3d *material)
{
    return material ? material->handle3d : nullptr;
}

zo_tmaterial3d *zo_material3d_sethandle3d(zo_tmaterial3d *material, void *handle)
{
    // A null handle is ignored, so a stored handle can be replaced but not cleared through this
    // setter.
    if (material && handle)
        material->handle3d = handle;
    return material;
}

// ---------------------------------------------------------------------------
// Preparation

// The texture side for a square side: powers of two from 8 to 2048.
static int32_t texturesize(int32_t side)
{
    // Sides below 16 all become 8, even those smaller than 8.
    if (side < 16)
        return 8;
    int32_t s = 16;
    // Rounds down to a power of two: for side 100, s goes 16, 32, 64 and stops because 100 is
    // below 128. A side of 5000 stops at the 2048 limit.
    while (s < 2048 && side >= s * 2)
        s *= 2;
    return s;
}

void zo_material3d_check(zo_tmaterial3d *material)
{
    if (!material)
        return;
    // The flag becomes compress 0, which overrides the configured option and leads into the "rgb"
    // branch.
    zo_material3d_checkbitmap(material->bitmap,
                              (material->flags & ZO_MATERIAL3D_NOCOMPRESSION) ? 0 : 1);
}

void zo_material3d_checkbitmap(zo_tbitmap *picture, int32_t compress)
{
    if (!picture)
        return;
    // a picture stored packed is resized but keeps away from a second packing
    const int32_t packed = zo_bitmap_getcrunch(picture);
    // The longer side is brought down to the shorter one, then the square is rounded: 300 x 200
    // becomes 200 x 200 and then 128 x 128.
    int32_t x = zo_bitmap_getsizex(picture), y = zo_bitmap_getsizey(picture);
    if (x < y)
        zo_bitmap_changesize(picture, x, x);
    else if (x > y)
        zo_bitmap_changesize(picture, y, y);
    // The side is read back from the picture because x and y still hold the sizes from before the
    // square step.
    const int32_t side = texturesize(zo_bitmap_getsizex(picture));
    zo_bitmap_changesize(picture, side, side);

    char value[ZO_STR_SIZE];
    zo_str_copy(value, zo_field_getnamedkeyvalue(zo_sys_getfield(), "importer_texturecompression"));
    // Tests the storage state both from before the resizing and after it; if either is non-zero,
    // the picture keeps its new size and nothing below converts or packs it.
    if (packed != 0 || zo_bitmap_getcrunch(picture) != 0)
        return;
    // An option value that matches none of these branches leaves the picture resized but unpacked,
    // unless compress is 0.
    if (compress == 0 || zo_str_cmpcase(value, "rgb") == 0) {
        // Without alpha in use the fourth byte of a pixel carries nothing, so going from 32 to 24
        // bits saves a quarter of the pixel data. A picture with alpha stays at 32.
        if (zo_bitmap_getbitpixel(picture) == 32 && !zo_bitmap_isalphapresent(picture))
            zo_bitmap_convert(picture, 24);
        zo_bitmap_crunch(picture, 5);
    } else if (zo_str_cmpcase(value, "paletted") == 0) {
        // A picture that already has 8 bits per pixel keeps its palette and goes straight to
        // packing.
        if (zo_bitmap_getbitpixel(picture) != 8) {
            if (zo_field_getnamedkeyint(zo_sys_getfield(), "orvandel_dithering", -1) != 0) {
                // The conversion replaces the colours in place, so the copy must be taken before
                // it: dithering needs the full colours to compare with. The copy is temporary and
                // freed here.
                zo_tbitmap *reference = zo_bitmap_copy(picture);
                zo_bitmap_convert(picture, 8);
                zo_bitmap_dither(picture, reference);
                zo_bitmap_free(reference);
            } else {
                zo_bitmap_convert(picture, 8);
            }
        }
        zo_bitmap_crunch(picture, 5);
    } else if (zo_str_cmpcase(value, "zotc") == 0) {
        zo_bitmap_crunch(picture, 6);
    } else if (zo_str_cmpcase(value, "dct") == 0) {
        zo_bitmap_crunch(picture, 7);
    } else if (zo_str_cmpcase(value, "vq") == 0) {
        zo_bitmap_crunch(picture, 8);
    }
}

// ---------------------------------------------------------------------------
// MATE chunk

static void printwarning(const char *text)
{
    zo_winbox_printcolorconsol(text, MATERIAL_WARNINGCOLOR);
}

// The five PMAT values in stored order.
static int32_t *pmatfield(zo_tmaterial3d *m, int32_t i)
{
    // Loading and saving both go through this list, so its order is the file layout; reordering it
    // would make stored files read into the wrong fields. The index must be 0 to 4.
    int32_t *fields[5] = {&m->animtype, &m->flags, &m->animspeed, &m->blocksizex, &m->blocksizey};
    return fields[i];
}

// Expects the order that savechunck writes: version, picture, PMAT. The MATE chunk stays open
// throughout, so each return after it is opened has to close it. Null comes back for a missing
// MATE, an empty one, or one without a picture chunk.
zo_tmaterial3d *zo_material3d_loadchunck(int32_t file, int32_t end, int32_t start)
{
    const int32_t matestart = zo_filechunck_openread(file, end, "MATE", start);
    if (matestart < 0) {
        zo_sys_loaderror("zo_material3d_loadchunck", "MATE", "not found!");
        return nullptr;
    }
    // an empty MATE stands for a null material
    int32_t version = 0;
    // The version is tested for presence and its value is not used. No error is reported here,
    // because savechunck writes a MATE without VERS for a null material.
    if (zo_filechunck_readvalue(file, end, "VERS", &version) != 0) {
        zo_filechunck_close(file);
        return nullptr;
    }
    // Opened to prove that the picture chunk exists and to learn where it ends; its content is
    // read later by zo_bitmap_loadchunck.
    if (zo_filechunck_openread(file, end, "KVXB", 0) < 0) {
        zo_sys_loaderror("zo_material3d_loadchunck", "KVXB", "not found in [MATE]!");
        zo_filechunck_close(file);
        return nullptr;
    }
    // PMAT is looked for behind the picture
    const int32_t afterpicture = zo_filechunck_getcurrentend(file) - matestart - 8;
    // Closed again so that zo_bitmap_loadchunck starts from the MATE level, at offset 0. The
    // offset just computed is relative: with matestart 100 and a picture ending at 1008 it is 900.
    zo_filechunck_close(file);

    zo_tmaterial3d *material = zo_material3d_new();
    // No preparation takes place here, so the picture may have a size or storage state that
    // zo_material3d_check would change.
    material->bitmap = zo_bitmap_loadchunck(file, end, 0);
    bool pmat = false;
    if (zo_filechunck_openread(file, end, "PMAT", afterpicture) >= 0) {
        // Five values of 4 bytes each make 20; a shorter chunk is treated like a missing one.
        if (zo_filechunck_getcurrentpayload(file) >= 20) {
            int32_t values[5];
            pmat = true;
            // The values go into a local array first, and the first failed read stops the rest. A
            // damaged PMAT therefore leaves all five fields at their cleared defaults instead of a
            // mix.
            for (int32_t i = 0; i < 5; i++)
                pmat = pmat && zo_filechunck_readint(file, &values[i]) == 4 && zo_file_error == 0;
            // values are kept as stored, without the setters' limits
            for (int32_t i = 0; pmat && i < 5; i++)
                *pmatfield(material, i) = values[i];
        }
        zo_filechunck_close(file);
    }
    // Also reached when PMAT is there but too short or unreadable. The material is still returned,
    // with no animation and flags 0.
    if (!pmat)
        printwarning("zo_material3d_loadchunck() warning: [PMAT] not found in [MATE]!");
    zo_filechunck_close(file);
    return material;
}

int32_t zo_material3d_savechunck(zo_tmaterial3d *material, int32_t file)
{
    zo_filechunck_openwrite(file, "MATE");
    // A null material leaves MATE empty, which loadchunck turns back into null.
    if (material) {
        zo_filechunck_openwrite(file, "VERS");
        zo_filechunck_writeint(file, zo_orvandel_getversion());
        zo_filechunck_close(file);
        // Saving changes the material in memory too, since its own picture is resized and packed
        // before it is written.
        zo_material3d_check(material);
        zo_bitmap_savechunck(material->bitmap, file);
        // Has to follow the picture, because loadchunck starts its search for PMAT at the
        // picture's end.
        zo_filechunck_openwrite(file, "PMAT");
        for (int32_t i = 0; i < 5; i++)
            zo_filechunck_writeint(file, *pmatfield(material, i));
        zo_filechunck_close(file);
    }
    return zo_filechunck_close(file);
}

zo_tmaterial3d *zo_material3d_load(const char *name)
{
    return (zo_tmaterial3d *)zo_filechunck_loadfile("zo_material3d_load", name,
                                                    [](int32_t f, int32_t e, int32_t s) -> void * {
                                                        return zo_material3d_loadchunck(f, e, s);
                                                    });
}

void zo_material3d_save(zo_tmaterial3d *material, const char *name)
{
    // The chunk size that savechunck answers is dropped and 0 is handed back instead.
    zo_filechunck_savefile(name, material, [](void *x, int32_t f) -> int32_t {
        zo_material3d_savechunck((zo_tmaterial3d *)x, f);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Back end

void zo_material3d_render3dloadmaterial(int32_t count, zo_tmaterial3d *materials)
{
    ptr_teng3d->nbmaterial = count;
    ptr_teng3d->material = materials;
    // The list is already published in ptr_teng3d when the back end is called. The hardware flag
    // must stay the same until unloading, which picks the back end by the same test.
    if (ptr_teng3d->flags & ZO_ENG3D_HARDWARE)
        zo_driver_render3dloadmaterial(count, materials);
    else
        zo_render_loadmaterial(count, materials);
}

void zo_material3d_render3dunloadmaterial(int32_t count, zo_tmaterial3d *materials)
{
    if (ptr_teng3d->flags & ZO_ENG3D_HARDWARE)
        zo_driver_render3dunloadmaterial(count, materials);
    else
        zo_render_unloadmaterial(count, materials);
    // Cleared after the back end has finished, the reverse of the loading order, so the list is
    // still published while it unloads.
    ptr_teng3d->nbmaterial = 0;
    ptr_teng3d->material = nullptr;
}

// ---------------------------------------------------------------------------
// Animation and switches

static zo_tmaterial3d *settype(zo_tmaterial3d *material, int32_t type)
{
    if (material)
        material->animtype = type;
    return material;
}

static int32_t istype(zo_tmaterial3d *material, int32_t type)
{
    return material && material->animtype == type ? 1 : 0;
}

zo_tmaterial3d *zo_material3d_disableanimation(zo_tmaterial3d *material)
{
    return settype(material, ZO_MATERIAL3D_ANIMNONE);
}
zo_tmaterial3d *zo_material3d_setanimationtypeblock(zo_tmaterial3d *material)
{
    return settype(material, ZO_MATERIAL3D_ANIMBLOCK);
}
zo_tmaterial3d *zo_material3d_setanimationtypescroll(zo_tmaterial3d *material)
{
    return settype(material, ZO_MATERIAL3D_ANIMSCROLL);
}
zo_tmaterial3d *zo_material3d_setanimationtypewave(zo_tmaterial3d *material)
{
    return settype(material, ZO_MATERIAL3D_ANIMWAVE);
}
zo_tmaterial3d *zo_material3d_setanimationtypetexture(zo_tmaterial3d *material)
{
    return settype(material, ZO_MATERIAL3D_ANIMTEXTURE);
}
int32_t zo_material3d_isanimationenabled(zo_tmaterial3d *material)
{
    // Any type other than ANIMNONE counts, including an unknown number taken from a stored chunk.
    return material && material->animtype != ZO_MATERIAL3D_ANIMNONE ? 1 : 0;
}
int32_t zo_material3d_isanimationtypeblock(zo_tmaterial3d *material)
{
    return istype(material, ZO_MATERIAL3D_ANIMBLOCK);
}
int32_t zo_material3d_isanimationtypescroll(zo_tmaterial3d *material)
{
    return istype(material, ZO_MATERIAL3D_ANIMSCROLL);
}
int32_t zo_material3d_isanimationtypewave(zo_tmaterial3d *material)
{
    return istype(material, ZO_MATERIAL3D_ANIMWAVE);
}
int32_t zo_material3d_isanimationtypetexture(zo_tmaterial3d *material)
{
    return istype(material, ZO_MATERIAL3D_ANIMTEXTURE);
}

static int32_t clamp(int32_t v, int32_t high)
{
    // With high 7, an input of 9 gives 7 and -3 gives 0.
    return v < 0 ? 0 : v > high ? high : v;
}

int32_t zo_material3d_getanimationspeed(zo_tmaterial3d *material)
{
    return material ? material->animspeed : 0;
}

zo_tmaterial3d *zo_material3d_setanimationspeed(zo_tmaterial3d *material, int32_t speed)
{
    // Out-of-range speeds are pulled to the nearest limit, not refused: 70000 is stored as 65535.
    if (material)
        material->animspeed = clamp(speed, MATERIAL_MAXSPEED);
    return material;
}

// Both pointers are written in every case, with 0 for a null material, so neither may be null.
void zo_material3d_getanimationsize(zo_tmaterial3d *material, int32_t *x, int32_t *y)
{
    *x = material ? material->blocksizex : 0;
    *y = material ? material->blocksizey : 0;
}

zo_tmaterial3d *zo_material3d_setanimationsize(zo_tmaterial3d *material, int32_t x, int32_t y)
{
    if (material) {
        // The two sizes are limited separately: 12 and -1 are stored as 7 and 0.
        material->blocksizex = clamp(x, MATERIAL_MAXBLOCK);
        material->blocksizey = clamp(y, MATERIAL_MAXBLOCK);
    }
    return material;
}

// A switch is on while none of its blocking flags is set.
static int32_t isclear(zo_tmaterial3d *material, int32_t flags)
{
    // A null material answers 0, so its switches read as off.
    return material && (material->flags & flags) == 0 ? 1 : 0;
}

// on sets the flag when set is 1, clears it when set is 0.
static zo_tmaterial3d *setflag(zo_tmaterial3d *material, int32_t flag, bool set)
{
    // Other bits are kept: clearing flag 4 in flags 5 leaves 1.
    if (material)
        material->flags = set ? material->flags | flag : material->flags & ~flag;
    return material;
}

int32_t zo_material3d_getmipmap(zo_tmaterial3d *material)
{
    // The dynamic flag wins over the material's own setting. With flags 2, setmipmap(1) still
    // reads back as 0; once dynamic is switched off, the setting kept in NOMIPMAP shows again.
    return isclear(material, ZO_MATERIAL3D_NOMIPMAP | ZO_MATERIAL3D_DYNAMIC);
}
zo_tmaterial3d *zo_material3d_setmipmap(zo_tmaterial3d *material, int32_t on)
{
    // The flag means "no mipmaps", so the switch is stored inverted: on 0 sets it. Filtering and
    // compression work the same way.
    return setflag(material, ZO_MATERIAL3D_NOMIPMAP, on == 0);
}
int32_t zo_material3d_getfiltering(zo_tmaterial3d *material)
{
    return isclear(material, ZO_MATERIAL3D_NOFILTERING);
}
zo_tmaterial3d *zo_material3d_setfiltering(zo_tmaterial3d *material, int32_t on)
{
    return setflag(material, ZO_MATERIAL3D_NOFILTERING, on == 0);
}
int32_t zo_material3d_getcompression(zo_tmaterial3d *material)
{
    // As with mipmaps, a dynamic material reads as uncompressed whatever its own flag says.
    return isclear(material, ZO_MATERIAL3D_NOCOMPRESSION | ZO_MATERIAL3D_DYNAMIC);
}
zo_tmaterial3d *zo_material3d_setcompression(zo_tmaterial3d *material, int32_t on)
{
    return setflag(material, ZO_MATERIAL3D_NOCOMPRESSION, on == 0);
}
int32_t zo_material3d_isdynamic(zo_tmaterial3d *material)
{
    return material && (material->flags & ZO_MATERIAL3D_DYNAMIC) ? 1 : 0;
}
zo_tmaterial3d *zo_material3d_setdynamic(zo_tmaterial3d *material, int32_t on)
{
    // Not inverted, unlike the other switches: here the flag itself means on.
    return setflag(material, ZO_MATERIAL3D_DYNAMIC, on != 0);
}

// ---------------------------------------------------------------------------
// Material arrays

zo_tmaterial3d *zo_material3d_arraygetmaterial(int32_t count, zo_tmaterial3d *materials,
                                               int32_t index)
{
    // The answer points into the array, so it must not be kept across an append or a free, which
    // can move or release the records.
    if (!materials || index < 0 || index >= count)
        return nullptr;
    return &materials[index];
}

zo_tbitmap *zo_material3d_arraygetbitmap(int32_t count, zo_tmaterial3d *materials, int32_t index)
{
    zo_tmaterial3d *m = zo_material3d_arraygetmaterial(count, materials, index);
    return m ? m->bitmap : nullptr;
}

int32_t zo_material3d_arraygetmaterialindex(int32_t count, zo_tmaterial3d *materials,
                                            zo_tmaterial3d *material)
{
    // Null input answers 0, the same as the first record's index, so a caller who must tell them
    // apart tests for null first.
    if (!materials || !material)
        return 0;
    return zo_array_getcellindex(count, materials, (int32_t)sizeof(zo_tmaterial3d), material);
}

// Every record's wrapper goes before the records move.
static void releaseall(int32_t count, zo_tmaterial3d *materials)
{
    // A null array is skipped. The records keep their other fields, but after this getparentclass
    // answers null for them, even for those that stay in the array.
    for (int32_t i = 0; materials && i < count; i++)
        releaseparent(&materials[i]);
}

static zo_tmaterial3d *append(int32_t *count, zo_tmaterial3d **materials)
{
    // Must come before the insertion: wrappers are released while the record addresses they may
    // know are still valid. Inserting at index *count puts the new record at the end.
    releaseall(*count, *materials);
    return (zo_tmaterial3d *)zo_array_insertcelldebug(count, (void **)materials,
                                                      (int32_t)sizeof(zo_tmaterial3d), *count,
                                                      material_source, __LINE__);
}

void zo_material3d_arrayinsert(int32_t *count, zo_tmaterial3d **materials, zo_tbitmap *picture)
{
    // If no record could be added, the picture is not taken and stays with the caller.
    zo_tmaterial3d *m = append(count, materials);
    if (!m)
        return;
    m->bitmap = picture;
    zo_material3d_check(m);
}

// The reference picture holds its own copy of the pixels, so the preparation may
// resize and replace them without touching the caller's block; it is prepared only
// once it has sizes.
void zo_material3d_arrayinsertreference(int32_t *count, zo_tmaterial3d **materials,
                                        const char *name, const void *palette, const void *pixels)
{
    zo_tmaterial3d *m = append(count, materials);
    if (!m)
        return;
    // Built by hand in three blocks, the record, the palette and the pixels, which
    // arrayfreereference frees one by one.
    zo_tbitmap *p = (zo_tbitmap *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tbitmap),
                                                         material_source, __LINE__);
    zo_str_copy(p->name, name);
    p->bitpixel = 16;
    p->size = MATERIAL_REFERENCESIZE;
    p->palette =
        (uint8_t *)zo_mem_clearallocdebug(ZO_BITMAP_PALETTESIZE, material_source, __LINE__);
    if (palette)
        zo_bitmap_setallpalette(p, palette);
    zo_bitmap_updatepalette(p);
    p->picture =
        (uint8_t *)zo_mem_clearallocdebug(MATERIAL_REFERENCESIZE, material_source, __LINE__);
    // Reads exactly 65536 bytes, so the caller's block must be at least that long. Without pixels
    // the picture stays zeroed.
    if (pixels)
        for (int32_t i = 0; i < MATERIAL_REFERENCESIZE; i++)
            p->picture[i] = ((const uint8_t *)pixels)[i];
    m->bitmap = p;
    if (p->sizex > 0 && p->sizey > 0)
        zo_material3d_check(m);
}

void zo_material3d_arrayfree(int32_t *count, zo_tmaterial3d **materials)
{
    // The pictures are not freed by this function, just the wrappers and the array;
    // arrayfreereference is the form that releases the pictures as well.
    releaseall(*count, *materials);
    zo_array_freedebug(count, (void **)materials, material_source, __LINE__);
}

void zo_material3d_arrayfreereference(int32_t *count, zo_tmaterial3d **materials)
{
    releaseall(*count, *materials);
    for (int32_t i = 0; *materials && i < *count; i++) {
        zo_tbitmap *p = (*materials)[i].bitmap;
        if (!p)
            continue;
        // The blocks inside go before the record that points to them. Records without a picture
        // were skipped above.
        zo_mem_deallocdebug(p->palette, material_source, __LINE__);
        zo_mem_deallocdebug(p->picture, material_source, __LINE__);
        zo_mem_deallocdebug(p, material_source, __LINE__);
        (*materials)[i].bitmap = nullptr;
    }
    zo_array_freedebug(count, (void **)materials, material_source, __LINE__);
}
