// Fixture of the game-content tests: the driver started on a fresh platform whose disc
// is the built game disc folder, the picture, font and localised-text modules
// installed, and helpers that read the content with the engine's own loaders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disc/makedisc/zo_gamedata.h"
#include "disc/makedisc/zo_localeids.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_font.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace disctest
{

static constexpr const auto &ids = zo_locale_ids;
static const size_t nbid = size_t(zo_locale_nbid);
using Language = zo_tlocalelanguage;
static constexpr const auto &languages = zo_locale_languages;

inline zotest::DriverOptions options()
{
    zotest::DriverOptions o;
    o.memorysize = 16 * 1048576;
    return o;
}

// Index of a table by its language code.
inline int language(const char *code)
{
    for (int i = 0; i < ZO_GAMEDATA_NBLOCALE; i++)
        if (std::string(languages[i].code) == code)
            return i;
    return -1;
}

} // namespace disctest

class DiscTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver{disctest::options()};
    int32_t usedblocks = 0;

    void SetUp() override
    {
        sdk_setdiscroot(ZO_TEST_GAMEDISC);
        // the error screens' mode, made before the count: the screen keeps its buffer
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_bitmap_install();
        zotest::captureConsole();
        usedblocks = zo_lowmem_getnbusedblock();
        zo_font_install();
        zo_localizer_install();
    }

    void TearDown() override
    {
        while (zo_font_getindexedfont(0))
            zo_font_free(zo_font_getindexedfont(0));
        zo_localizer_uninstall();
        zo_font_uninstall();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
        zo_plugin_callbackfree();
    }

    // A text configuration file read as the framework reads it: a text document
    // imported into a field. Null when the file is missing or empty.
    static zo_tfield *field(const char *name)
    {
        zo_ttexteditor *document = zo_winbox_texteditorloadtxt(name);
        zo_tfield *f = nullptr;
        if (zo_winbox_texteditorgetnbline(document) > 0) {
            f = zo_field_new();
            zo_field_importfromtexteditor(f, document);
        }
        zo_winbox_texteditorfree(document);
        return f;
    }

    // An embedded block installed as a memory file while a reader runs.
    template <typename Reader> static auto withMemoryFile(const zo_tgamedata &d, Reader read)
    {
        zo_filememory_directinstall(d.name, d.bytes, d.size);
        auto r = read(d.name);
        zo_filememory_uninstall(d.name);
        return r;
    }

    // The error font as the application builds it: the configuration's cell sizes are in
    // 1/256 of the picture.
    static zo_tfont *errorFont()
    {
        zo_tfield *config = withMemoryFile(zo_gamedata_errorfontconfig, field);
        zo_tbitmap *picture = withMemoryFile(zo_gamedata_errorfontpicture, zo_bitmap_load);
        zo_tfont *font = nullptr;
        if (config && picture) {
            auto key = [&](const char *name) { return zo_field_getnamedkeyint(config, name, -1); };
            int32_t cellx = key("CharSizeX") * zo_bitmap_getsizex(picture) / 256;
            int32_t celly = key("CharSizeY") * zo_bitmap_getsizey(picture) / 256;
            font = zo_font_new("GUI_Font_2D", picture, nullptr, "", key("StartChar"), key("NbChar"),
                               cellx, celly, (float)cellx, (float)celly, key("NbCharX"),
                               key("Proportional") ? 1 : 0);
        }
        if (!font)
            zo_bitmap_free(picture);
        zo_field_free(config);
        return font;
    }

    // Loads the table of a language into the localiser.
    static void loadTable(int lang)
    {
        const zo_tgamedata &t = zo_gamedata_locales[lang];
        zo_filememory_directinstall(t.name, t.bytes, t.size);
        zo_localizer_load(t.name);
        zo_filememory_uninstall(t.name);
    }
};
