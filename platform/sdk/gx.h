// Graphics library of the console stand-in: the embedded frame (colour and depth),
// its direct pixel access, and the display copy into an external frame buffer.
#pragma once

#include <cstdint>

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
void GXPeekARGB(uint16_t x, uint16_t y, uint32_t *argb);
void GXPokeZ(uint16_t x, uint16_t y, uint32_t z);
void GXPeekZ(uint16_t x, uint16_t y, uint32_t *z);
