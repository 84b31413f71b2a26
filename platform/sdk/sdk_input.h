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
// Example: "move 120 40 press left", then "release left", then "text hello".
// Held buttons and keys stay held until released; a bad line is reported on standard
// error with its file and line number, and the whole file is refused (no event of it
// is queued).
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
};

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
};

// Takes the next poll (none when the queue is empty: only the held state is given)
// and answers 1 when the host source drives the input (a script was given, events
// were queued since the reset, or the window is open), else 0 and *poll is not written.
int32_t sdk_input_poll(sdk_tinputpoll *poll);
// The next typed key, 0 when none waits.
int32_t sdk_input_inkey();
// 1 when closed (above), else 0.
int32_t sdk_input_isclosed();
// Polls and typed keys not yet taken.
int32_t sdk_input_pending();
