// Operating system of the console stand-in: memory arenas, report and panic, time
// base, sleeping, reset and power callbacks, the ways a program ends, cache control.
#pragma once

#include <cstdint>

typedef int64_t OSTime; // ticks of the time base since the clock started
typedef uint32_t OSTick;

// The time base runs at a quarter of the bus clock.
constexpr uint32_t OS_BUS_CLOCK = 243000000u;
constexpr uint32_t OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;
constexpr int64_t OS_TICKS_PER_MS = OS_TIMER_CLOCK / 1000;

inline OSTime OSMillisecondsToTicks(int64_t ms)
{
    return ms * OS_TICKS_PER_MS;
}
inline int64_t OSTicksToMilliseconds(OSTime ticks)
{
    return ticks / OS_TICKS_PER_MS;
}

// Arenas: 24 MiB (MEM1) and 64 MiB (MEM2) of host memory, 32-byte aligned. The
// bounds can be moved inward; what lies between them is free for the program.
constexpr uint32_t OS_MEM1_SIZE = 24u << 20;
constexpr uint32_t OS_MEM2_SIZE = 64u << 20;
void *OSGetMEM1ArenaLo();
void *OSGetMEM1ArenaHi();
void OSSetMEM1ArenaLo(void *lo);
void OSSetMEM1ArenaHi(void *hi);
void *OSGetMEM2ArenaLo();
void *OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void *lo);
void OSSetMEM2ArenaHi(void *hi);

// Writes formatted text to standard error (callers end their lines themselves).
void OSReport(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints "OSPanic: <file>:<line>: <message>" and ends the program with SDK_EXIT_PANIC.
[[noreturn]] void OSPanic(const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

OSTime OSGetTime();
OSTick OSGetTick(); // low 32 bits of the time base
void OSSleepTicks(OSTime ticks);
void OSYieldThread(); // lets pending completions and host requests run

typedef void (*OSResetCallback)();
typedef void (*OSPowerCallback)();
OSResetCallback OSSetResetCallback(OSResetCallback callback); // answers the previous one
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);

// These end the program cleanly with their own exit status (sdk.h).
[[noreturn]] void OSRestart(uint32_t code);
[[noreturn]] void OSShutdownSystem();
[[noreturn]] void OSReturnToMenu();
[[noreturn]] void OSReturnToDataManager();

// The host keeps memory coherent: these do nothing.
void DCFlushRange(void *start, uint32_t bytes);
void DCInvalidateRange(void *start, uint32_t bytes);
void DCStoreRange(void *start, uint32_t bytes);
