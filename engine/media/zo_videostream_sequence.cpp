// Picture sequences: one picture file per frame, numbered from 0 (read with up to five
// leading zeros, written with none), with a WAV track found by name beside them; and the
// WAV track back end, which also serves a .wav file opened on its own.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_bitmapfile.h"

typedef zo_tbitmap *(*loadfunction)(const char *);
typedef int32_t (*savefunction)(zo_tbitmap *, const char *);

// .kvx frames are stored packed with picture method 5.
static int32_t savekvx(zo_tbitmap *picture, const char *name)
{
    zo_bitmap_crunch(picture, 5);
    return zo_bitmap_save(picture, name);
}

struct sequencekind {
    const char *extension;
    loadfunction load;
    savefunction save; // null: the kind is read only
};
// Indexed by video type - 1.
// clang-format off
static const sequencekind sequencekinds[] = {
    {".pcx", zo_bitmap_loadpcx, nullptr},
    {".iff", zo_bitmap_loadiff, nullptr},
    {".bmp", zo_bitmap_loadbmp, nullptr},
    {".gif", zo_bitmap_loadgif, zo_bitmap_savegif},
    {".tga", zo_bitmap_loadtga, zo_bitmap_savetga},
    {".dds", zo_bitmap_loaddds, nullptr},
    {".kvq", zo_bitmap_loadkvq, zo_bitmap_savekvq},
    {".kvx", zo_bitmap_load, savekvx},
};
// clang-format on

// Zero prefixes tried before a frame number, shortest first.
static const char *const zeroprefixes[] = {"", "0", "00", "000", "0000", "00000"};

// State of a sequence, held in the video pointer: the directory of the file opened
// followed by the base name, so frames are found beside it.
struct sequencestate {
    char base[ZO_STR_SIZE];
};

struct wavstate {
    zo_twavinfo *info;
    int32_t file;
    int32_t position; // bytes of the data read in this pass
};

static const sequencekind *kindof(zo_tvideostream *stream)
{
    const int32_t t = stream->videotype;
    return t >= ZO_VIDEOSTREAM_PCX && t <= ZO_VIDEOSTREAM_KVX ? &sequencekinds[t - 1] : nullptr;
}

// base + zeros + n + extension; false when it does not fit a name.
static bool framename(char *out, const char *base, const char *zeros, int32_t n,
                      const char *extension)
{
    char number[32];
    zo_str_inttodec(number, n);
    if (std::strlen(base) + std::strlen(zeros) + std::strlen(number) + std::strlen(extension) >=
        ZO_STR_SIZE)
        return false;
    zo_str_copy(out, base);
    zo_str_append(out, zeros);
    zo_str_append(out, number);
    zo_str_append(out, extension);
    return true;
}

// The directory of the file opened, and its name without directory and extension.
static void splitname(const char *name, char *directory, char *stem)
{
    zo_str_getfiledirectory(directory, name);
    zo_str_getfilename(stem, name);
}

static void freesequence(zo_tvideostream *stream)
{
    zo_mem_deallocdebug(stream->videopointer, __FILE__, __LINE__);
    stream->videopointer = nullptr;
    if (stream->soundpointer)
        zo_videostream_closewav(stream);
}

// The picture of frame n, trying each zero prefix; null when none loads.
static zo_tbitmap *loadframe(const sequencestate *state, const sequencekind *kind, int32_t n)
{
    char name[ZO_STR_SIZE];
    for (const char *zeros : zeroprefixes)
        if (framename(name, state->base, zeros, n, kind->extension))
            if (zo_tbitmap *picture = kind->load(name))
                return picture;
    return nullptr;
}

static bool frameexists(const sequencestate *state, const sequencekind *kind, int32_t n)
{
    char name[ZO_STR_SIZE];
    for (const char *zeros : zeroprefixes)
        if (framename(name, state->base, zeros, n, kind->extension) && zo_file_getsize(name) != 0)
            return true;
    return false;
}

