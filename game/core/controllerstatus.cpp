// The controller status overlay: remote status through the remote library, blinking
// icons and labels, and the way out of a two-player game whose second remote is gone.
#include "game/core/controllerstatus.h"

#include <algorithm>

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "platform/sdk/kpad.h"

// Watches the two remotes and turns what it finds into blinking warnings, a pause of the
// application and a way to go on alone. Update keeps one status request running for channel 1, and
// its callback writes the connection and battery state into the statics defined here, since the
// callbacks have no object to write to. On every tenth Update, while the overlay is on, remote 0
// is probed and UpdatePlayerTwoController turns those statics into warnings and the pause.
// ManageUIAlpha then sets the alphas that Render draws with. The layout calls have no effect until
// Load has created the widgets.
bool ComplementaryControllerErrorManager::mPlayerTwoNeeded = false;
bool ComplementaryControllerErrorManager::mPlayerTwoConnected = false;
bool ComplementaryControllerErrorManager::mPlayerTwoWaitingForCallback = false;
bool ComplementaryControllerErrorManager::mDisplayLowBatteryPlayerTwoIndicator = false;
int32_t ComplementaryControllerErrorManager::mPlayerTwoFadeTimer = 0;
WPADInfo ComplementaryControllerErrorManager::mPlayerTwoInfos = {};
bool ComplementaryControllerErrorManager::mApplicationPaused = false;
// Counts changes of the requested pause state, so asking twice for the same state adds one at
// most.
int32_t ComplementaryControllerErrorManager::mPauseRequests = 0;

namespace
{

// The connection callback of channel 1 before the overlay took it.
KPADConnectCallback s_previousconnect = nullptr;

} // namespace

// The statics are reset before channel 1's callback is taken over, because the callback reads
// mPlayerTwoNeeded. The previous callback is kept in a single file-level slot, so two overlays
// must not be alive at the same time.
ComplementaryControllerErrorManager::ComplementaryControllerErrorManager()
{
    // One set of statics for the program: a new overlay starts from a clean slate.
    mPlayerTwoNeeded = false;
    mPlayerTwoWaitingForCallback = false;
    mPlayerTwoConnected = false;
    mDisplayLowBatteryPlayerTwoIndicator = false;
    mPlayerTwoFadeTimer = 0;
    mPlayerTwoInfos = WPADInfo{};
    mApplicationPaused = false;
    mPauseRequests = 0;
    s_previousconnect = KPADSetConnectCallback(1, PlayerTwoConnectCallback);
}

ComplementaryControllerErrorManager::~ComplementaryControllerErrorManager()
{
    // Widgets that Load has not created are still null from their initialisers, and deleting null
    // does nothing.
    delete mPlayerOneLowBatIcon;
    delete mPlayerTwoLowBatIcon;
    delete mNotConnectedIcon;
    delete mPlayerOneLabel;
    delete mPlayerTwoLabel;
    delete mExitLabel;
    // Channel 1 goes back to the input layer's callback.
    KPADSetConnectCallback(1, s_previousconnect);
    s_previousconnect = nullptr;
}

// Meant to run once per overlay: the create methods overwrite the widget pointers without deleting
// what they held.
void ComplementaryControllerErrorManager::Load()
{
    CreateImages();
    CreateLabels();
    // Must be set before SetUIForSolo, which returns at once while mLoaded is false and would
    // leave the widgets unplaced.
    mLoaded = true;
    SetUIForSolo();
}

WGImage *ComplementaryControllerErrorManager::MakeImage(const char *sprite, const char *name)
{
    WGImage *image = new WGImage;
    if (!image)
        return nullptr;
    WGImageDesc desc;
    desc.spriteName = sprite;
    desc.name = name;
    desc.z = zo_driver::getznearlimit();
    // The widget takes its size from the sprite, converted from real to screen units. When the
    // sprite is not found, the descriptor keeps its default size.
    WGSprite *s = WGSpriteSetManager::getinstance()->GetSprite((char *)sprite);
    if (s) {
        desc.width = WGUtils::GetUnitSizeFromRealWidth(s->GetWidth());
        desc.height = WGUtils::GetUnitSizeFromRealHeight(s->GetHeight());
    }
    image->Create(&desc);
    return image;
}

