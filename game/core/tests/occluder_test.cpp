// Occluding scenery: the face alpha and render mode, the fade between its limits and
// its rest, the box tests for one and two players, and the level's occluder file and
// world elements loaded by the game mode.
#include <gtest/gtest.h>

#include <memory>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_profile.h"
#include "tests/support/zo_testrender3d.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_camera.h"
#include "game/core/coregame.h"
#include "game/core/tests/world_fixture.h"
#include "game/core/transparentobject.h"

namespace
{

// Offers two settings. box() makes a loose object for tests that drive the fading classes
// directly; level() fills the base's world with named objects for tests that go through the game
// mode.
class OccluderTest : public WorldTest
{
protected:
    // Only box() fills this, and TearDown frees it. level() leaves it null, because its scene
    // belongs to a world handed to the base and must not be freed here.
    zo_tscn3d *scene = nullptr; // the level's sector 0 scene, or a loose one

    void TearDown() override
    {
        if (scene)
            zo_scn3d_free(scene);
        WorldTest::TearDown();
    }
    // A loose box object of six faces whose colours carry alpha 200 and red 40, and a
    // second colour of alpha 99.
    zo_tobj3d *box()
    {
        // Call box() once per test: a second call would replace the pointer, and TearDown would
        // free only the later scene.
        scene = zo_scn3d_new();
        zo_scn3d_createbox(scene, "wall", 0, 0, 0, 10, 10, 10, 0, 0, 200, 40, 50, 60);
        zo_tobj3d *o = zo_scn3d_getnamedobj3d(scene, "wall");
        // When the lookup fails the loop is skipped and null is returned, for the caller to assert
        // on.
        for (int32_t f = 0; o && f < zo_obj3d_getnbface(o); f++)
            zo_obj3d_setfacecolor(o, f, 1, 99, 1, 2, 3);
        return o;
    }
    static int alpha(zo_tobj3d *o, int face = 0, int channel = 0)
    {
        // Starts at -1, which no real alpha equals, so a read that writes nothing cannot pass for
        // a transparent face.
        int32_t a = -1, r, g, b;
        zo_obj3d_getfacecolor(o, face, channel, &a, &r, &g, &b);
        return a;
    }
    // A level whose sector 0 holds the objects "hedge", "shed" and "[pos]Tree" besides
    // the empty world's own.
    void level()
    {
        zo_tworld3d *world = zo_world3d_createemptyworld3d();
        zo_tscn3d *s = zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 0));
        zo_scn3d_createbox(s, "hedge", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "shed", 100, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "[pos]Tree", 0, 0, 0, 1, 1, 1, 0, 0, 255, 255, 255, 255);
        zo_tobj3d *tree = zo_scn3d_getnamedobj3d(s, "[pos]Tree");
        // A failed ASSERT in a helper leaves only the helper, not the test that called it.
        ASSERT_NE(tree, nullptr);
        // A place unlike the origin, which the world element test later expects its actor to take
        // over.
        tree->posx = 300;
        tree->posy = -20;
        tree->posz = 40;
        zo_base_insertworld3d(game->GetBaseRecord(), world);
        ASSERT_NE(levelObject("hedge"), nullptr);
    }
    // Looks the object up through the base's current world on each call, so level() must have
    // inserted its world first.
    zo_tobj3d *levelObject(const char *name)
    {
        zo_tworld3d *world = zo_base_getworld3d(game->GetBaseRecord());
        return zo_scn3d_getnamedobj3d(
            zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 0)), name);
    }
};

} // namespace

TEST_F(OccluderTest, FadeInRisesToTheMaximumThenLeavesTheFacesAlone)
{
    zo_tobj3d *o = box();
    ASSERT_NE(o, nullptr);
    TransparentObject fading(o, 0, 255, true);
    for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++) {
        EXPECT_EQ(zo_obj3d_getfacerender(o, f, 0), 25);
        EXPECT_EQ(alpha(o, f), 0);
    }
    int updates = 0;
    // The limit of 100 keeps a fade that never comes to rest from hanging the test.
    while (fading.mFadeSpeed != 0.0f && updates < 100) {
        fading.Update();
        updates++;
        EXPECT_EQ(alpha(o), (int)fading.mAlpha);
    }
    // Alpha starts at 0: 25 updates bring it to 250, and the 26th would make 260, so it is cut to
    // 255 and the speed becomes 0.
    EXPECT_EQ(updates, 26) << "25 steps of 10, the last one cut at 255";
    EXPECT_EQ(alpha(o, 5), 255);
    int32_t a, r, g, b;
    zo_obj3d_getfacecolor(o, 3, 0, &a, &r, &g, &b);
    // Red and blue are still those box() gave: writing the alpha must read the face's colour back
    // and keep it.
    EXPECT_EQ(r, 40);
    EXPECT_EQ(b, 60);
    EXPECT_EQ(alpha(o, 3, 1), 99) << "only the first colour takes the alpha";
    // at rest: nothing is written any more
    zo_obj3d_setfacecolor(o, 0, 0, 7, 40, 50, 60);
    fading.Update();
    EXPECT_EQ(alpha(o), 7);
}

