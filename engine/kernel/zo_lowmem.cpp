// Low-level memory manager: best-fit heaps of tagged, check-summed blocks cut from
// driver chunks (or caller memory), the fatal error report, and the read-only views.
#include "engine/kernel/zo_lowmem.h"

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp_crc.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static zo_tlowmem lm_state;
zo_tlowmem *const ptr_tlowmem = &lm_state;

// The tag of the blocks the manager writes for itself.
static const char lm_ownfile[] = "zo_lowmem.cpp";

typedef zo_tlowmemblock block_t;
typedef zo_tlowmemheap heap_t;
typedef zo_tlowmemheapside side_t;

static const size_t lm_crcbytes = offsetof(zo_tlowmemblock, crc);
static_assert(offsetof(zo_tlowmemblock, crc) == 64, "no padding inside the checked fields");
static_assert(offsetof(zo_tlowmemblock, size) == 32 && offsetof(zo_tlowmemblock, file) == 44 &&
                  offsetof(zo_tlowmemblock, line) == 60,
              "the lanes of the header seal follow the fields");

/* ---------------------------------------------------------------- check values */

// The check value is a CRC from a register of 0, so it is linear in the header's bytes:
// the CRC of 64 bytes that are 0 but for byte v at position p is a table entry t[p][v],
// and any change adds the entries of its bytes. Tables for the positions first ..
// first + count - 1.
template <size_t first, size_t count> struct lm_bytetables {
    uint32_t t[count][256];
};
template <size_t first, size_t count>
static constexpr lm_bytetables<first, count> lm_makebytetables()
{
    // r[v]: the register after byte v from 0, then advanced over one zero byte per
    // position further from the end
    lm_bytetables<first, count> c{};
    uint32_t r[256] = {};
    uint32_t one[256] = {};
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t x = v;
        for (int k = 0; k < 8; k++)
            x = (x & 1) ? (x >> 1) ^ 0xEDB88320u : x >> 1;
        one[v] = r[v] = x;
    }
    for (size_t zeros = 0; zeros < lm_crcbytes; zeros++) {
        size_t p = lm_crcbytes - 1 - zeros;
        if (p >= first && p < first + count)
            for (uint32_t v = 0; v < 256; v++)
                c.t[p - first][v] = r[v];
        for (uint32_t v = 0; v < 256; v++)
            r[v] = (r[v] >> 8) ^ one[r[v] & 255];
    }
    return c;
}
// The first 24 bytes, whose links change alone (last, next, lastmem).
static constexpr size_t lm_linkbytes = 24;
static constexpr auto lm_links = lm_makebytetables<0, lm_linkbytes>();
// The last 4, which end the reduction of the folded lanes.
static constexpr auto lm_last4 = lm_makebytetables<lm_crcbytes - 4, 4>();

// The engine's block CRC of the 64 checked bytes (zo_dsp_getcrc): by carry-less
// multiplication where the processor has it (decided when the manager starts), else by
// table.
static inline bool lm_useclmul()
{
    return lm_state.clmul != 0;
}

#if defined(ZO_DSP_CRCCLMUL)
static inline uint64_t lm_load8(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

static inline int lm_load4(const uint8_t *p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// The 128-bit remainder of the folded lanes reduced to the CRC: two folds leave 64 bits,
// whose high half is the CRC but for the low half's, which is that of the low half as the
// last 4 bytes: four independent table reads in place of two dependent products.
ZO_DSP_CRCTARGET static inline uint32_t lm_crcreduce(__m128i x)
{
    const __m128i k5 = _mm_set_epi64x(0, 0x0000000163cd6124LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i t = _mm_clmulepi64_si128(zo_dsp_crck128(), x, 0x01);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k5, 0x00);
    x = _mm_xor_si128(_mm_srli_si128(x, 4), t);
    uint64_t v = (uint64_t)_mm_cvtsi128_si64(x);
    const uint32_t(*l)[256] = lm_last4.t;
    uint32_t lo = l[0][v & 255] ^ l[1][(v >> 8) & 255];
    uint32_t hi = l[2][(v >> 16) & 255] ^ l[3][(v >> 24) & 255];
    return (uint32_t)(v >> 32) ^ (lo ^ hi);
}

// The CRC of a header's checked bytes. Headers are sealed right after their fields
// are stored, so each lane is gathered with loads no wider than the stores that wrote
// it (pointers 8 bytes, the rest 4): a wider load would wait for those stores to
// reach the cache instead of taking their values on the way.
ZO_DSP_CRCTARGET static uint32_t lm_crcclmul(const void *data)
{
    const uint8_t *p = (const uint8_t *)data;
    __m128i l0 = _mm_set_epi64x((long long)lm_load8(p + 8), (long long)lm_load8(p));
    __m128i l1 = _mm_set_epi64x((long long)lm_load8(p + 24), (long long)lm_load8(p + 16));
    __m128i l2 =
        _mm_set_epi32(lm_load4(p + 44), lm_load4(p + 40), lm_load4(p + 36), lm_load4(p + 32));
    __m128i l3 =
        _mm_set_epi32(lm_load4(p + 60), lm_load4(p + 56), lm_load4(p + 52), lm_load4(p + 48));
    __m128i a = zo_dsp_crcfold(l0, zo_dsp_crck384());
    __m128i b = zo_dsp_crcfold(l1, zo_dsp_crck256());
    __m128i c = zo_dsp_crcfold(l2, zo_dsp_crck128());
    return lm_crcreduce(_mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, l3)));
}

// The headers are independent, so their products overlap in the processor.
ZO_DSP_CRCTARGET static void lm_sealclmul(block_t *const *b, int n)
{
    for (int i = 0; i < n; i++)
        b[i]->crc = lm_crcclmul(b[i]);
}
#endif

static inline uint32_t lm_crc(const void *data)
{
#if defined(ZO_DSP_CRCCLMUL)
    if (lm_useclmul())
        return lm_crcclmul(data);
#endif
    return zo_dsp_crctable(0, data, lm_crcbytes);
}

static inline bool lm_sound(const block_t *b)
{
    return b->crc == lm_crc(b);
}

template <size_t offset> static inline uint32_t lm_crcchange(uint64_t change)
{
    static_assert(offset % 8 == 0 && offset + 8 <= lm_linkbytes, "a link with its tables");
    const uint32_t(*t)[256] = lm_links.t + offset;
    // independent pairs, joined as a tree. Links within one heap almost always differ
    // in their low four bytes only, and a zero byte adds nothing: the tables of the high
    // four are read only when a high byte changes (a link from or to null).
    uint32_t a = t[0][change & 255] ^ t[1][(change >> 8) & 255];
    uint32_t b = t[2][(change >> 16) & 255] ^ t[3][(change >> 24) & 255];
    if (__builtin_expect(change >> 32 == 0, 1))
        return a ^ b;
    uint32_t c = t[4][(change >> 32) & 255] ^ t[5][(change >> 40) & 255];
    uint32_t d = t[6][(change >> 48) & 255] ^ t[7][change >> 56];
    return (a ^ b) ^ (c ^ d);
}

// The headers one operation rewrites beyond a link, sealed once each when it ends
// (at most two; neighbours whose links change are repointed in place).
struct lm_touched {
    block_t *b[4];
    int n = 0;
};

