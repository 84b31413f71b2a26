// The garden's day events: the marker entity and record, the events file's reader and
// the rules on requirements, marker looks and the game menu's levels.
#include "game/minigames/garden/dayevents.h"

#include <cmath>
#include <string>

#include "engine/classes/zo_driver.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"

namespace
{

const char *const k_markerModels[4] = {
    "config/Interface/exclamation_bronze.cfg",
    "config/Interface/exclamation_silver.cfg",
    "config/Interface/exclamation_gold.cfg",
    "config/Interface/exclamation_blue.cfg",
};

const char k_markerAnim[] = "exclamation_anim";

// A requirement read as a float and truncated; values beyond an int's range are held
// at its ends (no marker needs more than ten mini-games anyway).
int32_t truncated(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)v;
}

std::string key(const char *name, int32_t i)
{
    return std::string(name) + std::to_string(i);
}

} // namespace

DayEventIcon *DayEventIcon::Create(const char *model, const char *name, int index)
{
    return CreateGameEntity<DayEventIcon>("DayEventIcon", model, name, index);
}

void DayEventIcon::Update()
{
    WGEntity::Update();
    PlayAnim(k_markerAnim, true, true);
}

void DayEventIcon::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
}

const char *DayEvent::ModelFileForLevel(int bestLevel)
{
    // a save may hold any number: below none reads as none, above gold as gold
    const int l = bestLevel < 0 ? 0 : bestLevel > 3 ? 3 : bestLevel;
    return k_markerModels[l];
}

DayEvent::DayEvent(int bestLevel)
{
    mIcon = DayEventIcon::Create(ModelFileForLevel(bestLevel), nullptr, -1);
}

void DayEvent::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    if (mIcon)
        mIcon->Init(position, angleX, angleY, angleZ);
}

void DayEvent::DeleteEntity()
{
    if (mIcon && g_pMiniGame)
        g_pMiniGame->DeleteEntity(mIcon);
    mIcon = nullptr;
}

zo_vector3d DayEvent::GetPosition() const
{
    return mIcon ? mIcon->mPosition : zo_vector3d();
}

int32_t DayEvents::ReadEventCount(zo_tfield *field)
{
    const int32_t n = WGUtils::GetIntFromField(field, "NB_EVENTS", -1);
    return n < 0 ? 0 : n > kMaxEvents ? kMaxEvents : n;
}

bool DayEvents::ReadEntry(zo_tfield *field, int32_t i, DayEventEntry &entry)
{
    entry.index = i;
    entry.season = WGUtils::GetIntFromField(field, key("SEASON_", i).c_str(), 0);
    const std::string req = key("REQUIREMENT_", i);
    for (int k = 0; k < 4; k++)
        entry.requirement[k] = truncated(WGUtils::GetFloatFromField(field, req.c_str(), k));
    const std::string zone = key("EVENT_ZONE_", i);
    entry.position = zo_vector3d(WGUtils::GetFloatFromField(field, zone.c_str(), 0),
                                 WGUtils::GetFloatFromField(field, zone.c_str(), 1),
                                 WGUtils::GetFloatFromField(field, zone.c_str(), 2));
    entry.miniGameId = WGUtils::GetIntFromField(field, key("MINIGAME_ID_", i).c_str(), 0);
    if (entry.miniGameId < 0 || entry.miniGameId >= kMiniGameCount) {
        const std::string line = "MiniGameDizoze::InitializeDayEvents : event " +
                                 std::to_string(i) + " names mini-game " +
                                 std::to_string(entry.miniGameId) + ", outside 0..9; skipped";
        zo_driver::printconsol((char *)line.c_str());
        return false;
    }
    return true;
}

std::vector<DayEventEntry> DayEvents::ReadEntries(zo_tfield *field)
{
    std::vector<DayEventEntry> out;
    const int32_t n = ReadEventCount(field);
    for (int32_t i = 0; i < n; i++) {
        DayEventEntry e;
        if (ReadEntry(field, i, e))
            out.push_back(e);
    }
    return out;
}

bool DayEvents::MeetsRequirements(const int32_t requirement[4], const int32_t counts[4])
{
    // at least k: the mini-games at level k or above; sums of four counts of ten
    int64_t atLeast = 0;
    for (int k = 3; k >= 0; k--) {
        atLeast += counts[k];
        if (atLeast < requirement[k])
            return false;
    }
    return true;
}

bool DayEvents::IsAnnounced(const int32_t requirement[4])
{
    // the sum, as the rule reads; computed wide so that no count overflows it
    int64_t sum = 0;
    for (int k = 0; k < 4; k++)
        sum += requirement[k];
    return sum != 0;
}

DayEvents::LevelItemSetup DayEvents::GameMenuSetup(int bestLevel)
{
    LevelItemSetup s;
    // medals of the levels won: bronze from 1, silver from 2, gold at 3
    for (int l = 0; l < 3; l++)
        s.medal[l] = bestLevel >= l + 1;
    s.disabled[0] = false;
    s.disabled[1] = bestLevel < 1;
    s.disabled[2] = bestLevel < 2;
    return s;
}
