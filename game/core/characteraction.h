// The actions of a scripted scene: fade the screen to or from a colour, walk a
// player's character to a point, put a character at a point, open the garden hub's
// tutorial, start the garden hub's end of game. Each is read from the scene file's
// keys "Action" + setting + action number and driven by the scene controller.
#pragma once

#include <cstdint>

#include "framework/wg_timer.h"
#include "framework/wg_vector.h"

struct zo_tfield;
class Character;

class CharacterAction
{
public:
    static constexpr char source[] = "characteraction.h";

    enum ActionType {
        eActionMove = 1,
        eActionFade = 2,
        eActionInitTuto = 3,
        eActionTeleport = 4,
        eActionEndOfGame = 5,
    };

    explicit CharacterAction(ActionType type);
    virtual ~CharacterAction() {}
    CharacterAction(const CharacterAction &) = delete;
    CharacterAction &operator=(const CharacterAction &) = delete;

    // IsBlocking, Time and Duration of action n. True when both the start time and the
    // duration are non-zero (the kinds then read their own settings); false without a
    // field.
    virtual bool LoadActionFile(zo_tfield *field, int n);
    // A duration above 0 starts the action's timer for it.
    virtual void StartAction();
    // One timer step (the application's frame advances the timer too); finished when a
    // duration above 0 has run out.
    virtual void UpdateAction();
    virtual void StopAction();
    virtual void Render() {}

    // The key of a setting of action n: "Action" + word + n.
    static void MakeKey(char *out, int size, const char *word, int n);

    bool mStarted;
    bool mBlocking;
    float mStartTime; // seconds from the start of the scene
    float mDuration;  // seconds
    WETimer mTimer;
    int32_t mType; // ActionType
    bool mFinished;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

protected:
    // One step of the timer and the end of a duration that ran out.
    void StepTimer();
};

// Walks a player's character to a target on the ground.
class ActionMove : public CharacterAction
{
public:
    ActionMove() : CharacterAction(eActionMove), mPlayer(0), mSpeedScale(0.0f) {}
    bool LoadActionFile(zo_tfield *field, int n) override;
    void StartAction() override;
    // Finished once the character no longer walks.
    void UpdateAction() override;
    void StopAction() override;

    int32_t mPlayer;
    zo_vector3d mTarget; // x and z from the file, y from the ground
    float mSpeedScale;
};

// Puts a player's character on the ground at a point; ends at its first update.
class ActionTeleport : public CharacterAction
{
public:
    ActionTeleport() : CharacterAction(eActionTeleport), mPlayer(-2), mX(0.0f), mZ(0.0f) {}
    bool LoadActionFile(zo_tfield *field, int n) override;
    void StartAction() override;
    void UpdateAction() override;

    int32_t mPlayer;
    float mX, mZ;
};

// A screen-wide quad of one colour whose alpha follows the timer.
class ActionFade : public CharacterAction
{
public:
    ActionFade() : CharacterAction(eActionFade), mFadeIn(false), mRed(255), mGreen(255), mBlue(255)
    {
    }
    bool LoadActionFile(zo_tfield *field, int n) override;
    void Render() override;
    // The alpha drawn now: 0..255 over the timer, fading in toward 255. A fade without
    // a duration draws its end alpha.
    int GetAlpha() const;

    bool mFadeIn;
    int32_t mRed, mGreen, mBlue;
};

// Opens the garden hub's tutorial when the running game mode is the garden.
class ActionInitTuto : public CharacterAction
{
public:
    ActionInitTuto() : CharacterAction(eActionInitTuto) {}
    void StartAction() override;
};

// Ends at its first update.
class ActionEndOfGame : public CharacterAction
{
public:
    ActionEndOfGame() : CharacterAction(eActionEndOfGame) {}
    // Starts the garden hub's end of the game when the running game mode is the garden.
    void StartAction() override;
    void UpdateAction() override;
};
