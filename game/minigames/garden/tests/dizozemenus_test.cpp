// The garden hub's menus and day events in the running game (the built disc, a small
// events file, a profile set up before the garden loads, 17 ms frames): markers by
// season, requirement and medal, announcements, the game menu over a marker in reach,
// and the dog's menu.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/dayevents.h"
#include "game/minigames/garden/gardenentities.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// Three summer markers (one of them needing a gold), one in winter, one that names a
// mini-game outside the table, and a second marker that needs a silver.
const char k_events[] = "NB_EVENTS(\"6\")\n"
                        "SEASON_0(\"0\")\nREQUIREMENT_0(\"0,0,0,0\")\n"
                        "EVENT_ZONE_0(\"500,-10,-900\")\nMINIGAME_ID_0(\"3\")\n"
                        "SEASON_1(\"0\")\nREQUIREMENT_1(\"0,0,0,1\")\n"
                        "EVENT_ZONE_1(\"-600,-10,-1100\")\nMINIGAME_ID_1(\"0\")\n"
                        "SEASON_2(\"1\")\nREQUIREMENT_2(\"0,0,0,0\")\n"
                        "EVENT_ZONE_2(\"-300,-30,600\")\nMINIGAME_ID_2(\"4\")\n"
                        "SEASON_3(\"0\")\nREQUIREMENT_3(\"0,0,0,0\")\n"
                        "EVENT_ZONE_3(\"0,-10,0\")\nMINIGAME_ID_3(\"12\")\n"
                        "SEASON_4(\"0\")\nREQUIREMENT_4(\"0,0,0,0\")\n"
                        "EVENT_ZONE_4(\"-700,-10,-300\")\nMINIGAME_ID_4(\"1\")\n"
                        "SEASON_5(\"0\")\nREQUIREMENT_5(\"0,0,1,0\")\n"
                        "EVENT_ZONE_5(\"700,-10,0\")\nMINIGAME_ID_5(\"2\")\n";

// The same numbers as EVENT_ZONE_0 above, to be changed together: the tests place the avatar
// relative to this point and compare the menu's anchor with it.
const zo_vector3d k_hoseMarker(500.0f, -10.0f, -900.0f);
const zo_vector3d k_summerDog(-5.0f, -111.0f, -221.0f);

// The menus' sprites as data (32 x 32 pixel buttons), so that their buttons have a size
// whatever pictures the disc holds.
std::string menuSprites()
{
    const char *names[] = {"MenuBackgroundRadial", "MenuBackground",        "MiniGameBack",
                           "LevelSucceeded",       "BronzeMenuBtnEnable",   "BronzeMenuBtnRollover",
                           "SilverMenuBtnEnable",  "SilverMenuBtnRollover", "GoldMenuBtnEnable",
                           "GoldMenuBtnRollover",  "MenuBtnDisable",        "PersoMenuBtnEnable",
                           "PersoMenuBtnRollover", "PersoMenuBtnDisable",   "JewelMenuBtnEnable",
                           "JewelMenuBtnRollover", "SeasonMenuBtnEnable",   "SeasonMenuBtnRollover",
                           "SeasonMenuBtnDisable"};
    // Taken from the array, so SpriteCount stays right when a name is added or removed.
    const int n = (int)(sizeof names / sizeof names[0]);
    std::string s = "SpriteCount(\"" + std::to_string(n) +
                    "\")\nTextureSize(\"256\")\nTextureName(\"gardenmenutest\")\n";
    // Each name gets a pair of keys with the same number: i = 0 writes SpriteName0 with
    // MenuBackgroundRadial and Sprite0 with 0,0,32,32. All sprites share that one rectangle.
    for (int i = 0; i < n; i++)
        s += "SpriteName" + std::to_string(i) + "(\"" + names[i] + "\")\nSprite" +
             std::to_string(i) + "(\"0,0,32,32\")\n";
    return s;
}

// options() spells this path a second time in parts, as folder, name and extension in the sprite
// set list, so a rename has to be made in both places.
const char k_spriteSet[] = "config/SpriteSets/GardenMenuTest.cfg";

// Null while there is no core game and whenever the deepest child is something else, such as a
// mini-game started from the garden. The frame callbacks therefore ask again every frame instead
// of keeping the pointer.
MiniGameDizoze *garden()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<MiniGameDizoze *>(core->GetUltimateChild()) : nullptr;
}

Profile *profile()
{
    return ProfileManager::getinstance()->GetCurrentProfile();
}

