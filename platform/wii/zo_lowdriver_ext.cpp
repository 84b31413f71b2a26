// Extension codes of the low driver: platform facts, settings and callbacks that
// the driver's fixed operations do not cover, tested, read, set and run by number.
#include "engine/kernel/zo_extcodes.h"
#include "engine/media/zo_sound.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "platform/sdk/kpad.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sc.h"
#include "platform/sdk/vi.h"
#include "platform/sdk/wpad.h"

namespace
{

// Touches only the given bits of the shared flags word, which also holds the pressed-button marks
// set by the reset and power callbacks and the mark of a preloaded HOME menu. Assigning the whole
// word here would lose a waiting press.
void setflag(int32_t bit, bool on)
{
    if (on)
        ptr_tlowdriverglobal.flags |= bit;
    else
        ptr_tlowdriverglobal.flags &= ~bit;
}

bool remote(int32_t r)
{
    return r >= 0 && r < ZO_LOWDRIVER_NBREMOTE;
}

} // namespace

int32_t zo_lowdriver_isextexist(int32_t code)
{
    return zo_lowdriver::isextexist(code);
}

int32_t zo_lowdriver::isextexist(int32_t code)
{
    return zo_extcode_kinds(code) != 0;
}

int32_t zo_lowdriver_extgetint(int32_t code)
{
    return zo_lowdriver::extgetint(code);
}

// An unknown code answers 0, which a caller cannot tell from a real zero.
int32_t zo_lowdriver::extgetint(int32_t code)
{
    const zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (code >= ZO_EXT_CAPABILITY1 && code <= ZO_EXT_CAPABILITY9)
        return 1;
    // The pointer codes alternate x and y for each remote: an offset of 5 gives remote 2 and,
    // being odd, its y.
    if (code >= ZO_EXT_POINTERX0 && code <= ZO_EXT_POINTERY3) {
        int32_t r = (code - ZO_EXT_POINTERX0) / 2;
        return (code - ZO_EXT_POINTERX0) % 2 ? g.pointery[r] : g.pointerx[r];
    }
    switch (code) {
    case ZO_EXT_NANDSTATE:
        return g.nandstate;
    case ZO_EXT_NANDRESULT:
        return g.nandresult;
    case ZO_EXT_SAVESIZE:
        // Computed from the last values set under ZO_EXT_SAVESIZE and ZO_EXT_SAVEINODES, so both
        // must be set first; setting a banner title or subtitle in between zeroes one of them.
        return memorycardchecksize(g.wordaint, g.wordbint);
    case ZO_EXT_LANGUAGE:
        return SCGetLanguage() & 0xFF;
    case ZO_EXT_POINTERMASK:
        return g.pointermask;
    case ZO_EXT_WAITRETRACE:
        return (g.flags & ZO_LOWDRIVER_WAITRETRACE) ? 1 : 0;
    default:
        return 0;
    }
}

float zo_lowdriver_extgetfloat(int32_t)
{
    return 0.0f;
}

void *zo_lowdriver_extgetvoid(int32_t code)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    // Hands out the driver's own status storage for the remote, not a copy.
    if (code >= ZO_EXT_PADSTATUS0 && code <= ZO_EXT_PADSTATUS3)
        return g.padstatus[code - ZO_EXT_PADSTATUS0];
    if (code == ZO_EXT_MEM1HEAP)
        return g.mem1heap;
    if (code == ZO_EXT_MEM2HEAP)
        return g.mem2heap;
    return nullptr;
}

int32_t zo_lowdriver_extsetint(int32_t code, int32_t value)
{
    return zo_lowdriver::extsetint(code, value);
}

