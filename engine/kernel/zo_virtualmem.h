// Address-range allocator: divides a range into blocks by best fit without ever
// touching the range; its bookkeeping lives in nodes taken from a cell pool.
#pragma once

#include <cstdint>

struct zo_tmemarray;

struct zo_tvirtualmemnode {
    zo_tvirtualmemnode *last;    // previous in the used or free list
    zo_tvirtualmemnode *next;    // next in that list
    zo_tvirtualmemnode *lastmem; // block just below in the range
    zo_tvirtualmemnode *nextmem; // block just above
    int32_t used;
    uintptr_t address;
    int32_t size;
    int32_t id;
    char file[16]; // last 15 characters of the tag's file name
    int32_t line;
};

struct zo_tvirtualmem {
    uintptr_t base;
    int32_t size;
    uintptr_t highest; // largest block address handed out; 0 before the first
    int32_t nextid;
    zo_tvirtualmemnode *usedlist; // newest first
    zo_tvirtualmemnode *freelist; // lowest address first
    zo_tmemarray *nodes;
};

// Null for a negative size or fewer than one node.
zo_tvirtualmem *zo_virtualmem_new(void *base, int32_t size, int32_t nodecount);
void zo_virtualmem_free(zo_tvirtualmem *vm);
// Answers the block's address and its node through *node; 0 and a null node when
// nothing fits, for size 0, or when the node pool is exhausted.
void *zo_virtualmem_allocdebug(zo_tvirtualmem *vm, zo_tvirtualmemnode **node, int32_t size,
                               const char *file, int32_t line);
// Allocates size + align and answers the address raised to a multiple of align;
// the node covers the whole block and is what frees it.
void *zo_virtualmem_allocaligndebug(zo_tvirtualmem *vm, zo_tvirtualmemnode **node, int32_t size,
                                    int32_t align, const char *file, int32_t line);
// Null nodes and nodes not in use are ignored.
void zo_virtualmem_deallocdebug(zo_tvirtualmem *vm, zo_tvirtualmemnode *node, const char *file,
                                int32_t line);

int32_t zo_virtualmem_getsize(zo_tvirtualmemnode *node);
int32_t zo_virtualmem_gettotal(zo_tvirtualmem *vm);
void *zo_virtualmem_getmaxused(zo_tvirtualmem *vm);
int32_t zo_virtualmem_getfree(zo_tvirtualmem *vm);
int32_t zo_virtualmem_getlargest(zo_tvirtualmem *vm);
int32_t zo_virtualmem_getused(zo_tvirtualmem *vm);
int32_t zo_virtualmem_getnbusedblock(zo_tvirtualmem *vm);
int32_t zo_virtualmem_getnbfreeblock(zo_tvirtualmem *vm);
// The n-th used node, newest first: its id, file (into a 512-byte text) and line;
// -1 when there is none.
int32_t zo_virtualmem_getid(zo_tvirtualmem *vm, int32_t n);
int32_t zo_virtualmem_getfile(zo_tvirtualmem *vm, char *destination, int32_t n);
int32_t zo_virtualmem_getline(zo_tvirtualmem *vm, int32_t n);
void zo_virtualmem_ginstall(struct zo_tvub *script); // script registration
