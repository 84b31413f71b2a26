// The low driver's own state record and the class of its larger jobs; shared by
// the low driver's files and by tests, not by the engine.
#pragma once

#include <cstdint>

#include "platform/sdk/dvd.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/mem.h"
#include "platform/sdk/vi.h"

enum { ZO_LOWDRIVER_NAMESIZE = 512, ZO_LOWDRIVER_NBVOICE = 16, ZO_LOWDRIVER_NBREMOTE = 4 };

// Bits of zo_tlowdriverglobal::flags.
enum {
    ZO_LOWDRIVER_RESETPRESSED = 0x01,
    ZO_LOWDRIVER_POWERPRESSED = 0x02,
    ZO_LOWDRIVER_HOMEFORBIDDEN = 0x04,
    ZO_LOWDRIVER_WAITRETRACE = 0x08,
    ZO_LOWDRIVER_INPUTSTOPPED = 0x10,
    ZO_LOWDRIVER_HOMEPRELOADED = 0x20,
    ZO_LOWDRIVER_HOMESAVE = 0x40,
};

// An open file: the platform's disc record, then the read position and the length.
// A file of the host's user folder (every file opened for writing, and a file read
// back from there) has userfile set to its host descriptor plus 1 (0 for a disc
// file) and usermode to one of ZO_LOWDRIVER_USER*.
struct zo_tlowdriverfile {
    DVDFileInfo info;
    int32_t position;
    int32_t length;
    int32_t userfile;
    int32_t usermode;
};

// How a user-folder file is open. A file being written is a private copy that
// replaces the file at the close, unless a write to it failed.
enum { ZO_LOWDRIVER_USERREAD = 0, ZO_LOWDRIVER_USERWRITE = 1, ZO_LOWDRIVER_USERFAILED = 2 };

struct AXVPB;

// One voice slot (zo_tlowdriverglobal::voices holds 16): flags 0 when free, else 1
// or'ed with the caller's 2 (kept), 4 (looping), 8 (not to be replaced) and the
// driver's 0x10 (paused).
struct zo_tlowdrivervoice {
    int32_t flags;
    int32_t frequency;
    int32_t volume;  // 0..255
    int32_t pitch;   // 0..8192, 256 = the sound's own rate
    int32_t panning; // -255..255, stored only
    int32_t size;    // bytes of the sound's data
    void *block;     // the allocation that holds the copy
    uint8_t *copy;   // 32-byte aligned copy of the data (size + 32 bytes)
    AXVPB *voice;
};

// One file of the HOME menu read whole from the disc: the 32-byte aligned copy and
// its size; block is the allocation that holds it.
struct zo_tlowdriverhomefile {
    void *block;
    void *data;
    int32_t size;
};
// The HOME menu's files: layout archive, speaker sounds, message table, configuration
// and the HOME button sounds (in the MEM1 heap).
enum {
    ZO_LOWDRIVER_HOMELAYOUT,
    ZO_LOWDRIVER_HOMESPEAKER,
    ZO_LOWDRIVER_HOMEMESSAGE,
    ZO_LOWDRIVER_HOMECONFIG,
    ZO_LOWDRIVER_HOMESOUND,
    ZO_LOWDRIVER_NBHOMEFILE
};
struct zo_tlowdriverhomefiles {
    zo_tlowdriverhomefile file[ZO_LOWDRIVER_NBHOMEFILE];
};

// One record of the texture table, the 3D handle of its material: the engine kind
// converted from (1, 9, 10 or 11), the side (0: no texture), the texture object and
// its data in the hardware's tiled layout (32-byte aligned).
struct zo_tlowdrivertexture {
    int32_t kind;
    int32_t size;
    GXTexObj object;
    void *data;
};

// One face list of compiled geometry, attached as the face list's triangle pointer.
// Static geometry fills the display list only; dynamic geometry adds the vertex
// arrays the list indexes (one cell per vertex: positions 3 floats, colours 4 bytes,
// texture coordinates 2 floats) and where each cell is refreshed from: the scene
// point, the face colour and vertex colour (two cells per vertex), the map u value
// (its v follows 16 bytes on).
struct zo_txarray;
struct zo_tlowdriverfacelist {
    int32_t size;
    void *list;
    zo_txarray *position;
    zo_txarray *color;
    zo_txarray *texcoord;
    zo_txarray *positionsource;
    zo_txarray *colorsource;
    zo_txarray *texcoordsource;
};

