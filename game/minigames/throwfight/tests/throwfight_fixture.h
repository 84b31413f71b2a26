// Fixture of the throw fights' logic tests: the game fixture with a snowball fight
// built but not loaded, one opponent made from no file (no model: every animation
// progress reads 0 and nothing can be attached), and the level values the tests use.
#pragma once

#include "game/core/tests/game_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/throwfight/aientity.h"
#include "game/minigames/throwfight/throwfightvariants.h"

class ThrowFightTest : public GameTest
{
protected:
    MiniGameThrowFight *game = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        game = new MiniGameSnowBallThrow(MiniGameMode::eSinglePlayer, 0);
        game->mOpponentCount = 1;
        game->mOpponents[0] = AIEntity::Create("", nullptr, -1);
        game->mScorePerHit = 10;
        game->mFrenzyIncreasePerHit = 12.5f;
        game->mFrenzyDecreasePerHit = 10.0f;
        game->mFrenzyModeDecreasePerThrow = 10.0f;
        game->mFrenzyModeDecreasePerHit = 15.0f;
        game->mFrenzyCharacterScale = 1.5f;
    }

    void TearDown() override
    {
        for (AIEntity *&o : game->mOpponents) {
            delete o;
            o = nullptr;
        }
        delete game;
        delete UIManager::getexistinginstance();
        GameTest::TearDown();
    }

    // A flight record of player one aimed at opponent 0.
    static MiniGameThrowFight::ThrowingObject playerThrow(bool frenzy = false)
    {
        MiniGameThrowFight::ThrowingObject r;
        r.mThrower = 0;
        r.mTargetIndex = 0;
        r.mAimed = 1;
        r.mFrenzyThrow = frenzy;
        return r;
    }
};
