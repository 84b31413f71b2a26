// The stand-in's voice mixer: 16 looping ADPCM voices at assorted rates decoded,
// resampled to 32 kHz and mixed, one second of sound per iteration, beside
// libsamplerate's linear converter resampling and summing the same 16 streams already
// decoded. The counter "realtime" is seconds of sound mixed per second.
#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_SAMPLERATE
#include <samplerate.h>
#endif

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// Also the divisor of each voice's volume: 0x8000 / 16 = 0x800, so sixteen full-scale voices
// together reach full scale and no more.
constexpr int32_t k_voices = 16;
constexpr int32_t k_samples = 22050; // per voice, looped

struct Voice {
    int32_t rate;
    std::vector<int16_t> pcm;
    std::vector<uint8_t> stream;
};

// Built on the first call and kept for the whole run. The mixer voices are given pointers into the
// streams, so the vector must not be changed or freed while they play.
const std::vector<Voice> &voices()
{
    static std::vector<Voice> v = [] {
        // Each rate serves four voices. At 32 kHz output they step 0.689, 1, 1.378 and 0.5 input
        // samples per output sample.
        const int32_t rates[4] = {22050, 32000, 44100, 16000};
        std::vector<Voice> all(k_voices);
        for (int32_t k = 0; k < k_voices; k++) {
            Voice &x = all[size_t(k)];
            x.rate = rates[k % 4];
            x.pcm.resize(k_samples);
            // The tone differs from voice to voice through k. The peak is at most 2000 + 500, well
            // inside int16_t.
            for (int32_t i = 0; i < k_samples; i++)
                x.pcm[size_t(i)] =
                    int16_t(2000 * std::sin(i * (0.01 + 0.003 * k)) + 500 * std::sin(i * 0.37));
            x.stream.resize(size_t(sdk_adpcm_streamsize(k_samples)));
            sdk_adpcm_encode(x.pcm.data(), k_samples, x.rate, x.stream.data());
        }
        return all;
    }();
    return v;
}

// Reads a big-endian signed value: the bytes 0xFF 0xFE give -2.
int16_t be16(const uint8_t *p)
{
    return int16_t(p[0] << 8 | p[1]);
}

void mixZo(benchmark::State &st)
{
    sdk_setvirtualclock(1);
    sdk_ax_start(k_voices);
    for (const Voice &v : voices()) {
        AXVPB *p = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
        // Loop start and current position are both 2 because addresses count nibbles and the first
        // two nibbles of an ADPCM frame hold its predictor and scale. The end is the address of
        // the last sample, inclusive.
        AXPBADDR addr = {1,
                         AX_PB_FORMAT_ADPCM,
                         v.stream.data() + SDK_ADPCM_HEADER,
                         uint32_t(v.stream.size() - SDK_ADPCM_HEADER),
                         2,
                         sdk_adpcm_address(k_samples - 1),
                         2};
        AXSetVoiceAddr(p, &addr);
        AXPBADPCM adpcm = {};
        // The 16 coefficients form 8 pairs: k = 5 goes to a[2][1] from bytes 10 and 11 of the
        // table.
        for (int32_t k = 0; k < 16; k++)
            adpcm.a[k / 2][k % 2] = be16(v.stream.data() + SDK_ADPCM_COEF + 2 * k);
        AXSetVoiceAdpcm(p, &adpcm);
        // Input samples per output sample in 16.16 fixed point: 44100 Hz gives 90316, split below
        // into 1 and 24780.
        const uint32_t ratio = uint32_t(65536.0 * (v.rate / 32000.0));
        AXPBSRC src = {uint16_t(ratio >> 16), uint16_t(ratio), 0, {0, 0, 0, 0}};
        AXSetVoiceSrc(p, &src);
        AXPBVE ve = {0x8000 / k_voices, 0};
        AXSetVoiceVe(p, &ve);
        // Started last, once address, coefficients, ratio and volume are in place.
        AXSetVoiceState(p, AX_PB_STATE_RUN);
    }
    for (auto _ : st) {
        OSSleepTicks(OS_TIMER_CLOCK); // one second
        sdk_ax_mix();
    }
    sdk_ax_stop();
    // An iteration stands for one second of sound, so iterations per second is the real-time
    // factor.
    st.counters["realtime"] =
        benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

#if ZO_BENCH_SAMPLERATE
void mixPeer(benchmark::State &st)
{
    // the decoded streams, looped to cover a second at their own rates
    std::vector<std::vector<float>> in(k_voices);
    std::vector<SRC_STATE *> src(k_voices);
    for (int32_t k = 0; k < k_voices; k++) {
        const Voice &v = voices()[size_t(k)];
        std::vector<int16_t> d(k_samples);
        sdk_adpcm_decode(v.stream.data(), int32_t(v.stream.size()), d.data(), k_samples);
        in[size_t(k)].resize(size_t(v.rate) + 64);
        // The modulo does the looping: at 44100 Hz the 22050 samples are gone through twice, then
        // 64 more from the start.
        for (size_t i = 0; i < in[size_t(k)].size(); i++)
            in[size_t(k)][i] = d[i % k_samples] / 32768.0f;
        int error = 0;
        src[size_t(k)] = src_new(SRC_LINEAR, 1, &error);
    }
    std::vector<float> out(32000 + 64), mix(32000 * 2);
    for (auto _ : st) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int32_t k = 0; k < k_voices; k++) {
            SRC_DATA d = {};
            d.data_in = in[size_t(k)].data();
            d.input_frames = long(in[size_t(k)].size());
            d.data_out = out.data();
            d.output_frames = 32000;
            // Output over input, the inverse of the ratio mixZo sets: 22050 Hz gives about 1.451.
            d.src_ratio = 32000.0 / voices()[size_t(k)].rate;
            if (src_process(src[size_t(k)], &d) != 0)
                abort();
            // The converter may yield fewer frames than asked. The limit of 32000 keeps 2 * i + 1
            // at 63999 or below, inside mix.
            for (long i = 0; i < d.output_frames_gen; i++) {
                mix[size_t(2 * i)] += out[size_t(i)] / k_voices;
                mix[size_t(2 * i + 1)] += out[size_t(i)] / k_voices;
            }
        }
        benchmark::DoNotOptimize(mix.data());
    }
    for (SRC_STATE *s : src)
        src_delete(s);
    st.counters["realtime"] =
        benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("voices/mix16/zo", mixZo);
#if ZO_BENCH_SAMPLERATE
    benchmark::RegisterBenchmark("voices/mix16/peer", mixPeer);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
