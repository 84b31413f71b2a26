// Drawing into pictures: lines and boxes, blits of one picture into another, text with
// the window toolkit's fonts, the smoothing and normal-map filters, and the whole-picture
// shift, mirrors and quarter turns.
#pragma once

#include <cstdint>

struct zo_tbitmap;

// Every operation first brings the picture it draws into to the raw storage state and
// leaves it raw. The blend mode (0 to 9) and the four channel factors (256ths) act as
// in zo_bitmap_drawpixel, but lines, boxes, blits and text write every channel, ignore
// the channel write mask and store the low 8 bits of each channel without clamping.
// A mode above 9, or a negative one, draws nothing.

// Lines and boxes. The line runs through n + 1 points for n its longer side, so its
// last pixel is never drawn. The box covers columns x to x + w - 1 (a negative size
// draws to the left and upward).
void zo_bitmap_drawline(zo_tbitmap *picture, float x1, float y1, float x2, float y2, int32_t a,
                        int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr,
                        int32_t fg, int32_t fb);
void zo_bitmap_drawbox(zo_tbitmap *picture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a,
                       int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr,
                       int32_t fg, int32_t fb);

// Blits. Source and target may have any depth each; target pixel (d, e) of a block blit
// always shows source pixel (srcx + d - x, srcy + e - y), clipped to both pictures. The
// zoomed blit samples the nearest source pixel in 20.12 fixed point and skips a target
// pixel whose sample falls outside the source. The brush line stamps the whole brush,
// centred, about a quarter of its smaller size apart along the line.
void zo_bitmap_drawbitmap(zo_tbitmap *target, int32_t x, int32_t y, zo_tbitmap *source,
                          int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);
void zo_bitmap_drawbitmapblock(zo_tbitmap *target, int32_t x, int32_t y, int32_t srcx, int32_t srcy,
                               int32_t w, int32_t h, zo_tbitmap *source, int32_t mode, int32_t fa,
                               int32_t fr, int32_t fg, int32_t fb);
void zo_bitmap_drawbitmapzoom(zo_tbitmap *target, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t srcx, int32_t srcy, int32_t srcw, int32_t srch,
                              zo_tbitmap *source, int32_t mode, int32_t fa, int32_t fr, int32_t fg,
                              int32_t fb);
void zo_bitmap_drawbitmapline(zo_tbitmap *target, float x1, float y1, float x2, float y2,
                              zo_tbitmap *brush, int32_t mode, int32_t fa, int32_t fr, int32_t fg,
                              int32_t fb);

// Prints one line of text with the toolkit's font number font, its first cell's
// top-left corner at (x, y). Codes outside 32..127 print as '.'; no code is a control.
void zo_bitmap_drawtext(zo_tbitmap *picture, int32_t x, int32_t y, const char *text, int32_t font,
                        int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);

// Filters: every pixel from its neighbourhood in the picture as it was before, edge
// pixels repeated outward, written through zo_bitmap_drawpixel (so the channel write
// mask applies). normaltoheightmap answers 0, or -1 when the picture could not be
// unpacked or brought back to its depth.
void zo_bitmap_smooth(zo_tbitmap *picture);
void zo_bitmap_smoothmore(zo_tbitmap *picture);
void zo_bitmap_heighttonormalmap(zo_tbitmap *picture);
int32_t zo_bitmap_normaltoheightmap(zo_tbitmap *picture);

// Whole-picture moves. shift moves the content dx right and dy down cyclically;
// hflip reverses the order of the rows, vflip the order of the columns; the turns
// exchange sizex and sizey (rotateright turns clockwise with y growing downward).
// An 8-bit picture is re-indexed to the lowest entry of each colour.
void zo_bitmap_shift(zo_tbitmap *picture, int32_t dx, int32_t dy);
void zo_bitmap_hflip(zo_tbitmap *picture);
void zo_bitmap_vflip(zo_tbitmap *picture);
void zo_bitmap_rotateleft(zo_tbitmap *picture);
void zo_bitmap_rotateright(zo_tbitmap *picture);

// Shared by the drawing files.
// Clips the line to a sizex x sizey picture in single precision, with the end points
// swapped so that y1 <= y2; answers 0 with the clipped points, or -1 when nothing of
// the line is left to draw (or a coordinate is not a finite number).
int32_t zo_bitmap_clipline(float *x1, float *y1, float *x2, float *y2, int32_t sizex,
                           int32_t sizey);
// Brings the picture raw; answers its bytes per pixel (1 to 4), or 0 when it cannot be
// drawn into (null, an unknown depth, data that does not unpack or is too short).
int32_t zo_bitmap_drawbegin(zo_tbitmap *picture);
