// The profile choice screen and its slot selectors.
#include "game/menu/profilechoose.h"

#include <string>

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/menushared.h"
#include "game/menu/menutext.h"

namespace
{

// Lets the player pick, create or delete a profile slot and starts the game for a picked one.
// CreateScreens builds the screen, then makes one selector per configured slot, which finds its
// two buttons by name and hooks callbacks to them. A release makes the slot current, then either
// changes the screen or marks the selector as chosen. The screen's Update polls the selectors and
// turns the first positive answer into a single start request.
const float k_deletecaptiondrop = 12.0f;

void playsound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

WGButton *slotbutton(WGScreen *screen, const char *base, int slot)
{
    // Slots count from 0, so slot 1 of "CreateProfile" looks up "CreateProfile1". A widget that is
    // absent or not a button gives null, which the callers test for.
    const std::string name = base + std::to_string(slot);
    return screen ? dynamic_cast<WGButton *>(screen->GetWidgetByName(name.c_str())) : nullptr;
}

bool slotused(int slot)
{
    return ProfileManager::getinstance()->IsProfileCreated(slot);
}

// The caption centred on a width from the button's left edge, then moved by
// (-3, 0).
void centrecaption(WGButton *button, float width)
{
    WGLabel *caption = button->GetLabelWidget();
    if (!caption)
        return;
    // With the button at 40, a width of 80 and a caption 50 wide, x becomes 40 + 40 - 25 = 55,
    // then 52 after the shift.
    caption->MoveTo(button->GetX() + width / 2.0f - caption->GetWidth() / 2.0f, caption->GetY());
    caption->Move(zo_vector2d(-3.0f, 0.0f));
}

} // namespace

DizozeMenuHelperProfileSelector::DizozeMenuHelperProfileSelector(DizozeMenu *menu, WGScreen *screen,
                                                                 int slot)
    : mMenu(menu), mScreen(screen), mSlot(slot)
{
    // Both buttons are set up as for an empty slot first; the rest of the constructor then adjusts
    // them only if the slot is used.
    InitCreateButton(false);
    InitDeleteButton();
    if (!slotused(mSlot))
        return;
    // a used slot shows the player's name as typed
    if (mCreateButton) {
        Profile *profile = ProfileManager::getinstance()->GetProfile(mSlot);
        mCreateButton->SetText(WGUtils::CreateUnicodeFromString(profile->GetName()));
        // The name replaces the caption that InitCreateButton centred, so it is centred again for
        // its own width.
        centrecaption(mCreateButton, mCreateButton->GetWidth());
    }
    if (mDeleteButton)
        mDeleteButton->SetVisible(1);
}

void DizozeMenuHelperProfileSelector::InitCreateButton(bool)
{
    mCreateButton = slotbutton(mScreen, "CreateProfile", mSlot);
    if (!mCreateButton)
        return;
    WGWidget *picture = mCreateButton->GetImageWidget();
    const float width = picture ? picture->GetWidth() : mCreateButton->GetWidth();
    // The button takes its picture's width, so the caption is centred on what is drawn; without a
    // picture the width stays as it was.
    mCreateButton->SetWidth(width);
    if (WGLabel *caption = mCreateButton->GetLabelWidget()) {
        MenuText::UpperCaseLabel(caption);
        centrecaption(mCreateButton, width);
    }
    // The callback receives this selector as a bare pointer, so the selector has to stay alive as
    // long as the button can send events.
    mCreateButton->SetWidgetCallBack(&OnCreateProfileButtonCallBack, this);
}

void DizozeMenuHelperProfileSelector::InitDeleteButton()
{
    mDeleteButton = slotbutton(mScreen, "DeleteProfile", mSlot);
    if (!mDeleteButton)
        return;
    // Hidden and disabled together for an empty slot, so that there is no delete button to press
    // where nothing is stored.
    if (!slotused(mSlot)) {
        mDeleteButton->SetVisible(0);
        mDeleteButton->SetEnabled(0);
    }
    if (WGLabel *caption = mDeleteButton->GetLabelWidget())
        caption->Move(zo_vector2d(0.0f, k_deletecaptiondrop));
    mDeleteButton->SetWidgetCallBack(&OnDeleteProfileButtonCallBack, this);
}

