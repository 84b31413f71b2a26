// Pack files: saving a block packed with a compressor method under a short name,
// and loading it back with every size checked against the file.
#include "engine/files/zo_packfile.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <cstdint>
#include <cstring>

// The methods that unpack to at most this many bytes per packed byte (run-length
// repeats under Huffman codes of one bit reach 512): a larger unpacked size in a
// header is damage, not data.
static const int64_t PACKFILE_MAXRATIO = 1024;

void zo_packfile_save(const char *file, const char *name, const void *data, int32_t method,
                      int32_t size)
{
    if (!file || !file[0])
        return;
    if (method < 0 || method > 5 || size < 0 || (size > 0 && !data)) {
        zo_sys_loaderror("zo_packfile_save", file, "bad method or data!");
        return;
    }
    int32_t capacity = zo_crunch_getsize(size);
    if (capacity < 0 || capacity > INT32_MAX - ZO_PACKFILE_HEADER) {
        zo_sys_loaderror("zo_packfile_save", file, "data too large!");
        return;
    }
    // the whole file is built in memory, so a failed pack never touches the old file
    uint8_t *image =
        (uint8_t *)zo_mem_clearallocdebug(ZO_PACKFILE_HEADER + capacity, __FILE__, __LINE__);
    uint8_t *payload = image + ZO_PACKFILE_HEADER;
    int32_t packed = size;
    if (method == 0) {
        if (size)
            zo_dsp_move(data, payload, size);
    } else if (zo_crunch_pack(data, nullptr, payload, 0, &packed, method) != 0) {
        zo_sys_loaderror("zo_packfile_save", file, "data not packed!");
        zo_mem_deallocdebug(image, __FILE__, __LINE__);
        return;
    }
    zo_sys_putle32(image + 0, (uint32_t)ZO_PACKFILE_MAGIC);
    zo_sys_putle32(image + 4, (uint32_t)(packed + ZO_PACKFILE_HEADER));
    // at most 15 characters of the name, zero-filled
    for (int32_t i = 0; name && i < ZO_PACKFILE_NAME - 1 && name[i]; i++)
        image[8 + i] = (uint8_t)name[i];
    zo_sys_putle32(image + 24, (uint32_t)method);
    zo_sys_putle32(image + 28, (uint32_t)packed);
    zo_sys_putle32(image + 32, (uint32_t)size);

    int32_t h;
    zo_file_openreplace(file, &h);
    int32_t total = ZO_PACKFILE_HEADER + packed, written = 0;
    if (h >= 0) {
        written = zo_file_write(h, image, total);
        zo_file_close(h);
    }
    if (h < 0 || written != total) {
        zo_sys_loaderror("zo_packfile_save", file, "write failed!");
        zo_file_error = -1;
    }
    zo_mem_deallocdebug(image, __FILE__, __LINE__);
}

// What a load holds while it asks for its blocks: the open file and the block taken.
struct loadheld {
    int32_t file;
    uint8_t *block;
};

static void releaseload(void *context)
{
    loadheld *held = (loadheld *)context;
    if (held->block)
        zo_mem_deallocdebug(held->block, __FILE__, __LINE__);
    zo_file_close(held->file);
}

void zo_packfile_load(const char *file, char *name, void **data, int32_t *size)
{
    void *dummydata;
    int32_t dummysize;
    if (!data)
        data = &dummydata;
    if (!size)
        size = &dummysize;
    *data = nullptr;
    *size = 0;
    if (!file || !file[0])
        return;
    int32_t h;
    zo_file_open(file, &h, 1);
    if (h < 0)
        return;
    uint8_t header[ZO_PACKFILE_HEADER];
    std::memset(header, 0, sizeof header);
    if (zo_file_read(h, header, 4) != 4 || (int32_t)zo_sys_getle32(header) != ZO_PACKFILE_MAGIC) {
        zo_file_close(h); // not a pack file: the caller tries other forms, nothing to report
        return;
    }
    zo_file_seek(h, 0, 2);
    int64_t filesize = zo_file_getpos(h);
    zo_file_seek(h, 4, 0);
    int32_t got = zo_file_read(h, header + 4, ZO_PACKFILE_HEADER - 4);
    int32_t method = (int32_t)zo_sys_getle32(header + 24);
    int32_t packed = (int32_t)zo_sys_getle32(header + 28);
    int32_t unpacked = (int32_t)zo_sys_getle32(header + 32);
    const char *damage = nullptr;
    if (got != ZO_PACKFILE_HEADER - 4)
        damage = "truncated header!";
    else if (method < 0 || method > 5)
        damage = "unknown method!";
    else if (packed < 0 || unpacked < 0 || ZO_PACKFILE_HEADER + (int64_t)packed > filesize)
        damage = "bad sizes!";
    else if (method == 0 ? packed != unpacked
                         : (unpacked > 0 && (packed == 0 || unpacked > packed * PACKFILE_MAXRATIO)))
        damage = "bad sizes!";
    if (damage) {
        zo_file_close(h);
        zo_sys_loaderror("zo_packfile_load", file, damage);
        return;
    }
    // both blocks are sized by the header: each is asked for before it is allocated,
    // and a refusal gives back the file and the block taken so far
    loadheld held = {h, nullptr};
    if (!zo_lowmem_canload("zo_packfile_load", file, unpacked, releaseload, &held))
        return;
    uint8_t *result = (uint8_t *)zo_mem_allocdebug(unpacked, __FILE__, __LINE__);
    held.block = result;
    if (!zo_lowmem_canload("zo_packfile_load", file, packed, releaseload, &held))
        return;
    uint8_t *source = (uint8_t *)zo_mem_allocdebug(packed, __FILE__, __LINE__);
    int32_t read = packed ? zo_file_read(h, source, packed) : 0;
    zo_file_close(h);
    if (read != packed) {
        damage = "truncated data!";
    } else if (unpacked > 0) {
        void *from = source, *to = result;
        if (method == 0)
            zo_dsp_move(source, result, unpacked);
        else if (zo_crunch_unpackbounded(&from, packed, &to, unpacked, method) != 0)
            damage = "damaged data!";
    }
    zo_mem_deallocdebug(source, __FILE__, __LINE__);
    if (damage) {
        zo_mem_deallocdebug(result, __FILE__, __LINE__);
        zo_sys_loaderror("zo_packfile_load", file, damage);
        return;
    }
    if (name) {
        header[8 + ZO_PACKFILE_NAME - 1] = 0;
        zo_str_copy(name, (const char *)header + 8);
    }
    *data = result;
    *size = unpacked;
}
