// Low driver life cycle (install, start, stop, uninstall), its raw memory over the
// first memory bank, and the small system and console services.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "engine/classes/zo_keyboard.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/ai.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/dvd.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/pad.h"
#include "platform/sdk/sc.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"

#include <cmath>
#include <cstring>

zo_tlowdriverglobal ptr_tlowdriverglobal;

namespace
{

constexpr int32_t k_fifosize = 0x40000;
constexpr int32_t k_audiosize = 0x2E80;
constexpr uint32_t k_driverreserve = 65536; // kept free in the driver heap for the platform
constexpr int32_t k_settlerounds = 98;
char k_machinename[] = "ppc_wii_revolution";

// Start-up cannot go on without these blocks.
void *mustalloc(void *block, const char *what)
{
    if (!block)
        OSPanic(__FILE__, __LINE__, "zo_lowdriver::start() error: no memory for the %s.\n", what);
    return block;
}

// Remote library allocator: blocks of the MEM2 engine heap.
void *wpadalloc(uint32_t size)
{
    zo_lowdriverprimaryheap heap(ptr_tlowdriverglobal.mem2heap);
    return zo_lowmem_allocdebug(int32_t(size), __FILE__, __LINE__);
}

uint8_t wpadfree(void *block)
{
    zo_lowmem_deallocdebug(block, __FILE__, __LINE__);
    return 1;
}

// The render mode for the console's TV format and scan mode; long settle: the
// output needs a longer wait before the first picture.
const GXRenderModeObj *choosemode(bool *longsettle)
{
    bool progressive = VIGetScanMode() == VI_SCAN_PROGRESSIVE;
    *longsettle = false;
    switch (VIGetTvFormat()) {
    case VI_NTSC:
        return progressive ? &GXNtsc480ProgSoft : &GXNtsc480IntDf;
    case VI_PAL:
        *longsettle = progressive;
        return &GXPal528IntDf;
    case VI_EURGB60:
        *longsettle = true;
        return &GXPal528IntDf;
    case VI_MPAL:
        return progressive ? &GXMpal480ProgSoft : &GXMpal480IntDf;
    default:
        OSPanic(__FILE__, __LINE__, "Invalid monitor format.\n");
    }
}

void freealigned(void *&block)
{
    if (block)
        zo_lowmem_deallocaligndebug(block, __FILE__, __LINE__);
    block = nullptr;
}

} // namespace

void zo_lowdriver_clearstate()
{
    memset(&ptr_tlowdriverglobal, 0, sizeof ptr_tlowdriverglobal);
}

zo_lowdriverprimaryheap::zo_lowdriverprimaryheap(void *heap) : m_saved(zo_lowmem_getprimaryheap())
{
    if (heap)
        zo_lowmem_setprimaryheap(heap);
}

zo_lowdriverprimaryheap::~zo_lowdriverprimaryheap()
{
    zo_lowmem_setprimaryheap(m_saved);
}

void *zo_lowdriver_allocmem1(int32_t size, const char *file, int32_t line)
{
    zo_lowdriverprimaryheap heap(ptr_tlowdriverglobal.mem1heap);
    return zo_lowmem_allocdebug(size, file, line);
}

// Life cycle.

int32_t zo_lowdriver_install()
{
    zo_lowdriver_clearstate();
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    DVDInit();
    VIInit();
    PADInit();
    WPADEnableMotor(1);
    uint8_t *lo = static_cast<uint8_t *>(OSGetMEM1ArenaLo());
    uint8_t *hi = static_cast<uint8_t *>(OSGetMEM1ArenaHi());
    g.driverheap = MEMCreateExpHeapEx(lo, uint32_t(hi - lo), 0);
    if (!g.driverheap)
        OSPanic(__FILE__, __LINE__, "MEM1 heap allocation error.\n");
    OSSetMEM1ArenaLo(hi);
    return 0;
}

int32_t zo_lowdriver_start(int32_t, void *)
{
    return zo_lowdriver::start();
}

