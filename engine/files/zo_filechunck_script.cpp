// Script functions of the chunk container: its operations and the script-only
// value forms (values read go back into argument 1).
#include "engine/files/zo_filechunck.h"
#include "engine/script/zo_vubwrap.h"

#include <cstdint>

// Binds the chunk container's operations to the script engine from one list of rows. The list
// macro is expanded twice, first into a wrapper per row and then into a table entry per row, and
// zo_filechunck_ginstall hands that table to a script. Most rows name the native operation
// directly; the small static functions stand in where the script's value type differs from the
// stored one or where one exact signature is needed. They keep no state and work on the file
// handle passed as first argument.
static const char chunck_scriptsource[] = "zo_filechunck";

// zo_filechunck_readint is called here with int32_t and with uint32_t pointers, so this function
// pins down the int32_t form for the wrappers. The readint64, readuint64 and readlong rows use it
// too, so a script gets a 32-bit value from them as well.
static int32_t chunck_readintvalue(int32_t file, int32_t *value)
{
    return zo_filechunck_readint(file, value);
}

// float64 is an 8-byte double in the file, a float in the script.
static int32_t chunck_readfloat64(int32_t file, float *value)
{
    // The value is read into a local, so a failed read cannot touch the script's variable.
    double d = 0.0;
    int32_t r = zo_filechunck_readdouble(file, &d);
    // A result of 0 leaves *value as it was. On success the double is narrowed: 0.1 stored as a
    // double comes back as the nearest float, and digits beyond about the seventh are lost.
    if (r)
        *value = (float)d;
    return r;
}

// Takes a float because the row's kind is "f". Widening to double is exact, so a number written
// here and read back by chunck_readfloat64 is unchanged.
static int32_t chunck_writefloat64(int32_t file, float value)
{
    return zo_filechunck_writedouble(file, value);
}

// A pointer value travels as its low 32 bits.
static int32_t chunck_readvoid(int32_t file, void **value)
{
    // Unsigned on purpose: the stored 0x80000000 must widen to a pointer with zero upper bits,
    // where a signed value would fill them with ones on a 64-bit build.
    uint32_t v = 0;
    int32_t r = zo_filechunck_readint(file, &v);
    if (r)
        *value = (void *)(uintptr_t)v;
    return r;
}

static int32_t chunck_writevoid(int32_t file, void *value)
{
    // The cast goes through uintptr_t first because a pointer cannot be cast straight to a
    // narrower integer on a 64-bit build. There 0x123456789 is written as 0x23456789, so only
    // addresses below 4 GB survive the round trip.
    return zo_filechunck_writeint(file, (int32_t)(uint32_t)(uintptr_t)value);
}

// The script receives 0 whatever the native call returned; the outcome is to be found in the
// buffer, not in the result.
static int32_t chunck_readdata(int32_t file, int32_t stored, int32_t unpacked, void *buffer,
                               int32_t method)
{
    zo_filechunck_readdata(file, stored, unpacked, buffer, method);
    return 0;
}

