// The line-input editors driven by typed keys: editing keys, insert and overwrite,
// the 511-character limit, ending by Enter, Escape, a click or the end of input, the
// visible part of a long text, masked input and the per-frame editor.
#include "engine/winbox/tests/winbox_core_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testinput.h"

namespace
{

// Feeds queued key codes and clicks to the line editors and compares the edited text and, in some
// tests, the pixels left on the screen. The blocking editors read the queue themselves until
// something ends them, while the per-frame editor works on input the test has already read and
// returns after one key at most. Buffer holds the text they edit in place. It is zeroed before the
// start text is copied in, so that text must be shorter than ZO_WINBOX_TEXTSIZE to stay
// terminated.
struct Buffer {
    char text[ZO_WINBOX_TEXTSIZE];
    explicit Buffer(const std::string &s)
    {
        std::memset(text, 0, sizeof(text));
        std::memcpy(text, s.data(), s.size());
    }
};

// Queues raw codes, so editing keys and characters mix freely: 1 switches to overwrite, 2 is home,
// 3 end, 4 delete, 8 backspace, 13 Enter, 19 left, 20 right and 27 Escape.
void typekeys(const std::vector<int32_t> &keys)
{
    for (int32_t k : keys)
        zotest::inputTypeKey(k);
}

} // namespace

TEST_F(WinboxTest, InputEditsWithTypedKeys)
{
    // The longest text the editor accepts. The cursor starts behind the last character, here at
    // 511, where a further character has no room.
    const std::string a511(511, 'a');
    const struct {
        std::string start;
        std::vector<int32_t> keys;
        std::string result;
    } cases[] = {
        {"hello", {8, 'X', 13}, "hellX"},
        {"hello", {2, 4, 13}, "ello"},                 // home, delete
        {"hello", {19, 19, 'Z', 13}, "helZlo"},        // left twice, insert
        {"hello", {1, 2, 'J', 'E', 13}, "JEllo"},      // overwrite mode
        {"abc", {1, 'd', 13}, "abcd"},                 // overwrite at the end appends
        {"abc", {2, 8, 13}, "abc"},                    // backspace at the start
        {"abc", {4, 13}, "abc"},                       // delete at the end
        {"abc", {2, 20, 20, 20, 20, 'd', 27}, "abcd"}, // right stops at the end; Escape keeps edits
        {"abc", {2, 3, 'd', 13}, "abcd"},              // end
        {"abc", {'d', 'e'}, "abcde"},                  // input runs out: ends as Escape
        {"abc", {13, 'z'}, "abc"},                     // nothing after Enter is read
        {"", {' ', '~', 127, 13}, " ~\x7F"},
        {a511, {19, 'Z', 13}, std::string(510, 'a') + "Z"}, // cursor at 510: last one replaced
        {a511, {'Z', 13}, a511},                            // cursor at 511: ignored
        {std::string(510, 'b'), {'Z', 13}, std::string(510, 'b') + "Z"},
    };
    // Each case must start with an empty queue, hence the draining at the end of the loop: the 'z'
    // left behind Enter in one case would otherwise be typed into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.substr(0, 8) + " / " + c.result.substr(0, 8));
        Buffer b(c.start);
        typekeys(c.keys);
        zo_winbox_inputfont(b.text, 20, 10, 10, 0x0000, 1, 0xFFFF);
        EXPECT_EQ(std::string(b.text), c.result);
        // drain what the editor left unread
        while (zo_keyboard_inkey() != 0 || !zo_mouse_isinputclosed())
            zo_driver_readinput();
    }
}

TEST_F(WinboxTest, InputEndsOnALeftClickWithoutTyping)
{
    Buffer b("abc");
    zotest::inputClick(15, 15);
    // Queued behind the click, so these letters would appear in the text if the editor went on
    // reading after it.
    zotest::inputText("zz");
    zo_winbox_inputfont(b.text, 20, 10, 10, 0x0000, 1, 0xFFFF);
    EXPECT_STREQ(b.text, "abc");
}

TEST_F(WinboxTest, InputWithoutAFontReturnsAtOnce)
{
    Buffer b("abc");
    zotest::inputText("x");
    // Neither 9 nor -1 names a loaded font, and the third call has a font but no text. All three
    // must return before they touch the queue.
    zo_winbox_inputfont(b.text, 20, 10, 10, 0x0000, 9, 0xFFFF);
    zo_winbox_inputpasswordfont(b.text, 20, 10, 10, 0x0000, -1, 0xFFFF);
    zo_winbox_inputfont(nullptr, 20, 10, 10, 0x0000, 1, 0xFFFF);
    EXPECT_STREQ(b.text, "abc");
    EXPECT_GT(zotest::inputPending(), 0) << "no key was read";
}

