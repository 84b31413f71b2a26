// Video interface of the console stand-in: TV format and scan mode, render modes,
// the frame buffer shown, black-out and the vertical retrace.
#pragma once

#include <cstdint>

enum { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_EURGB60 = 5 };
enum { VI_SCAN_INTERLACE = 0, VI_SCAN_NON_INTERLACE = 1, VI_SCAN_PROGRESSIVE = 2 };
enum { VI_XFB_SINGLE = 0, VI_XFB_DOUBLE = 1 };

// A render mode: the sizes of the embedded frame (efb), of the external frame
// buffers (xfb) and of the picture on the TV, and the display-copy filter.
struct GXRenderModeObj {
    uint32_t tvmode;   // VI_NTSC ...
    uint32_t scanmode; // VI_SCAN_*
    uint16_t fbwidth;  // pixels per line of the embedded and external frames
    uint16_t efbheight;
    uint16_t xfbheight;
    uint16_t vixorigin;
    uint16_t viyorigin;
    uint16_t viwidth;
    uint16_t viheight;
    uint32_t xfbmode; // VI_XFB_*
    uint8_t fieldrendering;
    uint8_t aa;
    uint8_t samplepattern[12][2];
    uint8_t vfilter[7];
};

extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480ProgSoft;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXMpal480ProgSoft;

void VIInit();
uint32_t VIGetTvFormat();
uint32_t VIGetScanMode();
void VIConfigure(const GXRenderModeObj *mode);
// The frame buffer shown from the next VIFlush on; its pixels are 16-bit RGB565
// values, low byte first, in lines of the mode's width rounded up to 16 pixels.
void VISetNextFrameBuffer(void *buffer);
void VIFlush();
void VISetBlack(int32_t black);
void VIWaitForRetrace();
// The field the next retrace shows in interlaced modes: 1 upper, 0 lower; fields
// alternate with every retrace.
uint32_t VIGetNextField();
uint32_t VIGetRetraceCount();
