// Script functions of the file layer: every handle, name, asynchronous and
// directory operation, and the script-only value forms (8 to 64-bit integers,
// floats, pointers, fixed and packed strings, packed data blocks).
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

#include <cstring>

// Gives scripts the file layer through two row lists, each row pairing a script name with a native
// function and its argument kinds. Most rows lead straight to the shared zo_file functions; the
// static functions here cover values that need conversion first, and they move their bytes through
// the same handle calls, so position, cache and zo_file_error behave alike for both. Each list is
// expanded twice, first into wrappers and then into entries of file_scripttable. Nothing is
// reachable from a script until zo_file_ginstall hands that table to it. Packed strings build on
// the packed block reader, so the two share its failure rules.
static const char file_scriptsource[] = "zo_file";

// ---------------------------------------------------------------------------
// Script-only forms of values. Script integers are 32 bits: the 64-bit names
// move 4 bytes; float64 is an 8-byte double held by the script as a float.

static int32_t file_readint8(int32_t handle, int32_t *value)
{
    // The shared layer has only an unsigned byte read, so the sign is restored afterwards: a
    // stored 0xFF arrives as 255 and leaves as -1, while 0x7F stays 127.
    int32_t r = zo_file_readuint8(handle, value);
    *value = (int8_t)(uint8_t)*value;
    return r;
}

static int32_t file_readintvalue(int32_t handle, int32_t *value)
{
    // zo_file_readint takes an untyped pointer; this gives it the int32_t pointer that the other
    // "I" rows have in their signatures.
    return zo_file_readint(handle, value);
}

static int32_t file_readfloat32(int32_t handle, float *value)
{
    // Starts at zero so the float is defined even if the read stores nothing.
    int32_t bits = 0;
    int32_t r = zo_file_readint32(handle, &bits);
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, where a
    // cast would give 1065353216.0. memcpy also avoids the aliasing trouble of a pointer cast.
    std::memcpy(value, &bits, 4);
    return r;
}

static int32_t file_writefloat32(int32_t handle, float value)
{
    // The float's bits go out as an integer, so the integer writer settles the byte order and
    // file_readfloat32 gets back the same pattern.
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return zo_file_writeint32(handle, bits);
}

static int32_t file_readfloat64(int32_t handle, float *value)
{
    // Cleared first so that bytes a short read does not deliver count as zero instead of stack
    // leftovers.
    uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t r = zo_file_read(handle, b, 8);
    // The low word comes first in the file. For 1.0 the bytes 0 to 3 give 0 and the bytes 4 to 7
    // give 0x3FF00000, which join to 0x3FF0000000000000. The cast to 64 bits must come before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t v = (uint64_t)zo_sys_getle32(b + 4) << 32 | zo_sys_getle32(b);
    double d;
    std::memcpy(&d, &v, 8);
    *value = (float)d;
    return r;
}

static int32_t file_writefloat64(int32_t handle, float value)
{
    // Widening a float to a double is exact, so a value written here and read by file_readfloat64
    // comes back as the same float; a double from elsewhere is rounded when read.
    double d = value;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    uint8_t b[8];
    zo_sys_putle32(b, (uint32_t)bits);
    zo_sys_putle32(b + 4, (uint32_t)(bits >> 32));
    return zo_file_write(handle, b, 8);
}

// A pointer value travels as its low 32 bits.
static int32_t file_readvoid(int32_t handle, void **value)
{
    // The value passes through uint32_t on its way to a pointer, so the upper half is filled with
    // zeros. Without that step 0x80000000 would be sign-extended on a 64-bit build.
    int32_t v = 0;
    int32_t r = zo_file_readint32(handle, &v);
    *value = (void *)(uintptr_t)(uint32_t)v;
    return r;
}

static int32_t file_writevoid(int32_t handle, void *value)
{
    // Only an address below 4 GiB survives the round trip: 0x180001000 is stored as 0x80001000 and
    // read back as that.
    return zo_file_writeint32(handle, (int32_t)(uint32_t)(uintptr_t)value);
}

