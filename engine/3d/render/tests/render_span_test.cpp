// The span fillers against a plain per-pixel model of the row walk: random triangles of
// every mode and texture kind over a noisy screen and z-buffer must leave both buffers
// exactly as the model does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_render_lanes.h"
#include "engine/3d/render/zo_render_spanblend.h"
#include "engine/3d/render/zo_render_spanrow.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

namespace
{

enum Family { FLAT, GOUR, MAP, GOURMAP };
enum Blend { PLAIN, TRANS, ADD, SUB, MUL, BINARY, ALPHA };

// A filler's mode with the family and blend its model draws (for kinds 0 and 4; kind 3
// draws binary as plain, alpha as trans).
struct Filler {
    int32_t mode;
    Family family;
    Blend blend;
};

int32_t asr(int32_t v, int32_t s)
{
    return (int32_t)((int64_t)v >> s);
}

int32_t clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct Texture {
    int32_t kind = 0;
    const uint8_t *pixels = nullptr, *palette = nullptr;

    int32_t texel(int32_t u, int32_t v, int32_t *rgb) const
    {
        if (kind == ZO_RENDER_KIND8) {
            const uint8_t *e = palette + 4 * pixels[((asr(v, 16) & 255) << 8) + (asr(u, 16) & 255)];
            rgb[0] = e[1];
            rgb[1] = e[2];
            rgb[2] = e[3];
            return e[0];
        }
        const size_t i = ((size_t)(asr(v, 15) & 511) << 9) + (asr(u, 15) & 511);
        const int32_t t = pixels[2 * i] | pixels[2 * i + 1] << 8;
        if (kind == ZO_RENDER_KIND12) {
            rgb[0] = (t >> 8 & 15) << 4;
            rgb[1] = (t >> 4 & 15) << 4;
            rgb[2] = (t & 15) << 4;
            return (t >> 12 & 15) << 4;
        }
        rgb[0] = (t >> 11 & 31) << 3;
        rgb[1] = (t >> 5 & 63) << 2;
        rgb[2] = (t & 31) << 3;
        return 0;
    }
};

struct Model {
    uint16_t *screen;
    uint32_t *zbuffer;
    int32_t sizex, sizey;
};

// The depth test of pixels x0..x1 of row y: which pass, stored when write is set.
std::vector<bool> modelspan(const Model &m, int32_t x0, int32_t x1, int32_t y, float w0, float w1,
                            bool write)
{
    std::vector<bool> pass((size_t)(x1 - x0 + 1), false);
    const float step = (512.0f / w1 - 512.0f / w0) / (float)(x1 - x0 + 1);
    float d = 512.0f / w0;
    for (int32_t x = x0; x <= x1; x++, d += step) {
        if (x < 0 || x >= m.sizex)
            continue;
        uint32_t &z = m.zbuffer[(size_t)y * m.sizex + x];
        const uint32_t depth = zo_sys_ftou(d);
        if (depth <= z) {
            pass[(size_t)(x - x0)] = true;
            if (write)
                z = depth;
        }
    }
    return pass;
}

// One filler, pixel by pixel as the row walk defines it, reading the edge table the
// back end left for the last triangle.
void modelfill(const Model &m, Family f, Blend b, const Texture &tex)
{
    const zo_trenderpolygon *p = ptr_trenderpolygon;
    const zo_trenderspanrow *table = (const zo_trenderspanrow *)ptr_teng3d->spanbuffer;
    const bool textured = f == MAP || f == GOURMAP, gouraud = f == GOUR || f == GOURMAP;
    const bool intensity =
        f == GOURMAP && tex.kind != ZO_RENDER_KIND8 && (b == PLAIN || b == BINARY);
    const int32_t flat[3] = {zo_sys_ftoi(p->first[3]), zo_sys_ftoi(p->first[4]),
                             zo_sys_ftoi(p->first[5])};
    const int32_t(*bayer)[4] =
        tex.kind == ZO_RENDER_KIND8 ? zo_render_bilinearmatrix8 : zo_render_bilinearmatrix32;
    int32_t last = p->endrow < m.sizey ? p->endrow : m.sizey;
    if (last > ptr_trendersoft->nbedgerow)
        last = ptr_trendersoft->nbedgerow;
    for (int32_t y = p->firstrow < 0 ? 0 : p->firstrow; y < last; y++) {
        const zo_trenderspanrow *row = table + y;
        int32_t l = 0, r = 1;
        if (zo_sys_ftoi(row->x[0]) > zo_sys_ftoi(row->x[1]))
            l = 1, r = 0;
        const int32_t xl = zo_sys_ftoi(row->x[l]), xr = zo_sys_ftoi(row->x[r]);
        const float wl = row->w[l], wr = row->w[r], ul = row->u[l], vl = row->v[l];
        if (xr - 1 < xl)
            continue;
        const int32_t count = xr - xl + 1;
        const std::vector<bool> pass = modelspan(m, xl, xr - 1, y, wl, wr, b == PLAIN);
        int32_t k0[3] = {}, kstep[3] = {};
        for (int32_t c = 0; gouraud && c < 3; c++) {
            const float fl = row->color[c][l] / wl, fr = row->color[c][r] / wr;
            k0[c] = zo_sys_ftoi(fl);
            kstep[c] = f == GOUR ? zo_sys_ftoi((fr - fl) / (float)count)
                                 : asr((int32_t)(((int64_t)zo_sys_ftoi(fr - fl) * 16) / count), 4);
        }
        const float gu = (row->u[r] - ul) / (float)count, gv = (row->v[r] - vl) / (float)count,
                    gw = (wr - wl) / (float)count;
        const float zl = 512.0f / wl, zstep = (512.0f / wr - zl) / (float)(xr - xl);
        for (int32_t s = xl; s < xr; s++) {
            if (!pass[(size_t)(s - xl)] || (s > xl && pass[(size_t)(s - xl - 1)]))
                continue;
            int32_t e = s;
            while (e + 1 < xr && pass[(size_t)(e + 1 - xl)])
                e++;
            // the run s..e
            const int32_t off = s - xl;
            int32_t k[3];
            for (int32_t c = 0; c < 3; c++)
                k[c] = (int32_t)((uint32_t)k0[c] + (uint32_t)kstep[c] * (uint32_t)off);
            float u = ul + gu * (float)off, v = vl + gv * (float)off, w = wl + gw * (float)off;
            float z = zl + zstep * (float)off;
            float U = u / w, V = v / w;
            int32_t dx = (2 * s) & 3;
            int32_t ui = 0, vi = 0, us = 0, vs = 0, left = 0;
            for (int32_t x = s; x <= e; x++, dx = (dx + 1) & 3) {
                if (textured && left == 0) {
                    ui = zo_sys_ftoi(U);
                    vi = zo_sys_ftoi(V);
                    left = e - x + 1;
                    if (left >= 16) {
                        left = 16;
                        u += 16.0f * gu;
                        v += 16.0f * gv;
                        w += 16.0f * gw;
                        const float U2 = u / w, V2 = v / w;
                        us = asr(zo_sys_ftoi(U2 - U), 4);
                        vs = asr(zo_sys_ftoi(V2 - V), 4);
                        U = U2;
                        V = V2;
                    } else {
                        const float n = (float)(left - 1);
                        us = zo_sys_ftoi(((u + gu * n) / (w + gw * n) - U) / (float)left);
                        vs = zo_sys_ftoi(((v + gv * n) / (w + gw * n) - V) / (float)left);
                    }
                }
                const int32_t dy = y & 3;
                int32_t T[3] = {}, ta = 0, S[3];
                if (textured) {
                    const int32_t o = bayer[dy][dx];
                    int32_t unused[3];
                    tex.texel((int32_t)((uint32_t)ui + o), (int32_t)((uint32_t)vi + o), T);
                    ta = tex.texel(ui, vi, unused);
                    ui = (int32_t)((uint32_t)ui + us);
                    vi = (int32_t)((uint32_t)vi + vs);
                    left--;
                }
                for (int32_t c = 0; c < 3; c++) {
                    const int32_t K = asr(k[c], 16);
                    S[c] = f == FLAT   ? flat[c]
                           : f == GOUR ? K
                           : f == MAP  ? asr(T[c] * flat[c], 8)
                           : intensity ? asr(T[c] * (asr(k[0], 16) & 255), 8)
                                       : asr(T[c] * K, 8);
                }
                for (int32_t c = 0; c < 3; c++)
                    k[c] = (int32_t)((uint32_t)k[c] + (uint32_t)kstep[c]);
                const float zhere = z;
                z += zstep;
                if (b == BINARY && ta < 128)
                    continue;
                uint16_t &px = m.screen[(size_t)y * m.sizex + x];
                const int32_t D[3] = {(px >> 11 & 31) << 3, (px >> 5 & 63) << 2, (px & 31) << 3};
                int32_t out[3];
                for (int32_t c = 0; c < 3; c++) {
                    const int32_t d = zo_render_ditheringmatrix[c == 1][dy][dx];
                    switch (b) {
                    case PLAIN:
                    case BINARY:
                        out[c] = S[c] + d;
                        break;
                    case TRANS:
                        out[c] = D[c] + d + asr(p->alpha * (S[c] - D[c]), 8);
                        break;
                    case ADD:
                        out[c] = D[c] + S[c] + d;
                        break;
                    case SUB:
                        out[c] = D[c] - S[c] + d;
                        break;
                    case MUL:
                        out[c] = d + asr(D[c] * S[c], 7);
                        break;
                    case ALPHA:
                        out[c] = D[c] + d + asr(asr(ta * p->alpha, 8) * (S[c] - D[c]), 8);
                        break;
                    }
                    out[c] = clamp255(out[c]);
                }
                px = (uint16_t)((out[0] >> 3) << 11 | (out[1] >> 2) << 5 | out[2] >> 3);
                if (b == BINARY)
                    m.zbuffer[(size_t)y * m.sizex + x] = zo_sys_ftou(zhere);
            }
        }
    }
}

struct Rng {
    uint32_t s = 0x2545F491u;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * (float)(next() % 100001u) / 1e5f; }
};

