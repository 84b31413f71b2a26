// Network module: every read and write goes through one transfer rule (one attempt,
// or attempts every 100 ms while the connection lives); values are little-endian.
#include "engine/media/zo_network.h"

#include <cstring>

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

// Wraps the driver's network calls for the engine and its scripts, and adds typed values, strings
// and packed blocks on top of raw bytes. The readers and writers all end in transfer, so
// connection loss, empty requests and waiting are handled in one place, and an answer of 0 means
// nothing usable was moved. Strings carry a 4-byte length prefix, while data blocks carry no
// header, so both ends must agree on sizes and method beforehand. The connection pointer is the
// driver's own handle, passed through untouched. The list at the end exposes the same functions to
// scripts.
static const char network_source[] = "zo_network";

// Answers 0 whatever the driver did; zo_network_isenabled is the call that passes on a driver
// answer about the network's state.
int32_t zo_network_install()
{
    zo_driver_networkinstall();
    return 0;
}

int32_t zo_network_uninstall()
{
    zo_driver_networkuninstall();
    return 0;
}

int32_t zo_network_isenabled()
{
    return zo_driver_networkisenabled();
}

void *zo_network_serverconnect(const char *address)
{
    return zo_driver_networkserverconnect(address);
}

void *zo_network_clientconnect(const char *address)
{
    return zo_driver_networkclientconnect(address);
}

int32_t zo_network_disconnect(void *connection)
{
    zo_driver_networkdisconnect(connection);
    return 0;
}

// An answer of 0 is what transfer treats as a lost connection: it then refuses to start and stops
// retrying.
int32_t zo_network_getstatus(void *connection)
{
    return zo_driver_networkgetstatus(connection);
}

// A transfer of nothing answers 0 at once: the driver would answer 0 to it for ever,
// and a blocking transfer would never end.
static int32_t transfer(void *connection, void *buffer, int32_t length, int32_t blocking,
                        bool write)
{
    // The status is checked before the first attempt, so a dead connection costs no driver read or
    // write.
    if (length <= 0 || !buffer || zo_driver_networkgetstatus(connection) == 0)
        return 0;
    for (;;) {
        int32_t r = write ? zo_driver_networkwrite(connection, buffer, length)
                          : zo_driver_networkread(connection, buffer, length);
        // Without blocking the driver's own count is passed on, which may be 0 or less than
        // length, so such callers must look at the number.
        if (!blocking)
            return r;
        // Any nonzero driver answer ends the wait and is reported as the full length, so a
        // blocking caller sees only length or 0.
        if (r != 0)
            return length;
        // Tested after each empty attempt; without it a connection that drops during the wait
        // would keep the loop running for ever.
        if (zo_driver_networkgetstatus(connection) == 0)
            return 0;
        zo_driver_sleep(ZO_NETWORK_RETRYDELAY);
    }
}

int32_t zo_network_read(void *connection, void *buffer, int32_t length, int32_t blocking)
{
    return transfer(connection, buffer, length, blocking, false);
}

int32_t zo_network_write(void *connection, void *buffer, int32_t length, int32_t blocking)
{
    return transfer(connection, buffer, length, blocking, true);
}

// ---------------------------------------------------------------------------
// Typed values

// Reads bytes (1, 2 or 4) into the low bits of *value, sign- or zero-extended; 0 when
// the transfer answered 0.
static int32_t readvalue(void *connection, int32_t bytes, bool issigned, uint32_t *value,
                         int32_t blocking)
{
    uint8_t b[4] = {0, 0, 0, 0};
    // The transfer result decides the value: on 0 the caller gets a plain 0 instead of leftover
    // bytes. The byte 0xFF gives -1 when issigned is true and 255 when it is not.
    int32_t r = transfer(connection, b, bytes, blocking, false);
    *value = r != 0 ? (uint32_t)zo_sys_getle(b, bytes, issigned) : 0;
    return r;
}

// Only the low bytes of value go out, so 300 written as one byte arrives as 44 (300 - 256).
static int32_t writevalue(void *connection, int32_t bytes, uint32_t value, int32_t blocking)
{
    uint8_t b[4];
    zo_sys_putle(b, bytes, value);
    return transfer(connection, b, bytes, blocking, true);
}

