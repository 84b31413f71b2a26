// Video stream records: creation and release, opening by extension, the dispatch of
// close, read and write to the back ends and plug-ins, and the accessors.
#include "engine/media/zo_videostream.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

// Opening sets two tags on the record, videotype and soundtype, from the file name's extension,
// and close, read and write later choose their back end by them. The built-in table is tried first
// and a plug-in is looked for only when no entry matches. filemode gates the calls: read works
// only in mode 1, write only in modes other than 1 and -1, and close sets it back to -1. Once a
// back end has accepted the file, open creates the picture and sound block that are still missing,
// and setbitmap and setsound copy into those.
static const char pluginname[] = "zo_videostream_extension";

// Plug-in operations (parameter slot 4).
enum { PLUGIN_EXTENSION = 0, PLUGIN_OPEN = 1, PLUGIN_CLOSE = 2, PLUGIN_READ = 3, PLUGIN_WRITE = 4 };

typedef int32_t (*openfunction)(zo_tvideostream *, const char *, int32_t);

// Answers 0, which open takes as a refusal and not as a missing match, so these extensions fail
// without a plug-in being asked.
static int32_t opennone(zo_tvideostream *, const char *, int32_t)
{
    return 0;
}

// Extensions in the order they are compared; the first match decides.
struct extensionkind {
    const char *extension;
    // With 0 the record keeps its earlier value, so opening a .wav does not reset the video type.
    int32_t videotype; // set when not 0
    int32_t soundtype; // set when not 0
    openfunction open;
};
// clang-format off
static const extensionkind extensionkinds[] = {
    {"pcx", ZO_VIDEOSTREAM_PCX, 0, zo_videostream_opensequence},
    {"iff", ZO_VIDEOSTREAM_IFF, 0, zo_videostream_opensequence},
    {"bmp", ZO_VIDEOSTREAM_BMP, 0, zo_videostream_opensequence},
    {"gif", ZO_VIDEOSTREAM_GIF, 0, zo_videostream_opensequence},
    {"tga", ZO_VIDEOSTREAM_TGA, 0, zo_videostream_opensequence},
    {"dds", ZO_VIDEOSTREAM_DDS, 0, zo_videostream_opensequence},
    {"kvq", ZO_VIDEOSTREAM_KVQ, 0, zo_videostream_opensequence},
    {"kvx", ZO_VIDEOSTREAM_KVX, 0, zo_videostream_opensequence},
    {"wav", 0, ZO_VIDEOSTREAM_SOUNDWAV, zo_videostream_openwav},
    {"snd", 0, ZO_VIDEOSTREAM_SOUNDSND, opennone},
    {"avi", ZO_VIDEOSTREAM_AVI, 0, opennone},
    {"vid", ZO_VIDEOSTREAM_VID, 0, zo_videostream_openvid},
};
// clang-format on

static void clearrecord(zo_tvideostream *stream)
{
    *stream = zo_tvideostream{};
    // Zero would pass the mode test in write, so a record that is not open needs -1, which read
    // and write both refuse.
    stream->filemode = -1;
    stream->currentframe = -1;
    // The player takes a value other than -1 as a voice to ask for its position, and 0 is a valid
    // voice number.
    stream->voice = -1;
}

zo_tvideostream *zo_videostream_new()
{
    zo_tvideostream *stream =
        (zo_tvideostream *)zo_mem_clearallocdebug(sizeof(zo_tvideostream), __FILE__, __LINE__);
    if (stream)
        clearrecord(stream);
    return stream;
}

// Runs the owner's callback while the record still exists, then frees the record alone. The
// picture, the sound and the back end are let go by zo_videostream_close, which has to come before
// this.
int32_t zo_videostream_free(zo_tvideostream *stream)
{
    if (!stream)
        return 0;
    if (stream->parentclass && stream->release)
        stream->release(stream->parentclass);
    zo_mem_deallocdebug(stream, __FILE__, __LINE__);
    return 0;
}

void *zo_videostream_getparentclass(zo_tvideostream *stream)
{
    return stream ? stream->parentclass : nullptr;
}

