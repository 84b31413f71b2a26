// Operating system of the stand-in: arenas carved once from host memory, report
// and panic, the time base (host clock or virtual), callbacks and program ends.
#include "platform/sdk/os.h"
#include "platform/sdk/gx_state.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZO_SDK_LEAKCHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_SDK_LEAKCHECK 1
#endif
#endif
#if ZO_SDK_LEAKCHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

struct arena_t {
    uint8_t *base;
    uint32_t size;
    uint8_t *lo;
    uint8_t *hi;
};

arena_t g_mem1{nullptr, OS_MEM1_SIZE, nullptr, nullptr};
arena_t g_mem2{nullptr, OS_MEM2_SIZE, nullptr, nullptr};

// Everything of the operating system but the arenas (reserved once, their bounds
// restored by the reset).
struct os_t {
    // host clock: ticks since epoch; virtual clock: virtualticks alone
    timespec epoch;
    bool started;
    OSTime virtualticks;
    OSResetCallback resetcallback;
    OSPowerCallback powercallback;
    volatile sig_atomic_t resetrequest;
    volatile sig_atomic_t powerrequest;
    // a frame loop polls the power request: SIGINT and SIGTERM press power instead
    // of ending the program
    volatile sig_atomic_t powerpolled;
};

os_t g_os;

// Host memory for an arena: never written until used (it reads as zeros), aligned to
// and backed by large pages where the host has them, so that the first touch of a
// frame buffer or a heap costs a few page faults instead of hundreds.
uint8_t *reserve(uint32_t size)
{
    const size_t large = size_t(2) << 20;
    void *p =
        mmap(nullptr, size + large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + large - 1) & ~uintptr_t(large - 1);
    // the unused head and tail go back to the host
    if (aligned > start)
        munmap(p, aligned - start);
    if (aligned + size < start + size + large)
        munmap(reinterpret_cast<void *>(aligned + size), start + size + large - (aligned + size));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
#endif
#if ZO_SDK_LEAKCHECK
    // the engine's heaps live here and hold the only pointers to some host blocks: the
    // leak checker scans the arena as it scanned the host heap block it replaces
    __lsan_register_root_region(reinterpret_cast<void *>(aligned), size);
#endif
    return reinterpret_cast<uint8_t *>(aligned);
}

arena_t &arena(arena_t &a)
{
    if (!a.base) {
        a.base = reserve(a.size);
        if (!a.base) {
            fprintf(stderr, "sdk: cannot reserve %u bytes of host memory for an arena\n", a.size);
            fflush(stderr);
            _Exit(SDK_EXIT_PANIC);
        }
        a.lo = a.base;
        a.hi = a.base + a.size;
    }
    return a;
}

void setbound(arena_t &a, void *p, bool low)
{
    arena(a);
    uint8_t *q = static_cast<uint8_t *>(p);
    if (q < a.base || q > a.base + a.size)
        OSPanic(__FILE__, __LINE__, "arena bound %p outside the arena\n", p);
    (low ? a.lo : a.hi) = q;
}

OSTime hostticks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!g_os.started) {
        g_os.epoch = now;
        g_os.started = true;
    }
    int64_t ns =
        int64_t(now.tv_sec - g_os.epoch.tv_sec) * 1000000000 + (now.tv_nsec - g_os.epoch.tv_nsec);
    // a tick is 4000/243 ns; split so that the product cannot overflow
    return ns / 4000 * 243 + (ns % 4000) * 243 / 4000;
}

void hostsleep(OSTime ticks)
{
    int64_t ns = ticks / 243 * 4000 + (ticks % 243) * 4000 / 243;
    timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Runs in the signal handler: only flags and _exit.
void onsignal(int sig)
{
    if (sig == SIGHUP) {
        g_os.resetrequest = 1;
        return;
    }
    // a host tool ends at once; a request already waiting means the frame loop
    // is not polling either
    if (!g_os.powerpolled || g_os.powerrequest)
        _exit(128 + sig);
    g_os.powerrequest = 1;
}

[[noreturn]] void end(int status, const char *what)
{
    fprintf(stderr, "%s: the program ends\n", what);
    fflush(stderr);
    fflush(stdout);
    exit(status);
}

} // namespace