static void lm_sealall(lm_touched &t)
{
#if defined(ZO_DSP_CRCCLMUL)
    if (lm_useclmul()) {
        lm_sealclmul(t.b, t.n);
        t.n = 0;
        return;
    }
#endif
    for (int i = 0; i < t.n; i++)
        t.b[i]->crc = zo_dsp_crctable(0, t.b[i], lm_crcbytes);
    t.n = 0;
}

static inline void lm_touch(lm_touched &t, block_t *b)
{
    for (int i = 0; i < t.n; i++)
        if (t.b[i] == b)
            return;
    if (t.n == (int)(sizeof t.b / sizeof t.b[0]))
        lm_sealall(t);
    t.b[t.n++] = b;
}

// A header that has become part of a free payload is sealed no more.
static inline void lm_untouch(lm_touched &t, const block_t *b)
{
    for (int i = 0; i < t.n; i++)
        if (t.b[i] == b) {
            t.b[i] = t.b[--t.n];
            return;
        }
}

/* ---------------------------------------------------------------- small helpers */

static inline int32_t lm_debugmode()
{
    return zo_sys_getdebugmode();
}

static inline bool lm_initialised()
{
    return lm_state.heaptotal != 0;
}

// A byte count summed over heaps, as the 32-bit getters answer it.
static inline int32_t lm_cap(int64_t bytes)
{
    return bytes > INT32_MAX ? INT32_MAX : (int32_t)bytes;
}

static inline uint8_t *lm_bytes(const void *p)
{
    return (uint8_t *)p;
}

static inline block_t *lm_header(const void *payload)
{
    return (block_t *)(lm_bytes(payload) - ZO_LOWMEM_BLOCKHEADER);
}

static inline void *lm_payload(block_t *b)
{
    return lm_bytes(b) + ZO_LOWMEM_BLOCKHEADER;
}

static inline block_t *lm_firstblock(heap_t *h)
{
    return (block_t *)(lm_bytes(h) + ZO_LOWMEM_HEAPHEADER);
}

// The chunk as the driver or the caller gave it starts this many bytes before the heap.
static inline int32_t lm_skew(const heap_t *h)
{
    return h->skew;
}

static inline int32_t lm_offset(const heap_t *h, const void *p)
{
    return (int32_t)(lm_bytes(p) - lm_bytes(h));
}

// Size of a block serving a request: header included, raised to the alignment.
// Answers -1 when it cannot be represented.
static int32_t lm_needed(int32_t size)
{
    int64_t n = (int64_t)size + ZO_LOWMEM_BLOCKHEADER;
    n = (n + ZO_LOWMEM_ALIGN - 1) & ~(int64_t)(ZO_LOWMEM_ALIGN - 1);
    return n > INT32_MAX ? -1 : (int32_t)n;
}

// A block's tag: the last 15 characters of the file name, zero-padded to 16 bytes, and
// the line. It is assembled once per operation, in registers, and stored as two 8-byte
// words into each header it names (a split names two).
struct lm_tag {
    uint64_t name[2];
    int32_t line;
};

// Always inlined: a tag returned through memory is stored in halves and loaded whole,
// and that load waits for the stores to reach the cache.
__attribute__((always_inline)) static inline lm_tag lm_maketag(const char *file, int32_t line)
{
    const char *from = "";
    size_t n = 0;
    if (file) {
        size_t len = strlen(file);
        n = len > 15 ? 15 : len;
        from = file + len - n;
    }
    lm_tag t = {{0, 0}, line};
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // n bytes read with loads inside the name, which may overlap
    uint64_t *w = t.name;
    if (n >= 8) {
        memcpy(&w[0], from, 8);
        if (n > 8) {
            memcpy(&w[1], from + n - 8, 8);
            w[1] >>= 8 * (16 - n);
        }
    } else if (n >= 4) {
        uint32_t lo, hi;
        memcpy(&lo, from, 4);
        memcpy(&hi, from + n - 4, 4);
        w[0] = lo | (uint64_t)hi << (8 * (n - 4));
    } else {
        for (size_t i = 0; i < n; i++)
            w[0] |= (uint64_t)(uint8_t)from[i] << (8 * i);
    }
#else
    memcpy(t.name, from, n);
#endif
    return t;
}

static inline void lm_puttag(block_t *b, const lm_tag &t)
{
    memcpy(b->file, &t.name[0], 8);
    memcpy(b->file + 8, &t.name[1], 8);
    b->line = t.line;
}

static void lm_settag(block_t *b, const char *file, int32_t line)
{
    lm_puttag(b, lm_maketag(file, line));
}

// Table index of the heap whose chunk strictly holds the address; -1 for none.
static int32_t lm_findindex(const void *address)
{
    uintptr_t a = (uintptr_t)address;
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        heap_t *h = lm_state.heaps[i];
        uintptr_t start = (uintptr_t)h;
        if (a > start && a < start + (uintptr_t)h->size)
            return i;
    }
    return -1;
}

static heap_t *lm_findheap(const void *address)
{
    int32_t i = lm_findindex(address);
    return i < 0 ? nullptr : lm_state.heaps[i];
}

static void lm_updatemaxused()
{
    int64_t sum = 0;
    for (int32_t i = 0; i < lm_state.nbheap; i++)
        sum += lm_state.heaps[i]->highwater;
    if (sum > lm_state.maxused)
        lm_state.maxused = sum;
}

static void lm_raisehighwater(heap_t *h, const uint8_t *end)
{
    int32_t off = lm_offset(h, end);
    if (off > h->highwater) {
        h->highwater = off;
        lm_updatemaxused();
    }
}

// Writes the fill byte up to end where it is only known to be there, before a header
// or a payload is placed over it.
static inline void lm_fillto(heap_t *h, side_t *s, const uint8_t *end)
{
    int32_t off = lm_offset(h, end);
    if (off > s->filled) {
        memset(lm_bytes(h) + s->filled, ZO_LOWMEM_FILLBYTE, (size_t)(off - s->filled));
        s->filled = off;
    }
}

/* ---------------------------------------------------------------- error report */

static int lm_reporting;

static void lm_report(const char *message, const void *crashaddress, const block_t *b)
{
    // A report that fails again (a damaged heap under the console) just ends.
    if (lm_reporting) {
        zo_driver_exit();
        return;
    }
    lm_reporting = 1;
    if (lm_state.errorcallback) {
        lm_state.errorcallback(message, (block_t *)b, &lm_state);
        zo_driver_exit();
        lm_reporting = 0;
        return;
    }
    char text[512];
    zo_winbox_printdirectconsol("Orvandel Zo memory manager error:", 0);
    zo_winbox_printdirectconsol(message, 0);
    int n = snprintf(text, sizeof text, "Crash address:0x%016llx",
                     (unsigned long long)(uintptr_t)crashaddress);
    if (b) {
        char file[17];
        memcpy(file, b->file, 16);
        file[16] = 0;
        snprintf(text + n, sizeof text - n, " Block id:%d File:%s Line:%d", (int)b->id, file,
                 (int)b->line);
    }
    zo_winbox_printdirectconsol(text, 0);
    zo_driver_messagebox(text);
    zo_winbox_printdirectconsol("Memory status:", 0);
    snprintf(text, sizeof text, "Heap:    %d", (int)zo_lowmem_getnbheap());
    zo_winbox_printconsol(text);
    snprintf(text, sizeof text, "Total: %d", (int)zo_lowmem_gettotal());
    zo_winbox_printdirectconsol(text, 0);
    snprintf(text, sizeof text, "Max used: %d", (int)zo_lowmem_getmaxused());
    zo_winbox_printdirectconsol(text, 0);
    // Headless the console cannot wait for a button: the hint is printed and the
    // program ends at once.
    if (!zo_driver_isconsolemode())
        zo_winbox_printdirectconsol("Click to quit program...", 0);
    zo_driver_exit();
    lm_reporting = 0;
}