// A noise texture of one kind, alpha spread over the whole range.
struct NoiseTexture : HandTexture {
    NoiseTexture(int32_t kind, Rng &rng) : HandTexture(kind)
    {
        for (uint8_t &b : pixels)
            b = (uint8_t)rng.next();
        for (uint8_t &b : palette)
            b = (uint8_t)rng.next();
    }
};

class RenderSpanTest : public SoftRenderTest
{
protected:
    // The screen and depths a triangle is drawn over, and what the model leaves of them.
    struct Buffers {
        std::vector<uint16_t> noise, modelscreen;
        std::vector<uint32_t> noisez, modelz;
        explicit Buffers(size_t n) : noise(n), modelscreen(n), noisez(n), modelz(n) {}
    };

    // Draws the triangle (x, y, w, r, g, b, u, v at each vertex) with the material, alpha
    // and mode over the noise through every path; the model (family f, blend b) walks the
    // edge table the first path leaves. Each path must leave the screen and the z-buffer
    // as the model does (b.modelscreen, b.modelz).
    void drawonpaths(Buffers &buffers, zo_tmaterial3d *material, int32_t alpha, int32_t mode,
                     Family f, Blend b, const Texture &tex, const float (&vertex)[3][8])
    {
        const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
        const size_t n = (size_t)sx * sy;
        ASSERT_EQ(buffers.noise.size(), n);
        uint16_t *screen = zo_screen_getbuffer();
        uint32_t *zbuffer = ptr_trendersoft->zbuffer;
        bool modelled = false;
        for (const int32_t path : spanpaths()) {
            ASSERT_EQ(zo_render_setspanpath(path), path);
            std::memcpy(screen, buffers.noise.data(), n * 2);
            std::memcpy(zbuffer, buffers.noisez.data(), n * 4);
            zo_render_polygonshader(material, alpha, mode, 1);
            zo_render_polygonbegin(3);
            for (const float *v : vertex)
                zo_render_polygonvertex(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            zo_render_polygonend();
            if (!modelled) {
                buffers.modelscreen = buffers.noise;
                buffers.modelz = buffers.noisez;
                modelfill({buffers.modelscreen.data(), buffers.modelz.data(), sx, sy}, f, b, tex);
                modelled = true;
            }
            ASSERT_EQ(std::memcmp(buffers.modelscreen.data(), screen, n * 2), 0) << "path " << path;
            ASSERT_EQ(std::memcmp(buffers.modelz.data(), zbuffer, n * 4), 0) << "path " << path;
        }
    }

    // Each case drawn with a 12-bit and a 16-bit noise texture, in the plain mode (of
    // family plainfamily) and translucent Gouraud, over fresh noise whose depths all pass
    // (so the rows go by whole texture blocks), through drawonpaths; vertices(c, mode,
    // vertex) gives the triangle. Every drawing must change the screen.
    template <typename Case, size_t N, typename Vertices>
    void drawcasesonpaths(Rng &rng, const Case (&cases)[N], int32_t plainmode, Family plainfamily,
                          Vertices vertices)
    {
        NoiseTexture k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
        const size_t n = (size_t)zo_screen_getsizex() * zo_screen_getsizey();
        Buffers buffers(n);
        int32_t drawn = 0;
        for (NoiseTexture *t : {&k12, &k16})
            for (size_t i = 0; i < N; i++)
                for (const int32_t mode : {plainmode, (int32_t)ZO_RENDER_GOURMAPTRANS}) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << t->record.kind << " case " << i << " mode " << mode);
                    const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                    for (size_t j = 0; j < n; j++) {
                        buffers.noise[j] = (uint16_t)rng.next();
                        buffers.noisez[j] = 0xFFFFFFFFu;
                    }
                    float vertex[3][8];
                    vertices(cases[i], mode, vertex);
                    const bool trans = mode == ZO_RENDER_GOURMAPTRANS;
                    ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &t->material, 160, mode,
                                                        trans ? GOURMAP : plainfamily,
                                                        trans ? TRANS : PLAIN, tex, vertex));
                    drawn += buffers.modelscreen != buffers.noise;
                }
        EXPECT_EQ(drawn, 2 * (int32_t)N * 2);
    }
};

// Rows of every length and slope, at depths that cross binades, reach past 2^31 or
// below 0: the runs and the stored depths are those of the sum pixel by pixel.
TEST_F(RenderSpanTest, DepthRunsMatchTheSumPixelByPixel)
{
    Rng rng;
    const int32_t sx = ptr_trendersoft->sizex;
    uint32_t *row = ptr_trendersoft->zbuffer; // row 0
    std::vector<uint32_t> before((size_t)sx), expected((size_t)sx);
    int32_t longrows = 0, multirun = 0;
    for (int32_t i = 0; i < 3000; i++) {
        SCOPED_TRACE(i);
        float w0, w1;
        switch (i % 4) {
        case 0: // ordinary scene depths
            w0 = rng.range(0.001f, 0.1f), w1 = rng.range(0.001f, 0.1f);
            break;
        case 1: // nearly flat, a long walk inside one binade
            w0 = rng.range(0.01f, 0.02f), w1 = w0 * rng.range(0.999f, 1.001f);
            break;
        case 2: // far away: depths past 2^31 and up to saturation
            w0 = rng.range(1e-7f, 1e-5f), w1 = rng.range(1e-7f, 1e-5f);
            break;
        default: // crossing zero, behind the camera
            w0 = rng.range(-0.05f, 0.05f), w1 = rng.range(-0.05f, 0.05f);
            break;
        }
        const int32_t x0 = (int32_t)(rng.next() % 700u) - 60;
        const int32_t x1 = x0 + (int32_t)(rng.next() % 900u);
        for (int32_t x = 0; x < sx; x++) {
            // stored depths near those drawn, so runs open and close
            const float d = 512.0f / (w0 + (w1 - w0) * (float)(x - x0) / (float)(x1 - x0 + 1));
            const uint32_t around = zo_sys_ftou(d * rng.range(0.97f, 1.03f));
            row[x] = rng.next() % 8u == 0 ? 0xFFFFFFFFu : around;
        }
        before.assign(row, row + sx);
        // the model: pixel by pixel, as the span query defines it
        expected = before;
        std::vector<std::pair<int32_t, int32_t>> runs;
        const float step = (512.0f / w1 - 512.0f / w0) / (float)(x1 - x0 + 1);
        float d = 512.0f / w0;
        bool open = false;
        for (int32_t x = x0; x <= x1; x++, d += step) {
            const bool pass = x >= 0 && x < sx && zo_sys_ftou(d) <= expected[(size_t)x];
            if (pass) {
                expected[(size_t)x] = zo_sys_ftou(d);
                if (!open)
                    runs.push_back({x, x});
                runs.back().second = x;
            }
            open = pass;
        }
        for (const int32_t path : spanpaths())
            for (const bool write : {false, true}) {
                ASSERT_EQ(zo_render_setspanpath(path), path);
                std::copy(before.begin(), before.end(), row);
                const int32_t n = write ? zo_render_zbufferspan(x0, x1, 0, w0, w1)
                                        : zo_render_zbufferspanreadonly(x0, x1, 0, w0, w1);
                ASSERT_EQ(n, (int32_t)runs.size()) << "write " << write << " path " << path;
                for (int32_t r = 0; r < n; r++) {
                    ASSERT_EQ(ptr_trendersoft->zbufscan[2 * r], runs[(size_t)r].first)
                        << "path " << path;
                    ASSERT_EQ(ptr_trendersoft->zbufscan[2 * r + 1], runs[(size_t)r].second)
                        << "path " << path;
                }
                const std::vector<uint32_t> &want = write ? expected : before;
                ASSERT_TRUE(std::equal(want.begin(), want.end(), row))
                    << "write " << write << " path " << path;
            }
        longrows += x1 - x0 >= 256;
        multirun += runs.size() > 1;
    }
    // the cases reach the long rows and break into several runs
    EXPECT_GT(longrows, 1000);
    EXPECT_GT(multirun, 1000);
}

