// WGUtils: configuration files and their keys, the count of announced entries, random
// numbers and rounding, screen units, texts from strings and the frame gate.
#include "framework/tests/framework_fixture.h"

#include "engine/classes/zo_sound.h"
#include "engine/classes/zo_sys.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_plugin.h"
#include "framework/we_string.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"

namespace
{

class Utils : public FrameworkTest
{
};

TEST_F(Utils, KeysAreFoundWithoutCaseFirstInFileOrderByElement)
{
    addFixture("config/keys.cfg");
    zo_tfield *f = WGUtils::CreateFieldFromFile("config/keys.cfg");
    ASSERT_NE(f, nullptr);
    struct Case {
        const char *name;
        int index;
        int integer;
        float real;
    };
    const Case cases[] = {
        {"position", 1, 20, 20.0f},  // element 1 of "10,20"
        {"POSITION", 0, 10, 10.0f},  // capitals find the same key
        {"Position", 5, 10, 10.0f},  // past the last element: the whole value
        {"Position", -1, 10, 10.0f}, // the whole value
        {"speed", -1, 2, 2.5f},      // the first of SPEED and speed
        {"Color_0", 3, 78, 78.0f},   // the fourth of four
        {"missing", 0, 0, 0.0f},     // no key: 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WGUtils::GetIntFromField(f, c.name, c.index), c.integer) << c.name << c.index;
        EXPECT_EQ(WGUtils::GetFloatFromField(f, c.name, c.index), c.real) << c.name << c.index;
    }
    EXPECT_STREQ(WGUtils::GetStringFromField(f, "NAME"), "garden");
    EXPECT_EQ(WGUtils::GetStringFromField(f, "missing"), nullptr);
    EXPECT_EQ(WGUtils::GetStringFromField(nullptr, "Name"), nullptr);
    EXPECT_EQ(WGUtils::GetIntFromField(nullptr, "Position", 0), 0);
    EXPECT_EQ(WGUtils::GetFloatFromField(nullptr, "Position", 0), 0.0f);
    zo_field_free(f);
}

TEST_F(Utils, MissingOrEmptyFileIsReportedAndYieldsNoField)
{
    addFixture("config/empty.cfg");
    const char *paths[] = {"config/empty.cfg", "config/nothere.cfg"};
    for (const char *path : paths) {
        zotest::consoleLines().clear();
        EXPECT_EQ(WGUtils::CreateFieldFromFile(path), nullptr) << path;
        // the message box prints its line to the console and the log: that line only
        ASSERT_FALSE(zotest::consoleLines().empty());
        for (const std::string &line : zotest::consoleLines())
            EXPECT_EQ(line, std::string("File '") + path + "' not found.");
    }
}

TEST_F(Utils, AnnouncedCountsAreClampedToTheKeysTheFieldHolds)
{
    addFixture("config/huge.cfg");
    addFixture("config/keys.cfg");
    zo_tfield *huge = WGUtils::CreateFieldFromFile("config/huge.cfg");
    zo_tfield *keys = WGUtils::CreateFieldFromFile("config/keys.cfg");
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(WGUtils::GetCountFromField(huge, "WIDGET_COUNT"), 3);
    EXPECT_EQ(WGUtils::GetCountFromField(keys, "NB"), 0) << "a negative count reads none";
    EXPECT_EQ(WGUtils::GetCountFromField(keys, "speed"), 2);
    EXPECT_EQ(WGUtils::GetCountFromField(keys, "missing"), 0);
    EXPECT_EQ(WGUtils::GetCountFromField(nullptr, "NB"), 0);
    zo_field_free(huge);
    zo_field_free(keys);
}

TEST_F(Utils, RoundingTruncatesAndAddsOneAboveAHalf)
{
    struct Case {
        float x;
        int rounded;
    };
    const Case cases[] = {{2.5f, 2}, {2.51f, 3}, {-2.7f, -2}, {-0.6f, 0}, {0.0f, 0}, {7.0f, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(WGUtils::Round(c.x), c.rounded) << c.x;
}

TEST_F(Utils, RandomNumbersFollowOneDrawOfTheEngineGenerator)
{
    EXPECT_EQ(WGUtils::Rand(5, 5), 5);
    zo_sys::initrandom(1234);
    int32_t first = zo_sys::getsegmentrandom(0, 200000);
    zo_sys::initrandom(1234);
    float f = WGUtils::rand();
    EXPECT_EQ(f, (float)first * (1.0f / 200001.0f));

    // Rand(3.0, 1.0) answers 0.0 and draws nothing: the next draw is the one expected
    zo_sys::initrandom(99);
    int32_t expected = zo_sys::getsegmentrandom(0, 200000);
    zo_sys::initrandom(99);
    EXPECT_EQ(WGUtils::Rand(3.0f, 1.0f), 0.0f);
    EXPECT_EQ(WGUtils::rand(), (float)expected * (1.0f / 200001.0f));

    // Rand(0, 1) is 1 exactly when the draw lies above half of the range
    int ones = 0;
    for (int i = 0; i < 2000; i++) {
        zo_sys::initrandom(i);
        float g = (float)zo_sys::getsegmentrandom(0, 200000) * (1.0f / 200001.0f);
        zo_sys::initrandom(i);
        int r = WGUtils::Rand(0, 1);
        ASSERT_EQ(r, g > 0.5f ? 1 : 0) << g;
        ones += r;
        float v = WGUtils::Rand(-4.0f, 4.0f);
        ASSERT_TRUE(v >= -4.0f && v < 4.0f) << v;
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 2000);
}

TEST_F(Utils, ScreenUnitsAndScale)
{
    EXPECT_EQ(WGUtils::GetUnitSizeFromRealWidth(320.0f), 128.0f);
    EXPECT_EQ(WGUtils::GetUnitSizeFromRealHeight(264.0f), 128.0f);
    zo_vector2d u = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(640.0f, 132.0f));
    EXPECT_EQ(u.x, 256.0f);
    EXPECT_EQ(u.y, 64.0f);
    EXPECT_EQ(WGUtils::Scale(0.0f, 10.0f, 100.0f, 200.0f, 2.5f), 125.0f);
    EXPECT_EQ(WGUtils::Scale(1.0f, -1.0f, 0.0f, 1.0f, 1.0f), 0.0f);
}

TEST_F(Utils, UnicodeFromAStringKeepsEachCharacterAsOneUnit)
{
    WEString text("A\xE9z");
    WEUnicodeTextPtr p = WGUtils::CreateUnicodeFromString(text);
    const unsigned short *u = p;
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u[0], 'A');
    EXPECT_EQ(u[1], 0xE9) << "8-bit characters keep their values 0 to 255";
    EXPECT_EQ(u[2], 'z');
    EXPECT_EQ(u[3], 0);
    const unsigned short wide[] = {0x3042, 'b', 0};
    WEUnicodeTextPtr q = WGUtils::CreateUnicodeFromString(WEString((unsigned short *)wide));
    EXPECT_EQ(((unsigned short *)q)[0], 0x3042);
    EXPECT_EQ(((unsigned short *)q)[2], 0);
}

int g_flushes;
int32_t countflush()
{
    g_flushes++;
    return 0;
}

TEST_F(Utils, GateHoldsTenFramesAfterAnErrorScreenThenResumesSounds)
{
    WGSoundManager::getinstance()->PauseAllSounds();
    EXPECT_TRUE(WGSoundManager::mAllSoundsPaused);
    g_flushes = 0;
    ASSERT_NE(zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&countflush),
              nullptr);
    WGWiiError::mExitError = true;
    WGWiiError::mFrameCountAfterAnError = 0;
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 0) << i;
        EXPECT_TRUE(WGSoundManager::mAllSoundsPaused) << "sounds wait for the end of the phase";
    }
    EXPECT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 1);
    EXPECT_FALSE(WGWiiError::mExitError);
    EXPECT_EQ(WGWiiError::mFrameCountAfterAnError, 0);
    EXPECT_FALSE(WGSoundManager::mAllSoundsPaused) << "sounds resumed";
    EXPECT_EQ(g_flushes, 11);
    // a normal frame neither flushes nor holds
    EXPECT_EQ(WGUtils::IsPassedEnoughFramedAfterAnError(), 1);
    EXPECT_EQ(g_flushes, 11);
}

} // namespace
