// Textures in the graphics stand-in: texture objects, decoding of the four tiled
// big-endian formats, nearest sampling of map 0 and the copy from the embedded
// frame into an RGB565 texture.
#include "platform/sdk/gx.h"
#include "platform/sdk/gx_blit.h"
#include "platform/sdk/gx_state.h"
#include "platform/sdk/os.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

// The texture object's fields, kept inside its 32 opaque bytes.
static_assert(sizeof(gxtexture) <= sizeof(GXTexObj), "texture object too small");

uint32_t be16(const uint8_t *p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

// Each tile decoder writes its texels in rows `stride` words apart. The 16-bit
// formats go through vectors of 16-bit lanes, one lane a texel: `lo` gathers green and
// blue, `hi` alpha and red, and the two interleave into the 32-bit texels. The
// portable vectors take two rows (eight texels) at a time; on processors with 256-bit
// integer vectors a whole 4 x 4 tile goes at once (the same conversions, wider).
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));

// Big-endian 16-bit values, as many as the vector holds.
template <typename V> inline void loadbe16(const uint8_t *p, V *v)
{
    memcpy(v, p, sizeof *v);
    *v = (*v << 8) | (*v >> 8);
}

// Texels 0-3 to one row, 4-7 to the next.
inline void store2rows(uint32_t *t, size_t stride, const u16x8 &lo, const u16x8 &hi)
{
    u16x8 first = __builtin_shufflevector(lo, hi, 0, 8, 1, 9, 2, 10, 3, 11);
    u16x8 second = __builtin_shufflevector(lo, hi, 4, 12, 5, 13, 6, 14, 7, 15);
    memcpy(t, &first, sizeof first);
    memcpy(t + stride, &second, sizeof second);
}

// Two 5-bit channels, at bits 8-12 and 0-4 of each lane, to 8 bits each by repeating
// their top bits.
template <typename V> inline void expand55(const V &q, V *out)
{
    *out = (q << 3) | ((q >> 2) & 0x0707);
}

// RGB565 to opaque ARGB8.
template <typename V> inline void fromrgb565(const V &v, V *lo, V *hi)
{
    V g = (v >> 5) & 63, b = v & 31, r = v >> 11;
    expand55(b, &b);
    expand55(r, &r);
    *lo = ((g << 2) | (g >> 4)) << 8 | b;
    *hi = r | 0xFF00;
}

// RGB5A3: top bit 1 is opaque RGB555, 0 is a 3-bit alpha over RGB444 (both forms
// computed and one chosen without a branch: texels mix the forms at random). 4 bits
// go to 8 by x 17, 3 bits by x 36 and the top two bits again.
template <typename V> inline void fromrgb5a3(const V &v, V *lo, V *hi)
{
    V olo = ((v & 0x03E0) << 3) | (v & 31), ohi = (v >> 10) & 31;
    expand55(olo, &olo);
    expand55(ohi, &ohi);
    ohi |= 0xFF00;
    V a = (v >> 12) & 7;
    V tlo = (((v & 0xF0) << 4) | (v & 0x0F)) * 17;
    V thi = (a * 36 | a >> 1) << 8 | ((v >> 8) & 15) * 17;
    V translucent = (v >> 15) - 1;
    *lo = olo ^ ((olo ^ tlo) & translucent);
    *hi = ohi ^ ((ohi ^ thi) & translucent);
}

// One 4 x 4 tile of 16-bit texels.
template <void (*convert)(const u16x8 &, u16x8 *, u16x8 *)>
__attribute__((always_inline)) inline void tile16(const uint8_t *p, uint32_t *t, size_t stride)
{
    for (int y = 0; y < 4; y += 2) {
        u16x8 v, lo, hi;
        loadbe16(p + 8 * y, &v);
        convert(v, &lo, &hi);
        store2rows(t + y * stride, stride, lo, hi);
    }
}

