// Address-range allocator: best fit over an address-ordered free list, merging free
// neighbours found through memory links, with nodes from a cell pool.
#include "engine/kernel/zo_virtualmem.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"

#include <cstring>

// Hands out parts of an address range whose contents it does not read or write; the bookkeeping is
// kept in pool nodes. A node is on one of two lists through last and next: free, in rising address
// order, or used, newest first. A second pair, lastmem and nextmem, links nodes by position in the
// range, whichever list they are on. Allocation takes the lower part of a free block and moves it
// to the used list; release puts it back and merges it with free blocks that touch it.
typedef zo_tvirtualmemnode node_t;

static const char vm_ownfile[] = "zo_virtualmem.cpp";

static void vm_settag(node_t *n, const char *file, int32_t line)
{
    memset(n->file, 0, sizeof n->file);
    if (file) {
        size_t len = strlen(file);
        // A long path keeps its end, where the file name is: "zo_virtualmem.cpp" has 17 characters
        // and becomes "_virtualmem.cpp".
        const char *from = len > 15 ? file + len - 15 : file;
        memcpy(n->file, from, strlen(from));
    }
    n->line = line;
}

zo_tvirtualmem *zo_virtualmem_new(void *base, int32_t size, int32_t nodecount)
{
    // One node is the minimum, because the whole range starts as a single free block.
    if (size < 0 || nodecount < 1)
        return nullptr;
    zo_tvirtualmem *vm = (zo_tvirtualmem *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tvirtualmem),
                                                                  vm_ownfile, __LINE__);
    vm->base = (uintptr_t)base;
    vm->size = size;
    vm->nodes = zo_memarray_new((int32_t)sizeof(node_t), nodecount);
    node_t *n = (node_t *)zo_memarray_clearalloc(vm->nodes);
    n->address = vm->base;
    n->size = size;
    n->id = vm->nextid++;
    vm_settag(n, vm_ownfile, __LINE__);
    vm->freelist = n;
    return vm;
}

void zo_virtualmem_free(zo_tvirtualmem *vm)
{
    if (!vm)
        return;
    // The pool goes first, as its pointer is stored in the vm released next.
    zo_memarray_free(vm->nodes);
    zo_mem_deallocdebug(vm, vm_ownfile, __LINE__);
}

// A null prev means n becomes the head of the free list.
static inline void vm_setnext(zo_tvirtualmem *vm, node_t *prev, node_t *n)
{
    if (prev)
        prev->next = n;
    else
        vm->freelist = n;
}

void *zo_virtualmem_allocdebug(zo_tvirtualmem *vm, node_t **node, int32_t size, const char *file,
                               int32_t line)
{
    if (node)
        *node = nullptr;
    if (!vm || size <= 0)
        return nullptr;
    // Rounds up to a multiple of 4, so 5 becomes 8. In 64 bits a size near INT32_MAX cannot
    // overflow; it just finds no block.
    int64_t want = ((int64_t)size + 3) & ~(int64_t)3;
    node_t *best = nullptr;
    for (node_t *n = vm->freelist; n; n = n->next) {
        // The strict comparison keeps the lowest address among equal sizes, and an exact fit ends
        // the search.
        if (n->size >= want && (!best || n->size < best->size)) {
            best = n;
            if (n->size == want)
                break;
        }
    }
    if (!best)
        return nullptr;
    if (best->size == want) {
        vm_setnext(vm, best->last, best->next);
        if (best->next)
            best->next->last = best->last;
    } else {
        // The node for the remainder is taken before a link changes, so an exhausted pool fails
        // with both lists intact. The remainder then takes the old block's place, which keeps the
        // free list in address order.
        node_t *r = (node_t *)zo_memarray_clearalloc(vm->nodes);
        if (!r)
            return nullptr;
        r->address = best->address + (uintptr_t)want;
        r->size = best->size - (int32_t)want;
        r->last = best->last;
        r->next = best->next;
        vm_setnext(vm, r->last, r);
        if (r->next)
            r->next->last = r;
        r->lastmem = best;
        r->nextmem = best->nextmem;
        if (r->nextmem)
            r->nextmem->lastmem = r;
        best->nextmem = r;
        r->id = vm->nextid++;
        vm_settag(r, file, line);
    }
    best->used = 1;
    best->last = nullptr;
    best->next = vm->usedlist;
    if (best->next)
        best->next->last = best;
    vm->usedlist = best;
    best->size = (int32_t)want;
    best->id = vm->nextid++;
    vm_settag(best, file, line);
    // Records the highest start address handed out, not a block's end; releases do not lower it.
    if (best->address > vm->highest)
        vm->highest = best->address;
    if (node)
        *node = best;
    return (void *)best->address;
}

void *zo_virtualmem_allocaligndebug(zo_tvirtualmem *vm, node_t **node, int32_t size, int32_t align,
                                    const char *file, int32_t line)
{
    if (node)
        *node = nullptr;
    if (size <= 0 || align < 0 || (int64_t)size + align > INT32_MAX)
        return nullptr;
    // The extra align bytes leave room to move up: with align 16, address 1004 becomes 1008. The
    // node keeps the unaligned start and the enlarged size, so release goes by node, not by
    // address.
    uintptr_t a = (uintptr_t)zo_virtualmem_allocdebug(vm, node, size + align, file, line);
    if (a && align >= 2 && a % (uintptr_t)align)
        a += (uintptr_t)align - a % (uintptr_t)align;
    return (void *)a;
}

