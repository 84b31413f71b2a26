// The sound editor's "Volume" on ten seconds of 44.1 kHz stereo beside a plain saturating
// scalar loop over the same samples (the arithmetic floor: the samples times the factor,
// truncated and clamped to 16 bits), and the window editor's resource file reader over a
// 4,096-resource file beside reading the same file's bytes through the file layer. The
// counter "realtime" is seconds of sound processed per CPU second; "MB/s" is megabytes
// of the resource file per CPU second.
#include "bench/bench_driver.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/media/zo_sound.h"
#include "tools/desktop/zo_soundeditor.h"
#include "tools/desktop/zo_wbeditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int32_t k_rate = 44100;
constexpr int32_t k_frames = k_rate * 10;
constexpr double k_seconds = double(k_frames) / k_rate;
// a factor above 1 so that part of the material saturates at both ends
constexpr float k_factor = 1.7f;

void startengine()
{
    static const bool started = [] {
        bench_startdriver(512 << 20);
        return true;
    }();
    (void)started;
}

// Two voices of harmonics with noise, loud enough that k_factor clips their peaks.
const std::vector<int16_t> &material()
{
    static const std::vector<int16_t> v = [] {
        std::vector<int16_t> s(size_t(k_frames) * 2);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> noise(-400, 400);
        for (int32_t i = 0; i < k_frames; i++) {
            const double t = double(i) / k_rate;
            const double a =
                18000 * std::sin(2 * M_PI * 220 * t) + 6000 * std::sin(2 * M_PI * 660 * t);
            const double b =
                16000 * std::sin(2 * M_PI * 330 * t) + 7000 * std::sin(2 * M_PI * 990 * t);
            s[2 * i] = int16_t(std::lround(a) + noise(rng));
            s[2 * i + 1] = int16_t(std::lround(b) + noise(rng));
        }
        return s;
    }();
    return v;
}

// The floor: one multiply, clamp and truncation a sample, over the bare array.
void floorvolume(int16_t *s, size_t n, float factor)
{
    for (size_t i = 0; i < n; i++) {
        const float v = (float)s[i] * factor;
        s[i] = (int16_t)(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : (int32_t)v);
    }
}

void setsoundrates(benchmark::State &st)
{
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(material().size() * 2));
    st.counters["realtime"] =
        benchmark::Counter(k_seconds * double(st.iterations()), benchmark::Counter::kIsRate);
}

// Each pass restores the material untimed, so both sides scale the same samples.
void BM_zo_volume(benchmark::State &st)
{
    startengine();
    const std::vector<int16_t> &m = material();
    zo_tsound *sound = zo_sound_create("bench", k_rate, 1, k_frames);
    if (!sound || zo_sound_getsize(sound) != (int32_t)(m.size() * 2)) {
        st.SkipWithError("the sound was not created");
        return;
    }
    std::vector<int16_t> expected(m);
    floorvolume(expected.data(), expected.size(), k_factor);
    for (auto _ : st) {
        st.PauseTiming();
        memcpy(sound->data, m.data(), m.size() * 2);
        st.ResumeTiming();
        zo_soundeditor_volume(sound, k_factor);
        benchmark::ClobberMemory();
    }
    if (memcmp(sound->data, expected.data(), expected.size() * 2) != 0) {
        fprintf(stderr, "Volume and the plain loop disagree\n");
        abort();
    }
    zo_sound_free(sound);
    setsoundrates(st);
}

void BM_floor_volume(benchmark::State &st)
{
    const std::vector<int16_t> &m = material();
    std::vector<int16_t> samples(m.size());
    for (auto _ : st) {
        st.PauseTiming();
        memcpy(samples.data(), m.data(), m.size() * 2);
        st.ResumeTiming();
        floorvolume(samples.data(), samples.size(), k_factor);
        benchmark::ClobberMemory();
    }
    setsoundrates(st);
}

