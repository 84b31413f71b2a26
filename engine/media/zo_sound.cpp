// Sound records and their files: the SOUN chunk of .snd files (with the layouts of
// older versions), RIFF WAV, and loading and saving by extension with plug-ins.
#include "engine/media/zo_sound.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmapfile.h"

static const char SOUND_LOADHOOK[] = "zo_sound_extensionload";
static const char SOUND_SAVEHOOK[] = "zo_sound_extensionsave";

// Versions of the SOUN layout.
enum {
    SOUN_PACKEDNAME = 6227, // NAME as a packed string from here on
    SOUN_LENGTHNAME = 6225, // NAME as int32 length and bytes from here (to 6226)
    SOUN_METHOD5 = 5201,    // levels 1..3 packed with method 5 from here (method 2 before)
    SOUN_PACKEDSAMP = 4436, // levels 1..2 packed at all from here (bare codec before)
};

// ---------------------------------------------------------------------------
// Records

zo_tsound *zo_sound_create(const char *name, int32_t freq, int32_t stereo, int32_t frames)
{
    zo_tsound *s = (zo_tsound *)zo_mem_clearallocdebug(sizeof(zo_tsound), __FILE__, __LINE__);
    if (name)
        zo_str_copy(s->name, name);
    s->freq = freq > 0 ? freq : 1;
    s->stereo = stereo < 0 ? 0 : stereo > 1 ? 1 : stereo;
    if (frames < 0)
        frames = 0;
    int64_t size = (int64_t)frames * 2 * (s->stereo + 1);
    if (size > 0x7FFFFFFF)
        size = 0;
    s->size = (int32_t)size;
    s->crunchsize = s->size;
    if (s->size > 0)
        s->data = (uint8_t *)zo_mem_clearallocdebug(s->size, __FILE__, __LINE__);
    return s;
}

zo_tsound *zo_sound_copy(zo_tsound *sound)
{
    if (!sound)
        return nullptr;
    zo_tsound *s = (zo_tsound *)zo_mem_copyallocdebug(sound, sizeof(zo_tsound), __FILE__, __LINE__);
    s->owner = nullptr;
    s->release = nullptr;
    int32_t bytes = sound->crunch ? sound->crunchsize : sound->size;
    s->data = (sound->data && bytes > 0)
                  ? (uint8_t *)zo_mem_copyallocdebug(sound->data, bytes, __FILE__, __LINE__)
                  : nullptr;
    return s;
}

void zo_sound_free(zo_tsound *sound)
{
    if (!sound)
        return;
    zo_mem_deallocdebug(sound->data, __FILE__, __LINE__);
    if (sound->owner && sound->release)
        sound->release(sound->owner);
    zo_mem_deallocdebug(sound, __FILE__, __LINE__);
}

void *zo_sound_getparentclass(zo_tsound *sound)
{
    return sound ? sound->owner : nullptr;
}

void zo_sound_setparentclass(zo_tsound *sound, void *owner, zo_tsoundcallback release)
{
    if (!sound)
        return;
    sound->owner = owner;
    sound->release = release;
}

int32_t zo_sound_getsize(zo_tsound *sound)
{
    return sound ? sound->size : 0;
}
void *zo_sound_getbuffer(zo_tsound *sound)
{
    return sound ? sound->data : nullptr;
}
int32_t zo_sound_getfreq(zo_tsound *sound)
{
    return sound ? sound->freq : 0;
}
void zo_sound_setfreq(zo_tsound *sound, int32_t freq)
{
    if (sound)
        sound->freq = freq > 0 ? freq : 1;
}
int32_t zo_sound_getstereo(zo_tsound *sound)
{
    return sound ? sound->stereo : 0;
}
int32_t zo_sound_getnbsample(zo_tsound *sound)
{
    return sound ? sound->size >> (sound->stereo + 1) : 0;
}
const char *zo_sound_getname(zo_tsound *sound)
{
    return sound ? sound->name : nullptr;
}
void zo_sound_setname(zo_tsound *sound, const char *name)
{
    if (sound)
        zo_str_copy(sound->name, name ? name : "");
}
int32_t zo_sound_getcrunch(zo_tsound *sound)
{
    return sound ? sound->crunch : 0;
}
int32_t zo_sound_getcrunchsize(zo_tsound *sound)
{
    return sound ? sound->crunchsize : 0;
}

