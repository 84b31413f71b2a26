// The runtime side of sounds: the play-by-name cache with its asynchronous load
// queue, the driver's voices in 2D and 3D, the per-frame step and the WAV music stream.
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"

// Plays sounds by file name from a small cache of loaded records and hands volume, pitch and
// panning to the driver's voices. A play request looks in the cache, then in the list of refused
// names, and then queues an asynchronous load or loads the file at once. zo_sound_mixer finishes
// the load at the head of the queue, caches the sound and starts it. These parts share
// globalsound, whose cache and queue are allocated by zo_sound_init, so that call comes first.
// Music takes a separate path that feeds blocks of a WAV file to the driver's double buffer.
static zo_tglobalsound globalsound = {nullptr, 0,   nullptr, nullptr, 0, 0,       0,
                                      {0},     256, 0,       nullptr, 0, nullptr, 0};
zo_tglobalsound *const ptr_tglobalsound = &globalsound;

enum {
    SOUND_KEPTFLAGS = 2 | 4, // voices the driver keeps: a queued load is not played
    SOUND_INITCELLS = 16,
};

static inline bool soundon()
{
    return zo_driver_issoundenabled() != 0;
}

// A failed play answers -1, which this refuses, so callers may pass that answer straight on to the
// update, stop and query functions.
static inline bool voiceok(int32_t voice)
{
    return voice >= 0 && voice < ZO_SOUND_NBVOICE;
}

// The global volume counts in 256ths: 256 leaves volume as it is, and 128 turns 200 into 200 * 128
// >> 8 = 100.
static inline int32_t scaled(int32_t volume)
{
    return volume * globalsound.globalvolume >> 8;
}

// ---------------------------------------------------------------------------
// Cache and queue

static void cell_empty(zo_tsoundcell *cell)
{
    // The cell owns its sound. Zeroing the cell afterwards marks it as empty, since cache_find and
    // cache_free go by a null sound.
    zo_sound_free(cell->sound);
    std::memset(cell, 0, sizeof(*cell));
}

static void queue_cancel(zo_tsoundqueue *q)
{
    // The request is stopped first because it reads from the file into the buffer, and both are
    // released just below.
    zo_file_asyncstop(q->request);
    if (q->file >= 0)
        zo_file_close(q->file);
    zo_mem_deallocdebug(q->buffer, __FILE__, __LINE__);
    // The caller must then remove the entry or reset nbqueue: a zeroed entry has file 0, which the
    // test above would take for an open handle.
    std::memset(q, 0, sizeof(*q));
}

// Removes entry i, the later ones moving up and the last one zeroed.
static void queue_remove(int32_t i)
{
    // Entries are copied whole, so buffers, handles and requests change place without being
    // released. Entry i must own nothing by now.
    zo_tsoundqueue *q = globalsound.queue;
    for (; i + 1 < globalsound.nbqueue; i++)
        q[i] = q[i + 1];
    std::memset(&q[globalsound.nbqueue - 1], 0, sizeof(*q));
    globalsound.nbqueue--;
}

static int32_t queue_find(const char *name)
{
    for (int32_t i = 0; i < globalsound.nbqueue; i++)
        if (zo_str_cmpcase(globalsound.queue[i].name, name) == 0)
            return i;
    return -1;
}

static int32_t refused_find(const char *name)
{
    for (int32_t i = 0; i < globalsound.nbrefused; i++)
        if (zo_str_cmpcase(globalsound.refused[i], name) == 0)
            return i;
    return -1;
}

// Notes a file that did not load; a missing one is not noted, it may come later.
static void refused_add(const char *name)
{
    // A name stands in the list once. While it is there, play and cache requests for a sound that
    // is not cached give up without trying the file.
    if (refused_find(name) >= 0 || !zo_file_exist(name))
        return;
    const int32_t n = globalsound.nbrefused;
    globalsound.refused = (char(*)[512])zo_mem_reallocdebug(
        globalsound.refused, (n + 1) * (int32_t)sizeof(globalsound.refused[0]), __FILE__, __LINE__);
    zo_str_copy(globalsound.refused[n], name);
    globalsound.nbrefused = n + 1;
}

static void refused_remove(const char *name)
{
    const int32_t i = refused_find(name);
    if (i < 0)
        return;
    // the last entry takes its place
    std::memmove(globalsound.refused[i], globalsound.refused[globalsound.nbrefused - 1],
                 sizeof(globalsound.refused[0]));
    // The block keeps its size until the next refused_add reallocates it. If i was the last entry,
    // source and target were the same, which memmove allows.
    globalsound.nbrefused--;
}

