// .vid decoding speed for frame methods 5, 9 and 10 at 320 x 240 and 640 x 528, in frames
// per second of pictures (sound aside), beside libavcodec's MPEG-1 decoder on the same
// frames at the same size. The counter "realtime" is the decoding rate over the 25 frames
// per second of playback.
#include "bench/bench_driver.h"
#include "engine/files/zo_filememory.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"

#include <benchmark/benchmark.h>
#if ZO_BENCH_AVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int32_t k_frames = 50;
constexpr int32_t k_fps = 25;

// Frame n of a scene: a sky gradient, a textured ground that scrolls, two moving discs and
// a little noise, as R, G, B bytes.
std::vector<uint8_t> scene(int32_t w, int32_t h, int32_t n)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // Seeding from the frame number and width makes a frame the same on every call, so both coders
    // get identical pictures.
    std::mt19937 rng(uint32_t(n * 7919 + w));
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            int r, g, b;
            if (y < h / 2) {
                r = 40 + y * 120 / h, g = 90 + y * 100 / h, b = 200;
            } else {
                // Makes squares of 8 pixels that move 3 pixels a frame: at x = 0, y = 120 the sum
                // is 15 in frame 0, giving t = 1, and 16 in frame 3, giving t = 0.
                int t = ((x + 3 * n) / 8 + (y / 8)) & 1;
                r = 70 + 40 * t, g = 120 + 30 * t, b = 40;
            }
            for (int d = 0; d < 2; d++) {
                const double cx = w * (0.2 + 0.6 * d) + 40 * std::sin(0.1 * n + d);
                const double cy = h * 0.5 + 30 * std::cos(0.13 * n + 2 * d);
                // The radius is an eighth of the height, 30 pixels at 240 lines; comparing squares
                // avoids a root for each pixel.
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < h * h / 64.0)
                    r = 230 - 100 * d, g = 60 + 120 * d, b = 50;
            }
            uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
            // The clamp guards the narrowing to a byte. With the present colors and noise of at
            // most 6 the values stay between 34 and 236, so it matters only if those change.
            p[0] = uint8_t(std::min(255, std::max(0, r + noise(rng))));
            p[1] = uint8_t(std::min(255, std::max(0, g + noise(rng))));
            p[2] = uint8_t(std::min(255, std::max(0, b + noise(rng))));
        }
    return rgb;
}

zo_tbitmap *picture565(int32_t w, int32_t h, const std::vector<uint8_t> &rgb)
{
    zo_tbitmap *p = zo_bitmap_create("frame", w, h, 16);
    uint16_t *px = (uint16_t *)p->picture;
    // Packs 5 bits of red, 6 of green and 5 of blue by dropping the low bits: 255, 128, 0 becomes
    // 0xFC00.
    for (size_t i = 0; i < size_t(w) * h; i++)
        px[i] =
            uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
    return p;
}

// The .vid file of the scene coded with the method, held in memory under its name.
std::string makevid(int32_t w, int32_t h, int32_t method)
{
    // Width and method alone make the name, as in bench320m5.vid, so sizes that share a width
    // would share a name. The caller uninstalls the file.
    std::string name = "bench" + std::to_string(w) + "m" + std::to_string(method) + ".vid";
    zo_filememory_directcreate(name.c_str());
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setsizex(s, w);
    zo_videostream_setsizey(s, h);
    zo_videostream_setframepersecond(s, k_fps);
    zo_videostream_setvideocrunch(s, method);
    zo_videostream_setquantization(s, 4);
    zo_videostream_setmaxsizeperframe(s, w * h / 4);
    // Mode 0 opens for writing, and comes after the size, rate, method and quantization have been
    // set.
    zo_videostream_open(s, name.c_str(), 0);
    for (int32_t n = 0; n < k_frames; n++) {
        zo_tbitmap *p = picture565(w, h, scene(w, h, n));
        zo_videostream_setbitmap(s, p);
        zo_bitmap_free(p);
        zo_videostream_write(s);
    }
    zo_videostream_close(s);
    zo_videostream_free(s);
    return name;
}

void startonce()
{
    // The static's initializer runs once, so the engine starts with the first .vid benchmark that
    // runs and not again.
    static bool started = [] {
        bench_startdriver(256 << 20);
        return true;
    }();
    (void)started;
}

void BM_decode_zo(benchmark::State &state, int32_t w, int32_t h, int32_t method)
{
    startonce();
    // The library may call this function several times while it looks for an iteration count; each
    // call codes the file again, outside the timed loop, and uninstalls it at the end.
    const std::string name = makevid(w, h, method);
    zo_tvideostream *s = zo_videostream_new();
    if (!zo_videostream_open(s, name.c_str(), 1)) {
        state.SkipWithError("the .vid file did not open");
        zo_videostream_free(s);
        return;
    }
    for (auto _ : state) {
        zo_videostream_read(s);
        benchmark::DoNotOptimize(s->bitmap->picture[0]);
    }
    zo_videostream_close(s);
    zo_videostream_free(s);
    zo_filememory_uninstall(name.c_str());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // kIsRate divides by the elapsed time: 500 pictures in one second give fps 500 and realtime
    // 20.
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) / k_fps, benchmark::Counter::kIsRate);
}

