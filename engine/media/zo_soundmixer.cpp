// Software voice mixer: voices live in one pool carved by the range allocator and are
// summed, resampled by a fixed-point step, into 32-bit left and right sums.
#include "engine/media/zo_soundmixer.h"

#include <cstring>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_virtualmem.h"
#include "engine/script/zo_vubwrap.h"

// Mixes 16-bit voices into one interleaved 32-bit stereo buffer. zo_soundmixer_init makes the
// sample pool and the buffer, zo_soundmixer_allocvoice gives a voice room in the pool for the
// caller to fill, and zo_soundmixer_playvoice sets its position and levels. zo_soundmixer_update
// then clears the buffer, adds the voices that play unpaused, moves them on and shifts the sums
// down. Everything lives in the single soundmixer_state, and a voice's state bits decide which
// calls act on it.
static zo_tsoundmixer soundmixer_state;
zo_tsoundmixer *const ptr_tsoundmixer = &soundmixer_state;

static const char soundmixer_source[] = "zo_soundmixer";

// Calls that take a voice number go through here. Null means not started or out of range, and the
// callers then do nothing or report an empty voice.
static zo_tsoundmixervoice *getvoice(int32_t voice)
{
    if (!soundmixer_state.started || voice < 0 || voice >= ZO_SOUNDMIXER_NBVOICE)
        return nullptr;
    return &soundmixer_state.voice[voice];
}

static int32_t limit(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A paused voice keeps its PLAYING bit, so PAUSED has to be tested as well.
static bool ismixed(const zo_tsoundmixervoice &v)
{
    return (v.state & (ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_PAUSED)) ==
           (ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_PLAYING);
}

static void setlevels(zo_tsoundmixervoice *v, int32_t frequency, int32_t volume, int32_t panning)
{
    // There is no upper limit: a high frequency gives a larger step in zo_soundmixer_update. 0
    // holds the voice on one frame unless the mixing frequency is 0 too.
    v->frequency = frequency < 0 ? 0 : frequency;
    v->panning = limit(panning, -ZO_SOUNDMIXER_MAXPANNING, ZO_SOUNDMIXER_MAXPANNING);
    v->volume = limit(volume, 0, ZO_SOUNDMIXER_MAXVOLUME);
}

int32_t *zo_soundmixer_init(int32_t mode, int32_t buffersize, int32_t frequency, int32_t poolsize)
{
    zo_tsoundmixer &m = soundmixer_state;
    // A running mixer is left alone; zo_soundmixer_reset has to come before another init.
    if (m.started)
        return nullptr;
    m = zo_tsoundmixer();
    // Checked before anything is allocated, so a refusal leaves nothing to release and the mixer
    // not started. buffersize is in bytes.
    if (buffersize < ZO_SOUNDMIXER_MINBUFFER || buffersize % 4 != 0 || (mode != 1 && mode != 2) ||
        poolsize < 0)
        return nullptr;
    m.started = 1;
    m.poolsize = poolsize;
    m.pool = poolsize > 0 ? zo_mem_allocdebug(poolsize, __FILE__, __LINE__) : nullptr;
    m.poolallocator = zo_virtualmem_new(m.pool, poolsize, ZO_SOUNDMIXER_NBNODE);
    m.mode = mode;
    m.frequency = frequency;
    m.buffersize = buffersize;
    m.buffer = (int32_t *)zo_mem_clearallocdebug(buffersize, __FILE__, __LINE__);
    // The mixer keeps ownership. The caller reads the result of each update here until
    // zo_soundmixer_reset.
    return m.buffer;
}

void zo_soundmixer_reset()
{
    zo_tsoundmixer &m = soundmixer_state;
    if (!m.started)
        return;
    // The allocator goes before the pool it manages. Sample pointers given out by
    // zo_soundmixer_allocvoice end here too.
    zo_virtualmem_free(m.poolallocator);
    if (m.pool)
        zo_mem_deallocdebug(m.pool, __FILE__, __LINE__);
    zo_mem_deallocdebug(m.buffer, __FILE__, __LINE__);
    m = zo_tsoundmixer();
}

// size is in bytes. Being even and at least 4, it holds one whole stereo frame, so the value count
// in zo_soundmixer_update is never 0 and can be divided by. A voice that is already allocated is
// refused and must be freed first.
void *zo_soundmixer_allocvoice(int32_t voice, int32_t stereo, int32_t size)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    if (!v || (v->state & ZO_SOUNDMIXER_ALLOCATED) || (stereo != 0 && stereo != 1) || size < 4 ||
        size % 2 != 0)
        return nullptr;
    *v = zo_tsoundmixervoice();
    v->state = ZO_SOUNDMIXER_ALLOCATED;
    v->stereo = stereo;
    v->size = size;
    v->data = (int16_t *)zo_virtualmem_allocdebug(soundmixer_state.poolallocator, &v->block, size,
                                                  __FILE__, __LINE__);
    // When the pool has no room the slot becomes free again, so zo_soundmixer_findfreevoice can
    // offer it.
    if (!v->data)
        *v = zo_tsoundmixervoice();
    return v->data;
}

