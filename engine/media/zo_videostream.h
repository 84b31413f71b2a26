// Video streams: frames of 16-bit pictures with a block of sound per frame, read from or
// written to the engine's .vid container, numbered picture files with a WAV track, or a
// plug-in's own kind; and the player that shows a stream on the screen with its sound.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tbitmap;
struct zo_tsound;
struct zo_tplugincallback;

typedef void (*zo_tvideostreamcallback)(void *owner);

// Kinds of picture back end (video type), chosen by the file's extension.
enum {
    ZO_VIDEOSTREAM_NONE = 0,
    ZO_VIDEOSTREAM_PCX = 1,
    ZO_VIDEOSTREAM_IFF = 2,
    ZO_VIDEOSTREAM_BMP = 3,
    ZO_VIDEOSTREAM_GIF = 4,
    ZO_VIDEOSTREAM_TGA = 5,
    ZO_VIDEOSTREAM_DDS = 6,
    ZO_VIDEOSTREAM_KVQ = 7,
    ZO_VIDEOSTREAM_KVX = 8,
    ZO_VIDEOSTREAM_AVI = 9,
    ZO_VIDEOSTREAM_VID = 10,
    ZO_VIDEOSTREAM_PLUGIN = 11,
};
// Kinds of sound track on its own (sound type).
enum {
    ZO_VIDEOSTREAM_SOUNDWAV = 1,
    ZO_VIDEOSTREAM_SOUNDSND = 2,
};
// Display flags of a player.
enum {
    ZO_VIDEOPLAYER_DRAW = 2,
    ZO_VIDEOPLAYER_SCALE = 4,
    ZO_VIDEOPLAYER_NOSTOP = 8,
};
enum {
    ZO_VIDEOSTREAM_NAMESIZE = 512,
    ZO_VIDEOSTREAM_MINVERSION = 6242, // oldest .vid writer read
    ZO_VIDEOSTREAM_MAXQUANTIZATION = 256,
};

// One stream. filemode 1 reads, another value writes, -1 while not open.
struct zo_tvideostream {
    char name[ZO_VIDEOSTREAM_NAMESIZE];
    void *parentclass;
    zo_tvideostreamcallback release; // called with parentclass when the record is freed
    int32_t filemode;
    int32_t videotype;
    int32_t soundtype;
    int32_t videocrunch; // .vid frame method 0..10
    int32_t soundcrunch; // stored in .vid headers only
    int32_t quantization;
    int32_t maxsizeperframe; // .vid target frame bytes; WAV stream block bytes
    int32_t sizex, sizey;
    int32_t framepersecond; // 0: no pictures
    int32_t soundfrequency; // 0: no sound
    int32_t soundstereo;
    int32_t sampleperframe;
    zo_tbitmap *bitmap; // owned, 16 bits, sizex x sizey
    zo_tsound *sound;   // owned, one frame of samples
    int32_t voice;      // driver voice of a sound a player plays beside the stream, or -1
    int32_t nbframe;
    int32_t currentframe; // -1 before the first frame
    void *videopointer;   // picture back end's state
    void *soundpointer;   // sound track's state
    zo_tplugincallback *plugin;
};

struct zo_tvideoplayer {
    zo_tvideostream *stream; // not owned
    char audiofile[ZO_VIDEOSTREAM_NAMESIZE];
    int32_t flags;
    int32_t time; // ms: frame timer accumulator, or the current frame's time beside a voice
};

// Records.
zo_tvideostream *zo_videostream_new();
int32_t zo_videostream_free(zo_tvideostream *stream);
void *zo_videostream_getparentclass(zo_tvideostream *stream);
void zo_videostream_setparentclass(zo_tvideostream *stream, void *owner,
                                   zo_tvideostreamcallback release);

// Opening by extension and dispatch to the back ends.
int32_t zo_videostream_open(zo_tvideostream *stream, const char *name, int32_t mode);
void zo_videostream_close(zo_tvideostream *stream);
int32_t zo_videostream_read(zo_tvideostream *stream);
int32_t zo_videostream_write(zo_tvideostream *stream);
void zo_videostream_setbitmap(zo_tvideostream *stream, zo_tbitmap *picture);
void zo_videostream_setsound(zo_tvideostream *stream, zo_tsound *sound);

