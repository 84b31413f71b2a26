// Benchmarks start the engine's driver on its own, without the console platform: the
// engine heap comes from the host allocator and no start-up callback runs.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/kernel/zo_driver.h"

namespace benchdriver
{
inline void *alloc(int32_t size)
{
    return std::malloc((size_t)size);
}
inline void free(void *block)
{
    std::free(block);
}
inline void *resize(void *block, int32_t size)
{
    return std::realloc(block, (size_t)size);
}
inline int32_t nostart(int32_t, void *)
{
    return 0;
}
} // namespace benchdriver

// Starts the driver with an engine heap of the given size.
inline void bench_startdriver(int32_t heapbytes)
{
    zo_driver_start(-1, nullptr, heapbytes, &benchdriver::nostart, &benchdriver::alloc,
                    &benchdriver::free, &benchdriver::resize, nullptr);
}
