// Bases holding skinned models: the skins follow a replaced world, are copied by a
// merge and come back from the level file, each registered with its base's world.
#include "engine/3d/world/tests/skin_fixture.h"

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_base.h"

using namespace skintest;

namespace
{

class BaseSkinTest : public SkinTest
{
protected:
    // The model's skin has a level-0 scene holding the object, and the world knows
    // the scene's material.
    static void expectskin(zo_tbase *base, int32_t model, const char *what)
    {
        ASSERT_LT(model, base->nbmodel) << what;
        zo_tskin *skin = base->model[model].skin;
        ASSERT_NE(skin, nullptr) << what;
        EXPECT_NE(zo_scn3d_getnamedobj3d(zo_skin_getscn3d(skin, 0), "stem"), nullptr) << what;
        EXPECT_NE(zo_world3d_getnamedmaterial3d(base->world, "skinpic"), nullptr) << what;
    }
};

TEST_F(BaseSkinTest, SkinsFollowTheWorldMergesAndTheFile)
{
    zo_tbase *base = zo_base_new();
    zo_base_insertmodel(base, "leaf");
    zo_tskin *skin = zo_skin_new();
    zo_skin_setscn3d(base->world, skin, namedscene({"stem"}));
    base->model[0].skin = skin;
    expectskin(base, 0, "made");

    zo_tworld3d *replacement = zo_world3d_createemptyworld3d();
    zo_base_insertworld3d(base, replacement);
    EXPECT_EQ(base->world, replacement);
    expectskin(base, 0, "after the world was replaced");

    zo_tbase *other = zo_base_new();
    zo_base_merge(other, base);
    expectskin(other, 0, "merged");
    EXPECT_NE(other->model[0].skin, base->model[0].skin) << "a copy of its own";

    ASSERT_EQ(zo_base_save(base, "leaf.wld"), 0);
    zo_tbase *back = zo_base_load("leaf.wld");
    ASSERT_NE(back, nullptr);
    expectskin(back, 0, "read back");

    zo_base_free(back);
    zo_base_free(other);
    zo_base_free(base);
}

} // namespace
