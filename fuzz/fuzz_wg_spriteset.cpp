// Fuzz target of the framework's sprite set files: the input is installed as a file and
// loaded through the set manager; every sprite has a name and the set's names, no more
// sprites than the file holds keys, the set is found by its exact path, and releasing
// the sets leaves no block.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

#include <cstring>

static char wgspritesetfuzz_path[] = "sprites/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(wgspritesetfuzz_path, data, (int32_t)size);
    {
        WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
        WGSpriteSet *set = sets->LoadSpriteSet(wgspritesetfuzz_path, nullptr);
        // the keys as the loader reads them
        zo_tfield *field = WGUtils::CreateFieldFromFile(wgspritesetfuzz_path);
        int32_t keys = field ? zo_field_getnbkey(field) : 0;
        if (field)
            zo_field_free(field);
        zo_filememory_uninstall(wgspritesetfuzz_path);
        if ((size == 0) != (set == nullptr))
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
    }
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
