// Shared state of the stand-in's own modules (not for callers of the SDK): the
// settings record, the poll that runs deferred completions, and host path resolution.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sdk_tsettings {
    std::string discroot;
    std::string userroot;
    std::string nandroot; // "" for the default, the folder "nand" in the user folder
    std::string frameoutput;
    std::string inputscript; // "" for none
    std::string audiooutput; // "" for none: the mixed sound is discarded
    int32_t language;
    int32_t soundmode;
    int32_t tvformat;
    int32_t scanmode;
    int32_t virtualclock;
    int32_t framelimit;
    int32_t window;     // 1: show the frames in a window (sdk_window.h)
    int32_t scale;      // screen pixels per frame pixel; 0: the largest that fits the desktop
    int32_t fullscreen; // 1: the window starts full screen
    int64_t seed;       // -1 when none, else the 32-bit seed
    int32_t framestep;  // ms a virtual-clock frame lasts at least, 0 for none
};

const sdk_tsettings &sdk_settings();

// Runs what the console would have done meanwhile: host button requests and
// completed disc reads. Called by the SDK calls that give the program's thread away.
void sdk_poll();

// Reset hooks of each area, called by sdk_reset().
void sdk_os_reset();
void sdk_mem_reset();
void sdk_dvd_reset();
void sdk_dvd_poll();
void sdk_video_reset();
void sdk_gx_reset();
// Whether the graphics stand-in writes the pixels of the primitives it takes: 1 (the
// default, and after sdk_reset) draws them; 0, for runs that check only what the game
// does, still takes and checks every call and primitive but leaves the frame as the
// clears and copies leave it.
void sdk_gx_setrasterize(int32_t on);
int32_t sdk_gx_rasterizes();
void sdk_devices_reset();
// The voice pool of the audio library: made at its start with that many voices, gone
// at its stop (and at a reset).
void sdk_ax_start(uint32_t voices);
void sdk_ax_stop();
void sdk_userfiles_reset();
void sdk_nand_reset();
void sdk_input_reset();
void sdk_hbm_reset();
void sdk_os_deliverrequests();

// The frame shown now: its RGB565 pixels (low byte first), size and bytes per line;
// 0 when there is none. *black is 1 while the video is blacked out.
int32_t sdk_video_shownframe(const uint8_t **pixels, int32_t *width, int32_t *height,
                             int32_t *pitch, int32_t *black);

// Writes RGB rows (3 bytes a pixel) as an 8-bit RGB PNG file, replacing the file only
// once it is whole; 0, or -1 when it cannot be written.
int32_t sdk_video_writepng(const char *path, const uint8_t *rgb, uint32_t width, uint32_t height);

// Retrace period of the configured TV format, in ticks.
int64_t sdk_video_retraceticks();

// Resolution of a name inside a host folder (the disc root, the user folder).
// The name's components are separated by '/'; a leading '/' starts at the root,
// else at `current` (a root-relative path in canonical form, "" for the root).
// "." is skipped, ".." goes up and may not leave the root. Each component matches
// an entry exactly, else without regard to ASCII letter case. Links are followed
// only while they stay inside the root.
enum { SDK_PATH_ANY = 0, SDK_PATH_FILE = 1, SDK_PATH_DIR = 2 };
enum { SDK_PATH_OK = 0, SDK_PATH_REFUSED = -1, SDK_PATH_MISSING = -2 };
int32_t sdk_resolvepath(const std::string &root, const std::string &current, const char *name,
                        int32_t want, std::string *hostpath, std::string *canonical);

// A name inside a host folder for an operation that may create its last component,
// relative names starting at `current` as in sdk_resolvepath:
// SDK_PATH_OK when it exists (*hostpath is where), SDK_LOCATE_NEW when only the last
// component is missing (*hostpath is where it would be made, in the existing parent),
// SDK_PATH_MISSING when a folder on the way is missing, SDK_PATH_REFUSED when the name
// leads out of the folder or has no last component to make.
enum { SDK_LOCATE_NEW = 1 };
int32_t sdk_locatepath(const std::string &root, const std::string &current, const char *name,
                       std::string *hostpath);

// The current directory of the disc and the user folder (DVDChangeDir): a
// root-relative path in canonical form, "" for the root. Relative names of both
// start there.
const std::string &sdk_dvd_currentdir();

// The entries of a folder of the user folder (relative names from the current
// directory), without the private copies of files being written: 1 and *out filled
// (name, 1 for a folder) when it is a folder there, 0 otherwise.
int32_t sdk_listuserdirectory(const char *name, std::vector<std::pair<std::string, int32_t>> *out);

// A host file rewritten whole: answers a descriptor open for reading and writing on a
// private copy made beside `target` (its content when keepcontent is non-zero and the
// file exists, else empty), -1 after a message naming `function` when the copy cannot
// be made. sdk_closeuserfile(fd, 1) puts the copy in the target's place in one rename;
// a link at the target's name is replaced, never followed. The copy is named
// ".NAME.PID.XXXXXX" after the file and the process writing it: the copies of a
// process that no longer runs are removed the first time their folder is used (the
// user folder at its first use, down to a few levels of subfolders).
int32_t sdk_openreplace(const std::string &target, int32_t keepcontent, const char *function);

// A flash-memory path split into its area (the root, which holds nothing but the
// two folders, the title's home directory or "/tmp") and the path inside that area,
// canonical: no ".", "..", empty or leading components. A relative path starts at
// the current directory (cwdarea, cwd). Answers 0 for a path outside the title's
// folders or one whose ".." climbs above its area.
enum { SDK_NAND_ROOT = 0, SDK_NAND_HOME = 1, SDK_NAND_TMP = 2 };
int32_t sdk_nand_splitpath(const char *path, int32_t cwdarea, const std::string &cwd, int32_t *area,
                           std::string *inside);

// Flushes a folder's entries (a created, renamed or deleted name) to the medium.
void sdk_syncfolder(const std::string &hostpath);
