// Decoding speed of each sound crunch level and WAV loading, on ten seconds of 22050 Hz
// stereo, beside libsndfile's IMA ADPCM decoder (the nearest kin of level 2) and its
// WAV reader on the same sample count. Bytes per second count plain sample bytes; the
// counter "realtime" is seconds of sound decoded per second.
#include "bench/bench_driver.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_SNDFILE
#include <sndfile.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<uint8_t>;

constexpr int32_t k_rate = 22050;
// 22050 * 10 gives 220500 frames, a frame being one sample for each of the two channels, so
// k_seconds comes to exactly 10.
constexpr int32_t k_frames = k_rate * 10;
constexpr double k_seconds = double(k_frames) / k_rate;

// Two voices of harmonics with a little noise: sound-effect-like material.
const std::vector<int16_t> &corpus()
{
    // Built on the first call and kept, so later calls only return the reference and every case
    // works on the same samples. The fixed seed repeats the noise from run to run.
    static std::vector<int16_t> v = [] {
        std::vector<int16_t> s(size_t(k_frames) * 2);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-300, 300);
        for (int32_t i = 0; i < k_frames; i++) {
            const double t = double(i) / k_rate;
            const double a =
                7000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 660 * t);
            const double b =
                6000 * std::sin(2 * M_PI * 330 * t) + 2500 * std::sin(2 * M_PI * 990 * t);
            // The left peak stays within 7000 + 3000 + 300 = 10300 and the right within 8800, so
            // the narrowing to 16 bits cannot overflow. Louder voices would have to keep that
            // margin.
            s[2 * i] = int16_t(a + noise(rng));
            s[2 * i + 1] = int16_t(b + noise(rng));
        }
        return s;
    }();
    return v;
}

// Plain size in bytes: 220500 frames * 2 channels * 2 bytes = 882000.
constexpr int32_t k_size = k_frames * 4;

typedef void (*soundcoder)(const int16_t *, uint8_t *, int32_t, int32_t *);
typedef void (*sounddecoder)(const uint8_t **, int16_t **, int32_t, int32_t);
// Both tables are indexed by crunch level. Entry 0 is null, so a caller must pass 1 to 5, as main
// does.
const soundcoder coders[6] = {nullptr,          zo_sound_crunch1, zo_sound_crunch2,
                              zo_sound_crunch3, zo_sound_crunch4, zo_sound_crunch5};
const sounddecoder decoders[6] = {nullptr,
                                  zo_sound_decrunch1,
                                  zo_sound_decrunch2,
                                  zo_sound_decrunch3,
                                  zo_sound_decrunch4,
                                  zo_sound_decrunch5};

// Call after the timing loop, when iterations() holds the final count. Each pass counts as k_size
// plain bytes however small the packed form is, which keeps the levels comparable. With 100 passes
// in half a second, "realtime" reads 10 * 100 / 0.5 = 2000.
void setrates(benchmark::State &st)
{
    st.SetBytesProcessed(int64_t(st.iterations()) * k_size);
    st.counters["realtime"] =
        benchmark::Counter(k_seconds * double(st.iterations()), benchmark::Counter::kIsRate);
}

// The level's codec stream alone.
void decodeLevel(benchmark::State &st, int32_t level)
{
    bytes stream(size_t(k_size), 0);
    int32_t length = k_size;
    // Encoding happens once, outside the loop, so only decoding is timed.
    coders[level](corpus().data(), stream.data(), 1, &length);
    std::vector<int16_t> out(corpus().size());
    for (auto _ : st) {
        // The decoder takes the addresses of both pointers and may move them, so each pass starts
        // again from fresh copies.
        const uint8_t *in = stream.data();
        int16_t *o = out.data();
        decoders[level](&in, &o, 1, k_size);
        benchmark::DoNotOptimize(out.data());
    }
    setrates(st);
}

// A packed sound brought back to level 0: method 5 unpacking, then the codec.
void unpackLevel(benchmark::State &st, int32_t level)
{
    zo_tsound *packed = zo_sound_create("bench", k_rate, 1, k_frames);
    std::memcpy(packed->data, corpus().data(), size_t(k_size));
    zo_sound_crunch(packed, level);
    for (auto _ : st) {
        st.PauseTiming();
        // Crunching to level 0 changes the sound in place, so each pass needs its own packed copy.
        // Copying and freeing sit between PauseTiming and ResumeTiming to stay out of the result.
        zo_tsound *s = zo_sound_copy(packed);
        st.ResumeTiming();
        zo_sound_crunch(s, 0);
        benchmark::DoNotOptimize(s->data);
        st.PauseTiming();
        zo_sound_free(s);
        st.ResumeTiming();
    }
    zo_sound_free(packed);
    setrates(st);
}

bytes wavFile()
{
    zo_tsound *s = zo_sound_create("bench", k_rate, 1, k_frames);
    std::memcpy(s->data, corpus().data(), size_t(k_size));
    bytes f(44 + size_t(k_size));
    // These bytes are literals and do not follow k_rate or the channel count, so changing either
    // means editing the table too. The two size fields stay zero here and are filled in below.
    const uint8_t header[44] = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                                'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                2,   0,   0x22, 0x56, 0,   0,   0x88, 0x58, 1,   0,   4,
                                0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    std::memcpy(f.data(), header, 44);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
    // samples, 882036 in all.
    const uint32_t riff = 36 + k_size;
    // Sizes are stored low byte first whatever the host's order: 882036 is 0x0D7574 and goes out
    // as 74 75 0D 00.
    for (int i = 0; i < 4; i++) {
        f[4 + i] = uint8_t(riff >> (8 * i));
        f[40 + i] = uint8_t(uint32_t(k_size) >> (8 * i));
    }
    for (int32_t i = 0; i < k_frames * 2; i++) {
        f[44 + 2 * i] = uint8_t(corpus()[i]);
        // Going through uint16_t makes the shift work on the plain bit pattern: -2 is FFFE and is
        // stored as FE FF.
        f[45 + 2 * i] = uint8_t(uint16_t(corpus()[i]) >> 8);
    }
    zo_sound_free(s);
    return f;
}

