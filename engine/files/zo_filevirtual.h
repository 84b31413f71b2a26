// Virtual archives: one file holding many named files (an FVRT chunk tree, or the
// older layout with its name table at start + 80), inserted so that the file layer
// opens their entries like disc files; and the builder that writes, extracts and
// appends archives.
#pragma once

#include <cstdint>

struct zo_tstringarray;
struct zo_txarray;
struct zo_tvub;

typedef void (*zo_tfilevirtualcallback)(void *wrapper);

// An inserted archive.
struct zo_tfilevirtual {
    char *name; // copy of the archive's file name
    void *wrapper;
    zo_tfilevirtualcallback callback; // run with the wrapper when the record is deleted
    // one entry per file: text = name, user value = size, user id = absolute position
    // of the first byte in the archive's file
    zo_tstringarray *table;
    int32_t file; // file-layer handle of the archive's file, open for reading
};

// The one build in progress (table null when none is open).
struct zo_tfilevirtualmake {
    zo_tstringarray *table; // user value = size, user id = offset from the archive's start
    int32_t file;
    int32_t offset; // where the next added file's bytes go; 28 once opened
};

// Layout constants of the archive file.
constexpr int32_t ZO_FILEVIRTUAL_FIRSTDATA = 28; // FVRT header, VERS chunk, FILE header
constexpr int32_t ZO_FILEVIRTUAL_OLDTABLE = 80;  // older layout: the name table's position
constexpr int32_t ZO_FILEVIRTUAL_BLOCK = 65536;  // copy block of the builder

// The inserted archives, in insertion order (a free list of zo_tfilevirtual cells).
extern zo_txarray *filevirtual_txarray;
extern zo_tfilevirtualmake *const ptr_tfilevirtualmake;

void zo_filevirtual_install();
void zo_filevirtual_uninstall();

// Inserts the archive held by the file (start: its position, or -1 for an archive
// appended to a host file, found through the host's last 4 bytes); null on failure.
// Entries lying outside the file are refused.
zo_tfilevirtual *zo_filevirtual_insert(const char *name, int32_t start);
void zo_filevirtual_delete(zo_tfilevirtual *archive);
zo_tfilevirtual *zo_filevirtual_getnamedfilevirtual(const char *name);
// First archive, in insertion order, holding the name (letters without case); the
// entry's index goes to *index (0 when none).
zo_tfilevirtual *zo_filevirtual_findfile(const char *name, int32_t *index);
int32_t zo_filevirtual_gethandle(zo_tfilevirtual *archive);
int32_t zo_filevirtual_getfileoffset(zo_tfilevirtual *archive, int32_t index);
int32_t zo_filevirtual_getfilesize(zo_tfilevirtual *archive, int32_t index);

// Record and list access (also the script's).
void *zo_filevirtual_getparentclass(zo_tfilevirtual *archive);
void zo_filevirtual_setparentclass(zo_tfilevirtual *archive, void *wrapper,
                                   zo_tfilevirtualcallback callback);
char *zo_filevirtual_getname(zo_tfilevirtual *archive);
void zo_filevirtual_sethandle(zo_tfilevirtual *archive, int32_t handle);
int32_t zo_filevirtual_getnbfilevirtual();
zo_tfilevirtual *zo_filevirtual_getindexedfilevirtual(int32_t index);
int32_t zo_filevirtual_getnbfile(zo_tfilevirtual *archive);
char *zo_filevirtual_getfilename(zo_tfilevirtual *archive, int32_t index);
int32_t zo_filevirtual_getnamedfile(zo_tfilevirtual *archive, const char *name);

// The builder: one build at a time; opening a second one finishes the first.
int32_t zo_filevirtual_createopen(const char *name);
int32_t zo_filevirtual_createaddfile(const char *source, const char *name);
int32_t zo_filevirtual_createadddirectory(const char *directory, const char *prefix, int32_t first,
                                          int32_t count);
int32_t zo_filevirtual_createaddpackfile(const char *source, const char *name, int32_t method);
int32_t zo_filevirtual_createaddpackdirectory(const char *directory, const char *prefix,
                                              int32_t method, int32_t first, int32_t count);
int32_t zo_filevirtual_createclose();
// 1 when the first name sorts after the second (letters without case), else 0.
int32_t zo_filevirtual_createadddirectorysort(const char *a, const char *b);

// Writes every entry out as a file of its name, relative to the current folder;
// names that would leave it ("..", absolute paths, drive prefixes) are refused.
void zo_filevirtual_extract(const char *name);
// Appends the archive file to the host file, followed by the host's former size.
void zo_filevirtual_attach(const char *archive, const char *host);

// Script registration (this module and the builder).
void zo_filevirtual_ginstall(zo_tvub *script);