#if ZO_BENCH_AVCODEC
// The scene coded as MPEG-1 at a bit rate near the .vid target (a quarter of the raw 16-bit
// frame a frame), one packet a frame.
std::vector<std::vector<uint8_t>> makempeg1(int32_t w, int32_t h)
{
    std::vector<std::vector<uint8_t>> packets;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec)
        return packets;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->width = w;
    c->height = h;
    c->time_base = AVRational{1, k_fps};
    c->framerate = AVRational{k_fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 12;
    c->max_b_frames = 0;
    // At 320 x 240 this comes to 1,920,000 bits a second, or 9,600 bytes for each of the 25
    // frames.
    c->bit_rate = int64_t(w) * h / 2 * 8 * k_fps / 4;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return packets;
    }
    AVFrame *f = av_frame_alloc();
    f->format = c->pix_fmt, f->width = w, f->height = h;
    av_frame_get_buffer(f, 0);
    AVPacket *pkt = av_packet_alloc();
    auto drain = [&] {
        // Ends when the encoder wants more input or is finished. The bytes are copied because
        // av_packet_unref gives up the packet's data.
        while (avcodec_receive_packet(c, pkt) == 0) {
            packets.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    };
    for (int32_t n = 0; n < k_frames; n++) {
        std::vector<uint8_t> rgb = scene(w, h, n);
        // The encoder may still hold a reference to the frame's buffers from the previous send, so
        // they must be made writable before new pixels go in.
        av_frame_make_writable(f);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                const uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
                // Integer RGB to limited-range luma: black gives 16 and white 235. Rows are
                // stepped by linesize, which can be wider than the picture.
                f->data[0][y * f->linesize[0] + x] =
                    uint8_t((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16);
                // The chroma planes have half the width and height, and each sample is taken from
                // the top left pixel of its 2 x 2 group. Gray gives 128 in both.
                if (!(x & 1) && !(y & 1)) {
                    f->data[1][y / 2 * f->linesize[1] + x / 2] =
                        uint8_t((-38 * p[0] - 74 * p[1] + 112 * p[2] + 128) / 256 + 128);
                    f->data[2][y / 2 * f->linesize[2] + x / 2] =
                        uint8_t((112 * p[0] - 94 * p[1] - 18 * p[2] + 128) / 256 + 128);
                }
            }
        f->pts = n;
        avcodec_send_frame(c, f);
        drain();
    }
    // A null frame tells the encoder that the input has ended, so the last drain collects packets
    // it still held back.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return packets;
}

void BM_decode_peer(benchmark::State &state, int32_t w, int32_t h, int32_t)
{
    const std::vector<std::vector<uint8_t>> packets = makempeg1(w, h);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    // An empty list means that the encoder was missing or did not open, and the benchmark is then
    // skipped with a message.
    if (packets.empty() || !codec) {
        state.SkipWithError("no MPEG-1 coder in this libavcodec");
        return;
    }
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    avcodec_open2(c, codec, nullptr);
    AVFrame *f = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    size_t next = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // one frame out per iteration; the stream starts over at its end
        for (;;) {
            // Asks for a picture first and feeds a packet only when none is ready, since a decoder
            // may need more than one packet before its first output.
            if (avcodec_receive_frame(c, f) == 0) {
                benchmark::DoNotOptimize(f->data[0][0]);
                frames++;
                break;
            }
            if (next == packets.size()) {
                // Clears the decoder's reference pictures before packet 0 is sent again; a picture
                // still held back is dropped and not counted.
                avcodec_flush_buffers(c);
                next = 0;
            }
            // The packet only borrows the vector's bytes, so packets must outlive the loop.
            pkt->data = const_cast<uint8_t *>(packets[next].data());
            pkt->size = int(packets[next].size());
            avcodec_send_packet(c, pkt);
            next++;
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["realtime"] =
        benchmark::Counter(double(frames) / k_fps, benchmark::Counter::kIsRate);
}
#endif

int registerall()
{
    const int32_t sizes[2][2] = {{320, 240}, {640, 528}};
    // Two sizes by three methods give six names a side, such as vid_decode/zo/320x240/m5.
    for (const auto &sz : sizes)
        for (int32_t method : {5, 9, 10}) {
            const std::string tail =
                std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + "/m" + std::to_string(method);
            benchmark::RegisterBenchmark(("vid_decode/zo/" + tail).c_str(), BM_decode_zo, sz[0],
                                         sz[1], method);
#if ZO_BENCH_AVCODEC
            // the same MPEG-1 peer stands beside every method of its size
            benchmark::RegisterBenchmark(("vid_decode/peer/" + tail).c_str(), BM_decode_peer, sz[0],
                                         sz[1], method);
#endif
        }
    return 0;
}
// Exists for its initializer, which has to run before main; the value itself carries nothing.
const int registered = registerall();

} // namespace

BENCHMARK_MAIN();
