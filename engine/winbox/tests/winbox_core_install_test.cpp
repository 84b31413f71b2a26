// Toolkit install and uninstall: skin pictures, fonts and theme from the built-in
// disk, the remembered volume and directory, the console ring's life, and the
// states of a missing logo and of an uninstall without install.
#include "engine/winbox/tests/winbox_core_fixture.h"

#include <string>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"

namespace
{

// The driver's current volume and directory, kept by the test.
std::string g_volume, g_directory;
// Both read callbacks end here. The caller hands its destination buffer in parameter slot 0, and
// the place is copied into it rather than returned; the 0 is just the callback's status.
int32_t getplace(std::string *place)
{
    zo_str_copy((char *)zo_plugin_callbackgetvoidparameter(0), place->c_str());
    return 0;
}
int32_t getvolume()
{
    return getplace(&g_volume);
}
int32_t getdirectory()
{
    return getplace(&g_directory);
}
// The string makes its own copy of the text in slot 0, so the value can still be compared after
// the caller's buffer is gone.
int32_t setvolume()
{
    g_volume = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return 0;
}
int32_t setdirectory()
{
    g_directory = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return 0;
}
// Resets both places and then replaces the four driver callbacks. A test that checks what install
// remembers must call this before zo_winbox_install, because the values present at that moment are
// the ones uninstall puts back.
void fakeplaces()
{
    g_volume = "disc0:";
    g_directory = "/start/";
    zo_plugin_callbackinsert("zo_driver_getcurrentvolumecb", (zo_tfunction)&getvolume);
    zo_plugin_callbackinsert("zo_driver_getcurrentdirectorycb", (zo_tfunction)&getdirectory);
    zo_plugin_callbackinsert("zo_driver_setcurrentvolumecb", (zo_tfunction)&setvolume);
    zo_plugin_callbackinsert("zo_driver_setcurrentdirectorycb", (zo_tfunction)&setdirectory);
}

// The buffer starts empty, so a read that writes nothing also gives "". A caller that must tell an
// empty line from a failed read has to check the return value of zo_winbox_getconsolline instead.
std::string consolline(int32_t i)
{
    char buffer[71] = "";
    int32_t color = 0;
    zo_winbox_getconsolline(i, buffer, &color);
    return buffer;
}

} // namespace

TEST_F(WinboxTest, EngineStartInstallsSkinFontsAndTheme)
{
    ASSERT_EQ(zo_winbox_isinstalled(), 1);
    // The raw flag marks pictures that must be held unpacked (crunch 0). For the others the
    // packing state is left unchecked, so false does not mean that they must be packed.
    const struct {
        zo_tbitmap *picture;
        int32_t w, h;
        bool raw;
    } skins[] = {
        {ptr_twinbox->logo, 256, 124, true},        {ptr_twinbox->winbackground, 64, 64, false},
        {ptr_twinbox->mainmenu, 1, 16, false},      {ptr_twinbox->submenuselect, 1, 12, false},
        {ptr_twinbox->icons, 480, 24, false},       {ptr_twinbox->winbutton, 32, 16, true},
        {ptr_twinbox->winborderleft, 4, 1, true},   {ptr_twinbox->winborderright, 4, 1, true},
        {ptr_twinbox->winborderbottom, 8, 4, true}, {ptr_twinbox->button, 11, 20, false},
        {ptr_twinbox->hscroller, 168, 22, false},   {ptr_twinbox->hcursor, 12, 17, false},
        {ptr_twinbox->vscroller, 22, 168, false},   {ptr_twinbox->vcursor, 17, 12, false},
        {ptr_twinbox->colorpck, 352, 212, false},   {ptr_twinbox->progressbar, 3, 16, false},
        {ptr_twinbox->checkbox, 18, 18, false},
    };
    for (const auto &s : skins) {
        ASSERT_NE(s.picture, nullptr);
        SCOPED_TRACE(s.picture->name);
        EXPECT_EQ(s.picture->sizex, s.w);
        EXPECT_EQ(s.picture->sizey, s.h);
        if (s.raw) {
            EXPECT_EQ(s.picture->crunch, 0);
        }
    }
    ASSERT_NE(zo_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(zo_mouse_getcursorbitmap()->sizex, 16);
    EXPECT_EQ(zo_mouse_getcursordrawtype(), 8);

    EXPECT_EQ(ptr_twinbox->menunbtitle, 2);
    EXPECT_EQ(zo_winbox_getcolor0(), 0x0000);
    // The greys are 16-bit values with 5, 6 and 5 bits for red, green and blue. For 128, 128, 128
    // that is 16 * 2048 + 32 * 32 + 16 = 33808, which ties color2 to the components checked below.
    EXPECT_EQ(zo_winbox_getcolor1(), 0x4208);
    EXPECT_EQ(zo_winbox_getcolor2(), 33808);
    EXPECT_EQ(zo_winbox_getcolor3(), 0xC618);
    EXPECT_EQ(zo_winbox_getcolor4(), 65535);
    const zo_twinboxcolor grey = ptr_twinbox->color[2];
    EXPECT_EQ(std::vector<int32_t>({grey.a, grey.r, grey.g, grey.b}),
              std::vector<int32_t>({255, 128, 128, 128}));

    // the four fonts in their fixed order, held as 8-bit unpacked sheets
    ASSERT_EQ(ptr_twinboxfont->nbfont, 4);
    // Columns are cell width, cell height and type. The row number is the font index that callers
    // use directly, so a change of install order breaks them even if all four fonts load.
    const int32_t sizes[4][3] = {{4, 6, 0}, {8, 12, 0}, {8, 12, 1}, {8, 12, 0}};
    for (int32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zo_winbox_getfontsizex(i), sizes[i][0]);
        EXPECT_EQ(zo_winbox_getfontsizey(i), sizes[i][1]);
        EXPECT_EQ(zo_winbox_getfonttype(i), sizes[i][2]);
        EXPECT_EQ(ptr_twinboxfont->font[i].picture->bitpixel, 8);
        EXPECT_EQ(ptr_twinboxfont->font[i].picture->crunch, 0);
    }
    EXPECT_EQ(zo_winbox_getnamedfont("FONT_ORVANDELBOLD"), 3);
    EXPECT_EQ(zo_winbox_getnamedfont(zo_winbox_getfontname(2)), 2);
    EXPECT_EQ(zo_winbox_getnamedfont("nothing"), -1);
}

