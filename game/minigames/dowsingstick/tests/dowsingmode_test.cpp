// The dowsing stick's icon and the mode's files, costumes, counters and answers.
#include "game/minigames/dowsingstick/tests/dowsing_fixture.h"

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_driver.h"
#include "framework/wg_cursor.h"
#include "game/core/profile.h"
#include "tests/support/zo_testconsole.h"

using DowsingIcon = DowsingTest;
using DowsingMode = DowsingTest;

TEST_F(DowsingIcon, InitSetsBothPicturesUpStill)
{
    // The depths are compared relative to the near limit the driver reports, as Init computes
    // them, so the test does not depend on its value.
    const float znear = float(zo_driver::getznearlimit());
    struct Case {
        PlayerIds::ePlayerId player;
        const char *stick, *background;
    };
    // The last row casts 5, which is neither player, to check that Init compares with player one
    // only and gives every other value player two's sprites.
    const Case cases[] = {
        {PlayerIds::ePlayer1, "DowsingBranchP1", "DowsingBranchBackgroundP1"},
        {PlayerIds::ePlayer2, "DowsingBranchP2", "DowsingBranchBackgroundP2"},
        {PlayerIds::ePlayerId(5), "DowsingBranchP2", "DowsingBranchBackgroundP2"},
    };
    for (const Case &c : cases) {
        ShakingIcon icon;
        icon.Init(zo_vector2d(50, 225), c.player);
        const ShakingIcon::Stick &stick = icon.GetStick();
        const WEPicture &back = icon.GetBackground();
        EXPECT_EQ(spriteOf(stick), c.stick);
        EXPECT_EQ(spriteOf(back), c.background);
        EXPECT_EQ(stick.GetZOrder(), znear + 23.0f);
        EXPECT_EQ(back.GetZOrder(), znear + 24.0f) << "the plate lies behind the stick";
        EXPECT_EQ(stick.GetAlpha(), 200);
        EXPECT_EQ(back.GetAlpha(), 150);
        EXPECT_EQ(stick.GetScale(), 0.75f);
        EXPECT_EQ(back.GetScale(), 0.75f);
        EXPECT_NEAR(stick.GetCenterPosition().x, 50.0f, 0.01f);
        EXPECT_NEAR(back.GetCenterPosition().y, 225.0f, 0.01f);
        EXPECT_EQ(stick.GetTremblingAmplitude(), 0.8f);
        // A half turn is 4096 angle units, so a sixteenth of it is 256; 0.6 of that is 153.6,
        // which the cast to int cuts to 153.
        EXPECT_EQ(stick.GetSwingingAmplitude(), 153);
        EXPECT_EQ(stick.GetTremblingSpeed(), 0.0f);
        EXPECT_EQ(stick.GetSwingingSpeed(), 0);
    }
}

TEST_F(DowsingIcon, LevelTableAndAnyOtherLevelStopsTheStickWhereItIs)
{
    struct Case {
        int level;
        float trembling;
        int swinging;
    };
    // Swinging speeds are in angle units with 8192 to a full turn: 1365 is a third of a half turn
    // cut to a whole number, 2048 a quarter turn and 4096 a half turn. The last three rows lie
    // outside 1 to 4 and must give zero.
    const Case cases[] = {{0, 0, 0},      {1, 10, 1365}, {2, 50, 2048}, {3, 100, 4096},
                          {4, 200, 8192}, {5, 0, 0},     {7, 0, 0},     {-1, 0, 0}};
    // One icon goes through all the rows, so level 5 coming after level 4 shows that the speeds
    // really drop back to zero and were not just zero from the start.
    ShakingIcon icon;
    icon.Init(zo_vector2d(128, 128), PlayerIds::ePlayer1);
    for (const Case &c : cases) {
        // ShakeState has a fixed 32-bit underlying type, so casting 5, 7 or -1 to it is well
        // defined and the value reaches the range check unchanged.
        icon.UpdateShakingSpeed(ShakingIcon::ShakeState(c.level));
        EXPECT_EQ(icon.GetStick().GetTremblingSpeed(), c.trembling) << c.level;
        EXPECT_EQ(icon.GetStick().GetSwingingSpeed(), c.swinging) << c.level;
        EXPECT_EQ(icon.GetStick().GetSwingingAmplitude(), 153) << "amplitudes stay";
    }

    // at level 4 the stick moves away from its rest; level 7 freezes it there
    icon.UpdateShakingSpeed(ShakingIcon::eInsane);
    // The resting position is read before any frame is rendered at the new speed, so later offsets
    // are measured from the unmoved stick.
    const zo_vector2d rest = icon.GetStick().GetPosition();
    for (int f = 0; f < 5; f++) {
        frame();
        icon.Render();
    }
    const int angle = icon.GetStick().GetAngle();
    const zo_vector2d at = icon.GetStick().GetPosition();
    EXPECT_NE(angle, 0) << "it swung";
    // The distances along both axes are added, so a tremble along either one is enough to pass.
    EXPECT_GT(std::fabs(at.x - rest.x) + std::fabs(at.y - rest.y), 0.0f) << "it trembled";
    icon.UpdateShakingSpeed(ShakingIcon::ShakeState(7));
    for (int f = 0; f < 5; f++) {
        frame();
        icon.Render();
    }
    // The comparisons are exact on purpose: with zero speed nothing may be added to the angle or
    // position, not even a small drift, and neither may jump back to rest.
    EXPECT_EQ(icon.GetStick().GetAngle(), angle);
    EXPECT_EQ(icon.GetStick().GetPosition().x, at.x);
    EXPECT_EQ(icon.GetStick().GetPosition().y, at.y);
    // and it takes up again from there
    icon.UpdateShakingSpeed(ShakingIcon::eLow);
    frame();
    icon.Render();
    EXPECT_NE(icon.GetStick().GetAngle(), angle);
}

