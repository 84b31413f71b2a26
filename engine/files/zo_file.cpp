// File layer: the open-file table, opening by name (memory files, then inserted
// virtual archives, then the disc), reads through the per-handle cache, writes,
// seeks, closing, and the little-endian typed values.
#include "engine/files/zo_file.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <cstdint>

static zo_tfileglobal fileglobal;
zo_tfileglobal *const ptr_tfileglobal = &fileglobal;
int32_t zo_file_error = 0;

// ---------------------------------------------------------------------------
// Table access

static zo_tfile *file_record(int32_t handle)
{
    if (handle < 0 || handle >= fileglobal.nbfile)
        return nullptr;
    return &fileglobal.file[handle];
}

// The record of a handle that may be used, or null (bad handle, failed record).
static zo_tfile *file_usable(int32_t handle)
{
    zo_tfile *f = file_record(handle);
    if (!f || f->state != 0)
        return nullptr;
    return f;
}

static void file_fail(zo_tfile *f)
{
    f->state = -1;
    zo_file_error = -1;
}

static void file_trimclosed()
{
    while (fileglobal.nbfile > 0 &&
           fileglobal.file[fileglobal.nbfile - 1].kind == ZO_FILE_KINDCLOSED)
        zo_array_deletecellenddebug(&fileglobal.nbfile, (void **)&fileglobal.file,
                                    (int32_t)sizeof(zo_tfile), __FILE__, __LINE__);
}

// The memory file a record refers to, or null when it was removed meanwhile.
static zo_tfilememory *file_memory(const zo_tfile *f)
{
    if (f->index < 0 || f->index >= fileglobal.nbfilememory)
        return nullptr;
    zo_tfilememory *m = &fileglobal.filememory[f->index];
    return m->name ? m : nullptr;
}

// ---------------------------------------------------------------------------
// Virtual archives

// Entries of the inserted virtual archives, searched in insertion order: the
// archive's handle, the entry's index, its size and its absolute position in the
// archive's file. Answers 0 when no archive holds the name.
static int32_t file_findarchiveentry(const char *name, int32_t *archivehandle, int32_t *index,
                                     int32_t *size, int32_t *offset)
{
    int32_t entry = 0;
    zo_tfilevirtual *archive = zo_filevirtual_findfile(name, &entry);
    if (!archive) {
        *archivehandle = -1;
        *index = -1;
        *size = 0;
        *offset = 0;
        return 0;
    }
    *archivehandle = zo_filevirtual_gethandle(archive);
    *index = entry;
    *size = zo_filevirtual_getfilesize(archive, entry);
    *offset = zo_filevirtual_getfileoffset(archive, entry);
    return 1;
}

// ---------------------------------------------------------------------------
// Driver access

// Bytes the driver can still deliver from its position: what a read of want
// bytes must at least answer, so that a smaller answer is a short read.
static int32_t file_expected(int32_t want, int32_t driverposition, int32_t size)
{
    int32_t left = size - driverposition;
    if (left < 0)
        left = 0;
    return want < left ? want : left;
}

static int32_t file_driverread(void *disc, void *buffer, int32_t bytes, int32_t async)
{
    if (bytes <= 0)
        return 0;
    if (async) {
        zo_driver_filereadasync(disc, buffer, bytes);
        return bytes; // the count is known only when the read completes
    }
    int32_t got = zo_driver_fileread(disc, buffer, bytes);
    if (got < 0)
        got = 0;
    if (got > bytes)
        got = bytes;
    return got;
}

// After a short read the driver's position is unknown: put it back at the
// record's position and stop using the cache. (Records are found by handle again
// after each driver call: a hook may open files, and the table may move.)
static void file_resync(int32_t handle)
{
    zo_tfile *f = &fileglobal.file[handle];
    f->cacheposition = -1;
    int32_t r = zo_driver_fileseek(f->discfile, f->position, 0);
    if (r != 0)
        fileglobal.file[handle].state = -1;
}

// ---------------------------------------------------------------------------
// Opening and closing

void zo_file_setcachesize(int32_t bytes)
{
    if (bytes < 0)
        bytes = 0;
    fileglobal.cachesize = bytes & ~3;
}

int32_t zo_file_getcachesize()
{
    return fileglobal.cachesize;
}

