// The heap graph: the bottom of the software screen shows, one column of pixels per
// equal slice of all heaps laid end to end, how much of each slice differs from the
// fill byte that fresh and freed memory carries.
#include "engine/kernel/zo_lowmem.h"

#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"

// Rows above the screen's bottom edge of the graph's parts.
enum {
    LG_TOPLINE = 274,    // white line over the title bar
    LG_TITLEROWS = 116,  // shaded rows drawn from just below it
    LG_BOTTOMLINE = 257, // black line under the title bar
    LG_AREA = 256,       // first row of the dark graph area
    LG_BARMAX = 255,     // height of a bar whose slice holds no fill byte
};

static void lg_row(int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b)
{
    zo_screen_drawbox(0, y, w, h, 255, r, g, b, 0, 255, 255, 255, 255);
}

static void lg_bar(int32_t column, int32_t count, int32_t perbar, int32_t bottom, int32_t heap)
{
    int32_t height = (int32_t)((int64_t)LG_BARMAX * count / perbar);
    int32_t red = (heap & 1) ? 128 : 0, green = (heap & 1) ? 0 : 128;
    zo_screen_drawline((float)column, (float)bottom, (float)column, (float)(bottom - height), 255,
                       red, green, 0, 0, 255, 255, 255, 255);
}

void zo_lowmem_drawheap()
{
    if (ptr_tlowmem->heaptotal == 0)
        return;
    if (zo_sys_getdebugmode() == 2)
        zo_lowmem_checkalldebug(__FILE__, __LINE__);
    int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    if (w <= 0 || h <= 0 || !zo_screen_getbuffer())
        return;

    lg_row(h - LG_TOPLINE, w, 1, 255, 255, 255);
    for (int32_t i = 0; i < LG_TITLEROWS; i++) {
        int32_t grey = 128 - 2 * i; // the box drawing clamps it at 0
        lg_row(h - LG_TOPLINE + 1 + i, w, 1, grey, grey, grey);
    }
    lg_row(h - LG_BOTTOMLINE, w, 1, 0, 0, 0);
    // the title "Memory heap graph" goes at (4, h - 270) in the toolkit's font 2 once
    // the toolkit prints with its fonts
    lg_row(h - LG_AREA, w, LG_AREA + 1, 64, 64, 64);

    // A heap total below the screen width would give slices of 0 bytes: each byte
    // then has a column of its own.
    int32_t perbar = ptr_tlowmem->heaptotal / w;
    if (perbar < 1)
        perbar = 1;
    // Bytes past a heap's filled extent hold the fill byte without having been
    // written: they count as fill bytes unread.
    int64_t position = 0;
    int32_t column = 0, count = 0;
    for (int32_t n = 0; n < ptr_tlowmem->nbheap; n++) {
        const zo_tlowmemheap *heap = ptr_tlowmem->heaps[n];
        const uint8_t *bytes = (const uint8_t *)heap;
        int32_t filled = zo_lowmem_getheapfilled(n);
        for (int32_t offset = 0; offset < heap->size;) {
            int32_t at = (int32_t)(position / perbar);
            if (at != column) {
                lg_bar(column, count, perbar, h - 1, n);
                column = at;
                count = 0;
            }
            // the rest of this column inside this heap
            int64_t run = (int64_t)(at + 1) * perbar - position;
            if (run > heap->size - offset)
                run = heap->size - offset;
            int32_t stop = (int32_t)(offset + run < filled ? offset + run : filled);
            for (int32_t i = offset; i < stop; i++)
                count += bytes[i] != ZO_LOWMEM_FILLBYTE;
            offset += (int32_t)run;
            position += run;
        }
    }
}
