// The graphics stand-in's pixel pipeline, plain form: the state read per primitive,
// one pixel at a time through depth, texturing, alpha test and blend, and the choice
// between this form and the wide one for each span.
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_sprite.h"
#include "platform/sdk/gx_state.h"

#include <cstring>
#include <vector>

namespace
{

// The per-pixel steps are forced inline: the pixel loop is where the time goes.
#define PIXELSTEP inline __attribute__((always_inline))

// Any mode other than subtract or blend falls to GXBLEND_NONE, where the source replaces the
// frame's colour.
gxblendkind blendof()
{
    GXBlendFactor fs = g_gx.blendsource, fd = g_gx.blenddestination;
    switch (g_gx.blend) {
    case GX_BM_SUBTRACT:
        return GXBLEND_SUB;
    case GX_BM_BLEND:
        // The named pairs are more than shortcuts, since gxblendchannel rounds them differently.
        // With s = 255, d = 0, a = 255 this form gives (255 * 255) >> 8 = 254, while GXBLEND_OTHER
        // gives (65025 + 127) / 255 = 255.
        if (fs == GX_BL_SRCALPHA && fd == GX_BL_INVSRCALPHA)
            return GXBLEND_TRANS;
        if (fs == GX_BL_ONE && fd == GX_BL_ONE)
            return GXBLEND_ADD;
        if (fs == GX_BL_DSTCLR && fd == GX_BL_SRCCLR)
            return GXBLEND_MUL;
        return GXBLEND_OTHER;
    default:
        return GXBLEND_NONE;
    }
}

// 0 means no mask, and gxsample then wraps through gxwraptexel. A repeating side of 64 gives 63,
// so texel -1 reads texel 63; a side of 48 gives 0 and wraps by remainder.
uint32_t repeatmask(uint32_t size, uint8_t mode)
{
    return mode == GX_REPEAT && size > 1 && (size & (size - 1)) == 0 ? size - 1 : 0;
}

// One pixel through depth, texturing, alpha test and blend. attr holds r, g, b, a,
// s, t; zf the depth in units of the 24-bit buffer.
template <gxtevkind TEV>
PIXELSTEP void fragment(const gxrasterstate &st, uint32_t *crow, uint32_t *zrow, int32_t x,
                        float zf, const float *attr)
{
    uint32_t z = gxtodepth(zf);
    // zrow may be null without a depth test, so zp is read or written only under st.ztest.
    uint32_t *zp = st.ztest ? zrow + x : nullptr;
    // Testing here lets a pixel store its depth even if the alpha test then drops it. With zbefore
    // off the same test runs after the alpha test, and a dropped pixel leaves the depth as it was.
    if (st.ztest && st.zbefore) {
        if (!gxcompare(st.zfunction, z, *zp))
            return;
        if (st.zupdate)
            *zp = z;
    }
    uint32_t c[4];
    if constexpr (TEV == GXTEV_COLOUR) {
        for (int i = 0; i < 4; i++)
            c[i] = gxtochannel(attr[i]);
    } else {
        uint32_t t = gxsample(st, attr[4], attr[5]);
        uint32_t texel[4] = {(t >> 16) & 255, (t >> 8) & 255, t & 255, t >> 24};
        if constexpr (TEV == GXTEV_MODULATE) {
            // The + 1 lets a full colour keep the texel: 200 * (255 + 1) >> 8 = 200, while a
            // colour of 0 gives 200 * 1 >> 8 = 0.
            for (int i = 0; i < 4; i++)
                c[i] = (texel[i] * (gxtochannel(attr[i]) + 1)) >> 8;
        } else {
            for (int i = 0; i < 4; i++)
                c[i] = texel[i];
        }
    }
    if (st.alphatest && !gxalphapasses(st, c[3]))
        return;
    if (st.ztest && !st.zbefore) {
        if (!gxcompare(st.zfunction, z, *zp))
            return;
        if (st.zupdate)
            *zp = z;
    }
    // With colour updates off the pixel may still have written its depth above.
    if (st.colourupdate)
        gxputcolour(st, crow + x, c);
}

// The plain span, made once per texture stage and projection, so no pixel asks for
// them.
template <gxtevkind TEV, bool AFFINE>
void span(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow, int32_t x0,
          int32_t x1, int64_t w1, int64_t w2)
{
    // Only the attributes that fragment reads for this stage are worked out: r, g, b, a for colour
    // alone, s and t for the texel alone, all six for modulate. The others stay unset in attr.
    constexpr int fromatt = TEV == GXTEV_TEXEL ? 4 : 0;
    constexpr int natt = TEV == GXTEV_COLOUR ? 4 : 6;
    float attr[6];
    for (int32_t x = x0; x <= x1; x++) {
        // relative to vertex 0, so a value equal at the three corners is exact
        float b1 = float(w1) * g.inv, b2 = float(w2) * g.inv;
        // Depth is linear across the screen and takes no q; the attributes are held times 1/w, so
        // q, which is w, brings them back.
        float z = g.z0 + b1 * g.dz1 + b2 * g.dz2;
        float q = AFFINE ? g.q0 : 1.0f / (g.iw0 + b1 * g.diw1 + b2 * g.diw2);
        for (int i = fromatt; i < natt; i++)
            attr[i] = (g.attr0[i] + b1 * g.da1[i] + b2 * g.da2[i]) * q;
        fragment<TEV>(st, crow, zrow, x, z, attr);
        // The weights step as integers, so no rounding error builds up along the row.
        w1 += g.step1;
        w2 += g.step2;
    }
}

int32_t g_portable = 0; // sdk_gx_setportableraster
int32_t g_check = 0;    // sdk_gx_setrastercheck
uint64_t g_checked = 0, g_mismatches = 0;

// Both forms of one span from the same bytes; the plain one's stay.
void checkedspan(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                 int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    // Kept between calls so their storage is reused. Each holds the span's n colour words,
    // followed by its n depth words when there is a depth row.
    static std::vector<uint32_t> before, wide;
    size_t n = size_t(x1 - x0 + 1);
    uint32_t *z = zrow ? zrow + x0 : nullptr;
    before.assign(crow + x0, crow + x0 + n);
    if (z)
        before.insert(before.end(), z, z + n);
    // A refusal has drawn nothing, so the row still holds its first bytes and the plain form can
    // draw at once. Such pixels are not counted as checked.
    if (!gx_spanwide(st, g, crow, zrow, x0, x1, w1, w2)) {
        gx_spanplain(st, g, crow, zrow, x0, x1, w1, w2);
        return;
    }
    wide.assign(crow + x0, crow + x0 + n);
    if (z)
        wide.insert(wide.end(), z, z + n);
    // The first bytes must be back before the plain form runs, since blending and the depth test
    // read them; otherwise it would draw over the wide form's result.
    memcpy(crow + x0, before.data(), n * 4);
    if (z)
        memcpy(z, before.data() + n, n * 4);
    gx_spanplain(st, g, crow, zrow, x0, x1, w1, w2);
    for (size_t i = 0; i < n; i++) {
        bool same = crow[x0 + i] == wide[i] && (!z || z[i] == wide[n + i]);
        // A pixel that differs in both colour and depth counts once.
        g_mismatches += same ? 0 : 1;
    }
    g_checked += n;
}

} // namespace

