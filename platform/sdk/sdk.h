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
//   language           sdk_setlanguage        ZO_LANGUAGE        1 (English)
//   sound mode         sdk_setsoundmode       ZO_SOUND_MODE      1 (stereo)
//   TV format          sdk_settvformat        ZO_TV_FORMAT       1 (PAL)
//   scan mode          sdk_setscanmode        ZO_SCAN_MODE       0 (interlaced)
//   virtual clock      sdk_setvirtualclock    ZO_VIRTUAL_CLOCK   0 (host clock)
//   frame image folder sdk_setframeoutput     ZO_FRAME_OUTPUT    none
//   frame limit        sdk_setframelimit      ZO_FRAME_LIMIT     0 (none)
//
// Languages: a number, or japanese, english, german, french, spanish, italian,
// dutch. Sound modes: mono, stereo, surround (or 0, 1, 2). TV formats: ntsc, pal,
// mpal, eurgb60 (or 0, 1, 2, 5). Scan modes: interlace, progressive (or 0, 2).
// Frame images: when a folder is set, every presented frame is written there as
// "frame_NNNNNN.png". Frame limit: after that many presented frames the program
// ends with SDK_EXIT_FRAMELIMIT.
void sdk_setdiscroot(const char *path);
void sdk_setuserroot(const char *path);
void sdk_setlanguage(int32_t language);
void sdk_setsoundmode(int32_t mode);
void sdk_settvformat(int32_t format);
void sdk_setscanmode(int32_t mode);
void sdk_setvirtualclock(int32_t on);
void sdk_setframeoutput(const char *folder);
void sdk_setframelimit(int32_t frames);

const char *sdk_getdiscroot(); // "" when none
const char *sdk_getuserroot(); // "" when none
int32_t sdk_getvirtualclock();

// Reads the program options it knows and removes them from argv (argc updated):
// --disc=PATH --user=PATH --language=L --sound=M --tv=F --scan=S --virtual-clock
// --frames=FOLDER --frame-limit=N. Answers -1 (after a message on standard error)
// for a known option with a bad value, else 0.
int32_t sdk_parseoptions(int *argc, char **argv);

// Returns the whole stand-in to its first state: settings from the environment,
// arenas back to their full ranges, no heaps, no open disc files or directories,
// no callbacks, video and graphics state cleared, clock restarted, drive ready.
void sdk_reset();

// Host requests of the console's buttons. The callbacks the program registered
// run at the next platform call that polls (sleep, retrace, flush, disc calls).
void sdk_pressreset();
void sdk_presspower();
// SIGHUP presses reset; SIGINT and SIGTERM press power (a second one ends at once).
void sdk_installsignals();

// Drive status reported by DVDGetDriveStatus for the next `polls` reads of it
// (negative: until changed), then back to ready.
void sdk_setdrivestatus(int32_t status, int32_t polls);

// The frame shown now (the frame buffer of the last VIFlush): one pixel as RGB,
// and the whole frame written as a PNG file. Both answer -1 without a frame.
int32_t sdk_readframepixel(int32_t x, int32_t y, uint8_t rgb[3]);
int32_t sdk_saveframe(const char *path);
uint32_t sdk_getframecount(); // frames presented since the reset

// Files the program writes on the host (logs, tool output) live in the user
// folder, never on the read-only disc. Names resolve as on the disc, from the user
// folder's root. sdk_openuserfile answers a host file descriptor open for reading
// and writing, creating the file when missing and never truncating it; -1 when
// there is no user folder, the name leads out of it or the file cannot be made.
// sdk_createuserdirectory answers 1 when the folder exists afterwards, else 0.
int32_t sdk_openuserfile(const char *name);
int32_t sdk_createuserdirectory(const char *name);

// Exit statuses of the ways the console ends a program.
enum {
    SDK_EXIT_SHUTDOWN = 0,
    SDK_EXIT_PANIC = 3,
    SDK_EXIT_RESTART = 10,
    SDK_EXIT_MENU = 11,
    SDK_EXIT_DATAMANAGER = 12,
    SDK_EXIT_FRAMELIMIT = 13,
};
