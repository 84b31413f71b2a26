// Byte-block primitives: fill and copy in aligned words with bytes only at the
// ends, and the block CRC-32 (eight bytes per step, same value as one per byte).
#include "engine/kernel/zo_dsp.h"

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

#include <cstring>

// Blocks move in runs of fixed size through memcpy/memmove of a constant length,
// which the compiler turns into a few wide loads and stores: no aliasing or
// alignment assumption, and a run that overlaps itself is read before it is written.
struct dsp_run32 {
    uint64_t w[4];
};

// Fills n bytes: single bytes up to the word alignment, then runs of 32 bytes
// (RUN of them per step), then the remaining words and bytes.
template <int RUN> static void dsp_fillruns(uint8_t *p, uint8_t v, int32_t n, uintptr_t align)
{
    if (n < static_cast<int32_t>(align)) {
        while (n-- > 0)
            *p++ = v;
        return;
    }
    while ((reinterpret_cast<uintptr_t>(p) & (align - 1)) != 0) {
        *p++ = v;
        n--;
    }
    const uint64_t word = 0x0101010101010101ull * v;
    const dsp_run32 run = {{word, word, word, word}};
    for (; n >= RUN * 32; n -= RUN * 32, p += RUN * 32)
        for (int32_t i = 0; i < RUN; i++)
            std::memcpy(p + 32 * i, &run, 32);
    for (; n >= 4; n -= 4, p += 4)
        std::memcpy(p, &word, 4);
    while (n-- > 0)
        *p++ = v;
}

void zo_dsp_fill(void *destination, int32_t value, int32_t bytes)
{
    if (zo_driver_dspfill(destination, value, bytes))
        return;
    if (!destination || bytes <= 0)
        return;
    uint8_t *p = static_cast<uint8_t *>(destination);
    if (bytes >= 1024)
        dsp_fillruns<8>(p, static_cast<uint8_t>(value), bytes, 4);
    else
        dsp_fillruns<1>(p, static_cast<uint8_t>(value), bytes, 4);
}

void zo_dsp_fill64(void *destination, int32_t value, int32_t bytes)
{
    if (!destination || bytes <= 0)
        return;
    dsp_fillruns<2>(static_cast<uint8_t *>(destination), static_cast<uint8_t>(value), bytes, 8);
}

// Copies n bytes whose source and destination agree modulo the unit size: single
// bytes up to the unit alignment, runs of RUN bytes (LONGRUN for blocks of 1 KiB
// and more), then the rest. A destination that overlaps the source from above is
// copied from the end down, so no byte is overwritten before it has been read.
template <int RUN, int LONGRUN>
static void dsp_copy(const uint8_t *s, uint8_t *d, int32_t n, uintptr_t align)
{
    const uintptr_t sa = reinterpret_cast<uintptr_t>(s), da = reinterpret_cast<uintptr_t>(d);
    if (n <= 0 || sa == da)
        return;
    const int32_t run = n >= 1024 ? LONGRUN : RUN;
    if (da > sa && da - sa < static_cast<uintptr_t>(n)) {
        s += n;
        d += n;
        while (n > 0 && (reinterpret_cast<uintptr_t>(s) & (align - 1)) != 0) {
            *--d = *--s;
            n--;
        }
        for (; n >= run; n -= run) {
            s -= run;
            d -= run;
            if (run == LONGRUN)
                std::memmove(d, s, LONGRUN);
            else
                std::memmove(d, s, RUN);
        }
        while (n-- > 0)
            *--d = *--s;
        return;
    }
    while (n > 0 && (reinterpret_cast<uintptr_t>(s) & (align - 1)) != 0) {
        *d++ = *s++;
        n--;
    }
    for (; n >= run; n -= run, s += run, d += run) {
        if (run == LONGRUN)
            std::memmove(d, s, LONGRUN);
        else
            std::memmove(d, s, RUN);
    }
    while (n-- > 0)
        *d++ = *s++;
}

void zo_dsp_move(const void *source, void *destination, int32_t bytes)
{
    if (zo_driver_dspmove(source, destination, bytes))
        return;
    zo_dsp_move32(source, destination, bytes);
}

void zo_dsp_move8(const void *source, void *destination, int32_t bytes)
{
    if (!source || !destination || bytes <= 0)
        return;
    dsp_copy<8, 16>(static_cast<const uint8_t *>(source), static_cast<uint8_t *>(destination),
                    bytes, 1);
}

void zo_dsp_move16(const void *source, void *destination, int32_t bytes)
{
    if (!source || !destination || bytes <= 0)
        return;
    const uintptr_t s = reinterpret_cast<uintptr_t>(source);
    const uintptr_t d = reinterpret_cast<uintptr_t>(destination);
    if (((s ^ d) & 1) != 0 || s - d == 1 || bytes < 2) {
        zo_dsp_move8(source, destination, bytes);
        return;
    }
    dsp_copy<16, 32>(static_cast<const uint8_t *>(source), static_cast<uint8_t *>(destination),
                     bytes, 2);
}

