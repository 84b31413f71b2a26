// The in-game screen base (widgets from files, leaf buttons, title, cursors) and the
// manager of a mode's current in-game screen.
#include "game/core/ingamescreen.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/gameglobals.h"
#include "game/core/instructionscreen.h"
#include "game/core/minigame.h"
#include "game/core/resultscreen.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/menutext.h"

namespace
{

const char k_cursorSprite[] = "Player1_Point";
constexpr float kCursorPixels = 50.0f;
// Smaller lies in front: the caption at 4 over its button at 6, both over the background at 10.
constexpr float kButtonDepth = 6.0f, kCaptionDepth = 4.0f, kBackgroundDepth = 10.0f;

struct ButtonLook {
    const char *sprites[4]; // unfocused, focused, activated, disabled
    float x;
    MenuLeafButton::ButtonType type;
};
// Indexed by eButtonPosition, so the rows must keep the order of that enum. Positions 0 and 1
// share the same look and place; a screen that fills both puts one button on top of the other.
const ButtonLook k_buttonLooks[InGameScreen::eNbPosition] = {
    {{"btn_leafleft", "btn_leafleft_over", "btn_leafleft_over", "btn_leafleft_gray"},
     15.0f,
     MenuLeafButton::eLeftLeaf},
    {{"btn_leafleft", "btn_leafleft_over", "btn_leafleft_over", "btn_leafleft_gray"},
     15.0f,
     MenuLeafButton::eLeftLeaf},
    {{"btn_leafright", "btn_leafright_over", "btn_leafright_over", "btn_leafright_gray"},
     166.0f,
     MenuLeafButton::eRightLeaf},
};

float nearlimit()
{
    return zo_driver::getznearlimit();
}

// A new widget of the kind a layout names, with its description; null for other kinds.
WGWidget *makewidget(const char *kind, WGWidgetDesc **desc)
{
    // Kinds are matched without regard to case. The caller owns both the widget and the
    // description; for an unknown kind *desc is left untouched.
    if (!strcasecmp(kind, "Label")) {
        *desc = new WGLabelDesc;
        return new WGLabel;
    }
    if (!strcasecmp(kind, "Image")) {
        *desc = new WGImageDesc;
        return new WGImage;
    }
    if (!strcasecmp(kind, "Button")) {
        *desc = new WGButtonDesc;
        return new WGButton;
    }
    return nullptr;
}

} // namespace

void *InGameScreen::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void InGameScreen::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

InGameScreen::InGameScreen(const InGameScreenDesc &desc) : mGame(desc.mGame)
{
    // Must come before any change to the cursors, or the destructor would bring back this screen's
    // pointer instead of the set-up from before.
    BackupCursorData();
    WGCursor *cursors = WGCursor::getinstance();
    cursors->SetNbrCursors(1);
    // All four states get the same sprite, so the pointer looks alike whatever state the cursor is
    // in.
    for (WGCursor::eCursorState state :
         {WGCursor::eStandard, WGCursor::eSelected, WGCursor::eAim, WGCursor::eWaiting})
        cursors->SetStateSprite(state, (char *)k_cursorSprite, 0);
    // The size is given in real pixels and converted to the units SetDimension is given.
    cursors->SetDimension(
        WGUtils::GetUnitSizeFromRealSize(zo_vector2d(kCursorPixels, kCursorPixels)), 0);
    cursors->SetAlpha(255, 0);
}

InGameScreen::~InGameScreen()
{
    // The HUD is reached through mGame, so the mini-game has to outlive its screen.
    WGScreen *hud = GetHud();
    while (!mWidgets.empty()) {
        WGWidget *widget = mWidgets.back();
        mWidgets.pop_back();
        // Taken off the HUD before the delete, so the HUD is not left with a pointer to a freed
        // widget.
        if (hud)
            hud->RemoveWidget(widget);
        delete widget;
    }
    RestoreBackupData();
}

WGScreen *InGameScreen::GetHud() const
{
    return mGame ? mGame->GetHud() : nullptr;
}

WGWidget *InGameScreen::FindWidget(const char *name) const
{
    WGScreen *hud = GetHud();
    // Looks through the whole HUD, not just mWidgets: a widget the mini-game put there under the
    // same name can be found too.
    return hud ? hud->GetWidgetByName(name) : nullptr;
}

MenuLeafButton *InGameScreen::GetButton(int position) const
{
    return position >= 0 && position < eNbPosition ? mButtons[position] : nullptr;
}

