// The console error screens through the driver's real frames: the error font made from
// the program's embedded data, the texts of the localisation tables, the order of the
// errors, the recovery phase, the save screens and their headless endings.
#include "framework/tests/framework_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "disc/makedisc/zo_gamedata.h"
#include "engine/kernel/zo_driver.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "framework/wg_app.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace
{

class WiiErrorTest : public FrameworkTest
{
protected:
    std::unique_ptr<WGApp> app;
    WGWiiError *errors = nullptr;

    void SetUp() override
    {
        // as the engine's install leaves them for the application
        zo_bitmap_install();
        FrameworkTest::SetUp();
        zo_font_install();
        startFrames(25);
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        ASSERT_EQ(app->InsertErrorFont("GUI_Font_2D", zo_gamedata_errorfontpicture.bytes,
                                       zo_gamedata_errorfontpicture.size,
                                       zo_gamedata_errorfontconfig.bytes,
                                       zo_gamedata_errorfontconfig.size),
                  1);
        errors = WGWiiError::getinstance();
        errors->LoadAnimatedIcon();
    }
    void TearDown() override
    {
        app.reset();
        releaseFramework();
        zo_font_uninstall();
        FrameworkTest::TearDown();
    }
    void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }

    // White pixels of the shown frame: the message's letters.
    static int32_t whitePixels()
    {
        int32_t n = 0;
        uint8_t rgb[3];
        for (int32_t y = 0; y < 528; y += 2)
            for (int32_t x = 0; x < 640; x += 2)
                if (sdk_readframepixel(x, y, rgb) == 0 && rgb[0] > 200 && rgb[1] > 200 &&
                    rgb[2] > 200)
                    n++;
        return n;
    }
};

std::u16string u(const char *s)
{
    return std::u16string(s, s + strlen(s));
}

} // namespace

TEST(WiiErrorLines, WordsWrapAtSixteenUnitsACharacter)
{
    const std::string wide(40, 'w');
    const struct {
        std::string text;
        int width;
        int lines;
    } cases[] = {
        {"", 544, 1},
        {"short text", 544, 1},
        {"aaaa bbbb", 64, 2},         // "aaaa " is 64: "bbbb" goes on
        {"aaa bbb", 112, 1},          // 48 + 48
        {"one\\two\\three", 544, 3},  // backslashes end lines
        {wide, 544, 1},               // one word wider than the line: its own line
        {"a " + wide + " b", 544, 3}, // and it never holds the count up
        {wide + " " + wide, 544, 2},
    };
    for (const auto &c : cases) {
        std::u16string t = u(c.text.c_str());
        EXPECT_EQ(WGWiiError::GetNumberOfLineDisplayed(
                      reinterpret_cast<const unsigned short *>(t.c_str()), c.width),
                  c.lines)
            << "\"" << c.text << "\" in " << c.width;
    }
}

TEST_F(WiiErrorTest, MessagesComeFromTheTablesAndTheCallbacksAreRegistered)
{
    for (int32_t i = 0; i < WGWiiError::NbMessages; i++)
        ASSERT_NE(errors->GetMessage(WGWiiError::Message(i)), nullptr);
    EXPECT_NE(app->mErrorFont, nullptr);
}

TEST_F(WiiErrorTest, SpinningDiscScreenShowsTheInsertMessage)
{
    uint32_t frames = sdk_getframecount();
    WGWiiError::dvderrorcallback(2);
    EXPECT_EQ(sdk_getframecount(), frames + 1) << "one flush a call";
    EXPECT_EQ(WGWiiError::mErrorValue, 3);
    EXPECT_TRUE(WGSoundManager::mAllSoundsPaused);
    EXPECT_GT(whitePixels(), 100) << "the text is drawn";
    expectGolden("disc01");
    EXPECT_EQ(WGWiiError::mSpinCounter, 1);

    // states outside the table show nothing and flush nothing
    frames = sdk_getframecount();
    WGWiiError::dvderrorcallback(7);
    EXPECT_EQ(sdk_getframecount(), frames);
}

TEST_F(WiiErrorTest, UnpluggedRemoteIsReportedOnlyPastSixHundredMilliseconds)
{
    uint32_t frames = sdk_getframecount();
    // 25 ms a frame: 24 reports make 600 ms, not more
    for (int i = 0; i < 24; i++)
        WGWiiError::paderrorcallback(-1);
    EXPECT_EQ(sdk_getframecount(), frames) << "nothing shown yet";
    EXPECT_EQ(WGWiiError::mErrorValue, 2);
    WGWiiError::paderrorcallback(-1);
    EXPECT_EQ(sdk_getframecount(), frames + 1) << "CONT_10 past 600 ms";
    EXPECT_GT(whitePixels(), 100);
}

