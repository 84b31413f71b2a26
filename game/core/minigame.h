// The base of every game mode. A game mode lives inside the hosting game (CoreGame)
// and, while loaded, owns its level. Modes form a chain: a parent starts a child,
// which then runs; the parent is unloaded meanwhile and comes back when the child is
// removed. The chain operations rebuild the hosting game's level step by step behind
// the loading screen, which names each step.
//
// A mode never deletes itself or its sender while an event is being dispatched: the
// end and program-killed listeners only record a chain request on the parent, and the
// hosting game carries the requests out at a safe point of its frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_string.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/events.h"
#include "game/core/minigameid.h"
#include "game/core/playerids.h"

class Character;
class VisibilityOccludingEntity;
class InGameScreenManager;
class UIManager;
class WGCamera;
class WGScreen;
class WGWidget;
class zo_actor;
class zo_base;

// The base of a level file, read through the disc's memory file: a base file, or a world
// file without the base's own chunk (as the importer writes it) in a new base; null when
// neither reads.
zo_base *LoadLevelBase(const char *file);

// A piece of scenery loaded as a collision model of the level, placed on the level's
// "[Pos]" object of its name.
struct WorldElement {
    zo_actor *mActor = nullptr; // looked up by name once the base is installed
    zo_string mName;            // "[Elmt]" + the element's name
    float mValue1 = 128.0f;     // for the game mode's own use
    float mValue2 = 0.2f;
};

class MiniGame : public EventDispatcher
{
public:
    static constexpr char source[] = "minigame.h";

    // What the hosting game is asked to do with this mode's child at its next safe point.
    enum ChainRequest {
        eRequestNone = 0,
        eRequestRemoveChild = 1,  // RemoveChild
        eRequestRestartChild = 2, // RestartChild
        eRequestDeleteChild = 3,  // the child deleted without reloading this mode
        eRequestStartChild = 4,   // CreateChild of the pending child
    };

    // Bound to the mode that starts a child; added to that child. The end event is not
    // its business; a program-killed event sent by the child asks for its deletion.
    class MiniGameEventListener : public EventDispatcher::EventListener
    {
    public:
        explicit MiniGameEventListener(MiniGame &owner) : mOwner(owner) {}
        int OnEventMiniGameEnd(const Event &) override { return 0; }
        int OnEventProgramKilled(const Event &) override;

    private:
        MiniGame &mOwner;
    };

    // level: the level the mode is started at (0 bronze, 1 silver, 2 gold); 0 for the
    // menus and the modes without levels. identity: the mode's row (kept by reference);
    // the base's own row when none is given.
    explicit MiniGame(int level = 0) : MiniGame(MiniGameIdentityOf(eGameNone), level) {}
    MiniGame(const MiniGameIdentity &identity, int level)
        : mIdentity(identity), mDifficultyLevel(level)
    {
    }
    // Deletes the child (and a child never started), the scene controller, the
    // occluding scenery and the world element list, then the listeners.
    ~MiniGame() override;

    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void InitLocalValues() = 0;
    virtual void Restart() = 0;
    virtual void SetPause(bool) {}
    // The controller status overlay loaded (or made ready again) and switched on.
    virtual void Start();
    // The hosting game marked initialised; the main screen displayed; the scene
    // controller made.
    virtual void Init();
    // The in-game screen manager, a new main screen created with the given name, and
    // the HUD.
    virtual void CreateScreens(const char *name);
    // The running scene's frame; a quit asked through the controller status overlay
    // ends the mode with 0 and 0.
    virtual void Update();

