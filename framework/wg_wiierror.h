// The console's full-screen error messages: disc and controller errors reported by the
// low driver through its callbacks, and the flash-memory save errors. Each screen is
// drawn outside the frame loop, straight into the 2D screen, with the application's
// error font; while one is up every sound is paused. After the driver reports that an
// error is over, the recovery phase holds the frame loop back for ten frames.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"

class zo_bitmap;

class WGWiiError : public zo_singleton<WGWiiError>
{
public:
    static constexpr int32_t NbIconFrames = 8;
    // The localised messages, in the order of the message table.
    enum Message {
        DISC_04,
        DISC_01,
        DISC_02,
        DISC_03,
        CONT_10,
        CONT_03,
        CONT_04,
        CONT_05,
        CONT_09,
        NAND_02,
        NAND_03,
        NAND_07,
        NAND_08,
        NAND_12,
        NbMessages
    };

    // Takes the messages and registers the three callbacks with the low driver; no
    // remote's missing extension counts as an error.
    WGWiiError();
    // Ends the error state, unregisters the callbacks and frees the icon.
    ~WGWiiError() override;

    void SetDefaultMessages();
    // Loads "bitmaps/SpinningCD<i>.kvx" for i in 0..7; a missing picture leaves its
    // frame empty.
    void LoadAnimatedIcon();

    // Callbacks of the low driver.
    static void clearerrorcallback();
    static void dvderrorcallback(int state);
    static void paderrorcallback(int code);

    // The corrupted-save screen; returns once the player has answered (A held after
    // 1100 ms), after the save was deleted.
    void CorruptedSaveError();
    // Kinds 2 (corrupted save), 3 (no free blocks), 4 (no free files): 0 once answered;
    // 1 at once for any other kind.
    int NormalSaveError(int kind);
    // Codes -64 and -4 show their message for good and never return; 1 for others.
    int FatalSaveError(int code);
    // Data of the disc that the program cannot go on without could not be read: one
    // line naming the function and the file, then the fatal disc error's message for
    // good, as when the drive fails; only the power button ends it. A headless run
    // whose input has ended cannot press it: it ends with the disc error's status.
    [[noreturn]] void FatalDiscError(const char *function, const char *file, const char *what);
    // Deletes the save "GARD" from the title's flash folder.
    void DeleteCorruptedSaves();

    // Lines of text at 16 units a character: a space or backslash ends a word, a
    // backslash also ends the line; a word wider than the line takes a line of its own.
    static int GetNumberOfLineDisplayed(const unsigned short *text, int width);

    const unsigned short *GetMessage(Message m) const { return mMessages[m]; }
    zo_bitmap *GetIconFrame(int32_t i) const { return mIcon[i]; }

    static int32_t mErrorValue;             // 0 none, 1 corrupted save, 2 controller, 3 disc
    static bool mExitError;                 // the recovery phase is running
    static bool mIgnoreError;               // the next clear-error report ends nothing
    static int32_t mFrameCountAfterAnError; // frames counted in the phase
    static bool mResetPowerReenabled;
    static float m_fNoControllerTimer; // ms the remote has been reported missing
    static float m_fCorruptSave;       // ms each save screen has been shown, never reset
    static float m_fFullMemory;
    static float m_fNoINode;
    static int32_t mSpinCounter; // calls of the spinning-disc screen

private:
    // Clears the screen, pauses the sounds, prints the text centred with the error
    // font (nothing without font or text), draws the icon frame when there is one
    // and flushes.
    void DrawMessage(const unsigned short *text, zo_bitmap *icon = nullptr);
    // One pass of a save screen's loop: timer, drawing, the answer (A held after
    // 1100 ms). True once answered. A headless run whose input has ended cannot
    // answer: it ends with its own status, leaving the save as it is.
    bool SavePass(float *timer, Message message);

    zo_bitmap *mIcon[NbIconFrames];
    const unsigned short *mMessages[NbMessages];
};