void zo_soundmixer_freevoice(int32_t voice)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    if (!v || !(v->state & ZO_SOUNDMIXER_ALLOCATED))
        return;
    // Works on a playing voice too: clearing the record below also drops PLAYING, so the next
    // update does not read the released data. The block is needed here, hence the order.
    zo_virtualmem_deallocdebug(soundmixer_state.poolallocator, v->block, __FILE__, __LINE__);
    *v = zo_tsoundmixervoice();
}

// Reserves nothing: the same number comes back until zo_soundmixer_allocvoice takes it.
int32_t zo_soundmixer_findfreevoice()
{
    if (!soundmixer_state.started)
        return -1;
    for (int32_t i = 0; i < ZO_SOUNDMIXER_NBVOICE; i++)
        if (!(soundmixer_state.voice[i].state & ZO_SOUNDMIXER_ALLOCATED))
            return i;
    return -1;
}

void zo_soundmixer_playvoice(int32_t voice, int32_t position, int32_t frequency, int32_t volume,
                             int32_t panning, int32_t flags)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    // A paused voice still counts as playing, so a play request on it is ignored; it has to be
    // resumed, or stopped and played anew.
    if (!v || !(v->state & ZO_SOUNDMIXER_ALLOCATED) || (v->state & ZO_SOUNDMIXER_PLAYING))
        return;
    v->state &= ~(ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_PAUSED | ZO_SOUNDMIXER_LOOPING |
                  ZO_SOUNDMIXER_ENDED);
    v->state |= ZO_SOUNDMIXER_PLAYING | (flags & ZO_SOUNDMIXER_LOOPING);
    // A byte offset held inside the data: with a size of 1000, a position of 5000 becomes 999.
    v->position = limit(position, 0, v->size - 1);
    v->estimatedposition = v->position;
    setlevels(v, frequency, volume, panning);
}

void zo_soundmixer_stopvoice(int32_t voice)
{
    // The voice stays allocated with its data. One that ran out has lost PLAYING already, so
    // stopping it changes nothing and its ENDED bit stays readable.
    zo_tsoundmixervoice *v = getvoice(voice);
    if (v && (v->state & ZO_SOUNDMIXER_PLAYING))
        v->state &= ~(ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_PAUSED | ZO_SOUNDMIXER_LOOPING |
                      ZO_SOUNDMIXER_ENDED);
}

void zo_soundmixer_pausevoice(int32_t voice)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    if (v && (v->state & ZO_SOUNDMIXER_PLAYING))
        v->state |= ZO_SOUNDMIXER_PAUSED;
}