// ---------------------------------------------------------------------------
// The SOUN chunk

// Little-endian sample bytes to native values, in place (nothing to do on a
// little-endian host).
static void samples_fromle(uint8_t *data, int32_t size)
{
    const uint16_t probe = 1;
    if (*(const uint8_t *)&probe == 1)
        return;
    int16_t *s = (int16_t *)data;
    for (int32_t i = 0; i < size / 2; i++)
        s[i] = (int16_t)zo_sys_getle16(data + 2 * i);
}

// Opens a sub-chunk of the open SOUN chunk and reads up to bytes of its payload into a
// zero-filled buffer of that many bytes; null when the chunk is missing.
static uint8_t *soun_readsub(int32_t file, int32_t limit, const char *tag, int32_t bytes,
                             int32_t *payload)
{
    if (zo_filechunck_openread(file, limit, tag, 0) < 0)
        return nullptr;
    int32_t n = zo_filechunck_getcurrentpayload(file);
    if (payload)
        *payload = n;
    if (bytes <= 0) {
        zo_filechunck_close(file);
        return nullptr;
    }
    uint8_t *buffer = (uint8_t *)zo_mem_clearallocdebug(bytes, __FILE__, __LINE__);
    zo_filechunck_read(file, buffer, n < bytes ? n : bytes);
    zo_filechunck_close(file);
    return buffer;
}

static void soun_readname(int32_t file, int32_t limit, int32_t version, char *name)
{
    if (zo_filechunck_openread(file, limit, "NAME", 0) < 0)
        return;
    int32_t n = zo_filechunck_getcurrentpayload(file);
    char buffer[ZO_STR_SIZE] = {0};
    if (version >= SOUN_PACKEDNAME) {
        zo_filechunck_readpackedstring(file, buffer);
    } else if (version >= SOUN_LENGTHNAME) {
        int32_t length = 0;
        zo_filechunck_readint(file, &length);
        if (length > n - 4)
            length = n - 4;
        if (length > ZO_STR_SIZE - 1)
            length = ZO_STR_SIZE - 1;
        if (length > 0)
            zo_filechunck_read(file, buffer, length);
    } else {
        zo_filechunck_read(file, buffer, n < ZO_STR_SIZE ? n : ZO_STR_SIZE);
    }
    buffer[ZO_STR_SIZE - 1] = 0;
    zo_str_copy(name, buffer);
    zo_filechunck_close(file);
}

// Decodes a bare codec stream of the level into a new plain buffer of the sound's size.
static void soun_decodeold(zo_tsound *s, const uint8_t *stream)
{
    uint8_t *plain = (uint8_t *)zo_mem_clearallocdebug(s->size, __FILE__, __LINE__);
    const uint8_t *in = stream;
    int16_t *out = (int16_t *)plain;
    switch (s->crunch) {
    case 1:
        zo_sound_decrunch1(&in, &out, s->stereo, s->size);
        break;
    case 2:
        zo_sound_decrunch2(&in, &out, s->stereo, s->size);
        break;
    default:
        zo_sound_decrunch3(&in, &out, s->stereo, s->size);
        break;
    }
    zo_mem_deallocdebug(s->data, __FILE__, __LINE__);
    s->data = plain;
    s->crunch = 0;
    s->crunchsize = s->size;
}

// Who reads the chunk, for the refusal: the file loader names the file, the chunk
// loader the sound's own name.
struct sounreader {
    const char *function;
    const char *file; // null inside a caller's file
};

