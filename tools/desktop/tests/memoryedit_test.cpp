// The memory editor: its view rows over the memory manager's valid range, the address
// text on 64 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testasm.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_wbeditor.h"

namespace
{

// Checks how one 32-byte line of memory becomes a row of hex digits and a row of characters, and
// how addresses become text and turn back into numbers. The static helper asks the memory manager
// for the range around an address and hands it to the line formatter; one check passes a range of
// its own. The last test works through the real window: a hook on the screen flush clicks the
// debugger's button and counts band pixels in the frames it sees.
class MemoryeditTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    void SetUp() override { ASSERT_TRUE(run.installed()); }

    // Both rows of line k from the address, with the valid range the manager gives.
    static void rows(const void *address, int32_t k, std::string *hex, std::string *chars)
    {
        int32_t offset = 0, length = 490;
        // Offset and length go in by address, so the formatter gets whatever range the manager
        // leaves in them.
        zo_lowmem_getvalidaddress(const_cast<void *>(address), &offset, &length);
        // Two characters for each of 32 bytes make 64, plus the terminating zero.
        char h[65], c[65];
        zo_memoryedit_line((const uint8_t *)address, k, offset, length, h, c);
        *hex = h;
        *chars = c;
    }
};

std::string repeat(const char *piece, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; i++)
        out += piece;
    return out;
}

} // namespace

TEST_F(MemoryeditTest, AddressZeroShowsOnlyQuestionMarks)
{
    char text[ZO_STR_SIZE];
    zo_memoryedit_addresstext(0, text);
    EXPECT_STREQ(text, "0x00000000");
    int32_t marks = 0;
    for (int32_t k = 0; k < 14; k++) {
        std::string hex, chars;
        rows(nullptr, k, &hex, &chars);
        EXPECT_EQ(hex, repeat("??", 32)) << k;
        EXPECT_EQ(chars, repeat("? ", 32)) << k;
        marks += 32;
    }
    EXPECT_EQ(marks, 448);
}

TEST_F(MemoryeditTest, AHeapBlockShowsItsBytesAndQuestionMarksBeyondItsRange)
{
    uint8_t *block = (uint8_t *)zo_mem_allocdebug(96, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 96);
    block[32] = 0x41;
    block[33] = 0xfe;
    block[34] = 7;
    std::string hex, chars;
    rows(block, 0, &hex, &chars);
    EXPECT_EQ(hex, repeat("00", 32)) << "zero bytes";
    EXPECT_EQ(chars, repeat(". ", 32));
    rows(block, 1, &hex, &chars);
    EXPECT_EQ(hex.substr(0, 6), "41fe07") << "lowercase digits";
    EXPECT_EQ(chars.substr(0, 2), "A ");
    EXPECT_EQ(chars.substr(4, 2), ". ") << "below 32 shows as a dot";

    // a range that ends inside the view: bytes up to it, marks after it
    char h[65], c[65];
    zo_memoryedit_line(block, 1, 0, 40, h, c);
    EXPECT_EQ(std::string(h).substr(14, 4), "00??");
    EXPECT_EQ(std::string(c).substr(14, 4), ". ? ");
    zo_mem_deallocdebug(block, __FILE__, __LINE__);
}

TEST_F(MemoryeditTest, AddressTextIsPointerWideAndReadsBothForms)
{
    struct row {
        uint64_t address;
        const char *text;
    };
    // The second and third rows stand on either side of the 32-bit limit, where the text grows
    // from 8 to 16 digits.
    const row rows[] = {
        {0x1234abcdu, "0x1234abcd"},
        {0xffffffffu, "0xffffffff"},
        {0x100000000ull, "0x0000000100000000"},
        {0x7f12345678abull, "0x00007f12345678ab"},
    };
    for (const row &r : rows) {
        // A 32-bit pointer would cut the address in the cast below, so such rows are left out
        // there.
        if (sizeof(uintptr_t) < 8 && r.address > 0xffffffffu)
            continue;
        char text[ZO_STR_SIZE];
        zo_memoryedit_addresstext((uintptr_t)r.address, text);
        EXPECT_STREQ(text, r.text);
        EXPECT_EQ((uint64_t)zo_memoryedit_parseaddress(text), r.address) << r.text;
    }
    EXPECT_EQ(zo_memoryedit_parseaddress("4096"), 4096u);
    EXPECT_EQ(zo_memoryedit_parseaddress("0b101"), 5u);
    // Text that is no number gives the same 0 as the address zero.
    EXPECT_EQ(zo_memoryedit_parseaddress("memory"), 0u) << "not a number";
}

namespace
{

// The light band under every odd byte column, (240, 240, 240) in the screen's RGB565.
constexpr uint16_t kBand = (30 << 11) | (60 << 5) | 30;
bool g_clicked = false;
size_t g_bandpixels = 0; // most band pixels on one presented frame

int32_t bandflush()
{
    const uint16_t *p = zo_screen_getbuffer();
    const size_t n = size_t(zo_screen_getsizex() * zo_screen_getsizey());
    // The largest count is kept because the frames before the editor opens, and those after it
    // closes, would lower a last value.
    g_bandpixels = std::max(g_bandpixels, size_t(std::count(p, p + n, kBand)));
    zo_twbwindow *debugger = zo_vubtools_getdebuggerwindow();
    if (debugger && !g_clicked) {
        // The result is stored, so a click that fails is tried again on the next flush.
        g_clicked = zotest::clickRessource(debugger, "Memory");
        zotest::inputWait(10);
    }
    // The hook takes the place of the flush, so it has to present the frame itself.
    return zo_lowdriver_screenflush2d();
}

} // namespace

TEST_F(MemoryeditTest, TheDebuggersMemoryButtonOpensTheEditor)
{
    zo_tvub *c = zotest::assemble("class Brk\n  mov $d1,4\n  breakpoint\n  end $d1\n");
    ASSERT_NE(c, nullptr);
    g_clicked = false;
    g_bandpixels = 0;
    zo_tplugincallback *hook =
        zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&bandflush);
    zotest::inputWait(1);
    zo_vubtools_debugger(c, 2);
    zo_plugin_callbackdelete(hook);
    EXPECT_TRUE(g_clicked);
    // 16 bands of two character widths, as tall as the view less 6 pixels
    const size_t band = size_t(2 * zo_winbox_getfontsizex(1)) * (2 * 168 + 4 - 6);
    // Half of the 16 bands is enough, which leaves room for digits drawn over them.
    EXPECT_GE(g_bandpixels, 8 * band) << "the memory editor's view was shown";
}
