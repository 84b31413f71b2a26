// Host input source of the stand-in: the pointer, its three buttons, the wheel, typed
// keys and the logical keys of the engine keyboard, given as a script of polls (a text
// file, or events that tests queue). The low driver takes one poll at each input read.
#pragma once

#include <cstdint>

// Script file (setting --input=FILE, environment ZO_INPUT; read at the first input
// read after start or sdk_reset). One line is one poll; blank lines and text after
// '#' are skipped. A line holds any of these events, separated by spaces or ';':
//
//   move X Y                   pointer at screen pixel (X, Y)
//   press B / release B        B = left, middle or right
//   wheel N                    wheel step (negative: towards the user)
//   type C                     typed key code C: 1, 2, 3, 4, 8, 13, 19, 20, 27 or 32..127
//   keydown K / keyup K        logical key K, 0..81
//   text REST                  types every character of the rest of the line (32..127)
//   wait N                     alone on its line: N polls without events
//   reset / power              presses the console's reset or power button
//   drive S N                  the drive reports status S for its next N status
//                              reads (-1: until changed), then ready; S is ready,
//                              fatal, nodisc, wrongdisc, retry or a number -1..11
//
// Remote events (R = remote 0..3; values are decimal numbers, F may have a fraction):
//
//   connect R TYPE             remote R connected; TYPE core or nunchuk
//   disconnect R               remote R gone
//   hold R NAME / free R NAME  remote button held or let go: A, B, 1, 2, plus, minus,
//                              HOME, C, Z, up, down, left, right
//   point R FX FY              pointer of remote R, each axis -1..1 (0 0 is the centre)
//   accel R FX FY FZ           accelerations of remote R (-8..8 each)
//   stick R FX FY              nunchuk stick, each axis -1..1
//   nunaccel R FX FY FZ        nunchuk accelerations (-8..8 each)
//   battery R N                battery level 0..4
//   error R CODE               remote R answers the probe with CODE (-128..0; 0 clears)
//
// Example: "move 120 40 press left", then "release left", then "text hello".
// Held buttons and keys stay held until released; a bad line is reported on standard
// error with its file and line number, and the whole file is refused (no event of it
// is queued).
//
// Without a script every remote is connected with a nunchuk and idle (no button, the
// pointer at the centre, no acceleration); once a script is over (the poll after its
// last one) every remote is so again, so a headless run never waits on a missing
// remote.
//
// Typed keys wait in a queue after their poll until the program reads them.
// Closed: the source is headless and has no poll left and no typed key waiting; with
// no script and nothing queued it is closed from the start. While the window is open
// (sdk_window.h) its events join the queue, one poll per frame, and it is never closed.

enum {
    SDK_INPUT_LEFT = 0,
    SDK_INPUT_MIDDLE = 1,
    SDK_INPUT_RIGHT = 2,
    SDK_INPUT_NBBUTTON = 3,
    SDK_INPUT_NBKEY = 82,
    SDK_INPUT_NBREMOTE = 4,
};

// Remote button bits, as the remote libraries report them.
enum {
    SDK_REMOTE_LEFT = 0x0001,
    SDK_REMOTE_RIGHT = 0x0002,
    SDK_REMOTE_DOWN = 0x0004,
    SDK_REMOTE_UP = 0x0008,
    SDK_REMOTE_PLUS = 0x0010,
    SDK_REMOTE_2 = 0x0100,
    SDK_REMOTE_1 = 0x0200,
    SDK_REMOTE_B = 0x0400,
    SDK_REMOTE_A = 0x0800,
    SDK_REMOTE_MINUS = 0x1000,
    SDK_REMOTE_Z = 0x2000,
    SDK_REMOTE_C = 0x4000,
    SDK_REMOTE_HOME = 0x8000,
};

// The state of one remote at the current frame.
struct sdk_tremote {
    int32_t connected; // 1 connected
    int32_t nunchuk;   // 1 a nunchuk is plugged in
    uint32_t hold;     // SDK_REMOTE_* bits held
    float pointer[2];  // -1..1 on each axis
    int32_t pointing;  // 1 the pointer is on the screen
    float acc[3];      // remote accelerations
    float stick[2];    // nunchuk stick, -1..1 on each axis
    float nunacc[3];   // nunchuk accelerations
    int32_t battery;   // 0..4
    int32_t error;     // forced probe result, 0 for none
};

