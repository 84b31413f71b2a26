// Compressor method 4, Huffman coding of bytes, with the tree building that the packer
// and the decoders share, and the fused decoder of method 5 (LZ tokens read one Huffman
// symbol at a time). The stream is a bit stream, most significant bit first: a weight
// per byte value 0..255 (bit 0 for none, else bit 1, a 2-bit size class c and the weight
// in 8 * (c + 1) bits), the code of every byte, zero bits to the byte's end. The pairing
// rule of the tree is part of the format: packer and decoders must build the same tree.
#include "engine/files/zo_crunch.h"

#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"

#include <climits>
#include <cstring>

namespace
{

constexpr int32_t K = ZO_CRUNCH_TABLEBITS;
// Below this many symbols the tables cost more than they save.
constexpr int32_t TABLEMIN = 1024;

// Bits of one weight-table entry.
int32_t weightbits(uint32_t w)
{
    if (w == 0)
        return 1;
    if (w >> 24)
        return 35;
    if (w >> 16)
        return 27;
    if (w >> 8)
        return 19;
    return 11;
}

void tree_link(zo_tcrunchtree *t, const uint32_t *weight)
{
    for (int32_t i = 0; i < 256; i++) {
        zo_tcrunchnode *n = &t->leaf[i];
        n->symbol = i;
        n->weight = (int32_t)weight[i];
        n->previous = i > 0 ? &t->leaf[i - 1] : nullptr;
        n->next = i < 255 ? &t->leaf[i + 1] : nullptr;
    }
}

void tree_clear(zo_tcrunchtree *t)
{
    zo_memarray_reinit(t->pool);
    memset(t->leaf, 0, sizeof t->leaf);
}

// Depth-first walk from the root: code lengths (and, for the packer, codes) of the
// leaves and, when wanted, the decoding table.
void tree_walk(zo_tcrunchtree *t, zo_tcrunchnode *root, bool codes, bool table)
{
    struct item {
        zo_tcrunchnode *node;
        int32_t depth;
        uint32_t prefix; // the first min(depth, K) branch bits
        int32_t branch;
    };
    item stack[512];
    uint8_t path[32] = {};
    int32_t top = 0, ndeep = 0;
    stack[top++] = {root, 0, 0, 0};
    while (top > 0) {
        item it = stack[--top];
        zo_tcrunchnode *n = it.node;
        if (it.depth > 0) {
            int32_t bit = it.depth - 1;
            if (it.branch)
                path[bit >> 3] |= (uint8_t)(0x80 >> (bit & 7));
            else
                path[bit >> 3] &= (uint8_t) ~(0x80 >> (bit & 7));
        }
        if (n->symbol >= 0) {
            n->codelength = it.depth;
            if (codes)
                memcpy(n->code, path, sizeof path);
            if (table && it.depth <= K) {
                int32_t span = 1 << (K - it.depth);
                int32_t base = (int32_t)(it.prefix << (K - it.depth));
                int32_t e = it.depth << 8 | n->symbol;
                for (int32_t i = 0; i < span; i++)
                    t->table[base + i] = e;
            }
            continue;
        }
        if (table && it.depth == K) {
            t->deep[ndeep] = n;
            t->table[it.prefix] = -(ndeep + 1);
            ndeep++; // the subtree below is walked for its code lengths only
        }
        uint32_t p = it.prefix;
        bool intable = it.depth < K;
        stack[top++] = {n->child1, it.depth + 1, intable ? (p << 1 | 1) : p, 1};
        stack[top++] = {n->child0, it.depth + 1, intable ? (p << 1) : p, 0};
    }
}

// Bit reader over source[0 .. size); bits past the end read as zero and are counted, so
// a damaged stream shows as more bits consumed than the source holds.
struct bitreader {
    const uint8_t *s;
    int64_t size;
    int64_t pos;
    uint64_t buf; // next bits at the top
    int32_t bits;
};

inline void br_load(bitreader &r)
{
    uint64_t byte = r.pos < r.size ? r.s[r.pos] : 0;
    r.pos++;
    r.buf |= byte << (56 - r.bits);
    r.bits += 8;
}

// Loads only the bytes that hold the next k bits (k <= 32).
inline uint32_t br_get(bitreader &r, int32_t k)
{
    while (r.bits < k)
        br_load(r);
    uint32_t v = (uint32_t)(r.buf >> (64 - k));
    r.buf <<= k;
    r.bits -= k;
    return v;
}

inline int64_t br_consumed(const bitreader &r)
{
    return r.pos * 8 - r.bits;
}

// Tops the buffer up to at least 57 bits; whole 8-byte loads while the source lasts. The
// bits loaded beyond the count are the stream's own next bits, so loading them again later
// changes nothing.
inline void br_refill(bitreader &r)
{
    if (r.bits > 56)
        return;
    if (r.size - r.pos >= 8) {
        uint64_t v;
        memcpy(&v, r.s + r.pos, 8);
        v = __builtin_bswap64(v);
        r.buf |= v >> r.bits;
        int32_t take = (64 - r.bits) >> 3;
        r.pos += take;
        r.bits += take * 8;
        return;
    }
    while (r.bits <= 56)
        br_load(r);
}

inline int32_t decodesymbol(const zo_tcrunchtree *t, const zo_tcrunchnode *root, bitreader &r,
                            bool table)
{
    const zo_tcrunchnode *n = root;
    if (table) {
        br_refill(r);
        int32_t e = t->table[r.buf >> (64 - K)];
        if (e > 0) {
            int32_t len = e >> 8;
            r.buf <<= len;
            r.bits -= len;
            return e & 0xFF;
        }
        n = t->deep[-e - 1];
        r.buf <<= K;
        r.bits -= K;
    }
    while (n->symbol < 0) {
        if (r.bits == 0)
            br_load(r);
        n = (r.buf >> 63) ? n->child1 : n->child0;
        r.buf <<= 1;
        r.bits--;
    }
    return n->symbol;
}

// Reads the weight table, builds the tree and prepares decoding of the symbols. The
// reader is left on the first code; *symbols is the sum of the weights and *total the
// stream's exact length in bits. Answers the root, or null when the table cannot be right.
zo_tcrunchnode *tree_read(zo_tcrunchtree *t, bitreader &r, bool table, int64_t *symbols,
                          int64_t *total)
{
    uint32_t weight[256];
    uint64_t sum = 0;
    for (int32_t i = 0; i < 256; i++) {
        uint32_t w = 0;
        if (br_get(r, 1))
            w = br_get(r, (int32_t)(br_get(r, 2) + 1) * 8);
        weight[i] = w;
        sum += w;
    }
    if (sum > INT32_MAX || (r.size != ZO_CRUNCH_UNBOUNDED && br_consumed(r) > r.size * 8))
        return nullptr;
    tree_link(t, weight);
    zo_tcrunchnode *root = &t->leaf[0];
    zo_crunch_pack4_buildtree(&root, t->pool);
    if (!root)
        return nullptr;
    tree_walk(t, root, false, table);
    int64_t bits = br_consumed(r);
    for (int32_t i = 0; i < 256; i++)
        bits += (int64_t)weight[i] * t->leaf[i].codelength;
    *symbols = (int64_t)sum;
    *total = bits;
    return root;
}

// The working list as slots in list order, with a tree of minimum weights over them so
// that each pairing step costs a few descents instead of walks over the whole list. A
// removed slot weighs more than any node. Merged nodes take their A's slot, so slot order
// stays list order.
struct slotlist {
    int32_t size; // leaves of the minimum tree, a power of two
    int64_t *min; // 2 * size entries, node k over 2k and 2k + 1, leaves from size on
};

constexpr int64_t REMOVED = INT64_MAX;

void slot_set(slotlist &sl, int32_t i, int64_t w)
{
    int32_t k = sl.size + i;
    sl.min[k] = w;
    for (k >>= 1; k >= 1; k >>= 1)
        sl.min[k] = sl.min[2 * k] < sl.min[2 * k + 1] ? sl.min[2 * k] : sl.min[2 * k + 1];
}

// First slot from `from` on whose weight is below bound, -1 when none.
int32_t slot_firstbelow(const slotlist &sl, int32_t from, int64_t bound)
{
    int32_t k = sl.size + from;
    if (sl.min[k] < bound)
        return from;
    // climb until a right sibling holds a candidate, then descend to its leftmost one
    while (k > 1) {
        if ((k & 1) == 0 && sl.min[k + 1] < bound) {
            k++;
            while (k < sl.size)
                k = sl.min[2 * k] < bound ? 2 * k : 2 * k + 1;
            return k - sl.size;
        }
        k >>= 1;
    }
    return -1;
}

// First slot holding the smallest weight.
int32_t slot_firstmin(const slotlist &sl)
{
    int32_t k = 1;
    while (k < sl.size)
        k = sl.min[2 * k] == sl.min[k] ? 2 * k : 2 * k + 1;
    return k - sl.size;
}

// Last slot whose weight is below bound (the root's minimum is below it).
int32_t slot_lastbelow(const slotlist &sl, int64_t bound)
{
    int32_t k = 1;
    while (k < sl.size)
        k = sl.min[2 * k + 1] < bound ? 2 * k + 1 : 2 * k;
    return k - sl.size;
}

} // namespace

