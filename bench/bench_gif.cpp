// GIF decoding speed of the engine's reader beside giflib's (when its development package
// is installed), on 512 x 512 files that the engine's writer made: a smooth picture with
// noise in 256 colours, a flat cartoon-like one, and the smooth one interlaced. Both read
// from memory; bytes per second count the decoded pixels.
#include "bench/bench_driver.h"
#include "engine/files/zo_filememory.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_GIFLIB
#include <gif_lib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<uint8_t>;
// Side of every picture in pixels. The buffers, the comparison and the byte rates all assume 512 *
// 512 = 262144 one-byte pixels.
constexpr int k_side = 512;

struct Corpus {
    std::string name;
    bytes file;
};

// The engine's GIF of the pixels, through a memory file.
bytes writeGif(const char *name, const bytes &pixels, bool interlace)
{
    zo_tbitmap *p = zo_bitmap_create(name, k_side, k_side, 8);
    // One copy of the whole picture relies on 8-bit rows lying end to end, with no padding between
    // them.
    std::memcpy(p->picture, pixels.data(), pixels.size());
    // Every possible pixel byte gets its own entry; i = 100 passes 255, 100, 44 (300 & 255) and
    // 155.
    for (int i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, 255, i, (i * 3) & 255, 255 - i);
    // Installed empty under the name that the save writes to and zo_filememory_getbuffer then
    // reads back.
    zo_filememory_directinstall(name, nullptr, 0);
    if (zo_bitmap_savegif(p, name) != 0)
        abort();
    zo_bitmap_free(p);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(name, &buffer, &size);
    // Copied out before the memory file is uninstalled.
    bytes file((uint8_t *)buffer, (uint8_t *)buffer + size);
    if (interlace) {
        // the rows in the order of the four passes, and the descriptor's flag
        bytes inter = pixels;
        // The passes take 64, 64, 128 and 256 rows, 512 in all, so stored row 64 is picture row 4
        // and stored row 256 is picture row 1.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        int row = 0;
        for (int pass = 0; pass < 4; pass++)
            for (int y = start[pass]; y < k_side; y += step[pass])
                std::memcpy(&inter[(size_t)row++ * k_side], &pixels[(size_t)y * k_side], k_side);
        // The nested call installs the same name again, so it is released first.
        zo_filememory_uninstall(name);
        file = writeGif(name, inter, false);
        // Header 6, screen descriptor 7 and 256 palette entries of 3 bytes put the image
        // descriptor at 781; its flags are 9 bytes in, and 0x40 marks interlacing. This holds only
        // while the writer puts no extension block before the image.
        file[6 + 7 + 768 + 9] |= 0x40;
    }
    zo_filememory_uninstall(name);
    return file;
}

std::vector<Corpus> corpora()
{
    // The fixed seed gives the same noise, and so the same files, on each run.
    std::mt19937 rng(7);
    bytes smooth((size_t)k_side * k_side), flat(smooth.size());
    for (int y = 0; y < k_side; y++)
        for (int x = 0; x < k_side; x++) {
            // The slope reaches 255 at the last corner, where noise of 5 makes 260 and wraps to 4.
            smooth[(size_t)y * k_side + x] = (uint8_t)((x + y) / 4 + rng() % 6);
            int cell = (x / 64 + y / 48) % 5;
            bool disc = (x - 300) * (x - 300) + (y - 200) * (y - 200) < 90 * 90;
            // Cells give 0, 9, 18, 27 or 36: x = 130, y = 100 is cell (2 + 2) % 5 = 4, so 36.
            flat[(size_t)y * k_side + x] = (uint8_t)(disc ? 200 : cell * 9);
        }
    return {{"smooth", writeGif("smooth.gif", smooth, false)},
            {"flat", writeGif("flat.gif", flat, false)},
            {"interlaced", writeGif("inter.gif", smooth, true)}};
}

void engineDecode(benchmark::State &st, const Corpus *c)
{
    // Installed once, outside the timed loop, which covers the load and the free.
    zo_filememory_directinstall("bench.gif", c->file.data(), (int32_t)c->file.size());
    for (auto _ : st) {
        zo_tbitmap *p = zo_bitmap_loadgif("bench.gif");
        if (!p)
            abort();
        benchmark::DoNotOptimize(p->picture[0]);
        zo_bitmap_free(p);
    }
    zo_filememory_uninstall("bench.gif");
    // Counts decoded pixels rather than file bytes, so files that compress differently stay
    // comparable.
    st.SetBytesProcessed((int64_t)st.iterations() * k_side * k_side);
    st.counters["file_bytes"] = (double)c->file.size();
}

#if ZO_BENCH_GIFLIB
// Read position in a file held in memory; at never passes the file's size, which keeps the
// subtraction in readMemory from wrapping.
struct Reader {
    const bytes *file;
    size_t at;
};

// giflib's read callback. Near the end it returns fewer bytes than asked: with 4 left and n = 8 it
// copies 4 and returns 4, then 0 on the next call.
int readMemory(GifFileType *gif, GifByteType *out, int n)
{
    Reader *r = (Reader *)gif->UserData;
    size_t k = std::min((size_t)n, r->file->size() - r->at);
    std::memcpy(out, r->file->data() + r->at, k);
    r->at += k;
    return (int)k;
}

// giflib's whole decode: the file opened from memory and every image read.
GifFileType *giflibDecode(const bytes &file)
{
    // Lives only for this call. DGifSlurp does all the reading before the return, so callers may
    // use the decoded images but not read further, and must close the result.
    Reader r = {&file, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&r, readMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK)
        abort();
    return gif;
}

void giflibBench(benchmark::State &st, const Corpus *c)
{
    for (auto _ : st) {
        GifFileType *gif = giflibDecode(c->file);
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
        int error = 0;
        // Closing is timed too, as the engine's loop times its free.
        DGifCloseFile(gif, &error);
    }
    st.SetBytesProcessed((int64_t)st.iterations() * k_side * k_side);
}

// Both decoders give the same pixels.
void checkSame(const Corpus &c)
{
    zo_filememory_directinstall("check.gif", c.file.data(), (int32_t)c.file.size());
    zo_tbitmap *p = zo_bitmap_loadgif("check.gif");
    GifFileType *gif = giflibDecode(c.file);
    // Compares palette indices, not colours; a failed engine load counts as a difference.
    bool same =
        p && std::memcmp(p->picture, gif->SavedImages[0].RasterBits, (size_t)k_side * k_side) == 0;
    int error = 0;
    DGifCloseFile(gif, &error);
    zo_bitmap_free(p);
    zo_filememory_uninstall("check.gif");
    if (!same) {
        std::fprintf(stderr, "%s: the decoders disagree\n", c.name.c_str());
        abort();
    }
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bench_startdriver(64 << 20);
    zo_bitmap_install();
    // Static and never resized, because the registered benchmarks keep pointers to its elements
    // until they run.
    static const std::vector<Corpus> all = corpora();
    for (const Corpus &c : all) {
        benchmark::RegisterBenchmark(("decode/" + c.name + "/engine").c_str(), engineDecode, &c);
#if ZO_BENCH_GIFLIB
        // Runs before any timing, so a mismatch stops the program without results.
        checkSame(c);
        benchmark::RegisterBenchmark(("decode/" + c.name + "/giflib").c_str(), giflibBench, &c);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
