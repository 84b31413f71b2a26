// HOME button menu of the console stand-in: a small menu of three choices (back to
// the game, restart, system menu) described by text files of our own, drawn as
// coloured quads with their texts in a pixel font, steered by remote 0's pointer and A
// button, with short tones of its own through one voice of the audio library.
#pragma once

#include <cstdint>

#include "platform/sdk/kpad.h"

// What the program hands to HBMCreate. Every file is the whole file as read from the
// disc, with its size; the work memory holds the menu while it exists.
struct HBMDataInfo {
    const void *layout; // layout archive (format below)
    uint32_t layoutsize;
    const void *speaker; // remote speaker sounds (sound archive format below)
    uint32_t speakersize;
    const void *message; // message table
    uint32_t messagesize;
    const void *config; // configuration text
    uint32_t configsize;
    void *memory; // work memory, 32-byte aligned
    uint32_t memorysize;
    int32_t language;
    float framedelta;     // menu frames of 1/60 s that one call of HBMCalc stands for
    float scalex, scaley; // the layout's scale while the adjust flag is on
    int32_t reserved[4];  // zero
};

// One remote as HBMCalc takes it: its newest sample and device type, or no sample
// when the remote is not there.
struct HBMController {
    const KPADStatus *status;
    uint32_t devtype;
};
struct HBMControllerData {
    HBMController remote[4];
};

// Answers of HBMCalc and HBMGetSelectBtnNum.
enum {
    HBM_SELECT_NULL = -1,    // still choosing
    HBM_SELECT_BACK = 0,     // back to the game (also HOME again, or no input left)
    HBM_SELECT_MENU = 1,     // the system menu
    HBM_SELECT_RESTART = 2,  // restart chosen
    HBM_SELECT_BLACKOUT = 3, // the black-out ended: restart
};

// Creates the menu from the data (the layout's messages found in the message table);
// 0, or -1 after a console line naming the file and line that was refused (then no
// menu exists).
int32_t HBMCreate(const HBMDataInfo *info);
// Starts the menu: opening fade, cursor at the centre, nothing chosen.
void HBMInit();
// 1: the layout follows the data's scale factors; 0: drawn as authored.
void HBMSetAdjustFlag(int32_t on);
// One menu frame; HBM_SELECT_NULL while choosing, else the choice.
int32_t HBMCalc(const HBMControllerData *controllers);
// Draws the menu with the caller's vertex format 4 (2D f32 positions and RGBA8
// colours), in the menu's space: x -290..290, y -228..228 upwards.
void HBMDraw();
int32_t HBMGetSelectBtnNum();
// Fades the menu to black; then HBMCalc answers HBM_SELECT_BLACKOUT.
void HBMStartBlackOut();
void HBMDelete();

// Sound: the HOME button sounds' archive is made into tones in the buffer (at most
// size bytes); 0, or -1 after a console line when it is refused or does not fit.
// HBMUpdateSound starts the tone the menu asked for since the last call.
int32_t HBMCreateSound(const void *archive, uint32_t archivesize, void *buffer, uint32_t size);
void HBMUpdateSound();
void HBMDeleteSound();

// Layout archive, a text of lines; '#' starts a comment, blank lines are skipped:
//
//   hbmlayout 1                               first line
//   background R G B A                        colour of the whole screen under the menu
//   box X0 Y0 X1 Y1 R G B A                   a coloured rectangle
//   button ID KEY X0 Y0 X1 Y1 R G B A R G B A a choice (ID 0 back, 1 system menu,
//                                             2 restart) with its colour and its colour
//                                             under the cursor; KEY names its message
//   cursor SIZE R G B A                       the pointer's square
//
// Coordinates -1000..1000 in the menu's space, colours 0..255, sizes 1..100; each
// choice at most once, at least one; at most SDK_HBM_MAXBOX boxes and buttons.
// Message table: lines "KEY,TEXT" (TEXT up to the end of the line). Configuration:
// lines "KEY VALUE" with the keys open_ms (the opening fade, 0..5000) and blackout_ms
// (0..5000). Sound archive: "hbmsound 1", then lines "tone NAME HZ MS VOLUME" (HZ
// 20..16000, MS 1..2000, VOLUME 0..255); the menu plays the tones named open, move,
// select and back.
enum { SDK_HBM_MAXBOX = 32, SDK_HBM_TEXTSIZE = 128, SDK_HBM_KEYSIZE = 32 };

struct sdk_hbmbox {
    int32_t x0, y0, x1, y1; // x0 <= x1, y0 <= y1
    uint8_t colour[4];
    uint8_t highlight[4];
    int32_t button; // HBM_SELECT_* for a choice, -1 for a plain box
    char key[SDK_HBM_KEYSIZE];
    char text[SDK_HBM_TEXTSIZE];
};
struct sdk_hbmlayout {
    uint8_t background[4];
    int32_t nbbox;
    sdk_hbmbox box[SDK_HBM_MAXBOX];
    int32_t cursorsize;
    uint8_t cursor[4];
};

// Stand-in only: the layout reader alone. 0, or -1 with the refused line in *line.
int32_t sdk_hbm_parselayout(const void *data, uint32_t size, sdk_hbmlayout *out, int32_t *line);
// Stand-in only: the text of a key of a message table, cut to at most outsize - 1 bytes
// (whole UTF-8 characters); 1 found.
int32_t sdk_hbm_findmessage(const void *table, uint32_t size, const char *key, char *out,
                            uint32_t outsize);

// Stand-in only, for tests: the menu as it stands (null when none exists), the
// cursor in the menu's space and the choice under it (-1 for none).
struct sdk_hbmstate {
    const sdk_hbmlayout *layout;
    float cursorx, cursory;
    int32_t hover;
    int32_t adjust;
    int32_t blackout;     // 1 while blacking out
    const char *lasttone; // the tone last started, "" for none
    int32_t tonesstarted; // tones started since the sound was created
    float framedelta;     // as the data gave it
};
sdk_hbmstate sdk_hbm_state();