TEST_F(RenderSpanTest, EveryFillerMatchesThePerPixelModel)
{
    const Filler fillers[] = {
        {ZO_RENDER_FLAT, FLAT, PLAIN},
        {ZO_RENDER_FLATTRANS, FLAT, TRANS},
        {ZO_RENDER_FLATADD, FLAT, ADD},
        {ZO_RENDER_FLATSUB, FLAT, SUB},
        {ZO_RENDER_FLATMUL, FLAT, MUL},
        {ZO_RENDER_GOUR, GOUR, PLAIN},
        {ZO_RENDER_GOURTRANS, GOUR, TRANS},
        {ZO_RENDER_GOURADD, GOUR, ADD},
        {ZO_RENDER_GOURSUB, GOUR, SUB},
        {ZO_RENDER_GOURMUL, GOUR, MUL},
        {ZO_RENDER_MAP, MAP, PLAIN},
        {ZO_RENDER_MAPTRANS, MAP, TRANS},
        {ZO_RENDER_MAPADD, MAP, ADD},
        {ZO_RENDER_MAPSUB, MAP, SUB},
        {ZO_RENDER_MAPMUL, MAP, MUL},
        {ZO_RENDER_MAPBINARY, MAP, BINARY},
        {ZO_RENDER_MAPALPHA, MAP, ALPHA},
        {ZO_RENDER_GOURMAP, GOURMAP, PLAIN},
        {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS},
        {ZO_RENDER_GOURMAPADD, GOURMAP, ADD},
        {ZO_RENDER_GOURMAPSUB, GOURMAP, SUB},
        {ZO_RENDER_GOURMAPMUL, GOURMAP, MUL},
        {ZO_RENDER_GOURMAPBINARY, GOURMAP, BINARY},
        {ZO_RENDER_GOURMAPALPHA, GOURMAP, ALPHA},
    };
    Rng rng;
    NoiseTexture k8(ZO_RENDER_KIND8, rng), k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    NoiseTexture *kinds[3] = {&k8, &k12, &k16};
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    Buffers buffers(n);
    std::vector<uint16_t> &noise = buffers.noise;
    std::vector<uint32_t> &noisez = buffers.noisez;
    const std::vector<uint16_t> &modelscreen = buffers.modelscreen;
    int32_t compared = 0, drawn = 0;
    for (const Filler &fl : fillers) {
        const bool textured = fl.mode >= ZO_RENDER_MAP;
        for (int32_t k = 0; k < (textured ? 3 : 1); k++) {
            const NoiseTexture &t = *kinds[k];
            Texture tex{t.record.kind, t.pixels.data(), t.palette.data()};
            Blend blend = fl.blend;
            if (tex.kind == ZO_RENDER_KIND16 && blend == BINARY)
                blend = PLAIN;
            if (tex.kind == ZO_RENDER_KIND16 && blend == ALPHA)
                blend = TRANS;
            for (int32_t i = 0; i < 12; i++) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << fl.mode << " kind " << tex.kind << " triangle " << i);
                for (size_t j = 0; j < n; j++) {
                    noise[j] = (uint16_t)rng.next();
                    // stored depths around those drawn, so runs open and close
                    noisez[j] = (i & 3) == 0 ? 0xFFFFFFFFu : 20000u + rng.next() % 150000u;
                }
                // every fourth a large triangle, the others small; some reach off the screen
                const float reach = (i & 3) == 1 ? 700.0f : 60.0f;
                const float cx = rng.range(-20.0f, (float)sx + 20.0f),
                            cy = rng.range(-20.0f, (float)sy + 20.0f);
                const float alpha = (float)(rng.next() & 255);
                float vertex[3][8]; // x, y, w, r, g, b, u, v
                for (float *v : vertex) {
                    v[2] = rng.range(0.004f, 0.05f);
                    const bool point = zo_render_ispointcolor(fl.mode);
                    for (int32_t c = 3; c < 6; c++)
                        v[c] = point ? rng.range(0.0f, 255.0f) * 65536.0f * v[2]
                                     : (float)(rng.next() & 255);
                    v[0] = cx + rng.range(-reach, reach);
                    v[1] = cy + rng.range(-reach, reach);
                    v[6] = rng.range(-3000.0f, 3000.0f) * 65536.0f * v[2];
                    v[7] = rng.range(-3000.0f, 3000.0f) * 65536.0f * v[2];
                }
                // the same triangle over the same buffers through every path
                ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &kinds[k]->material, (int32_t)alpha,
                                                    fl.mode, fl.family, blend, tex, vertex));
                if (modelscreen != noise)
                    drawn++;
                compared++;
            }
        }
    }
    EXPECT_EQ(compared, (10 + 14 * 3) * 12);
    // most triangles reach the screen and pass some depth tests
    EXPECT_GT(drawn, compared * 3 / 4);
}

// The flat and Gouraud fillers test depths and fill in one pass on the vector paths, with
// shortcuts for groups that wholly pass and for rows whose colours need no clamp: wide
// polygons over cleared, noisy and nearer-than-drawn depths, with colours at the ends
// of the channel range, must leave the screen and the z-buffer as the portable path does.
TEST_F(RenderSpanTest, UntexturedRowsMatchThePortablePath)
{
    const int32_t modes[] = {ZO_RENDER_FLAT,      ZO_RENDER_FLATTRANS, ZO_RENDER_FLATADD,
                             ZO_RENDER_FLATSUB,   ZO_RENDER_FLATMUL,   ZO_RENDER_GOUR,
                             ZO_RENDER_GOURTRANS, ZO_RENDER_GOURADD,   ZO_RENDER_GOURSUB,
                             ZO_RENDER_GOURMUL};
    enum Depths { CLEARED, NOISE, BEHINDHALF };
    Rng rng;
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    uint16_t *screen = zo_screen_getbuffer();
    uint32_t *zbuffer = ptr_trendersoft->zbuffer;
    std::vector<uint16_t> noise(n), want(n);
    std::vector<uint32_t> noisez(n), wantz(n);
    int32_t changed = 0, compared = 0;
    for (const int32_t mode : modes)
        for (int32_t i = 0; i < 24; i++) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " polygon " << i);
            const Depths depths = (Depths)(i % 3);
            // constant or sloped depth, near or far
            const float w0 = rng.range(0.002f, 0.05f);
            const float w1 = (i & 4) ? w0 : w0 * rng.range(0.5f, 2.0f);
            for (size_t j = 0; j < n; j++) {
                noise[j] = (uint16_t)rng.next();
                if (depths == CLEARED)
                    noisez[j] = 0xFFFFFFFFu;
                else if (depths == NOISE)
                    noisez[j] = zo_sys_ftou(512.0f / w0 * rng.range(0.9f, 1.1f));
                else // the left half of the screen hides what is drawn
                    noisez[j] = (int32_t)(j % (size_t)sx) < sx / 2 ? 0u : 0xFFFFFFFFu;
            }
            // channels near 0, near 255 (where the dither overflows), or anywhere
            const float lo = (i & 3) == 0 ? 0.0f : ((i & 3) == 1 ? 240.0f : 0.0f);
            const float hi = (i & 3) == 0 ? 12.0f : 255.0f;
            const float alpha = (float)(rng.next() & 255);
            // a quad over most of the screen, reaching past its edges now and then
            const float x0 = rng.range(-40.0f, 60.0f),
                        x1 = rng.range((float)sx - 60.0f, sx + 40.0f);
            const float y0 = rng.range(-20.0f, 20.0f),
                        y1 = rng.range((float)sy - 20.0f, sy + 20.0f);
            const float corner[4][3] = {{x0, y0, w0},
                                        {x1, y0 + rng.range(-9.0f, 9.0f), w1},
                                        {x1, y1, w1},
                                        {x0 + rng.range(-9.0f, 9.0f), y1, w0}};
            float vertex[4][6];
            for (int32_t v = 0; v < 4; v++) {
                vertex[v][0] = corner[v][0];
                vertex[v][1] = corner[v][1];
                vertex[v][2] = corner[v][2];
                for (int32_t c = 3; c < 6; c++)
                    vertex[v][c] = zo_render_ispointcolor(mode)
                                       ? rng.range(lo, hi) * 65536.0f * corner[v][2]
                                       : (float)(int32_t)rng.range(lo, hi);
            }
            for (const int32_t path : spanpaths()) {
                ASSERT_EQ(zo_render_setspanpath(path), path);
                std::memcpy(screen, noise.data(), n * 2);
                std::memcpy(zbuffer, noisez.data(), n * 4);
                zo_render_polygonshader(nullptr, (int32_t)alpha, mode, 1);
                zo_render_polygonbegin(4);
                for (const float *v : vertex)
                    zo_render_polygonvertex(v[0], v[1], v[2], v[3], v[4], v[5], 0.0f, 0.0f);
                zo_render_polygonend();
                if (path == ZO_RENDER_SPANPORTABLE) {
                    want.assign(screen, screen + n);
                    wantz.assign(zbuffer, zbuffer + n);
                    changed += want != noise;
                    continue;
                }
                ASSERT_EQ(std::memcmp(want.data(), screen, n * 2), 0) << "path " << path;
                ASSERT_EQ(std::memcmp(wantz.data(), zbuffer, n * 4), 0) << "path " << path;
                compared++;
            }
        }
    // the polygons draw, and every vector path was compared with the portable one
    EXPECT_GT(changed, 10 * 24 * 9 / 10);
    EXPECT_EQ(compared, 10 * 24 * ((int32_t)spanpaths().size() - 1));
}

