// System services: command line, byte order of the little-endian engine files,
// the table-driven random generator, the CRC-32 step, temporary names, the log
// switch, typed memory access and fixed point for scripts, assertions, progress.
#pragma once

#include <cstdint>

struct zo_tfield;

// Float to int toward zero, saturating at the int range; a value that is not a number
// gives 0.
inline int32_t zo_sys_ftoi(float f)
{
    if (f != f)
        return 0;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Float to unsigned toward zero, saturating: below 0 gives 0, 2^32 or more (or a value
// that is not a number) gives 0xFFFFFFFF.
inline uint32_t zo_sys_ftou(float f)
{
    if (f != f || f >= 4294967296.0f)
        return 0xFFFFFFFFu;
    if (f < 0.0f)
        return 0;
    return static_cast<uint32_t>(f);
}

typedef void (*zo_sys_progresscallback)(const char *message);

// The module's one state record. Fields in their defined order.
struct zo_tsys {
    uint32_t flags;    // bit 1 (value 2): console lines are appended to the log file
    int32_t debugmode; // 0 off; 1 or 2 select the memory manager's checks
    char commandline[512];
    int32_t forcetimer;  // zo_sys_forcetimer's value truncated toward zero; 0: not forced
    float fforcetimer;   // the same value unchanged; 0.0: not forced
    zo_tfield *field;    // the engine option field, or null
    void *progressclass; // script class run by zo_sys_launchprogressbar, or null
    int32_t progresslabel;
    zo_sys_progresscallback progresscallback;
    int32_t tmpcounter; // number of the next temporary name (both operations share it)
};

enum { ZO_SYS_FLAG_LOG = 2 };

// Always points at the module's record (valid before install too).
extern zo_tsys *const ptr_tsys;

// Reflected CRC-32 of polynomial 0x04C11DB7 (entry 1 is 0x77073096).
extern const uint32_t zo_sys_crctable[256];
// Four permutations of 0..255 that drive the random generator.
extern const uint32_t zo_sys_randomtable0[256];
extern const uint32_t zo_sys_randomtable1[256];
extern const uint32_t zo_sys_randomtable2[256];
extern const uint32_t zo_sys_randomtable3[256];
// Random state; 0 at program start, changed only by the generator and its seeding.
extern uint32_t zo_sys_random;

// One step of the random generator from a state: the next state, which is also the draw.
// Callers drawing many values in a row step a local copy and store it back.
inline uint32_t zo_sys_nextrandom(uint32_t s)
{
    return s + zo_sys_randomtable0[s >> 24] + 1 + (zo_sys_randomtable1[s & 255] << 8) +
           (zo_sys_randomtable2[(s >> 8) & 255] << 16) +
           (zo_sys_randomtable3[(s >> 16) & 255] << 24);
}

void zo_sys_install();
void zo_sys_uninstall();

const char *zo_sys_getcommandline();
void zo_sys_setcommandline(const char *text);

// Engine files are little-endian: invertdata converts between that and the
// host's order (nothing on a little-endian host); forceinvertdata always reverses.
void zo_sys_invertdata(void *data, int32_t len);
void zo_sys_forceinvertdata(void *data, int32_t len);

// Little-endian loads and stores at any alignment: the one form every reader and
// writer of a file (engine or standard format) uses.
inline uint32_t zo_sys_getle16(const void *p)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8;
}
inline uint32_t zo_sys_getle32(const void *p)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}
inline void zo_sys_putle16(void *p, uint32_t v)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    b[0] = (uint8_t)v;
    b[1] = (uint8_t)(v >> 8);
}
inline void zo_sys_putle32(void *p, uint32_t v)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    b[0] = (uint8_t)v;
    b[1] = (uint8_t)(v >> 8);
    b[2] = (uint8_t)(v >> 16);
    b[3] = (uint8_t)(v >> 24);
}
// Little-endian value of n bytes (1 to 4), sign-extended when asked.
inline int32_t zo_sys_getle(const void *p, int32_t n, bool issigned)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    uint32_t v = 0;
    for (int32_t i = n - 1; i >= 0; i--)
        v = v << 8 | b[i];
    if (issigned && n < 4 && (v >> (8 * n - 1)) & 1)
        v |= ~0u << (8 * n);
    return (int32_t)v;
}
inline void zo_sys_putle(void *p, int32_t n, uint32_t v)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    for (int32_t i = 0; i < n; i++, v >>= 8)
        b[i] = (uint8_t)v;
}

// Big-endian loads and stores at any alignment, for the few records kept in the
// console's own byte order (the game's profile save).
inline uint32_t zo_sys_getbe32(const void *p)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | (uint32_t)b[3];
}
inline void zo_sys_putbe32(void *p, uint32_t v)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    b[0] = (uint8_t)(v >> 24);
    b[1] = (uint8_t)(v >> 16);
    b[2] = (uint8_t)(v >> 8);
    b[3] = (uint8_t)v;
}

// The one refusal message of a loader of outside data, printed on the console as
// "function() error: [name] what".
void zo_sys_loaderror(const char *function, const char *name, const char *what);

