// Presenting a 640 x 528 frame in the stand-in's window at scale 2, on SDL's offscreen
// driver with software drawing: the frame's upload, the scaled copy and the present
// that the video interface's flush adds with a window (budget: well under a 16.7 ms
// frame).
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_window.h"
#include "platform/sdk/vi.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void BM_WindowPresent(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
    sdk_reset();
    sdk_setwindow(1);
    sdk_setwindowscale(2);
    VIConfigure(&GXPal528IntDf);
    if (!sdk_window_isopen()) {
        state.SkipWithError("no window (SDL2 or its offscreen driver missing)");
        return;
    }
    std::vector<uint8_t> fb(size_t(640) * 528 * 2);
    for (size_t i = 0; i < fb.size(); i++)
        fb[i] = uint8_t(i * 7 + i / 1280);
    VISetNextFrameBuffer(fb.data());
    VIFlush();
    for (auto _ : state) {
        sdk_window_present();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    sdk_reset();
}
BENCHMARK(BM_WindowPresent)->Name("window/zo/present_640x528_x2")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