void zo_lowmem_error(const char *message, zo_tlowmemblock *block)
{
    lm_report(message ? message : "", block, block);
}

static void lm_outofmemory(const char *file, int32_t line, int64_t needed, bool withneeded)
{
    char text[512];
    if (withneeded)
        snprintf(text, sizeof text, "Not enough memory, file:%s, line:%d, needed:%lld",
                 file ? file : "", (int)line, (long long)needed);
    else
        snprintf(text, sizeof text, "Not enough memory, file:%s, line:%d", file ? file : "",
                 (int)line);
    lm_report(text, nullptr, nullptr);
}

static void lm_unknown(const char *what, const void *address)
{
    char text[512];
    snprintf(text, sizeof text, "%s0x%016llx", what, (unsigned long long)(uintptr_t)address);
    lm_report(text, nullptr, nullptr);
}

static void lm_crcfailed(const block_t *b, const char *file, int32_t line)
{
    char text[512];
    snprintf(text, sizeof text, "Crc check failled, file:%s, line:%d", file ? file : "", (int)line);
    lm_report(text, b, b);
}

// Verifies one header (null passes); false after a reported mismatch.
static inline bool lm_verify(const block_t *b, const char *file, int32_t line)
{
    if (b && !lm_sound(b)) {
        lm_crcfailed(b, file, line);
        return false;
    }
    return true;
}

static bool lm_checkall(const char *file, int32_t line)
{
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        heap_t *h = lm_state.heaps[i];
        for (block_t *b = h->freelist; b; b = b->next)
            if (!lm_verify(b, file, line))
                return false;
        for (block_t *b = h->usedlist; b; b = b->next)
            if (!lm_verify(b, file, line))
                return false;
    }
    return true;
}

void zo_lowmem_checkalldebug(const char *file, int32_t line)
{
    lm_checkall(file, line);
}

/* ---------------------------------------------------------------- heaps */

// Grows the heap table, and the side records beside it, by one entry; false after a
// reported failure.
static bool lm_growtable(const char *file, int32_t line)
{
    int64_t bytes = (int64_t)sizeof(heap_t *) * (lm_state.nbheap + 1);
    void *t = zo_driver_memrealloc(lm_state.heaps, (int32_t)bytes);
    if (!t) {
        lm_outofmemory(file, line, bytes, true);
        return false;
    }
    lm_state.heaps = (heap_t **)t;
    void *s = std::realloc(lm_state.sides, sizeof(side_t) * (size_t)(lm_state.nbheap + 1));
    if (!s) {
        lm_outofmemory(file, line, bytes, true);
        return false;
    }
    lm_state.sides = (side_t *)s;
    return true;
}

// Enters a free block in its heap's side index; false after a reported failure.
static bool lm_indexadd(int32_t hi, const block_t *b)
{
    heap_t *h = lm_state.heaps[hi];
    if (zo_lowmemindex_insert(&lm_state.index, &lm_state.sides[hi].free, b->size, lm_offset(h, b)))
        return true;
    lm_outofmemory(lm_ownfile, __LINE__, (int64_t)sizeof(zo_tlowmemnode), true);
    return false;
}

static inline void lm_indexdrop(int32_t hi, const block_t *b)
{
    zo_lowmemindex_erase(&lm_state.index, &lm_state.sides[hi].free, b->size,
                         lm_offset(lm_state.heaps[hi], b));
}

// Lays a heap over a chunk and appends it to the grown table; the chunk must hold at
// least a heap header, a block header and the skew. Only the two headers are
// written: the rest of the chunk counts as filled with the fill byte.
static heap_t *lm_addheap(void *chunk, int32_t size, int32_t custom)
{
    uintptr_t a = (uintptr_t)chunk;
    int32_t skew = (int32_t)(((a + ZO_LOWMEM_ALIGN - 1) & ~(uintptr_t)(ZO_LOWMEM_ALIGN - 1)) - a);
    memset(chunk, ZO_LOWMEM_FILLBYTE, (size_t)skew);
    heap_t *h = (heap_t *)(lm_bytes(chunk) + skew);
    h->flags = custom ? ZO_LOWMEM_CUSTOMHEAP : 0;
    h->skew = skew;
    h->size = size - skew;
    h->highwater = ZO_LOWMEM_INITHIGHWATER;
    h->usedlist = nullptr;

    block_t *b = lm_firstblock(h);
    b->last = b->next = b->lastmem = b->nextmem = nullptr;
    b->size = h->size - ZO_LOWMEM_HEAPHEADER;
    b->used = 0;
    b->id = lm_state.nextid++;
    lm_settag(b, lm_ownfile, 0);
    b->crc = lm_crc(b);
    h->freelist = b;

    int32_t hi = lm_state.nbheap++;
    lm_state.heaps[hi] = h;
    lm_state.sides[hi].free = zo_tlowmemfree();
    lm_state.sides[hi].filled = ZO_LOWMEM_INITHIGHWATER;
    lm_state.heaptotal += h->size;
    if (lm_state.heaptotal > lm_state.totalmax)
        lm_state.totalmax = lm_state.heaptotal;
    lm_updatemaxused();
    if (!lm_indexadd(hi, b))
        return nullptr;
    return h;
}

// The smallest chunk that can carry a heap whatever the alignment of its start.
static const int32_t lm_minchunk = ZO_LOWMEM_INITHIGHWATER + ZO_LOWMEM_ALIGN;

// Gives the side records back to the host.
static void lm_dropsides()
{
    zo_lowmemindex_release(&lm_state.index);
    std::free(lm_state.sides);
    lm_state.sides = nullptr;
}

void zo_lowmem_init(int32_t size)
{
    lm_dropsides();
    memset(&lm_state, 0, sizeof lm_state);
    if (size == 0)
        return;
    lm_state.clmul = zo_dsp_crchasclmul();
    if (size < 0) {
        lm_outofmemory(lm_ownfile, __LINE__, size, true);
        return;
    }
    if (size < lm_minchunk)
        size = lm_minchunk;
    void *chunk = zo_driver_memalloc(size);
    while (!chunk) {
        size -= size / 8;
        if (size <= 1024 || size < lm_minchunk) {
            lm_outofmemory(lm_ownfile, __LINE__, 0, false);
            return;
        }
        chunk = zo_driver_memalloc(size);
    }
    lm_state.heaps = (heap_t **)zo_driver_memalloc((int32_t)sizeof(heap_t *));
    lm_state.sides = (side_t *)std::malloc(sizeof(side_t));
    if (!lm_state.heaps || !lm_state.sides) {
        zo_driver_memdealloc(chunk);
        if (lm_state.heaps)
            zo_driver_memdealloc(lm_state.heaps);
        lm_state.heaps = nullptr;
        lm_dropsides();
        lm_outofmemory(lm_ownfile, __LINE__, 0, false);
        return;
    }
    lm_state.firstchunksize = size;
    lm_addheap(chunk, size, 0);
    zo_mem_install();
}