// The idle remote: connected with a nunchuk, nothing held, pointer at the centre,
// battery full.
sdk_tremote sdk_input_idleremote();
// Sets the whole state of a remote for the current frame and onwards (the entry point
// of a window back end: call it once per frame per remote before the program reads
// input); a connection change is reported to the connect callback at the next remote
// read. Buttons it sets that were not held are kept as pressed until the remote is
// read, so a state that sets a button and a later one that lets it go before the read
// still read as one press. -1 for a channel out of range or a null state.
int32_t sdk_input_setremote(int32_t channel, const sdk_tremote *state);
// The buttons set by sdk_input_setremote since the last call, which forgets them (the
// remote read takes them); 0 for a channel out of range.
uint32_t sdk_input_takepressed(int32_t channel);
// The current state of a remote (null for a channel out of range).
const sdk_tremote *sdk_input_getremote(int32_t channel);
// Queueing remote events (as the script lines above); -1 for an argument out of range.
int32_t sdk_input_remoteconnect(int32_t channel, int32_t connected, int32_t nunchuk);
int32_t sdk_input_remotebutton(int32_t channel, uint32_t bits, int32_t down);
int32_t sdk_input_remotepointer(int32_t channel, float x, float y);
int32_t sdk_input_remoteacc(int32_t channel, float x, float y, float z);
int32_t sdk_input_remotestick(int32_t channel, float x, float y);
int32_t sdk_input_remotenunacc(int32_t channel, float x, float y, float z);
int32_t sdk_input_remotebattery(int32_t channel, int32_t level);
int32_t sdk_input_remoteerror(int32_t channel, int32_t code);

// Queueing from a program or test: each event joins the poll being built;
// sdk_input_endpoll closes it, so that the next event starts the next poll. The
// queueing calls answer 0, or -1 (nothing queued) for an argument out of range.
int32_t sdk_input_move(int32_t x, int32_t y);
int32_t sdk_input_button(int32_t button, int32_t down);
int32_t sdk_input_wheel(int32_t step);
int32_t sdk_input_type(int32_t code);
int32_t sdk_input_key(int32_t key, int32_t down);
void sdk_input_endpoll();
// Closes the poll being built, then queues `polls` polls without events.
void sdk_input_wait(int32_t polls);
// Appends the polls of a script text or file (format above); -1 after a message
// when it does not parse or cannot be read, and then nothing is appended.
int32_t sdk_input_parsescript(const char *text, const char *name);
int32_t sdk_input_loadscript(const char *path);

// The state after one poll, for the low driver.
struct sdk_tinputpoll {
    int32_t moved;                      // 1 when the poll moved the pointer
    int32_t x, y;                       // the pointer
    int32_t button[SDK_INPUT_NBBUTTON]; // 1 held
    int32_t wheel;                      // wheel steps of this poll
    uint8_t key[SDK_INPUT_NBKEY];       // 1 held
    uint8_t keychanged[SDK_INPUT_NBKEY];
    int32_t hostevents; // 1 once the source has given a pointer, button, wheel or key event
};

// Takes the next poll (none when the queue is empty: only the held state is given)
// and answers 1 when the host source drives the input (a script was given, events
// were queued since the reset, or the window is open), else 0 and *poll is not written.
int32_t sdk_input_poll(sdk_tinputpoll *poll);
// 1 when a pointer, button, wheel or key event was ever queued since the reset: the
// host events then drive the mouse; a source of remote events only leaves the mouse
// to remote 0.
int32_t sdk_input_hostevents();
// 1 when remote 0 feeds the mouse: remote events were queued or a remote state set
// (sdk_input_setremote), and no host event. Without either the mouse stays where the
// program puts it.
int32_t sdk_input_mousefromremote();
// The next typed key, 0 when none waits.
int32_t sdk_input_inkey();
// 1 when closed (above), else 0.
int32_t sdk_input_isclosed();
// Polls and typed keys not yet taken.
int32_t sdk_input_pending();
