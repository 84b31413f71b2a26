// System services: the state record, byte order, the random generator, the CRC
// step, temporary names, the log switch and progress reports.
#include "engine/kernel/zo_sys.h"

#include "engine/data/zo_str.h"
#include "engine/winbox/zo_winbox.h"

#include <cstdio>
#include <cstring>

// Holds the engine's global system state and the small services that work on it. Most settings
// live in one static record reached through ptr_tsys; the random state is a separate variable that
// install leaves alone. Install resets the record but keeps the command line, so the other
// settings have to be made after it. The CRC and random functions are table-driven: the CRC table
// is computed at compile time, while the random tables are fixed data. Nothing here locks, so
// calls that change state must not overlap between threads.
static zo_tsys sys_record;
zo_tsys *const ptr_tsys = &sys_record;

uint32_t zo_sys_random = 0;

// The reflected table, built at compile time from the polynomial's reversed form.
struct sys_crctable {
    uint32_t v[256];
};
// Entry i is what remains of byte i after eight shift steps, with the polynomial mixed in whenever
// a 1 bit falls out. For i = 128, seven shifts bring the bit down to 1 and the eighth drops it, so
// the entry is 0xEDB88320 itself.
static constexpr sys_crctable sys_makecrctable()
{
    sys_crctable t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t.v[i] = c;
    }
    return t;
}
static constexpr sys_crctable sys_crc = sys_makecrctable();
// Stops the build if a change to the loop or the polynomial alters the table.
static_assert(sys_crc.v[1] == 0x77073096u, "IEEE 802.3 table");

// The macros spell out 4 x 64 entries, so this array has plain external linkage while its values
// still come from sys_crc.
const uint32_t zo_sys_crctable[256] = {
#define SYS_CRC8(i)                                                                                \
    sys_crc.v[i], sys_crc.v[i + 1], sys_crc.v[i + 2], sys_crc.v[i + 3], sys_crc.v[i + 4],          \
        sys_crc.v[i + 5], sys_crc.v[i + 6], sys_crc.v[i + 7]
#define SYS_CRC64(i)                                                                               \
    SYS_CRC8(i), SYS_CRC8(i + 8), SYS_CRC8(i + 16), SYS_CRC8(i + 24), SYS_CRC8(i + 32),            \
        SYS_CRC8(i + 40), SYS_CRC8(i + 48), SYS_CRC8(i + 56)
    SYS_CRC64(0), SYS_CRC64(64), SYS_CRC64(128), SYS_CRC64(192)
#undef SYS_CRC64
#undef SYS_CRC8
};

