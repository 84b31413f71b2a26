// Hardware 3D drawing on the graphics library: the pass set-up, the engine's render
// modes as pipeline state, immediate faces, the texture table, screen capture and
// the two ways a dynamic texture changes (new pixels, a copy of the screen).
#include <cstdio>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/vi.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

namespace
{

// Engine flag that shrinks a material's own picture to 8 x 8 once its texture is
// uploaded (the picture is no longer needed for drawing).
constexpr uint32_t SHRINKPICTURES = 0x10;
// Largest texture side of the hardware.
constexpr int32_t TEXTURELIMIT = 1024;
// Upper bound on the progress bar calls made during one upload of textures.
constexpr int32_t NBPROGRESS = 10;

// The engine's render modes as pipeline state, by mode number (1..25).
struct modestate {
    uint8_t textured;
    GXBlendMode blend;
    GXBlendFactor source, destination;
    // The blended modes leave this at 0: they are tested against depth but do not hide what is
    // drawn behind them later.
    uint8_t depthupdate;
    uint8_t binary; // alpha >= 128 passes, depth compared after texturing
};

constexpr modestate OPAQUE = {0, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, 0};
// The source weighs alpha and the screen 1 - alpha, so the alpha given to render3dshader sets how
// much shows through.
constexpr modestate TRANS = {0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, 0};
constexpr modestate ADD = {0, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 0, 0};
// The hardware's subtract mode takes the source from the screen colour and ignores both factors.
constexpr modestate SUB = {0, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, 0, 0};
// Source times screen is added twice, which gives 2 * source * screen: a mid grey leaves the
// screen about as it was, darker values darken it and lighter ones brighten it.
constexpr modestate MUL = {0, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0, 0};

constexpr modestate textured(modestate m)
{
    m.textured = 1;
    return m;
}
// Needs no blending, as a texel is either drawn fully or dropped, and so it can write depth like
// an opaque face.
constexpr modestate BINARY = {1, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, 1};

// clang-format off
constexpr modestate MODES[ZO_LOWDRIVER_NBRENDERMODE] = {
    OPAQUE,            // 0 null (never applied)
    OPAQUE,            // 1 wire
    OPAQUE,            // 2 flat
    TRANS,             // 3 flattrans
    ADD,               // 4 flatadd
    SUB,               // 5 flatsub
    MUL,               // 6 flatmul
    OPAQUE,            // 7 gour
    TRANS,             // 8 gourtrans
    ADD,               // 9 gouradd
    SUB,               // 10 goursub
    MUL,               // 11 gourmul
    textured(OPAQUE),  // 12 map
    textured(TRANS),   // 13 maptrans
    textured(ADD),     // 14 mapadd
    textured(SUB),     // 15 mapsub
    textured(MUL),     // 16 mapmul
    BINARY,            // 17 mapbinary
    textured(TRANS),   // 18 mapalpha
    textured(OPAQUE),  // 19 gourmap
    textured(TRANS),   // 20 gourmaptrans
    textured(ADD),     // 21 gourmapadd
    textured(SUB),     // 22 gourmapsub
    textured(MUL),     // 23 gourmapmul
    BINARY,            // 24 gourmapbinary
    textured(TRANS),   // 25 gourmapalpha
};
// clang-format on

void applymode(const modestate &m)
{
    GXSetBlendMode(m.blend, m.source, m.destination, GX_LO_SET);
    GXSetZMode(GX_TRUE, GX_LEQUAL, m.depthupdate);
    // With the alpha test on, depth must be compared after texturing; otherwise texels that the
    // test drops would still write their depth and hide what lies behind them.
    GXSetZCompLoc(m.binary ? GX_FALSE : GX_TRUE);
    if (m.textured) {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    } else {
        // Untextured modes pass the vertex colour alone, so the stage must not refer to a texture
        // that may not be loaded.
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    }
    if (m.binary)
        GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
    else
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
}

// While this flag is set, render3dshader forces mode 1 and both loading and unloading of materials
// return without doing anything.
bool wireframe()
{
    return (zo_eng3d_getflag() & ZO_ENG3D_WIREFRAME) != 0;
}

// Makes the next render3dshader call send mode and texture again, as -1 equals no mode and no
// material. Until that call the immediate faces draw nothing, because they skip modes of 0 or
// less.
void forgetcache(zo_tlowdriverglobal &g)
{
    g.rendermode = -1;
    g.material = -1;
    g.cache3 = -1;
}

// Null for a null material, and also for one whose handle is null because nothing was loaded for
// it; callers must test the result.
zo_tlowdrivertexture *recordof(void *material)
{
    return material ? static_cast<zo_tlowdrivertexture *>(
                          zo_material3d_gethandle3d(static_cast<zo_tmaterial3d *>(material)))
                    : nullptr;
}

// ---- conversion into the hardware's tiled layouts ----

void put16(uint8_t *out, uint32_t v)
{
    // Written byte by byte so that the high byte comes first whatever the processor's own order.
    out[0] = uint8_t(v >> 8);
    out[1] = uint8_t(v);
}

// ARGB4444 as the alpha form of RGB5A3: 3 bits of alpha, the colour's 12 bits kept.
uint32_t torgb5a3(uint32_t argb4444)
{
    // The top bit of the result is 0, which marks the alpha form, so the input must not exceed 16
    // bits. 0xF123 gives 7 << 12 | 0x123 = 0x7123; the lowest alpha bit is lost.
    return ((argb4444 >> 13) << 12) | (argb4444 & 0xFFF);
}

// 16-bit texels in 4 x 4 tiles; texel(x, y) gives the hardware value of a pixel.
template <typename Texel> void tiles16(uint8_t *out, int32_t size, Texel texel)
{
    // A side in whole tiles needs no bounds test per pixel. Otherwise the loop below fills the
    // overhang with 0 and never asks texel for a pixel outside: a side of 2 still writes one tile
    // of 16 texels, 12 of them 0.
    if (size % 4 == 0) {
        for (int32_t ty = 0; ty < size; ty += 4)
            for (int32_t tx = 0; tx < size; tx += 4)
                for (int32_t y = ty; y < ty + 4; y++, out += 8)
                    for (int32_t k = 0; k < 4; k++)
                        put16(out + 2 * k, texel(tx + k, y));
        return;
    }
    for (int32_t ty = 0; ty < size; ty += 4)
        for (int32_t tx = 0; tx < size; tx += 4)
            for (int32_t y = ty; y < ty + 4; y++)
                for (int32_t x = tx; x < tx + 4; x++, out += 2)
                    put16(out, x < size && y < size ? texel(x, y) : 0);
}

// 16-bit pixels already in the hardware's byte order, tiled by rows of four.
void tilescopy16(uint8_t *out, const uint8_t *p, int32_t size)
{
    // The side must be a multiple of 4, as each copy takes four pixels without a bounds test. At
    // side 8, the second tile starts at byte (0 * 8 + 4) * 2 = 8 of the picture.
    for (int32_t ty = 0; ty < size; ty += 4)
        for (int32_t tx = 0; tx < size; tx += 4)
            for (int32_t y = ty; y < ty + 4; y++, out += 8)
                memcpy(out, p + (size_t(y) * size + tx) * 2, 8);
}

// RGBA8: per 4 x 4 tile, the A, R pairs of its 16 pixels, then their G, B pairs.
void tilesrgba8(uint8_t *out, const uint8_t *argb, int32_t size)
{
    for (int32_t ty = 0; ty < size; ty += 4)
        for (int32_t tx = 0; tx < size; tx += 4, out += 64)
            for (int32_t i = 0; i < 16; i++) {
                // The low two bits of i are the column and the rest the row: i = 6 is column 2 of
                // row 1. Its A and R go to bytes 12 and 13, its G and B to bytes 44 and 45.
                const int32_t x = tx + (i & 3), y = ty + (i >> 2);
                // Pixels past the side are skipped, not written, so the caller must have cleared
                // the buffer.
                if (x >= size || y >= size)
                    continue;
                const uint8_t *p = argb + (size_t(y) * size + x) * 4;
                out[2 * i] = p[0];
                out[2 * i + 1] = p[1];
                out[32 + 2 * i] = p[2];
                out[32 + 2 * i + 1] = p[3];
            }
}

// The four 2-bit indices of a row of a colour block, first pixel moved to the top.
uint8_t reverseindices(uint8_t b)
{
    // 0xE4 holds the indices 0, 1, 2, 3 from the low bits up and becomes 0x1B, which holds them
    // from the high bits down.
    return uint8_t((b & 3) << 6 | (b & 0xC) << 2 | (b >> 2 & 0xC) | b >> 6);
}

// CMPR: 8 x 8 tiles of the 2 x 2 colour blocks top-left, top-right, bottom-left,
// bottom-right; colours big-endian, indices first pixel high.
void tilescmpr(uint8_t *out, const uint8_t *blocks, int32_t size)
{
    // Blocks per side, rounded up: a side of 4 gives one block, and the other three of its 8 x 8
    // tile are skipped while out still moves past them.
    const int32_t nb = (size + 3) / 4;
    for (int32_t ty = 0; ty < nb; ty += 2)
        for (int32_t tx = 0; tx < nb; tx += 2)
            for (int32_t k = 0; k < 4; k++, out += 8) {
                const int32_t bx = tx + (k & 1), by = ty + (k >> 1);
                if (bx >= nb || by >= nb)
                    continue;
                const uint8_t *b = blocks + (size_t(by) * nb + bx) * 8;
                // The bytes within each colour are swapped, but the two colours keep their places:
                // which of them is larger decides whether the block has a transparent index.
                out[0] = b[1];
                out[1] = b[0];
                out[2] = b[3];
                out[3] = b[2];
                for (int32_t r = 0; r < 4; r++)
                    out[4 + r] = reverseindices(b[4 + r]);
            }
}

// Ties together what one texture kind needs: the picture to ask the engine for and the hardware
// format it is converted into.
struct kindinfo {
    int32_t kind;       // texture record kind
    int32_t enginekind; // the engine texture kind fetched
    GXTexFmt format;
};

// Any kind not listed is handled as 10, matching the default branches of picturebytes and
// converttexture.
kindinfo kindof(int32_t kind)
{
    switch (kind) {
    case 9:
        return {9, ZO_MATERIAL3D_KIND32, GX_TF_RGBA8};
    case 1:
        return {1, ZO_MATERIAL3D_KINDZOTC, GX_TF_CMPR};
    case 11:
        return {11, ZO_MATERIAL3D_KIND4444SWAP, GX_TF_RGB5A3};
    default:
        return {10, ZO_MATERIAL3D_KIND565SWAP, GX_TF_RGB565};
    }
}

// Bytes the engine picture must hold for the kind at that side.
int64_t picturebytes(int32_t kind, int32_t size)
{
    // Counts the picture without tile padding, in 64 bits so that a large side cannot overflow. At
    // side 6, kind 9 needs 144 bytes and kind 1 needs 2 * 2 * 8 = 32.
    const int64_t n = int64_t(size) * size;
    switch (kind) {
    case 9:
        return n * 4;
    case 1:
        return int64_t((size + 3) / 4) * ((size + 3) / 4) * 8;
    default:
        return n * 2;
    }
}

// The converted engine picture written into the record's new texture data; false
// (nothing kept) when the picture does not hold what its kind needs.
bool converttexture(zo_tlowdrivertexture *record, zo_tbitmap *picture, const kindinfo &k,
                    int32_t size)
{
    const int64_t need = picturebytes(k.kind, size);
    if (!picture || !picture->picture || zo_bitmap_getcrunch(picture) != 0 || picture->size < need)
        return false;
    // This can exceed the picture's own size because tiles are whole: at side 6 a 16-bit picture
    // has 72 bytes, its texture 4 tiles of 32, or 128.
    const uint32_t bytes = GXGetTexBufferSize(uint16_t(size), uint16_t(size), k.format, 0, 0);
    // The hardware takes texture data on 32-byte boundaries only.
    uint8_t *data =
        static_cast<uint8_t *>(zo_lowmem_allocaligndebug(int32_t(bytes), 32, __FILE__, __LINE__));
    if (!data)
        return false;
    // the padding of tiles past a side that is not a whole number of tiles
    if (size % 8)
        memset(data, 0, bytes);
    const uint8_t *p = picture->picture;
    switch (k.kind) {
    case 9:
        tilesrgba8(data, p, size);
        break;
    case 1:
        tilescmpr(data, p, size);
        break;
    case 11:
        // the texture cache keeps these pixels high byte first
        tiles16(data, size, [&](int32_t x, int32_t y) {
            const uint8_t *q = p + (size_t(y) * size + x) * 2;
            return torgb5a3(uint32_t(q[0]) << 8 | q[1]);
        });
        break;
    default:
        // These pixels already have the hardware's byte order, so whole rows of a tile can be
        // copied; other sides need the padded path below.
        if (size % 4 == 0) {
            tilescopy16(data, p, size);
            break;
        }
        tiles16(data, size, [&](int32_t x, int32_t y) {
            const uint8_t *q = p + (size_t(y) * size + x) * 2;
            return uint32_t(q[0]) << 8 | q[1];
        });
        break;
    }
    // The graphics chip reads main memory, not the processor's cache, so the flush has to follow
    // the last write to the texture.
    DCFlushRange(data, bytes);
    GXInitTexObj(&record->object, data, uint16_t(size), uint16_t(size), k.format, GX_REPEAT,
                 GX_REPEAT, GX_FALSE);
    // Set only once everything has succeeded. A failed conversion leaves size 0 and data null,
    // which render3dshader, dynamicrecord and freetable each take as having no texture.
    record->data = data;
    record->size = size;
    return true;
}

// Count must be the number of records the table was allocated with: fewer would leak texture data,
// more would read past its end.
void freetable(zo_tlowdrivertexture *table, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (table[i].data)
            zo_lowmem_deallocaligndebug(table[i].data, __FILE__, __LINE__);
    zo_mem_deallocdebug(table, __FILE__, __LINE__);
}

} // namespace

