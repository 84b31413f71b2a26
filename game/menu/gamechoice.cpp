// The two-player game choice screen: tables by screen position, highlighting,
// the random choice and the start of the chosen game.
#include "game/menu/gamechoice.h"

#include <algorithm>
#include <string>

#include "engine/classes/zo_driver.h"
#include "framework/we_input.h"
#include "framework/we_picture.h"
#include "framework/wg_button.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/menutext.h"

// clang-format off
const char *const DizozeMenuScreenMultiGame::mMinigameTitle[NbGame + 1] = {
    "W_MG_MOLE", "W_MG_HARVEST", "W_MG_HOSE", "W_MG_BUTTERFLY", "W_MG_SNOWMAN",
    "W_MG_SCARECROW", "W_MG_KITCHEN_G", "W_MG_DOWSER", "W_MG_SNOWBALL", "W_MG_WATERBOMB",
    "MP_RAND",
};
// Rows match mMinigameTitle. Rows 4 and 5 share one objective text, as do rows 8 and 9, so a text
// id here does not identify a game.
const char *const DizozeMenuScreenMultiGame::mMinigameTeaser[NbGame + 1] = {
    "WM_OBJECTIVE_MP", "FH_OBJECTIVE_MP", "GH_OBJECTIVE_MP", "BC_OBJECTIVE_MP",
    "IC_OBJECTIVE_MP", "IC_OBJECTIVE_MP", "KG_OBJECTIVE_MP", "WS_OBJECTIVE_MP",
    "PT_OBJECTIVE_MP", "PT_OBJECTIVE_MP", "MP_RAND_DESC",
};
const char *const DizozeMenuScreenMultiGame::mMinigameSpriteName[NbGame + 1] = {
    "WM", "FH", "GH", "BF", "SM", "SC", "KG", "DS", "SF", "WB", "JC",
};
// Turns a screen position into the id that StartMinigame() takes; position 3 starts id 0 and
// position 5 starts id 9. Each id from 0 to 9 appears once. The random entry has no row here, so
// it must be resolved to a real position first.
const int DizozeMenuScreenMultiGame::mMinigameIndex[NbGame] = {1, 2, 3, 0, 4, 9, 8, 7, 6, 5};
// clang-format on

namespace
{

const char k_hoversound[] = "S_MENU_EMPTY_CLICK";
const char k_presssound[] = "S_MENU_CURSOR_OVER";
// dark on the light faces of the buttons (the others' green face, the chosen one's grey)
const Color k_highlighted{16, 40, 120, 255};
const Color k_others{24, 70, 32, 255};
// Title and teaser are centred on different x positions; only the title has a left limit.
const float k_titlecentre = 71.0f;
const float k_titleleftmost = 2.0f;
const float k_teasercentre = 192.0f;

void playsound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

bool remote0(int button, WEInputDevice::ButtonState::Code state)
{
    return DizozeGame::GetControllerInput(0, button, state);
}

} // namespace

DizozeMenuScreenMultiGame::DizozeMenuScreenMultiGame(DizozeMenu *menu) : DizozeMenuScreen(menu) {}

DizozeMenuScreenMultiGame::~DizozeMenuScreenMultiGame()
{
    // The picture is held by this class alone and is not a widget of the screen, so it is freed
    // here.
    delete mPicture;
}

void DizozeMenuScreenMultiGame::CreateScreens()
{
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    InitTitleLabel();
    SetGameTitle(mMinigameTitle[mSelected]);
    SetGameTeaser(mMinigameTeaser[mSelected]);
    InitMinigameButton();
    // The picture has to exist before ShowEntry(), which sets the sprite, position and visibility
    // only when there is one.
    mPicture = new WEPicture;
    mPicture->SetZOrder(zo_driver::getznearlimit() + PictureDepth);
    // Repeats the title and teaser for the selection, which InitMinigameButton() has just set to
    // 0, and adds the matching picture.
    ShowEntry(mSelected);
    if (mScreen)
        mRandomButton = dynamic_cast<WGButton *>(mScreen->GetWidgetByName("Random"));
    if (mRandomButton)
        mRandomButton->SetWidgetCallBack(&OnRandomButtonCallBack, this);
    InitBackButton();
}