// Opening, for zo_file_open and zo_file_openreplace: a replacing open empties a
// memory file, or asks the driver (mode 2) for a file whose new content takes the
// old one's place whole at the close, so no delete comes first.
static void file_open(const char *name, int32_t *handle, int32_t mode, bool replace)
{
    int32_t dummy;
    if (!handle)
        handle = &dummy;
    if (!name || !name[0]) {
        zo_file_error = -1;
        *handle = -1;
        return;
    }
    int32_t h = fileglobal.nbfile;
    zo_array_insertcelldebug(&fileglobal.nbfile, (void **)&fileglobal.file,
                             (int32_t)sizeof(zo_tfile), h, __FILE__, __LINE__);
    zo_tfile *f = &fileglobal.file[h];
    f->cachesize = fileglobal.cachesize;
    f->cacheposition = -1;
    f->archivehandle = -1;
    zo_file_error = 0;
    *handle = h;
    if (mode != 0 && mode != 1)
        return;

    int32_t m = zo_filememory_findlast(name);
    if (m >= 0) {
        if (replace) {
            zo_tfilememory *mem = &fileglobal.filememory[m];
            zo_array_freedebug(&mem->size, (void **)&mem->buffer, __FILE__, __LINE__);
        }
        f->kind = ZO_FILE_KINDMEMORY;
        f->index = m;
        f->size = fileglobal.filememory[m].size;
        return;
    }
    if (mode == 1) {
        int32_t archive, index, size, offset;
        if (file_findarchiveentry(name, &archive, &index, &size, &offset)) {
            if (archive < 0)
                goto failed;
            f->kind = ZO_FILE_KINDARCHIVE;
            f->archivehandle = archive;
            f->index = index;
            f->size = size;
            f->entryoffset = offset;
            zo_file_seek(h, 0, 0);
            return;
        }
    }
    {
        zo_driver_fileasyncstop();
        int32_t size = 0;
        void *disc = zo_driver_fileopen(name, replace ? 2 : mode, &size);
        f = &fileglobal.file[h];
        if (!disc)
            goto failed;
        f->kind = ZO_FILE_KINDDISC;
        f->discfile = disc;
        f->size = size > 0 ? size : 0;
        if (mode == 0)
            zo_file_seek(h, 0, 0);
        return;
    }
failed:
    zo_array_deletecellenddebug(&fileglobal.nbfile, (void **)&fileglobal.file,
                                (int32_t)sizeof(zo_tfile), __FILE__, __LINE__);
    zo_file_error = -1;
    *handle = -1;
}

void zo_file_open(const char *name, int32_t *handle, int32_t mode)
{
    file_open(name, handle, mode, false);
}

void zo_file_openreplace(const char *name, int32_t *handle)
{
    file_open(name, handle, 0, true);
}

void zo_file_close(int32_t handle)
{
    if (handle < 0)
        return;
    zo_file_error = 0;
    zo_tfile *f = file_record(handle);
    if (!f)
        return;
    if (f->state != 0)
        zo_file_error = -1;
    if (f->kind == ZO_FILE_KINDDISC && f->discfile) {
        zo_driver_fileasyncstop();
        f = &fileglobal.file[handle];
        // a failed record refused or lost writes: what it wrote must not take the
        // old file's place, whichever layer (hook or host) refused them
        int32_t r =
            f->state != 0 ? zo_driver_fileabandon(f->discfile) : zo_driver_fileclose(f->discfile);
        if (r < 0)
            zo_file_error = -1;
    }
    f = &fileglobal.file[handle];
    f->discfile = nullptr;
    zo_mem_deallocdebug(f->cachebuffer, __FILE__, __LINE__);
    f->cachebuffer = nullptr;
    f->cacheposition = -1;
    int32_t wasmemory = f->kind == ZO_FILE_KINDMEMORY;
    f->kind = ZO_FILE_KINDCLOSED;
    // chunks a loader left open must not pass to the next file given this handle
    zo_filechunck_drop(handle);
    file_trimclosed();
    if (wasmemory)
        zo_filememory_compact();
}

// ---------------------------------------------------------------------------
// Reading

