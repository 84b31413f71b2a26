// The video player: where a frame lands on the screen (centred, cut or scaled), the
// frame timer, the voice clock, the double-buffered sound, and the full-screen loop with
// its stop keys and separate sound.
#include <cstring>

#include "engine/media/tests/video_fixture.h"
#include "tests/support/zo_testscreen.h"

namespace
{

using VideoPlayer = VideoTest;

// A stream that is not open, holding one frame: the player draws it, reads change nothing.
zo_tvideostream *heldframe(zo_tbitmap *frame, int32_t fps = 25)
{
    // The stream takes over the frame picture: no test frees it itself, and release() is the only
    // clean-up.
    zo_tvideostream *s = zo_videostream_new();
    s->bitmap = frame;
    // At the default 25 frames per second a frame lasts 1000 / 25 = 40 ms, so a test that sets
    // timer to 40 gets a frame from a single step.
    s->framepersecond = fps;
    s->nbframe = 100;
    s->currentframe = 0;
    return s;
}
void release(zo_tvideostream *s)
{
    zo_videostream_close(s);
    zo_videostream_free(s);
}
// Pixel value of picture cell (x / 4 of the width, y / 4 of the height).
uint16_t cell(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The 4 x 4 cells give factors 1 to 16 of 0x0841, which is red 1, green 2, blue 1 in 5-6-5, so
    // no channel spills into the next. In a 320 x 240 picture the pixel 319, 239 lies in cell 3,
    // 3: 1 + 3 + 4 * 3 = 16, value 0x8410.
    return (uint16_t)(0x0841 * (1 + x * 4 / w + 4 * (y * 4 / h)));
}
uint16_t screenat(int32_t x, int32_t y)
{
    // Rows follow each other without padding, one 16-bit value per pixel. Nothing checks x and y,
    // so a probe has to lie inside the 640 x 528 screen.
    return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
}

// A small frame is centred unless scaling is asked for, and newplayer itself corrects the scale
// flag: it drops it for a frame of exactly the screen's size and sets it for one that is too
// large, even if only in width (700 x 500).
TEST_F(VideoPlayer, FramePlacementAndScaleFlag)
{
    struct Probe {
        int32_t sx, sy; // screen
        int32_t px, py; // picture pixel expected there, or -1: the screen as it was
    };
    // The expected positions follow from the 640 x 528 screen. Centred, 320 x 240 starts at (640 -
    // 320) / 2 = 160 and (528 - 240) / 2 = 144. Scaled from 800 x 600, screen pixel 330, 280 shows
    // 330 * 800 / 640 = 412 and 280 * 600 / 528 = 318. Probes compare cell colours, so they are
    // exact only to a quarter of the picture, except at the borders of a centred frame.
    struct Case {
        int32_t w, h, flags, scaled;
        std::vector<Probe> probes;
    } cases[] = {
        {320,
         240,
         2,
         0,
         {{160, 144, 0, 0},
          {479, 383, 319, 239},
          {159, 144, -1, -1},
          {480, 383, -1, -1},
          {160, 143, -1, -1},
          {160, 384, -1, -1}}},
        {320, 240, 6, 4, {{0, 0, 0, 0}, {639, 527, 319, 239}, {330, 280, 165, 127}}},
        {640, 528, 6, 0, {{0, 0, 0, 0}, {639, 527, 639, 527}, {17, 400, 17, 400}}},
        {800, 600, 2, 4, {{0, 0, 0, 0}, {639, 527, 799, 599}, {330, 280, 412, 318}}},
        {700, 500, 2, 4, {{0, 0, 0, 0}, {639, 527, 699, 499}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // 0x1234 is no multiple of 0x0841, so an untouched screen pixel cannot pass for a picture
        // cell.
        zotest::fillScreen(0x1234);
        const int32_t w = c.w, h = c.h;
        zo_tvideostream *s =
            heldframe(picture(w, h, [w, h](int x, int y) { return cell(x, y, w, h); }));
        zo_tvideoplayer *p = zo_videostream_newplayer(s, c.flags);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags & ZO_VIDEOPLAYER_SCALE, c.scaled);
        timer = 40;
        EXPECT_EQ(zo_videostream_streamplayer(p), 1);
        for (const Probe &q : c.probes) {
            uint16_t expected = q.px < 0 ? 0x1234 : cell(q.px, q.py, w, h);
            EXPECT_EQ(screenat(q.sx, q.sy), expected) << "at " << q.sx << ", " << q.sy;
        }
        // The player is freed before the stream it was made on; the tests here keep this order
        // throughout.
        zo_videostream_freeplayer(p);
        release(s);
    }
}

// Without scaling, a 700 x 500 frame loses (700 - 640) / 2 = 30 columns on each side and leaves
// (528 - 500) / 2 = 14 free rows above and below.
TEST_F(VideoPlayer, LargerFrameCentredWhenTheCallerClearsScaling)
{
    zotest::fillScreen(0);
    // One red and one green pixel mark the first and last visible corner, and the rest is blue, so
    // a shift by a single pixel shows up.
    zo_tvideostream *s = heldframe(picture(700, 500, [](int x, int y) {
        return x == 30 && y == 0 ? 0xF800 : x == 669 && y == 499 ? 0x07E0 : 0x001F;
    }));
    zo_tvideoplayer *p = zo_videostream_newplayer(s, 2);
    // newplayer has set the flag because 700 is wider than the screen. Clearing it afterwards
    // works because the step looks at the flags when it draws.
    p->flags &= ~ZO_VIDEOPLAYER_SCALE;
    timer = 40;
    ASSERT_EQ(zo_videostream_streamplayer(p), 1);
    int32_t r, g, b;
    zo_screen_getpixel(0, 14, &r, &g, &b);
    // Colours come back as 5-6-5 values shifted up: full red is 31 * 8 = 248, full green 63 * 4 =
    // 252.
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{248, 0, 0}))
        << "column 30 of the frame at the left edge, row 14 from the top";
    zo_screen_getpixel(639, 513, &r, &g, &b);
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{0, 252, 0}));
    zo_screen_getpixel(5, 13, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0) << "rows above the frame stay";
    zo_videostream_freeplayer(p);
    release(s);
}