void wavLoadZo(benchmark::State &st)
{
    const bytes f = wavFile();
    zo_filememory_directinstall("bench.wav", f.data(), int32_t(f.size()));
    for (auto _ : st) {
        zo_tsound *s = zo_sound_loadwav("bench.wav");
        // A failed or short load stops the program rather than passing for a fast one.
        if (!s || s->size != k_size)
            abort();
        benchmark::DoNotOptimize(s->data);
        zo_sound_free(s);
    }
    zo_filememory_uninstall("bench.wav");
    setrates(st);
}

#if ZO_BENCH_SNDFILE
// libsndfile reading a file held in memory.
struct Memory {
    const bytes *file;
    bytes *out;
    sf_count_t at;
};
sf_count_t vlength(void *u)
{
    Memory *m = (Memory *)u;
    return sf_count_t(m->file ? m->file->size() : m->out->size());
}
sf_count_t vseek(sf_count_t off, int whence, void *u)
{
    Memory *m = (Memory *)u;
    // The new position is not limited to the length; vread answers 0 from past the end, and vwrite
    // grows the buffer to reach it.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : vlength(u);
    m->at = base + off;
    return m->at;
}
sf_count_t vread(void *ptr, sf_count_t count, void *u)
{
    Memory *m = (Memory *)u;
    const bytes &b = m->file ? *m->file : *m->out;
    // Cuts the request to what is left: with 10 bytes held and at 8, asking for 4 gives 2. At or
    // past the end n is zero or less, and nothing is copied.
    sf_count_t n = std::min<sf_count_t>(count, sf_count_t(b.size()) - m->at);
    if (n <= 0)
        return 0;
    std::memcpy(ptr, b.data() + m->at, size_t(n));
    m->at += n;
    return n;
}
sf_count_t vwrite(const void *ptr, sf_count_t count, void *u)
{
    Memory *m = (Memory *)u;
    // Grows only when the write passes the end, so libsndfile can seek back and rewrite its header
    // without losing the data after it.
    if (size_t(m->at + count) > m->out->size())
        m->out->resize(size_t(m->at + count));
    std::memcpy(m->out->data() + m->at, ptr, size_t(count));
    m->at += count;
    return count;
}
sf_count_t vtell(void *u)
{
    return ((Memory *)u)->at;
}
// The initialiser is positional and must keep SF_VIRTUAL_IO's order: length, seek, read, write,
// tell.
SF_VIRTUAL_IO vio = {vlength, vseek, vread, vwrite, vtell};

bytes imaFile()
{
    bytes out;
    Memory m = {nullptr, &out, 0};
    SF_INFO info = {};
    info.samplerate = k_rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE *f = sf_open_virtual(&vio, SFM_WRITE, &info, &m);
    if (!f)
        abort();
    sf_writef_short(f, corpus().data(), k_frames);
    // Closing writes out the last block and the final header through vio, so it must come before
    // out is returned.
    sf_close(f);
    return out;
}

void readPeer(benchmark::State &st, const bytes &file)
{
    std::vector<int16_t> out(corpus().size());
    for (auto _ : st) {
        // A new Memory starts at byte 0, so every pass opens, reads and closes the whole file; the
        // peer's times include header parsing as well as decoding.
        Memory m = {&file, nullptr, 0};
        SF_INFO info = {};
        SNDFILE *f = sf_open_virtual(&vio, SFM_READ, &info, &m);
        if (!f || sf_readf_short(f, out.data(), k_frames) != k_frames)
            abort();
        sf_close(f);
        benchmark::DoNotOptimize(out.data());
    }
    setrates(st);
}

void decodePeer(benchmark::State &st)
{
    // The file is built once, before readPeer's loop, and the temporary lives until readPeer
    // returns.
    readPeer(st, imaFile());
}
void wavLoadPeer(benchmark::State &st)
{
    readPeer(st, wavFile());
}
#endif

} // namespace

int main(int argc, char **argv)
{
    // The engine must be started before any benchmark body runs, since they call its sound and
    // file functions.
    bench_startdriver(128 << 20);
    for (int32_t level = 1; level <= 5; level++) {
        benchmark::RegisterBenchmark(("decode/level" + std::to_string(level) + "/zo").c_str(),
                                     decodeLevel, level);
        benchmark::RegisterBenchmark(("unpack/level" + std::to_string(level) + "/zo").c_str(),
                                     unpackLevel, level);
    }
    benchmark::RegisterBenchmark("wav/load/zo", wavLoadZo);
#if ZO_BENCH_SNDFILE
    // level 2 set beside the IMA ADPCM decoder under one name
    benchmark::RegisterBenchmark("adpcm/decode/zo", decodeLevel, 2);
    benchmark::RegisterBenchmark("adpcm/decode/peer", decodePeer);
    benchmark::RegisterBenchmark("wav/load/peer", wavLoadPeer);
#endif
    // Initialize takes the library's own flags, such as the name filter, out of argv; the cases
    // above must be registered before the run starts.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
