// The garden's links to the pieces it hosts: the contextual menus, the day-event
// markers and the decorative butterflies. Until those pieces are part of the game the
// garden runs without them: no menu opens, no marker is placed (Start then finds no
// day event) and no butterfly flies.
#include "game/menu/dizoze/minigamedizoze.h"

void MiniGameDizoze::InitializeDayEvents() {}
void MiniGameDizoze::CreateContextMenu() {}
void MiniGameDizoze::UpdateContextualMenu() {}
void MiniGameDizoze::ManageDayEventWidgets() {}
void MiniGameDizoze::ResetMenus() {}
void MiniGameDizoze::DeleteMenus() {}
bool MiniGameDizoze::IsDogMenuClosed() const
{
    return true;
}
void MiniGameDizoze::OpenDogMenu() {}
void MiniGameDizoze::DeleteDayEvents()
{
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
    return zo_vector3d(0.0f, 0.0f, 0.0f);
}
int MiniGameDizoze::GetAnnouncedEventId() const
{
    return -1;
}
int MiniGameDizoze::GetSelectedEventId() const
{
    return -1;
}
int MiniGameDizoze::GetSelectedEventLevel() const
{
    return 0;
}

void MiniGameDizoze::CreateButterflies() {}
void MiniGameDizoze::InitButterflyStations() {}
void MiniGameDizoze::UpdateButterflies() {}
void MiniGameDizoze::DeleteButterflies()
{
    mButterflies.clear();
}