// Accessors; getters answer 0 or null and setters do nothing for a null stream.
const char *zo_videostream_getname(zo_tvideostream *stream);
int32_t zo_videostream_getnbframe(zo_tvideostream *stream);
int32_t zo_videostream_getframepersecond(zo_tvideostream *stream);
zo_tbitmap *zo_videostream_getbitmap(zo_tvideostream *stream);
zo_tsound *zo_videostream_getsound(zo_tvideostream *stream);
// The size getters answer the frame picture's size when there is one, the frequency and
// stereo getters the sound block's values.
int32_t zo_videostream_getsizex(zo_tvideostream *stream);
int32_t zo_videostream_getsizey(zo_tvideostream *stream);
int32_t zo_videostream_getsoundfrequency(zo_tvideostream *stream);
int32_t zo_videostream_getsoundstereo(zo_tvideostream *stream);
void zo_videostream_setname(zo_tvideostream *stream, const char *name);
void zo_videostream_setsizex(zo_tvideostream *stream, int32_t value);
void zo_videostream_setsizey(zo_tvideostream *stream, int32_t value);
void zo_videostream_setvideocrunch(zo_tvideostream *stream, int32_t value);
void zo_videostream_setquantization(zo_tvideostream *stream, int32_t value);
void zo_videostream_setmaxsizeperframe(zo_tvideostream *stream, int32_t value);
void zo_videostream_setframepersecond(zo_tvideostream *stream, int32_t value);
void zo_videostream_setsoundfrequency(zo_tvideostream *stream, int32_t value); // 0 ignored
void zo_videostream_setsoundstereo(zo_tvideostream *stream, int32_t value);    // bit 0 kept
void zo_videostream_setsoundcrunch(zo_tvideostream *stream, int32_t value);

// The .vid container (video type 10).
int32_t zo_videostream_openvid(zo_tvideostream *stream, const char *name, int32_t mode);
void zo_videostream_closevid(zo_tvideostream *stream);
int32_t zo_videostream_readvid(zo_tvideostream *stream);
int32_t zo_videostream_writevid(zo_tvideostream *stream);
// The writer's quantization for the next frame: from q after a frame of S bytes against a
// target of M bytes, never below least (the stream's own) and never raised above 256.
int32_t zo_videostream_steerquantization(int32_t q, int32_t least, int32_t S, int32_t M);

// Numbered picture files (video types 1..8): frame n is base + n + extension, read with
// 0 to 5 leading zeros, written with none; the files and their WAV track are looked up in
// the directory of the file opened.
int32_t zo_videostream_opensequence(zo_tvideostream *stream, const char *name, int32_t mode);
void zo_videostream_closesequence(zo_tvideostream *stream);
int32_t zo_videostream_readsequence(zo_tvideostream *stream);
int32_t zo_videostream_writesequence(zo_tvideostream *stream);

// A WAV file read block by block into the sound block, looping (sound type 1).
int32_t zo_videostream_openwav(zo_tvideostream *stream, const char *name, int32_t mode);
void zo_videostream_closewav(zo_tvideostream *stream);
int32_t zo_videostream_readwav(zo_tvideostream *stream);

// Player.
zo_tvideoplayer *zo_videostream_newplayer(zo_tvideostream *stream, int32_t flags);
void zo_videostream_setplayeraudiostream(zo_tvideoplayer *player, const char *name);
int32_t zo_videostream_streamplayer(zo_tvideoplayer *player);
void zo_videostream_runplayer(zo_tvideoplayer *player);
int32_t zo_videostream_freeplayer(zo_tvideoplayer *player);
zo_tvideostream *zo_videostream_getplayervideostream(zo_tvideoplayer *player);

// Script registration.
void zo_videostream_ginstall(zo_tvub *script);
