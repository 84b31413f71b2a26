// Graphics library of the console stand-in: the embedded frame (colour and depth),
// its direct pixel access, the display copy into an external frame buffer, and a
// software pipeline for the subset of drawing the low driver uses: matrices, vertex
// formats, primitives, display lists, one texture map, one TEV stage, depth, alpha
// test and blending.
#pragma once

#include <cstdint>

#include "platform/sdk/mtx.h"
#include "platform/sdk/vi.h"

struct GXColor {
    uint8_t r, g, b, a;
};

// The embedded frame's largest size.
enum { GX_MAX_EFB_WIDTH = 640, GX_MAX_EFB_HEIGHT = 528 };

enum { GX_FALSE = 0, GX_TRUE = 1, GX_DISABLE = 0, GX_ENABLE = 1 };
enum GXCompare {
    GX_NEVER,
    GX_LESS,
    GX_EQUAL,
    GX_LEQUAL,
    GX_GREATER,
    GX_NEQUAL,
    GX_GEQUAL,
    GX_ALWAYS
};
enum GXPixelFmt { GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16 };
enum GXZFmt16 { GX_ZC_LINEAR, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR };
enum GXGamma { GX_GM_1_0, GX_GM_1_7, GX_GM_2_2 };

// Starts the graphics library on a command FIFO (32-byte aligned); answers it.
void *GXInit(void *fifo, uint32_t size);
void GXAdjustForOverscan(const GXRenderModeObj *in, GXRenderModeObj *out, uint16_t horizontal,
                         uint16_t vertical);
