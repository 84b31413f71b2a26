// A window holding every kind of resource, displayed headless and compared byte for
// byte with a golden picture: data/winbox_res_golden.tga, the window's screen area as
// an uncompressed 24-bit Targa file, top row first.
//
// To regenerate it after an intended change of the look (skin, fonts or drawing):
//   ZO_UPDATE_GOLDEN=1 ./test_winbox --gtest_filter='ResGoldenTest.*'
// then look at the new picture before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/picture/zo_screen.h"
#include "engine/winbox/tests/winbox_res_fixture.h"
#include "tests/support/zo_testsupport.h"

namespace
{

std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// The screen area as a top-down 24-bit Targa file.
zotest::bytes targa(int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    zotest::bytes out(18, 0);
    out[2] = 2; // uncompressed true colour
    out[12] = (uint8_t)w;
    out[13] = (uint8_t)(w >> 8);
    out[14] = (uint8_t)h;
    out[15] = (uint8_t)(h >> 8);
    out[16] = 24;
    out[17] = 0x20; // first row at the top
    for (int32_t y = y0; y < y0 + h; y++)
        for (int32_t x = x0; x < x0 + w; x++) {
            int32_t r, g, b;
            zo_screen_getpixel(x, y, &r, &g, &b);
            out.push_back((uint8_t)b);
            out.push_back((uint8_t)g);
            out.push_back((uint8_t)r);
        }
    return out;
}

class ResGoldenTest : public WinboxResTest
{
protected:
    int32_t m_checked = 1, m_inverted = 0, m_number = 1234;
    int32_t m_alpha = 255, m_red = 200, m_green = 40, m_blue = 40;
    int32_t m_lo = 0, m_hi = 100, m_hvalue = 30, m_htarget = 30, m_vvalue = 70, m_vtarget = 70;
    char m_text[512] = "hello";
    char m_password[512] = "secret";
};

TEST_F(ResGoldenTest, WindowWithEveryResourceKind)
{
    zo_twbwindow *w = m_window;
    zo_tbitmap *picture = zo_bitmap_create("picture", 16, 16, 16);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++)
            zo_bitmap_drawpixel(picture, x, y, 255, x * 16, y * 16, 128, 0, 255, 255, 255, 255);

    zo_winbox_windowcreatetextressource(w, "text", "Text", 2, 2, 0);
    zo_winbox_windowcreatecheckboxressource(w, "check", "Check", 2, 10, 1, 0, &m_checked, 0);
    zo_winbox_windowcreateinvcheckboxressource(w, "inv", "Inverted", 40, 10, 0, 3, &m_inverted, 0);
    zo_winbox_windowcreatebuttonressource(w, "button", "Button", nullptr, 2, 22, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "picbutton", "", picture, 40, 22, 10, 8, 0);
    zo_winbox_windowcreateinvisiblebuttonressource(w, "invisible", "Invisible", nullptr, 80, 22, 0,
                                                   0, 0);
    zo_winbox_windowcreateintinputressource(w, "int", "Int", 2, 36, 6, 0, 9999, &m_number, 0);
    zo_winbox_windowcreatecharinputressource(w, "chars", "Chars", 2, 46, 10, m_text, 0);
    zo_winbox_windowcreatecharpasswordinputressource(w, "password", "Pass", 2, 56, 8, m_password,
                                                     0);
    zo_winbox_windowcreatelineressource(w, "line", "", 2, 66, 60, 0);
    zo_winbox_windowcreatecolorressource(w, "color", "Colour", 80, 36, &m_alpha, &m_red, &m_green,
                                         &m_blue, 0);
    zo_winbox_windowcreateboxressource(w, "box", "", 80, 48, 10, 6, 0);
    zo_winbox_windowcreateblackboxressource(w, "black", "", 100, 48, 8, 6, 0);
    zo_winbox_windowcreatewhiteboxressource(w, "white", "", 120, 48, 6, 6, 0);
    zo_winbox_windowcreategroupboxressource(w, "group", "Group", 2, 70, 60, 12, 0);
    zo_winbox_windowcreatesimplebuttonressource(w, "simple", "", 100, 62, 10, 5, 0);
    zo_winbox_windowcreatehscrollerressource(w, "h", "", 2, 85, &m_lo, &m_hi, 10, &m_hvalue,
                                             &m_htarget, 0);
    zo_winbox_windowcreatevscrollerressource(w, "v", "", 138, 2, &m_lo, &m_hi, 10, &m_vvalue,
                                             &m_vtarget, 0);
    ASSERT_EQ(w->nbressource, 18);
    for (int32_t type = 0; type < ZO_WBRES_NBTYPE; type++) {
        bool present = false;
        for (int32_t i = 0; i < w->nbressource; i++)
            present = present || w->ressource[i].type == type;
        EXPECT_TRUE(present) << "type " << type;
    }
    // the colour swatch is painted into the content by a display and shows in the next
    zo_winbox_windowdisplay(w);
    zo_winbox_windowdisplay(w);
    zo_bitmap_free(picture);

    const int32_t width = w->sizex + 2 * w->headsizex;
    const int32_t height =
        w->headsizey + w->sizey + zo_bitmap_getsizey(ptr_twinbox->winborderbottom);
    const zotest::bytes shown = targa(w->x, w->y, width, height);
    const std::string path = golden("winbox_res_golden.tga");
    if (std::getenv("ZO_UPDATE_GOLDEN"))
        zotest::writeFile(path, shown);
    const zotest::bytes expected = zotest::readFile(path);
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(expected.size(), shown.size());
    EXPECT_TRUE(expected == shown) << "the window differs from " << path;
}

} // namespace