// Reads n bytes (n > 0, already cut to what the file holds) from a disc file
// through its cache. With async set, the reads that fill the caller's buffer or
// refill an active cache are started asynchronously.
static int32_t file_readdisc(int32_t handle, uint8_t *buffer, int32_t n, int32_t async)
{
    zo_driver_fileasyncstop();
    zo_tfile *f = &fileglobal.file[handle];
    const int32_t K = f->cachesize;

    if (f->cacheposition == -1 && n < (K >> 2)) {
        if (!f->cachebuffer) {
            uint8_t *cache = (uint8_t *)zo_mem_allocdebug(K, __FILE__, __LINE__);
            f = &fileglobal.file[handle];
            f->cachebuffer = cache;
        }
        int32_t B = f->position;
        if (B >= f->size)
            return 0;
        int32_t want = f->size - B < K ? f->size - B : K;
        int32_t got = file_driverread(f->discfile, f->cachebuffer, want, 0);
        f = &fileglobal.file[handle];
        f->cachebase = B;
        if (got < want) {
            int32_t deliver = got < n ? got : n;
            zo_dsp_move(f->cachebuffer, buffer, deliver);
            f->position += deliver;
            file_resync(handle);
            if (deliver < n)
                zo_file_error = -1;
            return deliver;
        }
        zo_dsp_move(f->cachebuffer, buffer, n);
        f->cacheposition = B + n;
        f->position += n;
        return n;
    }

    if (f->cacheposition != -1) {
        int32_t P = f->cacheposition, B = f->cachebase;
        if (n > f->size - P)
            n = f->size - P;
        if (n <= 0)
            return 0;
        if (P + n < B + K) {
            zo_dsp_move(f->cachebuffer + (P - B), buffer, n);
            P += n;
            f->cacheposition = P;
            f->position += n;
            // the driver stands at the window's end (or the file's end)
            int32_t driverposition = B + K < f->size ? B + K : f->size;
            int32_t slide = 0;
            if (P - B >= (4 * K - K) / 4)
                slide = K / 2;
            else if (P - B >= K / 2)
                slide = K / 4;
            if (slide) {
                zo_dsp_move(f->cachebuffer + slide, f->cachebuffer, K - slide);
                int32_t got =
                    file_driverread(f->discfile, f->cachebuffer + (K - slide), slide, async);
                f = &fileglobal.file[handle];
                f->cachebase = B + slide;
                if (got < file_expected(slide, driverposition, f->size))
                    file_resync(handle);
            }
            return n;
        }
        // the request reaches the window's end: the rest comes from the driver
        int32_t k = B + K - P;
        zo_dsp_move(f->cachebuffer + (P - B), buffer, k);
        f->cacheposition = -1;
        int32_t got = file_driverread(f->discfile, buffer + k, n - k, async);
        f = &fileglobal.file[handle];
        f->position += k + got;
        if (got < n - k) {
            file_resync(handle);
            zo_file_error = -1;
        }
        return k + got;
    }

    int32_t got = file_driverread(f->discfile, buffer, n, async);
    f = &fileglobal.file[handle];
    f->position += got;
    if (got < n) {
        file_resync(handle);
        zo_file_error = -1;
    }
    return got;
}

// Reads of any kind on a usable record; n already positive.
static int32_t file_readrecord(int32_t handle, void *buffer, int32_t n, int32_t async)
{
    zo_tfile *f = &fileglobal.file[handle];
    int32_t left = f->size - f->position;
    if (n > left)
        n = left;
    if (n < 0)
        n = 0;
    switch (f->kind) {
    case ZO_FILE_KINDMEMORY: {
        zo_tfilememory *m = file_memory(f);
        if (!m) {
            zo_file_error = -1;
            return 0;
        }
        // the memory file may have been emptied or cut since the handle was opened
        int32_t held = m->size - f->position;
        if (n > held)
            n = held > 0 ? held : 0;
        if (n > 0)
            zo_dsp_move(m->buffer + f->position, buffer, n);
        f->position += n;
        return n;
    }
    case ZO_FILE_KINDARCHIVE: {
        // the entries of an archive share its handle: read from this entry's own position
        int32_t got = 0;
        if (n > 0) {
            zo_file_seek(f->archivehandle, f->entryoffset + f->position, 0);
            got = zo_file_read(fileglobal.file[handle].archivehandle, buffer, n);
        }
        f = &fileglobal.file[handle];
        if (got <= 0) {
            file_fail(f);
            return 0;
        }
        zo_file_error = 0;
        f->position += got;
        return got;
    }
    case ZO_FILE_KINDDISC:
        if (n == 0)
            return 0;
        return file_readdisc(handle, (uint8_t *)buffer, n, async);
    default:
        return 0;
    }
}