    // The round of a mini-game: the instructions screen, the HUD's start countdown,
    // play, the HUD's end sequence and the score screen.
    enum EGameState { eStateScreen = 0, eStateCountdown = 1, eStatePlay = 2, eStateEnd = 3 };
    enum EScreenKind { eScreenInstructions = 1, eScreenScore = 2 };
    // The frames of the countdown state that update the HUD's start countdown. Play
    // begins in the first frame that finds the countdown over.
    enum ECountdownStep {
        // the first frame only starts it; each later frame updates it until it is over
        eCountdownStartAlone = 0,
        // the first frame starts and updates it; each later frame updates it until it
        // is over
        eCountdownStartAndUpdate = 1,
        // every frame updates it (started first when needed), the one that finds it over
        // too
        eCountdownPlayAtOnce = 2,
    };
    // The instructions screen opened: the round's first state.
    void StartRound();
    // One frame of the round (StepRound), then the camera's and the base Update.
    void UpdateRound();
    // One frame of the round's state. On the instructions screen play leads to the
    // countdown (StartCountdown first), back ends the mode with 0 and 0; the countdown
    // state runs UpdateCountdown; play runs UpdatePlay until it calls EndPlay; at the
    // end UpdateEnd runs until the HUD's end sequence is acknowledged, then the score
    // screen shows RoundScore of both players; its continue ends the mode with player
    // 1's score and 0.
    void StepRound();
    // The round's screen state: the in-game screen manager's frame and its answer.
    void UpdateStateInGameScreen();
    // The countdown state's frame: the HUD's start countdown stepped as mCountdownStep
    // says; once it is over play begins (SetInPlay, the play state, StartPlay).
    virtual void UpdateCountdown();
    // Play is over: the end state, the overlay's in-play flag cleared.
    void EndPlay();
    // The mode's own steps of the round; each does nothing by default.
    virtual void StartCountdown() {}
    virtual void StartPlay() {}
    virtual void UpdatePlay() {}
    // The end state's frame: the HUD's by default.
    virtual void UpdateEnd();
    // The score of a player (0 or 1) shown and sent at the end of the round.
    virtual int RoundScore(int) { return 0; }
    int32_t mCountdownStep = eCountdownStartAlone;
    int32_t mGameState = eStateScreen;
    int32_t mScreenKind = eScreenInstructions;
    // The running scene's drawing.
    virtual void Render();
    // The HUD (when one exists), then the current in-game screen: what a mini-game
    // draws over its scene.
    void RenderHudAndScreen();
    // The HUD singleton, made on first use.
    static UIManager *hud();
    // The hosting game's camera; null without a hosting game or camera.
    static WGCamera *camera();
    // One frame of the hosting game's camera, when there is one.
    static void UpdateCamera();
    // The end of a mini-game's Clear: the HUD cleared (when one exists), the base Clear,
    // then the sprite sets, sounds and fonts released.
    void ClearHudAndRelease();
    // widget taken off the main screen (when there is one) and deleted; null does
    // nothing.
    void RemoveWidget(WGWidget *widget);
    // The same for a widget variable, which is then null.
    template <class Widget> void DeleteWidget(Widget *&widget)
    {
        RemoveWidget(static_cast<WGWidget *>(widget));
        widget = nullptr;
    }
    // The controller status overlay's in-play flag: set when play starts (the end of the
    // start countdown), cleared when it ends (time up). While it is set a missing second
    // remote in a two-player game pauses the application and offers the exit.
    static void SetInPlay(bool inPlay);
    // The in-game screen manager and its screen deleted; the main screen hidden and
    // deleted; the overlay switched off.
    virtual void Clear();
    // Sprite sets of a list file (SPRITESET_COUNT, SPRITESET_PATH, SPRITESET_EXT,
    // entries 1..count), then the HUD's; an empty list path only the HUD's. False, after
    // a line naming the list or the set, when the list cannot be read (missing, damaged,
    // without one of its three keys: then nothing is loaded) or a set it names did not
    // load.
    virtual bool LoadSpriteSets(const WEString &listPath);
    virtual void ReleaseSpriteSets();
    // The list's sounds, then the HUD's.
    virtual void LoadSounds(const WEString &listPath);
    virtual void ReleaseSounds();
    // The list's font pictures; an empty list path loads nothing.
    virtual void LoadFonts(const WEString &listPath);
    // Releases the sprite sets (the font pictures go with the sets' manager) and
    // deletes the font table and the debug overlay built on this mode's world.
    virtual void ReleaseFonts();
    // A new base around an empty world when the hosting game has none.
    virtual void LoadWorld();
    // The element's scene "levels/Elements/<name>.scn" ("[Pos]" left out of the path)
    // as an invisible collision model "[Elmt]<name>", listed in mWorldElements (made
    // when missing).
    virtual void LoadWorldElement(const char *name);
    // One occluding object per name of the file's entries (NB, Name.n, BoundMax.n,
    // BoundMin.n, ShowBounds.n from 0) found in the level's sector 0, one box per entry.
    virtual void LoadVisibilityOccludingEntity(const char *path);
    // Each element's actor deleted from the base (its model too when unused); the list
    // emptied.
    virtual void UnloadWorldElements();
    virtual void UnloadVisibilityOccludingEntity();
    virtual void PreRenderCallback(zo_actor *) {}
    virtual void PostRenderCallback(zo_actor *) {}
    // The identity's instructions file, title and objective (one player when single is
    // true) and id.
    virtual const char *GetIntructionCfgPath() { return mIdentity.instructions; }
    virtual const char *GetGameTitleId() { return mIdentity.titleId; }
    virtual const char *GetObjectiveId(bool single)
    {
        return single ? mIdentity.objectiveSolo : mIdentity.objectiveTwo;
    }
    virtual int GetMiniGameId() { return mIdentity.id; }
    const MiniGameIdentity &GetIdentity() const { return mIdentity; }
    virtual int IsLevelPassed() { return 0; }
    // The player's character; none here.
    virtual Character *GetCharacter(PlayerIds::ePlayerId) { return nullptr; }

