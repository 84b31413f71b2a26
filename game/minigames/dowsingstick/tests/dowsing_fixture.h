// Fixture of the dowsing stick's tests: the game-entity fixture's hosting game and
// base, the avatar, spring and hole models written with the engine's own writers (short
// animations, so that a dig and its result end within a few frames), the level files
// the tests set, and a dowsing game loaded into that base. Every sound asked for is
// recorded.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/picture/zo_bitmap.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/gameglobals.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "platform/sdk/sdk_input.h"

class DowsingTest : public WorldTest
{
protected:
    MiniGameDowsingStick *dowsing = nullptr;
    static std::vector<std::string> &sounds()
    {
        static std::vector<std::string> s;
        return s;
    }

    void SetUp() override
    {
        WorldTest::SetUp();
        sounds().clear();
        WGSoundManager::mPlayObserver = [](const char *name) { sounds().push_back(name); };
        writeModel("DowsingBoy", "models/dowsingboy_wii.mdl",
                   {{"wait", 10}, {"walk", 20}, {"dig", 4}, {"win", 4}, {"fail", 4}});
        writeModel("WaterSpring", "models/waterspring_wii.mdl",
                   {{"idleclean", 6}, {"splash", 4}, {"idle", 4}, {"idleflat", 6}});
        writeModel("DowsingHole", "models/dowsinghole_wii.mdl", {{"digging", 4}, {"idle", 6}});
        for (const char *avatar : {"Dowsing_Boy", "Dowsing_Boy_alt", "Dowsing_Girl",
                                   "Dowsing_Girl_alt", "Dowsing_Jardinier", "Dowsing_Jardinier_alt",
                                   "Dowsing_Jardiniere", "Dowsing_Jardiniere_alt"})
            addDiscFile(std::string("config/Characters/") + avatar + ".cfg",
                        "Name(\"DowsingBoy\")\nModel(\"models/dowsingboy.mdl\")\n");
        addDiscFile("config/Characters/waterSpring.cfg",
                    "Name(\"WaterSpring\")\nModel(\"models/waterspring.mdl\")\n");
        addDiscFile("config/Characters/DowsingHole.cfg",
                    "Name(\"DowsingHole\")\nModel(\"models/dowsinghole.mdl\")\n");
        setGeneric("");
        setLevel(0, "");
        // the icon's and counters' sprites, 64 x 64 pixels each
        static const char *const sprites[] = {
            "DowsingBranchP1",           "DowsingBranchP2",   "DowsingBranchBackgroundP1",
            "DowsingBranchBackgroundP2", "Left_Number_Zero",  "Left_Number_One",
            "Left_Number_Two",           "Left_Number_Three", "Right_Number_Two",
            "Right_Number_Three",        "Slash_Number"};
        std::string set = "SpriteCount(\"" + std::to_string(sizeof sprites / sizeof *sprites) +
                          "\")\nTextureSize(\"256\")\nTextureName(\"dowsing\")\n";
        for (size_t i = 0; i < sizeof sprites / sizeof *sprites; i++)
            set += "SpriteName" + std::to_string(i) + "(\"" + sprites[i] + "\")\nSprite" +
                   std::to_string(i) + "(\"0,0,64,64\")\n";
        addDiscFile("sprites/dowsing.cfg", set);
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/dowsing.cfg", nullptr);
    }

    // The name of a picture's sprite, "" without one.
    static std::string spriteOf(const WEPicture &p)
    {
        return p.GetSprite() ? p.GetSprite()->GetName() : "";
    }

    void TearDown() override
    {
        if (dowsing) {
            dowsing->Unload();
            delete dowsing;
            dowsing = nullptr;
        }
        WGSoundManager::mPlayObserver = nullptr;
        WorldTest::TearDown();
    }

    // The generic file: fixed values, then extra lines (later keys do not override:
    // the reader takes the first of a name, so extra goes first).
    void setGeneric(const std::string &extra) const
    {
        addDiscFile(MiniGameDowsingStick::kGenericPath,
                    extra + "MINIMUM_DISTANCE_FROM_OTHER_HOLES(\"60\")\n"
                            "MINIMUM_DISTANCE_FROM_OBSTACLE(\"40\")\n"
                            "TIME_BETWEEN_SCORE_UPDATE_FOR_WELL(\"0.5\")\n"
                            "REFERENCE_CAM_POS(\"0,-600,-1500\")\nMIN_CAM_DISTANCE(\"600\")\n"
                            "MAX_CAM_DISTANCE(\"1500\")\nFOV(\"20\")\n");
    }