TEST_F(DowsingMode, WorldFileCarriesTheLevel)
{
    struct Case {
        const char *value;
        int level;
        const char *world;
    };
    // A trailing .wld is dropped before the level number and the platform suffix are added, so a
    // value with or without the extension gives the same form of name. An empty value stays empty
    // and does not become a bare suffix.
    const Case cases[] = {
        {"dowsing/dizoze", 1, "dowsing/dizoze_1_wii.wld"},
        {"levels/DowsingStick/garden.wld", 0, "levels/DowsingStick/garden_0_wii.wld"},
        {"garden", 2, "garden_2_wii.wld"},
        {"", 0, ""}};
    for (const Case &c : cases)
        EXPECT_STREQ(MiniGameDowsingStick::WorldFileOf(c.value, c.level).getstrbuffer(), c.world)
            << c.value;
    // Only the first four characters are compared, so the test does not fix the length at which
    // the value is cut.
    std::string longValue(3000, 'a');
    EXPECT_EQ(std::string(MiniGameDowsingStick::WorldFileOf(longValue.c_str(), 1).getstrbuffer())
                  .substr(0, 4),
              "aaaa")
        << "a value longer than a string buffer is cut, not overrun";
}

TEST_F(DowsingMode, AnswersOfTheMode)
{
    // The mode is only constructed, never loaded, so the level path and the count of 3 checked
    // below are already in place before a level file is read.
    MiniGameDowsingStick mode(MiniGameMode::eSinglePlayer, 2);
    EXPECT_STREQ(mode.GetObjectiveId(true), "WS_OBJECTIVE");
    EXPECT_STREQ(mode.GetObjectiveId(false), "WS_OBJECTIVE_MP");
    EXPECT_STREQ(mode.GetGameTitleId(), "W_MG_DOWSER");
    EXPECT_STREQ(mode.GetIntructionCfgPath(), "config/Interface/Instructions/DowsingStick.cfg");
    EXPECT_EQ(mode.GetMiniGameId(), 7);
    EXPECT_STREQ(mode.mLevelFilePath.getstrbuffer(), "config/MiniGame/DowsingStick/level2.cfg");
    EXPECT_EQ(mode.mNumberOfItem, 3);
    EXPECT_EQ(WGCursor::getinstance()->GetNbrCursors(), 0);
    mode.mScoreRequired = 300;
    // The scores sit on both sides of the required 300 to pin the limit as inclusive: 299 fails,
    // 300 passes.
    for (int score : {299, 300, 301}) {
        mode.mPlayers[0].score = score;
        EXPECT_EQ(mode.IsLevelPassed() != 0, score >= 300) << score;
    }
}

TEST_F(DowsingMode, CostumesOfTheAvatars)
{
    struct Case {
        MiniGameMode::Mode mode;
        int avatar, second;
        const char *first, *other;
    };
    // Avatars 0 to 7 name the costumes directly and larger numbers wrap round by eight: 8 gives
    // the costume of 0, and 11 that of 3, the one the two-player row also expects.
    const Case cases[] = {
        {MiniGameMode::eSinglePlayer, 0, 0, "Dowsing_Boy.cfg", nullptr},
        {MiniGameMode::eSinglePlayer, 7, 0, "Dowsing_Jardiniere_alt.cfg", nullptr},
        {MiniGameMode::eSinglePlayer, 8, 0, "Dowsing_Boy.cfg", nullptr},
        {MiniGameMode::eSinglePlayer, 11, 0, "Dowsing_Girl_alt.cfg", nullptr},
        {MiniGameMode::eMultiPlayer, 3, 5, "Dowsing_Girl_alt.cfg", "Dowsing_Jardinier_alt.cfg"},
    };
    for (const Case &c : cases) {
        // The avatar is stored in both the profile and the globals, so a row holds whichever of
        // them the mode reads.
        ProfileManager::getinstance()->GetCurrentProfile()->mAvatar = c.avatar;
        GameGlobals::getinstance()->mPlayerOneCharacter = c.avatar;
        GameGlobals::getinstance()->mPlayerTwoCharacter = c.second;
        load(c.mode);
        const std::string first = dowsing->mPlayers[0].character->mConfigPath.getstrbuffer();
        EXPECT_EQ(first, std::string("config/Characters/") + c.first) << c.avatar;
        if (c.other) {
            // This is an assertion because the next check dereferences the character. If it fails,
            // the test returns at once and TearDown still unloads the game, as the pointer is not
            // yet cleared.
            ASSERT_NE(dowsing->mPlayers[1].character, nullptr);
            EXPECT_EQ(std::string(dowsing->mPlayers[1].character->mConfigPath.getstrbuffer()),
                      std::string("config/Characters/") + c.other);
        } else {
            EXPECT_EQ(dowsing->mPlayers[1].character, nullptr);
        }
        // Each row loads its own game, and load overwrites the pointer, so the old one must be
        // unloaded and deleted first. Clearing the pointer keeps TearDown from freeing it twice.
        dowsing->Unload();
        delete dowsing;
        dowsing = nullptr;
    }
}

