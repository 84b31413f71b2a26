// Textures in the graphics stand-in: texture objects, decoding of the four tiled
// big-endian formats, nearest sampling of map 0 and the copy from the embedded
// frame into an RGB565 texture.
#include "platform/sdk/gx.h"
#include "platform/sdk/gx_state.h"
#include "platform/sdk/os.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The texture object's fields, kept inside its 32 opaque bytes.
static_assert(sizeof(gxtexture) <= sizeof(GXTexObj), "texture object too small");

uint32_t be16(const uint8_t *p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

// Each tile decoder writes its texels in rows `stride` words apart. The 16-bit
// formats go two rows (eight texels) at a time through vectors of eight 16-bit lanes,
// one lane a texel: `lo` gathers green and blue, `hi` alpha and red, and the two
// interleave into the eight 32-bit texels.
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));

// Eight big-endian 16-bit values.
inline u16x8 load8be16(const uint8_t *p)
{
    u16x8 v;
    memcpy(&v, p, sizeof v);
    return (v << 8) | (v >> 8);
}

// Texels 0-3 to one row, 4-7 to the next.
inline void store2rows(uint32_t *t, size_t stride, u16x8 lo, u16x8 hi)
{
    u16x8 first = __builtin_shufflevector(lo, hi, 0, 8, 1, 9, 2, 10, 3, 11);
    u16x8 second = __builtin_shufflevector(lo, hi, 4, 12, 5, 13, 6, 14, 7, 15);
    memcpy(t, &first, sizeof first);
    memcpy(t + stride, &second, sizeof second);
}

// Two 5-bit channels, at bits 8-12 and 0-4 of each lane, to 8 bits each by repeating
// their top bits.
inline u16x8 expand55(u16x8 q)
{
    return (q << 3) | ((q >> 2) & 0x0707);
}

// RGB565 to opaque ARGB8.
inline void fromrgb565(u16x8 v, u16x8 *lo, u16x8 *hi)
{
    u16x8 g = (v >> 5) & 63;
    *lo = ((g << 2) | (g >> 4)) << 8 | (expand55(v & 31));
    *hi = expand55(v >> 11) | 0xFF00;
}

// RGB5A3: top bit 1 is opaque RGB555, 0 is a 3-bit alpha over RGB444 (both forms
// computed and one chosen without a branch: texels mix the forms at random). 4 bits
// go to 8 by x 17, 3 bits by x 36 and the top two bits again.
inline void fromrgb5a3(u16x8 v, u16x8 *lo, u16x8 *hi)
{
    u16x8 olo = expand55(((v & 0x03E0) << 3) | (v & 31));
    u16x8 ohi = expand55((v >> 10) & 31) | 0xFF00;
    u16x8 a = (v >> 12) & 7;
    u16x8 tlo = (((v & 0xF0) << 4) | (v & 0x0F)) * 17;
    u16x8 thi = (a * 36 | a >> 1) << 8 | ((v >> 8) & 15) * 17;
    u16x8 translucent = (v >> 15) - 1;
    *lo = olo ^ ((olo ^ tlo) & translucent);
    *hi = ohi ^ ((ohi ^ thi) & translucent);
}

// One 4 x 4 tile of 16-bit texels.
template <void (*convert)(u16x8, u16x8 *, u16x8 *)>
__attribute__((always_inline)) inline void tile16(const uint8_t *p, uint32_t *t, size_t stride)
{
    for (int y = 0; y < 4; y += 2) {
        u16x8 lo, hi;
        convert(load8be16(p + 8 * y), &lo, &hi);
        store2rows(t + y * stride, stride, lo, hi);
    }
}

// One 4 x 4 RGBA8 tile: 32 bytes of A, R pairs, then 32 bytes of G, B pairs.
__attribute__((always_inline)) inline void tilergba8(const uint8_t *p, uint32_t *t, size_t stride)
{
    for (int y = 0; y < 4; y += 2)
        store2rows(t + y * stride, stride, load8be16(p + 32 + 8 * y), load8be16(p + 8 * y));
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
void tiles(const uint8_t *p, uint32_t w, uint32_t h, uint32_t *out)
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

} // namespace

void sdk_gx_decodetexture(const void *data, uint32_t w, uint32_t h, uint32_t format, uint32_t *out)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (!p || !out)
        return;
    switch (format) {
    case GX_TF_RGB565:
        tiles<4, 32, tile16<fromrgb565>>(p, w, h, out);
        break;
    case GX_TF_RGB5A3:
        tiles<4, 32, tile16<fromrgb5a3>>(p, w, h, out);
        break;
    case GX_TF_RGBA8:
        tiles<4, 64, tilergba8>(p, w, h, out);
        break;
    case GX_TF_CMPR:
        tiles<8, 32, tilecmpr>(p, w, h, out);
        break;
    default:
        std::fill(out, out + size_t(w) * h, 0xFFFFFFFFu);
        break;
    }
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

void gx_texels(gxtexels *out)
{
    *out = gxtexels();
    if (!g_gx.texloaded)
        return;
    gxtexture tex = gx_textureof(g_gx.texmap);
    if (!tex.data || !tex.width || !tex.height)
        return;
    if (!g_gx.texelsvalid) {
        g_gx.texels.resize(size_t(tex.width) * tex.height);
        sdk_gx_decodetexture(tex.data, tex.width, tex.height, tex.format, g_gx.texels.data());
        g_gx.texelsvalid = true;
    }
    out->texels = g_gx.texels.data();
    out->width = tex.width;
    out->height = tex.height;
    out->wraps = tex.wraps;
    out->wrapt = tex.wrapt;
}

void gx_texturesync()
{
    g_gx.texelsvalid = false;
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
