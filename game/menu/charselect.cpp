// The character selector: the allowed range of avatars, the arrow steps that skip the
// partner's choice, the turning avatar and its placement under a screen point.
#include "game/menu/charselect.h"

#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_button.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/profile.h"
#include "game/menu/menushared.h"

namespace
{

const int k_yaw = 1; // the entity angle the avatar turns about

// The shown avatar drawn at the selector's scale; 1 puts the character back to its own
// size when the selector leaves it.
void scaleavatar(Character *character, float factor)
{
    if (character)
        WGUtils::Scale3DObject(zo_actor::getparentclass(character->GetActor()), factor);
}

// Handed to MenuShared::ReleasedA by the arrow callbacks. Without an existing sound manager it
// stays silent and does not create one.
void playsound(const char *name)
{
    if (WGSoundManager *sounds = WGSoundManager::getexistinginstance())
        sounds->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// A missing profile manager or current profile counts as not winter.
bool winterprofile()
{
    ProfileManager *profiles = ProfileManager::getexistinginstance();
    Profile *current = profiles ? profiles->GetCurrentProfile() : nullptr;
    return current && current->mSeason == 1;
}

// Builds the widget's name for a player: "NextCharacter" and 2 give "NextCharacter2".
WEString buttonname(const WEString &base, int player)
{
    WEString name(base.getstrbuffer());
    WEString number(player);
    name.append(number.getstrbuffer());
    return name;
}

} // namespace

DizozeMenuHelperCharacterSelector::DizozeMenuHelperCharacterSelector(WGScreen *screen)
    : mScreen(screen)
{
}

DizozeMenuHelperCharacterSelector::~DizozeMenuHelperCharacterSelector()
{
    // The character outlives the selector, so it is handed back hidden and at its own size.
    if (mCurrentCharacter) {
        mCurrentCharacter->SetVisible(false);
        scaleavatar(mCurrentCharacter, 1.0f);
    }
}

// Changes the list alone: the avatar on show stays until InitSelector or an arrow step.
void DizozeMenuHelperCharacterSelector::SetCharacterList(std::vector<Character *> list)
{
    mCharacters = list;
}

void DizozeMenuHelperCharacterSelector::GetRange(int *start, int *end) const
{
    // A selector with a partner stays on 0 to 7 in every season, so both players choose from the
    // same eight avatars; a winter profile moves a lone selector to 8 to 15.
    const bool winter = !mPartner && winterprofile();
    *start = winter ? WinterFirst : 0;
    *end = winter ? NbAvatar : WinterFirst;
}

bool DizozeMenuHelperCharacterSelector::Showable(int index) const
{
    return index >= 0 && index < (int)mCharacters.size() && mCharacters[(size_t)index];
}

// One step as the arrows take it: previous keeps the sign of the remainder and adds
// the range's length below its start; next wraps at the range's end and adds the start
// below it. Steps go on past empty slots and the partner's choice, for at most one
// round of the list.
int DizozeMenuHelperCharacterSelector::StepIndex(int from, bool forward) const
{
    int start, end;
    GetRange(&start, &end);
    int i = from;
    // A range holds eight indices, so sixteen tries pass over each of them and the loop ends even
    // when no slot can be shown.
    for (int n = 0; n < NbAvatar; n++) {
        if (forward) {
            // In the range 0 to 7, a step from 7 gives 8 % 8 = 0. In winter, a step from 15 gives
            // 16 % 16 = 0, which lies below the start and becomes 8.
            i = (i + 1) % end;
            if (i < start)
                i += start;
        } else {
            // From 0 the remainder of -1 stays -1, and adding the length 8 gives 7. In winter a
            // step from 8 gives 7, below the start, and 7 + 8 = 15.
            i = (i - 1) % NbAvatar;
            if (i < start)
                i += end - start;
        }
        // The partner's index counts once it shows a character. Before its InitSelector the index
        // is 0 by default and would wrongly block avatar 0.
        const bool partners =
            mPartner && mPartner->mCurrentCharacter && mPartner->mCurrentIndex == i;
        if (Showable(i) && !partners)
            return i;
    }
    return from;
}

int DizozeMenuHelperCharacterSelector::GetPreviousCharacterIndex() const
{
    return StepIndex(mCurrentIndex, false);
}

int DizozeMenuHelperCharacterSelector::GetNextCharacterIndex() const
{
    return StepIndex(mCurrentIndex, true);
}

void DizozeMenuHelperCharacterSelector::Show(int index)
{
    // Leaves before anything is touched, so an unusable index keeps the present avatar on show.
    if (!Showable(index))
        return;
    // The old avatar is hidden and reset before the switch. This also works when the index is the
    // current one: the avatar is reset, then placed, scaled and shown again.
    if (mCurrentCharacter) {
        mCurrentCharacter->SetVisible(false);
        mCurrentCharacter->mAngles[k_yaw] = WGUtils::ANG_PI;
        scaleavatar(mCurrentCharacter, 1.0f);
    }
    mCurrentIndex = index;
    mCurrentCharacter = mCharacters[(size_t)index];
    mCurrentCharacter->mPosition = mWorldPosition;
    scaleavatar(mCurrentCharacter, AvatarScale);
    mCurrentCharacter->Update();
    mCurrentCharacter->SetVisible(true);
}

void DizozeMenuHelperCharacterSelector::PreviousCharacter()
{
    Show(GetPreviousCharacterIndex());
}

void DizozeMenuHelperCharacterSelector::NextCharacter()
{
    Show(GetNextCharacterIndex());
}

// The index and the character stay selected while hidden, so GetCurrentIndex still gives the
// choice.
void DizozeMenuHelperCharacterSelector::ShowCharacter(bool visible)
{
    if (mCurrentCharacter)
        mCurrentCharacter->SetVisible(visible);
}

void DizozeMenuHelperCharacterSelector::InitSelector(int player, zo_vector2d screenPosition,
                                                     const WEString &previousName,
                                                     const WEString &nextName, float depth)
{
    mPreviousName = previousName;
    mNextName = nextName;
    mPlayer = player;
    mScreenPosition = screenPosition;

    zo_vector3d camera;
    if (g_pMiniGame && g_pMiniGame->mCamera)
        camera = g_pMiniGame->mCamera->mPosition;
    // The plane faces along z and passes through the point depth units from the camera. The ray
    // from the camera through the screen point meets it at the avatar's place.
    const zo_plane plane(zo_vector3d(0.0f, 0.0f, -1.0f), camera + zo_vector3d(0.0f, 0.0f, depth));
    mWorldPosition = plane.Project(camera, WGUtils::CursorToWorldRayDirection(screenPosition));

    // arrows missing from the screen's configuration are left out
    if (mScreen) {
        // The cast is unchecked: a widget with this name has to be a WGButton.
        mPreviousButton = static_cast<WGButton *>(
            mScreen->GetWidgetByName(buttonname(previousName, player).getstrbuffer()));
        mNextButton = static_cast<WGButton *>(
            mScreen->GetWidgetByName(buttonname(nextName, player).getstrbuffer()));
    }
    const float x = screenPosition.x, y = screenPosition.y;
    if (mPreviousButton) {
        // With x = 100 and an arrow 20 wide, the previous arrow goes to 100 - 18 - 20 = 62 and
        // ends at 82, while the next one starts at 118: the same gap on both sides.
        mPreviousButton->MoveTo(x - ArrowMargin - mPreviousButton->GetWidth(),
                                y - mPreviousButton->GetHeight());
        // Player 2's arrows get no callback here; the two-player screen polls them with the second
        // remote.
        if (player == 1)
            mPreviousButton->SetWidgetCallBack(&OnPreviousCharacterButtonCallBack, this);
    }
    if (mNextButton) {
        mNextButton->MoveTo(x + ArrowMargin, y - mNextButton->GetHeight());
        if (player == 1)
            mNextButton->SetWidgetCallBack(&OnNextCharacterButtonCallBack, this);
    }

    int start, end;
    GetRange(&start, &end);
    int first = player == 2 ? 2 : start;
    // An empty slot or the partner's choice moves the start forward. If no slot can be shown,
    // first stays as it is, Show does nothing and Update has no character to turn.
    if (!Showable(first) ||
        (mPartner && mPartner->mCurrentCharacter && mPartner->mCurrentIndex == first))
        first = StepIndex(first, true);
    mCurrentIndex = first;
    Show(first);
    mRotationSpeed = StartSpeed;
    // The avatar is now the current one, so this second call resets its yaw to the half turn,
    // whatever angle it was left at by an earlier use.
    Show(first);
}

void DizozeMenuHelperCharacterSelector::Update()
{
    if (!mCurrentCharacter)
        return;
    // A reference, so the turn is written straight into the character.
    int32_t &angle = mCurrentCharacter->mAngles[k_yaw];
    if (angle < WGUtils::ANG_2PI) {
        angle += mRotationSpeed;
    } else {
        // Takes one full turn off once the angle has reached it, which keeps the angle from
        // growing without bound.
        angle -= WGUtils::ANG_2PI;
        angle += mRotationSpeed * zo_driver::gettimer();
    }
}

// Both arrows pass the same hover flag to ReleasedA, which decides whether this event is a step.
// The result is 1 in every case.
int DizozeMenuHelperCharacterSelector::OnPreviousCharacterButtonCallBack(WGWidget *,
                                                                         WGEventType type,
                                                                         WGInput::eButtons button,
                                                                         void *data)
{
    auto *self = static_cast<DizozeMenuHelperCharacterSelector *>(data);
    if (self && MenuShared::ReleasedA(type, button, self->mHovered, &playsound))
        self->PreviousCharacter();
    return 1;
}

int DizozeMenuHelperCharacterSelector::OnNextCharacterButtonCallBack(WGWidget *, WGEventType type,
                                                                     WGInput::eButtons button,
                                                                     void *data)
{
    auto *self = static_cast<DizozeMenuHelperCharacterSelector *>(data);
    if (self && MenuShared::ReleasedA(type, button, self->mHovered, &playsound))
        self->NextCharacter();
    return 1;
}

// Being noexcept, a null result makes the new expression skip the constructor and give null.
void *DizozeMenuHelperCharacterSelector::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void DizozeMenuHelperCharacterSelector::operator delete(void *block)
{
    // Must stay paired with the operator new above, as the block comes from the engine's memory.
    zo_mem_deallocdebug(block, source, __LINE__);
}