TEST_F(DowsingMode, SpringCountsOutOfRangeAreClampedAndReported)
{
    struct Case {
        const char *value;
        int items;
        bool reported;
    };
    // The accepted range is 1 to 9: 9 passes silently as the upper limit, while 12 becomes 9 and 0
    // becomes 1, each with a console message.
    const Case cases[] = {{"2", 2, false}, {"9", 9, false}, {"12", 9, true}, {"0", 1, true}};
    for (const Case &c : cases) {
        // The reader takes the first line of a name, so this one wins over the count of 3 that
        // setLevel writes after it.
        setLevel(1, std::string("NUMBER_OF_ITEM(\"") + c.value + "\")\n");
        MiniGameDowsingStick mode(MiniGameMode::eMultiPlayer, 1);
        // Console lines add up over the rows, so they are cleared here; otherwise the message from
        // 12 could be taken for one from a later row.
        zotest::consoleLines().clear();
        mode.LoadLevelConfig();
        EXPECT_EQ(mode.mNumberOfItem, c.items) << c.value;
        EXPECT_EQ(zotest::consoleText().find("NUMBER_OF_ITEM") != std::string::npos, c.reported)
            << c.value;
    }
}

TEST_F(DowsingMode, CounterSpritesFollowTheFoundCountAndTheTotal)
{
    addFloor();
    setLevel(0, "NUMBER_OF_ITEM(\"2\")\n");
    load(MiniGameMode::eMultiPlayer);
    const char *const found[] = {"Left_Number_Zero", "Left_Number_One", "Left_Number_Two",
                                 "Left_Number_Three"};
    // The count runs on to 3 although the total is 2: the left digit follows the found count alone
    // and is not limited by the total.
    for (int n = 0; n < 4; n++) {
        dowsing->mPlayers[1].found = n;
        dowsing->UpdateWaterSpringCounterUI(PlayerIds::ePlayer2);
        EXPECT_EQ(spriteOf(dowsing->mCounters[1][0]), found[n]);
        EXPECT_EQ(spriteOf(dowsing->mCounters[1][1]), "Right_Number_Two");
        EXPECT_EQ(spriteOf(dowsing->mCounters[1][2]), "Slash_Number");
    }
    // values the counter cannot show: the messages, the pictures unchanged
    zotest::consoleLines().clear();
    // The counter has no picture for 4 found or for a total of 5. Each digit must therefore keep
    // its last sprite, Three and Two from the loop above, and report its own message.
    dowsing->mPlayers[1].found = 4;
    dowsing->mNumberOfItem = 5;
    dowsing->UpdateWaterSpringCounterUI(PlayerIds::ePlayer2);
    EXPECT_EQ(spriteOf(dowsing->mCounters[1][0]), "Left_Number_Three");
    EXPECT_EQ(spriteOf(dowsing->mCounters[1][1]), "Right_Number_Two");
    const std::string text = zotest::consoleText();
    EXPECT_NE(text.find("UpdateWaterSpringCounterUI : Invalid water spring found or not managed!"),
              std::string::npos);
    EXPECT_NE(text.find("UpdateWaterSpringCounterUI : Invalid water spring count or not managed!"),
              std::string::npos);
    // Only player two's counter was ever updated, so player one's picture still has no sprite,
    // which spriteOf returns as an empty string.
    EXPECT_EQ(spriteOf(dowsing->mCounters[0][0]), "") << "player one's pictures untouched";
}

TEST_F(DowsingMode, FieldOfViewIsSetInDegreesAndRestoredOnUnload)
{
    addFloor();
    // A starting value unlike the one the mode sets is needed, or the restore checked below could
    // not be told from no change at all.
    zo_eng3d_setfov(1000);
    load(MiniGameMode::eSinglePlayer);
    // The generic file gives 20 degrees; with 8192 units to a full turn that is 20 * 8192 / 360 =
    // 455.1, stored as 455.
    EXPECT_EQ(zo_eng3d_getfov(), 455) << "20 degrees";
    dowsing->Unload();
    // The value is checked before the delete, so it is Unload that must restore it and not the
    // destructor.
    EXPECT_EQ(zo_eng3d_getfov(), 1000);
    delete dowsing;
    dowsing = nullptr;
}
