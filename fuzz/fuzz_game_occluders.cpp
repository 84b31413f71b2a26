// Fuzz target of the occluding-scenery files: the input is installed as a file and read
// by the game mode over a level whose sector 0 holds the objects "hedge" and "shed";
// the occluders run a few frames for one and two players and are unloaded, and every
// block comes back.
#include "fuzz/game_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "framework/wg_launchscreen.h"
#include "game/core/coregame.h"
#include "game/core/transparentobject.h"

static const char occluderfuzz_path[] = "config/VisibilityOccludingEntity.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{occluderfuzz_path, data, size}}, 16.0f, [&] {
        CoreGame *game = wgfuzz_newgame<CoreGame>();
        zo_tworld3d *world = zo_world3d_createemptyworld3d();
        zo_tscn3d *scene = zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 0));
        zo_scn3d_createbox(scene, "hedge", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_scn3d_createbox(scene, "shed", 100, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_base_insertworld3d(game->GetBaseRecord(), world);
        GameFuzzMode *mode = new GameFuzzMode;
        game->SetRootGame(mode);
        mode->LoadVisibilityOccludingEntity(occluderfuzz_path);
        for (int i = 0; i < 4; i++) {
            mode->HideWorldElements({0, 0, 0});
            mode->HideWorldElements({0, 0, 0}, {500, 0, 0});
        }
        mode->UnloadVisibilityOccludingEntity();
        mode->LoadVisibilityOccludingEntity(occluderfuzz_path);
        delete game; // the mode's end frees what it still holds
        delete WGLoadingScreen::getexistinginstance();
    });
    return 0;
}