typedef void (*zo_tlowdrivercallback)();
typedef void (*zo_tlowdriverintcallback)(int32_t value);

// Every field is zero after zo_lowdriver_install unless start sets it.
struct zo_tlowdriverglobal {
    // plug-in and system
    void *externplugin;
    char executablename[ZO_LOWDRIVER_NAMESIZE]; // never written: always empty

    // frame timer (milliseconds)
    int32_t realtimer;
    int32_t timestamp;
    int32_t previoustimestamp;
    int32_t frametime;
    float fframetime;

    int32_t keyboard;

    // 3D state cache: render mode and material of the last shader (-1 none; the
    // material word holds the material's address), immediate alpha, the outline's
    // vertex count and first vertex (x, y, z, r, g, b), the last upload's materials
    // and its texture table
    int32_t rendermode;
    intptr_t material;
    int32_t cache3;
    int32_t alpha;
    int32_t vertexcount;
    float firstvertex[6];
    int32_t nbmaterial;
    void *materials;
    zo_tlowdrivertexture *textures;
    // tests: when above 0, the geometry compile refuses its n-th block from now on
    int32_t geomallocfail;
    float cameraposition[3];
    int32_t cameraangle[3];

    // sound
    int32_t soundinit;
    void *voices;
    int64_t voicestart[ZO_LOWDRIVER_NBVOICE];
    int64_t voicepause[ZO_LOWDRIVER_NBVOICE];

    // video
    int32_t framebuffertoggle;
    GXRenderModeObj rendermodeobj;
    void *fifo;
    void *framebuffer[2];
    // the engine's 16-bit software screen as the low driver allocated it
    void *screen2d;
    int32_t screen2dwidth;
    int32_t screen2dheight;

    // memory
    MEMHeapHandle driverheap;
    void *mem1heap;
    void *mem2heap;
    void *audiomemory;

    // disc: the one pending asynchronous read, and the directory enumeration
    volatile int32_t readdone;
    int32_t readresult;
    zo_tlowdriverfile *readfile;
    void *readbuffer;
    void *readdestination;
    int32_t readcount;
    int32_t readalignedlength;
    int32_t readalignedoffset;
    int32_t readposition; // the file position the pending read starts at
    DVDDir directory;

    // remotes
    int32_t pointerx[ZO_LOWDRIVER_NBREMOTE];
    int32_t pointery[ZO_LOWDRIVER_NBREMOTE];
    KPADStatus padstatus[ZO_LOWDRIVER_NBREMOTE][KPAD_MAX_READ_BUFS];
    float previousacc[ZO_LOWDRIVER_NBREMOTE][2][3];
    // per remote, milliseconds (0..2000) of connection error and of missing nunchuk
    int32_t connectionerrortime[ZO_LOWDRIVER_NBREMOTE];
    int32_t extmissingtime[ZO_LOWDRIVER_NBREMOTE];

    // HOME menu: its state (0 not shown, 1 opening, 2 shown) and its disc files
    int32_t homemenustate;
    zo_tlowdriverhomefiles homefiles;

    // voice states (zo_sound_getstate) noted when the disc check pauses the sounds:
    // the voices that were playing resume once the disc is back
    int32_t discvoicestate[ZO_LOWDRIVER_NBVOICE];

    // errors
    zo_tlowdrivercallback clearerrorcallback;
    int32_t discerror;
    zo_tlowdriverintcallback discerrorcallback;
    int32_t playercount;
    int32_t watchedremotes;
    int32_t paderrorguard;
    zo_tlowdrivercallback inputhook;
    zo_tlowdriverintcallback paderrorcallback;
    int32_t nandstate;
    int32_t nandresult;
    zo_tlowdrivercallback nanderrorcallback;
    int32_t resetpowerallowed;
    int32_t simulatederror;

    // saves and pointer
    int32_t bannericoncount;
    int32_t pointermask;

    volatile int32_t flags;

    // The shared extension words: A (save size, or banner title or save name), B
    // (inode count, or banner subtitle). Each word holds one value at a time, kept in
    // an int or a pointer slot: setting one slot of a word clears the other.
    int32_t wordaint;
    void *wordapointer;
    int32_t wordbint;
    void *wordbpointer;
};