static zo_tsound *soun_refuse(const sounreader &reader, zo_tsound *s, const char *what)
{
    zo_sys_loaderror(reader.function, reader.file ? reader.file : s->name, what);
    zo_sound_free(s);
    return nullptr;
}

// The body of the open SOUN chunk.
static zo_tsound *soun_read(int32_t file, int32_t limit, const sounreader &reader)
{
    zo_tsound *s = (zo_tsound *)zo_mem_clearallocdebug(sizeof(zo_tsound), __FILE__, __LINE__);
    int32_t version = 0, csze = -1;
    zo_filechunck_readvalue(file, limit, "VERS", &version);
    zo_filechunck_readvalue(file, limit, "PACK", &s->crunch);
    zo_filechunck_readvalue(file, limit, "FREQ", &s->freq);
    zo_filechunck_readvalue(file, limit, "STER", &s->stereo);
    zo_filechunck_readvalue(file, limit, "SIZE", &s->size);
    zo_filechunck_readvalue(file, limit, "CSZE", &csze);
    s->crunchsize = csze < 0 ? s->size : csze;
    soun_readname(file, limit, version, s->name);

    if (s->crunch < 0 || s->crunch > 5 || s->size < 0 || s->crunchsize < 0)
        return soun_refuse(reader, s, "bad header!");
    s->stereo = s->stereo ? 1 : 0;
    if (s->freq < 1)
        s->freq = 1;
    // an old chunk above level 2 has no defined payload
    if (version < SOUN_PACKEDSAMP && s->crunch > 2)
        return soun_refuse(reader, s, "bad header!");
    if (s->crunch == 0)
        s->crunchsize = s->size;
    int32_t want = s->crunch == 0 ? s->size : s->crunchsize;
    if (version < SOUN_PACKEDSAMP && s->crunch > 0)
        want = zo_sound_getcrunchlength(s->crunch, s->stereo, s->size);
    // Every stored byte comes from SAMP, and a packed stream holds at most what its
    // compressor method makes of its bytes: a header that promises more is refused before
    // anything is sized from it, even before memory is asked.
    int32_t payload = 0;
    if (zo_filechunck_openread(file, limit, "SAMP", 0) >= 0) {
        payload = zo_filechunck_getcurrentpayload(file);
        zo_filechunck_close(file);
    }
    if (want > payload)
        return soun_refuse(reader, s, "damaged samples!");
    if (version >= SOUN_PACKEDSAMP && s->crunch > 0) {
        const int32_t method = version < SOUN_METHOD5 && s->crunch <= 3 ? 2 : 5;
        if (zo_sound_getcrunchlength(s->crunch, s->stereo, s->size) >
            zo_crunch_getunpackbound(method, s->crunchsize))
            return soun_refuse(reader, s, "damaged samples!");
    }
    if (!zo_lowmem_canalloc(want) || !zo_lowmem_canalloc(s->size))
        return soun_refuse(reader, s, "not enough memory!");

    s->data = soun_readsub(file, limit, "SAMP", want, nullptr);
    if (!s->data && want > 0)
        s->data = (uint8_t *)zo_mem_clearallocdebug(want, __FILE__, __LINE__);
    if (want <= 0 && s->crunch == 0)
        return s;
    if (s->crunch == 0) {
        samples_fromle(s->data, s->size);
        return s;
    }
    if (version < SOUN_PACKEDSAMP) {
        uint8_t *stream = s->data;
        s->data = nullptr;
        soun_decodeold(s, stream);
        zo_mem_deallocdebug(stream, __FILE__, __LINE__);
        return s;
    }
    if (version < SOUN_METHOD5 && s->crunch <= 3) {
        // method 2 over the codec stream
        int32_t oldlevel = s->crunch;
        int32_t unpacked = oldlevel == 1 ? s->size / 2 : s->size / 4;
        int32_t need = zo_sound_getcrunchlength(oldlevel, s->stereo, s->size);
        int32_t bytes = unpacked > need ? unpacked : need;
        if (!zo_lowmem_canalloc(bytes))
            return soun_refuse(reader, s, "not enough memory!");
        uint8_t *stream =
            (uint8_t *)zo_mem_clearallocdebug(bytes > 0 ? bytes : 1, __FILE__, __LINE__);
        void *src = s->data, *dst = stream;
        int32_t r = zo_crunch_unpackbounded(&src, s->crunchsize, &dst, unpacked, 2);
        zo_mem_deallocdebug(s->data, __FILE__, __LINE__);
        s->data = nullptr;
        if (r < 0) {
            zo_mem_deallocdebug(stream, __FILE__, __LINE__);
            return soun_refuse(reader, s, "damaged samples!");
        }
        soun_decodeold(s, stream);
        zo_mem_deallocdebug(stream, __FILE__, __LINE__);
        if (oldlevel != 2)
            zo_sound_crunch(s, 3);
    }
    return s;
}

