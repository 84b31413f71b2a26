// Byte-block primitives (fill and copy) and the converters and resizers of 16-bit
// pixel spans; the block CRC is in zo_dsp_crc.cpp.
#include "engine/kernel/zo_dsp.h"

#include "engine/kernel/zo_driver.h"

#include <cstring>

// Fill and copy go to the C library, whose forms are tuned to the processor; the
// copies keep memmove's meaning for overlapping blocks.
void zo_dsp_fill(void *destination, int32_t value, int32_t bytes)
{
    // The driver sees the arguments before the checks below, null and negative counts included. A
    // nonzero answer means it has done the fill and nothing more is written here.
    if (zo_driver_dspfill(destination, value, bytes))
        return;
    if (!destination || bytes <= 0)
        return;
    // The cast keeps the low byte alone, so a value of 0x1FF fills with 0xFF.
    std::memset(destination, static_cast<uint8_t>(value), static_cast<size_t>(bytes));
}

void zo_dsp_fill64(void *destination, int32_t value, int32_t bytes)
{
    if (!destination || bytes <= 0)
        return;
    std::memset(destination, static_cast<uint8_t>(value), static_cast<size_t>(bytes));
}

void zo_dsp_move(const void *source, void *destination, int32_t bytes)
{
    // As in zo_dsp_fill, the driver gets unchecked arguments; when it declines, the checks and the
    // copy happen in zo_dsp_move8, reached through zo_dsp_move32.
    if (zo_driver_dspmove(source, destination, bytes))
        return;
    zo_dsp_move32(source, destination, bytes);
}

void zo_dsp_move8(const void *source, void *destination, int32_t bytes)
{
    if (!source || !destination || bytes <= 0)
        return;
    // memmove takes the destination first, the reverse of this function's own order.
    std::memmove(destination, source, static_cast<size_t>(bytes));
}

void zo_dsp_move16(const void *source, void *destination, int32_t bytes)
{
    // The 16 asks nothing of alignment or size: the count is still in bytes and may be odd.
    zo_dsp_move8(source, destination, bytes);
}

void zo_dsp_move32(const void *source, void *destination, int32_t bytes)
{
    zo_dsp_move8(source, destination, bytes);
}

// ---- spans of 16-bit pixels ----

static inline uint16_t dsp_blend(uint32_t a, uint32_t b)
{
    // the mask clears each colour field's lowest bit, so no sum carries into the next field
    return static_cast<uint16_t>(((a & 0xF7DFu) + (b & 0xF7DFu)) >> 1);
}

static inline uint16_t dsp_swap(uint16_t v)
{
    // The shift works on a promoted int, so the cast must drop the bits above 16: 0x1234 gives
    // 0x12 | 0x123400 = 0x123412, cut to 0x3412.
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

// The table is indexed by a source byte, so it must cover the values in use, up to 256 entries.
// The span converters test no pointers; a count of 0 or less just skips the loop.
void zo_dsp_flush8to16(const uint8_t *source, uint16_t *destination, const uint16_t *table,
                       int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[i] = table[source[i]];
}

void zo_dsp_flushdouble16(const uint16_t *source, uint16_t *destination, int32_t n)
{
    // The destination needs room for 2 * n pixels and must not start at the source: writing the
    // first pair would overwrite source[1] before it is read.
    for (int32_t i = 0; i < n; i++)
        destination[2 * i] = destination[2 * i + 1] = source[i];
}

// The whole 16-bit pixel is the index, so a table that serves arbitrary pixels needs 65536
// entries. The same holds for the other converters from 16 bits that take a table.
void zo_dsp_flush16to8(const uint16_t *source, uint8_t *destination, const uint8_t *table,
                       int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[i] = table[source[i]];
}

void zo_dsp_flushdouble16to8(const uint16_t *source, uint8_t *destination, const uint8_t *table,
                             int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[2 * i] = destination[2 * i + 1] = table[source[i]];
}

void zo_dsp_flush16to15(const uint16_t *source, uint16_t *destination, const uint32_t *table,
                        int32_t n)
{
    // Entries are 32 bits wide but only their low half reaches the destination.
    for (int32_t i = 0; i < n; i++)
        destination[i] = static_cast<uint16_t>(table[source[i]]);
}

void zo_dsp_flushdouble16to15(const uint16_t *source, uint16_t *destination, const uint32_t *table,
                              int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[2 * i] = destination[2 * i + 1] = static_cast<uint16_t>(table[source[i]]);
}

static inline void dsp_put24(uint8_t *slot, uint32_t entry)
{
    // Lowest byte first whatever the processor's byte order: entry 0x00112233 is stored as 0x33,
    // 0x22, 0x11, and slot[3] keeps its old content.
    slot[0] = static_cast<uint8_t>(entry);
    slot[1] = static_cast<uint8_t>(entry >> 8);
    slot[2] = static_cast<uint8_t>(entry >> 16);
}

void zo_dsp_flush16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                        int32_t n)
{
    // The step is 4 bytes, not 3, so n pixels span 4 * n bytes of destination.
    for (int32_t i = 0; i < n; i++)
        dsp_put24(destination + 4 * i, table[source[i]]);
}