static void refused_clear()
{
    zo_mem_deallocdebug(globalsound.refused, __FILE__, __LINE__);
    globalsound.refused = nullptr;
    globalsound.nbrefused = 0;
}

static void sound_freeall()
{
    // On the first zo_sound_init the counts are 0, so the loops below do nothing. Later, sounds
    // and pending reads are released before the arrays that hold their pointers.
    refused_clear();
    for (int32_t i = 0; i < globalsound.nbcell; i++)
        cell_empty(&globalsound.cache[i]);
    zo_mem_deallocdebug(globalsound.cache, __FILE__, __LINE__);
    globalsound.cache = nullptr;
    globalsound.nbcell = 0;
    for (int32_t i = 0; i < globalsound.nbqueue; i++)
        queue_cancel(&globalsound.queue[i]);
    zo_mem_deallocdebug(globalsound.queue, __FILE__, __LINE__);
    globalsound.queue = nullptr;
    globalsound.nbqueue = 0;
}

void zo_sound_init()
{
    zo_driver_soundinit();
    // A repeated init releases what the previous one left before the new arrays are allocated.
    sound_freeall();
    globalsound.cache = (zo_tsoundcell *)zo_mem_clearallocdebug(
        SOUND_INITCELLS * (int32_t)sizeof(zo_tsoundcell), __FILE__, __LINE__);
    globalsound.nbcell = SOUND_INITCELLS;
    globalsound.globalvolume = 256;
    globalsound.streamblocksize = 0;
    // Allocated at full size, so appending never reallocates. The entries in use are the first
    // nbqueue ones.
    globalsound.queue = (zo_tsoundqueue *)zo_mem_clearallocdebug(
        ZO_SOUND_NBQUEUE * (int32_t)sizeof(zo_tsoundqueue), __FILE__, __LINE__);
    globalsound.nbqueue = 0;
}

void zo_sound_reset()
{
    // With the cache and queue pointers null, zo_sound_setcachesize returns at once and
    // zo_sound_play2d skips the queue until the next init.
    sound_freeall();
    zo_driver_soundreset();
}

void zo_sound_setstreamblocksize(int32_t size)
{
    // 0 switches the queue off, and zo_sound_play2d then loads files at once. A positive size is
    // handed to zo_file_asyncstart for later loads.
    globalsound.streamblocksize = size < 0 ? 0 : size;
}
int32_t zo_sound_getstreamblocksize()
{
    return globalsound.streamblocksize;
}
void zo_sound_setglobalvolume(int32_t volume)
{
    // 256 is full level in scaled(), so this limit keeps the global volume from amplifying.
    globalsound.globalvolume = volume < 0 ? 0 : volume > 256 ? 256 : volume;
}
int32_t zo_sound_getglobalvolume()
{
    return globalsound.globalvolume;
}

// The front cells survive with their sounds and ages. Going from 16 to 4 empties cells 4 to 15 and
// copies four; going from 16 to 32 copies 16 and adds 16 empty ones.
void zo_sound_setcachesize(int32_t cells)
{
    if (!globalsound.cache || cells < 0)
        return;
    for (int32_t i = cells; i < globalsound.nbcell; i++)
        cell_empty(&globalsound.cache[i]);
    // For 0 cells one is still allocated, so the cache pointer stays usable and a later call can
    // grow it again. nbcell is 0 then, so the lookups do not see that cell.
    zo_tsoundcell *cache = (zo_tsoundcell *)zo_mem_clearallocdebug(
        (cells > 0 ? cells : 1) * (int32_t)sizeof(zo_tsoundcell), __FILE__, __LINE__);
    const int32_t kept = cells < globalsound.nbcell ? cells : globalsound.nbcell;
    if (kept > 0)
        std::memcpy(cache, globalsound.cache, (size_t)kept * sizeof(zo_tsoundcell));
    // The copied cells now own the sounds, so the old array is released without emptying it.
    zo_mem_deallocdebug(globalsound.cache, __FILE__, __LINE__);
    globalsound.cache = cache;
    globalsound.nbcell = cells;
}

int32_t zo_sound_getcachesize()
{
    return globalsound.nbcell;
}