// Short rows from every offset within the depth buffer's 64-byte lines, of lengths around
// the group widths, over cleared, noisy and striped depths, with a depth slope that
// crosses a binade within the row: the part groups at a row's start and end and at the
// end of a stretch leave the screen and the z-buffer as the portable path does, up to
// the buffer's last row and past the screen's right edge.
TEST_F(RenderSpanTest, PartGroupsAtEveryOffsetMatchThePortablePath)
{
    struct Case {
        int32_t mode;
        float lo, hi; // channel range of the vertices
    };
    const Case cases[] = {
        {ZO_RENDER_FLAT, 0.0f, 255.0f},
        {ZO_RENDER_GOUR, 10.0f, 240.0f},  // no clamp needed
        {ZO_RENDER_GOUR, 235.0f, 255.0f}, // the dither overflows: clamped
        {ZO_RENDER_GOURADD, 10.0f, 240.0f},
    };
    enum Depths { CLEARED, NOISE, STRIPES };
    const int32_t lengths[] = {1, 2, 15, 16, 17, 33, 70, 100};
    Rng rng;
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    uint16_t *screen = zo_screen_getbuffer();
    uint32_t *zbuffer = ptr_trendersoft->zbuffer;
    std::vector<uint16_t> noise(n), want(n);
    std::vector<uint32_t> noisez(n), wantz(n);
    // depths 60000 .. 70000 from left to right: 65536 lies inside most rows
    const float wleft = 512.0f / 60000.0f, wright = 512.0f / 70000.0f;
    for (const Case &c : cases)
        for (const Depths depths : {CLEARED, NOISE, STRIPES}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depths " << depths);
            for (size_t j = 0; j < n; j++) {
                const int32_t x = (int32_t)(j % (size_t)sx);
                noise[j] = (uint16_t)rng.next();
                if (depths == CLEARED)
                    noisez[j] = 0xFFFFFFFFu;
                else if (depths == NOISE)
                    noisez[j] = (uint32_t)(65000.0f * rng.range(0.9f, 1.1f));
                else
                    noisez[j] = (x / 7) % 3 == 0 ? 0u : 0xFFFFFFFFu;
            }
            int32_t drawn = 0, hidden = 0;
            for (const int32_t path : spanpaths()) {
                ASSERT_EQ(zo_render_setspanpath(path), path);
                std::memcpy(screen, noise.data(), n * 2);
                std::memcpy(zbuffer, noisez.data(), n * 4);
                Rng colours; // the same colours on every path
                // a triangle per offset and length: its rows start at the offset and
                // shorten downward; the last offset's rows end on the buffer's last row
                for (int32_t offset = 0; offset < 18; offset++)
                    for (int32_t i = 0; i < 8; i++) {
                        const float x0 = (float)(80 * i + offset), x1 = x0 + (float)lengths[i];
                        const float y0 = (float)(sy - 4 - 5 * (17 - offset));
                        const float v[3][3] = {
                            {x0, y0, wleft}, {x1, y0, wright}, {x0, y0 + 4.0f, wleft}};
                        zo_render_polygonshader(nullptr, 255, c.mode, 1);
                        zo_render_polygonbegin(3);
                        for (const float *p : v) {
                            float rgb[3];
                            for (float &k : rgb) {
                                k = colours.range(c.lo, c.hi);
                                if (zo_render_ispointcolor(c.mode))
                                    k *= 65536.0f * p[2];
                            }
                            zo_render_polygonvertex(p[0], p[1], p[2], rgb[0], rgb[1], rgb[2], 0, 0);
                        }
                        zo_render_polygonend();
                    }
                if (path == ZO_RENDER_SPANPORTABLE) {
                    want.assign(screen, screen + n);
                    wantz.assign(zbuffer, zbuffer + n);
                    for (size_t j = 0; j < n; j++) {
                        drawn += want[j] != noise[j];
                        hidden += noisez[j] == 0u && want[j] == noise[j];
                    }
                    continue;
                }
                ASSERT_EQ(std::memcmp(want.data(), screen, n * 2), 0) << "path " << path;
                ASSERT_EQ(std::memcmp(wantz.data(), zbuffer, n * 4), 0) << "path " << path;
            }
            // the rows draw, and where stripes hide them they are left alone
            EXPECT_GT(drawn, 3000);
            if (depths == STRIPES) {
                EXPECT_GT(hidden, 1000);
            }
        }
}

// The flat run on its own (the fill rate benchmark's) writes what the flat filler writes
// for rows that pass whole, with the dither of each row and of the run's first pixel.
TEST_F(RenderSpanTest, FlatRunWritesTheFlatFillersRows)
{
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const int32_t rgb[3] = {203, 118, 37};
    uint16_t *screen = zo_screen_getbuffer();
    for (const int32_t path : spanpaths()) {
        ASSERT_EQ(zo_render_setspanpath(path), path);
        std::fill(screen, screen + (size_t)sx * sy, (uint16_t)0x1234);
        zo_render_zbufferreset();
        // one triangle whose rows all cover the screen's width
        zo_render_polygonshader(nullptr, 255, ZO_RENDER_FLAT, 1);
        zo_render_polygonbegin(3);
        zo_render_polygonvertex(0, 0, 0.01f, (float)rgb[0], (float)rgb[1], (float)rgb[2], 0, 0);
        zo_render_polygonvertex(4.0f * sx, 0, 0.01f, 0, 0, 0, 0, 0);
        zo_render_polygonvertex(0, 4.0f * sy, 0.01f, 0, 0, 0, 0, 0);
        zo_render_polygonend();
        std::vector<uint16_t> line((size_t)sx + 8, 0x1234);
        for (const int32_t y : {0, 1, 2, 3, 77, sy - 1}) {
            SCOPED_TRACE(testing::Message() << "path " << path << " row " << y);
            // the whole row, then its part from pixel 5 as a run of its own
            zo_render_flatrun(line.data(), y, 0, sx, rgb);
            ASSERT_TRUE(std::equal(line.begin(), line.begin() + sx, screen + (size_t)y * sx));
            EXPECT_EQ(line[(size_t)sx], 0x1234); // nothing past the run
            std::vector<uint16_t> part((size_t)sx, 0);
            zo_render_flatrun(part.data(), y, 5, sx - 5, rgb);
            EXPECT_EQ(part[4], 0);
            // a run from pixel 5 starts at dither column 2, not 1 (which differ on row 0)
            EXPECT_EQ(part[5], line[6]);
            if (y == 0) {
                EXPECT_NE(line[5], line[6]);
            }
            // runs of every length around the vector widths, from columns of each dither
            // position: pixel i takes the column of (x + i), nothing around it changes
            for (const int32_t x : {0, 1, 2, 7}) {
                for (const int32_t count : {1, 3, 15, 16, 17, 31, 32, 33, 63, 64, 70, 101}) {
                    std::vector<uint16_t> run((size_t)count + 16, 0x1234);
                    zo_render_flatrun(run.data(), y, x, count, rgb);
                    for (int32_t i = 0; i < count + 16; i++) {
                        const uint16_t want =
                            i >= x && i < x + count ? line[(size_t)((x + i) & 3)] : 0x1234;
                        ASSERT_EQ(run[(size_t)i], want) << "run from " << x << " of " << count;
                    }
                }
            }
        }
    }
}

// Edges of every direction and length, partly off the table, over a table holding other
// values: every path writes the same edge rows, bit for bit, as the portable one, and
// leaves the other column and the rows off the edge as they were.
TEST_F(RenderSpanTest, EveryPathWalksEdgesAlike)
{
    Rng rng;
    float *const table = (float *)ptr_teng3d->spanbuffer;
    const float before = -7.25f;
    const size_t floats =
        (size_t)ptr_trendersoft->nbedgerow * (sizeof(zo_trenderspanrow) / sizeof(float));
    std::vector<float> portable;
    int32_t written = 0;
    for (int32_t i = 0; i < 300; i++) {
        SCOPED_TRACE(i);
        const int32_t yfrom = (int32_t)(rng.next() % 800u) - 100,
                      yto = (int32_t)(rng.next() % 800u) - 100, column = (int32_t)(rng.next() & 1);
        float a[7], b[7];
        for (int32_t k = 0; k < 7; k++) {
            a[k] = rng.range(-5000.0f, 5000.0f);
            b[k] = rng.range(-5000.0f, 5000.0f);
        }
        for (const int32_t path : spanpaths()) {
            ASSERT_EQ(zo_render_setspanpath(path), path);
            std::fill(table, table + floats, before);
            zo_render_polygonline(yfrom, yto, column, a, b);
            if (path == ZO_RENDER_SPANPORTABLE) {
                portable.assign(table, table + floats);
                written += std::count_if(portable.begin(), portable.end(),
                                         [&](float f) { return f != before; }) > 0;
                for (size_t k = 1 - (size_t)column; k < floats; k += 2)
                    ASSERT_EQ(portable[k], before) << "other column, float " << k;
            } else {
                ASSERT_EQ(std::memcmp(portable.data(), table, floats * sizeof(float)), 0)
                    << "path " << path;
            }
        }
    }
    EXPECT_GT(written, 200); // most edges reach the table
}

// The edge walk leaves each value of a row's end in its named field of the row, on every
// path: the first row of an edge holds the edge's first values, the other end's column
// stays as it was.
TEST_F(RenderSpanTest, EdgeRowsHoldEachValueInItsField)
{
    const size_t floats =
        (size_t)ptr_trendersoft->nbedgerow * (sizeof(zo_trenderspanrow) / sizeof(float));
    const float a[7] = {100.0f, 0.5f, 11.0f, 22.0f, 33.0f, 44.0f, 55.0f};
    const float b[7] = {200.0f, 0.25f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    for (const int32_t path : spanpaths())
        for (int32_t column = 0; column < 2; column++) {
            SCOPED_TRACE(testing::Message() << "path " << path << " column " << column);
            ASSERT_EQ(zo_render_setspanpath(path), path);
            std::memset(ptr_teng3d->spanbuffer, 0, floats * sizeof(float));
            zo_render_polygonline(10, 20, column, a, b);
            const zo_trenderspanrow *row = (const zo_trenderspanrow *)ptr_teng3d->spanbuffer + 10;
            const int32_t other = 1 - column;
            EXPECT_EQ(row->x[column], a[0]);
            EXPECT_EQ(row->w[column], a[1]);
            for (int32_t c = 0; c < 3; c++)
                EXPECT_EQ(row->color[c][column], a[2 + c]) << "channel " << c;
            EXPECT_EQ(row->u[column], a[5]);
            EXPECT_EQ(row->v[column], a[6]);
            EXPECT_EQ(row->x[other], 0.0f);
            EXPECT_EQ(row->w[other], 0.0f);
            EXPECT_EQ(row->color[2][other], 0.0f);
            EXPECT_EQ(row->v[other], 0.0f);
            // the rows after it step toward the edge's last values
            EXPECT_GT(row[9].x[column], a[0]);
            EXPECT_LT(row[9].v[column], a[6]);
        }
}

// 16-bit textures drawn near one texel per pixel, with slopes of both signs, around the
// texture's last row and column (where texel addresses wrap to 0) and elsewhere: every
// path leaves the screen and the z-buffer as the model does.
TEST_F(RenderSpanTest, MagnifiedTexturesMatchTheModelAcrossTheWrap)
{
    Rng rng;
    NoiseTexture k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    const Filler fillers[] = {{ZO_RENDER_MAP, MAP, PLAIN},
                              {ZO_RENDER_MAPBINARY, MAP, BINARY},
                              {ZO_RENDER_MAPALPHA, MAP, ALPHA},
                              {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS}};
    const float centres[][2] = {{511.5f, 511.5f}, {0.2f, 0.2f},   {505.0f, 100.0f},
                                {100.0f, 510.9f}, {-1.0f, -0.5f}, {256.0f, 300.0f}};
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    Buffers buffers(n);
    std::vector<uint16_t> &noise = buffers.noise;
    std::vector<uint32_t> &noisez = buffers.noisez;
    const std::vector<uint16_t> &modelscreen = buffers.modelscreen;
    int32_t drawn = 0, compared = 0;
    for (NoiseTexture *t : {&k12, &k16})
        for (const auto &fl : fillers)
            for (int32_t i = 0; i < 24; i++) {
                SCOPED_TRACE(testing::Message() << "mode " << fl.mode << " kind " << t->record.kind
                                                << " triangle " << i);
                const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                Blend blend = fl.blend;
                if (tex.kind == ZO_RENDER_KIND16 && blend == BINARY)
                    blend = PLAIN;
                if (tex.kind == ZO_RENDER_KIND16 && blend == ALPHA)
                    blend = TRANS;
                for (size_t j = 0; j < n; j++) {
                    noise[j] = (uint16_t)rng.next();
                    noisez[j] = (i & 1) ? 0xFFFFFFFFu : 20000u + rng.next() % 150000u;
                }
                // texels per pixel along x and y, up to 1.5 either way, around a centre
                const float *c = centres[i % 6];
                const float du = rng.range(-1.5f, 1.5f), dv = rng.range(-1.5f, 1.5f);
                const float cx = rng.range(0.0f, (float)sx), cy = rng.range(0.0f, (float)sy);
                float vertex[3][8]; // x, y, w, r, g, b, u, v
                for (float *v : vertex) {
                    const float ox = rng.range(-40.0f, 40.0f), oy = rng.range(-40.0f, 40.0f);
                    v[0] = cx + ox;
                    v[1] = cy + oy;
                    v[2] = rng.range(0.02f, 0.03f);
                    for (int32_t k = 3; k < 6; k++)
                        v[k] = zo_render_ispointcolor(fl.mode)
                                   ? rng.range(0.0f, 255.0f) * 65536.0f * v[2]
                                   : (float)(rng.next() & 255);
                    // 32768 units a texel at 512 x 512
                    v[6] = (c[0] + du * ox + dv * oy * 0.25f) * 32768.0f * v[2];
                    v[7] = (c[1] + dv * oy + du * ox * 0.25f) * 32768.0f * v[2];
                }
                const int32_t alpha = (int32_t)(rng.next() & 255);
                ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &t->material, alpha, fl.mode,
                                                    fl.family, blend, tex, vertex));
                drawn += modelscreen != noise;
                compared++;
            }
    EXPECT_EQ(compared, 2 * 4 * 24);
    EXPECT_GT(drawn, compared * 3 / 4);
}

