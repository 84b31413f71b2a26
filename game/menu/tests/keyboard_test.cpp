// The on-screen keyboard on a small configuration: the key grid and its rows, typing
// up to the limit, delete, space and caps lock through the keys' own events, and the
// key list reader on short, long, uneven and missing lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "game/core/tests/game_fixture.h"
#include "game/menu/keyboard.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// A key list file as the disc holds it: a byte-order mark, then UTF-16LE units.
zotest::bytes keylist(const std::u16string &text, bool bom = true)
{
    // For u"ab" the bytes are FF FE 61 00 62 00. No length or closing 0 is written, so a reader
    // has to rely on the file's size and on the line ends.
    zotest::bytes b;
    if (bom)
        zotest::putLE16(b, 0xFEFF);
    for (char16_t c : text)
        zotest::putLE16(b, c);
    return b;
}

// Only the length limit and the keys per row vary. The rest is fixed, so key k stands at x = 20 +
// 16 * (k % perrow) and y = 100 + 18 * (k / perrow), which the position checks below count on.
std::string config(int maxchar, int perrow)
{
    // The sprite entries all name "Key", the one sprite the fixture's set holds. The key list's
    // path starts with "./" while build() registers the file without it, so the lookup must treat
    // both as the same file.
    return "POS_X(\"20\")\nPOS_Y(\"100\")\nH_SPACE(\"16\")\nV_SPACE(\"18\")\n"
           "TEXT_FIELD_MAXCHAR(\"" +
           std::to_string(maxchar) + "\")\nNB_KEY_ON_LINE(\"" + std::to_string(perrow) +
           "\")\n"
           "FONT_NAME(\"\")\nKEY_LIST_FILE(\"./config/keyboard/keys.txt\")\n"
           "BUTTON_SPRITE_UNFOCUSED(\"Key\")\nBUTTON_SPRITE_FOCUSED(\"Key\")\n"
           "BUTTON_SPRITE_ACTIVATEDED(\"Key\")\nBUTTON_SPRITE_DISABLED(\"Key\")\n"
           "BUTTON_WIDTH(\"14\")\nBUTTON_HEIGHT(\"16\")\n"
           "BUTTON_SPECIAL_KEY_UNFOCUSED_SPRITE(\"Key\")\n"
           "BUTTON_DELETE_POSX(\"200\")\nBUTTON_DELETE_POSY(\"100\")\n"
           "BUTTON_DELETE_WIDTH(\"30\")\nBUTTON_DELETE_HEIGHT(\"16\")\n"
           "BUTTON_DELETE_PICTOGRAM_WIDTH(\"8\")\nBUTTON_DELETE_PICTOGRAM_HEIGHT(\"8\")\n"
           "BUTTON_DELETE_PICTOGRAM_NAME(\"Key\")\n"
           "BUTTON_MAJ_POSX(\"200\")\nBUTTON_MAJ_POSY(\"120\")\nBUTTON_MAJ_WIDTH(\"30\")\n"
           "BUTTON_MAJ_HEIGHT(\"16\")\nBUTTON_MAJ_PICTOGRAM_NAME(\"Key\")\n"
           "BUTTON_SPACE_POSX(\"200\")\nBUTTON_SPACE_POSY(\"140\")\nBUTTON_SPACE_WIDTH(\"30\")\n"
           "BUTTON_SPACE_HEIGHT(\"16\")\nBUTTON_SPACE_PICTOGRAM_NAME(\"Key\")\n"
           "TEXT_FIELD_POSX(\"20\")\nTEXT_FIELD_POSY(\"60\")\nTEXT_FIELD_WIDTH(\"120\")\n"
           "TEXT_FIELD_HEIGHT(\"16\")\nTEXT_FIELD_FONT_COLOR(\"10,20,30\")\n";
}

// Reads up to the closing 0 and not by GetTextLength, so the keyboard must keep its text
// terminated after each change.
std::u16string text(const DizozeMenuHelperKeyboard &k)
{
    std::u16string s;
    for (const uint16_t *p = k.GetText(); *p; p++)
        s += (char16_t)*p;
    return s;
}

// A missing widget gives an empty string, so a lost key shows up as a wrong caption and not as a
// crash. The cast is unchecked: w must be a WGButton.
std::u16string caption(WGWidget *w)
{
    std::u16string s;
    const unsigned short *t = w ? (unsigned short *)static_cast<WGButton *>(w)->GetText() : nullptr;
    for (; t && *t; t++)
        s += (char16_t)*t;
    return s;
}

} // namespace

