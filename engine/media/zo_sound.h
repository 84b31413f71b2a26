// Sound objects: 16-bit PCM records with their files (.snd chunks, RIFF WAV), the
// packing codecs, sample editing, and the play-by-name cache that hands sounds to the
// driver's voices, with 3D volume and panning and a streamed WAV music.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tfileasync;

typedef void (*zo_tsoundcallback)(void *owner);

// One sound. At crunch level 0, data holds size bytes of native 16-bit samples
// (stereo interleaved left, right); at levels 1..5 it holds crunchsize bytes: the
// level's codec output packed again with compressor method 5.
struct zo_tsound {
    char name[512];
    void *owner;               // class-layer wrapper, or null
    zo_tsoundcallback release; // called with the owner when the sound is freed
    int32_t freq;              // Hz, at least 1
    int32_t stereo;            // 0 mono, 1 stereo
    int32_t size;              // plain bytes: frames x 2 x (stereo + 1), also while packed
    uint8_t *data;
    int32_t crunch;     // 0..5
    int32_t crunchsize; // bytes held in data; equal to size at level 0
};

// What the RIFF walk learned of a WAV file.
struct zo_twavinfo {
    int32_t formtype; // the four bytes after RIFF's size, little-endian
    int32_t format;
    int32_t channels;
    int32_t rate;
    int32_t byterate;
    int32_t blockalign;
    int32_t bits;
    int32_t datasize;   // bytes of the data chunk
    int32_t dataoffset; // file offset of its first sample byte
};

enum {
    ZO_SOUND_VERSION = 6400, // written into VERS
    ZO_SOUND_NBVOICE = 16,   // driver voices 0..15
    ZO_SOUND_NBQUEUE = 16,   // asynchronous loads at most
    ZO_SOUND_MAXAGE = 16,    // age of a cell just used
    ZO_SOUND_MUSICBLOCK = 16384,
};

struct zo_tsoundcell {
    char name[512];   // the file name the caller passed
    zo_tsound *sound; // null: empty cell
    int32_t age;      // 0..16; 0 may be taken over
};

struct zo_tsoundqueue {
    char name[512];
    int32_t file;
    zo_tfileasync *request;
    uint8_t *buffer; // the whole file
    int32_t filesize;
    int32_t volume, pitch, panning, flags;
};

// The module's one record.
struct zo_tglobalsound {
    zo_tsoundcell *cache; // null until zo_sound_init
    int32_t nbcell;
    uint8_t *musicbuffer; // null when no music is open
    zo_twavinfo *musicinfo;
    int32_t musicblock;
    int32_t musicfile;
    int32_t musicpos; // bytes of the data part read so far
    char editorname[512];
    int32_t globalvolume;    // 0..256
    int32_t streamblocksize; // 0: load synchronously
    zo_tsoundqueue *queue;   // ZO_SOUND_NBQUEUE entries, oldest first
    int32_t nbqueue;
    // Files that are there but did not load: played by name again, they are neither
    // read nor reported again until they are uncached.
    char (*refused)[512];
    int32_t nbrefused;
};
extern zo_tglobalsound *const ptr_tglobalsound;

// Records. Every operation accepts a null sound and then does nothing (getters 0).
zo_tsound *zo_sound_create(const char *name, int32_t freq, int32_t stereo, int32_t frames);
zo_tsound *zo_sound_copy(zo_tsound *sound);
void zo_sound_free(zo_tsound *sound);
void *zo_sound_getparentclass(zo_tsound *sound);
void zo_sound_setparentclass(zo_tsound *sound, void *owner, zo_tsoundcallback release);
int32_t zo_sound_getsize(zo_tsound *sound);
void *zo_sound_getbuffer(zo_tsound *sound);
int32_t zo_sound_getfreq(zo_tsound *sound);
void zo_sound_setfreq(zo_tsound *sound, int32_t freq);
int32_t zo_sound_getstereo(zo_tsound *sound);
int32_t zo_sound_getnbsample(zo_tsound *sound);
const char *zo_sound_getname(zo_tsound *sound);
void zo_sound_setname(zo_tsound *sound, const char *name);
int32_t zo_sound_getcrunch(zo_tsound *sound);
int32_t zo_sound_getcrunchsize(zo_tsound *sound);

// Files. Loaders answer null for anything they cannot read.
zo_tsound *zo_sound_load(const char *name);
zo_tsound *zo_sound_loadchunck(int32_t file, int32_t end, int32_t start);
void zo_sound_savechunck(zo_tsound *sound, int32_t file);
void zo_sound_save(zo_tsound *sound, const char *name);
zo_tsound *zo_sound_loadwav(const char *name);
void zo_sound_savewav(zo_tsound *sound, const char *name);
zo_twavinfo *zo_sound_loadwavinfo(const char *name); // free with zo_sound_freewavinfo
void zo_sound_freewavinfo(zo_twavinfo *info);
int32_t zo_sound_findchunkriffwav(const char *name, const char *tag, int32_t *start, int32_t *end);
zo_tsound *zo_sound_loadall(const char *name);
void zo_sound_saveall(zo_tsound *sound, const char *name);
// Plug-in loaders and savers by extension (callback names zo_sound_extensionload and
// zo_sound_extensionsave).
void zo_sound_insertloadextension(void (*function)(void));
void zo_sound_insertsaveextension(void (*function)(void));
void zo_sound_deleteloadextension(void (*function)(void));
void zo_sound_deletesaveextension(void (*function)(void));