// Wide textured rows test their depths in whole blocks on the vector paths and fall back
// to the span query's runs where a block does not wholly pass, carrying on the texture
// walk of the run the blocks drew: rows over cleared, equal, noisy and partly hidden
// depths (edges off the block grid), flat and sloped, must leave both buffers as the
// model does.
TEST_F(RenderSpanTest, WideTexturedRowsMatchTheModelWhereverTheDepthTestBreaksThem)
{
    enum Depths { CLEARED, EQUAL, NOISE, HIDDENLEFT, HIDDENRIGHT, HIDDENSTRIPE, NBDEPTHS };
    const Filler fillers[] = {{ZO_RENDER_MAP, MAP, PLAIN},
                              {ZO_RENDER_MAPTRANS, MAP, TRANS},
                              {ZO_RENDER_MAPMUL, MAP, MUL},
                              {ZO_RENDER_GOURMAP, GOURMAP, PLAIN},
                              {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS},
                              {ZO_RENDER_GOURMAPADD, GOURMAP, ADD}};
    Rng rng;
    NoiseTexture k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    Buffers buffers(n);
    std::vector<uint16_t> &noise = buffers.noise;
    std::vector<uint32_t> &noisez = buffers.noisez;
    const std::vector<uint16_t> &modelscreen = buffers.modelscreen;
    int32_t compared = 0, partly = 0;
    for (NoiseTexture *t : {&k12, &k16})
        for (const auto &fl : fillers)
            for (int32_t i = 0; i < 2 * NBDEPTHS; i++) {
                const Depths depths = (Depths)(i % NBDEPTHS);
                SCOPED_TRACE(testing::Message() << "mode " << fl.mode << " kind " << t->record.kind
                                                << " depths " << depths << " case " << i);
                const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                // constant depth, or sloped across the row
                const float w0 = rng.range(0.005f, 0.05f);
                const float w1 = i < NBDEPTHS ? w0 : w0 * rng.range(0.5f, 2.0f);
                // hidden columns from a to b, off the 16-pixel grid
                const int32_t a = 40 + (int32_t)(rng.next() % 300u),
                              b = a + 1 + (int32_t)(rng.next() % 200u);
                for (size_t j = 0; j < n; j++) {
                    const int32_t x = (int32_t)(j % (size_t)sx);
                    noise[j] = (uint16_t)rng.next();
                    uint32_t z = 0xFFFFFFFFu;
                    if (depths == EQUAL) // the depth drawn, or the farthest of a slope
                        z = zo_sys_ftou(512.0f / std::min(w0, w1));
                    else if (depths == NOISE)
                        z = zo_sys_ftou(512.0f / w0 * rng.range(0.9f, 1.1f));
                    else if (depths == HIDDENLEFT && x < a)
                        z = 0;
                    else if (depths == HIDDENRIGHT && x >= a)
                        z = 0;
                    else if (depths == HIDDENSTRIPE && x >= a && x < b)
                        z = 0;
                    noisez[j] = z;
                }
                // a triangle whose top row crosses the screen (reaching past its sides now
                // and then) and whose rows shorten from the left or from the right
                const float x0 = rng.range(-30.0f, 20.0f),
                            x1 = rng.range((float)sx - 20.0f, sx + 30.0f);
                const float y0 = rng.range(0.0f, (float)sy - 60.0f),
                            y1 = y0 + rng.range(20.0f, 50.0f);
                const float corner[3][3] = {
                    {x0, y0, w0}, {x1, y0, w1}, {(i & 2) ? x0 : x1, y1, (i & 2) ? w0 : w1}};
                // about a texel a pixel (texture blocks read from the two-row window), or
                // several
                const float scale = (i & 1) ? rng.range(0.5f, 1.2f) : rng.range(2.0f, 9.0f);
                const float u0 = rng.range(-600.0f, 600.0f), v0 = rng.range(-600.0f, 600.0f);
                const float tilt = rng.range(-0.3f, 0.3f);
                float vertex[3][8]; // x, y, w, r, g, b, u, v
                for (int32_t v = 0; v < 3; v++) {
                    const float *c = corner[v];
                    vertex[v][0] = c[0];
                    vertex[v][1] = c[1];
                    vertex[v][2] = c[2];
                    for (int32_t k = 3; k < 6; k++)
                        vertex[v][k] = zo_render_ispointcolor(fl.mode)
                                           ? rng.range(0.0f, 255.0f) * 65536.0f * c[2]
                                           : (float)(rng.next() & 255);
                    // 32768 units a texel at 512 x 512
                    vertex[v][6] = (u0 + scale * (c[0] + tilt * c[1])) * 32768.0f * c[2];
                    vertex[v][7] = (v0 + scale * (c[1] + tilt * c[0])) * 32768.0f * c[2];
                }
                const int32_t alpha = (int32_t)(rng.next() & 255);
                ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &t->material, alpha, fl.mode,
                                                    fl.family, fl.blend, tex, vertex));
                // the top row drawn, and partly kept where the depths break it
                size_t kept = 0, changed = 0;
                const int32_t top = (int32_t)y0 + 1;
                for (int32_t x = (int32_t)x0 + 2; x < (int32_t)x1 - 2 && x < sx; x++) {
                    if (x < 0)
                        continue;
                    const size_t at = (size_t)top * sx + x;
                    (modelscreen[at] != noise[at] ? changed : kept)++;
                }
                EXPECT_GT(changed, 0u);
                partly += kept > 0;
                compared++;
            }
    EXPECT_EQ(compared, 2 * 6 * 2 * NBDEPTHS);
    // the hidden and noisy depths break rows
    EXPECT_GT(partly, compared / 3);
}