// The 32-bit big-endian value at offset of save slot 0.
uint32_t savedWord(const zotest::GameReport &r, size_t offset)
{
    // A save that is missing or too short gives all ones, which no test expects, so it fails the
    // comparison instead of passing for an empty word.
    if (r.savePayload.size() < offset + 4)
        return 0xffffffffu;
    const uint8_t *p = r.savePayload.data() + offset;
    // The bytes are widened before the shift; a plain uint8_t would become a signed int, and a
    // high first byte shifted by 24 would run into its sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct GardenSetup {
    // Indexed by mini-game id, with 0 for none, 1 bronze, 2 silver and 3 gold.
    int32_t medals[10] = {};
    int32_t season = 0;
    // One bit per mini-game id, not per event in the file. 0x3ff sets the bits of ids 0 to 9,
    // which leaves no marker to be announced as new.
    uint32_t announced = 0;
    bool winterShown = false;
};

class GardenMenus : public ::testing::Test
{
protected:
    // The garden starts a few frames into the run (the loop holds the game after the
    // boot's checks); a run must last beyond that so that its end is asked of the garden.
    static constexpr int kRunFrames = 20;

    zotest::GameOptions options(int frames = kRunFrames)
    {
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        o.discFiles["config/Events/DayAlphaEvents.cfg"] = k_events;
        // the garden's gameplay file names the test's sprite sets
        o.discFiles[k_spriteSet] = menuSprites();
        // The files form a chain: the gameplay file names this list, and the list's folder, name
        // and extension together give k_spriteSet, which holds the text of menuSprites(). A break
        // in it would leave the menu buttons without their known size.
        o.discFiles["config/MiniGame/dizoze/GardenMenuTestSets.cfg"] =
            "SPRITESET_COUNT(\"1\")\nSPRITESET_PATH(\"config/SpriteSets/\")\n"
            "SPRITESET_EXT(\".cfg\")\n1(\"GardenMenuTest\")\n";
        o.discFiles["config/MiniGame/gameplay/dizoze.cfg"] =
            "SPRITESET_LIST_PATH(\"config/MiniGame/dizoze/GardenMenuTestSets.cfg\")\n"
            "SOUNDS_LIST_PATH(\"config/MiniGame/dizoze/Sounds.cfg\")\n"
            "FONTS_LIST_PATH(\"config/MiniGame/dizoze/Fonts.cfg\")\n";
        o.startChild = true;
        o.childId = -1;
        o.frames = frames;
        return o;
    }
    // The profile and the avatar's place, before the garden's first load.
    static void prepare(const GardenSetup &s)
    {
        // Reached from the callback at frame 0, before the garden loads and picks its markers from
        // these values. A failed assertion leaves only this function; the callback and the run go
        // on.
        Profile *p = profile();
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 10; i++)
            p->mMedals[i] = s.medals[i];
        p->mSeason = s.season;
        p->mAvatar = s.season == 1 ? 8 : 0;
        p->mIntroPending = 0;
        p->mDayEvents = s.announced;
        p->mWinterUnlockShown = s.winterShown ? 1 : 0;
    }
    // Keeps the garden's own order, since the tests compare the order as well as the ids.
    static std::vector<int> markerIds(MiniGameDizoze *g)
    {
        std::vector<int> ids;
        for (DayEvent *e : g->mDayEvents)
            ids.push_back(e->mMiniGameId);
        return ids;
    }
    static zo_vector2d centreOf(WGWidget *w)
    {
        return zo_vector2d(w->GetX() + 0.5f * w->GetWidth(), w->GetY() + 0.5f * w->GetHeight());
    }
};

} // namespace

