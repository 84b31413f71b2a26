// Entities over a game's base: a model entry written with the engine's own writers (a
// box scene with a skin of three named animations, saved as "models/dog_wii.mdl"),
// shared between entities, actor names, animations driven by the engine's actor step
// on forced frames of 16, callbacks, and the harmless entity without a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "framework/tests/draw_fixture.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "platform/wii/zo_lowdriver.h"

namespace
{

// Global because traceopen() receives its arguments through the plugin's slots and has no pointer
// to the test. SetUp() empties it last, so a test starts with no names from the making of the
// model.
std::vector<std::string> g_opened;

// The driver's file opening, traced.
void *traceopen()
{
    // Slot 0 holds the name, slot 1 the mode, and slot 2 takes the length back. The real driver
    // still opens the file, so tracing does not change what gets loaded.
    const char *name = (const char *)zo_plugin_callbackgetvoidparameter(0);
    const int32_t mode = zo_plugin_callbackgetintparameter(1);
    g_opened.push_back(name ? name : "");
    // the length goes back through its slot
    int32_t length = 0;
    void *handle = zo_lowdriver_fileopen(name, mode, &length);
    zo_plugin_callbacksetintparameter(2, length);
    return handle;
}

// An animation of n keys for the object "body".
zo_tscn3d *animation(int32_t keys)
{
    zo_tscn3d *s = zo_scn3d_new();
    const int32_t i = zo_scn3d_insertobj3d(s, "body", 0, 0, 0);
    for (int32_t k = 0; k < keys; k++) {
        // The key number goes into the first field, so that each key of the animation differs from
        // the others.
        const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
        zo_obj3d_insertquaternanim(&s->obj3d[i], k, &q);
    }
    for (int32_t k = 0; k < keys; k++)
        zo_scn3d_insertcameraanimangle(s, k, 0, 0, 0, (float)k, 0, 0);
    // Brings the scene's frame count in line with the keys just inserted. The tests depend on that
    // count: frame 20 of the 40-key walk has to read as 50 percent.
    zo_scn3d_updatenbmaxanim(s);
    return s;
}

// Runs entities against a real base and a model file made on the spot, on top of the drawing
// fixture so that shadows can be read back as layers. make() builds an entity and records it for
// TearDown() to delete; one that a test deletes earlier must leave the list, through destroy() or
// by hand. step() stands for one frame of the game.
class EntityTest : public DrawTest
{
protected:
    WGMiniGame *game = nullptr;
    std::vector<WGEntity *> entities;

    void SetUp() override
    {
        // The drawing fixture comes first, since writeModel() needs the bitmaps and the 3D core it
        // installs.
        DrawTest::SetUp();
        zo_sys_forcetimer(16.0f);
        writeModel();
        // The configuration names "models/dog.mdl" while the disc only has "models/dog_wii.mdl",
        // so an entity gets its model only if it puts the platform's suffix into the name.
        addDiscFile("config/dog.cfg",
                    "Name(\"Dog\")\nModel(\"models/dog.mdl\")\nCollisions(\"1\")\n");
        game = new WGMiniGame;
        game->mBase = zo_base::newbase();
        ASSERT_NE(game->mBase, nullptr);
        game->mAmbientRed = 10;
        g_opened.clear();
    }

    // Entities go before the game because their destructors take actors and models out of its
    // base. The model array is static and would outlast the test, so it is checked here that the
    // last entity has removed it.
    void TearDown() override
    {
        for (WGEntity *e : entities)
            delete e;
        entities.clear();
        delete game;
        EXPECT_EQ(WGEntity::m_pModelArray, nullptr);
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }

