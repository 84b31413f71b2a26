// Operating system of the stand-in: arenas carved once from host memory, report
// and panic, the time base (host clock or virtual), callbacks and program ends.
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// Host clock: ticks since g_epoch. Virtual clock: g_virtual alone.
timespec g_epoch;
bool g_started;
OSTime g_virtual;

OSResetCallback g_resetcallback;
OSPowerCallback g_powercallback;
volatile sig_atomic_t g_resetrequest;
volatile sig_atomic_t g_powerrequest;

arena_t &arena(arena_t &a)
{
    if (!a.base) {
        a.base = static_cast<uint8_t *>(aligned_alloc(64, a.size));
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
    if (!g_started) {
        g_epoch = now;
        g_started = true;
    }
    int64_t ns =
        int64_t(now.tv_sec - g_epoch.tv_sec) * 1000000000 + (now.tv_nsec - g_epoch.tv_nsec);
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

void onsignal(int sig)
{
    if (sig == SIGHUP) {
        g_resetrequest = 1;
        return;
    }
    if (g_powerrequest) {
        // a second request while the first waits: the program is not polling
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_powerrequest = 1;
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
    return sdk_settings().virtualclock ? g_virtual : hostticks();
}

OSTick OSGetTick()
{
    return OSTick(uint64_t(OSGetTime()));
}

void OSSleepTicks(OSTime ticks)
{
    if (ticks > 0) {
        if (sdk_settings().virtualclock)
            g_virtual += ticks;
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
    OSResetCallback old = g_resetcallback;
    g_resetcallback = callback;
    return old;
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    OSPowerCallback old = g_powercallback;
    g_powercallback = callback;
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

void DCFlushRange(void *, uint32_t) {}
void DCInvalidateRange(void *, uint32_t) {}
void DCStoreRange(void *, uint32_t) {}

// Host side.

void sdk_pressreset()
{
    g_resetrequest = 1;
}
void sdk_presspower()
{
    g_powerrequest = 1;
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
    if (g_resetrequest && g_resetcallback) {
        g_resetrequest = 0;
        g_resetcallback();
    }
    if (g_powerrequest && g_powercallback) {
        g_powerrequest = 0;
        g_powercallback();
    }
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
    g_started = false;
    g_virtual = 0;
    g_resetcallback = nullptr;
    g_powercallback = nullptr;
    g_resetrequest = 0;
    g_powerrequest = 0;
}
