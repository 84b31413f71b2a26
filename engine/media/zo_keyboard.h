// Keyboard state: the platform's table of 256 key states, the translation of the
// engine's 82 logical keys into it, and the typed-key stream with one key of push-back.
#pragma once

#include <cstdint>

struct zo_tvub;

enum {
    ZO_KEYBOARD_NBSTATE = 256, // positions of the key state table
    ZO_KEYBOARD_NBKEY = 82,    // logical keys 0..81
    ZO_KEYBOARD_INSTALLED = 1, // bit of zo_tkeyboard::flags
};

// The module's one record, zero at program start.
struct zo_tkeyboard {
    int32_t flags;
    int32_t pushedkey;                      // 0 = none
    int32_t lastkey;                        // answered by the last typed-key read
    int8_t table[ZO_KEYBOARD_NBSTATE];      // nonzero = down
    uint8_t translation[ZO_KEYBOARD_NBKEY]; // logical key -> table position
};
extern zo_tkeyboard *const ptr_tkeyboard;

// Starts and stops the driver's keyboard input (once each way).
void zo_keyboard_install();
void zo_keyboard_uninstall();
int32_t zo_keyboard_isinstalled();

// The key state table. A table position is taken modulo 256 (its low 8 bits), so no
// index reaches outside the table; a stored value keeps its low 8 bits, signed.
int8_t *zo_keyboard_gettable();
void zo_keyboard_cleartable();
int32_t zo_keyboard_gettablevalue(int32_t position);
void zo_keyboard_settablevalue(int32_t position, int32_t value);

// Translation of logical keys. A key outside 0..81 reads as position 0 and is not
// written.
int32_t zo_keyboard_gettranslation(int32_t key);
void zo_keyboard_settranslation(int32_t key, int32_t position);

// State of a logical key at its translated position; 0 for a key outside 0..81. A
// nonzero answer counts as activity (zo_mouse_resetpower). setkey ignores other keys.
int32_t zo_keyboard_getkey(int32_t key);
void zo_keyboard_setkey(int32_t key, int32_t value);

// Typed keys: the driver's next typed key, else the pushed-back one (0 when neither);
// either way the push-back is emptied and the answer becomes the last key. outkey
// pushes one key back (a second push-back replaces the first).
int32_t zo_keyboard_inkey();
void zo_keyboard_outkey(int32_t key);
int32_t zo_keyboard_getlastkey();
void zo_keyboard_setlastkey(int32_t key);

// Script registration (16 names).
void zo_keyboard_ginstall(zo_tvub *script);
