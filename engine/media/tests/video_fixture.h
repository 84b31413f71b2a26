// Fixture of the video tests: the driver on a fresh stand-in with room for full frames,
// the 640 x 528 screen, the input devices at rest, and hooks on the driver's timer and
// sound operations that record the calls and answer what a test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testsupport.h"

// Replaces the driver's timer and sound operations with static hooks for the length of one test.
// The hooks answer from the fixture's fields, which a test may change at any moment, and the play,
// stop and double-buffer hooks also log a word in calls.
class VideoTest : public ::testing::Test
{
protected:
    // Static because it runs in the initializer of driver, before the fixture is fully
    // constructed. The memory asked for is 64 << 20 bytes, that is 64 MB.
    static zotest::DriverOptions options()
    {
        zotest::DriverOptions o;
        o.memorysize = 64 << 20;
        return o;
    }
    zotest::DriverRun driver{options()};
    int32_t usedblocks = 0;

    // The hooks are plain function pointers without an object argument, so they reach the running
    // test through this pointer. One fixture at a time can own it.
    static inline VideoTest *current = nullptr;
    int32_t timer = 30;        // ms a frame, answered by the frame timer
    int32_t position = 0;      // play position of every voice, bytes
    int32_t doublebuffer = -1; // answer of the double-buffered sound start
    int32_t doublewrite = 1;   // answer of its refill
    int32_t voice = 3;         // voice a play answers
    // In call order. The timer, enabled, position and mixer hooks leave no entry, so frequent
    // polling does not clutter the log.
    std::vector<std::string> calls;

    void SetUp() override
    {
        // Set before the hooks are inserted, since they use it without a null check.
        current = this;
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_mouse_install();
        zo_mouse_resetclipping();
        *ptr_tjoystick = zo_tjoystick();
        *ptr_tkeyboard = zo_tkeyboard();
        // Maps every key to itself, so a test sees the same code that it feeds in.
        for (int32_t k = 0; k < ZO_KEYBOARD_NBKEY; k++)
            zo_keyboard_settranslation(k, k);
        for (const char *folder : {"v", "m", "p", "out", "seq", "w"})
            zo_file_createdirectory(folder);
        // Counted after the bitmap, screen and mouse setup, whose blocks belong to the baseline,
        // and before the hooks, whose blocks must be gone again at the end.
        usedblocks = zo_lowmem_getnbusedblock();
        hook("gettimer", (zo_tfunction)&ontimer);
        hook("issoundenabled", (zo_tfunction)&onenabled);
        hook("soundplay", (zo_tfunction)&onplay);
        hook("soundstop", (zo_tfunction)&onstop);
        hook("soundgetpos", (zo_tfunction)&onposition);
        hook("soundmixer", (zo_tfunction)&onmixer);
        hook("soundinitdoublebuffer", (zo_tfunction)&oninitdouble);
        hook("soundwritedoublebuffer", (zo_tfunction)&onwritedouble);
        hook("soundresetdoublebuffer", (zo_tfunction)&onresetdouble);
    }

    void TearDown() override
    {
        zo_mouse_uninstall();
        // The hooks are removed before current is cleared, so none can run with a null pointer,
        // and before the block count is compared.
        zo_plugin_callbackfree();
        current = nullptr;
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    static void hook(const char *op, zo_tfunction f)
    {
        // The operation name is wrapped to form the callback name: "soundplay" becomes
        // "zo_driver_soundplaycb".
        std::string name = std::string("zo_driver_") + op + "cb";
        zo_plugin_callbackinsert(name.c_str(), f);
    }
    int32_t count(const std::string &op) const
    {
        int32_t n = 0;
        for (const std::string &c : calls)
            n += c == op;
        return n;
    }

    static int32_t ontimer() { return current->timer; }
    static int32_t onenabled() { return 1; }
    static int32_t onplay()
    {
        current->calls.push_back("play");
        return current->voice;
    }
    static int32_t onstop()
    {
        current->calls.push_back("stop");
        return 0;
    }
    static int32_t onposition() { return current->position; }
    static int32_t onmixer() { return 0; }
    static int32_t oninitdouble()
    {
        current->calls.push_back("initdouble");
        return current->doublebuffer;
    }
    static int32_t onwritedouble()
    {
        current->calls.push_back("writedouble");
        return current->doublewrite;
    }
    static int32_t onresetdouble()
    {
        current->calls.push_back("resetdouble");
        return 0;
    }

public:
    // A 16-bit picture whose pixel (x, y) is f(x, y).
    template <typename F> static zo_tbitmap *picture(int32_t w, int32_t h, F f)
    {
        // The picture is handed to the caller and not kept here, so the caller has to free it or
        // the block count in TearDown fails.
        zo_tbitmap *p = zo_bitmap_create("frame", w, h, 16);
        uint16_t *px = (uint16_t *)p->picture;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                px[y * w + x] = (uint16_t)f(x, y);
        return p;
    }
    static std::vector<uint16_t> pixels(zo_tbitmap *p)
    {
        const uint16_t *px = (const uint16_t *)p->picture;
        // Copies the pixels, so the result stays valid after the picture is freed. It reads sizex
        // x sizey values of 16 bits with no gap between rows, so other depths do not fit.
        return std::vector<uint16_t>(px, px + p->sizex * p->sizey);
    }
    // A RIFF WAV file of 16-bit samples whose data bytes are given.
    static zotest::bytes wav(int32_t rate, int32_t channels, const zotest::bytes &data)
    {
        zotest::bytes b;
        zotest::putText(b, "RIFF");
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, plus the data.
        zotest::putLE32(b, (uint32_t)(36 + data.size()));
        zotest::putText(b, "WAVEfmt ");
        zotest::putLE32(b, 16);
        // Format 1 is plain PCM.
        zotest::putLE16(b, 1);
        zotest::putLE16(b, (uint32_t)channels);
        zotest::putLE32(b, (uint32_t)rate);
        // Bytes per second, two per sample and channel: 22050 Hz in stereo gives 88200. The block
        // size below is the same product without the rate.
        zotest::putLE32(b, (uint32_t)(rate * channels * 2));
        zotest::putLE16(b, (uint32_t)(channels * 2));
        zotest::putLE16(b, 16);
        zotest::putText(b, "data");
        zotest::putLE32(b, (uint32_t)data.size());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
    void writeuser(const std::string &name, const zotest::bytes &data) const
    {
        // Writes straight to the platform's user folder, without going through the engine's own
        // file functions.
        zotest::writeFile(driver.platform().userFile(name), data);
    }
};