// A null value is allowed: the bytes are still taken from the connection, which lets a caller skip
// a field and stay in step with the sender.
static int32_t readint(void *connection, int32_t bytes, bool issigned, int32_t *value,
                       int32_t blocking)
{
    uint32_t v;
    int32_t r = readvalue(connection, bytes, issigned, &v, blocking);
    if (value)
        *value = (int32_t)v;
    return r;
}

// The integer readers and writers: name, bytes on the wire, read sign-extended.
// clang-format off
#define NETWORK_INTREADERS(X) \
    X(readint8, 1, true) \
    X(readuint8, 1, false) \
    X(readint16, 2, true) \
    X(readuint16, 2, false) \
    X(readint, 4, true) \
    X(readlong, 4, true)
// No unsigned writers are needed, because the low bytes are the same either way: -1 through
// writeint8 sends 0xFF, which readuint8 returns as 255.
#define NETWORK_INTWRITERS(X) \
    X(writeint8, 1) \
    X(writeint16, 2) \
    X(writeint, 4) \
    X(writelong, 4)
// clang-format on

#define GEN_NETWORK_INTREADER(name, bytes, issigned)                                               \
    int32_t zo_network_##name(void *connection, int32_t *value, int32_t blocking)                  \
    {                                                                                              \
        return readint(connection, bytes, issigned, value, blocking);                              \
    }
// Each row becomes one public function, so its name must match a declaration in the header and its
// byte count must be 1, 2 or 4 to fit readvalue's buffer.
NETWORK_INTREADERS(GEN_NETWORK_INTREADER)
#undef GEN_NETWORK_INTREADER

#define GEN_NETWORK_INTWRITER(name, bytes)                                                         \
    int32_t zo_network_##name(void *connection, int32_t value, int32_t blocking)                   \
    {                                                                                              \
        return writevalue(connection, bytes, (uint32_t)value, blocking);                           \
    }
NETWORK_INTWRITERS(GEN_NETWORK_INTWRITER)
#undef GEN_NETWORK_INTWRITER

int32_t zo_network_readfloat(void *connection, float *value, int32_t blocking)
{
    // The float travels as its bit pattern, not as a converted number: 1.0f is 0x3F800000, sent as
    // 00 00 80 3F. Copying with memcpy avoids an aliasing cast.
    uint32_t v;
    int32_t r = readvalue(connection, 4, false, &v, blocking);
    if (value)
        memcpy(value, &v, 4);
    return r;
}

int32_t zo_network_writefloat(void *connection, float value, int32_t blocking)
{
    uint32_t v;
    memcpy(&v, &value, 4);
    return writevalue(connection, 4, v, blocking);
}

int32_t zo_network_readvoid(void *connection, void **value, int32_t blocking)
{
    uint32_t v;
    int32_t r = readvalue(connection, 4, false, &v, blocking);
    if (value)
        *value = (void *)(uintptr_t)v;
    return r;
}

// The wire format is 4 bytes whatever the pointer width, so only the low 32 bits travel and
// readvoid widens them with zeros. The value is a number to the other end, not an address it can
// use.
int32_t zo_network_writevoid(void *connection, void *value, int32_t blocking)
{
    return writevalue(connection, 4, (uint32_t)(uintptr_t)value, blocking);
}

// ---------------------------------------------------------------------------
// Strings