// One 4 x 4 RGBA8 tile: 32 bytes of A, R pairs, then 32 bytes of G, B pairs.
__attribute__((always_inline)) inline void tilergba8(const uint8_t *p, uint32_t *t, size_t stride)
{
    for (int y = 0; y < 4; y += 2) {
        u16x8 ar, gb;
        loadbe16(p + 8 * y, &ar);
        loadbe16(p + 32 + 8 * y, &gb);
        store2rows(t + y * stride, stride, gb, ar);
    }
}

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// One compressed block: two RGB565 end colours and 2-bit indices, high bits first.
void cmprblock(const uint8_t *block, uint32_t *t, size_t stride)
{
    uint32_t c0 = be16(block), c1 = be16(block + 2);
    uint32_t r0 = (c0 >> 11) << 3 | (c0 >> 13), g0 = ((c0 >> 5) & 63) << 2 | ((c0 >> 9) & 3),
             b0 = (c0 & 31) << 3 | ((c0 >> 2) & 7);
    uint32_t r1 = (c1 >> 11) << 3 | (c1 >> 13), g1 = ((c1 >> 5) & 63) << 2 | ((c1 >> 9) & 3),
             b1 = (c1 & 31) << 3 | ((c1 >> 2) & 7);
    uint32_t p[4];
    p[0] = argb(255, r0, g0, b0);
    p[1] = argb(255, r1, g1, b1);
    if (c0 > c1) {
        p[2] = argb(255, (2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3);
        p[3] = argb(255, (r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3);
    } else {
        p[2] = argb(255, (r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2);
        p[3] = 0;
    }
    for (uint32_t y = 0; y < 4; y++, t += stride) {
        uint32_t bits = block[4 + y];
        t[0] = p[bits >> 6];
        t[1] = p[(bits >> 4) & 3];
        t[2] = p[(bits >> 2) & 3];
        t[3] = p[bits & 3];
    }
}

// One 8 x 8 compressed tile: blocks top-left, top-right, bottom-left, bottom-right.
void tilecmpr(const uint8_t *p, uint32_t *t, size_t stride)
{
    cmprblock(p, t, stride);
    cmprblock(p + 8, t + 4, stride);
    cmprblock(p + 16, t + 4 * stride, stride);
    cmprblock(p + 24, t + 4 * stride + 4, stride);
}

// Decodes the tiles of `size` x `size` texels (`bytes` each) left to right, top to
// bottom, straight into the picture; the last tiles of a side that is not a whole
// number of tiles go through a scratch tile and lose their padding.
template <uint32_t size, uint32_t bytes, void (*tile)(const uint8_t *, uint32_t *, size_t)>
__attribute__((always_inline)) inline void tiles(const uint8_t *p, uint32_t w, uint32_t h,
                                                 uint32_t *out)
{
    uint32_t t[size * size];
    for (uint32_t ty = 0; ty < h; ty += size)
        for (uint32_t tx = 0; tx < w; tx += size, p += bytes) {
            uint32_t *row = out + size_t(ty) * w + tx;
            if (tx + size <= w && ty + size <= h) {
                tile(p, row, w);
                continue;
            }
            tile(p, t, size);
            uint32_t n = std::min(size, w - tx), rows = std::min(size, h - ty);
            for (uint32_t y = 0; y < rows; y++, row += w)
                memcpy(row, t + y * size, n * sizeof(uint32_t));
        }
}

// The portable decoding; 0, or -1 for a format it does not know.
int32_t decodeportable(const uint8_t *p, uint32_t w, uint32_t h, uint32_t format, uint32_t *out)
{
    switch (format) {
    case GX_TF_RGB565:
        tiles<4, 32, tile16<fromrgb565<u16x8>>>(p, w, h, out);
        return 0;
    case GX_TF_RGB5A3:
        tiles<4, 32, tile16<fromrgb5a3<u16x8>>>(p, w, h, out);
        return 0;
    case GX_TF_RGBA8:
        tiles<4, 64, tilergba8>(p, w, h, out);
        return 0;
    case GX_TF_CMPR:
        tiles<8, 32, tilecmpr>(p, w, h, out);
        return 0;
    default:
        return -1;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GX_WIDE 1
#define WIDE __attribute__((target("avx2")))

typedef uint16_t u16x16 __attribute__((vector_size(32)));

// A whole 4 x 4 tile of 16-bit texels: rows 0 and 2 interleave in one vector's two
// halves, rows 1 and 3 in the other's.
template <void (*convert)(const u16x16 &, u16x16 *, u16x16 *)>
WIDE inline void tile16wide(const uint8_t *p, uint32_t *t, size_t stride)
{
    u16x16 v, lo, hi;
    loadbe16(p, &v);
    convert(v, &lo, &hi);
    u16x16 even =
        __builtin_shufflevector(lo, hi, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
    u16x16 odd =
        __builtin_shufflevector(lo, hi, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
    const uint8_t *e = reinterpret_cast<const uint8_t *>(&even);
    const uint8_t *o = reinterpret_cast<const uint8_t *>(&odd);
    memcpy(t, e, 16);
    memcpy(t + stride, o, 16);
    memcpy(t + 2 * stride, e + 16, 16);
    memcpy(t + 3 * stride, o + 16, 16);
}

// The 8-bit channels of RGB565 colours, one a lane.
WIDE inline void channels(__m256i v, __m256i *r, __m256i *g, __m256i *b)
{
    *r = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(v, 11), 3), _mm256_srli_epi32(v, 13));
    __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(63));
    *g = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
    __m256i b5 = _mm256_and_si256(v, _mm256_set1_epi32(31));
    *b = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
}

// (2x + y) / 3 of channels: v * 683 >> 11 is v / 3 for every v up to 765.
WIDE inline __m256i third(__m256i x, __m256i y)
{
    __m256i sum = _mm256_add_epi32(_mm256_add_epi32(x, x), y);
    return _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(683)), 11);
}

WIDE inline __m256i half(__m256i x, __m256i y)
{
    return _mm256_srli_epi32(_mm256_add_epi32(x, y), 1);
}

// Opaque ARGB texels from their channels.
WIDE inline __m256i pack(__m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_set1_epi32(int32_t(0xFF000000u)), _mm256_slli_epi32(r, 16)),
        _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

// An 8 x 8 compressed tile at once. The eight end colours of its four blocks go
// through the vector lanes together (c0 of each block, then c1): their channels, the
// thirds and halves between the two ends of each block, and each block's choice of
// four colours or three and transparent. Then each row of the tile (a row of two
// blocks) is one lookup of its eight 2-bit indices into the two blocks' palettes.
WIDE void tilecmprwide(const uint8_t *p, uint32_t *t, size_t stride)
{
    const __m256i blocks = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    // per 128-bit half (two blocks a, b): c0 of a, c0 of b, c1 of a, c1 of b, byte-swapped
    const __m256i ends = _mm256_setr_epi8(1, 0, -1, -1, 9, 8, -1, -1, 3, 2, -1, -1, 11, 10, -1, -1,
                                          1, 0, -1, -1, 9, 8, -1, -1, 3, 2, -1, -1, 11, 10, -1, -1);
    __m256i c = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(blocks, ends),
                                            _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    // the other end of the same block in the same lane
    __m256i other = _mm256_permute2x128_si256(c, c, 1);
    __m256i r, g, b, ro, go, bo;
    channels(c, &r, &g, &b);
    channels(other, &ro, &go, &bo);
    // lanes 0-3: colour 0 of each block, 4-7: colour 1
    __m256i endcolours = pack(r, g, b);
    // lanes 0-3: colour 2, 4-7: colour 3 of the four-colour form
    __m256i thirds = pack(third(r, ro), third(g, go), third(b, bo));
    // lanes 0-3: colour 2, 4-7: 0 (transparent) of the three-colour form
    __m256i halves = _mm256_blend_epi32(pack(half(r, ro), half(g, go), half(b, bo)),
                                        _mm256_setzero_si256(), 0xF0);
    __m256i four = _mm256_cmpgt_epi32(c, other); // lanes 0-3: c0 > c1
    four = _mm256_permute2x128_si256(four, four, 0);
    __m256i mixed = _mm256_blendv_epi8(halves, thirds, four);
    // the palettes of blocks 0 and 1 (colours 0-3 each), and of blocks 2 and 3
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i top = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi32(endcolours, mixed), order);
    __m256i bottom = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi32(endcolours, mixed), order);
    // each block's four index bytes, in the four lanes of its palette
    __m256i topindex =
        _mm256_permutevar8x32_epi32(blocks, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3));
    __m256i bottomindex =
        _mm256_permutevar8x32_epi32(blocks, _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7));
    const __m256i three = _mm256_set1_epi32(3), second = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    for (int32_t y = 0; y < 4; y++) {
        // the row's index byte at bits 8y..8y+7, highest bits the leftmost texel
        __m256i shift =
            _mm256_add_epi32(_mm256_set1_epi32(8 * y), _mm256_setr_epi32(6, 4, 2, 0, 6, 4, 2, 0));
        __m256i i0 =
            _mm256_or_si256(_mm256_and_si256(_mm256_srlv_epi32(topindex, shift), three), second);
        __m256i i1 =
            _mm256_or_si256(_mm256_and_si256(_mm256_srlv_epi32(bottomindex, shift), three), second);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t + size_t(y) * stride),
                            _mm256_permutevar8x32_epi32(top, i0));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t + size_t(y + 4) * stride),
                            _mm256_permutevar8x32_epi32(bottom, i1));
    }
}

