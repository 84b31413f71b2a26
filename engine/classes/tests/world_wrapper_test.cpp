// Wrappers of level elements: a light's wrapper bound until the light is freed, and
// the graph view answering from the record it holds.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_light.h"
#include "engine/classes/zo_pathfind.h"
#include "engine/kernel/zo_sys.h"

#include <gtest/gtest.h>

namespace
{

class WorldWrapper : public ClassTest
{
};

TEST_F(WorldWrapper, LightWrapperLivesWithItsLight)
{
    zo_tlight *light = zo_light_new();
    zo_light *w = zo_light::getparentclass(light);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zo_light::getparentclass(light), w) << "one wrapper per record";
    EXPECT_EQ(w->getbaseclass(), light);
    EXPECT_EQ(w->setactor(), light);
    EXPECT_EQ(zo_light_isactor(light), 1);
    EXPECT_EQ(blocksTagged(zo_light::source), 1);
    // a copy is not bound to the wrapper
    zo_tlight *copy = zo_light_copy(light);
    EXPECT_EQ(copy->parent, nullptr);
    zo_light_free(copy);
    zo_light_free(light);
    EXPECT_EQ(blocksTagged(zo_light::source), 0) << "freeing the light deletes its wrapper";
}

TEST_F(WorldWrapper, GraphViewForwardsToItsRecord)
{
    zo_tpathfind *graph = zo_pathfind_new();
    zo_pathfind_insertnode(graph);
    zo_pathfind_insertnode(graph);
    zo_pathfind_setnodepos(graph, 1, 1.0f, 2.0f, 3.0f);
    zo_pathfind_linknode(graph, 0, 1, 6.0f);
    zo_sys_initrandom(4);
    zo_pathfind_buildway(graph);
    zo_pathfind view = {graph};
    float x, y, z, radius, length;
    view.getnodepos(1, &x, &y, &z);
    EXPECT_EQ(y, 2.0f);
    int32_t next;
    EXPECT_EQ(view.getnodeway(0, 1, &next, &radius, &length), 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(radius, 6.0f);
    EXPECT_EQ(view.getnodeway(1, 0, &next, &radius, &length), -1);
    zo_pathfind_free(graph);
}

} // namespace
