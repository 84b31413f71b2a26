// Allocation front end: the tagged allocation interface of the whole system, forwarded
// to the low-level memory manager, and the switch that decides whether resizes may
// work in place.
#pragma once

#include <cstdint>

struct zo_txarray;

// Front-end state; flag bit 0 = no free list (every resize moves the block).
struct zo_tmem {
    int32_t flags;
    zo_txarray *slots[4]; // emptied by install, released (when empty) by uninstall
};

extern zo_tmem *const ptr_tmem;

constexpr int32_t ZO_MEM_NOFREELIST = 1;

// Every operation takes the caller's source file name and line as the block's tag.
// A request that cannot be met ends the program in the memory manager; size 0
// answers null and a null block is ignored by the free.
void *zo_mem_allocdebug(int32_t size, const char *file, int32_t line);
void *zo_mem_clearallocdebug(int32_t size, const char *file, int32_t line);
void *zo_mem_copyallocdebug(const void *source, int32_t size, const char *file, int32_t line);
void *zo_mem_reallocdebug(void *block, int32_t size, const char *file, int32_t line);
void zo_mem_deallocdebug(void *block, const char *file, int32_t line);
int32_t zo_mem_getsize(void *block);

void zo_mem_nofreelist();
void zo_mem_usefreelist();
// 1 while the no-free-list flag is set
int32_t zo_mem_isfreelistused();

void zo_mem_install();
void zo_mem_uninstall();
void zo_mem_ginstall(struct zo_tvub *script); // script registration
