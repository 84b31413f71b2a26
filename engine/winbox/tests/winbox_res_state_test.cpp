// Resources at work: live state drawn by the window display (check marks, scroller
// smoothing and knobs, colour swatch) and the reactions to scripted clicks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/winbox/tests/winbox_res_fixture.h"

namespace
{

using ResStateTest = WinboxResTest;

// Each display replaces the value by (3 x value + target) / 4 and then goes one more step toward
// the target. From 0 toward 100 that gives 25 + 1 = 26, then 178 / 4 = 44 + 1 = 45. The extra step
// is what closes the last gap: at 97 the average alone would give 391 / 4 = 97 again and the value
// would stall short of 100.
TEST_F(ResStateTest, ScrollerValueFollowsItsTargetOneDisplayAtATime)
{
    // The scroller is given the addresses of these variables, so the test steers it by assigning
    // to them and reads the smoothed result straight from value. The wide bounds keep every case
    // inside the range.
    int32_t lo = -1000, hi = 1000, value = 0, target = 0;
    zo_winbox_windowcreatehscrollerressource(m_window, "s", "", 1, 1, &lo, &hi, 1, &value, &target,
                                             0);
    struct Case {
        int32_t from, to;
        std::vector<int32_t> first;
    };
    // In the negative case -10 gives -130 / 4, which rounds down to -33 and steps to -34; rounding
    // toward zero would give -33 instead. The last case starts on its target and must not be
    // pushed off it by the extra step.
    const Case cases[] = {
        {0, 100, {26, 45, 59}},
        {100, 0, {74, 54, 39}},
        {-10, -100, {-34, -52, -65}}, // the shift rounds toward minus infinity
        {7, 7, {7, 7}},
    };
    for (const Case &c : cases) {
        value = c.from;
        target = c.to;
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < 40; i++) {
            zo_winbox_ressourcedisplay(m_window);
            seen.push_back(value);
        }
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_EQ(seen[i], c.first[i]) << c.from << " toward " << c.to << " step " << i;
        EXPECT_EQ(seen.back(), c.to) << "reaches the target exactly";
        for (size_t i = 1; i < seen.size(); i++)
            EXPECT_LE(std::abs(c.to - seen[i]), std::abs(c.to - seen[i - 1])) << "never overshoots";
        EXPECT_EQ(target, c.to) << "the target is not changed";
    }
}

// Value and target are set together throughout, so that smoothing cannot move the knob between the
// assignment and the pixel that is read.
TEST_F(ResStateTest, KnobIsDrawnAtItsPositionOnlyInsideTheRange)
{
    int32_t lo = 0, hi = 100, value = 50, target = 50;
    zo_winbox_windowcreatehscrollerressource(m_window, "s", "", 5, 5, &lo, &hi, 1, &value, &target,
                                             0);
    ASSERT_NE(ptr_twinbox->hcursor, nullptr);
    int32_t a, r, g, b;
    zo_bitmap_getpixel(ptr_twinbox->hcursor, 0, 0, &a, &r, &g, &b);
    // The knob's colour is taken from its own picture and converted to 16 bits, because raw() is
    // compared as a 16-bit screen value.
    const int32_t knob = zo_bitmap_pixelconvert24to16(r, g, b);
    // knob at posx + 52 + (50 x 50) / 100 = 10 + 77
    const int32_t kx = cx() + 10 + 77, ky = cy() + 10 + 2;
    zo_winbox_windowdisplay(m_window);
    EXPECT_EQ(raw(kx, ky), knob);

    // The range is half open: with bounds 0 and 100 the last value that can show a knob is 99.
    target = value = 100; // the bound itself is outside: no knob
    zo_winbox_windowdisplay(m_window);
    EXPECT_NE(raw(kx, ky), knob);
    // This picture of the scroller without a knob is the reference for the empty range below.
    const std::vector<int32_t> bare = area(cx() + 10, cy() + 10, 168, 22);
    hi = lo; // an empty range never shows a knob (and divides by nothing)
    target = value = 0;
    zo_winbox_windowdisplay(m_window);
    EXPECT_TRUE(area(cx() + 10, cy() + 10, 168, 22) == bare);
}

