// Sample editing of sounds: frame access, conversion, insertion and deletion,
// generators, volume, mixing, normalising, smoothing and silence removal. Every
// operation unpacks the sound first and leaves it at level 0.
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"

static inline int32_t clamp16(int32_t x)
{
    return x < -32768 ? -32768 : x > 32767 ? 32767 : x;
}

// A float result as an int; beyond what any 16-bit store can tell apart it is held
// at +-2^20, so the conversion stays defined.
static inline int32_t truncf20(float v)
{
    return v > 1048576.0f ? 1048576 : v < -1048576.0f ? -1048576 : (int32_t)v;
}

// Valid only at level 0, and only until the data block is replaced by a level change, a splice or
// a takeover.
static inline int16_t *samplesof(zo_tsound *sound)
{
    return (int16_t *)sound->data;
}

// Frame i's values without range checks, the sound plain.
static inline void readframe(zo_tsound *sound, int32_t i, int32_t *l, int32_t *r)
{
    const int16_t *s = samplesof(sound);
    if (sound->stereo) {
        *l = s[2 * i];
        *r = s[2 * i + 1];
    } else {
        *l = *r = s[i];
    }
}

// Reads one frame, unpacking the sound if needed. Frames outside the sound, or a null sound, read
// as 0; conversion and mixing rely on that at the ends. Either result pointer may be null.
void zo_sound_getsample(zo_tsound *sound, int32_t frame, int32_t *left, int32_t *right)
{
    int32_t l = 0, r = 0;
    if (sound && frame >= 0 && frame < zo_sound_getnbsample(sound)) {
        zo_sound_crunch(sound, 0);
        readframe(sound, frame, &l, &r);
    }
    if (left)
        *left = l;
    if (right)
        *right = r;
}

// Writes one frame and ignores positions outside the sound. Values are clamped to 16 bits here, so
// the callers can pass sums and scaled values as they are.
void zo_sound_setsample(zo_tsound *sound, int32_t frame, int32_t left, int32_t right)
{
    if (!sound || frame < 0 || frame >= zo_sound_getnbsample(sound))
        return;
    zo_sound_crunch(sound, 0);
    left = clamp16(left);
    right = clamp16(right);
    int16_t *s = samplesof(sound);
    if (sound->stereo) {
        s[2 * frame] = (int16_t)left;
        s[2 * frame + 1] = (int16_t)right;
    } else {
        // A mono frame takes the mean of both values, after clamping: 40000 and 0 give 32767 >> 1
        // = 16383. Equal values come back unchanged, so reading and rewriting a mono frame loses
        // nothing.
        s[frame] = (int16_t)((left + right) >> 1);
    }
}

// The record takes over the contents of a freshly made sound, which is freed; the
// owner pair stays with the record.
static void sound_takeover(zo_tsound *sound, zo_tsound *made)
{
    // Saved first because the record copy below overwrites both fields.
    void *owner = sound->owner;
    zo_tsoundcallback release = sound->release;
    zo_mem_deallocdebug(sound->data, __FILE__, __LINE__);
    *sound = *made;
    sound->owner = owner;
    sound->release = release;
    // The samples now belong to sound. made must let go of them before it is freed, or they would
    // go with it.
    made->data = nullptr;
    made->owner = nullptr;
    zo_sound_free(made);
}