TEST_F(WinboxTest, InputShowsTheTailOfALongTextAndTheCursor)
{
    // 5 visible cells (width 3): "efgh" from the first shown character 4, cursor at 8
    fill(0x1234);
    Buffer b("abcdefgh");
    // Enter alone ends the editor without an edit; the field it drew stays on the screen to be
    // compared.
    zotest::inputTypeKey(13);
    const int32_t x = 100, y = 60;
    zo_winbox_inputfont(b.text, 3, x, y, 0x0000, 1, 0xFFFF);
    std::vector<int32_t> expected;
    // The compared area reaches 2 pixels beyond the box at the left, top and bottom and 4 at the
    // right, so drawing outside the 40 by 12 box would be noticed.
    for (int32_t j = y - 2; j < y + 14; j++)
        for (int32_t i = x - 2; i < x + 44; i++) {
            int32_t v = 0x1234;
            if (i >= x && i < x + 40 && j >= y && j < y + 12) {
                v = 0x0000;
                // Cells are 8 pixels wide. Cells 0 to 3 hold "efgh"; cell 4 holds only the cursor,
                // two lines at rows 10 and 11.
                const int32_t cell = (i - x) / 8;
                if (cell < 4 && glyphink(1, "efgh"[cell], (i - x) % 8, j - y))
                    v = 0xFFFF;
                if (cell == 4 && (j == y + 11 || j == y + 10))
                    v = 0xFFFF;
            }
            expected.push_back(v);
        }
    EXPECT_EQ(area(x - 2, y - 2, 46, 16), expected);
}

TEST_F(WinboxTest, PasswordInputEditsTheTextAndShowsStars)
{
    fill(0x1234);
    Buffer b("ab");
    typekeys({'c', 13});
    zo_winbox_inputpasswordfont(b.text, 20, 100, 60, 0x0000, 1, 0xFFFF);
    // The buffer receives the real characters; only the drawing replaces them with stars.
    EXPECT_STREQ(b.text, "abc");
    for (int32_t cell = 0; cell < 3; cell++)
        for (int32_t j = 0; j < 12; j++)
            for (int32_t i = 0; i < 8; i++)
                ASSERT_EQ(raw(100 + cell * 8 + i, 60 + j), glyphink(1, '*', i, j) ? 0xFFFF : 0x0000)
                    << "cell " << cell << " at " << i << "," << j;
}

TEST_F(WinboxTest, PerFrameInputAppliesOneKeyAtTheEnd)
{
    // The cursor stays at the end of the text, so left, home and delete change nothing. The result
    // is 1 for Enter and 0 as long as editing goes on.
    const struct {
        std::string start;
        int32_t key; // 0: none typed
        int32_t result;
        std::string text;
    } cases[] = {
        {"ab", 'c', 0, "abc"},
        {"ab", 8, 0, "a"},
        {"", 8, 0, ""},
        {"ab", 13, 1, "ab"},
        {"ab", 19, 0, "ab"},
        {"ab", 2, 0, "ab"},
        {"ab", 4, 0, "ab"},
        {"ab", 0, 0, "ab"},
        {std::string(510, 'x'), 'y', 0, std::string(510, 'x') + "y"},
        {std::string(511, 'x'), 'y', 0, std::string(511, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.substr(0, 4) + " key " + std::to_string(c.key));
        Buffer b(c.start);
        if (c.key)
            zotest::inputTypeKey(c.key);
        // The key has to be read in before the call, as the main loop of a program would do once
        // per frame.
        zo_driver_readinput();
        EXPECT_EQ(zo_winbox_inputfontdynamic(b.text, 20, 10, 10, 0x0000, 1, 0xFFFF), c.result);
        EXPECT_EQ(std::string(b.text), c.text);
    }
    // Without a font, the waiting 'c' is not applied and the result is 0, the same as for an
    // unfinished input.
    Buffer b("ab");
    zotest::inputTypeKey('c');
    zo_driver_readinput();
    EXPECT_EQ(zo_winbox_inputfontdynamic(b.text, 20, 10, 10, 0x0000, 7, 0xFFFF), 0);
    EXPECT_STREQ(b.text, "ab");
}

TEST_F(WinboxTest, PerFrameInputDrawsItsFieldWithTheCursorAlways)
{
    fill(0x1234);
    Buffer b("ab");
    // The box is two cells wider than the width passed: 2 gives 4 cells, or 32 pixels, from x 30
    // to 61. No key is queued, so the cursor must show without one.
    zo_winbox_inputfontdynamic(b.text, 2, 30, 30, 0x0000, 1, 0xFFFF);
    // box of 4 cells, text "ab", cursor under cell 2
    for (int32_t j = 0; j < 12; j++)
        for (int32_t i = 0; i < 32; i++) {
            const int32_t cell = i / 8;
            int32_t v = 0x0000;
            if (cell < 2 && glyphink(1, "ab"[cell], i % 8, j))
                v = 0xFFFF;
            if (cell == 2 && (j == 11 || j == 10))
                v = 0xFFFF;
            ASSERT_EQ(raw(30 + i, 30 + j), v) << i << "," << j;
        }
    // The pixels just right and left of the box keep the fill colour.
    EXPECT_EQ(raw(62, 30), 0x1234);
    EXPECT_EQ(raw(29, 30), 0x1234);
}
