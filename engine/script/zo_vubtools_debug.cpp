// The script debugger's text form: listing lines built from the disassembler's four
// texts, and the console listing around a break, which needs no window.
#include "engine/script/zo_vubtools.h"

#include "engine/data/zo_str.h"
#include "engine/script/zo_vub.h"
#include "engine/winbox/zo_winbox.h"

enum {
    VUBDEBUG_LINESIZE = 4 * ZO_STR_SIZE + 64, // the four texts with their padding
    VUBDEBUG_BEFORE = 20,                     // listed instructions before the break
    VUBDEBUG_AFTER = 19,                      // and after it
    VUBDEBUG_COLORTITLE = 0xF800,
    VUBDEBUG_COLORBREAK = 0xC400,
};

// A line under construction, bounded by its buffer.
struct vubdebug_tline {
    char text[VUBDEBUG_LINESIZE];
    int32_t size;
};

static void vubdebug_append(vubdebug_tline *l, const char *text)
{
    for (; text && *text && l->size < VUBDEBUG_LINESIZE - 1; text++)
        l->text[l->size++] = *text;
    l->text[l->size] = 0;
}

static void vubdebug_pad(vubdebug_tline *l, int32_t width)
{
    while (l->size < width && l->size < VUBDEBUG_LINESIZE - 1)
        l->text[l->size++] = ' ';
    l->text[l->size] = 0;
}

void zo_vubtools_debuggerline(zo_tvub *script, int32_t index, int32_t window, char *line)
{
    char address[ZO_STR_SIZE], name[ZO_STR_SIZE], operands[ZO_STR_SIZE], comment[ZO_STR_SIZE];
    zo_vub_disassemble(script, index, address, name, operands, comment);
    vubdebug_tline l;
    l.size = 0;
    l.text[0] = 0;
    // the console pads texts shorter than the column, the window also those that fill it
    int32_t reach = window ? 1 : 0;
    vubdebug_append(&l, address);
    if (l.size < 10 + reach)
        vubdebug_pad(&l, 11);
    vubdebug_append(&l, " ");
    vubdebug_append(&l, name);
    if (l.size < 20 + reach)
        vubdebug_pad(&l, 21);
    vubdebug_append(&l, " ");
    vubdebug_append(&l, operands);
    if (comment[0]) {
        if (!window && l.size < 56)
            vubdebug_pad(&l, 57);
        vubdebug_append(&l, " ;");
        vubdebug_append(&l, comment);
    }
    int32_t n = l.size < ZO_STR_SIZE - 1 ? l.size : ZO_STR_SIZE - 1;
    for (int32_t i = 0; i < n; i++)
        line[i] = l.text[i];
    line[n] = 0;
}

void zo_vubtools_debuggerlisting(zo_tvub *script, int32_t index)
{
    zo_winbox_printcolorconsol("Breakpoint detected, disassembling:", VUBDEBUG_COLORTITLE);
    zo_vub_displaystatus();
    char line[ZO_STR_SIZE];
    for (int32_t n = index - VUBDEBUG_BEFORE; n <= index + VUBDEBUG_AFTER; n++) {
        zo_vubtools_debuggerline(script, n, 0, line);
        if (n == index)
            zo_winbox_printcolorconsol(line, VUBDEBUG_COLORBREAK);
        else
            zo_winbox_printconsol(line);
    }
}
