// The puzzle's content on the built disc: every level's maps can be solved through
// every sprinkler, the route templates are usable, and the generated sprite sets hold
// every sprite the game draws.
#include "game/minigames/gardeninghose/tests/hose_fixture.h"

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"

namespace
{

// Returns the whole file as bytes. A file that cannot be opened yields an empty string, so callers
// read an empty result as "not in the build".
std::string readBuilt(const std::string &name)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts real built files in front of the fixture's game. The tests copy each file they need onto
// the test disc before the loader that reads it runs.
class HoseContent : public HoseTest
{
protected:
    // Copies a built disc file into the test's disc; false when the build has none.
    bool copy(const std::string &name) const
    {
        const std::string text = readBuilt(name);
        if (text.empty())
            return false;
        driver.platform().addDiscFile(name, text);
        return true;
    }

    // Whether the water can run from (row, column), entering by gate, to the finish
    // through `needed` more sprinklers, turning the rotatable tiles as it goes.
    bool solve(TilePlayground &p, int row, int column, int gate, int needed,
               std::set<std::pair<int, int>> &visited) const
    {
        // Depth-first search with backtracking. visited holds the tiles of the route being tried,
        // so a route passes each tile at most once; a null tile or one already on the route ends
        // the branch.
        Tile *t = p.GetTile(row, column);
        if (!t || visited.count({row, column}))
            return false;
        // needed starts as the map's sprinkler count, and no tile repeats, so zero here means that
        // every sprinkler lies on the route. Reaching the finish earlier counts as a dead end.
        if (t->GetType() == Tile::eFinish)
            return needed == 0 && t->SetInputGate(gate);
        // Kinds not named below keep the orientation the map gave them; the route has to fit them
        // as they stand.
        std::vector<int> turns = {t->mOrientation};
        if (t->GetType() == Tile::eStraight || t->GetType() == Tile::eCorner)
            turns = {0, 1, 2, 3};
        else if (t->GetType() == Tile::eDoubleCorner)
            turns = {0, 1};
        const int sprinkler = t->GetType() == Tile::eSprinkler ? 1 : 0;
        visited.insert({row, column});
        for (int o : turns) {
            t->SetOrientation(Tile::EOrientation(o));
            // An earlier orientation or an abandoned branch may have left its flow marks on this
            // tile. They are cleared for each attempt, along with the pass state of two-pipe tiles
            // below, so that every attempt starts as a first entry.
            for (Tile::Gate &g : t->mGates)
                g.input = g.output = 0;
            if (auto *two = dynamic_cast<TwoPipeTile *>(t))
                two->mPassState = 0;
            // A refused gate only rules out this orientation; the next one is tried.
            if (!t->SetInputGate(gate))
                continue;
            // Gates run clockwise: 0 up, 1 right, 2 down, 3 left. Water leaving (2,0) by gate 1
            // goes to (2,1) and enters by the opposite gate, (1 + 2) % 4 = 3.
            static const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
            const int out = t->GetOutputGateNum();
            if (solve(p, row + dr[out], column + dc[out], (out + 2) % 4, needed - sprinkler,
                      visited))
                return true;
        }
        // Without this, a tile from a failed branch would stay blocked for other routes. On
        // success the entries and the turned tiles are left as they are, so a playground serves
        // for one search.
        visited.erase({row, column});
        return false;
    }
};

TEST_F(HoseContent, EveryMapOfEveryLevelCanBeSolvedThroughAllSprinklers)
{
    const std::string folder = "config/MiniGame/DizozeingHose/";
    ASSERT_TRUE(copy(folder + "DizozeingHose.cfg")) << "the built disc has the puzzle";
    int maps = 0;
    for (MiniGameMode::Mode mode : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer})
        for (unsigned level = 0; level < 3; level++) {
            // Declared outside the map loop, so each playground built on this game is destroyed
            // before it.
            MiniGameDizozeingHose g(mode, level);
            g.LoadConfig();
            ASSERT_STRNE(g.mLevelFile.getstrbuffer(), "") << mode << " " << level;
            ASSERT_TRUE(copy(folder + g.mLevelFile.getstrbuffer())) << g.mLevelFile.getstrbuffer();
            zo_tfield *f =
                WGUtils::CreateFieldFromFile((folder + g.mLevelFile.getstrbuffer()).c_str());
            // A missing key gives -1, which fails the check on the count below and also skips the
            // map loop.
            const int count = WGUtils::GetIntFromField(f, "NUMBER_OF_LEVELS", -1);
            const char *mapName = WGUtils::GetStringFromField(f, "MAP_NAME");
            // Copied into a string before the field is freed, because the name is used throughout
            // the map loop.
            const std::string name = mapName ? mapName : "";
            zo_field_free(f);
            ASSERT_FALSE(name.empty()) << g.mLevelFile.getstrbuffer();
            EXPECT_GE(count, 2) << g.mLevelFile.getstrbuffer();
            for (int m = 0; m < count; m++) {
                const std::string map = name + std::to_string(m) + ".cfg";
                ASSERT_TRUE(copy(folder + map)) << map;
                // The map drawn by this load need not be number m, so the test builds its own
                // playground from map m on the loaded game.
                g.LoadLevelWithPlaygrounds(g.mLevelFile);
                TilePlayground p(&g, 0, zo_vector2d(128.0f, 128.0f), WEString(map.c_str()));
                ASSERT_GT(p.GetRows(), 0) << map;
                const Tile *start = p.GetTile(p.mCurrentRow, p.mCurrentColumn);
                ASSERT_EQ(start->GetType(), Tile::eStart) << map;
                int sprinklers = 0;
                for (int r = 0; r < p.GetRows(); r++)
                    for (int c = 0; c < p.GetColumns(); c++)
                        sprinklers += p.GetTile(r, c)->GetType() == Tile::eSprinkler;
                // With no sprinkler on the map, the search would prove nothing more than a path to
                // the finish.
                EXPECT_GT(sprinklers, 0) << map;
                static const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
                const int out = start->GetOutputGateNum();
                // The start tile is handled here and not by solve, so it is entered as visited by
                // hand; otherwise the route could run back into it.
                std::set<std::pair<int, int>> visited = {{p.mCurrentRow, p.mCurrentColumn}};
                EXPECT_TRUE(solve(p, p.mCurrentRow + dr[out], p.mCurrentColumn + dc[out],
                                  (out + 2) % 4, sprinklers, visited))
                    << map << " of " << g.mLevelFile.getstrbuffer();
                maps++;
            }
        }
    // Two modes with three levels each and at least two maps per level make 12. Maps that fail the
    // search are counted too.
    EXPECT_GE(maps, 12);
}

