// Fuzz target of the framework's font lists and font configurations: the input is
// installed both as a mini-game's font list and as the configuration of the font named
// "fuzz", then read by the font table and by the configuration reader; nothing is kept
// that the engine did not make, and the table's end leaves no block.
#include "fuzz/wg_fuzz.h"

#include "engine/data/zo_field.h"
#include "framework/wg_font.h"
#include "framework/wg_utils.h"

#include <cstring>

static const char wgfontsfuzz_list[] = "games/fuzz/Fonts.cfg";
static const char wgfontsfuzz_config[] = "config/Font/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_run({{wgfontsfuzz_list, data, size}, {wgfontsfuzz_config, data, size}}, 0.0f, [&] {
        FontConfigData config{};
        bool readable;
        wgfuzz_countkeys(wgfontsfuzz_config, &readable);
        int read = WGUtils::LoadFontData(wgfontsfuzz_config, &config);
        if (read != (readable ? 1 : 0))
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
    });
    return 0;
}
