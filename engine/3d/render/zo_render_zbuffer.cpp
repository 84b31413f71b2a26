// The software back end's resources: the z-buffer and its span runs, the materials'
// converted textures and the copy of the screen into pixels or a dynamic material.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_render_lanes.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

static const char zbuffer_source[] = "zo_render_zbuffer";

// 3D engine flag: cut each material's own picture to 1 x 1 once its copy is made.
enum : uint32_t { ZBUFFER_CUTSOURCE = 0x10 };

void zo_render_zbufferinstall()
{
    zo_render_zbufferuninstall();
    if (ptr_teng3d->flags & ZO_ENG3D_HARDWARE)
        return;
    zo_trendersoft *s = ptr_trendersoft;
    s->screen = zo_screen_getbuffer();
    s->sizex = zo_screen_getsizex();
    s->sizey = zo_screen_getsizey();
    if (!s->screen || s->sizex <= 0 || s->sizey <= 0)
        return;
    // room for any span of a screen row, whatever clip window comes later
    s->nbscanrun = s->sizex;
    s->zbufscan = (int32_t *)zo_mem_allocdebug(s->nbscanrun * 2 * (int32_t)sizeof(int32_t),
                                               zbuffer_source, __LINE__);
    const int32_t bytes = s->sizex * s->sizey * (int32_t)sizeof(uint32_t);
    s->zbuffer = (uint32_t *)zo_mem_allocdebug(bytes, zbuffer_source, __LINE__);
    zo_dsp_fill(s->zbuffer, 0xff, bytes);
}

void zo_render_zbufferuninstall()
{
    zo_trendersoft *s = ptr_trendersoft;
    if (s->zbufscan)
        zo_mem_deallocdebug(s->zbufscan, zbuffer_source, __LINE__);
    if (s->zbuffer)
        zo_mem_deallocdebug(s->zbuffer, zbuffer_source, __LINE__);
    s->zbufscan = nullptr;
    s->zbuffer = nullptr;
    s->nbscanrun = 0;
    s->screen = nullptr;
}

void zo_render_zbufferreset()
{
    zo_trendersoft *s = ptr_trendersoft;
    if (s->zbuffer)
        zo_dsp_fill(s->zbuffer, 0xff, s->sizex * s->sizey * (int32_t)sizeof(uint32_t));
}

// Depth of a value known to lie in 0 .. 2^32: the saturating conversion's own result.
static inline uint32_t inrangedepth(float d)
{
    return (uint32_t)(int64_t)d;
}

// The runs of pixels x .. last of a z-buffer row whose depths, from d by step, pass;
// alternating between skipping hidden pixels and taking visible ones, so a run's bounds
// are stored once, when it opens and when it closes.
template <bool Write, uint32_t (*Depth)(float)>
static int32_t spanruns(uint32_t *row, int32_t *runs, int32_t x, int32_t last, float d, float step)
{
    int32_t nbrun = 0;
    while (x <= last) {
        uint32_t depth = 0;
        for (; x <= last; x++, d += step) {
            depth = Depth(d);
            if (depth <= row[x])
                break;
        }
        if (x > last)
            break;
        runs[2 * nbrun] = x;
        do {
            if (Write)
                row[x] = depth;
            x++;
            d += step;
            if (x > last)
                break;
            depth = Depth(d);
        } while (depth <= row[x]);
        runs[2 * nbrun + 1] = x - 1;
        nbrun++;
    }
    return nbrun;
}

enum { SPAN_CHUNK = 256, SPAN_GROUP = 8, SPAN_SHORT = 32 };

// Sets the n low bits of b at mark at of pass.
static inline void setmarks(uint64_t *pass, int32_t at, uint64_t b)
{
    const int32_t w = at >> 6, s = at & 63;
    pass[w] |= b << s;
    if (s != 0)
        pass[w + 1] |= b >> (64 - s);
}

// The index of the lowest set bit of a word that has one.
static inline int32_t lowestbit(uint64_t v)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(v);
#else
    int32_t i = 0;
    while (!(v & 1)) {
        v >>= 1;
        i++;
    }
    return i;
#endif
}

