// Layouts that other code relies on: records read by scripts field by field, camera
// keys interpolated as position-and-quaternion records, scenes named by their address.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace
{

TEST(Eng3dRecords, LayoutsOfSharedRecords)
{
    EXPECT_EQ(sizeof(zo_teng3dcol3dinfo), 12u * 4);
    EXPECT_EQ(offsetof(zo_teng3dcol3dinfo, posx), 6u * 4);
    EXPECT_EQ(offsetof(zo_teng3dcol3dinfo, normz), 11u * 4);
    EXPECT_EQ(sizeof(zo_teng3dmatrix), 9u * 4);
    EXPECT_EQ(sizeof(zo_teng3dmatrix4), 16u * 4);
    EXPECT_EQ(sizeof(zo_teng3dquatern), 7u * 4);
    EXPECT_EQ(sizeof(zo_tscn3dcamerakey), sizeof(zo_teng3dquatern));
    EXPECT_EQ(offsetof(zo_tscn3d, name), 0u);
    EXPECT_EQ(offsetof(zo_tobj3d, name), 0u);
    EXPECT_EQ(sizeof(((zo_tobj3d *)nullptr)->name), 64u);
    // pointer-wide slots on this host
    EXPECT_EQ(sizeof(((zo_toctreeentry *)nullptr)->pointer), sizeof(void *));
    EXPECT_EQ(sizeof(((zo_tgeomfacelist *)nullptr)->trianglepointer), sizeof(void *));
    // a vertex record in the GEOM chunk is 52 bytes: thirteen 32-bit values
    EXPECT_EQ(sizeof(zo_tgeomvertex), 52u);
    EXPECT_EQ(sizeof(((zo_tmaterial3d *)nullptr)->handle3d), sizeof(void *));
}

} // namespace
