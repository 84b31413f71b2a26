// The character selector: one 3D avatar of a list, turning slowly at a point of the
// screen, with a previous and a next arrow button. Used by the new-profile screen, the
// avatar chooser and, twice (each the other's partner), the two-player character
// screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "framework/wg_widget.h"

class Character;
class WGButton;
class WGScreen;

class DizozeMenuHelperCharacterSelector
{
public:
    static constexpr char source[] = "charselect.h";
    enum {
        NbAvatar = 16,
        WinterFirst = 8,  // the winter avatars are 8..15
        StartSpeed = 10,  // angle units a frame after InitSelector
        ArrowMargin = 18, // between the screen point and each arrow
    };
    // The shown avatar's drawing scale: a figure of about 85 units stands about as tall
    // as three arrow buttons at the selector's depth.
    static constexpr float AvatarScale = 3.0f;

    // Empty list, no character, speed 0, no partner.
    explicit DizozeMenuHelperCharacterSelector(WGScreen *screen);
    // Hides the current character (the characters belong to the game mode that loaded
    // them).
    ~DizozeMenuHelperCharacterSelector();
    DizozeMenuHelperCharacterSelector(const DizozeMenuHelperCharacterSelector &) = delete;
    DizozeMenuHelperCharacterSelector &
    operator=(const DizozeMenuHelperCharacterSelector &) = delete;

    // A copy of the list, indexed by eCharacter; a null slot is a character that did
    // not load and is never shown.
    void SetCharacterList(std::vector<Character *> list);
    void SetPartner(DizozeMenuHelperCharacterSelector *partner) { mPartner = partner; }
    DizozeMenuHelperCharacterSelector *GetPartner() const { return mPartner; }

    // Places the avatar where the ray through the screen point meets the plane depth
    // units in front of the camera, places the arrows "<previous><player>" and
    // "<next><player>" beside the point (player 1's get the callbacks) and shows the
    // first character: 0 (8 in winter without a partner) for player 1, 2 for player 2.
    void InitSelector(int player, zo_vector2d screenPosition, const WEString &previousName,
                      const WEString &nextName, float depth);
    // Turns the shown character.
    void Update();
    void PreviousCharacter();
    void NextCharacter();
    // The index the arrow would show; the current index when no other can be shown.
    int GetPreviousCharacterIndex() const;
    int GetNextCharacterIndex() const;
    void ShowCharacter(bool visible);
    void SetRotationSpeed(int speed) { mRotationSpeed = speed; }
    int GetRotationSpeed() const { return mRotationSpeed; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    Character *GetCurrentCharacter() const { return mCurrentCharacter; }
    zo_vector3d GetWorldPosition() const { return mWorldPosition; }
    WGButton *GetPreviousButton() const { return mPreviousButton; }
    WGButton *GetNextButton() const { return mNextButton; }
    // [start, end) of the indices the arrows step through.
    void GetRange(int *start, int *end) const;

    static int OnPreviousCharacterButtonCallBack(WGWidget *widget, WGEventType type,
                                                 WGInput::eButtons button, void *selector);
    static int OnNextCharacterButtonCallBack(WGWidget *widget, WGEventType type,
                                             WGInput::eButtons button, void *selector);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // Shows the character at index i (nothing for a slot that is empty or outside the
    // list).
    void Show(int index);
    bool Showable(int index) const;
    int StepIndex(int from, bool forward) const;

    int32_t mRotationSpeed = 0;
    std::vector<Character *> mCharacters;
    Character *mCurrentCharacter = nullptr;
    int32_t mCurrentIndex = 0;
    zo_vector3d mWorldPosition;
    zo_vector2d mScreenPosition;
    WEString mPreviousName;
    WEString mNextName;
    int32_t mPlayer = 1;
    WGButton *mPreviousButton = nullptr;
    WGButton *mNextButton = nullptr;
    WGScreen *mScreen;
    DizozeMenuHelperCharacterSelector *mPartner = nullptr;
    bool mHovered = false;
};