// Long textured rows whose depth test breaks a stretch of whole blocks (in its first
// block, a few blocks in, or in the second stretch, at a block's first pixel or inside
// it, where the query's first run carries on the blocks' walk), whose texture columns
// wrap inside a block (lanes outside the texel window), and whose Gouraud colours leave
// the channel range partway along the row, come back into it or stay inside it: every
// path leaves both buffers as the model does.
TEST_F(RenderSpanTest, LongTexturedRowsBrokenWrappedAndOutOfRangeMatchTheModel)
{
    const Filler fillers[] = {{ZO_RENDER_MAP, MAP, PLAIN},
                              {ZO_RENDER_MAPTRANS, MAP, TRANS},
                              {ZO_RENDER_GOURMAP, GOURMAP, PLAIN},
                              {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS}};
    const struct {
        int32_t hidden;    // first hidden pixel after the row's first (-1: none)
        float left, right; // Gouraud colour (or tint) at the row's ends
        float u0;          // texel column at the row's first pixel
        int32_t x0;        // the row's first pixel
    } cases[] = {
        {-1, 200.0f, 200.0f, 100.0f, 3},  // every block passes, colours in range
        {0, 10.0f, 250.0f, 100.0f, 3},    // the first block fails at its first pixel
        {5, 200.0f, 300.0f, -2.5f, 3},    // ... inside it; colours leave the range
        {80, -40.0f, 120.0f, 509.0f, 3},  // a few blocks in, at a block's first pixel
        {87, 0.0f, 255.0f, -0.3f, 3},     // ... inside one
        {550, 255.0f, 256.5f, 300.0f, 3}, // in the second stretch, inside a block
        {-1, 300.0f, 200.0f, 40.0f, 3},   // colours come back into the range partway
        // rows on the depth lines' grid and off it: in the last block of the first 32
        // worked out ahead, at the first and second of the next ones
        {16, 30.0f, 220.0f, 7.0f, 0},
        {500, 30.0f, 220.0f, 7.0f, 15},
        {512, 200.0f, 100.0f, 250.0f, 8},
        {530, 260.0f, -5.0f, 0.5f, 1},
    };
    Rng rng;
    NoiseTexture k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    Buffers buffers(n);
    const int32_t y0 = 20, y1 = 60;
    int32_t compared = 0, broken = 0;
    for (NoiseTexture *t : {&k12, &k16})
        for (const auto &fl : fillers)
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message() << "mode " << fl.mode << " kind " << t->record.kind
                                                << " hidden " << c.hidden << " colours " << c.left
                                                << " " << c.right << " from " << c.x0);
                const int32_t x0 = c.x0;
                for (size_t j = 0; j < n; j++) {
                    const int32_t x = (int32_t)(j % (size_t)sx);
                    buffers.noise[j] = (uint16_t)rng.next();
                    // three hidden pixels from the break on
                    const bool hidden =
                        c.hidden >= 0 && x >= x0 + c.hidden && x < x0 + c.hidden + 3;
                    buffers.noisez[j] = hidden ? 0u : 0xFFFFFFFFu;
                }
                const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                // rows from x0 that shorten toward the bottom, a third of a texel a pixel
                const float w = 0.01f, x1 = (float)sx + 10.0f;
                const float corner[3][2] = {
                    {(float)x0, (float)y0}, {x1, (float)y0}, {(float)x0, (float)y1}};
                const float colour[3] = {c.left, c.right, c.left};
                float vertex[3][8];
                for (int32_t v = 0; v < 3; v++) {
                    const float k = zo_render_ispointcolor(fl.mode) ? 65536.0f * w : 1.0f;
                    const float col = zo_render_ispointcolor(fl.mode) ? colour[v] : 200.0f;
                    const float u = c.u0 + (corner[v][0] - (float)x0) / 3.0f;
                    const float vv = 40.0f + corner[v][1] / 4.0f;
                    const float row[8] = {corner[v][0],     corner[v][1],     w,
                                          col * k,          col * k,          col * k,
                                          u * 32768.0f * w, vv * 32768.0f * w};
                    std::copy(row, row + 8, vertex[v]);
                }
                ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &t->material, 150, fl.mode, fl.family,
                                                    fl.blend, tex, vertex));
                // the hidden pixels of the top rows are kept, the rest of the row drawn
                const size_t row = (size_t)(y0 + 2) * sx;
                if (c.hidden >= 0) {
                    const size_t at = row + (size_t)(x0 + c.hidden);
                    EXPECT_EQ(buffers.modelscreen[at], buffers.noise[at]);
                    broken++;
                }
                const size_t after = row + (size_t)(x0 + c.hidden + 10);
                EXPECT_NE(buffers.modelscreen[after], buffers.noise[after]);
                compared++;
            }
    EXPECT_EQ(compared, 2 * 4 * 11);
    EXPECT_EQ(broken, 2 * 4 * 9);
}

// 16-bit textures at steps around the widest that still keeps every lane of a block in
// the two-row texel window (two texels a pixel, either way), near the window's last
// column and the texture's last row, and at coordinates and steps around the largest
// that the blocks place in the window by their bounds alone, and (the last six) rows whose
// sub-texel offsets keep a block on one texture row, the window's first or (on some dither
// rows) its second, or spread it over both, the last row of the texture included, and
// (the last seven) steps around the widest that keeps a block in the 256-bit path's
// window of sixteen columns, one against the texture's last columns: every path leaves
// the screen and the z-buffer as the model does.
TEST_F(RenderSpanTest, BlocksAroundTheWindowsLimitsMatchTheModel)
{
    Rng rng;
    const struct {
        float u, v, du, dv; // texels at the middle of the top row, and per pixel
    } cases[] = {
        {100.0f, 40.0f, 1.9f, 0.01f},       {100.0f, 40.0f, 1.99f, 0.0f},
        {100.0f, 40.0f, 2.0f, 0.02f},       {100.0f, 40.0f, 2.06f, 0.0f},
        {300.0f, 40.0f, -1.99f, 0.0f},      {300.0f, 40.0f, -2.0f, 0.01f},
        {495.0f, 40.0f, 0.3f, 0.0f},        {495.0f, 40.0f, -0.3f, 0.05f},
        {200.0f, 510.6f, 0.7f, 0.03f},      {200.0f, 511.9f, -0.7f, -0.03f},
        {32760.0f, 7.0f, 0.9f, 0.0f},       {32770.0f, 7.0f, 0.9f, 0.0f},
        {-32770.0f, -32760.0f, 0.9f, 0.0f}, {5.0f, 5.0f, 1000.0f, 0.0f},
        {5.0f, 5.0f, 1030.0f, 0.5f},        {5.0f, 5.0f, -1030.0f, 1030.0f},
        {100.0f, 40.05f, 1.5f, 0.0f},       {100.0f, 40.8f, 1.5f, 0.0f},
        {100.0f, 40.97f, -0.5f, 0.0f},      {100.0f, 511.8f, 0.5f, 0.0f},
        {100.0f, 40.3f, 0.7f, 0.001f},      {100.0f, 40.68f, 0.7f, -0.001f},
        {100.0f, 40.0f, 0.93f, 0.0f},       {100.0f, 40.5f, 0.94f, 0.0f},
        {100.0f, 40.0f, 0.96f, 0.01f},      {300.0f, 40.0f, -0.93f, 0.0f},
        {300.0f, 40.0f, -0.95f, 0.0f},      {505.0f, 40.0f, 0.45f, 0.0f},
        {505.5f, 40.9f, -0.45f, 0.0f},
    };
    drawcasesonpaths(rng, cases, ZO_RENDER_MAP, MAP, [](const auto &c, int32_t mode, auto &vertex) {
        const float w = 0.02f, y0 = 30.0f, mid = 0.5f * (float)zo_screen_getsizex();
        const float xy[3][2] = {
            {-10.0f, y0}, {(float)zo_screen_getsizex() + 10.0f, y0}, {mid, y0 + 40.0f}};
        for (int32_t k = 0; k < 3; k++) {
            const float x = xy[k][0], y = xy[k][1];
            const float colour[3] = {200.0f, 90.0f, 30.0f};
            vertex[k][0] = x;
            vertex[k][1] = y;
            vertex[k][2] = w;
            for (int32_t i = 0; i < 3; i++)
                vertex[k][3 + i] =
                    zo_render_ispointcolor(mode) ? colour[i] * 65536.0f * w : colour[i];
            // 32768 units a texel at 512 x 512
            vertex[k][6] = (c.u + c.du * (x - mid)) * 32768.0f * w;
            vertex[k][7] = (c.v + c.dv * (y - y0)) * 32768.0f * w;
        }
    });
}

// Perspective rows (w grows threefold across the row, so every block has its own step,
// and the rows, shortening, end in shorter blocks of every length) whose blocks lie in
// their texel windows, leave a neighbour's window past its last column or before its
// first (steps of both signs), below its second row or above its first, or cross the
// texture's last column or row; at every dither row. Every path, in each mode, leaves
// the screen and the z-buffer as the model does.
TEST_F(RenderSpanTest, PerspectiveRowsInAndOutOfTheTexelWindowsMatchTheModel)
{
    Rng rng;
    NoiseTexture k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    const struct {
        float u, v, du, dv; // texels at the row's first pixel, and per pixel on average
    } cases[] = {
        {100.0f, 40.0f, 0.4f, 0.0f},    // two blocks well inside one window
        {100.0f, 40.0f, 0.9f, 0.0f},    // a block's neighbour past its window's last column
        {400.0f, 40.0f, -0.9f, 0.0f},   // ... before its first
        {100.0f, 40.0f, 1.95f, 0.0f},   // each block only just inside its own window
        {100.0f, 40.5f, 0.3f, 0.04f},   // neighbours that leave the window's rows downward
        {100.0f, 300.0f, 0.3f, -0.04f}, // ... upward
        {100.0f, 40.0f, -0.2f, -0.5f},  // a row or more a block: no window at all
        {480.0f, 40.0f, 0.15f, 0.01f},  // across the texture's last column
        {40.0f, 511.2f, -0.15f, 0.01f}, // ... and its last row
        {-3.7f, -0.6f, 0.35f, 0.02f},   // negative coordinates
    };
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    Buffers buffers(n);
    const Filler fillers[] = {{ZO_RENDER_MAP, MAP, PLAIN},
                              {ZO_RENDER_MAPADD, MAP, ADD},
                              {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS}};
    int32_t drawn = 0;
    for (NoiseTexture *t : {&k12, &k16})
        for (const auto &c : cases)
            for (const Filler &fl : fillers) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << t->record.kind << " u " << c.u << " du " << c.du << " v "
                             << c.v << " dv " << c.dv << " mode " << fl.mode);
                const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                for (size_t j = 0; j < n; j++) {
                    buffers.noise[j] = (uint16_t)rng.next();
                    buffers.noisez[j] = 0xFFFFFFFFu; // whole rows pass: the block path
                }
                // w from 0.01 on the left to 0.03 on the right; the texel coordinates
                // interpolate in perspective, from (u, v) across to their average steps
                const float y0 = 20.0f, y1 = 44.0f, x1 = (float)sx + 6.0f;
                const float xy[3][2] = {{-6.0f, y0}, {x1, y0}, {-6.0f, y1}};
                const float ws[3] = {0.01f, 0.03f, 0.01f};
                float vertex[3][8];
                for (int32_t k = 0; k < 3; k++) {
                    const float across = xy[k][0] + 6.0f, w = ws[k];
                    const float colour[3] = {200.0f, 90.0f, 30.0f};
                    vertex[k][0] = xy[k][0];
                    vertex[k][1] = xy[k][1];
                    vertex[k][2] = w;
                    for (int32_t i = 0; i < 3; i++)
                        vertex[k][3 + i] =
                            zo_render_ispointcolor(fl.mode) ? colour[i] * 65536.0f * w : colour[i];
                    vertex[k][6] = (c.u + c.du * across) * 32768.0f * w;
                    vertex[k][7] = (c.v + c.dv * across + 0.1f * (xy[k][1] - y0)) * 32768.0f * w;
                }
                ASSERT_NO_FATAL_FAILURE(drawonpaths(buffers, &t->material, 160, fl.mode, fl.family,
                                                    fl.blend, tex, vertex));
                drawn += buffers.modelscreen != buffers.noise;
            }
    EXPECT_EQ(drawn, 2 * 10 * 3);
}