TEST_F(GardenMenus, MarkersOfTheSeasonStandInFileOrderShowingTheMedalToWinNext)
{
    zotest::GameRun run(options());
    std::vector<int> ids;
    std::vector<std::string> models;
    int state = -1;
    // The results are overwritten on each frame that has the garden as deepest child, so the
    // expectations after the run see the last such frame.
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            s.medals[3] = 2; // hose: silver
            s.medals[1] = 3; // whack-a-mole: gold
            s.announced = 1u << 0;
            prepare(s);
        }
        if (MiniGameDizoze *g = garden()) {
            ids = markerIds(g);
            models.clear();
            // A marker without an icon still adds an entry, which keeps this list in step with
            // ids.
            for (DayEvent *e : g->mDayEvents)
                models.push_back(e->mIcon ? e->mIcon->mConfigPath.getstrbuffer() : "");
            state = g->mState;
        }
    };
    zotest::GameReport r = run.run();
    // the winter marker and the one naming mini-game 12 are left out; the gold of
    // whack-a-mole meets both the gold and the silver requirement
    EXPECT_EQ(ids, (std::vector<int>{3, 0, 1, 2}));
    // In the order of ids 3, 0, 1, 2 the best levels are 2, 0, 3, 0, so the next medals are gold,
    // bronze, none left (blue) and bronze.
    EXPECT_EQ(models, (std::vector<std::string>{"config/Interface/exclamation_gold.cfg",
                                                "config/Interface/exclamation_bronze.cfg",
                                                "config/Interface/exclamation_blue.cfg",
                                                "config/Interface/exclamation_bronze.cfg"}));
    bool skipped = false;
    for (const std::string &line : r.console)
        skipped |=
            line.find("event 3 names mini-game 12, outside 0..9; skipped") != std::string::npos;
    EXPECT_TRUE(skipped);
    // the fruit marker is new and was announced; the butterfly marker's bit was set
    // already, so it stays quiet
    EXPECT_EQ(state, MiniGameDizoze::eStateNewMiniGame);
    // The butterfly marker is event 1 with id 0 and the fruit marker event 5 with id 2, and the
    // bits follow the ids. Bit 0 came from the set-up and bit 2 was added by the garden: 1 | 4 =
    // 5.
    EXPECT_EQ(savedWord(r, 2156), (1u << 0) | (1u << 2));
}

TEST_F(GardenMenus, TwoNewMarkersAreBothRecordedAndTheLaterOneIsAnnounced)
{
    zotest::GameRun run(options());
    int announced = -2;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            // Mini-game 5 has no marker in k_events. Its gold alone meets both 0,0,0,1 and
            // 0,0,1,0, so the two markers become new at the same load.
            s.medals[5] = 3;
            prepare(s);
        }
        if (MiniGameDizoze *g = garden())
            announced = g->GetAnnouncedEventId();
    };
    zotest::GameReport r = run.run();
    // Only one id can be announced, and the later marker in the file wins; the saved word below
    // shows that the other is recorded too and won't be announced at a later load.
    EXPECT_EQ(announced, 2) << "the fruit marker comes after the butterfly one in the file";
    EXPECT_EQ(savedWord(r, 2156), (1u << 0) | (1u << 2));
}

TEST_F(GardenMenus, WinterIsAnnouncedOnceAndReplacesANewMarkersAnnouncement)
{
    // The medals are the same in both rows and only the winter flag differs. The season item is
    // open in both, so it depends on the medals and not on whether winter was announced.
    struct Case {
        bool winterShown;
        int state;
        bool seasonDisabled;
    } cases[] = {
        {false, MiniGameDizoze::eStateWinterUnlock, false},
        {true, MiniGameDizoze::eStateNewMiniGame, false},
    };
    for (const Case &c : cases) {
        zotest::GameRun run(options());
        int state = -1;
        // Starts at the opposite of what is expected, so a run in which the garden never appears
        // fails.
        bool disabled = true;
        run.onFrame = [&](int32_t frame) {
            if (frame == 0) {
                GardenSetup s;
                // Four silvers and four golds make the eight medals of silver or above that open
                // winter. They also meet both marker requirements, so a new marker competes with
                // winter for the announcement.
                for (int i = 0; i < 4; i++)
                    s.medals[i] = 2;
                for (int i = 4; i < 8; i++)
                    s.medals[i] = 3;
                s.winterShown = c.winterShown;
                prepare(s);
            }
            if (MiniGameDizoze *g = garden()) {
                state = g->mState;
                // Child 2 of the dog menu's root is the season item; its place among the children
                // is what identifies it here.
                ContextualMenuItem *season = g->mDogMenu->GetRoot()->GetChild(2);
                disabled = season->HasFlag(ContextualMenuItem::Disabled);
            }
        };
        zotest::GameReport r = run.run();
        EXPECT_EQ(state, c.state) << c.winterShown;
        EXPECT_EQ(disabled, c.seasonDisabled);
        // Guards the index below: reading byte 2114 needs at least 2115 bytes. An assertion is
        // used because going on would read past the end.
        ASSERT_GE(r.savePayload.size(), 2115u);
        // In the first case the garden sets this byte during the run; in the second it was set
        // beforehand and has to stay set.
        EXPECT_EQ(r.savePayload[2114], 1) << "winter announced is recorded";
        // the new markers' bits are set either way
        EXPECT_EQ(savedWord(r, 2156), (1u << 0) | (1u << 2));
    }
}