void DizozeMenuScreenMultiGame::InitTitleLabel()
{
    DizozeMenuScreen::InitTitleLabel("MultiSelectLabel");
}

void DizozeMenuScreenMultiGame::InitMinigameButton()
{
    for (int i = 0; i < NbGame; i++) {
        // Widget names count from 1 and the tables from 0: index 0 is "Minigame1" and index 9 is
        // "Minigame10".
        const std::string name = "Minigame" + std::to_string(i + 1);
        mGameButtons[i] =
            mScreen ? dynamic_cast<WGButton *>(mScreen->GetWidgetByName(name.c_str())) : nullptr;
        // The callbacks are static, so the screen passes itself as the data pointer and they cast
        // it back.
        if (mGameButtons[i])
            mGameButtons[i]->SetWidgetCallBack(&OnMinigameButtonCallBack, this);
    }
    // The first game starts out selected and its button disabled; HighlightGame() enables it again
    // when it replaces the selection.
    if (mGameButtons[0])
        mGameButtons[0]->SetEnabled(0);
    mSelected = 0;
    SetGameTitle(mMinigameTitle[0]);
}

void DizozeMenuScreenMultiGame::InitBackButton()
{
    mBackButton = CreateLeafButton(MenuLeafButton::eLeftLeaf, 15.0f, "MainMenu", "M_MAIN MENU");
}

// Shows a row of the tables without touching mSelected, which lets the random entry (row 10) be
// previewed while a real game stays selected. Rows outside 0..10 are ignored.
void DizozeMenuScreenMultiGame::ShowEntry(int row)
{
    if (row < 0 || row > RandomEntry)
        return;
    // Remembered even when there is no picture, so GetPictureSprite() still reports the row shown.
    mPictureSprite = mMinigameSpriteName[row];
    if (mPicture) {
        mPicture->SetSprite(const_cast<char *>(mPictureSprite));
        mPicture->SetCenterPosition(zo_vector2d(PictureX, PictureY));
        mPicture->mVisible = true;
    }
    SetGameTitle(mMinigameTitle[row]);
    SetGameTeaser(mMinigameTeaser[row]);
}

void DizozeMenuScreenMultiGame::SetGameTitle(const char *textId)
{
    WGLabel *label =
        mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName("GameTitle")) : nullptr;
    if (!label)
        return;
    label->SetTextFromID(textId, 1, 0, -1.0f);
    // Upper case can change the width of the text, so it is applied before the width is read for
    // centring.
    MenuText::UpperCaseLabel(label);
    // long names stay on the screen: clamped at its left edge
    const float x = std::max(k_titlecentre - label->GetWidth() / 2.0f, k_titleleftmost);
    // A title 100 wide gives 71 - 50 = 21, and the shift below brings it to 18.
    label->MoveTo(x, label->GetY());
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

void DizozeMenuScreenMultiGame::SetGameTeaser(const char *textId)
{
    WGLabel *label =
        mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName("GameTeaser")) : nullptr;
    if (!label)
        return;
    label->SetTextFromID(textId, 1, 0, -1.0f);
    MenuText::UpperCaseLabel(label);
    // The same steps without a left limit: a teaser 100 wide gives 192 - 50 = 142, then 139 after
    // the shift.
    label->MoveTo(k_teasercentre - label->GetWidth() / 2.0f, label->GetY());
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

// Moves the selection to position i. An index outside 0..9 changes nothing, which covers the -1
// that GameOf() returns for an unknown widget.
void DizozeMenuScreenMultiGame::HighlightGame(int i)
{
    if (i < 0 || i >= NbGame)
        return;
    // The old button is restored first, while mSelected still names it. If i is already selected,
    // the same button gets the other colour here and the highlight colour below, so it ends up
    // highlighted.
    if (WGButton *previous = mGameButtons[mSelected]) {
        previous->SetTextColor(k_others);
        previous->SetEnabled(1);
    }
    mSelected = i;
    ShowEntry(i);
    if (mGameButtons[i])
        mGameButtons[i]->SetTextColor(k_highlighted);
}

