// Audio voices: 16 slots, each with one voice of the audio library and its own copy of
// the sound's ADPCM data, played once and forgotten or kept for the caller to stop,
// pause, resume and change.
#include <cstring>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"
#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sc.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

// Bits of a slot's flags: the caller's 2, 4 and 8, and the driver's own.
enum {
    // Or'ed into the flags of each slot that gets a sound, so they are non-zero even when the
    // caller passes 0. Zero flags are the sole mark of a free slot.
    SLOT_INUSE = 1,
    SLOT_KEEP = 2,
    SLOT_LOOP = 4,
    SLOT_NOREPLACE = 8,
    SLOT_PAUSED = 0x10,
};

typedef zo_tlowdrivervoice voiceslot;

static voiceslot *slots()
{
    return (voiceslot *)ptr_tlowdriverglobal.voices;
}

// The slot when sound is on, the number valid and the slot in use; else null.
static voiceslot *usedslot(int32_t slot)
{
    if (!ptr_tlowdriverglobal.soundinit || slot < 0 || slot >= ZO_LOWDRIVER_NBVOICE)
        return nullptr;
    voiceslot *s = &slots()[slot];
    return s->flags ? s : nullptr;
}

static int32_t clampto(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : v > high ? high : v;
}

static inline uint32_t be32(const uint8_t *p)
{
    // The cast comes before the shift, because a first byte of 0x80 or more would otherwise move
    // into the sign bit of an int.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
static inline int16_t be16(const uint8_t *p)
{
    // The cast makes the value signed: bytes FF FE give 65534, then -2. Fields that are unsigned
    // cast it back at the call.
    return (int16_t)(p[0] << 8 | p[1]);
}

// Stops the voice before the memory it plays from is released, and accepts a slot that never got a
// voice. The block is freed, not the copy, since the copy may start inside it. The final clear
// sets flags to 0, which makes the slot free again.
static void freeslot(voiceslot *s)
{
    if (s->voice) {
        AXSetVoiceState(s->voice, AX_PB_STATE_STOP);
        AXFreeVoice(s->voice);
    }
    zo_lowmem_deallocdebug(s->block, __FILE__, __LINE__);
    std::memset(s, 0, sizeof(*s));
}

// A looping sound counts as kept even without SLOT_KEEP, as it would not end by itself.
static bool kept(const voiceslot *s)
{
    return (s->flags & (SLOT_KEEP | SLOT_LOOP)) != 0;
}

// A paused voice is stopped too, so this answers false for it; callers look at SLOT_PAUSED as well
// to tell a pause from an ended sound.
static bool running(const voiceslot *s)
{
    return s->voice && sdk_ax_getvoicestate(s->voice) == AX_PB_STATE_RUN;
}

// The sample-rate ratio against the 32 kHz output, 16.16.
static void setratio(voiceslot *s)
{
    // Pitch 256 leaves the frequency unchanged. Frequency 16000 at pitch 512 gives rate 32000 and
    // ratio 65536, so ratioHi 1 and ratioLo 0. The product is 64-bit so that a high frequency
    // times 8192 cannot overflow.
    const double rate = (double)(((int64_t)s->pitch * s->frequency) >> 8);
    const uint32_t ratio = (uint32_t)(65536.0 * (rate / 32000.0));
    AXPBSRC src = {};
    src.ratioHi = (uint16_t)(ratio >> 16);
    src.ratioLo = (uint16_t)ratio;
    AXSetVoiceSrc(s->voice, &src);
}

static void setvolume(voiceslot *s)
{
    // The top volume 255 becomes 32640, just under 0x8000.
    AXPBVE ve = {(uint16_t)(s->volume * 128), 0};
    AXSetVoiceVe(s->voice, &ve);
}

// Sets the voice up from the copy's header. Addresses that leave the copy's data make
// a voice that plays silence: it does not run.
static void setupvoice(voiceslot *s)
{
    const uint8_t *h = s->copy;
    // ADPCM addresses count 4-bit nibbles, two per byte: 1000 bytes after the header give 2000
    // nibbles, so 1999 is the highest address accepted below. A sound no longer than its header
    // gives 0 and its header is not read.
    const int64_t nibbles =
        s->size > SDK_ADPCM_HEADER ? (int64_t)(s->size - SDK_ADPCM_HEADER) * 2 : 0;
    if (nibbles > 0 && be16(h + SDK_ADPCM_FORMAT) != 0)
        zo_lowdriver_printconsol("Sound error detected!");
    AXSetVoiceType(s->voice, AX_PB_TYPE_NORMAL);
    AXPBADDR addr = {};
    addr.loopFlag = (s->flags & SLOT_LOOP) ? 1 : 0;
    addr.format = AX_PB_FORMAT_ADPCM;
    addr.data = s->copy + SDK_ADPCM_HEADER;
    addr.bytes = (uint32_t)(nibbles / 2);
    bool inside = nibbles > 0;
    if (inside) {
        addr.loopAddress = be32(h + SDK_ADPCM_LOOPADDR);
        addr.endAddress = be32(h + SDK_ADPCM_ENDADDR);
        addr.currentAddress = be32(h + SDK_ADPCM_CURADDR);
        inside = addr.loopAddress < nibbles && addr.endAddress < nibbles &&
                 addr.currentAddress < nibbles;
    }
    AXSetVoiceAddr(s->voice, &addr);
    AXPBADPCM adpcm = {};
    if (inside) {
        // Coefficients are stored in pairs: k = 5 fills a[2][1] from 10 bytes past SDK_ADPCM_COEF.
        for (int32_t k = 0; k < 16; k++)
            adpcm.a[k / 2][k % 2] = be16(h + SDK_ADPCM_COEF + 2 * k);
        adpcm.gain = (uint16_t)be16(h + SDK_ADPCM_GAIN);
        adpcm.pred_scale = (uint16_t)be16(h + SDK_ADPCM_PS);
        adpcm.yn1 = be16(h + SDK_ADPCM_YN1);
        adpcm.yn2 = be16(h + SDK_ADPCM_YN2);
    }
    AXSetVoiceAdpcm(s->voice, &adpcm);
    AXPBADPCMLOOP loop = {};
    if (inside) {
        loop.loop_pred_scale = (uint16_t)be16(h + 68);
        loop.loop_yn1 = be16(h + 70);
        loop.loop_yn2 = be16(h + 72);
    }
    AXSetVoiceAdpcmLoop(s->voice, &loop);
    // The mix is the same for every sound; the slot's panning does not enter it.
    AXPBMIX mix = {0x8000, 0x8000};
    AXSetVoiceMix(s->voice, &mix);
    setvolume(s);
    AXSetVoiceSrcType(s->voice, AX_SRC_TYPE_LINEAR);
    setratio(s);
    // Comes last, so that the voice starts with its address, decoder state, volume and rate
    // already set.
    AXSetVoiceState(s->voice, inside ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
}

int32_t zo_lowdriver_issoundenabled()
{
    return ptr_tlowdriverglobal.soundinit;
}

int32_t zo_lowdriver_soundinit()
{
    if (ptr_tlowdriverglobal.soundinit)
        return -1;
    // The cleared memory makes every slot free from the start, as its flags are 0.
    ptr_tlowdriverglobal.voices = zo_lowmem_clearallocdebug(
        ZO_LOWDRIVER_NBVOICE * (int32_t)sizeof(voiceslot), __FILE__, __LINE__);
    ptr_tlowdriverglobal.soundinit = 1;
    return 0;
}

int32_t zo_lowdriver_soundreset()
{
    if (!ptr_tlowdriverglobal.soundinit)
        return 0;
    // The slots go before the table, which holds the only pointers to their voices and blocks.
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBVOICE; i++)
        if (slots()[i].flags)
            freeslot(&slots()[i]);
    zo_lowmem_deallocdebug(ptr_tlowdriverglobal.voices, __FILE__, __LINE__);
    ptr_tlowdriverglobal.voices = nullptr;
    ptr_tlowdriverglobal.soundinit = 0;
    return 0;
}

int32_t zo_lowdriver_soundplay(void *sound, int32_t volume, int32_t pitch, int32_t panning,
                               int32_t flags)
{
    zo_tsound *snd = (zo_tsound *)sound;
    if (!ptr_tlowdriverglobal.soundinit || !snd)
        return -1;
    volume = clampto(volume, 0, 255);
    pitch = clampto(pitch, 0, 8192);
    panning = SCGetSoundMode() == SC_SOUND_MODE_MONO ? 0 : clampto(panning, -255, 255);
    // the first free slot, else the first fire-and-forget voice
    int32_t slot = -1;
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBVOICE && slot < 0; i++)
        if (!slots()[i].flags)
            slot = i;
    // Runs only when no slot was free. It takes the lowest-numbered replaceable slot, not the
    // oldest sound, and cuts that sound short.
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBVOICE && slot < 0; i++)
        if (!(slots()[i].flags & (SLOT_KEEP | SLOT_LOOP | SLOT_NOREPLACE))) {
            freeslot(&slots()[i]);
            slot = i;
        }
    if (slot < 0)
        return -1;
    voiceslot *s = &slots()[slot];
    const int32_t size = zo_sound_getsize(snd);
    // Returning here leaves the slot free, since its flags are not set yet; later failures must go
    // through freeslot.
    if (size < 0 || !zo_lowmem_canalloc((int64_t)size + 64))
        return -1;
    s->flags = flags | SLOT_INUSE;
    s->frequency = zo_sound_getfreq(snd);
    s->volume = volume;
    s->pitch = pitch;
    s->panning = panning;
    s->size = size;
    // size + 32 bytes on a 32-byte boundary, from the MEM1 heap
    s->block = zo_lowdriver_allocmem1(size + 64, __FILE__, __LINE__);
    // Rounds up to a multiple of 32: 0x1004 becomes 0x1020. At most 31 bytes are skipped, so size
    // + 32 bytes still fit in the size + 64 allocated.
    s->copy = (uint8_t *)(((uintptr_t)s->block + 31) & ~(uintptr_t)31);
    std::memset(s->copy, 0, (size_t)size + 32);
    const uint8_t *bytes = (const uint8_t *)zo_sound_getbuffer(snd);
    // a playable sound's 16-bit values are its stream's big-endian words
    if (bytes && size > 0)
        sdk_adpcm_fromwords((const int16_t *)bytes, size / 2, s->copy);
    // No callback is given, so the driver learns that a sound has ended by polling the voice's
    // state.
    s->voice = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
    if (!s->voice) {
        freeslot(s);
        return -1;
    }
    setupvoice(s);
    ptr_tlowdriverglobal.voicestart[slot] = OSGetTime();
    // A fire-and-forget sound answers -1 although it plays, so -1 alone does not mean failure.
    return (flags & (SLOT_KEEP | SLOT_LOOP)) ? slot : -1;
}

