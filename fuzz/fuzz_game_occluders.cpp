// Fuzz target of the occluding-scenery files: the input is installed as a file and read
// by the game mode over a level whose sector 0 holds the objects "hedge" and "shed";
// the occluders run a few frames for one and two players and are unloaded, and every
// block comes back.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/world/zo_base.h"
#include "framework/wg_launchscreen.h"
#include "game/core/coregame.h"
#include "game/core/minigame.h"
#include "game/core/transparentobject.h"

namespace
{

const char occluderfuzz_path[] = "config/VisibilityOccludingEntity.cfg";

class FuzzMode : public MiniGame
{
public:
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        filefuzz_limitmemory();
        installed = true;
    }
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_sys_forcetimer(16.0f);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(occluderfuzz_path, data, (int32_t)size);
    {
        CoreGame *game = new CoreGame;
        game->mBase = zo_base::newbase();
        zo_tworld3d *world = zo_world3d_createemptyworld3d();
        zo_tscn3d *scene = zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, 0));
        zo_scn3d_createbox(scene, "hedge", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_scn3d_createbox(scene, "shed", 100, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        zo_base_insertworld3d(game->GetBaseRecord(), world);
        FuzzMode *mode = new FuzzMode;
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
    }
    zo_filememory_uninstall(occluderfuzz_path);
    zo_sys_forcetimer(0.0f);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
