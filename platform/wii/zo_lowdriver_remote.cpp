// Remote input: each flush reads the four remotes, judges their errors, and fills the
// engine's joysticks, the per-remote pointers and, from remote 0, the mouse.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "engine/classes/zo_joystick.h"
#include "engine/classes/zo_mouse.h"
#include "engine/classes/zo_sound.h"
#include "engine/kernel/zo_driver.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"

#include <cstring>

namespace
{

// Connection errors and a missing nunchuk are reported only after this long.
const int32_t k_errordelayms = 2000;

// Picks the errors that zo_lowdriver_checkpaderror hides until the delay has run out; any other
// error counts from the first read.
bool connectionerror(int32_t error)
{
    return error == WPAD_ERR_NO_CONTROLLER || error == WPAD_ERR_BUSY || error == WPAD_ERR_TRANSFER;
}

// A time that grows by the frame until the delay, where it stays.
int32_t grow(int32_t time)
{
    int32_t frame = ptr_tlowdriverglobal.frametime;
    // The sum is made in 64 bits so that it cannot overflow, and a negative frame time counts as
    // 0. From 1990, a frame of 16 gives 2006, kept as 2000.
    int64_t t = int64_t(time) + (frame > 0 ? frame : 0);
    return t >= k_errordelayms ? k_errordelayms : int32_t(t);
}

bool homeordiscshown()
{
    const zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    return g.homemenustate != 0 || g.discerror != 0;
}

// Pointer axis (-1..1) to a screen coordinate, 0 at the centre.
int32_t pointerpixel(float p, int32_t size)
{
    // The offset is cut to whole pixels before half the size is added: p 0.5 on a size of 640
    // gives 160 + 320 = 480, and p -1 gives 0.
    return int32_t(float(int32_t(p * float(size) * 0.5f)) + float(size) * 0.5f);
}

// A new value near the current one (within 63 pixels) is smoothed towards it.
int32_t smooth(int32_t current, int32_t value)
{
    // Three parts of the old value to one of the new: from 100 towards 140, (19200 + 8960) >> 8
    // gives 110. A jump of 64 or more is taken whole, so a fast move does not trail.
    int32_t d = value - current;
    if (d > -64 && d < 64)
        return (current * 192 + value * 64) >> 8;
    return value;
}

// Stick from the acceleration change since the previous read (x from y, y from x).
void accstick(int32_t device, int32_t stick, const KPADVec3 &acc, float previous[3])
{
    // All three differences are taken before previous is overwritten below. An unchanged
    // acceleration gives 0, a change of 2 gives 255.
    zo_joystick::setdeltax(device, stick, int32_t(127.5f * (acc.y - previous[1])));
    zo_joystick::setdeltay(device, stick, int32_t(127.5f * (acc.x - previous[0])));
    zo_joystick::setdeltaz(device, stick, int32_t(127.5f * (acc.z - previous[2])));
    previous[0] = acc.x;
    previous[1] = acc.y;
    previous[2] = acc.z;
}

// Waits out a pad error being reported: sounds paused and motors stopped meanwhile,
// the voices that were playing resumed after.
void waitpaderror(int32_t remote, KPADStatus *block)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    int32_t playing[ZO_LOWDRIVER_NBVOICE];
    // Noted before the pause, since afterwards the voices that were playing could no longer be
    // told from those already paused.
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
        playing[v] = zo_lowdriver_soundgetstate(v) == 1;
    zo_sound::pauseall();
    for (int32_t r = 0; r < ZO_LOWDRIVER_NBREMOTE; r++)
        zo_lowdriver_extsetint(55, r);
    // Each pass reads the remote again and, while the error lasts, calls the error callback again.
    // The block is refilled on the way, so the caller goes on with the state of the last pass.
    do {
        // without a callback to show the error and flush frames, time and the input
        // source must still move on so that the remote can come back
        if (!g.paderrorcallback) {
            zo_driver_sleep(1);
            sdk_input_poll(nullptr);
        }
    } while (zo_lowdriver_checkpaderror(remote, block) == -1);
    for (int32_t v = 0; v < ZO_LOWDRIVER_NBVOICE; v++)
        if (playing[v])
            zo_lowdriver_soundresume(v);
    if (!g.paderrorguard && g.clearerrorcallback)
        g.clearerrorcallback();
}

} // namespace