// The last rows of the screen, one pixel shorter each, so a run ends in a shorter block
// of every length: rows that end at the screen's right edge (the buffer's last pixel
// included) or inside it, at steps where every block falls in its texel window, where
// only the shorter ones do (a whole block spans more than the 256-bit path's 16 columns)
// and where none does. Every path, plain and translucent, leaves the screen and the
// z-buffer as the model does.
TEST_F(RenderSpanTest, ShortLastBlocksUpToTheBuffersEndMatchTheModel)
{
    Rng rng;
    const struct {
        float du, dv, left; // texels a pixel along a row, and how far left the rows end
    } cases[] = {
        {0.4f, 0.02f, 0.0f},
        {1.6f, -0.05f, 0.0f},
        {-1.3f, 0.0f, 0.0f},
        {0.4f, 0.3f, 0.0f},
        {0.7f, 0.01f, 150.0f},
        {-1.6f, 0.0f, 90.0f},
        {3.1f, 0.2f, 37.0f},
        // rows ending up to 8 pixels short of the screen's side: the last block's sixteen
        // pixels lie in the row, end with it or reach past it
        {0.4f, 0.02f, 20.0f},
        {-1.1f, 0.1f, 21.0f},
    };
    drawcasesonpaths(rng, cases, ZO_RENDER_MAP, MAP, [](const auto &c, int32_t mode, auto &vertex) {
        // the left edge moves one pixel a row: the rows on the screen are 48 down to 29
        // pixels long (less left), the right edge lies past the screen's unless moved in
        const float sx = (float)zo_screen_getsizex(), sy = (float)zo_screen_getsizey();
        const float xy[3][2] = {{sx - 48.0f - c.left, sy - 20.0f},
                                {sx + 100.0f - c.left * 1.5f, sy - 20.0f},
                                {sx + 12.0f - c.left, sy + 40.0f}};
        const float w[3] = {0.01f, 0.013f, 0.011f};
        for (int32_t k = 0; k < 3; k++) {
            const float x = xy[k][0] - xy[0][0], y = xy[k][1] - xy[0][1];
            const float colour[3] = {200.0f + 40.0f * (float)k, 90.0f, 30.0f};
            vertex[k][0] = xy[k][0];
            vertex[k][1] = xy[k][1];
            vertex[k][2] = w[k];
            for (int32_t i = 0; i < 3; i++)
                vertex[k][3 + i] =
                    zo_render_ispointcolor(mode) ? colour[i] * 65536.0f * w[k] : colour[i];
            vertex[k][6] = (200.0f + c.du * x) * 32768.0f * w[k];
            vertex[k][7] = (300.5f + c.dv * x + 0.4f * y) * 32768.0f * w[k];
        }
    });
}

// Texture coordinates whose corrected values leave the 32-bit range (either way, or
// only across a block) saturate alike on every path, as the model converts them.
TEST_F(RenderSpanTest, TextureCoordinatesPastTheIntegerRangeSaturateAlike)
{
    Rng rng;
    NoiseTexture k16(ZO_RENDER_KIND16, rng);
    const Texture tex{k16.record.kind, k16.pixels.data(), k16.palette.data()};
    // texel coordinates at the three vertices, in 16.16 units before the division by w
    const float cases[][3][2] = {
        {{3e9f, 3e9f}, {3e9f, -3e9f}, {-3e9f, 3e9f}},
        {{1e20f, 1e20f}, {-1e20f, 1e20f}, {1e20f, -1e20f}},
        {{2.1e9f, 0.0f}, {2.2e9f, 0.0f}, {2.1e9f, 1e6f}},
        {{-2.1e9f, -2.2e9f}, {-2.2e9f, -2.1e9f}, {0.0f, 0.0f}},
    };
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    uint16_t *screen = zo_screen_getbuffer();
    uint32_t *zbuffer = ptr_trendersoft->zbuffer;
    std::vector<uint16_t> modelscreen(n, 0x1234);
    std::vector<uint32_t> modelz(n, 0xFFFFFFFFu);
    const Model model{modelscreen.data(), modelz.data(), sx, sy};
    const float xy[3][2] = {{5.0f, 3.0f}, {(float)sx - 5.0f, 10.0f}, {20.0f, (float)sy - 2.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[1][0]);
        bool modelled = false;
        for (const int32_t path : spanpaths()) {
            ASSERT_EQ(zo_render_setspanpath(path), path);
            std::fill(screen, screen + n, (uint16_t)0x1234);
            std::fill(zbuffer, zbuffer + n, 0xFFFFFFFFu);
            zo_render_polygonshader(&k16.material, 255, ZO_RENDER_MAP, 1);
            zo_render_polygonbegin(3);
            for (int32_t k = 0; k < 3; k++) {
                const float w = 0.01f + 0.005f * (float)k;
                zo_render_polygonvertex(xy[k][0], xy[k][1], w, 255.0f, 255.0f, 255.0f, c[k][0] * w,
                                        c[k][1] * w);
            }
            zo_render_polygonend();
            if (!modelled) {
                std::fill(modelscreen.begin(), modelscreen.end(), (uint16_t)0x1234);
                std::fill(modelz.begin(), modelz.end(), 0xFFFFFFFFu);
                modelfill(model, MAP, PLAIN, tex);
                modelled = true;
                ASSERT_NE(std::count(modelscreen.begin(), modelscreen.end(), (uint16_t)0x1234),
                          (std::ptrdiff_t)n);
            }
            ASSERT_EQ(std::memcmp(modelscreen.data(), screen, n * 2), 0) << "path " << path;
        }
    }
}

// Tints (flat, or Gouraud colours) and alphas past the channel range (where the tinted
// texel no longer fits 8 bits) and at its ends, over long rows broken into runs of every
// length by the depth noise: every path, the whole texture blocks of the widest included,
// leaves the screen as the model does.
TEST_F(RenderSpanTest, TintsInAndPastTheChannelRangeMatchTheModel)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // the comparison below reaches the 512-bit blocks on a processor that runs them
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
        EXPECT_EQ(zo_render_spanbest(), ZO_RENDER_SPANWIDE16);
    }
#endif
    Rng rng;
    NoiseTexture k8(ZO_RENDER_KIND8, rng), k12(ZO_RENDER_KIND12, rng), k16(ZO_RENDER_KIND16, rng);
    const float tints[][3] = {{255, 255, 255},          {256, 255, 0},
                              {-1, 128, 128},           {128, 300, 17},
                              {131072, 131072, 131072}, {-70000, 5e6f, 200}};
    const Filler fillers[] = {
        {ZO_RENDER_MAP, MAP, PLAIN},         {ZO_RENDER_MAPTRANS, MAP, TRANS},
        {ZO_RENDER_MAPMUL, MAP, MUL},        {ZO_RENDER_MAPSUB, MAP, SUB},
        {ZO_RENDER_GOURMAP, GOURMAP, PLAIN}, {ZO_RENDER_GOURMAPTRANS, GOURMAP, TRANS}};
    const int32_t alphas[] = {160, 255, 0, 256, -3};
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    const size_t n = (size_t)sx * sy;
    uint16_t *screen = zo_screen_getbuffer();
    uint32_t *zbuffer = ptr_trendersoft->zbuffer;
    std::vector<uint16_t> modelscreen(n), noise(n);
    std::vector<uint32_t> modelz(n), noisez(n);
    const Model model{modelscreen.data(), modelz.data(), sx, sy};
    int32_t compared = 0, drawn = 0;
    for (NoiseTexture *t : {&k8, &k12, &k16})
        for (const auto &fl : fillers)
            for (const auto &tint : tints) {
                const int32_t alpha = alphas[compared % 5];
                const bool point = zo_render_ispointcolor(fl.mode);
                SCOPED_TRACE(testing::Message()
                             << "mode " << fl.mode << " kind " << t->record.kind << " tint "
                             << tint[0] << " " << tint[1] << " " << tint[2] << " alpha " << alpha);
                const Texture tex{t->record.kind, t->pixels.data(), t->palette.data()};
                for (size_t j = 0; j < n; j++) {
                    noise[j] = (uint16_t)rng.next();
                    // every eighth pixel stored in front: runs of every length
                    noisez[j] = rng.next() % 8u == 0 ? 0u : 0xFFFFFFFFu;
                }
                // a triangle over most of the screen, from about a third of a texel per
                // pixel to several, so blocks read from the texel window and past it
                const float w[3] = {0.01f, 0.02f, 0.015f};
                const float xy[3][2] = {
                    {-10.0f, -5.0f}, {(float)sx + 30.0f, 10.0f}, {40.0f, (float)sy + 20.0f}};
                const float uv[3][2] = {{rng.range(0.0f, 512.0f), rng.range(0.0f, 512.0f)},
                                        {rng.range(-900.0f, 900.0f), rng.range(-200.0f, 200.0f)},
                                        {rng.range(-300.0f, 300.0f), rng.range(-900.0f, 900.0f)}};
                bool modelled = false;
                for (const int32_t path : spanpaths()) {
                    ASSERT_EQ(zo_render_setspanpath(path), path);
                    std::memcpy(screen, noise.data(), n * 2);
                    std::memcpy(zbuffer, noisez.data(), n * 4);
                    zo_render_polygonshader(&t->material, alpha, fl.mode, 1);
                    zo_render_polygonbegin(3);
                    for (int32_t k = 0; k < 3; k++) {
                        // Gouraud colours in 16.16 before the division by w
                        const float c = point ? 65536.0f * w[k] : 1.0f;
                        zo_render_polygonvertex(xy[k][0], xy[k][1], w[k], tint[0] * c, tint[1] * c,
                                                tint[2] * c, uv[k][0] * 32768.0f * w[k],
                                                uv[k][1] * 32768.0f * w[k]);
                    }
                    zo_render_polygonend();
                    if (!modelled) {
                        modelscreen = noise;
                        modelz = noisez;
                        modelfill(model, fl.family, fl.blend, tex);
                        modelled = true;
                        drawn += modelscreen != noise;
                    }
                    ASSERT_EQ(std::memcmp(modelscreen.data(), screen, n * 2), 0) << "path " << path;
                }
                compared++;
            }
    EXPECT_EQ(compared, 3 * 6 * 6);
    EXPECT_GT(drawn, compared * 3 / 4);
}