// Gives each test a displayed, empty screen for the keyboard to put its keys on. The keyboard
// itself is made in the test, through build() or by hand, because its files must be on the disc
// before InitKeyboard reads them.
class KeyboardTest : public GameTest
{
protected:
    WGScreen *screen = nullptr;
    DizozeMenuHelperKeyboard *keyboard = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        driver.platform().addDiscFile("sets/keys.cfg",
                                      "SpriteCount(\"1\")\nTextureSize(\"64\")\n"
                                      "TextureName(\"keys\")\nSpriteName0(\"Key\")\n"
                                      "Sprite0(\"0,0,16,16\")\n");
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sets/keys.cfg", nullptr);
        screen = new WGScreen;
        WGScreenDesc desc;
        desc.name = "ProfileNew";
        screen->Create(&desc);
        screen->Display();
    }

    void TearDown() override
    {
        // The keyboard was given the screen's pointer, so it goes while the screen still exists.
        // Deleting a null keyboard is harmless if a test stopped before making one.
        delete keyboard;
        GameTest::TearDown(); // the screen manager deletes the screen and its keys
    }

    void build(const std::string &cfg, const zotest::bytes &keys)
    {
        driver.platform().addDiscFile("config/keyboard/keyboard_FR.cfg", cfg);
        driver.platform().addDiscFile("config/keyboard/keys.txt", keys);
        keyboard = new DizozeMenuHelperKeyboard(nullptr, screen);
        keyboard->InitKeyboard();
    }

    // A key's widget is named by its index alone, without the layout, so both layouts share one
    // set of buttons. Past the last key the result is null.
    WGWidget *key(int k) { return screen->GetWidgetByName(("keyb_" + std::to_string(k)).c_str()); }

    static void press(WGWidget *w, WGInput::eButtons button = WGInput::A)
    {
        ASSERT_NE(w, nullptr);
        w->OnEvent(WG_EVENT_PRESS, button);
        w->OnEvent(WG_EVENT_RELEASE, button);
    }
};

TEST_F(KeyboardTest, KeysFormRowsAndTypeUpToTheLimit)
{
    // The line ends are not keys: each line holds twelve letters, and the carriage return and line
    // feed after them are left out of the counts.
    build(config(10, 10), keylist(u"abcdefghijkl\r\nABCDEFGHIJKL\r\n"));
    ASSERT_EQ(keyboard->GetKeyCount(0), 12);
    EXPECT_EQ(keyboard->GetKeyCount(1), 12);
    EXPECT_EQ(keyboard->GetMaxLength(), 10);
    // ten keys a row: key 9 ends the first row, key 10 starts the second at POS_X
    struct Place {
        int k;
        float x, y;
    };
    // With ten keys a row, key 9 is column 9 of row 0: x = 20 + 9 * 16 = 164. Key 11 is column 1
    // of row 1: x = 20 + 16 = 36 and y = 100 + 18 = 118.
    for (const Place &p :
         {Place{0, 20, 100}, Place{9, 164, 100}, Place{10, 20, 118}, Place{11, 36, 118}}) {
        WGWidget *w = key(p.k);
        ASSERT_NE(w, nullptr) << p.k;
        EXPECT_FLOAT_EQ(w->GetX(), p.x) << "key " << p.k;
        EXPECT_FLOAT_EQ(w->GetY(), p.y) << "key " << p.k;
    }
    EXPECT_EQ(key(12), nullptr);
    EXPECT_EQ(caption(key(2)), u"c");

    // only A and the first pointer button type, on the press
    press(key(0), WGInput::B);
    // A release without a press before it must type nothing, which shows that the character is
    // added on the press.
    key(1)->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    EXPECT_EQ(keyboard->GetTextLength(), 0u);
    press(key(0));
    press(key(1), WGInput::MouseFirst);
    press(keyboard->GetSpaceButton());
    EXPECT_EQ(text(*keyboard), u"ab ");
    // Three characters are in already, the space included, so seven more reach the limit of 10
    // exactly.
    for (int i = 0; i < 7; i++)
        press(key(2));
    EXPECT_EQ(keyboard->GetTextLength(), 10u);
    press(key(3)); // the eleventh press adds nothing
    // The space key obeys the same limit as the letters.
    press(keyboard->GetSpaceButton());
    EXPECT_EQ(text(*keyboard), u"ab ccccccc");
    press(keyboard->GetDeleteButton());
    EXPECT_EQ(text(*keyboard), u"ab cccccc");
    press(key(3)); // delete freed one place
    EXPECT_EQ(text(*keyboard), u"ab ccccccd");
    press(key(3));
    EXPECT_EQ(keyboard->GetTextLength(), 10u);
    // Ten characters and twelve deletes: the last two meet an empty text, where an unsigned length
    // that was still counted down would wrap round to a huge value.
    for (int i = 0; i < 12; i++)
        press(keyboard->GetDeleteButton()); // past empty: nothing more
    EXPECT_EQ(keyboard->GetTextLength(), 0u);
    EXPECT_EQ(keyboard->GetText()[0], 0);
}

