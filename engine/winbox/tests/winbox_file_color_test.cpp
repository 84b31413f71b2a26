// The colour selector on a desktop-sized screen: typed values reach the caller through
// the sliders, a press outside the controls picks a screen pixel, the end of input,
// the hook and the script binding.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <string>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

namespace
{

class ColorSelectTest : public WinboxDialogTest
{
protected:
    // The window needs a desktop-sized screen: the stand-in offers the console's
    // modes, so a 1024 x 768 mode of the same driver is added.
    void SetUp() override
    {
        WinboxDialogTest::SetUp();
        std::string driver = zo_screen_getmodedrivername(0);
        zo_screen_insertmode(1024, 768, 16, 0, nullptr, nullptr, driver.c_str());
        zo_screen_setmode(1024, 768, 16, -1, driver.c_str());
        zo_mouse_resetclipping();
        ASSERT_EQ(zo_screen_getsizex(), 1024);
        ASSERT_EQ(zo_screen_getsizey(), 768);
    }

    // The dialog's window as it lays it out: the colour picker at twice its size,
    // centred, with the four inputs.
    static zo_twbwindow *colorwindow()
    {
        zo_tbitmap *skin = zo_bitmap_copy(ptr_twinbox->colorpck);
        zo_bitmap_changesize(skin, 2 * zo_bitmap_getsizex(skin), 2 * zo_bitmap_getsizey(skin));
        zo_twbwindow *w = zo_winbox_windowcreate("Select color", skin, nullptr, 0, -1, -1);
        static int32_t scratch;
        const char *names[] = {"Alpha", "Red", "Green", "Blue"};
        for (int32_t c = 0; c < 4; c++)
            zo_winbox_windowcreateintinputressource(w, names[c], names[c], 300, 135 + 20 * c, 3, 0,
                                                    255, &scratch, 0);
        return w;
    }
};

} // namespace

TEST_F(ColorSelectTest, TypedValueMovesTheSliderAndTheCallersValue)
{
    ASSERT_NE(ptr_twinbox->colorpck, nullptr);
    ASSERT_GE(zo_screen_getsizex(), 2 * zo_bitmap_getsizex(ptr_twinbox->colorpck));
    zo_twbwindow *w = colorwindow();
    zotest::inputWait(3);
    ASSERT_TRUE(zotest::clickRessource(w, "Red"));
    for (int32_t i = 0; i < 4; i++)
        zotest::inputTypeKey(8);
    type("255");
    zotest::inputWait(200); // the caller's value follows display by display
    zo_winbox_windowkill(w);

    int32_t a = 10, r = 20, g = 30, b = 40;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(g, 30);
    EXPECT_EQ(b, 40);
}

TEST_F(ColorSelectTest, PressOutsideTheControlsPicksTheScreenPixel)
{
    fill(0xF800);             // pure red: 248, 0, 0 read back
    zotest::inputWait(3);     // the selector takes the button as held at first
    zotest::inputClick(3, 3); // the screen beside the window
    zotest::inputWait(200);

    int32_t a = 10, r = 20, g = 30, b = 40;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    EXPECT_EQ(r, 248);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 10) << "the alpha stays";
}

TEST_F(ColorSelectTest, EndedInputReturnsWithTheValuesAndTheScreenBack)
{
    fill(0x2345);
    std::vector<int32_t> before = screen();
    int32_t a = 1, r = 2, g = 3, b = 4;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g, 3);
    EXPECT_EQ(b, 4);
    EXPECT_TRUE(screen() == before) << "the window is gone";

    zo_winbox_selectcolor(nullptr, &r, &g, &b); // a missing value: nothing to edit
    EXPECT_EQ(r, 2);
}

TEST_F(ColorSelectTest, HookTakesThePointersAndTheScriptWritesValuesBack)
{
    g_winboxhook.answer = 0;
    zo_plugin_callbackinsert("zo_winbox_selectcolorcb", (zo_tfunction)&winboxHook);
    fill(0x1234);
    std::vector<int32_t> before = screen();
    int32_t a = 1, r = 2, g = 3, b = 4;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_EQ(g_winboxhook.slot[0], (uintptr_t)&a);
    EXPECT_EQ(g_winboxhook.slot[1], (uintptr_t)&r);
    EXPECT_EQ(g_winboxhook.slot[2], (uintptr_t)&g);
    EXPECT_EQ(g_winboxhook.slot[3], (uintptr_t)&b);
    EXPECT_TRUE(screen() == before) << "draws nothing";
    zo_plugin_callbackdelete(zo_plugin_callbackgetnamedfunction("zo_winbox_selectcolorcb"));

    // through the script: a press on the screen picks red, the values come back in
    // the four arguments
    zo_winbox_ginstall(nullptr);
    fill(0x07E0);         // pure green: 0, 252, 0
    zotest::inputWait(3); // the selector takes the button as held at first
    zotest::inputClick(3, 3);
    zotest::inputWait(200);
    zotest::callInt("zo_winbox_selectcolor", {77, 1, 2, 3});
    EXPECT_EQ(zotest::slotInt(0), 77);
    EXPECT_EQ(zotest::slotInt(1), 0);
    EXPECT_EQ(zotest::slotInt(2), 252);
    EXPECT_EQ(zotest::slotInt(3), 0);
}

TEST_F(ColorSelectTest, NotInstalledChangesNothing)
{
    zo_winbox_uninstall();
    int32_t a = 1, r = 2, g = 3, b = 4;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    EXPECT_EQ(a + r + g + b, 10);
}