TEST_F(OccluderTest, StepOverALimitIsCutAndStops)
{
    zo_tobj3d *o = box();
    const struct {
        float alpha, speed, after;
    } cases[] = {
        {250, 10, 255}, {255, 10, 255}, {60, -10, 58}, {58, -10, 58}, {100, -10, 90},
    };
    // Alpha and speed are set by hand, so each row tests one step: 250 + 10 is cut to 255, 60 - 10
    // to 58, and both stop the fade. 100 - 10 = 90 lies between the limits and keeps its speed.
    for (const auto &c : cases) {
        TransparentObject t(o, 58, 255, false);
        t.mAlpha = c.alpha;
        t.mFadeSpeed = c.speed;
        t.UpdateAlpha();
        EXPECT_EQ(t.mAlpha, c.after) << c.alpha << " + " << c.speed;
        EXPECT_EQ(t.mFadeSpeed, c.after == 255 || c.after == 58 ? 0.0f : c.speed);
        EXPECT_EQ(alpha(o), (int)c.after);
    }
}

TEST_F(OccluderTest, OccluderFadesOutWhileTheSegmentCrossesABoxAndBackAfter)
{
    zo_tobj3d *o = box();
    // the box between eye (0, 0, 1000) and a player at the origin; corners swapped
    VisibilityOccludingEntity hedge(o, {50, 50, 600}, {-50, -50, 500}, false);
    // The constructor sorts the corners on each axis, so callers may give them in any order.
    EXPECT_EQ(hedge.mBoxMin[0].x, -50.0f);
    EXPECT_EQ(hedge.mBoxMax[0].z, 600.0f);
    // The line from the eye to hidden runs down the z axis, straight through the box. The line to
    // seen has x = 120 at z 600 and x = 150 at z 500, so it passes outside the box, which ends at
    // x 50.
    const zo_vector3d eye(0, 0, 1000), hidden(0, 0, 0), seen(300, 0, 0);
    EXPECT_EQ(alpha(o), 255);
    hedge.Update(seen, eye);
    EXPECT_EQ(hedge.mAlpha, 255.0f) << "a new occluder rests opaque until it occludes";
    EXPECT_EQ(hedge.mFadeSpeed, 0.0f);
    int updates = 0;
    do {
        hedge.Update(hidden, eye);
        updates++;
    } while (hedge.mAlpha > 58.0f && updates < 100);
    // 255 less 19 steps of 10 is 65; the 20th step would give 55 and is cut to 58.
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(alpha(o), 58);
    hedge.Update(hidden, eye);
    EXPECT_EQ(hedge.mAlpha, 58.0f);
    updates = 0;
    do {
        hedge.Update(seen, eye);
        updates++;
    } while (hedge.mAlpha < 255.0f && updates < 100);
    // The way back takes as long: 58 plus 19 steps is 248, and the 20th is cut to 255.
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(alpha(o), 255);

    // a second box, given with its corners in order, catches the other player
    hedge.AddBoundingBox({100, -50, 500}, {200, 50, 600});
    // At this box's depth the line to seen has x between 120 and 150, inside 100 to 200. One
    // update is enough, since the first blocked one already lowers the alpha.
    hedge.Update(seen, eye);
    EXPECT_LT(hedge.mAlpha, 255.0f);
}

TEST_F(OccluderTest, EitherOfTwoPlayersKeepsItFaded)
{
    zo_tobj3d *o = box();
    VisibilityOccludingEntity hedge(o, {-50, -50, 500}, {50, 50, 600}, false);
    const zo_vector3d eye(0, 0, 1000), hidden(0, 0, 0), seen(300, 0, 0);
    const struct {
        zo_vector3d first, second;
        bool faded;
    } cases[] = {
        {hidden, seen, true},
        {seen, hidden, true},
        {hidden, hidden, true},
        {seen, seen, false},
    };
    // The same occluder serves all the rows, so each starts from the alpha the last one left. 25
    // updates are more than the 20 a full fade takes in either direction.
    for (const auto &c : cases) {
        for (int i = 0; i < 25; i++)
            hedge.Update(c.first, c.second, eye);
        EXPECT_EQ(hedge.mAlpha, c.faded ? 58.0f : 255.0f);
    }
}

