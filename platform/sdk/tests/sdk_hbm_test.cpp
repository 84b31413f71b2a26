// The stand-in's HOME button menu: its layout, message, configuration and sound
// readers, the choice by pointer and A, HOME going back, an input source run dry
// going back, the black-out, the quads it draws and the tones it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdk/ax.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/hbm.h"
#include "platform/sdk/mtx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/tests/sdk_menugx.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace
{

const char k_layout[] = "hbmlayout 1\n"
                        "# a comment line\n"
                        "background 10 20 30 255\n"
                        "box -290 168 290 228 1 2 3 255   # top bar\n"
                        "button 0 back 150 178 280 220 90 110 170 255 140 170 240 255\n"
                        "button 1 menu -250 -45 -20 45 70 90 150 255 120 150 230 255\r\n"
                        "button 2 reset 20 -45 250 45 70 90 160 255 120 150 231 255\n"
                        "cursor 10 255 255 255 255\n";
const char k_messages[] = "# texts\nback,Close\nmenu,System Menu\nreset,Reset, now\n";
const char k_config[] = "open_ms 50\nblackout_ms 100\n";
const char k_sounds[] = "hbmsound 1\ntone open 660 80 140\ntone move 990 25 90\n"
                        "tone select 880 110 160\ntone back 520 110 140\n";

class SdkHbm : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    std::vector<uint8_t> work = std::vector<uint8_t>(0x80000);
    HBMDataInfo info = {};
    KPADStatus remote0 = {};
    HBMControllerData remotes = {};

    void SetUp() override
    {
        info.layout = k_layout;
        info.layoutsize = sizeof k_layout - 1;
        info.speaker = k_sounds;
        info.speakersize = sizeof k_sounds - 1;
        info.message = k_messages;
        info.messagesize = sizeof k_messages - 1;
        info.config = k_config;
        info.configsize = sizeof k_config - 1;
        info.memory = work.data();
        info.memorysize = uint32_t(work.size());
        info.framedelta = 1.0f;
        info.scalex = info.scaley = 1.0f;
        remotes.remote[0].status = &remote0;
        // a script that keeps the input source open for the menu's frames
        sdk_input_wait(1000);
    }
    void TearDown() override { HBMDelete(); }

    // Points remote 0 at a spot of the menu's space.
    void point(float x, float y)
    {
        remote0.dpdvalid = 1;
        remote0.pos.x = x / 290.0f;
        remote0.pos.y = -y / 228.0f;
    }
    // The graphics library set up as the low driver does for the menu, over a black
    // 640 x 528 frame; the copy buffer of that frame.
    std::vector<uint8_t> menugraphics()
    {
        GXInit(nullptr, 0);
        VIConfigure(&GXPal528IntDf);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        sdk_test_menugraphics();
        return std::vector<uint8_t>(640 * 528 * 2);
    }
    // Menu frames until the opening has passed (50 ms: 3 frames of 1/60 s).
    void open()
    {
        ASSERT_EQ(0, HBMCreate(&info));
        HBMInit();
        for (int32_t i = 0; i < 4; i++)
            ASSERT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
    }
};

} // namespace

