// The engine's built-in virtual disk: what it holds (the toolkit's skin pictures,
// cursor, logo and fonts, read back with the engine's own readers) and that it is
// mounted only while the engine starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_font.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// This name is the probe for the mount: a size above 0 means the disk can be read, 0 or less means
// it is gone.
const char k_logo[] = "winbox/logoorvandel.kvx";
// The memory file and the mounted disk share this name. It has to match the one start-up uses, or
// the checks that both are gone would pass without proving anything.
const char k_disk[] = "orvandel_filebuffer.dsk";

// Whether the logo could be opened at the moment each console line was printed.
std::vector<std::pair<std::string, bool>> g_lines;

// Console capture serves the start-up test, while the two content tests let install finish and
// then mount the same bytes by hand, because start-up has already taken its own mount down.
class OrvandelBuiltinTest : public ::testing::Test
{
protected:
    // The logo's size is asked inside the callback, at the moment of printing. Asking after
    // install returned would find the disk gone whichever line was meant. The list is global, so
    // lines of an earlier test are dropped first.
    void SetUp() override
    {
        g_lines.clear();
        zotest::captureConsole([](const std::string &line) {
            g_lines.emplace_back(line, zo_file_getsize(k_logo) > 0);
        });
    }
    // Runs even when a fatal assertion ended the test early, so debug mode is back at 0 before
    // m_run is destroyed.
    void TearDown() override { zo_sys_setdebugmode(0); }

    // Mounts the disk as start-up does, for reading its content after install.
    static void mount()
    {
        // The bytes have to be registered as a memory file first, since the mount below refers to
        // them by that name.
        zo_filememory_directinstall(k_disk, zo_orvandel_getfilebufferpointer(),
                                    zo_orvandel_getfilebuffersize());
        ASSERT_NE(zo_filevirtual_insert(k_disk, 0), nullptr);
    }
    static void unmount()
    {
        // Reverse order of mount: the archive goes first, then the memory file it reads from.
        zo_filevirtual_delete(zo_filevirtual_getnamedfilevirtual(k_disk));
        zo_filememory_uninstall(k_disk);
    }

    zotest::DriverRun m_run;
};

// Only alpha counts, so a black pixel that is opaque is ink too. The scan stops at the first such
// pixel, and an empty rectangle answers false.
bool cellhasink(zo_tbitmap *sheet, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    for (int32_t y = y0; y < y0 + h; y++)
        for (int32_t x = x0; x < x0 + w; x++) {
            // Alpha starts at 0, so a read that sets nothing counts as clear. The colours are
            // never looked at.
            int32_t a = 0, r, g, b;
            zo_bitmap_getpixel(sheet, x, y, &a, &r, &g, &b);
            if (a != 0)
                return true;
        }
    return false;
}

} // namespace

TEST_F(OrvandelBuiltinTest, DiskIsLinkedAndAnArchive)
{
    int32_t size = zo_orvandel_getfilebuffersize();
    const unsigned char *bytes = (const unsigned char *)zo_orvandel_getfilebufferpointer();
    // Both fatal checks come before any byte is read, since the tag and the length field take up
    // the first eight bytes.
    ASSERT_GT(size, 28);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(memcmp(bytes, "FVRT", 4), 0);
    // the chunk's size field (header included) covers the buffer exactly
    int32_t length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
    // The length is put together lowest byte first: 10 27 00 00 in hexadecimal gives 0x2710, which
    // is 10000.
    EXPECT_EQ(length, size);
    EXPECT_NE(size, 225266);
}

TEST_F(OrvandelBuiltinTest, LogoOpensDuringStartupOnly)
{
    // The logo must be out of reach beforehand, otherwise finding it during the banner would not
    // show that start-up mounted the disk.
    ASSERT_LE(zo_file_getsize(k_logo), 0);
    ASSERT_EQ(zo_orvandel_install(0), 1);
    bool banner = false;
    for (const auto &line : g_lines)
        if (line.first == "Orvandel Zo 3d game engine") {
            // Without this flag the test would also pass when no line matched and the check below
            // never ran.
            banner = true;
            EXPECT_TRUE(line.second) << "the built-in disk is mounted while the banner prints";
        }
    EXPECT_TRUE(banner);
    EXPECT_LE(zo_file_getsize(k_logo), 0);
    // The handle must still be -1 afterwards, whether the open writes that value or leaves the
    // variable alone.
    int32_t h = -1;
    zo_file_open(k_logo, &h, 1);
    EXPECT_EQ(h, -1);
    // Both layers are checked, as the archive could be unmounted while its memory file stayed
    // registered.
    EXPECT_EQ(zo_filevirtual_getnamedfilevirtual(k_disk), nullptr);
    EXPECT_EQ(zo_filememory_findlast(k_disk), -1);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
}