// Pairing rule, in list terms: A = the first node of the smallest weight; B = the first
// node, or the second when the first is A; then A becomes the last node lighter than B,
// if any. The new node A + B (0-branch A, 1-branch B) takes A's place and B leaves.
void zo_crunch_pack4_buildtree(zo_tcrunchnode **head, zo_tmemarray *pool)
{
    int32_t count = 0;
    for (zo_tcrunchnode *n = *head; n; n = n->next)
        count++;
    if (count < 2)
        return;
    int32_t size = 1;
    while (size < count)
        size <<= 1;
    zo_tcrunchnode *stacknodes[256];
    int64_t stackmin[512];
    bool own = size > 256;
    zo_tcrunchnode **slot = own ? (zo_tcrunchnode **)zo_mem_allocdebug(
                                      size * (int32_t)sizeof(zo_tcrunchnode *), __FILE__, __LINE__)
                                : stacknodes;
    slotlist sl = {size,
                   own ? (int64_t *)zo_mem_allocdebug(2 * size * 8, __FILE__, __LINE__) : stackmin};
    for (int32_t k = 0; k < 2 * size; k++)
        sl.min[k] = REMOVED;
    int32_t i = 0;
    for (zo_tcrunchnode *n = *head; n; n = n->next, i++) {
        slot[i] = n;
        slot_set(sl, i, n->weight);
    }

    zo_tcrunchnode *m = nullptr;
    for (int32_t live = count; live > 1; live--) {
        int32_t a = slot_firstmin(sl);
        int32_t first = slot_firstbelow(sl, 0, REMOVED);
        int32_t b = a == first ? slot_firstbelow(sl, first + 1, REMOVED) : first;
        if (sl.min[1] < slot[b]->weight)
            a = slot_lastbelow(sl, slot[b]->weight);
        zo_tcrunchnode *na = slot[a], *nb = slot[b];
        m = (zo_tcrunchnode *)zo_memarray_clearalloc(pool);
        if (!m) // a pool too small for the list: no tree
            break;
        m->symbol = -1;
        m->weight = na->weight + nb->weight;
        m->child0 = na;
        m->child1 = nb;
        na->parent = m;
        nb->parent = m;
        slot[a] = m;
        slot_set(sl, a, m->weight);
        slot_set(sl, b, REMOVED);
    }
    if (m) {
        m->previous = nullptr;
        m->next = nullptr;
    }
    *head = m;
    if (own) {
        zo_mem_deallocdebug(sl.min, __FILE__, __LINE__);
        zo_mem_deallocdebug(slot, __FILE__, __LINE__);
    }
}