void InGameScreen::AddWidget(WGWidget *widget)
{
    // The widget is owned from here on even when there is no HUD, so the destructor deletes it in
    // both cases.
    mWidgets.push_back(widget);
    if (WGScreen *hud = GetHud())
        hud->AddWidget(widget);
}

void InGameScreen::CreateButton(eButtonPosition position, const char *textId, const WEString &name)
{
    // A position that is already taken keeps its first button; the second request is ignored.
    if (position < 0 || position >= eNbPosition || mButtons[position])
        return;
    const ButtonLook &look = k_buttonLooks[position];
    MenuLeafButton *button = new MenuLeafButton(GetHud(), look.type);
    WGButtonDesc desc;
    desc.name = name;
    desc.normalSprite = look.sprites[0];
    desc.rollOverSprite = look.sprites[1];
    desc.pressedSprite = look.sprites[2];
    desc.disabledSprite = look.sprites[3];
    desc.x = look.x;
    desc.y = 205.0f;
    desc.z = nearlimit() + kButtonDepth;
    desc.width = 75.0f;
    desc.height = 40.0f;
    button->Create(&desc);
    button->SetVisible(1);
    button->SetButtonText((char *)textId, nearlimit() + kCaptionDepth);
    // A plain reference for GetButton and the check above. Ownership lies with mWidgets through
    // AddWidget, so the button must not be deleted through this array.
    mButtons[position] = button;
    AddWidget(button);
}

void InGameScreen::LoadWidgets(const WEString &path)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.getstrbuffer());
    if (!field)
        return;
    const int count = WGUtils::GetCountFromField(field, "WIDGET_COUNT");
    // Entries are numbered from 1: a count of 3 reads Type_1, Type_2 and Type_3. An entry with a
    // missing or unknown type is skipped and the rest are still read.
    for (int n = 1; n <= count; n++) {
        const std::string key = "Type_" + std::to_string(n);
        const char *kind = WGUtils::GetStringFromField(field, key.c_str());
        if (!kind)
            continue;
        WGWidgetDesc *desc = nullptr;
        WGWidget *widget = makewidget(kind, &desc);
        if (!widget)
            continue;
        widget->FillWidgetDescFromField(field, desc, n);
        widget->Create(desc);
        AddWidget(widget);
        // The description serves just to create the widget and is not kept.
        delete desc;
    }
    zo_field_free(field);
    // Set after loading, so this depth replaces whatever the file gave the background.
    if (WGWidget *background = FindWidget("InGameScreenBackground"))
        background->SetZIndex(nearlimit() + kBackgroundDepth);
}

void InGameScreen::SetTitle(const char *textId)
{
    // The cast gives null both when there is no such widget and when it is not a label. The title
    // comes from the layout, so LoadWidgets has to run first.
    WGLabel *title = dynamic_cast<WGLabel *>(FindWidget("Title"));
    if (!title)
        return;
    title->SetText(MenuText::UpperCase(WGSubTitle::getinstance()->GetUnicodeFromID(textId)), 1, 0,
                   -1.0f);
    title->SetSymbolSpacing(-3.0f);
    // The size must follow the new text before the title is centred, because the next line uses
    // its width: 90 wide gives x = 128 - 45 - 3 = 80.
    title->AdaptWidthAndHeight();
    title->MoveTo(128.0f - title->GetWidth() * 0.5f - 3.0f, title->GetY());
    // Kept as the title's home height; KeepTitleClearOfOverlay measures from it and returns the
    // title to it.
    mTitleY = title->GetY();
}

void InGameScreen::KeepTitleClearOfOverlay()
{
    WGLabel *title = mTitleY >= 0.0f ? dynamic_cast<WGLabel *>(FindWidget("Title")) : nullptr;
    if (!title)
        return;
    ComplementaryControllerErrorManager *overlay =
        ComplementaryControllerErrorManager::getexistinginstance();
    const float gap = 2.0f;
    // Starts from the home height on each call, so the title goes back up by itself once no
    // indicator covers it.
    float y = mTitleY;
    for (int player = 0; player < 2; player++) {
        float left, right, top, bottom;
        // The order of these tests matters: the box edges are read below just when GetIndicatorBox
        // has succeeded.
        if (!overlay || !overlay->IsIndicatorShown(player) ||
            !overlay->GetIndicatorBox(player, &left, &right, &top, &bottom))
            continue;
        // Tested against the home height and not the title's present one. A title already moved
        // down no longer overlaps, so testing where it stands would send it up again on the next
        // call and make it jump back and forth. Boxes that merely touch do not count as
        // overlapping.
        if (left >= title->GetX() + title->GetWidth() || right <= title->GetX() ||
            top >= mTitleY + title->GetHeight() || bottom <= mTitleY)
            continue;
        // With both indicators over the title, the one reaching lower decides: bottoms at 30 and
        // 34 put the title at 36.
        y = std::max(y, bottom + gap);
    }
    if (y != title->GetY())
        title->MoveTo(title->GetX(), y);
}

