// The class layer's facade of the 3D core: every method is the core's operation.
#include <gtest/gtest.h>

#include "engine/classes/zo_eng3d.h"

namespace
{

TEST(Eng3dFacade, MethodsAreTheCoreOperations)
{
#define CHECK_SAME(module, name)                                                                   \
    EXPECT_EQ((void *)&zo_eng3d::name, (void *)&zo_eng3d_##name) << #name;
    ZO_ENG3D_CLASS(CHECK_SAME)
#undef CHECK_SAME
    EXPECT_EQ(zo_eng3d::getfcos(4096), -1.0f);
    EXPECT_EQ(zo_eng3d::degtoang(-90.0f), -2048);
    EXPECT_EQ(zo_eng3d::iabsolute(-3), 3);
}

} // namespace
