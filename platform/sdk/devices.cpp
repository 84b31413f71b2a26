// Audio and controller libraries of the stand-in as far as start-up and stop use
// them: initialisation, the remote allocator, motors and connections. The remotes
// answer from the host input source (sdk_input.h).
#include "platform/sdk/ai.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/pad.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"

namespace
{

// Start-up and per-remote state in one record, so that sdk_devices_reset can return it to its
// starting values with a single assignment. Those values are all zero: no callbacks, motors
// disabled and pointing off until KPADInit turns it on.
struct devices_t {
    bool aiready;
    bool axready;
    uint32_t axvoices;
    void *axmemory;
    uint32_t axmode;
    bool padready;
    WPADAlloc wpadalloc;
    WPADFree wpadfree;
    int32_t motorsenabled;
    // The last command WPADControlMotor recorded for each remote, which sdk_wpad_motor answers; it
    // is not necessarily the command the caller passed.
    uint32_t motor[WPAD_MAX_CONTROLLERS];
    bool kpadready;
    bool dpd[WPAD_MAX_CONTROLLERS];
    int32_t disconnects[WPAD_MAX_CONTROLLERS];
    uint32_t lasthold[WPAD_MAX_CONTROLLERS];     // buttons of the previous read
    int32_t lastconnected[WPAD_MAX_CONTROLLERS]; // connection seen by the previous read
    KPADConnectCallback connectcallback[WPAD_MAX_CONTROLLERS];
};

devices_t g_dev;

// Guards the per-channel arrays, which are indexed without another check. Negative channels fail
// as well as those from WPAD_MAX_CONTROLLERS up.
bool validchannel(int32_t channel)
{
    return channel >= 0 && channel < WPAD_MAX_CONTROLLERS;
}

} // namespace

void AIInit(void *)
{
    g_dev.aiready = true;
}

// The work memory is only remembered here; sdk_ax_start gets the voice count and nothing else.
void AXInitSpecifyMem(uint32_t voices, void *memory)
{
    g_dev.axready = true;
    g_dev.axvoices = voices;
    g_dev.axmemory = memory;
    sdk_ax_start(voices);
}

void AXSetMode(uint32_t mode)
{
    g_dev.axmode = mode;
}
uint32_t AXGetMode()
{
    return g_dev.axmode;
}

// The mode and the voice count stay as they were; sdk_devices_reset is what zeroes them.
void AXQuit()
{
    g_dev.axready = false;
    g_dev.axmemory = nullptr;
    sdk_ax_stop();
}

int32_t PADInit()
{
    g_dev.padready = true;
    return 1;
}

int32_t WPADRegisterAllocator(WPADAlloc alloc, WPADFree free)
{
    g_dev.wpadalloc = alloc;
    g_dev.wpadfree = free;
    return WPAD_ERR_NONE;
}

// Changes how later WPADControlMotor calls are recorded. Commands already held in motor stay as
// they are.
void WPADEnableMotor(int32_t enable)
{
    g_dev.motorsenabled = enable ? 1 : 0;
}
int32_t WPADIsMotorEnabled()
{
    return g_dev.motorsenabled;
}

void WPADControlMotor(int32_t channel, uint32_t command)
{
    // With motors disabled any command is recorded as a stop, so a start requested then does not
    // take effect when motors are enabled later.
    if (validchannel(channel))
        g_dev.motor[channel] = g_dev.motorsenabled ? command : uint32_t(WPAD_MOTOR_STOP);
}

// Each call on a valid channel counts, even when the remote is already disconnected. The connect
// callback does not run here: the next KPADRead sees the changed connection and runs it.
void WPADDisconnect(int32_t channel)
{
    if (!validchannel(channel))
        return;
    g_dev.disconnects[channel]++;
    // Works on a copy and hands it back through sdk_input_setremote, so the other fields of the
    // remote keep their values.
    sdk_tremote r = *sdk_input_getremote(channel);
    r.connected = 0;
    sdk_input_setremote(channel, &r);
}

int32_t WPADProbe(int32_t channel, uint32_t *type)
{
    // Set before any check, so a caller that ignores the result still reads a defined type when
    // the call fails.
    if (type)
        *type = WPAD_DEV_NOT_FOUND;
    if (!validchannel(channel))
        return WPAD_ERR_INVALID;
    const sdk_tremote &r = *sdk_input_getremote(channel);
    if (!r.connected)
        return WPAD_ERR_NO_CONTROLLER;
    if (type)
        *type = r.nunchuk ? WPAD_DEV_FREESTYLE : WPAD_DEV_CORE;
    // A connected remote can still answer an error here, with type already filled in.
    return r.error;
}

// On failure info is left untouched. A null info turns the call into a plain connection test.
int32_t WPADGetInfo(int32_t channel, WPADInfo *info)
{
    if (!validchannel(channel) || !sdk_input_getremote(channel)->connected)
        return WPAD_ERR_NO_CONTROLLER;
    const sdk_tremote &r = *sdk_input_getremote(channel);
    if (info) {
        *info = WPADInfo();
        info->dpd = g_dev.dpd[channel] ? 1 : 0;
        info->attach = r.nunchuk;
        info->battery = uint8_t(r.battery);
        // The two flags overlap: battery 0 sets both lowbat and nearempty, battery 1 sets only
        // lowbat, and 2 or more sets neither.
        info->lowbat = r.battery <= 1 ? 1 : 0;
        info->nearempty = r.battery == 0 ? 1 : 0;
    }
    return WPAD_ERR_NONE;
}

