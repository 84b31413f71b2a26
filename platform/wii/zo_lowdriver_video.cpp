// Frame presentation of the low driver: the 2D software screen converted into the
// embedded frame, the display copy and flip between the two frame buffers, and the
// frame timer that measures each frame; the engine mouse fed at each input read.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "engine/classes/zo_joystick.h"
#include "engine/classes/zo_keyboard.h"
#include "engine/classes/zo_mouse.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_input.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int32_t k_fixedframe = 30;   // ms a frame counts while the real timer is off
constexpr int32_t k_firstframe = 14;   // ms the first frame counts when the timer starts
constexpr int32_t k_shortestframe = 7; // ms
constexpr int32_t k_longestframe = 2000;

// System time in milliseconds, kept in 32 bits.
int32_t nowms()
{
    return int32_t(uint32_t(uint64_t(OSGetTime() / OS_TICKS_PER_MS)));
}

int32_t elapsed(int32_t from, int32_t to)
{
    return int32_t(uint32_t(to) - uint32_t(from));
}

int32_t corrected(int32_t d)
{
    if (d < 0)
        return ptr_tlowdriverglobal.frametime; // the clock went backwards
    return d > k_longestframe ? k_longestframe : d;
}

// Display copy into the back frame buffer, flip, then timer and input.
int32_t present()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    void *back = g.framebuffertoggle == 0 ? g.framebuffer[1] : g.framebuffer[0];
    GXCopyDisp(back, GX_TRUE);
    GXDrawDone();
    VISetNextFrameBuffer(back);
    VIFlush();
    if (g.flags & ZO_LOWDRIVER_WAITRETRACE)
        VIWaitForRetrace();
    g.framebuffertoggle ^= 1;
    zo_lowdriver::updatetimer();
    zo_lowdriver::readjoystick();
    zo_lowdriver::readmouse();
    return 0;
}

} // namespace

int32_t zo_lowdriver_screensetmode(int32_t)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.screen2d)
        zo_lowmem_deallocdebug(g.screen2d, __FILE__, __LINE__);
    g.screen2d = nullptr;
    zo_screen_setbuffer(nullptr);
    // the size is the engine screen's current one; before any mode is chosen the
    // frame's size set at start stays
    if (zo_screen_getsizex() > 0 && zo_screen_getsizey() > 0) {
        g.screen2dwidth = zo_screen_getsizex();
        g.screen2dheight = zo_screen_getsizey();
    }
    int64_t bytes = int64_t(g.screen2dwidth) * g.screen2dheight * 2;
    if (g.screen2dwidth <= 0 || g.screen2dheight <= 0)
        return 0;
    if (bytes > 0x7FFFFFFF) {
        zo_lowdriver_printconsol("zo_lowdriver_screensetmode() error: screen too large");
        return -1;
    }
    g.screen2d = zo_lowdriver_allocmem1(int32_t(bytes), __FILE__, __LINE__);
    if (!g.screen2d)
        return -1;
    memset(g.screen2d, 0, size_t(bytes));
    zo_screen_setbuffer(g.screen2d);
    return 0;
}

int32_t zo_lowdriver_screenflush2d()
{
    return zo_lowdriver::screenflush2d();
}
int32_t zo_lowdriver_screenflush3d()
{
    return zo_lowdriver::screenflush3d();
}

int32_t zo_lowdriver::screenflush2d()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    checkresetshutdown();
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    if (const uint8_t *pixels = static_cast<const uint8_t *>(g.screen2d)) {
        // the frame's part of the screen, a row at a time (what lies outside the
        // frame would be dropped pixel by pixel)
        const int32_t width = std::min<int32_t>(g.screen2dwidth, GX_MAX_EFB_WIDTH);
        const int32_t height = std::min<int32_t>(g.screen2dheight, GX_MAX_EFB_HEIGHT);
        for (int32_t y = 0; y < height; y++)
            sdk_gx_pokergb565row(0, uint16_t(y), pixels + size_t(y) * size_t(g.screen2dwidth) * 2,
                                 uint32_t(width));
    }
    return present();
}

int32_t zo_lowdriver::screenflush3d()
{
    checkresetshutdown();
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    return present();
}

int32_t zo_lowdriver_readinput()
{
    zo_lowdriver::updatetimer();
    zo_lowdriver::readmouse();
    return 0;
}

int32_t zo_lowdriver_isinputclosed()
{
    return sdk_input_isclosed();
}