int32_t zo_lowdriver::start()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    g.frametime = 30;
    g.fframetime = 30.0f;
    for (int32_t key = 0; key < ZO_KEYBOARD_NBKEY; key++)
        zo_keyboard::settranslation(key, key);
    g.resetpowerallowed = 1;
    g.bannericoncount = 8;

    g.fifo =
        mustalloc(zo_lowmem_allocaligndebug(k_fifosize, 32, __FILE__, __LINE__), "graphics FIFO");
    memset(g.fifo, 0, k_fifosize);

    // MEM1: all but a reserve of the driver heap; MEM2: the whole arena
    uint32_t room = MEMGetAllocatableSizeForExpHeapEx(g.driverheap, 4);
    if (room <= k_driverreserve)
        OSPanic(__FILE__, __LINE__,
                "zo_lowdriver::start() error: MEM1 has no room for the engine heap.\n");
    uint32_t mem1size = room - k_driverreserve;
    g.mem1heap = mustalloc(MEMAllocFromExpHeapEx(g.driverheap, mem1size, 4), "MEM1 engine heap");
    zo_lowmem_addcustomheap(g.mem1heap, int32_t(mem1size));
    uint8_t *lo = static_cast<uint8_t *>(OSGetMEM2ArenaLo());
    uint8_t *hi = static_cast<uint8_t *>(OSGetMEM2ArenaHi());
    if (hi > lo) {
        zo_lowmem_addcustomheap(lo, int32_t(hi - lo));
        g.mem2heap = lo;
        OSSetMEM2ArenaLo(hi);
    }

    WPADRegisterAllocator(wpadalloc, wpadfree);
    KPADInit();

    bool longsettle = false;
    GXAdjustForOverscan(choosemode(&longsettle), &g.rendermodeobj, 0, 0);
    const GXRenderModeObj &mode = g.rendermodeobj;

    int32_t fbsize = ((int32_t(mode.fbwidth) + 15) & ~15) * mode.xfbheight * 2;
    for (void *&fb : g.framebuffer) {
        fb = mustalloc(zo_lowmem_allocaligndebug(fbsize, 32, __FILE__, __LINE__), "frame buffers");
        memset(fb, 0, size_t(fbsize));
    }
    // the engine screen's one mode: the frame's size, 16 bits, the two frame buffers
    zo_screen_insertmode(mode.fbwidth, mode.xfbheight, 16, 0, g.framebuffer[0], g.framebuffer[1],
                         "wii");
    g.screen2dwidth = mode.fbwidth;
    g.screen2dheight = mode.xfbheight;

    GXInit(g.fifo, k_fifosize);
    GXSetViewport(0.0f, 0.0f, mode.fbwidth, mode.xfbheight, 0.0f, 1.0f);
    GXSetScissor(0, 0, mode.fbwidth, mode.efbheight);
    float yscale = GXGetYScaleFactor(mode.efbheight, mode.xfbheight);
    GXSetDispCopyYScale(yscale);
    GXSetDispCopySrc(0, 0, mode.fbwidth, mode.efbheight);
    GXSetDispCopyDst(mode.fbwidth, mode.xfbheight);
    GXSetCopyFilter(mode.aa, mode.samplepattern, GX_TRUE, mode.vfilter);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXCopyDisp(g.framebuffer[1], GX_TRUE);
    // the host has no paired-single unit whose quantisation registers need setting

    OSSetResetCallback(zo_lowdriver_resetcallback);
    OSSetPowerCallback(zo_lowdriver_powercallback);

    VIWaitForRetrace();
    VIConfigure(&mode);
    VISetNextFrameBuffer(g.framebuffer[0]);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    if (longsettle) {
        for (int32_t i = 0; i < k_settlerounds; i++) {
            zo_lowdriver::checkresetshutdown();
            VIWaitForRetrace();
        }
    }
    VISetBlack(0);

    zo_lowmem_setprimaryheap(g.mem1heap);
    AIInit(nullptr);
    g.audiomemory =
        mustalloc(zo_lowmem_allocaligndebug(k_audiosize, 32, __FILE__, __LINE__), "audio library");
    AXInitSpecifyMem(16, g.audiomemory);
    // every sound mode of the console mixes in stereo
    (void)SCGetSoundMode();
    AXSetMode(AX_MODE_STEREO);

    if (g.mem2heap)
        zo_lowmem_setprimaryheap(g.mem2heap);
    return 0;
}

int32_t zo_lowdriver_stop(void *)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    zo_lowdriver_extsetint(81, 0);
    zo_lowdriver_soundreset();
    AXQuit();
    KPADReset();
    freealigned(g.audiomemory);
    freealigned(g.framebuffer[0]);
    freealigned(g.framebuffer[1]);
    zo_screen_freemode();
    if (g.screen2d)
        zo_lowmem_deallocdebug(g.screen2d, __FILE__, __LINE__);
    g.screen2d = nullptr;
    zo_screen_setbuffer(nullptr);
    freealigned(g.fifo);
    return 0;
}

int32_t zo_lowdriver_uninstall()
{
    OSPanic(__FILE__, __LINE__, "zo_lowdriver");
}