TEST_F(SdkHbm, LayoutReaderReadsOurFormatAndRefusesWhatItIsNot)
{
    sdk_hbmlayout l;
    int32_t line = -1;
    ASSERT_EQ(0, sdk_hbm_parselayout(k_layout, sizeof k_layout - 1, &l, &line));
    EXPECT_EQ(4, l.nbbox);
    EXPECT_EQ(-1, l.box[0].button);
    EXPECT_EQ(HBM_SELECT_MENU, l.box[2].button);
    EXPECT_STREQ("menu", l.box[2].key);
    EXPECT_EQ(-250, l.box[2].x0);
    EXPECT_EQ(45, l.box[2].y1);
    EXPECT_EQ(231, l.box[3].highlight[2]);
    EXPECT_EQ(10, l.cursorsize);
    EXPECT_EQ(30, l.background[2]);

    const struct {
        const char *text;
        int32_t line;
    } refused[] = {
        {"", 1},
        {"hbmlayout 2\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1\n", 1},
        {"layout 1\n", 1},
        {"hbmlayout 1\n", 1},                                       // no choice
        {"hbmlayout 1\nbox 0 0 1 1 1 1 1 1\n", 2},                  // still none
        {"hbmlayout 1\nbutton 3 b 0 0 1 1 1 1 1 1 1 1 1 1\n", 2},   // no choice 3
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1\n", 2},     // short colour
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1 1\n", 2}, // extra word
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1\nbutton 0 c 0 0 1 1 1 1 1 1 1 1 1 1\n", 2},
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1\nbutton 0 c 0 0 1 1 1 1 1 1 1 1 1 1\n",
         3},                                                         // twice
        {"hbmlayout 1\nbutton 0 b 0 0 1 1001 1 1 1 1 1 1 1 1\n", 2}, // out of range
        {"hbmlayout 1\nbutton 0 b-c 0 0 1 1 1 1 1 1 1 1 1 1\n", 2},  // bad key
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 256 1 1 1 1 1 1 1\n", 2},  // colour
        {"hbmlayout 1\nbutton 0 b 0x0 0 1 1 1 1 1 1 1 1 1 1\n", 2},  // not decimal
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1\ncursor 0 1 1 1 1\n", 3},
        {"hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1\nlabel x\n", 3},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(-1, sdk_hbm_parselayout(r.text, uint32_t(strlen(r.text)), &l, &line));
        EXPECT_EQ(r.line, line);
        EXPECT_EQ(0, l.nbbox) << "a refused layout leaves nothing half read";
    }
    // more boxes than the menu holds
    std::string many = "hbmlayout 1\nbutton 0 b 0 0 1 1 1 1 1 1 1 1 1 1\n";
    for (int32_t i = 0; i < SDK_HBM_MAXBOX; i++)
        many += "box 0 0 1 1 1 1 1 1\n";
    EXPECT_EQ(-1, sdk_hbm_parselayout(many.data(), uint32_t(many.size()), &l, &line));
    EXPECT_EQ(SDK_HBM_MAXBOX + 2, line);
    // the size bounds the read: a layout cut before its button has none
    EXPECT_EQ(-1, sdk_hbm_parselayout(k_layout, 60, &l, &line));
    EXPECT_EQ(-1, sdk_hbm_parselayout(nullptr, 100, &l, &line));
}