// Ages count requests, not frames: zo_sound_cache and zo_sound_play2d call this before their
// lookup and set the cell they use back to ZO_SOUND_MAXAGE. A sound left out for that many
// requests reaches 0 and may be replaced.
static void cache_age()
{
    for (int32_t i = 0; i < globalsound.nbcell; i++)
        if (globalsound.cache[i].age > 0)
            globalsound.cache[i].age--;
}

static zo_tsoundcell *cache_find(const char *name)
{
    for (int32_t i = 0; i < globalsound.nbcell; i++) {
        zo_tsoundcell *c = &globalsound.cache[i];
        if (c->sound && zo_str_cmpcase(c->name, name) == 0)
            return c;
    }
    return nullptr;
}

// The first empty cell, else the first expired one, else null.
static zo_tsoundcell *cache_free()
{
    for (int32_t i = 0; i < globalsound.nbcell; i++)
        if (!globalsound.cache[i].sound)
            return &globalsound.cache[i];
    for (int32_t i = 0; i < globalsound.nbcell; i++)
        if (globalsound.cache[i].age == 0)
            return &globalsound.cache[i];
    // Reached when the cells all hold sounds that have not expired, or when the cache has 0 cells.
    return nullptr;
}

// Loads name into a cell; false when the file did not load (the cell stays as it was).
static bool cache_load(zo_tsoundcell *cell, const char *name)
{
    zo_tsound *s = zo_sound_loadall(name);
    if (!s) {
        refused_add(name);
        return false;
    }
    // This is the expired sound, or null in an empty cell. It is let go only now that its
    // replacement has loaded.
    zo_sound_free(cell->sound);
    zo_str_copy(cell->name, name);
    cell->sound = s;
    cell->age = ZO_SOUND_MAXAGE;
    return true;
}

// Loads a sound ahead of its first play. If no cell is empty or expired, nothing is loaded and the
// caller is not told.
void zo_sound_cache(const char *name)
{
    if (!soundon() || !name || !name[0])
        return;
    cache_age();
    zo_tsoundcell *c = cache_find(name);
    if (c) {
        c->age = ZO_SOUND_MAXAGE;
        return;
    }
    // A file that failed once is not read again until its name leaves the list, for example
    // through zo_sound_uncache.
    if (refused_find(name) >= 0)
        return;
    c = cache_free();
    if (c)
        cache_load(c, name);
}

void zo_sound_uncache(const char *name)
{
    if (!soundon() || !name)
        return;
    // A pending load is dropped as well, otherwise zo_sound_mixer would bring the sound back when
    // the read ends.
    int32_t q = queue_find(name);
    if (q >= 0) {
        queue_cancel(&globalsound.queue[q]);
        queue_remove(q);
    }
    zo_tsoundcell *c = cache_find(name);
    if (c)
        cell_empty(c);
    // Gives a refused file another try, for example after it was replaced on disc.
    refused_remove(name);
}

void zo_sound_uncacheall()
{
    if (!soundon())
        return;
    // Unlike sound_freeall, this keeps both arrays allocated, so playing can go on without a new
    // init.
    for (int32_t i = 0; i < globalsound.nbqueue; i++)
        queue_cancel(&globalsound.queue[i]);
    globalsound.nbqueue = 0;
    for (int32_t i = 0; i < globalsound.nbcell; i++)
        cell_empty(&globalsound.cache[i]);
    refused_clear();
}

// Queues an asynchronous load of the whole file with the play arguments; false when
// the file cannot be read.
static bool queue_append(const char *name, int32_t volume, int32_t pitch, int32_t panning,
                         int32_t flags)
{
    // Room in the queue is the caller's business: zo_sound_play2d compares nbqueue with
    // ZO_SOUND_NBQUEUE before calling.
    const int32_t size = zo_file_getsize(name);
    if (size <= 0 || !zo_lowmem_canalloc(size))
        return false;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return false;
    // Taken after the checks that can fail, so a false answer leaves the queue unchanged. From
    // here the entry owns the handle, the buffer and the request.
    zo_tsoundqueue *q = &globalsound.queue[globalsound.nbqueue++];
    zo_str_copy(q->name, name);
    q->file = h;
    q->filesize = size;
    q->buffer = (uint8_t *)zo_mem_clearallocdebug(size, __FILE__, __LINE__);
    q->request = zo_file_asyncstart(h, size, q->buffer, globalsound.streamblocksize);
    // Stored unscaled, because zo_sound_play2d applies the global volume in force when the load
    // has ended.
    q->volume = volume;
    q->pitch = pitch;
    q->panning = panning;
    q->flags = flags;
    return true;
}