TEST_F(GardenMenus, TheSeasonItemStaysDisabledBelowEightSilverAndGoldMedals)
{
    zotest::GameRun run(options());
    bool disabled = false;
    int winterShown = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            // Seven golds and one bronze are eight medals, but only seven of them are silver or
            // above, one short of the limit.
            for (int i = 0; i < 7; i++)
                s.medals[i] = 3;
            s.medals[7] = 1;
            s.announced = 0x3ff;
            prepare(s);
        }
        if (MiniGameDizoze *g = garden()) {
            disabled = g->mDogMenu->GetRoot()->GetChild(2)->HasFlag(ContextualMenuItem::Disabled);
            // Read from the live profile during the run; the initial -1 can't be mistaken for the
            // expected 0.
            winterShown = profile()->mWinterUnlockShown;
        }
    };
    run.run();
    EXPECT_TRUE(disabled);
    EXPECT_EQ(winterShown, 0);
}

TEST_F(GardenMenus, TheGameMenuOpensInReachOffersTheEarnedLevelsAndSilverStartsTheGame)
{
    // Longer than kRunFrames, since the avatar has to be placed, the menu has to finish opening
    // and the chosen mini-game has to start within the run.
    zotest::GameRun run(options(90));
    bool placed = false, requested = false;
    int chosen = -1;
    int openedAt = -1, menuId = -1, childLevel = -1, childId = -1;
    bool medals[3] = {}, disabled[3] = {}, enabled[3] = {};
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            s.medals[3] = 1; // hose: bronze won
            s.announced = 0x3ff;
            prepare(s);
        }
        MiniGameDizoze *g = garden();
        // The avatar may not be there on the first frames, so this waits for it and then moves it
        // just once.
        if (g && !placed && g->mAvatar) {
            placed = true;
            g->mAvatar->Init(zo_vector3d(k_hoseMarker.x + 100.0f, k_hoseMarker.y, k_hoseMarker.z),
                             0, 0, 0);
        }
        // openedAt keeps the first frame on which the menu is fully open, and the items are
        // sampled on that frame only, before the press below changes anything.
        if (g && g->mGameMenu && openedAt < 0 &&
            g->mGameMenu->GetState() == ContextualMenu::eOpen) {
            openedAt = frame;
            menuId = g->mGameMenu->GetMiniGameId();
            ContextualMenuItem *items[3] = {g->mBronzeItem, g->mSilverItem, g->mGoldItem};
            for (int l = 0; l < 3; l++) {
                // An item without a medal image and one whose image is hidden both count as
                // showing no medal.
                medals[l] = items[l]->mMedal && items[l]->mMedal->IsVisible();
                disabled[l] = items[l]->HasFlag(ContextualMenuItem::Disabled);
                enabled[l] = items[l]->mButton->IsEnabled();
            }
        }
        // silver pressed (the press the screen sends when A goes down over the button)
        if (g && openedAt >= 0 && frame == openedAt + 2) {
            // The event goes straight to the button, without cursor or pad input. The press only
            // records the request and the level; the mini-game itself shows up on a later frame
            // through the check below.
            g->mSilverItem->mButton->OnEvent(WG_EVENT_PRESS, WGInput::A);
            requested = g->mMiniGameLaunchRequested;
            chosen = g->GetSelectedEventLevel();
        }
        // Asked of the core game and not through garden(), which returns null as soon as the
        // started mini-game is the deepest child.
        MiniGame *deepest = CoreGame::Get() ? CoreGame::Get()->GetUltimateChild() : nullptr;
        if (deepest && deepest->GetMiniGameId() == 3 && childId < 0) {
            childId = deepest->GetMiniGameId();
            childLevel = deepest->GetDifficultyLevel();
        }
    };
    run.run();
    ASSERT_GE(openedAt, 0) << "the menu opened";
    EXPECT_EQ(menuId, 3);
    // One bronze is best level 1, so only the bronze medal shows, silver is offered and gold stays
    // closed both by its flag and by its button.
    EXPECT_EQ(medals[0], true);
    EXPECT_EQ(medals[1], false);
    EXPECT_EQ(medals[2], false);
    EXPECT_FALSE(disabled[1]);
    EXPECT_TRUE(disabled[2]) << "gold waits for silver";
    EXPECT_TRUE(enabled[0] && enabled[1]);
    EXPECT_FALSE(enabled[2]);
    EXPECT_TRUE(requested);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(childId, 3);
    // Levels count from bronze as 0, so silver has to arrive in the started mini-game as
    // difficulty 1.
    EXPECT_EQ(childLevel, 1);
}

