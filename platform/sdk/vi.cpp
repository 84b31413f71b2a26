// Video interface of the stand-in: the render modes, the frame buffer shown,
// retrace timing (host or virtual clock) and the frame images written as PNG.
#include "platform/sdk/vi.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{

// Vertical copy filters: plain copy for progressive modes, a light blend of
// neighbouring lines against flicker for interlaced ones (weights add up to 64).
#define SAMPLES_CENTRED                                                                            \
    {                                                                                              \
        {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},    \
        {                                                                                          \
            6, 6                                                                                   \
        }                                                                                          \
    }
#define FILTER_PLAIN                                                                               \
    {                                                                                              \
        0, 0, 21, 22, 21, 0, 0                                                                     \
    }
#define FILTER_BLEND                                                                               \
    {                                                                                              \
        4, 8, 12, 16, 12, 8, 4                                                                     \
    }

} // namespace

GXRenderModeObj GXNtsc480IntDf = {
    VI_NTSC, VI_SCAN_INTERLACE, 640,         480, 480, 40, 0, 640, 480, VI_XFB_DOUBLE, 0,
    0,       SAMPLES_CENTRED,   FILTER_BLEND};
GXRenderModeObj GXNtsc480ProgSoft = {
    VI_NTSC, VI_SCAN_PROGRESSIVE, 640,         480, 480, 40, 0, 640, 480, VI_XFB_SINGLE, 0,
    0,       SAMPLES_CENTRED,     FILTER_BLEND};
GXRenderModeObj GXPal528IntDf = {
    VI_PAL, VI_SCAN_INTERLACE, 640,         528, 528, 40, 23, 640, 528, VI_XFB_DOUBLE, 0,
    0,      SAMPLES_CENTRED,   FILTER_BLEND};
GXRenderModeObj GXMpal480IntDf = {
    VI_MPAL, VI_SCAN_INTERLACE, 640,         480, 480, 40, 0, 640, 480, VI_XFB_DOUBLE, 0,
    0,       SAMPLES_CENTRED,   FILTER_BLEND};
GXRenderModeObj GXMpal480ProgSoft = {
    VI_MPAL, VI_SCAN_PROGRESSIVE, 640,         480, 480, 40, 0, 640, 480, VI_XFB_SINGLE, 0,
    0,       SAMPLES_CENTRED,     FILTER_PLAIN};

namespace
{

struct video_t {
    GXRenderModeObj mode;
    bool configured;
    void *next;
    void *shown;
    int32_t black;
    uint32_t retraces;
    uint32_t frames;
    bool windowtried; // the window setting was acted on (once per reset)
    bool flushed;     // lastflush holds the time of a flush
    OSTime lastflush;
    bool limitpolled;  // the program polls the frame limit instead of being ended
    bool limitreached; // the limit was reached while polled
    // from VIInit until the program first turns the picture on (VISetBlack(0)): the
    // console's television takes the mode meanwhile, which the host has no need of
    bool settling;
};

video_t g_vi;

uint32_t stride(const GXRenderModeObj &m)
{
    return (uint32_t(m.fbwidth) + 15) & ~15u;
}

// A frame buffer pixel (RGB565, low byte first) as 8-bit channels, low bits 0.
void rgbof(const void *framebuffer, uint32_t x, uint32_t y, uint8_t out[3])
{
    const uint8_t *p =
        static_cast<const uint8_t *>(framebuffer) + (size_t(y) * stride(g_vi.mode) + x) * 2;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    out[0] = uint8_t((v >> 8) & 0xF8);
    out[1] = uint8_t((v >> 3) & 0xFC);
    out[2] = uint8_t((v << 3) & 0xF8);
}

void put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data)
{
    put32(png, uint32_t(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// The shown frame as RGB rows; false without one.
bool framergb(std::vector<uint8_t> *rgb, uint32_t *w, uint32_t *h)
{
    if (!g_vi.configured || !g_vi.shown)
        return false;
    *w = g_vi.mode.fbwidth;
    *h = g_vi.mode.xfbheight;
    rgb->assign(size_t(*w) * *h * 3, 0);
    if (g_vi.black)
        return true;
    for (uint32_t y = 0; y < *h; y++)
        for (uint32_t x = 0; x < *w; x++)
            rgbof(g_vi.shown, x, y, rgb->data() + (size_t(y) * *w + x) * 3);
    return true;
}

int32_t writepng(const char *path, const uint8_t *rgb, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(w * 3 + 1) * h);
    for (uint32_t y = 0; y < h; y++) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgb + size_t(y) * w * 3, rgb + size_t(y + 1) * w * 3);
    }
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedsize = uLongf(packed.size());
    if (compress2(packed.data(), &packedsize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return -1;
    packed.resize(packedsize);

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> png(signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});

    // through a private copy that replaces the file only when it is whole
    int fd = sdk_openreplace(path, 0, "sdk_saveframe");
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < png.size()) {
        ssize_t n = write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return sdk_closeuserfile(fd, done == png.size() ? 1 : 0) == 0 && done == png.size() ? 0 : -1;
}

} // namespace

void VIInit()
{
    g_vi.settling = true;
}

uint32_t VIGetTvFormat()
{
    return uint32_t(sdk_settings().tvformat);
}
uint32_t VIGetScanMode()
{
    return uint32_t(sdk_settings().scanmode);
}