    // "Dog": a box with the animations walk (40 frames), sit (1) and run (10).
    void writeModel() const
    {
        // The model is built in a base of its own and reaches the tests only as a file, so they go
        // through the same loading as a model from the disc.
        zo_tbase *maker = zo_base_new();
        zo_base_insertmodel(maker, "Dog");
        zo_tmodel *m = zo_base_getnamedmodel(maker, "Dog");
        zo_tscn3d *scene = zo_scn3d_new();
        zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("dogpic", 8, 8, 16), 1);
        zo_scn3d_createbox(scene, "body", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        m->skin = zo_skin_new();
        zo_skin_setscn3d(zo_base_getworld3d(maker), m->skin, scene);
        // The order fixes the engine's animation numbers: walk 0, sit 1, run 2. The tests compare
        // zo_actor_getcurrentanim() with them.
        const std::pair<const char *, int32_t> anims[] = {{"walk", 40}, {"sit", 1}, {"run", 10}};
        for (const auto &a : anims) {
            zo_tscn3d *s = animation(a.second);
            zo_skin_insertanim(m->skin, s, a.first);
            // The animation scene is freed as soon as it is inserted, unlike the box scene, which
            // is handed to the skin and not freed here.
            zo_scn3d_free(s);
        }
        ASSERT_EQ(zo_skin_getnbanim(m->skin), 3);
        zo_model_save(m, "dog.made");
        zo_base_free(maker);
        driver.platform().addDiscFile("models/dog_wii.mdl",
                                      zotest::readFile(driver.platform().userFile("dog.made")));
    }

    // The class name goes to the constructor through a static member, which is cleared afterwards
    // so that it does not carry over to an entity made elsewhere. With index -1 the plain keys of
    // the configuration are used.
    WGEntity *make(const char *config = "config/dog.cfg", int index = -1,
                   const char *className = "Animal")
    {
        WGEntity::m_pClassName = className;
        WGEntity *e = new WGEntity(config, nullptr, index);
        WGEntity::m_pClassName = nullptr;
        entities.push_back(e);
        return e;
    }

    // The pointer leaves the list before the entity is deleted; otherwise TearDown() would delete
    // it a second time.
    void destroy(WGEntity *e)
    {
        for (auto it = entities.begin(); it != entities.end(); ++it)
            if (*it == e) {
                entities.erase(it);
                break;
            }
        delete e;
    }

    // One frame: the entity's update, then the engine's actor step.
    void step(WGEntity *e)
    {
        e->Update();
        // The entity needs its actor by now, so InitActor() must have been called before the first
        // step.
        zo_base_manageactor(game->mBase->getbaseclass(), e->GetActor());
    }
};

// Passed to the callbacks as their data pointer. One log takes all three kinds, so their order
// relative to each other can be compared too.
struct Calls {
    std::vector<std::string> log;
};

// The name logged is the one the entity passes at the time of the call, which need not be the
// animation the callback was registered for.
void logBegin(WGEntity *, char *name, void *data)
{
    static_cast<Calls *>(data)->log.push_back(std::string("begin ") + name);
}
void logEnd(WGEntity *, char *name, void *data)
{
    static_cast<Calls *>(data)->log.push_back(std::string("end ") + name);
}
void logDuring(WGEntity *, char *name, void *data)
{
    static_cast<Calls *>(data)->log.push_back(std::string("during ") + name);
}

} // namespace

