// The scene actions: their settings, timers, the walk and teleport of characters and
// the fade quad.
#include "game/core/characteraction.h"

#include <cstdio>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_screen.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/minigame.h"
#include "game/minigames/garden/minigamedizoze.h"

namespace
{

const int k_keysize = 64;
// The vertical segment searched for the ground under a point; y points down.
const float k_groundtop = -1000.0f;
const float k_groundbottom = 1000.0f;
// Render mode "flattrans" and the immediate renderer's quad.
const int32_t k_renderflattrans = 3;
const int32_t k_quad = 2;
// Players count from 0, so this is the second one.
const int32_t k_maxplayer = 1;

float floatsetting(zo_tfield *field, const char *word, int n, int element)
{
    char key[k_keysize];
    CharacterAction::MakeKey(key, sizeof key, word, n);
    return WGUtils::GetFloatFromField(field, key, element);
}

int intsetting(zo_tfield *field, const char *word, int n)
{
    char key[k_keysize];
    CharacterAction::MakeKey(key, sizeof key, word, n);
    return WGUtils::GetIntFromField(field, key, -1);
}

// The character of the player in the running game mode, or null.
Character *character(int player)
{
    CoreGame *core = CoreGame::Get();
    MiniGame *mode = core ? core->GetUltimateChild() : nullptr;
    return mode ? mode->GetCharacter((PlayerIds::ePlayerId)player) : nullptr;
}

bool findground(float x, float z, zo_vector3d &out)
{
    return WGUtils::FindGround(zo_vector3d(x, k_groundtop, z), zo_vector3d(x, k_groundbottom, z),
                               out);
}

} // namespace

// Being noexcept, a null result makes the new expression yield null and skips the constructor.
void *CharacterAction::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void CharacterAction::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

CharacterAction::CharacterAction(ActionType type)
    : mStarted(false), mBlocking(false), mStartTime(-1.0f), mDuration(-1.0f), mType(type),
      mFinished(false)
{
}

// The word "Time" and n 3 give "ActionTime3". A longer result is cut to size and still terminated.
void CharacterAction::MakeKey(char *out, int size, const char *word, int n)
{
    std::snprintf(out, (size_t)size, "Action%s%d", word, n);
}

bool CharacterAction::LoadActionFile(zo_tfield *field, int n)
{
    if (!field)
        return false;
    mBlocking = intsetting(field, "IsBlocking", n) != 0;
    mStartTime = floatsetting(field, "Time", n, -1);
    mDuration = floatsetting(field, "Duration", n, -1);
    // A start time or duration of exactly 0 refuses the action, though the fields are already
    // stored. Negative values pass, and a negative duration means that no timer runs.
    return mStartTime != 0.0f && mDuration != 0.0f;
}

void CharacterAction::StartAction()
{
    // Without a positive duration the timer is never set up, and the action has to be finished by
    // something other than time.
    if (mDuration > 0.0f) {
        mTimer.Init(mDuration, 0, 1, "ActionTimer", 0, nullptr, nullptr, nullptr, nullptr);
        mTimer.Start();
    }
    mStarted = true;
}

void CharacterAction::StepTimer()
{
    mTimer.Update();
    // The duration is tested first because the time left says nothing when StartAction did not set
    // up the timer.
    if (mDuration > 0.0f && mTimer.GetTimeLeft() <= 0.0f)
        mFinished = true;
}

void CharacterAction::UpdateAction()
{
    StepTimer();
}

void CharacterAction::StopAction()
{
    mTimer.Stop();
}

// The two Target elements are ground coordinates x and z. The height stays open until StartAction
// finds the ground there.
bool ActionMove::LoadActionFile(zo_tfield *field, int n)
{
    if (!CharacterAction::LoadActionFile(field, n))
        return false;
    mPlayer = intsetting(field, "Player", n);
    mTarget.x = floatsetting(field, "Target", n, 0);
    mTarget.z = floatsetting(field, "Target", n, 1);
    mSpeedScale = floatsetting(field, "Speed", n, -1);
    if (mPlayer > k_maxplayer) {
        zo_driver::messagebox("ActionMove::LoadActionFile : Only player one or two supported!");
        return false;
    }
    return true;
}

// The walker is handed its target only after the ground is found. From then on Move ignores calls
// that come from the player, until StopAction.
void ActionMove::StartAction()
{
    CharacterAction::StartAction();
    Character *walker = character(mPlayer);
    if (!walker)
        return;
    zo_vector3d ground;
    if (!findground(mTarget.x, mTarget.z, ground)) {
        zo_driver::messagebox("ActionMove::StartAction : Unable to find ground!");
        return;
    }
    mTarget = ground;
    walker->mMovingToTarget = true;
    walker->mTarget = ground;
    walker->mSpeedScale = mSpeedScale;
}

void ActionMove::UpdateAction()
{
    CharacterAction::UpdateAction();
    if (Character *walker = character(mPlayer)) {
        // MoveToTarget has to run before mWalking is read, since a character that was standing
        // still has it false. Arrival is not the one way to end: a wall or bound that cancels the
        // step clears mWalking too, and so finishes the action. The timer may also finish it
        // earlier.
        walker->MoveToTarget();
        if (!walker->mWalking)
            mFinished = true;
    }
}

