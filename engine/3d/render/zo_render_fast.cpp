// Debug drawing straight into the 16-bit screen: points, lines, circles, boxes and
// texts, in 2D over the clip window or seen through a camera given with each call.
#include <cmath>

#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_str.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winboxfont.h"

enum { FAST_FONT = 2, FAST_LINEHEIGHT = 12, FAST_CIRCLESTEP = 256 };

// The depth beyond which a 3D point is not drawn: the deepest far distance.
static const float FAST_MAXDEPTH = 8388352.0f;

// Writes one pixel at screen position (x, y) when it lies inside the clip window. The
// colour is stored as the screen's native 16-bit value.
static void putpixel(int32_t x, int32_t y, uint16_t color)
{
    const zo_teng3d *e = ptr_teng3d;
    if (x < e->clipxmin || x > e->clipxmax || y < e->clipymin || y > e->clipymax)
        return;
    uint16_t *screen = zo_screen_getbuffer();
    const int32_t width = zo_screen_getsizex();
    if (!screen || x >= width || y >= zo_screen_getsizey())
        return;
    screen[(int64_t)y * width + x] = color;
}

// A position truncated to a pixel; false for a value no pixel can have (huge, infinite
// or not a number), which a script may pass.
static bool pixelof(float v, int32_t *out)
{
    if (!(v > -1.0e9f && v < 1.0e9f))
        return false;
    *out = (int32_t)v;
    return true;
}

// The line between two screen positions, cut to the clip window.
static void lineabs(float ax, float ay, float bx, float by, uint16_t color)
{
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return;
    const zo_teng3d *e = ptr_teng3d;
    const float ymin = (float)e->clipymin, ymax = (float)e->clipymax;
    const float xmin = (float)e->clipxmin, xmax = (float)e->clipxmax;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (by < ymin || ay > ymax)
        return;
    const float ox = ax, oy = ay, dx = bx - ax, dy = by - ay;
    if (ay < ymin) {
        ax = ox + dx * (ymin - oy) / dy;
        ay = ymin;
    }
    if (by > ymax) {
        bx = ox + dx * (ymax - oy) / dy;
        by = ymax;
    }
    if ((ax < xmin && bx < xmin) || (ax > xmax && bx > xmax))
        return;
    // cut in x, each endpoint moved along the segment as it now stands
    const float cx = ax, cy = ay, ex = bx - ax, ey = by - ay;
    auto cutx = [&](float *px, float *py) {
        const float edge = *px < xmin ? xmin : (*px > xmax ? xmax : *px);
        if (edge != *px) {
            *py = cy + ey * (edge - cx) / ex;
            *px = edge;
        }
    };
    cutx(&ax, &ay);
    cutx(&bx, &by);
    const float lx = bx - ax, ly = by - ay;
    const float longest = std::fabs(lx) > std::fabs(ly) ? std::fabs(lx) : std::fabs(ly);
    const int32_t n = (int32_t)longest + 1;
    const float sx = lx / (float)n, sy = ly / (float)n;
    float x = ax, y = ay;
    for (int32_t i = 0; i < n; i++, x += sx, y += sy)
        putpixel((int32_t)x, (int32_t)y, color);
}

// Camera space of a point: M x (p - camera).
static void tocamera(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x, float y,
                     float z, float *ox, float *oy, float *oz)
{
    zo_eng3d_transform3d(m, ox, oy, oz, x - camx, y - camy, z - camz);
}

// Screen position of a camera-space point at depth z.
static void project(float x, float y, float z, float *sx, float *sy)
{
    const zo_teng3d *e = ptr_teng3d;
    *sx = e->centrex + x / (z * e->projection);
    *sy = e->centrey + y / (z * e->projection);
}

void zo_render_fastpoint2d(float x, float y, int32_t color)
{
    const zo_teng3d *e = ptr_teng3d;
    int32_t px, py;
    if (pixelof(x + (float)e->clipxmin, &px) && pixelof(y + (float)e->clipymin, &py))
        putpixel(px, py, (uint16_t)color);
}

void zo_render_fastpoint3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                           float y, float z, int32_t color)
{
    if (!m)
        return;
    float cx, cy, cz, sx, sy;
    tocamera(camx, camy, camz, m, x, y, z, &cx, &cy, &cz);
    if (!(cz >= 1.0f && cz <= FAST_MAXDEPTH))
        return;
    project(cx, cy, cz, &sx, &sy);
    int32_t px, py;
    if (pixelof(sx, &px) && pixelof(sy, &py))
        putpixel(px, py, (uint16_t)color);
}

void zo_render_fastline2d(float x1, float y1, float x2, float y2, int32_t color)
{
    const zo_teng3d *e = ptr_teng3d;
    const float xmin = (float)e->clipxmin, ymin = (float)e->clipymin;
    lineabs(x1 + xmin, y1 + ymin, x2 + xmin, y2 + ymin, (uint16_t)color);
}

void zo_render_fastline3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x1,
                          float y1, float z1, float x2, float y2, float z2, int32_t color)
{
    if (!m)
        return;
    float ax, ay, az, bx, by, bz;
    tocamera(camx, camy, camz, m, x1, y1, z1, &ax, &ay, &az);
    tocamera(camx, camy, camz, m, x2, y2, z2, &bx, &by, &bz);
    if (az < 1.0f && bz < 1.0f)
        return;
    // an endpoint behind the camera is projected as if at depth 1
    float sax, say, sbx, sby;
    project(ax, ay, az < 1.0f ? 1.0f : az, &sax, &say);
    project(bx, by, bz < 1.0f ? 1.0f : bz, &sbx, &sby);
    lineabs(sax, say, sbx, sby, (uint16_t)color);
}

