// Compressor method 3: the LZ coder. Tokens open with a byte b: b < 0x80 a literal of
// b + 1 bytes; 0x80-0xBF a long match (hi, lo follow: distance hi*256 + lo + 1, most
// significant byte first); 0xC0 and above a short match (d follows: distance d + 1). A
// match copies (b & 0x3F) + 1 bytes from that far back in the output.
#include "engine/files/zo_crunch.h"

#include "engine/kernel/zo_mem.h"

#include <cstring>

namespace
{

constexpr int32_t WINDOW = 65536;
constexpr int32_t MAXMATCH = 64;
// Per-position records live in a ring indexed by the position's low bits. What is read
// back lies at most 65536 positions behind (tree nodes) or 131072 (the oldest of a chain
// of equal positions, cut to the window when its newest was linked), so no slot read has
// been taken over by a newer position.
constexpr int32_t MAXRING = 1 << 18;

// The match at f is the candidate (earlier position with the same two-byte key, at most
// WINDOW back) with the longest common run, capped at 64 and at the end of the data; among
// equal lengths the nearest wins, except that a full 64 goes to the oldest candidate.
//
// Candidates are kept in binary trees of suffixes (one tree per bucket of two-byte keys),
// ordered by their first 64 bytes and heap-ordered by age: every node is newer than its
// children. The longest match of f lies on f's search path, and the first node met with
// that length is the newest having it. A node whose 64 bytes equal f's is replaced by f
// (same answers for every later search, and nearer); such equal positions are chained
// oldest first so that the oldest still inside the window is found without a walk.
// Positions are inserted while f advances, so the search and the insertion are one walk.
struct lzfinder {
    const uint8_t *data;
    int32_t total; // positions 0 .. total - 1
    int32_t *head; // per bucket: newest position, -1 when empty
    uint32_t hashshift;
    bool directkey;    // 65536 buckets: the key itself
    int32_t *son;      // two children per ring slot: smaller, greater
    int32_t *nextsame; // the next newer position with the same 64 bytes, -1 for none
    int32_t *oldest;   // for a tree node: the oldest position of its chain (maybe outdated)
    int32_t ringmask;
};

inline int32_t ring(const lzfinder &lf, int32_t p)
{
    return p & lf.ringmask;
}

// Length of the common run of a and b from len on, at most cap; eight bytes at a time while
// they stay below cap.
inline int32_t lz_extend(const uint8_t *a, const uint8_t *b, int32_t len, int32_t cap)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (len + 8 <= cap) {
        uint64_t x, y;
        memcpy(&x, a + len, 8);
        memcpy(&y, b + len, 8);
        if (x != y)
            return len + (__builtin_ctzll(x ^ y) >> 3);
        len += 8;
    }
#endif
    while (len < cap && a[len] == b[len])
        len++;
    return len;
}

inline uint32_t bucket(const lzfinder &lf, int32_t p)
{
    uint32_t key = (uint32_t)lf.data[p] << 8 | lf.data[p + 1];
    if (lf.directkey)
        return key;
    return (key * 2654435761u) >> lf.hashshift;
}

// Inserts f (f <= total - 2) and answers its match: length in *length (0 when none),
// distance as the result.
int32_t lz_find(lzfinder &lf, int32_t f, int32_t *length)
{
    const uint8_t *cur = lf.data + f;
    int32_t cap = lf.total - f < MAXMATCH ? lf.total - f : MAXMATCH;
    int32_t lowest = f - WINDOW > 0 ? f - WINDOW : 0;
    uint32_t b = bucket(lf, f);
    int32_t node = lf.head[b];
    lf.head[b] = f;

    int32_t slot = ring(lf, f);
    int32_t *smaller = &lf.son[2 * slot]; // where the next node smaller than f goes
    int32_t *greater = &lf.son[2 * slot + 1];
    int32_t lensmaller = 0, lengreater = 0;
    int32_t bestlen = 0, bestpos = -1;
    bool replaced = false;
    for (;;) {
        if (node < lowest) { // empty, or out of the window with all its (older) subtree
            *smaller = *greater = -1;
            break;
        }
        int32_t *pair = &lf.son[2 * ring(lf, node)];
        const uint8_t *pb = lf.data + node;
        int32_t len = lensmaller < lengreater ? lensmaller : lengreater;
        if (pb[len] == cur[len]) {
            len = lz_extend(pb, cur, len + 1, cap);
            if (len > bestlen) {
                bestlen = len;
                bestpos = node;
                if (len == cap) { // f takes the node's place
                    *smaller = pair[0];
                    *greater = pair[1];
                    replaced = true;
                    break;
                }
            }
        }
        if (pb[len] < cur[len]) {
            *smaller = node;
            smaller = pair + 1;
            node = *smaller;
            lensmaller = len;
        } else {
            *greater = node;
            greater = pair;
            node = *greater;
            lengreater = len;
        }
    }

    lf.nextsame[slot] = -1;
    lf.oldest[slot] = f;
    *length = bestlen;
    if (bestpos < 0)
        return 0;
    if (replaced && cap == MAXMATCH) {
        int32_t x = bestpos;
        int32_t h = lf.oldest[ring(lf, x)];
        while (h < lowest)
            h = lf.nextsame[ring(lf, h)];
        lf.oldest[ring(lf, x)] = h;
        lf.nextsame[ring(lf, x)] = f;
        lf.oldest[slot] = h;
        return f - h;
    }
    return f - bestpos;
}

