// Graphics library of the stand-in, the part the frame copy needs: the embedded
// frame with its pixel access, the copy settings and the display copy.
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

struct gxstate_t {
    std::vector<uint32_t> colour; // ARGB, GX_MAX_EFB_WIDTH x GX_MAX_EFB_HEIGHT
    std::vector<uint32_t> depth;
    uint16_t srcleft, srctop, srcwidth, srcheight;
    uint16_t dstwidth, dstheight;
    float yscale;
    GXColor clearcolour;
    uint32_t cleardepth;
    uint8_t ztest, zupdate, zbefore, colourupdate, alphaupdate;
    GXCompare zfunction;
    GXPixelFmt pixelformat;
};

gxstate_t g_gx;

void ensureframe()
{
    if (g_gx.colour.empty()) {
        g_gx.colour.assign(size_t(GX_MAX_EFB_WIDTH) * GX_MAX_EFB_HEIGHT, 0xFF000000u);
        g_gx.depth.assign(size_t(GX_MAX_EFB_WIDTH) * GX_MAX_EFB_HEIGHT, 0xFFFFFFu);
    }
}

bool onframe(uint32_t x, uint32_t y)
{
    return x < GX_MAX_EFB_WIDTH && y < GX_MAX_EFB_HEIGHT;
}

void defaults()
{
    g_gx.colour.clear();
    g_gx.depth.clear();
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
}

} // namespace

void *GXInit(void *fifo, uint32_t)
{
    defaults();
    ensureframe();
    return fifo;
}

void GXAdjustForOverscan(const GXRenderModeObj *in, GXRenderModeObj *out, uint16_t horizontal,
                         uint16_t vertical)
{
    if (!in || !out)
        return;
    GXRenderModeObj m = *in;
    uint16_t h = std::min<uint16_t>(horizontal, uint16_t(m.fbwidth / 4));
    uint16_t v = std::min<uint16_t>(vertical, uint16_t(m.efbheight / 4));
    if (h || v) {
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

void GXSetViewport(float, float, float, float, float, float) {}
void GXSetScissor(uint32_t, uint32_t, uint32_t, uint32_t) {}

float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight)
{
    return efbheight ? float(xfbheight) / float(efbheight) : 1.0f;
}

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
}

void GXSetZCompLoc(uint8_t beforetexture)
{
    g_gx.zbefore = beforetexture;
}
void GXSetColorUpdate(uint8_t update)
{
    g_gx.colourupdate = update;
}
void GXSetAlphaUpdate(uint8_t update)
{
    g_gx.alphaupdate = update;
}

void GXSetCopyClear(GXColor colour, uint32_t depth)
{
    g_gx.clearcolour = colour;
    g_gx.cleardepth = depth & 0xFFFFFF;
}

void GXCopyDisp(void *destination, uint8_t clear)
{
    ensureframe();
    if (destination && g_gx.dstheight && g_gx.srcheight) {
        uint8_t *out = static_cast<uint8_t *>(destination);
        uint32_t line = (uint32_t(g_gx.dstwidth) + 15) & ~15u;
        uint32_t width = std::min(g_gx.dstwidth, g_gx.srcwidth);
        for (uint32_t y = 0; y < g_gx.dstheight; y++) {
            // nearest source line for the vertical scale
            uint32_t sy = g_gx.srctop + y * g_gx.srcheight / g_gx.dstheight;
            uint8_t *row = out + size_t(y) * line * 2;
            for (uint32_t x = 0; x < width; x++) {
                uint32_t sx = g_gx.srcleft + x;
                uint32_t argb =
                    onframe(sx, sy) ? g_gx.colour[size_t(sy) * GX_MAX_EFB_WIDTH + sx] : 0;
                uint32_t v =
                    ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
                row[x * 2] = uint8_t(v);
                row[x * 2 + 1] = uint8_t(v >> 8);
            }
        }
    }
    if (clear) {
        const GXColor &c = g_gx.clearcolour;
        uint32_t argb = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        std::fill(g_gx.colour.begin(), g_gx.colour.end(), argb);
        std::fill(g_gx.depth.begin(), g_gx.depth.end(), g_gx.cleardepth);
    }
}

void GXInvalidateVtxCache() {}
void GXInvalidateTexAll() {}
void GXFlush() {}
void GXDrawDone() {}

void GXPokeARGB(uint16_t x, uint16_t y, uint32_t argb)
{
    ensureframe();
    if (onframe(x, y))
        g_gx.colour[size_t(y) * GX_MAX_EFB_WIDTH + x] = argb;
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t *argb)
{
    ensureframe();
    if (argb)
        *argb = onframe(x, y) ? g_gx.colour[size_t(y) * GX_MAX_EFB_WIDTH + x] : 0;
}

void GXPokeZ(uint16_t x, uint16_t y, uint32_t z)
{
    ensureframe();
    if (onframe(x, y))
        g_gx.depth[size_t(y) * GX_MAX_EFB_WIDTH + x] = z & 0xFFFFFF;
}

void GXPeekZ(uint16_t x, uint16_t y, uint32_t *z)
{
    ensureframe();
    if (z)
        *z = onframe(x, y) ? g_gx.depth[size_t(y) * GX_MAX_EFB_WIDTH + x] : 0;
}

void sdk_gx_reset()
{
    defaults();
}