int32_t zo_lowdriver_ginstall(void *)
{
    // not provided yet: the script class's wrapper object comes with the class layer
    return 0;
}

void *zo_lowdriver_getexternplugin()
{
    return ptr_tlowdriverglobal.externplugin;
}

void *zo_lowdriver_setexternplugin(void *plugin)
{
    ptr_tlowdriverglobal.externplugin = plugin;
    return plugin;
}

// Raw memory.

void *zo_lowdriver_memalloc(int32_t size)
{
    MEMHeapHandle heap = ptr_tlowdriverglobal.driverheap;
    if (size <= 0 || !heap)
        return nullptr;
    return MEMAllocFromExpHeapEx(heap, uint32_t(size), 4);
}

int32_t zo_lowdriver_memdealloc(void *block)
{
    if (block && ptr_tlowdriverglobal.driverheap)
        MEMFreeToExpHeap(ptr_tlowdriverglobal.driverheap, block);
    return 0;
}

void *zo_lowdriver_memrealloc(void *block, int32_t size)
{
    MEMHeapHandle heap = ptr_tlowdriverglobal.driverheap;
    if (size == 0) {
        zo_lowdriver_memdealloc(block);
        return nullptr;
    }
    if (!block)
        return zo_lowdriver_memalloc(size);
    if (size < 0 || !heap)
        return nullptr;
    if (MEMResizeForMBlockExpHeap(heap, block, uint32_t(size)))
        return block;
    void *moved = zo_lowdriver_memalloc(size);
    if (!moved)
        return nullptr; // the old block stays as it was
    uint32_t old = MEMGetSizeForMBlockExpHeap(block);
    memcpy(moved, block, old < uint32_t(size) ? old : uint32_t(size));
    MEMFreeToExpHeap(heap, block);
    return moved;
}

// Machine facts and console.

int32_t zo_lowdriver_getmachinetype()
{
    return 39;
}
char *zo_lowdriver_getmachinename()
{
    return k_machinename;
}

int32_t zo_lowdriver_gethardwareserial(char *out)
{
    if (out)
        out[0] = '\0';
    return 0;
}

int32_t zo_lowdriver_getdate(int32_t *day, int32_t *time)
{
    if (day)
        *day = 0;
    if (time)
        *time = 0;
    return 0;
}

int32_t zo_lowdriver_isconsolemode()
{
    return 0;
}

int32_t zo_lowdriver_getexecutablefilename(char *out)
{
    if (out)
        memcpy(out, ptr_tlowdriverglobal.executablename, ZO_LOWDRIVER_NAMESIZE);
    return 0;
}

int32_t zo_lowdriver_printconsol(const char *text)
{
    // the text is data: a '%' in it is printed, never interpreted
    OSReport("%s\n", text ? text : "");
    return 0;
}

// The console has no text input: the empty line, and -1 for "no more input", so a
// shell reading lines here ends instead of waiting for them forever.
int32_t zo_lowdriver_inputconsol(const char *, char *out)
{
    if (out)
        out[0] = '\0';
    return -1;
}

int32_t zo_lowdriver_messagebox(const char *text)
{
    // headless: the box is its console line, and nothing waits for a button
    zo_driver_printconsol(text ? text : "");
    return 0;
}

float zo_lowdriver_getznearlimit()
{
    return 16.0f;
}
float zo_lowdriver_getzfarlimit()
{
    return 8388607.0f;
}

float zo_lowdriver_sqrt(float x)
{
    return x <= 0.0f ? 0.0f : std::sqrt(x);
}

float zo_lowdriver_fastsqrt(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    uint32_t bits;
    memcpy(&bits, &x, 4);
    bits = (bits >> 1) + 0x1FC00000u;
    float r;
    memcpy(&r, &bits, 4);
    return r;
}

int32_t zo_lowdriver_sleep(int32_t milliseconds)
{
    if (milliseconds > 0)
        OSSleepTicks(OSMillisecondsToTicks(milliseconds));
    return 0;
}

// Typed keys come from the host input source only: the console types none.
int32_t zo_lowdriver_inkey()
{
    return sdk_input_inkey();
}

int32_t zo_lowdriver_installkeyboard()
{
    zo_keyboard::cleartable();
    ptr_tlowdriverglobal.keyboard = 1;
    return 0;
}

int32_t zo_lowdriver_uninstallkeyboard()
{
    ptr_tlowdriverglobal.keyboard = 0;
    while (zo_driver_inkey() != 0) {
    }
    return 0;
}