// The SOUN chunk found from start, or null: silently when there is none.
static zo_tsound *soun_load(int32_t file, int32_t end, int32_t start, const sounreader &reader,
                            bool *found)
{
    *found = zo_filechunck_openread(file, end, "SOUN", start) >= 0;
    if (!*found)
        return nullptr;
    zo_tsound *s = soun_read(file, end, reader);
    zo_filechunck_close(file);
    return s;
}

zo_tsound *zo_sound_loadchunck(int32_t file, int32_t end, int32_t start)
{
    bool found;
    return soun_load(file, end, start, {"zo_sound_loadchunck", nullptr}, &found);
}

static void soun_writevalue(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

void zo_sound_savechunck(zo_tsound *sound, int32_t file)
{
    zo_filechunck_openwrite(file, "SOUN");
    if (sound) {
        soun_writevalue(file, "VERS", ZO_SOUND_VERSION);
        soun_writevalue(file, "PACK", sound->crunch);
        zo_filechunck_openwrite(file, "NAME");
        zo_filechunck_writepackedstring(file, sound->name);
        zo_filechunck_close(file);
        soun_writevalue(file, "FREQ", sound->freq);
        soun_writevalue(file, "STER", sound->stereo);
        soun_writevalue(file, "SIZE", sound->size);
        soun_writevalue(file, "CSZE", sound->crunch ? sound->crunchsize : sound->size);
        zo_filechunck_openwrite(file, "SAMP");
        if (sound->crunch) {
            if (sound->crunchsize > 0)
                zo_filechunck_write(file, sound->data, sound->crunchsize);
        } else if (sound->size > 0) {
            // samples go out little-endian whatever the host
            uint8_t *le = (uint8_t *)zo_mem_allocdebug(sound->size, __FILE__, __LINE__);
            const int16_t *v = (const int16_t *)sound->data;
            for (int32_t i = 0; i < sound->size / 2; i++)
                zo_sys_putle16(le + 2 * i, (uint16_t)v[i]);
            if (sound->size & 1)
                le[sound->size - 1] = sound->data[sound->size - 1];
            zo_filechunck_write(file, le, sound->size);
            zo_mem_deallocdebug(le, __FILE__, __LINE__);
        }
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
}

static void soun_writer(const void *object, int32_t handle)
{
    zo_sound_savechunck((zo_tsound *)object, handle);
}

void zo_sound_save(zo_tsound *sound, const char *name)
{
    if (!sound || !name || !name[0])
        return;
    // the old file stays whole unless the new one is complete
    zo_file_savereplace(name, soun_writer, sound);
}

static void sound_namefromfile(zo_tsound *s, const char *name)
{
    if (s && !s->name[0])
        zo_str_getfilename(s->name, name);
}

zo_tsound *zo_sound_load(const char *name)
{
    int32_t n = zo_file_getloadsize("zo_sound_load", name);
    if (n <= 0)
        return nullptr;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    bool found;
    zo_tsound *s = soun_load(h, n, 0, {"zo_sound_load", name}, &found);
    zo_file_close(h);
    if (!found)
        zo_sys_loaderror("zo_sound_load", name, "no SOUN chunk!");
    sound_namefromfile(s, name);
    return s;
}

// ---------------------------------------------------------------------------
// RIFF WAV

// The open file read by offset for the RIFF walk.
struct riffsource {
    int32_t file;
    int32_t size;
};

// Bytes at an offset; false when the file does not hold them all.
static bool riff_read(const riffsource &src, int64_t at, void *buffer, int32_t bytes)
{
    if (at < 0 || at + bytes > src.size)
        return false;
    zo_file_seek(src.file, (int32_t)at, 0);
    return zo_file_read(src.file, buffer, bytes) == bytes && zo_file_error == 0;
}

// Walks the chunks of [*start, *end) for tag. Odd-sized chunks are followed by a pad
// byte and empty chunks are stepped over, as RIFF defines.
static int32_t riff_find(const riffsource &src, const char *tag, int32_t *start, int32_t *end)
{
    if (*start < 0 || *start >= src.size || src.size < *end)
        return -1;
    int64_t pos = *start;
    const int64_t stop = *end;
    while (pos + 8 <= stop) {
        uint8_t p[8];
        if (!riff_read(src, pos, p, 8))
            return -1;
        const int64_t size = zo_sys_getle32(p + 4);
        char name[5] = {(char)p[0], (char)p[1], (char)p[2], (char)p[3], 0};
        if (zo_str_cmpcase(name, tag) == 0) {
            *start = (int32_t)pos;
            const int64_t e = pos + 8 + size;
            *end = (int32_t)(e > 0x7FFFFFFF ? 0x7FFFFFFF : e);
            return 0;
        }
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// Opens a file for the walk; false when it is missing or empty.
static bool riff_open(const char *name, riffsource *src)
{
    src->size = name ? zo_file_getsize(name) : 0;
    if (src->size <= 0)
        return false;
    zo_file_open(name, &src->file, 1);
    return src->file >= 0;
}

int32_t zo_sound_findchunkriffwav(const char *name, const char *tag, int32_t *start, int32_t *end)
{
    riffsource src;
    if (!tag || !start || !end || !riff_open(name, &src))
        return -1;
    int32_t r = riff_find(src, tag, start, end);
    zo_file_close(src.file);
    return r;
}

// The WAV description of the file; false when a chunk is missing.
static bool wav_describe(const riffsource &src, zo_twavinfo *info)
{
    std::memset(info, 0, sizeof(*info));
    int32_t start = 0, end = src.size;
    uint8_t form[4];
    if (riff_find(src, "RIFF", &start, &end) < 0 || !riff_read(src, start + 8, form, 4))
        return false;
    const int32_t body = start + 12;
    info->formtype = (int32_t)zo_sys_getle32(form);
    int32_t fs = body, fe = src.size;
    if (riff_find(src, "fmt ", &fs, &fe) < 0 || std::memcmp(form, "WAVE", 4) != 0)
        return false;
    uint8_t f[26];
    const int32_t fmtsize = fe - fs - 8;
    if (fmtsize < 16 || !riff_read(src, fs + 8, f, fmtsize >= 26 ? 26 : 16))
        return false;
    info->format = zo_sys_getle(f, 2, true);
    info->channels = zo_sys_getle(f + 2, 2, true);
    info->rate = (int32_t)zo_sys_getle32(f + 4);
    info->byterate = (int32_t)zo_sys_getle32(f + 8);
    info->blockalign = zo_sys_getle(f + 12, 2, true);
    info->bits = zo_sys_getle(f + 14, 2, true);
    // the extensible form names its sample format in the first two bytes of its GUID
    if ((info->format & 0xFFFF) == 0xFFFE && fmtsize >= 26)
        info->format = 0x10000 | (int32_t)zo_sys_getle16(f + 24);
    int32_t ds = body, de = src.size;
    if (riff_find(src, "data", &ds, &de) < 0)
        return false;
    info->dataoffset = ds + 8;
    // a data chunk cut short holds what the file holds
    info->datasize = (de > src.size ? src.size : de) - info->dataoffset;
    return true;
}

zo_twavinfo *zo_sound_loadwavinfo(const char *name)
{
    riffsource src;
    if (!riff_open(name, &src))
        return nullptr;
    zo_twavinfo info;
    bool ok = wav_describe(src, &info);
    zo_file_close(src.file);
    if (!ok)
        return nullptr;
    return (zo_twavinfo *)zo_mem_copyallocdebug(&info, sizeof(info), __FILE__, __LINE__);
}

void zo_sound_freewavinfo(zo_twavinfo *info)
{
    zo_mem_deallocdebug(info, __FILE__, __LINE__);
}

// A sound from an open WAV file, or null.
static zo_tsound *wav_parse(const riffsource &src, const char *name)
{
    zo_twavinfo info;
    if (!wav_describe(src, &info)) {
        zo_sys_loaderror("zo_sound_loadwav", name, "not a WAVE file!");
        return nullptr;
    }
    // plain PCM only: tag 1, or the extensible form naming PCM; one or two channels of
    // 8 or 16 bits
    if ((info.format != 1 && info.format != 0x10001) ||
        (info.channels != 1 && info.channels != 2) || (info.bits != 8 && info.bits != 16)) {
        zo_sys_loaderror("zo_sound_loadwav", name, "not 8- or 16-bit PCM in one or two channels!");
        return nullptr;
    }
    const int32_t bytes = info.bits / 8;
    const int32_t frames = info.datasize / (bytes * info.channels);
    const int32_t count = frames * info.channels;
    if (!zo_lowmem_canalloc((int64_t)count * 2)) {
        zo_sys_loaderror("zo_sound_loadwav", name, "not enough memory!");
        return nullptr;
    }
    zo_tsound *s = zo_sound_create("", 0, info.channels - 1, 0);
    s->freq = info.rate > 0 ? info.rate : 1;
    s->size = s->crunchsize = count * 2;
    if (count > 0) {
        // the samples go straight into the sound; 8-bit ones are widened in place from
        // the back, so no byte is overwritten before it is read
        s->data = (uint8_t *)zo_mem_allocdebug(count * 2, __FILE__, __LINE__);
        zo_file_seek(src.file, info.dataoffset, 0);
        int32_t got = zo_file_read(src.file, s->data, count * bytes);
        got = got < 0 ? 0 : got;
        if (got < count * bytes)
            std::memset(s->data + got, 0, (size_t)(count * bytes - got));
        if (bytes == 1) {
            int16_t *out = (int16_t *)s->data;
            for (int32_t i = count - 1; i >= 0; i--)
                out[i] = (int16_t)((s->data[i] - 128) * 256);
        } else {
            samples_fromle(s->data, s->size);
        }
    }
    zo_str_getfilename(s->name, name);
    return s;
}

zo_tsound *zo_sound_loadwav(const char *name)
{
    riffsource src;
    if (zo_file_getloadsize("zo_sound_loadwav", name) <= 0 || !riff_open(name, &src))
        return nullptr;
    zo_tsound *s = wav_parse(src, name);
    zo_file_close(src.file);
    return s;
}

void zo_sound_savewav(zo_tsound *sound, const char *name)
{
    if (!sound || !name || !name[0])
        return;
    zo_sound_crunch(sound, 0);
    const int32_t channels = sound->stereo + 1;
    const int32_t frames = zo_sound_getnbsample(sound);
    const int32_t d = frames * 2 * channels;
    uint8_t *out = (uint8_t *)zo_mem_allocdebug(44 + d, __FILE__, __LINE__);
    std::memcpy(out, "RIFF", 4);
    zo_sys_putle32(out + 4, 36 + d);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    zo_sys_putle32(out + 16, 16);
    zo_sys_putle16(out + 20, 1);
    zo_sys_putle16(out + 22, channels);
    zo_sys_putle32(out + 24, sound->freq);
    zo_sys_putle32(out + 28, sound->freq * 2 * channels);
    zo_sys_putle16(out + 32, 2 * channels);
    zo_sys_putle16(out + 34, 16);
    std::memcpy(out + 36, "data", 4);
    zo_sys_putle32(out + 40, d);
    const int16_t *v = (const int16_t *)sound->data;
    for (int32_t i = 0; i < d / 2; i++)
        zo_sys_putle16(out + 44 + 2 * i, (uint16_t)v[i]);
    zo_bitmap_writefile(name, out, 44 + d);
    zo_mem_deallocdebug(out, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// By extension, with plug-ins

// The first sound a load plug-in for the extension gives, or null.
static zo_tsound *sound_loadhook(const char *name, const char *extension)
{
    zo_tplugincallback *entry =
        zo_plugin_callbackfindextension(SOUND_LOADHOOK, extension, 1, nullptr);
    for (; entry; entry = zo_plugin_callbackfindextension(SOUND_LOADHOOK, extension, 1, entry)) {
        zo_plugin_callbacksetvoidparameter(0, (void *)name);
        zo_plugin_callbacksetvoidparameter(1, nullptr);
        zo_tsound *s = (zo_tsound *)zo_plugin_callbackrunvoidfunction(entry);
        if (s)
            return s;
    }
    return nullptr;
}

// Runs the first save plug-in for the extension: 0, or -1 when there is none.
static int32_t sound_savehook(zo_tsound *sound, const char *name, const char *extension)
{
    zo_tplugincallback *entry =
        zo_plugin_callbackfindextension(SOUND_SAVEHOOK, extension, 2, nullptr);
    if (!entry)
        return -1;
    zo_plugin_callbacksetvoidparameter(0, sound);
    zo_plugin_callbacksetvoidparameter(1, (void *)name);
    zo_plugin_callbacksetvoidparameter(2, nullptr);
    zo_plugin_callbackrunintfunction(entry);
    return 0;
}

zo_tsound *zo_sound_loadall(const char *name)
{
    if (!name || !name[0])
        return nullptr;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    zo_tsound *s = nullptr;
    const bool snd = zo_str_cmpcase(extension, "snd") == 0;
    const bool wav = zo_str_cmpcase(extension, "wav") == 0;
    if (snd)
        s = zo_sound_load(name);
    else if (wav)
        s = zo_sound_loadwav(name);
    if (!s)
        s = sound_loadhook(name, extension);
    // other extensions may still hold a SOUN chunk; a refused one is not read twice
    if (!s && !snd && !wav)
        s = zo_sound_load(name);
    return s;
}

void zo_sound_saveall(zo_tsound *sound, const char *name)
{
    if (!sound || !name || !name[0])
        return;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    if (zo_str_cmpcase(extension, "snd") == 0)
        zo_sound_save(sound, name);
    else if (zo_str_cmpcase(extension, "wav") == 0)
        zo_sound_savewav(sound, name);
    else if (sound_savehook(sound, name, extension) < 0)
        zo_sound_save(sound, name);
}

void zo_sound_insertloadextension(void (*function)(void))
{
    zo_plugin_callbackinsert(SOUND_LOADHOOK, function);
}

void zo_sound_insertsaveextension(void (*function)(void))
{
    zo_plugin_callbackinsert(SOUND_SAVEHOOK, function);
}

void zo_sound_deleteloadextension(void (*function)(void))
{
    zo_plugin_callbackdeletefunction(SOUND_LOADHOOK, function);
}

void zo_sound_deletesaveextension(void (*function)(void))
{
    zo_plugin_callbackdeletefunction(SOUND_SAVEHOOK, function);
}
