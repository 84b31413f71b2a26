// The span fillers' shared parts: the dither and bilinear tables, the flat plain run,
// the choice of path and the table of fillers by mode and kind.
#include "engine/3d/render/zo_render_spanfill.h"

// clang-format off
const int32_t zo_render_ditheringmatrix[2][4][4] = {
    {{0, 4, 2, 6}, {6, 2, 4, 0}, {3, 7, 1, 5}, {5, 1, 7, 3}},
    {{0, 2, 1, 2}, {2, 1, 2, 0}, {1, 2, 0, 2}, {2, 0, 2, 1}},
};
// The sixteen entries are 0..15, each once, times k. With k = 4096 they divide 65536 into equal
// steps, the largest entry being 61440.
#define SPAN_BAYER(k) \
    {{0 * k, 8 * k, 2 * k, 10 * k}, {12 * k, 4 * k, 14 * k, 6 * k}, \
     {3 * k, 11 * k, 1 * k, 9 * k}, {15 * k, 7 * k, 13 * k, 5 * k}}
// clang-format on
const int32_t zo_render_bilinearmatrix8[4][4] = SPAN_BAYER(4096);
// Half the scale of the table above: the steps divide 32768, and the largest entry is 30720.
const int32_t zo_render_bilinearmatrix32[4][4] = SPAN_BAYER(2048);

#if ZO_RENDER_WIDE
// n pixels at out repeating the four of p, 32 to a 512-bit store, the last ones under a
// mask.
__attribute__((target("avx512f,avx512bw"))) static void patternsixteen(uint16_t *out, int32_t n,
                                                                       const uint16_t p[4])
{
    long long q;
    // Four 16-bit pixels fill one 64-bit lane exactly. The copy avoids reading p through a pointer
    // of another type.
    std::memcpy(&q, p, sizeof q);
    const __m512i v = _mm512_set1_epi64(q);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32)
        _mm512_storeu_si512(out + i, v);
    // At most 31 pixels are left, so the shift stays below 32; five left give the mask 0x1f. The
    // test skips the store when nothing remains.
    if (i < n)
        _mm512_mask_storeu_epi16(out + i, (__mmask32)((1u << (n - i)) - 1), v);
}

// The same, 16 to a 256-bit store, the last ones one at a time.
__attribute__((target("avx2"))) static void patterneight(uint16_t *out, int32_t n,
                                                         const uint16_t p[4])
{
    long long q;
    std::memcpy(&q, p, sizeof q);
    const __m256i v = _mm256_set1_epi64x(q);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), v);
    // i is a multiple of 16 on entry, so i & 3 carries the pattern on without a break.
    for (; i < n; i++)
        out[i] = p[i & 3];
}
#endif

void zo_render_flatrun(uint16_t *line, int32_t y, int32_t x, int32_t n, const int32_t rgb[3])
{
    Walk<FLAT, PLAIN, NOKIND, false, false> walk;
    for (int32_t c = 0; c < 3; c++)
        walk.flat[c] = rgb[c];
    // The dither rows repeat every four lines, so y = 6 uses row 2 of both matrices.
    walk.drb = zo_render_ditheringmatrix[0][y & 3];
    walk.dg = zo_render_ditheringmatrix[1][y & 3];
    walk.line = line;
#if ZO_RENDER_WIDE
    const int32_t path = zo_render_spanpath();
    // This comparison, like the clamp in zo_render_setspanpath, relies on the path constants
    // rising from portable to widest. An empty run must not get past it to the pattern writers.
    if (path >= ZO_RENDER_SPANWIDE && n > 0) {
        uint16_t p[4];
        // The phase is 0 for even x and 2 for odd x. It has to equal the one passed to flatpattern
        // below, or the dither would shift with the path. p[0] belongs to pixel x, as the pattern
        // writers start at line + x.
        walk.flatpixels((2 * x) & 3, p);
        if (path == ZO_RENDER_SPANWIDE16)
            patternsixteen(line + x, n, p);
        else
            patterneight(line + x, n, p);
        return;
    }
#endif
    walk.flatpattern(x, n, (2 * x) & 3);
}

static int32_t span_path = -1; // until the first use: the best path