TEST_F(GardenMenus, TheDogsAvatarItemAsksForTheChooserWhichStartsAtTheNextSafePoint)
{
    zotest::GameRun run(options(60));
    bool placed = false, requestedInCallback = false, stillGarden = false;
    int openedAt = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            s.announced = 0x3ff;
            prepare(s);
        }
        MiniGameDizoze *g = garden();
        // Both entities are needed, as the avatar's place is worked out from the dog's position.
        if (g && !placed && g->mAvatar && g->mDog) {
            // beside the dog, wherever its model puts it
            placed = true;
            const zo_vector3d dog = g->mDog->GetPosition();
            g->mAvatar->Init(zo_vector3d(dog.x + 100.0f, dog.y, dog.z), 0, 0, 0);
        }
        // Setting openedAt makes this block run once, so the item gets a single press.
        if (g && g->mDogMenu && openedAt < 0 && g->mDogMenu->GetState() == ContextualMenu::eOpen) {
            openedAt = frame;
            // the press as the screen hands it to the avatar item
            g->mDogMenu->GetRoot()->GetChild(0)->mButton->OnEvent(WG_EVENT_PRESS, WGInput::A);
            // Read in the same frame, right after the press: the callback may only leave a
            // request, because starting the child here would remove the menu whose button is still
            // handling the event.
            requestedInCallback = g->GetRequest() == MiniGame::eRequestStartChild;
            // the garden and its menus are untouched until the hosting game's safe point
            stillGarden = garden() == g && g->mDogMenu != nullptr && g->mAvatarChangeRequested;
        }
    };
    zotest::GameReport r = run.run();
    ASSERT_GE(openedAt, 0) << "the dog menu opened";
    EXPECT_TRUE(requestedInCallback);
    EXPECT_TRUE(stillGarden);
    // The change shows only in the record of deepest children, so the whole list is searched; the
    // frame on which the chooser comes up doesn't matter.
    bool chooser = false;
    for (const std::string &d : r.deepest)
        chooser |= d == "MiniGameAvatarChooser";
    EXPECT_TRUE(chooser);
    EXPECT_TRUE(r.quitByHarness);
}

TEST_F(GardenMenus, WalkingOutOfReachClosesTheGameMenuAndComingBackOpensItAgain)
{
    // Long enough for opening, closing and opening again in one run.
    zotest::GameRun run(options(130));
    bool placed = false;
    int openedAt = -1, closedAt = -1, reopenedAt = -1;
    zo_vector3d anchor;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            GardenSetup s;
            s.announced = 0x3ff;
            prepare(s);
        }
        MiniGameDizoze *g = garden();
        if (!g || !g->mAvatar || !g->mGameMenu)
            return;
        // The marker is at x 500, so near is x 600, within reach, and away is x 900, out of reach.
        const zo_vector3d near(k_hoseMarker.x + 100.0f, k_hoseMarker.y, k_hoseMarker.z);
        const zo_vector3d away(k_hoseMarker.x + 400.0f, k_hoseMarker.y, k_hoseMarker.z);
        if (!placed) {
            placed = true;
            g->mAvatar->Init(near, 0, 0, 0);
        }
        // Read once, before the avatar is moved. With the else-if chain below at most one step is
        // taken per frame, in the order open, closed, open again.
        const int state = g->mGameMenu->GetState();
        if (openedAt < 0 && state == ContextualMenu::eOpen) {
            openedAt = frame;
            // Copied at the first opening, to compare with the anchor when the menu opens again.
            anchor = g->mMenuAnchor;
            g->mAvatar->Init(away, 0, 0, 0);
        } else if (openedAt >= 0 && closedAt < 0 && state == ContextualMenu::eClosed) {
            closedAt = frame;
            g->mAvatar->Init(near, 0, 0, 0);
        } else if (closedAt >= 0 && reopenedAt < 0 && state == ContextualMenu::eOpen) {
            reopenedAt = frame;
            // These two checks run only if the menu does open again; the comparison of reopenedAt
            // after the run catches the case where it doesn't.
            EXPECT_EQ(g->GetSelectedEventId(), 3);
            EXPECT_FLOAT_EQ(g->mMenuAnchor.x, anchor.x);
        }
    };
    run.run();
    ASSERT_GE(openedAt, 0);
    // The menu is anchored at the marker, x 500, and not at the avatar standing at x 600.
    EXPECT_FLOAT_EQ(anchor.x, k_hoseMarker.x);
    EXPECT_FLOAT_EQ(anchor.z, k_hoseMarker.z);
    // Also fails when the menu never closed, since closedAt is then still -1.
    ASSERT_GT(closedAt, openedAt);
    // At 17 ms a frame, 28 frames are 476 ms.
    EXPECT_LE(closedAt - openedAt, 28) << "one closing animation";
    EXPECT_GT(reopenedAt, closedAt);
}