// The decoding with 256-bit vectors (the caller has checked that the processor has
// them); -1 for a format it leaves to the portable decoding.
WIDE __attribute__((flatten)) int32_t decodewide(const uint8_t *p, uint32_t w, uint32_t h,
                                                 uint32_t format, uint32_t *out)
{
    switch (format) {
    case GX_TF_RGB565:
        tiles<4, 32, tile16wide<fromrgb565<u16x16>>>(p, w, h, out);
        return 0;
    case GX_TF_RGB5A3:
        tiles<4, 32, tile16wide<fromrgb5a3<u16x16>>>(p, w, h, out);
        return 0;
    case GX_TF_CMPR:
        tiles<8, 32, tilecmprwide>(p, w, h, out);
        return 0;
    default:
        return -1;
    }
}
#endif

} // namespace

int32_t sdk_gx_widedecode()
{
#ifdef GX_WIDE
    return !g_gx.portabledecode && gx_cpuavx2() ? 1 : 0;
#else
    return 0;
#endif
}

void sdk_gx_setportabledecode(int32_t on)
{
    // textures decoded the other way are decoded again at their next draw
    if (g_gx.portabledecode != (on != 0))
        gx_texturecacheclear();
    g_gx.portabledecode = on != 0;
}

void sdk_gx_decodetexture(const void *data, uint32_t w, uint32_t h, uint32_t format, uint32_t *out)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (!p || !out)
        return;
