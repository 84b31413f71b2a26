// The garden's links to the decorative butterflies. Until they are part of the game the
// garden runs without them: no butterfly flies.
#include "game/menu/dizoze/minigamedizoze.h"

void MiniGameDizoze::CreateButterflies() {}
void MiniGameDizoze::InitButterflyStations() {}
void MiniGameDizoze::UpdateButterflies() {}
void MiniGameDizoze::DeleteButterflies()
{
    mButterflies.clear();
}