bool gx_cpuavx2()
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool gx_cpuavx512()
{
#if defined(__x86_64__)
    // VL is not asked for here, so a true answer is not enough for the kernels that need it as
    // well.
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return avx512;
#else
    return false;
#endif
}

void gx_rasterstate(gxrasterstate *st)
{
    st->ztest = g_gx.ztest != 0;
    st->zbefore = g_gx.zbefore != 0;
    st->zupdate = g_gx.zupdate != 0;
    st->colourupdate = g_gx.colourupdate != 0;
    st->zfunction = g_gx.zfunction;
    // Only this combination is recognised as passing every pixel. Others that also do, such as OR
    // with one GX_ALWAYS, keep the test and draw the same pixels.
    st->alphatest = !(g_gx.alphaop == GX_AOP_AND && g_gx.alphacomp[0] == GX_ALWAYS &&
                      g_gx.alphacomp[1] == GX_ALWAYS);
    for (int i = 0; i < 2; i++) {
        st->alphacomp[i] = g_gx.alphacomp[i];
        st->alpharef[i] = g_gx.alpharef[i];
    }
    st->alphaop = g_gx.alphaop;
    st->tevmode = g_gx.tevmode;
    st->tev = g_gx.tevmode == GX_PASSCLR    ? GXTEV_COLOUR
              : g_gx.tevmode == GX_MODULATE ? GXTEV_MODULATE
                                            : GXTEV_TEXEL;
    st->blend = blendof();
    st->blendsource = g_gx.blendsource;
    st->blenddestination = g_gx.blenddestination;
    gxtexels tex = gxtexels();
    // The stage must be settled first: a colour-only primitive skips the texture decode.
    if (st->tev != GXTEV_COLOUR)
        gx_texels(&tex);
    st->texels = tex.texels;
    st->width = tex.width;
    st->height = tex.height;
    st->wraps = tex.wraps;
    st->wrapt = tex.wrapt;
    st->maskx = repeatmask(tex.width, tex.wraps);
    st->masky = repeatmask(tex.height, tex.wrapt);
}

