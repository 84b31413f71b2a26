// The garden's markers placed from the events file, and its menus before their set-up
// joins the game: no menu is made, so no marker or dog menu opens.
#include "game/menu/dizoze/minigamedizoze.h"

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/menu/dizoze/dayevents.h"

// Turns the events file into the garden's markers: an entry becomes a DayEvent when its season is
// the current one and the profile's achievement counts meet its requirement. Without a profile the
// counts stay at zero, the level is 0 and nothing is announced. The menu methods below are empty,
// so the markers made here open nothing.
void MiniGameDizoze::InitializeDayEvents()
{
    Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
    zo_tfield *field = WGUtils::CreateFieldFromFile(DayEvents::kEventsFile);
    mNbEvents = uint32_t(DayEvents::ReadEventCount(field));
    int32_t counts[4] = {0, 0, 0, 0};
    if (p)
        p->GetAchievementCount(counts[0], counts[1], counts[2], counts[3]);
    const int32_t season = GameGlobals::getinstance()->mDizozeWorldFlag;
    for (const DayEventEntry &e : DayEvents::ReadEntries(field)) {
        if (e.season != season || !DayEvents::MeetsRequirements(e.requirement, counts))
            continue;
        DayEvent *event = new DayEvent(p ? p->GetLevel(e.miniGameId) : 0);
        event->Init(e.position, 0, 0, 0);
        event->mMiniGameId = e.miniGameId;
        mDayEvents.push_back(event);
        // One bit per mini-game records that it was announced: id 3 tests and sets 8. Saving at
        // once keeps the next visit from announcing it again.
        if (p && DayEvents::IsAnnounced(e.requirement) && !(p->mDayEvents & (1u << e.miniGameId))) {
            p->mDayEvents |= 1u << e.miniGameId;
            ProfileManager::getinstance()->Save();
            mAnnouncedEvent = event;
            mState = eStateNewMiniGame;
        }
    }
    if (field)
        zo_field_free(field);
}

void MiniGameDizoze::CreateContextMenu() {}
void MiniGameDizoze::UpdateContextualMenu() {}
void MiniGameDizoze::ManageDayEventWidgets() {}