inline bool lz_accept(int32_t m, int32_t d, int32_t j)
{
    if (d > 256)
        return m >= 4 || (j >= 125 && m >= 3);
    return m >= 3 || (j >= 124 && m >= 2);
}

int32_t nextpow2(int32_t v)
{
    int32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

} // namespace

int64_t zo_crunch_lzbound(int64_t n)
{
    // a literal run costs one byte more than it holds; a match costs less than it
    // replaces, except a short one of 2 or a long one of 3, taken after 124 literals
    return n + n / 124 + 2;
}

int64_t zo_crunch_encode3(const uint8_t *s, int32_t history, int32_t n, uint8_t *d,
                          int64_t capacity)
{
    int32_t total = history + n;
    if (n <= 0)
        return 0;
    lzfinder lf;
    lf.data = s;
    lf.total = total;
    int32_t buckets = nextpow2(total < 65536 ? (total < 256 ? 256 : total) : 65536);
    lf.directkey = buckets == 65536;
    uint32_t bits = 0;
    while ((1 << bits) < buckets)
        bits++;
    lf.hashshift = 32 - bits;
    int32_t ringsize = nextpow2(total < MAXRING ? total : MAXRING);
    lf.ringmask = ringsize - 1;
    lf.head = (int32_t *)zo_mem_allocdebug(buckets * 4, __FILE__, __LINE__);
    memset(lf.head, 0xFF, (size_t)buckets * 4);
    lf.son = (int32_t *)zo_mem_allocdebug(ringsize * 16, __FILE__, __LINE__);
    lf.nextsame = lf.son + 2 * ringsize;
    lf.oldest = lf.nextsame + ringsize;

    int32_t len;
    for (int32_t i = 0; i < history && i <= total - 2; i++)
        lz_find(lf, i, &len);

    int64_t o = 0;
    int32_t c = history;
    bool fits = true;
    while (c < total) {
        int32_t j = 0, m = 0, dist = 0;
        bool match = false;
        for (;;) {
            int32_t f = c + j;
            if (f >= total)
                break;
            m = 0;
            if (f <= total - 2)
                dist = lz_find(lf, f, &m);
            if (f > 0 && m >= 2 && lz_accept(m, dist, j)) {
                match = true;
                break;
            }
            if (++j == 128)
                break;
        }
        if (j > 0) {
            if (capacity - o < 1 + j) {
                fits = false;
                break;
            }
            d[o++] = (uint8_t)(j - 1);
            memcpy(d + o, s + c, (size_t)j);
            o += j;
            c += j;
        }
        if (match) {
            if (capacity - o < 3) {
                fits = false;
                break;
            }
            int32_t v = dist - 1;
            if (dist <= 256) {
                d[o++] = (uint8_t)(0xC0 | (m - 1));
                d[o++] = (uint8_t)v;
            } else {
                d[o++] = (uint8_t)(0x80 | (m - 1));
                d[o++] = (uint8_t)(v >> 8);
                d[o++] = (uint8_t)v;
            }
            for (int32_t i = c + 1; i < c + m && i <= total - 2; i++)
                lz_find(lf, i, &len);
            c += m;
        }
    }
    zo_mem_deallocdebug(lf.son, __FILE__, __LINE__);
    zo_mem_deallocdebug(lf.head, __FILE__, __LINE__);
    return fits ? o : -1;
}

namespace
{

// While this many bytes remain in the source and in the destination, a token (at most 3
// bytes of header and 128 literal bytes, or a match of 64) is copied in whole 8- or
// 16-byte steps that may run up to 15 bytes past its end, inside both buffers; the next
// token writes over what ran past.
constexpr int32_t FASTROOM = 160;
// For a distance d below 8: the smallest multiple of d that is 8 or more. The output
// repeats with period d, so once 8 bytes are written, 8 more can be copied from that far
// back without overlapping.
constexpr int32_t PATTERNSTEP[8] = {0, 8, 8, 9, 8, 10, 12, 14};
// For a distance d below 8: byte k of the output is byte k mod d of the d bytes before
// it, which the copy reads without waiting for its own stores.
constexpr uint8_t PATTERNINDEX[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 2, 0, 1, 2, 0, 1}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 0, 1, 2},
    {0, 1, 2, 3, 4, 5, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 0},
};

inline void copy16(uint8_t *to, const uint8_t *from)
{
    memcpy(to, from, 16);
}

