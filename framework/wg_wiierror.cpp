// The console error screens: disc, controller and save errors.
#include "framework/wg_wiierror.h"

#include <cstdio>
#include <cstdlib>

#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_screen.h"
#include "engine/classes/zo_string.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

// Shows full-screen error messages and holds the program on them until the trouble ends or the
// player answers. The driver calls the disc and controller callbacks, which draw one frame per
// call, while the save and fatal errors loop here themselves. This value ranks the current error:
// 0 none, 1 corrupted save, 2 controller, 3 disc; a lower rank gives way to a higher one in
// CorruptedSaveError and paderrorcallback. clearerrorcallback sets it back to 0 and raises
// mExitError. The state is static because the callbacks are plain functions, while texts and icons
// belong to the single instance.
int32_t WGWiiError::mErrorValue = 0;
bool WGWiiError::mExitError = false;
// Set by controller code -2 and used up by the next clear, which then raises no mExitError.
bool WGWiiError::mIgnoreError = false;
int32_t WGWiiError::mFrameCountAfterAnError = 0;
bool WGWiiError::mResetPowerReenabled = false;
float WGWiiError::m_fNoControllerTimer = 0.0f;
float WGWiiError::m_fCorruptSave = 0.0f;
float WGWiiError::m_fFullMemory = 0.0f;
float WGWiiError::m_fNoINode = 0.0f;
// Counts the disc callback's calls in state 2, not time.
int32_t WGWiiError::mSpinCounter = 0;

namespace
{

// clang-format off
const char *const k_messageids[WGWiiError::NbMessages] = {
    "DISC_04",
    "DISC_01",
    "DISC_02",
    "DISC_03",
    "CONT_10",
    "CONT_03",
    "CONT_04",
    "CONT_05",
    "CONT_09",
    "NAND_02",
    "NAND_03",
    "NAND_07",
    "NAND_08",
    "NAND_12",
};
// clang-format on

constexpr float k_answerdelay = 1100.0f;   // ms a save screen ignores the answer
constexpr float k_unpluggeddelay = 600.0f; // ms a remote may be missing unreported
// At the 16 units GetNumberOfLineDisplayed gives each character, this is 34 characters a line.
constexpr int k_textlinewidth = 544;
constexpr char k_corruptedsave[] = "GARD";

// The loading screen's symbol spacing, which the program's fonts are inserted with.
constexpr float k_symbolspacing = 0.0f;

WGWiiError *errors()
{
    return WGWiiError::getinstance();
}

// A headless run ends where the console would wait for a player who is not there.
[[noreturn]] void endheadless(const char *what, int status)
{
    zo_driver::printconsol(const_cast<char *>(what));
    fflush(stdout);
    fflush(stderr);
    exit(status);
}

} // namespace

WGWiiError::WGWiiError() : mIcon{}, mMessages{}
{
    // The texts are fetched before the callbacks are registered, so an error reported right
    // afterwards finds its message. The subtitle texts must be available by then.
    SetDefaultMessages();
    zo_driver::extsetvoid(ZO_EXT_CLEARERRORCALLBACK, reinterpret_cast<void *>(&clearerrorcallback));
    zo_driver::extsetvoid(ZO_EXT_DVDERRORCALLBACK, reinterpret_cast<void *>(&dvderrorcallback));
    zo_driver::extsetvoid(ZO_EXT_PADERRORCALLBACK, reinterpret_cast<void *>(&paderrorcallback));
    zo_driver::extsetint(ZO_EXT_WATCHEDREMOTES, 0);
}

WGWiiError::~WGWiiError()
{
    // The error state is static and outlives the object, so it is cleared first. The callbacks are
    // then taken out of the driver before the icons they draw are freed.
    clearerrorcallback();
    zo_driver::extsetvoid(ZO_EXT_CLEARERRORCALLBACK, nullptr);
    zo_driver::extsetvoid(ZO_EXT_DVDERRORCALLBACK, nullptr);
    zo_driver::extsetvoid(ZO_EXT_PADERRORCALLBACK, nullptr);
    for (zo_bitmap *&frame : mIcon) {
        if (frame)
            frame->free();
        frame = nullptr;
    }
}

void WGWiiError::SetDefaultMessages()
{
    WGSubTitle *texts = WGSubTitle::getinstance();
    // The Message value is the index into k_messageids, so the enum and that list must keep the
    // same order.
    for (int32_t i = 0; i < NbMessages; i++)
        mMessages[i] = texts->GetUnicodeFromID(k_messageids[i]);
}

void WGWiiError::LoadAnimatedIcon()
{
    for (int32_t i = 0; i < NbIconFrames; i++) {
        // Frees the earlier frame first, so the icons can be loaded again.
        if (mIcon[i])
            mIcon[i]->free();
        zo_string name("bitmaps/SpinningCD");
        name.appenddec(i);
        name.append(".kvx");
        mIcon[i] = zo_bitmap::load(name.getstrbuffer());
    }
}

