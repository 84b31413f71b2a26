// Picture coders: the zotc block texture coder (the S3TC block layouts), the DCT block
// coder, the VQ coder with its codebook training, colour reduction with dithering and
// the colour count, and the DDS reader. The lossy storage states 6, 7 and 8 run on them.
#pragma once

#include "engine/picture/zo_bitmap.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// zotc: 4 x 4 pixel blocks, row by row of blocks from the top. Mode 0 stores 8 bytes
// a block (colour only, the DXT1 block), mode 1 16 bytes (explicit 4-bit alpha, the
// DXT3 block), mode 2 16 bytes (interpolated alpha, the DXT5 block). Mode -1 stands for
// mode 2 when the picture has alpha (zo_bitmap_isalphapresent), else mode 0.

// Byte size of the picture's blocks in the mode; 0 for another mode or a null picture.
int32_t zo_bitmap_getzotcsize(zo_tbitmap *picture, int32_t mode);
// Writes the blocks into blocks (zo_bitmap_getzotcsize bytes) and answers the mode used;
// any other mode writes nothing and answers 0. The picture ends unpacked. -1 (nothing
// written) when the picture cannot be read: a null picture or buffer, data that does
// not unpack, an unknown depth.
int32_t zo_bitmap_converttozotc(zo_tbitmap *picture, void *blocks, int32_t mode);
// Converts the picture to 24 bits (mode 0) or 32 bits (modes 1 and 2) and decodes the
// blocks of its block grid into it, as zo_bitmap_drawpixel in copy mode draws (so the
// channel write mask applies). Answers 0, or -1 (picture unchanged) for another mode, a
// null picture or buffer, or a picture that does not unpack.
int32_t zo_bitmap_convertfromzotc(zo_tbitmap *picture, const void *blocks, int32_t mode);

// ---------------------------------------------------------------------------
// DCT: 8 x 8 pixel blocks of 40 bytes (24 luminance and 8 + 8 colour-difference
// coefficients in zig-zag order, signed bytes), 48 with 8 more for alpha.

// Zig-zag order (entry k: row-major index of the k-th coefficient) and the quantizer
// tables, each the JPEG standard's example table times 8, row-major.
extern const int32_t zo_bitmap_dctsort[64];
extern const float zo_bitmap_dctluminancequantizer[64];
extern const float zo_bitmap_dctchrominancequantizer[64];

// Transforms ptr_tglobalbitmap->dctbuffer in place. Forward: 64 samples row-major in,
// 64 quantized coefficients in zig-zag order out, each clamped to -128..127; table 0 the
// luminance table, any other the chrominance table. Backward: the inverse (results
// truncated toward zero, not clamped).
void zo_bitmap_blockconverttodct(int32_t table);
void zo_bitmap_blockconvertfromdct(int32_t table);
// bx x by x 48 bytes when the picture has alpha, else bx x by x 40; 0 for null.
int32_t zo_bitmap_getdctsize(zo_tbitmap *picture);
// Writes the block stream into out (zo_bitmap_getdctsize bytes); answers 1 when alpha
// was coded, else 0; -1 (nothing written) when the picture cannot be read. A quantization
// level other than 0 drops luminance coefficients 16-23 and colour coefficients 4-7.
int32_t zo_bitmap_converttodct(zo_tbitmap *picture, void *out);
// Converts the picture to 32 bits (alpha not 0) or 24 and decodes the stream of its
// block grid into it, drawing as zo_bitmap_drawpixel in copy mode. 0, or -1 (picture
// unchanged) for a null picture or buffer or a picture that does not unpack.
int32_t zo_bitmap_convertfromdct(zo_tbitmap *picture, const void *data, int32_t alpha);

// ---------------------------------------------------------------------------
// VQ: blocks of m x m pixels (m 2 or 4) and a codebook of 256 codewords trained from
// the picture's own blocks. Stream: m, then 256 codewords of m x m 16-bit words (high
// byte first; 4-4-4-4 alpha form or 5-6-5 colour form), then one index byte per block.

