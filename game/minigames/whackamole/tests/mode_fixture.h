// Fixture of the whack-a-mole mode's steps without its screens: the mole fixture with a
// gameplay file, the mode's holes and pools made and placed, the camera at the end of
// its travel, and the hole screen points projected.
#pragma once

#include <map>
#include <string>

#include "game/core/gameglobals.h"
#include "game/minigames/whackamole/tests/mole_fixture.h"

// A gameplay file from its keys; every key not given reads as 0.
inline std::string gameplayFile(const std::map<std::string, std::string> &keys)
{
    std::string text;
    for (const auto &k : keys)
        text += k.first + "(\"" + k.second + "\")\n";
    return text;
}

// The grid at the origin, 150 units apart, seen from above and behind.
inline std::map<std::string, std::string> baseGameplay()
{
    return {{"MAX_MOLE", "3"},
            {"LEVEL_TIME", "20"},
            {"SCORE_REQUIRED", "50"},
            {"HOLES_OFFSET_X", "150"},
            {"HOLES_OFFSET_Z", "150"},
            {"NORMAL_MOLE_SCORE", "10"},
            {"CUTE_MOLE_SCORE", "-50"},
            {"NINJA_MOLE_SCORE", "20"},
            {"NORMAL_MOLE_RATIO", "100"},
            {"MIN_NORMAL_MOLE_IDLE_TIME_PERCENTAGE", "500"},
            {"MAX_NORMAL_MOLE_IDLE_TIME_PERCENTAGE", "500"},
            {"MIN_TIME_POP_MOLE", "1"},
            {"MAX_TIME_POP_MOLE", "1"},
            {"INIT_CAM_POS_OFFSET", "0,600,-900"},
            {"CAM_POS_OFFSET", "0,600,-900"},
            {"INIT_CAM_ANGLE", "-700,0,0"},
            {"CAM_ANGLE", "-700,0,0"}};
}

class MoleModeTest : public MoleTest
{
protected:
    MiniGameWhackAMole *mode = nullptr;

    void TearDown() override
    {
        if (mode) {
            mode->DeleteMolesAndHoles();
            delete mode;
        }
        MoleTest::TearDown();
    }

    // The mode of that gameplay file (read as the bronze file, or the two-player one
    // in two-player mode), its holes and moles made and placed.
    MiniGameWhackAMole *makeMode(const std::map<std::string, std::string> &keys,
                                 MiniGameMode::Mode m = MiniGameMode::eSinglePlayer)
    {
        GameGlobals::getinstance()->SetGameplayMode(m);
        addDiscFile(MiniGameWhackAMole::GameplayPath(m == MiniGameMode::eMultiPlayer ? 3 : 0),
                    gameplayFile(keys));
        mode = new MiniGameWhackAMole(m, 0);
        mode->CreateMoleHolesAndStars();
        mode->CreateMolePools();
        game->InitGameActors();
        mode->mLevelTime = float(std::stoi(keys.count("LEVEL_TIME") ? keys.at("LEVEL_TIME") : "0"));
        mode->InitMolesAndHolesPositions();
        mode->SetMoleTypesProbabilities();
        mode->SetMoleSpawnInformation();
        mode->InitCameraPosition();
        game->mCamera->Update();
        mode->SetMoleHolesScreenPositions();
        mode->mPopTimer->Start();
        return mode;
    }

    int occupied() const
    {
        int n = 0;
        for (MoleHole *h : mode->mHoles)
            n += h && h->IsOccupied();
        return n;
    }
};
