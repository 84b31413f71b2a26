// Graphics library of the stand-in: the embedded frame with its pixel access, the
// copy settings, the display copy and the pipeline's state-setting calls.
#include "platform/sdk/gx.h"
#include "platform/sdk/gx_state.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

gxstate_t g_gx;

namespace
{

// Kept outside g_gx, so GXInit leaves the switch alone; sdk_gx_reset turns it on again.
int32_t g_rasterize = 1;

const size_t framepixels = size_t(GX_MAX_EFB_WIDTH) * GX_MAX_EFB_HEIGHT;

// The coordinates are unsigned, so a negative value converted by a caller becomes large and fails
// the same test.
bool onframe(uint32_t x, uint32_t y)
{
    return x < GX_MAX_EFB_WIDTH && y < GX_MAX_EFB_HEIGHT;
}

// Every row takes these values without being written (see gxstate_t).
void pendall(uint32_t argb, uint32_t z)
{
    g_gx.pendingargb = argb;
    g_gx.pendingz = z;
    // Flag 1 means the row has the pending value. Overwriting all flags also drops rows held as
    // RGB565 words, whose contents no longer count after a clear.
    memset(g_gx.colourpending, 1, sizeof g_gx.colourpending);
    memset(g_gx.depthpending, 1, sizeof g_gx.depthpending);
}

// A colour row's flag while the row holds the RGB565 words of a whole-row poke (see
// gxstate_t).
enum : uint8_t { POKED565 = 2 };

// Declared ahead because rowof expands poked rows, while the definition needs the vector forms
// further down.
void fromrgb565(const uint8_t *in, uint32_t *out, uint32_t n);

// A frame row for writing; a pending row is filled with its value (or a poked row
// expanded from its RGB565 words) first unless the caller overwrites the whole row
// (fill false).
uint32_t *rowof(uint32_t **frame, uint8_t *pending, uint32_t value, uint32_t y, bool fill = true)
{
    // calloc leaves the pages untouched until a row is first written
    if (!*frame && !(*frame = static_cast<uint32_t *>(calloc(framepixels, sizeof(uint32_t)))))
        OSPanic(__FILE__, __LINE__, "GX: no memory for the embedded frame");
    uint32_t *row = *frame + size_t(y) * GX_MAX_EFB_WIDTH;
    // Flag 0 means the frame already holds the row's pixels. Otherwise they are produced here, and
    // the flag is cleared even when fill is false, so such a caller must write the complete row or
    // leave stale pixels visible.
    if (pending[y]) {
        if (fill && pending[y] == POKED565)
            fromrgb565(g_gx.colour565 + size_t(y) * GX_MAX_EFB_WIDTH * 2, row, GX_MAX_EFB_WIDTH);
        else if (fill)
            gx_fillwords(row, GX_MAX_EFB_WIDTH, value);
        pending[y] = 0;
    }
    return row;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 gives 0xF800 |
// 0x0400 | 0x0008 = 0xFC08.
uint32_t rgb565(uint32_t argb)
{
    return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
}

typedef uint32_t u32x8 __attribute__((vector_size(32)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GX_WIDE 1
// Lets single functions use AVX2 while the rest of the file is built for the ordinary target.
// Functions marked with it may be called only after haswide answers true, or a processor without
// AVX2 meets unknown instructions.
#define WIDE __attribute__((target("avx2")))
#endif

// The conversions between the frame's ARGB words and RGB565 words (low byte first) for
// whole rows, 8 pixels at a time where the host's words are stored that way; inlined
// into a plain and a 256-bit form, which give the same words.
inline void torgb565rows(const uint32_t *in, uint8_t *out, uint32_t n)
{
    uint32_t x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Handles full groups of 8 and leaves the rest to the plain loop: for 13 pixels, 8 here and 5
    // there. On a big-endian host the plain loop does all of them.
    for (; x + 8 <= n; x += 8) {
        u32x8 v;
        // memcpy instead of a vector load through a pointer, because a copy may start at any pixel
        // and the address need not be 32-byte aligned.
        memcpy(&v, in + x, sizeof v);
        u32x8 c = ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F);
        // Each lane is already below 0x10000 after the masks, so narrowing to 16 bits loses
        // nothing.
        u16x8 h = __builtin_convertvector(c, u16x8);
        memcpy(out + x * 2, &h, sizeof h);
    }
#endif
    for (; x < n; x++) {
        uint32_t v = rgb565(in[x]);
        out[x * 2] = uint8_t(v);
        out[x * 2 + 1] = uint8_t(v >> 8);
    }
}

// RGB565 to opaque ARGB: the channels shifted into place with their low bits 0.
inline void fromrgb565rows(const uint8_t *in, uint32_t *out, uint32_t n)
{
    // 0xFC08 becomes 0xFFF88040: red 0xF8, green 0x80, blue 0x40. The dropped low bits stay lost,
    // but converting the result back gives the same 16-bit word.
    uint32_t x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 8 <= n; x += 8) {
        u16x8 h;
        memcpy(&h, in + 2 * x, sizeof h);
        u32x8 v = __builtin_convertvector(h, u32x8);
        u32x8 c =
            0xFF000000u | ((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8);
        memcpy(out + x, &c, sizeof c);
    }
#endif
    for (; x < n; x++) {
        uint32_t v = uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
        uint32_t r = (v >> 8) & 0xF8, gr = (v >> 3) & 0xFC, b = (v << 3) & 0xF8;
        out[x] = 0xFF000000u | r << 16 | gr << 8 | b;
    }
}

#ifdef GX_WIDE
WIDE void torgb565wide(const uint32_t *in, uint8_t *out, uint32_t n)
{
    torgb565rows(in, out, n);
}

WIDE void fromrgb565wide(const uint8_t *in, uint32_t *out, uint32_t n)
{
    fromrgb565rows(in, out, n);
}

// The processor is asked once, on the first call, and the answer is kept.
bool haswide()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

void torgb565(const uint32_t *in, uint8_t *out, uint32_t n)
{
#ifdef GX_WIDE
    if (haswide())
        return torgb565wide(in, out, n);
#endif
    torgb565rows(in, out, n);
}

void fromrgb565(const uint8_t *in, uint32_t *out, uint32_t n)
{
#ifdef GX_WIDE
    if (haswide())
        return fromrgb565wide(in, out, n);
#endif
    fromrgb565rows(in, out, n);
}

// n copies of one RGB565 word, low byte first.
void fill565(uint8_t *out, uint32_t n, uint32_t v)
{
    // The first word is written unconditionally below, so an empty run must leave here.
    if (n == 0)
        return;
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    // doubling copies of what is written already
    size_t done = 2, total = size_t(n) * 2;
    // For 5 pixels the total is 10 bytes and done goes 2, 4, 8, 10. A chunk is never longer than
    // what is already written, so source and target do not overlap.
    while (done < total) {
        size_t chunk = std::min(done, total - done);
        memcpy(out + done, out, chunk);
        done += chunk;
    }
}

// Frees the frame buffers and marks all rows pending. Both belong together: a row flagged 0 is
// read straight from its buffer, which would now be null. The buffers return when a row is next
// written.
void defaults()
{
    free(g_gx.colour);
    free(g_gx.depth);
    free(g_gx.colour565);
    g_gx.colour = g_gx.depth = nullptr;
    g_gx.colour565 = nullptr;
    pendall(0xFF000000u, 0xFFFFFFu);
    g_gx.srcleft = g_gx.srctop = 0;
    g_gx.srcwidth = GX_MAX_EFB_WIDTH;
    g_gx.srcheight = GX_MAX_EFB_HEIGHT;
    g_gx.dstwidth = GX_MAX_EFB_WIDTH;
    g_gx.dstheight = GX_MAX_EFB_HEIGHT;
    g_gx.yscale = 1.0f;
    g_gx.clearcolour = GXColor{0, 0, 0, 0};
    g_gx.cleardepth = 0xFFFFFF;
    g_gx.ztest = g_gx.zupdate = g_gx.zbefore = 1;
    g_gx.colourupdate = g_gx.alphaupdate = 1;
    g_gx.zfunction = GX_LEQUAL;
    g_gx.pixelformat = GX_PF_RGB8_Z24;
    g_gx.portabledecode = false;
    gx_texturecacheclear();
    gx_drawdefaults();
}

} // namespace

// Straight stores of 8 words at a time: a frame row (640 words) is written, never read.
static inline void fillwordsrows(uint32_t *out, size_t n, uint32_t value)
{
    const u32x8 v = {value, value, value, value, value, value, value, value};
    size_t i = 0;
    // The vector is stored with memcpy, so out needs no alignment beyond that of its words; a
    // remainder below 8 words is stored singly.
    for (; i + 8 <= n; i += 8)
        memcpy(out + i, &v, sizeof v);
    for (; i < n; i++)
        out[i] = value;
}

#ifdef GX_WIDE
static WIDE void fillwordswide(uint32_t *out, size_t n, uint32_t value)
{
    fillwordsrows(out, n, value);
}
#endif

// Picks the 256-bit form when the processor has it; both forms store the same words.
void gx_fillwords(uint32_t *out, size_t n, uint32_t value)
{
#ifdef GX_WIDE
    if (haswide())
        return fillwordswide(out, n, value);
#endif
    fillwordsrows(out, n, value);
}

// Gives a row ready for reading and writing, so a pending row is filled or expanded first. y is
// not checked and must lie below GX_MAX_EFB_HEIGHT. The pointer holds until GXInit or sdk_gx_reset
// frees the frame.
uint32_t *gx_colourrow(uint32_t y)
{
    return rowof(&g_gx.colour, g_gx.colourpending, g_gx.pendingargb, y);
}

uint32_t *gx_depthrow(uint32_t y)
{
    return rowof(&g_gx.depth, g_gx.depthpending, g_gx.pendingz, y);
}

// Reads without filling a pending row, so looking at a freshly cleared frame allocates nothing.
// Positions off the frame read as 0.
uint32_t gx_readargb(uint32_t x, uint32_t y)
{
    if (!onframe(x, y))
        return 0;
    // Expands just this pixel from its 2 bytes and leaves the row in its RGB565 form, ready for a
    // direct display copy.
    if (g_gx.colourpending[y] == POKED565) {
        uint32_t argb;
        fromrgb565(g_gx.colour565 + (size_t(y) * GX_MAX_EFB_WIDTH + x) * 2, &argb, 1);
        return argb;
    }
    // The flag must be tested first: rowof allocates the frame before clearing a flag, so while
    // rows are pending the frame may still be null.
    return g_gx.colourpending[y] ? g_gx.pendingargb : g_gx.colour[size_t(y) * GX_MAX_EFB_WIDTH + x];
}

void gx_traced(const char *name)
{
    g_gx.trace.calls++;
    g_gx.trace.last = name;
}

void *GXInit(void *fifo, uint32_t)
{
    defaults();
    return fifo;
}

void GXAdjustForOverscan(const GXRenderModeObj *in, GXRenderModeObj *out, uint16_t horizontal,
                         uint16_t vertical)
{
    if (!in || !out)
        return;
    // Works on a copy, so in and out may be the same record.
    GXRenderModeObj m = *in;
    // Each margin is limited to a quarter of its dimension, so taking it off both sides leaves at
    // least half.
    uint16_t h = std::min<uint16_t>(horizontal, uint16_t(m.fbwidth / 4));
    uint16_t v = std::min<uint16_t>(vertical, uint16_t(m.efbheight / 4));
    if (h || v) {
        // Scales the vertical margin to the height of the copied picture: with v 16, efbheight 480
        // and xfbheight 528 it is 16 * 528 / 480 = 17, rounded down, so xfbheight becomes 494
        // while efbheight becomes 448.
        uint32_t xfbv = m.efbheight ? uint32_t(v) * m.xfbheight / m.efbheight : v;
        m.fbwidth = uint16_t(m.fbwidth - 2 * h);
        m.efbheight = uint16_t(m.efbheight - 2 * v);
        m.xfbheight = uint16_t(m.xfbheight - 2 * xfbv);
        m.vixorigin = uint16_t(m.vixorigin + h);
        m.viyorigin = uint16_t(m.viyorigin + v);
        m.viwidth = uint16_t(m.viwidth - 2 * h);
        m.viheight = uint16_t(m.viheight - 2 * v);
    }
    *out = m;
}

void GXSetViewport(float left, float top, float width, float height, float nearz, float farz)
{
    float v[6] = {left, top, width, height, nearz, farz};
    memcpy(g_gx.viewport, v, sizeof v);
    gx_traced("GXSetViewport");
}

void GXSetViewportJitter(float left, float top, float width, float height, float nearz, float farz,
                         uint32_t field)
{
    // Field 0 is drawn half a line higher than the other field; the viewport is otherwise the
    // same.
    GXSetViewport(left, field == 0 ? top - 0.5f : top, width, height, nearz, farz);
}

void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    g_gx.scissor[0] = left;
    g_gx.scissor[1] = top;
    g_gx.scissor[2] = width;
    g_gx.scissor[3] = height;
    gx_traced("GXSetScissor");
}

void GXSetZScaleOffset(float scale, float offset)
{
    g_gx.zscale = scale;
    g_gx.zoffset = offset;
    gx_traced("GXSetZScaleOffset");
}

float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight)
{
    // A zero frame height gives scale 1 instead of a division by zero.
    return efbheight ? float(xfbheight) / float(efbheight) : 1.0f;
}

