// Voices of the stand-in's audio library: a pool of voice records and the software
// mixer that plays them, for exactly the time that passed on the (virtual) clock, to a
// 32 kHz stereo sink that discards the sound unless a test captures it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

// One record of the pool. The setters below fill it and the mixer advances cursor, frac, previous
// and next; acquiring it again clears all but the index.
struct AXVPB {
    uint32_t index;
    bool acquired;
    uint16_t state;
    AXPBADDR addr;
    int32_t coef[16];
    AXPBADPCMLOOP loop;
    sdk_adpcm_cursor cursor;
    uint32_t volume; // envelope, 0x8000 = 1
    // Gains per side on the same scale as the volume, 0x8000 for unchanged.
    uint32_t left, right;
    // Voice samples used per output frame: 32768 plays a 16 kHz sound at its own pitch on the 32
    // kHz output.
    uint32_t ratio; // 16.16
    uint32_t frac;
    int32_t previous, next; // the two samples the resampler runs between
};

namespace
{

// The whole state of the library. The voices are sized only at the start, so pointers to them stay
// valid until the library is stopped or started again.
struct ax_t {
    std::vector<AXVPB> voices;
    uint32_t limit;
    OSTime start;  // clock at the library's start
    int64_t mixed; // output frames mixed since then
    // The buffer belongs to the caller and holds two values per frame; the sizes below count
    // frames.
    int16_t *capture;
    int32_t capturesize;
    int32_t captured;
    // the audio file: written as a temporary file, renamed over the named one at the end
    FILE *sink;
    std::string sinkname;
    int64_t sinkframes;
    // the host's audio device
    sdk_taxoutput output;
    void *outputcontext;
};

ax_t g_ax;

void putle(uint8_t *p, int32_t n, uint32_t v)
{
    for (int32_t i = 0; i < n; i++, v >>= 8)
        p[i] = (uint8_t)v;
}

// The WAV header of a 32 kHz 16-bit stereo file of that many frames.
void wavheader(uint8_t *h, int64_t frames)
{
    const uint32_t data = (uint32_t)(frames * 4);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is the remaining 36 of the header plus
    // the data: 32000 frames give 128000 + 36.
    putle(h + 4, 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putle(h + 16, 4, 16);
    putle(h + 20, 2, 1);
    putle(h + 22, 2, 2);
    putle(h + 24, 4, AX_OUTPUT_RATE);
    putle(h + 28, 4, AX_OUTPUT_RATE * 4);
    putle(h + 32, 2, 4);
    putle(h + 34, 2, 16);
    std::memcpy(h + 36, "data", 4);
    putle(h + 40, 4, data);
}

void sinkopen()
{
    const std::string &name = sdk_settings().audiooutput;
    if (name.empty())
        return;
    g_ax.sinkname = name;
    g_ax.sink = fopen((name + ".tmp").c_str(), "wb");
    if (!g_ax.sink) {
        fprintf(stderr, "sdk: cannot write the audio file %s\n", name.c_str());
        return;
    }
    // A header for no frames holds the place until sinkclose knows the length and writes over it.
    uint8_t h[44];
    wavheader(h, 0);
    fwrite(h, 1, 44, g_ax.sink);
}

// Completes the file and puts it in place; a failed write leaves the old file.
void sinkclose()
{
    if (!g_ax.sink)
        return;
    uint8_t h[44];
    wavheader(h, g_ax.sinkframes);
    bool ok = fseek(g_ax.sink, 0, SEEK_SET) == 0 && fwrite(h, 1, 44, g_ax.sink) == 44 &&
              fflush(g_ax.sink) == 0;
    // fclose stands first so that the file is closed even after an earlier step has failed, and
    // its own result counts because buffered data may fail only then.
    ok = fclose(g_ax.sink) == 0 && ok;
    g_ax.sink = nullptr;
    const std::string temp = g_ax.sinkname + ".tmp";
    if (!ok || std::rename(temp.c_str(), g_ax.sinkname.c_str()) != 0) {
        fprintf(stderr, "sdk: the audio file %s was not written\n", g_ax.sinkname.c_str());
        std::remove(temp.c_str());
    }
}

int32_t clamp16(int64_t x)
{
    return x < -32768 ? -32768 : x > 32767 ? 32767 : (int32_t)x;
}

// The voice's next sample at its own rate; past the end it loops or stops.
int32_t ax_decode(AXVPB &v)
{
    if ((v.cursor.address & 15) < 2)
        v.cursor.address = (v.cursor.address & ~15u) + 2;
    // The end address is that of the last sample, so it still plays, and only an address past it
    // loops or stops.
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
    // The output gets the frames in runs of at most 256: 600 frames arrive as 256, 256 and 88.
    enum { RUN = 256 };
    int16_t run[RUN * 2];
    int32_t inrun = 0;
    for (int64_t f = 0; f < frames; f++) {
        // The voices are summed in 64 bits and clipped once at the end, so loud voices that cancel
        // each other out do not distort.
        int64_t l = 0, r = 0;
        for (AXVPB &v : g_ax.voices) {
            if (!v.acquired || v.state != AX_PB_STATE_RUN)
                continue;
            v.frac += v.ratio;
            // At ratio 131072 this decodes two samples per output frame, at 32768 one every second
            // frame. The state is tested again because ax_decode may stop the voice midway.
            while (v.frac >= 65536 && v.state == AX_PB_STATE_RUN) {
                v.frac -= 65536;
                v.previous = v.next;
                v.next = ax_decode(v);
            }
            // A straight line between the two samples: from 100 to 200 with frac 16384 gives 125.
            // The mask keeps the position below one when a stop has left frac at 65536 or more.
            const int64_t s =
                v.previous + (((int64_t)(v.next - v.previous) * (v.frac & 0xFFFF)) >> 16);
            const int64_t sv = (s * v.volume) >> 15;
            l += (sv * v.left) >> 15;
            r += (sv * v.right) >> 15;
        }
        const int16_t frame[2] = {(int16_t)clamp16(l), (int16_t)clamp16(r)};
        // A full capture buffer takes no more frames, while the file and the output still go on.
        if (g_ax.capture && g_ax.captured < g_ax.capturesize) {
            g_ax.capture[2 * g_ax.captured] = frame[0];
            g_ax.capture[2 * g_ax.captured + 1] = frame[1];
            g_ax.captured++;
        }
        if (g_ax.sink) {
            uint8_t le[4];
            putle(le, 2, (uint16_t)frame[0]);
            putle(le + 2, 2, (uint16_t)frame[1]);
            fwrite(le, 1, 4, g_ax.sink);
            g_ax.sinkframes++;
        }
        if (g_ax.output) {
            run[2 * inrun] = frame[0];
            run[2 * inrun + 1] = frame[1];
            if (++inrun == RUN) {
                g_ax.output(g_ax.outputcontext, run, inrun);
                inrun = 0;
            }
        }
    }
    if (g_ax.output && inrun > 0)
        g_ax.output(g_ax.outputcontext, run, inrun);
}

// Null and freed voices both become null here, which is how the calls below ignore them.
AXVPB *ax_voice(AXVPB *voice)
{
    return voice && voice->acquired ? voice : nullptr;
}

} // namespace

void sdk_ax_start(uint32_t voices)
{
    // Stopping first finishes the previous run's file and clears its voices, so mixed begins at 0
    // together with the new start time.
    sdk_ax_stop();
    g_ax.voices.resize(voices);
    for (uint32_t i = 0; i < voices; i++)
        g_ax.voices[i].index = i;
    g_ax.limit = voices;
    g_ax.start = OSGetTime();
    sinkopen();
}

void sdk_ax_stop()
{
    // The order matters: the sound due by now is mixed while the file is open, the file is
    // completed, and only then is the state cleared. The output is put back because it belongs to
    // the host and outlives a restart.
    sdk_ax_mix();
    sinkclose();
    sdk_taxoutput output = g_ax.output;
    void *context = g_ax.outputcontext;
    g_ax = ax_t();
    g_ax.output = output;
    g_ax.outputcontext = context;
}

void sdk_ax_setoutput(sdk_taxoutput output, void *context)
{
    // Time that has already passed still goes to the old output.
    sdk_ax_mix();
    g_ax.output = output;
    g_ax.outputcontext = context;
}

// Nothing runs in the background: sound is made when a call asks for it, up to the current time.
// Calls that change what is heard mix first, so that the time before them keeps the old settings.
// The 128-bit product keeps a long running clock from overflowing.
void sdk_ax_mix()
{
    // output frames due by now, counted from the start so no fraction is lost
    const int64_t due =
        (int64_t)((OSGetTime() - g_ax.start) * (__int128)AX_OUTPUT_RATE / OS_TIMER_CLOCK);
    if (due > g_ax.mixed) {
        // Without voices the time is still counted as mixed, but no frames reach the capture, file
        // or output.
        if (!g_ax.voices.empty())
            ax_mixframes(due - g_ax.mixed);
        g_ax.mixed = due;
    }
}

void sdk_ax_setvoicelimit(uint32_t voices)
{
    // A lower limit takes no voice away; it only makes AXAcquireVoice refuse new ones.
    g_ax.limit = voices;
}

void sdk_ax_capture(int16_t *buffer, int32_t frames)
{
    sdk_ax_mix();
    g_ax.capture = buffer;
    // A null buffer ends the capture.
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
    // The limit can refuse a voice while the pool still has free ones. No voice in use is ever
    // taken over for a new caller.
    if (inuse >= g_ax.limit)
        return nullptr;
    for (AXVPB &v : g_ax.voices)
        if (!v.acquired) {
            const uint32_t index = v.index;
            // The reset wipes the last user's sound, history and loop, and the index along with
            // them, so that is saved and put back.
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
    // Only the position is set here. The decoding history comes from AXSetVoiceAdpcm, so a new
    // sound needs both calls.
    voice->cursor.address = addr->currentAddress;
}

void AXSetVoiceAdpcm(AXVPB *voice, const AXPBADPCM *adpcm)
{
    if (!ax_voice(voice) || !adpcm)
        return;
    // The pairs are laid out flat as sdk_adpcm_next reads them: a[2][1] becomes coef[5].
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
    // The two halves form one 16.16 number: 1 and 0x8000 give 1.5 samples per frame.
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
    // Mixing first lets a sound that has run out by now report that it stopped.
    sdk_ax_mix();
    return ax_voice(voice) ? voice->state : (uint16_t)AX_PB_STATE_STOP;
}

uint32_t sdk_ax_getratio(AXVPB *voice)
{
    // Mixing never changes the ratio, so there is no need to catch up first; the same goes for the
    // volume below.
    return ax_voice(voice) ? voice->ratio : 0;
}

uint16_t sdk_ax_getvolume(AXVPB *voice)
{
    return ax_voice(voice) ? (uint16_t)voice->volume : 0;
}

uint32_t sdk_ax_getaddress(AXVPB *voice)
{
    // The address moves as the voice plays, so it is brought up to the current time before it is
    // read.
    sdk_ax_mix();
    return ax_voice(voice) ? voice->cursor.address : 0;
}