void zo_lowdriver_render3dcameramatrix()
{
    // the engine's camera space has y down and z forward; the library looks down -z
    static const Mtx camera = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    // Turns half a circle around x: the point (1, 2, 3) becomes (1, -2, -3). The normals take the
    // same matrix, as it neither scales nor skews.
    GXLoadPosMtxImm(camera, GX_PNMTX0);
    GXLoadNrmMtxImm(camera, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

// ---- the pass ----

int32_t zo_lowdriver::render3dstart()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    // Other drawing may have changed the pipeline since the last pass, so the remembered mode and
    // material can no longer be relied on.
    forgetcache(g);

    const int32_t width = zo_screen_getsizex(), height = zo_screen_getsizey();
    Mtx44 projection;
    C_MTXPerspective(projection, zo_eng3d_angtodeg(zo_eng3d_getfov()),
                     float(width) / float(height > 0 ? height : 1), 16.0f, ptr_teng3d->ffar);
    GXSetProjection(projection, GX_PERSPECTIVE);

    const int32_t xmin = zo_eng3d_getclippingxmin(), xmax = zo_eng3d_getclippingxmax();
    const int32_t ymin = zo_eng3d_getclippingymin(), ymax = zo_eng3d_getclippingymax();
    // The clipping bounds are inclusive, hence the + 1: 0 to 639 is a width of 640.
    const float vw = float(xmax - xmin + 1), vh = float(ymax - ymin + 1);
    if (g.rendermodeobj.fieldrendering)
        GXSetViewportJitter(float(xmin), float(ymin), vw, vh, 0.0f, 1.0f, VIGetNextField());
    else
        GXSetViewport(float(xmin), float(ymin), vw, vh, 0.0f, 1.0f);

    // Scissor lines are counted in the embedded frame buffer, whose height may differ from the
    // screen's. With a screen height of 480 and 456 buffer lines, a ymin of 100 becomes 100 * 456
    // / 480 = 95.
    const int32_t efbheight = g.rendermodeobj.efbheight;
    if (xmin == 0 && ymin == 0 && xmax + 1 == width && ymax + 1 == height) {
        GXSetScissor(0, 0, g.rendermodeobj.fbwidth, uint32_t(efbheight));
    } else {
        const int32_t h = height > 0 ? height : 1;
        GXSetScissor(uint32_t(xmin), uint32_t(int64_t(ymin) * efbheight / h),
                     uint32_t(xmax - xmin + 1), uint32_t(int64_t(ymax - ymin + 1) * efbheight / h));
    }

    GXSetZScaleOffset(1.0f, 0.0f);
    zo_lowdriver_render3dcameramatrix();

    // Vertex and texture memory may have been rewritten since the last pass; without this the chip
    // could draw from old cached data.
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetCullMode(GX_CULL_NONE);
    zo_lowdriver_render3ddirectformat();
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetNumChans(1);
    // Lighting is off and the colour comes straight from the vertex, as sendvertex sends it.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, 0, 0);
    return 0;
}

// Position, colour and texture coordinate all travel in the vertex stream. sendvertex must send
// these three, in this order and these formats, even in untextured modes, or the stream goes out
// of step.
void zo_lowdriver_render3ddirectformat()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

int32_t zo_lowdriver_render3dstart()
{
    return zo_lowdriver::render3dstart();
}

int32_t zo_lowdriver_render3dstop()
{
    // The last mode may have been a blended or binary one, which leaves depth writing off or the
    // compare late; later drawing gets the usual state back.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    return 1;
}

int32_t zo_lowdriver::render3dshader(void *material, int32_t alpha, int32_t mode)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    // Not sent to the hardware here: sendvertex puts it into each vertex colour, so a change takes
    // effect even when mode and material stay the same.
    g.alpha = alpha;
    const bool wire = wireframe();
    if (wire)
        mode = 1;
    if (mode != g.rendermode) {
        // Mode 0 is remembered without touching the pipeline, and the face functions then draw
        // nothing. A number outside the table changes nothing, so the previous mode stays.
        if (mode == 0) {
            g.rendermode = 0;
        } else if (mode > 0 && mode < ZO_LOWDRIVER_NBRENDERMODE) {
            applymode(MODES[mode]);
            g.rendermode = mode;
        }
    }
    // The address stands for the material, so anything that changes or frees a texture must reset
    // g.material. A material without a texture is remembered too, and the texture loaded before it
    // stays in place.
    if (!wire && reinterpret_cast<intptr_t>(material) != g.material) {
        zo_tlowdrivertexture *record = recordof(material);
        if (record && record->size > 0)
            GXLoadTexObj(&record->object, GX_TEXMAP0);
        g.material = reinterpret_cast<intptr_t>(material);
    }
    return 0;
}