int32_t zo_file_read(int32_t handle, void *buffer, int32_t bytes)
{
    if (bytes == 0)
        return 0;
    zo_file_error = 0;
    if (!file_usable(handle) || !buffer) {
        zo_file_error = -1;
        return 0;
    }
    return file_readrecord(handle, buffer, bytes, 0);
}

int32_t zo_file_readcpu(int32_t handle, void *buffer, int32_t bytes)
{
    int32_t r = zo_file_read(handle, buffer, bytes);
    if (buffer && bytes > 0 && (bytes & 1) == 0)
        zo_sys_invertdata(buffer, bytes);
    return r;
}

// ---------------------------------------------------------------------------
// Writing

int32_t zo_file_write(int32_t handle, const void *buffer, int32_t bytes)
{
    if (bytes == 0)
        return 0;
    zo_file_error = 0;
    zo_tfile *f = file_usable(handle);
    if (!f || !buffer || bytes < 0 || bytes > INT32_MAX - f->position) {
        zo_file_error = -1;
        return 0;
    }
    int32_t written = 0;
    switch (f->kind) {
    case ZO_FILE_KINDDISC: {
        zo_driver_fileasyncstop();
        f = &fileglobal.file[handle];
        if (f->cacheposition != -1) {
            int32_t r = zo_driver_fileseek(f->discfile, f->cacheposition, 0);
            f = &fileglobal.file[handle];
            f->cacheposition = -1;
            if (r != 0) {
                file_fail(f);
                return 0;
            }
        }
        written = zo_driver_filewrite(f->discfile, buffer, bytes);
        f = &fileglobal.file[handle];
        if (written < 0)
            written = 0;
        if (written > bytes)
            written = bytes;
        f->position += written;
        if (written != bytes)
            file_fail(f);
        break;
    }
    case ZO_FILE_KINDARCHIVE:
        zo_file_error = -1;
        return 0;
    case ZO_FILE_KINDMEMORY: {
        zo_tfilememory *m = file_memory(f);
        if (!m) {
            zo_file_error = -1;
            return 0;
        }
        int32_t end = f->position + bytes;
        if (end > m->size)
            zo_array_insertblockdebug(&m->size, (void **)&m->buffer, 1, m->size, end - m->size,
                                      __FILE__, __LINE__);
        f = &fileglobal.file[handle];
        zo_dsp_move(buffer, m->buffer + f->position, bytes);
        f->position += bytes;
        written = bytes;
        break;
    }
    default:
        return 0;
    }
    if (f->position > f->size)
        f->size = f->position;
    return written;
}

int32_t zo_file_writecpu(int32_t handle, void *buffer, int32_t bytes)
{
    if (buffer && bytes > 0)
        zo_sys_invertdata(buffer, bytes);
    int32_t r = zo_file_write(handle, buffer, bytes);
    if (buffer && bytes > 0)
        zo_sys_invertdata(buffer, bytes);
    return r;
}

// ---------------------------------------------------------------------------
// Positioning

