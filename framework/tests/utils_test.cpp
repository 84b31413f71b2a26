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

// The fixture adds nothing to its base. The tests put a file on the test disc before reading it,
// and judge failures by the lines caught in consoleLines.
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
    // The index picks an element between commas. When it lies outside them the whole value is read
    // as a number, which stops at the comma, so "10,20" gives 10. An integer loses its fraction:
    // 2.5 reads as 2.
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
    // A missing string is null while a missing number is 0, so callers can tell an absent string
    // but not an absent number. A null field answers the same way as a missing key.
    EXPECT_EQ(WGUtils::GetStringFromField(f, "missing"), nullptr);
    EXPECT_EQ(WGUtils::GetStringFromField(nullptr, "Name"), nullptr);
    EXPECT_EQ(WGUtils::GetIntFromField(nullptr, "Position", 0), 0);
    EXPECT_EQ(WGUtils::GetFloatFromField(nullptr, "Position", 0), 0.0f);
    // The caller owns the field that CreateFieldFromFile returns and has to free it.
    zo_field_free(f);
}

TEST_F(Utils, MissingOrEmptyFileIsReportedAndYieldsNoField)
{
    addFixture("config/empty.cfg");
    const struct {
        const char *path;
        const char *line;
    } cases[] = {
        {"config/empty.cfg",
         "WGUtils::CreateFieldFromFile() error: [config/empty.cfg] empty file!"},
        {"config/nothere.cfg", "File 'config/nothere.cfg' not found."},
    };
    for (const auto &c : cases) {
        // Emptied for each file, so the lines compared below come from this attempt alone.
        zotest::consoleLines().clear();
        EXPECT_EQ(WGUtils::CreateFieldFromFile(c.path), nullptr) << c.path;
        // the message box prints its line to the console and the log: that line only
        ASSERT_FALSE(zotest::consoleLines().empty());
        // The line may come more than once, but no other line may come with it.
        for (const std::string &line : zotest::consoleLines())
            EXPECT_EQ(line, c.line);
    }
}