// The next state follows from the previous one, so this must run once per read. A button held for
// three reads and then let go passes through 1, 2, 2, 3, 0.
int32_t zo_lowdriver_buttonstate(int32_t state, bool held)
{
    if (held)
        return state != 0 ? 2 : 1;
    return state == 1 || state == 2 ? 3 : 0;
}

// Returns 1 when there is no error to act on, 0 when an error exists but must not be shown now,
// and -1 once it has been reported. The block must have room for KPAD_MAX_READ_BUFS records.
int32_t zo_lowdriver_checkpaderror(int32_t remote, KPADStatus *block)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (remote < 0 || remote >= ZO_LOWDRIVER_NBREMOTE || !block)
        return 1;
    KPADStatus records[KPAD_MAX_READ_BUFS];
    int32_t n = KPADRead(remote, records, KPAD_MAX_READ_BUFS);
    // Without a new sample the block keeps its earlier records, so the inputs hold their last
    // state during a short loss.
    if (n > 0)
        memcpy(block, records, size_t(n) * sizeof(KPADStatus));
    uint32_t type = WPAD_DEV_NOT_FOUND;
    int32_t error = WPADProbe(remote, &type);
    // A remote that answers the probe but delivers no sample is treated as a transfer error, and
    // so gets the delay too.
    if (error == WPAD_ERR_NONE && n <= 0)
        error = WPAD_ERR_TRANSFER;
    switch (g.simulatederror) {
    case 5:
        error = WPAD_ERR_NO_CONTROLLER;
        break;
    case 6:
        error = WPAD_ERR_TRANSFER;
        break;
    case 7:
        error = WPAD_ERR_INVALID;
        break;
    case 8:
        error = WPAD_ERR_CORRUPTED;
        break;
    case 9:
        type = WPAD_DEV_NOT_FOUND;
        break;
    default:
        break;
    }
    // With frames of 16 ms the error stays hidden for 124 reads and shows on the 125th. Once it
    // shows, the nunchuk's own delay starts again from zero.
    if (connectionerror(error)) {
        g.connectionerrortime[remote] = grow(g.connectionerrortime[remote]);
        if (g.connectionerrortime[remote] < k_errordelayms)
            error = 0;
        else
            g.extmissingtime[remote] = 0;
    } else {
        g.connectionerrortime[remote] = 0;
    }
    // Any other extension counts as no nunchuk from here on.
    if (type != WPAD_DEV_FREESTYLE)
        type = WPAD_DEV_NOT_FOUND;
    if (error == 0) {
        if (type != WPAD_DEV_FREESTYLE && remote < g.watchedremotes && !homeordiscshown()) {
            g.extmissingtime[remote] = grow(g.extmissingtime[remote]);
            if (g.extmissingtime[remote] >= k_errordelayms)
                error = -16;
        } else {
            g.extmissingtime[remote] = 0;
        }
    }
    block[0].wpaderr = int8_t(error);
    block[0].devtype = uint8_t(type);
    // Bit 0 remembers that the guard was already set. The guard is up while the callback runs, so
    // a callback that flushes frames and reads the remotes again gets 0 here instead of being
    // called recursively.
    int32_t holdback = g.paderrorguard ? 1 : homeordiscshown() ? 2 : 0;
    g.paderrorguard = 1;
    // Errors of remotes beyond the player count are recorded in the block but never reported.
    if (error == 0 || remote >= g.playercount) {
        g.paderrorguard = holdback & 1;
        return 1;
    }
    if (holdback) {
        g.paderrorguard = holdback & 1;
        return 0;
    }
    if (g.paderrorcallback)
        g.paderrorcallback(error);
    g.paderrorguard = 0;
    return -1;
}

