// Fixture of the character-creation tests: the game fixture with a running framework
// game (its camera projects the anchors), the generator seeded, and helpers that make
// a snowman or scarecrow game whose level values the tests set directly. Entities are
// made from files the disc does not hold, so they have no model: the logic runs alone.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "framework/wg_minigame.h"
#include "game/core/anchor.h"
#include "game/core/objectentity.h"
#include "game/core/tests/game_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"
#include "game/minigames/charactercreation/charactercreationgames.h"

class CharacterCreationTest : public GameTest
{
protected:
    WGMiniGame *host = nullptr;
    std::vector<MiniGameCharacterCreation *> games;

    void SetUp() override
    {
        GameTest::SetUp();
        host = new WGMiniGame;
        zo_sys::initrandom(7);
    }

    void TearDown() override
    {
        for (MiniGameCharacterCreation *g : games) {
            g->Unload();
            delete g;
        }
        if (UIManager *hud = UIManager::getexistinginstance())
            hud->Clear();
        delete UIManager::getexistinginstance();
        delete host;
        GameTest::TearDown();
    }

    // A game of the kind whose tables are filled (no figure: every anchor at the
    // figure's origin) and whose example and ground are dressed with the given counts.
    template <class Game> Game *makeGame(MiniGameMode::Mode mode, int exampleItems, int groundItems)
    {
        Game *g = new Game(mode, 0);
        games.push_back(g);
        g->mExample.mData = g->mData;
        g->mGround.mData = g->mData;
        if (std::is_same<Game, ScarecrowCrafting>::value)
            g->mExample.InitScarecrowData();
        else
            g->mExample.InitSnowmanData();
        g->mExample.SetItemsCount(exampleItems);
        const int extra = groundItems - g->mExample.GetItemsCount();
        g->mGround.mExtraCount = extra > 0 ? extra : 0;
        g->mExample.InitModels(mode);
        g->mGround.SetGoodObjectsP1List(g->mExample.GetObjectP1List());
        g->mGround.SetGoodObjectsP2List(g->mExample.GetObjectP2List());
        g->mGround.Init(mode);
        for (int p = 0; p < 2; p++) {
            g->mExampleObjects[p] =
                p == 0 ? g->mExample.GetObjectP1List() : g->mExample.GetObjectP2List();
            g->mGroundItems[p] =
                p == 0 ? g->mGround.GetItemOnGroundP1() : g->mGround.GetItemOnGroundP2();
        }
        return g;
    }

    static std::string str(const WEString &s) { return s.getstrbuffer(); }
};