// Texture stage and projection are chosen here once per span, giving one of six instances of the
// pixel loop.
void gx_spanplain(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                  int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    switch (st.tev) {
    case GXTEV_COLOUR:
        return g.affine ? span<GXTEV_COLOUR, true>(st, g, crow, zrow, x0, x1, w1, w2)
                        : span<GXTEV_COLOUR, false>(st, g, crow, zrow, x0, x1, w1, w2);
    case GXTEV_MODULATE:
        return g.affine ? span<GXTEV_MODULATE, true>(st, g, crow, zrow, x0, x1, w1, w2)
                        : span<GXTEV_MODULATE, false>(st, g, crow, zrow, x0, x1, w1, w2);
    default:
        return g.affine ? span<GXTEV_TEXEL, true>(st, g, crow, zrow, x0, x1, w1, w2)
                        : span<GXTEV_TEXEL, false>(st, g, crow, zrow, x0, x1, w1, w2);
    }
}

// The check outranks the portable switch and takes lone pixels too, but needs AVX2. Otherwise the
// order of the conditions matters: gx_spanwide is reached only once AVX2 is known, and its refusal
// leads to the plain span.
void gx_span(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
             int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    // a lone pixel is quicker through the plain span than through a vector pass
    if (g_check && gx_cpuavx2())
        checkedspan(st, g, crow, zrow, x0, x1, w1, w2);
    else if (g_portable || !gx_cpuavx2() || x1 == x0 ||
             !gx_spanwide(st, g, crow, zrow, x0, x1, w1, w2))
        gx_spanplain(st, g, crow, zrow, x0, x1, w1, w2);
}

void gx_spanrows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    // lone pixels are quicker through the plain span than through a vector pass: a
    // triangle of lone pixels needs no vector set-up
    bool longrow = false;
    // One row of two or more pixels is enough to make the vector set-up worthwhile for the whole
    // batch.
    for (int32_t i = 0; i < n && !longrow; i++)
        longrow = rows[i].x1 > rows[i].x0;
    // Under the check lone pixels go on to gx_span, so that they are compared as well.
    if (!longrow && !g_check) {
        for (int32_t i = 0; i < n; i++)
            gx_spanplain(st, g, rows[i].crow, rows[i].zrow, rows[i].x0, rows[i].x1, rows[i].w1,
                         rows[i].w2);
        return;
    }
    // gx_spanrowswide is called only with the check off, the wide form allowed and AVX2 present.
    // When it refuses it has drawn nothing, so drawing every row again through gx_span blends no
    // pixel twice.
    if (g_check || g_portable || !gx_cpuavx2() || !gx_spanrowswide(st, g, rows, n))
        for (int32_t i = 0; i < n; i++)
            gx_span(st, g, rows[i].crow, rows[i].zrow, rows[i].x0, rows[i].x1, rows[i].w1,
                    rows[i].w2);
}

// attr holds final values here, already multiplied by w, unlike those in gxcorner and gxgradients.
void gx_pixel(const gxrasterstate &st, uint32_t *crow, uint32_t *zrow, int32_t x, float z,
              const float *attr)
{
    switch (st.tev) {
    case GXTEV_COLOUR:
        fragment<GXTEV_COLOUR>(st, crow, zrow, x, z, attr);
        break;
    case GXTEV_MODULATE:
        fragment<GXTEV_MODULATE>(st, crow, zrow, x, z, attr);
        break;
    default:
        fragment<GXTEV_TEXEL>(st, crow, zrow, x, z, attr);
        break;
    }
}

// gx_sprites512 asks this to keep its own form out of use while the check runs.
bool gx_rastercheck()
{
    return g_check != 0;
}

int32_t sdk_gx_wideraster()
{
    // This tells of the switch and the processor, not of a given span: lone pixels and refused
    // states still draw plain.
    return !g_portable && gx_cpuavx2() ? 1 : 0;
}

void sdk_gx_setportableraster(int32_t on)
{
    g_portable = on != 0;
}

void sdk_gx_setrastercheck(int32_t on)
{
    g_check = on != 0;
    // Both counts restart on every call, even one that turns the check off, so read them before
    // that.
    g_checked = g_mismatches = 0;
}

uint64_t sdk_gx_rastercheckedpixels()
{
    return g_checked;
}

uint64_t sdk_gx_rastermismatches()
{
    return g_mismatches;
}

// The counts grow whether or not the check is on; the caller decides when to report.
void gx_rastercheckcount(uint64_t checked, uint64_t mismatches)
{
    g_checked += checked;
    g_mismatches += mismatches;
}
