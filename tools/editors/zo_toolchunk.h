// Reading the chunks of the tools' own files (graphs, world builder state): strings in
// their raw or packed layout, words, and list counts, each checked against the open
// chunk. The first refusal of a read is reported once through the loader's name; the
// reader then counts as damaged and its caller leaves the empty state.
#pragma once

#include <cstdint>

struct zo_ttoolchunkreader {
    int32_t file, limit; // the open file, and the end of the chunk children are sought in
    const char *loader;  // the function named by a refusal
    bool damaged;        // a refusal was reported
};

// Reports what once, naming the loader and the chunk tag; marks the reader damaged.
void zo_toolchunk_refuse(zo_ttoolchunkreader *r, const char *tag, const char *what);
// A packed string of the open chunk (u16 length with terminator, u16 packed length,
// method 3) into text of size bytes; an empty string when refused.
void zo_toolchunk_readpacked(zo_ttoolchunkreader *r, char *text, int32_t size);
// A string of size raw bytes of the open chunk, cut to what the chunk holds.
void zo_toolchunk_readraw(zo_ttoolchunkreader *r, char *text, int32_t size);
// n int32 (or float) values of the open chunk; what the chunk does not hold stays as it was.
void zo_toolchunk_readwords(zo_ttoolchunkreader *r, void *values, int32_t n);
// The count at the start of the open list chunk: at most one entry per 8-byte chunk header
// the chunk can hold, and cells of cellsize bytes that memory can hold; 0 or below is none.
int32_t zo_toolchunk_readcount(zo_ttoolchunkreader *r, const char *tag, int64_t cellsize);