void *OSGetMEM1ArenaLo()
{
    return arena(g_mem1).lo;
}
void *OSGetMEM1ArenaHi()
{
    return arena(g_mem1).hi;
}
void OSSetMEM1ArenaLo(void *lo)
{
    setbound(g_mem1, lo, true);
}
void OSSetMEM1ArenaHi(void *hi)
{
    setbound(g_mem1, hi, false);
}
void *OSGetMEM2ArenaLo()
{
    return arena(g_mem2).lo;
}
void *OSGetMEM2ArenaHi()
{
    return arena(g_mem2).hi;
}
void OSSetMEM2ArenaLo(void *lo)
{
    setbound(g_mem2, lo, true);
}
void OSSetMEM2ArenaHi(void *hi)
{
    setbound(g_mem2, hi, false);
}

void OSReport(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}

void OSPanic(const char *file, int line, const char *format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    size_t n = strlen(message);
    fprintf(stderr, "OSPanic: %s:%d: %s%s", file ? file : "?", line, message,
            n && message[n - 1] == '\n' ? "" : "\n");
    fflush(stderr);
    fflush(stdout);
    // no destructors: the program's state may be what failed
    _Exit(SDK_EXIT_PANIC);
}

OSTime OSGetTime()
{
    return sdk_settings().virtualclock ? g_os.virtualticks : hostticks();
}

OSTick OSGetTick()
{
    return OSTick(uint64_t(OSGetTime()));
}

void OSSleepTicks(OSTime ticks)
{
    if (ticks > 0) {
        if (sdk_settings().virtualclock)
            g_os.virtualticks += ticks;
        else
            hostsleep(ticks);
    }
    sdk_poll();
}

void OSYieldThread()
{
    sdk_poll();
}

OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    OSResetCallback old = g_os.resetcallback;
    g_os.resetcallback = callback;
    return old;
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    OSPowerCallback old = g_os.powercallback;
    g_os.powercallback = callback;
    return old;
}

void OSRestart(uint32_t code)
{
    OSReport("OSRestart(%u): ", code);
    end(SDK_EXIT_RESTART, "restart");
}

void OSShutdownSystem()
{
    end(SDK_EXIT_SHUTDOWN, "shutdown");
}
void OSReturnToMenu()
{
    end(SDK_EXIT_MENU, "return to the system menu");
}
void OSReturnToDataManager()
{
    end(SDK_EXIT_DATAMANAGER, "return to the data manager");
}

// Written memory reaches the graphics stand-in: a texture's changed bytes show at the
// next draw.
void DCFlushRange(void *, uint32_t)
{
    gx_texturesync();
}
void DCInvalidateRange(void *, uint32_t) {}
void DCStoreRange(void *, uint32_t)
{
    gx_texturesync();
}

// Host side.

void sdk_pressreset()
{
    g_os.resetrequest = 1;
}
void sdk_presspower()
{
    g_os.powerrequest = 1;
}

void sdk_setpowerpolling(int32_t on)
{
    g_os.powerpolled = on ? 1 : 0;
}

void sdk_installsignals()
{
    struct sigaction sa {
    };
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void sdk_os_deliverrequests()
{
    // a request waits until the program has registered a callback for it
    if (g_os.resetrequest && g_os.resetcallback) {
        g_os.resetrequest = 0;
        g_os.resetcallback();
    }
    if (g_os.powerrequest && g_os.powercallback) {
        g_os.powerrequest = 0;
        g_os.powercallback();
    }
}

int32_t sdk_setmem2size(uint32_t bytes)
{
    if (g_mem2.base || bytes < OS_MEM2_SIZE || bytes > SDK_MEM2_MAXSIZE)
        return -1;
    g_mem2.size = bytes & ~63u;
    return 0;
}

void sdk_os_reset()
{
    if (g_mem1.base) {
        g_mem1.lo = g_mem1.base;
        g_mem1.hi = g_mem1.base + g_mem1.size;
    }
    if (g_mem2.base) {
        g_mem2.lo = g_mem2.base;
        g_mem2.hi = g_mem2.base + g_mem2.size;
    }
    g_os = os_t();
}
