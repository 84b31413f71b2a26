// Fuzz target of the credits file: the input is the text of "config/MainMenu/Credits.cfg",
// read as the menu reads it, and the pages the credits screen builds from it, up to a few
// past the announced total. A name list never holds more than 64 names whatever line
// count the file gives, page turns stay within 1..total (always 1 without one), and
// building a page twice gives the same texts.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"
#include "game/menu/dizozemenuscreencredits.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall("Credits.cfg", data, (int32_t)size);
    zo_tfield *field = WGUtils::CreateFieldFromFile("Credits.cfg");
    zo_filememory_uninstall("Credits.cfg");
    if (field) {
        using Credits = DizozeMenuScreenCredits;
        const int total = WGUtils::GetIntFromField(field, "GENERAL_PAGE_TOTAL", -1);
        int page = 1;
        for (int turn = 0; turn < 6; turn++) {
            Credits::PageText t = Credits::BuildPage(field, page);
            // 64 names of at most a field value each, with 63 breaks between them
            for (const std::string &names : t.names)
                if (names.size() > size_t(Credits::MaxNameLines) * ZO_FIELD_VALUESIZE)
                    abort();
            Credits::PageText again = Credits::BuildPage(field, page);
            for (int j = 0; j < Credits::NbJob; j++)
                if (again.names[j] != t.names[j] || again.titles[j] != t.titles[j])
                    abort();
            page = Credits::NextPage(page, total);
            if (page < 1 || (total >= 1 && page > total) || (total < 1 && page != 1))
                abort();
        }
        zo_field_free(field);
    }
    filefuzz_checkclean();
    return 0;
}
