// Host side of the console SDK stand-in: the settings a program gives it (disc and
// user folders, language, video, clock, frame images) and the controls tests use.
#pragma once

#include <cstdint>

// Settings. Each setter overrides; anything not set falls back to the environment,
// then to the default. sdk_reset() drops the overrides and reads the environment anew.
//
//   setting            setter                 environment        default
//   disc folder        sdk_setdiscroot        ZO_DISC            none (no disc)
//   user folder        sdk_setuserroot        ZO_USER            none
//   flash folder       sdk_setnandroot        ZO_NAND            "nand" in the user folder
//   language           sdk_setlanguage        ZO_LANGUAGE        1 (English)
//   sound mode         sdk_setsoundmode       ZO_SOUND_MODE      1 (stereo)
//   TV format          sdk_settvformat        ZO_TV_FORMAT       1 (PAL)
//   scan mode          sdk_setscanmode        ZO_SCAN_MODE       0 (interlaced)
//   virtual clock      sdk_setvirtualclock    ZO_VIRTUAL_CLOCK   0 (host clock)
//   frame image folder sdk_setframeoutput     ZO_FRAME_OUTPUT    none
//   frame limit        sdk_setframelimit      ZO_FRAME_LIMIT     0 (none)
//   input script       sdk_setinputscript     ZO_INPUT           none (sdk_input.h)
//   window             sdk_setwindow          ZO_WINDOW          0 (headless; sdk_window.h)
//   window scale       sdk_setwindowscale     ZO_SCALE           the largest that fits (1 to 8)
//   full screen        sdk_setfullscreen      ZO_FULLSCREEN      0
//   audio file         sdk_setaudiooutput     ZO_AUDIO           none (sound discarded)
//   random seed        sdk_setseed            ZO_SEED            none (the program's own)
//   frame step         sdk_setframestep       ZO_FRAME_STEP      0 (ms; 0: frames as they come)
//
// Languages: a number, or japanese, english, german, french, spanish, italian,
// dutch. Sound modes: mono, stereo, surround (or 0, 1, 2). TV formats: ntsc, pal,
// mpal, eurgb60 (or 0, 1, 2, 5). Scan modes: interlace, progressive (or 0, 2).
// Frame images: when a folder is set, every presented frame is written there as
// "frame_NNNNNN.png". Frame limit: after that many presented frames the program
// ends with SDK_EXIT_FRAMELIMIT, unless it polls the limit (sdk_setframelimitpolling).
// Random seed: the value a program that seeds its generator from the clock takes
// instead, so that a run can be replayed. Frame step: under the virtual clock, each
// VIFlush first advances the clock to the previous flush plus the step when less time
// has passed, so a frame measures exactly the step (a longer frame, one that waited
// for retraces, keeps its length). Audio file: the voices' mix (32 kHz, 16-bit stereo)
// is written there as a WAV file when the audio library stops; it replaces the file
// only once complete.
void sdk_setdiscroot(const char *path);
void sdk_setuserroot(const char *path);
void sdk_setnandroot(const char *path);
void sdk_setlanguage(int32_t language);
void sdk_setsoundmode(int32_t mode);
void sdk_settvformat(int32_t format);
void sdk_setscanmode(int32_t mode);
void sdk_setvirtualclock(int32_t on);
void sdk_setframeoutput(const char *folder);
void sdk_setframelimit(int32_t frames);
void sdk_setinputscript(const char *path);
void sdk_setaudiooutput(const char *path);
void sdk_setwindow(int32_t on);
void sdk_setwindowscale(int32_t scale); // 0: the largest that fits the desktop
void sdk_setfullscreen(int32_t on);
void sdk_setseed(uint32_t seed);
void sdk_setframestep(int32_t ms);
enum { SDK_WINDOW_MAXSCALE = 8 };

const char *sdk_getdiscroot();    // "" when none
const char *sdk_getuserroot();    // "" when none
const char *sdk_getinputscript(); // "" when none
const char *sdk_getnandroot();    // the flash folder in use, "" when none
int32_t sdk_getvirtualclock();
int32_t sdk_getseed(uint32_t *seed); // 1 and *seed when a seed is set, else 0
int32_t sdk_getframestep();          // ms, 0 when none

// A host tool's second arena (MEM2), from which the engine takes most of its heap: a
// tool whose inputs are larger than the console's 64 MiB allows asks for more before
// anything starts. Host pages are only committed as the heap fills them. Answers 0, or
// -1 once the arena is in use or for a size outside 64 MiB .. SDK_MEM2_MAXSIZE (the
// engine's heaps are sized in 32-bit counts).
enum : uint32_t { SDK_MEM2_MAXSIZE = 1792u << 20 };
int32_t sdk_setmem2size(uint32_t bytes);

// Reads the program options it knows and removes them from argv (argc updated):
// --disc=PATH --user=PATH --nand=PATH --language=L --sound=M --tv=F --scan=S --virtual-clock
// --frames=FOLDER --frame-limit=N --input=FILE --audio=FILE --window --headless --scale=N
// --fullscreen --seed=N --frame-step=MS. Answers -1 (after a message on standard error) for a known
// option with a bad value, else 0. --help stays in argv for the program's own usage; a program that
// opens a window prints the window's options and remote table after it (sdk_window_printhelp).
int32_t sdk_parseoptions(int *argc, char **argv);