void zo_file_seek(int32_t handle, int32_t offset, int32_t mode)
{
    zo_file_error = 0;
    zo_tfile *f = file_usable(handle);
    if (!f || mode < 0 || mode > 2) {
        zo_file_error = -1;
        return;
    }
    const int64_t size = f->size;
    int64_t o = offset, target;
    switch (mode) {
    case 0:
        o = o < 0 ? 0 : (o > size ? size : o);
        target = o;
        break;
    case 1:
        target = f->position + o;
        target = target < 0 ? 0 : (target > size ? size : target);
        o = target - f->position;
        break;
    default:
        if (o > 0)
            o = 0;
        if (size + o < 0)
            o = -size;
        target = size + o;
        break;
    }
    const int32_t T = (int32_t)target;

    switch (f->kind) {
    case ZO_FILE_KINDMEMORY:
        f->position = T;
        break;
    case ZO_FILE_KINDARCHIVE:
        f->position = T;
        zo_file_seek(f->archivehandle, f->entryoffset + T, 0);
        break;
    case ZO_FILE_KINDDISC: {
        zo_driver_fileasyncstop();
        f = &fileglobal.file[handle];
        f->position = T;
        int32_t r = 0;
        if (f->cacheposition == -1) {
            // The driver gets an absolute target for a seek from the end: the
            // platform's own from-the-end origin counts the offset the other way.
            if (mode == 2)
                r = zo_driver_fileseek(f->discfile, T, 0);
            else
                r = zo_driver_fileseek(f->discfile, (int32_t)o, mode);
        } else {
            const int32_t P = f->cacheposition, B = f->cachebase, K = f->cachesize;
            if (T == P) {
                // already there
            } else if (T <= B) {
                f->cacheposition = -1;
                r = zo_driver_fileseek(f->discfile, T, 0);
            } else if (T < B + K) {
                f->cacheposition = T;
            } else {
                f->cacheposition = -1;
                r = zo_driver_fileseek(f->discfile, T - (B + K), 1);
            }
        }
        if (r != 0)
            file_fail(&fileglobal.file[handle]);
        break;
    }
    default:
        f->position = T;
        break;
    }
}

int32_t zo_file_getpos(int32_t handle)
{
    zo_file_error = 0;
    zo_tfile *f = file_usable(handle);
    if (!f) {
        zo_file_error = -1;
        return 0;
    }
    return f->position;
}

const uint8_t *zo_file_getmemorybytes(int32_t handle, int32_t *size, int32_t *position)
{
    zo_tfile *f = file_usable(handle);
    zo_tfilememory *m = f && f->kind == ZO_FILE_KINDMEMORY ? file_memory(f) : nullptr;
    if (!m || !m->buffer)
        return nullptr;
    // a read stops at the handle's size and at what the memory file holds now
    *size = f->size < m->size ? f->size : m->size;
    *position = f->position;
    return m->buffer;
}

void zo_file_resetcache(int32_t handle)
{
    zo_tfile *f = file_usable(handle);
    if (!f) {
        zo_file_error = -1;
        return;
    }
    if (f->kind != ZO_FILE_KINDDISC || f->cacheposition == -1)
        return;
    zo_driver_fileasyncstop();
    f = &fileglobal.file[handle];
    int32_t P = f->cacheposition;
    f->cacheposition = -1;
    if (zo_driver_fileseek(f->discfile, P, 0) != 0)
        file_fail(&fileglobal.file[handle]);
}

// ---------------------------------------------------------------------------
// Files by name

void zo_file_kill(const char *name)
{
    if (!name || !name[0])
        return;
    int32_t m = zo_filememory_findlast(name);
    if (m >= 0) {
        zo_tfilememory *mem = &fileglobal.filememory[m];
        zo_array_freedebug(&mem->size, (void **)&mem->buffer, __FILE__, __LINE__);
        return;
    }
    zo_driver_fileasyncstop();
    zo_driver_filekill(name);
}

int32_t zo_file_getsize(const char *name)
{
    if (!name || !name[0])
        return 0;
    int32_t m = zo_filememory_findfirst(name);
    if (m >= 0)
        return fileglobal.filememory[m].size;
    int32_t archive, index, size, offset;
    if (file_findarchiveentry(name, &archive, &index, &size, &offset))
        return size;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return 0;
    zo_file_seek(h, 0, 2);
    size = zo_file_getpos(h);
    zo_file_close(h);
    return size;
}

int32_t zo_file_exist(const char *name)
{
    if (!name || !name[0])
        return 0;
    int32_t archive, index, size, offset;
    if (zo_filememory_findfirst(name) >= 0 ||
        file_findarchiveentry(name, &archive, &index, &size, &offset))
        return 1;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return 0;
    zo_file_close(h);
    return 1;
}

int32_t zo_file_getloadsize(const char *function, const char *name)
{
    const int32_t size = zo_file_getsize(name);
    if (size > 0)
        return size;
    if (zo_file_exist(name))
        zo_sys_loaderror(function, name, "empty file!");
    return 0;
}

// ---------------------------------------------------------------------------
// Asynchronous reads