void zo_soundmixer_resumevoice(int32_t voice)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    if (v && (v->state & ZO_SOUNDMIXER_PLAYING))
        v->state &= ~ZO_SOUNDMIXER_PAUSED;
}

void zo_soundmixer_getvoicestate(int32_t voice, int32_t *position, int32_t *estimatedposition,
                                 int32_t *frequency, int32_t *volume, int32_t *panning,
                                 int32_t *state)
{
    // Stands in for a free or invalid voice, so the outputs are written in that case too.
    zo_tsoundmixervoice none = zo_tsoundmixervoice();
    const zo_tsoundmixervoice *v = getvoice(voice);
    if (!v || !(v->state & ZO_SOUNDMIXER_ALLOCATED))
        v = &none;
    if (position)
        *position = v->position;
    if (estimatedposition)
        *estimatedposition = v->estimatedposition;
    if (frequency)
        *frequency = v->frequency;
    if (volume)
        *volume = v->volume;
    if (panning)
        *panning = v->panning;
    if (state)
        *state = v->state;
}

// Moves and retunes a voice while it plays, paused or not. The PLAYING and PAUSED bits stay as
// they are.
void zo_soundmixer_changevoicestate(int32_t voice, int32_t position, int32_t estimatedposition,
                                    int32_t frequency, int32_t volume, int32_t panning,
                                    int32_t flags)
{
    zo_tsoundmixervoice *v = getvoice(voice);
    if (!v || !(v->state & ZO_SOUNDMIXER_PLAYING))
        return;
    // Clearing ENDED lets the caller notice the next wrap of a looping voice, because mixframes
    // sets it again. Flags without LOOPING let the voice run out at the end of its data.
    v->state &= ~(ZO_SOUNDMIXER_LOOPING | ZO_SOUNDMIXER_ENDED);
    v->state |= flags & ZO_SOUNDMIXER_LOOPING;
    if (position >= v->size) {
        v->position = v->size - 1;
        v->estimatedposition = v->size - 1;
    } else if (position < 0) {
        v->position = 0;
        v->estimatedposition = 0;
    } else {
        v->position = position;
        // Taken as given. If it lies behind position, the next zo_soundmixer_update that mixes the
        // voice raises it.
        v->estimatedposition = estimatedposition;
    }
    setlevels(v, frequency, volume, panning);
}

void zo_soundmixer_updateestimation()
{
    zo_tsoundmixer &m = soundmixer_state;
    if (!m.started)
        return;
    int64_t ms = zo_driver_gettimer();
    for (zo_tsoundmixervoice &v : m.voice) {
        if (!ismixed(v))
            continue;
        // Done in 64 bits, as 100000 ms at 44100 already makes a product of 4410000000.
        int64_t e = (int64_t)v.estimatedposition + ms * v.frequency / 1000;
        e %= v.size;
        // The remainder keeps the sign in C++, so a negative one is folded back: -30 with a size
        // of 1000 becomes 970.
        v.estimatedposition = int32_t(e < 0 ? e + v.size : e);
    }
}

