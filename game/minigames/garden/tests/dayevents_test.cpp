// The garden's day events without a running garden: the events file's reader (counts,
// keys, the element rule, ids outside the table), the requirement rule, the marker's
// look and the game menu's levels by the best level.
#include "game/core/tests/game_fixture.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"
#include "game/minigames/garden/dayevents.h"

namespace
{

class DayEventsFile : public GameTest
{
protected:
    // Owned by the fixture: the next read() and TearDown() free it, so a test must neither free it
    // nor keep an older pointer across a second read().
    zo_tfield *field = nullptr;

    void TearDown() override
    {
        // The field was made after the base fixture's set-up, so it is released before the base is
        // taken down. A test that never called read() leaves it null.
        if (field)
            zo_field_free(field);
        GameTest::TearDown();
    }
    zo_tfield *read(const std::string &text)
    {
        // Some tests read several texts in turn; without this each earlier field would leak when
        // the pointer is replaced below.
        if (field)
            zo_field_free(field);
        // The path written here has to stay the one kEventsFile names, since the next line opens
        // the text through that constant.
        driver.platform().addDiscFile("config/Events/DayAlphaEvents.cfg", text);
        field = WGUtils::CreateFieldFromFile(DayEvents::kEventsFile);
        return field;
    }
};

} // namespace

TEST_F(DayEventsFile, EntriesKeepFileOrderWithTheirSeasonRequirementsPlaceAndId)
{
    ASSERT_NE(read("NB_EVENTS(\"3\")\n"
                   "SEASON_0(\"0\")\nREQUIREMENT_0(\"0,0,0,0\")\n"
                   "EVENT_ZONE_0(\"-24.5,-8,-641\")\nMINIGAME_ID_0(\"3\")\n"
                   "SEASON_1(\"1\")\nREQUIREMENT_1(\"10,4.9,2,1\")\n"
                   "EVENT_ZONE_1(\"100,0,200\")\nMINIGAME_ID_1(\"6\")\n"
                   // nothing but its id: summer, no requirement, at the origin
                   "MINIGAME_ID_2(\"9\")\n"),
              nullptr);
    std::vector<DayEventEntry> e = DayEvents::ReadEntries(field);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].miniGameId, 3);
    EXPECT_EQ(e[0].season, 0);
    EXPECT_FLOAT_EQ(e[0].position.x, -24.5f);
    EXPECT_FLOAT_EQ(e[0].position.z, -641.0f);
    EXPECT_EQ(e[1].season, 1);
    EXPECT_EQ(e[1].miniGameId, 6);
    const int32_t r1[4] = {10, 4, 2, 1}; // read as floats, truncated
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(e[1].requirement[k], r1[k]) << k;
    EXPECT_FLOAT_EQ(e[1].position.y, 0.0f);
    EXPECT_EQ(e[2].index, 2);
    EXPECT_EQ(e[2].season, 0);
    EXPECT_EQ(e[2].miniGameId, 9);
    EXPECT_FLOAT_EQ(e[2].position.x, 0.0f);
    EXPECT_FALSE(DayEvents::IsAnnounced(e[2].requirement));
}

// A short form therefore asks more than it seems to: "2" becomes 2,2,2,2, which two golds among
// ten games meet, because a gold also counts at every lower level. Two bronzes alone need 0,2,0,0.
TEST_F(DayEventsFile, ARequirementOfOneNumberCountsForAllFourLevels)
{
    // the element rule: an element past the last gives the whole value
    read("NB_EVENTS(\"1\")\nREQUIREMENT_0(\"2\")\nMINIGAME_ID_0(\"1\")\n");
    std::vector<DayEventEntry> e = DayEvents::ReadEntries(field);
    ASSERT_EQ(e.size(), 1u);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(e[0].requirement[k], 2) << k;
}

TEST_F(DayEventsFile, EventCountIsHeldWithin0To256)
{
    // The rows cover a negative count raised to 0, a plain count, the limit itself, which is still
    // allowed, and a count above it brought down to 256.
    struct Case {
        const char *text;
        int32_t count;
    } cases[] = {
        {"", 0},
        {"NB_EVENTS(\"-4\")\n", 0},
        {"NB_EVENTS(\"12\")\n", 12},
        {"NB_EVENTS(\"256\")\n", 256},
        {"NB_EVENTS(\"100000\")\n", 256},
    };
    for (const Case &c : cases) {
        // The X line follows the count in each case, so the file always holds at least one key.
        read(std::string(c.text) + "X(\"1\")\n");
        EXPECT_EQ(DayEvents::ReadEventCount(field), c.count) << c.text;
    }
    // Only the count is present, so entries 0 to 255 all get id 0. That id lies inside the table,
    // hence none is skipped and the size equals the held count.
    read("NB_EVENTS(\"999999\")\n");
    EXPECT_EQ(DayEvents::ReadEntries(field).size(), 256u)
        << "missing keys read 0: mini-game 0 at the origin";
}

