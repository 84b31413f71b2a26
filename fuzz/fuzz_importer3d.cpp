// Fuzz target of the 3D importer: the input is a program of builder calls. Each
// operation byte picks a streaming call and the bytes after it give its indices,
// counts, colours, small coordinates and names from a short list (so that bones,
// morph groups, lights and materials meet each other). The filled builder is then
// converted: the run must end without a crash, and once the scene and the builder are
// freed, the memory manager holds what it held before.
#include "fuzz/file_fuzz.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"

namespace
{

// A cursor over the fuzz input, which it borrows and doesn't own. Each decoder below consumes
// exactly one byte, so an operation's length in the input is one selector plus one byte per
// argument, and changing a decoder's width shifts the meaning of everything after it.
struct reader {
    const uint8_t *data;
    size_t size, at;
    bool more() const { return at < size; }
    // Past the end this answers 0 and leaves the position alone, so an operation cut off by the
    // end of the input still runs with complete arguments: index() then gives -2, colour() -100,
    // coord() 0 and name() the empty string.
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t small() { return (int8_t)byte(); }             // -128..127
    // The range is -2..21: byte 0 gives -2, byte 23 gives 21, and byte 24 wraps to -2 again.
    int32_t index() { return (int32_t)(byte() % 24) - 2; } // a few below 0
    // Even values from -100 (byte 0) to 410 (byte 255), so components below 0 and above 255 both
    // occur.
    int32_t colour() { return (int32_t)byte() * 2 - 100; } // around 0..255
    float coord() { return (float)(int8_t)byte() / 4.0f; } // -32..31.75
    // The strings have static storage, so the pointer stays valid after the call. The byte is
    // taken modulo the table's length: with 24 entries, byte 27 gives entry 3, "bone". "bone" and
    // "Bone" differ only in case, and the mrph names vary in their number and its padding.
    const char *name()
    {
        static const char *const names[] = {
            "",          "a",          "b",          "bone",      "Bone",       "skin",
            "mrph0_x_0", "mrph0_x_1",  "mrph0_x_02", "mrph0_x_3", "mrph1_y_00", "mrph1_y_1",
            "light_l",   "LIGHT_m",    "sector_s",   "portal_p",  "gm",         "mt_glass",
            "gourmap",   "gm_texture", "f",          "bt",        "x_y_z",      "a.tga",
        };
        return names[byte() % (sizeof(names) / sizeof(names[0]))];
    }
};

// Settings within what a fuzz run affords (radiosity passes, scale).
void setting(zo_timporter3d *b, reader &r)
{
    // The value comes before the selector in the input, unlike in the two setter functions below.
    // It is signed, so v % 4 gives -3..3 (-7 becomes -3), while v & 1 gives 0 or 1 for negative
    // values too.
    const int32_t v = r.small();
    switch (r.byte() % 16) {
    case 0:
        zo_importer3d_scenesetoptimizationlevel(b, v % 4);
        break;
    case 1:
        zo_importer3d_scenesetwelding(b, v);
        break;
    case 2:
        zo_importer3d_scenesetngonify(b, v % 4);
        break;
    case 3:
        zo_importer3d_scenesetoctree(b, v);
        break;
    case 4:
        zo_importer3d_scenesetweldingsize(b, v);
        break;
    case 5:
        zo_importer3d_scenesetxyzcenter(b, v & 1);
        break;
    case 6:
        zo_importer3d_scenesetycenter(b, v & 1);
        break;
    case 7:
        zo_importer3d_scenesetpivotcenter(b, v & 1);
        break;
    case 8:
        zo_importer3d_scenesettexturecompression(b, v);
        break;
    case 9:
        zo_importer3d_scenesetlightradiosity(b, v & 1);
        break;
    case 10:
        // The mask makes the value non-negative before the offset: v = 0 gives 128 and v = -1
        // gives 383, so the scale can't be zero or negative.
        zo_importer3d_scenesetscale(b, 128 + (v & 255));
        break;
    case 11:
        zo_importer3d_scenesetreleaselight(b, v & 1);
        break;
    case 12:
        zo_importer3d_scenesetpreserveemptyobject(b, v & 1);
        break;
    case 13:
        zo_importer3d_scenesetreleasefirstframe(b, v & 1);
        break;
    case 14:
        zo_importer3d_scenesethierarchisedanimation(b, v & 1);
        break;
    default:
        zo_importer3d_scenesetambientlight(b, r.colour(), r.colour(), r.colour());
        break;
    }
    // Runs after every case, so whichever setting was chosen, the iteration count is back at one
    // when this function returns.
    zo_importer3d_scenesetradiosityiteration(b, 1);
}

// Reads a selector byte, then a signed value byte, and passes the value on unmasked, so switches
// also receive negative numbers and numbers above 1.
void materialsetter(zo_timporter3d *b, reader &r)
{
    typedef void (*setter)(zo_timporter3d *, int32_t);
    // The modulus below follows the table's length, so an added entry is reached without other
    // changes, but it also remaps the selector bytes of inputs already collected. With 22 entries,
    // byte 22 picks the first one again.
    static const setter setters[] = {
        zo_importer3d_materialsetcollisionid,
        zo_importer3d_materialsethidden,
        zo_importer3d_materialsetlod,
        zo_importer3d_materialsetzlimit,
        zo_importer3d_materialsettwosided,
        zo_importer3d_materialseteffectchannel,
        zo_importer3d_materialsetsmoothinggroup,
        zo_importer3d_materialsetsmoothlight,
        zo_importer3d_materialsetsimplelight,
        zo_importer3d_materialsetsprite,
        zo_importer3d_materialsetfacemap,
        zo_importer3d_materialsetcubemap,
        zo_importer3d_materialsetspheremap,
        zo_importer3d_materialsetforcenormal,
        zo_importer3d_materialsetenvlight,
        zo_importer3d_materialsetenvmap,
        zo_importer3d_materialsetrefmap,
        zo_importer3d_materialsetabsmap,
        zo_importer3d_materialsetmipmap,
        zo_importer3d_materialsetfiltering,
        zo_importer3d_materialsetcompression,
        zo_importer3d_materialsetdynamic,
    };
    const setter s = setters[r.byte() % (sizeof(setters) / sizeof(setters[0]))];
    s(b, r.small());
}

// Works like materialsetter, with its own table of 19 entries. Nothing here makes sure that an
// object was inserted first.
void objectsetter(zo_timporter3d *b, reader &r)
{
    typedef void (*setter)(zo_timporter3d *, int32_t);
    static const setter setters[] = {
        zo_importer3d_objsetcollisionid, zo_importer3d_objsetempty,
        zo_importer3d_objsethidden,      zo_importer3d_objsetlod,
        zo_importer3d_objsetzlimit,      zo_importer3d_objsetexplode,
        zo_importer3d_objsettwosided,    zo_importer3d_objseteffectchannel,
        zo_importer3d_objsetsmoothlight, zo_importer3d_objsetsimplelight,
        zo_importer3d_objsetsprite,      zo_importer3d_objsetfacemap,
        zo_importer3d_objsetcubemap,     zo_importer3d_objsetspheremap,
        zo_importer3d_objsetforcenormal, zo_importer3d_objsetenvlight,
        zo_importer3d_objsetenvmap,      zo_importer3d_objsetrefmap,
        zo_importer3d_objsetabsmap,
    };
    const setter s = setters[r.byte() % (sizeof(setters) / sizeof(setters[0]))];
    s(b, r.small());
}

// Runs one operation and consumes at least its selector byte, which is what makes the caller's
// loop end. No order is imposed on the builder: faces, weights or channels may arrive before the
// object, vertex or material they would belong to.
void step(zo_timporter3d *b, reader &r)
{
    // Bytes of 20 and above wrap round, so byte 45 picks case 5. A new case needs a larger
    // modulus, which changes what existing inputs do.
    switch (r.byte() % 20) {
    case 0:
        setting(b, r);
        break;
    case 1:
        zo_importer3d_materialinsert(b, r.name());
        break;
    case 2:
        zo_importer3d_materialinsertchannel(b, nullptr, r.name(), r.name(), r.colour(), r.colour(),
                                            r.colour(), r.colour());
        break;
    case 3:
        materialsetter(b, r);
        break;
    case 4:
        zo_importer3d_materialsetanimblock(b, r.small(), r.small(), r.small());
        break;
    case 5:
        zo_importer3d_objinsert(b, r.name(), r.coord(), r.coord(), r.coord());
        break;
    case 6:
        zo_importer3d_objinsertchannel(b, r.name(), r.name(), r.colour(), r.colour(), r.colour(),
                                       r.colour());
        break;
    case 7:
        objectsetter(b, r);
        break;
    case 8:
        zo_importer3d_objsetparent(b, r.name());
        break;
    case 9:
        // The factor spreads one signed byte over -8192..8128 in steps of 64.
        zo_importer3d_objinsertanimangle(b, r.small() * 64, r.small() * 64, r.small() * 64,
                                         r.coord(), r.coord(), r.coord());
        break;
    case 10:
        zo_importer3d_vertexinsert(b, r.coord(), r.coord(), r.coord());
        break;
    case 11:
        // The weight reaches from -128000384 to 127000381, which still fits 32 bits, so the
        // multiplication itself can't overflow.
        zo_importer3d_vertexweight(b, r.small() * 1000003, r.name());
        break;
    case 12:
        zo_importer3d_faceinsert(b, r.name(), r.coord(), r.coord(), r.coord(), r.coord(), r.coord(),
                                 r.coord(), r.coord(), r.coord(), r.coord());
        break;
    case 13:
        // Indices may be negative or beyond the vertices inserted so far, and the same one may
        // occur twice in a face.
        zo_importer3d_faceinsertindexed(b, r.index(), r.index(), r.index(), r.name());
        break;
    case 14:
        zo_importer3d_faceweight(b, r.small(), r.name(), r.small(), r.name(), r.small(), r.name());
        break;
    case 15:
        zo_importer3d_facesetcolor(b, r.colour(), r.colour(), r.colour(), r.colour(), r.colour(),
                                   r.colour(), r.colour(), r.colour(), r.colour());
        break;
    case 16:
        zo_importer3d_faceinsertchannel(b, r.colour(), r.colour(), r.colour(), r.colour(), r.name(),
                                        r.name(), r.coord(), r.coord(), r.coord(), r.coord(),
                                        r.coord(), r.coord());
        break;
    case 17:
        // These three face setters share one operation and take a second selector byte.
        switch (r.byte() % 3) {
        case 0:
            zo_importer3d_facesettwosided(b, r.small());
            break;
        case 1:
            zo_importer3d_faceseteffectchannel(b, r.small());
            break;
        default:
            zo_importer3d_facesetsmoothinggroup(b, r.small());
            break;
        }
        break;
    case 18:
        zo_importer3d_lightinsert(b, r.name(), r.colour(), r.colour(), r.colour(), r.coord(),
                                  r.coord(), r.coord(), r.coord());
        break;
    default:
        zo_importer3d_sceneinsertcameraangle(b, r.small() * 64, r.small() * 64, r.small() * 64,
                                             r.coord(), r.coord(), r.coord());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Since every step takes at least one byte, this also limits a run to 2048 operations.
    if (size > 2048)
        return 0;
    // The setup lasts for the whole process and must precede the block count below, or what it
    // allocates would look like a leak of the first run.
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_orvandel_updateoption(); // the engine option field the builder reads
        installed = true;
    }
    // The baseline is taken before the builder exists, so both the builder and the scene must be
    // gone when the counts are compared.
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_timporter3d *b = zo_importer3d_new();
    reader r{data, size, 0};
    // The end of the input is checked between operations only; the last one may run partly on
    // zeros.
    while (r.more())
        step(b, r);
    // An empty input arrives here too and converts a builder that received no calls. The builder
    // is freed before the scene, so freeing the scene must not depend on the builder's memory.
    zo_tscn3d *scene = zo_importer3d_convert(b);
    zo_importer3d_free(b);
    zo_scn3d_free(scene);
    // the conversion may leave an octree cache or the welding size: both are values,
    // not blocks; the field it writes into keeps its keys
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