// The game's configuration files, each damaged three ways (cut inside a key, binary
// bytes, emptied), are refused with one line naming the reader and the file; whole,
// each reads. A line of text that is no key is refused the same way.
TEST_F(Utils, DamagedConfigurationFilesAreRefusedNamingTheFile)
{
    const std::string source = std::string(ZO_TEST_GAMEDISC) + "/config/";
    const char *files[] = {
        "ZeraveZed.cfg",
        "WiiGame.cfg",
        "VisibilityOccludingEntity.cfg",
        "MainMenu/Menu.cfg",
        "MainMenu/SpriteSets.cfg",
        "MainMenu/ScreenProfileChoose.cfg",
        "SpriteSets/MenuProfile.cfg",
        "keyboard/keyboard_FR.cfg",
        "Font/FontGeneral.cfg",
        "Events/DayAlphaEvents.cfg",
        "Characters/mole_pink.cfg",
        "MiniGame/dizoze/dizoze.cfg",
        "MiniGame/dizoze/Sounds.cfg",
        "MiniGame/gameplay/whackamole.cfg",
        "MiniGame/Butterfly/level0.cfg",
        "MiniGame/KitchenDizoze/GenericParameters.cfg",
    };
    const std::string reader = "WGUtils::CreateFieldFromFile() error: [";
    for (const char *file : files) {
        SCOPED_TRACE(file);
        const zotest::bytes raw = zotest::readFile(source + file);
        // Built from the byte range and not from a C string, so a zero byte in the file would not
        // shorten the text.
        const std::string whole(raw.begin(), raw.end());
        ASSERT_FALSE(whole.empty());
        const std::string path = std::string("config/") + file;
        // The file is stored under the same path for the whole text and for each damaged one, so
        // the reader meets a changed file and not a new name.
        addDiscFile(path, whole);
        zotest::consoleLines().clear();
        zo_tfield *field = WGUtils::CreateFieldFromFile(path.c_str());
        EXPECT_NE(field, nullptr);
        // A field without keys would also be non-null, so the key count shows that something was
        // really read.
        EXPECT_GT(zo_field_getnbkey(field), 0);
        zo_field_free(field);
        EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();

        // cut two characters into the last key's arguments (not a comment's)
        size_t open = whole.size();
        // Walks back from the end, one opening bracket at a time, and passes over those whose line
        // begins with // after blanks. A bracket in a closing comment such as "// note (x)" is
        // skipped, since a cut there would damage no key.
        do {
            // Searching from open - 1 makes each round move past the bracket found before. When no
            // newline comes before it, npos + 1 wraps to 0, which is the start of the first line.
            open = whole.rfind('(', open - 1);
            ASSERT_NE(open, std::string::npos);
        } while (whole.compare(whole.find_first_not_of(" \t", whole.rfind('\n', open) + 1), 2,
                               "//") == 0);
        std::string binary = whole;
        // The length 4 is given because the bytes contain a zero; without it the string would end
        // after \xff.
        binary.insert(binary.size() / 2, std::string("\x01\xff\0\x7f", 4));
        const struct {
            const char *how;
            std::string text;
            const char *what;
        } damaged[] = {
            {"cut", whole.substr(0, open + 2), "is not a key!"},
            {"binary", binary, "is not a key!"},
            {"empty", "", "empty file!"},
        };
        for (const auto &d : damaged) {
            SCOPED_TRACE(d.how);
            addDiscFile(path, d.text);
            zotest::consoleLines().clear();
            EXPECT_EQ(WGUtils::CreateFieldFromFile(path.c_str()), nullptr);
            // Exactly one line: a damaged file is reported once, not once for each line that
            // cannot be read.
            ASSERT_EQ(zotest::consoleLines().size(), 1u) << zotest::consoleText();
            const std::string &line = zotest::consoleLines()[0];
            // rfind with position 0 can match only at the very start, so this tests that the line
            // begins with the reader's name and the path.
            EXPECT_EQ(line.rfind(reader + path + "] ", 0), 0u) << line;
            EXPECT_NE(line.find(d.what), std::string::npos) << line;
        }
    }

    // which line, and the forms that are keys
    const struct {
        // The first text holds the accepted forms: both line endings, indentation, blank and
        // comment lines, a bracket inside quotes, a comment after a key, bare arguments and the
        // comma form. The others break one rule each, such as an open quote, an open bracket, text
        // after the key or a missing name.
        const char *text;
        const char *line; // null: read
    } lines[] = {
        {"A(\"1\")\r\n  // note\n\n\tB(\"x, (y)\") // tail\nC(1,2)\nD,1,\"a b\"\n", nullptr},
        {"A(\"1\")\nE,\"x\n", "line 2 is not a key!"},
        {"A(\"1\")\nB(\"2\"\n", "line 2 is not a key!"},
        {"A(\"1\")\n\njust words\n", "line 3 is not a key!"},
        {"A(\"1\") trailing\n", "line 1 is not a key!"},
        {"(\"1\")\n", "line 1 is not a key!"},
        {"A(\"1)\")\"\n", "line 1 is not a key!"},
    };
    for (const auto &c : lines) {
        SCOPED_TRACE(c.text);
        addDiscFile("config/lines.cfg", c.text);
        zotest::consoleLines().clear();
        zo_tfield *field = WGUtils::CreateFieldFromFile("config/lines.cfg");
        // A field must come back exactly when no error line is expected.
        EXPECT_EQ(field != nullptr, c.line == nullptr);
        // For the refused texts this passes null, so zo_field_free has to accept it.
        zo_field_free(field);
        if (c.line) {
            EXPECT_TRUE(zotest::consoleSaw(reader + "config/lines.cfg] " + c.line))
                << zotest::consoleText();
        } else {
            EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
        }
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
    // The count is limited by the keys present, so a loop that trusts it cannot ask for far more
    // entries than the file can hold.
    EXPECT_EQ(WGUtils::GetCountFromField(huge, "WIDGET_COUNT"), 3);
    EXPECT_EQ(WGUtils::GetCountFromField(keys, "NB"), 0) << "a negative count reads none";
    // The value 2.5 is read as the integer 2, which is within the number of keys.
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
    // The fraction is cut toward zero, then 1 is added if the part cut off is above 0.5. So 2.5
    // stays 2 and 2.51 gives 3, while -2.7 is cut to -2 and its part of -0.7 adds nothing.
    const Case cases[] = {{2.5f, 2}, {2.51f, 3}, {-2.7f, -2}, {-0.6f, 0}, {0.0f, 0}, {7.0f, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(WGUtils::Round(c.x), c.rounded) << c.x;
}

TEST_F(Utils, RandomNumbersFollowOneDrawOfTheEngineGenerator)
{
    EXPECT_EQ(WGUtils::Rand(5, 5), 5);
    // Seeding twice with the same number lets the test see the draw that rand will use.
    zo_sys::initrandom(1234);
    int32_t first = zo_sys::getsegmentrandom(0, 200000);
    zo_sys::initrandom(1234);
    float f = WGUtils::rand();
    // The draw runs from 0 to 200000 and is divided by 200001, so the result stays below 1. Exact
    // comparison works because both sides do the same float calculation.
    EXPECT_EQ(f, (float)first * (1.0f / 200001.0f));

    // Rand(3.0, 1.0) answers 0.0 and draws nothing: the next draw is the one expected
    zo_sys::initrandom(99);
    int32_t expected = zo_sys::getsegmentrandom(0, 200000);
    zo_sys::initrandom(99);
    // Bounds in the wrong order use up no draw; if they did, the rand after this would give the
    // second number of seed 99 and not the first.
    EXPECT_EQ(WGUtils::Rand(3.0f, 1.0f), 0.0f);
    EXPECT_EQ(WGUtils::rand(), (float)expected * (1.0f / 200001.0f));

    // Rand(0, 1) is 1 exactly when the draw lies above half of the range
    int ones = 0;
    for (int i = 0; i < 2000; i++) {
        // The generator is seeded again before Rand, so g and r come from the same draw. A g of
        // exactly 0.5 counts as 0.
        zo_sys::initrandom(i);
        float g = (float)zo_sys::getsegmentrandom(0, 200000) * (1.0f / 200001.0f);
        zo_sys::initrandom(i);
        int r = WGUtils::Rand(0, 1);
        ASSERT_EQ(r, g > 0.5f ? 1 : 0) << g;
        ones += r;
        // This takes the next draw of the same seed. The lower bound can be reached and the upper
        // one cannot.
        float v = WGUtils::Rand(-4.0f, 4.0f);
        ASSERT_TRUE(v >= -4.0f && v < 4.0f) << v;
    }
    // Both answers must turn up among the 2000 seeds, or the comparison above would have tested
    // one side alone.
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 2000);
}

TEST_F(Utils, ScreenUnitsAndScale)
{
    // Widths are scaled by 128 / 320 and heights by 128 / 264, so 640 gives 256 and 132 gives 64.
    EXPECT_EQ(WGUtils::GetUnitSizeFromRealWidth(320.0f), 128.0f);
    EXPECT_EQ(WGUtils::GetUnitSizeFromRealHeight(264.0f), 128.0f);
    zo_vector2d u = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(640.0f, 132.0f));
    EXPECT_EQ(u.x, 256.0f);
    EXPECT_EQ(u.y, 64.0f);
    // 2.5 lies a quarter of the way from 0 to 10, and a quarter of the way from 100 to 200 is 125.
    // The source range may also run downward, as in the next line.
    EXPECT_EQ(WGUtils::Scale(0.0f, 10.0f, 100.0f, 200.0f, 2.5f), 125.0f);
    EXPECT_EQ(WGUtils::Scale(1.0f, -1.0f, 0.0f, 1.0f, 1.0f), 0.0f);
}

TEST_F(Utils, UnicodeFromAStringKeepsEachCharacterAsOneUnit)
{
    // The escape ends at E9 because z is not a hexadecimal digit.
    WEString text("A\xE9z");
    WEUnicodeTextPtr p = WGUtils::CreateUnicodeFromString(text);
    const unsigned short *u = p;
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u[0], 'A');
    // Where char is signed, E9 is a negative number, and widening it directly would give 0xFFE9;
    // it has to pass through an unsigned char.
    EXPECT_EQ(u[1], 0xE9) << "8-bit characters keep their values 0 to 255";
    EXPECT_EQ(u[2], 'z');
    EXPECT_EQ(u[3], 0);
    const unsigned short wide[] = {0x3042, 'b', 0};
    // The string here is a temporary that is gone when q is read, so the text cannot lean on the
    // string's own buffer.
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
    // Paused first, so that the resume at the end of the phase can be seen.
    WGSoundManager::getinstance()->PauseAllSounds();
    EXPECT_TRUE(WGSoundManager::mAllSoundsPaused);
    g_flushes = 0;
    // Hooks the engine's screen flush to count the flushes made by the gate.
    ASSERT_NE(zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&countflush),
              nullptr);
    // Sets the state of a game that has just left an error screen; the gate counts its frames from
    // here.
    WGWiiError::mExitError = true;
    WGWiiError::mFrameCountAfterAnError = 0;
    // Ten calls answer 0 and hold the frame. The eleventh answers 1, clears the flag and the
    // counter and lets the sounds go on. It still flushes, which makes 11 flushes.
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