WGLabel *ComplementaryControllerErrorManager::MakeLabel(const char *text, const char *name,
                                                        int multiLine)
{
    WGLabel *label = new WGLabel;
    if (!label)
        return nullptr;
    WGLabelDesc desc;
    desc.name = name;
    desc.textID = text;
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(10.0f, 12.0f);
    desc.width = 200.0f;
    desc.height = 10.0f;
    desc.alignment = WGFont::eAlignCenter;
    // Set for the exit text alone; both player labels pass 0.
    desc.multiLine = multiLine;
    label->Create(&desc);
    return label;
}

void ComplementaryControllerErrorManager::CreateImages()
{
    mPlayerOneLowBatIcon = MakeImage("LowBatIcon", "playerOneLowBat");
    mPlayerTwoLowBatIcon = MakeImage("LowBatIcon", "playerTwoLowBat");
    // The not-connected icon shares player one's widget name, as the layouts have it.
    mNotConnectedIcon = MakeImage("NotConnectedIcon", "playerOneLowBat");
}

void ComplementaryControllerErrorManager::CreateLabels()
{
    mPlayerOneLabel = MakeLabel("PLAYER_1", "PlayerOneLabelIndicator", 0);
    mPlayerTwoLabel = MakeLabel("PLAYER_2", "PlayerTwoLabelIndicator", 0);
    mExitLabel = MakeLabel("PL2_EXIT", "ExitingLabel", 1);
}

// Keeps the widgets, the layout, mPlayerTwoNeeded and the pause state.
// mPlayerTwoWaitingForCallback is also left alone, because a request may still be running and
// clearing the flag would let Update start a second one on the same info block.
void ComplementaryControllerErrorManager::ReInit()
{
    mOn = false;
    mExitOffered = false;
    mPlayerOneLowBattery = false;
    mQuitRequested = false;
    mPlayerTwoNotConnected = false;
    mDisplayLowBatteryPlayerTwoIndicator = false;
    mPlayerOneFadeTime = 0;
    mPlayerTwoFadeTimer = 0;
    mProbeCounter = 0;
    if (mPlayerOneLowBatIcon)
        mPlayerOneLowBatIcon->SetSprite((char *)"LowBatIcon");
    if (mPlayerTwoLowBatIcon)
        mPlayerTwoLowBatIcon->SetSprite((char *)"LowBatIcon");
    if (mNotConnectedIcon)
        mNotConnectedIcon->SetSprite((char *)"NotConnectedIcon");
}

// Switches between the solo and the two-player layout. Call it after Load: before that the flag is
// stored but no layout is applied, and Load itself always picks solo.
void ComplementaryControllerErrorManager::SetPlayerTwoNeeded(bool needed)
{
    // An unchanged value must not disconnect the remote or move the widgets again.
    if (needed == mPlayerTwoNeeded)
        return;
    if (!needed) {
        // The motor is stopped while the remote can still be reached, then the remote is let go.
        if (mPlayerTwoConnected) {
            WPADControlMotor(1, WPAD_MOTOR_STOP);
            WPADDisconnect(1);
        }
        mPlayerTwoNotConnected = false;
        SetUIForSolo();
    } else {
        SetUIForMulti();
    }
    mPlayerTwoNeeded = needed;
}

namespace
{

// MoveTo places the top left corner, so half the size is taken off: a widget 32 wide centred at x
// 64 goes to x 48. A null widget is skipped.
void centreAt(WGWidget *w, float x, float y, float width, float height)
{
    if (w)
        w->MoveTo(x - width / 2.0f, y - height / 2.0f);
}

// The label centred horizontally under a widget, its top at the widget's bottom.
void under(WGWidget *label, WGWidget *above)
{
    if (label && above)
        label->MoveTo(above->GetX() + (above->GetWidth() - label->GetWidth()) / 2.0f,
                      above->GetY() + above->GetHeight());
}

} // namespace

