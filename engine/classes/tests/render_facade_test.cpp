// The render facades collect a polygon in the immediate buffer and look up render names
// as the module does.
#include <gtest/gtest.h>

#include "engine/classes/zo_baseed.h"
#include "engine/classes/zo_render.h"

namespace
{

TEST(RenderFacade, CollectsAPolygonAndFindsShortNames)
{
    zo_render::begin(ZO_RENDER_BEGINTWOSIDED);
    zo_render::vertex(1, 2, 3, 255, 255, 255);
    zo_render::mapchannel(4, 5);
    zo_render::vertex(6, 7, 8, 255, 255, 255);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 2);
    EXPECT_EQ(ptr_teng3d->renderpoint[1].x, 6.0f);
    EXPECT_EQ(ptr_teng3d->renderpoint[0].u[0], 4.0f);
    EXPECT_EQ(ptr_trenderdirect->maxchannel, 1);
    zo_render::begin(ZO_RENDER_BEGINTWOSIDED);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 0);
    EXPECT_EQ(zo_baseed::getrendershortnameindex("GMH"), 25);
    EXPECT_EQ(zo_baseed::getrendershortnameindex("gourmapalpha"), -1);
}

} // namespace