// Codecs. zo_sound_crunch brings a sound to a level (clamped to 0..5). The coders code
// *length bytes of plain samples and answer the output count in *length; the decoders
// write size bytes of samples and advance both cursors.
void zo_sound_crunch(zo_tsound *sound, int32_t level);
// Output bytes of the level's coder for a plain size (the table of the coders).
int32_t zo_sound_getcrunchlength(int32_t level, int32_t stereo, int32_t size);
extern const int32_t zo_sound_crunch1table[256];
extern const int32_t zo_sound_crunch2stepsizetable[89];
extern const int32_t zo_sound_crunch2indextable[16];
extern const int32_t zo_sound_crunch3indextable[4];
extern const int32_t zo_sound_crunch4table[16];
extern const int32_t zo_sound_crunch5table[4];
void zo_sound_crunch1(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length);
void zo_sound_crunch2(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length);
void zo_sound_crunch3(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length);
void zo_sound_crunch4(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length);
void zo_sound_crunch5(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length);
void zo_sound_decrunch1(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size);
void zo_sound_decrunch2(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size);
void zo_sound_decrunch3(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size);
void zo_sound_decrunch4(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size);
void zo_sound_decrunch5(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size);

// Editing. Every operation that touches samples unpacks the sound first.
void zo_sound_getsample(zo_tsound *sound, int32_t frame, int32_t *left, int32_t *right);
void zo_sound_setsample(zo_tsound *sound, int32_t frame, int32_t left, int32_t right);
void zo_sound_convert(zo_tsound *sound, int32_t freq, int32_t stereo);
void zo_sound_generatesinus(zo_tsound *sound, int32_t freq, int32_t amplitude);
void zo_sound_generatesquare(zo_tsound *sound, int32_t freq, int32_t amplitude);
void zo_sound_copysound(zo_tsound *sound, int32_t position, zo_tsound *source);
void zo_sound_mixsound(zo_tsound *sound, zo_tsound *second);
void zo_sound_normalize(zo_tsound *sound, int32_t peak);
void zo_sound_smooth(zo_tsound *sound);
void zo_sound_smoothmore(zo_tsound *sound);
void zo_sound_removesilence(zo_tsound *sound);
void zo_sound_clear(zo_tsound *sound);
void zo_sound_insertsample(zo_tsound *sound, int32_t count, int32_t position);
void zo_sound_deletesample(zo_tsound *sound, int32_t count, int32_t position);
void zo_sound_appendsound(zo_tsound *sound, zo_tsound *source, int32_t position);
void zo_sound_changevolume(zo_tsound *sound, float factor);

// Play-by-name cache, voices, 3D sound and music. Without sound output players answer
// -1, queries 0 and the rest does nothing.
void zo_sound_init();
void zo_sound_reset();
void zo_sound_setstreamblocksize(int32_t size);
int32_t zo_sound_getstreamblocksize();
void zo_sound_setglobalvolume(int32_t volume);
int32_t zo_sound_getglobalvolume();
void zo_sound_setcachesize(int32_t cells);
int32_t zo_sound_getcachesize();
void zo_sound_cache(const char *name);
void zo_sound_uncache(const char *name);
void zo_sound_uncacheall();
int32_t zo_sound_play2d(const char *name, int32_t volume, int32_t pitch, int32_t panning,
                        int32_t flags);
int32_t zo_sound_play3d(const char *name, float camx, float camy, float camz, int32_t anglex,
                        int32_t angley, int32_t anglez, float x, float y, float z, int32_t volume,
                        int32_t pitch, float maxdistance, int32_t flags);
int32_t zo_sound_playvoice2d(zo_tsound *sound, int32_t volume, int32_t pitch, int32_t panning,
                             int32_t flags);
int32_t zo_sound_playvoice3d(zo_tsound *sound, float camx, float camy, float camz, int32_t anglex,
                             int32_t angley, int32_t anglez, float x, float y, float z,
                             int32_t volume, int32_t pitch, float maxdistance, int32_t flags);
void zo_sound_update2d(int32_t voice, int32_t volume, int32_t pitch, int32_t panning);
void zo_sound_update3d(int32_t voice, float camx, float camy, float camz, int32_t anglex,
                       int32_t angley, int32_t anglez, float x, float y, float z, int32_t volume,
                       int32_t pitch, float maxdistance);
// The 3D rule alone: volume 0..255 and panning -255..255 of a source seen from a
// camera looking along angle y.
void zo_sound_get3d(float camx, float camy, float camz, int32_t angley, float x, float y, float z,
                    int32_t volume, float maxdistance, int32_t *outvolume, int32_t *outpanning);
void zo_sound_stop(int32_t voice);
void zo_sound_pause(int32_t voice);
void zo_sound_resume(int32_t voice);
void zo_sound_stopall();
void zo_sound_pauseall();
void zo_sound_resumeall();
int32_t zo_sound_getstate(int32_t voice);
int32_t zo_sound_getpos(int32_t voice);
int32_t zo_sound_getvolume(int32_t voice);
int32_t zo_sound_getpitch(int32_t voice);
int32_t zo_sound_getpanning(int32_t voice);
void zo_sound_mixer();
void zo_sound_initmusic(const char *name, int32_t volume, int32_t flags);
int32_t zo_sound_updatemusic(int32_t volume, int32_t flags);
void zo_sound_resetmusic();

// Script registration.
void zo_sound_ginstall(zo_tvub *script);
