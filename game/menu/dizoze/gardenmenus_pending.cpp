// The garden's markers and menus before their set-up joins the game: no marker is
// placed (Start then finds no day event) and no menu is made.
#include "game/menu/dizoze/minigamedizoze.h"

void MiniGameDizoze::InitializeDayEvents() {}
void MiniGameDizoze::CreateContextMenu() {}
void MiniGameDizoze::UpdateContextualMenu() {}
void MiniGameDizoze::ManageDayEventWidgets() {}
