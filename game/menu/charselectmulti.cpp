// The two-player character screen.
#include "game/menu/charselectmulti.h"

#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/menu/charselect.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/menutext.h"

namespace
{

// Shared by both selectors, which puts the two avatars on the same plane.
const float k_selectordepth = -1300.0f;

// Remote 0 is player one and remote 1 player two; holding a button down does not count again.
bool justpressed(int remote, int button)
{
    return DizozeGame::GetControllerInput(remote, button, WEInputDevice::ButtonState::JustPressed);
}

// Values 0 and 1 of the key are x and y; without the file the point is (0, 0).
zo_vector2d position(zo_tfield *field, const char *key)
{
    return zo_vector2d(field ? WGUtils::GetFloatFromField(field, key, 0) : 0.0f,
                       field ? WGUtils::GetFloatFromField(field, key, 1) : 0.0f);
}

} // namespace

// The order is free, since a selector's destructor touches its own character and not its partner.
// The characters come from the menu's list and are not deleted here.
DizozeMenuScreenMultiCharacter::~DizozeMenuScreenMultiCharacter()
{
    delete mSelector1;
    delete mSelector2;
}

void DizozeMenuScreenMultiCharacter::CreateScreens()
{
    // Comes first because the selectors, labels and buttons below find their widgets in the built
    // screen.
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    mMenu->SetGameMode(MiniGameMode::eMultiPlayer);
    CreateCharacterSelector();
    InitTitleLabel();
    InitGoButton();
    InitBackButton();
    InitPlayer1Label();
    InitPlayer2Label();
    InitCursor(MiniGameMode::eMultiPlayer);
    if (mScreen) {
        // The same arrows that the second selector places. They are kept here because InitSelector
        // gives them no callback and Update has to poll them; a missing one stays null.
        mNextCharacter2 = dynamic_cast<WGButton *>(mScreen->GetWidgetByName("NextCharacter2"));
        mPreviousCharacter2 =
            dynamic_cast<WGButton *>(mScreen->GetWidgetByName("PreviousCharacter2"));
    }
}

void DizozeMenuScreenMultiCharacter::CreateCharacterSelector()
{
    mSelector1 = new DizozeMenuHelperCharacterSelector(mScreen);
    mSelector2 = new DizozeMenuHelperCharacterSelector(mScreen);
    // The partners are linked before InitSelector, which already needs them: a partner fixes the
    // range to 0 to 7 and keeps its own choice from being taken twice.
    mSelector1->SetPartner(mSelector2);
    mSelector2->SetPartner(mSelector1);
    // Both lists point to the same characters. Two selectors on one index would move and scale a
    // single object, which is why a step skips the partner's choice.
    mSelector1->SetCharacterList(mMenu->GetCharacterList());
    mSelector2->SetCharacterList(mMenu->GetCharacterList());
    zo_tfield *field = WGUtils::CreateFieldFromFile(ConfigPath);
    const zo_vector2d first = position(field, "Player1SelectorPosition");
    const zo_vector2d second = position(field, "Player2SelectorPosition");
    zo_field_free(field);
    // Player one is placed first and player two gives way. If slots 0 and 1 are empty, player one
    // starts at 2; player two, who would start there, moves on to 3.
    mSelector1->InitSelector(1, first, "PreviousCharacter", "NextCharacter", k_selectordepth);
    mSelector2->InitSelector(2, second, "PreviousCharacter", "NextCharacter", k_selectordepth);
}

void DizozeMenuScreenMultiCharacter::InitTitleLabel()
{
    DizozeMenuScreen::InitTitleLabel("multiCharacterLabel");
}

void DizozeMenuScreenMultiCharacter::InitGoButton()
{
    mGoButton = CreateGoButton();
}

void DizozeMenuScreenMultiCharacter::InitBackButton()
{
    mBackButton = CreateBackButton();
}