// Puts player one on the left and player two on the right. The labels are placed after their icons
// because under() reads the icon's new position.
void ComplementaryControllerErrorManager::SetUIForMulti()
{
    if (!mLoaded)
        return;
    // Player one's icon size serves to centre all three icons, so their sprites must share one
    // size to sit centred.
    const float w = mPlayerOneLowBatIcon ? mPlayerOneLowBatIcon->GetWidth() : 0.0f;
    const float h = mPlayerOneLowBatIcon ? mPlayerOneLowBatIcon->GetHeight() : 0.0f;
    centreAt(mPlayerOneLowBatIcon, PlayerOneIconX, IconY, w, h);
    if (mPlayerOneLabel)
        mPlayerOneLabel->SetVisible(1);
    under(mPlayerOneLabel, mPlayerOneLowBatIcon);
    centreAt(mPlayerTwoLowBatIcon, PlayerTwoIconX, IconY, w, h);
    centreAt(mNotConnectedIcon, PlayerTwoIconX, IconY, w, h);
    under(mPlayerTwoLabel, mPlayerTwoLowBatIcon);
    if (mExitLabel)
        centreAt(mExitLabel, 128.0f, 128.0f, mExitLabel->GetWidth(), mExitLabel->GetHeight());
}

// Centres player one's icon and hides its label, as there is nobody to tell apart. Player two's
// widgets keep their position, and the next SetUIForMulti places them again.
void ComplementaryControllerErrorManager::SetUIForSolo()
{
    if (!mLoaded)
        return;
    if (mPlayerOneLowBatIcon)
        centreAt(mPlayerOneLowBatIcon, SoloIconX, IconY, mPlayerOneLowBatIcon->GetWidth(),
                 mPlayerOneLowBatIcon->GetHeight());
    if (mPlayerOneLabel)
        mPlayerOneLabel->SetVisible(0);
    under(mPlayerOneLabel, mPlayerOneLowBatIcon);
    if (mExitLabel)
        centreAt(mExitLabel, 128.0f, 128.0f, mExitLabel->GetWidth(), mExitLabel->GetHeight());
}

bool ComplementaryControllerErrorManager::IsIndicatorShown(int player) const
{
    if (!mOn)
        return false;
    if (player == 0)
        return mPlayerOneLowBattery;
    // The two warnings share one place on the screen, so either counts as player two's indicator.
    return mDisplayLowBatteryPlayerTwoIndicator || mPlayerTwoNotConnected;
}

// Starts from the icon's rectangle and widens it to take in a visible label. The box describes the
// layout, not what is drawn now; ask IsIndicatorShown for that. On false the four outputs are not
// written.
bool ComplementaryControllerErrorManager::GetIndicatorBox(int player, float *left, float *right,
                                                          float *top, float *bottom) const
{
    if (!mLoaded)
        return false;
    // where the current layout put the icon, and the label when it is shown under it
    const WGImage *icon = player == 0 ? mPlayerOneLowBatIcon : mPlayerTwoLowBatIcon;
    const WGLabel *label = player == 0 ? mPlayerOneLabel : mPlayerTwoLabel;
    if (!icon)
        return false;
    *left = icon->GetX();
    *right = icon->GetX() + icon->GetWidth();
    *top = icon->GetY();
    *bottom = icon->GetY() + icon->GetHeight();
    // A label is wider than a small icon: 200 wide under an icon at x 48 and 32 wide, it starts at
    // 48 + (32 - 200) / 2 = -36, so the left edge moves out as well as the right.
    if (label && label->IsVisible()) {
        *left = std::min(*left, label->GetX());
        *right = std::max(*right, label->GetX() + label->GetWidth());
        *top = std::min(*top, label->GetY());
        *bottom = std::max(*bottom, label->GetY() + label->GetHeight());
    }
    return true;
}

void ComplementaryControllerErrorManager::PauseApplication(bool pause)
{
    // The count goes up on a change of state, but the request is passed on to the application each
    // time.
    if (pause != mApplicationPaused)
        mPauseRequests++;
    mApplicationPaused = pause;
    if (g_pApp)
        g_pApp->Pause(pause);
}