    void setLevel(int level, const std::string &extra) const
    {
        addDiscFile("config/MiniGame/DowsingStick/level" + std::to_string(level) + ".cfg",
                    extra + "GAME_DURATION(\"60\")\nITEM_SCORE_VALUE(\"100\")\n"
                            "TIME_SCORE_VALUE(\"1\")\nSCORE_REQUIRED(\"200\")\n"
                            "NUMBER_OF_ITEM(\"3\")\nDIGGING_RANGE(\"80\")\n"
                            "INSANE_RANGE(\"100\")\nHIGH_RANGE(\"250\")\nMEDIUM_RANGE(\"500\")\n"
                            "LOW_RANGE(\"900\")\n"
                            "MINIMUM_DISTANCE_BETWEEN_HIDDEN_SPOT_SEQUENCE(\"700\")\n"
                            "MINIMUM_DISTANCE_BETWEEN_OTHERS_HIDDEN_SPOT(\"300\")\n"
                            "P1_STARTING_POSITION(\"-200,0\")\nP2_STARTING_POSITION(\"200,0\")\n");
    }

    // A dowsing game of the mode, loaded into the fixture's base with its actors bound
    // and its avatars on their starting positions with their callbacks.
    MiniGameDowsingStick *load(MiniGameMode::Mode mode, int level = 0)
    {
        GameGlobals::getinstance()->SetGameplayMode(mode);
        dowsing = new MiniGameDowsingStick(mode, level);
        dowsing->Load();
        game->InitGameActors();
        dowsing->InitPlayers();
        return dowsing;
    }

    // Places the springs the way Init does, without the HUD.
    void locateAll() const
    {
        for (int i = 0; i < dowsing->mNumberOfItem; i++) {
            dowsing->LocateOneHiddenSpot(PlayerIds::ePlayer1, (unsigned char)i);
            if (dowsing->PlayerCount() == 2)
                dowsing->LocateOneHiddenSpot(PlayerIds::ePlayer2, (unsigned char)i);
        }
    }

    // Puts the player's current spring at p (entity and record).
    void putSpring(int player, zo_vector3d p) const
    {
        MiniGameDowsingStick::HiddenSpot &s =
            dowsing->mPlayers[player].springs[size_t(dowsing->mPlayers[player].currentSpring)];
        s.spring->Init(p, 0, 0, 0);
        s.position = p;
    }

    // The avatar of the player standing at p, facing +z (its back vector (0, 0, -1)).
    Character *stand(int player, zo_vector3d p) const
    {
        Character *c = dowsing->mPlayers[player].character;
        c->Init(p, 0, 0, 0);
        c->mBack = zo_vector3d(0.0f, 0.0f, -1.0f);
        return c;
    }

    // Presses a button of remote 0 until the game sees it just pressed; answers whether
    // it did.
    static bool press(const char *button)
    {
        const std::string hold =
            std::string("hold 0 ") + button + "\nwait 2\nfree 0 " + button + "\nwait 2\n";
        sdk_input_parsescript(hold.c_str(), "test");
        for (int f = 0; f < 12; f++) {
            frame();
            if (DizozeGame::GetControllerInput(0, WGInput::A,
                                               WEInputDevice::ButtonState::JustPressed) ||
                DizozeGame::GetControllerInput(0, WGInput::B,
                                               WEInputDevice::ButtonState::JustPressed))
                return true;
        }
        return false;
    }

    // Frames of the stand-in with each entity's update and the engine's actor step
    // (their animations and callbacks).
    void frames(int n) const
    {
        for (int f = 0; f < n; f++) {
            frame();
            for (int32_t i = 0; i < game->GetEntityCount(); i++) {
                WGEntity *e = game->GetEntity(i);
                e->Update();
                if (e->GetActor())
                    zo_base_manageactor(game->mBase->getbaseclass(), e->GetActor());
            }
        }
    }

    static int count(const std::string &sound)
    {
        return int(std::count(sounds().begin(), sounds().end(), sound));
    }

private:
    void writeModel(const char *name, const char *disc,
                    const std::vector<std::pair<const char *, int32_t>> &anims) const
    {
        zo_tbase *maker = zo_base_new();
        zo_base_insertmodel(maker, name);
        zo_tmodel *m = zo_base_getnamedmodel(maker, name);
        zo_tscn3d *scene = zo_scn3d_new();
        zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("dowsingpic", 8, 8, 16), 1);
        zo_scn3d_createbox(scene, "body", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        m->skin = zo_skin_new();
        zo_skin_setscn3d(zo_base_getworld3d(maker), m->skin, scene);
        for (const auto &a : anims) {
            zo_tscn3d *s = zo_scn3d_new();
            const int32_t i = zo_scn3d_insertobj3d(s, "body", 0, 0, 0);
            for (int32_t k = 0; k < a.second; k++) {
                const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
                zo_obj3d_insertquaternanim(&s->obj3d[i], k, &q);
            }
            zo_scn3d_updatenbmaxanim(s);
            zo_skin_insertanim(m->skin, s, a.first);
            zo_scn3d_free(s);
        }
        const std::string made = std::string(name) + ".made";
        zo_model_save(m, made.c_str());
        zo_base_free(maker);
        driver.platform().addDiscFile(disc, zotest::readFile(driver.platform().userFile(made)));
    }
};
