// Desktop back end of the stand-in: a window that shows each presented frame, the
// host keyboard, mouse and game pads as the remotes and the host input source, and
// the voices' mix played on the host's audio device. Built only where SDL2 is found;
// nothing of it runs unless the window setting asks for it.
#pragma once

#include <cstdint>
#include <cstdio>

// Settings (sdk.h): --window or ZO_WINDOW=1 asks for the window, --scale=N (1..8;
// ZO_SCALE) sizes it, by default at the largest whole scale that fits the desktop, --fullscreen
// (ZO_FULLSCREEN=1) starts it full screen. The window opens when the program first configures the
// video; where it cannot (no back end in this build, no display) one line says so and the run goes
// on headless.

// 1 when this build carries the window back end.
int32_t sdk_window_available();
// 1 while the window is open.
int32_t sdk_window_isopen();
// 1 while the window is open and the person has not closed it: until then the host
// input source never runs dry (a loop waiting for input ends once it is closed).
int32_t sdk_window_takesinput();
// 1 when the open window shows each frame by writing it into the window's surface
// (the host draws in software), 0 when a renderer scales a texture of it.
int32_t sdk_window_direct();
// The open window's size in screen pixels; 0 x 0 when none is open.
void sdk_window_getsize(int32_t *width, int32_t *height);
// Opens the window for a frame of that size now (the video interface does this at
// its configuration); answers 1 when it is open afterwards.
int32_t sdk_window_open(int32_t width, int32_t height);
void sdk_window_close();
// Shows the frame the video interface presents now, reads the host's events into
// the remotes and the host input source, and passes the mix to the audio device.
void sdk_window_present();
// Reads the host's events without presenting (the video interface's retrace wait).
void sdk_window_pump();
// Alt+Enter does the same: between the window and the full screen.
void sdk_window_togglefullscreen();
// What the window shows at (x, y) of its picture, read back from the renderer as RGB;
// -1 when no window is open or the point lies outside the picture.
int32_t sdk_window_readpixel(int32_t x, int32_t y, uint8_t rgb[3]);
// What the window shows of the whole frame, one pixel per frame pixel, written as a
// PNG file like the frame images (sdk_saveframe); 0, or -1 without a window or when
// the file cannot be written.
int32_t sdk_window_saveframe(const char *path);
// For tests: the audio device's callback copies the stereo frames it plays into
// buffer (frames frames at most) from now on; sdk_window_getmonitored answers how
// many it did. A null buffer stops.
void sdk_window_setaudiomonitor(int16_t *buffer, int32_t frames);
int32_t sdk_window_getmonitored();

// The window's options and the table of keys, mouse buttons and pad controls of
// the remotes, as --help prints them.
void sdk_window_printhelp(FILE *out);

// The window's first scale (screen pixels per frame pixel): the scale asked when there
// is one (asked > 0), else the largest whole scale up to SDK_WINDOW_MAXSCALE at which a
// frame of fbw x fbh fits a desktop of deskw x deskh; 1 when not even the frame itself
// fits, and 2 when the desktop's size is unknown (0 or less).
int32_t sdk_window_startscale(int32_t asked, int32_t deskw, int32_t deskh, int32_t fbw,
                              int32_t fbh);
// The desktop's usable size that the window's first scale is chosen for. 0 x 0 (after
// the reset) asks the host's first display when the window opens; a test sets a size.
void sdk_window_setdisplaysize(int32_t width, int32_t height);

// The picture inside a window (or output) of winw x winh: the frame of fbw x fbh
// scaled by the largest whole factor that fits (by the largest fraction that fits when
// the window is smaller than the frame), centred (the bars left over stay black).
struct sdk_twindowfit {
    int32_t x, y, w, h;
};
sdk_twindowfit sdk_window_fit(int32_t winw, int32_t winh, int32_t fbw, int32_t fbh);
// A point of the window as the remote's pointer: -1..1 on each axis, 0 at the
// picture's centre, x to the right and y downwards. Answers 0 (not pointing) when
// the point lies outside the picture, and *px, *py are not written.
int32_t sdk_window_pointer(const sdk_twindowfit &fit, int32_t wx, int32_t wy, float *px, float *py);
// The same point in frame pixels, clamped to the frame.
void sdk_window_framepoint(const sdk_twindowfit &fit, int32_t fbw, int32_t fbh, int32_t wx,
                           int32_t wy, int32_t *fx, int32_t *fy);

// A remote's pointer steered by keys instead of a mouse: it starts at the picture's
// centre and points (valid) from its first steering on; it moves while a direction is
// held, slowly at first for fine aim and faster the longer the steering lasts, and stops
// at the centres of the picture's edge pixels, as far as the mouse's pointer reaches.
struct sdk_tsteeredpointer {
    float x, y;    // -1..1, as the remote's pointer
    float held;    // seconds the steering has lasted without a pause
    int32_t valid; // 1 once steered
};
// Steers it in the direction (dx, dy), each -1..1 (x to the right, y downwards; 0, 0
// lets go), for `seconds` (a pause longer than a tenth of a second counts as one
// tenth), over a frame of fbw x fbh pixels.
void sdk_window_steer(sdk_tsteeredpointer *p, float dx, float dy, float seconds, int32_t fbw,
                      int32_t fbh);

// Stereo frames between the mixer and the audio device: the mixer pushes what it
// mixed, the device pulls what it plays. A pull beyond what waits is completed with
// silence (never with old samples); a push beyond the room left drops the oldest
// frames first. Not locked: the caller holds the device's lock around both.
struct sdk_taudioring {
    int16_t *samples; // capacity * 2, left then right
    int32_t capacity; // frames
    int32_t start;    // first frame waiting
    int32_t count;    // frames waiting
    int64_t dropped;  // frames dropped by overruns
    int64_t silent;   // frames of silence given on underruns
};
// answers 0, or -1 when the buffer cannot be had
int32_t sdk_audioring_init(sdk_taudioring *ring, int32_t capacity);
void sdk_audioring_free(sdk_taudioring *ring);
void sdk_audioring_push(sdk_taudioring *ring, const int16_t *frames, int32_t count);
void sdk_audioring_pull(sdk_taudioring *ring, int16_t *frames, int32_t count);
