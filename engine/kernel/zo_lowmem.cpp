// Low-level memory manager: best-fit heaps of tagged, check-summed blocks cut from
// driver chunks (or caller memory), the fatal error report, and the read-only views.
#include "engine/kernel/zo_lowmem.h"

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static zo_tlowmem lm_state;
zo_tlowmem *const ptr_tlowmem = &lm_state;

// The tag of the blocks the manager writes for itself.
static const char lm_ownfile[] = "zo_lowmem.cpp";

typedef zo_tlowmemblock block_t;
typedef zo_tlowmemheap heap_t;

static const size_t lm_crcbytes = offsetof(zo_tlowmemblock, crc);
static_assert(offsetof(zo_tlowmemblock, crc) == 64, "no padding inside the checked fields");

/* ---------------------------------------------------------------- check values */

// The engine's CRC (reflected 0xEDB88320, register from 0, no final complement),
// eight bytes per step: every header write pays for one.
static uint32_t lm_crctab[8][256];

static void lm_crcinit()
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        lm_crctab[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; i++)
        for (int t = 1; t < 8; t++)
            lm_crctab[t][i] = (lm_crctab[t - 1][i] >> 8) ^ lm_crctab[0][lm_crctab[t - 1][i] & 0xff];
}

static uint32_t lm_crctable(const void *data)
{
    const uint8_t *p = (const uint8_t *)data;
    uint32_t c = 0;
    for (size_t n = 0; n < lm_crcbytes; n += 8, p += 8) {
        uint32_t lo, hi;
        memcpy(&lo, p, 4);
        memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = lm_crctab[7][lo & 0xff] ^ lm_crctab[6][(lo >> 8) & 0xff] ^
            lm_crctab[5][(lo >> 16) & 0xff] ^ lm_crctab[4][lo >> 24] ^ lm_crctab[3][hi & 0xff] ^
            lm_crctab[2][(hi >> 8) & 0xff] ^ lm_crctab[1][(hi >> 16) & 0xff] ^
            lm_crctab[0][hi >> 24];
    }
    return c;
}