// Replaces the earlier owner and callback without running that callback. The callback runs only
// when both pointers are set.
void zo_videostream_setparentclass(zo_tvideostream *stream, void *owner,
                                   zo_tvideostreamcallback release)
{
    if (!stream)
        return;
    stream->parentclass = owner;
    stream->release = release;
}

// Runs operation op of the stream's plug-in with the five parameter slots.
static int32_t runplugin(zo_tplugincallback *entry, zo_tvideostream *stream, const char *name,
                         int32_t mode, int32_t op)
{
    // The slots are set through separate calls and not passed as arguments, so all five are
    // written each time and none keeps a value from an earlier operation.
    zo_plugin_callbacksetvoidparameter(0, stream);
    zo_plugin_callbacksetvoidparameter(1, (void *)name);
    zo_plugin_callbacksetintparameter(2, mode);
    zo_plugin_callbacksetvoidparameter(3, nullptr);
    zo_plugin_callbacksetintparameter(4, op);
    return zo_plugin_callbackrunintfunction(entry);
}

// The first plug-in that claims the extension opens the stream; its failure fails it.
static int32_t openplugin(zo_tvideostream *stream, const char *name, const char *extension)
{
    // Has to be set before the search, because the search call is not given the operation.
    zo_plugin_callbacksetintparameter(4, PLUGIN_EXTENSION);
    zo_tplugincallback *entry = zo_plugin_callbackfindextension(pluginname, extension, 3, nullptr);
    if (!entry)
        return 0;
    if (!runplugin(entry, stream, name, stream->filemode, PLUGIN_OPEN))
        return 0;
    // Type and entry are stored only after the plug-in has accepted the file, so later calls are
    // never sent to one that refused it.
    stream->videotype = ZO_VIDEOSTREAM_PLUGIN;
    stream->plugin = entry;
    return 1;
}

// Answers 1 when a back end or plug-in accepted the file. On failure the whole record is cleared,
// so sizes, rates and other settings made beforehand must be set again before another try.
int32_t zo_videostream_open(zo_tvideostream *stream, const char *name, int32_t mode)
{
    if (!stream)
        return 0;
    // Only mode 1 needs an existing file that is not empty; in other modes the file may not exist
    // yet.
    if (!name || (mode == 1 && zo_file_getsize(name) <= 0)) {
        clearrecord(stream);
        return 0;
    }
    zo_str_getfilename(stream->name, name);
    stream->name[ZO_VIDEOSTREAM_NAMESIZE - 1] = 0;
    stream->filemode = mode;
    // Sizes set before opening are kept; the defaults are in place before the back end runs, so it
    // starts from positive values.
    if (stream->sizex <= 0)
        stream->sizex = 320;
    if (stream->sizey <= 0)
        stream->sizey = 240;

    char extension[ZO_VIDEOSTREAM_NAMESIZE];
    zo_str_getfileextension(extension, name);
    // Negative means no table entry matched and the plug-ins get their turn; 0 is a refusal and
    // ends the attempt.
    int32_t opened = -1;
    for (const extensionkind &k : extensionkinds)
        if (zo_str_cmpcase(extension, k.extension) == 0) {
            if (k.videotype)
                stream->videotype = k.videotype;
            if (k.soundtype)
                stream->soundtype = k.soundtype;
            opened = k.open(stream, name, mode);
            break;
        }
    if (opened < 0)
        opened = openplugin(stream, name, extension);
    if (!opened) {
        clearrecord(stream);
        return 0;
    }

    // A frame rate of 0 means no pictures, so no bitmap is made. One that the back end has already
    // supplied is kept.
    if (stream->framepersecond != 0 && !stream->bitmap)
        stream->bitmap = zo_bitmap_create(stream->name, stream->sizex, stream->sizey, 16);
    // The block is created with the length of one frame, sampleperframe, and not of the whole
    // track.
    if (stream->soundfrequency != 0 && stream->sampleperframe != 0 && !stream->sound)
        stream->sound = zo_sound_create(stream->name, stream->soundfrequency, stream->soundstereo,
                                        stream->sampleperframe);
    // The two creations above do not affect the answer, so users of the stream still test bitmap
    // and sound for null.
    return 1;
}

