// The graphics stand-in's one state record, shared by its files: the embedded
// frame, the copy settings, the transform, vertex and pixel-pipeline state, the
// primitive being assembled and the display list being recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdk/gx.h"

// A vertex as the pipeline takes it from the stream.
struct gxvertex {
    float pos[3];
    uint8_t colour[4];
    float tex[2];
};

// A vertex format: position components (2 or 3); colours RGBA8 and texture
// coordinates 2 x f32 in every format.
struct gxformat {
    uint8_t poscount;
};

// The pipeline's state proper lives in the part a test may read (sdk_gx_trace).
struct gxstate_t : sdk_gxpipeline {
    // The embedded frame. Rows are allocated untouched and a row whose flag is set
    // holds the pending clear value without it being written: a clear marks every
    // row, the first write into a row fills it. A colour row whose flag is 2 holds the
    // RGB565 words last poked into it whole (its row of colour565), expanded at the
    // first write or read of the row's words; the display copy takes the words as
    // they are (expanding and narrowing again gives them back).
    uint32_t *colour; // ARGB, GX_MAX_EFB_WIDTH x GX_MAX_EFB_HEIGHT
    uint32_t *depth;
    uint8_t *colour565; // RGB565 words, low byte first, allocated at the first such poke
    uint8_t colourpending[GX_MAX_EFB_HEIGHT];
    uint8_t depthpending[GX_MAX_EFB_HEIGHT];
    uint32_t pendingargb, pendingz;

    uint16_t srcleft, srctop, srcwidth, srcheight;
    uint16_t dstwidth, dstheight;
    float yscale;
    GXColor clearcolour;
    uint32_t cleardepth;
    GXPixelFmt pixelformat;

    Mtx posmtx[10];
    Mtx nrmmtx[10];
    Mtx44 projection;

    // vertices
    GXAttrType desc[GX_VA_MAX_ATTR];
    gxformat formats[GX_MAX_VTXFMT];
    const uint8_t *arraybase[GX_VA_MAX_ATTR];
    uint8_t arraystride[GX_VA_MAX_ATTR];
    int32_t primkind; // GXPrimitive, 0 outside GXBegin/GXEnd
    uint32_t primformat;
    uint32_t primexpected;
    std::vector<gxvertex> primvertices;
    gxvertex current;

    // display list being recorded (null: none)
    uint8_t *listbuffer;
    uint32_t listsize, listused;
    bool listoverflow;

    // texture map 0; texelsvalid: its decoded texels were looked up since the last
    // load or sync (the decoded textures themselves live in gx_tex.cpp's cache)
    GXTexObj texmap;
    bool texloaded;
    std::vector<uint32_t> texels; // unused: kept empty
    bool texelsvalid;
    bool portabledecode; // texel decoding keeps to the portable vectors
    uint16_t texcopysrc[4];
    uint16_t texcopydst[2];
    GXTexFmt texcopyformat;

    sdk_gxtrace trace;
};

extern gxstate_t g_gx;

// Fills n words with one value (wide copies after the first few).
void gx_fillwords(uint32_t *out, size_t n, uint32_t value);
// Frame rows for writing (filled from the pending clear value on first use).
uint32_t *gx_colourrow(uint32_t y);
uint32_t *gx_depthrow(uint32_t y);
// The same, straight from the frame when it is there and the row is not pending (each
// file keeps its own copy: the wide files are compiled for other instructions).
static inline uint32_t *gx_framecolourrow(uint32_t y)
{
    return g_gx.colour && !g_gx.colourpending[y] ? g_gx.colour + size_t(y) * GX_MAX_EFB_WIDTH
                                                 : gx_colourrow(y);
}
static inline uint32_t *gx_framedepthrow(uint32_t y)
{
    return g_gx.depth && !g_gx.depthpending[y] ? g_gx.depth + size_t(y) * GX_MAX_EFB_WIDTH
                                               : gx_depthrow(y);
}
// One frame pixel for reading, whether its row is pending or not.
uint32_t gx_readargb(uint32_t x, uint32_t y);
// Marks the frame cleared to the copy-clear colour and depth.
void gx_clearframe();
// Counts a state-changing call.
void gx_traced(const char *name);
// The texture object's fields.
struct gxtexture {
    const uint8_t *data;
    uint16_t width, height;
    uint8_t format, wraps, wrapt, mipmap;
};
gxtexture gx_textureof(const GXTexObj &object);
// Resets the pipeline state to its defaults (called with the frame's defaults).
void gx_drawdefaults();
// Draws a primitive of the given vertices.
void gx_drawprimitive(int32_t kind, const gxvertex *v, uint32_t n);
// The decoded texels of map 0 (ARGB rows), looked up at the first use after a load or
// a sync point and decoded again only when the texture's bytes changed since they
// were last decoded; texels stays null without a texture.
struct gxtexels {
    const uint32_t *texels;
    uint32_t width, height;
    uint8_t wraps, wrapt;
};
void gx_texels(gxtexels *out);
// A sync point or a data-cache flush: the next draw compares the texture's bytes with
// those its texels were decoded from.
void gx_texturesync();
// Forgets every decoded texture (the pipeline's reset).
void gx_texturecacheclear();
