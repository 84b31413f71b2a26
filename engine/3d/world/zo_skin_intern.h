// Helpers shared by the skin files of this folder.
#pragma once

#include <cstdint>

struct zo_tskin;
struct zo_tscn3d;
struct zo_tskinvertexlink;
struct zo_txarray;

extern const char skin_source[];

// The links of a weld as one run of cells (null, 0 for none).
zo_tskinvertexlink *skin_links(zo_txarray *links, int32_t *count);
// Frees the welds of a level and their links; the level's count goes to 0.
void skin_freewelds(zo_tskin *skin, int32_t level);
// Frees the animation list.
void skin_freeanims(zo_tskin *skin);
// Drops, unfreed, the rotation keys that objects of the level borrow from level 0.
void skin_dropborrowedkeys(zo_tskin *skin, int32_t level);
// Gives the objects of a scene the rotation keys of the source's objects of the same
// name (ASCII case ignored), shared, freeing keys of their own; answers the number of
// source objects unmatched.
int32_t skin_sharekeys(zo_tscn3d *source, zo_tscn3d *scene, bool report);
// Drops every object's rotation keys unfreed and recounts the scene.
void skin_dropkeys(zo_tscn3d *scene);
// zo_scn3d_check on a scene whose pictures may belong to a world: the materials the
// check keeps hold the same pictures afterwards, and no picture of theirs is freed.
void skin_checkscene(zo_tscn3d *scene);

// 1 when name begins with the prefix, ASCII case ignored.
inline bool skin_hasprefix(const char *name, const char *prefix)
{
    for (; *prefix; name++, prefix++) {
        char a = *name, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = (char)(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}
