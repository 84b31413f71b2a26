// Pack and unpack speed and ratio of the compressor's methods on one corpus (text, the
// project's own binary, 16-bit pictures), beside zlib, lz4 and zstd for comparison. The
// counter "ratio" is packed size / original size; bytes per second count original bytes.
// The pair lz/decode/zo/... and lz/decode/peer/... sets method 3's decoding beside lz4's
// on larger corpora of text and of programs.
#include "bench/bench_driver.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_sys.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#if ZO_BENCH_LZ4
#include <lz4.h>
#endif
#if ZO_BENCH_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<uint8_t>;

bytes readAll(const std::filesystem::path &p)
{
    // Binary mode keeps the bytes as stored on platforms that would otherwise translate line ends.
    std::ifstream in(p, std::ios::binary);
    // The stream buffer iterators copy raw characters without skipping white space. A file that
    // can't be opened gives an empty vector rather than an error, so a caller just appends nothing
    // from it.
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The engine's own sources, about a megabyte.
bytes textCorpus()
{
    bytes out;
    std::vector<std::filesystem::path> files;
    // ZO_SOURCE_DIR has to be a string literal, because it is joined to "/engine" at compile time.
    for (auto &e : std::filesystem::recursive_directory_iterator(ZO_SOURCE_DIR "/engine"))
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
            files.push_back(e.path());
    // Directory iteration has no specified order. Sorting the paths makes the corpus the same for
    // the same source tree, so ratios can be compared between runs.
    std::sort(files.begin(), files.end());
    for (auto &f : files) {
        bytes b = readAll(f);
        out.insert(out.end(), b.begin(), b.end());
        // Reading stops after the file that reaches 1 MiB, so the buffer may overshoot by part of
        // that file; the resize below cuts it back.
        if (out.size() >= (1u << 20))
            break;
    }
    // The minimum keeps a smaller tree at its real size, where a plain resize would pad it with
    // zeros. For example 1,100,000 bytes are cut to 1,048,576, while 900,000 stay 900,000.
    out.resize(std::min<size_t>(out.size(), 1u << 20));
    return out;
}

#if ZO_BENCH_LZ4
// Corpora of the LZ decoding pair, up to 8 MB each: the engine's sources, and the
// programs of /usr/bin (at most 512 KB from each, in name order) as this machine has
// them.
constexpr size_t k_pairlimit = 8u << 20;

bytes sourcesCorpus()
{
    std::vector<std::filesystem::path> files;
    for (auto &e : std::filesystem::recursive_directory_iterator(ZO_SOURCE_DIR "/engine"))
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
            files.push_back(e.path());
    // Sorted for the same reason as in textCorpus: the cut at the limit must fall at the same
    // place on each run over the same tree.
    std::sort(files.begin(), files.end());
    bytes out;
    for (auto &f : files) {
        bytes b = readAll(f);
        out.insert(out.end(), b.begin(), b.end());
        if (out.size() >= k_pairlimit)
            break;
    }
    out.resize(std::min(out.size(), k_pairlimit));
    return out;
}

// Builds the binary half of the decoding pair from whatever programs are installed, so its figures
// compare the two decoders on one machine and not one machine with another.
bytes programsCorpus()
{
    std::vector<std::filesystem::path> files;
    // With the error code a directory that can't be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (auto &e : std::filesystem::directory_iterator("/usr/bin", ec))
        if (!e.is_symlink() && e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    bytes out;
    for (auto &f : files) {
        bytes b = readAll(f);
        // The cap stops a few large programs from filling the corpus: at 512 KB each, at least 16
        // files are needed to reach 8 MB. Shorter files keep their own length.
        b.resize(std::min<size_t>(b.size(), 512u << 10));
        out.insert(out.end(), b.begin(), b.end());
        if (out.size() >= k_pairlimit)
            break;
    }
    out.resize(std::min(out.size(), k_pairlimit));
    return out;
}
#endif

// This program's own machine code and data, a megabyte from its start.
bytes binaryCorpus()
{
    bytes b = readAll("/proc/self/exe");
    // A program shorter than 1 MiB is used whole, without padding.
    b.resize(std::min<size_t>(b.size(), 1u << 20));
    return b;
}

// 16-bit pictures as the engine stores them (R5G6B5, low byte first): a shaded scene
// with flat areas, hard edges and sensor-like noise, 512 x 512.
bytes pictureCorpus()
{
    const int w = 512, h = 512;
    // The fixed seed and the use of raw generator output, whose sequence the C++ standard defines,
    // give the same noise on each run.
    std::mt19937 rng(1);
    bytes out;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Each channel must stay within its field, five bits for r and b and six for g, since
            // the packing below doesn't mask. At x = 511 r is 511 * 31 / 512 = 30. The modulo
            // wraps g where the two ramps add up past 63, which makes a hard edge, and b forms a
            // pattern of 16-pixel squares because the low four bits are shifted out.
            int r = x * 31 / w, g = (y * 63 / h + x / 64) % 64, b = (x ^ y) >> 4 & 31;
            if ((x - 300) * (x - 300) + (y - 200) * (y - 200) < 90 * 90)
                r = 31, g = 50, b = 4; // a flat sun
            // Only green is replaced, by 20, 21 or 22; red and blue keep their gradients.
            if (y > 400)
                g = 20 + (int)(rng() % 3); // noisy grass
            uint32_t p = (uint32_t)(r << 11 | g << 5 | b);
            // The vector grows first, because the store writes into its last two bytes.
            out.resize(out.size() + 2);
            zo_sys_putle16(&out[out.size() - 2], p);
        }
    return out;
}

// One compressor as a pair of closures, so that the engine's methods and the peer libraries go
// through the same benchmark bodies. The two sides treat out differently: pack resizes it to the
// worst case and leaves it there, while unpack takes its size as the exact original length, which
// the caller must set beforehand.
struct codec {
    std::string name;
    // pack into out (sized to the worst case), answers the packed size
    std::function<size_t(const bytes &in, bytes &out)> pack;
    std::function<void(const bytes &packed, bytes &out)> unpack;
};

codec zoCodec(int32_t method)
{
    return {"zo_method" + std::to_string(method),
            [method](const bytes &in, bytes &out) {
                // The length is passed by address: it holds the input size going in and the packed
                // size coming out.
                int32_t n = (int32_t)in.size();
                out.resize((size_t)zo_crunch_getsize(n));
                if (zo_crunch_pack(in.data(), nullptr, out.data(), 0, &n, method) != 0)
                    abort();
                return (size_t)n;
            },
            [method](const bytes &packed, bytes &out) {
                // The unpacker takes the addresses of both pointers, so local copies are handed
                // over and the vectors' own pointers stay as they are. Both sizes go along as
                // bounds for the input and the output.
                void *s = (void *)packed.data(), *d = out.data();
                if (zo_crunch_unpackbounded(&s, (int32_t)packed.size(), &d, (int32_t)out.size(),
                                            method) != 0)
                    abort();
            }};
}

codec zlibCodec(const std::string &name, int level, int strategy)
{
    return {name,
            [level, strategy](const bytes &in, bytes &out) {
                // The whole input is deflated in one call, so the output buffer must hold the
                // worst case from the start.
                out.resize(compressBound((uLong)in.size()));
                // Zeroing the stream leaves its allocator fields null, which makes zlib use its
                // default allocation functions.
                z_stream z{};
                // A window of 15 bits with the zlib wrapper is what uncompress expects below. The
                // explicit form of the call is needed because the simpler compress2 can't select a
                // strategy.
                deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
                z.next_in = (Bytef *)in.data();
                z.avail_in = (uInt)in.size();
                z.next_out = out.data();
                z.avail_out = (uInt)out.size();
                // With Z_FINISH another answer than Z_STREAM_END means that the stream isn't
                // complete, so a partial size never reaches the ratio.
                if (deflate(&z, Z_FINISH) != Z_STREAM_END)
                    abort();
                size_t n = z.total_out;
                deflateEnd(&z);
                return n;
            },
            [](const bytes &packed, bytes &out) {
                // On entry n is the room in out, on return the number of bytes written.
                uLongf n = (uLongf)out.size();
                if (uncompress(out.data(), &n, packed.data(), (uLong)packed.size()) != Z_OK)
                    abort();
            }};
}

std::vector<codec> codecs()
{
    std::vector<codec> all;
    for (int32_t m = 1; m <= 5; m++)
        all.push_back(zoCodec(m));
    all.push_back(zlibCodec("zlib1", 1, Z_DEFAULT_STRATEGY));
    all.push_back(zlibCodec("zlib6", 6, Z_DEFAULT_STRATEGY));
    all.push_back(zlibCodec("zlib9", 9, Z_DEFAULT_STRATEGY));
    // Huffman coding alone looks for no matches and the run-length strategy matches at distance
    // one, so these two show what the simple stages give without a full match search.
    all.push_back(zlibCodec("zlib_huffmanonly", 6, Z_HUFFMAN_ONLY));
    all.push_back(zlibCodec("zlib_rle", 6, Z_RLE));
#if ZO_BENCH_LZ4
    all.push_back(
        {"lz4",
         [](const bytes &in, bytes &out) {
             out.resize((size_t)LZ4_compressBound((int)in.size()));
             return (size_t)LZ4_compress_default((const char *)in.data(), (char *)out.data(),
                                                 (int)in.size(), (int)out.size());
         },
         [](const bytes &packed, bytes &out) {
             // The decoder answers the decoded length or a negative error, so one comparison
             // catches both a failure and a short result.
             if (LZ4_decompress_safe((const char *)packed.data(), (char *)out.data(),
                                     (int)packed.size(), (int)out.size()) != (int)out.size())
                 abort();
         }});
#endif
#if ZO_BENCH_ZSTD
    for (int level : {3, 19}) {
        all.push_back({"zstd" + std::to_string(level),
                       [level](const bytes &in, bytes &out) {
                           out.resize(ZSTD_compressBound(in.size()));
                           return ZSTD_compress(out.data(), out.size(), in.data(), in.size(),
                                                level);
                       },
                       [](const bytes &packed, bytes &out) {
                           // An error code from zstd is a very large size_t, so it also fails this
                           // comparison with the original length.
                           if (ZSTD_decompress(out.data(), out.size(), packed.data(),
                                               packed.size()) != out.size())
                               abort();
                       }});
    }
#endif
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    // The driver starts before the corpora are built and before an engine method runs.
    bench_startdriver(64 << 20);
    // The benchmark closures keep plain pointers into these vectors. Both are complete before the
    // first registration and don't change afterwards, as growing them would move their elements.
    static const std::vector<std::pair<std::string, bytes>> corpus = {
        {"text", textCorpus()}, {"binary", binaryCorpus()}, {"picture16", pictureCorpus()}};
    static const std::vector<codec> all = codecs();
    for (auto &c : all) {
        for (auto &k : corpus) {
            const codec *cp = &c;
            const bytes *in = &k.second;
            benchmark::RegisterBenchmark(("pack/" + k.first + "/" + c.name).c_str(),
                                         [cp, in](benchmark::State &st) {
                                             // The output buffer lives across iterations. It keeps
                                             // its worst-case size, so after the first pass the
                                             // resize inside pack allocates nothing.
                                             bytes out;
                                             size_t n = 0;
                                             for (auto _ : st)
                                                 benchmark::DoNotOptimize(n = cp->pack(*in, out));
                                             st.SetBytesProcessed((int64_t)st.iterations() *
                                                                  (int64_t)in->size());
                                             st.counters["ratio"] = (double)n / (double)in->size();
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("unpack/" + k.first + "/" + c.name).c_str(),
                [cp, in](benchmark::State &st) {
                    bytes packed;
                    // Packing happens once, outside the timed loop. Its answer then trims the
                    // buffer from the worst case to the packed size, which unpack reads as the
                    // input length.
                    packed.resize(cp->pack(*in, packed));
                    bytes out(in->size());
                    for (auto _ : st)
                        cp->unpack(packed, out);
                    // The comparison stands after the loop so that it costs no measured time; it
                    // checks the result of the last iteration.
                    if (out != *in)
                        st.SkipWithError("round trip differs");
                    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)in->size());
                    st.counters["ratio"] = (double)packed.size() / (double)in->size();
                })
                ->Unit(benchmark::kMillisecond);
        }
    }
#if ZO_BENCH_LZ4
    // LZ decoding, method 3 beside lz4: a pair whose names differ in the zo/peer segment.
    static const std::vector<std::pair<std::string, bytes>> paircorpus = {
        {"text", sourcesCorpus()}, {"binaries", programsCorpus()}};
    // The dereference relies on an lz4 entry in the list, which codecs() adds under the same
    // ZO_BENCH_LZ4 condition. The pair holds copies, in the order of the side names below.
    static const codec pair[2] = {
        zoCodec(3),
        *std::find_if(all.begin(), all.end(), [](const codec &c) { return c.name == "lz4"; })};
    static const char *const side[2] = {"zo", "peer"};
    for (auto &k : paircorpus)
        for (int32_t s = 0; s < 2; s++) {
            const codec *cp = &pair[s];
            const bytes *in = &k.second;
            // For s = 0 and the first corpus the name is lz/decode/zo/text, and its partner is
            // lz/decode/peer/text.
            benchmark::RegisterBenchmark(
                ("lz/decode/" + std::string(side[s]) + "/" + k.first).c_str(),
                [cp, in](benchmark::State &st) {
                    bytes packed;
                    packed.resize(cp->pack(*in, packed));
                    bytes out(in->size());
                    for (auto _ : st)
                        cp->unpack(packed, out);
                    if (out != *in)
                        st.SkipWithError("round trip differs");
                    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)in->size());
                    st.counters["ratio"] = (double)packed.size() / (double)in->size();
                })
                ->Unit(benchmark::kMillisecond);
        }
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