// Answers the number of lines for the current source height, so GXSetDispCopySrc has to come
// first: 240 lines at scale 2 give 480. A scale that is not positive counts as 1.
uint32_t GXSetDispCopyYScale(float scale)
{
    g_gx.yscale = scale > 0.0f ? scale : 1.0f;
    return uint32_t(float(g_gx.srcheight) * g_gx.yscale);
}

void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    g_gx.srcleft = left;
    g_gx.srctop = top;
    g_gx.srcwidth = width;
    g_gx.srcheight = height;
}

void GXSetDispCopyDst(uint16_t width, uint16_t height)
{
    g_gx.dstwidth = width;
    g_gx.dstheight = height;
}

void GXSetCopyFilter(uint8_t, const uint8_t[12][2], uint8_t, const uint8_t[7]) {}
void GXSetDispCopyGamma(GXGamma) {}
void GXSetPixelFmt(GXPixelFmt pixel, GXZFmt16)
{
    g_gx.pixelformat = pixel;
}

void GXSetZMode(uint8_t test, GXCompare function, uint8_t update)
{
    g_gx.ztest = test;
    g_gx.zfunction = function;
    g_gx.zupdate = update;
    gx_traced("GXSetZMode");
}

void GXSetZCompLoc(uint8_t beforetexture)
{
    g_gx.zbefore = beforetexture;
    gx_traced("GXSetZCompLoc");
}