// Answers the driver's voice, or -1 when nothing starts now. A queued sound gives -1 too: it
// starts later, from zo_sound_mixer, and the caller does not learn its voice.
int32_t zo_sound_play2d(const char *name, int32_t volume, int32_t pitch, int32_t panning,
                        int32_t flags)
{
    if (!soundon() || !name || !name[0])
        return -1;
    cache_age();
    zo_tsoundcell *c = cache_find(name);
    if (c) {
        c->age = ZO_SOUND_MAXAGE;
        return zo_sound_playvoice2d(c->sound, scaled(volume), pitch, panning, flags);
    }
    if (refused_find(name) >= 0)
        return -1;
    if (globalsound.streamblocksize != 0 && globalsound.queue) {
        // The file is already on its way, so this request is dropped and the arguments of the
        // first one hold.
        if (queue_find(name) >= 0)
            return -1;
        // With a full queue the request falls through to the immediate load below.
        if (globalsound.nbqueue < ZO_SOUND_NBQUEUE) {
            queue_append(name, volume, pitch, panning, flags);
            return -1;
        }
    }
    c = cache_free();
    if (c) {
        if (!cache_load(c, name))
            return -1;
        return zo_sound_playvoice2d(c->sound, scaled(volume), pitch, panning, flags);
    }
    // no cell to spare: the driver keeps its own copy of the samples
    zo_tsound *s = zo_sound_loadall(name);
    if (!s) {
        refused_add(name);
        return -1;
    }
    int32_t voice = zo_sound_playvoice2d(s, scaled(volume), pitch, panning, flags);
    zo_sound_free(s);
    return voice;
}

int32_t zo_sound_playvoice2d(zo_tsound *sound, int32_t volume, int32_t pitch, int32_t panning,
                             int32_t flags)
{
    if (!soundon() || !sound)
        return -1;
    zo_sound_crunch(sound, 0);
    return zo_driver_soundplay(sound, scaled(volume), pitch, panning, flags);
}

void zo_sound_update2d(int32_t voice, int32_t volume, int32_t pitch, int32_t panning)
{
    if (soundon() && voiceok(voice))
        zo_driver_soundupdate(voice, scaled(volume), pitch, panning);
}

// ---------------------------------------------------------------------------
// 3D

void zo_sound_get3d(float camx, float camy, float camz, int32_t angley, float x, float y, float z,
                    int32_t volume, float maxdistance, int32_t *outvolume, int32_t *outpanning)
{
    // Height counts towards the distance but not towards the panning, which uses dx and dz alone.
    const float dx = x - camx, dy = y - camy, dz = z - camz;
    const float d = zo_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
    // no reach at all, or beyond it: silent
    int32_t a = 0;
    // Falls in a straight line from 255 at the camera to 0 at maxdistance. With d = 25 and
    // maxdistance = 100 it is 255 - 63.75, cut to 191. A NaN distance fails the comparison and
    // stays silent.
    if (maxdistance > 0.0f && d <= maxdistance)
        a = (int32_t)(255.0f - 255.0f * d / maxdistance);
    volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
    // With a = 191 and a volume of 200 this is 38200 >> 8 = 149. Full volume right at the camera
    // gives 65025 >> 8 = 254.
    if (outvolume)
        *outvolume = (a * volume) >> 8;
    // a source straight above, below or at the camera has no side
    int32_t panning = 0;
    // Converting a non-finite float to an integer is undefined, so infinite or NaN offsets leave
    // the panning at 0.
    if ((dx != 0.0f || dz != 0.0f) && std::isfinite(dx) && std::isfinite(dz))
        panning =
            (int32_t)(255.0f * zo_eng3d_getfsin(angley - zo_eng3d_getargument(dx, dz) - 2048));
    if (outpanning)
        *outpanning = panning;
}

// Camera angles other than angley have no effect. Position is used once, at the start, so a moving
// source needs zo_sound_update3d afterwards.
int32_t zo_sound_play3d(const char *name, float camx, float camy, float camz, int32_t anglex,
                        int32_t angley, int32_t anglez, float x, float y, float z, int32_t volume,
                        int32_t pitch, float maxdistance, int32_t flags)
{
    (void)anglex;
    (void)anglez;
    if (!soundon())
        return -1;
    int32_t v, panning;
    zo_sound_get3d(camx, camy, camz, angley, x, y, z, volume, maxdistance, &v, &panning);
    // A null or empty name is refused in there. If the load is queued, the volume and panning
    // computed here are stored and used later, even when the camera has moved since.
    return zo_sound_play2d(name, scaled(v), pitch, panning, flags);
}