TEST_F(DayEventsFile, IdsOutsideTheTableAreSkippedWithAConsoleLine)
{
    // 10 and -1 are the nearest ids outside 0..9 on either side, and 2147483647 is the largest
    // 32-bit one. Only event 2, with id 7, remains.
    read("NB_EVENTS(\"4\")\nMINIGAME_ID_0(\"10\")\nMINIGAME_ID_1(\"-1\")\n"
         "MINIGAME_ID_2(\"7\")\nMINIGAME_ID_3(\"2147483647\")\n");
    // Cleared after the file is read, so that the lines looked for below can only come from
    // ReadEntries.
    zotest::consoleLines().clear();
    std::vector<DayEventEntry> e = DayEvents::ReadEntries(field);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].miniGameId, 7);
    // The entry is first in the result but keeps its number from the file, so skipped events don't
    // renumber those behind them.
    EXPECT_EQ(e[0].index, 2);
    EXPECT_TRUE(zotest::consoleSaw("MiniGameDizoze::InitializeDayEvents : event 0 names "
                                   "mini-game 10, outside 0..9; skipped"))
        << zotest::consoleText();
    EXPECT_TRUE(zotest::consoleSaw("MiniGameDizoze::InitializeDayEvents : event 1 names "
                                   "mini-game -1, outside 0..9; skipped"));
}

TEST_F(DayEventsFile, HugeRequirementsAreHeldAtTheEndsOfAnInt)
{
    // Converting a float outside the int range is undefined in C++, so the reader has to hold the
    // value first. The nan in third place only has to get through the read; no result is expected
    // of it.
    read("NB_EVENTS(\"1\")\nREQUIREMENT_0(\"1e30,-1e30,nan,3\")\n");
    std::vector<DayEventEntry> e = DayEvents::ReadEntries(field);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].requirement[0], INT32_MAX);
    EXPECT_EQ(e[0].requirement[1], INT32_MIN);
    EXPECT_EQ(e[0].requirement[3], 3);
    const int32_t tenGolds[4] = {0, 0, 0, 10};
    // Ten golds give a count of 10 at every level, far below INT32_MAX, so a held requirement
    // stays out of reach.
    EXPECT_FALSE(DayEvents::MeetsRequirements(e[0].requirement, tenGolds));
}

