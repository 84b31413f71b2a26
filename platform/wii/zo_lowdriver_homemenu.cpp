// The HOME button menu: its files read from the disc (or preloaded once), the voices
// faded out on the way in and back on the way out, the menu's frame loop drawn in
// vertex format 4, and the choice acted on.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <cstring>

#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/hbm.h"
#include "platform/sdk/mtx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sc.h"
#include "platform/sdk/vi.h"
#include "platform/sdk/wpad.h"

namespace
{

constexpr int32_t k_workmemory = 0x80000;  // MEM2
constexpr int32_t k_soundbuffer = 100096;  // MEM1
constexpr int32_t k_fadeoutms = 255;       // the voices fade for this long on the way in
constexpr int32_t k_fadeinms = 256;        // and back for this long on the way out
constexpr int32_t k_largestfile = 1 << 24; // no menu file is near this size

struct homefilename_t {
    int32_t index;
    const char *name;
    bool mem1;
};

// clang-format off
const char *const k_layouts[] = {
    "hbm/homeBtn.arc",
    "hbm/homeBtn_ENG.arc",
    "hbm/homeBtn_GER.arc",
    "hbm/homeBtn_FRA.arc",
    "hbm/homeBtn_SPA.arc",
    "hbm/homeBtn_ITA.arc",
    "hbm/homeBtn_NED.arc",
};
// clang-format on

// Volumes and states of the 16 voices while the menu is shown.
struct voices_t {
    int32_t volume[ZO_LOWDRIVER_NBVOICE];
    int32_t state[ZO_LOWDRIVER_NBVOICE];
};

void freehomefile(zo_tlowdriverhomefile *f)
{
    if (f->block)
        zo_lowmem_deallocaligndebug(f->block, __FILE__, __LINE__);
    *f = zo_tlowdriverhomefile();
}

void freehomefiles()
{
    for (zo_tlowdriverhomefile &f : ptr_tlowdriverglobal.homefiles.file)
        freehomefile(&f);
}

// An aligned block of the MEM1 or the MEM2 engine heap.
void *alignedblock(int32_t size, bool mem1)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    void *saved = zo_lowmem_getprimaryheap();
    void *heap = mem1 ? g.mem1heap : g.mem2heap;
    if (heap)
        zo_lowmem_setprimaryheap(heap);
    void *block = zo_lowmem_canalloc(int64_t(size) + 32)
                      ? zo_lowmem_allocaligndebug(size, 32, __FILE__, __LINE__)
                      : nullptr;
    zo_lowmem_setprimaryheap(saved);
    return block;
}

// Reads a disc file whole into a 32-byte aligned block (its length rounded up to 32,
// the rest zero); false after a console line naming it.
bool readhomefile(const char *function, const char *name, bool mem1, zo_tlowdriverhomefile *out)
{
    *out = zo_tlowdriverhomefile();
    int32_t length = 0;
    void *f = zo_lowdriver_fileopen(name, 3, &length);
    if (!f) {
        zo_sys_loaderror(function, name, "not found");
        return false;
    }
    const char *refused = nullptr;
    if (length <= 0 || length > k_largestfile)
        refused = "unreadable";
    int32_t rounded = (length + 31) & ~31;
    if (!refused && !(out->block = alignedblock(rounded, mem1)))
        refused = "too large";
    if (!refused && zo_lowdriver_fileread(f, out->block, length) != length)
        refused = "unreadable";
    zo_lowdriver_fileclose(f);
    if (refused) {
        freehomefile(out);
        zo_sys_loaderror(function, name, refused);
        return false;
    }
    memset(static_cast<uint8_t *>(out->block) + length, 0, size_t(rounded - length));
    DCFlushRange(out->block, uint32_t(rounded));
    out->data = out->block;
    out->size = length;
    return true;
}

// Every file of the menu, or none (after a console line naming the one that failed).
bool readhomefiles(const char *function, const char *messages)
{
    const int32_t language = SCGetLanguage() & 0xFF;
    const homefilename_t names[] = {
        {ZO_LOWDRIVER_HOMELAYOUT, zo_lowdriver_homelayoutname(language), false},
        {ZO_LOWDRIVER_HOMESPEAKER, "hbm/SpeakerSe.arc", false},
        {ZO_LOWDRIVER_HOMEMESSAGE, messages, false},
        {ZO_LOWDRIVER_HOMECONFIG, "hbm/config.txt", false},
        {ZO_LOWDRIVER_HOMESOUND, "hbm/HomeButtonSe.arc", true},
    };
    for (const homefilename_t &n : names) {
        if (!readhomefile(function, n.name, n.mem1,
                          &ptr_tlowdriverglobal.homefiles.file[n.index])) {
            freehomefiles();
            return false;
        }
    }
    return true;
}

