// Fuzz target of the framework's effect files: the input is installed as an engine
// field file "Fx/fuzz.fld" and loaded by the effect manager (also through a particles
// list naming it), launched into a running base's particle list and counted down over a
// few frames; deleting the manager and the game leaves no block.
#include "fuzz/file_fuzz.h"

#include "engine/3d/render/zo_particle.h"
#include "engine/classes/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/world/zo_base.h"
#include "framework/wg_effect.h"
#include "framework/wg_minigame.h"

static const char wgeffectfuzz_path[] = "Fx/fuzz.fld";
static const char wgeffectfuzz_list[] = "PARTICLES_COUNT(\"2\")\n1(\"fuzz\")\n2(\"FUZZ\")\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_sys_forcetimer(16.0f);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(wgeffectfuzz_path, data, (int32_t)size);
    zo_filememory_directinstall("Particles.cfg", wgeffectfuzz_list,
                                (int32_t)sizeof wgeffectfuzz_list - 1);
    {
        WGMiniGame *game = new WGMiniGame;
        game->mBase = zo_base::newbase();
        if (game->mBase)
            game->mBase->getbaseclass()->particle =
                zo_xarray_newarraydebug((int32_t)sizeof(zo_tparticle), "fuzz", 1);
        WGEffectManager *fx = WGEffectManager::getinstance();
        fx->LoadParticlesFromFile("Particles.cfg", game->mBase);
        FxData *effect = fx->LoadParticle(wgeffectfuzz_path);
        if (fx->GetEffectCount() > 1 || (effect && fx->GetEffect(0) != effect))
            abort();
        if (effect) {
            fx->StartEffect(effect, 500.0f, {0, 0, 0});
            for (int i = 0; i < 4; i++)
                fx->Update();
        }
        delete fx;
        if (game->mBase) {
            zo_xarray_freedebug(game->mBase->getbaseclass()->particle, "fuzz", 1);
            game->mBase->getbaseclass()->particle = nullptr;
        }
        delete game;
    }
    zo_filememory_uninstall("Particles.cfg");
    zo_filememory_uninstall(wgeffectfuzz_path);
    zo_sys_forcetimer(0.0f);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