TEST(DayEventsRules, AMarkerNeedsEnoughMiniGamesAtEachLevelOrAbove)
{
    // For each level the counts from that level up to gold are added and compared with the
    // requirement, and all four must hold. With 0,3,0,0 the counts 8,1,1,0 give 2 and fail, while
    // 7,1,1,1 give 3 and pass. Each row of counts adds up to the ten games, so a first number of
    // 11 can't be met and a negative one always is.
    struct Case {
        int32_t r[4];
        int32_t counts[4]; // none, bronze, silver, gold
        bool met;
    } cases[] = {
        {{0, 0, 0, 0}, {10, 0, 0, 0}, true},   {{0, 0, 0, 1}, {10, 0, 0, 0}, false},
        {{0, 0, 0, 1}, {9, 0, 0, 1}, true},    {{0, 3, 0, 0}, {8, 1, 1, 0}, false},
        {{0, 3, 0, 0}, {7, 1, 1, 1}, true}, // silver and gold count as bronze or above
        {{0, 0, 2, 0}, {7, 2, 1, 0}, false},   {{0, 0, 2, 0}, {8, 0, 0, 2}, true},
        {{11, 0, 0, 0}, {10, 0, 0, 0}, false}, {{10, 10, 10, 10}, {0, 0, 0, 10}, true},
        {{0, 0, 4, 4}, {2, 0, 4, 4}, true},    {{-5, -5, -5, -5}, {10, 0, 0, 0}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayEvents::MeetsRequirements(c.r, c.counts), c.met)
            << c.r[0] << "," << c.r[1] << "," << c.r[2] << "," << c.r[3] << " with " << c.counts[0]
            << "," << c.counts[1] << "," << c.counts[2] << "," << c.counts[3];
    const int32_t none[4] = {0, 0, 0, 0}, some[4] = {0, 0, 0, 1}, even[4] = {1, -1, 0, 0};
    EXPECT_FALSE(DayEvents::IsAnnounced(none));
    EXPECT_TRUE(DayEvents::IsAnnounced(some));
    EXPECT_FALSE(DayEvents::IsAnnounced(even)) << "the rule reads the sum";
}

TEST(DayEventsRules, TheMarkerShowsTheMedalToWinNext)
{
    // A best level of 0 means no medal and 3 means gold, after which no medal is left and the blue
    // model is used. Values outside that range act as the nearest end: -7 as 0 and 99 as 3.
    struct Case {
        int best;
        const char *model;
    } cases[] = {
        {0, "config/Interface/exclamation_bronze.cfg"},
        {1, "config/Interface/exclamation_silver.cfg"},
        {2, "config/Interface/exclamation_gold.cfg"},
        {3, "config/Interface/exclamation_blue.cfg"},
        {-7, "config/Interface/exclamation_bronze.cfg"},
        {99, "config/Interface/exclamation_blue.cfg"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(DayEvent::ModelFileForLevel(c.best), c.model) << c.best;
}

TEST(DayEventsRules, TheGameMenuShowsTheMedalsWonAndOffersOneLevelAboveTheBest)
{
    // The arrays start at bronze while best starts at "none", so medal l is shown when l < best
    // and level l is closed when l > best. For best 1, bronze shows its medal, silver is open and
    // gold is closed.
    struct Case {
        int best;
        bool medal[3];
        bool disabled[3];
    } cases[] = {
        {3, {true, true, true}, {false, false, false}},
        {2, {true, true, false}, {false, false, false}},
        {1, {true, false, false}, {false, false, true}},
        {0, {false, false, false}, {false, true, true}},
    };
    for (const Case &c : cases) {
        DayEvents::LevelItemSetup s = DayEvents::GameMenuSetup(c.best);
        for (int l = 0; l < 3; l++) {
            EXPECT_EQ(s.medal[l], c.medal[l]) << "best " << c.best << " level " << l;
            EXPECT_EQ(s.disabled[l], c.disabled[l]) << "best " << c.best << " level " << l;
        }
    }
}

TEST_F(DayEventsFile, TheGardensEventsOfferAllTenGamesInTwoSeasonsWithMarkersFarApart)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/config/Events/DayAlphaEvents.cfg");
    ASSERT_TRUE(in.good()) << "the built disc holds the events file";
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(read(text.str()), nullptr);
    zotest::consoleLines().clear();
    std::vector<DayEventEntry> e = DayEvents::ReadEntries(field);
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
    std::set<int32_t> ids, seasons;
    bool fromStart[2] = {false, false};
    for (const DayEventEntry &a : e) {
        ids.insert(a.miniGameId);
        seasons.insert(a.season);
        // The mask keeps the index within the two flags whatever season the file holds, because
        // the seasons are only checked after this loop.
        fromStart[a.season & 1] |= !DayEvents::IsAnnounced(a.requirement);
    }
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(seasons, (std::set<int32_t>{0, 1}));
    EXPECT_TRUE(fromStart[0] && fromStart[1]) << "each season has a marker from the start";
    // the avatar's start and the dog of each season
    const float start[2][2] = {{-24.59f, -641.04f}, {-934.02f, 879.76f}};
    const float dog[2][2] = {{-5.0f, -221.0f}, {-768.56f, 1102.41f}};
    // Distance on the ground: x and z only, height is left out. A summer marker at x 300, z
    // -641.04 is 324.59 from the start and would fail the limit of 360.
    auto apart = [](float ax, float az, float bx, float bz) {
        return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz));
    };
    int32_t announced = 0;
    for (const DayEventEntry &a : e) {
        const int s = a.season;
        EXPECT_GT(apart(a.position.x, a.position.z, start[s][0], start[s][1]), 360.0f) << a.index;
        EXPECT_GT(apart(a.position.x, a.position.z, dog[s][0], dog[s][1]), 360.0f) << a.index;
        EXPECT_TRUE(a.position.x > -1800.0f && a.position.x < 1900.0f) << a.index;
        EXPECT_TRUE(a.position.z > -2204.0f && a.position.z < 2225.0f) << a.index;
        // Addresses tell a marker from itself, so two entries with equal contents are still
        // compared and fail at distance 0. Markers of different seasons may overlap.
        for (const DayEventEntry &b : e)
            if (&a != &b && a.season == b.season) {
                EXPECT_GT(apart(a.position.x, a.position.z, b.position.x, b.position.z), 360.0f)
                    << a.index << " and " << b.index;
            }
        announced += DayEvents::IsAnnounced(a.requirement);
        // every marker can be reached: ten golds meet any requirement
        const int32_t tenGolds[4] = {0, 0, 0, 10};
        // Ten golds are the highest counts ten games can give, so a requirement of 11 at any level
        // would fail here.
        EXPECT_TRUE(DayEvents::MeetsRequirements(a.requirement, tenGolds)) << a.index;
    }
    EXPECT_GT(announced, 0) << "some markers come with progress";
}