zo_tcrunchtree *zo_crunch_newtree()
{
    zo_tcrunchtree *t = (zo_tcrunchtree *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tcrunchtree),
                                                                 __FILE__, __LINE__);
    t->pool = zo_memarray_new((int32_t)sizeof(zo_tcrunchnode), 256);
    return t;
}

void zo_crunch_freetree(zo_tcrunchtree *tree)
{
    if (!tree)
        return;
    zo_memarray_free(tree->pool);
    zo_mem_deallocdebug(tree, __FILE__, __LINE__);
}

int64_t zo_crunch_encode4(const uint8_t *s, int32_t n, uint8_t *d, int64_t capacity)
{
    if (n <= 0)
        return 0;
    uint32_t weight[256] = {};
    for (int32_t i = 0; i < n; i++)
        weight[s[i]]++;

    zo_tcrunchtree *t = zo_crunch_newtree();
    tree_link(t, weight);
    zo_tcrunchnode *root = &t->leaf[0];
    zo_crunch_pack4_buildtree(&root, t->pool);
    if (!root) {
        zo_crunch_freetree(t);
        return -1;
    }
    tree_walk(t, root, true, false);

    int64_t bits = 0;
    for (int32_t i = 0; i < 256; i++)
        bits += weightbits(weight[i]) + (int64_t)weight[i] * t->leaf[i].codelength;
    int64_t bytes = (bits + 7) / 8;
    if (bytes > capacity) {
        zo_crunch_freetree(t);
        return -1;
    }

    uint64_t acc = 0;
    int32_t nacc = 0;
    int64_t o = 0;
    auto put = [&](uint32_t v, int32_t k) { // k <= 32
        acc = (acc << k) | v;
        nacc += k;
        while (nacc >= 8) {
            nacc -= 8;
            d[o++] = (uint8_t)(acc >> nacc);
        }
    };
    for (int32_t i = 0; i < 256; i++) {
        uint32_t w = weight[i];
        int32_t wb = weightbits(w);
        if (wb == 1) {
            put(0, 1);
            continue;
        }
        int32_t cls = (wb - 11) / 8;
        put(4 | (uint32_t)cls, 3);
        put(w, (cls + 1) * 8);
    }
    // codes of up to 32 bits go out in one piece, longer ones a byte at a time
    uint32_t fast[256];
    int32_t fastlen[256];
    for (int32_t i = 0; i < 256; i++) {
        const zo_tcrunchnode &l = t->leaf[i];
        fastlen[i] = l.codelength <= 32 ? l.codelength : 0;
        uint32_t v = (uint32_t)l.code[0] << 24 | (uint32_t)l.code[1] << 16 |
                     (uint32_t)l.code[2] << 8 | l.code[3];
        fast[i] = fastlen[i] ? v >> (32 - fastlen[i]) : 0;
    }
    for (int32_t i = 0; i < n; i++) {
        uint8_t c = s[i];
        if (fastlen[c]) {
            put(fast[c], fastlen[c]);
            continue;
        }
        const zo_tcrunchnode &l = t->leaf[c];
        int32_t left = l.codelength;
        for (int32_t k = 0; left > 0; k++, left -= 8) {
            int32_t take = left < 8 ? left : 8;
            put((uint32_t)l.code[k] >> (8 - take), take);
        }
    }
    if (nacc > 0)
        d[o++] = (uint8_t)(acc << (8 - nacc));
    zo_crunch_freetree(t);
    return o;
}