// A non-zero mask (4 here) makes the checkbox work on bits: it is checked while value AND mask is
// not zero, and a click flips only those bits. So 5 becomes 1 and then 5 again, with bit 0 left
// alone.
TEST_F(ResStateTest, CheckboxClickSetsTheVariableAndActivatesOnce)
{
    int32_t value = 5;
    zo_winbox_windowcreatecheckboxressource(m_window, "check", "Check", 5, 5, 4, 0, &value, 0);
    zo_winbox_windowcreatetextressource(m_window, "label", "Text", 5, 40, 0);
    // cross of the checked state: white 2 x 2 at posx + 6, posy + 6
    zo_winbox_windowdisplay(m_window);
    EXPECT_EQ(raw(cx() + 16, cy() + 16), 0xFFFF) << "5 AND 4: checked";

    // The click is queued first and consumed by the test() call that follows. Resource positions
    // are in units of two pixels, so the box created at (5, 5) starts at content pixel (10, 10)
    // and (12, 12) falls inside it.
    clickContent(12, 12);
    int32_t px = 0, py = 0;
    EXPECT_EQ(test(&px, &py), 0);
    EXPECT_EQ(px, 12);
    EXPECT_EQ(py, 12);
    EXPECT_EQ(value, 1);
    // Asking for the activation also clears it, which is why the same question answers 1 and then
    // 0.
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "check"), 1);
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "check"), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "label"), 0);
    zo_winbox_windowdisplay(m_window);
    EXPECT_NE(raw(cx() + 16, cy() + 16), 0xFFFF) << "no cross any more";

    // a click elsewhere clears a flag nobody read
    clickContent(12, 12);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(value, 5);
    // The label at unit (5, 40) starts at pixel (10, 80). The activation of "check" from the click
    // before is deliberately left unread here.
    clickContent(20, 85);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "check"), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "label"), 1) << "static types activate too";
}

// With a mask of 0 the checkbox compares instead: it is checked while the variable equals the
// given value, and a click switches between that value and 0, here 5, 0, 5. The inverted box shows
// its cross in the opposite state, yet a click on it while the variable is 0 still stores its
// value 3.
TEST_F(ResStateTest, CompareModeAndInvertedCheckbox)
{
    int32_t value = 5, inverted = 0;
    zo_winbox_windowcreatecheckboxressource(m_window, "c", "", 5, 5, 0, 5, &value, 0);
    zo_winbox_windowcreateinvcheckboxressource(m_window, "i", "", 30, 5, 0, 3, &inverted, 0);
    const int32_t ix = cx() + 60 + 6, iy = cy() + 10 + 6;
    zo_winbox_windowdisplay(m_window);
    EXPECT_EQ(raw(ix, iy), 0xFFFF) << "inverted: a cross while the variable is not 3";
    clickContent(12, 12);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(value, 0);
    clickContent(12, 12);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(value, 5);
    clickContent(65, 15);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(inverted, 3);
    zo_winbox_windowdisplay(m_window);
    EXPECT_NE(raw(ix, iy), 0xFFFF);
}

// Along its length a scroller has zones for minus one, minus the step, the knob, plus the step and
// plus one. The vertical one uses the same distances measured down instead of across. Both
// scrollers share one pair of variables, so each case resets them before its click.
TEST_F(ResStateTest, ScrollerClickZones)
{
    int32_t lo = 0, hi = 100, value = 0, target = 0;
    zo_winbox_windowcreatehscrollerressource(m_window, "h", "", 5, 5, &lo, &hi, 10, &value, &target,
                                             0);
    zo_winbox_windowcreatevscrollerressource(m_window, "v", "", 100, 5, &lo, &hi, 10, &value,
                                             &target, 0);
    struct Case {
        int32_t px, py; // relative to the scroller's corner
        bool vertical;
        int32_t from, to;
    };
    // In the knob zone the target is (distance - 58) x 100 / 50: 83 gives 50, and 108 gives 100,
    // which is lowered to 99 because the upper bound is excluded. The 58 lies 6 pixels into a knob
    // drawn at 52. The last two vertical cases place the side edge between 18 and 20 pixels.
    const Case cases[] = {
        {10, 10, false, 50, 49},  {30, 10, false, 50, 40},  {130, 10, false, 50, 60},
        {150, 10, false, 50, 51}, {10, 10, false, 0, 0},    {160, 10, false, 99, 99},
        {24, 10, false, 50, 50},  {10, 20, false, 50, 50},  // between zones, below them
        {58, 10, false, 50, 0},   {108, 10, false, 50, 99}, // knob: 58 is the lowest, 108 clamped
        {83, 10, false, 0, 50},   {10, 1, true, 50, 49},    {10, 30, true, 50, 40},
        {10, 150, true, 50, 51},  {10, 58, true, 50, 0},    {18, 130, true, 50, 60},
        {20, 130, true, 50, 50},
    };
    for (const Case &c : cases) {
        const int32_t x = c.vertical ? 200 : 10, y = 10;
        target = value = c.from;
        clickContent(x + c.px, y + c.py);
        EXPECT_EQ(test(), 0);
        EXPECT_EQ(target, c.to) << (c.vertical ? "v " : "h ") << c.px << "," << c.py;
        EXPECT_EQ(value, c.to) << "the modal test copies the target into the value";
    }
}