    // Each element's actor bound by name (collision cylinder id 8, dynamic collisions)
    // and moved onto the sector 0 object whose name with "[Pos]" (any case) replaced by
    // "[Elmt]" is the element's.
    void InitWorldElements();
    // The occluding scenery's frame for one or two players seen from the hosting
    // game's camera.
    void HideWorldElements(zo_vector3d position);
    void HideWorldElements(zo_vector3d a, zo_vector3d b);
    // 0 bronze, 1 silver, 2 gold: the level the mode was started at.
    int GetDifficultyLevel() const { return mDifficultyLevel; }

    // The deepest mode of the chain below this one (this one without a child).
    MiniGame *GetUltimateChild();
    MiniGame *GetChild() const { return mChild; }
    // Unloads this mode and loads the child, which becomes the running mode. Refused
    // (null, nothing changes) when there already is a child or child is null.
    MiniGame *CreateChild(MiniGame *child);
    // The child cleared, unloaded and deleted; this mode loaded again.
    void RemoveChild();
    // The child cleared, unloaded and loaded again: the same object.
    void RestartChild();

    // Sends the end event with the two results to the listeners, then saves the
    // profiles.
    void SendEventMiniGameEnd(int first, int second);
    void SendEventProgramKilled();

    // Requests carried out by the hosting game at its next safe point; a later request
    // replaces an earlier one (a pending child of a replaced start is deleted).
    void RequestRemoveChild() { SetRequest(eRequestRemoveChild, nullptr); }
    void RequestRestartChild() { SetRequest(eRequestRestartChild, nullptr); }
    void RequestDeleteChild() { SetRequest(eRequestDeleteChild, nullptr); }
    // Takes ownership of child; its listeners may be added before or after.
    void RequestStartChild(MiniGame *child) { SetRequest(eRequestStartChild, child); }
    ChainRequest GetRequest() const { return mRequest; }
    // Carries out the pending request. Answers true when there was one.
    bool RunRequest();

    WGScreen *GetHud() const { return mMainScreen; }

    InGameScreenManager *GetInGameScreenManager() const { return mInGameScreenManager; }

    WGScreen *mMainScreen = nullptr;
    std::vector<WorldElement> *mWorldElements = nullptr;         // owned
    std::vector<VisibilityOccludingEntity *> mOccludingEntities; // owned
    UIManager *mHud = nullptr;                                   // the HUD singleton
    InGameScreenManager *mInGameScreenManager = nullptr;         // owned
    MiniGame *mChild = nullptr;                                  // owned

private:
    void SetRequest(ChainRequest request, MiniGame *child);
    // Reloads target (this mode or its child) behind the loading screen; prefix names
    // the operation in the labels.
    void ReloadSteps(const char *prefix, bool removeChild);

    const MiniGameIdentity &mIdentity;
    const int mDifficultyLevel;
    ChainRequest mRequest = eRequestNone;
    MiniGame *mPendingChild = nullptr; // owned until started
};
