// Voices of the stand-in's audio library: a pool of voice records and the software
// mixer that plays them, for exactly the time that passed on the (virtual) clock, to a
// 32 kHz stereo sink that discards the sound unless a test captures it.
#include <cstring>
#include <vector>

#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

struct AXVPB {
    uint32_t index;
    bool acquired;
    uint16_t state;
    AXPBADDR addr;
    int32_t coef[16];
    AXPBADPCMLOOP loop;
    sdk_adpcm_cursor cursor;
    uint32_t volume; // envelope, 0x8000 = 1
    uint32_t left, right;
    uint32_t ratio; // 16.16
    uint32_t frac;
    int32_t previous, next; // the two samples the resampler runs between
};

namespace
{

struct ax_t {
    std::vector<AXVPB> voices;
    uint32_t limit;
    OSTime start;  // clock at the library's start
    int64_t mixed; // output frames mixed since then
    int16_t *capture;
    int32_t capturesize;
    int32_t captured;
};

ax_t g_ax;

int32_t clamp16(int64_t x)
{
    return x < -32768 ? -32768 : x > 32767 ? 32767 : (int32_t)x;
}

// The voice's next sample at its own rate; past the end it loops or stops.
int32_t ax_decode(AXVPB &v)
{
    if ((v.cursor.address & 15) < 2)
        v.cursor.address = (v.cursor.address & ~15u) + 2;
    if (v.cursor.address > v.addr.endAddress) {
        if (!v.addr.loopFlag) {
            v.state = AX_PB_STATE_STOP;
            return 0;
        }
        // the loop context carries the history across the loop point
        v.cursor.address = v.addr.loopAddress;
        v.cursor.h1 = v.loop.loop_yn1;
        v.cursor.h2 = v.loop.loop_yn2;
    }
    return sdk_adpcm_next(v.coef, v.addr.data, (int64_t)v.addr.bytes * 2, &v.cursor);
}

void ax_mixframes(int64_t frames)
{
    for (int64_t f = 0; f < frames; f++) {
        int64_t l = 0, r = 0;
        for (AXVPB &v : g_ax.voices) {
            if (!v.acquired || v.state != AX_PB_STATE_RUN)
                continue;
            v.frac += v.ratio;
            while (v.frac >= 65536 && v.state == AX_PB_STATE_RUN) {
                v.frac -= 65536;
                v.previous = v.next;
                v.next = ax_decode(v);
            }
            const int64_t s =
                v.previous + (((int64_t)(v.next - v.previous) * (v.frac & 0xFFFF)) >> 16);
            const int64_t sv = (s * v.volume) >> 15;
            l += (sv * v.left) >> 15;
            r += (sv * v.right) >> 15;
        }
        if (g_ax.capture && g_ax.captured < g_ax.capturesize) {
            g_ax.capture[2 * g_ax.captured] = (int16_t)clamp16(l);
            g_ax.capture[2 * g_ax.captured + 1] = (int16_t)clamp16(r);
            g_ax.captured++;
        }
    }
}

AXVPB *ax_voice(AXVPB *voice)
{
    return voice && voice->acquired ? voice : nullptr;
}

} // namespace

void sdk_ax_start(uint32_t voices)
{
    g_ax = ax_t();
    g_ax.voices.resize(voices);
    for (uint32_t i = 0; i < voices; i++)
        g_ax.voices[i].index = i;
    g_ax.limit = voices;
    g_ax.start = OSGetTime();
}

void sdk_ax_stop()
{
    g_ax = ax_t();
}

void sdk_ax_mix()
{
    // output frames due by now, counted from the start so no fraction is lost
    const int64_t due =
        (int64_t)((OSGetTime() - g_ax.start) * (__int128)AX_OUTPUT_RATE / OS_TIMER_CLOCK);
    if (due > g_ax.mixed) {
        if (!g_ax.voices.empty())
            ax_mixframes(due - g_ax.mixed);
        g_ax.mixed = due;
    }
}

void sdk_ax_setvoicelimit(uint32_t voices)
{
    g_ax.limit = voices;
}

void sdk_ax_capture(int16_t *buffer, int32_t frames)
{
    sdk_ax_mix();
    g_ax.capture = buffer;
    g_ax.capturesize = buffer ? frames : 0;
    g_ax.captured = 0;
}

int32_t sdk_ax_getcaptured()
{
    sdk_ax_mix();
    return g_ax.captured;
}

AXVPB *AXAcquireVoice(uint32_t, AXVoiceCallback, uint32_t)
{
    sdk_ax_mix();
    uint32_t inuse = 0;
    for (const AXVPB &v : g_ax.voices)
        inuse += v.acquired;
    if (inuse >= g_ax.limit)
        return nullptr;
    for (AXVPB &v : g_ax.voices)
        if (!v.acquired) {
            const uint32_t index = v.index;
            v = AXVPB();
            v.index = index;
            v.acquired = true;
            v.volume = v.left = v.right = 0x8000;
            v.ratio = 65536;
            return &v;
        }
    return nullptr;
}

void AXFreeVoice(AXVPB *voice)
{
    sdk_ax_mix();
    if (ax_voice(voice))
        voice->acquired = false;
}

void AXSetVoiceType(AXVPB *, uint16_t) {}

void AXSetVoiceAddr(AXVPB *voice, const AXPBADDR *addr)
{
    if (!ax_voice(voice) || !addr)
        return;
    voice->addr = *addr;
    voice->cursor.address = addr->currentAddress;
}

void AXSetVoiceAdpcm(AXVPB *voice, const AXPBADPCM *adpcm)
{
    if (!ax_voice(voice) || !adpcm)
        return;
    for (int32_t k = 0; k < 16; k++)
        voice->coef[k] = adpcm->a[k / 2][k % 2];
    voice->cursor.h1 = adpcm->yn1;
    voice->cursor.h2 = adpcm->yn2;
}

void AXSetVoiceAdpcmLoop(AXVPB *voice, const AXPBADPCMLOOP *loop)
{
    if (ax_voice(voice) && loop)
        voice->loop = *loop;
}

void AXSetVoiceMix(AXVPB *voice, const AXPBMIX *mix)
{
    if (ax_voice(voice) && mix) {
        voice->left = mix->vL;
        voice->right = mix->vR;
    }
}

void AXSetVoiceVe(AXVPB *voice, const AXPBVE *ve)
{
    sdk_ax_mix();
    if (ax_voice(voice) && ve)
        voice->volume = ve->currentVolume;
}

void AXSetVoiceSrcType(AXVPB *, uint32_t) {}

void AXSetVoiceSrc(AXVPB *voice, const AXPBSRC *src)
{
    sdk_ax_mix();
    if (ax_voice(voice) && src)
        voice->ratio = (uint32_t)src->ratioHi << 16 | src->ratioLo;
}

void AXSetVoiceState(AXVPB *voice, uint16_t state)
{
    sdk_ax_mix();
    if (ax_voice(voice))
        voice->state = state ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

uint16_t sdk_ax_getvoicestate(AXVPB *voice)
{
    sdk_ax_mix();
    return ax_voice(voice) ? voice->state : (uint16_t)AX_PB_STATE_STOP;
}

uint32_t sdk_ax_getratio(AXVPB *voice)
{
    return ax_voice(voice) ? voice->ratio : 0;
}

uint16_t sdk_ax_getvolume(AXVPB *voice)
{
    return ax_voice(voice) ? (uint16_t)voice->volume : 0;
}

uint32_t sdk_ax_getaddress(AXVPB *voice)
{
    sdk_ax_mix();
    return ax_voice(voice) ? voice->cursor.address : 0;
}
