// Wall-clock time of a call, for tests that hold a loader to a time limit on damaged
// input.
#pragma once

#include <chrono>

namespace zotest
{

// Milliseconds that f() took.
template <typename F> double millisecondsOf(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace zotest
