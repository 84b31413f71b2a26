// The effect manager: particles lists and effect files written with the engine's own
// field writer, the launch template each effect sets, and the emission countdown.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_render.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"
#include "framework/tests/framework_fixture.h"
#include "framework/wg_app.h"
#include "framework/wg_effect.h"
#include "framework/wg_minigame.h"
#include "platform/sdk/sdk.h"

namespace
{

// Gives each test a running game whose base owns an empty particle list, with the engine clock
// forced to 16 so that every update takes the same step. Tests put field files on the disc through
// addField(), load them through the single effect manager, and judge emission by two pieces of
// shared engine state: the launch template behind ptr_tparticleparam, and the particle list that
// launched() counts.
class EffectTest : public FrameworkTest
{
protected:
    WGMiniGame *game = nullptr;

    // The particle list is made by hand because the tests launch into a base that is not being
    // run. The timer is forced before the game exists, so no step is measured from the real clock.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        zo_sys_forcetimer(16.0f);
        game = new WGMiniGame;
        game->mBase = zo_base::newbase();
        ASSERT_NE(game->mBase, nullptr);
        // the particle list a running base has
        game->mBase->getbaseclass()->particle = zo_particle_newlistdebug("fx", 1);
    }

    // The manager goes first, while the game and its base are still there. The list was put into
    // the base by SetUp(), so it is freed here and the pointer cleared before the game is deleted.
    // A test that already ended the manager leaves a null instance, and deleting null does
    // nothing.
    void TearDown() override
    {
        delete WGEffectManager::getexistinginstance();
        zo_xarray_freedebug(game->mBase->getbaseclass()->particle, "fx", 1);
        game->mBase->getbaseclass()->particle = nullptr;
        delete game;
        zo_sys_forcetimer(0.0f);
        FrameworkTest::TearDown();
    }

    // An engine field file on the disc, keys in the given order.
    void addField(const std::string &path,
                  const std::vector<std::pair<std::string, std::string>> &keys) const
    {
        // The field is saved to the user file "made.fld", then its bytes are copied to the disc
        // path. The same user file serves each call, so the copy has to be taken before the next
        // field is saved.
        zo_tfield *f = zo_field_new();
        for (const auto &k : keys)
            zo_field_insertkey(f, k.first.c_str(), k.second.c_str(), "");
        zo_field_save(f, "made.fld");
        zo_field_free(f);
        driver.platform().addDiscFile(path,
                                      zotest::readFile(driver.platform().userFile("made.fld")));
    }

    // Reads through the global game rather than the fixture's pointer. The count is a running
    // total: the tests compare it with the sum of the launches so far, not with those of the last
    // frame.
    static int32_t launched()
    {
        return zo_xarray_getnbcell(g_pMiniGame->GetBaseRecord()->particle);
    }
};

} // namespace

// The list holds bare names, and the record's name shows what loading makes of them: "Fire"
// becomes "Fx/Fire.fld". Of the four entries only two give a record, as "rain" has no file and
// "FIRE" matches "Fire" without regard to case.
TEST_F(EffectTest, ListLoadsEachFileOnceSkipsMissingOnesAndTakesTheirPictures)
{
    addField("Fx/Fire.fld", {{"material", "flame"}, {"nbparticle", "2"}});
    addField("Fx/smoke.fld", {{"emiterperiod", "120"}});
    // five announced, four keys present; "rain" has no file; FIRE is Fire again
    addDiscFile("game/Particles.cfg", "PARTICLES_COUNT(\"5\")\n1(\"Fire\")\n2(\"rain\")\n"
                                      "3(\"smoke\")\n4(\"FIRE\")\n");
    WGEffectManager *fx = WGEffectManager::getinstance();
    fx->LoadParticlesFromFile("game/Particles.cfg", game->mBase);
    ASSERT_EQ(fx->GetEffectCount(), 2);
    EXPECT_STREQ(fx->GetEffect(0)->mName.getstrbuffer(), "Fx/Fire.fld");
    EXPECT_STREQ(fx->GetEffect(1)->mName.getstrbuffer(), "Fx/smoke.fld");
    // Without an "emiterperiod" key the interval is 0. With one, the countdown starts at the full
    // interval, while the life stays 0 until the effect is started.
    EXPECT_EQ(fx->GetEffect(0)->mInterval, 0.0f);
    EXPECT_EQ(fx->GetEffect(1)->mInterval, 120.0f);
    EXPECT_EQ(fx->GetEffect(1)->mCountdown, 120.0f);
    EXPECT_EQ(fx->GetEffect(1)->mLife, 0.0f);
    // the picture comes from the base: an 8 x 8 placeholder named after the material
    EXPECT_NE(zo_base_getnamedbitmap(game->mBase->getbaseclass(), "flame"), nullptr);
    // Only the fire names a material, so one bitmap is made; the smoke adds none.
    EXPECT_EQ(zo_base_getnbbitmap(game->mBase->getbaseclass()), 1);
    // loading the same path again, in any case, gives the same record
    EXPECT_EQ(fx->LoadParticle("fx/fire.FLD"), fx->GetEffect(0));
    EXPECT_EQ(fx->GetEffectCount(), 2);
}