int32_t zo_lowdriver_render3dshader(void *material, int32_t alpha, int32_t blend, int32_t)
{
    // The third argument is used as the render mode number, and the fourth is ignored.
    return zo_lowdriver::render3dshader(material, alpha, blend);
}

// ---- immediate faces ----

int32_t zo_lowdriver_render3dbegin(int32_t count)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.rendermode == 1) {
        g.vertexcount = 0;
        // One more than the face has, as zo_lowdriver_render3dend repeats the first vertex to
        // close the outline: a triangle sends 4. The number announced must match the vertices that
        // follow.
        GXBegin(GX_LINESTRIP, GX_VTXFMT0, uint16_t(count + 1));
    } else if (g.rendermode > 1) {
        GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, uint16_t(count));
    }
    return 0;
}

static void sendvertex(float x, float y, float z, float r, float g, float b, float u, float v)
{
    GXPosition3f32(x, y, z);
    // Colours are expected within 0 to 255; the cast keeps the low eight bits, so 256 would become
    // 0.
    GXColor4u8(uint8_t(int32_t(r)), uint8_t(int32_t(g)), uint8_t(int32_t(b)),
               uint8_t(ptr_tlowdriverglobal.alpha));
    GXTexCoord2f32(u, v);
}

int32_t zo_lowdriver_render3dvertex(float x, float y, float z, float red, float green, float blue,
                                    float u, float v)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    // No primitive was opened for these modes, so no vertex may be sent.
    if (g.rendermode <= 0)
        return 0;
    if (g.rendermode == 1) {
        if (g.vertexcount == 0) {
            // Kept for the closing vertex; the texture coordinates are left out because the wire
            // mode has no texture.
            const float first[6] = {x, y, z, red, green, blue};
            memcpy(g.firstvertex, first, sizeof first);
        }
        g.vertexcount++;
    }
    // Texture coordinates arrive in 256ths of the texture, whatever its real size: 128 becomes 0.5
    // and 256 one full repeat.
    sendvertex(x, y, z, red, green, blue, u / 256.0f, v / 256.0f);
    return 0;
}