void GXSetColorUpdate(uint8_t update)
{
    g_gx.colourupdate = update;
    gx_traced("GXSetColorUpdate");
}

void GXSetAlphaUpdate(uint8_t update)
{
    g_gx.alphaupdate = update;
    gx_traced("GXSetAlphaUpdate");
}

// Only remembered until the next clear; the depth is cut to its low 24 bits, the range the depth
// frame holds.
void GXSetCopyClear(GXColor colour, uint32_t depth)
{
    g_gx.clearcolour = colour;
    g_gx.cleardepth = depth & 0xFFFFFF;
}

// Clearing marks every row pending instead of filling the frame.
void gx_clearframe()
{
    const GXColor &c = g_gx.clearcolour;
    pendall(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b, g_gx.cleardepth);
}

// Converts the source rectangle to RGB565 at the destination, then clears the frame if asked. A
// null destination skips the copy but still clears.
void GXCopyDisp(void *destination, uint8_t clear)
{
    if (destination && g_gx.dstheight && g_gx.srcheight) {
        uint8_t *out = static_cast<uint8_t *>(destination);
        // Destination rows lie a multiple of 16 pixels apart: a width of 630 gives 640 pixels, or
        // 1280 bytes per row.
        uint32_t line = (uint32_t(g_gx.dstwidth) + 15) & ~15u;
        uint32_t width = std::min(g_gx.dstwidth, g_gx.srcwidth);
        for (uint32_t y = 0; y < g_gx.dstheight; y++) {
            // nearest source line for the vertical scale
            uint32_t sy = g_gx.srctop + y * g_gx.srcheight / g_gx.dstheight;
            uint8_t *row = out + size_t(y) * line * 2;
            // pixels past the frame's right edge or bottom copy as 0
            uint32_t inside = sy >= GX_MAX_EFB_HEIGHT || g_gx.srcleft >= GX_MAX_EFB_WIDTH
                                  ? 0
                                  : std::min<uint32_t>(width, GX_MAX_EFB_WIDTH - g_gx.srcleft);
            // With srcleft 600 and width 640 on the 640-pixel frame, 40 pixels come from the frame
            // and the other 600 are zeroed below.
            uint32_t x = inside;
            // A drawn row is converted, a poked row is copied byte for byte, and a pending row is
            // one converted value repeated. inside is tested first because it is 0 for lines below
            // the frame, whose flag must not be read; such a line ends in fill565 with nothing to
            // write.
            if (inside && !g_gx.colourpending[sy])
                torgb565(g_gx.colour + size_t(sy) * GX_MAX_EFB_WIDTH + g_gx.srcleft, row, inside);
            else if (inside && g_gx.colourpending[sy] == POKED565)
                memcpy(row, g_gx.colour565 + (size_t(sy) * GX_MAX_EFB_WIDTH + g_gx.srcleft) * 2,
                       size_t(inside) * 2);
            else
                fill565(row, inside, rgb565(g_gx.pendingargb));
            if (x < width)
                memset(row + x * 2, 0, size_t(width - x) * 2);
        }
    }
    // Comes after the copy, which would otherwise show the cleared frame.
    if (clear)
        gx_clearframe();
}