void VIConfigure(const GXRenderModeObj *mode)
{
    if (!mode)
        return;
    g_vi.mode = *mode;
    g_vi.configured = true;
    if (sdk_settings().window && !g_vi.windowtried) {
        g_vi.windowtried = true;
        sdk_window_open(mode->fbwidth, mode->xfbheight);
    }
}

void VISetNextFrameBuffer(void *buffer)
{
    g_vi.next = buffer;
}

// Under the virtual clock with a frame step: the clock reaches the previous flush plus
// the step, so every frame lasts at least the step.
static void stepclock()
{
    const sdk_tsettings &s = sdk_settings();
    if (!s.virtualclock || s.framestep <= 0) {
        g_vi.flushed = false;
        return;
    }
    OSTime now = OSGetTime();
    if (g_vi.flushed) {
        OSTime due = g_vi.lastflush + OSMillisecondsToTicks(OSTime(s.framestep));
        if (now < due) {
            OSSleepTicks(due - now);
            now = due;
        }
    }
    g_vi.lastflush = now;
    g_vi.flushed = true;
}

void VIFlush()
{
    stepclock();
    if (g_vi.next) {
        g_vi.shown = g_vi.next;
        g_vi.frames++;
        if (sdk_window_isopen())
            sdk_window_present();
        const sdk_tsettings &s = sdk_settings();
        if (!s.frameoutput.empty()) {
            char name[32];
            snprintf(name, sizeof name, "/frame_%06u.png", g_vi.frames);
            std::string path = s.frameoutput + name;
            if (sdk_saveframe(path.c_str()) != 0)
                OSReport("VIFlush: cannot write the frame image %s\n", path.c_str());
        }
        if (s.framelimit > 0 && g_vi.frames >= uint32_t(s.framelimit) && g_vi.limitpolled) {
            if (!g_vi.limitreached)
                OSReport("VIFlush: frame limit %d reached; the program is asked to end\n",
                         s.framelimit);
            g_vi.limitreached = true;
        } else if (s.framelimit > 0 && g_vi.frames >= uint32_t(s.framelimit)) {
            OSReport("VIFlush: frame limit %d reached; the program ends\n", s.framelimit);
            fflush(stdout);
            exit(SDK_EXIT_FRAMELIMIT);
        }
    }
    sdk_poll();
}

void VISetBlack(int32_t black)
{
    g_vi.black = black ? 1 : 0;
    if (!black)
        g_vi.settling = false;
}

void VIWaitForRetrace()
{
    OSTime period = sdk_video_retraceticks();
    if (sdk_window_isopen())
        sdk_window_pump();
    if (sdk_settings().virtualclock) {
        OSSleepTicks(period);
    } else if (g_vi.settling) {
        // before the first picture nothing is shown to pace: a program (a host tool
        // above all) starts without waiting out the settling retraces
        sdk_poll();
    } else {
        OSTime now = OSGetTime();
        OSSleepTicks((now / period + 1) * period - now);
    }
    g_vi.retraces++;
}

uint32_t VIGetNextField()
{
    return (g_vi.retraces & 1) ? 0u : 1u;
}

uint32_t VIGetRetraceCount()
{
    return g_vi.retraces;
}

int64_t sdk_video_retraceticks()
{
    uint32_t format = g_vi.configured ? g_vi.mode.tvmode : uint32_t(sdk_settings().tvformat);
    return format == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60;
}

int32_t sdk_readframepixel(int32_t x, int32_t y, uint8_t rgb[3])
{
    if (!g_vi.configured || !g_vi.shown || x < 0 || y < 0 || x >= g_vi.mode.fbwidth ||
        y >= g_vi.mode.xfbheight)
        return -1;
    if (g_vi.black) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return 0;
    }
    rgbof(g_vi.shown, uint32_t(x), uint32_t(y), rgb);
    return 0;
}

int32_t sdk_saveframe(const char *path)
{
    std::vector<uint8_t> rgb;
    uint32_t w, h;
    if (!path || !framergb(&rgb, &w, &h))
        return -1;
    return writepng(path, rgb.data(), w, h);
}

int32_t sdk_video_writepng(const char *path, const uint8_t *rgb, uint32_t width, uint32_t height)
{
    return path && rgb ? writepng(path, rgb, width, height) : -1;
}

int32_t sdk_video_shownframe(const uint8_t **pixels, int32_t *width, int32_t *height,
                             int32_t *pitch, int32_t *black)
{
    if (!g_vi.configured || !g_vi.shown)
        return 0;
    *pixels = static_cast<const uint8_t *>(g_vi.shown);
    *width = g_vi.mode.fbwidth;
    *height = g_vi.mode.xfbheight;
    *pitch = int32_t(stride(g_vi.mode) * 2);
    *black = g_vi.black;
    return 1;
}

void sdk_setframelimitpolling(int32_t on)
{
    g_vi.limitpolled = on != 0;
}

int32_t sdk_framelimitreached()
{
    return g_vi.limitreached ? 1 : 0;
}

uint32_t sdk_getframecount()
{
    return g_vi.frames;
}

void sdk_video_reset()
{
    g_vi = video_t();
}