TEST_F(HoseContent, RoutesAndSpritesAreComplete)
{
    ASSERT_TRUE(copy("config/MiniGame/DizozeingHose/DizozeingHoseWaterPaths.cfg"));
    // Loading empties the templates first, so the sizes below (10, 10 and 5) come from the disc
    // and not from the fixture's 5, 5 and 3 points.
    game->LoadWaterPaths();
    EXPECT_EQ(game->mStraightTemplate.size(), 10u);
    EXPECT_EQ(game->mCornerTemplate.size(), 10u);
    EXPECT_EQ(game->mStraightHalfTemplate.size(), 5u);
    // the corner runs from the top middle to the left middle
    EXPECT_NEAR(game->mCornerTemplate.front()->x, 32.0f, 1e-3f);
    EXPECT_NEAR(game->mCornerTemplate.front()->y, 0.0f, 1e-3f);
    EXPECT_NEAR(game->mCornerTemplate.back()->x, 0.0f, 1e-3f);
    EXPECT_NEAR(game->mCornerTemplate.back()->y, 32.0f, 1e-3f);

    // The fixture's own set uses many of the same sprite names. It has to go first, or a sprite
    // missing from the built sets would still be found.
    WGSpriteSetManager::getinstance()->ReleaseSpriteSets();
    for (const char *set :
         {"config/SpriteSets/DizozeingHose.cfg", "config/SpriteSets/DizozeingHoseBackground.cfg"}) {
        ASSERT_TRUE(copy(set)) << set;
        ASSERT_NE(
            WGSpriteSetManager::getinstance()->LoadSpriteSet(const_cast<char *>(set), nullptr),
            nullptr);
    }
    EXPECT_FALSE(readBuilt("bitmaps/DizozeingHose.kvx").empty());
    EXPECT_FALSE(readBuilt("bitmaps/DizozeingHoseBackground.kvx").empty());
    for (const char *name : {"StraightTile",
                             "StraightEmpty",
                             "StraightFull",
                             "CornerTile",
                             "CornerEmpty",
                             "CornerFull",
                             "CrossTile",
                             "DoubleCornerTile",
                             "StartTile",
                             "FinishTile",
                             "SprinklerTile",
                             "WaterDot",
                             "WaterDotHalf",
                             "HighlightP1",
                             "HighlightP2",
                             "Shadow",
                             "DizozeingHoseBackground",
                             "CompleteIdle",
                             "CompleteOver",
                             "CompleteDisabled",
                             "Player1_Point",
                             "Player2_Point"})
        EXPECT_NE(WGSpriteSetManager::getinstance()->GetSprite(const_cast<char *>(name)), nullptr)
            << name;
    EXPECT_TRUE(copy("config/Interface/Instructions/DizozeingHose.cfg"));
    for (const char *sound : {"MUS_MG_1", "S_MG_GA_TILE", "S_MG_GA_FLOW"})
        EXPECT_FALSE(readBuilt(std::string("sounds_wii/") + sound + ".snd").empty()) << sound;
}