// The four permutations of 0..255. Their first four entries are fixed; the rest
// of each was drawn once by a Fisher-Yates shuffle (xorshift32, seeds 0x5A0D1 to
// 0x5A0D4) of the remaining values. Replays depend on them: never change them.
// clang-format off
const uint32_t zo_sys_randomtable0[256] = {
    220, 154, 233, 117,  30, 137,  74, 147, 214,  77, 106, 190, 239, 196, 222,   0,
    244, 213, 149,  92, 153, 193, 105,  23,  14, 134,  50,  51, 245, 126, 252, 231,
      1, 185, 120, 144, 146,  42, 217, 228,  81, 206, 212, 111,  32,  56, 255, 251,
    141, 104,  90, 175, 122,  44, 219,  37,   3,  43,  34,  69, 160, 170,  75,  91,
    202, 129, 148,  68,  89,  18,  26, 249,  83, 209,  79, 162, 176,  20, 199, 173,
    203,  28, 178, 254, 208,  17, 145, 131, 135,   5, 136, 221,   6, 182, 121, 116,
    128, 108, 118, 242, 248, 142,  66, 216, 143, 132, 225,  76, 235, 133, 157, 241,
    171, 103, 186,  93,  13, 166, 109, 124,  58,  99, 127, 113,  36, 200, 247,  73,
    169, 180, 179,  29,  59, 234, 107,  95, 198,  40,  54,  21,  16,  52,  62, 159,
     67, 172, 192,   4, 226,  19, 232, 152,  65, 140, 191, 238,  88, 138,  55,  41,
      2, 163, 102, 184, 168, 223, 227, 123,  78, 218,  12,  47,  61,  22, 253, 215,
     53,  15, 151, 197,  85, 174,  33, 101, 243,  25,  57, 155, 211,  45,  71, 195,
     27,  10, 112,  31, 201, 161,  72, 250,  24, 187, 158,  87, 164, 115,  64, 188,
     97,   8, 150,  60,  98,  96, 236, 246,   9, 167, 114, 183, 237, 110,  38, 230,
    125, 207, 194,  39, 224,  82, 210, 177,  80, 139, 100, 189,  49,  48,   7, 119,
     70, 205,  35, 204, 130, 165,  63,  11, 181, 240,  94,  46,  84,  86, 229, 156,
};
// Looked up with the lowest byte of the state; the entry is added from bit 8 up.
const uint32_t zo_sys_randomtable1[256] = {
     40,   3,  58,  21,  92, 174, 192, 171, 145,  63, 211,  10, 221, 118, 130, 170,
     75, 136, 217,  98, 113, 216,  54,  59, 234,  80, 160,  74, 181, 191,  70, 227,
    172, 201, 236, 185, 111,  91, 247,  25, 169,  24, 198, 137, 245,   5, 253, 168,
     36,  72, 254, 177, 149, 225, 188, 114, 219, 233, 110, 223, 144, 116,  49, 135,
    109, 103,   0,  32, 212, 238, 134, 184, 205,  20,  41,  11, 108,   6,   4, 146,
     89, 178, 244, 190,  82,  68, 182,  62,   9, 242, 129, 147,  76, 104, 229, 162,
    180, 165,   8, 209, 102, 228,  96,  60,  18,  26,  15, 194, 241, 164, 142, 220,
    138, 231, 122, 156,  30,  65, 121,  13, 246, 112, 249, 119, 255, 235, 226,  43,
     53, 175,  95,  88,  35, 154,  99, 155, 193,  69,  34,  38, 127, 240, 117, 237,
     78,   2,   1,  37, 204, 141, 230,  23,  33, 106, 232, 167, 207, 140,  93, 115,
     79,  66,  12,  27, 123, 222, 148,  64, 213,  55,   7,  57, 250, 187, 159,  84,
     85,  14,  67,  56,  52, 107, 186, 251,  46,  90, 199, 200, 179, 133, 252, 157,
    139,  22, 208, 131, 100, 183, 151,  45,  81, 176, 161,  16, 158, 218, 150, 203,
    105,  39, 195, 224,  94,  28,  87,  19,  31, 214, 152,  73,  47, 239,  86,  29,
    125, 173,  17, 248, 206, 101, 163, 210, 153, 143, 189, 124,  61, 120, 132,  48,
    166, 126, 215,  77,  83, 202,  71,  51, 128, 243,  50,  97, 196,  44,  42, 197,
};
// Looked up with the second byte of the state; the entry is added from bit 16 up.
const uint32_t zo_sys_randomtable2[256] = {
    230,   7,  54, 118,   5,  81, 234, 144,  41,  93, 132, 221, 152,   1, 237, 162,
     63, 177, 160,   0, 140, 180, 170,  99, 214, 131, 211, 153, 166,  56, 151, 232,
    158,  19,  83, 142,  38, 174, 116,  86, 133, 169,  91,  47, 251, 182, 191,   2,
     74, 242, 215,  72,  53,  26,  82, 223, 141, 135,  68, 222,  59, 217,  30, 219,
    119, 138, 161, 253, 246,  17, 212, 127, 216,  96, 106,  44, 113,  10,  60, 122,
    109, 238,  92,  37,  36, 229,  45, 104,  23,   6, 233, 208, 123, 204, 252,  48,
    186, 194,   4, 198,  32, 128,  69,  94,  55,  66,  34, 165, 115, 154, 189,  15,
     87,  77, 209, 203, 102,  18,  65,  40, 136, 129, 114, 254, 103,  24, 195, 197,
     67, 183,  88,   9,  16, 117, 173, 210,  52, 190, 207, 231, 239, 184,  46,  14,
    146,  79, 148, 157, 179,  75, 241, 206,  43,  90, 163, 199, 218, 149, 235,  25,
    108, 196, 225, 187, 181, 213,  29,  71,  42, 202,  78, 171,  76, 178,  13, 168,
    124, 245, 155, 188,  21,  95, 156, 164, 125,  11, 110, 147, 137, 150, 107, 236,
    227, 200,  80,  84,  57, 201, 176,  27, 255,  64, 121, 249, 143,  50,  31,  51,
     12,  58, 112, 193,   8, 134, 185, 226,  39, 139,  35,  89,  73,  28,   3, 100,
     33, 240, 244, 250, 120, 175,  49,  70, 167, 159, 130, 101, 248, 126, 247,  22,
    205, 111, 243,  85, 220, 224, 228, 192, 172,  20, 105,  62,  97, 145,  61,  98,
};
// Looked up with the third byte of the state; the entry is added from bit 24 up, and carries past
// bit 31 are lost.
const uint32_t zo_sys_randomtable3[256] = {
    142, 171,  74,  76, 104, 224, 178,  55, 150, 183, 248, 170, 199, 115, 123, 192,
    155,  19, 236, 211, 213, 202,  64, 135,   5,  58, 163,  16,   6,  67,  30,  59,
    158,  17,  43,  66,  79,  33, 215, 126, 100,  96, 159, 120, 245, 218, 216, 156,
     46,  57, 182, 226,  18,  26,  61,  20, 196,  27,  25,  93,  48, 237, 254,  70,
     15,  87, 220,  40,  50, 138, 249,  80,   9, 105, 111,  78, 174, 228,  49,  35,
      2,  71, 187,  56, 233, 253, 149, 152, 164, 160,  39, 205, 161, 191, 165,  34,
    154, 107,  62, 251, 210,  32, 137,  13,  14, 106, 188, 128, 151,  42, 193,  98,
    172,  45, 122,  41,  38, 201,  12,  69, 173,  89, 167,  51, 131,  28,   8,  10,
    238,   3, 153, 124, 168, 184,  90, 207,  36,  54, 212, 148,  75, 116, 181, 132,
     84, 103,  97,  73,  86,  24, 162, 243, 217,  47, 175, 112,   7, 143,  88, 255,
    214,  85,  81, 206, 209, 222, 229,  72,  37, 185,  95,   1, 198, 145, 177, 203,
     53,  31, 147, 176,  44, 225, 246, 146, 180, 200, 157, 179, 190, 117, 242, 221,
    144, 208,   0,  83, 119, 141,  11, 240,  94, 140, 234, 197,  77,  92, 101, 108,
    227, 250,  65,  99, 204, 230, 247, 139,  63, 129, 241,  22, 223,  82,  52, 118,
     60, 133,  68, 127, 169, 102,  91,   4,  29, 195, 235, 109, 252,  23, 136, 130,
    134, 114, 110, 125, 113, 244, 186, 194, 219, 231,  21, 166, 232, 239, 189, 121,
};
// clang-format on

