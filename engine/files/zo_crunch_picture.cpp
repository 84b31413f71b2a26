// Compressor picture methods: the method 9 block stream and its bounded decoder, method 10
// (the block stream's length, then its LZ form) and methods 6 to 8, which are the picture
// module's storage states 6 (zotc), 7 (dct) and 8 (vq) of a 16-bit picture.
#include "engine/files/zo_crunch.h"

#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

#include <cstdint>
#include <cstring>

// Method 9 stream, block by block (8 x 8 pixels, rows of blocks top to bottom, whole blocks
// only): a 2-bit code taken from the current control byte, highest bits first (a new
// control byte is read when four codes are used; the stream opens with one), code 3 a
// 2-bit sub-code the same way, then the block's data. Colours are R5G6B5, high byte first.
//   0     copy       v: the reference block at x + (v & 15) - 8, y + (v >> 4) - 8
//   1     flat       colour
//   2     quadrants  c0, c3, one byte of four 2-bit indices (TL, TR, BL, BR from bit 7)
//   3, 0  2x2 cells  c0, c3, four bytes (one per pair of rows, four cells each)
//   3, 1  gradient   corners TL, TR, BL, BR
//   3, 2  4x4 blocks per sub-block TL, TR, BL, BR: c0, c3, four bytes (one per row)
//   3, 3  16 colours list (colour 0, then up to 15 more; one equal to colour 0 ends it),
//                    32 bytes of two 4-bit indices, the left pixel in the high half
// Palettes of four: c0, (2a + b) / 3, (a + 2b) / 3, c3 per 5- or 6-bit channel.
namespace
{

struct blockreader {
    const uint8_t *s;
    int64_t size; // readable bytes
    int64_t at;
    uint32_t control;
    int32_t used; // codes taken from control
    bool damaged;

    uint32_t byte()
    {
        if (at >= size) {
            damaged = true;
            return 0;
        }
        return s[at++];
    }
    uint32_t color()
    {
        uint32_t hi = byte();
        return hi << 8 | byte();
    }
    uint32_t code()
    {
        if (used == 4) {
            control = byte();
            used = 0;
        }
        used++;
        uint32_t c = control >> 6 & 3;
        control = control << 2 & 0xFF;
        return c;
    }
};

struct blockwriter {
    uint8_t *d;
    int32_t width;
    int32_t x, y; // the block's top-left pixel