int32_t zo_lowdriver_render3dend()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.rendermode <= 0)
        return 0;
    if (g.rendermode == 1 && g.vertexcount > 0) {
        const float *f = g.firstvertex;
        sendvertex(f[0], f[1], f[2], f[3], f[4], f[5], 0.0f, 0.0f);
    }
    GXEnd();
    return 0;
}

// ---- textures ----

int32_t zo_lowdriver::render3dloadmaterial(int32_t count, void *materials)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    zo_lowdriverprimaryheap heap(g.mem2heap);
    forgetcache(g);
    if (wireframe() || count <= 0 || !materials)
        return 0;
    const bool keyboard = zo_keyboard_isinstalled() != 0;
    if (!keyboard)
        zo_keyboard_install();

    const int32_t option = zo_field_getnamedkeyint(zo_sys_getfield(), "render_texturelimit", -1);
    const int32_t limit = option < TEXTURELIMIT ? option : TEXTURELIMIT;
    zo_tmaterial3d *list = static_cast<zo_tmaterial3d *>(materials);
    // the setter keeps a handle when handed null: cleared in the record itself
    for (int32_t i = 0; i < count; i++)
        list[i].handle3d = nullptr;
    // One zeroed table serves the whole list, so a record that is never filled reads as having no
    // texture.
    auto *table = static_cast<zo_tlowdrivertexture *>(
        zo_mem_clearallocdebug(int32_t(sizeof(zo_tlowdrivertexture)) * count, __FILE__, __LINE__));

    int32_t shown = 0;
    for (int32_t j = 0; table && limit > 1 && j < count; j++) {
        // Calls at most once per material, and never more than NBPROGRESS times: 100 materials
        // call it at 0, 10, 20 and so on, 3 materials three times.
        if (int64_t(NBPROGRESS) * j / count >= shown && shown < NBPROGRESS) {
            zo_sys_launchprogressbar("Uploading textures...");
            shown++;
        }
        zo_tmaterial3d *material = &list[j];
        zo_tlowdrivertexture *record = &table[j];
        int32_t alpha = 0, size = 0;
        zo_material3d_getcachedtextureinfo(material, &alpha, &size);
        const int32_t compress = zo_material3d_getcompression(material);
        // With alpha, a compressed or dynamic material takes 16-bit kind 11 and others 32-bit kind
        // 9; without alpha it is kind 1 or 10. Dynamic textures with alpha avoid kind 9 because
        // dynamicrecord accepts only the 16-bit kinds.
        const int32_t kind =
            alpha ? (compress || zo_material3d_isdynamic(material) ? 11 : 9) : (compress ? 1 : 10);
        const kindinfo k = kindof(kind);
        record->kind = kind;
        if (size > limit)
            size = limit;
        if (size > 0) {
            // a picture the memory cache holds is tiled where it lies, not copied first
            zo_tbitmap *kept = zo_material3d_peekcachedtexture(material, k.enginekind, size);
            zo_tbitmap *picture =
                kept ? kept : zo_material3d_getcachedtexture(material, k.enginekind, size);
            // A failure is printed and the loop goes on; this material keeps an empty record and
            // the others still load.
            if (!converttexture(record, picture, k, size)) {
                char line[640];
                snprintf(line, sizeof line,
                         "zo_lowdriver_render3dloadmaterial() error: [%s] texture not converted",
                         material->bitmap ? material->bitmap->name : "");
                zo_driver_printconsol(line);
            }
            // A kept picture still belongs to the memory cache, so only one fetched for this call
            // is freed.
            if (picture && !kept)
                zo_bitmap_free(picture);
        }
        if ((zo_eng3d_getflag() & SHRINKPICTURES) && material->bitmap)
            zo_bitmap_setsize(material->bitmap, 8, 8);
    }
    // with no texture at all every material still has its (empty) record
    for (int32_t j = 0; table && j < count; j++)
        zo_material3d_sethandle3d(&list[j], &table[j]);
    g.nbmaterial = count;
    g.materials = materials;
    // Remembered so that unloading can tell whether the table it frees is the latest one.
    g.textures = table;
    if (!keyboard)
        zo_keyboard_uninstall();
    return 0;
}

