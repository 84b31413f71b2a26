// The garden's day events: the markers of the mini-games (animated exclamation marks in
// the garden world), the events file that says in which season and from which progress
// each marker exists, and the rules that pick a marker's look and the game menu's
// levels from the profile's best level.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"

struct zo_tfield;

// The marker entity: plays its exclamation animation for good.
class DayEventIcon : public WGEntity
{
public:
    static DayEventIcon *Create(const char *model, const char *name, int index);
    DayEventIcon(const char *model, const char *name, int index) : WGEntity(model, name, index) {}
    ~DayEventIcon() override {}
    void Update() override;
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;
};

// One marker of the garden and the level its game menu chose.
class DayEvent
{
public:
    // The marker's model by the profile's best level of its mini-game: the medal to win
    // next (bronze, silver, gold), blue once gold is won.
    static const char *ModelFileForLevel(int bestLevel);

    // Makes the marker entity of that best level; mini-game id and chosen level 0.
    explicit DayEvent(int bestLevel);
    // The record only: the entity belongs to the running game's entity list.
    ~DayEvent() {}
    DayEvent(const DayEvent &) = delete;
    DayEvent &operator=(const DayEvent &) = delete;

    void Init(zo_vector3d position, int angleX, int angleY, int angleZ);
    // The marker deleted through the running game.
    void DeleteEntity();
    // The marker's position, (0, 0, 0) without a marker.
    zo_vector3d GetPosition() const;

    DayEventIcon *mIcon = nullptr;
    int32_t mMiniGameId = 0;
    int32_t mChosenLevel = 0; // 0 bronze, 1 silver, 2 gold
};

// One entry of the events file.
struct DayEventEntry {
    int32_t index = 0;           // i of the keys
    int32_t season = 0;          // 0 summer, 1 winter
    int32_t requirement[4] = {}; // R0..R3
    zo_vector3d position;
    int32_t miniGameId = 0;
};

namespace DayEvents
{

constexpr char kEventsFile[] = "config/Events/DayAlphaEvents.cfg";
// More events than any garden holds; a larger count is cut to it.
constexpr int32_t kMaxEvents = 256;
constexpr int32_t kMiniGameCount = 10;

// "NB_EVENTS" of the events field, within 0..kMaxEvents.
int32_t ReadEventCount(zo_tfield *field);
// Entry i of the events field; false (with a console line) when its mini-game id lies
// outside 0..9.
bool ReadEntry(zo_tfield *field, int32_t i, DayEventEntry &entry);
// Every usable entry of the field in file order, whatever its season.
std::vector<DayEventEntry> ReadEntries(zo_tfield *field);

// counts: mini-games at best level none, bronze, silver, gold. At least R0 of them at
// level 0 or above, R1 at bronze or above, R2 at silver or above and R3 at gold.
bool MeetsRequirements(const int32_t requirement[4], const int32_t counts[4]);
// Whether placing the marker announces a new mini-game: some requirement is not 0.
bool IsAnnounced(const int32_t requirement[4]);

// What the game menu offers for a best level: the medals shown on the three level items
// and whether silver and gold can be chosen.
struct LevelItemSetup {
    bool medal[3];
    bool disabled[3];
};
LevelItemSetup GameMenuSetup(int bestLevel);

} // namespace DayEvents