#ifdef GX_WIDE
    if (sdk_gx_widedecode() && decodewide(p, w, h, format, out) == 0)
        return;
#endif
    if (decodeportable(p, w, h, format, out) != 0)
        std::fill(out, out + size_t(w) * h, 0xFFFFFFFFu);
}

gxtexture gx_textureof(const GXTexObj &object)
{
    gxtexture t;
    memcpy(&t, &object, sizeof t);
    return t;
}

void GXInitTexObj(GXTexObj *object, void *data, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wraps, GXTexWrapMode wrapt, uint8_t mipmap)
{
    if (!object)
        return;
    memset(object, 0, sizeof *object);
    gxtexture t{static_cast<const uint8_t *>(data),
                width,
                height,
                uint8_t(format),
                uint8_t(wraps),
                uint8_t(wrapt),
                mipmap};
    if (format != GX_TF_RGB565 && format != GX_TF_RGB5A3 && format != GX_TF_RGBA8 &&
        format != GX_TF_CMPR) {
        OSReport("GXInitTexObj: texture format %d not provided\n", int(format));
        t.data = nullptr;
    } else if (width > GX_MAX_TEXTURE_SIZE || height > GX_MAX_TEXTURE_SIZE) {
        OSReport("GXInitTexObj: %u x %u is larger than %d texels a side\n", unsigned(width),
                 unsigned(height), int(GX_MAX_TEXTURE_SIZE));
        t.data = nullptr;
    }
    memcpy(object, &t, sizeof t);
}

