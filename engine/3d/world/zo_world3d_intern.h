// Helpers shared by the world files of this folder.
#pragma once

#include <cstdint>

struct zo_tscn3d;
struct zo_tworld3d;

// Gives the object the six outward faces of a cube of half side r about its position
// (flat, no material, one map channel), welds it, maps its faces and hides it.
void world3d_makecube(zo_tscn3d *scene, int32_t index, float r);

// Checks a sector or skin scene whose materials share the world's pictures: a purged
// material's picture is not the world's to lose, and a picture the check adds joins the
// world's list.
void world3d_checkscene(zo_tworld3d *world, zo_tscn3d *scene);
