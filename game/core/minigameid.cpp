// The identity table of the game modes.
#include "game/core/minigameid.h"

namespace
{

// clang-format off
const MiniGameIdentity kIdentities[] = {
    {eGameNone, "", "", "", "", "", false, false},
    {eGameMainMenu, "", "", "", "", "", true, true},
    {eGameGarden, "", "", "", "", "", true, false},
    {eGameButterfly, "W_MG_BUTTERFLY", "BC_OBJECTIVE", "BC_OBJECTIVE_MP",
     "config/Interface/Instructions/ButterflyCatching.cfg", "MUS_MG_1", true, true},
    {eGameWhackAMole, "W_MG_MOLE", "WM_OBJECTIVE", "WM_OBJECTIVE_MP",
     "config/Interface/Instructions/WhackAMole.cfg", "MUS_MG_2", true, true},
    {eGameFruitHarvesting, "W_MG_HARVEST", "FH_OBJECTIVE", "FH_OBJECTIVE_MP",
     "config/Interface/Instructions/FruitHarvesting.cfg", "MUS_MG_2", true, true},
    {eGameGardeningHose, "W_MG_HOSE", "GH_OBJECTIVE", "GH_OBJECTIVE_MP",
     "config/Interface/Instructions/DizozeingHose.cfg", "MUS_MG_1", true, true},
    {eGameSnowman, "W_MG_SNOWMAN", "IC_OBJECTIVE", "IC_OBJECTIVE_MP",
     "config/Interface/Instructions/SnowmanMaking.cfg", "MUS_MG_1", true, true},
    {eGameWaterBombFight, "W_MG_WATERBOMB", "PT_OBJECTIVE", "PT_OBJECTIVE_MP",
     "config/Interface/Instructions/WaterBombFight.cfg", "MUS_MG_2", true, true},
    {eGameSnowBallFight, "W_MG_SNOWBALL", "PT_OBJECTIVE", "PT_OBJECTIVE_MP",
     "config/Interface/Instructions/SnowballFight.cfg", "MUS_MG_2", true, true},
    {eGameDowsingStick, "W_MG_DOWSER", "WS_OBJECTIVE", "WS_OBJECTIVE_MP",
     "config/Interface/Instructions/DowsingStick.cfg", "MUS_MG_1", true, true},
    {eGameKitchenGarden, "W_MG_KITCHEN_G", "KG_OBJECTIVE", "KG_OBJECTIVE_MP",
     "config/Interface/Instructions/KitchenDizoze.cfg", "MUS_MG_2", true, true},
    {eGameScarecrow, "W_MG_SCARECROW", "IC_OBJECTIVE", "IC_OBJECTIVE_MP",
     "config/Interface/Instructions/ScarecrowCrafting.cfg", "MUS_MG_1", true, true},
    {eGameEmpty, "", "", "", "", "", true, true},
    {eGameAvatarChooser, "", "", "", "", "", true, false},
    {eGameTestLauncher, "", "", "", "", "", true, true},
};
// clang-format on

} // namespace

// The answer refers to a row of a constant table that lasts as long as the program, which is what
// lets MiniGame keep it by reference in mIdentity. A copy would not need that, but a temporary row
// returned here would leave the modes with a dangling reference.
const MiniGameIdentity &MiniGameIdentityOf(MiniGameId id)
{
    // Rows are found by id and not by position, because the ids start at -3: eGameButterfly is 0
    // but stands at index 3. Rows after the first can change places freely.
    for (const MiniGameIdentity &row : kIdentities)
        if (row.id == id)
            return row;
    // The eGameNone row must stay first for this fallback. An id such as 13 matches nothing and
    // gets its empty texts, which are never null, and both player flags false.
    return kIdentities[0];
}
