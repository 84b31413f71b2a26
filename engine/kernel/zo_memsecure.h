// Tracked script blocks: blocks allocated through this list can be freed all at
// once; a freed entry becomes null and is not reused.
#pragma once

#include <cstdint>

extern int32_t zo_memsecure_nballoc;
extern void **zo_memsecure_listalloc; // pointer-sized entries

void zo_memsecure_init();
void zo_memsecure_reset();
void *zo_memsecure_alloc(int32_t size);
void *zo_memsecure_clearalloc(int32_t size);
void *zo_memsecure_copyalloc(const void *source, int32_t size);
void zo_memsecure_dealloc(void *block);
void *zo_memsecure_realloc(void *block, int32_t size);
void *zo_memsecure_reallocdebug(void *block, int32_t size, const char *file, int32_t line);
void zo_memsecure_deallocall();
void zo_memsecure_ginstall(struct zo_tvub *script); // script registration