inline void copy8(uint8_t *to, const uint8_t *from)
{
    memcpy(to, from, 8);
}

// count bytes (1 to 128) in 16-byte steps from a buffer that does not overlap. Most runs
// are short: the first 32 bytes go without a test on the count, so only longer runs
// take the loop's branch.
inline void lz_overcopyliteral(uint8_t *to, const uint8_t *from, int32_t count)
{
    copy16(to, from);
    copy16(to + 16, from + 16);
    if (__builtin_expect(count > 32, 0))
        for (int32_t k = 32; k < count; k += 16)
            copy16(to + k, from + k);
}

// The match of count bytes (1 to 64) from dist back, in whole 8-byte steps. Each step
// reads only bytes that earlier steps or tokens wrote. As for literals, the first 32
// bytes are copied whatever the count.
inline void lz_overcopymatch(uint8_t *to, int32_t dist, int32_t count)
{
    if (dist >= 8) {
        const uint8_t *from = to - dist;
        copy8(to, from);
        copy8(to + 8, from + 8);
        copy8(to + 16, from + 16);
        copy8(to + 24, from + 24);
        if (__builtin_expect(count > 32, 0))
            for (int32_t k = 32; k < count; k += 8)
                copy8(to + k, from + k);
        return;
    }
    const uint8_t *index = PATTERNINDEX[dist];
    const uint8_t *from = to - dist;
    uint8_t pattern[8];
    for (int32_t k = 0; k < 8; k++)
        pattern[k] = from[index[k]];
    copy8(to, pattern);
    const int32_t step = PATTERNSTEP[dist];
    copy8(to + 8, to + 8 - step);
    copy8(to + 16, to + 16 - step);
    copy8(to + 24, to + 24 - step);
    if (__builtin_expect(count > 32, 0))
        for (int32_t k = 32; k < count; k += 8)
            copy8(to + k, to + k - step);
}

} // namespace

int64_t zo_crunch_decode3(const uint8_t *s, int64_t sourcesize, uint8_t *d, int32_t history,
                          int32_t size)
{
    int64_t i = 0;
    int32_t o = 0;
    // An unbounded source is trusted only as far as the stream goes: its literals are
    // copied exactly, so nothing is read past the stream's end.
    const bool boundedsource = sourcesize != ZO_CRUNCH_UNBOUNDED;
    const int64_t sourcefast = boundedsource ? sourcesize - FASTROOM : INT64_MAX;
    const int32_t destinationfast = size - FASTROOM;
    while (o <= destinationfast && i <= sourcefast) {
        uint32_t b = s[i++];
        if (b < 0x80) {
            const int32_t count = (int32_t)b + 1;
            if (boundedsource)
                lz_overcopyliteral(d + o, s + i, count);
            else
                memcpy(d + o, s + i, (size_t)count);
            i += count;
            o += count;
            // The packer ends a literal run with a match unless the run is full, so the
            // token after a run is tested on its own branch, which nearly always
            // predicts a match; the loop's own test then sees only tokens after matches.
            if (o > destinationfast || i > sourcefast)
                break;
            b = s[i++];
            if (__builtin_expect(b < 0x80, 0)) {
                i--;
                continue;
            }
        }
        // the long and the short form follow no pattern: both are read and one is chosen
        // with a mask rather than a branch (islong is 0 or 1)
        const int32_t count = (int32_t)(b & 0x3F) + 1;
        const uint32_t x = s[i], y = s[i + 1], islong = (b >> 6) == 2;
        const int32_t dist = (int32_t)(((x << 8 | y) & (0 - islong)) | (x & (islong - 1))) + 1;
        i += 1 + islong;
        if (dist > (int64_t)o + history)
            return -1; // reaching before the history
        lz_overcopymatch(d + o, dist, count);
        o += count;
    }
    // near the ends: exact copies, every count checked
    while (o < size) {
        if (sourcesize - i < 2)
            return -1;
        uint32_t b = s[i++];
        if (b < 0x80) {
            int32_t count = (int32_t)b + 1;
            if (count > size - o || sourcesize - i < count)
                return -1;
            memcpy(d + o, s + i, (size_t)count);
            i += count;
            o += count;
            continue;
        }
        int32_t count = (int32_t)(b & 0x3F) + 1;
        int32_t dist;
        if (b < 0xC0) {
            if (sourcesize - i < 2)
                return -1;
            dist = ((int32_t)s[i] << 8 | s[i + 1]) + 1;
            i += 2;
        } else {
            dist = (int32_t)s[i++] + 1;
        }
        if (dist > (int64_t)o + history || count > size - o)
            return -1; // reaching before the history, or past the unpacked size
        uint8_t *to = d + o;
        const uint8_t *from = to - dist;
        if (dist >= count) {
            memcpy(to, from, (size_t)count);
        } else {
            // overlapping: front to back repeats the last dist bytes
            for (int32_t k = 0; k < count; k++)
                to[k] = from[k];
        }
        o += count;
    }
    return i;
}
