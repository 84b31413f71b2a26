// The software voice mixer: 16 looping 16-bit voices mixed into 4096 output frames,
// as pairs mix16/zo/<case> and mix16/peer/<case> beside SDL2's SDL_MixAudioFormat
// adding the same stereo samples, plus the resampling case alone. Counters give the
// time per output frame and how many times faster than real time at 32 kHz.
#include "engine/media/zo_soundmixer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_driver.h"

#if ZO_BENCH_SDL2
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif

namespace
{

constexpr int32_t kFrames = 4096;
constexpr int32_t kRate = 32000;
constexpr int32_t kVoices = 16;
constexpr int32_t kVoiceFrames = 6000; // not a multiple of the buffer: voices wrap

// Interleaved stereo samples of voice n, the same for both sides of the pair.
std::vector<int16_t> samples(int32_t n)
{
    std::vector<int16_t> s(size_t(kVoiceFrames) * 2);
    uint32_t x = 0x9E3779B9u * uint32_t(n + 1);
    for (int16_t &v : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = int16_t(x >> 19); // keeps 16 voices' sums away from clamping
    }
    return s;
}

void counters(benchmark::State &state)
{
    state.counters["ns_per_frame"] =
        benchmark::Counter(kFrames * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    state.counters["x_realtime"] =
        benchmark::Counter(double(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// volume 0..255, frequency of every voice
void mixzo(benchmark::State &state, int32_t volume, int32_t frequency)
{
    static bool started = false;
    if (!started) {
        bench_startdriver(64 << 20);
        started = true;
    }
    if (!zo_soundmixer_init(1, kFrames * 8, kRate, kVoices * kVoiceFrames * 4)) {
        state.SkipWithError("the mixer did not start");
        return;
    }
    for (int32_t n = 0; n < kVoices; n++) {
        std::vector<int16_t> s = samples(n);
        void *data = zo_soundmixer_allocvoice(n, 1, int32_t(s.size() * 2));
        memcpy(data, s.data(), s.size() * 2);
        zo_soundmixer_playvoice(n, 0, frequency, volume, 0, ZO_SOUNDMIXER_LOOPING);
    }
    for (auto _ : state) {
        zo_soundmixer_update();
        benchmark::ClobberMemory();
    }
    zo_soundmixer_reset();
    counters(state);
}

void BM_zo_mix16(benchmark::State &state)
{
    mixzo(state, 255, kRate);
}
void BM_zo_mix16volume(benchmark::State &state)
{
    mixzo(state, 160, kRate);
}
void BM_zo_mix16resample(benchmark::State &state)
{
    mixzo(state, 200, 22050);
}

} // namespace

BENCHMARK(BM_zo_mix16)->Name("mix16/zo/stereo");
BENCHMARK(BM_zo_mix16volume)->Name("mix16/zo/volume");
BENCHMARK(BM_zo_mix16resample)->Name("mix16resample/zo");

#if ZO_BENCH_SDL2
namespace
{

// The peer adds each voice's next 4096 frames into a zeroed 16-bit buffer, with
// its own wrap of the voice's data as the mixer does.
void mixpeer(benchmark::State &state, int volume)
{
    std::vector<std::vector<int16_t>> voice;
    for (int32_t n = 0; n < kVoices; n++)
        voice.push_back(samples(n));
    std::vector<int16_t> out(size_t(kFrames) * 2);
    int32_t position = 0; // frames, the same for every voice
    for (auto _ : state) {
        memset(out.data(), 0, out.size() * 2);
        int32_t first = kVoiceFrames - position < kFrames ? kVoiceFrames - position : kFrames;
        for (const std::vector<int16_t> &v : voice) {
            const Uint8 *src = reinterpret_cast<const Uint8 *>(v.data() + 2 * position);
            SDL_MixAudioFormat(reinterpret_cast<Uint8 *>(out.data()), src, AUDIO_S16SYS,
                               Uint32(first * 4), volume);
            if (first < kFrames)
                SDL_MixAudioFormat(reinterpret_cast<Uint8 *>(out.data() + 2 * first),
                                   reinterpret_cast<const Uint8 *>(v.data()), AUDIO_S16SYS,
                                   Uint32((kFrames - first) * 4), volume);
        }
        position = (position + kFrames) % kVoiceFrames;
        benchmark::ClobberMemory();
    }
    counters(state);
}

void BM_peer_mix16(benchmark::State &state)
{
    mixpeer(state, SDL_MIX_MAXVOLUME);
}
void BM_peer_mix16volume(benchmark::State &state)
{
    mixpeer(state, SDL_MIX_MAXVOLUME * 160 / 255);
}

} // namespace

BENCHMARK(BM_peer_mix16)->Name("mix16/peer/stereo");
BENCHMARK(BM_peer_mix16volume)->Name("mix16/peer/volume");
#endif

BENCHMARK_MAIN();