    void put(int32_t i, int32_t j, uint32_t c)
    {
        uint8_t *p = d + ((int64_t)(y + j) * width + x + i) * 2;
        zo_sys_putle16(p, c);
    }
    void fill(int32_t i, int32_t j, int32_t w, int32_t h, uint32_t c)
    {
        for (int32_t b = j; b < j + h; b++)
            for (int32_t a = i; a < i + w; a++)
                put(a, b, c);
    }
};

inline uint32_t color565(int32_t r, int32_t g, int32_t b)
{
    return (uint32_t)(r << 11 | g << 5 | b);
}

void palette4(uint32_t c0, uint32_t c3, uint32_t pal[4])
{
    int32_t r0 = c0 >> 11, g0 = c0 >> 5 & 63, b0 = c0 & 31;
    int32_t r3 = c3 >> 11, g3 = c3 >> 5 & 63, b3 = c3 & 31;
    pal[0] = c0;
    pal[1] = color565((2 * r0 + r3) / 3, (2 * g0 + g3) / 3, (2 * b0 + b3) / 3);
    pal[2] = color565((r0 + 2 * r3) / 3, (g0 + 2 * g3) / 3, (b0 + 2 * b3) / 3);
    pal[3] = c3;
}

// The gradient between the four corner colours, in 5-, 6- and 5-bit channels.
void gradient(blockwriter &w, const uint32_t corner[4])
{
    int32_t c[4][3], ch[8][8][3];
    for (int32_t k = 0; k < 4; k++)
        c[k][0] = corner[k] >> 11, c[k][1] = corner[k] >> 5 & 63, c[k][2] = corner[k] & 31;
    zo_crunch_gradient8(c, ch);
    for (int32_t j = 0; j < 8; j++)
        for (int32_t i = 0; i < 8; i++)
            w.put(i, j, color565(ch[j][i][0], ch[j][i][1], ch[j][i][2]));
}

// One block; false for damage (a displacement outside the reference, an index past the
// colour list). Running out of stream is caught by the reader.
bool decodeblock(blockreader &r, blockwriter &w, const uint8_t *reference, int32_t height)
{
    uint32_t pal[16];
    switch (r.code()) {
    case 0: {
        uint32_t v = r.byte();
        int32_t sx = w.x + (int32_t)(v & 15) - 8, sy = w.y + (int32_t)(v >> 4) - 8;
        if (!reference || sx < 0 || sy < 0 || sx + 8 > w.width || sy + 8 > height)
            return false;
        for (int32_t j = 0; j < 8; j++)
            memmove(w.d + ((int64_t)(w.y + j) * w.width + w.x) * 2,
                    reference + ((int64_t)(sy + j) * w.width + sx) * 2, 16);
        return true;
    }
    case 1:
        w.fill(0, 0, 8, 8, r.color());
        return true;
    case 2: {
        uint32_t c0 = r.color(), c3 = r.color();
        palette4(c0, c3, pal);
        uint32_t index = r.byte();
        for (int32_t q = 0; q < 4; q++)
            w.fill(q % 2 * 4, q / 2 * 4, 4, 4, pal[index >> (6 - 2 * q) & 3]);
        return true;
    }
    }
    switch (r.code()) {
    case 0: {
        uint32_t c0 = r.color(), c3 = r.color();
        palette4(c0, c3, pal);
        for (int32_t j = 0; j < 8; j += 2) {
            uint32_t index = r.byte();
            for (int32_t i = 0; i < 4; i++)
                w.fill(i * 2, j, 2, 2, pal[index >> (6 - 2 * i) & 3]);
        }
        return true;
    }
    case 1: {
        uint32_t corner[4];
        for (uint32_t &c : corner)
            c = r.color();
        gradient(w, corner);
        return true;
    }
    case 2:
        for (int32_t q = 0; q < 4; q++) {
            uint32_t c0 = r.color(), c3 = r.color();
            palette4(c0, c3, pal);
            for (int32_t j = 0; j < 4; j++) {
                uint32_t index = r.byte();
                for (int32_t i = 0; i < 4; i++)
                    w.put(q % 2 * 4 + i, q / 2 * 4 + j, pal[index >> (6 - 2 * i) & 3]);
            }
        }
        return true;
    default: {
        int32_t count = 1;
        pal[0] = r.color();
        while (count < 16) {
            uint32_t c = r.color();
            if (c == pal[0])
                break;
            pal[count++] = c;
        }
        for (int32_t j = 0; j < 8; j++)
            for (int32_t i = 0; i < 8; i += 2) {
                uint32_t index = r.byte();
                if ((int32_t)(index >> 4) >= count || (int32_t)(index & 15) >= count)
                    return false;
                w.put(i, j, pal[index >> 4]);
                w.put(i + 1, j, pal[index & 15]);
            }
        return true;
    }
    }
}

} // namespace

void zo_crunch_gradient8(const int32_t corner[4][3], int32_t channel[8][8][3])
{
    const int32_t at[4][2] = {{0, 0}, {7, 0}, {0, 7}, {7, 7}};
    for (int32_t k = 0; k < 4; k++)
        for (int32_t n = 0; n < 3; n++)
            channel[at[k][1]][at[k][0]][n] = corner[k][n];
    for (int32_t col = 0; col < 8; col += 7)
        for (int32_t k = 1; k < 7; k++)
            for (int32_t n = 0; n < 3; n++)
                channel[k][col][n] = (channel[0][col][n] * (7 - k) + channel[7][col][n] * k) / 7;
    for (int32_t row = 0; row < 8; row++)
        for (int32_t k = 1; k < 7; k++)
            for (int32_t n = 0; n < 3; n++)
                channel[row][k][n] = (channel[row][0][n] * (7 - k) + channel[row][7][n] * k) / 7;
}

int64_t zo_crunch_decode9(const uint8_t *source, int64_t sourcesize, const uint8_t *reference,
                          uint8_t *destination, int32_t width, int32_t height)
{
    blockreader r{source, sourcesize, 0, 0, 0, false};
    r.control = r.byte();
    blockwriter w{destination, width, 0, 0};
    for (w.y = 0; w.y + 8 <= height; w.y += 8)
        for (w.x = 0; w.x + 8 <= width; w.x += 8) {
            if (!decodeblock(r, w, reference, height) || r.damaged)
                return -1;
        }
    return r.damaged ? -1 : r.at;
}

