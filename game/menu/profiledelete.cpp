// The delete confirmation screen.
#include "game/menu/profiledelete.h"

#include <cstdint>

#include "engine/classes/zo_driver.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "game/core/profile.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/menushared.h"
#include "game/menu/menutext.h"

namespace
{

// Builds a yes/no screen whose answers arrive through static widget callbacks, with the screen
// object as their user data. CreateScreens loads the layout first, because the Init methods then
// look up their widgets in it by name and leave out a missing one. Both answers lead back to the
// profile choice; yes first replaces the current slot's profile object and saves, provided the
// slot is in use.
const char *const k_slotlabels[] = {"SLOT0", "SLOT1", "SLOT2"};

void playsound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

} // namespace

void DizozeMenuScreenConfirmDelete::CreateScreens()
{
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    InitTitleLabel();
    InitConfirmLabel();
    InitYesButton();
    InitNoButton();
}

void DizozeMenuScreenConfirmDelete::InitTitleLabel()
{
    DizozeMenuScreen::InitTitleLabel("ConfirmDeleteTitleLabel");
}

void DizozeMenuScreenConfirmDelete::InitConfirmLabel()
{
    WGLabel *label =
        mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName("ConfirmDeleteLabel")) : nullptr;
    if (!label)
        return;
    label->SetAlignment((WGFont::AlignType)1);
    label->SetWidth(200.0f);
    FinishCaption(label);
}

void DizozeMenuScreenConfirmDelete::InitYesButton()
{
    mYesButton =
        mScreen ? dynamic_cast<WGButton *>(mScreen->GetWidgetByName("ConfirmDeleteYes")) : nullptr;
    if (!mYesButton)
        return;
    FinishCaption(mYesButton->GetLabelWidget(), mYesButton);
    // The callback casts this pointer back from void * to DizozeMenuScreenConfirmDelete, so
    // exactly this type must be passed, and the screen must outlive the button's events.
    mYesButton->SetWidgetCallBack(&OnYesButtonCallBack, this);
}

void DizozeMenuScreenConfirmDelete::InitNoButton()
{
    mNoButton =
        mScreen ? dynamic_cast<WGButton *>(mScreen->GetWidgetByName("ConfirmDeleteNo")) : nullptr;
    if (!mNoButton)
        return;
    FinishCaption(mNoButton->GetLabelWidget(), mNoButton);
    mNoButton->SetWidgetCallBack(&OnNoButtonCallBack, this);
}

int DizozeMenuScreenConfirmDelete::OnYesButtonCallBack(WGWidget *, WGEventType type,
                                                       WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuScreenConfirmDelete *>(data);
    // Both callbacks hand ReleasedA the same mHovered flag, so the hover state belongs to the
    // screen and not to one button.
    if (!self || !MenuShared::ReleasedA(type, button, self->mHovered, &playsound))
        return 1;
    // IsProfileExist judges a serialized record, so the profile is first written to a stack
    // buffer. If it reports no profile, nothing is replaced or saved.
    if (Profile *current = ProfileManager::getinstance()->GetCurrentProfile()) {
        uint8_t record[Profile::RecordSize];
        current->Write(record);
        // The slot number is passed by value because the call deletes the object current points
        // to; current must not be used afterwards.
        if (ProfileManager::IsProfileExist(record))
            DeleteAndInitializeProfile(current->mSlot);
    }
    // Reached with or without a deletion, and also when there is no current profile.
    self->mMenu->ChangeScreen(DizozeMenu::eScreenProfileChoose);
    return 1;
}

int DizozeMenuScreenConfirmDelete::OnNoButtonCallBack(WGWidget *, WGEventType type,
                                                      WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuScreenConfirmDelete *>(data);
    if (!self || !MenuShared::ReleasedA(type, button, self->mHovered, &playsound))
        return 1;
    self->mMenu->ChangeScreen(DizozeMenu::eScreenProfileChoose);
    return 1;
}

void DizozeMenuScreenConfirmDelete::DeleteAndInitializeProfile(int slot)
{
    // The check comes before anything is touched, since slot also indexes k_slotlabels: -1 shows
    // the message and returns with the old profile intact.
    if (slot < 0 || slot >= ProfileManager::NbProfile) {
        zo_driver::messagebox(InvalidSlot);
        return;
    }
    ProfileManager *profiles = ProfileManager::getinstance();
    // The old object is gone from here until SetProfile stores the new one, so nothing may read
    // this slot in between.
    delete profiles->GetProfile(slot);
    Profile *fresh = new Profile;
    profiles->SetProfile(fresh, slot);
    profiles->SetCurrentProfile(slot);
    fresh->SetSlotLabel(k_slotlabels[slot]);
    fresh->mSlot = slot;
    // Saving comes last so that the label and slot number are already part of what is written.
    profiles->Save();
}
