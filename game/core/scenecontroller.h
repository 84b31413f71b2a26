// The running scripted scene: a timed list of actions read from
// "config/Scenes/<name>.cfg", started at their times unless a blocking action runs,
// updated and drawn every frame by the game mode, and dropped once finished.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "framework/we_string.h"
#include "game/core/characteraction.h"

class SceneController : public zo_singleton<SceneController>
{
public:
    static constexpr char source[] = "scenecontroller.h";

    SceneController() {}
    // Deletes the actions of the scene.
    ~SceneController() override;

    // Drops the current scene (its actions deleted without being stopped) and starts
    // the scene of that name: actions 1, 2, ... up to the first one that cannot be
    // made. A missing file starts nothing and shows nothing.
    void Initialize(WEString name);
    void Update();
    // The started actions that have not finished.
    void Render();
    // Action n of a scene file, by its Name; null for an empty name and, with the
    // message "SceneController::CreateAction : Action Name not recognized!", for a name
    // that is none of the five.
    CharacterAction *CreateAction(zo_tfield *field, int n);
    // A new action of the type after its LoadActionFile; null for a type outside 1..5.
    CharacterAction *CreateActionType(CharacterAction::ActionType type, zo_tfield *field, int n);

    std::vector<CharacterAction *> mActions; // owned, in file order
    bool mRunning = false;
    float mElapsed = 0.0f; // seconds since the scene started
    int32_t mBlockingCount = 0;

private:
    void DeleteActions();
};