void DizozeMenuScreenMultiCharacter::InitPlayerLabel(const char *name, const char *imageName)
{
    WGLabel *label = mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName(name)) : nullptr;
    if (!label)
        return;
    // The text, alignment and size are settled before the label is centred on its image, since the
    // centring depends on the final size.
    MenuText::UpperCaseLabel(label);
    label->SetAlignment((WGFont::AlignType)1);
    label->AdaptWidthAndHeight();
    // Without the image the label keeps its configured place and is still shifted by 3.
    if (WGWidget *image = mScreen->GetWidgetByName(imageName))
        label->AlignTo(image, ALIGN_CENTER, 0.0f, 0.0f);
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

void DizozeMenuScreenMultiCharacter::InitPlayer1Label()
{
    InitPlayerLabel("Player1Label", "Player1_image");
}

void DizozeMenuScreenMultiCharacter::InitPlayer2Label()
{
    InitPlayerLabel("Player2Label", "Player2_image");
}

// Shows whether player two's pointer is over an arrow.
void DizozeMenuScreenMultiCharacter::UpdatePlayerTwoButton(WGButton *button,
                                                           const WEString &normalSprite,
                                                           const WEString &overSprite)
{
    if (!button)
        return;
    const bool under = button->IsUnderCursor(1) != 0;
    char *sprite = const_cast<char *>((under ? overSprite : normalSprite).getstrbuffer());
    // Both states get the same sprite, so player one's pointer rolling over the arrow does not
    // change its look.
    button->SetSprite(sprite, WGWidget::eRollOver);
    button->SetSprite(sprite, WGWidget::eNormal);
}

// Without a second remote nothing is stored and the screen stays. Otherwise both choices are in
// the globals before the game screen is asked for.
bool DizozeMenuScreenMultiCharacter::Go()
{
    if (!ComplementaryControllerErrorManager::mPlayerTwoConnected)
        return false;
    GameGlobals *globals = GameGlobals::getinstance();
    globals->mPlayerOneCharacter = mSelector1->GetCurrentIndex();
    globals->mPlayerTwoCharacter = mSelector2->GetCurrentIndex();
    mMenu->ChangeScreen(DizozeMenu::eScreenMultiGame);
    return true;
}

void DizozeMenuScreenMultiCharacter::Update()
{
    KeepTitleClearOfOverlay();
    mSelector1->Update();
    mSelector2->Update();
    // Player one's B leaves for the main screen. The avatars are characters from the menu's list,
    // so they are hidden and stopped here by hand; their indices are kept.
    if (justpressed(0, WGInput::B)) {
        mMenu->ChangeScreen(DizozeMenu::eScreenMain);
        for (DizozeMenuHelperCharacterSelector *s : {mSelector1, mSelector2}) {
            s->ShowCharacter(false);
            s->SetRotationSpeed(0);
        }
    }
    if (mGoButton) {
        mGoButton->Update();
        // The leaf buttons are polled after their own update, with no callback; the result of Go
        // is not needed here.
        if (IsLeafButtonPressed(mGoButton))
            Go();
    }
    if (mBackButton) {
        mBackButton->Update();
        if (IsLeafButtonPressed(mBackButton)) {
            WGSoundManager::getinstance()->PlaySound("S_MENU_CURSOR_OVER", 0, 0, 1.0f, 0, nullptr,
                                                     0.0f);
            mMenu->ChangeScreen(DizozeMenu::eScreenMain);
        }
    }
    UpdatePlayerTwoButton(mNextCharacter2, "btn_arrow_right", "btn_arrow_right_over");
    // Needs a fresh A press from remote 1 while its pointer is over the arrow. With player one on
    // 3, a step from 2 lands on 4.
    if (mNextCharacter2 && justpressed(1, WGInput::A) && mNextCharacter2->IsUnderCursor(1))
        mSelector2->NextCharacter();
    UpdatePlayerTwoButton(mPreviousCharacter2, "btn_arrow_left", "btn_arrow_left_over");
    // The same test for the other arrow: with player one on 1, a step back from 2 lands on 0.
    if (mPreviousCharacter2 && justpressed(1, WGInput::A) && mPreviousCharacter2->IsUnderCursor(1))
        mSelector2->PreviousCharacter();
}