// Time left over after a frame counts towards the next one, so uneven steps do not slow the video
// down.
TEST_F(VideoPlayer, FrameTimerCarriesTheRemainder)
{
    zo_tvideostream *s = heldframe(picture(8, 8, [](int, int) { return 1; }));
    zo_tvideoplayer *p = zo_videostream_newplayer(s, 0);
    timer = 16;
    std::vector<int32_t> answers;
    for (int32_t i = 0; i < 10; i++)
        answers.push_back(zo_videostream_streamplayer(p));
    // With 16 ms a step and 40 ms a frame the sum runs 16, 32, 48 (frame, 8 left), 24, 40 (frame,
    // 0 left), and then the same five steps repeat.
    EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, 1, 0, 1, 0, 0, 1, 0, 1}));
    timer = 500;
    EXPECT_EQ(zo_videostream_streamplayer(p), 1);
    EXPECT_EQ(zo_videostream_streamplayer(p), 1) << "one frame a step, never skipped";

    s->framepersecond = 0;
    EXPECT_EQ(zo_videostream_streamplayer(p), 0) << "no frame time without a rate";
    s->framepersecond = 2000;
    EXPECT_EQ(zo_videostream_streamplayer(p), 1) << "a period under 1 ms reads each step";
    EXPECT_EQ(zo_videostream_streamplayer(nullptr), 0);
    zo_videostream_freeplayer(p);
    release(s);
}