void zo_lowmem_reset()
{
    zo_mem_uninstall();
    if (lm_initialised()) {
        for (int32_t i = 0; i < lm_state.nbheap; i++) {
            heap_t *h = lm_state.heaps[i];
            if (!(h->flags & ZO_LOWMEM_CUSTOMHEAP))
                zo_driver_memdealloc(lm_bytes(h) - lm_skew(h));
        }
        zo_driver_memdealloc(lm_state.heaps);
    }
    lm_dropsides();
    memset(&lm_state, 0, sizeof lm_state);
}

void zo_lowmem_addcustomheap(void *memory, int32_t size)
{
    if (!lm_initialised() || !memory || size <= 0)
        return;
    // too small to hold a block: nothing to manage
    if (size < lm_minchunk)
        return;
    if (!lm_growtable(lm_ownfile, __LINE__))
        return;
    lm_addheap(memory, size, 1);
}

void *zo_lowmem_getprimaryheap()
{
    return lm_state.primaryheap;
}

void zo_lowmem_setprimaryheap(void *heap)
{
    if (!lm_initialised()) {
        lm_report("Error found in zo_lowmem_setprimaryheap(), heap not initialized", nullptr,
                  nullptr);
        return;
    }
    if (!heap) {
        lm_state.primaryheap = nullptr;
        return;
    }
    // A custom heap is also known by the memory address its caller gave, which lies
    // a few bytes below the heap when that address was not aligned.
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        heap_t *h = lm_state.heaps[i];
        if (lm_bytes(h) == heap || lm_bytes(h) - lm_skew(h) == heap) {
            lm_state.primaryheap = h;
            return;
        }
    }
    lm_report("Error found in zo_lowmem_setprimaryheap(), unknow heap used", nullptr, nullptr);
}

// Chunk sizes of a new heap for a block of needed bytes: the size to ask first and
// the smaller one to ask when that is refused. Both leave room for the heap header
// and for the bytes skipped to align a chunk that the driver gives unaligned.
static int64_t lm_chunkfirst(int32_t needed)
{
    int64_t size = lm_state.firstchunksize;
    if (size < (int64_t)needed + ZO_LOWMEM_HEAPHEADER + ZO_LOWMEM_ALIGN - 1)
        size = (int64_t)needed + needed / 2 + 65536 + ZO_LOWMEM_HEAPHEADER;
    return size;
}

static int64_t lm_chunkfallback(int32_t needed)
{
    return (int64_t)needed + 4096 + ZO_LOWMEM_HEAPHEADER;
}

// Takes a new heap able to serve needed bytes; its table index, or -1 after a
// reported failure.
static int32_t lm_newheap(int32_t needed, const char *file, int32_t line)
{
    if (!lm_growtable(file, line))
        return -1;
    int64_t size = lm_chunkfirst(needed);
    void *chunk = size <= INT32_MAX ? zo_driver_memalloc((int32_t)size) : nullptr;
    if (!chunk) {
        size = lm_chunkfallback(needed);
        chunk = size <= INT32_MAX ? zo_driver_memalloc((int32_t)size) : nullptr;
        if (!chunk) {
            lm_outofmemory(file, line, size, true);
            return -1;
        }
    }
    heap_t *h = lm_addheap(chunk, (int32_t)size, 0);
    if (!h)
        return -1;
    if (lm_firstblock(h)->size < needed) { // the chunk sizes above rule this out
        lm_outofmemory(file, line, size, true);
        return -1;
    }
    return lm_state.nbheap - 1;
}

// Gives an empty driver heap back (never heap 0 nor a custom heap).
static void lm_releaseheap(int32_t i, const char *file, int32_t line)
{
    heap_t *h = lm_state.heaps[i];
    if (h->usedlist || (h->flags & ZO_LOWMEM_CUSTOMHEAP) || i == 0)
        return;
    if (lm_state.primaryheap == h)
        lm_state.primaryheap = nullptr;
    lm_state.heaptotal -= h->size;
    zo_lowmemindex_clear(&lm_state.index, &lm_state.sides[i].free);
    zo_driver_memdealloc(lm_bytes(h) - lm_skew(h));
    size_t later = (size_t)(lm_state.nbheap - i - 1);
    memmove(&lm_state.heaps[i], &lm_state.heaps[i + 1], sizeof(heap_t *) * later);
    memmove(&lm_state.sides[i], &lm_state.sides[i + 1], sizeof(side_t) * later);
    lm_state.nbheap--;
    void *t = zo_driver_memrealloc(lm_state.heaps, (int32_t)sizeof(heap_t *) * lm_state.nbheap);
    if (!t) {
        lm_outofmemory(file, line, 0, false);
        return;
    }
    lm_state.heaps = (heap_t **)t;
}

/* ---------------------------------------------------------------- list surgery */

// A neighbour changes one link and nothing else. The check value is a CRC from a
// register of 0, so it is linear in the header's bytes: the new value is the old one
// moved by the CRC of the change alone, placed where the field lies. A header that
// did not match its check value before keeps not matching it.
template <size_t offset> static inline void lm_repoint(block_t *b, block_t *to)
{
    static_assert(offset % 8 == 0 && offset < 32, "a link of the first two lanes");
    block_t **field = (block_t **)(lm_bytes(b) + offset);
    uint64_t change = (uint64_t)(uintptr_t)*field ^ (uint64_t)(uintptr_t)to;
    *field = to;
    b->crc ^= lm_crcchange<offset>(change);
}

static inline void lm_setnext(heap_t *h, block_t *prev, block_t *b, bool freelist)
{
    if (prev)
        lm_repoint<offsetof(block_t, next)>(prev, b);
    else if (freelist)
        h->freelist = b;
    else
        h->usedlist = b;
}

static inline void lm_setlast(block_t *next, block_t *b)
{
    if (next)
        lm_repoint<offsetof(block_t, last)>(next, b);
}

static inline void lm_setlastmem(block_t *nextmem, block_t *b)
{
    if (nextmem)
        lm_repoint<offsetof(block_t, lastmem)>(nextmem, b);
}

// Removes a block from the list it is in (its own links are left as they are).
static inline void lm_unlink(heap_t *h, block_t *b, bool freelist)
{
    lm_setnext(h, b->last, b->next, freelist);
    lm_setlast(b->next, b->last);
}

/* ---------------------------------------------------------------- allocation */

// The best-fit block of heap hi for needed bytes, taken out of the side index (or, when
// it will be split, left there as its remainder: *kept); null when none fits.
static inline block_t *lm_takebestfit(int32_t hi, int32_t needed, int32_t *kept)
{
    int32_t off = zo_lowmemindex_takebestfit(&lm_state.index, &lm_state.sides[hi].free, needed,
                                             needed + ZO_LOWMEM_BLOCKHEADER, kept);
    return off < 0 ? nullptr : (block_t *)(lm_bytes(lm_state.heaps[hi]) + off);
}

