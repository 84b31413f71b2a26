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

void KPADInit();
void KPADReset();
// Fills up to count samples of a remote, newest first; answers how many.
int32_t KPADRead(int32_t channel, KPADStatus *samples, uint32_t count);
void KPADEnableDPD(int32_t channel);
void KPADDisableDPD(int32_t channel);