int32_t zo_render_spanbest()
{
#if ZO_RENDER_WIDE
    // The processor is asked once and the answer kept. The widest path needs all three AVX-512
    // feature sets on top of AVX2; if one is absent, the 256-bit path is taken.
    static const int32_t best =
        !__builtin_cpu_supports("avx2")
            ? ZO_RENDER_SPANLANES
            : (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vl")
                   ? ZO_RENDER_SPANWIDE16
                   : ZO_RENDER_SPANWIDE);
    return best;
#elif ZO_RENDER_LANES
    return ZO_RENDER_SPANLANES;
#else
    return ZO_RENDER_SPANPORTABLE;
#endif
}

int32_t zo_render_spanpath()
{
    // The choice is made on the first call unless zo_render_setspanpath has already set one.
    if (span_path < 0)
        span_path = zo_render_spanbest();
    return span_path;
}

int32_t zo_render_setspanpath(int32_t path)
{
    // A request above the best path is lowered to it, since the processor may lack the wider
    // instructions, and one below the portable path is raised. The return value is the path in
    // effect, which may differ from the request.
    const int32_t best = zo_render_spanbest();
    span_path =
        path < ZO_RENDER_SPANPORTABLE ? ZO_RENDER_SPANPORTABLE : (path > best ? best : path);
    return span_path;
}

zo_render_filler zo_render_getfiller(int32_t mode, int32_t kind)
{
    // Indexed directly by mode, so the order must follow the mode constants. Modes 0 and 1 have no
    // filler, and triangle() draws nothing for them.
    static const zo_render_filler untextured[] = {
        nullptr,
        nullptr,
        zo_render_flat16,
        zo_render_flattrans16,
        zo_render_flatadd16,
        zo_render_flatsub16,
        zo_render_flatmul16,
        zo_render_gour16,
        zo_render_gourtrans16,
        zo_render_gouradd16,
        zo_render_goursub16,
        zo_render_gourmul16,
    };
    // modes 12..25, each as kind 0, 4, 3
    static const zo_render_filler textured[14][3] = {
        {zo_render_map8, zo_render_map12, zo_render_map16},
        {zo_render_maptrans8, zo_render_maptrans12, zo_render_maptrans16},
        {zo_render_mapadd8, zo_render_mapadd12, zo_render_mapadd16},
        {zo_render_mapsub8, zo_render_mapsub12, zo_render_mapsub16},
        {zo_render_mapmul8, zo_render_mapmul12, zo_render_mapmul16},
        {zo_render_mapbinary8, zo_render_mapbinary12, zo_render_mapbinary16},
        {zo_render_mapalpha8, zo_render_mapalpha12, zo_render_mapalpha16},
        {zo_render_gourmap8, zo_render_gourmap12, zo_render_gourmap16},
        {zo_render_gourmaptrans8, zo_render_gourmaptrans12, zo_render_gourmaptrans16},
        {zo_render_gourmapadd8, zo_render_gourmapadd12, zo_render_gourmapadd16},
        {zo_render_gourmapsub8, zo_render_gourmapsub12, zo_render_gourmapsub16},
        {zo_render_gourmapmul8, zo_render_gourmapmul12, zo_render_gourmapmul16},
        {zo_render_gourmapbinary8, zo_render_gourmapbinary12, zo_render_gourmapbinary16},
        {zo_render_gourmapalpha8, zo_render_gourmapalpha12, zo_render_gourmapalpha16},
    };
    // Guards both tables against a mode outside their rows.
    if (mode < 0 || mode >= ZO_RENDER_NBMODE)
        return nullptr;
    if (mode < ZO_RENDER_MAP)
        return untextured[mode];
    // The kind values are not in column order, so they are mapped one by one. Mode 14 with
    // ZO_RENDER_KIND16 takes row 2, column 2: zo_render_mapadd16.
    const int32_t column = kind == ZO_RENDER_KIND8    ? 0
                           : kind == ZO_RENDER_KIND12 ? 1
                           : kind == ZO_RENDER_KIND16 ? 2
                                                      : -1;
    return column < 0 ? nullptr : textured[mode - ZO_RENDER_MAP][column];
}
