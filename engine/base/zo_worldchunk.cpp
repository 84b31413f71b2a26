// Chunk helpers shared by the level elements: names, runs of 32-bit numbers,
// versions and the stand-alone element files.
#include "engine/base/zo_worldchunk.h"

#include <cstdio>
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/winbox/zo_winbox.h"

// Opens sub-chunk tag of the open chunk and notes where it ends in the payload.
static int32_t opensub(int32_t file, int32_t end, const char *tag, int32_t *after)
{
    // Taken before the sub-chunk is opened, because afterwards the current chunk is the sub-chunk
    // and its parent's start can no longer be asked for this way.
    const int32_t parent = zo_filechunck_getcurrentstart(file);
    if (zo_filechunck_openread(file, end, tag, 0) < 0)
        return 0;
    // Subtracting 8 turns an offset from the parent's start into one from its payload. With the
    // parent at 100 and the sub-chunk ending at 160, the answer is 52.
    if (after)
        *after = zo_filechunck_getcurrentend(file) - parent - 8;
    return 1;
}

int32_t zo_worldchunk_readname(int32_t file, int32_t end, const char *tag, int32_t version,
                               char *buffer, int32_t *after)
{
    // Emptied before the search, so a missing sub-chunk leaves an empty name and not old text.
    buffer[0] = 0;
    if (!opensub(file, end, tag, after))
        return 0;
    // Version 6227 reads a packed string, 6226 the fixed field. A fixed field shorter than 512
    // bytes is not read: the name stays empty, yet 1 is answered because the sub-chunk was found.
    if (version >= ZO_WORLDCHUNK_PACKEDNAME)
        zo_filechunck_readpackedstring(file, buffer);
    else if (zo_filechunck_getcurrentpayload(file) >= 512)
        zo_filechunck_readstring(file, buffer);
    // A full 512-byte field may carry no terminator, so the last byte is forced to zero and a name
    // has at most 511 characters.
    buffer[511] = 0;
    zo_filechunck_close(file);
    return 1;
}

void zo_worldchunk_writename(int32_t file, const char *tag, const char *name)
{
    // The name is written packed whatever the version, so the element must be stored with a
    // version of at least 6227 to be read back correctly.
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writepackedstring(file, name);
    zo_filechunck_close(file);
}

int32_t zo_worldchunk_readwords(int32_t file, int32_t end, const char *tag, void *values, int32_t n,
                                int32_t *after)
{
    // The limit is the size of the local array below. It is tested first, so a request that is too
    // large opens nothing and leaves after unset.
    if (n > 16 || !opensub(file, end, tag, after))
        return 0;
    // A longer payload is accepted and its rest ignored: three values need at least 12 bytes.
    int32_t ok = zo_filechunck_getcurrentpayload(file) >= 4 * n;
    if (ok) {
        // read whole before anything is stored, so a short read changes nothing
        int32_t words[16];
        for (int32_t i = 0; ok && i < n; i++)
            ok = zo_filechunck_readint(file, &words[i]) == 4 && zo_file_error == 0;
        // The bits are copied unconverted, which is why one reader serves both ints and floats.
        if (ok)
            std::memcpy(values, words, 4 * (size_t)n);
    }
    // Closed on failure as well, since the sub-chunk is open by now; after was already set even
    // when 0 is answered.
    zo_filechunck_close(file);
    return ok;
}

void zo_worldchunk_writeints(int32_t file, const char *tag, const int32_t *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writeint(file, values[i]);
    zo_filechunck_close(file);
}

void zo_worldchunk_writefloats(int32_t file, const char *tag, const float *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writefloat(file, values[i]);
    zo_filechunck_close(file);
}

int32_t zo_worldchunk_readversion(int32_t file, int32_t end, int32_t missing)
{
    int32_t version = missing;
    // On failure the default is put back, whatever the failed read may have left in version.
    if (zo_filechunck_readvalue(file, end, "VERS", &version) != 0)
        version = missing;
    return version;
}

void zo_worldchunk_error(const char *function, const char *tag, const char *what)
{
    char text[512];
    // Text beyond 511 characters is cut off, never written past the buffer.
    snprintf(text, sizeof text, "%s() error: [%s] %s", function, tag, what);
    zo_winbox_printcolorconsol(text, 0x8000);
}

zo_tfield *zo_worldchunk_readfield(int32_t file, int32_t end, int32_t start)
{
    // Opened only to learn whether the chunk exists, then closed, so that the field loader can
    // make its own search from the same start in the parent chunk.
    if (zo_filechunck_openread(file, end, "FIEL", start) < 0)
        return nullptr;
    zo_filechunck_close(file);
    return zo_field_loadchunck(file, end, start);
}