void InGameScreen::BackupCursorData()
{
    WGCursor *cursors = WGCursor::getinstance();
    mSavedCursorCount = cursors->GetNbrCursors();
    mSavedCursorData[0] = cursors->GetCursorData(0);
    // The second record is filled just when two cursors are in use; RestoreBackupData reads it
    // under the same count.
    if (mSavedCursorCount == 2)
        mSavedCursorData[1] = cursors->GetCursorData(1);
}

void InGameScreen::RestoreBackupData()
{
    WGCursor *cursors = WGCursor::getinstance();
    // The count comes first, so that a second cursor is in use again before its data is written.
    cursors->SetNbrCursors(mSavedCursorCount);
    // The second condition keeps the index inside the two saved records.
    for (int i = 0; i < mSavedCursorCount && i < 2; i++) {
        cursors->SetCursorData(i, mSavedCursorData[i]);
        // the record holds no set names: the screen's own are still there, so each
        // restored sprite is looked up again, else a game's cursor from another set
        // (a target) would not be found and not drawn once the screen has gone
        for (int state = 0; state < 4; state++)
            cursors->SetStateSprite(WGCursor::eCursorState(state),
                                    mSavedCursorData[i].mSpriteNames[state].getstrbuffer(), i);
    }
}

// ---------------------------------------------------------------------------
// InGameScreenManager

void *InGameScreenManager::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void InGameScreenManager::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

InGameScreenManager::~InGameScreenManager()
{
    delete mCurrentScreen;
}

bool InGameScreenManager::InitAndProcessInGameScreen(MiniGame *game,
                                                     InGameScreen::eInGameScreenType type,
                                                     int score1, int score2)
{
    // The old screen must go before the new one is made: its destructor puts the earlier cursors
    // back, and the new constructor then saves those. The other way round, the new screen would
    // save the old one's pointer.
    KillCurrentScreenAndResetResponse();
    InGameScreen::InGameScreenDesc desc;
    desc.mGame = game;
    switch (type) {
    case InGameScreen::eInstructions:
        mScreenType = InGameScreen::eInstructions;
        mCurrentScreen = new InGameScreenInstructions(desc, false);
        return true;
    case InGameScreen::eScore:
        mScreenType = InGameScreen::eScore;
        WGCursor::getinstance()->ForcePosition(zo_vector2d(128.0f, 128.0f), 0);
        // The single-player results take just score1; score2 is used in the other modes.
        if (GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer)
            mCurrentScreen = new InGameScreenScoreSingle(desc, false, score1);
        else
            mCurrentScreen = new InGameScreenScoreMulti(desc, false, score1, score2);
        return true;
    default:
        return false;
    }
}

void InGameScreenManager::KillCurrentScreenAndResetResponse()
{
    // Deleting null does nothing, so this may be called with no screen open. Clearing the response
    // keeps an old answer from being taken for the next screen's.
    delete mCurrentScreen;
    mCurrentScreen = nullptr;
    mScreenType = InGameScreen::eNone;
    mResponse = InGameScreen::eNoResponse;
}

void InGameScreenManager::Update()
{
    if (!mCurrentScreen)
        return;
    // Done on each update because the overlay can appear or go while the screen is open.
    mCurrentScreen->KeepTitleClearOfOverlay();
    mCurrentScreen->Update();
    const int response = mCurrentScreen->GetResponse();
    // Just the instructions screen's answer is passed on; an answer from the results screen stays
    // in that screen. The copy remains until the screen is killed or replaced.
    if (response != 0 && mCurrentScreen->GetType() == InGameScreen::eInstructions &&
        (response == InGameScreen::eGoOn || response == InGameScreen::eBack))
        mResponse = response;
}

void InGameScreenManager::Render()
{
    if (mCurrentScreen)
        mCurrentScreen->Render();
}
