// Pack files: one block of data packed with a compressor method under a short
// name, written and read whole ("PAKF" header of 36 bytes, then the packed bytes).
#pragma once

#include <cstdint>

struct zo_tvub;

// Layout, all integers int32 little-endian: magic, total size (packed + 36),
// 16 name bytes (the last always 0), method 0 to 5, packed size, unpacked size.
constexpr int32_t ZO_PACKFILE_MAGIC = 0x464B4150; // "PAKF" on disc
constexpr int32_t ZO_PACKFILE_HEADER = 36;
constexpr int32_t ZO_PACKFILE_NAME = 16;

// Writes the pack file; the name keeps at most 15 characters.
void zo_packfile_save(const char *file, const char *name, const void *data, int32_t method,
                      int32_t size);
// Reads a pack file: *data becomes a new block (the caller frees it) holding *size
// unpacked bytes, and name (512 bytes, may be null) the stored name. A missing
// file, one that is not a pack file or a damaged one gives null and 0.
void zo_packfile_load(const char *file, char *name, void **data, int32_t *size);

// Script registration.
void zo_packfile_ginstall(zo_tvub *script);
