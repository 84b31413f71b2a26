// Software voice mixer for scripts: up to 16 voices of 16-bit samples held in one
// pool, summed on request into a buffer of 32-bit left and right sums.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tvirtualmem;
struct zo_tvirtualmemnode;

enum {
    ZO_SOUNDMIXER_NBVOICE = 16,
    ZO_SOUNDMIXER_MINBUFFER = 1024, // bytes
    ZO_SOUNDMIXER_MAXPANNING = 255,
    ZO_SOUNDMIXER_MAXVOLUME = 255,
};
// Nodes of the pool allocator: one per voice block and one per free gap, and the
// 16 blocks leave at most 17 gaps, so a voice that fits always finds its node.
enum { ZO_SOUNDMIXER_NBNODE = 2 * ZO_SOUNDMIXER_NBVOICE + 1 };

// Voice state bits.
enum {
    ZO_SOUNDMIXER_ALLOCATED = 1,
    ZO_SOUNDMIXER_PLAYING = 2,
    ZO_SOUNDMIXER_PAUSED = 4,
    ZO_SOUNDMIXER_LOOPING = 8,
    ZO_SOUNDMIXER_ENDED = 16, // reached the end of its data at least once
};

struct zo_tsoundmixervoice {
    int32_t state;
    int32_t position;          // byte offset of the next sample in the data
    int32_t estimatedposition; // position estimated from elapsed time
    int32_t frequency;         // Hz, >= 0
    int32_t panning;           // -255..255
    int32_t volume;            // 0..255
    int32_t stereo;            // 0 mono, 1 interleaved left and right
    int32_t size;              // bytes, even, at least 4
    zo_tvirtualmemnode *block; // the pool allocator's node of the data
    int16_t *data;             // samples in the processor's byte order, written by the script
};

// The module's one record, zero while stopped.
struct zo_tsoundmixer {
    int32_t started;
    int32_t poolsize; // bytes
    void *pool;
    zo_tvirtualmem *poolallocator;
    zo_tsoundmixervoice voice[ZO_SOUNDMIXER_NBVOICE];
    int32_t mode;       // 1 or 2; checked by the start only
    int32_t frequency;  // mixing frequency, Hz
    int32_t buffersize; // bytes: per output frame an int32 left and an int32 right sum
    int32_t *buffer;
    int32_t peakvoices; // most voices mixed in one update since the start
};
extern zo_tsoundmixer *const ptr_tsoundmixer;

// Starts the mixer and answers its mixing buffer. Null when already started (nothing
// changes), or, leaving it stopped, for a buffer size below 1024 or not a multiple of
// 4, a mode other than 1 or 2, or a negative pool size.
int32_t *zo_soundmixer_init(int32_t mode, int32_t buffersize, int32_t frequency, int32_t poolsize);
// Stops a started mixer and frees its pool and buffer.
void zo_soundmixer_reset();
// Mixes one buffer from the voices being mixed (allocated, playing, not paused).
void zo_soundmixer_update();
// Advances every mixed voice's estimated position by the last frame's duration.
void zo_soundmixer_updateestimation();

// Voice operations do nothing on a stopped mixer or a voice outside 0..15.
// Takes size bytes of the pool for a free voice; null for a stereo flag other than
// 0 or 1, an odd size or one below 4, or when the pool has no room.
void *zo_soundmixer_allocvoice(int32_t voice, int32_t stereo, int32_t size);
void zo_soundmixer_freevoice(int32_t voice);
// The lowest free voice, -1 when none is free or the mixer is stopped.
int32_t zo_soundmixer_findfreevoice();
// Starts an allocated voice that is not playing; flags bit 8 makes it loop. Values
// are limited to their ranges.
void zo_soundmixer_playvoice(int32_t voice, int32_t position, int32_t frequency, int32_t volume,
                             int32_t panning, int32_t flags);
void zo_soundmixer_stopvoice(int32_t voice);
void zo_soundmixer_pausevoice(int32_t voice);
void zo_soundmixer_resumevoice(int32_t voice);
// Writes an allocated voice's values, zeros otherwise.
void zo_soundmixer_getvoicestate(int32_t voice, int32_t *position, int32_t *estimatedposition,
                                 int32_t *frequency, int32_t *volume, int32_t *panning,
                                 int32_t *state);
// Changes a playing voice's position, frequency, volume, panning and looping.
void zo_soundmixer_changevoicestate(int32_t voice, int32_t position, int32_t estimatedposition,
                                    int32_t frequency, int32_t volume, int32_t panning,
                                    int32_t flags);

// Script registration (14 names).
void zo_soundmixer_ginstall(zo_tvub *script);