// Tests pixels x .. x + n - 1 of the row from depth d, setting bit j of pass (cleared by
// the caller) for each pixel j that passes; answers the depth of the pixel after them.
template <bool Write, bool Lanes>
static float spantest(uint32_t *row, int32_t x, int32_t n, float d, float step, uint64_t *pass)
{
    int32_t i = 0;
    while (i < n) {
        float delta = 0.0f;
        const int32_t k =
            n - i >= 2 * SPAN_GROUP ? zo_render_depthprogression(d, step, n - i, &delta) : 0;
        if (k < 2 * SPAN_GROUP) {
            const int32_t m = n - i < 2 * SPAN_GROUP ? n - i : 2 * SPAN_GROUP;
            uint64_t b = 0;
            for (int32_t j = 0; j < m; j++, d += step) {
                const uint32_t depth = zo_sys_ftou(d), z = row[x + i + j];
                b |= (uint64_t)(depth <= z) << j;
                if (Write && depth <= z)
                    row[x + i + j] = depth;
            }
            setmarks(pass, i, b);
            i += m;
            continue;
        }
        // the depths in closed form, a group at a time with no dependence between pixels;
        // each lies in 0 .. 2^31
        uint32_t *zrow = row + x + i;
        int32_t j = 0;
#if ZO_RENDER_LANES
        if (Lanes) {
            using namespace zo_render_lanes;
            // the lane numbers count up in floats, exactly (they stay far below 2^24)
            const vf from = splatf(d), by = splatf(delta), group = splatf((float)SPAN_GROUP);
            vf at = __builtin_convertvector(ramp(), vf);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // groups that start on a byte of the marks own that byte (of the words, low
            // byte first)
            const bool bytes = (i & 7) == 0;
#else
            const bool bytes = false;
#endif
            unsigned char *marks = reinterpret_cast<unsigned char *>(pass) + (i >> 3);
            for (; j + SPAN_GROUP <= k; j += SPAN_GROUP) {
                const vi depth = __builtin_convertvector(from + at * by, vi);
                at += group;
                const vu z = loadu(zrow + j);
                const vi passed = (vu)depth <= z;
                if (Write)
                    storeu(zrow + j, (vu)depth < z ? (vu)depth : z); // the passing depth or z
                if (bytes)
                    marks[j >> 3] = (unsigned char)bits(passed);
                else
                    setmarks(pass, i + j, bits(passed));
            }
        }
#endif
        for (; j + SPAN_GROUP <= k; j += SPAN_GROUP) {
            // local lanes: the row is read and written as whole groups
            uint32_t z[SPAN_GROUP], out[SPAN_GROUP];
            std::memcpy(z, zrow + j, sizeof z);
            uint64_t b = 0;
            for (int32_t g = 0; g < SPAN_GROUP; g++) {
                const uint32_t depth = (uint32_t)(int32_t)(d + (float)(j + g) * delta);
                b |= (uint64_t)(depth <= z[g]) << g;
                out[g] = depth <= z[g] ? depth : z[g];
            }
            setmarks(pass, i + j, b);
            if (Write)
                std::memcpy(zrow + j, out, sizeof out);
        }
        uint64_t b = 0;
        const int32_t tail = j;
        for (; j < k; j++) {
            const uint32_t depth = (uint32_t)(int32_t)(d + (float)j * delta), z = zrow[j];
            b |= (uint64_t)(depth <= z) << (j - tail);
            if (Write)
                zrow[j] = depth <= z ? depth : z;
        }
        setmarks(pass, i + tail, b);
        d = d + (float)k * delta;
        i += k;
    }
    return d;
}

// The runs of a long row: its pixels are tested a chunk at a time, then the runs are read
// off the marks a word at a time.
template <bool Write, bool Lanes>
static int32_t longspanruns(uint32_t *row, int32_t *runs, int32_t x, int32_t last, float d,
                            float step)
{
    // one word more than a chunk's marks, for the bits a group sets past the last word
    uint64_t pass[SPAN_CHUNK / 64 + 1];
    int32_t nbrun = 0;
    bool open = false;
    for (int32_t base = x; base <= last; base += SPAN_CHUNK) {
        const int32_t n = last - base + 1 < SPAN_CHUNK ? last - base + 1 : SPAN_CHUNK;
        std::memset(pass, 0, sizeof pass);
        d = spantest<Write, Lanes>(row, base, n, d, step, pass);
        int32_t j = 0;
        while (j < n) {
            // the next pixel whose mark differs from the run state (marks past n are clear)
            const int32_t w = j >> 6;
            const uint64_t word = (open ? ~pass[w] : pass[w]) >> (j & 63);
            if (word == 0) {
                j = (w + 1) << 6;
                continue;
            }
            j += lowestbit(word);
            if (j >= n)
                break;
            if (open)
                runs[2 * nbrun++ + 1] = base + j - 1;
            else
                runs[2 * nbrun] = base + j;
            open = !open;
        }
    }
    if (open)
        runs[2 * nbrun++ + 1] = last;
    return nbrun;
}