int32_t zo_sound_playvoice3d(zo_tsound *sound, float camx, float camy, float camz, int32_t anglex,
                             int32_t angley, int32_t anglez, float x, float y, float z,
                             int32_t volume, int32_t pitch, float maxdistance, int32_t flags)
{
    (void)anglex;
    (void)anglez;
    if (!soundon() || !sound)
        return -1;
    int32_t v, panning;
    zo_sound_get3d(camx, camy, camz, angley, x, y, z, volume, maxdistance, &v, &panning);
    zo_sound_crunch(sound, 0);
    return zo_driver_soundplay(sound, scaled(scaled(v)), pitch, panning, flags);
}

// Works out volume and panning again from the new positions, while the voice plays on.
void zo_sound_update3d(int32_t voice, float camx, float camy, float camz, int32_t anglex,
                       int32_t angley, int32_t anglez, float x, float y, float z, int32_t volume,
                       int32_t pitch, float maxdistance)
{
    (void)anglex;
    (void)anglez;
    if (!soundon() || !voiceok(voice))
        return;
    int32_t v, panning;
    zo_sound_get3d(camx, camy, camz, angley, x, y, z, volume, maxdistance, &v, &panning);
    zo_driver_soundupdate(voice, scaled(v), pitch, panning);
}

// ---------------------------------------------------------------------------
// Voices

void zo_sound_stop(int32_t voice)
{
    if (soundon() && voiceok(voice))
        zo_driver_soundstop(voice);
}
void zo_sound_pause(int32_t voice)
{
    if (soundon() && voiceok(voice))
        zo_driver_soundpause(voice);
}
void zo_sound_resume(int32_t voice)
{
    if (soundon() && voiceok(voice))
        zo_driver_soundresume(voice);
}
// Goes through every voice number of the driver, so sounds started from a record stop as well as
// those started by name.
void zo_sound_stopall()
{
    for (int32_t v = 0; v < ZO_SOUND_NBVOICE; v++)
        zo_sound_stop(v);
}
void zo_sound_pauseall()
{
    for (int32_t v = 0; v < ZO_SOUND_NBVOICE; v++)
        zo_sound_pause(v);
}
void zo_sound_resumeall()
{
    for (int32_t v = 0; v < ZO_SOUND_NBVOICE; v++)
        zo_sound_resume(v);
}

// 0 also stands for sound being off or a voice out of range, here and in the four queries below.
int32_t zo_sound_getstate(int32_t voice)
{
    return soundon() && voiceok(voice) ? zo_driver_soundgetstate(voice) : 0;
}
int32_t zo_sound_getpos(int32_t voice)
{
    return soundon() && voiceok(voice) ? zo_driver_soundgetpos(voice) : 0;
}
int32_t zo_sound_getvolume(int32_t voice)
{
    return soundon() && voiceok(voice) ? zo_driver_soundgetvolume(voice) : 0;
}
int32_t zo_sound_getpitch(int32_t voice)
{
    return soundon() && voiceok(voice) ? zo_driver_soundgetpitch(voice) : 0;
}
int32_t zo_sound_getpanning(int32_t voice)
{
    return soundon() && voiceok(voice) ? zo_driver_soundgetpanning(voice) : 0;
}

// ---------------------------------------------------------------------------
// Per frame

void zo_sound_mixer()
{
    if (!soundon())
        return;
    if (globalsound.nbqueue > 0) {
        // Only the head is polled, so loads finish in the order they were queued, at most one per
        // call.
        zo_tsoundqueue *q = &globalsound.queue[0];
        if (zo_file_asyncread(q->request) == 0) {
            zo_file_asyncstop(q->request);
            // Request, file and buffer are cleared as they are released, so the entry owns nothing
            // when queue_remove overwrites it.
            q->request = nullptr;
            zo_file_close(q->file);
            q->file = -1;
            // memory files are found before disc files
            zo_filememory_directinstall(q->name, q->buffer, q->filesize);
            zo_mem_deallocdebug(q->buffer, __FILE__, __LINE__);
            q->buffer = nullptr;
            // Loads through the memory file installed under the same name, which is taken away
            // again right after.
            zo_sound_cache(q->name);
            zo_filememory_uninstall(q->name);
            q = &globalsound.queue[0];
            // The entry is still queued during this call. If no cell was free above,
            // zo_sound_play2d finds the name in the queue and, with streaming on, answers -1
            // instead of queueing the file again; so queue_remove comes last. Flags of 1 play the
            // sound, while 5 contains 4 and only caches it.
            if (!(q->flags & SOUND_KEPTFLAGS))
                zo_sound_play2d(q->name, q->volume, q->pitch, q->panning, q->flags);
            queue_remove(0);
        }
    }
    zo_driver_soundmixer();
}