int32_t zo_lowdriver::extsetint(int32_t code, int32_t value)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    switch (code) {
    case ZO_EXT_MOTORON:
    case ZO_EXT_MOTOROFF:
        // Here the value is the remote's number; one out of range is ignored.
        if (remote(value))
            WPADControlMotor(value, code == ZO_EXT_MOTORON ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP);
        break;
    case ZO_EXT_INPUTPOLLING:
        // The flag is the inverse of the setting: 0 stops polling, as the disc check does on a
        // fatal error.
        setflag(ZO_LOWDRIVER_INPUTSTOPPED, value == 0);
        break;
    case ZO_EXT_PLAYERCOUNT:
        g.playercount = value;
        // Drops the remotes beyond the count, highest first: 2 disconnects 3 and 2 and keeps 0 and
        // 1. Remote 0 is never disconnected, even for a count of 0.
        if (value < 4)
            WPADDisconnect(3);
        if (value < 3)
            WPADDisconnect(2);
        if (value <= 1)
            WPADDisconnect(1);
        break;
    case ZO_EXT_WATCHEDREMOTES:
        g.watchedremotes = value;
        break;
    case ZO_EXT_SAVEINODES:
        g.wordbint = value;
        // The integer and pointer of a word pair are two uses of one argument slot, so setting
        // either clears the other.
        g.wordbpointer = nullptr;
        break;
    case ZO_EXT_SAVESIZE:
        g.wordaint = value;
        g.wordapointer = nullptr;
        break;
    case ZO_EXT_BANNERICONCOUNT:
        // Kept within 1 to 8: 0 becomes 1 and 12 becomes 8.
        g.bannericoncount = value <= 0 ? 1 : value > 8 ? 8 : value;
        break;
    case ZO_EXT_RESETPOWER:
        // While this is 0, checkresetshutdown returns early and leaves the press flags set, so a
        // press made meanwhile acts at the first check after it is allowed again.
        g.resetpowerallowed = value;
        break;
    case ZO_EXT_HOMEMENU:
        setflag(ZO_LOWDRIVER_HOMEFORBIDDEN, value == 0);
        break;
    case ZO_EXT_HOMEMENUSAVE:
        setflag(ZO_LOWDRIVER_HOMESAVE, value != 0);
        break;
    case ZO_EXT_HOMEMENULOAD:
        // Set ZO_EXT_HOMEMENUSAVE beforehand, because the preload picks its message file by that
        // flag. A value of 0 frees the files, except while the menu is running.
        zo_lowdriver_preloadhomemenu(value);
        break;
    case ZO_EXT_POINTERMASK:
        // A set bit turns pointing off: 5 disables remotes 0 and 2 and enables 1 and 3. An
        // unchanged mask makes no KPAD calls.
        if (value != g.pointermask) {
            for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++) {
                if (value & (1 << r))
                    KPADDisableDPD(r);
                else
                    KPADEnableDPD(r);
            }
        }
        g.pointermask = value;
        break;
    case ZO_EXT_WAITRETRACE:
        setflag(ZO_LOWDRIVER_WAITRETRACE, value != 0);
        break;
    case ZO_EXT_SIMULATEERROR:
        // Values 1 to 4 replace the real drive status in the disc check; others let it through.
        g.simulatederror = value;
        break;
    default:
        break;
    }
    return 0;
}

int32_t zo_lowdriver_extsetfloat(int32_t, float)
{
    return 0;
}

int32_t zo_lowdriver_extsetvoid(int32_t code, void *value)
{
    return zo_lowdriver::extsetvoid(code, value);
}

int32_t zo_lowdriver::extsetvoid(int32_t code, void *value)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    switch (code) {
    case ZO_EXT_CLEARERRORCALLBACK:
        g.clearerrorcallback = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case ZO_EXT_DVDERRORCALLBACK:
        // With null here, the disc check waits a retrace per pass instead of reporting the
        // trouble.
        g.discerrorcallback = reinterpret_cast<zo_tlowdriverintcallback>(value);
        break;
    case ZO_EXT_INPUTHOOK:
        g.inputhook = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case ZO_EXT_PADERRORCALLBACK:
        g.paderrorcallback = reinterpret_cast<zo_tlowdriverintcallback>(value);
        break;
    case ZO_EXT_NANDERRORCALLBACK:
        g.nanderrorcallback = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case ZO_EXT_BANNERTITLE:
    case ZO_EXT_DELETESAVE:
        // Title and save name share this slot, so the last one set is what a later run finds.
        g.wordapointer = value;
        g.wordaint = 0;
        break;
    case ZO_EXT_BANNERSUBTITLE:
        g.wordbpointer = value;
        g.wordbint = 0;
        break;
    default:
        break;
    }
    return 0;
}

// A run takes no argument: whatever it works on must have been left in the shared state by an
// earlier set call.
int32_t zo_lowdriver_extrun(int32_t code)
{
    switch (code) {
    case ZO_EXT_SAVEBANNER:
        zo_lowdriver::memorycardsavebanner(0);
        break;
    case ZO_EXT_CHECKBANNER:
        zo_lowdriver::memorycardchecksavebanner();
        break;
    case ZO_EXT_DELETESAVE:
        // The name comes from the slot filled by extsetvoid with this same code; setting
        // ZO_EXT_SAVESIZE afterwards would null it.
        zo_lowdriver::memorycarddeletesave(
            static_cast<const char *>(ptr_tlowdriverglobal.wordapointer));
        break;
    case ZO_EXT_DATAMANAGER:
        // Sound and motors stop before the program is left, so neither carries on through the
        // change.
        zo_sound_pauseall();
        for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++)
            zo_lowdriver_extsetint(ZO_EXT_MOTOROFF, r);
        // The black setting takes effect only once flushed and a retrace has passed, hence the
        // wait before leaving.
        VISetBlack(1);
        VIFlush();
        VIWaitForRetrace();
        OSReturnToDataManager();
    case ZO_EXT_SPLASH:
        zo_lowdriver_displaysplashscreen();
        break;
    default:
        break;
    }
    return 0;
}