// Changes rate and channel count by building a new sound and taking it over. The size check comes
// before any smoothing, so a refused conversion leaves the samples as they were.
void zo_sound_convert(zo_tsound *sound, int32_t freq, int32_t stereo)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    freq = freq > 0 ? freq : 1;
    stereo = stereo < 0 ? 0 : stereo > 1 ? 1 : stereo;
    if (freq == sound->freq && stereo == sound->stereo)
        return;
    const int32_t frames = zo_sound_getnbsample(sound);
    // The length scales with the rate: 1000 frames from 44100 to 22050 give 500. The limit of 2^29
    // below keeps the size in bytes under 2^31 even in stereo.
    const float wanted = (float)freq * (float)frames / (float)sound->freq;
    // a sound that cannot be held is not made
    if (wanted >= 536870912.0f || !zo_lowmem_canalloc((int64_t)wanted * 2 * (stereo + 1)))
        return;
    const int32_t newframes = (int32_t)wanted;
    zo_tsound *made = zo_sound_create(sound->name, freq, stereo, newframes);
    // Before the rate drops, the source is smoothed to weaken tones the new rate cannot carry, and
    // a second time when the rate at least halves: 44100 to 32000 smooths once, 44100 to 22050
    // twice.
    if (freq != sound->freq && freq < sound->freq) {
        zo_sound_smooth(sound);
        if (sound->freq / 2 >= freq)
            zo_sound_smooth(sound);
    }
    const float step = (float)sound->freq / (float)freq;
    float p = 0.0f;
    for (int32_t i = 0; i < newframes; i++) {
        int32_t l, r;
        // Takes the source frame at or before p, without blending neighbours: from 22050 to 44100
        // the step is 0.5 and frames 0, 0, 1, 1 are read. At an equal rate i is used directly,
        // because a float stops counting single frames at 2^24.
        const int32_t from = freq == sound->freq ? i : (int32_t)p;
        zo_sound_getsample(sound, from, &l, &r);
        // Writing through zo_sound_setsample does the channel change: stereo is averaged to mono,
        // and mono is doubled to stereo.
        zo_sound_setsample(made, i, l, r);
        p += step;
    }
    sound_takeover(sound, made);
}

// Adds a wave to every frame, visited from the last to the first.
static void sound_generate(zo_tsound *sound, int32_t freq, int32_t amplitude, bool square)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    // Phase advance per frame, with 8192 units to a full turn: 441 Hz at a rate of 44100 gives
    // 81.92.
    const float step = 8192.0f * (float)freq / (float)sound->freq;
    float phase = 0.0f;
    for (int32_t i = zo_sound_getnbsample(sound) - 1; i >= 0; i--) {
        // beyond 32 bits the phase is a whole number of turns away from its angle
        const int32_t angle =
            std::fabs(phase) < 2147483648.0f ? (int32_t)phase : (int32_t)std::fmod(phase, 8192.0f);
        const float sine = zo_eng3d_getfsin(angle);
        int32_t add;
        if (square)
            add = truncf20(sine < 0.0f ? (float)amplitude : -(float)amplitude);
        else
            add = truncf20((float)amplitude * sine);
        int32_t l, r;
        readframe(sound, i, &l, &r);
        // The wave is added to what is there and the sum is clamped when written. truncf20 has
        // bounded add, so the sum cannot overflow.
        zo_sound_setsample(sound, i, l + add, r + add);
        phase += step;
    }
}

void zo_sound_generatesinus(zo_tsound *sound, int32_t freq, int32_t amplitude)
{
    sound_generate(sound, freq, amplitude, false);
}

void zo_sound_generatesquare(zo_tsound *sound, int32_t freq, int32_t amplitude)
{
    sound_generate(sound, freq, amplitude, true);
}

void zo_sound_copysound(zo_tsound *sound, int32_t position, zo_tsound *source)
{
    if (!sound || !source)
        return;
    // frames that fall outside the sound are dropped
    const int64_t first = position < 0 ? -(int64_t)position : 0;
    // first and last are frames of source, in 64 bits so that extreme positions do not overflow.
    // With position -3, a sound of 10 frames and a source of 5, frames 3 and 4 go to 0 and 1.
    int64_t last = (int64_t)zo_sound_getnbsample(sound) - position;
    if (last > zo_sound_getnbsample(source))
        last = zo_sound_getnbsample(source);
    for (int64_t i = first; i < last; i++) {
        int32_t l, r;
        zo_sound_getsample(source, (int32_t)i, &l, &r);
        zo_sound_setsample(sound, (int32_t)(position + i), l, r);
    }
}