void GXPokeARGB(uint16_t x, uint16_t y, uint32_t argb)
{
    if (onframe(x, y))
        gx_colourrow(y)[x] = argb;
}

void sdk_gx_pokeargbrow(uint16_t x, uint16_t y, const uint32_t *argb, uint32_t n)
{
    if (!argb || !onframe(x, y) || n == 0)
        return;
    // Cuts the run at the right edge, so it cannot spill into the next row.
    n = std::min<uint32_t>(n, GX_MAX_EFB_WIDTH - x);
    // a whole row written needs no fill from a pending clear first
    const bool whole = x == 0 && n == GX_MAX_EFB_WIDTH;
    uint32_t *row = rowof(&g_gx.colour, g_gx.colourpending, g_gx.pendingargb, y, !whole);
    memcpy(row + x, argb, n * sizeof *argb);
}

void sdk_gx_pokergb565row(uint16_t x, uint16_t y, const uint8_t *rgb565, uint32_t n)
{
    if (!rgb565 || !onframe(x, y) || n == 0)
        return;
    n = std::min<uint32_t>(n, GX_MAX_EFB_WIDTH - x);
    const bool whole = x == 0 && n == GX_MAX_EFB_WIDTH;
    // a whole row keeps its words as they came, expanded only if the row is drawn on or
    // read (the 2D screen's rows mostly go straight to the display copy)
    if (whole && !g_gx.colour565)
        g_gx.colour565 = static_cast<uint8_t *>(malloc(framepixels * 2));
    // The buffer is allocated uninitialised, which is enough because its rows are read only while
    // flagged POKED565. If the allocation failed, the row is expanded into the frame below like a
    // partial one.
    if (whole && g_gx.colour565) {
        memcpy(g_gx.colour565 + size_t(y) * GX_MAX_EFB_WIDTH * 2, rgb565, size_t(n) * 2);
        // From here the frame's own copy of the row is out of date; rowof expands the words before
        // anyone draws on it, and a clear simply replaces the flag.
        g_gx.colourpending[y] = POKED565;
        return;
    }
    // A partial run first brings the row into the frame, so that the pixels beside it keep their
    // colour.
    uint32_t *row = rowof(&g_gx.colour, g_gx.colourpending, g_gx.pendingargb, y, !whole);
    fromrgb565(rgb565, row + x, n);
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t *argb)
{
    if (argb)
        *argb = gx_readargb(x, y);
}

void GXPokeZ(uint16_t x, uint16_t y, uint32_t z)
{
    // Depth is kept to 24 bits, the same range as the clear depth.
    if (onframe(x, y))
        gx_depthrow(y)[x] = z & 0xFFFFFF;
}

// Like the colour read, answers from the pending value without filling the row.
void GXPeekZ(uint16_t x, uint16_t y, uint32_t *z)
{
    if (!z)
        return;
    if (!onframe(x, y))
        *z = 0;
    else
        *z = g_gx.depthpending[y] ? g_gx.pendingz : g_gx.depth[size_t(y) * GX_MAX_EFB_WIDTH + x];
}

const sdk_gxtrace *sdk_gx_trace()
{
    return &g_gx.trace;
}

// Besides the state that GXInit restores, this turns rasterizing back on.
void sdk_gx_reset()
{
    defaults();
    g_rasterize = 1;
}

void sdk_gx_setrasterize(int32_t on)
{
    g_rasterize = on ? 1 : 0;
}

int32_t sdk_gx_rasterizes()
{
    return g_rasterize;
}
