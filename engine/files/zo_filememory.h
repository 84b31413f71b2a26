// Memory files: named blocks of bytes that the file layer opens before any archive
// entry or disc file of the same name, so every loader can be fed from memory.
#pragma once

#include <cstdint>

struct zo_tvub;

// One entry of the memory-file table. An entry's index never changes while a
// file-layer handle may refer to it: a removed entry whose slot is still
// referenced stays as a hole (null name) until no memory file is open.
struct zo_tfilememory {
    char *name;      // copy of the name, length + 1 bytes; null for a removed entry
    uint8_t *buffer; // growable array of 1-byte cells; null while empty
    int32_t size;    // bytes in the buffer (the array's count)
};

void zo_filememory_install(const char *name);
void zo_filememory_directinstall(const char *name, const void *buffer, int32_t bytes);
zo_tfilememory *zo_filememory_directcreate(const char *name);
void zo_filememory_getbuffer(const char *name, void **buffer, int32_t *size);
void zo_filememory_uninstall(const char *name);

// Removes the holes that removed memory files left, once no handle is open on
// a memory file; the file layer calls it when such a handle is closed.
void zo_filememory_compact();

// Index of the memory file of that name, searching from the newest (last) or the
// oldest (first) entry; -1 when there is none. Holes are skipped.
int32_t zo_filememory_findlast(const char *name);
int32_t zo_filememory_findfirst(const char *name);

// Script registration.
void zo_filememory_ginstall(zo_tvub *script);