// Gouraud colours that differ from vertex to vertex, so a row's colours run from one end
// to the other: all within the channel range up to its very ends (no block of such a row
// checks its colours), or leaving it above or below partway along a row (its blocks then
// check their own), one channel alone included, or far past it (the differences along a
// row no longer fit 32 bits once times 16, and some colours saturate the integer range);
// or the same at every vertex, so no row's colours step, inside the range, at its ends or
// past them in one channel. Whole rows pass their depth test, so the rows go by whole
// texture blocks; every path leaves the screen and the z-buffer as the model does.
TEST_F(RenderSpanTest, GouraudColoursRunningToAndPastTheChannelRangeMatchTheModel)
{
    Rng rng;
    const struct {
        float colour[3][3]; // red, green, blue at each vertex
    } cases[] = {
        {{{0.0f, 0.0f, 0.0f}, {255.99f, 255.99f, 255.99f}, {128.0f, 1.0f, 254.0f}}},
        {{{200.0f, 200.0f, 200.0f}, {300.0f, 250.0f, 100.0f}, {150.0f, 150.0f, 150.0f}}},
        {{{-30.0f, 10.0f, 100.0f}, {100.0f, 100.0f, 100.0f}, {60.0f, 60.0f, 60.0f}}},
        {{{255.0f, 255.0f, 255.0f}, {255.0f, 255.0f, 256.5f}, {255.0f, 255.0f, 250.0f}}},
        {{{10.0f, 250.0f, 30.0f}, {-0.5f, 250.0f, 30.0f}, {10.0f, 250.0f, 30.0f}}},
        {{{-3000.0f, 40000.0f, 128.0f}, {3000.0f, -40000.0f, 100.0f}, {0.0f, 0.0f, 5000.0f}}},
        {{{200.0f, 90.0f, 30.0f}, {200.0f, 90.0f, 30.0f}, {200.0f, 90.0f, 30.0f}}},
        {{{255.0f, 255.0f, 255.0f}, {255.0f, 255.0f, 255.0f}, {255.0f, 255.0f, 255.0f}}},
        {{{0.5f, 254.9f, 0.0f}, {0.5f, 254.9f, 0.0f}, {0.5f, 254.9f, 0.0f}}},
        {{{256.0f, 128.0f, 128.0f}, {256.0f, 128.0f, 128.0f}, {256.0f, 128.0f, 128.0f}}},
        {{{40.0f, -1.0f, 40.0f}, {40.0f, -1.0f, 40.0f}, {40.0f, -1.0f, 40.0f}}},
    };
    drawcasesonpaths(rng, cases, ZO_RENDER_GOURMAP, GOURMAP,
                     [](const auto &c, int32_t, auto &vertex) {
                         const float w[3] = {0.02f, 0.01f, 0.015f};
                         const float xy[3][2] = {{-7.0f, 3.0f},
                                                 {(float)zo_screen_getsizex() + 5.0f, 20.0f},
                                                 {60.0f, (float)zo_screen_getsizey() - 10.0f}};
                         const float uv[3][2] = {{20.0f, 30.0f}, {230.0f, 60.0f}, {40.0f, 150.0f}};
                         for (int32_t k = 0; k < 3; k++) {
                             vertex[k][0] = xy[k][0];
                             vertex[k][1] = xy[k][1];
                             vertex[k][2] = w[k];
                             for (int32_t i = 0; i < 3; i++)
                                 vertex[k][3 + i] = c.colour[k][i] * 65536.0f * w[k];
                             vertex[k][6] = uv[k][0] * 32768.0f * w[k];
                             vertex[k][7] = uv[k][1] * 32768.0f * w[k];
                         }
                     });
}

#if ZO_RENDER_LANES
// The lanes' packing clamps every channel value to 0 .. 255 as the pixel-at-a-time rows
// do, far outside the range too (where a narrowing saturates).
TEST(RenderLanesTest, PackingClampsEveryChannelValue)
{
    using namespace zo_render_lanes;
    const int32_t values[] = {INT32_MIN, -65536, -32769, -32768, -256,  -1,       0,   1,
                              7,         8,      127,    128,    254,   255,      256, 263,
                              32767,     32768,  65535,  65536,  70000, INT32_MAX};
    const int32_t n = (int32_t)(sizeof values / sizeof values[0]);
    int32_t checked = 0;
    for (int32_t i = 0; i < n; i++)
        for (int32_t k = 0; k < n; k += 8) {
            vi r, g, b;
            for (int32_t j = 0; j < 8; j++) {
                r[j] = values[i];
                g[j] = values[(k + j) % n];
                b[j] = values[(i + k + 3 * j) % n];
            }
            const vh p = packclamped(r, g, b);
            for (int32_t j = 0; j < 8; j++) {
                const uint16_t want = (uint16_t)((clamp255(r[j]) >> 3) << 11 |
                                                 (clamp255(g[j]) >> 2) << 5 | clamp255(b[j]) >> 3);
                ASSERT_EQ(p[j], want) << r[j] << " " << g[j] << " " << b[j];
                checked++;
            }
        }
    EXPECT_EQ(checked, n * ((n + 7) / 8) * 8);
}
#endif

#if ZO_RENDER_WIDE
// Sixteen pixels of the 256-bit path's translucent blend: tinted channels s (red, green,
// blue) over the screen's pixels old by alpha a, with dither d0 (red and blue) and d1.
ZO_RENDER_BLENDFN void blendsixteen(int32_t a, const uint16_t s[3][16], const uint16_t old[16],
                                    const uint16_t d0[16], const uint16_t d1[16], uint16_t out[16])
{
    zo_trenderspanblend k;
    zo_render_spanblendstart(k, a, d0, d1);
    __m256i c[3], o;
    for (int32_t i = 0; i < 3; i++)
        std::memcpy(&c[i], s[i], sizeof c[i]);
    std::memcpy(&o, old, sizeof o);
    const __m256i p = zo_render_spanblendtrans(c[0], c[1], c[2], o, k);
    std::memcpy(out, &p, sizeof p);
}

// The 256-bit path's translucent blend gives the pixel-at-a-time blend's bytes over its
// whole range: every alpha it takes (1 .. 255), every tinted channel a texture gives (red
// and blue up to 248, green up to 252), and every screen channel with every dither.
TEST(RenderSpanBlendTest, TranslucentBlendMatchesThePixelBlendOverItsWholeRange)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no 256-bit integer vectors";
    // lane j of every vector takes dither j & 7 and j & 3; over sixteen vectors, pixel
    // i = 16 q + j holds red i >> 3 and green i >> 2, so each screen channel meets each
    // dither (blue takes the red's values in another order)
    uint16_t d0[16], d1[16], old[16][16];
    for (int32_t j = 0; j < 16; j++) {
        d0[j] = (uint16_t)(j & 7);
        d1[j] = (uint16_t)(j & 3);
    }
    for (int32_t q = 0; q < 16; q++)
        for (int32_t j = 0; j < 16; j++) {
            const int32_t i = 16 * q + j;
            old[q][j] = (uint16_t)((i >> 3) << 11 | (i >> 2) << 5 | ((i >> 3) ^ 21));
        }
    int64_t compared = 0;
    for (int32_t a = 1; a <= 255; a++)
        for (int32_t sv = 0; sv <= 252; sv++) {
            const int32_t S[3] = {std::min(sv, 248), sv, std::min(252 - sv, 248)};
            uint16_t s[3][16];
            for (int32_t c = 0; c < 3; c++)
                std::fill(s[c], s[c] + 16, (uint16_t)S[c]);
            for (int32_t q = 0; q < 16; q++) {
                uint16_t out[16];
                blendsixteen(a, s, old[q], d0, d1, out);
                for (int32_t j = 0; j < 16; j++) {
                    const uint16_t px = old[q][j];
                    const int32_t D[3] = {(px >> 11 & 31) << 3, (px >> 5 & 63) << 2,
                                          (px & 31) << 3};
                    int32_t want[3];
                    for (int32_t c = 0; c < 3; c++)
                        want[c] =
                            clamp255(D[c] + (c == 1 ? d1[j] : d0[j]) + asr(a * (S[c] - D[c]), 8));
                    const uint16_t pixel =
                        (uint16_t)((want[0] >> 3) << 11 | (want[1] >> 2) << 5 | want[2] >> 3);
                    if (out[j] != pixel)
                        FAIL() << "alpha " << a << " channels " << S[0] << " " << S[1] << " "
                               << S[2] << " screen " << px << " lane " << j << ": " << out[j]
                               << " for " << pixel;
                    compared++;
                }
            }
        }
    EXPECT_EQ(compared, 255 * 253 * 256);
}
#endif

} // namespace