static inline int32_t lm_indexof(const heap_t *h)
{
    int32_t i = 0;
    while (lm_state.heaps[i] != h)
        i++;
    return i;
}

void *zo_lowmem_allocdebug(int32_t size, const char *file, int32_t line)
{
    if (!lm_initialised()) {
        if (size == 0)
            return nullptr;
        void *p = size > 0 ? zo_driver_memalloc(size) : nullptr;
        if (!p) {
            lm_outofmemory(file, line, size, true);
            return nullptr;
        }
        memset(p, ZO_LOWMEM_FILLBYTE, (size_t)size);
        return p;
    }
    int32_t mode = lm_debugmode();
    if (mode == 2 && !lm_checkall(file, line))
        return nullptr;
    if (size == 0)
        return nullptr;
    int32_t needed = size > 0 ? lm_needed(size) : -1;
    if (needed < 0) {
        lm_outofmemory(file, line, size, true);
        return nullptr;
    }

    // the primary heap first, then every other heap in table order
    int32_t hi = -1, kept = 0;
    block_t *b = nullptr;
    if (lm_state.primaryheap) {
        hi = lm_indexof(lm_state.primaryheap);
        b = lm_takebestfit(hi, needed, &kept);
    }
    for (int32_t i = 0; !b && i < lm_state.nbheap; i++) {
        if (lm_state.heaps[i] != lm_state.primaryheap) {
            hi = i;
            b = lm_takebestfit(i, needed, &kept);
        }
    }
    if (!b) {
        hi = lm_newheap(needed, file, line);
        if (hi < 0)
            return nullptr;
        b = lm_state.heaps[hi]->freelist;
        lm_indexdrop(hi, b);
    }
    heap_t *heap = lm_state.heaps[hi];
    side_t *side = &lm_state.sides[hi];
    // Verified before anything changes: each may be relinked below.
    if (mode >= 1 && !(lm_verify(b, file, line) && lm_verify(heap->usedlist, file, line)))
        return nullptr;
    // a header that disagrees with the index has been overwritten
    if (b->size < needed || (kept && b->size <= needed + ZO_LOWMEM_BLOCKHEADER)) {
        lm_crcfailed(b, file, line);
        return nullptr;
    }

    lm_touched t;
    const lm_tag tag = lm_maketag(file, line);
    if (b->size > needed + ZO_LOWMEM_BLOCKHEADER) {
        // the upper part stays free and takes the block's place in the free list
        block_t *r = (block_t *)(lm_bytes(b) + needed);
        lm_fillto(heap, side, lm_bytes(r) + ZO_LOWMEM_BLOCKHEADER);
        r->last = b->last;
        r->next = b->next;
        r->lastmem = b;
        r->nextmem = b->nextmem;
        r->size = b->size - needed;
        r->used = 0;
        r->id = lm_state.nextid++;
        lm_puttag(r, tag);
        lm_touch(t, r);
        lm_setnext(heap, r->last, r, true);
        lm_setlast(r->next, r);
        lm_setlastmem(r->nextmem, r);
        b->nextmem = r;
        b->size = needed;
        if (!kept && !lm_indexadd(hi, r))
            return nullptr;
    } else {
        lm_fillto(heap, side, lm_bytes(b) + b->size);
        lm_unlink(heap, b, true);
    }

    b->used = 1;
    b->last = nullptr;
    b->next = heap->usedlist;
    lm_setlast(b->next, b);
    heap->usedlist = b;
    b->id = lm_state.nextid++;
    lm_puttag(b, tag);
    lm_touch(t, b);
    lm_sealall(t);

    lm_raisehighwater(heap, lm_bytes(b) + b->size);
    if (lm_state.idcallback && b->id == lm_state.watchid)
        lm_state.idcallback(b);
    if (mode >= 1)
        memset(lm_payload(b), ZO_LOWMEM_FILLBYTE, (size_t)(b->size - ZO_LOWMEM_BLOCKHEADER));
    return lm_payload(b);
}

void *zo_lowmem_clearallocdebug(int32_t size, const char *file, int32_t line)
{
    void *p = zo_lowmem_allocdebug(size, file, line);
    if (p)
        memset(p, 0, (size_t)size);
    return p;
}

void *zo_lowmem_copyallocdebug(const void *source, int32_t size, const char *file, int32_t line)
{
    void *p = zo_lowmem_allocdebug(size, file, line);
    if (p && source)
        memcpy(p, source, (size_t)size);
    return p;
}

/* ---------------------------------------------------------------- free */

static bool lm_inusedlist(const heap_t *h, const block_t *b)
{
    for (const block_t *u = h->usedlist; u; u = u->next)
        if (u == b)
            return true;
    return false;
}

// Fills a header that has become part of a free payload (debug modes).
static inline void lm_wipeheader(block_t *b, int32_t mode, lm_touched &t)
{
    lm_untouch(t, b);
    if (mode >= 1)
        memset(b, ZO_LOWMEM_FILLBYTE, ZO_LOWMEM_BLOCKHEADER);
}

// Links a block that has just become free into its heap's free list and merges it
// with free neighbours; false after a reported failure.
static bool lm_insertfree(int32_t hi, block_t *b, int32_t mode, const char *file, int32_t line,
                          lm_touched &t)
{
    heap_t *h = lm_state.heaps[hi];
    block_t *head = h->freelist;
    if (!head) {
        b->last = b->next = nullptr;
        h->freelist = b;
        lm_touch(t, b);
        return lm_indexadd(hi, b);
    }
    if (mode >= 1 && !(lm_verify(head, file, line) && lm_verify(head->last, file, line) &&
                       lm_verify(head->next, file, line)))
        return false;
    block_t *pred = nullptr;
    if (head < b) {
        pred = zo_lowmem_freepredecessor(b);
        if (!pred) { // only a damaged heap has no free block below a higher list head
            lm_crcfailed(b, file, line);
            return false;
        }
    }
    block_t *succ = pred ? pred->next : head;
    bool down = pred && lm_bytes(pred) + pred->size == lm_bytes(b);
    bool up = succ && lm_bytes(b) + b->size == lm_bytes(succ);

    // The merged block takes over the index entry of a neighbour it absorbs.
    int32_t entrysize = 0, entryoffset = -1;
    block_t *keep = b; // the header that describes the merged block
    if (down) {
        entrysize = pred->size;
        entryoffset = lm_offset(h, pred);
        keep = pred;
        pred->size += b->size;
        pred->nextmem = b->nextmem;
        lm_wipeheader(b, mode, t);
    } else {
        b->last = pred;
        b->next = succ;
        lm_setnext(h, pred, b, true);
    }
    if (up) {
        if (entryoffset < 0) {
            entrysize = succ->size;
            entryoffset = lm_offset(h, succ);
        } else {
            lm_indexdrop(hi, succ);
        }
        keep->size += succ->size;
        keep->next = succ->next;
        keep->nextmem = succ->nextmem;
        lm_setlast(keep->next, keep);
        lm_setlastmem(keep->nextmem, keep);
        lm_wipeheader(succ, mode, t);
    } else if (down) {
        lm_setlastmem(keep->nextmem, keep);
    } else {
        lm_setlast(succ, b);
    }
    lm_touch(t, keep);
    if (entryoffset < 0)
        return lm_indexadd(hi, keep);
    if (zo_lowmemindex_rekey(&lm_state.index, &lm_state.sides[hi].free, entrysize, entryoffset,
                             keep->size, lm_offset(h, keep)))
        return true;
    lm_outofmemory(file, line, (int64_t)sizeof(zo_tlowmemnode), true);
    return false;
}