// Returns the whole stand-in to its first state: settings from the environment,
// arenas back to their full ranges, no heaps, no open disc files or directories,
// no callbacks, video and graphics state cleared, clock restarted, drive ready.
void sdk_reset();

// Host requests of the console's buttons. The callbacks the program registered
// run at the next platform call that polls (sleep, retrace, flush, disc calls).
void sdk_pressreset();
void sdk_presspower();
// Host signals: SIGHUP presses reset. SIGINT and SIGTERM end the program at once
// with status 128 + the signal (130, 143), as a host tool should; once a frame loop
// polls the power request (sdk_setpowerpolling(1), the game's way), they press
// power instead, and a second one while the first still waits ends at once.
// The reset returns to the host tool's way.
void sdk_installsignals();
void sdk_setpowerpolling(int32_t on);

// The frame limit polled by a frame loop, as it polls the power request: once a
// program has called sdk_setframelimitpolling(1), reaching the limit no longer ends
// the process; sdk_framelimitreached() answers 1 from then on, and the program ends
// itself with SDK_EXIT_FRAMELIMIT after its own clean shutdown. The reset returns to
// the ending at the limit.
void sdk_setframelimitpolling(int32_t on);
int32_t sdk_framelimitreached();

// Drive status reported by DVDGetDriveStatus for the next `polls` reads of it
// (negative: until changed), then back to ready.
void sdk_setdrivestatus(int32_t status, int32_t polls);

// The frame shown now (the frame buffer of the last VIFlush): one pixel as RGB,
// and the whole frame written as a PNG file at a host path, through a private copy
// that replaces the file whole (a link at that name is replaced, not followed). Both
// answer -1 without a frame; the save also when the file cannot be written.
int32_t sdk_readframepixel(int32_t x, int32_t y, uint8_t rgb[3]);
int32_t sdk_saveframe(const char *path);
uint32_t sdk_getframecount(); // frames presented since the reset

// Files the program writes on the host (logs, tool output) live in the user
// folder, never on the read-only disc. Names resolve as on the disc, from the user
// folder's root.
// sdk_openuserfile answers a host file descriptor open for reading and writing on a
// private copy of the file, made beside it (a copy of the file when it exists and
// keepcontent is non-zero, else empty): nothing written reaches the file before
// sdk_closeuserfile(fd, 1) flushes the copy to the medium and puts it in the file's place in one
// step. sdk_closeuserfile(fd, 0), a failed close or a crash leave the file as it was. Open answers
// -1 when there is no user folder, the name leads out of it or names a folder, or the copy cannot
// be made; close answers 0, or -1 when the file could not be replaced. sdk_openuserread answers a
// read-only descriptor of an existing file, -1 (quietly) when there is none. sdk_deleteuserfile
// answers 0 when the file was deleted, -1 when there is no such file in the folder.
// sdk_createuserdirectory answers 1 when the folder exists afterwards, else 0.
int32_t sdk_openuserfile(const char *name, int32_t keepcontent = 1);
int32_t sdk_closeuserfile(int32_t fd, int32_t keep);
int32_t sdk_openuserread(const char *name);
// A file of a host folder of the program's own (a tool's installed data), named as on the
// disc: the name resolves inside that folder by the same rules (no way out of it, letters
// without regard to case, links only while they stay inside). Answers a read-only
// descriptor, or -1 when the folder holds no such file.
int32_t sdk_openfolderread(const char *folder, const char *name);
int32_t sdk_deleteuserfile(const char *name);
int32_t sdk_createuserdirectory(const char *name);

// Flash memory (nand.h): the title's home directory is the flash folder, by default
// the folder "nand" of the user folder (made when first used). Its space check
// compares with these limits: the home directory's quota of 16 KiB blocks and inodes
// (what it holds counts against them) and the free blocks and inodes of the whole
// flash memory. sdk_reset() restores the defaults, 2048 and 64, 16384 and 4096.
void sdk_setnandlimits(int32_t homeblocks, int32_t homeinodes, int32_t freeblocks,
                       int32_t freeinodes);
// Power-cut trials for the next NANDWrite only: it writes at most `after` bytes and
// then answers `result` when that is negative, else the bytes it wrote; with the kill
// form the process is killed (SIGKILL) right after those bytes, as by a power cut.
void sdk_setnandwritefault(int32_t after, int32_t result);
void sdk_setnandwritekill(int32_t after);

// Exit statuses of the ways the console ends a program.
enum {
    SDK_EXIT_SHUTDOWN = 0,
    SDK_EXIT_PANIC = 3,
    SDK_EXIT_RESTART = 10,
    SDK_EXIT_MENU = 11,
    SDK_EXIT_DATAMANAGER = 12,
    SDK_EXIT_FRAMELIMIT = 13,
    // a fatal disc error in a run whose host input source has nothing left to give:
    // no one can press the power button that would end it on a console
    SDK_EXIT_DISCFATAL = 14,
    // a save error screen waiting for an answer that the host input will never give
    // (a corrupted or unreadable save: nothing is deleted or changed)
    SDK_EXIT_SAVEERROR = 15,
    // a fatal save error, which on the console waits for the power button
    SDK_EXIT_SAVEFATAL = 16,
};