// Draws and shows one complete frame, so callers repeat it for as long as the message must stay.
// Without a font or a text it still clears the screen, pauses the sounds and flushes. A null icon
// is left out.
void WGWiiError::DrawMessage(const unsigned short *text, zo_bitmap *icon)
{
    zo_screen::clear();
    WGSoundManager::getinstance()->PauseAllSounds();
    zo_font *font = g_pApp ? g_pApp->mErrorFont : nullptr;
    if (font && text) {
        zo_font::setsymbolspacing(k_symbolspacing);
        int32_t w = zo_screen::getsizex(), h = zo_screen::getsizey();
        // Two thirds of the screen width, converted to the font's units and widened by half. The
        // integer division comes first: a width of 640 gives 426.
        int32_t wrap = int32_t(1.5f * float(int32_t(font->screentopixelx(float(2 * w / 3)))));
        // Each line raises the start by 16, half of a 32 unit line, to keep the block centred: 3
        // lines on a screen 480 high start at 240 - 48 = 192.
        int n = GetNumberOfLineDisplayed(text, k_textlinewidth);
        font->unicodeprintwrap(reinterpret_cast<const char16_t *>(text),
                               float(int32_t(float(w / 2) - k_symbolspacing)),
                               float(h / 2 - 16 * n), 255, 255, 255, 255, wrap, 1);
    }
    if (icon)
        zo_screen::drawbitmap((zo_screen::getsizex() - icon->getsizex()) / 2,
                              3 * zo_screen::getsizey() / 4, icon, 6, 255, 255, 255, 255);
    zo_screen::flush();
}

void WGWiiError::clearerrorcallback()
{
    // The rank drops to 0 even when the clear is ignored; what is skipped is the exit flag and the
    // restart of the frame count.
    mErrorValue = 0;
    if (mIgnoreError) {
        mIgnoreError = false;
        return;
    }
    mExitError = true;
    mFrameCountAfterAnError = 0;
}

void WGWiiError::dvderrorcallback(int state)
{
    // Set without looking at the old value, since a disc error outranks the others. A state with
    // no message below still takes the rank and clears the screen.
    mErrorValue = 3;
    zo_screen::clear();
    WGWiiError *e = errors();
    switch (state) {
    case -1:
        e->DrawMessage(e->mMessages[DISC_04]);
        break;
    case 4:
        e->DrawMessage(e->mMessages[DISC_01]);
        break;
    case 2:
        // the message with the turning disc under it: each frame stays four calls
        e->DrawMessage(e->mMessages[DISC_01], e->mIcon[(mSpinCounter / 4) % NbIconFrames]);
        // Integer division holds each picture: counts 0 to 3 show frame 0, 4 to 7 frame 1, and the
        // remainder returns to frame 0 after the last.
        mSpinCounter++;
        break;
    case 6:
        e->DrawMessage(e->mMessages[DISC_02]);
        break;
    case 11:
        e->DrawMessage(e->mMessages[DISC_03]);
        break;
    default:
        break;
    }
}

void WGWiiError::paderrorcallback(int code)
{
    if (code == -2) {
        // Draws nothing and leaves the rank alone; it just arms the flag for the next clear.
        mIgnoreError = true;
        return;
    }
    // With no error the controller takes rank 2. A corrupted save keeps its rank 1 though the
    // controller message is drawn, and a disc error ends the call here, so its screen is not
    // overdrawn.
    if (mErrorValue == 0)
        mErrorValue = 2;
    else if (mErrorValue > 2)
        return;
    WGWiiError *e = errors();
    switch (code) {
    case -1:
        // The calls add up their frame times: at 16 ms each, the 38th reaches 608 and is the first
        // to show the message.
        m_fNoControllerTimer += float(zo_driver::gettimer());
        if (m_fNoControllerTimer > k_unpluggeddelay)
            e->DrawMessage(e->mMessages[CONT_10]);
        break;
    case -4:
        e->DrawMessage(e->mMessages[CONT_04]);
        break;
    case -7:
        e->DrawMessage(e->mMessages[CONT_05]);
        break;
    case 0:
    case 1:
        e->DrawMessage(e->mMessages[CONT_09]);
        break;
    default:
        break;
    }
}

