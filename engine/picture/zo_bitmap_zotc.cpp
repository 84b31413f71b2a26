// The zotc block texture coder: 4 x 4 pixel blocks in the three S3TC block layouts,
// with the engine's own endpoint search and decoder rounding.
#include "engine/picture/zo_bitmapcoder.h"

#include "engine/kernel/zo_sys.h"

#include <climits>

namespace
{

// Turns a picture into 4 x 4 pixel blocks and back, with the mode choosing the layout: 8 bytes of
// colour alone, or 8 bytes of alpha followed by 8 of colour. The encoder gathers 16 pixels, packs
// their alpha if the mode has any, then searches two end colours and gives each pixel the nearest
// of four candidates. The decoder rebuilds the alpha and colour tables from each block and draws
// the pixels they select. Both directions walk the block grid row by row from the top, so their
// order must stay the same.
int64_t zotc_blockcount(const zo_tbitmap *picture)
{
    return (int64_t)((picture->sizex + 3) / 4) * ((picture->sizey + 3) / 4);
}

int32_t zotc_blockbytes(int32_t mode)
{
    // The 0 for an unknown mode doubles as the validity test in both converters.
    return mode == 0 ? 8 : (mode == 1 || mode == 2) ? 16 : 0;
}

int32_t zotc_choosemode(zo_tbitmap *picture, int32_t mode)
{
    // Only the size query and the encoder resolve -1; the decoder has no pixels to judge by and
    // refuses it.
    if (mode == -1)
        return zo_bitmap_isalphapresent(picture) ? 2 : 0;
    return mode;
}

int32_t zotc_abs(int32_t v)
{
    return v < 0 ? -v : v;
}

int32_t zotc_distance(const int32_t a[3], const int32_t b[3])
{
    // Squared distance is enough because results are only compared; its maximum, 3 x 255 x 255 =
    // 195075, fits easily.
    int32_t dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

int32_t zotc_word(const int32_t c[3])
{
    // Packs 5-6-5 with red on top. The colour (8, 4, 8), one step in each channel, gives 0x0800 |
    // 0x0020 | 0x0001 = 0x0821.
    return (c[0] & 0xF8) << 8 | (c[1] & 0xFC) << 3 | c[2] >> 3;
}

int32_t zotc_swapbytes(int32_t w)
{
    return (w & 0xFF) << 8 | (w >> 8 & 0xFF);
}

void zotc_copy3(int32_t to[3], const int32_t from[3])
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// px: the block's 16 pixels row by row, alpha, red, green, blue.
void zotc_encodealpha1(const int32_t px[16][4], uint8_t *out)
{
    // Two pixels share a byte, the even one in the low half. Alpha 255 is stored as 15, which
    // decodes to 15 x 16 = 240.
    for (int32_t i = 0; i < 16; i += 2)
        out[i >> 1] = (uint8_t)(px[i][0] >> 4 | (px[i + 1][0] >> 4) << 4);
}

void zotc_encodealpha2(const int32_t px[16][4], uint8_t *out)
{
    // The ends start crossed so that the first pixel replaces both where needed; afterwards a0 is
    // the largest alpha and a1 the smallest.
    int32_t a0 = 0, a1 = 255;
    for (int32_t i = 0; i < 16; i++) {
        if (px[i][0] > a0)
            a0 = px[i][0];
        if (px[i][0] < a1)
            a1 = px[i][0];
    }
    // the eight-value rule even when both ends are equal: every index is then 0
    int32_t value[8] = {a0, a1};
    // Six steps between the ends, rounded to nearest. Ends 200 and 60 give (1200 + 60 + 3) / 7 =
    // 180 first and (200 + 360 + 3) / 7 = 80 last.
    for (int32_t k = 0; k < 6; k++)
        value[2 + k] = ((6 - k) * a0 + (k + 1) * a1 + 3) / 7;
    uint64_t bits = 0;
    for (int32_t i = 0; i < 16; i++) {
        int32_t best = 0, bestd = zotc_abs(px[i][0] - value[0]);
        for (int32_t k = 1; k < 8; k++) {
            int32_t d = zotc_abs(px[i][0] - value[k]);
            if (d < bestd)
                best = k, bestd = d;
        }
        // Pixel i owns bits 3i to 3i + 2 of a 48-bit string, so pixel 5 starts at bit 15 and
        // crosses from the second byte into the third.
        bits |= (uint64_t)best << (3 * i);
    }
    out[0] = (uint8_t)a0;
    out[1] = (uint8_t)a1;
    for (int32_t k = 0; k < 6; k++)
        out[2 + k] = (uint8_t)(bits >> (8 * k));
}

void zotc_encodecolor(const int32_t px[16][4], uint8_t *out, int32_t mode)
{
    int32_t e0[3], e1[3];
    zotc_copy3(e0, px[0] + 1);
    zotc_copy3(e1, px[0] + 1);
    // widen the pair towards the most distant 2 x 2 quarter averages
    for (int32_t q = 0; q < 4; q++) {
        // Index of the quarter's top left pixel: q = 3 gives 8 + 2 = 10, and the average then
        // covers pixels 10, 11, 14 and 15.
        int32_t first = (q >> 1) * 8 + (q & 1) * 2;
        int32_t m[3];
        for (int32_t c = 0; c < 3; c++)
            m[c] = (px[first][c + 1] + px[first + 1][c + 1] + px[first + 4][c + 1] +
                    px[first + 5][c + 1]) >>
                   2;
        int32_t d = zotc_distance(e0, e1), d0 = zotc_distance(m, e0), d1 = zotc_distance(m, e1);
        // An average farther from one end than the ends are from each other replaces the nearer
        // end, so the pair only grows apart.
        if (d0 > d && d0 >= d1)
            zotc_copy3(e1, m);
        else if (d1 > d && d1 > d0)
            zotc_copy3(e0, m);
    }
    int32_t w0 = zotc_word(e0), w1 = zotc_word(e1);
    if (w0 == w1) {
        // Equal words could not satisfy the strict order below. Four is one step of the six-bit
        // green field, taken downwards when it would pass 255.
        e1[1] = e1[1] + 4 > 255 ? e1[1] - 4 : e1[1] + 4;
        w1 = zotc_word(e1);
    }
    // modes 1 and 2 order their words as a big-endian processor reads the stored bytes
    bool exchange = mode == 0 ? !(w0 > w1) : !(zotc_swapbytes(w0) > zotc_swapbytes(w1));
    // Colours and words are exchanged together, since the candidate numbers below must refer to
    // the words as stored. In mode 0 the larger word first is what selects four colours when
    // decoding.
    if (exchange) {
        int32_t t[3];
        zotc_copy3(t, e0), zotc_copy3(e0, e1), zotc_copy3(e1, t);
        int32_t tw = w0;
        w0 = w1, w1 = tw;
    }
    int32_t cand[4][3];
    for (int32_t c = 0; c < 3; c++) {
        cand[0][c] = e0[c];
        cand[1][c] = e1[c];
        // The points at one and two thirds, rounded to nearest: ends 90 and 30 give 211 / 3 = 70
        // and 151 / 3 = 50.
        cand[2][c] = (2 * e0[c] + e1[c] + 1) / 3;
        cand[3][c] = (e0[c] + 2 * e1[c] + 1) / 3;
    }
    zo_sys_putle16(out, (uint32_t)w0);
    zo_sys_putle16(out + 2, (uint32_t)w1);
    for (int32_t y = 0; y < 4; y++) {
        int32_t row = 0;
        for (int32_t x = 0; x < 4; x++) {
            const int32_t *p = px[4 * y + x] + 1;
            int32_t best = 0, bestd = zotc_distance(p, cand[0]);
            for (int32_t k = 1; k < 4; k++) {
                int32_t d = zotc_distance(p, cand[k]);
                if (d < bestd)
                    best = k, bestd = d;
            }
            // Two bits a pixel with the leftmost pixel lowest, so one row fills one byte.
            row |= best << (2 * x);
        }
        out[4 + y] = (uint8_t)row;
    }
}

// The four colours of a colour block; mode 0 with word 0 not above word 1 gives the
// three-colour block (mean and black).
void zotc_decodecolors(const uint8_t *block, int32_t mode, int32_t color[4][3])
{
    int32_t w0 = (int32_t)zo_sys_getle16(block), w1 = (int32_t)zo_sys_getle16(block + 2);
    // Fields are scaled by their step without filling the low bits, so full white decodes as 248,
    // 252, 248.
    int32_t c0[3] = {(w0 >> 11) * 8, (w0 >> 5 & 63) * 4, (w0 & 31) * 8};
    int32_t c1[3] = {(w1 >> 11) * 8, (w1 >> 5 & 63) * 4, (w1 & 31) * 8};
    bool four = mode != 0 || w0 > w1;
    for (int32_t c = 0; c < 3; c++) {
        color[0][c] = c0[c];
        color[1][c] = c1[c];
        color[2][c] = four ? (2 * c0[c] + c1[c] + 1) / 3 : (c0[c] + c1[c]) / 2;
        color[3][c] = four ? (c0[c] + 2 * c1[c] + 1) / 3 : 0;
    }
}

void zotc_decodealpha(const uint8_t *block, int32_t mode, int32_t alpha[16])
{
    if (mode == 1) {
        for (int32_t i = 0; i < 16; i++)
            alpha[i] = (block[i >> 1] >> (4 * (i & 1)) & 15) * 16;
        return;
    }
    int32_t a0 = block[0], a1 = block[1];
    int32_t value[8] = {a0, a1};
    // The order of the two ends selects the table. If a0 is not above a1, four steps lie between
    // them and the last two entries are fixed: ends 60 and 200 give 88, 116, 144 and 172, then 0
    // and 255.
    if (a0 > a1) {
        for (int32_t k = 0; k < 6; k++)
            value[2 + k] = ((6 - k) * a0 + (k + 1) * a1 + 3) / 7;
    } else {
        for (int32_t k = 0; k < 4; k++)
            value[2 + k] = ((4 - k) * a0 + (k + 1) * a1 + 2) / 5;
        value[6] = 0;
        value[7] = 255;
    }
    uint64_t bits = 0;
    for (int32_t k = 0; k < 6; k++)
        bits |= (uint64_t)block[2 + k] << (8 * k);
    for (int32_t i = 0; i < 16; i++)
        alpha[i] = value[bits >> (3 * i) & 7];
}

} // namespace

int32_t zo_bitmap_getzotcsize(zo_tbitmap *picture, int32_t mode)
{
    if (!picture)
        return 0;
    int64_t size = zotc_blockcount(picture) * zotc_blockbytes(zotc_choosemode(picture, mode));
    return size > INT32_MAX ? 0 : (int32_t)size;
}

int32_t zo_bitmap_converttozotc(zo_tbitmap *picture, void *blocks, int32_t mode)
{
    if (!picture || !blocks)
        return -1;
    mode = zotc_choosemode(picture, mode);
    // An unknown mode leaves before the picture is unpacked.
    if (!zotc_blockbytes(mode))
        return 0;
    if (zo_bitmap_coderbegin(picture) != 0)
        return -1;
    uint8_t *out = (uint8_t *)blocks;
    for (int32_t by = 0; by < picture->sizey; by += 4)
        for (int32_t bx = 0; bx < picture->sizex; bx += 4) {
            int32_t px[16][4];
            // Reads past the right or bottom edge are clamped, so a partial block is filled by
            // repeating the last column or row.
            for (int32_t i = 0; i < 16; i++)
                zo_bitmap_coderread(picture, bx + (i & 3), by + (i >> 2), px[i]);
            if (mode == 1)
                zotc_encodealpha1(px, out);
            else if (mode == 2)
                zotc_encodealpha2(px, out);
            zotc_encodecolor(px, out + (mode ? 8 : 0), mode);
            out += zotc_blockbytes(mode);
        }
    // The resolved mode is returned because a caller that passed -1 needs it to decode the blocks.
    return mode;
}

int32_t zo_bitmap_convertfromzotc(zo_tbitmap *picture, const void *blocks, int32_t mode)
{
    if (!picture || !blocks || !zotc_blockbytes(mode))
        return -1;
    int32_t depth = mode == 0 ? 24 : 32;
    zo_bitmap_convert(picture, depth);
    // The depth is checked again after the conversion, so decoding goes on only if the picture
    // really has the layout it needs.
    if (zo_bitmap_coderbegin(picture) != 0 || picture->bitpixel != depth)
        return -1;
    // Asked after the conversion, because the answer depends on the picture's new depth and size.
    int32_t direct = zo_bitmap_coderdirect(picture);
    const uint8_t *block = (const uint8_t *)blocks;
    for (int32_t by = 0; by < picture->sizey; by += 4)
        for (int32_t bx = 0; bx < picture->sizex; bx += 4) {
            int32_t alpha[16], color[4][3];
            if (mode)
                zotc_decodealpha(block, mode, alpha);
            const uint8_t *colorblock = block + (mode ? 8 : 0);
            zotc_decodecolors(colorblock, mode, color);
            for (int32_t i = 0; i < 16; i++) {
                int32_t x = bx + (i & 3), y = by + (i >> 2);
                // The row picks the byte and the column the bit pair: pixel 6 is row 1, column 2,
                // so its index is in bits 4 and 5 of byte 5.
                const int32_t *c = color[colorblock[4 + (i >> 2)] >> (2 * (i & 3)) & 3];
                int32_t a = 255;
                if (mode && !direct) {
                    // alpha first on black, then the colour with the alpha read back:
                    // with a channel masked out the picture's old value stays in both
                    zo_bitmap_coderput(picture, 0, x, y, alpha[i], 0, 0, 0);
                    zo_bitmap_getpixel(picture, x, y, &a, nullptr, nullptr, nullptr);
                } else if (mode) {
                    a = alpha[i];
                }
                zo_bitmap_coderput(picture, direct, x, y, a, c[0], c[1], c[2]);
            }
            block += zotc_blockbytes(mode);
        }
    return 0;
}
