// Pointer and motion library of the console stand-in: one status record per
// sample of a remote.
#pragma once

#include <cstdint>

struct KPADVec2 {
    float x, y;
};
struct KPADVec3 {
    float x, y, z;
};

// One sample of a remote: buttons, accelerations, the pointer (-1 to 1 on each
// axis), the device type, the error code and the nunchuk's stick and acceleration.
struct KPADStatus {
    uint32_t hold;    // buttons held
    uint32_t trig;    // buttons pressed since the last sample
    uint32_t release; // buttons released since the last sample
    KPADVec3 acc;
    float accvalue;
    float accspeed;
    KPADVec2 pos;
    KPADVec2 vec;
    float speed;
    KPADVec2 horizon;
    KPADVec2 horizonvec;
    float horizonspeed;
    float dist;
    float distvec;
    float distspeed;
    KPADVec2 accvertical;
    uint8_t devtype;
    int8_t wpaderr;
    int8_t dpdvalid;
    uint8_t dataformat;
    KPADVec2 fsstick; // nunchuk stick
    KPADVec3 fsacc;   // nunchuk acceleration
    float fsaccvalue;
    float fsaccspeed;
    uint8_t reserved[28];
};

enum { KPAD_MAX_READ_BUFS = 16 };

// Button bits of hold, trig and release.
enum {
    KPAD_BUTTON_LEFT = 0x0001,
    KPAD_BUTTON_RIGHT = 0x0002,
    KPAD_BUTTON_DOWN = 0x0004,
    KPAD_BUTTON_UP = 0x0008,
    KPAD_BUTTON_PLUS = 0x0010,
    KPAD_BUTTON_2 = 0x0100,
    KPAD_BUTTON_1 = 0x0200,
    KPAD_BUTTON_B = 0x0400,
    KPAD_BUTTON_A = 0x0800,
    KPAD_BUTTON_MINUS = 0x1000,
    KPAD_BUTTON_Z = 0x2000,
    KPAD_BUTTON_C = 0x4000,
    KPAD_BUTTON_HOME = 0x8000,
};

void KPADInit();
void KPADReset();
// Fills up to count samples of a remote, newest first; answers how many. Stand-in: one
// sample of the remote's state (sdk_input.h), with trig and release against the sample
// read before; a button pressed and let go again between two reads reads as pressed and
// held in that read and as released in the next.
int32_t KPADRead(int32_t channel, KPADStatus *samples, uint32_t count);
void KPADEnableDPD(int32_t channel);
void KPADDisableDPD(int32_t channel);

// Called with the channel and WPAD_ERR_NONE when a remote connects, or
// WPAD_ERR_NO_CONTROLLER when it goes, at the first read of the remote after the change.
typedef void (*KPADConnectCallback)(int32_t channel, int32_t reason);
KPADConnectCallback KPADSetConnectCallback(int32_t channel, KPADConnectCallback callback);

// What the stand-in's remotes were told, for tests: 1 when the pointer reading of the
// remote is on; how many times it was disconnected; its motor command.
int32_t sdk_kpad_isdpdenabled(int32_t channel);
int32_t sdk_wpad_disconnectcount(int32_t channel);
uint32_t sdk_wpad_motor(int32_t channel);
