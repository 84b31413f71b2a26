// Audio and controller libraries of the stand-in as far as start-up and stop use
// them: initialisation, the remote allocator, motors and connections, and the
// samples of the remotes the host connects (none headless).
#include "platform/sdk/ai.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/pad.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/wpad.h"

namespace
{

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
    uint32_t motor[WPAD_MAX_CONTROLLERS];
    bool kpadready;
    bool dpd[WPAD_MAX_CONTROLLERS];
    // host state of each remote and what the last read gave
    bool connected[WPAD_MAX_CONTROLLERS];
    KPADStatus remote[WPAD_MAX_CONTROLLERS];
    uint32_t pressed[WPAD_MAX_CONTROLLERS]; // buttons pressed since the last read
    uint32_t lasthold[WPAD_MAX_CONTROLLERS];
};

devices_t g_dev;

bool validchannel(int32_t channel)
{
    return channel >= 0 && channel < WPAD_MAX_CONTROLLERS;
}

} // namespace

void AIInit(void *)
{
    g_dev.aiready = true;
}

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
    if (validchannel(channel))
        g_dev.motor[channel] = g_dev.motorsenabled ? command : uint32_t(WPAD_MOTOR_STOP);
}

void WPADDisconnect(int32_t) {}

int32_t WPADProbe(int32_t channel, uint32_t *type)
{
    bool connected = validchannel(channel) && g_dev.connected[channel];
    if (type)
        *type = connected ? g_dev.remote[channel].devtype : uint32_t(WPAD_DEV_NOT_FOUND);
    if (!validchannel(channel))
        return WPAD_ERR_INVALID;
    return connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER;
}

void KPADInit()
{
    g_dev.kpadready = true;
    for (bool &d : g_dev.dpd)
        d = true;
}

void KPADReset() {}

int32_t KPADRead(int32_t channel, KPADStatus *samples, uint32_t count)
{
    if (!validchannel(channel) || !g_dev.connected[channel] || !samples || count == 0)
        return 0;
    KPADStatus s = g_dev.remote[channel];
    // a press that was let go before this read still counts once
    s.trig = (s.hold & ~g_dev.lasthold[channel]) | g_dev.pressed[channel];
    s.release = g_dev.lasthold[channel] & ~s.hold;
    if (!g_dev.dpd[channel])
        s.dpdvalid = 0;
    g_dev.lasthold[channel] = s.hold;
    g_dev.pressed[channel] = 0;
    samples[0] = s;
    return 1;
}

void sdk_remote_set(int32_t channel, const KPADStatus *status)
{
    if (!validchannel(channel))
        return;
    if (!status) {
        g_dev.connected[channel] = false;
        g_dev.pressed[channel] = 0;
        g_dev.lasthold[channel] = 0;
        return;
    }
    uint32_t before = g_dev.connected[channel] ? g_dev.remote[channel].hold : 0;
    g_dev.pressed[channel] |= status->hold & ~before;
    g_dev.remote[channel] = *status;
    g_dev.remote[channel].trig = g_dev.remote[channel].release = 0;
    g_dev.connected[channel] = true;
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

void sdk_devices_reset()
{
    g_dev = devices_t();
    sdk_ax_stop();
}
