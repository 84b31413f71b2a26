// Catching with the net: the players' A releases, the nearest butterflies in the catch
// box, the sharing out between two players and the catch itself.
#include <cmath>

#include "engine/classes/zo_screen.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/uimanager.h"
#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"

namespace
{

// Turns a release of the A button into a caught butterfly. For a player who released it and whose
// net is idle, the butterflies whose catch box holds the cursor are gathered, and the nearest two
// are kept, the special one included. Once both players' picks are known, they are shared out so
// that no butterfly goes to both. The catch then scores the butterfly, hides it and starts the
// net. Distances use the screen positions stored by the butterflies' last update.
bool releasedA(int remote)
{
    return DizozeGame::GetControllerInput(remote, WGInput::A,
                                          WEInputDevice::ButtonState::JustReleased);
}

} // namespace

// Screen units run to 256 both across and down, so on a wide screen a unit is wider than it is
// high. Scaling by width over height makes the box about square in pixels: a size of 10 on 640 x
// 480 gives 13. Without a valid height the size is used as it is.
int MiniGameButterfly::CatchBoxHalfHeight() const
{
    const int height = zo_screen::getsizey();
    return height > 0 ? mPickingZoneSize * zo_screen::getsizex() / height : mPickingZoneSize;
}

float MiniGameButterfly::CursorDistance(const Butterfly &butterfly, int player) const
{
    const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(player);
    const float dx = butterfly.mScreenPosition.x - c.x;
    const float dy = butterfly.mScreenPosition.y - c.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool MiniGameButterfly::CanBeCaught(const Butterfly &butterfly, int player) const
{
    // A butterfly that is leaving can still be caught; one that is flying in cannot.
    if (!butterfly.mOnScreen || butterfly.mState == Butterfly::eFlyingIn ||
        butterfly.mState == Butterfly::eCaught)
        return false;
    const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(player);
    const zo_vector2d &b = butterfly.mScreenPosition;
    const float p = float(mPickingZoneSize);
    const float h = float(CatchBoxHalfHeight());
    // The box is centred on the butterfly and its edges do not count: at x 100 with a size of 10,
    // a cursor at 90 misses and one at 91 is inside.
    return b.x - p < c.x && c.x < b.x + p && b.y - h < c.y && c.y < b.y + h;
}

void MiniGameButterfly::UpdatePlayerInput()
{
    Butterfly *nearest1 = nullptr, *second1 = nullptr, *nearest2 = nullptr, *second2 = nullptr;
    Butterfly *catch1 = nullptr, *catch2 = nullptr;
    const bool released1 = releasedA(DizozeGame::eWiimote1);
    const bool released2 = PlayerCount() == 2 && releasedA(DizozeGame::eWiimote2);
    if (!released1 && !released2)
        return;
    for (int player = 0; player < PlayerCount(); player++) {
        const bool released = player == 0 ? released1 : released2;
        // A release while the net is still swinging or returning is dropped, not kept for later.
        if (!released || !mNets[player] || mNets[player]->mBusy)
            continue;
        std::vector<int> candidates;
        for (int index : mActive)
            if (mPool[index] && CanBeCaught(*mPool[index], player))
                candidates.push_back(index);
        const bool special = mSpecialButterfly && CanBeCaught(*mSpecialButterfly, player);
        // The picks of a player who is skipped stay null, which the sharing out below reads as no
        // wish.
        GetNearestButterflies(DizozeGame::eWiimoteIndex(player), special, candidates,
                              player == 0 ? nearest1 : nearest2, player == 0 ? second1 : second2);
    }
    ManageMultiplayerCatching(nearest1, second1, nearest2, second2, catch1, catch2);
    if (catch1)
        CatchButterfly(*catch1, DizozeGame::eWiimote1);
    if (catch2)
        CatchButterfly(*catch2, DizozeGame::eWiimote2);
}

void MiniGameButterfly::GetNearestButterflies(DizozeGame::eWiimoteIndex player, bool specialInBox,
                                              const std::vector<int> &candidates,
                                              Butterfly *&nearest, Butterfly *&second)
{
    // Both distances start at 1000, so a butterfly that far away or further is not picked. The
    // outputs are written only when something is found, so the caller has to pass them in as null.
    float best = 1000.0f, next = 1000.0f;
    int bestIndex = -1, nextIndex = -1;
    for (int index : candidates) {
        if (index < 0 || index >= kPoolSize || !mPool[index])
            continue;
        const float d = CursorDistance(*mPool[index], player);
        // The old best moves down to second place: distances 9, 4, 6 leave 4 as the nearest and 6
        // as the second. On a tie the earlier candidate stays nearest.
        if (d < best) {
            nextIndex = bestIndex;
            next = best;
            bestIndex = index;
            best = d;
        } else if (d < next) {
            nextIndex = index;
            next = d;
        }
    }
    if (bestIndex >= 0)
        nearest = mPool[bestIndex];
    if (nextIndex >= 0)
        second = mPool[nextIndex];
    if (specialInBox && mSpecialButterfly) {
        const float ds = CursorDistance(*mSpecialButterfly, player);
        if (ds < best) {
            // The order matters: the former nearest has to be saved as second before it is
            // replaced.
            second = nearest;
            nearest = mSpecialButterfly;
        } else if (ds < next) {
            second = mSpecialButterfly;
        }
    }
}

void MiniGameButterfly::ManageMultiplayerCatching(Butterfly *nearest1, Butterfly *second1,
                                                  Butterfly *nearest2, Butterfly *second2,
                                                  Butterfly *&catch1, Butterfly *&catch2)
{
    if (!nearest1) {
        catch2 = nearest2;
        return;
    }
    // This also covers a second player with no pick, whose catch then stays null.
    if (nearest1 != nearest2) {
        catch1 = nearest1;
        catch2 = nearest2;
        return;
    }
    const float d1 = CursorDistance(*nearest1, 0);
    const float d2 = CursorDistance(*nearest1, 1);
    bool toTwo = d2 < d1;
    if (d1 == d2)
        toTwo = WGUtils::rand() > 0.5f;
    // The closer player gets the shared butterfly and the other falls back on their own second,
    // which may be null. With distances 8 and 5, player two takes it and player one gets second1.
    if (toTwo) {
        catch1 = second1;
        catch2 = nearest2;
    } else {
        catch1 = nearest1;
        catch2 = second2;
    }
}

void MiniGameButterfly::CatchButterfly(Butterfly &butterfly, DizozeGame::eWiimoteIndex player)
{
    const int p = player == DizozeGame::eWiimote2 ? 1 : 0;
    if (mNets[p])
        mNets[p]->CatchButterfly(butterfly.mPosition);
    mScore[p] += butterfly.mPoints;
    // Points may be negative: a score of 5 with -10 points ends at 0, while the label below still
    // shows -10.
    if (mScore[p] < 0)
        mScore[p] = 0;
    butterfly.mState = Butterfly::eCaught;
    // Clearing the flag takes the butterfly out of the next scan of active ones, which makes room
    // for a refill.
    butterfly.IsOnScreen(false);
    butterfly.SetVisible(false);
    const bool special = &butterfly == mSpecialButterfly;
    WGSoundManager::getinstance()->PlaySound(special ? "S_MG_BU_SPCATCH" : "S_MG_BU_CATCH", 0, 0,
                                             1.0f, 0, nullptr, 0.0f);
    UIManager::getinstance()->AddActionScoreLabel(butterfly.mScreenPosition, butterfly.mPoints);
    // The flag tells whether the emitter is inserted, so it is not removed a second time.
    if (special && mEmitterInserted)
        RemoveStarEmitter();
}