void zo_lowmem_deallocdebug(void *payload, const char *file, int32_t line)
{
    if (!lm_initialised()) {
        if (payload)
            zo_driver_memdealloc(payload);
        return;
    }
    int32_t mode = lm_debugmode();
    if (mode == 2 && !lm_checkall(file, line))
        return;
    if (!payload)
        return;
    int32_t hi = lm_findindex(payload);
    if (hi < 0) {
        lm_unknown("Could not deallocate unknow block: ", payload);
        return;
    }
    heap_t *h = lm_state.heaps[hi];
    block_t *b = lm_header(payload);
    if (mode == 2 && !lm_inusedlist(h, b)) {
        lm_unknown("Could not deallocate unknow block: ", b);
        return;
    }
    if (mode >= 1) {
        if (!lm_verify(b, file, line) || !lm_verify(b->last, file, line) ||
            !lm_verify(b->next, file, line))
            return;
        memset(payload, ZO_LOWMEM_FILLBYTE, (size_t)(b->size - ZO_LOWMEM_BLOCKHEADER));
    }
    lm_touched t;
    lm_unlink(h, b, false);
    b->used = 0;
    bool ok = lm_insertfree(hi, b, mode, file, line, t);
    lm_sealall(t);
    if (ok)
        lm_releaseheap(hi, file, line);
}

/* ---------------------------------------------------------------- resize */

// Resize by moving: a new block, a copy of what both hold (the old capacity is
// given), the old block freed.
static void *lm_moveresize(void *payload, int32_t old, int32_t size, const char *file, int32_t line)
{
    void *p = zo_lowmem_allocdebug(size, file, line);
    if (!p)
        return nullptr;
    memcpy(p, payload, (size_t)(old < size ? old : size));
    zo_lowmem_deallocdebug(payload, file, line);
    return p;
}

// Shrinks block b of heap hi to needed bytes in place. A free neighbour above takes
// the released bytes; otherwise they become a free block of their own when they can
// hold one, and stay with b when they cannot.
static void lm_shrink(int32_t hi, block_t *b, int32_t needed, const char *file, int32_t line)
{
    heap_t *h = lm_state.heaps[hi];
    block_t *n = b->nextmem;
    int32_t excess = b->size - needed;
    lm_touched t;
    if (n && !n->used) {
        // The free neighbour grows downwards over the released bytes. Only the bytes
        // that change hands are marked: the neighbour may span most of a heap.
        lm_indexdrop(hi, n);
        block_t *m = (block_t *)(lm_bytes(b) + needed);
        memmove(m, n, ZO_LOWMEM_BLOCKHEADER);
        m->size += excess;
        memset(lm_payload(m), ZO_LOWMEM_FILLBYTE, (size_t)excess);
        lm_setnext(h, m->last, m, true);
        lm_setlast(m->next, m);
        lm_setlastmem(m->nextmem, m);
        lm_touch(t, m);
        b->nextmem = m;
        b->size = needed;
        lm_touch(t, b);
        lm_sealall(t);
        lm_indexadd(hi, m);
        return;
    }
    if (excess < ZO_LOWMEM_MINSPLIT)
        return;
    block_t *r = (block_t *)(lm_bytes(b) + needed);
    r->size = excess;
    r->used = 0;
    r->id = lm_state.nextid++;
    lm_settag(r, file, line);
    r->lastmem = b;
    r->nextmem = n;
    lm_setlastmem(n, r);
    b->nextmem = r;
    b->size = needed;
    lm_touch(t, b);
    memset(lm_payload(r), ZO_LOWMEM_FILLBYTE, (size_t)(excess - ZO_LOWMEM_BLOCKHEADER));
    // r's memory neighbours are used: the nearest free block on either side places it
    block_t *pred = zo_lowmem_freepredecessor(r);
    if (pred) {
        r->last = pred;
        r->next = pred->next;
        lm_setlast(r->next, r);
        lm_repoint<offsetof(block_t, next)>(pred, r);
    } else {
        r->last = nullptr;
        r->next = h->freelist; // every free block lies above r
        lm_setlast(r->next, r);
        h->freelist = r;
    }
    lm_touch(t, r);
    lm_sealall(t);
    lm_indexadd(hi, r);
}

// Grows block b of heap hi to needed bytes over the free neighbour above, absorbed
// whole when what would remain of it cannot hold a block; false when that neighbour
// is missing or too small.
static bool lm_growinplace(int32_t hi, block_t *b, int32_t needed)
{
    heap_t *h = lm_state.heaps[hi];
    side_t *side = &lm_state.sides[hi];
    block_t *n = b->nextmem;
    int32_t extra = needed - b->size;
    if (!n || n->used || n->size <= extra)
        return false;
    lm_touched t;
    lm_indexdrop(hi, n);
    if (n->size - extra < ZO_LOWMEM_MINSPLIT) {
        lm_fillto(h, side, lm_bytes(n) + n->size);
        lm_unlink(h, n, true);
        b->size += n->size;
        b->nextmem = n->nextmem;
        lm_setlastmem(b->nextmem, b);
        lm_touch(t, b);
        lm_sealall(t);
        lm_raisehighwater(h, lm_bytes(b) + b->size);
    } else {
        block_t *m = (block_t *)(lm_bytes(n) + extra);
        lm_fillto(h, side, lm_bytes(m) + ZO_LOWMEM_BLOCKHEADER);
        memmove(m, n, ZO_LOWMEM_BLOCKHEADER);
        m->size -= extra;
        lm_setnext(h, m->last, m, true);
        lm_setlast(m->next, m);
        lm_setlastmem(m->nextmem, m);
        lm_touch(t, m);
        memset(n, ZO_LOWMEM_FILLBYTE, (size_t)extra);
        b->nextmem = m;
        b->size = needed;
        lm_touch(t, b);
        lm_sealall(t);
        lm_indexadd(hi, m);
        lm_raisehighwater(h, lm_bytes(m) + ZO_LOWMEM_BLOCKHEADER);
    }
    if (lm_state.idcallback && b->id == lm_state.watchid)
        lm_state.idcallback(b);
    return true;
}