// ---------------------------------------------------------------------------
// Music

// Fills the music buffer with the next block of the data part, going back to its start
// at the end; true when it did.
static bool music_fill()
{
    zo_twavinfo *info = globalsound.musicinfo;
    bool looped = false;
    int32_t filled = 0;
    // Short data may wrap several times: a block of 1000 over 300 bytes of data reads 300, 300,
    // 300 and 100 and leaves musicpos at 100. datasize must be above 0, which zo_sound_initmusic
    // checks, or this would not end.
    while (filled < globalsound.musicblock) {
        // Tested before reading, so data that ends exactly with a block wraps, and is reported, on
        // the next fill.
        if (globalsound.musicpos >= info->datasize) {
            zo_file_seek(globalsound.musicfile, info->dataoffset, 0);
            globalsound.musicpos = 0;
            looped = true;
        }
        int32_t n = globalsound.musicblock - filled;
        if (n > info->datasize - globalsound.musicpos)
            n = info->datasize - globalsound.musicpos;
        zo_file_read(globalsound.musicfile, globalsound.musicbuffer + filled, n);
        filled += n;
        globalsound.musicpos += n;
    }
    return looped;
}

void zo_sound_initmusic(const char *name, int32_t volume, int32_t flags)
{
    if (!soundon())
        return;
    // The previous music goes first, so a null name or a file that cannot be opened leaves no
    // music.
    zo_sound_resetmusic();
    globalsound.musicblock = ZO_SOUND_MUSICBLOCK;
    zo_twavinfo *info = name ? zo_sound_loadwavinfo(name) : nullptr;
    if (!info)
        return;
    // Stays -1 for a file without data, which then takes the same way out as a failed open.
    int32_t h = -1;
    if (info->datasize > 0)
        zo_file_open(name, &h, 1);
    if (h < 0) {
        zo_sound_freewavinfo(info);
        return;
    }
    globalsound.musicinfo = info;
    globalsound.musicfile = h;
    globalsound.musicbuffer =
        (uint8_t *)zo_mem_clearallocdebug(globalsound.musicblock, __FILE__, __LINE__);
    // music_fill reads on from wherever the file stands, so the file and musicpos are set to the
    // start of the data together.
    zo_file_seek(h, info->dataoffset, 0);
    globalsound.musicpos = 0;
    music_fill();
    // The driver gets the first block and a length of two. channels - 1 turns mono into 0 and
    // stereo into 1.
    zo_driver_soundinitdoublebuffer(globalsound.musicbuffer, info->rate, info->channels - 1,
                                    2 * globalsound.musicblock, scaled(volume), flags);
    // Prepares the second block, so zo_sound_updatemusic has one ready to hand over.
    music_fill();
}

// Answers 1 when refilling went back to the start of the data, but also when there is no music or
// sound is off.
int32_t zo_sound_updatemusic(int32_t volume, int32_t flags)
{
    if (!soundon() || !globalsound.musicbuffer)
        return 1;
    // On 0 the block is kept as it is and offered again by the next call.
    if (zo_driver_soundwritedoublebuffer(globalsound.musicbuffer, scaled(volume), flags) == 0)
        return 0;
    return music_fill() ? 1 : 0;
}

void zo_sound_resetmusic()
{
    if (!soundon() || !globalsound.musicbuffer)
        return;
    // The driver lets go of the double buffer before the memory and file behind it are released.
    zo_driver_soundresetdoublebuffer();
    zo_file_close(globalsound.musicfile);
    zo_mem_deallocdebug(globalsound.musicbuffer, __FILE__, __LINE__);
    // A null buffer is what marks the music as stopped, here and in zo_sound_updatemusic.
    globalsound.musicbuffer = nullptr;
    zo_sound_freewavinfo(globalsound.musicinfo);
    globalsound.musicinfo = nullptr;
}