void zo_sys_initrandom(int32_t seed);
int32_t zo_sys_getrandom();
int32_t zo_sys_getsegmentrandom(int32_t a, int32_t b);

void zo_sys_forcetimer(float value);

// One CRC-32 step: no initial and no final inversion.
uint32_t zo_sys_getcrc(uint32_t crc, int32_t byte);

void zo_sys_getfiletmp(char *buffer);
void zo_sys_getnametmp(char *buffer);

void zo_sys_enablelog();
void zo_sys_disablelog();
int32_t zo_sys_islogenabled();

// Typed memory access at base + offset (bytes, unscaled, any alignment).
// Reads through a null base answer 0; writes through it do nothing. The 64-bit
// kinds move one 32-bit word; float64 is read as a double and answered as float.
int32_t zo_sys_getint8(const void *base, int32_t offset);
void zo_sys_setint8(void *base, int32_t offset, int32_t value);
int32_t zo_sys_getuint8(const void *base, int32_t offset);
int32_t zo_sys_getint16(const void *base, int32_t offset);
void zo_sys_setint16(void *base, int32_t offset, int32_t value);
int32_t zo_sys_getuint16(const void *base, int32_t offset);
int32_t zo_sys_getint32(const void *base, int32_t offset);
void zo_sys_setint32(void *base, int32_t offset, int32_t value);
uint32_t zo_sys_getuint32(const void *base, int32_t offset);
int32_t zo_sys_getint64(const void *base, int32_t offset);
void zo_sys_setint64(void *base, int32_t offset, int32_t value);
uint32_t zo_sys_getuint64(const void *base, int32_t offset);
float zo_sys_getfloat32(const void *base, int32_t offset);
void zo_sys_setfloat32(void *base, int32_t offset, float value);
float zo_sys_getfloat64(const void *base, int32_t offset);
void zo_sys_setfloat64(void *base, int32_t offset, float value);
int32_t zo_sys_getint(const void *base, int32_t offset);
void zo_sys_setint(void *base, int32_t offset, int32_t value);
float zo_sys_getfloat(const void *base, int32_t offset);
void zo_sys_setfloat(void *base, int32_t offset, float value);
int32_t zo_sys_getlong(const void *base, int32_t offset);
void zo_sys_setlong(void *base, int32_t offset, int32_t value);
// A pointer-wide slot in memory.
void *zo_sys_getvoid(const void *base, int32_t offset);
void zo_sys_setvoid(void *base, int32_t offset, void *value);
void *zo_sys_getaddress(void *base, int32_t offset);

float zo_sys_fabsolute(float value);
int32_t zo_sys_iabsolute(int32_t value);

// 16-bit fixed point: 10 fraction bits (1024 = 1.0); results normalised to the
// low 16 bits, sign-extended from the 32-bit intermediate's sign.
int32_t zo_sys_fixed16tofixed32(int32_t v);
int32_t zo_sys_fixed32tofixed16(int32_t v);
int32_t zo_sys_floattofixed16(float f);
float zo_sys_fixed16tofloat(int32_t v);
int32_t zo_sys_inttofixed16(int32_t i);
int32_t zo_sys_fixed16toint(int32_t v);
int32_t zo_sys_fixed16add(int32_t a, int32_t b);
int32_t zo_sys_fixed16sub(int32_t a, int32_t b);
int32_t zo_sys_fixed16mul(int32_t a, int32_t b);
int32_t zo_sys_fixed16div(int32_t a, int32_t b); // 0 for a zero divisor
// 32-bit fixed point: 12 fraction bits (4096 = 1.0), no normalisation.
int32_t zo_sys_floattofixed32(float f);
float zo_sys_fixed32tofloat(int32_t v);
int32_t zo_sys_inttofixed32(int32_t i);
int32_t zo_sys_fixed32toint(int32_t v);
int32_t zo_sys_fixed32add(int32_t a, int32_t b);
int32_t zo_sys_fixed32sub(int32_t a, int32_t b);
int32_t zo_sys_fixed32mul(int32_t a, int32_t b);
int32_t zo_sys_fixed32div(int32_t a, int32_t b); // 0 for a zero divisor

int32_t zo_sys_getdebugmode();
void zo_sys_setdebugmode(int32_t mode);

// Prints the report on the console; in debug mode also shows it in a message
// box and, outside console mode, stops the program.
void zo_sys_assert(const char *message, const char *file, int32_t line);

void zo_sys_setprogressbar(void *scriptclass, int32_t label, zo_sys_progresscallback callback);
void zo_sys_launchprogressbar(const char *message);

void zo_sys_ginstall(struct zo_tvub *script); // script registration

// The engine option field and its packing level (key orvandel_pack).
zo_tfield *zo_sys_getfield();
void zo_sys_setfield(zo_tfield *field);
int32_t zo_sys_getpack(); // 0 when the engine field has no orvandel_pack key
void zo_sys_setpack(int32_t level);
// The log switch's mark in the engine field: orvandel_logfile set to "1" or "0".
void zo_sys_setlogfield(int32_t enabled);
// Script functions of the engine field: zo_sys_getfield, zo_sys_setfield,
// zo_sys_getpack and zo_sys_setpack.
void zo_sys_fieldginstall(struct zo_tvub *script);
