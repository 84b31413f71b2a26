// Low-level memory manager: best-fit heaps of tagged, check-summed blocks cut from
// chunks of driver memory, with the statistics and diagnostics read from them.
#pragma once

#include <cstdint>

#include "engine/kernel/zo_lowmem_index.h"

// Block header, directly followed by the payload. The check value covers every
// byte before it; the record is padded so that payloads keep 16-byte alignment.
struct alignas(16) zo_tlowmemblock {
    zo_tlowmemblock *last;    // previous in the heap's used or free list
    zo_tlowmemblock *next;    // next in that list
    zo_tlowmemblock *lastmem; // block directly below in the chunk
    zo_tlowmemblock *nextmem; // block directly above
    int32_t size;             // bytes of the whole block, header included
    int32_t used;             // 1 used, 0 free
    int32_t id;
    char file[16]; // last 15 characters of the tag's file name, 0-terminated
    int32_t line;
    uint32_t crc;
};

// Heap header at the start of its chunk; blocks tile the rest of the chunk.
struct alignas(16) zo_tlowmemheap {
    int32_t flags; // bit 0: custom heap (caller memory, never returned to the driver)
    int32_t size;  // bytes of the whole chunk
    int32_t highwater;
    int32_t skew;              // bytes skipped at the chunk's start so that the heap is aligned
    zo_tlowmemblock *usedlist; // newest used block first
    zo_tlowmemblock *freelist; // lowest address first
};

// What the manager keeps of a heap beside it, in host memory.
struct zo_tlowmemheapside {
    zo_tlowmemfree free; // its free blocks in the side index
    // Bytes from the heap's start that have been written. The rest holds the fill
    // byte without it having been stored: it is written as blocks are first handed
    // out, so an untouched arena costs no page.
    int32_t filled;
};

struct zo_tlowmem;
typedef void (*zo_lowmemerrorcb)(const char *message, zo_tlowmemblock *block, zo_tlowmem *state);
typedef void (*zo_lowmemidcb)(zo_tlowmemblock *block);

// Manager state; heaptotal 0 means uninitialised (allocations go to the driver raw).
// The totals add up every heap, each of which may come close to 2 GiB: they are
// 64-bit here and answered by the getters capped at INT32_MAX.
struct zo_tlowmem {
    int64_t heaptotal;
    int64_t totalmax;
    int64_t maxused;
    int32_t nextid;
    zo_lowmemerrorcb errorcallback;
    int32_t watchid;
    zo_lowmemidcb idcallback;
    int32_t firstchunksize;
    int32_t nbheap;
    zo_tlowmemheap **heaps; // raw driver memory, nbheap pointer-sized entries
    zo_tlowmemheap *primaryheap;
    zo_tlowmemheapside *sides; // per heap, in table order (host memory)
    zo_tlowmemindex index;
    int32_t clmul; // 1 when headers are sealed by carry-less multiplication
};

extern zo_tlowmem *const ptr_tlowmem;

// Sizes derived from the real records (the console's 32-bit figures were 52, 20,
// 56 and 72).
constexpr int32_t ZO_LOWMEM_ALIGN = 16;
constexpr int32_t ZO_LOWMEM_BLOCKHEADER = (int32_t)sizeof(zo_tlowmemblock);
constexpr int32_t ZO_LOWMEM_HEAPHEADER = (int32_t)sizeof(zo_tlowmemheap);
// smallest remainder a shrinking resize splits off
constexpr int32_t ZO_LOWMEM_MINSPLIT = ZO_LOWMEM_BLOCKHEADER + ZO_LOWMEM_ALIGN;
// high-water mark of a fresh heap: its header plus one block header
constexpr int32_t ZO_LOWMEM_INITHIGHWATER = ZO_LOWMEM_HEAPHEADER + ZO_LOWMEM_BLOCKHEADER;
constexpr int32_t ZO_LOWMEM_FILLBYTE = 0x88;
constexpr int32_t ZO_LOWMEM_CUSTOMHEAP = 1;
// what the capacity totals answer while uninitialised
constexpr int32_t ZO_LOWMEM_UNINITTOTAL = 8000000;

static_assert(ZO_LOWMEM_BLOCKHEADER % ZO_LOWMEM_ALIGN == 0, "payloads stay aligned");
static_assert(ZO_LOWMEM_HEAPHEADER % ZO_LOWMEM_ALIGN == 0, "first block stays aligned");

// Life cycle and heaps.
void zo_lowmem_init(int32_t size);
void zo_lowmem_reset();
void zo_lowmem_addcustomheap(void *memory, int32_t size);
void *zo_lowmem_getprimaryheap();
void zo_lowmem_setprimaryheap(void *heap);

