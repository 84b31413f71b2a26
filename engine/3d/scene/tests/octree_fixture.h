// Fixture of the octree tests: the scene fixture, with boxes as an owner's items and
// the build's classifier over them (tests/support/zo_testboxes.h).
#pragma once

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_octree.h"
#include "tests/support/zo_testboxes.h"

using TestBox = zotest::Box;
using TestOwner = zotest::BoxOwner;
inline constexpr auto &testclassify = zotest::classifyboxes;

class OctreeFixture : public SceneTest
{
};