// Follows one model through its users: the first entity loads it, later ones join it, and the last
// to go removes it. The tracing is put in before the first entity so that its load is seen.
TEST_F(EntityTest, EntitiesShareOneModelAndNumberTheirActors)
{
    zo_plugin_callbackinsert("zo_driver_fileopencb", (zo_tfunction)&traceopen);
    WGEntity *first = make();
    EXPECT_STREQ(first->GetModelPath(), "models/dog_wii.mdl");
    EXPECT_EQ(first->mMdlModel, 1);
    EXPECT_NE(std::count(g_opened.begin(), g_opened.end(), "models/dog_wii.mdl"), 0);
    EXPECT_EQ(std::count(g_opened.begin(), g_opened.end(), "models/dog.mdl"), 0);
    // Remembers where the first entity's opens end, so that the count below covers only those of
    // the second.
    const size_t opens = g_opened.size();
    WGEntity *second = make();
    EXPECT_EQ(std::count(g_opened.begin() + (long)opens, g_opened.end(), "models/dog_wii.mdl"), 0)
        << "the second entity shares the loaded model";
    EXPECT_STREQ(first->GetActorName(), "Dog_Animal_0");
    EXPECT_STREQ(second->GetActorName(), "Dog_Animal_1");
    EXPECT_EQ(zo_base_getnbmodel(game->mBase->getbaseclass()), 1);
    EXPECT_EQ(zo_base_getnbactor(game->mBase->getbaseclass()), 2);
    EXPECT_EQ(first->mAnimCount, 3);
    zo_tmodel *model = zo_base_getnamedmodel(game->mBase->getbaseclass(), "Dog");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(zo_model_getdynamiclighttype(model), 4);
    EXPECT_NE(zo_model_getflagdynamiccollision(model), 0) << "Collisions 1";
    EXPECT_EQ(game->GetEntityCount(), 2);
    ASSERT_NE(WGEntity::m_pModelArray, nullptr);
    EXPECT_EQ(WGEntity::m_pModelArray->getnbcell(), 1);

    destroy(first);
    EXPECT_EQ(zo_base_getnbmodel(game->mBase->getbaseclass()), 1) << "the second still uses it";
    EXPECT_EQ(zo_base_getnbactor(game->mBase->getbaseclass()), 1);
    EXPECT_NE(WGEntity::m_pModelArray, nullptr);
    // a third keeps counting: the made count never goes down
    WGEntity *third = make();
    // Numbering by the entities alive would give "Dog_Animal_1" here, which the second dog still
    // bears.
    EXPECT_STREQ(third->GetActorName(), "Dog_Animal_2");
    destroy(second);
    destroy(third);
    EXPECT_EQ(zo_base_getnbmodel(game->mBase->getbaseclass()), 0)
        << "the last user removes the model";
    EXPECT_EQ(zo_base_getnbactor(game->mBase->getbaseclass()), 0);
    EXPECT_EQ(WGEntity::m_pModelArray, nullptr) << "and the empty array";
    EXPECT_EQ(game->GetEntityCount(), 0);
}

// Index 3 makes the entity read "Model3" and not "Model". The index also goes into both names,
// "Tree3" for the model and "Tree_Plant3_0" for the actor.
TEST_F(EntityTest, IndexedConfigurationAndSceneModels)
{
    // a scene file as model: the entry is made empty and the scene becomes its skin
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("bark", 8, 8, 16), 1);
    zo_scn3d_createbox(scene, "cone", 0, 0, 0, 5, 20, 5, 0, 0, 255, 255, 255, 255);
    zo_scn3d_save(scene, "tree.made");
    zo_scn3d_free(scene);
    driver.platform().addDiscFile("scenes/tree.scn",
                                  zotest::readFile(driver.platform().userFile("tree.made")));
    addDiscFile("config/tree.cfg", "Name(\"Tree\")\nModel3(\"scenes/tree.scn\")\nModel(\"x\")\n");
    WGEntity *tree = make("config/tree.cfg", 3, "Plant");
    EXPECT_STREQ(tree->GetActorName(), "Tree_Plant3_0");
    // A scene's path is used as written, with no platform suffix, and mMdlModel stays 0.
    EXPECT_STREQ(tree->GetModelPath(), "scenes/tree.scn");
    EXPECT_EQ(tree->mMdlModel, 0);
    zo_tmodel *model = zo_base_getnamedmodel(game->mBase->getbaseclass(), "Tree3");
    ASSERT_NE(model, nullptr);
    // The configuration has no "Collisions" key, and the flag stays off without it.
    EXPECT_EQ(zo_model_getflagdynamiccollision(model), 0);
    tree->InitActor();
    EXPECT_NE(tree->GetObjectFromModel("cone"), nullptr);
    EXPECT_EQ(tree->GetObjectFromModel("leaf"), nullptr);
}

// Two ways to end up without a model: no configuration at all, and a configuration whose model
// file is absent. In both the calls below must accept a null actor and model, and the getters
// answer zero, false or null.
TEST_F(EntityTest, MissingConfigurationOrModelLeavesAHarmlessEntity)
{
    addDiscFile("config/ghost.cfg", "Name(\"Ghost\")\nModel(\"models/ghost.mdl\")\n");
    for (const char *config : {"config/none.cfg", "config/ghost.cfg"}) {
        WGEntity *e = make(config);
        EXPECT_EQ(e->GetActor(), nullptr) << config;
        EXPECT_EQ(e->GetModel(), nullptr) << config;
        e->InitActor();
        e->Init({1, 2, 3}, 4, 5, 6);
        e->SetShadowProperties(1, 100, WGShadowManager::eAtPosition, 0, 0);
        e->Update();
        e->Render();
        e->PlayAnim("walk", true, true);
        e->StopAnim();
        e->SetTimeFactor(2.0f);
        e->SetAnimFrame("walk", 3);
        EXPECT_FALSE(e->AnimExists("walk"));
        EXPECT_EQ(e->GetAnimProgress(), 0.0f);
        const zo_vector3d p = e->GetPosition();
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(e->GetObjectFromModel("body"), nullptr);
    }
    EXPECT_TRUE(zotest::consoleSaw("File 'config/none.cfg' not found."));
    EXPECT_EQ(zo_base_getnbactor(game->mBase->getbaseclass()), 0);
    // Such an entity does not enter the game's list, although the object itself exists until
    // TearDown() deletes it.
    EXPECT_EQ(game->GetEntityCount(), 0);
}