void zo_dsp_flushdouble16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                              int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        // One lookup serves both slots, at bytes 8 * i and 8 * i + 4.
        const uint32_t entry = table[source[i]];
        dsp_put24(destination + 8 * i, entry);
        dsp_put24(destination + 8 * i + 4, entry);
    }
}

void zo_dsp_flush16to32(const uint16_t *source, uint32_t *destination, const uint32_t *table,
                        int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[i] = table[source[i]];
}

void zo_dsp_flushdouble16to32(const uint16_t *source, uint32_t *destination, const uint32_t *table,
                              int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[2 * i] = destination[2 * i + 1] = table[source[i]];
}

void zo_dsp_flushblur16(const uint16_t *source, uint16_t *destination, int32_t n)
{
    // The destination is an input too and must hold valid pixels beforehand. Source 0xFFFF over 0
    // gives 0xF7DF >> 1 = 0x7BEF; a second pass moves it closer to the source.
    for (int32_t i = 0; i < n; i++)
        destination[i] = dsp_blend(source[i], destination[i]);
}

// ---- boxes ----

// Copies destination row 2h - 2 into the last row 2h - 1.
static void dsp_copylastrow(uint16_t *destination, int32_t width2, int32_t height)
{
    // The last row has no source row below it to blend with, so it repeats the one above. Offsets
    // count pixels, while the length passed to zo_dsp_move is in bytes.
    zo_dsp_move(destination + static_cast<size_t>(2 * height - 2) * width2,
                destination + static_cast<size_t>(2 * height - 1) * width2,
                width2 * static_cast<int32_t>(sizeof(uint16_t)));
}

void zo_dsp_boxdouble16(const uint16_t *source, uint16_t *destination, int32_t width,
                        int32_t height)
{
    if (!source || !destination || width <= 0 || height <= 0)
        return;
    const int32_t w2 = 2 * width;
    // First pass: source row y fills destination row 2y, and odd rows wait for the second pass. A
    // row A, B becomes A, blend(A, B), B, B.
    for (int32_t y = 0; y < height; y++) {
        const uint16_t *s = source + static_cast<size_t>(y) * width;
        uint16_t *d = destination + static_cast<size_t>(2 * y) * w2;
        for (int32_t x = 0; x < width - 1; x++) {
            d[2 * x] = s[x];
            d[2 * x + 1] = dsp_blend(s[x], s[x + 1]);
        }
        // The last pixel has no right neighbour and is written twice; with a width of 1 this is
        // the whole row.
        d[w2 - 2] = d[w2 - 1] = s[width - 1];
    }
    // Second pass: row 2y + 1 blends rows 2y and 2y + 2, so the first pass must have finished
    // both. With a height of 1 it does not run and dsp_copylastrow fills row 1.
    for (int32_t y = 0; y < height - 1; y++) {
        const uint16_t *up = destination + static_cast<size_t>(2 * y) * w2;
        const uint16_t *down = up + 2 * static_cast<size_t>(w2);
        uint16_t *mid = destination + static_cast<size_t>(2 * y + 1) * w2;
        // The blend is diagonal, taking the lower row one pixel to the right. The loop stops one
        // short because down[w2] would belong to the next row.
        for (int32_t k = 0; k < w2 - 1; k++)
            mid[k] = dsp_blend(up[k], down[k + 1]);
        mid[w2 - 1] = dsp_blend(up[w2 - 1], down[w2 - 1]);
    }
    dsp_copylastrow(destination, w2, height);
}