void *zo_lowmem_reallocdebug(void *payload, int32_t size, const char *file, int32_t line)
{
    if (!lm_initialised()) {
        void *p = size >= 0 ? zo_driver_memrealloc(payload, size) : nullptr;
        if (!p && size != 0)
            lm_outofmemory(file, line, 0, false);
        return p;
    }
    if (size == 0) {
        zo_lowmem_deallocdebug(payload, file, line);
        return nullptr;
    }
    if (!payload)
        return zo_lowmem_allocdebug(size, file, line);
    int32_t hi = lm_findindex(payload);
    if (hi < 0) {
        lm_unknown("Could not reallocate unknow block: ", payload);
        return nullptr;
    }
    if (ptr_tmem->flags & ZO_MEM_NOFREELIST)
        return lm_moveresize(payload, zo_lowmem_getsize(payload), size, file, line);
    int32_t needed = size > 0 ? lm_needed(size) : -1;
    if (needed < 0) {
        lm_outofmemory(file, line, size, true);
        return nullptr;
    }
    block_t *b = lm_header(payload);
    if (lm_debugmode() == 2) {
        block_t *u = lm_state.heaps[hi]->usedlist;
        for (; u && u != b; u = u->next)
            if (!lm_verify(u, file, line))
                return nullptr;
        if (!u) {
            lm_unknown("Could not reallocate unknow block: ", payload);
            return nullptr;
        }
    }
    if (needed == b->size)
        return payload;
    if (needed < b->size) {
        lm_shrink(hi, b, needed, file, line);
        return payload;
    }
    if (lm_growinplace(hi, b, needed))
        return payload;
    return lm_moveresize(payload, b->size - ZO_LOWMEM_BLOCKHEADER, size, file, line);
}

/* ---------------------------------------------------------------- aligned blocks, capacity */

void *zo_lowmem_allocaligndebug(int32_t size, int32_t align, const char *file, int32_t line)
{
    if (align < 1)
        return nullptr;
    int64_t total = (int64_t)size + align;
    if (size < 0 || total > INT32_MAX) {
        lm_outofmemory(file, line, total, true);
        return nullptr;
    }
    uint8_t *p = (uint8_t *)zo_lowmem_allocdebug((int32_t)total, file, line);
    if (!p)
        return nullptr;
    *p++ = 0;
    while ((uintptr_t)p % (uintptr_t)align)
        *p++ = 0xFF;
    return p;
}

// The payload an aligned address was cut from: back over the 0xFF markers to the 0.
static uint8_t *lm_alignbase(void *address)
{
    uint8_t *p = lm_bytes(address) - 1;
    while (*p == 0xFF)
        p--;
    return p;
}

void zo_lowmem_deallocaligndebug(void *address, const char *file, int32_t line)
{
    if (!address)
        return;
    if (lm_state.nbheap > 0 && !lm_findheap(address)) {
        lm_report("Could not deallocate unknow block!", address, nullptr);
        return;
    }
    zo_lowmem_deallocdebug(lm_alignbase(address), file, line);
}

int32_t zo_lowmem_getsizealign(void *address)
{
    if (!address)
        return 0;
    int32_t mode = lm_debugmode();
    if (mode == 2 && !lm_checkall(lm_ownfile, __LINE__))
        return 0;
    if (mode >= 1 && !lm_findheap(address))
        return 0;
    return zo_lowmem_getsize(lm_alignbase(address));
}

int32_t zo_lowmem_getsize(void *payload)
{
    if (!lm_initialised() || !payload)
        return 0;
    int32_t mode = lm_debugmode();
    if (mode == 2 && !lm_checkall(lm_ownfile, __LINE__))
        return 0;
    if (mode >= 1 && !lm_findheap(payload))
        return 0;
    return lm_header(payload)->size - ZO_LOWMEM_BLOCKHEADER;
}

int32_t zo_lowmem_isheapaddress(const void *address)
{
    return address && lm_findheap(address) ? 1 : 0;
}

/* ---------------------------------------------------------------- statistics */

// Walk verification of the statistics: full check in mode 2, each header passed in
// mode 1 (lm_walkok), with the manager's own tag.
static bool lm_walkstart(int32_t *mode)
{
    *mode = lm_debugmode();
    return *mode != 2 || lm_checkall(lm_ownfile, __LINE__);
}

static inline bool lm_walkok(const block_t *b, int32_t mode)
{
    return mode != 1 || lm_verify(b, lm_ownfile, __LINE__);
}

struct lm_totals {
    int64_t free, largest, used;
    int32_t nbused, nbfree;
};

// Sums one heap (or all with index -1); false after a reported mismatch.
static bool lm_sum(int32_t index, lm_totals *t)
{
    memset(t, 0, sizeof *t);
    int32_t mode;
    if (!lm_walkstart(&mode))
        return false;
    int32_t from = index < 0 ? 0 : index, to = index < 0 ? lm_state.nbheap : index + 1;
    for (int32_t i = from; i < to; i++) {
        heap_t *h = lm_state.heaps[i];
        for (block_t *b = h->freelist; b; b = b->next) {
            if (!lm_walkok(b, mode))
                return false;
            t->free += b->size;
            if (b->size > t->largest)
                t->largest = b->size;
            t->nbfree++;
        }
        for (block_t *b = h->usedlist; b; b = b->next) {
            if (!lm_walkok(b, mode))
                return false;
            t->used += (int64_t)b->size + ZO_LOWMEM_BLOCKHEADER;
            t->nbused++;
        }
    }
    t->largest = t->largest > ZO_LOWMEM_BLOCKHEADER ? t->largest - ZO_LOWMEM_BLOCKHEADER : 0;
    return true;
}

enum { LM_FREE, LM_LARGEST, LM_USED, LM_NBUSED, LM_NBFREE };

static int32_t lm_total(int32_t index, int kind)
{
    bool capacity = kind == LM_FREE || kind == LM_LARGEST;
    if (!lm_initialised())
        return capacity ? ZO_LOWMEM_UNINITTOTAL : 0;
    if (index >= lm_state.nbheap || index < -1)
        return 0;
    lm_totals t;
    if (!lm_sum(index, &t))
        return 0;
    switch (kind) {
    case LM_FREE:
        return lm_cap(t.free);
    case LM_LARGEST:
        return (int32_t)t.largest;
    case LM_USED:
        return lm_cap(t.used);
    case LM_NBUSED:
        return t.nbused;
    default:
        return t.nbfree;
    }
}

int32_t zo_lowmem_getnbheap()
{
    return lm_state.nbheap;
}

int32_t zo_lowmem_gettotal()
{
    return lm_initialised() ? lm_cap(lm_state.heaptotal) : ZO_LOWMEM_UNINITTOTAL;
}

int32_t zo_lowmem_gettotalmax()
{
    return lm_initialised() ? lm_cap(lm_state.totalmax) : ZO_LOWMEM_UNINITTOTAL;
}

int32_t zo_lowmem_getmaxused()
{
    return lm_cap(lm_state.maxused);
}

int32_t zo_lowmem_getfree()
{
    return lm_total(-1, LM_FREE);
}

int32_t zo_lowmem_getlargest()
{
    return lm_total(-1, LM_LARGEST);
}

int32_t zo_lowmem_getused()
{
    return lm_total(-1, LM_USED);
}

int32_t zo_lowmem_getnbusedblock()
{
    return lm_total(-1, LM_NBUSED);
}

int32_t zo_lowmem_getnbfreeblock()
{
    return lm_total(-1, LM_NBFREE);
}

// A negative index is out of range for the per-heap forms (-1 means all heaps inside).
static inline int32_t lm_heaptotal(int32_t index, int kind)
{
    if (index < 0 && lm_initialised())
        return 0;
    return lm_total(index < 0 ? 0 : index, kind);
}

int32_t zo_lowmem_getheapfree(int32_t index)
{
    return lm_heaptotal(index, LM_FREE);
}

int32_t zo_lowmem_getheaplargest(int32_t index)
{
    return lm_heaptotal(index, LM_LARGEST);
}