TEST_F(SdkHbm, CreateFindsEveryTextAndRefusesBrokenFiles)
{
    char text[8];
    EXPECT_EQ(1, sdk_hbm_findmessage(k_messages, sizeof k_messages - 1, "reset", text, 8));
    EXPECT_STREQ("Reset, ", text) << "cut to the buffer, commas kept";
    EXPECT_EQ(0, sdk_hbm_findmessage(k_messages, sizeof k_messages - 1, "res", text, 8));
    const char accents[] = "k,Men\u00fc\u00fc\n"; // "Men" then two 2-byte letters
    EXPECT_EQ(1, sdk_hbm_findmessage(accents, sizeof accents - 1, "k", text, 7));
    EXPECT_STREQ("Men\u00fc", text) << "a letter is cut whole";

    ASSERT_EQ(0, HBMCreate(&info));
    const sdk_hbmlayout *l = sdk_hbm_state().layout;
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(static_cast<const void *>(work.data()), static_cast<const void *>(l))
        << "the menu lives in the work memory";
    EXPECT_STREQ("System Menu", l->box[2].text);
    HBMDelete();
    EXPECT_EQ(nullptr, sdk_hbm_state().layout);

    // each case puts a text in place of one part of the data
    enum { MESSAGE, CONFIG, SPEAKER, LAYOUTSIZE, MEMORYSIZE };
    const struct {
        const char *name;
        int32_t part;
        const char *text;
        const char *message;
    } cases[] = {
        {"message missing", MESSAGE, "back,Close\nreset,Reset\n", "no text for menu"},
        {"unknown configuration key", CONFIG, "open_ms 50\nfade 3\n", "[configuration] line 2"},
        {"configuration out of range", CONFIG, "open_ms 5001\n", "[configuration] line 1"},
        {"speaker sounds", SPEAKER, "hbmsound 1\ntone open 10 80 140\n", "[speaker sounds] line 2"},
        {"layout cut short", LAYOUTSIZE, nullptr, "[layout] line"},
        {"work memory too small", MEMORYSIZE, nullptr, "no work memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HBMDataInfo spoilt = info;
        const uint32_t n = c.text ? uint32_t(strlen(c.text)) : 0;
        switch (c.part) {
        case MESSAGE:
            spoilt.message = c.text;
            spoilt.messagesize = n;
            break;
        case CONFIG:
            spoilt.config = c.text;
            spoilt.configsize = n;
            break;
        case SPEAKER:
            spoilt.speaker = c.text;
            spoilt.speakersize = n;
            break;
        case LAYOUTSIZE:
            spoilt.layoutsize = 12;
            break;
        default:
            spoilt.memorysize = 64;
            break;
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(-1, HBMCreate(&spoilt));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        EXPECT_EQ(nullptr, sdk_hbm_state().layout);
        EXPECT_EQ(HBM_SELECT_BACK, HBMCalc(&remotes)) << "no menu: back to the game";
    }
}

TEST_F(SdkHbm, PointerAndAChooseAndHomeGoesBack)
{
    struct Case {
        const char *name;
        float x, y;
        uint32_t button;
        int32_t choice;
    } cases[] = {
        {"system menu", -100, 0, KPAD_BUTTON_A, HBM_SELECT_MENU},
        {"restart", 100, 10, KPAD_BUTTON_A, HBM_SELECT_RESTART},
        {"back button", 200, 200, KPAD_BUTTON_A, HBM_SELECT_BACK},
        {"HOME anywhere", -100, 0, KPAD_BUTTON_HOME, HBM_SELECT_BACK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        point(c.x, c.y);
        EXPECT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
        remote0.trig = c.button;
        EXPECT_EQ(c.choice, HBMCalc(&remotes));
        remote0.trig = 0;
        EXPECT_EQ(c.choice, HBMGetSelectBtnNum());
        EXPECT_EQ(c.choice, HBMCalc(&remotes)) << "the choice stands";
    }
    // A outside every choice chooses nothing; the cursor follows remote 0 only
    open();
    point(0, -150);
    KPADStatus other = {};
    other.dpdvalid = 1;
    other.pos.x = -100 / 290.0f;
    remotes.remote[1].status = &other;
    remote0.trig = KPAD_BUTTON_A;
    EXPECT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
    EXPECT_EQ(-1, sdk_hbm_state().hover);
    // HOME on another remote goes back too; a missing remote is skipped
    remotes.remote[0].status = nullptr;
    other.trig = KPAD_BUTTON_HOME;
    EXPECT_EQ(HBM_SELECT_BACK, HBMCalc(&remotes));
}

TEST_F(SdkHbm, ButtonsCountOnlyOnceTheMenuHasOpened)
{
    ASSERT_EQ(0, HBMCreate(&info));
    HBMInit();
    point(-100, 0);
    remote0.trig = KPAD_BUTTON_HOME | KPAD_BUTTON_A; // the press that opened the menu
    // 50 ms of opening: frames of 16.7 ms, the third one reaches it
    EXPECT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
    EXPECT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
    EXPECT_EQ(HBM_SELECT_BACK, HBMCalc(&remotes));
    // a frame-time factor of 3 (50 ms a frame) opens it after the first frame
    info.framedelta = 3.0f;
    ASSERT_EQ(0, HBMCreate(&info));
    HBMInit();
    remote0.trig = KPAD_BUTTON_A;
    EXPECT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes));
    EXPECT_EQ(HBM_SELECT_MENU, HBMCalc(&remotes));
}

TEST_F(SdkHbm, AnInputSourceRunDryGoesBackButABlackOutEndsFirst)
{
    open();
    sdk_input_reset(); // nothing left to give
    ASSERT_EQ(1, sdk_input_isclosed());
    EXPECT_EQ(HBM_SELECT_BACK, HBMCalc(&remotes));

    sdk_input_wait(1000);
    open();
    HBMStartBlackOut();
    EXPECT_EQ(1, sdk_hbm_state().blackout);
    remote0.trig = KPAD_BUTTON_HOME;
    // 100 ms of black-out: six frames of 16.7 ms; no button counts meanwhile
    for (int32_t i = 0; i < 5; i++)
        ASSERT_EQ(HBM_SELECT_NULL, HBMCalc(&remotes)) << i;
    EXPECT_EQ(HBM_SELECT_BLACKOUT, HBMCalc(&remotes));
    EXPECT_EQ(HBM_SELECT_BLACKOUT, HBMGetSelectBtnNum());
    HBMStartBlackOut(); // after the choice: nothing more
    EXPECT_EQ(HBM_SELECT_BLACKOUT, HBMCalc(&remotes));
}

TEST_F(SdkHbm, DrawsItsQuadsInVertexFormat4)
{
    std::vector<uint8_t> fb = menugraphics();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    auto pixel = [](float x, float y) {
        // menu space to the 640 x 528 frame
        uint32_t argb = 0;
        GXPeekARGB(uint16_t((x + 290.0f) * 640.0f / 580.0f),
                   uint16_t((228.0f - y) * 528.0f / 456.0f), &argb);
        return argb & 0xFFFFFF;
    };
    open();
    point(100, 0); // over restart
    HBMCalc(&remotes);
    GXCopyDisp(fb.data(), GX_TRUE);
    HBMDraw();
    EXPECT_EQ(0x0A141Eu, pixel(0, -100)) << "background";
    EXPECT_EQ(0x010203u, pixel(0, 200)) << "top bar";
    EXPECT_EQ(0x465A96u, pixel(-100, 30)) << "system menu as it is";
    EXPECT_EQ(0x7896E7u, pixel(200, 30)) << "restart under the cursor";
    EXPECT_EQ(0xFFFFFFu, pixel(100, 0)) << "the cursor";

    // the adjust flag scales the layout by the data's factors (not the background)
    info.scalex = 0.5f;
    ASSERT_EQ(0, HBMCreate(&info));
    HBMInit();
    HBMSetAdjustFlag(1);
    for (int32_t i = 0; i < 4; i++)
        HBMCalc(&remotes);
    GXCopyDisp(fb.data(), GX_TRUE);
    HBMDraw();
    EXPECT_EQ(0x0A141Eu, pixel(-200, 30)) << "the menu button now ends at x -125";
    EXPECT_EQ(0x465A96u, pixel(-100, 30));
    HBMSetAdjustFlag(0);

    // black-out: the frame darkens to black
    HBMStartBlackOut();
    for (int32_t i = 0; i < 3; i++)
        HBMCalc(&remotes);
    GXCopyDisp(fb.data(), GX_TRUE);
    HBMDraw();
    uint32_t half = pixel(-100, 30);
    EXPECT_GT(half, 0u);
    EXPECT_LT(half >> 16, 0x46u);
    for (int32_t i = 0; i < 4; i++)
        HBMCalc(&remotes);
    GXCopyDisp(fb.data(), GX_TRUE);
    HBMDraw();
    EXPECT_EQ(0u, pixel(-100, 30));
}

// The frame's pixels of one colour inside a rectangle of the menu's space, and those
// of it anywhere in the frame.
struct Ink {
    int32_t inside = 0, total = 0;
    int32_t top = INT32_MIN, bottom = INT32_MAX; // menu rows of the inside ones
};
Ink inkin(uint32_t rgb, float x0, float y0, float x1, float y1)
{
    Ink ink;
    for (int32_t py = 0; py < 528; py++)
        for (int32_t px = 0; px < 640; px++) {
            uint32_t argb = 0;
            GXPeekARGB(uint16_t(px), uint16_t(py), &argb);
            if ((argb & 0xFFFFFF) != rgb)
                continue;
            ink.total++;
            const float x = float(px) * 580.0f / 640.0f - 290.0f,
                        y = 228.0f - float(py) * 456.0f / 528.0f;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                ink.inside++;
                ink.top = std::max(ink.top, int32_t(y));
                ink.bottom = std::min(ink.bottom, int32_t(y));
            }
        }
    return ink;
}

