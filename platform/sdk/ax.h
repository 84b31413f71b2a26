// Voice library of the console stand-in: start-up and mixer mode.
#pragma once

#include <cstdint>

enum { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1, AX_MODE_DPL2 = 2 };

// The library's work memory for this many voices (bytes, 32-byte aligned block).
constexpr uint32_t AXGetMemorySize(uint32_t voices)
{
    return voices * 744u;
}
void AXInitSpecifyMem(uint32_t voices, void *memory);
void AXSetMode(uint32_t mode);
uint32_t AXGetMode();
void AXQuit();

// Voices. A voice plays the console's ADPCM data at a 16.16 sample-rate ratio against
// the 32 kHz output, with a volume envelope and a left and right mix. The stand-in
// mixes in software for exactly the time that passed on the (virtual) clock, with one
// linear resampler, to a sink that discards the sound unless a test captures it.
enum {
    AX_PB_TYPE_NORMAL = 0,
    AX_PB_FORMAT_ADPCM = 0,
    AX_PB_STATE_STOP = 0,
    AX_PB_STATE_RUN = 1,
    AX_SRC_TYPE_LINEAR = 1,
    AX_PRIORITY_MAX = 31,
    AX_OUTPUT_RATE = 32000,
};

// Addresses are nibble offsets from data (the ADPCM frames, header excluded), which
// holds bytes bytes; the stand-in names the data by pointer instead of a physical
// address.
struct AXPBADDR {
    uint16_t loopFlag;
    uint16_t format;
    const uint8_t *data;
    uint32_t bytes;
    uint32_t loopAddress;
    uint32_t endAddress;
    uint32_t currentAddress;
};
// Decoder coefficients (c1, c2 per predictor, 1/2048), gain, the first frame's
// predictor/scale and the two history samples, as the stream's header holds them.
struct AXPBADPCM {
    int16_t a[8][2];
    uint16_t gain;
    uint16_t pred_scale;
    int16_t yn1;
    int16_t yn2;
};
struct AXPBADPCMLOOP {
    uint16_t loop_pred_scale;
    int16_t loop_yn1;
    int16_t loop_yn2;
};
struct AXPBMIX {
    uint16_t vL; // 0x8000 passes the voice unchanged
    uint16_t vR;
};
struct AXPBVE {
    uint16_t currentVolume; // 0x8000 passes the voice unchanged
    int16_t currentDelta;
};
struct AXPBSRC {
    uint16_t ratioHi; // 16.16 ratio of the voice's rate to the output's
    uint16_t ratioLo;
    uint16_t currentAddressFrac;
    int16_t last_samples[4];
};

struct AXVPB;
typedef void (*AXVoiceCallback)(void *voice);

// A free voice of the pool, or null when every one is taken.
AXVPB *AXAcquireVoice(uint32_t priority, AXVoiceCallback callback, uint32_t userContext);
void AXFreeVoice(AXVPB *voice);
void AXSetVoiceType(AXVPB *voice, uint16_t type);
void AXSetVoiceAddr(AXVPB *voice, const AXPBADDR *addr);
void AXSetVoiceAdpcm(AXVPB *voice, const AXPBADPCM *adpcm);
void AXSetVoiceAdpcmLoop(AXVPB *voice, const AXPBADPCMLOOP *loop);
void AXSetVoiceMix(AXVPB *voice, const AXPBMIX *mix);
void AXSetVoiceVe(AXVPB *voice, const AXPBVE *ve);
void AXSetVoiceSrcType(AXVPB *voice, uint32_t type);
void AXSetVoiceSrc(AXVPB *voice, const AXPBSRC *src);
void AXSetVoiceState(AXVPB *voice, uint16_t state);

// Stand-in: the voice's state once the output is mixed up to now (a voice that passed
// the end of its data without looping has stopped).
uint16_t sdk_ax_getvoicestate(AXVPB *voice);
// Stand-in for tests: what a voice was set to (16.16 ratio, envelope volume) and the
// nibble address it will decode next.
uint32_t sdk_ax_getratio(AXVPB *voice);
uint16_t sdk_ax_getvolume(AXVPB *voice);
uint32_t sdk_ax_getaddress(AXVPB *voice);
// Stand-in: mixes the output up to the clock's present.
void sdk_ax_mix();
// Stand-in for tests: the pool holds at most this many voices until the library
// starts again (it holds the number given at its start).
void sdk_ax_setvoicelimit(uint32_t voices);
// Stand-in for tests: the output's stereo frames are written into buffer (frames
// frames at most) from now on; sdk_ax_getcaptured answers how many were. A null
// buffer discards again.
void sdk_ax_capture(int16_t *buffer, int32_t frames);
int32_t sdk_ax_getcaptured();
// Stand-in: every mixed stereo frame is also handed to `output` (the host's audio
// device), in runs of up to a few hundred frames; null hands them to nobody. Kept
// while the library stops and starts again.
typedef void (*sdk_taxoutput)(void *context, const int16_t *frames, int32_t count);
void sdk_ax_setoutput(sdk_taxoutput output, void *context);