#if ZO_RENDER_WIDE
template <bool Write>
ZO_RENDER_WIDEFN static int32_t widespanruns(uint32_t *row, int32_t *runs, int32_t x, int32_t last,
                                             float d, float step)
{
    return longspanruns<Write, true>(row, runs, x, last, d, step);
}
#endif

template <bool Write>
static int32_t spanrunsbypath(uint32_t *row, int32_t *runs, int32_t x, int32_t last, float d,
                              float step)
{
    switch (zo_render_spanpath()) {
#if ZO_RENDER_WIDE
    case ZO_RENDER_SPANWIDE16:
    case ZO_RENDER_SPANWIDE:
        return widespanruns<Write>(row, runs, x, last, d, step);
#endif
    case ZO_RENDER_SPANLANES:
        return longspanruns<Write, true>(row, runs, x, last, d, step);
    default:
        return longspanruns<Write, false>(row, runs, x, last, d, step);
    }
}

template <bool Write>
static int32_t zbufferspan(int32_t x0, int32_t x1, int32_t y, float w0, float w1)
{
    const zo_trendersoft *s = ptr_trendersoft;
    if (!s->zbuffer || y < 0 || y >= s->sizey || x1 < x0)
        return 0;
    const float d0 = 512.0f / w0;
    const float step = (512.0f / w1 - d0) / (float)(x1 - x0 + 1);
    float d = d0;
    int32_t x = x0;
    // pixels off the row pass nothing; the depth still advances across them
    for (; x < 0 && x <= x1; x++)
        d += step;
    const int32_t last = x1 >= s->sizex ? s->sizex - 1 : x1;
    uint32_t *row = s->zbuffer + (size_t)y * s->sizex;
    // The sum moves one way from d by at most |step| per pixel, and over fewer than 2^16
    // additions its rounding drifts by less than 1/256 of the largest magnitude reached:
    // when that whole range lies in 0 .. 2^32 no depth needs saturating.
    const int32_t n = last - x + 1;
    if (n >= SPAN_SHORT)
        return spanrunsbypath<Write>(row, s->zbufscan, x, last, d, step);
    const float reach = (step < 0.0f ? -step : step) * (float)n;
    const float margin = ((d < 0.0f ? -d : d) + reach) * (1.0f / 256.0f);
    if (n < 65536 && d - reach - margin >= 0.0f && d + reach + margin < 4294967296.0f)
        return spanruns<Write, inrangedepth>(row, s->zbufscan, x, last, d, step);
    return spanruns<Write, zo_sys_ftou>(row, s->zbufscan, x, last, d, step);
}

int32_t zo_render_zbufferruns(int32_t y, int32_t x, int32_t last, float d, float step, bool write)
{
    const zo_trendersoft *s = ptr_trendersoft;
    if (!s->zbuffer || y < 0 || y >= s->sizey || x < 0 || last >= s->sizex || last < x)
        return 0;
    uint32_t *row = s->zbuffer + (size_t)y * s->sizex;
    if (last - x + 1 >= SPAN_SHORT)
        return write ? spanrunsbypath<true>(row, s->zbufscan, x, last, d, step)
                     : spanrunsbypath<false>(row, s->zbufscan, x, last, d, step);
    return write ? spanruns<true, zo_sys_ftou>(row, s->zbufscan, x, last, d, step)
                 : spanruns<false, zo_sys_ftou>(row, s->zbufscan, x, last, d, step);
}

int32_t zo_render_zbufferspan(int32_t x0, int32_t x1, int32_t y, float w0, float w1)
{
    return zbufferspan<true>(x0, x1, y, w0, w1);
}