void zo_sys_install()
{
    // The command line may be set before install, so it is kept aside while the record is wiped.
    char commandline[512];
    zo_str_copy(commandline, ptr_tsys->commandline);
    std::memset(ptr_tsys, 0, sizeof(*ptr_tsys));
    zo_str_copy(ptr_tsys->commandline, commandline);
    // Debug mode is on after install; a caller wanting it off must call zo_sys_setdebugmode
    // afterwards.
    ptr_tsys->debugmode = 1;
}

void zo_sys_uninstall() {}

// Points into the record, so a later zo_sys_setcommandline changes the text behind it.
const char *zo_sys_getcommandline()
{
    return ptr_tsys->commandline;
}

// The field holds 511 characters and the terminator.
void zo_sys_setcommandline(const char *text)
{
    zo_str_copy(ptr_tsys->commandline, text);
}

// Swaps bytes from both ends inward: 01 02 03 04 becomes 04 03 02 01, and the middle byte of an
// odd length stays put. The whole length counts as one number, so an array must be converted item
// by item.
void zo_sys_forceinvertdata(void *data, int32_t len)
{
    if (!data || len < 2)
        return;
    uint8_t *p = static_cast<uint8_t *>(data);
    for (int32_t i = 0, j = len - 1; i < j; i++, j--) {
        uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

// Reversing twice restores the data, so the same call serves for reading and for writing.
void zo_sys_invertdata(void *data, int32_t len)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    zo_sys_forceinvertdata(data, len);
#else
    (void)data; // the host already stores numbers little-endian
    (void)len;
#endif
}

// The same seed gives the same sequence; a negative seed is taken by its bit pattern.
void zo_sys_initrandom(int32_t seed)
{
    zo_sys_random = static_cast<uint32_t>(seed);
}

// The draw is also the next state, shared by all callers, so one extra draw anywhere shifts the
// results that follow. From state 0 the first draw is 0x8EE628DD, built from the tables' first
// entries 220 (plus 1), 40, 230 and 142.
static uint32_t sys_steprandom()
{
    zo_sys_random = zo_sys_nextrandom(zo_sys_random);
    return zo_sys_random;
}

// Covers the full 32-bit range, so about half the draws are negative: the first from state 0 is
// -1897518883.
int32_t zo_sys_getrandom()
{
    return static_cast<int32_t>(sys_steprandom());
}

// Both ends are included and may come in either order. For 5 and -2 the ends are swapped and n is
// 8; a masked draw of 0x0EE628DD leaves 5, so the result is 3. Equal ends still use up a draw,
// which matters for replays.
int32_t zo_sys_getsegmentrandom(int32_t a, int32_t b)
{
    if (a > b) {
        int32_t t = a;
        a = b;
        b = t;
    }
    // the span may exceed the int range (up to 2^32), so it is computed in 64 bits
    const int64_t n = static_cast<int64_t>(b) - a + 1;
    const int64_t r = (sys_steprandom() & 0x7FFFFFFFu) % n;
    return static_cast<int32_t>(a + r);
}

// Keeps both forms in step: 16.9 is stored unchanged and as 16.
void zo_sys_forcetimer(float value)
{
    ptr_tsys->fforcetimer = value;
    ptr_tsys->forcetimer = zo_sys_ftoi(value);
}

// Folds one byte into a running value; only the low 8 bits of byte count, so a sign-extended char
// works. From crc 0, byte 1 gives 0x77073096. For the usual CRC-32, the caller starts with
// 0xFFFFFFFF and inverts the end result.
uint32_t zo_sys_getcrc(uint32_t crc, int32_t byte)
{
    return (crc >> 8) ^ zo_sys_crctable[(crc ^ static_cast<uint32_t>(byte)) & 255];
}

// After install the first name is f0.tmp. The counter is shared with zo_sys_getnametmp, so a name
// drawn there next is n1. A null buffer uses up no number, and nothing checks whether such a file
// exists.
void zo_sys_getfiletmp(char *buffer)
{
    if (!buffer)
        return;
    zo_str_copy(buffer, "f");
    zo_str_appenddec(buffer, ptr_tsys->tmpcounter++);
    zo_str_append(buffer, ".tmp");
}

void zo_sys_getnametmp(char *buffer)
{
    if (!buffer)
        return;
    zo_str_copy(buffer, "n");
    zo_str_appenddec(buffer, ptr_tsys->tmpcounter++);
}

// The bit is what zo_sys_islogenabled reads; the engine field gets the same state, so the two must
// change together.
void zo_sys_enablelog()
{
    ptr_tsys->flags |= ZO_SYS_FLAG_LOG;
    zo_sys_setlogfield(1);
}

void zo_sys_disablelog()
{
    ptr_tsys->flags &= ~static_cast<uint32_t>(ZO_SYS_FLAG_LOG);
    zo_sys_setlogfield(0);
}

// Brings the flag's value of 2 down to 1.
int32_t zo_sys_islogenabled()
{
    return (ptr_tsys->flags & ZO_SYS_FLAG_LOG) ? 1 : 0;
}

// Negative zero and a value that is not a number fail the comparison and come back unchanged.
float zo_sys_fabsolute(float value)
{
    return value < 0 ? -value : value;
}

// The subtraction is unsigned because negating the most negative int would overflow. For -5 it is
// 0 - 0xFFFFFFFB, which wraps to 5.
int32_t zo_sys_iabsolute(int32_t value)
{
    // the most negative int has no positive twin and stays as it is
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

int32_t zo_sys_getdebugmode()
{
    return ptr_tsys->debugmode;
}

void zo_sys_setdebugmode(int32_t mode)
{
    ptr_tsys->debugmode = mode;
}

// Replaces the previous registration as a whole; a null callback turns progress reports off. The
// class pointer is stored as given.
void zo_sys_setprogressbar(void *scriptclass, int32_t label, zo_sys_progresscallback callback)
{
    ptr_tsys->progressclass = scriptclass;
    ptr_tsys->progresslabel = label;
    ptr_tsys->progresscallback = callback;
}

// Without a callback the message is dropped, so loaders can report progress without checking
// first.
void zo_sys_launchprogressbar(const char *message)
{
    if (ptr_tsys->progresscallback)
        ptr_tsys->progresscallback(message);
}

// Null arguments become empty text, since %s must not be given null. The line is cut at 511
// characters. For example, "load", "a.bin" and "bad size" print as: load() error: [a.bin] bad
// size.
void zo_sys_loaderror(const char *function, const char *name, const char *what)
{
    char text[512];
    snprintf(text, sizeof text, "%s() error: [%s] %s", function ? function : "", name ? name : "",
             what ? what : "");
    zo_winbox_printconsol(text);
}