// Row: X(script name, native operation, argument kinds)
#define ZO_FILECHUNCK_SCRIPT(X)                                                                    \
    X(ginstall, zo_filechunck_ginstall, "o")                                                       \
    X(openread, zo_filechunck_openread, "iiti")                                                    \
    X(openwrite, zo_filechunck_openwrite, "it")                                                    \
    X(close, zo_filechunck_close, "i")                                                             \
    X(update, zo_filechunck_update, "ii")                                                          \
    X(seek, zo_filechunck_seek, "iii")                                                             \
    X(read, zo_filechunck_read, "ipi")                                                             \
    X(write, zo_filechunck_write, "ipi")                                                           \
    X(readcpu, zo_filechunck_readcpu, "ipi")                                                       \
    X(writecpu, zo_filechunck_writecpu, "ipi")                                                     \
    X(readdata, chunck_readdata, "iiipi")                                                          \
    X(writedata, zo_filechunck_writedata, "iipi")                                                  \
    X(readint8, zo_filechunck_readint8, "iI")                                                      \
    X(writeint8, zo_filechunck_writeint8, "ii")                                                    \
    X(readuint8, zo_filechunck_readuint8, "iI")                                                    \
    X(readint16, zo_filechunck_readint16, "iI")                                                    \
    X(writeint16, zo_filechunck_writeint16, "ii")                                                  \
    X(readuint16, zo_filechunck_readuint16, "iI")                                                  \
    X(readint32, chunck_readintvalue, "iI")                                                        \
    X(writeint32, zo_filechunck_writeint, "ii")                                                    \
    X(readuint32, chunck_readintvalue, "iI")                                                       \
    X(readint64, chunck_readintvalue, "iI")                                                        \
    X(writeint64, zo_filechunck_writeint, "ii")                                                    \
    X(readuint64, chunck_readintvalue, "iI")                                                       \
    X(readint, chunck_readintvalue, "iI")                                                          \
    X(writeint, zo_filechunck_writeint, "ii")                                                      \
    X(readfloat32, zo_filechunck_readfloat, "iF")                                                  \
    X(writefloat32, zo_filechunck_writefloat, "if")                                                \
    X(readfloat64, chunck_readfloat64, "iF")                                                       \
    X(writefloat64, chunck_writefloat64, "if")                                                     \
    X(readfloat, zo_filechunck_readfloat, "iF")                                                    \
    X(writefloat, zo_filechunck_writefloat, "if")                                                  \
    X(readlong, chunck_readintvalue, "iI")                                                         \
    X(writelong, zo_filechunck_writeint, "il")                                                     \
    X(readvoid, chunck_readvoid, "iP")                                                             \
    X(writevoid, chunck_writevoid, "ip")                                                           \
    X(readstring, zo_filechunck_readstring, "ib")                                                  \
    X(writestring, zo_filechunck_writestring, "it")                                                \
    X(readpackedstring, zo_filechunck_readpackedstring, "ib")                                      \
    X(writepackedstring, zo_filechunck_writepackedstring, "it")                                    \
    X(getcurrentstart, zo_filechunck_getcurrentstart, "i")                                         \
    X(getcurrentend, zo_filechunck_getcurrentend, "i")                                             \
    X(getsize, zo_filechunck_getsize, "i")

// The kinds string has one letter per native parameter, in order: openread's "iiti" stands for the
// handle, the end, the chunk's text tag and the start. A capital marks a pointer through which a
// value comes back, as in "iF" for a float pointer. A row whose letters disagree with its
// function's parameters would pass wrong arguments.
#define GEN_FILECHUNCK_DEFINE(name, fn, kinds)                                                     \
    ZO_VUBWRAP_DEFINE(filechunck, chunck_scriptsource, name, fn, kinds)
// The wrappers have to be defined before the table below, since a table entry is given only the
// prefix and the name and finds its operation through them.
ZO_FILECHUNCK_SCRIPT(GEN_FILECHUNCK_DEFINE)
#undef GEN_FILECHUNCK_DEFINE

static const zo_tvubreg chunck_scripttable[] = {
#define GEN_FILECHUNCK_ENTRY(name, fn, kinds)                                                      \
    ZO_VUBWRAP_ENTRY(filechunck, "zo_filechunck_", name, AUTO)
    ZO_FILECHUNCK_SCRIPT(GEN_FILECHUNCK_ENTRY)
#undef GEN_FILECHUNCK_ENTRY
};

// Also the first row of the list, so a script can call it itself.
void zo_filechunck_ginstall(zo_tvub *script)
{
    // The count is taken from the table's size, so a new row in the list is registered without any
    // other change.
    zo_vub_registertable(script, chunck_scripttable,
                         (int32_t)(sizeof(chunck_scripttable) / sizeof(chunck_scripttable[0])));
}
