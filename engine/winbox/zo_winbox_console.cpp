// The console channel: every console line goes to the driver's console print, into
// the toolkit's ring of 500 lines of 70 characters while the toolkit is installed,
// and, for the logging prints, to the log file while logging is on.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/winbox/zo_winbox.h"

static const char winbox_source[] = "zo_winbox_console.cpp";

enum { ZO_WINBOX_CONSOLSIZE = ZO_WINBOX_CONSOLNBLINE * ZO_WINBOX_CONSOLNBCOLUMN };

int32_t zo_winbox_consolalloc()
{
    if (!ptr_twinbox->consoltext)
        ptr_twinbox->consoltext =
            (char *)zo_mem_clearallocdebug(ZO_WINBOX_CONSOLSIZE, winbox_source, __LINE__);
    if (!ptr_twinbox->consolcolor)
        ptr_twinbox->consolcolor = (uint16_t *)zo_mem_clearallocdebug(
            ZO_WINBOX_CONSOLNBLINE * (int32_t)sizeof(uint16_t), winbox_source, __LINE__);
    return (ptr_twinbox->consoltext && ptr_twinbox->consolcolor) ? 0 : -1;
}

void zo_winbox_consolfree()
{
    zo_mem_deallocdebug(ptr_twinbox->consoltext, winbox_source, __LINE__);
    zo_mem_deallocdebug(ptr_twinbox->consolcolor, winbox_source, __LINE__);
    ptr_twinbox->consoltext = nullptr;
    ptr_twinbox->consolcolor = nullptr;
}

int32_t zo_winbox_isconsolinstalled()
{
    return (ptr_twinbox->logo && ptr_twinbox->consoltext && ptr_twinbox->consolcolor) ? 1 : 0;
}

// Scrolls the ring by one line: line 499 becomes a new empty line of the colour.
static void winbox_consolnewline(uint16_t color)
{
    char *text = ptr_twinbox->consoltext;
    uint16_t *colors = ptr_twinbox->consolcolor;
    zo_dsp_move(text + ZO_WINBOX_CONSOLNBCOLUMN, text,
                ZO_WINBOX_CONSOLSIZE - ZO_WINBOX_CONSOLNBCOLUMN);
    zo_dsp_move(colors + 1, colors, (ZO_WINBOX_CONSOLNBLINE - 1) * (int32_t)sizeof(uint16_t));
    zo_dsp_fill(text + ZO_WINBOX_CONSOLSIZE - ZO_WINBOX_CONSOLNBCOLUMN, 0,
                ZO_WINBOX_CONSOLNBCOLUMN);
    colors[ZO_WINBOX_CONSOLNBLINE - 1] = color;
}

// Lines printed since the program started, whether or not the ring is installed.
static uint32_t winbox_consolprinted = 0;

uint32_t zo_winbox_getconsolprintcount()
{
    return winbox_consolprinted;
}

void zo_winbox_printdirectconsol(const char *text, int32_t color)
{
    if (!text)
        text = "";
    winbox_consolprinted++;
    zo_driver_printconsol(text);
    if (!zo_winbox_isconsolinstalled())
        return;
    uint16_t c16 = (uint16_t)(color & 0xFFFF);
    char *last = ptr_twinbox->consoltext + ZO_WINBOX_CONSOLSIZE - ZO_WINBOX_CONSOLNBCOLUMN;
    int32_t size = zo_str_getsize(text);
    if (size == 0) {
        winbox_consolnewline(c16);
        return;
    }
    int32_t column = 0;
    for (int32_t i = 0; i < size; i++) {
        if (column % ZO_WINBOX_CONSOLNBCOLUMN == 0) {
            winbox_consolnewline(c16);
            column = 0;
        }
        char ch = text[i];
        if (ch == '\n') {
            column = 0;
        } else if (ch != '\r') {
            last[column++] = ch;
        }
    }
}

// The log step: the file layer appends the line to "console.log", opening and
// closing it for every line so the file is complete whenever the program stops.
static void winbox_logline(const char *text)
{
    zo_file_appendconsolelog(text);
}

void zo_winbox_printconsol(const char *text)
{
    if (!text)
        text = "";
    zo_winbox_printdirectconsol(text, 0);
    if (zo_sys_islogenabled())
        winbox_logline(text);
}

void zo_winbox_printcolorconsol(const char *text, int32_t color)
{
    if (!text)
        text = "";
    zo_winbox_printdirectconsol(text, color);
    if (zo_sys_islogenabled())
        winbox_logline(text);
}

int32_t zo_winbox_getconsolnbline()
{
    return ZO_WINBOX_CONSOLNBLINE;
}

int32_t zo_winbox_getconsolline(int32_t index, char *buffer, int32_t *color)
{
    if ((uint32_t)index >= (uint32_t)ZO_WINBOX_CONSOLNBLINE || !ptr_twinbox->consoltext) {
        if (buffer)
            buffer[0] = 0;
        if (color)
            *color = 0;
        return -1;
    }
    if (buffer) {
        std::memcpy(buffer, ptr_twinbox->consoltext + index * ZO_WINBOX_CONSOLNBCOLUMN,
                    ZO_WINBOX_CONSOLNBCOLUMN);
        buffer[ZO_WINBOX_CONSOLNBCOLUMN] = 0;
    }
    if (color)
        *color = ptr_twinbox->consolcolor[index];
    return 0;
}
