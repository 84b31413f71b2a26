// The empty mode and the test launcher.
#include "game/core/testmodes.h"

#include <typeinfo>

#include "engine/kernel/zo_driver.h"
#include "framework/we_input.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"

// At 0 the update counter below does not even advance.
int32_t MiniGameEmpty::mEndAfterUpdates = 0;

void MiniGameEmpty::Init()
{
    MiniGame::Init();
    WGCursor::getinstance()->SetNbrCursors(0);
}

void MiniGameEmpty::Update()
{
    MiniGame::Update();
    // The test for equality sends the end event once: with 3 set, the third update sends it and
    // the fourth, counting 4, does not. Init leaves mUpdates alone, so a reloaded mode goes on
    // counting.
    if (mEndAfterUpdates > 0 && ++mUpdates == mEndAfterUpdates)
        SendEventMiniGameEnd(0, 0);
}

void MiniGameEmpty::Clear()
{
    MiniGame::Clear();
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
}

// Also runs when the loader hands over to its child, since CreateChild clears the parent before it
// loads the new mode.
void MiniGameLoader::Clear()
{
    MiniGame::Clear();
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
}

void MiniGameLoader::Update()
{
    // The press only changes the state; the child is made at the next update. Nothing here returns
    // to eWaiting, so one press is enough for all later runs.
    if (mState == eWaiting) {
        if (DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustPressed))
            mState = eRunningChild;
    } else if (!mChild) {
        MiniGame *child = CoreGame::CreateMiniGame(ChildId, 0);
        if (child && CreateChild(child)) {
            // The child's dispatcher takes over both listeners and deletes them with itself.
            child->AddListener(new MiniGameEventListener(*this));
            child->AddListener(new MiniGameLoaderEventListener(*this));
        } else {
            delete child; // refused: tried again at the next update
        }
    }
    MiniGame::Update();
}

// The child is still inside its own dispatch here, so its removal is only requested and carried
// out later. Answering 1 keeps the event from listeners added after this one.
int MiniGameLoader::MiniGameLoaderEventListener::OnEventMiniGameEnd(const Event &event)
{
    EventDispatcher::EventListener::OnEventMiniGameEnd(event);
    if (dynamic_cast<EventArgsMiniGameEnd *>(&event.Args()))
        mLoader.RequestRemoveChild();
    else
        zo_driver_messagebox("MiniGameLoader::MiniGameLoaderEventListener::OnEventMiniGameEnd : "
                             "Received Invalid EventArgs Type");
    return 1;
}
