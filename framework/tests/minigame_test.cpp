// The hosting game: its load from a mini-game configuration and the list files of its
// folder (labels in order, what each list puts into the base, what a missing or broken
// list does), the index shifts when actors go, the material index of pictures, the
// font table filled from the running game, and positioned sounds seen from its camera.
#include "framework/tests/framework_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_driver.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "framework/wg_app.h"
#include "framework/wg_entity.h"
#include "framework/wg_font.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// The labels a complete load prints, in order. The first carries the level name, so a test with
// another level replaces entry 0; a load that stops early prints fewer.
const char *const k_labels[] = {
    "Loading level \"garden\"", "Loading SpriteSets...", "Loading Fonts...",
    "Loading Bitmaps...",       "Loading Scripts...",    "Loading Sound...",
    "Loading particles...",     "Loading shadow...",
};

// Gives each test a WGMiniGame that knows its configuration path but has loaded nothing. A test
// writes the disc files it needs and then calls Load(), or sets mBase to a new base and works on
// that without any files.
class MiniGameTest : public FrameworkTest
{
protected:
    std::unique_ptr<WGApp> app;
    // Owned by the fixture through a raw pointer, as one test deletes it and makes another between
    // its cases.
    WGMiniGame *game = nullptr;

    void SetUp() override
    {
        zo_bitmap_install();
        FrameworkTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        game = new WGMiniGame;
        // Only the path is set here; the file is read by Load(), so tests can still write it
        // afterwards.
        game->mConfigFile = "config/Game.cfg";
    }

    void TearDown() override
    {
        // The game goes before the app it was made under, the reverse of SetUp.
        delete game;
        app.reset();
        FrameworkTest::TearDown();
    }