void zo_dsp_boxdoubleinvert16(const uint16_t *source, uint16_t *destination, int32_t width,
                              int32_t height)
{
    if (!source || !destination || width <= 0 || height <= 0)
        return;
    const int32_t w2 = 2 * width;
    for (int32_t y = 0; y < height; y++) {
        const uint16_t *s = source + static_cast<size_t>(y) * width;
        uint16_t *d = destination + static_cast<size_t>(2 * y) * w2;
        for (int32_t x = 0; x < width; x++)
            d[2 * x] = d[2 * x + 1] = dsp_swap(s[x]);
        // Rows are repeated without blending. The last one is skipped here since dsp_copylastrow
        // writes it after the loop.
        if (y < height - 1)
            std::memcpy(d + w2, d, static_cast<size_t>(w2) * sizeof(uint16_t));
    }
    dsp_copylastrow(destination, w2, height);
}

// Nearest-pixel resize with 16.16 steps accumulated from 0.
static void dsp_zoom(const uint16_t *source, int32_t sw, int32_t sh, uint16_t *destination,
                     int32_t dw, int32_t dh, bool swap)
{
    if (!source || !destination || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // 64 bits are needed because a size of 32768 shifted by 16 already exceeds an int32_t. The
    // division rounds down, so the last index stays below the source size. Going from 2 to 4
    // pixels, the step is 32768 and the columns read are 0, 0, 1, 1.
    const int64_t stepx = (static_cast<int64_t>(sw) << 16) / dw;
    const int64_t stepy = (static_cast<int64_t>(sh) << 16) / dh;
    int64_t y = 0;
    for (int32_t j = 0; j < dh; j++, y += stepy) {
        // The integer part of y selects the source row; its fraction is carried on but never used
        // to mix rows.
        const uint16_t *row = source + static_cast<size_t>(y >> 16) * sw;
        uint16_t *d = destination + static_cast<size_t>(j) * dw;
        int64_t x = 0;
        for (int32_t i = 0; i < dw; i++, x += stepx)
            d[i] = swap ? dsp_swap(row[x >> 16]) : row[x >> 16];
    }
}

void zo_dsp_boxzoom16(const uint16_t *source, int32_t sourcewidth, int32_t sourceheight,
                      uint16_t *destination, int32_t destinationwidth, int32_t destinationheight)
{
    dsp_zoom(source, sourcewidth, sourceheight, destination, destinationwidth, destinationheight,
             false);
}

void zo_dsp_boxzoominvert16(const uint16_t *source, int32_t sourcewidth, int32_t sourceheight,
                            uint16_t *destination, int32_t destinationwidth,
                            int32_t destinationheight)
{
    dsp_zoom(source, sourcewidth, sourceheight, destination, destinationwidth, destinationheight,
             true);
}

void zo_dsp_invert16(const void *source, void *destination, int32_t bytes)
{
    if (!source || !destination)
        return;
    const uint8_t *s = static_cast<const uint8_t *>(source);
    uint8_t *d = static_cast<uint8_t *>(destination);
    // The bound keeps s[i + 1] inside the block: with 5 bytes, two pairs are swapped and the fifth
    // byte is not written.
    for (int32_t i = 0; i + 1 < bytes; i += 2) {
        // Both bytes are read before either is written, so source and destination may be the same
        // block. Working by bytes also needs no 16-bit alignment.
        const uint8_t a = s[i], b = s[i + 1];
        d[i] = b;
        d[i + 1] = a;
    }
}
