// Memory files: the table of named byte blocks that the file layer opens first.
// Entries keep their index while a handle may refer to them (see zo_filememory.h).
#include "engine/files/zo_filememory.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"

// Keeps named byte blocks in the table held by ptr_tfileglobal and looks them up by name, from the
// newest or the oldest entry. Installing from disc reads the whole file before an entry is added,
// while the direct forms append an entry and fill it or hand it out empty. Uninstalling frees the
// bytes and blanks the name; zo_filememory_compact removes such holes, but only while no memory
// file is open, because open handles depend on the indexes.
static zo_tfilememory *filememory_entry(int32_t index)
{
    return &ptr_tfileglobal->filememory[index];
}

// 1 while a file-layer handle is open on some memory file: entry indexes must
// not move then.
static int32_t filememory_inuse()
{
    for (int32_t i = 0; i < ptr_tfileglobal->nbfile; i++)
        if (ptr_tfileglobal->file[i].kind == ZO_FILE_KINDMEMORY)
            return 1;
    return 0;
}

void zo_filememory_compact()
{
    if (filememory_inuse())
        return;
    zo_tfileglobal *g = ptr_tfileglobal;
    // Runs from the last entry down, so the entries a deletion shifts have been checked already.
    // With holes at 1 and 2 of four entries, deleting 2 moves entry 3 into its place, and 1 is
    // still where the loop looks next.
    for (int32_t i = g->nbfilememory - 1; i >= 0; i--)
        if (!filememory_entry(i)->name)
            zo_array_deletecelldebug(&g->nbfilememory, (void **)&g->filememory,
                                     (int32_t)sizeof(zo_tfilememory), i, __FILE__, __LINE__);
}

// Does not look for an entry of the same name: a second one is simply added, and then findlast
// gives the newer and findfirst the older. The insertion may move the table, so entry pointers
// taken earlier must not be used afterwards.
static zo_tfilememory *filememory_append(const char *name)
{
    zo_filememory_compact();
    zo_tfileglobal *g = ptr_tfileglobal;
    int32_t n = zo_str_getsize(name);
    char *copy = (char *)zo_mem_allocdebug(n + 1, __FILE__, __LINE__);
    if (n)
        zo_dsp_move(name, copy, n);
    copy[n] = 0;
    zo_tfilememory *m = (zo_tfilememory *)zo_array_insertcelldebug(
        &g->nbfilememory, (void **)&g->filememory, (int32_t)sizeof(zo_tfilememory), g->nbfilememory,
        __FILE__, __LINE__);
    m->name = copy;
    m->buffer = nullptr;
    m->size = 0;
    return m;
}

int32_t zo_filememory_findlast(const char *name)
{
    if (!name)
        return -1;
    for (int32_t i = ptr_tfileglobal->nbfilememory - 1; i >= 0; i--) {
        const char *entry = filememory_entry(i)->name;
        if (entry && zo_str_cmpcase(entry, name) == 0)
            return i;
    }
    return -1;
}

int32_t zo_filememory_findfirst(const char *name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < ptr_tfileglobal->nbfilememory; i++) {
        const char *entry = filememory_entry(i)->name;
        if (entry && zo_str_cmpcase(entry, name) == 0)
            return i;
    }
    return -1;
}

static void closefile(void *handle)
{
    zo_file_close(*(int32_t *)handle);
}

void zo_filememory_install(const char *name)
{
    int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (zo_file_error != 0)
        return;
    // the copy is as large as the file (and its spare cells): asked for first
    if (!zo_lowmem_canload("zo_filememory_install", name, (int64_t)zo_array_capacity(size),
                           closefile, &h)) {
        // The handle is not closed here, since closefile and the handle's address were passed to
        // zo_lowmem_canload for that.
        zo_file_error = -1;
        return;
    }
    uint8_t *buffer = nullptr;
    int32_t count = 0;
    zo_array_createdebug(&count, (void **)&buffer, 1, size, __FILE__, __LINE__);
    int32_t got = zo_file_read(h, buffer, size);
    zo_file_close(h);
    if (got != size) {
        // a copy that misses bytes would hide the complete file behind it
        zo_array_freedebug(&count, (void **)&buffer, __FILE__, __LINE__);
        zo_file_error = -1;
        return;
    }
    // Added only after a complete read, so the failures above leave the table unchanged.
    zo_tfilememory *m = filememory_append(name);
    m->buffer = buffer;
    m->size = count;
}

void zo_filememory_directinstall(const char *name, const void *buffer, int32_t bytes)
{
    zo_tfilememory *m = filememory_append(name);
    if (buffer && bytes > 0) {
        zo_array_createdebug(&m->size, (void **)&m->buffer, 1, bytes, __FILE__, __LINE__);
        zo_dsp_move(buffer, m->buffer, bytes);
    }
}

// The caller fills the empty entry through the returned pointer, which holds good only until the
// table next grows or is compacted.
zo_tfilememory *zo_filememory_directcreate(const char *name)
{
    return filememory_append(name);
}

void zo_filememory_getbuffer(const char *name, void **buffer, int32_t *size)
{
    // The oldest match, the same entry that zo_filememory_uninstall would remove.
    int32_t i = zo_filememory_findfirst(name);
    void *b = i >= 0 ? filememory_entry(i)->buffer : nullptr;
    int32_t s = i >= 0 ? filememory_entry(i)->size : 0;
    if (buffer)
        *buffer = b;
    if (size)
        *size = s;
}

void zo_filememory_uninstall(const char *name)
{
    int32_t i = zo_filememory_findfirst(name);
    if (i < 0)
        return;
    zo_tfilememory *m = filememory_entry(i);
    zo_mem_deallocdebug(m->name, __FILE__, __LINE__);
    // The null name is what marks a hole: lookups skip it at once, and the slot goes in the
    // compaction below, or in a later one if a memory file is still open.
    m->name = nullptr;
    zo_array_freedebug(&m->size, (void **)&m->buffer, __FILE__, __LINE__);
    zo_filememory_compact();
}