TEST_F(OccluderTest, BoxesAreDrawnOnlyByTheOnePlayerUpdateOfAnObjectThatShowsThem)
{
    zo_profile_disable();
    auto recorder = std::make_unique<zotest::Render3DRecorder>();
    recorder->setCapability(3, 0);
    zo_eng3d_install(0x020, 90);
    // the renderer's identity matrix looks along +z from the base's camera
    zo_base_setcamerapos(game->GetBaseRecord(), 0, -100, 0);
    const zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *zo_world3d_getmatrix(zo_base_getworld3d(game->GetBaseRecord())) = identity;
    zo_tobj3d *o = box();
    // Eye and player share x and y, with the box between them at z 400 to 500, so the segment
    // crosses it in each row.
    const zo_vector3d eye(0, -100, 0), player(0, -100, 900);
    const struct {
        bool show, twoPlayers;
        int32_t shaders;
    } cases[] = {
        {true, false, 12}, // the box's twelve edges
        {true, true, 0},
        {false, false, 0},
    };
    for (const auto &c : cases) {
        // A new occluder per row starts with speed 0, so the -10 checked below comes from this one
        // update.
        VisibilityOccludingEntity hedge(o, {-50, -150, 400}, {50, -50, 500}, c.show);
        // Drops the calls of the row before, so the count below is this row's alone.
        recorder->clear();
        zo_eng3d_begin3d();
        if (c.twoPlayers)
            hedge.Update(player, player, eye);
        else
            hedge.Update(player, eye);
        zo_eng3d_end3d();
        EXPECT_EQ(recorder->count("render3dshader"), c.shaders)
            << "show " << c.show << ", two players " << c.twoPlayers;
        // Checked in all the rows: the fade does not depend on whether the box is drawn.
        EXPECT_EQ(hedge.mFadeSpeed, -10.0f) << "the segment crosses the box";
    }
    // The recorder is a local and dies at the end of this test, before TearDown runs, so the core
    // has to be uninstalled here.
    zo_eng3d_uninstall();
}

TEST_F(OccluderTest, GameModeLoadsOneOccluderPerNameWithABoxPerEntry)
{
    // The world must be in place before the file is loaded, because the entries' names are looked
    // up among its objects.
    level();
    CharacterMode *mode = installMode();
    addDiscFile(
        "config/VisibilityOccludingEntity.cfg",
        "NB,4\n"
        "Name.0,hedge\nBoundMax.0(\"50,50,600\")\nBoundMin.0(\"-50,-50,500\")\nShowBounds.0,0\n"
        "Name.1,nothing\nBoundMax.1,1,1,1\nBoundMin.1,0,0,0\n"
        "Name.2,shed\nBoundMax.2,1,1,1\nBoundMin.2,0,0,0\nShowBounds.2,1\n"
        "Name.3,hedge\nBoundMax.3(\"200,50,600\")\nBoundMin.3(\"100,-50,500\")\n"
        "Name.4,shed\nBoundMax.4,1,1,1\nBoundMin.4,0,0,0\n");
    // Entry 0 makes the hedge, entry 1 names no object, entry 2 makes the shed, and entry 3 finds
    // the hedge again and gives it a second box. The occluders stand in the order in which their
    // names first appear.
    mode->LoadVisibilityOccludingEntity("config/VisibilityOccludingEntity.cfg");
    ASSERT_EQ(mode->mOccludingEntities.size(), 2u) << "the missing object is skipped";
    VisibilityOccludingEntity *hedge = mode->mOccludingEntities[0];
    EXPECT_EQ(hedge->mObject, levelObject("hedge"));
    ASSERT_EQ(hedge->mBoxMin.size(), 2u);
    EXPECT_EQ(hedge->mBoxMin[1].x, 100.0f);
    EXPECT_FALSE(hedge->mShowBounds);
    EXPECT_EQ(mode->mOccludingEntities[1]->mBoxMin.size(), 1u) << "NB 4 reads entries 0 to 3";
    EXPECT_TRUE(mode->mOccludingEntities[1]->mShowBounds);
    EXPECT_EQ(zo_obj3d_getfacerender(levelObject("hedge"), 0, 0), 25);

    game->mCamera = new WGCamera;
    // HideWorldElements is given only the players. The eye is the game's camera, so it must exist
    // before the first call.
    game->mCamera->InitPosition({0, 0, 1000}, 0, 0, 0);
    // For this player the line has x 120 to 150 at z 600 to 500: it misses the hedge's first box
    // and crosses the one from entry 3. The shed's box spans only 0 to 1 on each axis and is
    // missed, so the shed stays opaque.
    for (int i = 0; i < 20; i++)
        mode->HideWorldElements({300, 0, 0});
    EXPECT_EQ(hedge->mAlpha, 58.0f);
    EXPECT_EQ(mode->mOccludingEntities[1]->mAlpha, 255.0f);
    // At the hedge's depth these lines are 360 to 450 units to either side, clear of both boxes.
    // 20 updates bring it from 58 back to 255.
    for (int i = 0; i < 20; i++)
        mode->HideWorldElements({900, 0, 0}, {-900, 0, 0});
    EXPECT_EQ(hedge->mAlpha, 255.0f);
    mode->UnloadVisibilityOccludingEntity();
    EXPECT_TRUE(mode->mOccludingEntities.empty());
    // a missing file loads nothing; what the mode still holds goes with it
    mode->LoadVisibilityOccludingEntity("config/none.cfg");
    EXPECT_TRUE(mode->mOccludingEntities.empty());
    mode->LoadVisibilityOccludingEntity("config/VisibilityOccludingEntity.cfg");
    EXPECT_EQ(mode->mOccludingEntities.size(), 2u);
}