// Adds second frame by frame, clamping the sums. The length of sound is kept: a longer second is
// cut off, a shorter one counts as 0 past its end.
void zo_sound_mixsound(zo_tsound *sound, zo_tsound *second)
{
    if (!sound || !second)
        return;
    for (int32_t i = zo_sound_getnbsample(sound) - 1; i >= 0; i--) {
        int32_t l, r, l2, r2;
        zo_sound_getsample(sound, i, &l, &r);
        zo_sound_getsample(second, i, &l2, &r2);
        zo_sound_setsample(sound, i, l + l2, r + r2);
    }
}

void zo_sound_normalize(zo_tsound *sound, int32_t peak)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    // A peak above 32767 is allowed; the louder samples are then clipped when written.
    peak = peak < 0 ? 0 : peak > 65535 ? 65535 : peak;
    const int32_t frames = zo_sound_getnbsample(sound);
    int32_t m = 0;
    for (int32_t i = 0; i < frames; i++) {
        int32_t l, r;
        readframe(sound, i, &l, &r);
        // m is the largest magnitude over both channels, so one factor serves both and their
        // balance is kept.
        m = l < 0 ? (-l > m ? -l : m) : (l > m ? l : m);
        m = r < 0 ? (-r > m ? -r : m) : (r > m ? r : m);
    }
    // A silent sound has nothing to scale, and m is the divisor below.
    if (m == 0)
        return;
    for (int32_t i = 0; i < frames; i++) {
        int32_t l, r;
        readframe(sound, i, &l, &r);
        // Multiplies before dividing to keep precision: with peak 32767 and m = 16384 a sample of
        // 8192 becomes 16383.
        zo_sound_setsample(sound, i, (int32_t)((int64_t)peak * l / m),
                           (int32_t)((int64_t)peak * r / m));
    }
}

// Smooths each channel in place with the weights, frames from first to last: the
// values behind a frame are already smoothed, those outside the sound count as 0.
static void sound_smoothwith(zo_tsound *sound, const int32_t *weights, int32_t reach)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    const int32_t frames = zo_sound_getnbsample(sound);
    const int32_t channels = sound->stereo + 1;
    int16_t *s = samplesof(sound);
    for (int32_t i = 0; i < frames; i++) {
        for (int32_t c = 0; c < channels; c++) {
            int32_t sum = 0;
            for (int32_t k = -reach; k <= reach; k++) {
                const int32_t j = i + k;
                if (j >= 0 && j < frames)
                    sum += weights[k + reach] * s[j * channels + c];
            }
            // The shift divides by 16, the sum of either weight table, so a level signal keeps its
            // height away from the ends. At the start it is damped: for a constant 1600 and the
            // weights of zo_sound_smooth, frame 0 sums to 12 * 1600 and becomes 1200, and frame 1
            // uses that 1200 and becomes 1425.
            s[i * channels + c] = (int16_t)clamp16(sum >> 4);
        }
    }
}

void zo_sound_smooth(zo_tsound *sound)
{
    static const int32_t weights[5] = {1, 3, 8, 3, 1};
    sound_smoothwith(sound, weights, 2);
}

void zo_sound_smoothmore(zo_tsound *sound)
{
    // Nine weights, again adding up to 16 as the shift requires, but with only 4 on the centre, so
    // the smoothing is stronger.
    static const int32_t weights[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
    sound_smoothwith(sound, weights, 4);
}

void zo_sound_clear(zo_tsound *sound)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    if (sound->data)
        std::memset(sound->data, 0, (size_t)sound->size);
}