int32_t zo_lowmem_getheapused(int32_t index)
{
    return lm_heaptotal(index, LM_USED);
}

int32_t zo_lowmem_getheapnbusedblock(int32_t index)
{
    return lm_heaptotal(index, LM_NBUSED);
}

int32_t zo_lowmem_getheapnbfreeblock(int32_t index)
{
    return lm_heaptotal(index, LM_NBFREE);
}

int32_t zo_lowmem_getheapmaxused(int32_t index)
{
    if (index < 0 || index >= lm_state.nbheap)
        return 0;
    return lm_state.heaps[index]->highwater;
}

int32_t zo_lowmem_getheapfilled(int32_t index)
{
    if (index < 0 || index >= lm_state.nbheap)
        return 0;
    return lm_state.sides[index].filled;
}

int32_t zo_lowmem_getheap(int32_t index, void **address, int32_t *size)
{
    bool in = index >= 0 && index < lm_state.nbheap;
    if (address)
        *address = in ? lm_state.heaps[index] : nullptr;
    if (size)
        *size = in ? lm_state.heaps[index]->size : 0;
    return 0;
}

/* ---------------------------------------------------------------- block n */

// Used block n (heaps in table order, newest first); null when there is none.
static block_t *lm_block(int32_t n)
{
    if (!lm_initialised() || n < 0)
        return nullptr;
    int32_t mode;
    if (!lm_walkstart(&mode))
        return nullptr;
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        for (block_t *b = lm_state.heaps[i]->usedlist; b; b = b->next) {
            if (!lm_walkok(b, mode))
                return nullptr;
            if (n-- == 0)
                return b;
        }
    }
    return nullptr;
}

void *zo_lowmem_getblock(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? lm_payload(b) : nullptr;
}

int32_t zo_lowmem_getblocksize(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? b->size : 0;
}

int32_t zo_lowmem_getblockid(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? b->id : -1;
}

const char *zo_lowmem_getblockfile(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? b->file : nullptr;
}

int32_t zo_lowmem_getblockline(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? b->line : 0;
}

int32_t zo_lowmem_getfile(char *destination, int32_t n)
{
    if (!lm_initialised()) {
        if (destination)
            destination[0] = 0;
        return -1;
    }
    block_t *b = lm_block(n);
    if (!b)
        return -1;
    if (destination) {
        memcpy(destination, b->file, 15);
        destination[15] = 0;
    }
    return 0;
}

int32_t zo_lowmem_getline(int32_t n)
{
    block_t *b = lm_block(n);
    return b ? b->line : -1;
}

/* ---------------------------------------------------------------- listings and tools */

void zo_lowmem_printblock(int32_t minimum)
{
    if (!lm_initialised())
        return;
    zo_winbox_printdirectconsol("", 0);
    zo_winbox_printdirectconsol("Orvandel Zo memory manager used blocks:", 0);
    int32_t mode;
    if (!lm_walkstart(&mode))
        return;
    int32_t n = 0;
    char text[512];
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        for (block_t *b = lm_state.heaps[i]->usedlist; b; b = b->next, n++) {
            if (!lm_walkok(b, mode))
                return;
            if (b->size < minimum)
                continue;
            snprintf(text, sizeof text, "Block number:%d id:%d size:%d file:%.15s line:%d", (int)n,
                     (int)b->id, (int)b->size, b->file, (int)b->line);
            zo_winbox_printconsol(text);
        }
    }
}

void zo_lowmem_printstatus()
{
    int32_t total = zo_lowmem_gettotal(), free = zo_lowmem_getfree();
    struct {
        const char *label;
        int32_t value;
    } rows[] = {
        {"Nbheap:      ", zo_lowmem_getnbheap()},
        {"Total:       ", total},
        {"Current:     ", total - free},
        {"Max used:    ", zo_lowmem_getmaxused()},
        {"Free:        ", free},
        {"Largest:     ", zo_lowmem_getlargest()},
        {"Used blocks: ", zo_lowmem_getnbusedblock()},
        {"Free blocks: ", zo_lowmem_getnbfreeblock()},
    };
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Memory status");
    zo_winbox_printconsol("-------------");
    char text[64];
    for (const auto &r : rows) {
        snprintf(text, sizeof text, "%s%d", r.label, (int)r.value);
        zo_winbox_printconsol(text);
    }
}

void zo_lowmem_getvalidaddress(void *address, int32_t *offset, int32_t *length)
{
    if (!offset || !length)
        return;
    heap_t *h = lm_initialised() && address ? lm_findheap(address) : nullptr;
    if (h && lm_debugmode() == 2 && !lm_checkall(lm_ownfile, __LINE__))
        h = nullptr;
    if (!h) {
        *offset = *length = 0;
        return;
    }
    // The window never reaches outside the heap, before its start included.
    int64_t s = h->size, off = *offset, len = *length;
    if (off < 0)
        off = 0;
    if (off > s)
        off = s;
    if (len < 0)
        len = 0;
    if (off + len > s)
        len = s - off;
    *offset = (int32_t)off;
    *length = (int32_t)len;
}

int32_t zo_lowmem_setidcallback(zo_lowmemidcb callback, int32_t id)
{
    if (lm_initialised()) {
        lm_state.idcallback = callback;
        lm_state.watchid = id;
    }
    return 0;
}

int32_t zo_lowmem_setcrccallback(zo_lowmemerrorcb callback)
{
    lm_state.errorcallback = callback;
    return 0;
}

int32_t zo_lowmem_idcallback(zo_tlowmemblock *block)
{
    char text[512];
    zo_winbox_printconsol("Orvandel Zo memory manager id callback:");
    snprintf(text, sizeof text, "Id address:0x%016llx Block id:%d",
             (unsigned long long)(uintptr_t)block, block ? (int)block->id : -1);
    zo_winbox_printconsol(text);
    zo_winbox_printconsol("Press OK to continue...");
    return 0;
}

int32_t zo_lowmem_canalloc(int64_t size)
{
    if (size < 0 || size > INT32_MAX)
        return 0;
    if (!lm_initialised()) {
        // allocations go to the driver as they are
        void *trial = size > 0 ? zo_driver_memalloc((int32_t)size) : nullptr;
        if (trial)
            zo_driver_memdealloc(trial);
        return trial || size == 0 ? 1 : 0;
    }
    int32_t needed = lm_needed((int32_t)size);
    if (needed < 0)
        return 0;
    for (int32_t i = 0; i < lm_state.nbheap; i++)
        if (zo_lowmemindex_largest(&lm_state.index, &lm_state.sides[i].free) >= needed)
            return 1;
    // A new heap: the smaller chunk size is the one whose refusal is fatal.
    int64_t chunk = lm_chunkfallback(needed);
    if (chunk > INT32_MAX)
        return 0;
    void *trial = zo_driver_memalloc((int32_t)chunk);
    if (!trial)
        return 0;
    zo_driver_memdealloc(trial);
    return 1;
}

int32_t zo_lowmem_canload(const char *function, const char *name, int64_t size,
                          void (*release)(void *context), void *context)
{
    if (zo_lowmem_canalloc(size))
        return 1;
    if (release)
        release(context);
    zo_sys_loaderror(function, name, "not enough memory!");
    return 0;
}
