// SceneController: the scene file, the action list and its timing.
#include "game/core/scenecontroller.h"

#include <cstring>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_file.h"
#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"

namespace
{

// The names of the file, in the order they are tried.
const struct {
    // Compared with strcmp, so spelling and case in the scene file must match exactly.
    const char *name;
    CharacterAction::ActionType type;
} k_actionnames[] = {
    {"Fade", CharacterAction::eActionFade},
    {"Move", CharacterAction::eActionMove},
    {"InitTuto", CharacterAction::eActionInitTuto},
    {"Teleport", CharacterAction::eActionTeleport},
    {"InitEndOfGame", CharacterAction::eActionEndOfGame},
};

} // namespace

SceneController::~SceneController()
{
    DeleteActions();
}

// Serves the destructor and Initialize. The list is emptied too, so no later Update or Render
// meets a deleted action.
void SceneController::DeleteActions()
{
    for (CharacterAction *action : mActions)
        delete action;
    mActions.clear();
}

void SceneController::Initialize(WEString name)
{
    // The old scene goes before the file is looked at, so the early returns below leave a stopped
    // controller with no actions.
    mElapsed = 0.0f;
    mBlockingCount = 0;
    DeleteActions();
    mRunning = false;

    zo_string path("config/Scenes/");
    path.append(name.getstrbuffer());
    path.append(".cfg");
    if (zo_file::getsize(path.getstrbuffer()) <= 0)
        return;
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.getstrbuffer());
    if (!field)
        return;
    // Numbering starts at 1 and must have no gaps: with names for 1, 2 and 4 the loop ends at 3
    // and action 4 is not read. An unknown name ends it as well, and the actions made before it
    // still run.
    for (int n = 1;; n++) {
        CharacterAction *action = CreateAction(field, n);
        if (!action)
            break;
        mActions.push_back(action);
    }
    // Whatever an action needs from the field must have been taken by its LoadActionFile before
    // this point.
    zo_field_free(field);
    if (!mActions.empty()) {
        mElapsed = 0.0f;
        mRunning = true;
    }
}

CharacterAction *SceneController::CreateAction(zo_tfield *field, int n)
{
    char key[64];
    CharacterAction::MakeKey(key, sizeof key, "Name", n);
    const char *name = WGUtils::GetStringFromField(field, key);
    if (!name || !name[0])
        return nullptr;
    for (const auto &entry : k_actionnames)
        if (std::strcmp(name, entry.name) == 0)
            return CreateActionType(entry.type, field, n);
    zo_driver::messagebox("SceneController::CreateAction : Action Name not recognized!");
    return nullptr;
}

CharacterAction *SceneController::CreateActionType(CharacterAction::ActionType type,
                                                   zo_tfield *field, int n)
{
    CharacterAction *action = nullptr;
    switch (type) {
    case CharacterAction::eActionMove:
        action = new ActionMove;
        break;
    case CharacterAction::eActionFade:
        action = new ActionFade;
        break;
    case CharacterAction::eActionInitTuto:
        action = new ActionInitTuto;
        break;
    case CharacterAction::eActionTeleport:
        action = new ActionTeleport;
        break;
    case CharacterAction::eActionEndOfGame:
        action = new ActionEndOfGame;
        break;
    }
    if (action)
        action->LoadActionFile(field, n);
    return action;
}

void SceneController::Update()
{
    if (!mRunning)
        return;
    // Milliseconds to seconds. The clock also runs on while a blocking action holds others back,
    // so those already due start as soon as the block ends.
    mElapsed = mElapsed + (float)zo_driver::gettimer() / 1000.0f;
    for (size_t i = 0; i < mActions.size();) {
        CharacterAction *action = mActions[i];
        // The count is checked for each action, so a blocking one started here holds back the
        // later ones in the same pass. A started action gets its first UpdateAction on the next
        // update.
        if (mElapsed >= action->mStartTime && !action->mStarted && mBlockingCount == 0) {
            action->StartAction();
            if (action->mBlocking)
                mBlockingCount++;
        } else if (action->mStarted) {
            if (action->mFinished) {
                // the next action takes its place and is visited next
                delete action;
                mActions.erase(mActions.begin() + (std::ptrdiff_t)i);
                continue;
            }
            action->UpdateAction();
            // The block ends at once: a later action that is due can start in this same pass, an
            // earlier one on the next. The object itself is deleted one update later.
            if (action->mFinished) {
                if (action->mBlocking)
                    mBlockingCount--;
                action->StopAction();
            }
        }
        i++;
    }
    if (mActions.empty()) {
        mElapsed = 0.0f;
        mBlockingCount = 0;
        mRunning = false;
    }
}

void SceneController::Render()
{
    if (!mRunning)
        return;
    for (CharacterAction *action : mActions)
        if (action->mStarted && !action->mFinished)
            action->Render();
}