static int32_t file_readstring(int32_t handle, char *buffer)
{
    // With no buffer nothing is read, so the file position stays in front of the string field.
    if (!buffer)
        return 0;
    // The field has a fixed width of 512 bytes whatever the text length, so the buffer must hold
    // all 512. The last byte is then forced to zero, which ends the text even when the file holds
    // no terminator.
    int32_t r = zo_file_read(handle, buffer, 512);
    buffer[511] = 0;
    return r;
}

static int32_t file_writestring(int32_t handle, const char *text)
{
    char buffer[512];
    // All 512 bytes go to the file, so the part behind the text is cleared first; otherwise stack
    // contents would be stored with it.
    std::memset(buffer, 0, sizeof buffer);
    zo_str_copy(buffer, text);
    return zo_file_write(handle, buffer, 512);
}

// Reads stored bytes and unpacks them into unpacked bytes of the buffer.
static int32_t file_readdata(int32_t handle, int32_t stored, int32_t unpacked, void *buffer,
                             int32_t method)
{
    if (!buffer || stored <= 0)
        return 0;
    // Method 0 means the bytes are stored as they are: they go straight into the buffer, and the
    // unpacked count plays no part.
    if (method == 0) {
        zo_file_read(handle, buffer, stored);
        return 0;
    }
    // The answer is 0 on every path, so a caller learns of a failure from zo_file_error and not
    // from the result.
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(stored, __FILE__, __LINE__);
    int32_t got = zo_file_read(handle, packed, stored);
    // The unpacker gets the addresses of these two copies, so packed itself keeps the block's
    // start for the release below.
    void *source = packed, *destination = buffer;
    // A short read skips the unpacking, as a partial block cannot be decoded. With unpacked at 0
    // or less the stored bytes are still consumed, which leaves the position behind the block. The
    // error is set here because a successful read followed by a failed unpack would otherwise
    // leave zo_file_error at 0.
    if (unpacked > 0 && (got != stored || zo_crunch_unpackbounded(&source, stored, &destination,
                                                                  unpacked, method) != 0))
        zo_file_error = -1;
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return 0;
}

static int32_t file_writedata(int32_t handle, int32_t bytes, void *buffer, int32_t method)
{
    // The answer is the stored size, and no size is written in front of the block. The script has
    // to keep both this number and the original byte count, because file_readdata needs them as
    // stored and unpacked.
    if (!buffer || bytes <= 0)
        return 0;
    if (method == 0) {
        zo_file_write(handle, buffer, bytes);
        return bytes;
    }
    // The packed form is built in a block of the size zo_crunch_getsize gives for this input; a
    // negative answer ends the call with nothing written.
    int32_t capacity = zo_crunch_getsize(bytes);
    if (capacity < 0)
        return 0;
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(capacity, __FILE__, __LINE__);
    // Goes in as the input length and comes out as the packed length, which is what gets written
    // and answered. When packing fails nothing is written and the answer is 0.
    int32_t size = bytes;
    if (zo_crunch_pack(buffer, nullptr, packed, 0, &size, method) == 0)
        zo_file_write(handle, packed, size);
    else
        size = 0;
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return size;
}

// Packed string: uint16 n (length + terminator), uint16 p, p bytes packed with method 3.
static int32_t file_readpackedstring(int32_t handle, char *buffer)
{
    if (!buffer)
        return 0;
    // Both start at zero, so a header read that stores nothing leaves n at 0 and ends in the
    // rejection branch below.
    int32_t n = 0, p = 0;
    zo_file_readuint16(handle, &n);
    zo_file_readuint16(handle, &p);
    // Makes the text empty before anything can go wrong. This also covers p = 0, where
    // file_readdata returns without touching the buffer.
    buffer[0] = 0;
    // n counts the terminator, so 1 is the empty string and 512 is a text of 511 characters, the
    // most a 512-byte buffer holds.
    if (n < 1 || n > 512) {
        // the text never exceeds a string buffer: skip the damaged string
        zo_file_seek(handle, p, 1);
        // Set after the seek, because the seek is itself an operation on the handle and sets
        // zo_file_error.
        zo_file_error = -1;
        // Four header bytes plus the packed bytes: the length of the whole record as its header
        // states it, not a count of bytes that arrived.
        return 4 + p;
    }
    file_readdata(handle, p, n, buffer, 3);
    // For "abc" n is 4 and the zero lands at index 3, so the text ends inside the buffer whatever
    // the unpacked bytes were.
    buffer[n - 1] = 0;
    return 4 + p;
}

