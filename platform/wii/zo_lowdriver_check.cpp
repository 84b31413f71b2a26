// The reset and power buttons and the disc drive check that every flush and file
// call runs first: pressed buttons restart or shut the console down, drive trouble
// is reported through the framework's callbacks until it clears.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/vi.h"

namespace
{

constexpr int32_t k_nodiscrecoverms = 8000;

void stopmotors()
{
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBREMOTE; i++)
        zo_lowdriver_extsetint(55, i);
}

// Sounds are paused and the motors stopped while the console stops or waits.
void holdoutput()
{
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

} // namespace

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
        // the HOME menu winds itself down (its black-out starts here once it exists)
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
                holdoutput();
                zo_lowdriver_extsetint(60, 0);
            }
            // the program goes no further; only the power button ends it
            if (!g.discerrorcallback)
                zo_lowdriver_printconsol("zo_lowdriver::checkdvderror() fatal disc error");
            for (;;) {
                if (g.discerrorcallback)
                    g.discerrorcallback(DVD_STATE_FATAL_ERROR);
                else
                    VIWaitForRetrace();
                checkresetshutdown();
            }
        }
        if (status == DVD_STATE_NO_DISK || status == DVD_STATE_WRONG_DISK ||
            status == DVD_STATE_RETRY) {
            if (phase == 0)
                holdoutput();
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
    if (seen && g.clearerrorcallback)
        g.clearerrorcallback();
    g.discerror = 0;
}
