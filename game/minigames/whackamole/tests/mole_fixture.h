// Fixture of the whack-a-mole tests: the game-entity fixture with the moles', holes'
// and stars' entity files and models copied from the built disc ("mole_out" 10 keys,
// "mole_idle" 50, "mole_in" 30, "mole_hit" 20: at 16 ms frames an animation advances
// 0.4 keys a frame, so 25, 125, 75 and 50 frames), a camera, and a frame step that
// runs every entity, its actor and the application's timers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_timer.h"
#include "game/core/coregame.h"
#include "game/core/tests/world_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/mole.h"
#include "game/minigames/whackamole/molehole.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testsupport.h"

class MoleTest : public WorldTest
{
protected:
    std::unique_ptr<WGApp> app; // advances every timer once a frame

    void SetUp() override
    {
        WorldTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        namespace fs = std::filesystem;
        const fs::path disc(ZO_TEST_GAMEDISC);
        for (const char *folder : {"models", "config/Characters", "config/Objects"})
            for (const auto &f : fs::directory_iterator(disc / folder)) {
                const std::string name = f.path().filename().string();
                if (name.rfind("mole_", 0) == 0 && name.find(".owy") == std::string::npos)
                    driver.platform().addDiscFile(std::string(folder) + "/" + name,
                                                  zotest::readFile(f.path().string()));
            }
        game->mCamera = new WGCamera;
        zotest::captureConsole();
    }

    void TearDown() override
    {
        delete UIManager::getexistinginstance();
        releaseGame();
        app.reset();
        WorldTest::TearDown();
    }

    // One frame: every entity of the game (its update and its actor's animation), then
    // every timer.
    void step(int frames = 1)
    {
        for (int f = 0; f < frames; f++) {
            for (int32_t i = 0; i < game->GetEntityCount(); i++) {
                WGEntity *e = game->GetEntity(i);
                e->Update();
                if (e->GetActor())
                    zo_base_manageactor(game->mBase->getbaseclass(), e->GetActor());
            }
            app->UpdateTimers();
        }
    }

    // Frames until pred holds (stepping first), or -1 after limit frames.
    template <class Pred> int stepUntil(Pred pred, int limit = 600)
    {
        for (int f = 1; f <= limit; f++) {
            step();
            if (pred())
                return f;
        }
        return -1;
    }

    template <class Kind> Kind *makeMole(const char *path, int index = 0)
    {
        Kind *m = Kind::Create(path, nullptr, index);
        entities.push_back(m);
        m->InitActor();
        m->Init(zo_vector3d(0.0f, 1000.0f, 0.0f), 0, 0, 0);
        return m;
    }

    MoleHole *makeHole(zo_vector3d at = zo_vector3d(100.0f, 0.0f, 50.0f))
    {
        MoleHole *h = MoleHole::Create(MiniGameWhackAMole::kHolePath, nullptr, -1);
        entities.push_back(h);
        h->CreateStars();
        h->InitActor();
        h->GetStars()->InitActor();
        h->Init(at, 0, 0, 0);
        return h;
    }

    static std::string anim(const WGEntity *e) { return WorldTest::anim(e); }

    static bool consoleHas(const std::string &text)
    {
        for (const std::string &l : zotest::consoleLines())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};
