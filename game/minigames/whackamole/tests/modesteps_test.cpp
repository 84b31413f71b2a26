// The whack-a-mole mode's steps: gameplay and world files by level, the kind draw and
// the change queues, popping, and the score of a hit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/minigames/whackamole/tests/mode_fixture.h"

// Checks the rules of a round by calling the mode's steps directly, without its screens. makeMode
// turns a map of keys into a gameplay file, builds the mode with its holes and pools, and starts
// the pop timer; the tests then set that timer or pass in a time instead of waiting. Cases start
// from baseGameplay, a 20-second level with only normal moles, and override the keys they need.
// The fixture holds one mode at a time, so a test that builds several must delete each before the
// next. The last test reads the real gameplay files instead.
TEST_F(MoleModeTest, GameplayAndWorldFilesFollowTheLevelAndTheLevelFile)
{
    const std::pair<unsigned, const char *> levels[] = {
        {0, "config/MiniGame/gameplay/whackamole_1_1bronze.cfg"},
        {1, "config/MiniGame/gameplay/whackamole_1_2silver.cfg"},
        {2, "config/MiniGame/gameplay/whackamole_1_3gold.cfg"},
        {3, "config/MiniGame/gameplay/whackamole_1_MP.cfg"},
        {5, "config/MiniGame/gameplay/whackamole.cfg"}};
    for (const auto &l : levels)
        EXPECT_STREQ(MiniGameWhackAMole::GameplayPath(l.first), l.second) << l.first;

    // two players: the two players' file (3) whatever level was asked; the level asked and
    // the mode argument stay
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
    // Reading 42 back shows that this file was opened although level 1 was asked for. The gameplay
    // mode is set beforehand because the constructor picks and reads the file.
    addDiscFile("config/MiniGame/gameplay/whackamole_1_MP.cfg", "LEVEL_TIME(\"42\")\n");
    {
        MiniGameWhackAMole m(MiniGameMode::eSinglePlayer, 1);
        EXPECT_EQ(m.GetDifficultyLevel(), 1);
        EXPECT_EQ(m.mMode, MiniGameMode::eSinglePlayer);
        EXPECT_EQ(WGUtils::GetIntFromField(m.mField, "LEVEL_TIME", -1), 42);
    }

    // The name is cut at its first dot, not its last: "whack.a.mole.scn" keeps only "whack". The
    // other rows cover a name without a directory and an empty value.
    const std::pair<const char *, const char *> worlds[] = {
        {"levels/garden/whack.a.mole.scn", "levels/garden/whack_wii.wld"},
        {"mole.wld", "mole_wii.wld"},
        {"", ""}};
    for (const auto &w : worlds)
        EXPECT_STREQ(MiniGameWhackAMole::WorldPath(w.first).getstrbuffer(), w.second) << w.first;
}

TEST_F(MoleModeTest, TheDrawGivesNormalThenCuteThenNinjaWhateverTheNinjaRatio)
{
    makeMode(baseGameplay());
    mode->mNormalRatio = 60;
    mode->mCuteRatio = 30;
    mode->mNinjaRatio = 0;
    // The draws sit on both sides of each limit. Normal takes 1 to 60, cute the next 30 up to 90,
    // and ninja gets whatever is left, here 91 to 100, even with a ratio of 0.
    const std::pair<int, Mole::MoleType> draws[] = {{1, Mole::eNormal}, {60, Mole::eNormal},
                                                    {61, Mole::eCute},  {90, Mole::eCute},
                                                    {91, Mole::eNinja}, {100, Mole::eNinja}};
    for (const auto &d : draws)
        EXPECT_EQ(mode->KindOfDraw(d.first), d.second) << d.first;
}