// An empty list name is passed over silently, while a named but absent list is reported. The
// silent case is checked first, before the second load writes the message to the console.
TEST_F(EffectTest, MissingOrEmptyFilesLoadNothing)
{
    WGEffectManager *fx = WGEffectManager::getinstance();
    fx->LoadParticlesFromFile("", game->mBase);
    EXPECT_FALSE(zotest::consoleSaw("not found"));
    fx->LoadParticlesFromFile("game/none.cfg", game->mBase);
    EXPECT_TRUE(zotest::consoleSaw("File 'game/none.cfg' not found."));
    addDiscFile("Fx/empty.fld", "");
    EXPECT_EQ(fx->LoadParticle("Fx/empty.fld"), nullptr);
    EXPECT_EQ(fx->LoadParticle("Fx/none.fld"), nullptr);
    addDiscFile("Fx/junk.fld", "not a field at all");
    fx->LoadParticle("Fx/junk.fld"); // refused or empty, never a crash
    // The empty and absent files must leave no record, so the junk file is the only one that may
    // have added one.
    EXPECT_LE(fx->GetEffectCount(), 1);
}

TEST_F(EffectTest, EmissionSetsTheWholeTemplate)
{
    char shortname[64];
    // The render name is asked of the engine by its index, so the check for rendermode 5 below
    // follows the name there and back without spelling it out here.
    zo_baseed_getindexedrendershortname(5, shortname);
    addField("Fx/all.fld", {{"render", shortname},
                            {"collision", "1"},
                            {"gravity", "3"},
                            {"randomang", "1"},
                            {"lockangy", "1"},
                            {"logangz", "-1"},
                            {"maxspeed", "2.5"},
                            {"sizemap", "0.5"},
                            {"size", "12"},
                            {"rotation", "1,2,3"},
                            {"emitersize", "4,5,6"},
                            {"vector", "0,-1,0"},
                            {"globalcolor", "9,10,20,30"},
                            {"startcolor", "255,128,64,32"},
                            {"endcolor", "255,128,64,32"},
                            {"startscale", "1.5"},
                            {"endscale", "1.5"},
                            {"gravityspeed", "7"},
                            {"gravityfactor", "500"},
                            {"gravityground", "40"},
                            {"nbparticle", "3"}});
    WGEffectManager *fx = WGEffectManager::getinstance();
    FxData *effect = fx->LoadParticle("Fx/all.fld");
    ASSERT_NE(effect, nullptr);
    effect->mPosition = {1, 2, 3};
    // Emitting directly goes round the life and the countdown, so the template can be read after
    // exactly one emission.
    fx->EmitParticle(effect);
    const zo_tparticleparam *t = ptr_tparticleparam;
    // The bits come from collision 1, gravity 2, randomang 8, lockangy 256 and logangz 512, 779 in
    // all. Gravity 3 and logangz -1 count as set just as 1 does.
    EXPECT_EQ(t->flag, 1 | 2 | 8 | 256 | 512);
    EXPECT_EQ(t->lifecount, 5000) << "no life count reads as 5000";
    EXPECT_EQ(t->maxspeed, 2.5f);
    EXPECT_EQ(t->rendermode, 5);
    EXPECT_EQ(t->material, 0) << "an unknown material";
    EXPECT_EQ(t->model, nullptr);
    EXPECT_EQ(t->mapspan, 0.5f);
    EXPECT_EQ(t->size, 12.0f);
    EXPECT_EQ(t->posx, 1.0f);
    EXPECT_EQ(t->posz, 3.0f);
    EXPECT_EQ(t->angx, 0.0f);
    EXPECT_EQ(t->rotz, 3.0f);
    EXPECT_EQ(t->emity, 5.0f);
    EXPECT_EQ(t->diry, -1.0f);
    EXPECT_EQ(t->globalred, 10) << "the first element is not read";
    EXPECT_EQ(t->globalblue, 30);
    // Here the first of the four elements is used, as alpha: 255,128,64,32 ends with blue 32. In
    // "globalcolor" the same place is skipped.
    EXPECT_EQ(t->alpha, 255.0f);
    EXPECT_EQ(t->blue, 32.0f);
    EXPECT_EQ(t->jumpspeed, 7.0f);
    EXPECT_EQ(t->gravity, 0.5f) << "gravity factor / 1000, read whole";
    EXPECT_EQ(t->ground, 40.0f);
    EXPECT_EQ(launched(), 3);
}