// Replaces bytes [at, at + remove) of the plain data by insert bytes from source (zeros
// when source is null).
static void sound_splice(zo_tsound *sound, int32_t at, int32_t remove, const uint8_t *source,
                         int32_t insert)
{
    // The caller must have checked that at + remove lies within the data and that the new size
    // fits 32 bits. Removing 4 of 20 bytes at 8 gives 16, with a tail of 8 bytes moved from 12 to
    // 8.
    const int32_t size = sound->size - remove + insert;
    uint8_t *data =
        size > 0 ? (uint8_t *)zo_mem_clearallocdebug(size, __FILE__, __LINE__) : nullptr;
    // The new block comes cleared, so a null source leaves the inserted bytes at zero without
    // further work.
    if (data) {
        if (at > 0)
            std::memcpy(data, sound->data, (size_t)at);
        if (source && insert > 0)
            std::memcpy(data + at, source, (size_t)insert);
        const int32_t tail = sound->size - at - remove;
        if (tail > 0)
            std::memcpy(data + at + insert, sound->data + at + remove, (size_t)tail);
    }
    // Freed only after all copies, since source may be this same block when a sound is appended to
    // itself.
    zo_mem_deallocdebug(sound->data, __FILE__, __LINE__);
    sound->data = data;
    sound->size = size;
    sound->crunchsize = size;
}

void zo_sound_insertsample(zo_tsound *sound, int32_t count, int32_t position)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    const int32_t frames = zo_sound_getnbsample(sound);
    const int32_t frameb = 2 * (sound->stereo + 1);
    // position may equal frames, which inserts at the end. The size is checked in 64 bits because
    // count * frameb can exceed 32.
    if (count <= 0 || position < 0 || position > frames ||
        (int64_t)count * frameb + sound->size > 0x7FFFFFFF)
        return;
    sound_splice(sound, position * frameb, 0, nullptr, count * frameb);
}

void zo_sound_deletesample(zo_tsound *sound, int32_t count, int32_t position)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    const int32_t frames = zo_sound_getnbsample(sound);
    const int32_t frameb = 2 * (sound->stereo + 1);
    if (count <= 0 || position < 0 || (int64_t)position + count > frames)
        return;
    sound_splice(sound, position * frameb, count * frameb, nullptr, 0);
}

// position is a byte offset here, not a frame as in the two functions above: in stereo, 8 means
// frame 2. The bytes are inserted as they are, with no conversion of rate or channels.
void zo_sound_appendsound(zo_tsound *sound, zo_tsound *source, int32_t position)
{
    if (!sound || !source)
        return;
    zo_sound_crunch(sound, 0);
    zo_sound_crunch(source, 0);
    if (position < 0 || position > sound->size || source->size <= 0 || !source->data ||
        (int64_t)sound->size + source->size > 0x7FFFFFFF)
        return;
    sound_splice(sound, position, 0, source->data, source->size);
}

void zo_sound_changevolume(zo_tsound *sound, float factor)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    for (int32_t i = zo_sound_getnbsample(sound) - 1; i >= 0; i--) {
        int32_t l, r;
        readframe(sound, i, &l, &r);
        // Products are cut towards zero, so -5 at factor 0.5 becomes -2, and are clamped to 16
        // bits when written.
        zo_sound_setsample(sound, i, truncf20((float)l * factor), truncf20((float)r * factor));
    }
}

void zo_sound_removesilence(zo_tsound *sound)
{
    if (!sound)
        return;
    zo_sound_crunch(sound, 0);
    const int32_t frames = zo_sound_getnbsample(sound);
    // A frame is silent when both channels lie within 2048 of zero, limits included.
    auto silent = [sound](int32_t i) {
        int32_t l, r;
        readframe(sound, i, &l, &r);
        return l >= -2048 && l <= 2048 && r >= -2048 && r <= 2048;
    };
    int32_t lead = 0, trail = 0;
    while (lead < frames && silent(lead))
        lead++;
    while (trail < frames && silent(frames - 1 - trail))
        trail++;
    // One frame that is not silent stops both counts, so this holds unless the whole sound is
    // silent or empty.
    if (lead + trail < frames) {
        // The tail goes first, because its position is based on the old frame count. With frames 3
        // to 6 of 10 loud, 3 frames are cut at 7, then 3 at 0, and 4 remain. A count of 0 does
        // nothing.
        zo_sound_deletesample(sound, trail, frames - trail);
        zo_sound_deletesample(sound, lead, 0);
    } else {
        zo_sound_deletesample(sound, frames, 0);
    }
}