TEST_F(MoleModeTest, ChangesApplyInFileOrderAndThosePastAreDropped)
{
    auto keys = baseGameplay();
    keys["NB_RATIO_CHANGES_IN_LEVEL"] = "4";
    // 50 % listed before 25 %; 100 % and 0 % are dropped when read
    const char *const percents[] = {"50", "25", "100", "0"};
    for (int k = 0; k < 4; k++) {
        const std::string p = "RATIO_CHANGE_" + std::to_string(k);
        keys[p + "_LEVEL_TIME_IN_PERCENTAGE"] = percents[k];
        // Each ratio carries the index of its change, so the values read later tell which change
        // was applied.
        keys[p + "_NORMAL_MOLE_RATIO"] = std::to_string(10 + k);
        keys[p + "_CUTE_MOLE_RATIO"] = std::to_string(20 + k);
        keys[p + "_NINJA_MOLE_RATIO"] = std::to_string(30 + k);
    }
    // two pace changes at the same moment: only the first takes effect
    keys["NB_SPAWN_INFO_CHANGES_IN_LEVEL"] = "2";
    keys["SPAWN_INFO_CHANGE_0_LEVEL_TIME_IN_PERCENTAGE"] = "50";
    keys["SPAWN_INFO_CHANGE_0_MIN_TIME_POP_MOLE"] = "3";
    keys["SPAWN_INFO_CHANGE_0_MAX_TIME_POP_MOLE"] = "3";
    keys["SPAWN_INFO_CHANGE_1_LEVEL_TIME_IN_PERCENTAGE"] = "50";
    keys["SPAWN_INFO_CHANGE_1_MIN_TIME_POP_MOLE"] = "7";
    keys["SPAWN_INFO_CHANGE_1_MAX_TIME_POP_MOLE"] = "7";
    makeMode(keys);
    ASSERT_EQ(mode->mRatioChanges.size(), 2u);
    // 50 % and 25 % of the 20 seconds, kept in the order of the file and not sorted by time.
    EXPECT_FLOAT_EQ(mode->mRatioChanges[0].mTime, 10.0f);
    EXPECT_FLOAT_EQ(mode->mRatioChanges[1].mTime, 5.0f);
    ASSERT_EQ(mode->mPaceChanges.size(), 2u);

    mode->UpdateChanges(6.0f); // past 25 %, but the front is the 50 % change
    EXPECT_EQ(mode->mNormalRatio, 100);
    EXPECT_EQ(mode->mRatioChanges.size(), 2u);
    // The shortest and longest pop times are both 1 in the base file, so the random delay can be
    // checked exactly.
    EXPECT_FLOAT_EQ(mode->mNextPopDelay, 1.0f);

    // Just past 10 seconds the front change applies. The 5-second one behind it is then long past
    // and goes without effect, as does the second pace change, whose 7 would show in the pop
    // times.
    mode->UpdateChanges(10.02f);
    EXPECT_EQ(mode->mNormalRatio, 10);
    EXPECT_EQ(mode->mCuteRatio, 20);
    EXPECT_EQ(mode->mNinjaRatio, 30);
    EXPECT_TRUE(mode->mRatioChanges.empty()) << "the 25 % change was dropped unapplied";
    EXPECT_FLOAT_EQ(mode->mMinPopTime, 3.0f);
    EXPECT_FLOAT_EQ(mode->mMaxPopTime, 3.0f);
    EXPECT_FLOAT_EQ(mode->mNextPopDelay, 3.0f) << "the delay is drawn again at once";
    EXPECT_TRUE(mode->mPaceChanges.empty());
}

TEST_F(MoleModeTest, ChangeCountsAreCapped)
{
    auto keys = baseGameplay();
    keys["NB_RATIO_CHANGES_IN_LEVEL"] = "2000000000";
    keys["NB_SPAWN_INFO_CHANGES_IN_LEVEL"] = "2000000000";
    // Seventy usable changes are more than the cap of 64. With fewer, the lists could end for want
    // of keys, since a missing percentage reads as 0 and is dropped, and the cap would go
    // untested.
    for (int k = 0; k < 70; k++) {
        keys["RATIO_CHANGE_" + std::to_string(k) + "_LEVEL_TIME_IN_PERCENTAGE"] = "50";
        keys["SPAWN_INFO_CHANGE_" + std::to_string(k) + "_LEVEL_TIME_IN_PERCENTAGE"] = "50";
    }
    makeMode(keys);
    EXPECT_EQ(mode->mRatioChanges.size(), size_t(MiniGameWhackAMole::kMaxChanges));
    EXPECT_EQ(mode->mPaceChanges.size(), size_t(MiniGameWhackAMole::kMaxChanges));
}

TEST_F(MoleModeTest, APopFillsEveryFreeSlotInOneFrame)
{
    struct Case {
        const char *maxMole;
        int expected;
    };
    // more moles allowed than holes: the loop stops once the nine holes are full
    const Case cases[] = {{"3", 3}, {"12", 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxMole);
        auto keys = baseGameplay();
        keys["MAX_MOLE"] = c.maxMole;
        // A MAX_MOLE of 12 still makes only nine moles of each kind. That is enough here, as every
        // draw gives a normal mole and there are nine holes.
        makeMode(keys);
        mode->UpdatePopping();
        EXPECT_EQ(occupied(), 0) << "the delay has not passed";
        // Puts the timer at 1.5 seconds, past the 1-second delay, without waiting.
        mode->mPopTimer->Restart(1.5f);
        mode->UpdatePopping();
        EXPECT_EQ(occupied(), c.expected);
        // A set keeps one copy of each pointer, so a mole lent to two holes would make it smaller
        // than expected.
        std::set<Mole *> lent;
        for (MoleHole *h : mode->mHoles)
            if (h->GetMole())
                lent.insert(h->GetMole());
        EXPECT_EQ(lent.size(), size_t(c.expected)) << "one mole a hole";
        EXPECT_LT(mode->mPopTimer->GetTime(), 0.01f) << "a pop restarts the timer";
        // the count of moles out is the previous frame's: taken by the holes' step
        const bool none[2] = {false, false};
        // With neither player pressing, the cursor positions do not matter and the step only
        // counts and collects moles.
        const zo_vector2d nowhere[2];
        mode->UpdateHoles(none, nowhere);
        EXPECT_EQ(mode->mMolesOut, c.expected);
        mode->DeleteMolesAndHoles();
        delete mode;
        // TearDown deletes whatever mode is still set, so the pointer must be cleared once the
        // mode is gone.
        mode = nullptr;
    }
}