int32_t zo_lowdriver_render3dloadmaterial(int32_t count, void *materials)
{
    return zo_lowdriver::render3dloadmaterial(count, materials);
}

int32_t zo_lowdriver_render3dunloadmaterial(int32_t count, void *materials)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    // The list and count must be those given at loading: the first handle is taken as the start of
    // the table, and count records are freed from there.
    if (wireframe() || count <= 0 || !materials)
        return 0;
    // the table these materials were uploaded with: another scene's upload may have
    // come since, and its table stays
    zo_tmaterial3d *list = static_cast<zo_tmaterial3d *>(materials);
    auto *table = static_cast<zo_tlowdrivertexture *>(zo_material3d_gethandle3d(&list[0]));
    if (!table)
        return 0;
    freetable(table, count);
    // The handles pointed into the freed table. Once cleared, a second unload of the same list
    // stops at the null test above.
    for (int32_t i = 0; i < count; i++)
        list[i].handle3d = nullptr;
    if (table == g.textures) {
        g.textures = nullptr;
        g.nbmaterial = 0;
        g.materials = nullptr;
    }
    // The freed addresses may be used again by a later load, and a remembered material would then
    // wrongly pass for one already sent.
    forgetcache(g);
    return 0;
}

int32_t zo_lowdriver_render3dgettexturesize(void *material)
{
    zo_tlowdrivertexture *record = recordof(material);
    if (!record || !zo_material3d_isdynamic(static_cast<zo_tmaterial3d *>(material)))
        return 0;
    return record->size;
}