TEST_F(HoseContent, InstructionPagesShowNoPointerBesideTheCursor)
{
    const std::string name = "config/Interface/Instructions/DizozeingHose.cfg";
    ASSERT_TRUE(copy(name));
    zo_tfield *f = WGUtils::CreateFieldFromFile(name.c_str());
    ASSERT_NE(f, nullptr);
    int pictures = 0;
    for (const char *S : {"_SINGLE", "_MULTI"}) {
        // A missing count reads as 0, which fails the check below instead of passing with no pages
        // examined.
        const int pages =
            WGUtils::GetIntFromField(f, (std::string("INSTRUCTION_COUNT") + S).c_str(), 0);
        EXPECT_EQ(pages, 2) << S;
        for (int i = 0; i < pages; i++) {
            const std::string page = std::to_string(i);
            // Page 0 of the single-player set reads IMAGES_FOR_INSTRUCTION_COUNT_0_SINGLE, and its
            // first picture is IMAGES_FOR_INSTRUCTION_0_0_SINGLE.
            const int count = WGUtils::GetIntFromField(
                f, ("IMAGES_FOR_INSTRUCTION_COUNT_" + page + S).c_str(), 0);
            EXPECT_GE(count, 1) << "page " << i << S << " has a picture";
            for (int j = 0; j < count; j++) {
                const char *sprite = WGUtils::GetStringFromField(
                    f, ("IMAGES_FOR_INSTRUCTION_" + page + "_" + std::to_string(j) + S).c_str());
                // Has to come before the name checks: a null string differs from any name, so
                // EXPECT_STRNE would pass on it.
                ASSERT_NE(sprite, nullptr) << "page " << i << " picture " << j << S;
                // the pages are drawn under the instructions screen's own cursor
                EXPECT_STRNE(sprite, "Player1_Point") << "page " << i << S;
                EXPECT_STRNE(sprite, "Player2_Point") << "page " << i << S;
                pictures++;
            }
        }
    }
    // Two sets of two pages with at least one picture each already give 4, so this total allows
    // exactly one picture per page.
    EXPECT_EQ(pictures, 4);
    zo_field_free(f);
}

} // namespace