    // A configuration over the folder "games/g" and every list it reads.
    void writeFullGame(const std::string &extra = "")
    {
        // AmbiantGreen is left out and Saturation is 0 to show what a missing key and a zero do.
        // ShadowSprite names a sprite that comes from the hud set below.
        addDiscFile("config/Game.cfg", "LevelFile(\"garden\")\nScriptFile(\"scripts/g.vuz\")\n"
                                       "Directory(\"games/g\")\nFov(\"60\")\nSaturation(\"0\")\n"
                                       "AmbiantRed(\"10\")\nAmbiantBlue(\"30\")\n"
                                       "ShadowSprite(\"Gauge\")\n" +
                                           extra);
        // Both entries name the same set, so path, name and extension give sets/hud.cfg twice; it
        // must be loaded once.
        addDiscFile("games/g/SpriteSets.cfg", "SPRITESET_COUNT(\"2\")\nSPRITESET_PATH(\"sets/\")\n"
                                              "SPRITESET_EXT(\".cfg\")\n1(\"hud\")\n2(\"hud\")\n");
        addDiscFile("sets/hud.cfg",
                    "SpriteCount(\"1\")\nTextureName(\"hudtex\")\nCompressed(\"1\")\n"
                    "SpriteName0(\"Gauge\")\nSprite0(\"0,0,16,16\")\n");
        // Two fonts are listed but just Title gets a configuration file below. Small is there to
        // show how a font without one is treated.
        addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"2\")\nBITMAP_PATH(\"bitmaps/\")\n"
                                         "BITMAP_EXT(\".kvx\")\nFONT_PATH(\"config/Font/\")\n"
                                         "FONT_EXT(\".cfg\")\n1(\"Title\")\n2(\"Small\")\n");
        addDiscFile("config/Font/Title.cfg",
                    "StartChar(\"32\")\nNbChar(\"96\")\nCharSizeX(\"16\")\nCharSizeY(\"16\")\n"
                    "NbCharX(\"16\")\nProportional(\"1\")\nCompressed(\"3\")\n");
        addDiscFile("games/g/Bitmaps.cfg", "BITMAP_COUNT(\"1\")\nBITMAP_PATH(\"bitmaps/\")\n"
                                           "BITMAP_EXT(\".kvx\")\n1(\"sky\")\n");
        // A known length and content, so that a test can check the size of the package and its
        // last byte.
        addDiscFile("scripts/g.vuz", std::string(100, 'v'));
        addDiscFile("games/g/Sounds.cfg", "NumSounds(\"1\")\nName0(\"bird\")\nVolume0(\"1\")\n"
                                          "FileCount0(\"1\")\nFilename0_0(\"bird.wav\")\n");
        addDiscFile("games/g/Particles.cfg", "NB(\"0\")\n");
    }

    // The loading labels in the order printed.
    static std::vector<std::string> labels()
    {
        // Keeps the console lines that start with "Loading"; a match further along a line does not
        // count, so reports such as a missing file are left out.
        std::vector<std::string> out;
        for (const std::string &line : zotest::consoleLines())
            if (line.rfind("Loading", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Goes from the name to the bitmap, from there to its index and on to the material at that
    // index. Returns null when the base has no bitmap of that name, so a null result means the
    // picture was not loaded.
    zo_tmaterial3d *pictureMaterial(const char *name) const
    {
        zo_tbitmap *b = zo_base_getnamedbitmap(game->GetBaseRecord(), name);
        return b ? zo_base_getindexedbitmapmaterial3d(
                       game->GetBaseRecord(), zo_base_getbitmapindex(game->GetBaseRecord(), b))
                 : nullptr;
    }
};

} // namespace

TEST_F(MiniGameTest, FullConfigurationLoadsEveryListInOrder)
{
    writeFullGame();
    // The files must be on the disc before this call, which reads the configuration and then every
    // list in its folder.
    game->Load();
    EXPECT_EQ(labels(), std::vector<std::string>(std::begin(k_labels), std::end(k_labels)))
        << zotest::consoleText();
    EXPECT_STREQ(game->mLevelFile.getstrbuffer(), "garden");
    EXPECT_STREQ(game->mDirectory.getstrbuffer(), "games/g");
    EXPECT_FLOAT_EQ(game->mFov, 60.0f);
    EXPECT_EQ(game->mSaturation, 200) << "0 keeps the default";
    EXPECT_EQ(game->mAmbientRed, 10);
    // The configuration has no key for green, so it stays at 0 while red and blue are taken over.
    EXPECT_EQ(game->mAmbientGreen, 0);
    EXPECT_EQ(game->mAmbientBlue, 30);
    ASSERT_NE(game->mBase, nullptr);
    ASSERT_NE(zo_base_getworld3d(game->GetBaseRecord()), nullptr);

    // one set for the two listings of the same file, its texture in the base
    EXPECT_EQ(WGSpriteSetManager::getinstance()->GetSpriteSetCount(), 1);
    ASSERT_NE(pictureMaterial("hudtex"), nullptr);
    // the font pictures with their configuration's compression (0 without one)
    ASSERT_NE(pictureMaterial("Title"), nullptr);
    ASSERT_NE(pictureMaterial("Small"), nullptr);
    // Title's configuration says Compressed 3 and the material ends up with 1: the two values are
    // not the same numbers.
    EXPECT_EQ(zo_material3d_getcompression(pictureMaterial("Title")), 1);
    EXPECT_EQ(zo_material3d_getcompression(pictureMaterial("Small")), 0);
    EXPECT_TRUE(zotest::consoleSaw("File 'config/Font/Small.cfg' not found."));
    EXPECT_NE(pictureMaterial("sky"), nullptr);
    int32_t size = 0;
    void *package = nullptr;
    zo_base_getvuz(game->GetBaseRecord(), &size, &package);
    ASSERT_EQ(size, 100);
    // Index 99 is the last of the 100 bytes, so the package is complete and not cut short.
    EXPECT_EQ(static_cast<const char *>(package)[99], 'v');
    EXPECT_TRUE(WGSoundManager::getinstance()->Find("bird") != nullptr);
    EXPECT_EQ(std::string(game->mShadowManager.mSpriteName.getstrbuffer()), "Gauge");
    // The sprite is found by name in the sets already loaded. This relies on the load order:
    // sprite sets come second and the shadow last.
    EXPECT_NE(game->mShadowManager.mSprite, nullptr);
    float x, y, z;
    zo_base_getcamerapos(game->GetBaseRecord(), &x, &y, &z);
    EXPECT_FLOAT_EQ(z, 1000.0f);

    // loading again replaces the script package and reads no set twice
    game->Load();
    // Still 100 after two loads: the new package takes the old one's place and is not appended to
    // it.
    zo_base_getvuz(game->GetBaseRecord(), &size, &package);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(WGSpriteSetManager::getinstance()->GetSpriteSetCount(), 1);
}

TEST_F(MiniGameTest, MissingListsAreReportedAndLoadingGoesOn)
{
    addDiscFile("config/Game.cfg", "LevelFile(\"garden\")\nDirectory(\"games/none\")\n");
    // A level name set before Load() wins over the one in the configuration, so the first label
    // and the field show "kept" and not "garden".
    game->mLevelFile = "kept";
    game->Load();
    std::vector<std::string> expected(std::begin(k_labels), std::end(k_labels));
    expected[0] = "Loading level \"kept\"";
    EXPECT_EQ(labels(), expected) << zotest::consoleText();
    // The five lists that are read from the game's folder. Each is reported by its full path, and
    // the next step still runs.
    for (const char *list : {"SpriteSets", "Fonts", "Bitmaps", "Sounds", "Particles"})
        EXPECT_TRUE(
            zotest::consoleSaw(std::string("File 'games/none/") + list + ".cfg' not found."))
            << list;
    EXPECT_TRUE(zotest::consoleSaw("No font defined"));
    EXPECT_STREQ(game->mLevelFile.getstrbuffer(), "kept");
    // Starts at 1 so that the 0 checked below must have been written by the call. The package
    // pointer is not wanted here and is passed as null.
    int32_t size = 1;
    zo_base_getvuz(game->GetBaseRecord(), &size, nullptr);
    EXPECT_EQ(size, 0) << "no script file: no package";
}

TEST_F(MiniGameTest, LoadStopsWithoutAFolderOrWithAnEmptySetPath)
{
    const struct {
        const char *config;
        const char *sets;
        // 1 means that the load stopped after the level label, 2 that it went on to print the
        // sprite set label and stopped there.
        size_t labels; // printed before the stop
    } cases[] = {
        {"LevelFile(\"a\")\n", nullptr, 1},
        {"Directory(\"games/g\")\n", "SPRITESET_COUNT(\"1\")\nSPRITESET_PATH(\"\")\n1(\"x\")\n", 2},
        {"Directory(\"games/g\")\n", "SPRITESET_COUNT(\"1\")\nSPRITESET_EXT(\"\")\n1(\"x\")\n", 2},
    };
    for (const auto &c : cases) {
        // Each case needs a framework without sprite sets or other state from the one before. The
        // old game is deleted first, then the framework is released, and the new game is made
        // last.
        delete game;
        releaseFramework();
        game = new WGMiniGame;
        game->mConfigFile = "config/Game.cfg";
        addDiscFile("config/Game.cfg", c.config);
        if (c.sets)
            addDiscFile("games/g/SpriteSets.cfg", c.sets);
        // Labels are counted from the whole console text, so those of the previous case have to
        // go.
        zotest::consoleLines().clear();
        game->Load();
        EXPECT_EQ(labels().size(), c.labels) << c.config << zotest::consoleText();
        EXPECT_NE(game->mBase, nullptr) << "the base is made first";
        EXPECT_EQ(WGSpriteSetManager::getinstance()->GetSpriteSetCount(), 0);
    }
}

TEST_F(MiniGameTest, CountsBeyondTheKeysLoadTheEntriesPresent)
{
    writeFullGame();
    // Replaces the list that writeFullGame wrote. The count promises a million entries but there
    // are keys for two; both are loaded, and the labels of the later steps show that the load went
    // on to its end.
    addDiscFile("games/g/Bitmaps.cfg", "BITMAP_COUNT(\"1000000\")\nBITMAP_PATH(\"bitmaps/\")\n"
                                       "1(\"sky\")\n2(\"sea\")\n");
    game->Load();
    EXPECT_NE(pictureMaterial("sky"), nullptr);
    EXPECT_NE(pictureMaterial("sea"), nullptr);
    EXPECT_EQ(labels().size(), std::size(k_labels));
}

TEST_F(MiniGameTest, EveryLightOfTheBaseFollowsItsActor)
{
    game->AttachLightsToActors(); // without a base: nothing to do
    game->mBase = zo_base::newbase();
    zo_tbase *base = game->GetBaseRecord();
    zo_base_insertlight(base, "sun");
    zo_base_insertlight(base, "lamp");
    // One light already carries a flag, so that attaching can be seen to add the actor flag and
    // keep what was there, where the other light ends with the actor flag alone.
    base->light[1].flags = ZO_LIGHT_SHADOW;
    game->AttachLightsToActors();
    EXPECT_EQ(base->light[0].flags, (int32_t)ZO_LIGHT_ACTOR);
    EXPECT_EQ(base->light[1].flags, (int32_t)(ZO_LIGHT_SHADOW | ZO_LIGHT_ACTOR));
}

TEST_F(MiniGameTest, DeletingActorsLowersTheIndicesAboveAndKeepsSharedModels)
{
    game->mBase = zo_base::newbase();
    zo_tbase *base = game->GetBaseRecord();
    // two entities over models that exist only as entries
    addDiscFile("config/a.cfg", "Name(\"A\")\nModel(\"models/a.scn\")\n");
    addDiscFile("config/b.cfg", "Name(\"B\")\nModel(\"models/b.scn\")\n");
    // The rock model and its two actors go in first and take the low indices: model 0, actors 0
    // and 1. Deleting them later must therefore shift the indices of both entities.
    zo_base_insertmodel(base, "rock");
    zo_base_insertactor(base, "rock1", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "rock2", 0, 0, 0, 0, 0, 0, 0);
    WGEntity::m_pClassName = "Thing";
    // Constructing an entity is enough to enter it in the game's list, as the count below shows.
    // From then on it is deleted through DeleteEntity.
    WGEntity *a = new WGEntity("config/a.cfg", "a", -1);
    WGEntity *b = new WGEntity("config/b.cfg", "b", -1);
    ASSERT_EQ(game->GetEntityCount(), 2);
    // InitActor adds the actor and its model at the end of the base, so the order of these two
    // calls fixes the indices: a gets actor 2 and model 1, b gets actor 3 and model 2.
    a->InitActor();
    b->InitActor();
    ASSERT_EQ(a->mActorIndex, 2);
    ASSERT_EQ(b->mActorIndex, 3);
    ASSERT_EQ(a->mModelIndex, 1);
    ASSERT_EQ(b->mModelIndex, 2);

    // a shared model stays
    game->DeleteActor(zo_actor::getparentclass(zo_base_getnamedactor(base, "rock1")));
    EXPECT_EQ(zo_base_getnbmodel(base), 3);
    EXPECT_EQ(a->mActorIndex, 1);
    EXPECT_EQ(b->mActorIndex, 2);
    // The stored pointer is compared with a fresh lookup by name, because a correct index alone
    // would not show that mActor still points at this entity's record.
    EXPECT_EQ(a->mActor, zo_base_getnamedactor(base, a->GetActorName()));
    // the last user of a model takes it along: the model indices above go down
    game->DeleteActor(zo_actor::getparentclass(zo_base_getnamedactor(base, "rock2")));
    EXPECT_EQ(zo_base_getnbmodel(base), 2);
    EXPECT_EQ(a->mActorIndex, 0);
    EXPECT_EQ(b->mActorIndex, 1);
    EXPECT_EQ(a->mModelIndex, 0);
    EXPECT_EQ(b->mModelIndex, 1);
    EXPECT_EQ(b->mActor, zo_base_getnamedactor(base, b->GetActorName()));
    EXPECT_EQ(b->mModel, zo_base_getindexedmodel(base, 1));

    // an entity goes with its actor and model; the other one's follow
    game->DeleteEntity(a);
    ASSERT_EQ(game->GetEntityCount(), 1);
    EXPECT_EQ(game->GetEntity(0), b);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(b->mActorIndex, 0);
    EXPECT_EQ(b->mModelIndex, 0);
    EXPECT_EQ(b->mActor, zo_base_getindexedactor(base, 0));
    EXPECT_EQ(b->mModel, zo_base_getindexedmodel(base, 0));

    // Null is accepted by both calls and changes nothing, as the unchanged actor count shows.
    game->DeleteEntity(nullptr);
    game->DeleteActor(nullptr);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    game->DeleteEntity(b);
    EXPECT_EQ(game->GetEntityCount(), 0);
    EXPECT_EQ(zo_base_getnbactor(base), 0);
}

TEST_F(MiniGameTest, PicturesFontsAndSoundsTakeTheRunningGame)
{
    writeFullGame();
    game->Load();
    // the font table fills itself from the game's list and world (no glyph pictures
    // of those names in a fresh world: the engine makes no font)
    zotest::consoleLines().clear();
    EXPECT_EQ(WGFont::getinstance()->GetFontCount(), 0);
    // Load() has already printed this very message once, so the console was cleared before the
    // font table was asked for. Seeing it again proves that the table read the font list itself.
    EXPECT_TRUE(zotest::consoleSaw("File 'config/Font/Small.cfg' not found."))
        << zotest::consoleText();

    // a positioned sound 300 away from the camera plays at half its volume
    zo_base_setcamerapos(game->GetBaseRecord(), 0.0f, 0.0f, 0.0f);
    const zo_vector3d at(300.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(WGSoundManager::CameraAttenuation(at), 0.5f);
    EXPECT_FLOAT_EQ(WGSoundManager::CameraAttenuation(zo_vector3d(0.0f, 0.0f, 0.0f)), 1.0f);
}

TEST_F(MiniGameTest, SceneObjectBecomesAnInvisibleCollisionActorBeforeTheCamera)
{
    // two boxes written by the engine's own scene writer
    zo_tscn3d *made = zo_scn3d_new();
    zo_scn3d_createbox(made, "wall", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
    zo_scn3d_createbox(made, "roof", 0, 20, 0, 10, 2, 10, 0, 0, 255, 255, 255, 255);
    // The writer saves to the user folder while LoadSCNObject is given a disc path, so the file is
    // read back and placed on the disc under that path.
    zo_scn3d_save(made, "wall.made");
    zo_scn3d_free(made);
    driver.platform().addDiscFile("levels/wall.scn",
                                  zotest::readFile(driver.platform().userFile("wall.made")));

    WGUtils::LoadSCNObject("levels/wall.scn", "[Elmt]wall", 8, 20); // no game: nothing
    game->mBase = zo_base::newbase();
    // The actor's z comes from here: 700 - 500 = 200. Its x does not follow the camera, which is
    // at 1 while the actor is expected at 0.
    game->mCameraPosition = zo_vector3d(1, 2, 700);
    // The same scene is loaded under two names. The first case sets render mode 20 on the faces
    // and expects light type 2; the second passes -1 and expects light type 0.
    const struct {
        const char *name;
        int render; // -1 keeps the scene's face modes
        int light;  // the model's dynamic light type
    } cases[] = {{"[Elmt]wall", 20, 2}, {"[Elmt]plain", -1, 0}};
    for (const auto &c : cases) {
        WGUtils::LoadSCNObject("levels/wall.scn", c.name, 8, c.render);
        // The actor and its model are both entered under the name passed to LoadSCNObject, not
        // under the names of the boxes in the scene.
        zo_tactor *actor = zo_base_getnamedactor(game->GetBaseRecord(), c.name);
        zo_tmodel *model = zo_base_getnamedmodel(game->GetBaseRecord(), c.name);
        ASSERT_NE(actor, nullptr) << c.name;
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_EQ(zo_actor_getmodelindex(actor),
                  zo_base_getmodelindex(game->GetBaseRecord(), model));
        float x, y, z;
        zo_actor_getfirstpos(actor, &x, &y, &z);
        EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_FLOAT_EQ(z, 200.0f) << "500 in front of the camera's z";
        EXPECT_EQ(zo_actor_getdisplaystate(actor), 0) << "not displayed";
        EXPECT_EQ(zo_model_getdynamiclighttype(model), c.light) << c.name;
        zo_tscn3d *scene = zo_skin_getscn3d(zo_model_getskin(model), 0);
        ASSERT_NE(scene, nullptr);
        // Both boxes must come through in a single scene, since the loop below checks the
        // collision id on every object and not just on the first.
        ASSERT_EQ(scene->nbobj3d, 2);
        for (int32_t o = 0; o < scene->nbobj3d; o++) {
            EXPECT_EQ(zo_obj3d_getcollisionid(&scene->obj3d[o]), 8u);
            // With -1 the faces keep the modes from the file, so there is no value to compare.
            if (c.render != -1) {
                for (int32_t f = 0; f < scene->obj3d[o].nbface; f++)
                    EXPECT_EQ(zo_obj3d_getfacerender(&scene->obj3d[o], f, 0), c.render);
            }
        }
    }
    // One actor for each of the two cases; the call made before there was a base added none.
    EXPECT_EQ(zo_base_getnbactor(game->GetBaseRecord()), 2);
    // a missing scene still makes the named actor, with nothing to collide with
    WGUtils::LoadSCNObject("levels/none.scn", "[Elmt]none", 8, 20);
    EXPECT_NE(zo_base_getnamedactor(game->GetBaseRecord(), "[Elmt]none"), nullptr);
}
