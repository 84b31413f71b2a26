// Pictures: the picture record with its palette, owner and storage states, pixel and
// palette access, depth conversion with the colour formulas, and the blend modes of
// drawing into pictures.
#pragma once

#include <cstdint>

#include "engine/kernel/zo_sys.h"

// Release callback of a picture's owner, called with the owner object.
typedef void (*zo_tbitmapcallback)(void *parentclass);

enum {
    ZO_BITMAP_NAMESIZE = 512,
    ZO_BITMAP_PALETTESIZE =
        1536,                   // 256 entries of alpha, red, green, blue, then their 16-bit copies
    ZO_BITMAP_PALETTE16 = 1024, // offset of the 16-bit copy of entry 0 (entry n at + 2n)
    ZO_BITMAP_NBCRUNCH = 11,    // storage states 0 (raw) to 10
};

// The picture. Raw pixels (state 0) are sizey rows of sizex pixels without padding:
// 8 bits a palette index; 16 bits an R5 G6 B5 word stored low byte first on every
// host; 24 bits the bytes red, green, blue; 32 bits the bytes alpha, red, green, blue.
struct zo_tbitmap {
    char name[ZO_BITMAP_NAMESIZE];
    void *parentclass;                 // owner (the class layer's wrapper), or null
    zo_tbitmapcallback parentcallback; // told when the picture is freed or merged away
    int32_t sizex;                     // at least 1
    int32_t sizey;                     // at least 1
    int32_t bitpixel;                  // 8, 16, 24 or 32
    int32_t crunch;                    // storage state of picture, 0 to 10
    int32_t size;                      // bytes of picture as stored (raw or packed)
    uint8_t *palette;                  // ZO_BITMAP_PALETTESIZE bytes, for every depth
    uint8_t *picture;                  // the pixel data, raw or packed
};

// The module's global record.
struct zo_tglobalbitmap {
    int32_t globalflag;    // channel write mask of zo_bitmap_drawpixel: bit 0 a, 1 r, 2 g, 3 b
    int32_t dctbuffer[64]; // the DCT coder's 8 x 8 working block, row by row
    int32_t quantization;  // 0 to 64, read by the lossy storage states when packing
};

extern zo_tglobalbitmap *const ptr_tglobalbitmap;

// Blend modes of drawing into pictures; any other number draws as ZO_BITMAP_COPY.
enum {
    ZO_BITMAP_COPY = 0,
    ZO_BITMAP_SCALED = 1,
    ZO_BITMAP_ADD = 2,
    ZO_BITMAP_ADDSCALED = 3,
    ZO_BITMAP_SUB = 4,
    ZO_BITMAP_SUBSCALED = 5,
    ZO_BITMAP_COPYOPAQUE = 6,
    ZO_BITMAP_SCALEDOPAQUE = 7,
    ZO_BITMAP_ALPHA = 8,
    ZO_BITMAP_ALPHASCALED = 9,
};

// Record and life cycle. Every operation accepts a null picture: it then does nothing
// and answers 0 or null. A picture whose sizex x sizey x 4 bytes would not fit an
// int32_t is refused with a console message naming the operation.
void zo_bitmap_install(); // write mask 15
zo_tbitmap *zo_bitmap_create(const char *name, int32_t sizex, int32_t sizey, int32_t bitpixel);
void zo_bitmap_free(zo_tbitmap *picture);
zo_tbitmap *zo_bitmap_copy(zo_tbitmap *picture);
// Moves src into the record dst (which keeps its address). src keeps sharing the
// blocks: release its record alone with zo_mem_deallocdebug, never zo_bitmap_free.
void zo_bitmap_merge(zo_tbitmap *dst, zo_tbitmap *src);