// Adds frames of one voice into out, starting at value u of its data, and answers how
// many frames were mixed: all of them, or fewer when a voice that does not loop ended.
// step is the advance per frame in 1/256 frames. count is the number of values that
// hold whole frames, so a stereo frame never reads past the data.
template <bool Stereo, bool Unity>
static int32_t mixframes(zo_tsoundmixervoice &v, int32_t *out, int32_t frames, int64_t &u,
                         int64_t count, int64_t step, int32_t leftgain, int32_t rightgain)
{
    constexpr int64_t width = Stereo ? 2 : 1;
    const int16_t *data = v.data;
    int64_t fraction = 0;
    int32_t f = 0;
    while (f < frames) {
        if (u >= count) {
            // Set for looping voices as well, where it tells that the data wrapped.
            v.state |= ZO_SOUNDMIXER_ENDED;
            if (!(v.state & ZO_SOUNDMIXER_LOOPING)) {
                // ENDED stays while PLAYING goes, so the caller can see that the voice ran out.
                // The rest of the buffer gets nothing from it.
                v.state &= ~(ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_PAUSED);
                u = 0;
                return f;
            }
            // A large step can pass the end by several frames, and the remainder keeps that
            // distance. For stereo count is even, so u stays on a left value.
            u %= count;
        }
        if (step == 256) {
            // one frame per frame: run up to the end of the data without checks
            int64_t n = (count - u) / width;
            // u is below count here, and both are even for stereo, so n is at least 1 and the loop
            // moves on. Reaching the end is handled at the top of the next round.
            if (n > frames - f)
                n = frames - f;
            const int16_t *s = data + u;
            int32_t *o = out + 2 * f;
            for (int64_t i = 0; i < n; i++, s += width, o += 2) {
                int32_t l = s[0], r = Stereo ? s[1] : s[0];
                if (Unity) {
                    o[0] += l;
                    o[1] += r;
                } else {
                    o[0] += (leftgain * l) >> 8;
                    o[1] += (rightgain * r) >> 8;
                }
            }
            f += int32_t(n);
            u += n * width;
            continue;
        }
        int32_t l = data[u], r = Stereo ? data[u + 1] : data[u];
        if (Unity) {
            out[2 * f] += l;
            out[2 * f + 1] += r;
        } else {
            out[2 * f] += (leftgain * l) >> 8;
            out[2 * f + 1] += (rightgain * r) >> 8;
        }
        f++;
        // A voice at 11025 in a 44100 mix has a step of 64: fraction goes 64, 128, 192, 256, so u
        // moves one frame after four output frames. A step of 512 takes every second frame.
        fraction += step;
        u += (fraction >> 8) * width;
        fraction &= 255;
    }
    // the end may fall exactly on the buffer's last frame
    if (u >= count) {
        // Without this the voice would still show as playing until the next update, with a
        // position past its last whole frame.
        v.state |= ZO_SOUNDMIXER_ENDED;
        if (v.state & ZO_SOUNDMIXER_LOOPING) {
            u %= count;
        } else {
            v.state &= ~(ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_PAUSED);
            u = 0;
        }
    }
    return f;
}

typedef int32_t (*mixfunction)(zo_tsoundmixervoice &, int32_t *, int32_t, int64_t &, int64_t,
                               int64_t, int32_t, int32_t);
// Indexed by stereo, which zo_soundmixer_allocvoice limits to 0 or 1, and then by unity. Both are
// template parameters, so they are settled before the sample loops run.
static const mixfunction mixers[2][2] = {{&mixframes<false, false>, &mixframes<false, true>},
                                         {&mixframes<true, false>, &mixframes<true, true>}};