int32_t zo_network_readstring(void *connection, char *buffer, int32_t blocking)
{
    if (!buffer)
        return 0;
    // Set before the first read, so the exits for a missing or negative length leave an empty
    // string. The buffer must have room for ZO_NETWORK_STRINGSIZE bytes.
    buffer[0] = 0;
    int32_t announced;
    // The announced length counts the terminator, as writestring sends it: "abc" is announced as
    // 4.
    if (zo_network_readint(connection, &announced, blocking) == 0)
        return 0;
    if (announced < 0) {
        zo_sys_loaderror("zo_network_readstring", "network", "bad string length!");
        return 0;
    }
    // the first 511 characters (or the whole text with its terminator when it fits)
    // go to the string; the rest is read and dropped
    int32_t first = announced <= ZO_NETWORK_STRINGSIZE ? announced : ZO_NETWORK_STRINGSIZE - 1;
    int32_t got = transfer(connection, buffer, first, blocking, false);
    int32_t kept = got < 0 ? 0 : got > first ? first : got;
    // 64 bits wide because the announced length comes from the wire and may be close to INT32_MAX;
    // the final sum is capped before it is narrowed.
    int64_t total = got;
    char spare[ZO_NETWORK_STRINGSIZE];
    // Draining the surplus keeps the stream aligned for the next read. With 1000 announced, 511
    // bytes go to the buffer and the other 489 into spare in one round.
    for (int32_t left = announced - first; left > 0 && got != 0;) {
        int32_t n = left < ZO_NETWORK_STRINGSIZE ? left : ZO_NETWORK_STRINGSIZE;
        got = transfer(connection, spare, n, blocking, false);
        total += got;
        left -= n;
    }
    if (blocking && got == 0)
        total = 0; // the connection dropped before the whole text came
    // The buffer may already hold part of the text here, so it is emptied again to match the
    // answer of 0.
    if (total <= 0) {
        buffer[0] = 0;
        return 0;
    }
    // Terminates the text even if the sender's last byte was not 0. A full 512 bytes has its last
    // byte overwritten, so the write never leaves the buffer.
    buffer[kept < ZO_NETWORK_STRINGSIZE - 1 ? kept : ZO_NETWORK_STRINGSIZE - 1] = 0;
    // The 4 is the length prefix, so a complete "abc" answers 8, the same total writestring gives.
    return int32_t(total < INT32_MAX - 4 ? 4 + total : INT32_MAX);
}

// Sends the length with its terminator, then the text. A null text goes out as an empty string of
// one byte, and longer texts are cut to 511 characters, so the reader's buffer takes them whole.
int32_t zo_network_writestring(void *connection, const char *text, int32_t blocking)
{
    char copy[ZO_NETWORK_STRINGSIZE];
    int32_t length = 0;
    if (text)
        while (length < ZO_NETWORK_STRINGSIZE - 1 && text[length])
            length++;
    if (length)
        memcpy(copy, text, (size_t)length);
    copy[length] = 0;
    int32_t n = length + 1;
    int32_t total = writevalue(connection, 4, (uint32_t)n, blocking);
    if (total != 0)
        total += transfer(connection, copy, n, blocking, true);
    // A total of 4 is the prefix without any text; since at least the terminator should follow, it
    // is reported as a failure.
    return total == 4 ? 0 : total;
}

// ---------------------------------------------------------------------------
// Data blocks

int32_t zo_network_readdata(void *connection, int32_t size, int32_t unpackedsize, void *destination,
                            int32_t method, int32_t blocking)
{
    static const char function[] = "zo_network_readdata";
    if (size <= 0 || unpackedsize <= 0) {
        zo_sys_loaderror(function, "network", "bad size!");
        return 0;
    }
    if (method < ZO_CRUNCH_STORE || method > ZO_CRUNCH_LZHUFFMAN) {
        zo_sys_loaderror(function, "network", "bad method!");
        return 0;
    }
    if (!destination)
        return 0;
    if (method == ZO_CRUNCH_STORE) {
        // the destination holds unpacked size bytes
        if (size > unpackedsize) {
            zo_sys_loaderror(function, "network", "block larger than its destination!");
            return 0;
        }
        int32_t r = transfer(connection, destination, size, blocking, false);
        // The status is asked again after the read, so data that came just as the connection ended
        // is not reported as received.
        return r != 0 && zo_driver_networkgetstatus(connection) != 0 ? size : 0;
    }
    if (!zo_lowmem_canload(function, "network", size))
        return 0;
    void *packed = zo_mem_clearallocdebug(size, __FILE__, __LINE__);
    int32_t r = transfer(connection, packed, size, blocking, false);
    int32_t answer = 0;
    if (r != 0 && zo_driver_networkgetstatus(connection) != 0) {
        // The unpacker is given the addresses of these copies, so packed still holds the start of
        // the block for the release below.
        void *source = packed;
        void *to = destination;
        if (zo_crunch_unpackbounded(&source, size, &to, unpackedsize, method) == 0)
            answer = size;
        else
            zo_sys_loaderror(function, "network", "damaged block!");
    }
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return answer;
}

