// Chunk container: every binary engine format is a tree of chunks (4-character
// tag, int32 little-endian size counting the 8 header bytes, payload). One stack
// of open chunks serves all files; writers get their sizes filled in at close.
#pragma once

#include <cstdint>

struct zo_tvub;

constexpr int32_t ZO_FILECHUNCK_READ = 1;
constexpr int32_t ZO_FILECHUNCK_WRITE = 2;
// set on a write chunk when a write inside it did not reach the file
constexpr int32_t ZO_FILECHUNCK_WRITEERROR = 4;

// One entry of the chunk stack.
struct zo_tfilechunck {
    int32_t flags; // ZO_FILECHUNCK_READ or ZO_FILECHUNCK_WRITE (+ WRITEERROR)
    int32_t start; // file position of the chunk's header
    int32_t end;   // read chunk: start + stored size
    int32_t size;  // write chunk: bytes written so far, header included
    int32_t file;  // file-layer handle
};

int32_t zo_filechunck_openread(int32_t file, int32_t limit, const char *tag, int32_t start);
void zo_filechunck_openwrite(int32_t file, const char *tag);
int32_t zo_filechunck_close(int32_t file);
void zo_filechunck_update(int32_t file, int32_t bytes);
void zo_filechunck_seek(int32_t file, int32_t offset, int32_t mode);
int32_t zo_filechunck_read(int32_t file, void *buffer, int32_t bytes);
int32_t zo_filechunck_write(int32_t file, const void *buffer, int32_t bytes);
void zo_filechunck_readdata(int32_t file, int32_t stored, int32_t unpacked, void *buffer,
                            int32_t method);
int32_t zo_filechunck_writedata(int32_t file, int32_t bytes, const void *buffer, int32_t method);
int32_t zo_filechunck_readcpu(int32_t file, void *buffer, int32_t bytes);
int32_t zo_filechunck_writecpu(int32_t file, void *buffer, int32_t bytes);

// Typed values inside the open chunk; each answers its width (0 outside a chunk).
int32_t zo_filechunck_readint8(int32_t file, int32_t *value);
int32_t zo_filechunck_readuint8(int32_t file, int32_t *value);
int32_t zo_filechunck_writeint8(int32_t file, int32_t value);
int32_t zo_filechunck_readint16(int32_t file, int32_t *value);
int32_t zo_filechunck_readuint16(int32_t file, int32_t *value);
int32_t zo_filechunck_writeint16(int32_t file, int32_t value);
int32_t zo_filechunck_readint(int32_t file, void *value);
int32_t zo_filechunck_writeint(int32_t file, int32_t value);
int32_t zo_filechunck_readfloat(int32_t file, float *value);
int32_t zo_filechunck_writefloat(int32_t file, float value);
int32_t zo_filechunck_readdouble(int32_t file, double *value);
int32_t zo_filechunck_writedouble(int32_t file, double value);
int32_t zo_filechunck_readstring(int32_t file, char *buffer);
int32_t zo_filechunck_writestring(int32_t file, const char *text);
int32_t zo_filechunck_readpackedstring(int32_t file, char *buffer);
int32_t zo_filechunck_writepackedstring(int32_t file, const char *text);

// Start and end of the file's innermost open read chunk, 0 when there is none.
int32_t zo_filechunck_getcurrentstart(int32_t file);
int32_t zo_filechunck_getcurrentend(int32_t file);
// Size of the file's outermost open chunk, 0 when there is none.
int32_t zo_filechunck_getsize(int32_t file);
// Payload bytes (after the 8-byte header) of the innermost open read chunk.
int32_t zo_filechunck_getcurrentpayload(int32_t file);
// Reads a sub-chunk of the open chunk that holds one 32-bit value: 0, or -1 when it
// is missing, shorter than 4 bytes or unreadable. Nothing is left open.
int32_t zo_filechunck_readvalue(int32_t file, int32_t limit, const char *tag, int32_t *value);

// Forgets every open chunk of the file; the file layer calls it when the file is closed.
void zo_filechunck_drop(int32_t file);

// Script registration.
void zo_filechunck_ginstall(zo_tvub *script);
