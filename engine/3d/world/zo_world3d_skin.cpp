// The skins a world draws: each installed level-of-detail scene is listed in the
// world's installed-skin list, so that the world's material upload reaches it.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_xarray.h"

static const char worldskin_source[] = "zo_world3d_skin";

void zo_world3d_installskin(zo_tworld3d *world, zo_tskin *skin, int32_t level)
{
    zo_tscn3d *scene = zo_skin_getscn3d(skin, level);
    if (!world || !scene)
        return;
    // the list exists while the world is installed
    auto **cell =
        world->skin
            ? (zo_tscn3d **)zo_xarray_insertcellfirstdebug(world->skin, worldskin_source, __LINE__)
            : nullptr;
    if (cell)
        *cell = scene;
    zo_scn3d_install(scene);
}

void zo_world3d_uninstallskin(zo_tworld3d *world, zo_tskin *skin, int32_t level)
{
    zo_tscn3d *scene = zo_skin_getscn3d(skin, level);
    if (!world || !scene)
        return;
    zo_scn3d_uninstall(scene);
    zo_scn3d_setflag(scene, 0);
    // the list names the scenes still drawn: a scene freed after this must not stay
    if (!world->skin)
        return;
    for (int32_t k = zo_xarray_getnbcell(world->skin) - 1; k >= 0; k--) {
        auto **cell = (zo_tscn3d **)zo_xarray_getcell(world->skin, k, 0);
        if (cell && *cell == scene)
            zo_xarray_deletecelldebug(world->skin, k, worldskin_source, __LINE__);
    }
}