void GXSetViewport(float left, float top, float width, float height, float nearz, float farz);
void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight);
// Answers the number of external lines the copy writes.
uint32_t GXSetDispCopyYScale(float scale);
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetDispCopyDst(uint16_t width, uint16_t height);
void GXSetCopyFilter(uint8_t aa, const uint8_t samplepattern[12][2], uint8_t vfilter,
                     const uint8_t vfilterweights[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetPixelFmt(GXPixelFmt pixel, GXZFmt16 depth);
void GXSetZMode(uint8_t test, GXCompare function, uint8_t update);
void GXSetZCompLoc(uint8_t beforetexture);
void GXSetColorUpdate(uint8_t update);
void GXSetAlphaUpdate(uint8_t update);
void GXSetCopyClear(GXColor colour, uint32_t depth);
// Copies the embedded frame's copy source into an external frame buffer as
// RGB565; with clear, the embedded frame then takes the copy-clear colour and depth.
void GXCopyDisp(void *destination, uint8_t clear);
void GXInvalidateVtxCache();
void GXInvalidateTexAll();
void GXFlush();
void GXDrawDone();
// Direct access to one pixel of the embedded frame; outside it nothing happens
// (a peek answers 0).
void GXPokeARGB(uint16_t x, uint16_t y, uint32_t argb);
// Stand-in only: n pixels of one row from (x, y) rightwards, the pixels n GXPokeARGB
// calls would write (those outside the frame are dropped), in one copy.
void sdk_gx_pokeargbrow(uint16_t x, uint16_t y, const uint32_t *argb, uint32_t n);
// Stand-in only: the same from n RGB565 words (low byte first), each written as the
// opaque ARGB word with its channels shifted into place and their low bits 0.
void sdk_gx_pokergb565row(uint16_t x, uint16_t y, const uint8_t *rgb565, uint32_t n);
void GXPeekARGB(uint16_t x, uint16_t y, uint32_t *argb);
void GXPokeZ(uint16_t x, uint16_t y, uint32_t z);
void GXPeekZ(uint16_t x, uint16_t y, uint32_t *z);

// Viewport (pixels of the embedded frame, depth range 0..1) and scissor; drawing is
// clipped to both. The jitter form shifts the viewport half a line up for field 0.
void GXSetViewportJitter(float left, float top, float width, float height, float nearz, float farz,
                         uint32_t field);
// Depth after the viewport: depth x scale + offset, clamped to 0..1.
void GXSetZScaleOffset(float scale, float offset);

// Matrices: position and normal matrices live in slots 0, 3, 6 ... 27.
enum { GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9 };
enum GXProjectionType { GX_PERSPECTIVE, GX_ORTHOGRAPHIC };
void GXLoadPosMtxImm(const Mtx m, uint32_t id);
void GXLoadNrmMtxImm(const Mtx m, uint32_t id);
void GXSetCurrentMtx(uint32_t id);
void GXSetProjection(const Mtx44 m, GXProjectionType type);

// Vertex description and formats.
enum GXAttr { GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0, GX_VA_MAX_ATTR };
enum GXAttrType { GX_NONE, GX_DIRECT, GX_INDEX8, GX_INDEX16 };
enum GXVtxFmt {
    GX_VTXFMT0,
    GX_VTXFMT1,
    GX_VTXFMT2,
    GX_VTXFMT3,
    GX_VTXFMT4,
    GX_VTXFMT5,
    GX_VTXFMT6,
    GX_VTXFMT7,
    GX_MAX_VTXFMT
};
enum GXCompCnt { GX_POS_XY = 0, GX_POS_XYZ = 1, GX_CLR_RGBA = 1, GX_TEX_ST = 1 };
enum GXCompType { GX_F32 = 4, GX_RGBA8 = 5 };
// Primitive kinds; in a display list the command byte is kind | format.
enum GXPrimitive {
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_LINESTRIP = 0xB0
};
void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
// Positions take 2 (x, y; z = 0) or 3 f32 components; colours RGBA8; texture
// coordinates 2 f32. Other component types are refused with a report.
void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type,
                     uint8_t fraction);
// Indexed attributes read their values (host floats, colour bytes) at base + index x
// stride.
void GXSetArray(GXAttr attr, const void *base, uint8_t stride);
// A primitive of exactly n vertices; the n-th complete vertex draws it. Vertices
// past n are ignored; a primitive ended short draws nothing (and is reported).
void GXBegin(GXPrimitive kind, GXVtxFmt format, uint16_t n);
void GXEnd();
void GXPosition3f32(float x, float y, float z);
void GXPosition2f32(float x, float y);
void GXPosition1x16(uint16_t index);
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void GXColor1x16(uint16_t index);
void GXTexCoord2f32(float s, float t);
void GXTexCoord1x16(uint16_t index);

// Display lists: primitives between begin and end are recorded, big-endian, into
// the buffer instead of drawn. The end answers the bytes written, padded to a
// multiple of 32, or 0 when the list did not fit (nothing is written past the
// buffer's size). A list holds no addresses and replays from wherever it lies.
void GXBeginDisplayList(void *buffer, uint32_t size);
uint32_t GXEndDisplayList();
void GXCallDisplayList(const void *list, uint32_t nbytes);

// Rasterisation state.
enum GXCullMode { GX_CULL_NONE, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL };
enum GXClipMode { GX_CLIP_ENABLE, GX_CLIP_DISABLE };
// Front faces are the ones wound clockwise on the screen (y down).
void GXSetCullMode(GXCullMode mode);
// Kept for the trace; primitives are always clipped to the near and far planes, so
// nothing behind the eye is drawn whatever the mode.
void GXSetClipMode(GXClipMode mode);

// Pixel pipeline.
enum GXBlendMode { GX_BM_NONE, GX_BM_BLEND, GX_BM_LOGIC, GX_BM_SUBTRACT };
enum GXBlendFactor {
    GX_BL_ZERO,
    GX_BL_ONE,
    GX_BL_SRCCLR,
    GX_BL_INVSRCCLR,
    GX_BL_SRCALPHA,
    GX_BL_INVSRCALPHA,
    GX_BL_DSTALPHA,
    GX_BL_INVDSTALPHA,
    GX_BL_DSTCLR,
    GX_BL_INVDSTCLR
};
enum GXLogicOp { GX_LO_CLEAR = 0, GX_LO_SET = 15 };
enum GXAlphaOp { GX_AOP_AND, GX_AOP_OR, GX_AOP_XOR, GX_AOP_XNOR };
// Blends: source alpha / inverse source alpha gives D + (alpha x (S - D)) >> 8;
// one / one gives S + D; destination colour / source colour gives (D x S) >> 7;
// subtract gives D - S; every result clamped to 0..255. The logic operation is
// accepted and ignored. The frame keeps no destination alpha (it reads as 255).
void GXSetBlendMode(GXBlendMode type, GXBlendFactor source, GXBlendFactor destination,
                    GXLogicOp op);
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1);