TEST_F(OrvandelBuiltinTest, HoldsEverySkinPictureAtItsSize)
{
    static const struct {
        const char *name;
        int32_t w, h;
    } pictures[] = {
        {"winbox/logoorvandel.kvx", 256, 124}, {"winbox/winbackground.kvx", 64, 64},
        {"winbox/mainmenu.kvx", 1, 16},        {"winbox/submenuselect.kvx", 1, 12},
        {"winbox/icons.kvx", 480, 24},         {"winbox/winbutton.kvx", 32, 16},
        {"winbox/winborderleft.kvx", 4, 1},    {"winbox/winborderright.kvx", 4, 1},
        {"winbox/winborderbottom.kvx", 8, 4},  {"winbox/button.kvx", 11, 20},
        {"winbox/hscroller.kvx", 168, 22},     {"winbox/hcursor.kvx", 12, 17},
        {"winbox/vscroller.kvx", 22, 168},     {"winbox/vcursor.kvx", 17, 12},
        {"winbox/colorpck.kvx", 352, 212},     {"winbox/progressbar.kvx", 3, 16},
        {"winbox/checkbox.kvx", 18, 18},       {"winbox/cursor.kvx", 16, 16},
    };
    ASSERT_EQ(zo_orvandel_install(0), 1);
    mount();
    for (const auto &p : pictures) {
        zo_tbitmap *picture = zo_bitmap_load(p.name);
        ASSERT_NE(picture, nullptr) << p.name;
        EXPECT_EQ(zo_bitmap_getsizex(picture), p.w) << p.name;
        EXPECT_EQ(zo_bitmap_getsizey(picture), p.h) << p.name;
        // Loading and reading the size may succeed on a picture whose packed data is bad, so the
        // data is unpacked as well.
        EXPECT_EQ(zo_bitmap_decrunch(picture), 0) << p.name;
        zo_bitmap_free(picture);
    }
    // the pointer is drawn with alpha: its corner away from the tip is clear
    zo_tbitmap *cursor = zo_bitmap_load("winbox/cursor.kvx");
    // Alpha starts at -1, a value neither check accepts, so a read that writes nothing fails.
    int32_t a = -1, r, g, b;
    // The picture is 16 pixels wide, so x 15 on row 0 is the top right corner. The tip is at 0, 0.
    zo_bitmap_getpixel(cursor, 15, 0, &a, &r, &g, &b);
    EXPECT_EQ(a, 0);
    zo_bitmap_getpixel(cursor, 0, 0, &a, &r, &g, &b);
    EXPECT_EQ(a, 255);
    zo_bitmap_free(cursor);
    unmount();
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
}

TEST_F(OrvandelBuiltinTest, FontsLoadWithTheirCellsAndAdvances)
{
    // Type 0 gives each character the full cell width, type 1 a width of its own.
    static const struct {
        const char *name;
        int32_t w, h, type;
    } fonts[] = {
        {"winbox/font_orvandellow.kvx", 4, 6, 0},
        {"winbox/font_orvandelmonospaced.kvx", 8, 12, 0},
        {"winbox/font_orvandelproportional.kvx", 8, 12, 1},
        {"winbox/font_orvandelbold.kvx", 8, 12, 0},
    };
    ASSERT_EQ(zo_orvandel_install(0), 1);
    mount();
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.name);
        zo_tbitmap *sheet = zo_bitmap_load(f.name);
        ASSERT_NE(sheet, nullptr);
        // Cells run left to right, then down. With 16 cells of 8 x 12 in a row, code 65 is index
        // 33, so column 1 of row 2, at pixel 8, 24.
        int32_t perrow = zo_bitmap_getsizex(sheet) / f.w;
        // codes 32 to 127 in whole cells
        ASSERT_EQ(zo_bitmap_getsizex(sheet) % f.w, 0);
        ASSERT_GE(perrow * (zo_bitmap_getsizey(sheet) / f.h), 96);
        auto cell = [&](int code) {
            int i = code - 32;
            return cellhasink(sheet, (i % perrow) * f.w, (i / perrow) * f.h, f.w, f.h);
        };
        // The space must be blank and each later code up to 127 must show something, which also
        // catches a sheet shifted by one cell.
        EXPECT_FALSE(cell(' '));
        for (int code = 33; code < 128; code++)
            EXPECT_TRUE(cell(code)) << "code " << code;

        zo_tfont *font = zo_font_new(f.name, sheet, nullptr, nullptr, 32, 96, f.w, f.h, float(f.w),
                                     float(f.h), perrow, f.type);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->charsizex, f.w);
        EXPECT_EQ(font->charsizey, f.h);
        if (f.type == 0) {
            for (int code = 32; code < 128; code++)
                EXPECT_EQ(zo_font_getproportionnalsizex(font, code), f.w) << code;
        } else {
            // Only the order of the widths is checked, so glyphs may be redrawn as long as narrow
            // letters stay narrower and none exceeds its cell.
            int32_t bang = zo_font_getproportionnalsizex(font, '!');
            int32_t i = zo_font_getproportionnalsizex(font, 'i');
            int32_t m = zo_font_getproportionnalsizex(font, 'm');
            EXPECT_LT(bang, i);
            EXPECT_LT(i, m);
            EXPECT_LE(m, f.w);
            // Both strings have three letters, so a sum that used the fixed cell width would come
            // out equal and fail.
            EXPECT_LT(zo_font_strgettextsize(font, "ill"), zo_font_strgettextsize(font, "mmm"));
        }
        zo_font_free(font);
    }
    unmount();
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
}