int64_t zo_crunch_decode4(zo_tcrunchtree *t, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                          int32_t count)
{
    bitreader r = {s, sourcesize, 0, 0, 0};
    bool table = count >= TABLEMIN;
    int64_t symbols, total;
    int64_t moved = -1;
    zo_tcrunchnode *root = tree_read(t, r, table, &symbols, &total);
    if (root && symbols == count &&
        (sourcesize == ZO_CRUNCH_UNBOUNDED || total <= sourcesize * 8)) {
        r.size = (total + 7) / 8; // never read past the stream's own end
        for (int32_t i = 0; i < count; i++)
            d[i] = (uint8_t)decodesymbol(t, root, r, table);
        if (br_consumed(r) == total)
            moved = total / 8;
    }
    tree_clear(t);
    return moved;
}

int64_t zo_crunch_decode5(zo_tcrunchtree *t, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                          int32_t history, int32_t size)
{
    bitreader r = {s, sourcesize, 0, 0, 0};
    bool table = size >= TABLEMIN;
    int64_t symbols, total;
    int64_t moved = -1;
    zo_tcrunchnode *root = tree_read(t, r, table, &symbols, &total);
    if (root && (sourcesize == ZO_CRUNCH_UNBOUNDED || total <= sourcesize * 8)) {
        r.size = (total + 7) / 8;
        int64_t left = symbols; // tokens never take more symbols than the weights hold
        int32_t o = 0;
        bool ok = true;
        auto next = [&]() -> uint32_t {
            left--;
            return (uint32_t)decodesymbol(t, root, r, table);
        };
        while (o < size) {
            if (left < 2) {
                ok = false;
                break;
            }
            uint32_t b = next();
            if (b < 0x80) {
                int32_t count = (int32_t)b + 1;
                if (count > size - o || left < count) {
                    ok = false;
                    break;
                }
                for (int32_t k = 0; k < count; k++)
                    d[o++] = (uint8_t)next();
                continue;
            }
            int32_t count = (int32_t)(b & 0x3F) + 1;
            int32_t dist;
            if (b < 0xC0) {
                if (left < 2) {
                    ok = false;
                    break;
                }
                uint32_t hi = next();
                dist = (int32_t)(hi << 8 | next()) + 1;
            } else {
                dist = (int32_t)next() + 1;
            }
            if (dist > (int64_t)o + history || count > size - o) {
                ok = false;
                break;
            }
            uint8_t *to = d + o;
            const uint8_t *from = to - dist;
            if (dist >= count)
                memcpy(to, from, (size_t)count);
            else
                for (int32_t k = 0; k < count; k++)
                    to[k] = from[k];
            o += count;
        }
        if (ok && left == 0 && br_consumed(r) == total)
            moved = total / 8;
    }
    tree_clear(t);
    return moved;
}