// Colour channel, texture coordinates and the TEV stage.
enum GXChannelID { GX_COLOR0A0 = 4 };
enum GXColorSrc { GX_SRC_REG, GX_SRC_VTX };
enum GXTexCoordID { GX_TEXCOORD0, GX_TEXCOORD_NULL = 0xFF };
enum GXTexMapID { GX_TEXMAP0, GX_TEXMAP_NULL = 0xFF };
enum GXTexGenType { GX_TG_MTX2x4 = 1 };
enum GXTexGenSrc { GX_TG_TEX0 = 4 };
enum { GX_IDENTITY = 60 };
enum GXTevStageID { GX_TEVSTAGE0 };
// Pass the rasterised colour, multiply it by the texel ((T x (C + 1)) >> 8 per
// channel), or take the texel alone.
enum GXTevMode { GX_MODULATE = 0, GX_REPLACE = 3, GX_PASSCLR = 4 };
void GXSetNumChans(uint8_t n);
void GXSetChanCtrl(GXChannelID channel, uint8_t lighting, GXColorSrc ambient, GXColorSrc material,
                   uint32_t lights, uint32_t diffuse, uint32_t attenuation);
void GXSetNumTexGens(uint8_t n);
void GXSetTexCoordGen(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, uint32_t matrix);
void GXSetNumTevStages(uint8_t n);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);

// Textures: tiled, big-endian texel layouts (RGB565 and RGB5A3 in 4 x 4 tiles of
// 16-bit texels; RGBA8 in 4 x 4 tiles of 32 bytes of A, R pairs then 32 bytes of
// G, B pairs; CMPR in 8 x 8 tiles of four 4 x 4 colour blocks), sampled nearest.
enum GXTexFmt { GX_TF_RGB565 = 4, GX_TF_RGB5A3 = 5, GX_TF_RGBA8 = 6, GX_TF_CMPR = 14 };
enum GXTexWrapMode { GX_CLAMP, GX_REPEAT, GX_MIRROR };
// The largest side of a texture; a larger one draws untextured (white texels).
enum { GX_MAX_TEXTURE_SIZE = 1024 };
struct GXTexObj {
    uint32_t opaque[8];
};
void GXInitTexObj(GXTexObj *object, void *data, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wraps, GXTexWrapMode wrapt, uint8_t mipmap);
void GXLoadTexObj(const GXTexObj *object, GXTexMapID map);
// Bytes of a texture of that size and format (its tiles whole).
uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap,
                            uint8_t maxlod);
// Copy of a rectangle of the embedded frame into an RGB565 texture, nearest
// sampling, no filter; with clear the frame then takes the copy-clear values.
void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, uint8_t mipmap);
void GXCopyTex(void *destination, uint8_t clear);
// Waits for the pixel pipeline (a sync point: texture data is read again after it).
void GXPixModeSync();

// Stand-in only: the pipeline state as the last calls set it, the count of
// state-changing calls and the name of the last one, so a test can see what a
// sequence set or that it changed nothing; cleared by sdk_gx_reset.
struct sdk_gxpipeline {
    float viewport[6]; // left, top, width, height, near, far
    uint32_t scissor[4];
    float zscale, zoffset;
    uint8_t ztest, zupdate, zbefore, colourupdate, alphaupdate;
    GXCompare zfunction;
    uint32_t currentmtx;
    GXProjectionType projectiontype;
    GXCullMode cull;
    GXClipMode clip;
    GXBlendMode blend;
    GXBlendFactor blendsource, blenddestination;
    GXCompare alphacomp[2];
    uint8_t alpharef[2];
    GXAlphaOp alphaop;
    GXTevMode tevmode;
    uint8_t numchans, numtexgens, numtevstages;
    const void *texture; // texel data of the object loaded as map 0, null: none
};
struct sdk_gxtrace {
    uint32_t calls;
    const char *last;
    const sdk_gxpipeline *state;
};
const sdk_gxtrace *sdk_gx_trace();
// Stand-in only, for tests and benchmarks: draws in pixel coordinates of the whole
// embedded frame (y down; z 0 near, -1 far) with matrix slot 0, vertex format 0
// (position, colour and texture coordinate sent directly), depth less-or-equal
// with update, the colour passed unchanged, no blend, alpha test or culling.
void sdk_gx_pixelspace();
// Decodes a texture of a GX_TF_* format into width x height ARGB words.
void sdk_gx_decodetexture(const void *data, uint32_t width, uint32_t height, uint32_t format,
                          uint32_t *argb);
// 1 when texel decoding uses the processor's 256-bit vectors, 0 when it keeps to the
// portable code (no such vectors, or sdk_gx_setportabledecode(1): tests check both
// give the same texels).
int32_t sdk_gx_widedecode();
void sdk_gx_setportabledecode(int32_t on);
// Textures decoded by drawing since the pipeline's reset: a texture is decoded again
// only when its bytes changed (seen at the first draw after a sync point, such as
// GXInvalidateTexAll, or a DCFlushRange/DCStoreRange).
uint32_t sdk_gx_texturedecodes();