// Collision needs exactly 1, since 2 and -1 give no flag, whereas gravity takes -4 and randomscale
// takes 9.
TEST_F(EffectTest, FlagRulesAndDefaults)
{
    const struct {
        const char *key, *value;
        int32_t flag;
    } cases[] = {
        {"collision", "1", 1},     {"collision", "2", 0},       {"collision", "-1", 0},
        {"gravity", "-4", 2},      {"randomdirection", "1", 4}, {"randomscale", "9", 16},
        {"randomvector", "1", 32}, {"randomrotation", "1", 64}, {"lockangx", "1", 128},
        {"lockangz", "1", 0}, // the key read is "logangz"
    };
    WGEffectManager *fx = WGEffectManager::getinstance();
    int n = 0;
    for (const auto &c : cases) {
        // Each case needs a path of its own, because loading a known path answers the record
        // already made and the new keys would not be seen.
        const std::string path = "Fx/f" + std::to_string(n++) + ".fld";
        addField(path, {{c.key, c.value}, {"lifecount", "77"}});
        FxData *effect = fx->LoadParticle(path.c_str());
        ASSERT_NE(effect, nullptr);
        fx->EmitParticle(effect);
        // The comparison is exact, so it also shows that no flag is carried over from the case
        // before: after gravity's 2, randomdirection reads 4 and not 6.
        EXPECT_EQ(ptr_tparticleparam->flag, c.flag) << c.key << " " << c.value;
        EXPECT_EQ(ptr_tparticleparam->lifecount, 77);
        EXPECT_EQ(ptr_tparticleparam->rendermode, -1) << "no render name";
    }
    EXPECT_EQ(launched(), 0) << "no particle count: none launched";
}

// A started effect with no period emits on each update; one with a period waits for its countdown.
// Both stop when their life has run out.
TEST_F(EffectTest, CountdownEmitsWhileTheEffectLives)
{
    addField("Fx/every.fld", {{"nbparticle", "1"}});
    addField("Fx/slow.fld", {{"nbparticle", "10"}, {"emiterperiod", "400"}});
    WGEffectManager *fx = WGEffectManager::getinstance();
    FxData *every = fx->LoadParticle("Fx/every.fld");
    FxData *slow = fx->LoadParticle("Fx/slow.fld");
    ASSERT_NE(every, nullptr);
    ASSERT_NE(slow, nullptr);
    fx->Update();
    EXPECT_EQ(launched(), 0) << "no life: no emission";
    // 10 x 16 a frame: a life of 1000 lasts 7 frames
    fx->StartEffect(every, 1000.0f, {0, 0, 0});
    // Each frame takes 160, so the period of 400 runs out on the third frame (480) and again on
    // the sixth. The totals therefore jump by 11 there: 2 to 13, then 15 to 26.
    fx->StartEffect(slow, 1000.0f, {0, 0, 0});
    const int32_t want[9] = {1, 2, 13, 14, 15, 26, 27, 27, 27};
    for (int frame = 0; frame < 9; frame++) {
        fx->Update();
        EXPECT_EQ(launched(), want[frame]) << "frame " << frame + 1;
    }
    // The seventh frame starts with 1000 - 6 x 160 = 40 left and still emits. The life then stops
    // at exactly 0 instead of going to -120.
    EXPECT_EQ(every->mLife, 0.0f);
    EXPECT_EQ(slow->mLife, 0.0f);
}

