// Fuzz target of the framework's effect files: the input is installed as an engine
// field file "Fx/fuzz.fld" and loaded by the effect manager (also through a particles
// list naming it), launched into a running base's particle list and counted down over a
// few frames; deleting the manager and the game leaves no block.
#include "fuzz/wg_fuzz.h"

#include "engine/3d/render/zo_particle.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "framework/wg_effect.h"
#include "framework/wg_minigame.h"

static const char wgeffectfuzz_path[] = "Fx/fuzz.fld";
static const char wgeffectfuzz_list[] = "PARTICLES_COUNT(\"2\")\n1(\"fuzz\")\n2(\"FUZZ\")\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    wgfuzz_boot(false);
    const std::initializer_list<WGFuzzFile> files = {
        {wgeffectfuzz_path, data, size},
        {"Particles.cfg", wgeffectfuzz_list, sizeof wgeffectfuzz_list - 1}};
    wgfuzz_run(files, 16.0f, [&] {
        WGMiniGame *game = wgfuzz_newgame<WGMiniGame>();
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
    });
    return 0;
}