void zo_virtualmem_deallocdebug(zo_tvirtualmem *vm, node_t *node, const char *, int32_t)
{
    if (!vm || !node)
        return;
    // Only a node found on the used list is released; another pointer is ignored without being
    // dereferenced.
    node_t *u = vm->usedlist;
    while (u && u != node)
        u = u->next;
    if (!u)
        return;
    if (node->last)
        node->last->next = node->next;
    else
        vm->usedlist = node->next;
    if (node->next)
        node->next->last = node->last;
    node->used = 0;

    node_t *head = vm->freelist;
    if (!head) {
        node->last = node->next = nullptr;
        vm->freelist = node;
        return;
    }
    if (head->address > node->address) {
        node->last = nullptr;
        node->next = head;
        head->last = node;
        vm->freelist = node;
    } else {
        // The list head lies lower in memory here, so a free predecessor exists.
        node_t *pred = zo_lowmem_freepredecessor(node);
        if (pred->address + (uintptr_t)pred->size == node->address) {
            pred->size += node->size;
            pred->nextmem = node->nextmem;
            if (node->nextmem)
                node->nextmem->lastmem = pred;
            zo_memarray_dealloc(vm->nodes, node);
            // The merged block takes over, so the forward check below can join three blocks into
            // one.
            node = pred;
        } else {
            node->last = pred;
            node->next = pred->next;
            if (node->next)
                node->next->last = node;
            pred->next = node;
        }
    }
    // The next free block is absorbed only if it starts where this one ends: 1000 with size 16
    // joins 1016.
    node_t *n = node->next;
    if (n && node->address + (uintptr_t)node->size == n->address) {
        node->size += n->size;
        node->next = n->next;
        if (n->next)
            n->next->last = node;
        node->nextmem = n->nextmem;
        if (n->nextmem)
            n->nextmem->lastmem = node;
        zo_memarray_dealloc(vm->nodes, n);
    }
}

/* ---------------------------------------------------------------- queries */

int32_t zo_virtualmem_getsize(node_t *node)
{
    return node ? node->size : 0;
}

int32_t zo_virtualmem_gettotal(zo_tvirtualmem *vm)
{
    return vm ? vm->size : 0;
}

void *zo_virtualmem_getmaxused(zo_tvirtualmem *vm)
{
    return vm ? (void *)vm->highest : nullptr;
}

enum { VM_SUM, VM_LARGEST, VM_COUNT };

static int32_t vm_walk(const node_t *n, int kind)
{
    // The walk adds up in 64 bits and narrows once at the end.
    int64_t v = 0;
    for (; n; n = n->next) {
        if (kind == VM_SUM)
            v += n->size;
        else if (kind == VM_LARGEST)
            v = n->size > v ? n->size : v;
        else
            v++;
    }
    return (int32_t)v;
}

int32_t zo_virtualmem_getfree(zo_tvirtualmem *vm)
{
    return vm ? vm_walk(vm->freelist, VM_SUM) : 0;
}

// A request is rounded up before the search, so a largest block of 10 bytes cannot serve a request
// for 9.
int32_t zo_virtualmem_getlargest(zo_tvirtualmem *vm)
{
    return vm ? vm_walk(vm->freelist, VM_LARGEST) : 0;
}

int32_t zo_virtualmem_getused(zo_tvirtualmem *vm)
{
    return vm ? vm_walk(vm->usedlist, VM_SUM) : 0;
}

int32_t zo_virtualmem_getnbusedblock(zo_tvirtualmem *vm)
{
    return vm ? vm_walk(vm->usedlist, VM_COUNT) : 0;
}

int32_t zo_virtualmem_getnbfreeblock(zo_tvirtualmem *vm)
{
    return vm ? vm_walk(vm->freelist, VM_COUNT) : 0;
}

// Index 0 is the newest allocation, so an index shifts as blocks come and go. A negative index or
// one past the end gives null.
static node_t *vm_used(zo_tvirtualmem *vm, int32_t n)
{
    if (!vm || n < 0)
        return nullptr;
    node_t *u = vm->usedlist;
    while (u && n-- > 0)
        u = u->next;
    return u;
}

int32_t zo_virtualmem_getid(zo_tvirtualmem *vm, int32_t n)
{
    node_t *u = vm_used(vm, n);
    return u ? u->id : -1;
}

// The destination needs 16 bytes. A null one is allowed and turns the call into a test of whether
// the index exists.
int32_t zo_virtualmem_getfile(zo_tvirtualmem *vm, char *destination, int32_t n)
{
    node_t *u = vm_used(vm, n);
    if (!u)
        return -1;
    if (destination) {
        memcpy(destination, u->file, 15);
        destination[15] = 0;
    }
    return 0;
}

int32_t zo_virtualmem_getline(zo_tvirtualmem *vm, int32_t n)
{
    node_t *u = vm_used(vm, n);
    return u ? u->line : -1;
}