char *zo_bitmap_getname(zo_tbitmap *picture);
void zo_bitmap_setname(zo_tbitmap *picture, const char *name);
int32_t zo_bitmap_getsizex(zo_tbitmap *picture);
int32_t zo_bitmap_getsizey(zo_tbitmap *picture);
int32_t zo_bitmap_getbitpixel(zo_tbitmap *picture);
int32_t zo_bitmap_getcrunch(zo_tbitmap *picture);
int32_t zo_bitmap_getsize(zo_tbitmap *picture);
void *zo_bitmap_getpicture(zo_tbitmap *picture);
void *zo_bitmap_getptrpalette(zo_tbitmap *picture);
void *zo_bitmap_getparentclass(zo_tbitmap *picture);
void zo_bitmap_setparentclass(zo_tbitmap *picture, void *parentclass,
                              zo_tbitmapcallback parentcallback);
int32_t zo_bitmap_getglobalflag();
void zo_bitmap_setglobalflag(int32_t mask);
void zo_bitmap_setquantization(int32_t level); // clamped to 0..64

// Storage states: 0 raw, 1 to 5 packed with the compressor's methods 1 to 5, 6 zotc,
// 7 DCT and 8 VQ blocks each packed with method 5, 9 the 16-bit block coder, 10 the
// block coder followed by LZ. Both answer 0 when the picture is in the asked state
// afterwards, -1 otherwise (a null picture, a state outside 0..10, a coder that this
// build lacks, damaged packed data: the picture is then left as it was).
int32_t zo_bitmap_crunch(zo_tbitmap *picture, int32_t state);
int32_t zo_bitmap_decrunch(zo_tbitmap *picture);

// Pixel access. Raw pixels read and write the stored value (a 24-bit pixel reads
// 0xFFBBGGRR, a 32-bit one 0xBBGGRRAA); positions outside the picture are ignored.
// getpixel clamps the position and reads the colour (a 16-bit pixel as r5 << 3,
// g6 << 2, b5 << 3 and alpha 255). Each unpacks the picture first.
int32_t zo_bitmap_getrawpixel(zo_tbitmap *picture, int32_t x, int32_t y);
void zo_bitmap_setrawpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t value);
void zo_bitmap_getpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t *alpha, int32_t *red,
                        int32_t *green, int32_t *blue);

// Resizing keeps depth and palette: setsize changes the canvas (top-left area kept,
// the rest zero), changesize resamples by the nearest pixel.
void zo_bitmap_setsize(zo_tbitmap *picture, int32_t sizex, int32_t sizey);
void zo_bitmap_changesize(zo_tbitmap *picture, int32_t sizex, int32_t sizey);

// Palette entries 0..255 (other indices are ignored). Every write rewrites the
// matching 16-bit copies. The change forms first move the pixels of an 8-bit picture
// to the nearest entries of the palette as it will be.
void zo_bitmap_getpalette(zo_tbitmap *picture, int32_t index, int32_t *alpha, int32_t *red,
                          int32_t *green, int32_t *blue);
void zo_bitmap_setpalette(zo_tbitmap *picture, int32_t index, int32_t alpha, int32_t red,
                          int32_t green, int32_t blue);
void zo_bitmap_setallpalette(zo_tbitmap *picture, const void *entries); // 1024 bytes
void zo_bitmap_updatepalette(zo_tbitmap *picture);
void zo_bitmap_changepalette(zo_tbitmap *picture, int32_t index, int32_t alpha, int32_t red,
                             int32_t green, int32_t blue);
void zo_bitmap_changeallpalette(zo_tbitmap *picture, const void *entries);

// 1 when the picture holds alpha that is neither all 0 nor all 255 (8 bits: the
// palette's 256 alphas; 32 bits: the pixels). The fast form answers 1 for any 32-bit
// picture without looking.
int32_t zo_bitmap_isalphapresent(zo_tbitmap *picture);
int32_t zo_bitmap_isalphapresentfast(zo_tbitmap *picture);

