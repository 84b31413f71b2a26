// Compressor method 9 packer: for every 8 x 8 block the cheapest mode whose trial rendering
// passes the perceptual error test (smoothed YUV rows), then a copy from the reference
// picture when one does as well. The quantization level sets the thresholds.
#include "engine/files/zo_crunch.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int32_t REFUSED = 0x7FFFFFFF;
constexpr int32_t NOLIMIT = 0x7FFFFFFF;

// 8-bit red, green, blue of the 64 pixels of a block, row by row.
struct rgbblock {
    uint8_t c[64][3];
};

// Y, U, V of one pixel; the reference picture keeps them at 16 bits (they stay in 0..255).
struct yuv {
    int32_t y, u, v;
};
struct yuv16 {
    int16_t y, u, v;
};

// Integer BT.601; >> on a negative value shifts arithmetically.
inline yuv toyuv(int32_t r, int32_t g, int32_t b)
{
    return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16,
            ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
            ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

inline void widen565(uint32_t w, uint8_t c[3])
{
    c[0] = (uint8_t)((w >> 11) << 3);
    c[1] = (uint8_t)(((w >> 5) & 63) << 2);
    c[2] = (uint8_t)((w & 31) << 3);
}

inline uint32_t reduce565(const uint8_t c[3])
{
    return (uint32_t)((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
}

inline int32_t distance(const uint8_t a[3], const uint8_t b[3])
{
    int32_t dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// The entry nearest to c, the lowest index winning ties.
int32_t nearest(const uint8_t (*palette)[3], int32_t count, const uint8_t c[3])
{
    int32_t best = 0, bestd = distance(palette[0], c);
    for (int32_t k = 1; k < count; k++) {
        int32_t d = distance(palette[k], c);
        if (d < bestd)
            best = k, bestd = d;
    }
    return best;
}

// ---- the error measure ----

// Neighbours in the order right, left, below, above, below right, below left, above right,
// above left; positions outside the block are clamped to its edge.
const int8_t kNeighbourX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
const int8_t kNeighbourY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

inline int32_t clamp7(int32_t v)
{
    return v < 0 ? 0 : v > 7 ? 7 : v;
}

// Largest Y, U and V of a block whose pixel (i, j) is base[j * stride + i].
template <typename P> yuv blockmax(const P *base, int32_t stride)
{
    yuv m = {0, 0, 0};
    for (int32_t j = 0; j < 8; j++)
        for (int32_t i = 0; i < 8; i++) {
            const P &p = base[j * stride + i];
            m.y = p.y > m.y ? p.y : m.y, m.u = p.u > m.u ? p.u : m.u, m.v = p.v > m.v ? p.v : m.v;
        }
    return m;
}

// Whether every neighbour of o is refused: the sum only grows from 4 o (values are
// positive), so when 4 o lies too far above the largest value any neighbour can have,
// all eight are, and the sum ends at 12 o.
template <typename P> inline bool refusesall(const P &o, const yuv &top, int32_t t)
{
    return 4 * o.y - top.y > (t >> 1) || 4 * o.u - top.u > t || 4 * o.v - top.v > t;
}

// Smoothed values of row j of a block whose pixel (i, j) is base[j * stride + i]: a sum
// that starts at 4 times the pixel takes each neighbour, or the pixel again when the
// neighbour lies too far below the sum so far; the result is the sum / 16. top bounds
// the block's values.
template <typename P>
void smoothrow(const P *base, int32_t stride, int32_t j, int32_t t, const yuv &top, yuv out[8])
{
    int32_t th = t >> 1;
    for (int32_t i = 0; i < 8; i++) {
        const P &o = base[j * stride + i];
        if (refusesall(o, top, t)) {
            out[i] = {12 * o.y >> 4, 12 * o.u >> 4, 12 * o.v >> 4};
            continue;
        }
        int32_t sy = 4 * o.y, su = 4 * o.u, sv = 4 * o.v;
        for (int32_t k = 0; k < 8; k++) {
            const P &n = base[clamp7(j + kNeighbourY[k]) * stride + clamp7(i + kNeighbourX[k])];
            if (sy - n.y > th || su - n.u > t || sv - n.v > t)
                sy += o.y, su += o.u, sv += o.v;
            else
                sy += n.y, su += n.u, sv += n.v;
        }
        out[i] = {sy >> 4, su >> 4, sv >> 4};
    }
}

template <typename P> void smoothblock(const P *base, int32_t stride, int32_t t, yuv out[64])
{
    yuv top = blockmax(base, stride);
    for (int32_t j = 0; j < 8; j++)
        smoothrow(base, stride, j, t, top, out + 8 * j);
}

// Error of a trial against a block whose smoothed values are given: per row the running
// differences 2 dY, dU, dV may never pass t (REFUSED), and the row adds their sizes. The
// trial is smoothed row by row as the comparison needs it. Once the total reaches limit
// the answer is a value of at least limit, since later rows only add to it.
template <typename P>
int32_t rowserror(const yuv block[64], const P *trial, int32_t stride, int32_t t, int32_t limit)
{
    int32_t total = 0;
    yuv row[8], top = blockmax(trial, stride);
    for (int32_t j = 0; j < 8; j++) {
        smoothrow(trial, stride, j, t, top, row);
        const yuv *b = block + 8 * j;
        int32_t dy = 0, du = 0, dv = 0;
        for (int32_t i = 0; i < 8; i++) {
            dy += 2 * (row[i].y - b[i].y);
            du += row[i].u - b[i].u;
            dv += row[i].v - b[i].v;
            if (abs(dy) > t || abs(du) > t || abs(dv) > t)
                return REFUSED;
        }
        total += abs(dy) + abs(du) + abs(dv);
        if (total >= limit)
            return total;
    }
    return total;
}

void toyuvblock(const rgbblock &b, yuv out[64])
{
    for (int32_t k = 0; k < 64; k++)
        out[k] = toyuv(b.c[k][0], b.c[k][1], b.c[k][2]);
}

// The reference picture smoothed with the search threshold, for the rows that the current
// row of blocks can reach. A pixel's smoothed value depends on its place in the candidate
// block only through the clamping at the block's edges: its column and its row are each
// the block's first, an inner one or its last (classes 0, 1, 2). So each picture row is
// smoothed once per row class, for the three column classes, instead of once per
// candidate. Smoothed values stay below 192 and fit a byte.
constexpr int32_t RING = 32; // rows kept: a row of blocks reaches 24

struct smoothcache {
    const yuv16 *reference;
    int32_t width, height, t;
    uint8_t *rows;         // per ring slot, row class and column class: width x (y, u, v)
    yuv *column;           // fill's work row
    int32_t held[RING][3]; // picture row held per slot and row class, -1 for none

    uint8_t *at(int32_t slot, int32_t cy, int32_t cx)
    {
        return rows + (((int64_t)slot * 3 + cy) * 3 + cx) * width * 3;
    }

    // A neighbour's offset, clamped to the block's edge for an edge class.
    static int32_t step(int32_t d, int32_t cls)
    {
        return (d > 0 && cls == 2) || (d < 0 && cls == 0) ? 0 : d;
    }

    void fill(int32_t py, int32_t cy)
    {
        int32_t th = t >> 1;
        // per column, the largest values of the rows a neighbour can come from
        int32_t up = py - (cy != 0), down = py + (cy != 2);
        for (int32_t px = 0; px < width; px++) {
            yuv &m = column[px];
            m = {0, 0, 0};
            for (int32_t y = up; y <= down; y++) {
                const yuv16 &p = reference[(int64_t)y * width + px];
                m.y = p.y > m.y ? p.y : m.y, m.u = p.u > m.u ? p.u : m.u;
                m.v = p.v > m.v ? p.v : m.v;
            }
        }
        for (int32_t cx = 0; cx < 3; cx++) {
            uint8_t *out = at(py & (RING - 1), cy, cx);
            // only places that a block inside the picture gives this class
            int32_t first = cx == 2 ? 7 : cx, last = cx == 0 ? width - 8 : width - 1 - (cx == 1);
            for (int32_t px = first; px <= last; px++) {
                const yuv16 &o = reference[(int64_t)py * width + px];
                const yuv &a = column[px - (cx != 0)], &b = column[px], &c = column[px + (cx != 2)];
                yuv top = {a.y > b.y ? a.y : b.y, a.u > b.u ? a.u : b.u, a.v > b.v ? a.v : b.v};
                top = {top.y > c.y ? top.y : c.y, top.u > c.u ? top.u : c.u,
                       top.v > c.v ? top.v : c.v};
                if (refusesall(o, top, t)) {
                    out[3 * px] = (uint8_t)(12 * o.y >> 4);
                    out[3 * px + 1] = (uint8_t)(12 * o.u >> 4);
                    out[3 * px + 2] = (uint8_t)(12 * o.v >> 4);
                    continue;
                }
                int32_t sy = 4 * o.y, su = 4 * o.u, sv = 4 * o.v;
                for (int32_t k = 0; k < 8; k++) {
                    int32_t nx = px + step(kNeighbourX[k], cx), ny = py + step(kNeighbourY[k], cy);
                    const yuv16 &n = reference[(int64_t)ny * width + nx];
                    if (sy - n.y > th || su - n.u > t || sv - n.v > t)
                        sy += o.y, su += o.u, sv += o.v;
                    else
                        sy += n.y, su += n.u, sv += n.v;
                }
                out[3 * px] = (uint8_t)(sy >> 4);
                out[3 * px + 1] = (uint8_t)(su >> 4);
                out[3 * px + 2] = (uint8_t)(sv >> 4);
            }
        }
        held[py & (RING - 1)][cy] = py;
    }

    // rowserror for the reference block at (sx, sy).
    int32_t error(const yuv block[64], int32_t sx, int32_t sy, int32_t limit)
    {
        int32_t total = 0;
        for (int32_t j = 0; j < 8; j++) {
            int32_t py = sy + j, cy = j == 0 ? 0 : j == 7 ? 2 : 1;
            if (held[py & (RING - 1)][cy] != py)
                fill(py, cy);
            const uint8_t *inner = at(py & (RING - 1), cy, 1);
            const yuv *b = block + 8 * j;
            int32_t dy = 0, du = 0, dv = 0;
            for (int32_t i = 0; i < 8; i++) {
                const uint8_t *r = (i == 0   ? at(py & (RING - 1), cy, 0)
                                    : i == 7 ? at(py & (RING - 1), cy, 2)
                                             : inner) +
                                   3 * (sx + i);
                dy += 2 * (r[0] - b[i].y);
                du += r[1] - b[i].u;
                dv += r[2] - b[i].v;
                if (abs(dy) > t || abs(du) > t || abs(dv) > t)
                    return REFUSED;
            }
            total += abs(dy) + abs(du) + abs(dv);
            if (total >= limit)
                return total;
        }
        return total;
    }
};

// ---- the stream ----

struct streamwriter {
    uint8_t *d;
    int64_t capacity;
    int64_t at;
    int64_t control; // position of the current control byte
    int32_t codes;   // codes it holds
    bool full;

    void byte(uint32_t v)
    {
        if (at >= capacity) {
            full = true;
            return;
        }
        d[at++] = (uint8_t)v;
    }
    void color(uint32_t c)
    {
        byte(c >> 8);
        byte(c & 0xFF);
    }
    void code(uint32_t c)
    {
        if (codes == 4) {
            control = at;
            byte(0);
            codes = 0;
        }
        if (full)
            return;
        d[control] = (uint8_t)(d[control] << 2 | c);
        codes++;
    }
};

// Modes in the order tried, then the copy.
enum blockmode { FLAT, QUADRANTS, CELLS, GRADIENT, SMALLBLOCKS, SIXTEEN, COPY, NBMODE };

// The statistics line, in its order.
const struct {
    blockmode mode;
    const char *label;
} kStatistics[NBMODE] = {{FLAT, "cl8:"},    {COPY, ",cp8:"},     {QUADRANTS, ",cl4:"},
                         {CELLS, ",cl2:"},  {GRADIENT, ",grd:"}, {SMALLBLOCKS, ",cl1:"},
                         {SIXTEEN, ",cl0:"}};

// A mode's data, written after its code(s).
struct blockdata {
    uint8_t bytes[64];
    int32_t count;
    void color(uint32_t c)
    {
        bytes[count++] = (uint8_t)(c >> 8);
        bytes[count++] = (uint8_t)c;
    }
    void byte(uint32_t v) { bytes[count++] = (uint8_t)v; }
};

// The end colours of a run of pixels, updated by the next one: a colour farther from e0
// than e1 is (and at least as far from e0 as from e1) replaces e1; one farther from e1
// than e0 is (and nearer e0 than e1) replaces e0.
void updateends(const uint8_t c[3], uint8_t e0[3], uint8_t e1[3])
{
    int32_t d01 = distance(e0, e1), d0 = distance(c, e0), d1 = distance(c, e1);
    if (d0 > d01 && d0 >= d1)
        memcpy(e1, c, 3);
    else if (d1 > d01 && d1 > d0)
        memcpy(e0, c, 3);
}

// c0, the two thirds rounded, c3, per 8-bit channel.
void trialpalette(const uint8_t a[3], const uint8_t b[3], uint8_t pal[4][3])
{
    for (int32_t n = 0; n < 3; n++) {
        pal[0][n] = a[n];
        pal[1][n] = (uint8_t)((2 * a[n] + b[n] + 1) / 3);
        pal[2][n] = (uint8_t)((a[n] + 2 * b[n] + 1) / 3);
        pal[3][n] = b[n];
    }
}

struct encoder {
    const uint8_t *pixels;
    int32_t width, height;
    int32_t t2, t8, t32, tm;
    const yuv16 *reference; // the reference picture in Y, U, V
    smoothcache *search;    // the same, smoothed with tm

    rgbblock source; // the block being coded
    yuv sourceyuv[64];
    yuv smoothed[3][64]; // the source block smoothed with t2, t8, t32
    bool hassmoothed[3];
    uint8_t average[3];

    const yuv *smoothedsource(int32_t which, int32_t t)
    {
        if (!hassmoothed[which]) {
            smoothblock(sourceyuv, 8, t, smoothed[which]);
            hassmoothed[which] = true;
        }
        return smoothed[which];
    }

    bool accepted(const rgbblock &trial, int32_t which, int32_t t)
    {
        yuv y[64];
        toyuvblock(trial, y);
        return rowserror(smoothedsource(which, t), y, 8, t, NOLIMIT) != REFUSED;
    }

    void load(int32_t bx, int32_t by)
    {
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t k = 0; k < 64; k++) {
            const uint8_t *p = pixels + ((int64_t)(by + k / 8) * width + bx + k % 8) * 2;
            widen565(zo_sys_getle16(p), source.c[k]);
            for (int32_t n = 0; n < 3; n++)
                sum[n] += source.c[k][n];
        }
        for (int32_t n = 0; n < 3; n++)
            average[n] = (uint8_t)(sum[n] >> 6);
        toyuvblock(source, sourceyuv);
        hassmoothed[0] = hassmoothed[1] = hassmoothed[2] = false;
    }

    bool flat(rgbblock &trial, blockdata &data)
    {
        for (auto &c : trial.c)
            memcpy(c, average, 3);
        data.color(reduce565(average));
        return accepted(trial, 0, t2);
    }

    bool quadrants(rgbblock &trial, blockdata &data)
    {
        uint8_t q[4][3];
        for (int32_t k = 0; k < 4; k++) {
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t j = 0; j < 4; j++)
                for (int32_t i = 0; i < 4; i++)
                    for (int32_t n = 0; n < 3; n++)
                        sum[n] += source.c[(k / 2 * 4 + j) * 8 + k % 2 * 4 + i][n];
            for (int32_t n = 0; n < 3; n++)
                q[k][n] = (uint8_t)(sum[n] >> 4);
        }
        int32_t max = 0, min = 0;
        for (int32_t k = 0; k < 4; k++) {
            int32_t s = q[k][0] + q[k][1] + q[k][2];
            if (s > q[max][0] + q[max][1] + q[max][2])
                max = k;
            if (s < q[min][0] + q[min][1] + q[min][2])
                min = k;
        }
        uint8_t pal[4][3];
        trialpalette(q[max], q[min], pal);
        uint32_t index = 0;
        for (int32_t k = 0; k < 4; k++) {
            int32_t e = nearest(pal, 4, q[k]);
            index = index << 2 | (uint32_t)e;
            for (int32_t j = 0; j < 4; j++)
                for (int32_t i = 0; i < 4; i++)
                    memcpy(trial.c[(k / 2 * 4 + j) * 8 + k % 2 * 4 + i], pal[e], 3);
        }
        data.color(reduce565(q[max]));
        data.color(reduce565(q[min]));
        data.byte(index);
        return accepted(trial, 0, t2);
    }

    bool cells(rgbblock &trial, blockdata &data)
    {
        uint8_t cell[16][3];
        // both end colours start at the block's top-left pixel, not at a cell
        uint8_t e0[3], e1[3], pal[4][3];
        memcpy(e0, source.c[0], 3);
        memcpy(e1, source.c[0], 3);
        for (int32_t k = 0; k < 16; k++) {
            int32_t at = (k / 4 * 2) * 8 + k % 4 * 2;
            for (int32_t n = 0; n < 3; n++)
                cell[k][n] = (uint8_t)((source.c[at][n] + source.c[at + 1][n] +
                                        source.c[at + 8][n] + source.c[at + 9][n]) >>
                                       2);
            updateends(cell[k], e0, e1);
        }
        trialpalette(e0, e1, pal);
        data.color(reduce565(e0));
        data.color(reduce565(e1));
        for (int32_t r = 0; r < 4; r++) {
            uint32_t index = 0;
            for (int32_t c = 0; c < 4; c++) {
                int32_t e = nearest(pal, 4, cell[r * 4 + c]);
                index = index << 2 | (uint32_t)e;
                int32_t at = r * 2 * 8 + c * 2;
                memcpy(trial.c[at], pal[e], 3);
                memcpy(trial.c[at + 1], pal[e], 3);
                memcpy(trial.c[at + 8], pal[e], 3);
                memcpy(trial.c[at + 9], pal[e], 3);
            }
            data.byte(index);
        }
        return accepted(trial, 1, t8);
    }

    bool gradient(rgbblock &trial, blockdata &data)
    {
        int32_t corner[4][3], ch[8][8][3];
        const int32_t at[4][2] = {{0, 0}, {6, 0}, {0, 6}, {6, 6}};
        for (int32_t k = 0; k < 4; k++) {
            uint8_t c[3];
            int32_t x = at[k][0], y = at[k][1];
            for (int32_t n = 0; n < 3; n++)
                c[n] = (uint8_t)((source.c[y * 8 + x][n] + source.c[y * 8 + x + 1][n] +
                                  source.c[y * 8 + x + 8][n] + source.c[y * 8 + x + 9][n]) >>
                                 2);
            uint32_t w = reduce565(c);
            data.color(w);
            widen565(w, c);
            for (int32_t n = 0; n < 3; n++)
                corner[k][n] = c[n];
        }
        // the decoder's gradient, on the widened 8-bit channels
        zo_crunch_gradient8(corner, ch);
        for (int32_t k = 0; k < 64; k++)
            for (int32_t n = 0; n < 3; n++)
                trial.c[k][n] = (uint8_t)ch[k / 8][k % 8][n];
        return accepted(trial, 1, t8);
    }

    bool smallblocks(rgbblock &trial, blockdata &data)
    {
        for (int32_t q = 0; q < 4; q++) {
            int32_t first = q / 2 * 32 + q % 2 * 4;
            uint8_t e0[3], e1[3], pal[4][3];
            memcpy(e0, source.c[first], 3);
            memcpy(e1, source.c[first], 3);
            for (int32_t k = 0; k < 16; k++)
                updateends(source.c[first + k / 4 * 8 + k % 4], e0, e1);
            trialpalette(e0, e1, pal);
            data.color(reduce565(e0));
            data.color(reduce565(e1));
            for (int32_t r = 0; r < 4; r++) {
                uint32_t index = 0;
                for (int32_t c = 0; c < 4; c++) {
                    int32_t e = nearest(pal, 4, source.c[first + r * 8 + c]);
                    index = index << 2 | (uint32_t)e;
                    memcpy(trial.c[first + r * 8 + c], pal[e], 3);
                }
                data.byte(index);
            }
        }
        return accepted(trial, 2, t32);
    }

    void sixteen(rgbblock &trial, blockdata &data)
    {
        uint8_t list[16][3];
        int32_t mind[64];
        memcpy(list[0], source.c[0], 3);
        for (int32_t k = 0; k < 64; k++)
            mind[k] = distance(source.c[k], list[0]);
        for (int32_t e = 1; e < 16; e++) {
            int32_t best = -1, bestd = 0;
            for (int32_t k = 0; k < 64; k++)
                if (mind[k] > bestd)
                    best = k, bestd = mind[k];
            memcpy(list[e], source.c[best < 0 ? 0 : best], 3);
            for (int32_t k = 0; k < 64; k++) {
                int32_t d = distance(source.c[k], list[e]);
                if (d < mind[k])
                    mind[k] = d;
            }
        }
        // a repeated colour (the list ran out of distinct pixels) becomes entry 1, so that
        // only a flat block repeats entry 0 and ends its list early
        for (int32_t e = 2; e < 16; e++)
            for (int32_t k = 0; k < e; k++)
                if (reduce565(list[e]) == reduce565(list[k])) {
                    memcpy(list[e], list[1], 3);
                    break;
                }
        uint32_t first = reduce565(list[0]);
        data.color(first);
        for (int32_t e = 1; e < 16; e++) {
            data.color(reduce565(list[e]));
            if (reduce565(list[e]) == first)
                break;
        }
        for (int32_t k = 0; k < 64; k += 2) {
            int32_t a = nearest(list, 16, source.c[k]), b = nearest(list, 16, source.c[k + 1]);
            memcpy(trial.c[k], list[a], 3);
            memcpy(trial.c[k + 1], list[b], 3);
            data.byte((uint32_t)(a << 4 | b));
        }
    }

    bool trymode(blockmode m, rgbblock &trial, blockdata &data)
    {
        switch (m) {
        case FLAT:
            return flat(trial, data);
        case QUADRANTS:
            return quadrants(trial, data);
        case CELLS:
            return cells(trial, data);
        case GRADIENT:
            return gradient(trial, data);
        default:
            return smallblocks(trial, data);
        }
    }

    // The mode chosen for the loaded block; trial becomes its reconstruction.
    blockmode choose(rgbblock &trial, blockdata &data)
    {
        for (int32_t m = FLAT; m < SIXTEEN; m++) {
            data.count = 0;
            if (trymode((blockmode)m, trial, data))
                return (blockmode)m;
        }
        data.count = 0;
        sixteen(trial, data);
        return SIXTEEN;
    }

    // The copy byte for a block at (bx, by) reconstructed as trial, or -1 for none.
    int32_t copy(const rgbblock &trial, int32_t bx, int32_t by)
    {
        yuv y[64], smooth[64];
        toyuvblock(trial, y);
        smoothblock(y, 8, t2, smooth);
        const yuv16 *here = reference + (int64_t)by * width + bx;
        if (rowserror(smooth, here, width, t2, NOLIMIT) != REFUSED)
            return 0x88;
        smoothblock(y, 8, tm, smooth);
        int32_t best = -1, besterror = REFUSED;
        for (int32_t v = 0; v < 256 && besterror != 0; v++) {
            int32_t sx = bx + (v & 15) - 8, sy = by + (v >> 4) - 8;
            if (v == 0x88 || sx < 0 || sy < 0 || sx + 8 > width || sy + 8 > height)
                continue;
            int32_t e = search->error(smooth, sx, sy, besterror);
            if (e < besterror)
                best = v, besterror = e;
        }
        return best;
    }
};

void printstatistics(const int32_t count[NBMODE])
{
    char line[ZO_STR_SIZE];
    line[0] = 0;
    for (int32_t k = 0; k < NBMODE; k++) {
        zo_str_append(line, kStatistics[k].label);
        zo_str_appenddec(line, count[kStatistics[k].mode]);
    }
    zo_winbox_printconsol(line);
}

} // namespace

int64_t zo_crunch_encode9(const uint8_t *pixels, const uint8_t *reference, int32_t width,
                          int32_t height, int32_t quantization, uint8_t *destination,
                          int64_t capacity)
{
    if (capacity < 1)
        return -1;
    int32_t q = quantization < 0 ? 0 : quantization > 64 ? 64 : quantization;
    streamwriter out{destination, capacity, 0, 0, 0, false};
    out.byte(0);
    int32_t count[NBMODE] = {};
    int32_t nbx = width / 8, nby = height / 8;
    if (nbx > 0 && nby > 0) {
        encoder e;
        e.pixels = pixels;
        e.width = width, e.height = height;
        e.t2 = 2 * q, e.t8 = 8 * q, e.t32 = 32 * q, e.tm = q >> 1;
        int64_t n = (int64_t)width * height;
        int64_t refsize = n * (int64_t)sizeof(yuv16), cachesize = (int64_t)RING * 9 * 3 * width;
        if (refsize > INT32_MAX || cachesize > INT32_MAX || (int64_t)width * 12 > INT32_MAX)
            return -1; // work areas beyond what the allocator counts
        yuv16 *ref = (yuv16 *)zo_mem_allocdebug((int32_t)refsize, __FILE__, __LINE__);
        for (int64_t k = 0; k < n; k++) {
            uint8_t c[3];
            widen565(zo_sys_getle16(reference + 2 * k), c);
            yuv y = toyuv(c[0], c[1], c[2]);
            ref[k] = {(int16_t)y.y, (int16_t)y.u, (int16_t)y.v};
        }
        e.reference = ref;
        smoothcache cache;
        cache.reference = ref;
        cache.width = width, cache.height = height, cache.t = e.tm;
        cache.rows = (uint8_t *)zo_mem_allocdebug((int32_t)cachesize, __FILE__, __LINE__);
        cache.column = (yuv *)zo_mem_allocdebug(width * (int32_t)sizeof(yuv), __FILE__, __LINE__);
        memset(cache.held, 0xFF, sizeof cache.held);
        e.search = &cache;
        for (int32_t by = 0; by < nby * 8 && !out.full; by += 8)
            for (int32_t bx = 0; bx < nbx * 8 && !out.full; bx += 8) {
                rgbblock trial;
                blockdata data;
                e.load(bx, by);
                blockmode mode = e.choose(trial, data);
                int32_t v = e.copy(trial, bx, by);
                if (v >= 0) {
                    count[COPY]++;
                    out.code(0);
                    out.byte((uint32_t)v);
                    continue;
                }
                count[mode]++;
                if (mode <= QUADRANTS) {
                    out.code(mode == FLAT ? 1 : 2);
                } else {
                    out.code(3);
                    out.code((uint32_t)(mode - CELLS));
                }
                for (int32_t k = 0; k < data.count; k++)
                    out.byte(data.bytes[k]);
            }
        zo_mem_deallocdebug(cache.column, __FILE__, __LINE__);
        zo_mem_deallocdebug(cache.rows, __FILE__, __LINE__);
        zo_mem_deallocdebug(ref, __FILE__, __LINE__);
    }
    if (out.full)
        return -1;
    destination[out.control] = (uint8_t)(destination[out.control] << (2 * (4 - out.codes)));
    if (zo_sys_getdebugmode() != 0)
        printstatistics(count);
    return out.at;
}

int32_t zo_crunch_packgetblock9error(const void *block, const void *trial, int32_t threshold)
{
    if (!block || !trial)
        return REFUSED;
    rgbblock b, t;
    memcpy(b.c, block, sizeof b.c);
    memcpy(t.c, trial, sizeof t.c);
    yuv by[64], ty[64], smooth[64];
    toyuvblock(b, by);
    toyuvblock(t, ty);
    smoothblock(by, 8, threshold, smooth);
    return rowserror(smooth, ty, 8, threshold, NOLIMIT);
}