TEST_F(OccluderTest, WorldElementLoadsWithoutThePlaceMarkAndTakesItsPlace)
{
    level();
    CharacterMode *mode = installMode();
    {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_createbox(s, "trunk", 0, 0, 0, 5, 5, 5, 0, 0, 255, 255, 255, 255);
        // The save goes to the platform's user files while the loader reads the disc, so the bytes
        // are copied across under the path the mode will open.
        zo_scn3d_save(s, "tree.scn");
        zo_scn3d_free(s);
        driver.platform().addDiscFile("levels/Elements/Tree.scn",
                                      zotest::readFile(driver.platform().userFile("tree.scn")));
    }
    mode->LoadWorldElement("Tree");
    // No file is named after this element: the mark is dropped for the path, so both calls read
    // Tree.scn, but it is kept in the element's name.
    mode->LoadWorldElement("Tree[Pos]");
    ASSERT_NE(mode->mWorldElements, nullptr);
    ASSERT_EQ(mode->mWorldElements->size(), 2u);
    // A reference into mWorldElements, valid only until UnloadWorldElements empties it.
    const WorldElement &e = (*mode->mWorldElements)[1];
    EXPECT_STREQ((*mode->mWorldElements)[0].mName.getstrbuffer(), "[Elmt]Tree");
    EXPECT_STREQ(e.mName.getstrbuffer(), "[Elmt]Tree[Pos]");
    // The load call passes only a name, so both values are set by the loading code.
    EXPECT_EQ(e.mValue1, 128.0f);
    EXPECT_EQ(e.mValue2, 0.2f);
    zo_tbase *base = game->GetBaseRecord();
    // The actor is already in the base after loading; InitWorldElements is needed only to place
    // it.
    zo_tactor *marked = zo_base_getnamedactor(base, "[Elmt]Tree[Pos]");
    ASSERT_NE(marked, nullptr);
    ASSERT_NE(zo_actor_getskin(marked), nullptr) << "the scene without the mark was loaded";

    // Matches each element with a level object named by the place mark and the element's own name.
    // "Tree" finds "[pos]Tree"; "Tree[Pos]" would need an object carrying the mark before that
    // whole name, and level() makes none.
    mode->InitWorldElements();
    zo_tactor *actor = zo_base_getnamedactor(base, "[Elmt]Tree");
    ASSERT_NE(actor, nullptr);
    EXPECT_NE(mode->mWorldElements->front().mActor, nullptr);
    float x, y, z;
    zo_actor_getpos(actor, &x, &y, &z);
    EXPECT_EQ(x, 300.0f) << "placed on the level's [pos]Tree object, mark of any case";
    EXPECT_EQ(y, -20.0f);
    EXPECT_EQ(z, 40.0f);
    zo_actor_getpos(marked, &x, &y, &z);
    EXPECT_NE(x, 300.0f) << "no [Pos] object names this one";

    // Must take the actors and the models out of the base as well as the list entries. The list
    // object itself remains, empty, so it can still be read below.
    mode->UnloadWorldElements();
    EXPECT_EQ(zo_base_getnamedactor(base, "[Elmt]Tree"), nullptr);
    EXPECT_EQ(zo_base_getnamedmodel(base, "[Elmt]Tree[Pos]"), nullptr);
    EXPECT_TRUE(mode->mWorldElements->empty());
}