TEST_F(WinboxTest, UninstallRestoresVolumeAndDirectoryAndANewInstallStartsEmpty)
{
    // The fixture's own install ran before the fake callbacks existed. It has to go first, so that
    // the next install remembers "disc0:" and "/start/".
    zo_winbox_uninstall();
    fakeplaces();
    mount();
    ASSERT_EQ(zo_winbox_install(), 0);
    unmount();
    // a tool moves elsewhere meanwhile
    zo_file_setcurrentvolume("other:");
    zo_file_setcurrentdirectory("/elsewhere/");
    // Shows that the move really reached the fake driver. Without it, the restore checks below
    // could pass simply because the places had never changed.
    ASSERT_EQ(g_volume, "other:");

    zo_winbox_printconsol("before uninstall");
    // A new line appears at index 499, the newest end of the ring.
    EXPECT_EQ(consolline(499), "before uninstall");
    zo_winbox_uninstall();
    EXPECT_EQ(zo_winbox_isinstalled(), 0);
    // The two global structures stay readable after an uninstall; their pointers are null and the
    // font count is 0.
    EXPECT_EQ(ptr_twinbox->consoltext, nullptr);
    EXPECT_EQ(ptr_twinboxfont->nbfont, 0);
    EXPECT_EQ(ptr_twinbox->icons, nullptr);
    EXPECT_EQ(zo_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(g_volume, "disc0:");
    EXPECT_EQ(g_directory, "/start/");

    mount();
    ASSERT_EQ(zo_winbox_install(), 0);
    unmount();
    // The line printed before the uninstall sat at index 499. Reading the whole ring shows that
    // the new install does not bring old text back.
    for (int32_t i = 0; i < ZO_WINBOX_CONSOLNBLINE; i++)
        ASSERT_EQ(consolline(i), "") << "line " << i;
    EXPECT_EQ(zo_winbox_getcolor2(), 33808);
}

TEST_F(WinboxTest, UninstallWithoutInstallDoesNothing)
{
    zo_winbox_uninstall();
    // a second uninstall finds nothing to free and moves nowhere
    fakeplaces();
    // "/kept/" differs from the "/start/" set by fakeplaces, so a second uninstall that restored
    // any directory would show up here.
    zo_file_setcurrentdirectory("/kept/");
    zo_winbox_uninstall();
    EXPECT_EQ(g_directory, "/kept/");
    EXPECT_EQ(g_volume, "disc0:");
    EXPECT_EQ(zo_winbox_isinstalled(), 0);
}

TEST_F(WinboxTest, InstallWithoutLogoLeavesNothingAllocated)
{
    zo_winbox_uninstall();
    // the built-in disk is not mounted: no logo to load
    EXPECT_EQ(zo_winbox_install(), -1);
    EXPECT_EQ(zo_winbox_isinstalled(), 0);
    EXPECT_EQ(ptr_twinbox->consoltext, nullptr);
    EXPECT_EQ(ptr_twinbox->consolcolor, nullptr);
    EXPECT_EQ(ptr_twinboxfont->nbfont, 0);
    // The theme is gone too: color2 reads 0 here, against 33808 after a successful install.
    EXPECT_EQ(zo_winbox_getcolor2(), 0);
    // console lines still reach the driver and nothing else
    zo_winbox_printconsol("no ring");
    char buffer[71] = "x";
    int32_t color = 5;
    // With no ring allocated, even an index that is valid after an install answers -1.
    EXPECT_EQ(zo_winbox_getconsolline(499, buffer, &color), -1);
    // and a later install from the disk works normally
    mount();
    // The disk stays mounted at the end of this test; m_mounted is still set, so TearDown unmounts
    // it.
    EXPECT_EQ(zo_winbox_install(), 0);
    EXPECT_NE(ptr_twinbox->consoltext, nullptr);
}
