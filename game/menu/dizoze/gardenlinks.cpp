// The garden's use of the pieces it hosts: its two contextual menus, the day-event
// markers and the decorative butterflies of summer.
#include "game/menu/dizoze/minigamedizoze.h"

#include "engine/classes/zo_actor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/menu/dizoze/contextmenu.h"
#include "game/menu/dizoze/dayevents.h"
#include "game/minigames/butterfly/butterfly.h"

namespace
{

const char *const kButterflyModels[4] = {
    "config/Characters/Butterfly_yellow.cfg", "config/Characters/Butterfly_blue.cfg",
    "config/Characters/Butterfly_brown.cfg", "config/Characters/Butterfly_tiger.cfg"};

} // namespace

void MiniGameDizoze::ResetMenus()
{
    if (mGameMenu)
        mGameMenu->Reset();
    if (mDogMenu)
        mDogMenu->Reset();
}

void MiniGameDizoze::DeleteMenus()
{
    delete mGameMenu;
    mGameMenu = nullptr;
    delete mDogMenu;
    mDogMenu = nullptr;
    // the items belong to their menus
    mBronzeItem = nullptr;
    mSilverItem = nullptr;
    mGoldItem = nullptr;
}

bool MiniGameDizoze::IsDogMenuClosed() const
{
    return !mDogMenu || mDogMenu->GetState() == ContextualMenu::eClosed;
}

void MiniGameDizoze::OpenDogMenu()
{
    if (mDogMenu)
        mDogMenu->Open();
}

void MiniGameDizoze::DeleteDayEvents()
{
    for (DayEvent *event : mDayEvents) {
        event->DeleteEntity();
        delete event;
    }
    mDayEvents.clear();
    mAnnouncedEvent = nullptr;
    mSelectedEvent = nullptr;
}

bool MiniGameDizoze::HasDayEvents() const
{
    return !mDayEvents.empty();
}

zo_vector3d MiniGameDizoze::GetAnnouncedEventPosition() const
{
    return mAnnouncedEvent ? mAnnouncedEvent->GetPosition() : zo_vector3d(0.0f, 0.0f, 0.0f);
}

int MiniGameDizoze::GetAnnouncedEventId() const
{
    return mAnnouncedEvent ? mAnnouncedEvent->mMiniGameId : -1;
}

int MiniGameDizoze::GetSelectedEventId() const
{
    return mSelectedEvent ? mSelectedEvent->mMiniGameId : -1;
}

int MiniGameDizoze::GetSelectedEventLevel() const
{
    return mSelectedEvent ? mSelectedEvent->mChosenLevel : 0;
}

void MiniGameDizoze::CreateButterflies()
{
    for (int i = 0; i < NbButterfly; i++) {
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
        if (b->mRestTime <= 0.0f && b->mState == Butterfly::eResting) {
            b->mDestination = GetRandomButterflyStation();
            b->mState = Butterfly::eFlying;
        }
        b->Update();
    }
}

void MiniGameDizoze::DeleteButterflies()
{
    for (Butterfly *b : mButterflies)
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(b);
    mButterflies.clear();
}