zo_tfileasync *zo_file_asyncstart(int32_t handle, int32_t bytes, void *buffer, int32_t block)
{
    zo_tfileasync *request =
        (zo_tfileasync *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tfileasync), __FILE__, __LINE__);
    request->handle = handle;
    request->total = bytes;
    request->buffer = (uint8_t *)buffer;
    request->block = block;
    if (zo_driver_fileisasyncready() == -1)
        return request; // read block by block when polled
    if (bytes == 0)
        return request;
    zo_file_error = 0;
    zo_tfile *f = file_usable(handle);
    if (!f || !buffer) {
        zo_file_error = -1;
        return request;
    }
    if (bytes < 0)
        bytes = 0;
    if (bytes > f->size - f->position)
        bytes = f->size - f->position;
    if (f->kind == ZO_FILE_KINDARCHIVE) {
        int32_t archive = f->archivehandle;
        zo_file_seek(archive, f->entryoffset + f->position, 0);
        f = &fileglobal.file[handle];
        f->position += bytes;
        zo_mem_deallocdebug(request, __FILE__, __LINE__);
        return zo_file_asyncstart(archive, bytes, buffer, block);
    }
    if (bytes > 0)
        file_readrecord(handle, buffer, bytes, 1);
    return request;
}

int32_t zo_file_asyncread(zo_tfileasync *request)
{
    if (!request)
        return 0;
    switch (zo_driver_fileisasyncready()) {
    case 1:
        return 0;
    case 0:
        return 1;
    case -1: {
        int32_t end = request->total;
        // a block size of 0 or less would never finish: take the rest at once
        if (request->block > 0 && request->block < end - request->done)
            end = request->done + request->block;
        if (end > request->done && request->buffer)
            zo_file_read(request->handle, request->buffer + request->done, end - request->done);
        if (end > request->done)
            request->done = end;
        return request->done >= request->total ? 0 : 1;
    }
    default:
        return 1;
    }
}

void zo_file_asyncstop(zo_tfileasync *request)
{
    if (!request)
        return;
    while (zo_file_asyncread(request) != 0) {
    }
    zo_mem_deallocdebug(request, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Typed values

// A little-endian number of 1, 2 or 4 bytes into an int, sign-extended or not; bytes
// the file does not hold read as 0. Answers what the file delivered.
static int32_t file_readle(int32_t handle, int32_t width, bool sign, int32_t *value)
{
    uint8_t b[4] = {0, 0, 0, 0};
    int32_t r = zo_file_read(handle, b, width);
    if (value)
        *value = zo_sys_getle(b, width, sign);
    return r;
}

static int32_t file_writele(int32_t handle, int32_t width, uint32_t value)
{
    uint8_t b[4];
    zo_sys_putle(b, width, value);
    return zo_file_write(handle, b, width);
}

int32_t zo_file_writeint8(int32_t handle, int32_t value)
{
    return file_writele(handle, 1, (uint32_t)value);
}

int32_t zo_file_readuint8(int32_t handle, int32_t *value)
{
    return file_readle(handle, 1, false, value);
}

int32_t zo_file_readint16(int32_t handle, int32_t *value)
{
    return file_readle(handle, 2, true, value);
}

int32_t zo_file_writeint16(int32_t handle, int32_t value)
{
    return file_writele(handle, 2, (uint32_t)value);
}

int32_t zo_file_readuint16(int32_t handle, int32_t *value)
{
    return file_readle(handle, 2, false, value);
}

int32_t zo_file_readint32(int32_t handle, int32_t *value)
{
    return file_readle(handle, 4, false, value);
}

int32_t zo_file_readuint32(int32_t handle, int32_t *value)
{
    return zo_file_readint32(handle, value);
}

int32_t zo_file_writeint32(int32_t handle, int32_t value)
{
    return file_writele(handle, 4, (uint32_t)value);
}

int32_t zo_file_readint(int32_t handle, void *value)
{
    int32_t v = 0;
    int32_t r = file_readle(handle, 4, false, &v);
    if (value)
        zo_dsp_move(&v, value, 4);
    return r;
}

int32_t zo_file_writeint(int32_t handle, int32_t value)
{
    return file_writele(handle, 4, (uint32_t)value);
}
