// Settings of the stand-in: program overrides over environment variables over
// defaults, the option parser, and the reset of the whole stand-in.
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

// The settings a program may set: each is a field of sdk_tsettings, and a value the
// program set wins over the environment until the reset.
// clang-format off
#define SDK_SETTING_LIST(X) \
    X(discroot)             \
    X(userroot)             \
    X(nandroot)             \
    X(frameoutput)          \
    X(inputscript)          \
    X(audiooutput)          \
    X(language)             \
    X(soundmode)            \
    X(tvformat)             \
    X(scanmode)             \
    X(virtualclock)         \
    X(framelimit)           \
    X(window)               \
    X(scale)                \
    X(fullscreen)           \
    X(seed)                 \
    X(framestep)
// clang-format on

enum {
// Numbers the fields in list order, discroot 0, userroot 1 and so on. They serve as bit positions
// in a uint32_t, so the list can hold at most 32 fields.
#define SDK_SETTING_BIT(field) SET_##field,
    SDK_SETTING_LIST(SDK_SETTING_BIT)
#undef SDK_SETTING_BIT
};

// Layers of the settings: `current` is what readers get, while `program` and `set` let load() put
// the program's values back on top of a fresh read of the environment.
struct settings_t {
    sdk_tsettings current;
    sdk_tsettings program; // what the program set, for the fields marked in `set`
    uint32_t set;          // bit SET_<field>: the program set that field
    bool loaded;
    std::string nandroot; // the flash folder in use, as sdk_getnandroot answers it
};

settings_t g_settings;

struct name_t {
    const char *name;
    int32_t value;
};

// Option and environment values share these tables. A number in the caller's range is accepted
// even when no name stands for it, such as 3 for the TV format or 200 for the language.
const name_t k_languages[] = {{"japanese", 0}, {"english", 1}, {"german", 2}, {"french", 3},
                              {"spanish", 4},  {"italian", 5}, {"dutch", 6}};
const name_t k_soundmodes[] = {{"mono", 0}, {"stereo", 1}, {"surround", 2}};
const name_t k_tvformats[] = {{"ntsc", 0}, {"pal", 1}, {"mpal", 2}, {"eurgb60", 5}};
const name_t k_scanmodes[] = {{"interlace", 0}, {"progressive", 2}};

// A decimal number in [lo, hi], or one of the names; false when neither.
template <size_t N>
bool parsechoice(const char *text, const name_t (&names)[N], int32_t lo, int32_t hi, int32_t *out)
{
    for (const name_t &n : names) {
        if (strcasecmp(text, n.name) == 0) {
            *out = n.value;
            return true;
        }
    }
    // The whole text must be the number: "2x" stops at 'x' and is refused, and so is empty text,
    // for which strtol would give 0. *out is written only on success.
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < lo || v > hi)
        return false;
    *out = int32_t(v);
    return true;
}

// Takes just these spellings, so "true" or "2" is refused and *out keeps its value.
bool parseflag(const char *text, int32_t *out)
{
    if (!strcmp(text, "1") || !strcasecmp(text, "on") || !strcasecmp(text, "yes")) {
        *out = 1;
        return true;
    }
    if (!strcmp(text, "0") || !strcasecmp(text, "off") || !strcasecmp(text, "no")) {
        *out = 0;
        return true;
    }
    return false;
}

bool parsecount(const char *text, int32_t *out)
{
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < 0 || v > 0x7FFFFFFF)
        return false;
    *out = int32_t(v);
    return true;
}

// A seed fills all 32 unsigned bits, so it travels as int64_t and leaves -1 free to mean that no
// seed is set. The '-' test also turns down "-0", which the range test would let through.
bool parseseed(const char *text, int64_t *out)
{
    char *end = nullptr;
    long long v = strtoll(text, &end, 10);
    if (*text == '\0' || *text == '-' || *end != '\0' || v < 0 || v > 0xFFFFFFFFll)
        return false;
    *out = int64_t(v);
    return true;
}

// A frame step in ms: at most ten seconds, far above any frame.
bool parsestep(const char *text, int32_t *out)
{
    int32_t v = 0;
    if (!parsecount(text, &v) || v > 10000)
        return false;
    *out = v;
    return true;
}

// Refuses 0, although 0 is the default in load() and what sdk_setwindowscale stores for values
// below 1; text can only ask for a real scale.
bool parsescale(const char *text, int32_t *out)
{
    int32_t v = 0;
    if (!parsecount(text, &v) || v < 1 || v > SDK_WINDOW_MAXSCALE)
        return false;
    *out = v;
    return true;
}