// An effect without a period would launch on its first update, so a count of 0 and an untouched
// life show that speed 0 stops both emission and ageing.
TEST_F(EffectTest, PausedGameStopsTheCountdown)
{
    addField("Fx/every.fld", {{"nbparticle", "1"}});
    WGApp *app = new WGApp(WGApp::WithoutStartUp());
    app->ChangeSpeed(0.0f);
    WGEffectManager *fx = WGEffectManager::getinstance();
    FxData *every = fx->LoadParticle("Fx/every.fld");
    ASSERT_NE(every, nullptr);
    fx->StartEffect(every, 100.0f, {0, 0, 0});
    fx->Update();
    EXPECT_EQ(launched(), 0);
    EXPECT_EQ(every->mLife, 100.0f);
    delete app;
}

namespace
{

// The counters belong to the test and not to the object, so a deletion can still be counted once
// the object is gone.
struct CountingObject : WGEffectObject {
    int *updates, *renders, *deleted;
    CountingObject(int *u, int *r, int *d) : updates(u), renders(r), deleted(d) {}
    ~CountingObject() override { ++*deleted; }
    void Update() override { ++*updates; }
    void Render() override { ++*renders; }
};

} // namespace

// AddObject() takes ownership whatever it answers: with all 64 places filled it returns 0 and
// deletes the object itself, so the caller must not delete it again.
TEST_F(EffectTest, ActiveObjectsAreUpdatedRenderedAndDeleted)
{
    int updates = 0, renders = 0, deleted = 0;
    WGEffectManager *fx = WGEffectManager::getinstance();
    for (int i = 0; i < WGEffectManager::MaxObjects; i++)
        ASSERT_EQ(fx->AddObject(new CountingObject(&updates, &renders, &deleted)), 1);
    EXPECT_EQ(fx->AddObject(new CountingObject(&updates, &renders, &deleted)), 0);
    EXPECT_EQ(deleted, 1) << "the one that found no place";
    fx->Update();
    game->Render(); // the game renders the effects
    EXPECT_EQ(updates, 64);
    EXPECT_EQ(renders, 64);
    // The manager is emptied while the counters the destructors write to are still in scope. The
    // 64 held objects and the refused one make 65.
    fx->DeleteAllEffects();
    EXPECT_EQ(deleted, 65);
    EXPECT_EQ(fx->mNbObjects, 0);
}

TEST_F(EffectTest, TheApplicationsFrameRunsTheEffects)
{
    addField("Fx/every.fld", {{"nbparticle", "2"}});
    // the frame step of the 60 Hz format, measured by the driver
    zo_sys_forcetimer(0.0f);
    sdk_settvformat(5);
    startFrames(17);
    WGApp *app = new WGApp(WGApp::WithoutStartUp());
    WGEffectManager *fx = WGEffectManager::getinstance();
    FxData *every = fx->LoadParticle("Fx/every.fld");
    ASSERT_NE(every, nullptr);
    fx->StartEffect(every, 1000.0f, {0, 0, 0});
    for (int frame = 1; frame <= 3; frame++) {
        flush();
        app->Update();
        // The step is now the measured 17, so a frame takes 10 x 17 = 170: the life reads 830,
        // 660, then 490. The record is read before the uninstall below, which ends the manager.
        EXPECT_EQ(every->mLife, 1000.0f - 170.0f * (float)frame) << "frame " << frame;
        EXPECT_EQ(launched(), 2 * frame);
    }
    app->AfterGameUninstall();
    EXPECT_EQ(WGEffectManager::getexistinginstance(), nullptr);
    delete app;
}
