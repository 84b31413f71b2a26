/*
 * Reads strings, words and list counts, checking each against the payload of the chunk that is
 * open. Callers open and close that chunk themselves. A failed check sets the reader's damaged
 * flag, and that flag is what callers must test, since a count of 0 can mean either an empty list
 * or a refused one.
 */
#include "tools/editors/zo_toolchunk.h"

#include <cstring>

#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"

void zo_toolchunk_refuse(zo_ttoolchunkreader *r, const char *tag, const char *what)
{
    if (!r->damaged)
        zo_sys_loaderror(r->loader, tag, what);
    r->damaged = true;
}

void zo_toolchunk_readpacked(zo_ttoolchunkreader *r, char *text, int32_t size)
{
    int32_t payload = zo_filechunck_getcurrentpayload(r->file), n = 0, p = 0;
    text[0] = 0;
    zo_filechunck_readuint16(r->file, &n);
    zo_filechunck_readuint16(r->file, &p);
    // The payload includes the two length words: 20 bytes leave at most 16 packed. n counts the
    // terminator, so an empty string has n = 1.
    if (payload < 4 || n < 1 || n > size || p <= 0 || p > payload - 4) {
        zo_toolchunk_refuse(r, "NAME", "bad string!");
        return;
    }
    // Cleared first, so that an error left by an earlier read is not blamed on this string.
    zo_file_error = 0;
    zo_filechunck_readdata(r->file, p, n, text, 3);
    if (zo_file_error != 0) {
        text[0] = 0;
        zo_toolchunk_refuse(r, "NAME", "damaged string!");
    }
    text[n - 1] = 0;
}

void zo_toolchunk_readraw(zo_ttoolchunkreader *r, char *text, int32_t size)
{
    int32_t payload = zo_filechunck_getcurrentpayload(r->file);
    int32_t n = payload < size ? (payload > 0 ? payload : 0) : size;
    std::memset(text, 0, size);
    if (n > 0)
        zo_filechunck_read(r->file, text, n);
    text[size - 1] = 0;
}

void zo_toolchunk_readwords(zo_ttoolchunkreader *r, void *values, int32_t n)
{
    int32_t have = zo_filechunck_getcurrentpayload(r->file) / 4;
    for (int32_t i = 0; i < n && i < have; i++)
        zo_filechunck_readint(r->file, (int32_t *)values + i);
}

int32_t zo_toolchunk_readcount(zo_ttoolchunkreader *r, const char *tag, int64_t cellsize)
{
    int32_t payload = zo_filechunck_getcurrentpayload(r->file), count = 0;
    if (payload < 4)
        return 0;
    zo_filechunck_readint(r->file, &count);
    if (count <= 0)
        return 0;
    // Dividing the payload avoids an overflow in count * 8; 84 bytes allow 10 entries.
    if (count > (payload - 4) / 8) {
        zo_toolchunk_refuse(r, tag, "bad count!");
        return 0;
    }
    if (!zo_lowmem_canload(r->loader, tag, (int64_t)count * cellsize)) {
        r->damaged = true;
        return 0;
    }
    return count;
}
