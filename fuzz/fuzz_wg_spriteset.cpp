// Fuzz target of the framework's sprite set files: the input is installed as a file and
// loaded through the set manager; every sprite has a name and the set's names, no more
// sprites than the file holds keys, the set is found by its exact path, and releasing
// the sets leaves no block.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_sprite.h"

#include <cstring>

static char wgspritesetfuzz_path[] = "sprites/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    // the file is uninstalled as soon as the set is read, so the run installs none
    wgfuzz_run({}, 0.0f, [&] {
        zo_filememory_directinstall(wgspritesetfuzz_path, data, (int32_t)size);
        WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
        WGSpriteSet *set = sets->LoadSpriteSet(wgspritesetfuzz_path, nullptr);
        // the keys as the loader reads them
        bool readable;
        const int32_t keys = wgfuzz_countkeys(wgspritesetfuzz_path, &readable);
        zo_filememory_uninstall(wgspritesetfuzz_path);
        if (readable != (set != nullptr))
            abort();
        if (set) {
            if (sets->GetSpriteSet(wgspritesetfuzz_path) != set ||
                sets->LoadSpriteSet(wgspritesetfuzz_path, nullptr) != set)
                abort();
            // each sprite takes at least its name's key
            if (set->GetSpriteCount() > keys)
                abort();
            for (int32_t i = 0; i < set->GetSpriteCount(); i++) {
                WGSprite *s = set->GetIndexedSprite(i);
                if (!s->GetName()[0] || strcmp(s->GetSpriteSetName(), wgspritesetfuzz_path) != 0 ||
                    strcmp(s->GetTextureName(), set->GetTextureName()) != 0)
                    abort();
                if (sets->GetSprite(s->GetName()) == nullptr)
                    abort();
            }
        }
        delete sets;
    });
    return 0;
}
