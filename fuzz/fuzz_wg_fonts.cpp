// Fuzz target of the framework's font lists and font configurations: the input is
// installed both as a mini-game's font list and as the configuration of the font named
// "fuzz", then read by the font table and by the configuration reader; nothing is kept
// that the engine did not make, and the table's end leaves no block.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "framework/wg_font.h"
#include "framework/wg_utils.h"

#include <cstring>

static const char wgfontsfuzz_list[] = "games/fuzz/Fonts.cfg";
static const char wgfontsfuzz_config[] = "config/Font/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(wgfontsfuzz_list, data, (int32_t)size);
    zo_filememory_directinstall(wgfontsfuzz_config, data, (int32_t)size);
    {
        FontConfigData config{};
        int read = WGUtils::LoadFontData(wgfontsfuzz_config, &config);
        if (read != (size != 0 ? 1 : 0))
            abort();
        WGFont *fonts = WGFont::getinstance();
        fonts->LoadFontList("games/fuzz", nullptr);
        // no world: no material font can be made
        if (fonts->GetFontCount() != 0 || fonts->GetFontIndex("fuzz") != -1)
            abort();
        unsigned short text[] = {'a', ' ', 'b', 0};
        if (fonts->GetHeightText(0, text, 10) != 0.0f)
            abort();
        delete fonts;
    }
    zo_filememory_uninstall(wgfontsfuzz_config);
    zo_filememory_uninstall(wgfontsfuzz_list);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