// Init() only stores the placement. InitActor() binds the actor and shows it, and later changes to
// the entity's fields reach the actor through the update.
TEST_F(EntityTest, InitActorPlacesTheActorAndUpdateFollowsTheEntity)
{
    WGEntity *dog = make();
    dog->Init({10, 20, 30}, 1, 2, 3);
    EXPECT_EQ(dog->GetActor(), nullptr) << "bound only by InitActor";
    dog->InitActor();
    zo_tactor *actor = dog->GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(dog->mActorIndex, 0);
    EXPECT_EQ(dog->mModelIndex, 0);
    EXPECT_NE(zo_actor_getdisplaystate(actor), 0);
    float x, y, z;
    zo_actor_getfirstpos(actor, &x, &y, &z);
    EXPECT_EQ(y, 20.0f);
    EXPECT_EQ(dog->GetPosition().z, 30.0f);
    dog->mPosition = {5, 6, 7};
    dog->mAngles[1] = 2048;
    // the game's update hands its camera record to the base and updates its entities
    game->mCameraAngles[2] = 99;
    // One call covers both halves: the camera record goes to the base, and the dog's new position
    // and angle go to its actor. Camera y -100 and z 1000 are the game's own starting values, as
    // the test sets only an angle.
    game->Update();
    float cx, cy, cz;
    zo_base_getcamerapos(game->mBase->getbaseclass(), &cx, &cy, &cz);
    EXPECT_EQ(cy, -100.0f);
    EXPECT_EQ(cz, 1000.0f);
    int32_t cax, cay, caz;
    zo_base_getcameraang(game->mBase->getbaseclass(), &cax, &cay, &caz);
    EXPECT_EQ(caz, 99);
    EXPECT_EQ(dog->GetPosition().x, 5.0f);
    int32_t ax, ay, az;
    zo_actor_getang(actor, &ax, &ay, &az);
    // Angles are passed on as whole engine units, 8192 to a full turn, so 2048 is the quarter turn
    // used below.
    EXPECT_EQ(ay, 2048);
    // a quarter turn about y takes the local +z to the world's +x or -x
    const zo_vector3d w = dog->ConvertLocalVector3DToWorld({0, 0, 1});
    EXPECT_NEAR(std::fabs(w.x), 1.0f, 1e-5f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    // Takes effect at once, with no update in between.
    dog->SetVisible(false);
    EXPECT_EQ(zo_actor_getdisplaystate(actor), 0);

    // scaling gives the actor a custom matrix, a uniform scale
    EXPECT_EQ(zo_actor_getcustommatrix(actor), nullptr);
    zo_actor *wrapper = zo_actor::getparentclass(actor);
    WGUtils::Scale3DObject(wrapper, 2.5f);
    zo_teng3dmatrix *m = zo_actor_getcustommatrix(actor);
    ASSERT_NE(m, nullptr);
    // Cells 0, 4 and 8 are the diagonal of the 3 x 3 matrix, the ones where i % 4 is 0; the other
    // six must stay 0.
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(zo_eng3d_matrixgetcell(m, i), i % 4 == 0 ? 2.5f : 0.0f) << "cell " << i;
    WGUtils::Scale3DObject(wrapper, 0.5f); // the same matrix again
    EXPECT_EQ(zo_actor_getcustommatrix(actor), m);
    // The factor replaces the earlier one. Multiplying them would give 2.5 x 0.5 = 1.25.
    EXPECT_EQ(zo_eng3d_matrixgetcell(m, 4), 0.5f);
    WGUtils::Scale3DObject(nullptr, 2.0f);
    // deleting an actor from a base leaves its custom matrix (only freeing the whole
    // base frees it), so the test hands it back itself
    zo_actor_deletecustommatrix(actor);
}

TEST_F(EntityTest, ProgressStopAndTimeFactor)
{
    WGEntity *dog = make();
    dog->InitActor();
    ASSERT_TRUE(dog->AnimExists("WALK"));
    EXPECT_FALSE(dog->AnimExists("fly"));
    dog->PlayAnim("walk", true, false);
    step(dog); // the walk starts: counter 0
    // 16 a frame, frame = counter x 1638 / 65536: frame 20 of 40 after 51 more
    for (int i = 0; i < 51; i++)
        step(dog);
    // The count is 51 x 16 = 816, and 816 x 1638 / 65536 is 20.4, so frame 20 of 40. One step
    // fewer gives 800 and 19.99, which is still frame 19.
    EXPECT_EQ(dog->GetAnimProgress(), 50.0f);

    dog->StopAnim();
    const int32_t held = zo_actor_getanimcount(dog->GetActor());
    for (int i = 0; i < 30; i++) {
        step(dog);
        ASSERT_EQ(dog->GetActor()->animcount, held) << "the shown frame is held";
    }
    dog->Update();
    EXPECT_EQ(zo_actor_getanimcount(dog->GetActor()), held);
    dog->PlayAnim("walk", true, false);
    step(dog);
    step(dog);
    // The walk goes on from where it was held. Had it started over, two steps would leave the
    // count far below the held one.
    EXPECT_GT(zo_actor_getanimcount(dog->GetActor()), held) << "animating again";

    // a frame asked for is the frame shown: counter 65536 x 20 / 1638 = 800.2 -> 801
    dog->SetAnimFrame("walk", 20.0f);
    // The count is rounded up because the frame is cut down to a whole number: 800 would show
    // frame 19, while 801 shows frame 20.
    EXPECT_EQ(zo_actor_getanimcount(dog->GetActor()), 801);
    EXPECT_EQ(dog->GetAnimProgress(), 50.0f);
    dog->SetAnimFrame("walk", 12.0f);
    EXPECT_EQ(dog->GetAnimProgress(), 30.0f);
    // twice the speed stays on the same frame: 65536 x 12 / 3276 = 240.05 -> 241
    dog->SetTimeFactor(2.0f);
    // The speed doubles from 1638 to 3276. It is kept in the skin of the model, which entities
    // with the same model share.
    EXPECT_EQ(zo_scn3d_getquaternspeed(zo_skin_getscn3d(zo_model_getskin(dog->GetModel()), 0)),
              3276u);
    EXPECT_EQ(zo_actor_getanimcount(dog->GetActor()), 241);
    EXPECT_EQ(dog->GetAnimProgress(), 30.0f);
    dog->SetTimeFactor(0.5f);
    // By the same sum the speed is now 819 and the count 65536 x 12 / 819 = 960.2, rounded up to
    // 961, which is again frame 12.
    EXPECT_EQ(dog->GetAnimProgress(), 30.0f);
    // a stopped clock keeps the counter rather than dividing by zero
    const int32_t count = zo_actor_getanimcount(dog->GetActor());
    dog->SetTimeFactor(0.0f);
    EXPECT_EQ(zo_actor_getanimcount(dog->GetActor()), count);
    dog->SetAnimFrame("walk", 3.0f);
    // With the speed at 0 no count could lead to frame 3, so the request leaves the counter alone.
    EXPECT_EQ(zo_actor_getanimcount(dog->GetActor()), count);
}

// The walk stays the current one by name and in the engine's actor, and no second begin callback
// runs. mCurrentAnim reads -1 all the same, so it does not tell by itself which animation the
// actor has.
TEST_F(EntityTest, UnknownAnimationOnlyClearsTheHold)
{
    WGEntity *dog = make();
    dog->InitActor();
    Calls calls;
    dog->SetBeginAnimCallback("walk", &logBegin, &calls);
    dog->PlayAnim("walk", false, true);
    dog->StopAnim();
    dog->PlayAnim("fly", true, false);
    EXPECT_EQ(dog->mFrameHold, 0);
    EXPECT_TRUE(dog->mLoop);
    EXPECT_EQ(dog->mCurrentAnim, -1);
    EXPECT_STREQ(dog->mCurrentAnimName, "walk");
    EXPECT_EQ(calls.log, std::vector<std::string>{"begin walk"});
    EXPECT_EQ(zo_actor_getcurrentanim(dog->GetActor()), 0);
}

// Callbacks are kept in one record per animation, found without regard to case, so "sit" and "SIT"
// fill the same one.
TEST_F(EntityTest, OneFrameAnimationCallsBeginThenEnd)
{
    WGEntity *dog = make();
    dog->InitActor();
    Calls calls;
    dog->SetEndAnimCallback("sit", &logEnd, &calls);
    dog->SetBeginAnimCallback("SIT", &logBegin, &calls); // the same record
    EXPECT_EQ(dog->mCallbacks->getnbcell(), 1);
    dog->PlayAnim("sit", false, false);
    // Both calls come from within PlayAnim(): no step has been made, and a single frame has
    // nothing left to play.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"begin sit", "end sit"}));
}

// The queued run takes over when the walk ends. Only the walk has an end callback here, so the
// "end run" in the log must come from the walk's record, called once the current name has already
// changed.
TEST_F(EntityTest, QueuedAnimationStartsAtTheEndAndThenLoops)
{
    WGEntity *dog = make();
    dog->InitActor();
    Calls calls;
    dog->SetEndAnimCallback("walk", &logEnd, &calls);
    dog->SetBeginAnimCallback("run", &logBegin, &calls);
    dog->SetDuringAnimCallback("run", &logDuring, &calls);
    dog->PlayAnim("walk", false, false);
    dog->PlayAnimAfterCurrentEnds("run", false);
    // 40 frames at 0.4 a frame: the walk ends within about 100 updates
    int updates = 0;
    // The limit of 200 turns a walk that does not end into a failed check instead of an endless
    // loop. Comparing with a std::string compares the text and not the pointers.
    while (dog->mCurrentAnimName != std::string("run") && updates < 200) {
        step(dog);
        updates++;
    }
    ASSERT_STREQ(dog->mCurrentAnimName, "run");
    EXPECT_GE(updates, 95);
    EXPECT_LE(updates, 105);
    // begin runs twice: once from the queue, once from the loop; then the walk's end
    EXPECT_EQ(calls.log, (std::vector<std::string>{"begin run", "begin run", "end run"}))
        << "the end callback is the walk's record, named with the current animation";
    // Starting the queued animation empties the queue and puts its blend setting back to true, so
    // the false given above holds for that one start.
    EXPECT_EQ(dog->mQueuedAnimName, nullptr);
    EXPECT_TRUE(dog->mQueuedBlend);
    EXPECT_TRUE(dog->mLoop);
    EXPECT_EQ(zo_actor_getcurrentanim(dog->GetActor()), 2);
    // the run loops: it ends again within 25 frames and starts once more
    calls.log.clear();
    for (int i = 0; i < 30; i++)
        step(dog);
    EXPECT_STREQ(dog->mCurrentAnimName, "run");
    EXPECT_NE(std::find(calls.log.begin(), calls.log.end(), "during run"), calls.log.end());
    EXPECT_NE(std::find(calls.log.begin(), calls.log.end(), "begin run"), calls.log.end());
}

TEST_F(EntityTest, ShadowOnlyForADisplayedActor)
{
    addDiscFile("sets/shadow.cfg", "SpriteCount(\"1\")\nTextureSize(\"256\")\n"
                                   "TextureName(\"shadows\")\nSpriteName0(\"ShadowSprite\")\n"
                                   "Sprite0(\"0,0,64,64\")\n");
    char set[] = "sets/shadow.cfg";
    ASSERT_NE(WGSpriteSetManager::getinstance()->LoadSpriteSet(set, nullptr), nullptr);
    game->mShadowManager.Load("");
    // The 3D core is lent this local array as its material table, so its pointer is cleared again
    // at the end of the test, before the array goes out of scope.
    zo_tmaterial3d materials[1] = {};
    ptr_teng3d->material = materials;
    ptr_teng3d->nbmaterial = 1;
    const zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *zo_world3d_getmatrix(zo_base_getworld3d(game->mBase->getbaseclass())) = identity;
    zo_base_setcamerapos(game->mBase->getbaseclass(), 0, -100, 0);

    WGEntity *dog = make();
    dog->Init({0, 0, 400}, 0, 0, 0);
    dog->SetShadowProperties(0, 50, WGShadowManager::eAtGroundHeight, 150, 0);
    dog->InitActor();
    dog->Render();
    // frame() also opens the next frame, so each check sees only what was drawn since the one
    // before.
    EXPECT_TRUE(frame().empty()) << "shadow not enabled";
    dog->SetShadowProperties(1, 50, WGShadowManager::eAtGroundHeight, 150, 0);
    dog->Render();
    std::vector<Layer> layers = frame();
    ASSERT_EQ(layers.size(), 1u);
    // An intensity of 50 percent gives 255 x 50 / 100 = 127.5, cut to 127.
    EXPECT_EQ(layers[0].alpha, 127);
    dog->SetVisible(false);
    dog->Render();
    EXPECT_TRUE(frame().empty()) << "hidden actor";
    // the game renders its entities
    dog->SetVisible(true);
    game->Render();
    EXPECT_EQ(frame().size(), 1u);
    ptr_teng3d->material = nullptr;
    ptr_teng3d->nbmaterial = 0;
}

// Entities keep the numbers of their actor and model in the base, so removing one from the base
// must move down the higher numbers held by the other entities.
TEST_F(EntityTest, TheGameDeletesEntitiesAndActorsAndShiftsTheIndexes)
{
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("bark", 8, 8, 16), 1);
    zo_scn3d_createbox(scene, "cone", 0, 0, 0, 5, 20, 5, 0, 0, 255, 255, 255, 255);
    zo_scn3d_save(scene, "tree.made");
    zo_scn3d_free(scene);
    driver.platform().addDiscFile("scenes/tree.scn",
                                  zotest::readFile(driver.platform().userFile("tree.made")));
    addDiscFile("config/tree.cfg", "Name(\"Tree\")\nModel(\"scenes/tree.scn\")\n");
    WGEntity *first = make();
    WGEntity *second = make();
    WGEntity *tree = make("config/tree.cfg", -1, "Plant");
    for (WGEntity *e : {first, second, tree})
        e->InitActor();
    zo_tbase *base = game->mBase->getbaseclass();
    ASSERT_EQ(zo_base_getnbactor(base), 3);
    EXPECT_EQ(tree->mActorIndex, 2);
    EXPECT_EQ(tree->mModelIndex, 1);

    // the first dog's actor goes; the second still uses the model
    game->DeleteActor(zo_actor::getparentclass(first->GetActor()));
    EXPECT_EQ(zo_base_getnbactor(base), 2);
    EXPECT_EQ(zo_base_getnbmodel(base), 2);
    // Actor 0 has gone, so the second dog moves from 1 to 0 and the tree from 2 to 1.
    EXPECT_EQ(second->mActorIndex, 0);
    EXPECT_EQ(tree->mActorIndex, 1);
    EXPECT_EQ(first->mActorIndex, 0) << "not above the deleted one";

    // the tree and its model go (its destructor, as the last user)
    game->DeleteEntity(tree);
    // DeleteEntity() has already destroyed the object. Only the pointer's value is used here, to
    // take it out of the list that TearDown() deletes.
    entities.erase(std::find(entities.begin(), entities.end(), tree));
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(game->GetEntityCount(), 2);

    // the dog whose actor went before it still leaves its model's instance: the last
    // dog then frees the model and the array
    game->DeleteEntity(first);
    entities.erase(std::find(entities.begin(), entities.end(), first));
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    // The first dog still held index 0, which by now is the second dog's actor. Deleting the first
    // must neither remove that actor nor shift its number.
    EXPECT_EQ(second->mActorIndex, 0);
    game->DeleteEntity(second);
    entities.erase(std::find(entities.begin(), entities.end(), second));
    EXPECT_EQ(zo_base_getnbmodel(base), 0);
    EXPECT_EQ(zo_base_getnbactor(base), 0);
    EXPECT_EQ(WGEntity::m_pModelArray, nullptr);
    // Both calls accept null and leave the base as it is.
    game->DeleteEntity(nullptr);
    game->DeleteActor(nullptr);
}