void zo_dsp_move32(const void *source, void *destination, int32_t bytes)
{
    if (!source || !destination || bytes <= 0)
        return;
    const uintptr_t s = reinterpret_cast<uintptr_t>(source);
    const uintptr_t d = reinterpret_cast<uintptr_t>(destination);
    if (((s ^ d) & 3) != 0 || (s - d >= 1 && s - d <= 3) || bytes < 4) {
        zo_dsp_move16(source, destination, bytes);
        return;
    }
    dsp_copy<32, 64>(static_cast<const uint8_t *>(source), static_cast<uint8_t *>(destination),
                     bytes, 4);
}

// Slicing by eight: table k advances the register over a byte followed by k zero
// bytes, so eight lookups fold eight bytes at once.
struct dsp_crctables {
    uint32_t t[8][256];
};
static constexpr dsp_crctables dsp_makecrctables()
{
    dsp_crctables c{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int k = 0; k < 8; k++)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        c.t[0][i] = r;
    }
    for (int k = 1; k < 8; k++)
        for (uint32_t i = 0; i < 256; i++)
            c.t[k][i] = (c.t[k - 1][i] >> 8) ^ c.t[0][c.t[k - 1][i] & 255];
    return c;
}
static constexpr dsp_crctables dsp_crc = dsp_makecrctables();

uint32_t zo_dsp_getcrc(const void *block, int32_t bytes)
{
    uint32_t r = 0;
    if (!block || bytes <= 0)
        return r;
    const uint8_t *p = static_cast<const uint8_t *>(block);
    for (; bytes >= 8; bytes -= 8, p += 8) {
        r ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        r = dsp_crc.t[7][r & 255] ^ dsp_crc.t[6][(r >> 8) & 255] ^ dsp_crc.t[5][(r >> 16) & 255] ^
            dsp_crc.t[4][r >> 24] ^ dsp_crc.t[3][p[4]] ^ dsp_crc.t[2][p[5]] ^ dsp_crc.t[1][p[6]] ^
            dsp_crc.t[0][p[7]];
    }
    while (bytes-- > 0)
        r = zo_sys_getcrc(r, *p++);
    return r;
}

// ---- spans of 16-bit pixels ----

static inline uint16_t dsp_blend(uint32_t a, uint32_t b)
{
    // the mask clears each colour field's lowest bit, so no sum carries into the next field
    return static_cast<uint16_t>(((a & 0xF7DFu) + (b & 0xF7DFu)) >> 1);
}

static inline uint16_t dsp_swap(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

void zo_dsp_flush8to16(const uint8_t *source, uint16_t *destination, const uint16_t *table,
                       int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[i] = table[source[i]];
}

void zo_dsp_flushdouble16(const uint16_t *source, uint16_t *destination, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        destination[2 * i] = destination[2 * i + 1] = source[i];
}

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
    slot[0] = static_cast<uint8_t>(entry);
    slot[1] = static_cast<uint8_t>(entry >> 8);
    slot[2] = static_cast<uint8_t>(entry >> 16);
}

void zo_dsp_flush16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                        int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        dsp_put24(destination + 4 * i, table[source[i]]);
}

void zo_dsp_flushdouble16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                              int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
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
    for (int32_t i = 0; i < n; i++)
        destination[i] = dsp_blend(source[i], destination[i]);
}

// ---- boxes ----

// Copies destination row 2h - 2 into the last row 2h - 1.
static void dsp_copylastrow(uint16_t *destination, int32_t width2, int32_t height)
{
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
    for (int32_t y = 0; y < height; y++) {
        const uint16_t *s = source + static_cast<size_t>(y) * width;
        uint16_t *d = destination + static_cast<size_t>(2 * y) * w2;
        for (int32_t x = 0; x < width - 1; x++) {
            d[2 * x] = s[x];
            d[2 * x + 1] = dsp_blend(s[x], s[x + 1]);
        }
        d[w2 - 2] = d[w2 - 1] = s[width - 1];
    }
    for (int32_t y = 0; y < height - 1; y++) {
        const uint16_t *up = destination + static_cast<size_t>(2 * y) * w2;
        const uint16_t *down = up + 2 * static_cast<size_t>(w2);
        uint16_t *mid = destination + static_cast<size_t>(2 * y + 1) * w2;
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
    const int64_t stepx = (static_cast<int64_t>(sw) << 16) / dw;
    const int64_t stepy = (static_cast<int64_t>(sh) << 16) / dh;
    int64_t y = 0;
    for (int32_t j = 0; j < dh; j++, y += stepy) {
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
    for (int32_t i = 0; i + 1 < bytes; i += 2) {
        const uint8_t a = s[i], b = s[i + 1];
        d[i] = b;
        d[i + 1] = a;
    }
}