int32_t zo_lowdriver_soundstop(int32_t slot)
{
    if (voiceslot *s = usedslot(slot))
        freeslot(s);
    return 0;
}

int32_t zo_lowdriver_soundupdate(int32_t slot, int32_t volume, int32_t pitch, int32_t panning)
{
    voiceslot *s = usedslot(slot);
    if (!s)
        return 0;
    volume = clampto(volume, 0, 255);
    pitch = clampto(pitch, 0, 8192);
    panning = SCGetSoundMode() == SC_SOUND_MODE_MONO ? 0 : clampto(panning, -255, 255);
    // A paused voice takes new settings too, and has them when it resumes. A kept sound that has
    // ended ignores them and keeps its slot.
    if ((s->flags & SLOT_PAUSED) || running(s)) {
        if (volume != s->volume || pitch != s->pitch || panning != s->panning) {
            s->volume = volume;
            s->pitch = pitch;
            s->panning = panning;
            setratio(s);
            setvolume(s);
        }
    } else if (!kept(s)) {
        freeslot(s);
    }
    return 0;
}

int32_t zo_lowdriver_soundpause(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    if (!s)
        return 0;
    // Pausing a fire-and-forget sound ends it.
    if (!kept(s)) {
        // A second pause changes nothing, so voicepause keeps the time of the first one.
        freeslot(s);
    } else if (!(s->flags & SLOT_PAUSED)) {
        AXSetVoiceState(s->voice, AX_PB_STATE_STOP);
        ptr_tlowdriverglobal.voicepause[slot] = OSGetTime();
        s->flags |= SLOT_PAUSED;
    }
    return 0;
}