void zo_soundmixer_update()
{
    zo_tsoundmixer &m = soundmixer_state;
    if (!m.started)
        return;
    memset(m.buffer, 0, (size_t)m.buffersize);
    // A frame is two 32-bit sums, 8 bytes, so 4096 bytes hold 512 frames. If 4 bytes are left
    // over, that last sum stays 0.
    int32_t frames = m.buffersize / 8;
    int32_t mixed = 0;
    for (zo_tsoundmixervoice &v : m.voice) {
        if (!ismixed(v))
            continue;
        if (v.estimatedposition < v.position)
            v.estimatedposition = v.position;
        // Positions and sizes are in bytes, while count and u are in 16-bit values. A stereo size
        // of 6 gives 3 values, cut to 2 below.
        int64_t count = v.size / 2;
        int64_t u = v.position / 2;
        if (v.stereo) {
            // whole frames only: an odd last value is never read, and a position
            // inside a frame starts at that frame
            count &= ~int64_t(1);
            u &= ~int64_t(1);
        }
        int32_t leftgain = v.volume, rightgain = v.volume;
        // Panning lowers the far side and leaves the near one: volume 200 at -100 gives 200 * 155
        // / 255 = 121 on the right and 200 on the left.
        if (v.panning < 0)
            rightgain = v.volume * (v.panning + 255) / 255;
        else if (v.panning > 0)
            leftgain = v.volume * (255 - v.panning) / 255;
        // Full volume in the centre takes the plain additions in mixframes, without gain or shift.
        bool unity = v.volume == ZO_SOUNDMIXER_MAXVOLUME && v.panning == 0;
        // a mixing frequency of 0 (or below) holds a voice at another frequency still
        int64_t step = v.frequency == m.frequency ? 256
                       : m.frequency > 0          ? (int64_t)v.frequency * 256 / m.frequency
                                                  : 0;
        mixers[v.stereo][unity](v, m.buffer, frames, u, count, step, leftgain, rightgain);
        // Back to bytes. mixframes leaves u below count, so the position stays inside the data.
        v.position = int32_t(2 * u);
        mixed++;
    }
    // The peak does not fall until a reset, so the output level does not jump up when voices end.
    if (mixed > m.peakvoices)
        m.peakvoices = mixed;
    // Brings the sums back towards 16-bit range: four voices at 32767 add up to 131068, and >> 2
    // gives 32767. A peak of five to eight shifts by 3, more by 4, and a lone voice by 2 like
    // four.
    int32_t shift = m.peakvoices == 0 ? 0 : m.peakvoices <= 4 ? 2 : m.peakvoices <= 8 ? 3 : 4;
    if (shift)
        for (int32_t i = 0, n = m.buffersize / 4; i < n; i++)
            m.buffer[i] >>= shift;
}

// clang-format off
#define ZO_SOUNDMIXER_SCRIPT(X) \
    X(ginstall, zo_soundmixer_ginstall, "o", INT) \
    X(init, zo_soundmixer_init, "iiii", VOID) \
    X(reset, zo_soundmixer_reset, "", INT) \
    X(update, zo_soundmixer_update, "", INT) \
    X(updateestimation, zo_soundmixer_updateestimation, "", INT) \
    X(allocvoice, zo_soundmixer_allocvoice, "iii", VOID) \
    X(freevoice, zo_soundmixer_freevoice, "i", INT) \
    X(findfreevoice, zo_soundmixer_findfreevoice, "", INT) \
    X(playvoice, zo_soundmixer_playvoice, "iiiiii", INT) \
    X(stopvoice, zo_soundmixer_stopvoice, "i", INT) \
    X(getvoicestate, zo_soundmixer_getvoicestate, "iIIIIII", INT) \
    X(changevoicestate, zo_soundmixer_changevoicestate, "iiiiiii", INT) \
    X(pausevoice, zo_soundmixer_pausevoice, "i", INT) \
    X(resumevoice, zo_soundmixer_resumevoice, "i", INT)
// clang-format on

#define GEN_ZO_SOUNDMIXER_DEFINE(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(soundmixer, soundmixer_source, name, fn, kinds)
// Expands the list into wrappers, ahead of the table made from the same list. The kinds follow the
// native parameters: "iIIIIII" is the voice number and the six output pointers of getvoicestate.
ZO_SOUNDMIXER_SCRIPT(GEN_ZO_SOUNDMIXER_DEFINE)
static const zo_tvubreg soundmixer_scripttable[] = {
#define GEN_ZO_SOUNDMIXER_ENTRY(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(soundmixer, "zo_soundmixer_", name, kind)
    ZO_SOUNDMIXER_SCRIPT(GEN_ZO_SOUNDMIXER_ENTRY)};

void zo_soundmixer_ginstall(zo_tvub *script)
{
    // The count comes from the table, so it follows changes to the list.
    zo_vub_registertable(
        script, soundmixer_scripttable,
        int32_t(sizeof(soundmixer_scripttable) / sizeof(soundmixer_scripttable[0])));
}