void DizozeMenuScreenMultiGame::ShowRandomEntry()
{
    ShowEntry(RandomEntry);
}

// Draws a position other than the selected one, so the random choice does not hand back the game
// highlighted last.
int DizozeMenuScreenMultiGame::DrawRandomGame() const
{
    // The bound keeps an unlucky or constant generator from hanging the menu.
    for (int n = 0; n < MaxRandomDraws; n++) {
        const int r = WGUtils::Rand(0, NbGame - 1);
        if (r != mSelected && r >= 0 && r < NbGame)
            return r;
    }
    // The remainder wraps the last position round: 9 selected gives 10 % 10 = 0.
    return (mSelected + 1) % NbGame;
}

int DizozeMenuScreenMultiGame::GameOf(WGWidget *widget) const
{
    // The test for a null widget matters because a missing button leaves a null in the table,
    // which would otherwise match it.
    for (int i = 0; i < NbGame; i++)
        if (widget && mGameButtons[i] == widget)
            return i;
    return -1;
}

int DizozeMenuScreenMultiGame::OnMinigameButtonCallBack(WGWidget *widget, WGEventType type,
                                                        WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuScreenMultiGame *>(data);
    if (!self)
        return 1;
    if (type == WG_EVENT_ENTER) {
        // One flag serves all ten buttons: after an enter event, further ones are ignored until an
        // exit event clears it.
        if (!self->mHovered) {
            self->mHovered = true;
            self->HighlightGame(self->GameOf(widget));
            playsound(k_hoversound);
        }
    } else if (type == WG_EVENT_EXIT) {
        self->mHovered = false;
    } else if (type == WG_EVENT_RELEASE && button == WGInput::A &&
               ComplementaryControllerErrorManager::mPlayerTwoConnected) {
        // Nothing starts here. State 1 makes the next Update() start mSelected, the position set
        // by the last highlight. Without a second remote the release is ignored.
        playsound(k_presssound);
        self->mState = 1;
    }
    return 1;
}

int DizozeMenuScreenMultiGame::OnRandomButtonCallBack(WGWidget *, WGEventType type,
                                                      WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuScreenMultiGame *>(data);
    if (!self)
        return 1;
    if (type == WG_EVENT_ENTER) {
        if (!self->mRandomHovered) {
            // Only the display changes; mSelected keeps the last real game, which DrawRandomGame()
            // then avoids.
            self->ShowRandomEntry();
            self->mRandomHovered = true;
            playsound(k_hoversound);
        }
    } else if (type == WG_EVENT_EXIT) {
        // Leaving does not bring back the selected game's picture; the random entry stays shown
        // until a game is highlighted.
        self->mRandomHovered = false;
        playsound(k_hoversound);
    } else if (type == WG_EVENT_RELEASE && button == WGInput::A &&
               ComplementaryControllerErrorManager::mPlayerTwoConnected) {
        playsound(k_presssound);
        // The draw becomes the selection before the start is requested, so Update() finds a real
        // position in mSelected and the screen shows the game drawn.
        self->HighlightGame(self->DrawRandomGame());
        self->mState = 1;
    }
    return 1;
}

void DizozeMenuScreenMultiGame::Update()
{
    KeepTitleClearOfOverlay();
    // Going back is possible only in state 0; once a game has been requested, B and the leaf
    // button are no longer read.
    if (mState == 0) {
        if (remote0(WGInput::B, WEInputDevice::ButtonState::JustPressed)) {
            mMenu->ChangeScreen(DizozeMenu::eScreenMain);
            playsound(k_presssound);
        }
        if (mBackButton) {
            mBackButton->Update();
            if (IsLeafButtonPressed(mBackButton)) {
                playsound(k_presssound);
                mMenu->ChangeScreen(DizozeMenu::eScreenMain);
            }
        }
    } else if (mState == 1) {
        // The two-player mode is set before the start is requested.
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
        mMenu->StartMinigame(mMinigameIndex[mSelected]);
        mState = 2; // the start is a request carried out once
    }
}

void DizozeMenuScreenMultiGame::Render()
{
    if (mPicture)
        mPicture->Render();
}
