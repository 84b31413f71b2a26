// Localised texts: table choice, lookup and missing-ID records.
#include "framework/wg_subtitle.h"

#include <cstring>

#include "disc/makedisc/zo_gamedata.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_filememory.h"
#include "engine/classes/zo_localizer.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"

namespace
{

// Console language values 1..6, in the order of the embedded tables.
// clang-format off
const char *const k_codes[ZO_GAMEDATA_NBLOCALE] = {
    "en",
    "ge",
    "fr",
    "sp",
    "it",
    "du",
};
// clang-format on

const char k_missing[] = "Can't find string from ID : ";

// Maps a console value to a table position: 1 gives 0 and 6 gives 5, while 0 or 7 falls back to 0,
// the English table. The result is in range for both k_codes and the embedded tables.
int32_t tableindex(int32_t language)
{
    return language >= 1 && language <= ZO_GAMEDATA_NBLOCALE ? language - 1 : 0;
}

} // namespace

const char *WGSubTitle::GetLanguageCode(int32_t language)
{
    return k_codes[tableindex(language)];
}

// The localiser has to be installed before Load adds a table to it. mErrors starts as null, which
// GetErrorCount reads as no records.
WGSubTitle::WGSubTitle() : mErrors(nullptr)
{
    zo_localizer::install();
    zo_string name("locales/locales_");
    name.append(GetLanguageCode(zo_driver::extgetint(ZO_EXT_LANGUAGE)));
    name.append(".txt");
    Load(name.getstrbuffer());
    mErrors = zo_xarraytemplate<ErrorStruct *>::newarray();
}

WGSubTitle::~WGSubTitle()
{
    zo_localizer::free();
    zo_localizer::uninstall();
    // Walks mErrors to free the records, so it comes before the array itself is freed.
    DeleteErrorMessages();
    if (mErrors)
        mErrors->free();
}

// Presents the embedded bytes as a memory file just long enough for the localiser to load them by
// name. The name does not choose the language: a French file name still loads the English table
// when the console value is 1.
void WGSubTitle::Load(const char *name)
{
    // the language decides the table; its memory-file name is the one asked for
    const zo_tgamedata &table =
        zo_gamedata_locales[tableindex(zo_driver::extgetint(ZO_EXT_LANGUAGE))];
    const char *file = name && *name ? name : table.name;
    zo_filememory::directinstall(file, table.bytes, table.size);
    zo_localizer::load(file);
    zo_filememory::uninstall(file);
}

WEUnicodeTextPtr WGSubTitle::GetUnicodeFromID(const char *id)
{
    // A null ID is treated as the empty one and shares its record.
    if (!id)
        id = "";
    // the localiser keeps 15 characters of an ID: ask with the same cut
    char cut[ZO_LOCALIZER_IDSIZE];
    std::strncpy(cut, id, sizeof cut - 1);
    cut[sizeof cut - 1] = 0;
    int32_t index = zo_localizer::getnamedid(cut);
    if (index >= 0)
        return WEUnicodeTextContainer::CreatePtr(
            reinterpret_cast<unsigned short *>(zo_localizer::getunicode(index)));
    int32_t n = GetErrorCount();
    for (int32_t i = 0; i < n; i++) {
        // The whole ID is compared here, not the cut one, so two long IDs that share their first
        // 15 characters get separate records.
        ErrorStruct *e = *static_cast<ErrorStruct **>(mErrors->getcell(i, 0));
        if (std::strcmp(e->mID, id) == 0)
            return WEUnicodeTextContainer::CreatePtr(e->mText);
    }
    // The prefix is 28 characters without its closing zero. For the ID "AB" the text takes 28 + 2
    // + 1 = 31 units, or 62 bytes.
    size_t length = std::strlen(id), prefix = sizeof k_missing - 1;
    ErrorStruct *e = static_cast<ErrorStruct *>(
        zo_mem_clearallocdebug((int32_t)sizeof(ErrorStruct), source, __LINE__));
    e->mID = static_cast<char *>(zo_mem_clearallocdebug((int32_t)(length + 1), source, __LINE__));
    e->mText = static_cast<unsigned short *>(zo_mem_clearallocdebug(
        (int32_t)((prefix + length + 1) * sizeof(unsigned short)), source, __LINE__));
    std::memcpy(e->mID, id, length + 1);
    // The loops write no terminator: the cleared block supplies it. The cast through unsigned char
    // stops sign extension, so byte 0xE9 becomes 0x00E9 and not 0xFFE9.
    for (size_t i = 0; i < prefix; i++)
        e->mText[i] = (unsigned char)k_missing[i];
    for (size_t i = 0; i < length; i++)
        e->mText[prefix + i] = (unsigned char)id[i];
    if (mErrors)
        if (void *cell = mErrors->insertcellend())
            *static_cast<ErrorStruct **>(cell) = e;
    return WEUnicodeTextContainer::CreatePtr(e->mText);
}

void WGSubTitle::DeleteErrorMessages()
{
    int32_t n = GetErrorCount();
    for (int32_t i = 0; i < n; i++) {
        ErrorStruct *e = *static_cast<ErrorStruct **>(mErrors->getcell(i, 0));
        // The two strings are reached through the record, so they are freed before it.
        zo_mem_deallocdebug(e->mID, source, __LINE__);
        zo_mem_deallocdebug(e->mText, source, __LINE__);
        zo_mem_deallocdebug(e, source, __LINE__);
    }
    // Emptying the list keeps later lookups and the destructor away from the freed records.
    if (mErrors)
        mErrors->deleteall();
}