TEST_F(SdkHbm, ButtonsShowTheirTextsInsideThemLightOnDarkAndDarkOnLight)
{
    std::vector<uint8_t> fb = menugraphics();
    const char messages[] =
        "back,Close\nmenu,System Menu\n"
        "reset,Redémarrer (la progression non sauvegardée est perdue, vraiment perdue)\n";
    info.message = messages;
    info.messagesize = sizeof messages - 1;
    open();
    point(100, 0); // over restart: its light colour under the cursor
    HBMCalc(&remotes);
    GXCopyDisp(fb.data(), GX_TRUE);
    HBMDraw();
    // light text on the dark buttons, every pixel of it inside one of them
    const Ink white = inkin(0xFFFFFF, -250, -45, -20, 45);
    const Ink back = inkin(0xFFFFFF, 150, 178, 280, 220);
    const Ink cursor = inkin(0xFFFFFF, 92, -8, 108, 8);
    EXPECT_GT(white.inside, 80) << "System Menu";
    EXPECT_GT(back.inside, 40) << "Close";
    EXPECT_EQ(white.total, white.inside + back.inside + cursor.inside);
    // one line of System Menu, in the middle of its button
    EXPECT_LT(white.top - white.bottom, 30);
    EXPECT_LT(std::abs(white.top + white.bottom), 8);
    // dark text on the lit restart button, broken over several lines within it
    const Ink dark = inkin(0x181824, 20, -45, 250, 45);
    EXPECT_GT(dark.inside, 150);
    EXPECT_EQ(dark.total, dark.inside);
    EXPECT_GT(dark.top - dark.bottom, 15) << "more than one line of 1-unit glyphs";

    // the Latin-1 letters with marks show as their base letters; what the font lacks
    // shows as its last glyph, not as nothing
    std::vector<uint32_t> first;
    for (int32_t pass = 0; pass < 3; pass++) {
        const char *texts[] = {"back,Close\nmenu,Système\nreset,x\n",
                               "back,Close\nmenu,Systeme\nreset,x\n",
                               "back,Close\nmenu,\xe3\x82\xb7\nreset,x\n"};
        info.message = texts[pass];
        info.messagesize = uint32_t(std::strlen(texts[pass]));
        open();
        point(0, -150);
        HBMCalc(&remotes);
        GXCopyDisp(fb.data(), GX_TRUE);
        HBMDraw();
        std::vector<uint32_t> box;
        for (int32_t py = 230; py < 300; py++)
            for (int32_t px = 50; px < 300; px++) {
                uint32_t argb = 0;
                GXPeekARGB(uint16_t(px), uint16_t(py), &argb);
                box.push_back(argb);
            }
        if (pass == 0)
            first = box;
        else if (pass == 1)
            EXPECT_EQ(first, box) << "è as e";
        else
            EXPECT_GT(inkin(0xFFFFFF, -250, -45, -20, 45).inside, 20) << "a sign without a glyph";
    }
}