// Menu frames of 1/60 s that one frame of the TV format stands for.
float framedelta()
{
    switch (VIGetTvFormat()) {
    case VI_NTSC:
    case VI_EURGB60:
        return 1.0f;
    case VI_PAL:
        return VIGetScanMode() == VI_SCAN_PROGRESSIVE ? 1.0f : 1.2f;
    default:
        return 1.2f;
    }
}

void setupgraphics()
{
    const GXRenderModeObj &mode = ptr_tlowdriverglobal.rendermodeobj;
    Mtx identity;
    PSMTXIdentity(identity);
    GXLoadPosMtxImm(identity, GX_PNMTX3);
    const float top = 228.0f * float(mode.viheight) / float(mode.xfbheight);
    const float left = -290.0f * float(mode.viwidth) / float(mode.fbwidth);
    Mtx44 projection;
    C_MTXOrtho(projection, top, -top, left, -left, 0.0f, 500.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetCurrentMtx(GX_PNMTX3);
}

// After the menu: the 3D pass set-up, the colour channel from the vertex colour, depth as the
// engine draws it, colour written.
void restoregraphics()
{
    zo_lowdriver_render3dstart(); // the 3D pass set-up the menu's drawing replaced
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, 0, 0);
    GXSetZScaleOffset(1.0f, 0.0f);
    GXSetColorUpdate(GX_TRUE);
}

// A volume moved by a frame's duration, rounded down to a multiple of 64.
int32_t stepdown(int32_t volume, int32_t ms)
{
    int32_t v = volume - ms;
    return v <= 0 ? 0 : v & ~63;
}

void setvolume(int32_t voice, int32_t volume)
{
    // the driver's own volumes: they were read from it and go back to it unchanged
    zo_lowdriver_soundupdate(voice, volume, zo_lowdriver_soundgetpitch(voice),
                             zo_lowdriver_soundgetpanning(voice));
}

// One frame of the way in: the playing voices fade for the first 255 ms, then every
// sound is paused.
void fadeout(const voices_t &voices, int32_t *total, bool *paused)
{
    if (*paused)
        return;
    const int32_t d = ptr_tlowdriverglobal.frametime;
    if (*total <= k_fadeoutms)
        for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
            if (voices.state[v] == 1)
                setvolume(v, stepdown(zo_lowdriver_soundgetvolume(v), d));
    *total += d;
    if (*total > k_fadeoutms) {
        zo_sound_pauseall();
        *paused = true;
    }
}

// The way back: the playing voices resume and rise for 256 ms, a screen flush per
// step, then take exactly their saved volumes.
void fadein(const voices_t &voices)
{
    zo_lowdriver_resumevoices(voices.state);
    for (int32_t total = 0; total < k_fadeinms;) {
        const int32_t d = ptr_tlowdriverglobal.frametime;
        for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++) {
            if (voices.state[v] != 1)
                continue;
            int32_t up = (zo_lowdriver_soundgetvolume(v) + d) & ~63;
            setvolume(v, up < voices.volume[v] ? up : voices.volume[v]);
        }
        zo_screen_flush();
        total += ptr_tlowdriverglobal.frametime > 0 ? ptr_tlowdriverglobal.frametime : 1;
    }
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
        if (voices.state[v] == 1)
            setvolume(v, voices.volume[v]);
}

void handremotes(HBMControllerData *out)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++) {
        const KPADStatus &s = g.padstatus[r][0];
        out->remote[r].status = s.wpaderr == WPAD_ERR_NO_CONTROLLER ? nullptr : &s;
        out->remote[r].devtype = s.devtype;
    }
}

} // namespace

const char *zo_lowdriver_homelayoutname(int32_t language)
{
    if (language < 0 || language >= int32_t(sizeof k_layouts / sizeof k_layouts[0]))
        language = 0;
    return k_layouts[language];
}

void zo_lowdriver_preloadhomemenu(int32_t load)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    const bool loaded = (g.flags & ZO_LOWDRIVER_HOMEPRELOADED) != 0;
    if (load && !loaded) {
        const char *messages =
            (g.flags & ZO_LOWDRIVER_HOMESAVE) ? "hbm/home.csv" : "hbm/home_nosave.csv";
        if (readhomefiles("zo_lowdriver_preloadhomemenu", messages))
            g.flags |= ZO_LOWDRIVER_HOMEPRELOADED;
    } else if (!load && loaded && g.homemenustate == 0) {
        freehomefiles();
        g.flags &= ~ZO_LOWDRIVER_HOMEPRELOADED;
    }
}

