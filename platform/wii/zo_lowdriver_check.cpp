// The reset and power buttons and the disc drive check that every flush and file
// call runs first: pressed buttons restart or shut the console down, drive trouble
// is reported through the framework's callbacks until it clears.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <cstdio>
#include <cstdlib>

#include "engine/kernel/zo_extcodes.h"
#include "engine/media/zo_sound.h"
#include "platform/sdk/dvd.h"
#include "platform/sdk/hbm.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/vi.h"

namespace
{

constexpr int32_t k_nodiscrecoverms = 8000;

void stopmotors()
{
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBREMOTE; i++)
        zo_lowdriver_extsetint(ZO_EXT_MOTOROFF, i);
}

// Sounds are paused and the motors stopped while the console stops or waits; states
// (when given) receive the voices' states first.
void holdoutput(int32_t *states = nullptr)
{
    int32_t ignored[ZO_LOWDRIVER_NBVOICE];
    zo_lowdriver_pausevoices(states ? states : ignored);
    stopmotors();
}

void blackout()
{
    VISetBlack(1);
    VIFlush();
    VIWaitForRetrace();
}

int32_t drivestatus()
{
    int32_t status = DVDGetDriveStatus();
    switch (ptr_tlowdriverglobal.simulatederror) {
    case 1:
        return DVD_STATE_FATAL_ERROR;
    case 2:
        return DVD_STATE_NO_DISK;
    case 3:
        return DVD_STATE_WRONG_DISK;
    case 4:
        return DVD_STATE_RETRY;
    default:
        return status;
    }
}

// A fatal disc error leaves the program nothing to do but wait for the power button.
// A headless run (the host input source has nothing left to give) cannot press it,
// so it ends with its own status instead of waiting for ever. Remote reading is
// stopped meanwhile, so the driver takes the script's polls itself: a scripted power
// press reaches the platform and acts at the next pass.
void fatalpass()
{
    zo_lowdriver::checkresetshutdown();
    if (sdk_input_isclosed()) {
        zo_lowdriver_printconsol(
            "zo_lowdriver::checkdvderror() fatal disc error: the program ends");
        fflush(stdout);
        fflush(stderr);
        exit(SDK_EXIT_DISCFATAL);
    }
    sdk_tinputpoll poll;
    sdk_input_poll(&poll);
    OSYieldThread();
}

} // namespace

void zo_lowdriver_pausevoices(int32_t *states)
{
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
        states[v] = zo_sound_getstate(v);
    zo_sound_pauseall();
}

void zo_lowdriver_resumevoices(const int32_t *states)
{
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
        if (states[v] == 1)
            zo_sound_resume(v);
}

void zo_lowdriver_resetcallback()
{
    ptr_tlowdriverglobal.flags |= ZO_LOWDRIVER_RESETPRESSED;
}
void zo_lowdriver_powercallback()
{
    ptr_tlowdriverglobal.flags |= ZO_LOWDRIVER_POWERPRESSED;
}

void zo_lowdriver::checkresetshutdown()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (!g.resetpowerallowed)
        return; // pressed buttons wait until they are allowed again
    if (g.flags & ZO_LOWDRIVER_RESETPRESSED) {
        if (g.homemenustate < 2) {
            holdoutput();
            blackout();
            OSRestart(0);
        }
        // the HOME menu shown winds itself down, then reports the restart
        HBMStartBlackOut();
        g.flags &= ~ZO_LOWDRIVER_RESETPRESSED;
    }
    if (g.flags & ZO_LOWDRIVER_POWERPRESSED) {
        holdoutput();
        blackout();
        OSShutdownSystem();
    }
}

void zo_lowdriver::checkdvderror()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.discerror)
        return; // the callbacks' own frame flushes come back here
    g.discerror = 1;
    int32_t last = 1, phase = 0;
    bool seen = false;
    for (;;) {
        if (phase == 1)
            phase = 2;
        int32_t status = drivestatus();
        if (status == DVD_STATE_FATAL_ERROR) {
            if (phase == 0) {
                holdoutput(g.discvoicestate);
                zo_lowdriver_extsetint(ZO_EXT_INPUTPOLLING, 0);
            }
            // the program goes no further; only the power button ends it
            if (!g.discerrorcallback)
                zo_lowdriver_printconsol("zo_lowdriver::checkdvderror() fatal disc error");
            for (;;) {
                if (g.discerrorcallback)
                    g.discerrorcallback(DVD_STATE_FATAL_ERROR);
                else
                    VIWaitForRetrace();
                fatalpass();
            }
        }
        if (status == DVD_STATE_NO_DISK || status == DVD_STATE_WRONG_DISK ||
            status == DVD_STATE_RETRY) {
            if (phase == 0)
                holdoutput(g.discvoicestate);
            if (g.discerrorcallback)
                g.discerrorcallback(status);
            else
                VIWaitForRetrace(); // nobody shows it: wait a frame for the drive
            checkresetshutdown();
            last = status;
            phase = 1;
            seen = true;
            continue;
        }
        if (phase != 1)
            break;
    }
    if (last == DVD_STATE_NO_DISK && g.discerrorcallback) {
        int32_t wasreal = g.realtimer;
        if (!wasreal)
            zo_lowdriver_settimer();
        for (int32_t total = 0; total<k_nodiscrecoverms; total += g.frametime> 0 ? g.frametime : 1)
            g.discerrorcallback(2);
        if (!wasreal)
            zo_lowdriver_resettimer();
    }
    if (seen)
        zo_lowdriver_resumevoices(g.discvoicestate);
    if (seen && g.clearerrorcallback)
        g.clearerrorcallback();
    g.discerror = 0;
}
