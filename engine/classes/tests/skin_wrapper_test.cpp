// The skin wrapper: bound once to its skin, forwarding the animation queries, answering
// the scene wrapper of a level, and gone with the skin.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/3d/world/zo_world3d.h"
#include "engine/classes/zo_skin.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"

#include <gtest/gtest.h>

namespace
{

// Builds a skin record with one scene and two animations, then checks that its wrapper answers
// from that record. The scene's wrapper is reached through the skin's, and both disappear when the
// skin is freed. The world is needed for setting the scene and for freeing the skin, so it is
// released last.
class SkinWrapper : public ClassTest
{
};

TEST_F(SkinWrapper, ForwardsAndGoesWithItsSkin)
{
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    zo_tskin *skin = zo_skin_new();
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertobj3d(scene, "body", 0, 0, 0);
    zo_skin_setscn3d(world, skin, scene);
    for (const char *name : {"walk", "run"}) {
        // Inserting at the current count appends. The table may move on the next insertion, so the
        // pointer is used within this pass and the later changes go through skin->anim.
        auto *a = (zo_tskinanim *)zo_array_insertcelldebug(&skin->nbanim, (void **)&skin->anim,
                                                           sizeof(zo_tskinanim), skin->nbanim,
                                                           "test", __LINE__);
        zo_str_copy(a->name, name);
        a->size = 4;
        a->blendanim = -1;
    }
    // The second animation starts behind the four of the first and names animation 0 as its blend
    // partner.
    skin->anim[1].start = 4;
    skin->anim[1].blendanim = 0;

    zo_skin *w = zo_skin::getparentclass(skin);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zo_skin::getparentclass(skin), w) << "one wrapper per record";
    EXPECT_EQ(w->getbaseclass(), skin);
    EXPECT_EQ(w->getnbanim(), 2);
    // The name is found without regard to case, at the index of "run".
    EXPECT_EQ(w->getnamedanim("RUN"), 1);
    EXPECT_STREQ(w->getanimname(0), "walk");
    EXPECT_EQ(w->getanimstart(1), 4);
    EXPECT_EQ(w->getanimsize(1), 4);
    EXPECT_EQ(w->getanimblendanim(1), 0);
    zo_scn3d *level0 = w->getscn3d(0);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->getbaseclass(), scene);
    // The skin was given a scene for level 0 alone, so level 1 answers null.
    EXPECT_EQ(w->getscn3d(1), nullptr);
    EXPECT_EQ(blocksTagged(zo_skin::source), 1);
    zo_skin_free(world, skin);
    EXPECT_EQ(blocksTagged(zo_skin::source), 0) << "the wrapper went with the skin";
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 0) << "and the scene's with the scene";
    zo_world3d_free(world);
}

} // namespace