int32_t zo_lowdriver_soundresume(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    if (!s || !(s->flags & SLOT_PAUSED))
        return 0;
    AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
    // Moves the start on by the length of the pause: started at 1000, paused at 5000 and resumed
    // at 8000, the start becomes 4000 and the elapsed time is 4000 again, as at the pause.
    ptr_tlowdriverglobal.voicestart[slot] += OSGetTime() - ptr_tlowdriverglobal.voicepause[slot];
    s->flags &= ~SLOT_PAUSED;
    return 0;
}

// Frees the slots of fire-and-forget sounds that have ended. Kept and looping ones stay until they
// are stopped, paused ones until they resume.
int32_t zo_lowdriver_soundmixer()
{
    if (!ptr_tlowdriverglobal.soundinit)
        return 0;
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBVOICE; i++) {
        voiceslot *s = &slots()[i];
        if (s->flags && !kept(s) && !(s->flags & SLOT_PAUSED) && !running(s))
            freeslot(s);
    }
    return 0;
}

int32_t zo_lowdriver_soundgetstate(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    if (!s)
        return 0;
    // Tested first, because a paused voice is not running and would answer 0, like an ended sound
    // or a free slot.
    if (s->flags & SLOT_PAUSED)
        return 2;
    return running(s) ? 1 : 0;
}

int32_t zo_lowdriver_soundgetpos(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    if (!s)
        return 0;
    const int64_t elapsed =
        OSTicksToMilliseconds(OSGetTime() - ptr_tlowdriverglobal.voicestart[slot]);
    // Derived from the clock, not read from the voice, and pitch plays no part. At 32000 Hz, 1100
    // ms gives 1100 * 64 = 70400; a loop of size 1000 wraps at 16000, leaving 6400. The division
    // is whole: 22050 / 500 counts as 44.
    int64_t pos = elapsed * (s->frequency / 500);
    if ((s->flags & SLOT_LOOP) && s->size > 0)
        pos %= (int64_t)s->size * 16;
    return (int32_t)pos;
}

int32_t zo_lowdriver_soundgetvolume(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    // A free slot answers 0, the same as a sound at volume 0.
    return s ? s->volume : 0;
}

int32_t zo_lowdriver_soundgetpitch(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    return s ? s->pitch : 0;
}

int32_t zo_lowdriver_soundgetpanning(int32_t slot)
{
    voiceslot *s = usedslot(slot);
    return s ? s->panning : 0;
}