// One pass of a save screen: adds the frame time, draws, then looks for the answer. True means A
// is held after the delay, so a button already down when the wait begins does not answer at once.
// At 16 ms a pass the 69th, at 1104 ms, is the first that can.
bool WGWiiError::SavePass(float *timer, Message message)
{
    *timer += float(zo_driver::gettimer());
    DrawMessage(mMessages[message]);
    bool late = *timer > k_answerdelay;
    if (late &&
        WGInput::getinstance()->GetButtonState(WGInput::A, 0) == WEInputDevice::ButtonState::Held)
        return true;
    if (late && sdk_input_isclosed())
        endheadless("WGWiiError: a save error screen waits for an answer that no input will "
                    "give: the program ends, the save left as it is",
                    SDK_EXIT_SAVEERROR);
    // Refreshes the buttons for the next pass; without it the waiting loops would keep reading the
    // same state.
    WGInput::Update();
    return false;
}

void WGWiiError::CorruptedSaveError()
{
    if (mErrorValue == 0)
        mErrorValue = 1;
    else if (mErrorValue > 1)
        return;
    while (!SavePass(&m_fCorruptSave, NAND_07)) {
    }
    DeleteCorruptedSaves();
}

// Answers 1 for a kind it does not know, with nothing shown, and 0 once the player has confirmed
// and the follow-up has run. It blocks until then and does not touch mErrorValue.
int WGWiiError::NormalSaveError(int kind)
{
    float *timer = nullptr;
    Message message = NAND_07;
    switch (kind) {
    case 2:
        timer = &m_fCorruptSave;
        break;
    case 3:
        timer = &m_fFullMemory;
        message = NAND_02;
        break;
    case 4:
        timer = &m_fNoINode;
        message = NAND_03;
        break;
    default:
        return 1;
    }
    // Reset and power are switched on once per run, before the wait, so they already work while
    // the screen is up.
    if (kind != 2 && !mResetPowerReenabled) {
        mResetPowerReenabled = true;
        zo_driver::extsetint(ZO_EXT_RESETPOWER, 1);
    }
    while (!SavePass(timer, message)) {
    }
    if (kind == 2)
        DeleteCorruptedSaves();
    else
        zo_driver::extrun(ZO_EXT_DATAMANAGER);
    return 0;
}

// Returns, with 1, just for codes it does not know. For -64 and -4 it stays in the loop until the
// input is closed, and the process then exits.
int WGWiiError::FatalSaveError(int code)
{
    Message message;
    if (code == -64)
        message = NAND_12;
    else if (code == -4)
        message = NAND_08;
    else
        return 1;
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 0);
    zo_driver::extsetint(ZO_EXT_RESETPOWER, 0);
    for (;;) {
        DrawMessage(mMessages[message]);
        if (sdk_input_isclosed())
            endheadless("WGWiiError: fatal save error: the program ends", SDK_EXIT_SAVEFATAL);
    }
}

void WGWiiError::FatalDiscError(const char *function, const char *file, const char *what)
{
    zo_sys_loaderror(function, file, what);
    // Does not return: the loop redraws the state -1 message until the input closes. The home menu
    // is switched off beforehand.
    mErrorValue = 3;
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 0);
    for (;;) {
        dvderrorcallback(-1);
        if (sdk_input_isclosed())
            endheadless("WGWiiError: fatal disc error: the program ends", SDK_EXIT_DISCFATAL);
        WGInput::Update();
    }
}

void WGWiiError::DeleteCorruptedSaves()
{
    // The name must be set before the run call, which takes no name itself.
    zo_driver::extsetvoid(ZO_EXT_DELETESAVE, const_cast<char *>(k_corruptedsave));
    zo_driver::extrun(ZO_EXT_DELETESAVE);
}

// Estimates the wrapping at 16 units a character; spaces and backslashes break words and add no
// width. At width 48, "AB CD" needs 32 + 32 = 64, so it counts 2 lines. A null or empty text
// counts as 1.
int WGWiiError::GetNumberOfLineDisplayed(const unsigned short *text, int width)
{
    if (!text)
        return 1;
    int n = 0;
    while (text[n])
        n++;
    int lines = 1, pos = 0;
    while (pos < n) {
        int linewidth = 0;
        bool linedone = false;
        while (pos < n && !linedone) {
            // the next word, its ending space or backslash included
            int end = pos, wordwidth = 0;
            unsigned short last = 0;
            while (end < n) {
                last = text[end++];
                if (last == 0x20 || last == 0x5C)
                    break;
                wordwidth += 16;
            }
            // Accepting any word on an empty line keeps the loop moving: a word wider than the
            // line would otherwise be refused forever.
            if (linewidth + wordwidth <= width || linewidth == 0) {
                // a word wider than the line takes an empty line of its own
                pos = end;
                linewidth += wordwidth;
                if (last == 0x5C) {
                    // A backslash forces a new line even as the last character, so "AB\" counts 2.
                    lines++;
                    linedone = true;
                } else if (linewidth > width) {
                    if (pos < n)
                        lines++;
                    linedone = true;
                }
            } else {
                // pos is not advanced, so the same word is measured again at the start of the next
                // line.
                lines++;
                linedone = true;
            }
        }
    }
    return lines;
}
