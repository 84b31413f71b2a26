// File layer, operations on whole files by name (copy, append, middle section,
// backup, the console log), and the directory and volume operations.
#include "engine/files/zo_file.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"

static const int32_t FILE_TRANSFERBLOCK = 65536;

// Moves bytes from the source handle to the destination handle in blocks. Answers 0,
// or -1 at the first block that did not move whole (a source that shrank, a full
// medium); nothing more is tried then.
static int32_t file_transfer(int32_t source, int32_t destination, int32_t bytes)
{
    uint8_t *block = (uint8_t *)zo_mem_allocdebug(FILE_TRANSFERBLOCK, __FILE__, __LINE__);
    int32_t result = 0;
    while (bytes > 0) {
        int32_t n = bytes < FILE_TRANSFERBLOCK ? bytes : FILE_TRANSFERBLOCK;
        if (zo_file_read(source, block, n) != n || zo_file_write(destination, block, n) != n) {
            result = -1;
            break;
        }
        bytes -= n;
    }
    zo_mem_deallocdebug(block, __FILE__, __LINE__);
    return result;
}

// The next bytes of the source whole in a new block; null when the memory cannot be
// had or the source gives fewer.
static uint8_t *file_readwhole(int32_t source, int32_t bytes)
{
    if (!zo_lowmem_canalloc(bytes))
        return nullptr;
    uint8_t *whole = (uint8_t *)zo_mem_allocdebug(bytes, __FILE__, __LINE__);
    if (zo_file_read(source, whole, bytes) == bytes)
        return whole;
    zo_mem_deallocdebug(whole, __FILE__, __LINE__);
    return nullptr;
}

// Puts the next bytes of the open source into the destination, replacing it or
// behind its present end, and closes both. A disc file takes what was written only
// at its close, so a failed transfer fails its handle and the close drops the copy;
// a memory file takes bytes at once, so the source is read whole before it is
// touched. Either way a failure leaves the old destination whole. zo_file_error is
// 0 when the destination holds the new bytes, else -1.
static void file_into(int32_t source, int32_t bytes, const char *destination, bool replace)
{
    uint8_t *staged = nullptr;
    if (bytes > 0 && destination && zo_filememory_findlast(destination) >= 0) {
        staged = file_readwhole(source, bytes);
        if (!staged) {
            zo_file_close(source);
            zo_file_error = -1;
            return;
        }
    }
    int32_t out = -1;
    if (replace) {
        zo_file_openreplace(destination, &out);
    } else {
        zo_file_open(destination, &out, 0);
        if (out >= 0)
            zo_file_seek(out, 0, 2);
    }
    int32_t failed = out < 0;
    if (!failed && staged)
        failed = zo_file_write(out, staged, bytes) != bytes;
    else if (!failed)
        failed = file_transfer(source, out, bytes) != 0;
    if (staged)
        zo_mem_deallocdebug(staged, __FILE__, __LINE__);
    zo_file_close(source);
    if (out >= 0) {
        if (failed)
            ptr_tfileglobal->file[out].state = -1;
        zo_file_close(out);
    }
    if (failed)
        zo_file_error = -1;
}

// A name in the form used to compare two names for one file: slashes for
// backslashes, no repeated slashes, no "./" steps; letters compare without case.
static void file_namekey(char *key, const char *name)
{
    char copy[512];
    zo_str_copy(copy, name);
    int32_t o = 0;
    for (int32_t i = 0; copy[i]; i++) {
        char c = copy[i] == '\\' ? '/' : copy[i];
        if (c == '/' && o > 0 && key[o - 1] == '/')
            continue;
        if (c == '.' && (o == 0 || key[o - 1] == '/') &&
            (copy[i + 1] == '/' || copy[i + 1] == '\\')) {
            i++; // skip "./"
            continue;
        }
        key[o++] = c;
    }
    key[o] = 0;
}

static int32_t file_samefile(const char *a, const char *b)
{
    char ka[512], kb[512];
    file_namekey(ka, a);
    file_namekey(kb, b);
    return zo_str_cmpcase(ka, kb) == 0;
}

void zo_file_copy(const char *source, const char *destination)
{
    if (!source || !source[0])
        return;
    int32_t size = zo_file_getsize(source);
    if (size == 0)
        return;
    if (destination && file_samefile(source, destination)) {
        // deleting the destination first would destroy the source
        zo_winbox_printconsol("zo_file_copy() error: source and destination are the same file!");
        zo_file_error = -1;
        return;
    }
    int32_t in;
    zo_file_open(source, &in, 1);
    if (in >= 0)
        file_into(in, size, destination, true);
}