// Finishing does not release the character; this call does, and it has to follow for the player to
// regain control.
void ActionMove::StopAction()
{
    CharacterAction::StopAction();
    if (Character *walker = character(mPlayer))
        walker->mMovingToTarget = false;
}

bool ActionTeleport::LoadActionFile(zo_tfield *field, int n)
{
    if (!CharacterAction::LoadActionFile(field, n))
        return false;
    mPlayer = intsetting(field, "Player", n);
    mX = floatsetting(field, "TeleportPosition", n, 0);
    mZ = floatsetting(field, "TeleportPosition", n, 1);
    if (mPlayer > k_maxplayer) {
        zo_driver::messagebox("ActionTeleport::LoadActionFile : Only player one or two supported!");
        return false;
    }
    return true;
}

void ActionTeleport::StartAction()
{
    CharacterAction::StartAction();
    zo_vector3d ground;
    // Without ground under the point the character stays where it is, and the first UpdateAction
    // still finishes the action.
    if (!findground(mX, mZ, ground))
        return;
    StepTimer();
    if (Character *walker = character(mPlayer)) {
        walker->mPosition = ground;
        // Updates the entity at once, so it does not wait for its next regular update to take in
        // the new position.
        walker->Update();
    }
}

// Finishes on the first update, whatever the duration, as the move was done in StartAction.
void ActionTeleport::UpdateAction()
{
    CharacterAction::UpdateAction();
    mFinished = true;
}

bool ActionFade::LoadActionFile(zo_tfield *field, int n)
{
    if (!CharacterAction::LoadActionFile(field, n))
        return false;
    mFadeIn = intsetting(field, "FadeIn", n) != 0;
    mRed = zo_sys_ftoi(floatsetting(field, "FadeColor", n, 0));
    mGreen = zo_sys_ftoi(floatsetting(field, "FadeColor", n, 1));
    mBlue = zo_sys_ftoi(floatsetting(field, "FadeColor", n, 2));
    return true;
}

// The opacity follows the time left: it falls from 255 to 0, or rises from 0 to 255 with mFadeIn.
// With a duration of 2 and 0.5 left, f is 0.25 and alpha about 64; with mFadeIn, f is 0.75 and
// alpha about 191. Without a duration the result is constant, 0 or 255.
int ActionFade::GetAlpha() const
{
    float f = mDuration > 0.0f ? mTimer.GetTimeLeft() / mDuration : 0.0f;
    if (mFadeIn)
        f = 1.0f - f;
    return WGUtils::Round(255.0f * f);
}

// The quad is drawn in the world, not on the screen: the four screen corners are turned back into
// world points through the camera, so it needs both a camera and a base.
void ActionFade::Render()
{
    WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    if (!camera || !base)
        return;
    const float w = (float)zo_screen::getsizex(), h = (float)zo_screen::getsizey();
    // The corners go round the edge, from bottom left to top left. Another order would make the
    // quad cross itself.
    const float screen[4][2] = {{0.0f, h}, {w, h}, {w, 0.0f}, {0.0f, 0.0f}};
    float corner[4][3];
    for (int i = 0; i < 4; i++) {
        corner[i][0] = screen[i][0];
        corner[i][1] = screen[i][1];
        // The near limit is the depth given to each corner, which puts the quad in front of the
        // scene. The call below replaces all three values with world coordinates.
        corner[i][2] = zo_driver::getznearlimit();
        zo_eng3d_invertcamera2d(camera->mAngles[0], camera->mAngles[1], camera->mAngles[2],
                                &corner[i][0], &corner[i][1], &corner[i][2], camera->mPosition.x,
                                camera->mPosition.y, camera->mPosition.z);
    }
    float x, y, z;
    zo_base_getcamerapos(base, &x, &y, &z);
    zo_tworld3d *world = zo_base_getworld3d(base);
    zo_render_camera(x, y, z, world ? zo_world3d_getmatrix(world) : nullptr);
    zo_render_shader(0, 0, GetAlpha(), mRed, mGreen, mBlue, k_renderflattrans);
    zo_render_begin(k_quad);
    for (const auto &c : corner)
        zo_render_vertex(c[0], c[1], c[2], 255.0f, 255.0f, 255.0f);
    zo_render_end();
}

namespace
{

// Null when no game runs or when the running mode is of another type; dynamic_cast also takes a
// null child and returns null.
MiniGameDizoze *runninggarden()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<MiniGameDizoze *>(core->GetUltimateChild()) : nullptr;
}

} // namespace

// In any other mode than the garden the action starts its timer and does nothing else.
void ActionInitTuto::StartAction()
{
    CharacterAction::StartAction();
    if (MiniGameDizoze *garden = runninggarden())
        garden->InitTutorial();
}

void ActionEndOfGame::StartAction()
{
    CharacterAction::StartAction();
    if (MiniGameDizoze *garden = runninggarden())
        garden->StartEndOfGame();
}

// The end of the game was set off in StartAction, so the first update finishes the action without
// waiting for its duration.
void ActionEndOfGame::UpdateAction()
{
    CharacterAction::UpdateAction();
    mFinished = true;
}