namespace
{

// One poll of the host's pointer, buttons, wheel and keys into the engine's state.
void readhostinput(const sdk_tinputpoll &p)
{
    int32_t x = zo_mouse::getposx(), y = zo_mouse::getposy();
    if (p.moved) {
        zo_mouse::setposx(p.x);
        zo_mouse::setposy(p.y);
    }
    // clamped into the box whether moved or not (the box may have changed)
    zo_mouse::setposx(zo_mouse::getposx());
    zo_mouse::setposy(zo_mouse::getposy());
    zo_mouse::setdeltax(zo_mouse::getposx() - x);
    zo_mouse::setdeltay(zo_mouse::getposy() - y);
    zo_mouse::setdeltaz(p.wheel);
    zo_mouse::setposz(zo_mouse::getposz() + p.wheel);
    zo_tmouse *m = ptr_tmouse;
    zo_mouse::setleftbutton(zo_lowdriver_buttonstate(m->leftbutton, p.button[SDK_INPUT_LEFT] != 0));
    zo_mouse::setmiddlebutton(
        zo_lowdriver_buttonstate(m->middlebutton, p.button[SDK_INPUT_MIDDLE] != 0));
    zo_mouse::setrightbutton(
        zo_lowdriver_buttonstate(m->rightbutton, p.button[SDK_INPUT_RIGHT] != 0));
    for (int32_t k = 0; k < SDK_INPUT_NBKEY; k++)
        if (p.keychanged[k])
            zo_keyboard::setkey(k, p.key[k] ? 1 : 0);
}

} // namespace

// With host events (an input script or queued events moving the pointer, pressing
// buttons or keys) the poll drives the mouse and the keyboard; without, the mouse
// follows remote 0 as on the console.
void zo_lowdriver::readmouse()
{
    sdk_tinputpoll poll;
    if (sdk_input_poll(&poll) && poll.hostevents) {
        readhostinput(poll);
        return;
    }
    zo_mouse::setmiddlebutton(0);
    zo_mouse_setdeltaz(0);
    bool keyboard = ptr_tlowdriverglobal.keyboard != 0;
    if (!keyboard) {
        int32_t dx = zo_joystick::getdeltax(0, 0), dy = zo_joystick::getdeltay(0, 0);
        zo_mouse::setposx(zo_mouse::getposx() + (dx >= 128 ? 1 : dx <= -128 ? -1 : 0));
        zo_mouse::setposy(zo_mouse::getposy() + (dy >= 128 ? 1 : dy <= -128 ? -1 : 0));
    }
    zo_mouse::setposx(zo_mouse::getposx());
    zo_mouse::setposy(zo_mouse::getposy());
    if (keyboard) {
        zo_mouse::setleftbutton(0);
        zo_mouse::setrightbutton(0);
    } else {
        zo_mouse::setleftbutton(zo_joystick::getbutton(0, 0));
        zo_mouse::setrightbutton(zo_joystick::getbutton(0, 1));
    }
}

void zo_lowdriver::updatetimer()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (!g.realtimer) {
        g.previoustimestamp = g.timestamp;
        g.frametime = k_fixedframe;
        g.timestamp = int32_t(uint32_t(g.timestamp) + k_fixedframe);
        g.fframetime = float(g.frametime);
        return;
    }
    g.previoustimestamp = g.timestamp;
    g.timestamp = nowms();
    int32_t d = corrected(elapsed(g.previoustimestamp, g.timestamp));
    while (d < k_shortestframe) {
        int32_t before = g.timestamp;
        zo_driver_sleep(1);
        g.timestamp = nowms();
        // a sleep that let no time pass (a hook that does not sleep, a virtual
        // clock nobody advances) must not hold the frame for ever
        if (g.timestamp == before) {
            OSSleepTicks(OSMillisecondsToTicks(1));
            g.timestamp = nowms();
        }
        d = corrected(elapsed(g.previoustimestamp, g.timestamp));
    }
    g.frametime = d;
    g.fframetime = float(d);
}

int32_t zo_lowdriver_gettimer()
{
    return ptr_tlowdriverglobal.frametime;
}
float zo_lowdriver_getftimer()
{
    return ptr_tlowdriverglobal.fframetime;
}
int32_t zo_lowdriver_getfasttimer()
{
    return int32_t(OSGetTick() & 0x7FFFFFFFu);
}

int32_t zo_lowdriver_settimer()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.realtimer)
        return 0;
    g.realtimer = 1;
    g.frametime = k_firstframe;
    g.fframetime = float(k_firstframe);
    g.timestamp = g.previoustimestamp = nowms();
    return 0;
}

int32_t zo_lowdriver_resettimer()
{
    ptr_tlowdriverglobal.realtimer = 0;
    return 0;
}