// Relies on the order of the type constants: a type numbered between PCX and KVX is handled as a
// picture sequence, so NONE, AVI, VID and PLUGIN must stay outside that range.
static bool issequence(int32_t videotype)
{
    return videotype >= ZO_VIDEOSTREAM_PCX && videotype <= ZO_VIDEOSTREAM_KVX;
}

// The back end is closed first, while the picture and sound still exist. Name, sizes, rates and
// type tags are not reset here and carry over to the next open.
void zo_videostream_close(zo_tvideostream *stream)
{
    if (!stream)
        return;
    if (issequence(stream->videotype))
        zo_videostream_closesequence(stream);
    else if (stream->videotype == ZO_VIDEOSTREAM_VID)
        zo_videostream_closevid(stream);
    else if (stream->videotype == ZO_VIDEOSTREAM_PLUGIN && stream->plugin)
        runplugin(stream->plugin, stream, nullptr, 0, PLUGIN_CLOSE);
    // a WAV track opened on a record that kept an earlier video type is closed here too
    if (stream->soundpointer && stream->soundtype == ZO_VIDEOSTREAM_SOUNDWAV)
        zo_videostream_closewav(stream);
    zo_bitmap_free(stream->bitmap);
    // Open creates only what is missing, so the null pointer is what makes it build a new picture
    // next time.
    stream->bitmap = nullptr;
    zo_sound_free(stream->sound);
    stream->sound = nullptr;
    stream->filemode = -1;
    stream->currentframe = -1;
}

// Answers 0 when the stream is not open for reading or has nothing to read, -1 for AVI, and
// otherwise the back end's own result.
int32_t zo_videostream_read(zo_tvideostream *stream)
{
    if (!stream || stream->filemode != 1)
        return 0;
    switch (stream->videotype) {
    // No video type means a stream of sound alone, so the sound type decides.
    case ZO_VIDEOSTREAM_NONE:
        if (stream->soundtype == ZO_VIDEOSTREAM_SOUNDWAV)
            return zo_videostream_readwav(stream);
        return 0;
    case ZO_VIDEOSTREAM_AVI:
        return -1;
    case ZO_VIDEOSTREAM_VID:
        return zo_videostream_readvid(stream);
    case ZO_VIDEOSTREAM_PLUGIN:
        return stream->plugin ? runplugin(stream->plugin, stream, nullptr, 0, PLUGIN_READ) : 0;
    default:
        return issequence(stream->videotype) ? zo_videostream_readsequence(stream) : 0;
    }
}

int32_t zo_videostream_write(zo_tvideostream *stream)
{
    // Every mode except 1 and -1 counts as writing, 0 included.
    if (!stream || stream->filemode == 1 || stream->filemode == -1)
        return 0;
    switch (stream->videotype) {
    case ZO_VIDEOSTREAM_NONE:
        // Sound-only streams have no writer here: the known sound types answer -1, anything else
        // 0.
        return stream->soundtype == ZO_VIDEOSTREAM_SOUNDWAV ||
                       stream->soundtype == ZO_VIDEOSTREAM_SOUNDSND
                   ? -1
                   : 0;
    case ZO_VIDEOSTREAM_AVI:
        return -1;
    case ZO_VIDEOSTREAM_VID:
        return zo_videostream_writevid(stream);
    case ZO_VIDEOSTREAM_PLUGIN:
        return stream->plugin ? runplugin(stream->plugin, stream, nullptr, 0, PLUGIN_WRITE) : 0;
    default:
        return issequence(stream->videotype) ? zo_videostream_writesequence(stream) : 0;
    }
}