// Blocks, tagged with the caller's source file and line.
void *zo_lowmem_allocdebug(int32_t size, const char *file, int32_t line);
void *zo_lowmem_clearallocdebug(int32_t size, const char *file, int32_t line);
void *zo_lowmem_copyallocdebug(const void *source, int32_t size, const char *file, int32_t line);
void *zo_lowmem_reallocdebug(void *payload, int32_t size, const char *file, int32_t line);
void zo_lowmem_deallocdebug(void *payload, const char *file, int32_t line);
void *zo_lowmem_allocaligndebug(int32_t size, int32_t align, const char *file, int32_t line);
void zo_lowmem_deallocaligndebug(void *address, const char *file, int32_t line);
int32_t zo_lowmem_getsize(void *payload);
int32_t zo_lowmem_getsizealign(void *address);
// 1 when a block of size bytes can be had now: a free block is large enough, or the
// driver can give a heap for it. Loaders ask before sizing a buffer from a file,
// since running out of memory ends the program.
int32_t zo_lowmem_canalloc(int64_t size);
// The same question for a loader: when the block cannot be had, prints the loader's
// refusal "function() error: [name] not enough memory!" and answers 0. A loader that
// holds something (an open file, another block) passes release: it runs with context
// before the refusal is printed, so nothing the loader took outlives the refusal.
int32_t zo_lowmem_canload(const char *function, const char *name, int64_t size,
                          void (*release)(void *context) = nullptr, void *context = nullptr);

// 1 when the address lies strictly inside a chunk of one of the current heaps,
// the test by which the manager tells its own blocks from raw driver blocks.
int32_t zo_lowmem_isheapaddress(const void *address);

// Checks and the fatal report (ends the program unless an intercepting hook returns).
void zo_lowmem_checkalldebug(const char *file, int32_t line);
void zo_lowmem_error(const char *message, zo_tlowmemblock *block);

// Totals over all heaps.
int32_t zo_lowmem_getnbheap();
int32_t zo_lowmem_gettotal();
int32_t zo_lowmem_gettotalmax();
int32_t zo_lowmem_getmaxused();
int32_t zo_lowmem_getfree();
int32_t zo_lowmem_getlargest();
int32_t zo_lowmem_getused();
int32_t zo_lowmem_getnbusedblock();
int32_t zo_lowmem_getnbfreeblock();

// Totals of one heap, by table index.
int32_t zo_lowmem_getheapfree(int32_t index);
int32_t zo_lowmem_getheaplargest(int32_t index);
int32_t zo_lowmem_getheapused(int32_t index);
int32_t zo_lowmem_getheapnbusedblock(int32_t index);
int32_t zo_lowmem_getheapnbfreeblock(int32_t index);
int32_t zo_lowmem_getheapmaxused(int32_t index);
int32_t zo_lowmem_getheap(int32_t index, void **address, int32_t *size);
// Bytes from the heap's start that hold what was written; past them the heap holds
// the fill byte (0 for an index out of range).
int32_t zo_lowmem_getheapfilled(int32_t index);

// Used block n: heaps in table order, each from its newest allocation.
void *zo_lowmem_getblock(int32_t n);
int32_t zo_lowmem_getblocksize(int32_t n);
int32_t zo_lowmem_getblockid(int32_t n);
const char *zo_lowmem_getblockfile(int32_t n);
int32_t zo_lowmem_getblockline(int32_t n);
int32_t zo_lowmem_getfile(char *destination, int32_t n);
int32_t zo_lowmem_getline(int32_t n);

// Listings, tools and callbacks.
void zo_lowmem_printblock(int32_t minimum);
void zo_lowmem_printstatus();
void zo_lowmem_getvalidaddress(void *address, int32_t *offset, int32_t *length);
// Heap graph at the bottom of the software screen (nothing while uninitialised).
void zo_lowmem_drawheap();
int32_t zo_lowmem_setidcallback(zo_lowmemidcb callback, int32_t id);
int32_t zo_lowmem_setcrccallback(zo_lowmemerrorcb callback);
int32_t zo_lowmem_idcallback(zo_tlowmemblock *block);
void zo_lowmem_ginstall(struct zo_tvub *script); // script registration

// For allocators that keep their blocks in address order (nextmem, lastmem) and their
// free blocks in an address-sorted list (last): the nearest free block below b, found
// by walking its memory neighbours both ways at once; null when none is below.
template <typename T> T *zo_lowmem_freepredecessor(T *b)
{
    T *up = b->nextmem;
    T *down = b->lastmem;
    while (up || down) {
        if (up) {
            if (!up->used)
                return up->last;
            up = up->nextmem;
        }
        if (down) {
            if (!down->used)
                return down;
            down = down->lastmem;
        }
    }
    return nullptr;
}