// ---- capture and dynamic textures ----

int32_t zo_lowdriver::render3dscreencapture(void *buffer, int32_t width, int32_t height)
{
    if (!buffer || width <= 0 || height <= 0)
        return 0;
    // The pixels are read straight from the frame buffer, so all drawing queued so far must have
    // finished.
    GXDrawDone();
    // Steps in 16.16 fixed point: from a screen width of 640 to a buffer of 320 the step is
    // 131072, and column 5 reads screen column 10.
    const int64_t stepx = int64_t(zo_screen_getsizex()) * 65536 / width;
    const int64_t stepy = int64_t(zo_screen_getsizey()) * 65536 / height;
    uint8_t *out = static_cast<uint8_t *>(buffer);
    for (int32_t y = 0; y < height; y++) {
        const uint16_t sy = uint16_t((y * stepy) >> 16);
        for (int32_t x = 0; x < width; x++, out += 2) {
            uint32_t argb = 0;
            GXPeekARGB(uint16_t((x * stepx) >> 16), sy, &argb);
            // Each channel keeps its top bits, 5, 6 and 5: red 0xFF, green 0x80 and blue 0x40 give
            // 0xFC08, stored low byte first as 08 FC. render3dupdatematerial reads its pixels in
            // that same byte order.
            const uint32_t v =
                (argb >> 19 & 0x1F) << 11 | (argb >> 10 & 0x3F) << 5 | (argb >> 3 & 0x1F);
            out[0] = uint8_t(v);
            out[1] = uint8_t(v >> 8);
        }
    }
    return 0;
}