TEST_F(KeyboardTest, CapsLockRelabelsTheKeysAndTypesTheCaption)
{
    build(config(20, 4), keylist(u"ab1\nAB1\n"));
    WGWidget *shift = keyboard->GetCapsLockButton();
    press(key(0));
    press(shift);
    // Layout 0 is the first line of the key list and layout 1 the second; caps lock switches
    // between them.
    EXPECT_EQ(keyboard->GetCurrentLayout(), 1);
    EXPECT_EQ(caption(key(0)), u"A");
    EXPECT_EQ(caption(key(1)), u"B");
    press(key(0));
    // Key 2 is the digit 1 in both lines, so caps lock leaves what it types unchanged.
    press(key(2));
    press(shift);
    EXPECT_EQ(caption(key(0)), u"a") << "caps lock twice brings back the lower case";
    EXPECT_EQ(caption(key(1)), u"b");
    press(key(1));
    // In order: a in lower case, then A and 1 under caps lock, then b after the second switch.
    EXPECT_EQ(text(*keyboard), u"aA1b");
    // the text field shows the keyboard's own text
    ASSERT_NE(keyboard->GetTextField(), nullptr);
    // This compares addresses, not contents: the field points into the keyboard's buffer, so
    // typing shows without a copy, and the field must not be read once the keyboard is gone.
    EXPECT_EQ((const uint16_t *)(unsigned short *)keyboard->GetTextField()->GetText(),
              keyboard->GetText());
}

// The key list reader: byte-order mark skipped, carriage returns dropped, tabs as
// blanks, at most 256 keys a layout and layout 1 never longer than layout 0.
TEST_F(KeyboardTest, KeyListsOfEveryShape)
{
    // The counts are keys, not units. first1 is 0 where the file has no second line, since layout
    // 1 must then start with a terminator.
    struct Case {
        const char *what;
        zotest::bytes file;
        int lower, upper;
        char16_t first1; // layout 1's first key
    };
    // 300 lies over the 256 keys a layout may hold, so both lines have to be cut.
    const std::u16string longline(300, u'x');
    const Case cases[] = {
        {"BOM only", keylist(u""), 0, 0, 0},
        {"one line", keylist(u"abc"), 3, 0, 0},
        {"tab and CR", keylist(u"a\tb\r\nA\tB\r\n"), 3, 3, u'A'},
        {"300 characters", keylist(longline + u"\n" + longline + u"\n"), 256, 256, u'x'},
        {"longer second line", keylist(u"ab\nABCDEFG\n"), 2, 2, u'A'},
    };
    for (const Case &c : cases) {
        driver.platform().addDiscFile("keys.bin", c.file);
        int32_t h = -1;
        zo_file_open("keys.bin", &h, 1);
        ASSERT_GE(h, 0) << c.what;
        // The buffers are left uninitialised on purpose of nothing else clearing them: the 0
        // expected at the start of an empty layout 1 has to be written by the reader.
        uint16_t keys[2][DizozeMenuHelperKeyboard::KeyUnits];
        int32_t counts[2];
        DizozeMenuHelperKeyboard::ReadKeyList(h, zo_file_getsize("keys.bin"), keys, counts);
        zo_file_close(h);
        EXPECT_EQ(counts[0], c.lower) << c.what;
        EXPECT_EQ(counts[1], c.upper) << c.what;
        EXPECT_EQ(keys[1][0], c.first1) << c.what;
        if (c.lower > 1) {
            // A key takes two units, so key 0 is units 0 and 1 and key 1 starts at unit 2. The 0
            // after each character lets a key be read as a string of its own.
            EXPECT_EQ(keys[0][1], 0) << c.what << ": a key is its character and a 0";
        }
    }
    uint16_t keys[2][DizozeMenuHelperKeyboard::KeyUnits];
    int32_t counts[2];
    // A negative handle is answered with 0 and without a read, so a caller can pass on the handle
    // of a failed open.
    EXPECT_EQ(DizozeMenuHelperKeyboard::ReadKeyList(-1, 0, keys, counts), 0) << "no file";
    // a cut last unit: the whole units are read, nothing past the file
    driver.platform().addDiscFile("odd.bin", zotest::bytes{0xFF, 0xFE, 'a', 0, 'b'});
    int32_t h = -1;
    zo_file_open("odd.bin", &h, 1);
    ASSERT_GE(h, 0);
    // The five bytes are the mark, one whole unit for a, and half a unit. The size passed is the
    // true byte count, odd as it is.
    DizozeMenuHelperKeyboard::ReadKeyList(h, 5, keys, counts);
    zo_file_close(h);
    EXPECT_EQ(keys[0][0], u'a');
    // The bound leaves open whether the half unit counts as a key; what matters is that the count
    // does not run past it.
    EXPECT_LE(counts[0], 2);
    EXPECT_EQ(counts[1], 0);
}