// While a voice plays, its byte position is the clock: a frame is due only if its own time,
// currentframe * 40 ms, is less than the time heard. At 22050 Hz, 16-bit mono, 44100 bytes are
// 1000 ms, so frame 24 (960 ms) plays and frame 25 (1000 ms) waits. Stereo needs twice the bytes
// for the same time.
TEST_F(VideoPlayer, VoiceClockDecidesWhenItPlays)
{
    // The last two rows guard against overflow: 0x7FFFFFF0 bytes are about 48695774 ms, which lies
    // between the two frame times, but the position times 1000 does not fit in 32 bits.
    struct Case {
        int32_t position, stereo, frame, answer, time;
    } cases[] = {
        {44100, 0, 24, 1, 960},
        {44100, 0, 25, 0, 1000},
        {88200, 1, 24, 1, 960},
        {0x7FFFFFF0, 0, 1000000, 1, 40000000},
        {0x7FFFFFF0, 0, 1300000, 0, 52000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        zo_tvideostream *s = heldframe(picture(8, 8, [](int, int) { return 1; }));
        zo_tvideoplayer *p = zo_videostream_newplayer(s, 0);
        // the separate sound a run would load, its voice playing
        s->sound = zo_sound_create("v", 22050, c.stereo, 16);
        s->voice = 3;
        s->currentframe = c.frame;
        position = c.position;
        EXPECT_EQ(zo_videostream_streamplayer(p), c.answer);
        EXPECT_EQ(p->time, c.time);
        s->voice = -1;
        zo_videostream_freeplayer(p);
        release(s);
    }
    // before the voice has started the frame timer runs
    zo_tvideostream *s = heldframe(picture(8, 8, [](int, int) { return 1; }));
    zo_tvideoplayer *p = zo_videostream_newplayer(s, 0);
    s->sound = zo_sound_create("v", 22050, 0, 16);
    s->voice = 3;
    // Position 0 means that nothing has been heard yet. Judged by the voice clock, frame 0 would
    // never be due, as 0 is not less than 0; the frame timer instead reaches 30 and then 60 ms,
    // past the 40 needed.
    position = 0;
    timer = 30;
    EXPECT_EQ(zo_videostream_streamplayer(p), 0);
    EXPECT_EQ(zo_videostream_streamplayer(p), 1);
    zo_videostream_freeplayer(p);
    release(s);
}

TEST_F(VideoPlayer, DoubleBufferedSoundOrItsDrop)
{
    zo_tvideostream *s = heldframe(picture(8, 8, [](int, int) { return 1; }));
    s->sound = zo_sound_create("v", 22050, 0, 100);
    s->soundfrequency = 22050;
    // A negative answer stands for a driver that gives no double buffer. The player must then
    // forget the sound, frequency included, and has nothing to reset when freed.
    doublebuffer = -1;
    zo_tvideoplayer *p = zo_videostream_newplayer(s, 0);
    EXPECT_EQ(s->sound, nullptr) << "no double buffer on this driver: the block is dropped";
    EXPECT_EQ(s->soundfrequency, 0);
    zo_videostream_freeplayer(p);
    EXPECT_EQ(count("resetdouble"), 0);

    s->sound = zo_sound_create("v", 22050, 0, 100);
    // The frequency is still 0 from the drop above; the sound block alone makes the player use the
    // double buffer.
    doublebuffer = 0;
    p = zo_videostream_newplayer(s, 0);
    ASSERT_NE(s->sound, nullptr);
    // With double-buffered sound the driver's demand for data sets the pace, in place of the frame
    // timer.
    doublewrite = 0;
    EXPECT_EQ(zo_videostream_streamplayer(p), 0) << "the driver needs no data yet";
    doublewrite = 1;
    EXPECT_EQ(zo_videostream_streamplayer(p), 1);
    // The count runs from the start of the test, so it takes in the creation of both players as
    // well as the steps.
    EXPECT_EQ(count("writedouble"), 2);
    zo_videostream_freeplayer(p);
    EXPECT_EQ(count("resetdouble"), 1);
    release(s);

    // A new stream holds no frame picture and gets no player, so callers have to check for
    // nullptr.
    zo_tvideostream *empty = zo_videostream_new();
    EXPECT_EQ(zo_videostream_newplayer(empty, 2), nullptr);
    EXPECT_EQ(zo_videostream_newplayer(nullptr, 2), nullptr);
    zo_videostream_free(empty);
}

// A 16 x 16 .vid of ten frames at 25 frames per second, opened for reading.
zo_tvideostream *tenframes()
{
    // Sizes and rate are set before the open, which creates the frame picture from them. No sound
    // frequency is set, so the file carries no sound block.
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setsizex(s, 16);
    zo_videostream_setsizey(s, 16);
    zo_videostream_setframepersecond(s, 25);
    EXPECT_EQ(zo_videostream_open(s, "v/run.vid", 0), 1);
    for (int32_t n = 0; n < 10; n++) {
        // Each frame is filled with 100 + its number, so a screen pixel tells which frame is
        // shown. The stream copies the pixels, hence the picture can be freed before the write.
        zo_tbitmap *f = VideoTest::picture(16, 16, [n](int, int) { return 100 + n; });
        zo_videostream_setbitmap(s, f);
        zo_bitmap_free(f);
        zo_videostream_write(s);
    }
    zo_videostream_close(s);
    EXPECT_EQ(zo_videostream_open(s, "v/run.vid", 1), 1);
    return s;
}

// The stop comes from letting the key go, not from its being down: a key still held from before
// the video must not end it at once.
TEST_F(VideoPlayer, RunStopsOnReleaseUnlessTold)
{
    for (int32_t flags : {2, 2 | ZO_VIDEOPLAYER_NOSTOP}) {
        SCOPED_TRACE(flags);
        zo_tvideostream *s = tenframes();
        timer = 40;
        // Escape held when the video starts, released three polls later
        sdk_input_key(27, 1);
        sdk_input_endpoll();
        // Reading the input here makes the driver know Escape as held before the run begins; the
        // release queued below is met only during the run.
        zo_driver_readinput();
        zotest::inputWait(2);
        sdk_input_key(27, 0);
        sdk_input_endpoll();
        zo_tvideoplayer *p = zo_videostream_newplayer(s, flags);
        zo_videostream_runplayer(p);
        if (flags & ZO_VIDEOPLAYER_NOSTOP) {
            EXPECT_EQ(s->currentframe, 9) << "played to the end";
        } else {
            EXPECT_GT(s->currentframe, 0);
            EXPECT_LT(s->currentframe, 9) << "stopped at the release";
        }
        // 320, 264 is the middle of the screen and so lies inside the centred 16 x 16 frame.
        EXPECT_EQ(screenat(320, 264), 100 + s->currentframe) << "the last frame read is shown";
        zo_videostream_freeplayer(p);
        release(s);
    }
}

TEST_F(VideoPlayer, RunPlaysTheDefaultSoundBesideTheVideo)
{
    zo_tsound *snd = zo_sound_create("movie", 22050, 0, 2000);
    zo_sound_save(snd, "v/movie.snd");
    zo_sound_free(snd);
    zo_tvideostream *s = tenframes();
    // The name is set after the open because the open fills it from the file name, and the default
    // sound is looked up by it.
    zo_videostream_setname(s, "v/movie");
    zo_tvideoplayer *p = zo_videostream_newplayer(s, 2 | ZO_VIDEOPLAYER_NOSTOP);
    timer = 40;
    zo_videostream_runplayer(p);
    EXPECT_EQ(count("play"), 1) << "the stream's name + .snd";
    EXPECT_EQ(count("stop"), 1);
    EXPECT_EQ(s->voice, -1);
    EXPECT_EQ(s->sound, nullptr) << "the loaded sound is released";
    EXPECT_EQ(s->currentframe, 9);

    // a named audio file that is missing leaves the video silent
    zo_videostream_setplayeraudiostream(p, "v/none.snd");
    // The first run left the stream on frame 9, its last. From -1 the next read gives frame 0
    // again.
    s->currentframe = -1;
    zo_videostream_runplayer(p);
    // Still 1 from the first run: a missing named file does not fall back to v/movie.snd, which
    // exists.
    EXPECT_EQ(count("play"), 1);
    EXPECT_EQ(s->currentframe, 9);
    zo_videostream_freeplayer(p);
    release(s);
}

// Each stream lacks one thing the loop could end on. With a rate of 0 no frame ever becomes due;
// with nbframe 0 there is no last frame to reach.
TEST_F(VideoPlayer, RunEndsOnStreamsThatNeverReachALastFrame)
{
    for (int32_t fps : {0, 25}) {
        zo_tvideostream *s = heldframe(picture(8, 8, [](int, int) { return 1; }), fps);
        s->nbframe = fps ? 0 : 10;
        zo_tvideoplayer *p = zo_videostream_newplayer(s, 2);
        zo_videostream_runplayer(p); // returns: the test would hang otherwise
        EXPECT_EQ(s->voice, -1);
        zo_videostream_freeplayer(p);
        release(s);
    }
}

} // namespace