int32_t zo_render_zbufferspanreadonly(int32_t x0, int32_t x1, int32_t y, float w0, float w1)
{
    return zbufferspan<false>(x0, x1, y, w0, w1);
}

// ---------------------------------------------------------------------------------
// Materials

void zo_render_loadmaterial(int32_t count, zo_tmaterial3d *materials)
{
    const uint32_t flags = ptr_teng3d->flags;
    ptr_trendersoft->eng3dflag = flags;
    if (count <= 0 || !materials)
        return;
    if (flags & ZO_ENG3D_WIREFRAME) {
        for (int32_t i = 0; i < count; i++)
            materials[i].handle3d = nullptr;
        return;
    }
    const bool sixteen = (flags & ZO_ENG3D_HIGHQUALITY) || zo_material3d_isdynamic(&materials[0]) ||
                         !zo_material3d_getcompression(&materials[0]);
    for (int32_t i = 0; i < count; i++) {
        zo_tmaterial3d *m = &materials[i];
        int32_t alpha = 0, side = 0;
        zo_material3d_getcachedtextureinfo(m, &alpha, &side);
        const int32_t kind =
            !sixteen ? ZO_RENDER_KIND8 : (alpha ? ZO_RENDER_KIND12 : ZO_RENDER_KIND16);
        zo_tbitmap *picture = zo_material3d_getcachedtexture(m, kind, side);
        if (picture) {
            const int32_t size = kind == ZO_RENDER_KIND8 ? 256 : 512;
            zo_bitmap_changesize(picture, size, size);
        }
        zo_trendertexture *t = (zo_trendertexture *)zo_mem_clearallocdebug(
            (int32_t)sizeof(zo_trendertexture), zbuffer_source, __LINE__);
        t->kind = kind;
        t->picture = picture;
        m->handle3d = t;
        if ((flags & ZBUFFER_CUTSOURCE) && m->bitmap)
            zo_bitmap_setsize(m->bitmap, 1, 1);
    }
}

void zo_render_unloadmaterial(int32_t count, zo_tmaterial3d *materials)
{
    if ((ptr_trendersoft->eng3dflag & ZO_ENG3D_WIREFRAME) || !materials)
        return;
    for (int32_t i = 0; i < count; i++) {
        zo_trendertexture *t = (zo_trendertexture *)materials[i].handle3d;
        if (!t)
            continue;
        if (t->picture)
            zo_bitmap_free(t->picture);
        zo_mem_deallocdebug(t, zbuffer_source, __LINE__);
        materials[i].handle3d = nullptr;
    }
}

// The software back end keeps the converted picture; new pixels are not taken.
void zo_render_updatematerial(zo_tmaterial3d *, void *, int32_t, int32_t) {}

void zo_render_screentomaterial(zo_tmaterial3d *material)
{
    if (!material || !zo_material3d_isdynamic(material) ||
        !(ptr_teng3d->flags & ZO_ENG3D_HIGHQUALITY))
        return;
    const zo_trendertexture *t = (const zo_trendertexture *)material->handle3d;
    if (!t || t->kind != ZO_RENDER_KIND16 || !t->picture || !t->picture->picture ||
        t->picture->bitpixel != 16 || t->picture->crunch != 0)
        return;
    zo_render_screencapture((uint16_t *)t->picture->picture, t->picture->sizex, t->picture->sizey);
}

void zo_render_screencapture(uint16_t *pixels, int32_t sizex, int32_t sizey)
{
    const uint16_t *screen = zo_screen_getbuffer();
    const int32_t width = zo_screen_getsizex(), height = zo_screen_getsizey();
    if (!pixels || !screen || sizex <= 0 || sizey <= 0 || width <= 0 || height <= 0)
        return;
    if (pixels == screen && sizex == width && sizey == height)
        return;
    const int64_t sx = ((int64_t)width << 16) / sizex, sy = ((int64_t)height << 16) / sizey;
    for (int32_t j = 0; j < sizey; j++) {
        const int64_t row = height - 1 - ((j * sy) >> 16);
        const uint16_t *from = screen + row * width;
        uint16_t *to = pixels + (size_t)j * sizex;
        for (int32_t i = 0; i < sizex; i++)
            to[i] = from[(i * sx) >> 16];
    }
}