static int32_t file_writepackedstring(int32_t handle, const char *text)
{
    char copy[512];
    zo_str_copy(copy, text);
    // The terminator is packed along with the text, so even an empty string has n = 1, the
    // smallest value the reader accepts.
    int32_t n = zo_str_getsize(copy) + 1;
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(zo_crunch_getsize(n), __FILE__, __LINE__);
    // In and out like size in file_writedata: the unpacked length before the call, the packed
    // length after it.
    int32_t p = n;
    zo_crunch_pack(copy, nullptr, packed, 0, &p, 3);
    // The order n, p, data is what file_readpackedstring expects. The sum is 4 + p when all three
    // writes succeed.
    int32_t r = zo_file_writeint16(handle, n);
    r += zo_file_writeint16(handle, p);
    r += zo_file_write(handle, packed, p);
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return r;
}

// ---------------------------------------------------------------------------
// Wrappers and the registration table.
// Row: X(script name, native operation, argument kinds)

#define ZO_FILE_SCRIPT(X)                                                                          \
    X(ginstall, zo_file_ginstall, "o")                                                             \
    X(setcachesize, zo_file_setcachesize, "i")                                                     \
    X(getcachesize, zo_file_getcachesize, "")                                                      \
    X(open, zo_file_open, "tIi")                                                                   \
    X(seek, zo_file_seek, "iii")                                                                   \
    X(getpos, zo_file_getpos, "i")                                                                 \
    X(resetcache, zo_file_resetcache, "i")                                                         \
    X(close, zo_file_close, "i")                                                                   \
    X(kill, zo_file_kill, "t")                                                                     \
    X(getsize, zo_file_getsize, "t")                                                               \
    X(readdata, file_readdata, "iiipi")                                                            \
    X(writedata, file_writedata, "iipi")                                                           \
    X(readint8, file_readint8, "iI")                                                               \
    X(writeint8, zo_file_writeint8, "ii")                                                          \
    X(readuint8, zo_file_readuint8, "iI")                                                          \
    X(readint16, zo_file_readint16, "iI")                                                          \
    X(writeint16, zo_file_writeint16, "ii")                                                        \
    X(readuint16, zo_file_readuint16, "iI")                                                        \
    X(readint32, zo_file_readint32, "iI")                                                          \
    X(writeint32, zo_file_writeint32, "ii")                                                        \
    X(readuint32, zo_file_readuint32, "iI")                                                        \
    X(readint64, zo_file_readint32, "iI")                                                          \
    X(writeint64, zo_file_writeint32, "ii")                                                        \
    X(readuint64, zo_file_readuint32, "iI")                                                        \
    X(readint, file_readintvalue, "iI")                                                            \
    X(writeint, zo_file_writeint, "ii")                                                            \
    X(readfloat32, file_readfloat32, "iF")                                                         \
    X(writefloat32, file_writefloat32, "if")                                                       \
    X(readfloat64, file_readfloat64, "iF")                                                         \
    X(writefloat64, file_writefloat64, "if")                                                       \
    X(readfloat, file_readfloat32, "iF")                                                           \
    X(writefloat, file_writefloat32, "if")                                                         \
    X(readlong, zo_file_readint32, "iI")                                                           \
    X(writelong, zo_file_writeint32, "il")                                                         \
    X(readvoid, file_readvoid, "iP")                                                               \
    X(writevoid, file_writevoid, "ip")                                                             \
    X(readstring, file_readstring, "ib")                                                           \
    X(writestring, file_writestring, "it")                                                         \
    X(readpackedstring, file_readpackedstring, "ib")                                               \
    X(writepackedstring, file_writepackedstring, "it")                                             \
    X(copy, zo_file_copy, "tt")                                                                    \
    X(append, zo_file_append, "tt")                                                                \
    X(middle, zo_file_middle, "ttii")                                                              \
    X(backup, zo_file_backup, "t")                                                                 \
    X(asyncstart, zo_file_asyncstart, "iipi")                                                      \
    X(asyncread, zo_file_asyncread, "o")                                                           \
    X(asyncstop, zo_file_asyncstop, "o")                                                           \
    X(getfirstfile, zo_file_getfirstfile, "b")                                                     \
    X(getnextfile, zo_file_getnextfile, "b")                                                       \
    X(closegetfile, zo_file_closegetfile, "")                                                      \
    X(getfirstdirectory, zo_file_getfirstdirectory, "b")                                           \
    X(getnextdirectory, zo_file_getnextdirectory, "b")                                             \
    X(closegetdirectory, zo_file_closegetdirectory, "")                                            \
    X(getfirstvolume, zo_file_getfirstvolume, "b")                                                 \
    X(getnextvolume, zo_file_getnextvolume, "b")                                                   \
    X(closegetvolume, zo_file_closegetvolume, "")                                                  \
    X(getcurrentdirectory, zo_file_getcurrentdirectory, "b")                                       \
    X(setcurrentdirectory, zo_file_setcurrentdirectory, "t")                                       \
    X(setrootdirectory, zo_file_setrootdirectory, "")                                              \
    X(setparentdirectory, zo_file_setparentdirectory, "")                                          \
    X(createdirectory, zo_file_createdirectory, "t")                                               \
    X(deletedirectory, zo_file_deletedirectory, "t")                                               \
    X(getcurrentvolume, zo_file_getcurrentvolume, "b")                                             \
    X(setcurrentvolume, zo_file_setcurrentvolume, "t")                                             \
    X(createdirectoryrecursive, zo_file_createdirectoryrecursive, "t")                             \
    X(deletedirectoryrecursive, zo_file_deletedirectoryrecursive, "t")