DizozeMenuHelperProfileSelector *
DizozeMenuHelperProfileSelector::SlotReleased(WGEventType type, WGInput::eButtons button,
                                              void *data)
{
    auto *self = static_cast<DizozeMenuHelperProfileSelector *>(data);
    // Both buttons of a slot share this one hovered flag. Null means the event was not a release
    // of A, and the callbacks then stop.
    if (!self || !MenuShared::ReleasedA(type, button, self->mHovered, &playsound))
        return nullptr;
    // The slot becomes current before the caller acts, so the screen or game that follows already
    // finds it selected.
    ProfileManager::getinstance()->SetCurrentProfile(self->mSlot);
    return self;
}

int DizozeMenuHelperProfileSelector::OnCreateProfileButtonCallBack(WGWidget *, WGEventType type,
                                                                   WGInput::eButtons button,
                                                                   void *data)
{
    DizozeMenuHelperProfileSelector *self = SlotReleased(type, button, data);
    if (!self)
        return 1;
    // An empty slot leads to the new-profile screen. A used one only sets a flag here; the start
    // itself is left to the screen's Update.
    if (!slotused(self->mSlot))
        self->mMenu->ChangeScreen(DizozeMenu::eScreenProfileNew);
    else
        self->mChosen = 1;
    return 1;
}

int DizozeMenuHelperProfileSelector::OnDeleteProfileButtonCallBack(WGWidget *, WGEventType type,
                                                                   WGInput::eButtons button,
                                                                   void *data)
{
    DizozeMenuHelperProfileSelector *self = SlotReleased(type, button, data);
    if (!self)
        return 1;
    if (slotused(self->mSlot))
        self->mMenu->ChangeScreen(DizozeMenu::eScreenConfirmDelete);
    return 1;
}

void *DizozeMenuHelperProfileSelector::operator new(std::size_t size) noexcept
{
    // As this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor. The block must go back through the matching delete below.
    return zo_mem_clearallocdebug((int32_t)size, "profilechoose.h", __LINE__);
}

void DizozeMenuHelperProfileSelector::operator delete(void *block)
{
    zo_mem_deallocdebug(block, "profilechoose.h", __LINE__);
}

DizozeMenuScreenProfileChoose::~DizozeMenuScreenProfileChoose()
{
    // Iterating by reference lets the array entry itself be cleared; entries never filled are
    // null, which delete accepts.
    for (DizozeMenuHelperProfileSelector *&s : mSelectors) {
        delete s;
        s = nullptr;
    }
}

void DizozeMenuScreenProfileChoose::CreateScreens()
{
    // Comes before the selectors, which search the screen for their buttons by name as they are
    // constructed.
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    InitTitleLabel();
    InitBackButton();
    zo_tfield *field = WGUtils::CreateFieldFromFile(ConfigPath);
    // A configuration that cannot be read counts as 0 slots, leaving the screen with its title and
    // back button only.
    const float count = field ? WGUtils::GetFloatFromField(field, "PROFILE_COUNT", 0) : 0.0f;
    zo_field_free(field);
    // three selectors exist: a larger count would run past them
    mProfileCount = count >= (float)NbSlot ? NbSlot : count > 0.0f ? (int)count : 0;
    // The count was cut towards zero and capped: 2.7 gives slots 0 and 1, 5 gives slots 0 to 2.
    // Later entries stay null.
    for (int slot = 0; slot < mProfileCount; slot++)
        mSelectors[slot] = new DizozeMenuHelperProfileSelector(mMenu, mScreen, slot);
}

void DizozeMenuScreenProfileChoose::InitTitleLabel()
{
    DizozeMenuScreen::InitTitleLabel("ChooseProfileLabel");
}

void DizozeMenuScreenProfileChoose::InitBackButton()
{
    mBackButton = CreateBackButton();
}

void DizozeMenuScreenProfileChoose::Update()
{
    if (mBackButton) {
        mBackButton->Update();
        if (IsLeafButtonPressed(mBackButton)) {
            playsound(MenuShared::PressSound);
            mMenu->ChangeScreen(DizozeMenu::eScreenMain);
        }
    }
    // Once a start is requested the selectors are no longer polled, while the back button above
    // still is.
    if (mStarted)
        return;
    for (DizozeMenuHelperProfileSelector *s : mSelectors)
        if (s && s->Update()) {
            // The mode is set before the start is requested. Returning at once means the lowest
            // chosen slot wins.
            GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
            mMenu->StartMinigame(-1);
            mStarted = true; // the start is a request carried out once
            return;
        }
}