// Depth conversion to 8, 16, 24 or 32 bits per pixel (8 bits builds a new palette);
// the same depth, another depth or a null picture does nothing.
void zo_bitmap_convert(zo_tbitmap *picture, int32_t bitpixel);
void zo_bitmap_convert8(zo_tbitmap *picture);
void zo_bitmap_convert16(zo_tbitmap *picture);
void zo_bitmap_convert24(zo_tbitmap *picture);
void zo_bitmap_convert32(zo_tbitmap *picture);
// The 16-bit texture forms A4 R4 G4 B4 (argb16) and A1 R5 G5 B5 (argb15), stored like
// 16-bit pixels; back from them the picture becomes 32 bits.
void zo_bitmap_converttoargb16(zo_tbitmap *picture);
void zo_bitmap_convertfromargb16(zo_tbitmap *picture);
void zo_bitmap_converttoargb15(zo_tbitmap *picture);
void zo_bitmap_convertfromargb15(zo_tbitmap *picture);

// Colour formulas on single values (channels 0..255). A "cpu" word is the plain word
// with its two bytes exchanged, on every host.
int32_t zo_bitmap_pixelconvert24to8(int32_t r, int32_t g, int32_t b); // 3-3-2
void zo_bitmap_pixelconvert8to24(int32_t v, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert24to16(int32_t r, int32_t g, int32_t b); // 5-6-5
void zo_bitmap_pixelconvert16to24(int32_t v, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert24to15(int32_t r, int32_t g, int32_t b); // 1-5-5-5, alpha bit set
void zo_bitmap_pixelconvert15to24(int32_t v, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert16to15(int32_t v);
int32_t zo_bitmap_pixelconvert15to16(int32_t v);
int32_t zo_bitmap_pixelconvert32to16(int32_t a, int32_t r, int32_t g, int32_t b); // 4-4-4-4
void zo_bitmap_pixelconvert16to32(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert32to15(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_bitmap_pixelconvert15to32(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b);
void zo_bitmap_pixelconvertrgbtoyuv(int32_t r, int32_t g, int32_t b, int32_t *y, int32_t *u,
                                    int32_t *v);
void zo_bitmap_pixelconvertyuvtorgb(int32_t y, int32_t u, int32_t v, int32_t *r, int32_t *g,
                                    int32_t *b);
int32_t zo_bitmap_pixelconvertyuv24to8(int32_t y, int32_t u, int32_t v);
void zo_bitmap_pixelconvertyuv8to24(int32_t w, int32_t *y, int32_t *u, int32_t *v);
int32_t zo_bitmap_pixelconvertyuv24to16(int32_t y, int32_t u, int32_t v);
void zo_bitmap_pixelconvertyuv16to24(int32_t w, int32_t *y, int32_t *u, int32_t *v);
int32_t zo_bitmap_pixelconvert24to16cpu(int32_t r, int32_t g, int32_t b);
void zo_bitmap_pixelconvert16to24cpu(int32_t v, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert24to15cpu(int32_t r, int32_t g, int32_t b);
void zo_bitmap_pixelconvert15to24cpu(int32_t v, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert32to16cpu(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_bitmap_pixelconvert16to32cpu(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvert32to15cpu(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_bitmap_pixelconvert15to32cpu(int32_t v, int32_t *a, int32_t *r, int32_t *g, int32_t *b);
int32_t zo_bitmap_pixelconvertyuv24to16cpu(int32_t y, int32_t u, int32_t v);
void zo_bitmap_pixelconvertyuv16to24cpu(int32_t w, int32_t *y, int32_t *u, int32_t *v);

// Blends the colour (a, r, g, b), each clamped to 0..255, into pixel (x, y) by the
// mode and the four channel factors (256ths); honours the channel write mask.
void zo_bitmap_drawpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t a, int32_t r, int32_t g,
                         int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);

// Shared by the picture module's files.
// Bytes of raw pixel data of a sizex x sizey picture of that depth, or -1 when the
// sizes are below 1 or sizex x sizey x 4 does not fit an int32_t.
int32_t zo_bitmap_getrawsize(int32_t sizex, int32_t sizey, int32_t bitpixel);
// The colour of the raw pixel at p as alpha, red, green, blue: 8 bits its palette
// entry, 16 bits r5 << 3, g6 << 2, b5 << 3 with alpha 255, 24 bits alpha 255. The
// depth must be 8, 16, 24 or 32.
inline void zo_bitmap_readcolor(const uint8_t *p, int32_t bitpixel, const uint8_t *palette,
                                int32_t c[4])
{
    switch (bitpixel) {
    case 8: {
        const uint8_t *e = palette + 4 * p[0];
        c[0] = e[0], c[1] = e[1], c[2] = e[2], c[3] = e[3];
        break;
    }
    case 16: {
        int32_t w = (int32_t)zo_sys_getle16(p);
        c[0] = 255, c[1] = (w >> 11) << 3, c[2] = ((w >> 5) & 63) << 2, c[3] = (w & 31) << 3;
        break;
    }
    case 24:
        c[0] = 255, c[1] = p[0], c[2] = p[1], c[3] = p[2];
        break;
    default:
        c[0] = p[0], c[1] = p[1], c[2] = p[2], c[3] = p[3];
        break;
    }
}
// The entry nearest to the colour over the four channels, lowest index of a tie.
int32_t zo_bitmap_getnearestcolor(const uint8_t *palette, int32_t a, int32_t r, int32_t g,
                                  int32_t b);
// Stores the colour c (alpha, red, green, blue; the low 8 bits of each) into the raw
// pixel at p of BYTES bytes: 1 the nearest palette entry, 2 R5 G6 B5 (alpha lost), 3
// red, green, blue, 4 all four.
template <int32_t BYTES>
inline void zo_bitmap_storecolor(uint8_t *p, const uint8_t *palette, const int32_t c[4])
{
    if constexpr (BYTES == 1) {
        p[0] = (uint8_t)zo_bitmap_getnearestcolor(palette, c[0] & 0xFF, c[1] & 0xFF, c[2] & 0xFF,
                                                  c[3] & 0xFF);
    } else if constexpr (BYTES == 2) {
        zo_sys_putle16(p, (uint32_t)((c[1] & 0xF8) << 8 | (c[2] & 0xFC) << 3 | (c[3] & 0xFF) >> 3));
    } else if constexpr (BYTES == 3) {
        p[0] = (uint8_t)c[1], p[1] = (uint8_t)c[2], p[2] = (uint8_t)c[3];
    } else {
        p[0] = (uint8_t)c[0], p[1] = (uint8_t)c[1], p[2] = (uint8_t)c[2], p[3] = (uint8_t)c[3];
    }
}
// The same for a depth known at run time; depths other than 8, 16, 24 and 32 are left
// alone.
void zo_bitmap_writecolor(uint8_t *p, int32_t bitpixel, const uint8_t *palette, const int32_t c[4]);
// Rewrites the 16-bit copy of palette entry n (0..255).
void zo_bitmap_setpalette16(uint8_t *palette, int32_t n);
// A channel factor as drawing uses it: below 0 gives 0, 193..255 gain 1, above 255 256.
int32_t zo_bitmap_normalizefactor(int32_t factor);
// Blend factor of the alpha modes: (a x fa) >> 8, plus 1 above 192, for an fa that is
// already normalised.
int32_t zo_bitmap_getblendfactor(int32_t a, int32_t fa);
// Blends one colour c[4] (alpha, red, green, blue) over the target's d[4] by the single
// pixel's rules, with normalised factors f[4], into out[4]; answers 0, or -1 when the
// mode skips the pixel.
int32_t zo_bitmap_blendpixel(const int32_t d[4], const int32_t c[4], int32_t mode,
                             const int32_t f[4], int32_t out[4]);

// Script registration of the module (132 names).
void zo_bitmap_ginstall(struct zo_tvub *script);

#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_bitmapfile.h"