// Works on a copy, so the caller's picture keeps its format and size. The stream's bitmap is drawn
// over and not replaced, so pointers to it stay valid.
void zo_videostream_setbitmap(zo_tvideostream *stream, zo_tbitmap *picture)
{
    if (!stream || !stream->bitmap || !picture)
        return;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return;
    // The copy gets the 16-bit format that open gives its bitmaps and then the stream's size, so
    // drawing it at 0, 0 covers the whole frame.
    zo_bitmap_convert(copy, 16);
    zo_bitmap_changesize(copy, stream->bitmap->sizex, stream->bitmap->sizey);
    zo_bitmap_drawbitmap(stream->bitmap, 0, 0, copy, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_free(copy);
}

void zo_videostream_setsound(zo_tvideostream *stream, zo_tsound *sound)
{
    if (!stream || !stream->sound || !sound)
        return;
    zo_tsound *copy = zo_sound_copy(sound);
    if (!copy)
        return;
    // The target format comes from the record's fields, and the copying then starts at the
    // beginning of the stream's block.
    zo_sound_convert(copy, stream->soundfrequency, stream->soundstereo);
    zo_sound_copysound(stream->sound, 0, copy);
    zo_sound_free(copy);
}

const char *zo_videostream_getname(zo_tvideostream *stream)
{
    return stream ? stream->name : nullptr;
}
int32_t zo_videostream_getnbframe(zo_tvideostream *stream)
{
    return stream ? stream->nbframe : 0;
}
int32_t zo_videostream_getframepersecond(zo_tvideostream *stream)
{
    return stream ? stream->framepersecond : 0;
}
// The stream keeps ownership: the pointer is good until close, which frees the bitmap.
zo_tbitmap *zo_videostream_getbitmap(zo_tvideostream *stream)
{
    return stream ? stream->bitmap : nullptr;
}
zo_tsound *zo_videostream_getsound(zo_tvideostream *stream)
{
    return stream ? stream->sound : nullptr;
}
int32_t zo_videostream_getsizex(zo_tvideostream *stream)
{
    if (!stream)
        return 0;
    // The existing picture wins over the field: after setsizex(640) on a stream whose bitmap is
    // 320 wide, this still answers 320.
    return stream->bitmap ? stream->bitmap->sizex : stream->sizex;
}
int32_t zo_videostream_getsizey(zo_tvideostream *stream)
{
    if (!stream)
        return 0;
    return stream->bitmap ? stream->bitmap->sizey : stream->sizey;
}
int32_t zo_videostream_getsoundfrequency(zo_tvideostream *stream)
{
    if (!stream)
        return 0;
    // As with the sizes, an existing sound block's own frequency comes before the field.
    return stream->sound ? stream->sound->freq : stream->soundfrequency;
}
int32_t zo_videostream_getsoundstereo(zo_tvideostream *stream)
{
    if (!stream)
        return 0;
    return stream->sound ? stream->sound->stereo : stream->soundstereo;
}

// Changes the label only and opens nothing. The player adds ".snd" to this name when it has no
// audio file of its own, so a new name also changes that lookup.
void zo_videostream_setname(zo_tvideostream *stream, const char *name)
{
    if (stream)
        zo_str_copy(stream->name, name);
}

// clang-format off
#define ZO_VIDEOSTREAM_SETTERS(X) \
    X(sizex, sizex) \
    X(sizey, sizey) \
    X(videocrunch, videocrunch) \
    X(quantization, quantization) \
    X(maxsizeperframe, maxsizeperframe) \
    X(framepersecond, framepersecond) \
    X(soundcrunch, soundcrunch)
// clang-format on
#define GEN_SETTER(name, field)                                                                    \
    void zo_videostream_set##name(zo_tvideostream *stream, int32_t value)                          \
    {                                                                                              \
        if (stream)                                                                                \
            stream->field = value;                                                                 \
    }
// Values are stored unchecked. A size or frame rate set after opening does not alter a bitmap that
// already exists.
ZO_VIDEOSTREAM_SETTERS(GEN_SETTER)
#undef GEN_SETTER

void zo_videostream_setsoundfrequency(zo_tvideostream *stream, int32_t value)
{
    // Zero is ignored, and as open takes 0 to mean no sound, this setter cannot turn sound off.
    if (stream && value != 0)
        stream->soundfrequency = value;
}
void zo_videostream_setsoundstereo(zo_tvideostream *stream, int32_t value)
{
    // Only the lowest bit counts: 3 is stored as 1, 2 as 0.
    if (stream)
        stream->soundstereo = value & 1;
}
