// Tracked script blocks: a growing list of the blocks allocated through it, so that
// a script can free all of them at once.
#include "engine/kernel/zo_memsecure.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"

#include <cstring>

// Keeps an array of the blocks handed to scripts, so that they can be freed singly or all
// together. The alloc functions take a block from the memory manager and append it; dealloc and
// realloc look it up first and stop with an error report when it is not listed. The count covers
// entries, freed ones included, so it does not fall when one block is freed. A count of zero goes
// with a null list.
int32_t zo_memsecure_nballoc;
void **zo_memsecure_listalloc;

static const char ms_ownfile[] = "zo_memsecure.cpp";

void zo_memsecure_init()
{
    zo_memsecure_nballoc = 0;
    zo_memsecure_listalloc = nullptr;
}

void zo_memsecure_reset()
{
    if (zo_memsecure_nballoc != 0)
        zo_mem_deallocdebug(zo_memsecure_listalloc, ms_ownfile, __LINE__);
    zo_memsecure_init();
}

static void ms_append(void *block, const char *file, int32_t line)
{
    // With two entries present, n is 3 and the new block goes to index 2. The globals change after
    // the null check, so a failed growth leaves the old array in force.
    int32_t n = zo_memsecure_nballoc + 1;
    void **list = (void **)zo_mem_reallocdebug(zo_memsecure_listalloc, (int32_t)sizeof(void *) * n,
                                               file, line);
    if (!list)
        return;
    zo_memsecure_listalloc = list;
    zo_memsecure_nballoc = n;
    list[n - 1] = block;
}

// Index of the first entry holding block; -1 after the fatal report.
static int32_t ms_find(void *block)
{
    for (int32_t i = 0; i < zo_memsecure_nballoc; i++)
        if (zo_memsecure_listalloc[i] == block)
            return i;
    zo_lowmem_error("Memsecure: Block not allocated!", nullptr);
    return -1;
}

void *zo_memsecure_alloc(int32_t size)
{
    void *p = zo_mem_allocdebug(size, ms_ownfile, __LINE__);
    ms_append(p, ms_ownfile, __LINE__);
    return p;
}

void *zo_memsecure_clearalloc(int32_t size)
{
    void *p = zo_mem_clearallocdebug(size, ms_ownfile, __LINE__);
    ms_append(p, ms_ownfile, __LINE__);
    return p;
}

void *zo_memsecure_copyalloc(const void *source, int32_t size)
{
    void *p = zo_mem_allocdebug(size, ms_ownfile, __LINE__);
    ms_append(p, ms_ownfile, __LINE__);
    if (p && source)
        memcpy(p, source, (size_t)size);
    return p;
}

void zo_memsecure_dealloc(void *block)
{
    int32_t i = ms_find(block);
    if (i < 0)
        return;
    zo_mem_deallocdebug(block, ms_ownfile, __LINE__);
    zo_memsecure_listalloc[i] = nullptr;
}

void *zo_memsecure_reallocdebug(void *block, int32_t size, const char *file, int32_t line)
{
    int32_t i = ms_find(block);
    if (i < 0)
        return nullptr;
    // The resized block gets a new entry at the end even if its address is unchanged: entries A, B
    // become null, B, A.
    zo_memsecure_listalloc[i] = nullptr;
    void *p = zo_mem_reallocdebug(block, size, file, line);
    ms_append(p, file, line);
    return p;
}

void *zo_memsecure_realloc(void *block, int32_t size)
{
    return zo_memsecure_reallocdebug(block, size, ms_ownfile, __LINE__);
}

void zo_memsecure_deallocall()
{
    // Three blocks allocated and then freed one by one still leave a count of 3, so they raise no
    // error here.
    if (zo_memsecure_nballoc == 0) {
        zo_lowmem_error("Memsecure: Block not allocated!", nullptr);
        return;
    }
    for (int32_t i = 0; i < zo_memsecure_nballoc; i++) {
        zo_mem_deallocdebug(zo_memsecure_listalloc[i], ms_ownfile, __LINE__);
        zo_memsecure_listalloc[i] = nullptr;
    }
    zo_mem_deallocdebug(zo_memsecure_listalloc, ms_ownfile, __LINE__);
    zo_memsecure_listalloc = nullptr;
    zo_memsecure_nballoc = 0;
}