static int32_t openread(zo_tvideostream *stream, const sequencekind *kind, const char *name,
                        sequencestate *state)
{
    char directory[ZO_STR_SIZE], stem[ZO_STR_SIZE], wav[ZO_STR_SIZE];
    splitname(name, directory, stem);
    // the WAV track: the name loses one last character per try
    for (int32_t n = (int32_t)std::strlen(stem); n > 0; n--) {
        stem[n] = 0;
        if (std::strlen(directory) + n + 4 >= ZO_STR_SIZE)
            continue;
        zo_str_copy(wav, directory);
        zo_str_append(wav, stem);
        zo_str_append(wav, ".wav");
        if (zo_videostream_openwav(stream, wav, 1)) {
            stream->soundtype = ZO_VIDEOSTREAM_SOUNDWAV;
            break;
        }
    }
    splitname(name, directory, stem);
    int32_t n = (int32_t)std::strlen(stem);
    while (n > 0 && stem[n - 1] >= '0' && stem[n - 1] <= '9')
        stem[--n] = 0;
    if (std::strlen(directory) + n >= ZO_STR_SIZE) {
        freesequence(stream);
        return 0;
    }
    zo_str_copy(state->base, directory);
    zo_str_append(state->base, stem);

    int32_t count = 0;
    while (count < INT32_MAX && frameexists(state, kind, count))
        count++;
    zo_tbitmap *picture = count > 0 ? kind->load(name) : nullptr;
    if (!picture) {
        freesequence(stream);
        return 0;
    }
    stream->nbframe = count;
    stream->sizex = picture->sizex;
    stream->sizey = picture->sizey;
    zo_bitmap_free(picture);
    return 1;
}

int32_t zo_videostream_opensequence(zo_tvideostream *stream, const char *name, int32_t mode)
{
    const sequencekind *kind = stream ? kindof(stream) : nullptr;
    if (!kind || !name || (mode != 1 && !kind->save))
        return 0;
    if (mode == 1 && stream->framepersecond == 0)
        stream->framepersecond = 15;
    sequencestate *state =
        (sequencestate *)zo_mem_clearallocdebug(sizeof(sequencestate), __FILE__, __LINE__);
    if (!state)
        return 0;
    stream->videopointer = state;
    if (mode == 1)
        return openread(stream, kind, name, state);
    char directory[ZO_STR_SIZE], stem[ZO_STR_SIZE];
    splitname(name, directory, stem);
    if (std::strlen(directory) + std::strlen(stem) >= ZO_STR_SIZE) {
        freesequence(stream);
        return 0;
    }
    zo_str_copy(state->base, directory);
    zo_str_append(state->base, stem);
    return 1;
}

void zo_videostream_closesequence(zo_tvideostream *stream)
{
    if (stream)
        freesequence(stream);
}

// Draws a loaded picture into the frame picture at the frame's size, and releases it.
static void showpicture(zo_tvideostream *stream, zo_tbitmap *picture)
{
    zo_tbitmap *frame = stream->bitmap;
    if (frame) {
        zo_bitmap_decrunch(picture);
        zo_bitmap_convert(picture, 16);
        zo_bitmap_changesize(picture, frame->sizex, frame->sizey);
        zo_bitmap_drawbitmap(frame, 0, 0, picture, ZO_BITMAP_COPY, 255, 255, 255, 255);
    }
    zo_bitmap_free(picture);
}

int32_t zo_videostream_readsequence(zo_tvideostream *stream)
{
    const sequencekind *kind = stream ? kindof(stream) : nullptr;
    sequencestate *state = stream ? (sequencestate *)stream->videopointer : nullptr;
    if (!kind || !state)
        return 0; // a record that kept this type from an earlier open has no sequence
    stream->currentframe++;
    if (stream->currentframe >= stream->nbframe)
        stream->currentframe = 0;
    zo_tbitmap *picture = loadframe(state, kind, stream->currentframe);
    if (!picture) {
        stream->currentframe = 0;
        picture = loadframe(state, kind, 0);
    }
    if (picture) {
        showpicture(stream, picture);
    } else {
        stream->currentframe = -1;
        if (stream->bitmap && stream->bitmap->crunch == 0)
            std::memset(stream->bitmap->picture, 0, zo_bitmap_getsize(stream->bitmap));
    }
    if (stream->sound && stream->soundtype == ZO_VIDEOSTREAM_SOUNDWAV)
        zo_videostream_readwav(stream);
    return stream->currentframe;
}

