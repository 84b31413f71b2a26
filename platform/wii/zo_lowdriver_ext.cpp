// Extension codes of the low driver: platform facts, settings and callbacks that
// the driver's fixed operations do not cover, tested, read, set and run by number.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "platform/sdk/kpad.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sc.h"
#include "platform/sdk/vi.h"
#include "platform/sdk/wpad.h"

namespace
{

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
    return (code >= 1 && code <= 9) || (code >= 42 && code <= 83) || code == 85 || code == 86;
}

int32_t zo_lowdriver_extgetint(int32_t code)
{
    return zo_lowdriver::extgetint(code);
}

int32_t zo_lowdriver::extgetint(int32_t code)
{
    const zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (code >= 1 && code <= 9)
        return 1;
    if (code >= 42 && code <= 49) {
        int32_t r = (code - 42) / 2;
        return (code - 42) % 2 ? g.pointery[r] : g.pointerx[r];
    }
    switch (code) {
    case 65:
        return g.nandstate;
    case 66:
        return g.nandresult;
    case 69:
        return memorycardchecksize(g.wordaint, g.wordbint);
    case 77:
        return SCGetLanguage() & 0xFF;
    case 82:
        return g.pointermask;
    case 85:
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
    if (code >= 50 && code <= 53)
        return g.padstatus[code - 50];
    if (code == 56)
        return g.mem1heap;
    if (code == 57)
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
    case 54:
    case 55:
        if (remote(value))
            WPADControlMotor(value, code == 54 ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP);
        break;
    case 60:
        setflag(ZO_LOWDRIVER_INPUTSTOPPED, value == 0);
        break;
    case 61:
        g.playercount = value;
        if (value < 4)
            WPADDisconnect(3);
        if (value < 3)
            WPADDisconnect(2);
        if (value <= 1)
            WPADDisconnect(1);
        break;
    case 62:
        g.watchedremotes = value;
        break;
    case 68:
        g.wordbint = value;
        g.wordbpointer = nullptr;
        break;
    case 69:
        g.wordaint = value;
        g.wordapointer = nullptr;
        break;
    case 72:
        g.bannericoncount = value <= 0 ? 1 : value > 8 ? 8 : value;
        break;
    case 78:
        g.resetpowerallowed = value;
        break;
    case 79:
        setflag(ZO_LOWDRIVER_HOMEFORBIDDEN, value == 0);
        break;
    case 80:
        setflag(ZO_LOWDRIVER_HOMESAVE, value != 0);
        break;
    case 81:
        break; // not provided yet: preloading and freeing the HOME menu files
    case 82:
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
    case 85:
        setflag(ZO_LOWDRIVER_WAITRETRACE, value != 0);
        break;
    case 86:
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
    case 58:
        g.clearerrorcallback = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case 59:
        g.discerrorcallback = reinterpret_cast<zo_tlowdriverintcallback>(value);
        break;
    case 63:
        g.inputhook = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case 64:
        g.paderrorcallback = reinterpret_cast<zo_tlowdriverintcallback>(value);
        break;
    case 67:
        g.nanderrorcallback = reinterpret_cast<zo_tlowdrivercallback>(value);
        break;
    case 70:
    case 75:
        g.wordapointer = value;
        g.wordaint = 0;
        break;
    case 71:
        g.wordbpointer = value;
        g.wordbint = 0;
        break;
    default:
        break;
    }
    return 0;
}

int32_t zo_lowdriver_extrun(int32_t code)
{
    switch (code) {
    case 73:
        zo_lowdriver::memorycardsavebanner(0);
        break;
    case 74:
        zo_lowdriver::memorycardchecksavebanner();
        break;
    case 75:
        zo_lowdriver::memorycarddeletesave(
            static_cast<const char *>(ptr_tlowdriverglobal.wordapointer));
        break;
    case 76:
        for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++)
            zo_lowdriver_extsetint(55, r);
        VISetBlack(1);
        VIFlush();
        VIWaitForRetrace();
        OSReturnToDataManager();
    case 83:
        break; // not provided yet: the start-up notice screens
    default:
        break;
    }
    return 0;
}
