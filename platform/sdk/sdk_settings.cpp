// Settings of the stand-in: program overrides over environment variables over
// defaults, the option parser, and the reset of the whole stand-in.
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

struct override_t {
    bool discroot, userroot, nandroot, frameoutput, language, soundmode, tvformat, scanmode,
        virtualclock, framelimit, inputscript;
};

sdk_tsettings g_settings;
override_t g_set;
bool g_loaded;

struct name_t {
    const char *name;
    int32_t value;
};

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
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < lo || v > hi)
        return false;
    *out = int32_t(v);
    return true;
}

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

// One environment variable: kept when it parses, reported and ignored when not.
template <typename F> void fromenv(const char *variable, F parse)
{
    const char *text = getenv(variable);
    if (text && *text && !parse(text))
        fprintf(stderr, "sdk: ignoring %s=\"%s\" (not a valid value)\n", variable, text);
}

void load()
{
    sdk_tsettings s;
    s.language = 1;
    s.soundmode = 1;
    s.tvformat = 1;
    s.scanmode = 0;
    s.virtualclock = 0;
    s.framelimit = 0;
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

    // overrides survive a reload only until sdk_reset() clears them
    if (g_set.discroot)
        s.discroot = g_settings.discroot;
    if (g_set.userroot)
        s.userroot = g_settings.userroot;
    if (g_set.nandroot)
        s.nandroot = g_settings.nandroot;
    if (g_set.frameoutput)
        s.frameoutput = g_settings.frameoutput;
    if (g_set.inputscript)
        s.inputscript = g_settings.inputscript;
    if (g_set.language)
        s.language = g_settings.language;
    if (g_set.soundmode)
        s.soundmode = g_settings.soundmode;
    if (g_set.tvformat)
        s.tvformat = g_settings.tvformat;
    if (g_set.scanmode)
        s.scanmode = g_settings.scanmode;
    if (g_set.virtualclock)
        s.virtualclock = g_settings.virtualclock;
    if (g_set.framelimit)
        s.framelimit = g_settings.framelimit;
    g_settings = s;
    g_loaded = true;
}

sdk_tsettings &writable()
{
    if (!g_loaded)
        load();
    return g_settings;
}

} // namespace

const sdk_tsettings &sdk_settings()
{
    return writable();
}

void sdk_setdiscroot(const char *path)
{
    writable().discroot = path ? path : "";
    g_set.discroot = true;
}

void sdk_setuserroot(const char *path)
{
    writable().userroot = path ? path : "";
    g_set.userroot = true;
}

void sdk_setnandroot(const char *path)
{
    writable().nandroot = path ? path : "";
    g_set.nandroot = true;
}

void sdk_setframeoutput(const char *folder)
{
    writable().frameoutput = folder ? folder : "";
    g_set.frameoutput = true;
}

void sdk_setinputscript(const char *path)
{
    writable().inputscript = path ? path : "";
    g_set.inputscript = true;
}

void sdk_setlanguage(int32_t language)
{
    writable().language = language & 0xFF;
    g_set.language = true;
}

void sdk_setsoundmode(int32_t mode)
{
    writable().soundmode = mode;
    g_set.soundmode = true;
}

void sdk_settvformat(int32_t format)
{
    writable().tvformat = format;
    g_set.tvformat = true;
}

void sdk_setscanmode(int32_t mode)
{
    writable().scanmode = mode;
    g_set.scanmode = true;
}

void sdk_setvirtualclock(int32_t on)
{
    writable().virtualclock = on ? 1 : 0;
    g_set.virtualclock = true;
}

void sdk_setframelimit(int32_t frames)
{
    writable().framelimit = frames < 0 ? 0 : frames;
    g_set.framelimit = true;
}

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
    static std::string effective;
    const sdk_tsettings &s = writable();
    effective = !s.nandroot.empty()   ? s.nandroot
                : !s.userroot.empty() ? s.userroot + "/nand"
                                      : std::string();
    return effective.c_str();
}
int32_t sdk_getvirtualclock()
{
    return writable().virtualclock;
}

int32_t sdk_parseoptions(int *argc, char **argv)
{
    int32_t result = 0;
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        const char *arg = argv[i];
        const char *eq = strchr(arg, '=');
        std::string key = eq ? std::string(arg, size_t(eq - arg)) : std::string(arg);
        const char *value = eq ? eq + 1 : nullptr;
        int32_t v = 0;
        bool known = true, ok = true;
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
        else
            known = false;
        if (!known) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!ok) {
            fprintf(stderr, "sdk_parseoptions: bad value in option %s\n", arg);
            result = -1;
        }
    }
    if (kept < *argc)
        argv[kept] = nullptr;
    *argc = kept;
    return result;
}

void sdk_reset()
{
    g_set = override_t();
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
}

void sdk_poll()
{
    sdk_os_deliverrequests();
    sdk_dvd_poll();
}
