// Remote library of the console stand-in: allocator hooks, motors, connection.
#pragma once

#include <cstdint>

enum { WPAD_MAX_CONTROLLERS = 4 };

// Results of a remote request.
enum {
    WPAD_ERR_NONE = 0,
    WPAD_ERR_NO_CONTROLLER = -1,
    WPAD_ERR_BUSY = -2,
    WPAD_ERR_TRANSFER = -3,
    WPAD_ERR_INVALID = -4,
    WPAD_ERR_CORRUPTED = -7,
};

// Device types.
enum {
    WPAD_DEV_CORE = 0,
    WPAD_DEV_FREESTYLE = 1,
    WPAD_DEV_NOT_FOUND = 253,
    WPAD_DEV_UNKNOWN = 255
};

enum { WPAD_MOTOR_STOP = 0, WPAD_MOTOR_RUMBLE = 1 };

typedef void *(*WPADAlloc)(uint32_t size);
typedef uint8_t (*WPADFree)(void *block);

int32_t WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
void WPADEnableMotor(int32_t enable);
int32_t WPADIsMotorEnabled();
void WPADControlMotor(int32_t channel, uint32_t command);
void WPADDisconnect(int32_t channel);
// Answers the connection state of a remote (WPAD_ERR_*, or the error the input source
// forces) and stores its device type.
int32_t WPADProbe(int32_t channel, uint32_t *type);

// Status of a connected remote; battery 0..4.
struct WPADInfo {
    int32_t dpd;
    int32_t speaker;
    int32_t attach; // 1 with an extension
    int32_t lowbat; // 1 at battery level 1 or less
    int32_t nearempty;
    uint8_t battery;
    uint8_t led;
    uint8_t protocol;
    uint8_t firmware;
};
typedef void (*WPADInfoCallback)(int32_t channel, int32_t result);
// WPAD_ERR_NONE with *info filled, or WPAD_ERR_NO_CONTROLLER (info untouched).
int32_t WPADGetInfo(int32_t channel, WPADInfo *info);
// As WPADGetInfo; the callback (if any) gets the result at once, the stand-in having
// the answer at hand.
int32_t WPADGetInfoAsync(int32_t channel, WPADInfo *info, WPADInfoCallback callback);