BENCHMARK(BM_zo_volume)->Name("soundvolume/zo/10s44100stereo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_floor_volume)->Name("soundvolume/floor/10s44100stereo")->Unit(benchmark::kMillisecond);
// the same call again, for its real-time rate on a row of its own
BENCHMARK(BM_zo_volume)->Name("soundvolumerate/zo/10s44100stereo")->Unit(benchmark::kMillisecond);

constexpr int32_t k_resources = ZO_WBEDITOR_MAXRESOURCE;
const char *const k_rscname = "bench.rsc";

// A description of 4,096 resources cycling through every type, each property filled as
// the editor fills it, written by the editor's own writer.
const std::vector<uint8_t> &rscfile()
{
    static const std::vector<uint8_t> file = [] {
        startengine();
        zo_twbeditor e;
        memset(&e, 0, sizeof e);
        e.sizex = 1024;
        e.sizey = 1024;
        e.flag = 5;
        zo_str_copy(e.windowname, "Bench window");
        zo_str_copy(e.ptrwindowname, "benchwindow");
        zo_str_copy(e.menuname, "benchmenu");
        zo_str_copy(e.bitmapname, "benchbitmap");
        for (int32_t i = 0; i < k_resources; i++) {
            const int32_t at = zo_wbeditor_addressource(&e);
            zo_twbeditorressource &r = e.ressource[at];
            r.type = i % ZO_WBEDITOR_NBTYPE;
            r.x = (i * 7) % 1000;
            r.y = (i * 13) % 1000;
            snprintf(r.property[ZO_WBP_NAME], ZO_STR_SIZE, "resource%d", i);
            snprintf(r.property[ZO_WBP_TEXT], ZO_STR_SIZE, "Label number %d", i);
            zo_wbeditor_normalize(&r);
        }
        zo_filememory_directcreate(k_rscname);
        if (zo_wbeditor_write(&e, k_rscname) != 0) {
            fprintf(stderr, "the resource file was not written\n");
            abort();
        }
        zo_wbeditor_free(&e);
        void *buffer = nullptr;
        int32_t size = 0;
        zo_filememory_getbuffer(k_rscname, &buffer, &size);
        std::vector<uint8_t> out((uint8_t *)buffer, (uint8_t *)buffer + size);
        zo_filememory_uninstall(k_rscname);
        return out;
    }();
    return file;
}

void setrscrates(benchmark::State &st)
{
    const double bytes = double(rscfile().size()) * double(st.iterations());
    st.SetBytesProcessed(int64_t(bytes));
    st.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    st.SetLabel(std::to_string(rscfile().size()) + " bytes");
}

void BM_zo_rscread(benchmark::State &st)
{
    const std::vector<uint8_t> &file = rscfile();
    zo_filememory_directinstall(k_rscname, file.data(), (int32_t)file.size());
    zo_twbeditor e;
    memset(&e, 0, sizeof e);
    for (auto _ : st) {
        zo_wbeditor_read(&e, k_rscname);
        benchmark::DoNotOptimize(e.ressource);
    }
    const zo_twbeditorressource *last = e.nbressource ? &e.ressource[e.nbressource - 1] : nullptr;
    if (e.nbressource != k_resources || !last ||
        strcmp(last->property[ZO_WBP_NAME], "resource4095") != 0 || e.flag != 5) {
        fprintf(stderr, "the resource file did not read whole\n");
        abort();
    }
    zo_wbeditor_free(&e);
    zo_filememory_uninstall(k_rscname);
    setrscrates(st);
}

// The floor: the same file's bytes through the same file layer, into one buffer.
void BM_floor_rscread(benchmark::State &st)
{
    const std::vector<uint8_t> &file = rscfile();
    zo_filememory_directinstall(k_rscname, file.data(), (int32_t)file.size());
    std::vector<uint8_t> into(file.size());
    for (auto _ : st) {
        const int32_t size = zo_file_getsize(k_rscname);
        int32_t handle = -1;
        zo_file_open(k_rscname, &handle, 1);
        zo_file_read(handle, into.data(), size);
        zo_file_close(handle);
        benchmark::DoNotOptimize(into.data());
        benchmark::ClobberMemory();
    }
    if (memcmp(into.data(), file.data(), file.size()) != 0) {
        fprintf(stderr, "the file's bytes did not read whole\n");
        abort();
    }
    zo_filememory_uninstall(k_rscname);
    setrscrates(st);
}

BENCHMARK(BM_zo_rscread)->Name("rscread/zo/4096resources")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_floor_rscread)->Name("rscread/floor/4096resources")->Unit(benchmark::kMillisecond);
// the same reads again, for their rates on rows of their own
BENCHMARK(BM_zo_rscread)->Name("rscreadrate/zo/4096resources")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_floor_rscread)->Name("rscreadrate/floor/4096resources")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