void ComplementaryControllerErrorManager::Update()
{
    if (!mPlayerTwoWaitingForCallback) {
        // Set before the request goes out: if the callback ran inside the call, setting the flag
        // afterwards would leave it on and no further request would be made.
        mPlayerTwoWaitingForCallback = true;
        WPADGetInfoAsync(1, &mPlayerTwoInfos, PlayerTwoControllerStatusCallback);
    }

    // The counter also runs while the overlay is off, so after switching it on the first probe
    // comes within ten updates.
    if (++mProbeCounter >= ProbePeriod) {
        mProbeCounter = 0;
        if (mOn) {
            uint32_t type = WPAD_DEV_UNKNOWN;
            WPADInfo info{};
            // If the probe or the info call fails, or the device is of another type, the last
            // battery verdict stands.
            if (WPADProbe(0, &type) == WPAD_ERR_NONE && type == WPAD_DEV_CORE &&
                WPADGetInfo(0, &info) == WPAD_ERR_NONE) {
                if (info.battery <= LowBattery) {
                    // The blink restarts from alpha 0 when the warning first appears; resetting it
                    // at each probe would break the blink every tenth frame.
                    if (!mPlayerOneLowBattery)
                        mPlayerOneFadeTime = 0;
                    mPlayerOneLowBattery = true;
                } else {
                    mPlayerOneLowBattery = false;
                }
            }
            UpdatePlayerTwoController();
        }
    }

    // Checked every frame, not just on probe frames, so that a release of minus lasting a single
    // frame is not missed.
    if (mExitOffered && mPlayerTwoNotConnected &&
        WGInput::getinstance()->GetButtonState(WGInput::Minus, 0) ==
            WEInputDevice::ButtonState::JustReleased &&
        GameGlobals::getinstance()->GetGameplayMode() != MiniGameMode::eSinglePlayer) {
        // Written directly instead of through SetPlayerTwoNeeded, so the layout has to be switched
        // here too. A later SetPlayerTwoNeeded(false) then finds nothing to change.
        mPlayerTwoNeeded = false;
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
        mQuitRequested = true;
        // The lost remote may have paused the application; without this the solo game would stay
        // held, since UpdatePlayerTwoController resumes only when a needed second remote is back.
        PauseApplication(false);
        mPlayerOneLowBattery = false;
        mDisplayLowBatteryPlayerTwoIndicator = false;
        mPlayerTwoNotConnected = false;
        SetUIForSolo();
    }

    ManageUIAlpha();
}

// Turns the connection state left by the status callback into warnings and the pause. Update calls
// it on probe frames, so a lost or returned remote shows a few frames late.
void ComplementaryControllerErrorManager::UpdatePlayerTwoController()
{
    if (mPlayerTwoNeeded && mOn) {
        if (mPlayerTwoConnected) {
            mPlayerTwoNotConnected = false;
            // Resumes only after a pause, giving back both cursors first.
            if (mApplicationPaused) {
                WGCursor::getinstance()->SetNbrCursors(2);
                PauseApplication(false);
            }
        } else {
            // The battery warning belongs to a remote that is gone. Left set, it would also make
            // ManageUIAlpha blink the battery icon instead of the not-connected one.
            mDisplayLowBatteryPlayerTwoIndicator = false;
            mPlayerTwoNotConnected = true;
            // Outside play the warning is shown without a pause. The check on mApplicationPaused
            // lets the cursors go and the pause start once per loss.
            if (mExitOffered && !mApplicationPaused) {
                WGCursor::getinstance()->SetNbrCursors(0);
                PauseApplication(true);
            }
        }
    } else {
        mPlayerTwoNotConnected = false;
        mDisplayLowBatteryPlayerTwoIndicator = false;
    }
}

// A triangle wave over 2000 ms: 250 gives 64, 1000 gives 255, 1750 gives 255 - 191 = 64 and 2000
// gives 0, which joins the start of the next blink.
int ComplementaryControllerErrorManager::BlinkAlpha(int32_t clock)
{
    if (clock <= BlinkHalf)
        return WGUtils::Round(255.0f * (float)clock / (float)BlinkHalf);
    return 255 - WGUtils::Round(255.0f * (float)(clock - BlinkHalf) / (float)BlinkHalf);
}