int32_t zo_network_writedata(void *connection, int32_t size, const void *source, int32_t method,
                             int32_t blocking)
{
    if (!source || size <= 0)
        return 0;
    // Stored data needs no work buffer and goes out directly; the const_cast is there only because
    // transfer shares one buffer parameter between reading and writing.
    if (method == ZO_CRUNCH_STORE)
        return transfer(connection, const_cast<void *>(source), size, blocking, true);
    int32_t room = zo_crunch_getsize(size);
    if (method < ZO_CRUNCH_STORE || method > ZO_CRUNCH_LZHUFFMAN || room < 0)
        return 0;
    void *packed = zo_mem_allocdebug(room, __FILE__, __LINE__);
    // Goes in as the raw size and comes back as the packed size, which is what gets sent. The
    // receiver needs that number for readdata, and passing it on is the caller's job.
    int32_t packedsize = size;
    int32_t answer = 0;
    if (zo_crunch_pack(source, nullptr, packed, 0, &packedsize, method) == 0)
        answer = transfer(connection, packed, packedsize, blocking, true);
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    return answer;
}

// ---------------------------------------------------------------------------
// Script registration

// clang-format off
#define ZO_NETWORK_SCRIPT(X) \
    X(ginstall, zo_network_ginstall, "o", INT) \
    X(install, zo_network_install, "", INT) \
    X(uninstall, zo_network_uninstall, "", INT) \
    X(isenabled, zo_network_isenabled, "", INT) \
    X(serverconnect, zo_network_serverconnect, "t", VOID) \
    X(clientconnect, zo_network_clientconnect, "t", VOID) \
    X(disconnect, zo_network_disconnect, "p", INT) \
    X(read, zo_network_read, "poii", INT) \
    X(write, zo_network_write, "poii", INT) \
    X(getstatus, zo_network_getstatus, "p", INT) \
    X(readdata, zo_network_readdata, "piioii", INT) \
    X(writedata, zo_network_writedata, "pioii", INT) \
    X(readint8, zo_network_readint8, "pIi", INT) \
    X(readuint8, zo_network_readuint8, "pIi", INT) \
    X(writeint8, zo_network_writeint8, "pii", INT) \
    X(readint16, zo_network_readint16, "pIi", INT) \
    X(readuint16, zo_network_readuint16, "pIi", INT) \
    X(writeint16, zo_network_writeint16, "pii", INT) \
    X(readint, zo_network_readint, "pIi", INT) \
    X(writeint, zo_network_writeint, "pii", INT) \
    X(readfloat, zo_network_readfloat, "pFi", INT) \
    X(writefloat, zo_network_writefloat, "pfi", INT) \
    X(readlong, zo_network_readlong, "pIi", INT) \
    X(writelong, zo_network_writelong, "pli", INT) \
    X(readvoid, zo_network_readvoid, "pPi", INT) \
    X(writevoid, zo_network_writevoid, "ppi", INT) \
    X(readstring, zo_network_readstring, "poi", INT) \
    X(writestring, zo_network_writestring, "pti", INT)
// clang-format on

#define GEN_ZO_NETWORK_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(network, network_source, name, fn, kinds)
// The list is expanded twice, here into wrappers and below into table rows, so one new line in it
// serves both. The kinds string has one letter per parameter, in order, and must change with the
// signature.
ZO_NETWORK_SCRIPT(GEN_ZO_NETWORK_DEFINE)
static const zo_tvubreg network_scripttable[] = {
#define GEN_ZO_NETWORK_ENTRY(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_ENTRY(network, "zo_network_", name, kind)
    ZO_NETWORK_SCRIPT(GEN_ZO_NETWORK_ENTRY)};

void zo_network_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, network_scripttable,
                         int32_t(sizeof(network_scripttable) / sizeof(network_scripttable[0])));
}