#if defined(__x86_64__)
// The same CRC of the 64 checked bytes by carry-less multiplication: four 16-byte
// lanes folded into one, then reduced to 32 bits (Barrett, bit-reflected). The
// constants are powers of x modulo the CRC polynomial.
__attribute__((target("pclmul,sse4.1"))) static uint32_t lm_crcclmul(const void *data)
{
    const __m128i *p = (const __m128i *)data;
    const __m128i k43 = _mm_set_epi64x(0x00000000ccaa009eLL, 0x00000001751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0000000163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x00000001f7011641LL, 0x00000001db710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x = _mm_loadu_si128(p);
    for (int i = 1; i < 4; i++) {
        __m128i lo = _mm_clmulepi64_si128(x, k43, 0x00);
        __m128i hi = _mm_clmulepi64_si128(x, k43, 0x11);
        x = _mm_xor_si128(_mm_xor_si128(lo, hi), _mm_loadu_si128(p + i));
    }
    __m128i t = _mm_clmulepi64_si128(k43, x, 0x01);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k5, 0x00);
    x = _mm_xor_si128(_mm_srli_si128(x, 4), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x = _mm_xor_si128(x, t);
    return (uint32_t)_mm_extract_epi32(x, 1);
}

// The multiplying form serves only where the processor has it and it agrees with
// the table on sample headers.
static bool lm_useclmul()
{
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
        return false;
    uint8_t sample[64];
    for (uint32_t seed = 1; seed < 40; seed++) {
        for (int i = 0; i < 64; i++)
            sample[i] = (uint8_t)((i * 131 + seed * 29) ^ (seed << (i % 5)));
        if (lm_crcclmul(sample) != lm_crctable(sample))
            return false;
    }
    return true;
}
#endif

// -1 until the first check value (tables built on demand, so that a manager started
// by a static initialiser works too), then 0 for the table, 1 for multiplication.
static int lm_crcmode = -1;

static void lm_crcchoose()
{
    lm_crcinit();
#if defined(__x86_64__)
    lm_crcmode = lm_useclmul() ? 1 : 0;
#else
    lm_crcmode = 0;
#endif
}

static inline uint32_t lm_crc(const void *data)
{
    if (__builtin_expect(lm_crcmode < 0, 0))
        lm_crcchoose();
#if defined(__x86_64__)
    if (lm_crcmode == 1)
        return lm_crcclmul(data);
#endif
    return lm_crctable(data);
}

static inline void lm_seal(block_t *b)
{
    b->crc = lm_crc(b);
}

static inline bool lm_sound(const block_t *b)
{
    return b->crc == lm_crc(b);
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

// Size of a block serving a request: header included, raised to the alignment.
// Answers -1 when it cannot be represented.
static int32_t lm_needed(int32_t size)
{
    int64_t n = (int64_t)size + ZO_LOWMEM_BLOCKHEADER;
    n = (n + ZO_LOWMEM_ALIGN - 1) & ~(int64_t)(ZO_LOWMEM_ALIGN - 1);
    return n > INT32_MAX ? -1 : (int32_t)n;
}

static void lm_settag(block_t *b, const char *file, int32_t line)
{
    memset(b->file, 0, sizeof b->file);
    if (file) {
        size_t len = strlen(file);
        const char *from = len > 15 ? file + len - 15 : file;
        memcpy(b->file, from, strlen(from));
    }
    b->line = line;
}

static heap_t *lm_findheap(const void *address)
{
    uintptr_t a = (uintptr_t)address;
    for (int32_t i = 0; i < lm_state.nbheap; i++) {
        heap_t *h = lm_state.heaps[i];
        uintptr_t start = (uintptr_t)h;
        if (a > start && a < start + (uintptr_t)h->size)
            return h;
    }
    return nullptr;
}

static void lm_updatemaxused()
{
    int64_t sum = 0;
    for (int32_t i = 0; i < lm_state.nbheap; i++)
        sum += lm_state.heaps[i]->highwater;
    if (sum > lm_state.maxused)
        lm_state.maxused = (int32_t)sum;
}

static void lm_raisehighwater(heap_t *h, const uint8_t *end)
{
    int32_t off = (int32_t)(end - lm_bytes(h));
    if (off > h->highwater) {
        h->highwater = off;
        lm_updatemaxused();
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

// Grows the heap table by one entry; false after a reported failure.
static bool lm_growtable(const char *file, int32_t line)
{
    int64_t bytes = (int64_t)sizeof(heap_t *) * (lm_state.nbheap + 1);
    void *t = zo_driver_memrealloc(lm_state.heaps, (int32_t)bytes);
    if (!t) {
        lm_outofmemory(file, line, bytes, true);
        return false;
    }
    lm_state.heaps = (heap_t **)t;
    return true;
}

// Lays a heap over a chunk (already filled) and appends it to the grown table;
// the chunk must hold at least a heap header, a block header and the skew.
static heap_t *lm_addheap(void *chunk, int32_t size, int32_t custom)
{
    uintptr_t a = (uintptr_t)chunk;
    int32_t skew = (int32_t)(((a + ZO_LOWMEM_ALIGN - 1) & ~(uintptr_t)(ZO_LOWMEM_ALIGN - 1)) - a);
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
    lm_seal(b);
    h->freelist = b;

    lm_state.heaps[lm_state.nbheap++] = h;
    lm_state.heaptotal += h->size;
    if (lm_state.heaptotal > lm_state.totalmax)
        lm_state.totalmax = lm_state.heaptotal;
    lm_updatemaxused();
    return h;
}

// The smallest chunk that can carry a heap whatever the alignment of its start.
static const int32_t lm_minchunk = ZO_LOWMEM_INITHIGHWATER + ZO_LOWMEM_ALIGN;

void zo_lowmem_init(int32_t size)
{
    memset(&lm_state, 0, sizeof lm_state);
    if (size == 0)
        return;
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
    memset(chunk, ZO_LOWMEM_FILLBYTE, size);
    lm_state.heaps = (heap_t **)zo_driver_memalloc((int32_t)sizeof(heap_t *));
    if (!lm_state.heaps) {
        zo_driver_memdealloc(chunk);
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
    memset(&lm_state, 0, sizeof lm_state);
}

void zo_lowmem_addcustomheap(void *memory, int32_t size)
{
    if (!lm_initialised() || !memory || size <= 0)
        return;
    // too small to hold a block: nothing to manage
    if (size < lm_minchunk)
        return;
    memset(memory, ZO_LOWMEM_FILLBYTE, size);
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

// Takes a new heap able to serve needed bytes; null after a reported failure.
static heap_t *lm_newheap(int32_t needed, const char *file, int32_t line)
{
    if (!lm_growtable(file, line))
        return nullptr;
    int64_t size = lm_state.firstchunksize;
    if (size < (int64_t)needed + ZO_LOWMEM_HEAPHEADER)
        size = (int64_t)needed + needed / 2 + 65536 + ZO_LOWMEM_HEAPHEADER;
    void *chunk = size <= INT32_MAX ? zo_driver_memalloc((int32_t)size) : nullptr;
    if (!chunk) {
        size = (int64_t)needed + 4096 + ZO_LOWMEM_HEAPHEADER;
        chunk = size <= INT32_MAX ? zo_driver_memalloc((int32_t)size) : nullptr;
        if (!chunk) {
            lm_outofmemory(file, line, size, true);
            return nullptr;
        }
    }
    memset(chunk, ZO_LOWMEM_FILLBYTE, (size_t)size);
    return lm_addheap(chunk, (int32_t)size, 0);
}

// Gives an empty driver heap back (never heap 0 nor a custom heap).
static void lm_releaseheap(heap_t *h, const char *file, int32_t line)
{
    if (h->usedlist || (h->flags & ZO_LOWMEM_CUSTOMHEAP) || lm_state.heaps[0] == h)
        return;
    int32_t i = 1;
    while (i < lm_state.nbheap && lm_state.heaps[i] != h)
        i++;
    if (i == lm_state.nbheap)
        return;
    if (lm_state.primaryheap == h)
        lm_state.primaryheap = nullptr;
    lm_state.heaptotal -= h->size;
    zo_driver_memdealloc(lm_bytes(h) - lm_skew(h));
    memmove(&lm_state.heaps[i], &lm_state.heaps[i + 1],
            sizeof(heap_t *) * (size_t)(lm_state.nbheap - i - 1));
    lm_state.nbheap--;
    void *t = zo_driver_memrealloc(lm_state.heaps, (int32_t)sizeof(heap_t *) * lm_state.nbheap);
    if (!t) {
        lm_outofmemory(file, line, 0, false);
        return;
    }
    lm_state.heaps = (heap_t **)t;
}

/* ---------------------------------------------------------------- list surgery */

static inline void lm_setnext(heap_t *h, block_t *prev, block_t *b, bool freelist)
{
    if (prev) {
        prev->next = b;
        lm_seal(prev);
    } else if (freelist) {
        h->freelist = b;
    } else {
        h->usedlist = b;
    }
}

static inline void lm_setlast(block_t *next, block_t *b)
{
    if (next) {
        next->last = b;
        lm_seal(next);
    }
}

static inline void lm_setlastmem(block_t *nextmem, block_t *b)
{
    if (nextmem) {
        nextmem->lastmem = b;
        lm_seal(nextmem);
    }
}

// Removes a block from the list it is in (its own links are left as they are).
static inline void lm_unlink(heap_t *h, block_t *b, bool freelist)
{
    lm_setnext(h, b->last, b->next, freelist);
    lm_setlast(b->next, b->last);
}

/* ---------------------------------------------------------------- allocation */

static block_t *lm_bestfit(heap_t *h, int32_t needed)
{
    block_t *best = nullptr;
    for (block_t *b = h->freelist; b; b = b->next) {
        if (b->size >= needed && (!best || b->size < best->size)) {
            best = b;
            if (b->size == needed) // nothing smaller can fit; lower addresses came first
                break;
        }
    }
    return best;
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

    heap_t *heap = nullptr;
    block_t *b = nullptr;
    if (lm_state.primaryheap) {
        heap = lm_state.primaryheap;
        b = lm_bestfit(heap, needed);
    }
    for (int32_t i = 0; !b && i < lm_state.nbheap; i++) {
        heap = lm_state.heaps[i];
        if (heap != lm_state.primaryheap)
            b = lm_bestfit(heap, needed);
    }
    if (!b) {
        heap = lm_newheap(needed, file, line);
        if (!heap)
            return nullptr;
        b = heap->freelist;
    }
    if (mode >= 1 && !lm_verify(b, file, line))
        return nullptr;

    if (b->size > needed + ZO_LOWMEM_BLOCKHEADER) {
        // the upper part stays free and takes the block's place in the free list
        block_t *r = (block_t *)(lm_bytes(b) + needed);
        r->last = b->last;
        r->next = b->next;
        r->lastmem = b;
        r->nextmem = b->nextmem;
        r->size = b->size - needed;
        r->used = 0;
        r->id = lm_state.nextid++;
        lm_settag(r, file, line);
        lm_seal(r);
        lm_setnext(heap, r->last, r, true);
        lm_setlast(r->next, r);
        lm_setlastmem(r->nextmem, r);
        b->nextmem = r;
        b->size = needed;
    } else {
        lm_unlink(heap, b, true);
    }
    if (mode >= 1 && !lm_verify(heap->usedlist, file, line))
        return nullptr;

    b->used = 1;
    b->last = nullptr;
    b->next = heap->usedlist;
    lm_setlast(b->next, b);
    heap->usedlist = b;
    b->id = lm_state.nextid++;
    lm_settag(b, file, line);
    lm_seal(b);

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
static inline void lm_wipeheader(block_t *b, int32_t mode)
{
    if (mode >= 1)
        memset(b, ZO_LOWMEM_FILLBYTE, ZO_LOWMEM_BLOCKHEADER);
}

// Links a block that has just become free into its heap's free list and merges it
// with free neighbours; every header is sealed once, after its last change.
static void lm_insertfree(heap_t *h, block_t *b, int32_t mode, const char *file, int32_t line,
                          bool *ok)
{
    block_t *head = h->freelist;
    if (!head) {
        b->last = b->next = nullptr;
        h->freelist = b;
        lm_seal(b);
        return;
    }
    if (mode >= 1 && !(lm_verify(head, file, line) && lm_verify(head->last, file, line) &&
                       lm_verify(head->next, file, line))) {
        *ok = false;
        return;
    }
    block_t *pred = nullptr;
    if (head < b) {
        pred = zo_lowmem_freepredecessor(b);
        if (!pred) { // only a damaged heap has no free block below a higher list head
            lm_crcfailed(b, file, line);
            *ok = false;
            return;
        }
    }
    block_t *succ = pred ? pred->next : head;
    bool down = pred && lm_bytes(pred) + pred->size == lm_bytes(b);
    bool up = succ && lm_bytes(b) + b->size == lm_bytes(succ);

    block_t *keep = b; // the header that describes the merged block
    if (down) {
        keep = pred;
        pred->size += b->size;
        pred->nextmem = b->nextmem;
        lm_wipeheader(b, mode);
    } else {
        b->last = pred;
        b->next = succ;
        lm_setnext(h, pred, b, true);
    }
    if (up) {
        keep->size += succ->size;
        keep->next = succ->next;
        keep->nextmem = succ->nextmem;
        lm_setlast(keep->next, keep);
        lm_setlastmem(keep->nextmem, keep);
        lm_wipeheader(succ, mode);
    } else if (down) {
        lm_setlastmem(keep->nextmem, keep);
    } else {
        lm_setlast(succ, b);
    }
    lm_seal(keep);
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
    heap_t *h = lm_findheap(payload);
    if (!h) {
        lm_unknown("Could not deallocate unknow block: ", payload);
        return;
    }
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
    lm_unlink(h, b, false);
    b->used = 0;
    bool ok = true;
    lm_insertfree(h, b, mode, file, line, &ok);
    if (ok)
        lm_releaseheap(h, file, line);
}

/* ---------------------------------------------------------------- resize */

// Moving resize: new block, copy of what both hold, old block freed.
static void *lm_moveresize(void *payload, int32_t size, const char *file, int32_t line)
{
    int32_t old = zo_lowmem_getsize(payload);
    void *p = zo_lowmem_allocdebug(size, file, line);
    if (!p)
        return nullptr;
    memcpy(p, payload, (size_t)(old < size ? old : size));
    zo_lowmem_deallocdebug(payload, file, line);
    return p;
}

// The first free block met walking the memory links from b (b excluded).
static block_t *lm_freebelow(block_t *b)
{
    for (block_t *d = b->lastmem; d; d = d->lastmem)
        if (!d->used)
            return d;
    return nullptr;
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
    heap_t *h = lm_findheap(payload);
    if (!h) {
        lm_unknown("Could not reallocate unknow block: ", payload);
        return nullptr;
    }
    if (ptr_tmem->flags & ZO_MEM_NOFREELIST)
        return lm_moveresize(payload, size, file, line);
    int32_t needed = size > 0 ? lm_needed(size) : -1;
    if (needed < 0) {
        lm_outofmemory(file, line, size, true);
        return nullptr;
    }
    block_t *b = lm_header(payload);
    if (lm_debugmode() == 2) {
        block_t *u = h->usedlist;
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

    block_t *n = b->nextmem;
    if (needed < b->size) {
        int32_t excess = b->size - needed;
        if (n && !n->used) {
            // The free neighbour grows downwards over the released bytes. Only the
            // bytes that change hands are marked: the neighbour may span most of a heap.
            block_t *m = (block_t *)(lm_bytes(b) + needed);
            memmove(m, n, ZO_LOWMEM_BLOCKHEADER);
            m->size += excess;
            memset(lm_payload(m), ZO_LOWMEM_FILLBYTE, (size_t)excess);
            lm_setnext(h, m->last, m, true);
            lm_setlast(m->next, m);
            lm_setlastmem(m->nextmem, m);
            lm_seal(m);
            b->nextmem = m;
            b->size = needed;
            lm_seal(b);
            return payload;
        }
        if (excess < ZO_LOWMEM_MINSPLIT)
            return payload;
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
        lm_seal(b);
        memset(lm_payload(r), ZO_LOWMEM_FILLBYTE, (size_t)(excess - ZO_LOWMEM_BLOCKHEADER));
        block_t *pred = lm_freebelow(b);
        if (pred) {
            r->last = pred;
            r->next = pred->next;
            lm_setlast(r->next, r);
            pred->next = r;
            lm_seal(pred);
        } else {
            r->last = nullptr;
            r->next = h->freelist; // every free block lies above r
            lm_setlast(r->next, r);
            h->freelist = r;
        }
        lm_seal(r);
        return payload;
    }

    int32_t extra = needed - b->size;
    if (n && !n->used && n->size > extra) {
        if (n->size - extra < ZO_LOWMEM_MINSPLIT) {
            lm_unlink(h, n, true);
            b->size += n->size;
            b->nextmem = n->nextmem;
            lm_setlastmem(b->nextmem, b);
            lm_seal(b);
            lm_raisehighwater(h, lm_bytes(b) + b->size);
        } else {
            block_t *m = (block_t *)(lm_bytes(n) + extra);
            memmove(m, n, ZO_LOWMEM_BLOCKHEADER);
            m->size -= extra;
            lm_setnext(h, m->last, m, true);
            lm_setlast(m->next, m);
            lm_setlastmem(m->nextmem, m);
            lm_seal(m);
            memset(n, ZO_LOWMEM_FILLBYTE, (size_t)extra);
            b->nextmem = m;
            b->size = needed;
            lm_seal(b);
            lm_raisehighwater(h, lm_bytes(m) + ZO_LOWMEM_BLOCKHEADER);
        }
        if (lm_state.idcallback && b->id == lm_state.watchid)
            lm_state.idcallback(b);
        return payload;
    }
    void *p = zo_lowmem_allocdebug(size, file, line);
    if (!p)
        return nullptr;
    memcpy(p, payload, (size_t)(b->size - ZO_LOWMEM_BLOCKHEADER));
    zo_lowmem_deallocdebug(payload, file, line);
    return p;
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
        return (int32_t)t.free;
    case LM_LARGEST:
        return (int32_t)t.largest;
    case LM_USED:
        return (int32_t)t.used;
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
    return lm_initialised() ? lm_state.heaptotal : ZO_LOWMEM_UNINITTOTAL;
}

int32_t zo_lowmem_gettotalmax()
{
    return lm_initialised() ? lm_state.totalmax : ZO_LOWMEM_UNINITTOTAL;
}

int32_t zo_lowmem_getmaxused()
{
    return lm_state.maxused;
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
    if (size < 0 || size > INT32_MAX / 2)
        return 0;
    int32_t needed = lm_needed((int32_t)size);
    if (needed < 0)
        return 0;
    if (lm_state.heaptotal && zo_lowmem_getlargest() >= needed)
        return 1;
    // a trial chunk of the size a new heap would take (the smaller fallback form)
    int64_t chunk = (int64_t)needed + 4096 + ZO_LOWMEM_HEAPHEADER;
    if (chunk > INT32_MAX)
        return 0;
    void *trial = zo_driver_memalloc((int32_t)chunk);
    if (!trial)
        return 0;
    zo_driver_memdealloc(trial);
    return 1;
}
