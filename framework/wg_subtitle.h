// Localised texts by ID: loads the table of the console's language (six tables held
// inside the program) into the engine's localiser and answers the UTF-16 text of an
// ID, or a text saying that the ID is missing.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/we_string.h"

// A missing ID and the text that reports it, both allocated to fit.
struct ErrorStruct {
    char *mID;
    unsigned short *mText;
};

class WGSubTitle : public zo_singleton<WGSubTitle>
{
public:
    static constexpr char source[] = "wg_subtitle.h";

    // Installs the localiser and loads the table of the console's language.
    WGSubTitle();
    // Frees the localiser's entries, uninstalls it and frees the missing-ID records.
    ~WGSubTitle() override;

    // The table follows from the console's language (code 77): 1 to 6, else English;
    // name is the table's memory-file name, "locales/locales_" + code + ".txt".
    void Load(const char *name);
    // A handle (not owning) on the localiser's text of id, letters compared without
    // case; else on the missing-ID record of id (made on first request, compared byte
    // for byte). The text lives until DeleteErrorMessages or this object goes.
    WEUnicodeTextPtr GetUnicodeFromID(const char *id);
    // Frees every missing-ID record.
    void DeleteErrorMessages();
    int32_t GetErrorCount() const { return mErrors ? mErrors->getnbcell() : 0; }

    // "en", "ge", "fr", "sp", "it" or "du" for a console language value; "en" for
    // values outside 1..6.
    static const char *GetLanguageCode(int32_t language);

private:
    zo_xarraytemplate<ErrorStruct *> *mErrors;
};