void zo_file_append(const char *source, const char *destination)
{
    if (!source || !source[0])
        return;
    int32_t size = zo_file_getsize(source);
    if (size == 0)
        return;
    int32_t in;
    zo_file_open(source, &in, 1);
    if (in >= 0)
        file_into(in, size, destination, false);
}

void zo_file_middle(const char *source, const char *destination, int32_t offset, int32_t length)
{
    if (!source || !source[0])
        return;
    int32_t size = zo_file_getsize(source);
    if (size == 0 || offset < 0 || length < 0 || (int64_t)offset + length > size)
        return;
    // A destination that names the source itself is rewritten, not lost: a disc file
    // is written to a copy while the source is read, a memory file is read first.
    int32_t in;
    zo_file_open(source, &in, 1);
    if (in < 0)
        return;
    zo_file_seek(in, offset, 0);
    file_into(in, length, destination, true);
}

void zo_file_backup(const char *name)
{
    if (!name || zo_file_getsize(name) == 0)
        return;
    char backup[512];
    zo_str_copy(backup, name);
    zo_str_append(backup, ".bak");
    zo_file_copy(name, backup);
}

void zo_file_savereplace(const char *name, zo_tfilewriter writer, const void *object)
{
    if (!object || !writer)
        return;
    int32_t h = -1;
    zo_file_openreplace(name, &h);
    if (h < 0)
        return;
    writer(object, h);
    zo_file_close(h);
}

void zo_file_appendconsolelog(const char *text)
{
    int32_t h;
    zo_file_open("console.log", &h, 0);
    if (h < 0)
        return;
    zo_file_seek(h, 0, 2);
    int32_t n = zo_str_getsize(text);
    if (n > 0)
        zo_file_write(h, text, n);
    zo_file_write(h, "\n", 1);
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// Directories and volumes

int32_t zo_file_getfirstfile(char *buffer)
{
    return zo_driver_getfirstfile(buffer);
}
int32_t zo_file_getnextfile(char *buffer)
{
    return zo_driver_getnextfile(buffer);
}
int32_t zo_file_closegetfile()
{
    return zo_driver_closegetfile();
}
int32_t zo_file_getfirstdirectory(char *buffer)
{
    return zo_driver_getfirstdirectory(buffer);
}
int32_t zo_file_getnextdirectory(char *buffer)
{
    return zo_driver_getnextdirectory(buffer);
}
int32_t zo_file_closegetdirectory()
{
    return zo_driver_closegetdirectory();
}
int32_t zo_file_getfirstvolume(char *buffer)
{
    return zo_driver_getfirstvolume(buffer);
}
int32_t zo_file_getnextvolume(char *buffer)
{
    return zo_driver_getnextvolume(buffer);
}
int32_t zo_file_closegetvolume()
{
    return zo_driver_closegetvolume();
}
int32_t zo_file_getcurrentdirectory(char *buffer)
{
    return zo_driver_getcurrentdirectory(buffer);
}
int32_t zo_file_setcurrentdirectory(const char *name)
{
    return zo_driver_setcurrentdirectory(name);
}
int32_t zo_file_setrootdirectory()
{
    return zo_driver_setrootdirectory();
}
int32_t zo_file_setparentdirectory()
{
    return zo_driver_setparentdirectory();
}
int32_t zo_file_createdirectory(const char *name)
{
    return zo_driver_createdirectory(name);
}
int32_t zo_file_deletedirectory(const char *name)
{
    return zo_driver_deletedirectory(name);
}
int32_t zo_file_getcurrentvolume(char *buffer)
{
    return zo_driver_getcurrentvolume(buffer);
}
int32_t zo_file_setcurrentvolume(const char *name)
{
    return zo_driver_setcurrentvolume(name);
}

// Every prefix of the path that ends with "/", shortest first (or longest first
// for deleting); a last component without a trailing "/" is left alone.
void zo_file_createdirectoryrecursive(const char *path)
{
    char prefix[512];
    zo_str_copy(prefix, path);
    int32_t n = zo_str_getsize(prefix);
    for (int32_t i = 0; i < n; i++) {
        if (prefix[i] != '/')
            continue;
        char keep = prefix[i + 1];
        prefix[i + 1] = 0;
        zo_driver_createdirectory(prefix);
        prefix[i + 1] = keep;
    }
}

void zo_file_deletedirectoryrecursive(const char *path)
{
    char prefix[512];
    zo_str_copy(prefix, path);
    for (int32_t i = zo_str_getsize(prefix) - 1; i >= 0; i--) {
        if (prefix[i] != '/')
            continue;
        prefix[i + 1] = 0;
        zo_driver_deletedirectory(prefix);
    }
}