extern zo_tlowdriverglobal ptr_tlowdriverglobal;

// The larger jobs of the low driver; the C operations forward to them.
class zo_lowdriver
{
public:
    static int32_t start();
    static int32_t screenflush2d();
    static int32_t screenflush3d();
    static void updatetimer();
    static void readjoystick();
    static void readmouse();
    static int32_t filereadasync(void *handle, void *destination, int32_t count);
    static int32_t fileisasyncready();
    static int32_t convertnamefromfilesystem(char *name);
    static int32_t isextexist(int32_t code);
    static int32_t extgetint(int32_t code);
    static int32_t extsetint(int32_t code, int32_t value);
    static int32_t extsetvoid(int32_t code, void *value);
    static void checkresetshutdown();
    static void checkdvderror();
    // flash-memory saves and the save banner
    static int32_t memorycardload(const char *name, void **data, int32_t *size);
    static int32_t memorycardsave(const char *name, const void *data, int32_t size);
    static int32_t memorycardchecksize(int32_t size, int32_t inodes);
    static void memorycardsavebanner(int32_t force);
    static void memorycardchecksavebanner();
    static void memorycarddeletesave(const char *name);
    // hardware 3D: the pass set-up (also what the HOME menu restores after drawing
    // itself), the shader, the texture upload, capture, texture update, geometry
    static int32_t render3dstart();
    static int32_t render3dshader(void *material, int32_t alpha, int32_t mode);
    static int32_t render3dloadmaterial(int32_t count, void *materials);
    static int32_t render3dscreencapture(void *buffer, int32_t width, int32_t height);
    static int32_t render3dupdatematerial(void *material, const void *pixels, int32_t width,
                                          int32_t height);
    static void *render3dloadstaticgeom(void *scene);
    static int32_t render3ddrawstaticgeom(void *handle);
    static void *render3dloaddynamicgeom(void *scene);
    static int32_t render3ddrawdynamicgeom(void *handle);
};

// Platform callbacks and helpers shared by the low driver's files.
void zo_lowdriver_filereadcallback(int32_t result, DVDFileInfo *file);
void zo_lowdriver_resetcallback();
void zo_lowdriver_powercallback();
int32_t zo_lowdriver_checkpaderror(int32_t remote, KPADStatus *block);
int32_t zo_lowdriver_homemenu();
// Ext code 81: 1 reads the HOME menu's files once (the message table chosen by flag
// 0x40), 0 frees them.
void zo_lowdriver_preloadhomemenu(int32_t load);
// Ext code 83: the start-up notice screens.
void zo_lowdriver_displaysplashscreen();
// The HOME menu's layout archive for a system language.
const char *zo_lowdriver_homelayoutname(int32_t language);
// The engine's voices: their states noted into states[16], all paused; and the ones
// noted as playing resumed.
void zo_lowdriver_pausevoices(int32_t *states);
void zo_lowdriver_resumevoices(const int32_t *states);
// An engine button's next state from its state and whether it is held now: 1 pressed,
// 2 held, 3 released, 0 up.
int32_t zo_lowdriver_buttonstate(int32_t state, bool held);
// A block of the MEM1 engine heap (the engine's primary heap switched for the call).
void *zo_lowdriver_allocmem1(int32_t size, const char *file, int32_t line);

// The engine's primary heap switched to another for the life of the object (a null
// heap leaves it as it is).
class zo_lowdriverprimaryheap
{
public:
    explicit zo_lowdriverprimaryheap(void *heap);
    ~zo_lowdriverprimaryheap();
    zo_lowdriverprimaryheap(const zo_lowdriverprimaryheap &) = delete;
    zo_lowdriverprimaryheap &operator=(const zo_lowdriverprimaryheap &) = delete;

private:
    void *m_saved;
};

// Hardware 3D: the engine's 26 render modes (0 null .. 25 gourmapalpha); position
// and normal matrix 0 as the camera's (y and z turned into the library's view,
// current); vertex format 0 with its three attributes sent directly.
enum { ZO_LOWDRIVER_NBRENDERMODE = 26 };
void zo_lowdriver_render3dcameramatrix();
void zo_lowdriver_render3ddirectformat();

// Clears the whole state without touching the platform (tests).
void zo_lowdriver_clearstate();