int32_t zo_lowdriver_homemenu()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.homemenustate != 0 || (g.flags & ZO_LOWDRIVER_HOMEFORBIDDEN) || g.discerror)
        return 0;
    g.homemenustate = 1;
    const int32_t savedretrace = zo_lowdriver_extgetint(ZO_EXT_WAITRETRACE);
    const int32_t savedmask = zo_lowdriver_extgetint(ZO_EXT_POINTERMASK);
    zo_lowdriver_extsetint(ZO_EXT_WAITRETRACE, 1);
    zo_lowdriver_extsetint(ZO_EXT_POINTERMASK, 0);
    voices_t voices;
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++) {
        voices.volume[v] = zo_lowdriver_soundgetvolume(v);
        voices.state[v] = zo_sound_getstate(v);
    }
    for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++)
        zo_lowdriver_extsetint(ZO_EXT_MOTOROFF, r);

    const bool preloaded = (g.flags & ZO_LOWDRIVER_HOMEPRELOADED) != 0;
    void *work = nullptr, *soundbuffer = nullptr;
    bool created = false,
         ready = preloaded || readhomefiles("zo_lowdriver_homemenu", "hbm/home.csv");
    if (ready) {
        work = alignedblock(k_workmemory, false);
        soundbuffer = alignedblock(k_soundbuffer, true);
        if (!work || !soundbuffer) {
            zo_lowdriver_printconsol("zo_lowdriver_homemenu() error: no memory for the menu");
            ready = false;
        }
    }
    if (ready) {
        const zo_tlowdriverhomefile *f = g.homefiles.file;
        HBMDataInfo info = {};
        info.layout = f[ZO_LOWDRIVER_HOMELAYOUT].data;
        info.layoutsize = uint32_t(f[ZO_LOWDRIVER_HOMELAYOUT].size);
        info.speaker = f[ZO_LOWDRIVER_HOMESPEAKER].data;
        info.speakersize = uint32_t(f[ZO_LOWDRIVER_HOMESPEAKER].size);
        info.message = f[ZO_LOWDRIVER_HOMEMESSAGE].data;
        info.messagesize = uint32_t(f[ZO_LOWDRIVER_HOMEMESSAGE].size);
        info.config = f[ZO_LOWDRIVER_HOMECONFIG].data;
        info.configsize = uint32_t(f[ZO_LOWDRIVER_HOMECONFIG].size);
        info.memory = work;
        info.memorysize = k_workmemory;
        int32_t language = SCGetLanguage() & 0xFF;
        info.language = language <= 6 ? language : 0;
        info.framedelta = framedelta();
        info.scalex = info.scaley = 1.0f;
        created = HBMCreate(&info) == 0;
        ready = created && HBMCreateSound(f[ZO_LOWDRIVER_HOMESOUND].data,
                                          uint32_t(f[ZO_LOWDRIVER_HOMESOUND].size), soundbuffer,
                                          k_soundbuffer) == 0;
    }

    int32_t choice = HBM_SELECT_BACK;
    if (ready) {
        HBMInit();
        HBMSetAdjustFlag(1);
        setupgraphics();
        g.homemenustate = 2;
        const GXRenderModeObj &mode = g.rendermodeobj;
        int32_t total = 0;
        bool paused = false;
        for (;;) {
            fadeout(voices, &total, &paused);
            HBMControllerData remotes = {};
            handremotes(&remotes);
            HBMUpdateSound();
            choice = HBMCalc(&remotes);
            if (choice >= 0)
                break;
            if (mode.fieldrendering)
                GXSetViewportJitter(0.0f, 0.0f, mode.fbwidth, mode.efbheight, 0.0f, 1.0f,
                                    VIGetNextField());
            else
                GXSetViewport(0.0f, 0.0f, mode.fbwidth, mode.efbheight, 0.0f, 1.0f);
            GXSetScissor(0, 0, mode.fbwidth, mode.efbheight);
            GXSetCullMode(GX_CULL_NONE);
            HBMDraw();
            zo_lowdriver::screenflush3d();
        }
        choice = HBMGetSelectBtnNum();
        if (choice == HBM_SELECT_MENU)
            OSReturnToMenu();
        if (choice == HBM_SELECT_RESTART || choice == HBM_SELECT_BLACKOUT)
            OSRestart(0);
        // no menu is shown any more: a reset pressed on the way back restarts at once
        // instead of reaching a menu that has gone
        g.homemenustate = 1;
    }

    // back to the game
    if (created)
        HBMDelete();
    HBMDeleteSound();
    if (!preloaded)
        freehomefiles();
    if (soundbuffer)
        zo_lowmem_deallocaligndebug(soundbuffer, __FILE__, __LINE__);
    if (work)
        zo_lowmem_deallocaligndebug(work, __FILE__, __LINE__);
    if (ready) {
        zo_screen_clear();
        fadein(voices);
        restoregraphics();
    }
    zo_lowdriver_extsetint(ZO_EXT_WAITRETRACE, savedretrace);
    zo_lowdriver_extsetint(ZO_EXT_POINTERMASK, savedmask);
    g.homemenustate = 0;
    return 0;
}