TEST_F(MoleModeTest, APopWithoutAFreeMoleStillCounts)
{
    makeMode(baseGameplay());
    // The limit is raised after the pools were made, so five moles are wanted while only three
    // exist. The ratio of 100 keeps the other kinds from filling in.
    mode->mMaxMoles = 5; // three normal moles in the pool
    mode->mPopTimer->Restart(1.5f);
    mode->UpdatePopping();
    EXPECT_EQ(occupied(), 3);
    EXPECT_TRUE(consoleHas(
        "MiniGameWhackAMole::GetAvailableMole : Invalid mole type or no mole available now!"));
    // The timer restarts although two of the five places stayed empty, so the next try waits for a
    // new delay.
    EXPECT_LT(mode->mPopTimer->GetTime(), 0.01f);
    // Holes are numbered 0 to 8, so 9 and -1 are the nearest bad indices on either side.
    EXPECT_EQ(mode->GetRandomMoleType(9), nullptr);
    EXPECT_EQ(mode->GetRandomMoleType(-1), nullptr);
}

TEST_F(MoleModeTest, AHitScoresItsKindAndTheScoreNeverFallsBelowZero)
{
    makeMode(baseGameplay());
    MoleHole *hole = mode->mHoles[0];
    hole->StartMole(mode->mCuteMoles[0]);
    // 20 - 50 would be -30, which is held at 0.
    EXPECT_EQ(mode->ScoreHit(0, 20), 0) << "-50 on 20";
    step();
    EXPECT_NE(anim(hole->GetStars()), "mole_stars_anim") << "no stars for the pink mole";
    // The shake frequency differs by kind, 10 for the pink mole and 40 for the normal one below,
    // so it shows which reaction ran.
    EXPECT_FLOAT_EQ(game->mCamera->mShakeFrequency, 10.0f);

    // Starting the normal mole first gives the pink one back to its pool. Its 10 points then take
    // 20 to 30.
    hole->StartMole(mode->mNormalMoles[0]);
    EXPECT_EQ(mode->ScoreHit(0, 20), 30);
    step();
    EXPECT_EQ(anim(hole->GetStars()), "mole_stars_anim");
    EXPECT_FLOAT_EQ(game->mCamera->mShakeFrequency, 40.0f);
}

TEST_F(MoleModeTest, TheDiscsGameplayFilesDescribePlayableLevels)
{
    for (unsigned level : {0u, 1u, 2u, 3u, 4u}) {
        const std::string path = MiniGameWhackAMole::GameplayPath(level);
        SCOPED_TRACE(path);
        const zotest::bytes text = zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + path);
        ASSERT_FALSE(text.empty());
        // The file must be in place under this path before the mode is built, because the
        // constructor reads it.
        driver.platform().addDiscFile(path, text);
        MiniGameWhackAMole m(MiniGameMode::eSinglePlayer, level);
        ASSERT_NE(m.mField, nullptr);
        const int maxMole = WGUtils::GetIntFromField(m.mField, "MAX_MOLE", -1);
        EXPECT_GE(maxMole, 1);
        EXPECT_LE(maxMole, MiniGameWhackAMole::kHoleCount);
        EXPECT_GT(WGUtils::GetIntFromField(m.mField, "LEVEL_TIME", -1), 0);
        int ratios = 0;
        for (const char *k : {"NORMAL_MOLE_RATIO", "CUTE_MOLE_RATIO", "NINJA_MOLE_RATIO"})
            ratios += WGUtils::GetIntFromField(m.mField, k, -1);
        // A ninja is drawn for everything beyond the normal and cute shares, so its stated ratio
        // holds only when the three add up to 100.
        EXPECT_EQ(ratios, 100);
        // Change moments are percentages of the level time, which starts at 0, so it must be set
        // before the two calls below.
        m.mLevelTime = float(WGUtils::GetIntFromField(m.mField, "LEVEL_TIME", -1));
        m.SetMoleTypesProbabilities();
        m.SetMoleSpawnInformation();
        // Changes at 0 % or 100 % are dropped and lists are cut at 64, so equal counts show that
        // none was lost.
        EXPECT_EQ(int(m.mRatioChanges.size()),
                  WGUtils::GetIntFromField(m.mField, "NB_RATIO_CHANGES_IN_LEVEL", -1))
            << "every change falls inside the level";
        EXPECT_EQ(int(m.mPaceChanges.size()),
                  WGUtils::GetIntFromField(m.mField, "NB_SPAWN_INFO_CHANGES_IN_LEVEL", -1));
        EXPECT_GT(m.mMinPopTime, 0.0f);
        EXPECT_GE(m.mMaxPopTime, m.mMinPopTime);
    }
}