// Registered behind the others: handle, buffer (a null one is reported and answers -1),
// byte count.
#define ZO_FILE_BUFFERSCRIPT(X)                                                                    \
    X(read, zo_file_read, "ioi")                                                                   \
    X(readcpu, zo_file_readcpu, "ioi")                                                             \
    X(write, zo_file_write, "ioi")                                                                 \
    X(writecpu, zo_file_writecpu, "ioi")

// The kinds string must follow the native function's parameters in order: file_readdata takes
// three integers, a pointer and an integer, hence "iiipi". A new row in a list brings both its
// wrapper and its table entry, so the two cannot drift apart.
#define GEN_FILE_DEFINE(name, fn, kinds) ZO_VUBWRAP_DEFINE(file, file_scriptsource, name, fn, kinds)
ZO_FILE_SCRIPT(GEN_FILE_DEFINE)
#undef GEN_FILE_DEFINE
#define GEN_FILE_DEFINEBUFFER(name, fn, kinds)                                                     \
    ZO_VUBWRAP_DEFINE_FAIL(file, file_scriptsource, name, fn, kinds, -1)
ZO_FILE_BUFFERSCRIPT(GEN_FILE_DEFINEBUFFER)
#undef GEN_FILE_DEFINEBUFFER

static const zo_tvubreg file_scripttable[] = {
#define GEN_FILE_ENTRY(name, fn, kinds) ZO_VUBWRAP_ENTRY(file, "zo_file_", name, AUTO)
    ZO_FILE_SCRIPT(GEN_FILE_ENTRY) ZO_FILE_BUFFERSCRIPT(GEN_FILE_ENTRY)
#undef GEN_FILE_ENTRY
};

void zo_file_ginstall(zo_tvub *script)
{
    // The count comes from the table's own size, so adding or removing rows needs no change here.
    // This function is also a row of the table, which lets a script install the file functions
    // into another script object.
    zo_vub_registertable(script, file_scripttable,
                         (int32_t)(sizeof(file_scripttable) / sizeof(file_scripttable[0])));
}