TEST_F(WiiErrorTest, ADiscErrorWinsOverAControllerError)
{
    const struct {
        const char *what;
        int first; // 0: a pad error first, 1: a disc error first
        int32_t value;
        bool secondshows;
    } cases[] = {{"disc during a controller error", 0, 3, true},
                 {"controller during a disc error", 1, 3, false}};
    for (const auto &c : cases) {
        WGWiiError::mErrorValue = 0;
        if (c.first)
            WGWiiError::dvderrorcallback(4);
        else
            WGWiiError::paderrorcallback(-4);
        uint32_t frames = sdk_getframecount();
        if (c.first)
            WGWiiError::paderrorcallback(-4);
        else
            WGWiiError::dvderrorcallback(4);
        EXPECT_EQ(WGWiiError::mErrorValue, c.value) << c.what;
        EXPECT_EQ(sdk_getframecount() > frames, c.secondshows) << c.what;
    }
}

TEST_F(WiiErrorTest, RecoveryHoldsTenFramesThenTheSoundsResume)
{
    WGWiiError::dvderrorcallback(4);
    ASSERT_TRUE(WGSoundManager::mAllSoundsPaused);
    WGWiiError::clearerrorcallback();
    EXPECT_EQ(WGWiiError::mErrorValue, 0);
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 0) << "frame " << i;
        EXPECT_TRUE(WGSoundManager::mAllSoundsPaused);
    }
    EXPECT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 1);
    EXPECT_FALSE(WGSoundManager::mAllSoundsPaused);
    EXPECT_FALSE(WGWiiError::mExitError);

    // code -2 before the clear: the game goes on at once
    WGWiiError::paderrorcallback(-2);
    WGWiiError::clearerrorcallback();
    EXPECT_FALSE(WGWiiError::mExitError);
    EXPECT_FALSE(WGWiiError::mIgnoreError);
    EXPECT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 1);
}

TEST_F(WiiErrorTest, CorruptedSaveNeedsAHeldAfterItsFirstSecondThenDeletesTheSave)
{
    std::string nand = sdk_getnandroot();
    std::filesystem::create_directories(nand);
    zotest::writeFile(nand + "/GARD.sav", std::string("old save"));
    WGInput::getinstance();
    // A held from the start: ignored for 1100 ms, accepted on the first pass after
    script("hold 0 A\nwait 200\n");
    uint32_t frames = sdk_getframecount();
    errors->CorruptedSaveError();
    uint32_t shown = sdk_getframecount() - frames;
    EXPECT_GE(shown, 44u);
    EXPECT_LE(shown, 46u);
    EXPECT_FALSE(zotest::fileExists(nand + "/GARD.sav"));
    EXPECT_EQ(WGWiiError::mErrorValue, 1);

    // the timers are never reset: a second showing takes the answer at once
    frames = sdk_getframecount();
    EXPECT_EQ(errors->NormalSaveError(2), 0);
    EXPECT_EQ(sdk_getframecount() - frames, 1u);
    EXPECT_EQ(errors->NormalSaveError(5), 1);
    EXPECT_EQ(errors->FatalSaveError(-5), 1);
}

using WiiErrorDeathTest = WiiErrorTest;

TEST_F(WiiErrorDeathTest, HeadlessSaveScreensEndWithTheirOwnStatus)
{
    std::string nand = sdk_getnandroot();
    std::filesystem::create_directories(nand);
    zotest::writeFile(nand + "/GARD.sav", std::string("old save"));
    script("wait 3\n");
    EXPECT_EXIT(errors->CorruptedSaveError(), ::testing::ExitedWithCode(SDK_EXIT_SAVEERROR), "");
    EXPECT_EXIT(errors->NormalSaveError(3), ::testing::ExitedWithCode(SDK_EXIT_SAVEERROR), "");
    EXPECT_TRUE(zotest::fileExists(nand + "/GARD.sav")) << "nothing deleted";
    EXPECT_EQ(zotest::readFile(nand + "/GARD.sav"),
              zotest::bytes({'o', 'l', 'd', ' ', 's', 'a', 'v', 'e'}));
    EXPECT_EXIT(errors->FatalSaveError(-64), ::testing::ExitedWithCode(SDK_EXIT_SAVEFATAL), "");
}