struct zo_tvqblock {
    uint8_t pixel[16][4]; // pixel (x, y) at x + y x m: alpha, red, green, blue
    int32_t index;        // the chosen codeword
};

struct zo_tvqtable {
    int32_t m;       // block side, 2 or 4
    int32_t nbblock; // the blocks, in the order added (a zo_array of cells)
    zo_tvqblock *block;
};

// A new table of side m (anything but 2 or 4 gives 2) without blocks; free frees it.
zo_tvqtable *zo_bitmap_newvqtable(int32_t m);
void zo_bitmap_freevqtable(zo_tvqtable *table);
// Appends n zero-filled blocks; 0, or -1 (nothing added) for a null table, n below 1
// or a table that would grow too large.
int32_t zo_bitmap_addvqblock(zo_tvqtable *table, int32_t n);
int32_t zo_bitmap_getvqnbblock(zo_tvqtable *table);
// Pixel (x, y) of block n; ignored (get: all four 0) for a null table, a missing block
// or x, y outside 0..m-1. Set stores the low 8 bits of each value.
void zo_bitmap_setvqcolor(zo_tvqtable *table, int32_t n, int32_t x, int32_t y, int32_t a, int32_t r,
                          int32_t g, int32_t b);
void zo_bitmap_getvqcolor(zo_tvqtable *table, int32_t n, int32_t x, int32_t y, int32_t *a,
                          int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_getvqindex(zo_tvqtable *table, int32_t n);
// The error between a block and a codeword of side m: over every row and channel the
// absolute value of the row's summed signed differences.
int32_t zo_bitmap_generatevqgeterror(const zo_tvqblock *block, const zo_tvqblock *codeword,
                                     int32_t m);
// Trains 256 codewords (farthest-first seeds, one averaging pass) from the blocks into
// the codebook, which takes the blocks' side, and sets every block's index.
void zo_bitmap_generatevq(zo_tvqtable *blocks, zo_tvqtable *codebook);
// Stream size bx x by + 512 x m x m + 1; 0 when m is neither 2 nor 4 (or for null).
int32_t zo_bitmap_getvqsize(zo_tbitmap *picture, int32_t m);
// Writes the stream into out (zo_bitmap_getvqsize bytes); answers 1 when it used the
// alpha form, else 0. For another m it writes nothing and answers 0; -1 (nothing
// written) when the picture cannot be read or is too large for the block table.
int32_t zo_bitmap_converttovq(zo_tbitmap *picture, int32_t m, void *out);
// Decodes a stream into the picture at its present sizes and depth: the alpha form at
// 32 bits, the colour form at any other depth. 0, or -1 (nothing drawn) for a null
// picture or buffer or a stream whose side is neither 2 nor 4. The stream must hold
// the size zo_bitmap_getvqsize gives for its side.
int32_t zo_bitmap_convertfromvq(zo_tbitmap *picture, const void *data);

// ---------------------------------------------------------------------------
// Colour reduction. limitcolor makes the picture 8 bits of at most n palette colours
// (n below 2 counts as 2; 256 is zo_bitmap_convert to 8 bits; above 256 nothing).
// dither spreads the rounding error of the reduced picture along its rows, measured
// against the reference. getnbcolor counts distinct colours (8 bits: distinct palette
// entries), 0 for null or a picture that does not unpack.
void zo_bitmap_limitcolor(zo_tbitmap *picture, int32_t n);
void zo_bitmap_dither(zo_tbitmap *picture, zo_tbitmap *reference);
int32_t zo_bitmap_getnbcolor(zo_tbitmap *picture);

// ---------------------------------------------------------------------------
// DDS pictures with DXT1, DXT3 or DXT5 data: the first mipmap level decoded into a new
// raw picture named "zotc" (24 bits for DXT1, else 32). Sides need not be multiples of
// 4 (the block grid is rounded up, as the format stores it); blocks missing from a
// short file decode as zero pixels. Null for anything else: silently for a missing
// file, with one console message for a file it refuses (zo_bitmap_loadfile).
zo_tbitmap *zo_bitmap_loaddds(const char *name);

// Texture containers (.txc, the materials' texture files): the first type present in
// the order that the container's alpha flag sets, brought back to a plain picture
// (zotc blocks decoded, 16-bit alpha forms widened to 32 bits); null when the file
// gives no side or holds none. savetxc turns every directory mask and mipmaps on first
// when all masks are off, then answers zo_material3d_generatetxc (0 for null).
zo_tbitmap *zo_bitmap_loadtxc(const char *name);
int32_t zo_bitmap_savetxc(zo_tbitmap *picture, const char *name);

// ---------------------------------------------------------------------------
// Shared by the coder files.

// Brings the picture raw for the encoders' reads: 0, or -1 for null, data that does not
// unpack or an unknown depth.
inline int32_t zo_bitmap_coderbegin(zo_tbitmap *picture)
{
    if (!picture || zo_bitmap_decrunch(picture) != 0 || !picture->picture)
        return -1;
    int32_t b = picture->bitpixel;
    if (b != 8 && b != 16 && b != 24 && b != 32)
        return -1;
    return picture->size == zo_bitmap_getrawsize(picture->sizex, picture->sizey, b) ? 0 : -1;
}

// The colour of pixel (x, y) clamped into a picture that zo_bitmap_coderbegin accepted,
// as zo_bitmap_getpixel reads it: c = alpha, red, green, blue.
inline void zo_bitmap_coderread(const zo_tbitmap *picture, int32_t x, int32_t y, int32_t c[4])
{
    if (x > picture->sizex - 1)
        x = picture->sizex - 1;
    if (x < 0)
        x = 0;
    if (y > picture->sizey - 1)
        y = picture->sizey - 1;
    if (y < 0)
        y = 0;
    int32_t bytes = picture->bitpixel / 8;
    zo_bitmap_readcolor(picture->picture + ((int64_t)y * picture->sizex + x) * bytes,
                        picture->bitpixel, picture->palette, c);
}

// 1 when the decoders may write bytes directly: the picture is raw at 24 or 32 bits and
// the channel write mask lets every channel through, so drawing in copy mode with full
// factors is a plain store of the clamped colour.
inline int32_t zo_bitmap_coderdirect(const zo_tbitmap *picture)
{
    return picture->crunch == 0 && (picture->bitpixel == 24 || picture->bitpixel == 32) &&
           picture->size ==
               zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel) &&
           (ptr_tglobalbitmap->globalflag & 15) == 15;
}

// What zo_bitmap_drawpixel(picture, x, y, a, r, g, b, 0, 255, 255, 255, 255) does; direct
// as zo_bitmap_coderdirect answered for the picture.
inline void zo_bitmap_coderput(zo_tbitmap *picture, int32_t direct, int32_t x, int32_t y, int32_t a,
                               int32_t r, int32_t g, int32_t b)
{
    if (!direct) {
        zo_bitmap_drawpixel(picture, x, y, a, r, g, b, ZO_BITMAP_COPY, 255, 255, 255, 255);
        return;
    }
    if (x < 0 || x >= picture->sizex || y < 0 || y >= picture->sizey)
        return;
    auto clamp = [](int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
    uint8_t *p = picture->picture;
    if (picture->bitpixel == 32) {
        p += ((int64_t)y * picture->sizex + x) * 4;
        p[0] = clamp(a), p[1] = clamp(r), p[2] = clamp(g), p[3] = clamp(b);
    } else {
        p += ((int64_t)y * picture->sizex + x) * 3;
        p[0] = clamp(r), p[1] = clamp(g), p[2] = clamp(b);
    }
}