TEST_F(KeyboardTest, ALongerUpperLineAndARowOfNoKeysStaySafe)
{
    // Two hard inputs at once: a row length of 0, by which no index can be divided, and an upper
    // line of eight keys against a lower one of two.
    build(config(10, 0), keylist(u"ab\nABCDEFGH\n"));
    EXPECT_EQ(keyboard->GetKeyCount(1), 2);
    // NB_KEY_ON_LINE 0 is a row of one key
    ASSERT_NE(key(1), nullptr);
    // One key a row puts key 1 in column 0 of row 1, so x stays at 20 and y is 100 + 18 = 118.
    EXPECT_FLOAT_EQ(key(1)->GetX(), 20.0f);
    EXPECT_FLOAT_EQ(key(1)->GetY(), 118.0f);
    press(keyboard->GetCapsLockButton());
    EXPECT_EQ(caption(key(1)), u"B");
    EXPECT_EQ(key(2), nullptr);
}

TEST_F(KeyboardTest, AMissingConfigurationSaysSoAndBuildsNoKey)
{
    // build() is not used here, as it would register the configuration that this test needs to be
    // absent.
    keyboard = new DizozeMenuHelperKeyboard(nullptr, screen);
    keyboard->InitKeyboard();
    EXPECT_NE(zotest::consoleText().find("Unable to load config file"), std::string::npos)
        << zotest::consoleText();
    EXPECT_EQ(keyboard->GetKeyCount(0), 0);
    EXPECT_EQ(key(0), nullptr);
    // The helper asserts that the widget exists, so the space button must be made even without a
    // configuration.
    press(keyboard->GetSpaceButton());
    EXPECT_EQ(keyboard->GetTextLength(), 0u) << "a limit of 0 types nothing";
}

// The disc's keyboard: a-z and the digits, then their capitals, ten keys a row.
TEST_F(KeyboardTest, TheDiscKeyboardHoldsLettersAndDigits)
{
    const std::string disc = ZO_TEST_GAMEDISC;
    for (const char *name : {"config/keyboard/keyboard_FR.cfg", "config/keyboard/keylist_FR.txt"})
        driver.platform().addDiscFile(name, zotest::readFile(disc + "/" + name));
    keyboard = new DizozeMenuHelperKeyboard(nullptr, screen);
    keyboard->InitKeyboard();
    // 26 letters and 10 digits make 36, so index 25 is the last letter and index 35 the last
    // digit.
    ASSERT_EQ(keyboard->GetKeyCount(0), 36);
    EXPECT_EQ(keyboard->GetKeyCount(1), 36);
    EXPECT_EQ(keyboard->GetKeyChar(0, 0), u'a');
    EXPECT_EQ(keyboard->GetKeyChar(0, 35), u'9');
    EXPECT_EQ(keyboard->GetKeyChar(1, 25), u'Z');
    EXPECT_EQ(keyboard->GetMaxLength(), 12);
    ASSERT_NE(key(10), nullptr);
    EXPECT_FLOAT_EQ(key(10)->GetX(), key(0)->GetX());
    // Key 10 is compared with key 0 and not with fixed numbers, so only the ten keys a row and the
    // row step of 20 are tied down, not where the grid starts.
    EXPECT_FLOAT_EQ(key(10)->GetY(), key(0)->GetY() + 20.0f);
}