// Completes at once: the callback runs on the caller's thread before this function returns, with
// info already filled on success.
int32_t WPADGetInfoAsync(int32_t channel, WPADInfo *info, WPADInfoCallback callback)
{
    int32_t result = WPADGetInfo(channel, info);
    if (callback)
        callback(channel, result);
    return result;
}

void KPADInit()
{
    g_dev.kpadready = true;
    for (int32_t i = 0; i < WPAD_MAX_CONTROLLERS; i++) {
        g_dev.dpd[i] = true;
        // Takes the present connection as the baseline, so a remote that is already connected does
        // not run the connect callback at the first KPADRead.
        g_dev.lastconnected[i] = sdk_input_getremote(i)->connected;
    }
}

// Forgets the previous read and discards presses waiting in the input source. A button still held
// afterwards reads as newly pressed, because lasthold no longer contains it.
void KPADReset()
{
    for (int32_t i = 0; i < WPAD_MAX_CONTROLLERS; i++) {
        g_dev.lasthold[i] = 0;
        sdk_input_takepressed(i);
    }
}

// Answers the callback it replaces, so that the caller can put it back later; null means there was
// none or the channel is invalid.
KPADConnectCallback KPADSetConnectCallback(int32_t channel, KPADConnectCallback callback)
{
    if (!validchannel(channel))
        return nullptr;
    KPADConnectCallback old = g_dev.connectcallback[channel];
    g_dev.connectcallback[channel] = callback;
    return old;
}

// One record of a connected remote, the newest; newly pressed and released buttons
// against the previous read.
int32_t KPADRead(int32_t channel, KPADStatus *samples, uint32_t count)
{
    if (!validchannel(channel))
        return 0;
    const sdk_tremote &r = *sdk_input_getremote(channel);
    // Runs before samples and count are looked at, so a read that asks for no records still
    // reports connection changes. lastconnected is updated ahead of the callback, which keeps a
    // KPADRead made inside it from reporting the same change again.
    if (r.connected != g_dev.lastconnected[channel]) {
        g_dev.lastconnected[channel] = r.connected;
        if (!r.connected)
            g_dev.lasthold[channel] = 0;
        if (g_dev.connectcallback[channel])
            g_dev.connectcallback[channel](channel,
                                           r.connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER);
    }
    if (!r.connected || !samples || count == 0)
        return 0;
    KPADStatus &s = samples[0];
    s = KPADStatus();
    uint32_t last = g_dev.lasthold[channel];
    // a button set and let go again since the last read reads as pressed and held in
    // this record, and as released in the next one: a press shorter than a frame still
    // reaches a reader that follows the held buttons
    uint32_t pressed = sdk_input_takepressed(channel);
    // With last 0x1, r.hold 0x2 and pressed 0x4, hold becomes 0x6, trig 0x6 and release 0x1. If
    // 0x2 stays down and nothing else happens, the next read gives hold 0x2, trig 0 and release
    // 0x4.
    s.hold = r.hold | pressed;
    // pressed is not masked with last, so a button let go and pressed again between two reads
    // triggers again although both reads see it held.
    s.trig = (r.hold & ~last) | pressed;
    s.release = last & ~s.hold;
    g_dev.lasthold[channel] = s.hold;
    s.acc = {r.acc[0], r.acc[1], r.acc[2]};
    // Otherwise the position stays zero and dpdvalid 0, as the fresh record left them.
    if (g_dev.dpd[channel] && r.pointing) {
        s.pos = {r.pointer[0], r.pointer[1]};
        s.dpdvalid = 1;
    }
    s.devtype = uint8_t(r.nunchuk ? WPAD_DEV_FREESTYLE : WPAD_DEV_CORE);
    s.wpaderr = int8_t(r.error);
    if (r.nunchuk) {
        s.fsstick = {r.stick[0], r.stick[1]};
        s.fsacc = {r.nunacc[0], r.nunacc[1], r.nunacc[2]};
    }
    return 1;
}

void KPADEnableDPD(int32_t channel)
{
    if (validchannel(channel))
        g_dev.dpd[channel] = true;
}

void KPADDisableDPD(int32_t channel)
{
    if (validchannel(channel))
        g_dev.dpd[channel] = false;
}

int32_t sdk_kpad_isdpdenabled(int32_t channel)
{
    return validchannel(channel) && g_dev.dpd[channel] ? 1 : 0;
}

int32_t sdk_wpad_disconnectcount(int32_t channel)
{
    return validchannel(channel) ? g_dev.disconnects[channel] : 0;
}

uint32_t sdk_wpad_motor(int32_t channel)
{
    return validchannel(channel) ? g_dev.motor[channel] : 0;
}

// Registered callbacks and the allocator are forgotten too. The remotes themselves belong to the
// input source and are not changed here.
void sdk_devices_reset()
{
    g_dev = devices_t();
    sdk_ax_stop();
}
