// Whole-picture moves in place: the cyclic shift, the two mirrors and the quarter turns.
// Each works from a private copy through the generic blits and pixel drawing, so every
// depth is handled; an 8-bit picture is re-indexed by the nearest-entry search.
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

static void transform_blit(zo_tbitmap *target, int32_t x, int32_t y, int32_t srcx, int32_t srcy,
                           int32_t w, int32_t h, zo_tbitmap *source)
{
    zo_bitmap_drawbitmapblock(target, x, y, srcx, srcy, w, h, source, ZO_BITMAP_COPY, 255, 255, 255,
                              255);
}

void zo_bitmap_shift(zo_tbitmap *picture, int32_t dx, int32_t dy)
{
    if (!picture || picture->sizex < 1 || picture->sizey < 1)
        return;
    const int32_t W = picture->sizex, H = picture->sizey;
    dx %= W; // the remainder keeps the sign of dx
    dy %= H;
    if (!dx && !dy)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (dx > 0) {
        transform_blit(copy, dx, 0, 0, 0, W - dx, H, picture);
        transform_blit(copy, 0, 0, W - dx, 0, dx, H, picture);
    } else if (dx < 0) {
        transform_blit(copy, 0, 0, -dx, 0, W + dx, H, picture);
        transform_blit(copy, W + dx, 0, 0, 0, -dx, H, picture);
    }
    if (dx)
        transform_blit(picture, 0, 0, 0, 0, W, H, copy);
    if (dy > 0) {
        transform_blit(copy, 0, dy, 0, 0, W, H - dy, picture);
        transform_blit(copy, 0, 0, 0, H - dy, W, dy, picture);
    } else if (dy < 0) {
        transform_blit(copy, 0, 0, 0, -dy, W, H + dy, picture);
        transform_blit(copy, 0, H + dy, 0, 0, W, -dy, picture);
    }
    if (dy)
        transform_blit(picture, 0, 0, 0, 0, W, H, copy);
    zo_bitmap_free(copy);
}

void zo_bitmap_hflip(zo_tbitmap *picture)
{
    if (!picture)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    const int32_t W = picture->sizex, H = picture->sizey;
    for (int32_t i = 0; i < H; i++)
        transform_blit(picture, 0, i, 0, H - 1 - i, W, 1, copy);
    zo_bitmap_free(copy);
}

void zo_bitmap_vflip(zo_tbitmap *picture)
{
    if (!picture)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    const int32_t W = picture->sizex, H = picture->sizey;
    for (int32_t i = 0; i < W; i++)
        transform_blit(picture, i, 0, W - 1 - i, 0, 1, H, copy);
    zo_bitmap_free(copy);
}

// A quarter turn: the raw data keeps its byte count, which fits the turned sizes, and
// each pixel lands through zo_bitmap_drawpixel, write mask included.
static void transform_rotate(zo_tbitmap *picture, bool left)
{
    const int32_t bytes = zo_bitmap_drawbegin(picture);
    if (!bytes)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    const int32_t W = picture->sizex, H = picture->sizey;
    picture->sizex = H;
    picture->sizey = W;
    const uint8_t *p = copy->picture;
    int32_t c[4];
    for (int32_t y = 0; y < H; y++)
        for (int32_t x = 0; x < W; x++, p += bytes) {
            zo_bitmap_readcolor(p, copy->bitpixel, copy->palette, c);
            const int32_t tx = left ? y : H - 1 - y, ty = left ? W - 1 - x : x;
            zo_bitmap_drawpixel(picture, tx, ty, c[0], c[1], c[2], c[3], ZO_BITMAP_COPY, 255, 255,
                                255, 255);
        }
    zo_bitmap_free(copy);
}

void zo_bitmap_rotateleft(zo_tbitmap *picture)
{
    transform_rotate(picture, true);
}

void zo_bitmap_rotateright(zo_tbitmap *picture)
{
    transform_rotate(picture, false);
}
