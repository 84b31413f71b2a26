// The frame profiler: named elements that count things, time sections of the frame
// or hold a text, latched for display each time 256 ms of frame time have passed.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_txarray;

enum {
    ZO_PROFILE_COUNT = 0, // element kinds
    ZO_PROFILE_TIME = 1,
    ZO_PROFILE_STRING = 2,
    ZO_PROFILE_NAMESIZE = 64,  // name and text buffers, at most 63 characters
    ZO_PROFILE_LATCHMS = 256,  // frame time between two latches
    ZO_PROFILE_NBBUILTIN = 22, // elements made by install
};

// Indexes of the built-in elements that other modules feed.
enum {
    ZO_PROFILE_FASTTIMER = 0,
    ZO_PROFILE_TIMER = 1,
    ZO_PROFILE_FPS = 2,
    ZO_PROFILE_NBFACEFAN = 3,
    ZO_PROFILE_NBTRIANGLE = 4,
    ZO_PROFILE_TRANSFORM = 5,
    ZO_PROFILE_LIGHT = 6,
    ZO_PROFILE_RENDER = 7,
    ZO_PROFILE_FLUSH = 8,
    ZO_PROFILE_NBCOLLISION = 9,
    ZO_PROFILE_NBCOLPRIMITIVE = 10,
    ZO_PROFILE_NBCOLFAILED = 11,
    ZO_PROFILE_COLLISION = 12,
    ZO_PROFILE_SHADOW = 13,
    ZO_PROFILE_SHADOWPRIMITIVE = 14,
    ZO_PROFILE_OTHER = 15,
    ZO_PROFILE_SECTOR = 16,
    ZO_PROFILE_VUBINSTRUCTION = 17,
    ZO_PROFILE_SOUNDVOICE = 18,
    ZO_PROFILE_MEMORY = 19,
    ZO_PROFILE_CAMPOS = 20,
    ZO_PROFILE_CAMANG = 21,
};

struct zo_tprofileelement {
    int32_t type;
    char name[ZO_PROFILE_NAMESIZE];
    uint32_t flag; // bit 0 while a time element is being timed
    int32_t value; // this frame's count or fast-timer ticks
    int32_t start; // fast-timer reading when the timing began
    int32_t displayvalue;
    char text[ZO_PROFILE_NAMESIZE];
    char displaytext[ZO_PROFILE_NAMESIZE];
};

struct zo_tprofile {
    uint32_t flag; // bit 0 while enabled
    int32_t lock;  // updates are ignored while not 0
    int32_t total; // ms accumulated towards the next latch
    zo_txarray *element;
};

extern zo_tprofile *const ptr_tprofile;

void zo_profile_install();
void zo_profile_uninstall();

int32_t zo_profile_getnbelement();
void zo_profile_insertelement(const char *name, int32_t type);
const char *zo_profile_getelementname(int32_t index); // null out of range
int32_t zo_profile_getelementtype(int32_t index);     // 0 out of range
int32_t zo_profile_getnamedelement(const char *name);
int32_t zo_profile_getelementvalue(int32_t index);
void zo_profile_beginelementtime(int32_t index);
void zo_profile_endelementtime(int32_t index);
void zo_profile_addelementcount(int32_t index, int32_t count);
// Whether counts and times are taken now (enabled and not locked); the updates given
// otherwise are ignored.
inline bool zo_profile_isupdating()
{
    return (ptr_tprofile->flag & 1) && ptr_tprofile->lock == 0;
}
void zo_profile_setelementcount(int32_t index, int32_t value);
void zo_profile_setelementstring(int32_t index, const char *text);
void zo_profile_clear();
void zo_profile_generatedisplaystring(int32_t index, char *buffer);
void zo_profile_display2d();
void zo_profile_fastdisplay3d();
void zo_profile_display3d();
void zo_profile_enable();
void zo_profile_disable();
int32_t zo_profile_isenabled();
void zo_profile_lock();
void zo_profile_unlock();

void zo_profile_ginstall(zo_tvub *script); // script registration