void zo_lowdriver::readjoystick()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (g.flags & ZO_LOWDRIVER_INPUTSTOPPED)
        return;
    // A hook replaces the whole read, including the error check and the home button.
    if (g.inputhook) {
        g.inputhook();
        return;
    }
    int32_t width = zo_screen_getsizex(), height = zo_screen_getsizey();
    for (int32_t i = 0; i < ZO_LOWDRIVER_NBREMOTE; i++) {
        KPADStatus *block = g.padstatus[i];
        if (zo_lowdriver_checkpaderror(i, block) == -1)
            waitpaderror(i, block);
        const KPADStatus &s = block[0];
        uint32_t hold = s.hold;
        zo_joystick::setdeltay(i, 0,
                               hold & SDK_REMOTE_UP     ? -255
                               : hold & SDK_REMOTE_DOWN ? 255
                                                        : 0);
        zo_joystick::setdeltax(i, 0,
                               hold & SDK_REMOTE_LEFT    ? -255
                               : hold & SDK_REMOTE_RIGHT ? 255
                                                         : 0);
        zo_joystick::setdeltaz(i, 0, 0);
        accstick(i, 1, s.acc, g.previousacc[i][0]);
        if (s.devtype == WPAD_DEV_FREESTYLE) {
            zo_joystick::setdeltax(i, 2, int32_t(255.0f * s.fsstick.x));
            // The sign is turned so that up is negative, as with the direction pad above.
            zo_joystick::setdeltay(i, 2, int32_t(255.0f * -s.fsstick.y));
            zo_joystick::setdeltaz(i, 2, 0);
            accstick(i, 3, s.fsacc, g.previousacc[i][1]);
        } else {
            for (int32_t stick = 2; stick < 4; stick++) {
                zo_joystick::setdeltax(i, stick, 0);
                zo_joystick::setdeltay(i, stick, 0);
                zo_joystick::setdeltaz(i, stick, 0);
            }
            // Without this, the first difference after a nunchuk returns would be taken against a
            // stale reading.
            memset(g.previousacc[i][1], 0, sizeof(g.previousacc[i][1]));
        }
        int32_t px = pointerpixel(s.pos.x, width), py = pointerpixel(s.pos.y, height);
        if (i == 0 && sdk_input_mousefromremote()) {
            int32_t x = zo_mouse::getposx(), y = zo_mouse::getposy();
            int32_t nx = smooth(x, px), ny = smooth(y, py);
            // The deltas need the position from before setposx and setposy, hence the order.
            zo_mouse::setdeltax(nx - x);
            zo_mouse::setdeltay(ny - y);
            zo_mouse::setposx(nx);
            zo_mouse::setposy(ny);
        }
        g.pointerx[i] = smooth(g.pointerx[i], px);
        g.pointery[i] = smooth(g.pointery[i], py);
        // clang-format off
        static const uint32_t k_buttons[] = {
            SDK_REMOTE_A,
            SDK_REMOTE_B,
            SDK_REMOTE_1,
            SDK_REMOTE_2,
            SDK_REMOTE_PLUS,
            SDK_REMOTE_MINUS,
            SDK_REMOTE_HOME,
            SDK_REMOTE_C,
            SDK_REMOTE_Z,
        };
        // clang-format on
        for (int32_t b = 0; b < 9; b++)
            zo_joystick::setbutton(
                i, b,
                zo_lowdriver_buttonstate(zo_joystick::getbutton(i, b), (hold & k_buttons[b]) != 0));
        // The trigger bit marks a new press, so holding the button does not ask for the menu on
        // each read.
        if (s.trig & SDK_REMOTE_HOME)
            zo_lowdriver_homemenu();
    }
}