TEST_F(SdkHbm, TonesAreMadeFromTheArchiveAndPlayed)
{
    std::vector<uint8_t> memory(AXGetMemorySize(4));
    AXInitSpecifyMem(4, memory.data());
    std::vector<int16_t> captured(2 * 32000);
    sdk_ax_capture(captured.data(), 32000);
    std::vector<uint8_t> buffer(100096);
    ASSERT_EQ(
        0, HBMCreateSound(k_sounds, sizeof k_sounds - 1, buffer.data(), uint32_t(buffer.size())));
    open();
    HBMUpdateSound(); // the opening's tone
    EXPECT_STREQ("open", sdk_hbm_state().lasttone);
    point(-100, 0);
    HBMCalc(&remotes);
    HBMUpdateSound();
    EXPECT_STREQ("move", sdk_hbm_state().lasttone);
    HBMCalc(&remotes); // still over it: no new tone
    HBMUpdateSound();
    EXPECT_EQ(2, sdk_hbm_state().tonesstarted);
    OSSleepTicks(OSMillisecondsToTicks(30));
    sdk_ax_mix();
    int32_t n = sdk_ax_getcaptured(), loud = 0;
    for (int32_t i = 0; i < 2 * n; i++)
        loud = std::max(loud, std::abs(int32_t(captured[size_t(i)])));
    EXPECT_GT(n, 0);
    EXPECT_GT(loud, 5000) << "the tones sound";
    HBMDeleteSound();
    sdk_ax_capture(nullptr, 0);
    AXQuit();

    // refused: not an archive, a bad tone, tones larger than the buffer
    const char *bad[] = {
        "tone open 660 80 140\n", "hbmsound 1\ntone open 660 0 140\n",
        "hbmsound 1\ntone a 660 2000 140\ntone b 660 2000 140\ntone c 660 2000 140\n"};
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(-1,
                  HBMCreateSound(b, uint32_t(strlen(b)), buffer.data(), uint32_t(buffer.size())));
        EXPECT_NE(std::string::npos,
                  ::testing::internal::GetCapturedStderr().find("HBMCreateSound() error"));
    }
}
