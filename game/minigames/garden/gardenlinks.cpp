// The garden's decorative butterflies of summer: six of the four colours, flying from
// station to station of their zone.
#include "game/minigames/garden/minigamedizoze.h"

#include "engine/classes/zo_actor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/minigames/butterfly/butterfly.h"

namespace
{

const char *const kButterflyModels[4] = {
    "config/Characters/Butterfly_yellow.cfg", "config/Characters/Butterfly_blue.cfg",
    "config/Characters/Butterfly_brown.cfg", "config/Characters/Butterfly_tiger.cfg"};

} // namespace

void MiniGameDizoze::CreateButterflies()
{
    for (int i = 0; i < NbButterfly; i++) {
        // Scales the draw to four models and truncates: 0.6 gives 2.4 and so model 2. A draw of
        // exactly 1 would give 4, which the next line holds at 3.
        int k = int(4.0f * WGUtils::rand());
        k = k < 0 ? 0 : (k > 3 ? 3 : k);
        if (Butterfly *b = Butterfly::Create(kButterflyModels[k], nullptr, -1))
            mButterflies.push_back(b);
    }
}

void MiniGameDizoze::InitButterflyStations()
{
    for (Butterfly *b : mButterflies) {
        const zo_vector3d station = GetRandomButterflyStation();
        b->Init(station, 0, 0, 0);
        // The destination is the station the butterfly already stands on, so it has no stale
        // target from an earlier visit.
        b->mDestination = station;
        b->mState = Butterfly::eFlying;
        if (zo_tactor *actor = b->GetActor())
            zo_actor_setdisplayon(actor);
        b->mConfined = false;
    }
}

void MiniGameDizoze::UpdateButterflies()
{
    for (Butterfly *b : mButterflies) {
        // Only a butterfly whose rest has run out gets a new station; one in flight keeps its
        // destination. The state changes before Update, so the flight starts in the same frame.
        if (b->mRestTime <= 0.0f && b->mState == Butterfly::eResting) {
            b->mDestination = GetRandomButterflyStation();
            b->mState = Butterfly::eFlying;
        }
        b->Update();
    }
}

// The entities are deleted through the running game. The list is emptied in either case, so a
// second call finds nothing left to delete.
void MiniGameDizoze::DeleteButterflies()
{
    for (Butterfly *b : mButterflies)
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(b);
    mButterflies.clear();
}
