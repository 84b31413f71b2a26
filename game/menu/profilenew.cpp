// The new-profile screen.
#include "game/menu/profilenew.h"

#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/we_string.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/menu/charselect.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/keyboard.h"

namespace
{

// Runs the making of a profile as a small state machine that Update advances: editing polls the
// controller and the buttons, done requests the game start, started does nothing more.
// CreateScreens builds the layout first, because the buttons, the character selector and the
// keyboard all work on that screen. Go is the only step from editing to done, and it reads the
// keyboard text and the selector's index at that moment.
const float k_selectordepth = -1300.0f;

bool justpressed(int button)
{
    return DizozeGame::GetControllerInput(0, button, WEInputDevice::ButtonState::JustPressed);
}

} // namespace

DizozeMenuScreenProfileNew::~DizozeMenuScreenProfileNew()
{
    // Both helpers were given mScreen, and this body runs before the base destructor, so they go
    // while the screen still exists. Deleting null is harmless, so a screen whose CreateScreens
    // never ran can be destroyed too.
    delete mKeyboard;
    delete mSelector;
}

void DizozeMenuScreenProfileNew::CreateScreens()
{
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    mMenu->SetGameMode(MiniGameMode::eSinglePlayer);
    InitTitleLabel();
    InitGoButton();
    InitBackButton();
    CreateCharacterSelector();
    mKeyboard = new DizozeMenuHelperKeyboard(mMenu, mScreen);
    mKeyboard->InitKeyboard();
}

void DizozeMenuScreenProfileNew::CreateCharacterSelector()
{
    // The position is read from the same file as the screen layout. If no field comes back, both
    // coordinates fall back to 0 and the selector is still made.
    zo_tfield *field = WGUtils::CreateFieldFromFile(ConfigPath);
    const zo_vector2d at(
        field ? WGUtils::GetFloatFromField(field, "Player1SelectorPosition", 0) : 0.0f,
        field ? WGUtils::GetFloatFromField(field, "Player1SelectorPosition", 1) : 0.0f);
    zo_field_free(field);
    mSelector = new DizozeMenuHelperCharacterSelector(mScreen);
    mSelector->SetCharacterList(mMenu->GetCharacterList());
    mSelector->InitSelector(1, at, "PreviousCharacter", "NextCharacter", k_selectordepth);
}

void DizozeMenuScreenProfileNew::InitTitleLabel()
{
    DizozeMenuScreen::InitTitleLabel("NewProfileLabel");
}

void DizozeMenuScreenProfileNew::InitGoButton()
{
    mGoButton = CreateGoButton();
}

void DizozeMenuScreenProfileNew::InitBackButton()
{
    mBackButton = CreateBackButton();
}

bool DizozeMenuScreenProfileNew::HasName(const uint16_t *text)
{
    // Stops at the terminating zero or at the first character that is not a space: "  a" gives
    // true at its third character, while "   ", an empty text and null give false.
    for (; text && *text; text++)
        if (*text != u' ')
            return true;
    return false;
}

bool DizozeMenuScreenProfileNew::Go()
{
    Profile *current = ProfileManager::getinstance()->GetCurrentProfile();
    // The state test makes a second call after a successful one return false, so the profile is
    // not saved twice.
    if (mState != eEditing || !mKeyboard || !current || !HasName(mKeyboard->GetText()))
        return false;
    // the typed UTF-16 text, kept by the profile as 8-bit text
    current->SetName(WEString(const_cast<unsigned short *>(mKeyboard->GetText())));
    // Without a selector the profile keeps the avatar it already has.
    if (mSelector)
        current->mAvatar = mSelector->GetCurrentIndex();
    // Name and avatar are both set by now, so one save covers them.
    ProfileManager::getinstance()->Save();
    mState = eDone;
    return true;
}

void DizozeMenuScreenProfileNew::Update()
{
    if (mState == eEditing) {
        if (mSelector)
            mSelector->Update();
        // The rest of this branch still uses the selector and the buttons after ChangeScreen, so
        // it relies on this screen outliving that call.
        if (justpressed(WGInput::B) || justpressed(WGInput::Plus)) {
            mMenu->ChangeScreen(DizozeMenu::eScreenProfileChoose);
            if (mSelector) {
                mSelector->ShowCharacter(false);
                mSelector->SetRotationSpeed(0);
            }
        }
        if (mGoButton) {
            // The button is updated before its pressed state is asked for, so the test sees this
            // frame's state.
            mGoButton->Update();
            if (IsLeafButtonPressed(mGoButton))
                Go();
        }
        if (mBackButton) {
            mBackButton->Update();
            if (IsLeafButtonPressed(mBackButton))
                mMenu->ChangeScreen(DizozeMenu::eScreenProfileChoose);
        }
    } else if (mState == eDone) {
        // As the other arm of the same if, this cannot run in the Update call in which Go
        // succeeded; it waits for the next one.
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
        mMenu->StartMinigame(-1);
        mState = eStarted; // the start is a request carried out once
    }
}
