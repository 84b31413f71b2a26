// File layer: the engine's one door to file contents. Names open into integer
// handles over memory files, entries of inserted virtual archives or disc files
// (through the driver), with a per-handle read cache and little-endian values.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tfilememory;
struct zo_tfilechunck;

// Kinds of an open-file record.
constexpr int32_t ZO_FILE_KINDNONE = 0; // opened with a mode other than 0 and 1
constexpr int32_t ZO_FILE_KINDDISC = 1;
constexpr int32_t ZO_FILE_KINDARCHIVE = 2;
constexpr int32_t ZO_FILE_KINDMEMORY = 3;
constexpr int32_t ZO_FILE_KINDCLOSED = 4;

// One record of the open-file table; a handle is its index.
struct zo_tfile {
    int32_t kind;
    int32_t state;         // 0 usable, -1 failed (stays failed until closed)
    void *discfile;        // driver handle (disc file)
    int32_t archivehandle; // handle of the archive's own file in this table (archive entry)
    int32_t index;         // memory-file index, or entry index in the archive
    int32_t position;      // 0 <= position <= size
    int32_t size;
    int32_t entryoffset;   // first byte of the entry in the archive's file
    int32_t cachesize;     // K, bytes
    int32_t cacheposition; // file position of the next cached byte; -1 when not in use
    int32_t cachebase;     // file position of the cache buffer's first byte
    uint8_t *cachebuffer;  // K bytes, allocated at the first cached read
};

// The module's global record (all zero at program start; no install needed).
struct zo_tfileglobal {
    int32_t nbfile;
    zo_tfile *file;
    int32_t nbfilememory;
    zo_tfilememory *filememory;
    int32_t nbfilechunck;
    zo_tfilechunck *filechunck;
    int32_t filechunckcapacity; // cells allocated for filechunck; freed when it empties
    int32_t cachesize;
};

// An asynchronous read request (zo_file_asyncstart .. zo_file_asyncstop).
struct zo_tfileasync {
    int32_t handle;
    int32_t total;
    int32_t done;
    uint8_t *buffer;
    int32_t block;
};

extern zo_tfileglobal *const ptr_tfileglobal;
// 0 or -1 after each operation on a handle.
extern int32_t zo_file_error;

// Handles and contents.
void zo_file_setcachesize(int32_t bytes);
int32_t zo_file_getcachesize();
void zo_file_open(const char *name, int32_t *handle, int32_t mode);
// Opens name for writing as a replacement: what is written takes the old file's
// place whole at the close (an interrupted write leaves the old file as it was).
void zo_file_openreplace(const char *name, int32_t *handle);
int32_t zo_file_read(int32_t handle, void *buffer, int32_t bytes);
int32_t zo_file_readcpu(int32_t handle, void *buffer, int32_t bytes);
int32_t zo_file_write(int32_t handle, const void *buffer, int32_t bytes);
int32_t zo_file_writecpu(int32_t handle, void *buffer, int32_t bytes);
void zo_file_seek(int32_t handle, int32_t offset, int32_t mode);
int32_t zo_file_getpos(int32_t handle);
// The bytes of a handle open on a memory file, as far as a read can reach them (*size
// bytes from offset 0), and the handle's position; null for every other kind of handle.
// Valid until the memory file changes.
const uint8_t *zo_file_getmemorybytes(int32_t handle, int32_t *size, int32_t *position);
void zo_file_resetcache(int32_t handle);
// Sets zo_file_error to -1 when the handle had failed or the file could not be put in
// place; a file written through a failed handle is not replaced (the old one stays).
void zo_file_close(int32_t handle);
void zo_file_kill(const char *name);
int32_t zo_file_getsize(const char *name);
// 1 when name is a memory file, an archive entry or a file the driver opens, even an
// empty one; 0 otherwise.
int32_t zo_file_exist(const char *name);
// The size of a file a loader is about to read: 0, with one message naming the
// function and the file, when it is there but empty; 0 quietly when it is missing
// (callers look for optional files).
int32_t zo_file_getloadsize(const char *function, const char *name);

// Typed values, little-endian in the file; each answers the bytes moved.
int32_t zo_file_writeint8(int32_t handle, int32_t value);
int32_t zo_file_readuint8(int32_t handle, int32_t *value);
int32_t zo_file_readint16(int32_t handle, int32_t *value);
int32_t zo_file_writeint16(int32_t handle, int32_t value);
int32_t zo_file_readuint16(int32_t handle, int32_t *value);
int32_t zo_file_readint32(int32_t handle, int32_t *value);
int32_t zo_file_readuint32(int32_t handle, int32_t *value);
int32_t zo_file_writeint32(int32_t handle, int32_t value);
int32_t zo_file_readint(int32_t handle, void *value);
int32_t zo_file_writeint(int32_t handle, int32_t value);

// Whole files by name. A failed read or write during the move leaves the destination
// as it was and sets zo_file_error to -1; a completed move sets it to 0.
void zo_file_copy(const char *source, const char *destination);
void zo_file_append(const char *source, const char *destination);
void zo_file_middle(const char *source, const char *destination, int32_t offset, int32_t length);
void zo_file_backup(const char *name);
// Writes an object through a replaced file of that name with its writer (the object's
// chunk form): the old file stays whole unless the new one is complete.
typedef void (*zo_tfilewriter)(const void *object, int32_t handle);
void zo_file_savereplace(const char *name, zo_tfilewriter writer, const void *object);

// Asynchronous reads of a whole block.
zo_tfileasync *zo_file_asyncstart(int32_t handle, int32_t bytes, void *buffer, int32_t block);
int32_t zo_file_asyncread(zo_tfileasync *request);
void zo_file_asyncstop(zo_tfileasync *request);

// Directories and volumes (forwarded to the driver; buffers hold 512 bytes).
int32_t zo_file_getfirstfile(char *buffer);
int32_t zo_file_getnextfile(char *buffer);
int32_t zo_file_closegetfile();
int32_t zo_file_getfirstdirectory(char *buffer);
int32_t zo_file_getnextdirectory(char *buffer);
int32_t zo_file_closegetdirectory();
int32_t zo_file_getfirstvolume(char *buffer);
int32_t zo_file_getnextvolume(char *buffer);
int32_t zo_file_closegetvolume();
int32_t zo_file_getcurrentdirectory(char *buffer);
int32_t zo_file_setcurrentdirectory(const char *name);
int32_t zo_file_setrootdirectory();
int32_t zo_file_setparentdirectory();
int32_t zo_file_createdirectory(const char *name);
int32_t zo_file_deletedirectory(const char *name);
int32_t zo_file_getcurrentvolume(char *buffer);
int32_t zo_file_setcurrentvolume(const char *name);
void zo_file_createdirectoryrecursive(const char *path);
void zo_file_deletedirectoryrecursive(const char *path);

// Console log: appends the text (at most 511 characters) and "\n" to "console.log".
void zo_file_appendconsolelog(const char *text);

// Script registration.
void zo_file_ginstall(zo_tvub *script);
