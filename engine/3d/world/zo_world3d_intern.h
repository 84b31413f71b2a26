// Helpers shared by the world files of this folder.
#pragma once

#include <cstdint>

struct zo_tscn3d;

// Gives the object the six outward faces of a cube of half side r about its position
// (flat, no material, one map channel), welds it, maps its faces and hides it.
void world3d_makecube(zo_tscn3d *scene, int32_t index, float r);
