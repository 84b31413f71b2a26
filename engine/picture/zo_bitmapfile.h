// Picture files: the engine's picture chunk KVXB (files .kvx), the dispatch of any
// picture format by the file name's extension with its loader and saver hooks, and the
// readers and writers of the old paletted format (.kvq), GIF, Targa, BMP, PCX and IFF.
#pragma once

#include <cstdint>

struct zo_tbitmap;
typedef void (*zo_tfunction)(void); // as zo_driver.h declares it

enum {
    ZO_BITMAP_KVXVERSION = 0x1900, // the version the KVXB writer stores in VERS
    // A reader refuses a picture whose raw pixels would exceed this many bytes for each
    // byte of its file: more than the most compact stream of any format here (LZW, about
    // 2730 pixels a byte) could fill, so only a damaged header asks for it.
    ZO_BITMAP_MAXEXPANSION = 4096,
};

// Picture chunk. loadchunck finds KVXB with zo_filechunck_openread(file, limit, "KVXB",
// start) and answers a new picture in the storage state it was saved in, or null: the
// chunk missing (silently), damaged or incomplete (one console message); the caller's
// chunk stack is left as it was.
// savechunck writes the record as it is, its data in the present storage state; a null
// picture writes an empty KVXB chunk. It answers 0, or -1 when a write failed.
zo_tbitmap *zo_bitmap_loadchunck(int32_t file, int32_t limit, int32_t start);
int32_t zo_bitmap_savechunck(zo_tbitmap *picture, int32_t file);
// A .kvx file: one KVXB chunk and nothing else; load reports a file present without the
// chunk. save answers -1 for a null picture or a failed write (the previous file is then
// kept by the file layer's replace at close).
zo_tbitmap *zo_bitmap_load(const char *name);
int32_t zo_bitmap_save(zo_tbitmap *picture, const char *name);

// Any format, chosen by the extension: built-in readers first; a failing one, or an
// extension that neither they nor the loader hook read, leads to the fallback over
// every built-in extension of the same base name. Saving: tga, gif, kvq, txc, kvx, then
// the saver hook; anything else is written as KVXB. saveall answers as the writer did.
zo_tbitmap *zo_bitmap_loadall(const char *name);
int32_t zo_bitmap_saveall(zo_tbitmap *picture, const char *name);

// The loader hook "zo_bitmap_extensionload" and the saver hook "zo_bitmap_extensionsave"
// of the plug-in registry (one of each; inserting again replaces). Called with the
// registry's parameter slots: loader query (null, 512-byte buffer) and load (name, null)
// answering a picture; saver query (null, null, 512-byte buffer) and save (picture,
// name, null). A query writes the extension, without the dot, into the buffer, which
// already holds the hook's name. Each answers 0; delete removes the first entry of the
// hook's name whose function is the given one.
int32_t zo_bitmap_insertloadextension(zo_tfunction function);
int32_t zo_bitmap_insertsaveextension(zo_tfunction function);
int32_t zo_bitmap_deleteloadextension(zo_tfunction function);
int32_t zo_bitmap_deletesaveextension(zo_tfunction function);

// Formats. Every reader answers a new raw picture named after the file (directory and
// everything from the first '.' dropped), or null: silently for a missing or empty
// file, with one console message naming the reader and the file for a file it refuses
// (zo_bitmap_loadfile); what a damaged file lacks of its pixels stays zero. Every writer works on a
// copy brought raw and to the file's depth, so the caller's picture is not changed; it answers 0,
// or -1 for a null picture, a side the format cannot hold, or a failed write, and then leaves an
// existing file as it was.
// .kvq: 8 bits behind a 50-byte text header ("KOLVN "), a 768-byte palette and the
// pixels, then the signature; sides up to 65536. A raw picture read keeps everything
// behind the palette as its data (size = file size - 818, the signature included), and
// never less than its pixels.
zo_tbitmap *zo_bitmap_loadkvq(const char *name);
int32_t zo_bitmap_savekvq(zo_tbitmap *picture, const char *name);
// GIF 87a and 89a, first image; written as GIF87a with a 256-colour table, sides up
// to 65535.
zo_tbitmap *zo_bitmap_loadgif(const char *name);
int32_t zo_bitmap_savegif(zo_tbitmap *picture, const char *name);
// Targa types 1, 2, 9 and 10 at 8, 16, 24 or 32 bits, with the colour map's first
// entry number and rows stored bottom or top first, left or right first; written
// uncompressed at 32 bits, top row first, sides up to 65535.
zo_tbitmap *zo_bitmap_loadtga(const char *name);
int32_t zo_bitmap_savetga(zo_tbitmap *picture, const char *name);
// BMP, uncompressed at 8, 16 or 24 bits, bottom-up or top-down.
zo_tbitmap *zo_bitmap_loadbmp(const char *name);
// PCX version 5, one plane of 8 bits, with its 256-colour palette at the end.
zo_tbitmap *zo_bitmap_loadpcx(const char *name);
// IFF "PBM " forms (chunky 8 bits, rows padded to an even byte count); also the
// extension lbm.
zo_tbitmap *zo_bitmap_loadiff(const char *name);

// Walks the big-endian IFF chunks of the file from *start (a chunk header) by their
// lengths, up to *end and the file's end, for the tag (compared without case). Found:
// *start = the chunk's position, *end = *start + 8 + its length, answer 0. Else -1.
int32_t zo_bitmap_findchunkiff(const char *name, const char *tag, int32_t *start, int32_t *end);
// The run-length unpackers of PCX and of IFF (ByteRun1): they read at most the bytes
// from *source to sourceend, write at most size bytes, and move both cursors past what
// they read and wrote; answer the bytes written (fewer when the input ends first).
int32_t zo_bitmap_pcxdecrunch(const uint8_t **source, const uint8_t *sourceend,
                              uint8_t **destination, int32_t size);
int32_t zo_bitmap_iffdecrunch(const uint8_t **source, const uint8_t *sourceend,
                              uint8_t **destination, int32_t size);

// Shared by the picture file formats (zo_bitmap_file.cpp).
// The whole file in a new block of *size bytes (free it with zo_mem_deallocdebug), or
// null when the file is missing, empty, unreadable or larger than memory can hold.
uint8_t *zo_bitmap_readfile(const char *name, int32_t *size);
// Replaces the file by the bytes: delete, write, close. 0, or -1 when it failed.
int32_t zo_bitmap_writefile(const char *name, const void *data, int32_t size);
// A format's parser: a new picture from the file's bytes, or null with *why set to the
// reason of the refusal (a text ending in '!').
typedef zo_tbitmap *(*zo_tbitmapparser)(const char *name, const uint8_t *data, int32_t size,
                                        const char **why);
// A reader's body: the file read whole and parsed. A missing or empty file answers null
// silently; a file that cannot be read or that the parser refuses is reported once,
// "function() error: [name] why", and answers null.
zo_tbitmap *zo_bitmap_loadfile(const char *function, const char *name, zo_tbitmapparser parse);
// A new raw picture for a reader: named after the path, zeroed pixels and the default
// palette of a new picture. Null, with *why set, when the sizes are below 1 or too
// large for the engine, more than ZO_BITMAP_MAXEXPANSION times the file's size of raw
// bytes, or more than memory can give now.
zo_tbitmap *zo_bitmap_newfilepicture(const char *path, int32_t sizex, int32_t sizey,
                                     int32_t bitpixel, int32_t filesize, const char **why);
// A copy of the picture, raw and at the depth, for a writer; null when that fails.
zo_tbitmap *zo_bitmap_newsavecopy(zo_tbitmap *picture, int32_t bitpixel);