// The 32-segment circle around a screen position.
static void circleabs(float x, float y, float radius, uint16_t color)
{
    float px = x + radius * zo_eng3d_fcos[0], py = y + radius * zo_eng3d_fsin[0];
    for (int32_t a = FAST_CIRCLESTEP; a <= 8192; a += FAST_CIRCLESTEP) {
        const int32_t k = a & 8191;
        const float qx = x + radius * zo_eng3d_fcos[k], qy = y + radius * zo_eng3d_fsin[k];
        lineabs(px, py, qx, qy, color);
        px = qx;
        py = qy;
    }
}

void zo_render_fastsphere2d(float x, float y, float radius, int32_t color)
{
    const zo_teng3d *e = ptr_teng3d;
    circleabs(x + (float)e->clipxmin, y + (float)e->clipymin, radius, (uint16_t)color);
}

void zo_render_fastsphere3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                            float y, float z, float radius, int32_t color)
{
    if (!m)
        return;
    float cx, cy, cz, sx, sy;
    tocamera(camx, camy, camz, m, x, y, z, &cx, &cy, &cz);
    if (cz < 1.0f || cz > ptr_teng3d->ffar)
        return;
    project(cx, cy, cz, &sx, &sy);
    circleabs(sx, sy, radius / (cz * ptr_teng3d->projection), (uint16_t)color);
}

void zo_render_fastbox2d(float x, float y, float w, float h, int32_t color)
{
    zo_render_fastline2d(x - w, y - h, x + w, y - h, color);
    zo_render_fastline2d(x + w, y - h, x + w, y + h, color);
    zo_render_fastline2d(x + w, y + h, x - w, y + h, color);
    zo_render_fastline2d(x - w, y + h, x - w, y - h, color);
}

void zo_render_fastbox3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                         float y, float z, float hx, float hy, float hz, int32_t color)
{
    // the outlines of the faces z + hz, x + hx, x - hx and z - hz cover the 12 edges
    static const int32_t faces[4] = {0, 4, 5, 1};
    for (int32_t f : faces) {
        const int8_t(*c)[3] = zo_render_boxcorner[f];
        for (int32_t k = 0; k < 4; k++) {
            const int8_t *p = c[k], *q = c[(k + 1) & 3];
            zo_render_fastline3d(camx, camy, camz, m, x + p[0] * hx, y + p[1] * hy, z + p[2] * hz,
                                 x + q[0] * hx, y + q[1] * hy, z + q[2] * hz, color);
        }
    }
}

// Text centred on a screen position in the toolkit's font 2; glyph pixels with alpha
// above 192 are written, tinted by the colour.
static void printabs(int32_t x, int32_t y, const char *text, int32_t color)
{
    if (!text || !ptr_twinboxfont || ptr_twinboxfont->nbfont <= FAST_FONT || !ptr_twinboxfont->font)
        return;
    const zo_twinboxfont &font = ptr_twinboxfont->font[FAST_FONT];
    if (!font.picture || font.sizex <= 0 || font.sizey <= 0)
        return;
    const int32_t perrow = zo_bitmap_getsizex(font.picture) / font.sizex;
    if (perrow <= 0)
        return;
    const int32_t tr = (color >> 8) & 0xf8, tg = (color >> 3) & 0xfc, tb = (color << 3) & 0xf8;
    int32_t pen = x - 4 * zo_str_getsize(text);
    const int32_t top = y - 6;
    for (const char *c = text; *c; c++) {
        int32_t code = (int32_t)(signed char)*c;
        if (code < 32 || code > 127)
            code = '.';
        const int32_t cell = code - ZO_WINBOX_FONTFIRSTCHAR;
        const int32_t cellx = (cell % perrow) * font.sizex, celly = (cell / perrow) * font.sizey;
        for (int32_t dy = 0; dy < font.sizey; dy++)
            for (int32_t dx = 0; dx < font.sizex; dx++) {
                int32_t a, r, g, b;
                zo_bitmap_getpixel(font.picture, cellx + dx, celly + dy, &a, &r, &g, &b);
                if (a <= 192)
                    continue;
                const int32_t value = (((r * tr) >> 8) & 0xf8) << 8 |
                                      (((g * tg) >> 8) & 0xfc) << 3 | ((b * tb) >> 8) >> 3;
                putpixel(pen + dx, top + dy, (uint16_t)value);
            }
        pen += font.advance[code];
    }
}

void zo_render_fastprint2d(float x, float y, const char *text, int32_t color)
{
    const zo_teng3d *e = ptr_teng3d;
    int32_t px, py;
    if (pixelof(x, &px) && pixelof(y, &py))
        printabs(px + e->clipxmin, py + e->clipymin, text, color);
}

void zo_render_fastprint(const char *text, int32_t color)
{
    if (!text)
        return;
    zo_teng3d *e = ptr_teng3d;
    zo_render_fastprint2d(2.0f + 4.0f * (float)zo_str_getsize(text),
                          8.0f + (float)e->nbfastprintline, text, color);
    e->nbfastprintline += FAST_LINEHEIGHT;
}

void zo_render_fastprint3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                           float y, float z, const char *text, int32_t color)
{
    if (!m)
        return;
    float cx, cy, cz, sx, sy;
    tocamera(camx, camy, camz, m, x, y, z, &cx, &cy, &cz);
    if (cz < 1.0f)
        return;
    project(cx, cy, cz, &sx, &sy);
    int32_t px, py;
    if (pixelof(sx, &px) && pixelof(sy, &py))
        printabs(px, py, text, color);
}
