// The memory editor: a window showing 448 bytes from a typed address as hexadecimal
// digits and characters, reading only what the memory manager says is valid.
#include <cstdio>
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_wbeditor.h"

namespace
{

// LINES times PERLINE is 14 * 32 = 448. ASKED is larger than that, so the valid range that comes
// back can run past the shown bytes and has to be trimmed before the lines are made.
enum {
    LINES = 14,
    PERLINE = 32,
    SHOWN = LINES * PERLINE, // bytes read at most
    ASKED = 490,             // bytes of the valid range asked for
    FONT = 1,                // the monospaced font
};

const char kTitle[] = "Memory editor";

// Gives -1 for every other character, the closing zero included, which is what ends the digit loop
// of zo_memoryedit_parseaddress.
int32_t hexdigit(int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Both strings give a byte two columns, two digits in hex and a character plus a space in chars,
// so they line up when printed one under the other. Each buffer needs 2 * 32 + 1 = 65 characters.
// offset and length mark the readable bytes, counted from address; line k = 2 covers bytes 64 to
// 95.
void zo_memoryedit_line(const uint8_t *address, int32_t k, int32_t offset, int32_t length,
                        char *hex, char *chars)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int32_t j = 0; j < PERLINE; j++) {
        const int32_t i = k * PERLINE + j;
        // A byte outside the range is not touched. A length of zero or below fails this test for
        // every byte, and the whole line becomes question marks.
        if (i >= offset && i < offset + length) {
            const int32_t v = zo_sys_getuint8(address, i);
            hex[2 * j] = kDigits[v >> 4];
            hex[2 * j + 1] = kDigits[v & 15];
            // the font prints every code below 32, zero included, as "."
            chars[2 * j] = v < 32 ? '.' : (char)v;
        } else {
            hex[2 * j] = hex[2 * j + 1] = '?';
            chars[2 * j] = '?';
        }
        chars[2 * j + 1] = ' ';
    }
    hex[2 * PERLINE] = chars[2 * PERLINE] = 0;
}

// text must hold ZO_STR_SIZE characters. Both widths start with 0x, so zo_memoryedit_parseaddress
// reads the same address back.
void zo_memoryedit_addresstext(uintptr_t address, char *text)
{
    if ((uint64_t)address <= 0xffffffffu)
        std::snprintf(text, ZO_STR_SIZE, "0x%08x", (unsigned)address);
    else
        std::snprintf(text, ZO_STR_SIZE, "0x%016llx", (unsigned long long)address);
}

uintptr_t zo_memoryedit_parseaddress(const char *text)
{
    const char *p = text;
    while (*p == ' ')
        p++;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // hexadecimal of any width up to a pointer's
        uint64_t v = 0;
        // Stops at the first character that is no hexadecimal digit: "0x1Fg" gives 31 and a bare
        // "0x" gives 0. Past sixteen digits the leading ones are shifted out of v.
        for (p += 2; hexdigit(*p) >= 0; p++)
            v = (v << 4) | (uint64_t)hexdigit(*p);
        return (uintptr_t)v;
    }
    // decimal and binary as the engine reads a 32-bit number
    return (uintptr_t)(uint32_t)zo_str_dectolong(text);
}

void zo_winbox_memoryedit(void *start)
{
    uintptr_t address = (uintptr_t)start;
    char addresstext[ZO_STR_SIZE];
    int32_t scroller = 0, scrollmin = 0, scrollmax = 0, inertia = 0;
    zo_twbwindow *w = zo_winbox_windowcreate(
        kTitle,
        zo_winbox_windowcreatebitmap(kTitle, 298, 187, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, -1, -1);
    if (!w)
        return;
    addresstext[0] = 0;
    zo_winbox_windowcreatewhiteboxressource(w, "Memory", "", 1, 15, 280, 168, 0);
    zo_winbox_windowcreatevscrollerressource(w, "Scroller", "", 287, 14, &scrollmin, &scrollmax, 8,
                                             &scroller, &inertia, 0);
    zo_winbox_windowcreatecharinputressource(w, "Address", "", 1, 2, 32, addresstext, 0);
    const int32_t viewx = zo_winbox_windowgetposxressource(w, "Memory");
    const int32_t viewy = zo_winbox_windowgetposyressource(w, "Memory");
    const int32_t viewh = zo_winbox_windowgetsizeyressource(w, "Memory");
    // A byte is two character cells wide, so the bands below and the printed columns both step by
    // 2 * cw.
    const int32_t cw = zo_winbox_getfontsizex(FONT), ch = zo_winbox_getfontsizey(FONT);
    // every odd byte column on a light band
    for (int32_t k = 1; k < PERLINE; k += 2)
        zo_bitmap_drawbox(w->bitmap, viewx + k * 2 * cw + 2, viewy + 3, 2 * cw, viewh - 6, 255, 240,
                          240, 240, 0, 255, 255, 255, 255);
    for (;;) {
        zo_keyboard_inkey();
        zo_winbox_windowtestressource(w, "Memory");
        if (zo_winbox_windowtestressource(w, "Address"))
            address = zo_memoryedit_parseaddress(addresstext);
        // The field is rewritten from address on every turn, so a typed "31" turns into 0x0000001f
        // once it is accepted.
        zo_memoryedit_addresstext(address, addresstext);
        zo_winbox_windowdisplay(w);
        // With offset 100 and length 490 the trimming below leaves a length of 348, so the range
        // ends at byte 448. An offset beyond 448 makes the length negative, and then no byte is
        // read.
        int32_t offset = 0, length = ASKED;
        zo_lowmem_getvalidaddress((void *)address, &offset, &length);
        // only the shown bytes are ever read
        if (length > SHOWN - offset)
            length = SHOWN - offset;
        // Each group of 32 bytes takes two text rows, digits on row 2k and characters on row 2k +
        // 1, which makes 28 rows in all.
        for (int32_t k = 0; k < LINES; k++) {
            char hex[2 * PERLINE + 1], chars[2 * PERLINE + 1];
            zo_memoryedit_line((const uint8_t *)address, k, offset, length, hex, chars);
            zo_winbox_windowprint(w, hex, viewx + 3, viewy + 3 + 2 * k * ch, FONT, 0);
            zo_winbox_windowprint(w, chars, viewx + 3, viewy + 3 + (2 * k + 1) * ch, FONT, 0);
        }
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) == -1)
            break;
    }
    zo_winbox_windowkill(w);
}