// Unlike the modal test, the per-frame test changes only the target. The value catches up in the
// display, so a caller has to keep displaying the window for the scroller to move.
TEST_F(ResStateTest, PerFrameTestLeavesTheValueToTheDisplay)
{
    int32_t lo = 0, hi = 100, value = 50, target = 50;
    zo_winbox_windowcreatehscrollerressource(m_window, "h", "", 5, 5, &lo, &hi, 10, &value, &target,
                                             0);
    zotest::inputClick(cx() + 10 + 130, cy() + 10 + 10);
    zo_mouse_displaydynamic(); // the press
    int32_t px = 0, py = 0;
    EXPECT_EQ(zo_winbox_windowtestdynamic(m_window, &px, &py), 0);
    EXPECT_EQ(target, 60);
    EXPECT_EQ(value, 50);
    zo_winbox_windowdisplay(m_window);
    // This is (150 + 60) / 4 = 52 plus the extra step, 53.
    EXPECT_EQ(value, (3 * 50 + 60) / 4 + 1);

    // a held button over the knob zone drags the target, frame by frame
    zo_mouse_setposx(cx() + 10 + 83);
    zo_mouse_setposy(cy() + 10 + 10);
    zo_mouse_setleftbutton(2);
    // A drag reports no click position (px is -1) but still moves the target: 83 is 25 pixels past
    // 58, and 25 x 100 / 50 = 50.
    EXPECT_EQ(zo_winbox_windowtestdynamic(m_window, &px, &py), 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(target, 50);
}

// Typed keys are appended to what the field already holds, so 7 followed by 4 and 2 reads 742
// before the limit of 500 applies. Key 13 is Enter and ends the edit.
TEST_F(ResStateTest, IntegerInputIsEditedAndClamped)
{
    int32_t value = 7;
    char text[512] = "ab";
    zo_winbox_windowcreateintinputressource(m_window, "n", "", 5, 5, 6, 0, 500, &value, 0);
    zo_winbox_windowcreatecharinputressource(m_window, "t", "", 5, 20, 10, text, 0);
    clickContent(15, 15);
    // The casts give the braced list a single element type; a mix of char and int could not be
    // deduced.
    for (int32_t key : {int32_t('4'), int32_t('2'), int32_t(13)})
        zotest::inputTypeKey(key);
    EXPECT_EQ(test(), 0);
    EXPECT_EQ(value, 500) << "742 lowered to the largest value";

    clickContent(15, 45);
    for (int32_t key : {int32_t('c'), int32_t('d'), int32_t(13)})
        zotest::inputTypeKey(key);
    EXPECT_EQ(test(), 0);
    EXPECT_STREQ(text, "abcd");
}

TEST_F(ResStateTest, ColourSwatchShowsItsVariables)
{
    int32_t a = 0, r = 255, g = 0, b = 0;
    zo_winbox_windowcreatecolorressource(m_window, "c", "", 5, 5, &a, &r, &g, &b, 0);
    zo_winbox_windowdisplay(m_window); // paints the swatch into the content
    EXPECT_EQ(content(14, 14), 0xF800) << "red, drawn opaque whatever the alpha variable";
    r = 0;
    b = 255;
    zo_winbox_windowdisplay(m_window);
    // The first display paints the new colour into the content and the second is certain to bring
    // it to the screen, hence two calls before the raw pixel is read.
    zo_winbox_windowdisplay(m_window);
    EXPECT_EQ(raw(cx() + 14, cy() + 14), 0x001F) << "shows from the next display on";
}

} // namespace