// One environment variable: kept when it parses, reported and ignored when not.
template <typename F> void fromenv(const char *variable, F parse)
{
    const char *text = getenv(variable);
    // An empty variable counts as unset and gives no message. The parsers write their target only
    // on success, so a refused value leaves the default in place.
    if (text && *text && !parse(text))
        fprintf(stderr, "sdk: ignoring %s=\"%s\" (not a valid value)\n", variable, text);
}

// Builds the settings in a local copy from the weakest source to the strongest: defaults,
// environment, then the program's own values. Each step overwrites the one before, so their order
// is the order of precedence.
void load()
{
    sdk_tsettings s;
    s.language = 1;
    s.soundmode = 1;
    s.tvformat = 1;
    s.scanmode = 0;
    s.virtualclock = 0;
    s.framelimit = 0;
    s.window = 0;
    s.scale = 0;
    s.fullscreen = 0;
    s.seed = -1;
    s.framestep = 0;
    fromenv("ZO_DISC", [&](const char *t) {
        s.discroot = t;
        return true;
    });
    fromenv("ZO_USER", [&](const char *t) {
        s.userroot = t;
        return true;
    });
    fromenv("ZO_NAND", [&](const char *t) {
        s.nandroot = t;
        return true;
    });
    fromenv("ZO_FRAME_OUTPUT", [&](const char *t) {
        s.frameoutput = t;
        return true;
    });
    fromenv("ZO_INPUT", [&](const char *t) {
        s.inputscript = t;
        return true;
    });
    fromenv("ZO_AUDIO", [&](const char *t) {
        s.audiooutput = t;
        return true;
    });
    fromenv("ZO_LANGUAGE",
            [&](const char *t) { return parsechoice(t, k_languages, 0, 255, &s.language); });
    fromenv("ZO_SOUND_MODE",
            [&](const char *t) { return parsechoice(t, k_soundmodes, 0, 2, &s.soundmode); });
    fromenv("ZO_TV_FORMAT",
            [&](const char *t) { return parsechoice(t, k_tvformats, 0, 5, &s.tvformat); });
    fromenv("ZO_SCAN_MODE",
            [&](const char *t) { return parsechoice(t, k_scanmodes, 0, 2, &s.scanmode); });
    fromenv("ZO_VIRTUAL_CLOCK", [&](const char *t) { return parseflag(t, &s.virtualclock); });
    fromenv("ZO_FRAME_LIMIT", [&](const char *t) { return parsecount(t, &s.framelimit); });
    fromenv("ZO_WINDOW", [&](const char *t) { return parseflag(t, &s.window); });
    fromenv("ZO_SCALE", [&](const char *t) { return parsescale(t, &s.scale); });
    fromenv("ZO_FULLSCREEN", [&](const char *t) { return parseflag(t, &s.fullscreen); });
    fromenv("ZO_SEED", [&](const char *t) { return parseseed(t, &s.seed); });
    fromenv("ZO_FRAME_STEP", [&](const char *t) { return parsestep(t, &s.framestep); });

    // what the program set survives a reload, until sdk_reset() clears it
#define SDK_SETTING_KEEP(field)                                                                    \
    if (g_settings.set & (1u << SET_##field))                                                      \
        s.field = g_settings.program.field;
    // Expands to one test per listed field. After sdk_setlanguage(3), for example, the language
    // bit is set and 3 replaces whatever ZO_LANGUAGE gave.
    SDK_SETTING_LIST(SDK_SETTING_KEEP)
#undef SDK_SETTING_KEEP
    g_settings.current = s;
    g_settings.loaded = true;
}

// Every getter and setter comes through here, so the environment is read at the first use. Later
// changes to the environment are not seen until sdk_reset() loads again.
sdk_tsettings &writable()
{
    if (!g_settings.loaded)
        load();
    return g_settings.current;
}

// The one body of every setter: the value in use now, and kept over reloads.
template <typename T> void set(T sdk_tsettings::*field, int32_t bit, const T &value)
{
    // Going through writable() loads first if needed, so the other fields already hold their
    // environment values when this one is replaced.
    writable().*field = value;
    g_settings.program.*field = value;
    g_settings.set |= 1u << bit;
}

// Null becomes an empty string, and set() still marks the field. A program that passes null thus
// overrides the environment variable with "nothing" instead of falling back to it.
std::string text(const char *value)
{
    return value ? value : "";
}

} // namespace

// The reference is to the live settings, so a caller that keeps it sees later setter calls and
// resets.
const sdk_tsettings &sdk_settings()
{
    return writable();
}

void sdk_setdiscroot(const char *path)
{
    set(&sdk_tsettings::discroot, SET_discroot, text(path));
}
void sdk_setuserroot(const char *path)
{
    set(&sdk_tsettings::userroot, SET_userroot, text(path));
}
void sdk_setnandroot(const char *path)
{
    set(&sdk_tsettings::nandroot, SET_nandroot, text(path));
}
void sdk_setframeoutput(const char *folder)
{
    set(&sdk_tsettings::frameoutput, SET_frameoutput, text(folder));
}
void sdk_setinputscript(const char *path)
{
    set(&sdk_tsettings::inputscript, SET_inputscript, text(path));
}
void sdk_setaudiooutput(const char *path)
{
    set(&sdk_tsettings::audiooutput, SET_audiooutput, text(path));
}
// Keeps the low eight bits, so the value stays in the 0..255 that the parsers accept: 257 is
// stored as 1.
void sdk_setlanguage(int32_t language)
{
    set(&sdk_tsettings::language, SET_language, language & 0xFF);
}
void sdk_setsoundmode(int32_t mode)
{
    set(&sdk_tsettings::soundmode, SET_soundmode, mode);
}
void sdk_settvformat(int32_t format)
{
    set(&sdk_tsettings::tvformat, SET_tvformat, format);
}
void sdk_setscanmode(int32_t mode)
{
    set(&sdk_tsettings::scanmode, SET_scanmode, mode);
}
void sdk_setvirtualclock(int32_t on)
{
    set(&sdk_tsettings::virtualclock, SET_virtualclock, on ? 1 : 0);
}
void sdk_setframelimit(int32_t frames)
{
    set(&sdk_tsettings::framelimit, SET_framelimit, frames < 0 ? 0 : frames);
}
void sdk_setwindow(int32_t on)
{
    set(&sdk_tsettings::window, SET_window, on ? 1 : 0);
}
// Clamps where parsescale refuses: a scale above the maximum becomes the maximum, and anything
// below 1 becomes 0, the default.
void sdk_setwindowscale(int32_t scale)
{
    set(&sdk_tsettings::scale, SET_scale,
        scale < 1                     ? 0
        : scale > SDK_WINDOW_MAXSCALE ? int32_t(SDK_WINDOW_MAXSCALE)
                                      : scale);
}
void sdk_setfullscreen(int32_t on)
{
    set(&sdk_tsettings::fullscreen, SET_fullscreen, on ? 1 : 0);
}
// The cast makes the value's type match the int64_t field, as the template needs, and keeps seeds
// from 0x80000000 up positive; a negative one would read as unset.
void sdk_setseed(uint32_t seed)
{
    set(&sdk_tsettings::seed, SET_seed, int64_t(seed));
}
// Limits to the same 0..10000 that parsestep allows, but by clamping: -5 gives 0 and 20000 gives
// 10000.
void sdk_setframestep(int32_t ms)
{
    set(&sdk_tsettings::framestep, SET_framestep, ms < 0 ? 0 : ms > 10000 ? 10000 : ms);
}

// The pointer leads into the stored string, so it holds only until that setting is changed or the
// settings are reset; copy it to keep it longer. The same goes for the other getters that return
// text.
const char *sdk_getdiscroot()
{
    return writable().discroot.c_str();
}
const char *sdk_getuserroot()
{
    return writable().userroot.c_str();
}
const char *sdk_getinputscript()
{
    return writable().inputscript.c_str();
}
const char *sdk_getnandroot()
{
    const sdk_tsettings &s = writable();
    // The flash folder's own setting wins, then a "nand" folder below the user folder: with user
    // root "/tmp/u" the answer is "/tmp/u/nand". The joined string needs a home that outlives the
    // call, so it is kept in g_settings and rewritten by each call.
    g_settings.nandroot = !s.nandroot.empty()   ? s.nandroot
                          : !s.userroot.empty() ? s.userroot + "/nand"
                                                : std::string();
    return g_settings.nandroot.c_str();
}
int32_t sdk_getvirtualclock()
{
    return writable().virtualclock;
}

// Answers 0 and leaves *seed alone when none is set. A null pointer is allowed for a caller that
// only asks whether there is one.
int32_t sdk_getseed(uint32_t *seed)
{
    const sdk_tsettings &s = writable();
    if (s.seed < 0)
        return 0;
    if (seed)
        *seed = uint32_t(s.seed);
    return 1;
}
int32_t sdk_getframestep()
{
    return writable().framestep;
}

// Applies the options it knows through the setters, so they win over the environment, and closes
// the gaps they leave in argv. {"prog", "--seed=7", "level1"} becomes {"prog", "level1"} with
// *argc 2; argv[0] is never examined.
int32_t sdk_parseoptions(int *argc, char **argv)
{
    int32_t result = 0;
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        const char *arg = argv[i];
        // Splits at the first '=', so a value may itself contain one: "--disc=/a=b" gives the path
        // "/a=b".
        const char *eq = strchr(arg, '=');
        std::string key = eq ? std::string(arg, size_t(eq - arg)) : std::string(arg);
        const char *value = eq ? eq + 1 : nullptr;
        int32_t v = 0;
        bool known = true, ok = true;
        // The form counts as well as the key: "--disc" without a value or "--window=1" matches no
        // branch, ends as unknown and stays in argv for the program. Where a value is parsed, its
        // setter runs only if that succeeds.
        if (key == "--disc" && value)
            sdk_setdiscroot(value);
        else if (key == "--user" && value)
            sdk_setuserroot(value);
        else if (key == "--nand" && value)
            sdk_setnandroot(value);
        else if (key == "--frames" && value)
            sdk_setframeoutput(value);
        else if (key == "--input" && value)
            sdk_setinputscript(value);
        else if (key == "--audio" && value)
            sdk_setaudiooutput(value);
        else if (key == "--virtual-clock" && !value)
            sdk_setvirtualclock(1);
        else if (key == "--language" && value)
            (ok = parsechoice(value, k_languages, 0, 255, &v)) ? sdk_setlanguage(v) : void();
        else if (key == "--sound" && value)
            (ok = parsechoice(value, k_soundmodes, 0, 2, &v)) ? sdk_setsoundmode(v) : void();
        else if (key == "--tv" && value)
            (ok = parsechoice(value, k_tvformats, 0, 5, &v)) ? sdk_settvformat(v) : void();
        else if (key == "--scan" && value)
            (ok = parsechoice(value, k_scanmodes, 0, 2, &v)) ? sdk_setscanmode(v) : void();
        else if (key == "--frame-limit" && value)
            (ok = parsecount(value, &v)) ? sdk_setframelimit(v) : void();
        else if (key == "--seed" && value) {
            int64_t seed = 0;
            (ok = parseseed(value, &seed)) ? sdk_setseed(uint32_t(seed)) : void();
        } else if (key == "--frame-step" && value)
            (ok = parsestep(value, &v)) ? sdk_setframestep(v) : void();
        else if (key == "--window" && !value)
            sdk_setwindow(1);
        else if (key == "--headless" && !value)
            sdk_setwindow(0);
        else if (key == "--fullscreen" && !value)
            sdk_setfullscreen(1);
        else if (key == "--scale" && value)
            (ok = parsescale(value, &v)) ? sdk_setwindowscale(v) : void();
        else
            known = false;
        if (!known) {
            argv[kept++] = argv[i];
            continue;
        }
        // A bad value does not stop the loop, so later options still apply and each bad one gets
        // its message. The bad option is removed from argv as well.
        if (!ok) {
            fprintf(stderr, "sdk_parseoptions: bad value in option %s\n", arg);
            result = -1;
        }
    }
    // Moves the closing null down to the new end. When nothing was removed, the array keeps the
    // end it had.
    if (kept < *argc)
        argv[kept] = nullptr;
    *argc = kept;
    return result;
}

void sdk_reset()
{
    // first: the window's audio takes the mix that the voices' stop still makes
    sdk_window_close();
    sdk_window_setdisplaysize(0, 0);
    // Clears the program's values and their bits before load(), which would otherwise restore
    // them. The settings then hold just environment over defaults, and the resets below already
    // see those.
    g_settings = settings_t();
    load();
    sdk_os_reset();
    sdk_mem_reset();
    sdk_dvd_reset();
    sdk_video_reset();
    sdk_gx_reset();
    sdk_devices_reset();
    sdk_userfiles_reset();
    sdk_nand_reset();
    sdk_input_reset();
    sdk_hbm_reset();
}

void sdk_poll()
{
    sdk_os_deliverrequests();
    sdk_dvd_poll();
}
