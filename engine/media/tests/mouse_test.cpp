// Pointer state: clipping, clamped positions, the button code space, the arrow and
// the cursor picture drawn and removed, the idle time of the dynamic display, and the
// modal display ending on closed input.
#include "engine/media/tests/media_fixture.h"
#include "tests/support/zo_testscript.h"

namespace
{

using MouseTest = MediaTest;

// Each axis pair may come in either order and is sorted before it is cut to its range: 0..639 for
// x, 0..527 for y and 0..32767 for z.
TEST_F(MouseTest, ClippingIsOrderedAndCutToTheScreen)
{
    // The x pair 700, -5 is swapped to -5..700 and then cut to 0..639. The y pair 10, 10 is kept
    // as a box one line high, and 40000 on z is cut to 32767.
    zo_mouse_setclipping(700, -5, 10, 10, 0, 40000);
    EXPECT_EQ(zo_mouse_getclippingxmin(), 0);
    EXPECT_EQ(zo_mouse_getclippingxmax(), 639);
    EXPECT_EQ(zo_mouse_getclippingymin(), 10);
    EXPECT_EQ(zo_mouse_getclippingymax(), 10);
    EXPECT_EQ(zo_mouse_getclippingzmin(), 0);
    EXPECT_EQ(zo_mouse_getclippingzmax(), 32767);
    // Here y comes reversed and too large at once: 600, 40 becomes 40..600 and then 40..527. The z
    // pair 9, 3 is only swapped.
    zo_mouse_setclipping(20, 30, 600, 40, 9, 3);
    EXPECT_EQ(zo_mouse_getclippingymin(), 40);
    EXPECT_EQ(zo_mouse_getclippingymax(), 527);
    EXPECT_EQ(zo_mouse_getclippingzmin(), 3);
    EXPECT_EQ(zo_mouse_getclippingzmax(), 9);

    zo_mouse_setposy(100); // outside the box
    EXPECT_EQ(zo_mouse_getposy(), 100);
    // Resetting does more than widen the box. The y position 100 fits both the old range 40..527
    // and the full one, so the 0 read next cannot come from clamping: the reset itself moves the
    // pointer to 0.
    zo_mouse_resetclipping();
    EXPECT_EQ(zo_mouse_getposy(), 0);
    EXPECT_EQ(zo_mouse_getclippingymax(), 527);
    EXPECT_EQ(zo_mouse_getclippingzmax(), 32767);
}

TEST_F(MouseTest, SettingThePositionClampsIntoTheBox)
{
    // One value goes to both axes, so each row shows the two limits apart: 639 still fits on x but
    // is clamped to 527 on y.
    struct Case {
        int32_t value, x, y;
    } cases[] = {{-3, 0, 0}, {800, 639, 527}, {300, 300, 300}, {639, 639, 527}};
    for (const Case &c : cases) {
        zo_mouse_setposx(c.value);
        zo_mouse_setposy(c.value);
        EXPECT_EQ(zo_mouse_getposx(), c.x) << c.value;
        EXPECT_EQ(zo_mouse_getposy(), c.y) << c.value;
    }
    // With z narrowed to 10..20, the clamp has to use the current box and not the full range: 50
    // gives 20 and -50 gives 10.
    zo_mouse_setclipping(0, 639, 0, 527, 10, 20);
    zo_mouse_setposz(50);
    EXPECT_EQ(zo_mouse_getposz(), 20);
    zo_mouse_setposz(-50);
    EXPECT_EQ(zo_mouse_getposz(), 10);
}

// Codes 0 to 5 split each movement into a negative and a positive half, in the order y, x, z, and
// 6 to 8 are the left, middle and right button. A half reads as a positive amount, or 0 when the
// movement goes the other way.
TEST_F(MouseTest, ButtonCodesReadMovementHalvesAndButtons)
{
    zo_mouse_setdeltay(-7);
    zo_mouse_setdeltax(12);
    zo_mouse_setdeltaz(-2);
    // A deltay of -7 shows as 7 at code 0 and 0 at code 1, a deltax of 12 as 0 at code 2 and 12 at
    // code 3, and a deltaz of -2 as 2 at code 4.
    int32_t expected[9] = {7, 0, 0, 12, 2, 0, 0, 0, 0};
    for (int32_t code = 0; code < 9; code++)
        EXPECT_EQ(zo_mouse_getbutton(code), expected[code]) << code;
    // The pressed states 1, 2 and 3 all read as 255, so a caller cannot tell them apart through
    // the code space.
    for (int32_t state : {1, 2, 3}) {
        zo_mouse_setmiddlebutton(state);
        EXPECT_EQ(zo_mouse_getbutton(7), 255) << "state " << state;
    }
    EXPECT_EQ(zo_mouse_getbutton(9), 0);
    EXPECT_EQ(zo_mouse_getbutton(-1), 0);

    // Reading a button code has a side effect: a nonzero answer sets the idle time in power back
    // to 0, while a zero answer leaves it alone.
    ptr_tmouse->power = 200;
    EXPECT_EQ(zo_mouse_getbutton(1), 0);
    EXPECT_EQ(ptr_tmouse->power, 200) << "a zero read is no activity";
    EXPECT_EQ(zo_mouse_getbutton(0), 7);
    EXPECT_EQ(ptr_tmouse->power, 0);
}

TEST_F(MouseTest, SetButtonMovesAndPressesWithoutLookingAtTheValue)
{
    // The rows point into the live pointer state. Two codes share each word, and the second write
    // replaces the first: deltay goes from -5 to 5, not to a sum of 0.
    struct Case {
        int32_t code;
        int32_t *word;
        int32_t stored;
    } cases[] = {{0, &ptr_tmouse->deltay, -5}, {1, &ptr_tmouse->deltay, 5},
                 {2, &ptr_tmouse->deltax, -5}, {3, &ptr_tmouse->deltax, 5},
                 {4, &ptr_tmouse->deltaz, -5}, {5, &ptr_tmouse->deltaz, 5}};
    for (const Case &c : cases) {
        zo_mouse_setbutton(c.code, 5);
        EXPECT_EQ(*c.word, c.stored) << c.code;
    }
    // A button code ignores its value, so 0 still presses. The first press gives state 1 and keeps
    // the idle time of 100; the second gives state 2 and clears it.
    ptr_tmouse->power = 100;
    zo_mouse_setbutton(6, 0);
    EXPECT_EQ(ptr_tmouse->leftbutton, 1);
    EXPECT_EQ(ptr_tmouse->power, 100);
    zo_mouse_setbutton(6, 0);
    EXPECT_EQ(ptr_tmouse->leftbutton, 2);
    EXPECT_EQ(ptr_tmouse->power, 0);
    // A press from state 3 goes to 2, the same state that a second press in a row reaches.
    zo_mouse_setrightbutton(3);
    zo_mouse_setbutton(8, -40);
    EXPECT_EQ(ptr_tmouse->rightbutton, 2);
    // The copy of the whole state shows that the codes just outside 0..8 change no field at all.
    zo_tmouse before = *ptr_tmouse;
    zo_mouse_setbutton(9, 1);
    zo_mouse_setbutton(-1, 1);
    EXPECT_EQ(memcmp(&before, ptr_tmouse, sizeof(before)), 0);
}

TEST_F(MouseTest, ArrowAtTheCornerCoversFourByEightAndRestoresExactly)
{
    fillpattern();
    std::vector<uint8_t> original = screencopy();
    // The arrow is 8 pixels wide and 12 high, so at (636, 520) only 640 - 636 = 4 columns and 528
    // - 520 = 8 rows fit on the screen.
    zo_mouse_setarrow(636, 520);
    // only the cut area may change
    for (int32_t y = 0; y < 528; y++) {
        for (int32_t x = 0; x < 640; x++) {
            if (x < 636 || y < 520) {
                ASSERT_EQ(raw(x, y), (x * 7 + y * 131 + 0x1234) & 0xFFFF) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(raw(636, 520), 0x0001) << "outline";
    EXPECT_EQ(raw(637, 522), 0xFFFF) << "fill";
    EXPECT_EQ(raw(637, 520), (637 * 7 + 520 * 131 + 0x1234) & 0xFFFF) << "transparent";
    // The second plane of the arrow array holds the screen saved beneath it, indexed by row and
    // then column: row 3, column 2 is pixel (638, 523).
    EXPECT_EQ(zo_mouse_arrow[1][3][2], uint32_t((638 * 7 + 523 * 131 + 0x1234) & 0xFFFF));
    zo_mouse_resetarrow(636, 520);
    EXPECT_EQ(screencopy(), original);
}

TEST_F(MouseTest, ArrowShapeAndOffset)
{
    zo_screen_clear();
    // The offset is subtracted from the pointer position: 104 - 4 and 54 - 4 put the top left
    // corner of the arrow at (100, 50).
    zo_mouse_setcursoroffset(4, 4);
    int32_t ox = 0, oy = 0;
    zo_mouse_getcursoroffset(&ox, &oy);
    EXPECT_EQ(ox, 4);
    EXPECT_EQ(oy, 4);
    zo_mouse_setarrow(104, 54);
    // In this map 'o' is the outline colour 0x0001, '#' the fill 0xFFFF and '.' a transparent
    // pixel that shows the cleared screen. The outline is not 0, so it can be told from the
    // background.
    const char *rows[12] = {"o.......", "oo......", "o#o.....", "o##o....", "o###o...", "o####o..",
                            "o#####o.", "o######o", "o#####o.", "o#ooo#o.", "oo..o##o", ".....oo."};
    for (int32_t i = 0; i < 12; i++)
        for (int32_t j = 0; j < 8; j++)
            EXPECT_EQ(raw(100 + j, 50 + i), rows[i][j] == 'o'   ? 0x0001
                                            : rows[i][j] == '#' ? 0xFFFF
                                                                : 0)
                << i << "," << j;
    EXPECT_EQ(raw(99, 50), 0);
    zo_mouse_resetarrow(104, 54);
    for (int32_t i = 0; i < 12; i++)
        for (int32_t j = 0; j < 8; j++)
            ASSERT_EQ(raw(100 + j, 50 + i), 0);
}

TEST_F(MouseTest, CursorPictureIsDrawnOverTheSavedScreenAndGivenBack)
{
    fillpattern();
    std::vector<uint8_t> original = screencopy();
    zo_tbitmap *picture = zo_bitmap_create("cursor", 3, 2, 16);
    // The low byte of a pixel comes first. Pixel 0 is stored as 0x20, 0x80 and must appear on the
    // screen as 0x8020, and each pixel differs so that a swapped row or column shows.
    for (int32_t i = 0; i < 6; i++) {
        picture->picture[2 * i] = uint8_t(0x20 + i);
        picture->picture[2 * i + 1] = uint8_t(0x80 + i);
    }
    // Setting a picture also creates the bitmap that keeps the screen behind it, with the same
    // size and depth as the picture.
    zo_mouse_setcursorbitmap(picture, 0);
    ASSERT_NE(ptr_tmouse->backgroundbitmap, nullptr);
    EXPECT_STREQ(ptr_tmouse->backgroundbitmap->name, "Capture");
    EXPECT_EQ(ptr_tmouse->backgroundbitmap->sizex, 3);
    EXPECT_EQ(ptr_tmouse->backgroundbitmap->sizey, 2);
    EXPECT_EQ(ptr_tmouse->backgroundbitmap->bitpixel, 16);
    EXPECT_EQ(zo_mouse_getcursorbitmap(), picture);
    zo_mouse_setcursoroffset(1, 1);
    zo_mouse_setarrow(11, 21);
    for (int32_t i = 0; i < 6; i++)
        EXPECT_EQ(raw(10 + i % 3, 20 + i / 3), (0x80 + i) << 8 | (0x20 + i)) << i;
    zo_mouse_resetarrow(11, 21);
    EXPECT_EQ(screencopy(), original);

    // A null picture drops the saved background but still stores the draw type 8. The picture
    // itself is left to the caller, which frees it below.
    zo_mouse_setcursorbitmap(nullptr, 8);
    EXPECT_EQ(ptr_tmouse->backgroundbitmap, nullptr);
    EXPECT_EQ(zo_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(zo_mouse_getcursordrawtype(), 8);
    EXPECT_EQ(picture->sizex, 3) << "the picture stays with its owner";
    zo_bitmap_free(picture);
}

TEST_F(MouseTest, DynamicDisplayGrowsIdleTimeThenPollsSeventyTimes)
{
    // The hook is a plain function without captures, so its counter has to be static, and it is
    // zeroed here because it would otherwise keep its count if the test ran again.
    static int32_t polls;
    polls = 0;
    struct Hook {
        static int32_t readinput()
        {
            polls++;
            return 0;
        }
    };
    zo_plugin_callbackinsert("zo_driver_readinputcb", (zo_tfunction)&Hook::readinput);
    int32_t frame = zo_driver_gettimer();
    // The loop below adds the frame time until it reaches the limit and would never end if that
    // time were 0.
    ASSERT_GT(frame, 0);
    int32_t expected = 0;
    // Each call adds one frame time to power. The last call in the loop still starts below the
    // limit, so the call after the loop is the first that may poll.
    while (expected < ZO_MOUSE_IDLEPOLLTIME) {
        zo_mouse_displaydynamic();
        expected += zo_driver_gettimer();
        ASSERT_EQ(ptr_tmouse->power, expected);
    }
    EXPECT_EQ(polls, 0) << "no polling while the idle time is short";
    zo_mouse_displaydynamic();
    EXPECT_EQ(polls, ZO_MOUSE_IDLEPOLLCOUNT);
    EXPECT_EQ(ptr_tmouse->power, expected) << "the patient polls leave the idle time";

    // a waiting key counts as activity and stays waiting for its reader
    zo_keyboard_outkey(32);
    zo_mouse_displaydynamic();
    EXPECT_EQ(ptr_tmouse->power, 0);
    EXPECT_EQ(zo_keyboard_inkey(), 32);

    // The counting hook is removed before the move is queued, and power starts at 1000 so that a 0
    // afterwards has to come from the movement.
    ptr_tmouse->power = 1000;
    zo_plugin_callbackfree();
    zotest::inputMove(50, 60); // taken by the display's own flush
    zo_mouse_displaydynamic();
    EXPECT_EQ(ptr_tmouse->power, 0);
    EXPECT_EQ(zo_mouse_getposx(), 50);
}

TEST_F(MouseTest, ModalDisplayEndsOnClosedInputWithTheScreenRestored)
{
    fillpattern();
    std::vector<uint8_t> original = screencopy();
    ASSERT_EQ(zo_mouse_isinputclosed(), 1) << "no script: closed from the start";
    zo_mouse_setposx(300);
    zo_mouse_display();
    EXPECT_EQ(screencopy(), original);
}

TEST_F(MouseTest, ModalDisplayReturnsOnAClickAfterFollowingThePointer)
{
    zotest::inputMove(100, 100);
    zotest::inputWait(3);
    // The click comes after a move and three waits, so the display has to follow the pointer
    // first. The waits queued behind it keep the input open, which proves that the press ended the
    // display and not the end of the script.
    zotest::inputClick(200, 150);
    zotest::inputWait(5);
    zo_mouse_display();
    EXPECT_EQ(ptr_tmouse->leftbutton, 1);
    EXPECT_EQ(zo_mouse_getposx(), 200);
    EXPECT_EQ(zo_mouse_getposy(), 150);
    EXPECT_EQ(zo_mouse_isinputclosed(), 0) << "the release and the waits remain";
}

TEST_F(MouseTest, ScriptBindingsRegisterThirtyNineNames)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_mouse_ginstall), 39);
    zo_mouse_ginstall(nullptr);
    zotest::callInt("zo_mouse_setcursoroffset", {7, -3});
    // The getter writes its results back into its argument slots, where slotInt() reads them. The
    // -3 comes back unchanged because offsets may be negative.
    zotest::callInt("zo_mouse_getcursoroffset", {0, 0});
    EXPECT_EQ(zotest::slotInt(0), 7);
    EXPECT_EQ(zotest::slotInt(1), -3);
    zotest::callInt("zo_mouse_setposz", {99999});
    EXPECT_EQ(zotest::callInt("zo_mouse_getposz"), 32767);
    EXPECT_EQ(zotest::callInt("zo_mouse_getclippingzmax"), 32767);
    // Code 8 presses the right button although the value is 0, and the state 1 shows that it was
    // released before.
    zotest::callInt("zo_mouse_setbutton", {8, 0});
    EXPECT_EQ(zotest::callInt("zo_mouse_getrightbutton"), 1);
}

} // namespace