int32_t zo_lowdriver_render3dscreencapture(void *buffer, int32_t width, int32_t height)
{
    return zo_lowdriver::render3dscreencapture(buffer, width, height);
}

// The record of a dynamic material whose texture is 16-bit (kinds 10 and 11), or null.
static zo_tlowdrivertexture *dynamicrecord(void *material)
{
    zo_tlowdrivertexture *record = recordof(material);
    // A record that is not null implies a material that is not null, so this test has to come
    // before the call that uses the material.
    if (!record || !record->data || record->size <= 0 ||
        !zo_material3d_isdynamic(static_cast<zo_tmaterial3d *>(material)) ||
        (record->kind != 10 && record->kind != 11))
        return nullptr;
    return record;
}

int32_t zo_lowdriver::render3dupdatematerial(void *material, const void *pixels, int32_t width,
                                             int32_t height)
{
    zo_tlowdrivertexture *record = dynamicrecord(material);
    if (!record || !pixels || width <= 0 || height <= 0)
        return 0;
    const int32_t size = record->size;
    // Stretches or shrinks the source to the texture's side by nearest pixel: a source 64 wide on
    // a side of 128 has step 32768, so texel 5 reads pixel 2. The step is rounded down, which
    // keeps the last texel inside the source.
    const int64_t stepx = int64_t(width) * 65536 / size, stepy = int64_t(height) * 65536 / size;
    const uint8_t *p = static_cast<const uint8_t *>(pixels);
    const bool alpha = record->kind == 11;
    tiles16(static_cast<uint8_t *>(record->data), size, [&](int32_t x, int32_t y) {
        const uint8_t *q =
            p + ((size_t((y * stepy) >> 16) * width + size_t((x * stepx) >> 16)) * 2);
        // Low byte first, unlike the cached pictures that converttexture reads. For kind 11 the
        // source is ARGB4444, for kind 10 it already has the texture's layout.
        const uint32_t v = uint32_t(q[0]) | uint32_t(q[1]) << 8;
        return alpha ? torgb5a3(v) : v;
    });
    DCFlushRange(record->data, uint32_t(size) * uint32_t(size) * 2);
    // Otherwise the next render3dshader call with this material would skip loading its texture
    // object.
    ptr_tlowdriverglobal.material = -1;
    return 1;
}

int32_t zo_lowdriver_render3dupdatematerial(void *material, void *pixels, int32_t width,
                                            int32_t height)
{
    return zo_lowdriver::render3dupdatematerial(material, pixels, width, height);
}

int32_t zo_lowdriver_render3dscreentomaterial(void *material)
{
    zo_tlowdrivertexture *record = dynamicrecord(material);
    if (!record)
        return 0;
    const uint16_t size = uint16_t(record->size);
    GXDrawDone();
    GXSetTexCopySrc(0, 0, uint16_t(zo_screen_getsizex()), uint16_t(zo_screen_getsizey()));
    GXSetTexCopyDst(size, size, GX_TF_RGB565, GX_FALSE);
    // The copy does not clear the frame buffer, so drawing can go on over the same picture.
    GXCopyTex(record->data, GX_FALSE);
    // The copy is RGB565 even where the record was loaded as RGB5A3, so the object must be set up
    // again. Both formats take two bytes per texel, so the existing buffer fits.
    GXInitTexObj(&record->object, record->data, size, size, GX_TF_RGB565, GX_REPEAT, GX_REPEAT,
                 GX_FALSE);
    // Keeps faces drawn after this from sampling the texture before the copy has been written.
    GXPixModeSync();
    return 1;
}