void GXLoadTexObj(const GXTexObj *object, GXTexMapID map)
{
    if (!object || map != GX_TEXMAP0)
        return;
    g_gx.texmap = *object;
    g_gx.texloaded = true;
    g_gx.texture = gx_textureof(*object).data;
    g_gx.texelsvalid = false;
    gx_traced("GXLoadTexObj");
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, uint8_t, uint8_t)
{
    uint32_t tw = format == GX_TF_CMPR ? 8 : 4;
    uint32_t w = (uint32_t(width) + tw - 1) / tw * tw, h = (uint32_t(height) + tw - 1) / tw * tw;
    switch (format) {
    case GX_TF_RGBA8:
        return w * h * 4;
    case GX_TF_CMPR:
        return w * h / 2;
    default:
        return w * h * 2;
    }
}

namespace
{

// Decoded textures, kept by their memory, format and size. Each keeps the bytes it
// was decoded from: the first use after a sync point or a data-cache flush compares
// them with the texture's memory and decodes again only when they differ, so an
// unchanged texture is decoded once however often the caches are invalidated.
struct texkey {
    const uint8_t *data;
    uint16_t width, height;
    uint8_t format;
    bool operator==(const texkey &o) const
    {
        return data == o.data && width == o.width && height == o.height && format == o.format;
    }
};

struct texkeyhash {
    size_t operator()(const texkey &k) const
    {
        uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(k.data)) * 0x9E3779B97F4A7C15ull;
        v ^= (uint64_t(k.width) << 24 | uint64_t(k.height) << 8 | k.format) * 0xC2B2AE3D27D4EB4Full;
        return size_t(v ^ (v >> 29));
    }
};

struct texentry {
    std::vector<uint8_t> bytes; // the texture's memory as last decoded
    std::vector<uint32_t> texels;
    // the texels turned a quarter (texel (x, y) at x * height + y), made when a blit
    // asks for them (gx_blit.cpp), dropped when the texels are decoded again
    std::vector<uint32_t> turned;
    uint64_t checked; // generation at which bytes last matched the memory
    uint64_t used;    // stamp of the last use, for eviction
};

// Bytes of decoded texels and kept copies past which the least recently used go.
constexpr size_t k_cachebytes = size_t(96) << 20;

struct texcache {
    std::unordered_map<texkey, std::unique_ptr<texentry>, texkeyhash> entries;
    size_t bytes = 0;
    uint64_t generation = 1; // advanced by every sync point and data-cache flush
    uint64_t stamp = 0;
    uint32_t decodes = 0;
    texentry *current = nullptr; // map 0's entry while g_gx.texelsvalid
};

texcache &cache()
{
    static texcache c;
    return c;
}

size_t entrybytes(const texentry &e)
{
    return e.bytes.size() + (e.texels.size() + e.turned.size()) * sizeof(uint32_t);
}

// Drops the least recently used entries (never `keep`) until `more` bytes fit.
void makeroom(size_t more, const texentry *keep)
{
    texcache &c = cache();
    while (c.bytes + more > k_cachebytes && c.entries.size() > (keep ? 1u : 0u)) {
        auto oldest = c.entries.end();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
            if (it->second.get() != keep &&
                (oldest == c.entries.end() || it->second->used < oldest->second->used))
                oldest = it;
        if (oldest == c.entries.end())
            return;
        c.bytes -= entrybytes(*oldest->second);
        c.entries.erase(oldest);
    }
}

// The decoded texels of a texture, decoding only when its bytes changed since the
// entry last matched them.
texentry *lookup(const gxtexture &tex)
{
    texcache &c = cache();
    texkey key{tex.data, tex.width, tex.height, tex.format};
    std::unique_ptr<texentry> &slot = c.entries[key];
    if (!slot)
        slot.reset(new texentry());
    texentry *e = slot.get();
    e->used = ++c.stamp;
    if (e->checked == c.generation)
        return e;
    size_t size = GXGetTexBufferSize(tex.width, tex.height, tex.format, 0, 0);
    size_t count = size_t(tex.width) * tex.height;
    bool same = e->bytes.size() == size && e->texels.size() == count &&
                memcmp(e->bytes.data(), tex.data, size) == 0;
    if (!same) {
        c.bytes -= entrybytes(*e);
        makeroom(size + count * sizeof(uint32_t), e);
        e->bytes.assign(tex.data, tex.data + size);
        e->turned.clear();
        e->turned.shrink_to_fit();
        e->texels.resize(count);
        sdk_gx_decodetexture(tex.data, tex.width, tex.height, tex.format, e->texels.data());
        c.bytes += entrybytes(*e);
        c.decodes++;
    }
    e->checked = c.generation;
    return e;
}

} // namespace