int32_t zo_videostream_writesequence(zo_tvideostream *stream)
{
    const sequencekind *kind = stream ? kindof(stream) : nullptr;
    sequencestate *state = stream ? (sequencestate *)stream->videopointer : nullptr;
    if (!kind || !kind->save)
        return -1;
    if (!state)
        return 0;
    stream->currentframe++;
    char name[ZO_STR_SIZE];
    if (stream->bitmap && framename(name, state->base, "", stream->currentframe, kind->extension)) {
        zo_tbitmap *copy = zo_bitmap_copy(stream->bitmap);
        kind->save(copy, name);
        zo_bitmap_free(copy);
    }
    return stream->currentframe;
}

int32_t zo_videostream_openwav(zo_tvideostream *stream, const char *name, int32_t mode)
{
    if (!stream || !name || mode == 0)
        return 0;
    zo_twavinfo *info = zo_sound_loadwavinfo(name);
    if (!info)
        return 0;
    if (info->rate <= 0 || info->datasize < 0) {
        zo_sound_freewavinfo(info);
        return 0;
    }
    wavstate *state = (wavstate *)zo_mem_clearallocdebug(sizeof(wavstate), __FILE__, __LINE__);
    zo_file_open(name, &state->file, 1);
    if (state->file < 0 || zo_file_error != 0) {
        zo_file_close(state->file);
        zo_mem_deallocdebug(state, __FILE__, __LINE__);
        zo_sound_freewavinfo(info);
        return 0;
    }
    state->info = info;
    zo_file_seek(state->file, info->dataoffset, 0);
    stream->soundpointer = state;
    stream->soundfrequency = info->rate;
    stream->soundstereo = info->channels == 1 ? 0 : 1;
    if (kindof(stream) && stream->videopointer && stream->framepersecond != 0)
        stream->sampleperframe = stream->soundfrequency / stream->framepersecond;
    else
        stream->sampleperframe = stream->maxsizeperframe >> (stream->soundstereo + 1);
    return 1;
}

void zo_videostream_closewav(zo_tvideostream *stream)
{
    wavstate *state = stream ? (wavstate *)stream->soundpointer : nullptr;
    if (!state)
        return;
    zo_file_close(state->file);
    zo_sound_freewavinfo(state->info);
    zo_mem_deallocdebug(state, __FILE__, __LINE__);
    stream->soundpointer = nullptr;
}

// Fills the sound block with the next bytes of the data, going round to its start as often
// as the block needs (a track shorter than a block repeats within it; an empty one gives
// silence).
int32_t zo_videostream_readwav(zo_tvideostream *stream)
{
    wavstate *state = stream ? (wavstate *)stream->soundpointer : nullptr;
    if (!state || !stream->sound || stream->voice != -1)
        return 0;
    zo_tsound *block = stream->sound;
    zo_sound_crunch(block, 0);
    uint8_t *out = block->data;
    const int32_t D = state->info->datasize;
    int32_t B = block->size;
    if (D <= 0) {
        std::memset(out, 0, B);
        return 0;
    }
    while (B > 0) {
        int32_t piece = D - state->position < B ? D - state->position : B;
        int32_t got = zo_file_read(state->file, out, piece);
        if (got < piece) // a file cut short reads silence for what it lacks
            std::memset(out + (got > 0 ? got : 0), 0, piece - (got > 0 ? got : 0));
        out += piece;
        B -= piece;
        state->position += piece;
        if (state->position >= D) {
            state->position = 0;
            zo_file_seek(state->file, state->info->dataoffset, 0);
        }
    }
    return 0;
}