int32_t ComplementaryControllerErrorManager::StepClock(int32_t clock)
{
    clock += zo_driver::gettimer();
    // Carries the excess over, so the rhythm does not drift: 1990 plus a 16 ms frame is 2006 and
    // becomes 6. One period is taken off per step.
    if (clock > 2 * BlinkHalf)
        clock -= 2 * BlinkHalf;
    return clock;
}

// Each clock moves on only while its player has a warning. The label gets the same alpha as its
// icon, so the two blink together.
void ComplementaryControllerErrorManager::ManageUIAlpha()
{
    if (mPlayerOneLowBattery) {
        mPlayerOneFadeTime = StepClock(mPlayerOneFadeTime);
        const int alpha = BlinkAlpha(mPlayerOneFadeTime);
        if (mPlayerOneLabel)
            mPlayerOneLabel->SetAlpha(alpha);
        if (mPlayerOneLowBatIcon)
            mPlayerOneLowBatIcon->SetAlpha(alpha);
    }
    if (mDisplayLowBatteryPlayerTwoIndicator || mPlayerTwoNotConnected) {
        mPlayerTwoFadeTimer = StepClock(mPlayerTwoFadeTimer);
        const int alpha = BlinkAlpha(mPlayerTwoFadeTimer);
        if (mPlayerTwoLabel)
            mPlayerTwoLabel->SetAlpha(alpha);
        WGImage *icon =
            mDisplayLowBatteryPlayerTwoIndicator ? mPlayerTwoLowBatIcon : mNotConnectedIcon;
        if (icon)
            icon->SetAlpha(alpha);
    }
}

void ComplementaryControllerErrorManager::Render()
{
    if (!mOn)
        return;
    if (mPlayerOneLowBattery) {
        if (mPlayerOneLowBatIcon)
            mPlayerOneLowBatIcon->Render();
        if (mPlayerOneLabel)
            mPlayerOneLabel->Render();
    }
    if (mDisplayLowBatteryPlayerTwoIndicator) {
        if (mPlayerTwoLowBatIcon)
            mPlayerTwoLowBatIcon->Render();
        if (mPlayerTwoLabel)
            mPlayerTwoLabel->Render();
    }
    if (mPlayerTwoNotConnected) {
        if (mNotConnectedIcon)
            mNotConnectedIcon->Render();
        if (mPlayerTwoLabel)
            mPlayerTwoLabel->Render();
        // The exit text is drawn under the same flags that Update checks before it accepts minus.
        // It does not blink.
        if (mExitOffered && mExitLabel)
            mExitLabel->Render();
    }
}

void ComplementaryControllerErrorManager::PlayerTwoConnectCallback(int32_t chan, int32_t reason)
{
    // A remote that connects to channel 1 while no second player is needed is sent away again. A
    // needed one is left alone, and the status request then reports it.
    if (reason == 0 && !mPlayerTwoNeeded) {
        WPADControlMotor(1, WPAD_MOTOR_STOP);
        WPADDisconnect(chan);
    }
}

void ComplementaryControllerErrorManager::PlayerTwoControllerStatusCallback(int32_t chan,
                                                                            int32_t result)
{
    (void)chan;
    // A result other than these two leaves the connection and battery state as last known.
    if (result == WPAD_ERR_NO_CONTROLLER) {
        mPlayerTwoConnected = false;
    } else if (result == WPAD_ERR_NONE) {
        mPlayerTwoConnected = true;
        if (mPlayerTwoInfos.battery <= LowBattery) {
            // The clock restarts only when the warning goes on; later low readings leave the
            // running blink alone.
            if (!mDisplayLowBatteryPlayerTwoIndicator) {
                mPlayerTwoFadeTimer = 0;
                mDisplayLowBatteryPlayerTwoIndicator = true;
            }
        } else {
            mDisplayLowBatteryPlayerTwoIndicator = false;
        }
    }
    // Cleared whatever the result, or Update would never ask for the status again.
    mPlayerTwoWaitingForCallback = false;
}

// Being noexcept, it may return null; the new expression then yields null without running the
// constructor.
void *ComplementaryControllerErrorManager::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void ComplementaryControllerErrorManager::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