void gx_texels(gxtexels *out)
{
    *out = gxtexels();
    if (!g_gx.texloaded)
        return;
    gxtexture tex = gx_textureof(g_gx.texmap);
    if (!tex.data || !tex.width || !tex.height)
        return;
    texcache &c = cache();
    if (!g_gx.texelsvalid || !c.current) {
        c.current = lookup(tex);
        g_gx.texelsvalid = true;
    }
    out->texels = c.current->texels.data();
    out->width = tex.width;
    out->height = tex.height;
    out->wraps = tex.wraps;
    out->wrapt = tex.wrapt;
}

const uint32_t *gx_texelsturned(const uint32_t *texels)
{
    texcache &c = cache();
    texentry *e = c.current;
    if (!g_gx.texelsvalid || !e || e->texels.empty() || e->texels.data() != texels)
        return nullptr;
    if (e->turned.empty()) {
        const gxtexture tex = gx_textureof(g_gx.texmap);
        const size_t w = tex.width, h = tex.height;
        if (w * h != e->texels.size())
            return nullptr;
        c.bytes -= entrybytes(*e);
        makeroom(entrybytes(*e) + w * h * sizeof(uint32_t), e);
        e->turned.resize(w * h);
        for (size_t y = 0; y < h; y++)
            for (size_t x = 0; x < w; x++)
                e->turned[x * h + y] = e->texels[y * w + x];
        c.bytes += entrybytes(*e);
    }
    return e->turned.data();
}

void gx_texturesync()
{
    g_gx.texelsvalid = false;
    cache().generation++;
}

void gx_texturecacheclear()
{
    texcache &c = cache();
    c.entries.clear();
    c.bytes = 0;
    c.decodes = 0;
    c.current = nullptr;
    c.generation++;
    g_gx.texelsvalid = false;
}

uint32_t sdk_gx_texturedecodes()
{
    return cache().decodes;
}

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    g_gx.texcopysrc[0] = left;
    g_gx.texcopysrc[1] = top;
    g_gx.texcopysrc[2] = width;
    g_gx.texcopysrc[3] = height;
    gx_traced("GXSetTexCopySrc");
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, uint8_t)
{
    g_gx.texcopydst[0] = width;
    g_gx.texcopydst[1] = height;
    g_gx.texcopyformat = format;
    gx_traced("GXSetTexCopyDst");
}

void GXCopyTex(void *destination, uint8_t clear)
{
    uint32_t dw = g_gx.texcopydst[0], dh = g_gx.texcopydst[1];
    if (g_gx.texcopyformat != GX_TF_RGB565) {
        OSReport("GXCopyTex: copies into RGB565 only (format %d asked)\n", int(g_gx.texcopyformat));
    } else if (destination && dw && dh) {
        uint8_t *out = static_cast<uint8_t *>(destination);
        const uint16_t *src = g_gx.texcopysrc;
        // tiles of 4 x 4 left to right, top to bottom
        for (uint32_t ty = 0; ty < dh; ty += 4)
            for (uint32_t tx = 0; tx < dw; tx += 4)
                for (uint32_t y = 0; y < 4; y++)
                    for (uint32_t x = 0; x < 4; x++, out += 2) {
                        // nearest source pixel; padding texels of the last tiles take the edge
                        uint32_t dx = std::min(tx + x, dw - 1), dy = std::min(ty + y, dh - 1);
                        uint32_t sx = src[0] + dx * src[2] / dw, sy = src[1] + dy * src[3] / dh;
                        uint32_t c = gx_readargb(sx, sy);
                        uint32_t v =
                            ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
                        out[0] = uint8_t(v >> 8);
                        out[1] = uint8_t(v);
                    }
    }
    gx_texturesync();
    if (clear)
        gx_clearframe();
}

void GXPixModeSync()
{
    gx_texturesync();
}

void GXInvalidateTexAll()
{
    gx_texturesync();
}

void GXDrawDone()
{
    gx_texturesync();
}
