// Fixture of the butterfly game's tests without the frame loop: the entity fixture's
// hosting game and "Boy" model standing in for every butterfly, the net and the sky
// box, the 3D engine with a camera for the screen positions, and a butterfly game
// whose level file the test writes.
#pragma once

#include <memory>
#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_profile.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "game/core/coregame.h"
#include "game/core/tests/world_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "tests/support/zo_testrender3d.h"

class ButterflyGameTest : public WorldTest
{
protected:
    std::unique_ptr<zotest::Render3DRecorder> recorder;
    MiniGameButterfly *bf = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        zo_profile_disable();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        recorder->setCapability(3, 0);
        zo_eng3d_install(0x020, 90);
        game->mCamera = new WGCamera;
        game->mCamera->InitPosition({0, -300, 1000}, 0, 0, 0);
        for (const char *c :
             {"model_butterfly_blue", "model_butterfly_red", "model_butterfly_green",
              "model_butterfly_darkblue", "model_butterfly_pink", "Butterfly_brown", "Net"})
            addDiscFile(std::string("config/Characters/") + c + ".cfg",
                        "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
    }
    void TearDown() override
    {
        if (bf) {
            bf->Unload();
            delete bf;
        }
        if (UIManager *hud = UIManager::getexistinginstance())
            hud->Clear();
        releaseGame();
        zo_eng3d_uninstall();
        recorder.reset();
        WorldTest::TearDown();
    }

    // A game of the mode reading the level file text (level 0, or levelMP).
    MiniGameButterfly *makeGame(const std::string &level,
                                MiniGameMode::Mode mode = MiniGameMode::eSinglePlayer)
    {
        addDiscFile(mode == MiniGameMode::eMultiPlayer ? "config/MiniGame/Butterfly/levelMP.cfg"
                                                       : "config/MiniGame/Butterfly/level0.cfg",
                    level);
        bf = new MiniGameButterfly(mode, 0);
        bf->SetConfigFile();
        return bf;
    }
    // The pool, the special butterfly and the nets, as Load makes them.
    void makeFlock()
    {
        for (int i = 0; i < MiniGameButterfly::kPoolSize; i++)
            bf->InitButterfly(i);
        bf->InitSpecialButterfly();
        for (int p = 0; p < bf->PlayerCount(); p++) {
            bf->mNets[p] = ButterflyNet::Create("config/Characters/Net.cfg", nullptr, -1);
            bf->mNets[p]->InitActor();
            bf->mNets[p]->Init({0, 0, 0}, 0, 0, 0, 0.5f);
        }
        for (Butterfly *b : bf->mPool)
            b->InitActor();
        bf->mSpecialButterfly->InitActor();
    }
    // Cursor i's centre at (x, y).
    static void cursorAt(int i, float x, float y)
    {
        WGCursor *c = WGCursor::getinstance();
        c->SetDimension(zo_vector2d(0.0f, 0.0f), i);
        c->ForcePosition(zo_vector2d(x, y), i);
    }
};