int64_t zo_crunch_encode10(const uint8_t *pixels, const uint8_t *reference, int32_t width,
                           int32_t height, int32_t quantization, uint8_t *destination,
                           int64_t capacity)
{
    if (capacity < 4)
        return -1;
    int64_t bound = zo_crunch_bound9(width, height);
    if (bound > INT32_MAX)
        return -1;
    uint8_t *work = (uint8_t *)zo_mem_allocdebug((int32_t)bound, __FILE__, __LINE__);
    int64_t n = zo_crunch_encode9(pixels, reference, width, height, quantization, work, bound);
    int64_t l = n < 0 ? -1 : zo_crunch_encode3(work, 0, (int32_t)n, destination + 4, capacity - 4);
    zo_mem_deallocdebug(work, __FILE__, __LINE__);
    if (l < 0)
        return -1;
    for (int32_t i = 0; i < 4; i++)
        destination[i] = (uint8_t)(n >> (8 * i));
    return l + 4;
}

int64_t zo_crunch_decode10(uint8_t *work, const uint8_t *source, int64_t sourcesize,
                           const uint8_t *reference, uint8_t *destination, int32_t width,
                           int32_t height)
{
    if (sourcesize < 4)
        return -1;
    uint32_t n = zo_sys_getle32(source);
    // the work area holds the block stream of any picture of this size
    if (n < 1 || (int64_t)n > zo_crunch_bound9(width, height))
        return -1;
    int64_t rest = sourcesize == ZO_CRUNCH_UNBOUNDED ? sourcesize : sourcesize - 4;
    int64_t l = zo_crunch_decode3(source + 4, rest, work, 0, (int32_t)n);
    if (l < 0)
        return -1;
    // the block stream must use exactly the bytes its count announces
    if (zo_crunch_decode9(work, n, reference, destination, width, height) != (int64_t)n)
        return -1;
    return l + 4;
}

int64_t zo_crunch_bound9(int32_t width, int32_t height)
{
    // the first control byte; per block at most 64 bytes of data and two codes, which
    // open at most one more control byte between them
    int64_t blocks = (int64_t)(width / 8) * (height / 8);
    return 1 + blocks * 65;
}

// Methods 6 to 8 hand the pixels to the picture module's storage state of the same number
// and back; the stream is the picture's packed data as that state leaves it.
namespace
{

const char *const crunch_statename[3] = {"Crunch6", "Crunch7", "Crunch8"};

} // namespace

int64_t zo_crunch_encodestate(int32_t state, const uint8_t *pixels, int32_t width, int32_t height,
                              uint8_t *destination, int64_t capacity)
{
    zo_tbitmap *p = zo_bitmap_create(crunch_statename[state - 6], width, height, 16);
    if (!p)
        return -1;
    memcpy(p->picture, pixels, (size_t)width * (size_t)height * 2);
    int64_t n = -1;
    if (zo_bitmap_crunch(p, state) == 0 && p->crunch == state && p->size >= 1 &&
        p->size <= capacity) {
        memcpy(destination, p->picture, (size_t)p->size);
        n = p->size;
    }
    zo_bitmap_free(p);
    return n;
}

int64_t zo_crunch_decodestate(int32_t state, const uint8_t *source, int64_t sourcesize,
                              uint8_t *destination, int32_t width, int32_t height)
{
    // the packed data carries no length of its own: it is all the given bytes
    if (sourcesize < 1 || sourcesize > INT32_MAX)
        return -1;
    zo_tbitmap *p = zo_bitmap_create(crunch_statename[state - 6], width, height, 24);
    if (!p)
        return -1;
    zo_mem_deallocdebug(p->picture, __FILE__, __LINE__);
    p->picture = (uint8_t *)zo_mem_allocdebug((int32_t)sourcesize, __FILE__, __LINE__);
    memcpy(p->picture, source, (size_t)sourcesize);
    p->size = (int32_t)sourcesize;
    p->crunch = state;
    int64_t n = -1;
    if (zo_bitmap_crunch(p, 0) == 0) {
        zo_bitmap_convert(p, 16);
        int32_t raw = width * height * 2;
        if (p->crunch == 0 && p->bitpixel == 16 && p->sizex == width && p->sizey == height &&
            p->size == raw) {
            memcpy(destination, p->picture, (size_t)raw);
            n = sourcesize;
        }
    }
    zo_bitmap_free(p);
    return n;
}
