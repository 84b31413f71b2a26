// The six embedded localisation tables read with the engine's localiser: the IDs in
// table order in every language, the sound paths, the texts of the authored languages
// and the empty ones of the others, and the file form the localiser expects.
#include "disc/tests/disc_fixture.h"

#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"

#include <algorithm>

using disctest::ids;
using disctest::languages;
using disctest::nbid;

namespace
{

// What a fixed slot of the localiser keeps of a text: at most size - 1 characters.
std::string cut(const std::string &s, size_t size)
{
    return s.substr(0, size - 1);
}

std::string narrow(const char16_t *text)
{
    std::string s;
    for (; text && *text; text++)
        s.push_back(*text < 256 ? char(*text) : '?');
    return s;
}

} // namespace

TEST_F(DiscTest, EachTableHoldsEveryIdInOrder)
{
    for (int lang = 0; lang < ZO_GAMEDATA_NBLOCALE; lang++) {
        const disctest::Language &l = languages[lang];
        SCOPED_TRACE(l.code);
        EXPECT_EQ(std::string(zo_gamedata_locales[lang].name),
                  std::string("locales/locales_") + l.code + ".txt");
        loadTable(lang);
        ASSERT_EQ(zo_localizer_getnbid(), (int32_t)nbid);
        for (size_t i = 0; i < nbid; i++) {
            const zo_tlocalizerentry *e = (const zo_tlocalizerentry *)zo_xarray_getcell(
                ptr_tlocalizer->entries, (int32_t)i, 0);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(std::string(e->identifier), cut(ids[i], ZO_LOCALIZER_IDSIZE)) << i;
            std::string sound = std::string("locales/voice/") + l.code + "_" + ids[i] + ".snd";
            EXPECT_EQ(std::string(e->sound), cut(sound, ZO_LOCALIZER_SOUNDSIZE)) << ids[i];
            EXPECT_EQ(e->time, 2000) << ids[i];
            int32_t length = zo_unicode_getsize(e->text);
            if (l.authored)
                EXPECT_GT(length, 0) << ids[i] << " has no text";
            else
                EXPECT_EQ(length, 0) << ids[i] << " should be empty";
            for (int32_t k = 0; k < length; k++)
                EXPECT_TRUE(e->text[k] >= 32 && e->text[k] <= 255) << ids[i] << " unit " << k;
        }
        zo_localizer_free();
    }
}

TEST_F(DiscTest, TablesAreUtf16WithMarkAndLineFeeds)
{
    for (int lang = 0; lang < ZO_GAMEDATA_NBLOCALE; lang++) {
        const zo_tgamedata &t = zo_gamedata_locales[lang];
        SCOPED_TRACE(t.name);
        ASSERT_GT(t.size, 2);
        ASSERT_EQ(t.size % 2, 0);
        EXPECT_EQ(t.bytes[0], 0xFF);
        EXPECT_EQ(t.bytes[1], 0xFE);
        int32_t lines = 0, quotes = 0;
        for (int32_t i = 2; i < t.size; i += 2) {
            uint32_t unit = t.bytes[i] | t.bytes[i + 1] << 8;
            EXPECT_NE(unit, 13u) << "no carriage return at byte " << i;
            lines += unit == 10;
            quotes += unit == '"';
        }
        EXPECT_EQ(lines, (int32_t)nbid) << "one line per entry, each ended by a line feed";
        EXPECT_EQ(t.bytes[t.size - 2], 10);
        EXPECT_EQ(quotes % 2, 0) << "quotes come in pairs (inner ones doubled)";
    }
}

TEST_F(DiscTest, LookupsFindTheirEntryWithoutRegardToCase)
{
    struct Case {
        const char *code, *asked, *id, *text;
    };
    const Case cases[] = {
        {"fr", "m_yes", "M_YES", "Oui"},
        {"en", "M_YES", "M_YES", "Yes"},
        {"sp", "m_no", "M_NO", "No"},
        {"en", "m_main menu", "M_MAIN MENU", "Main Menu"},
        {"ge", "m_yes", "M_YES", "Ja"},
        {"it", "CONF_MAIN", "CONF_MAIN", "Vuoi davvero tornare al menu principale?"},
        {"du", "w_mg_hose", "W_MG_HOSE", "Tuinslang"},
        // apostrophes inside a quoted text stay text, doubled or single
        {"en", "gh_tuto_sp_2", "GH_TUTO_SP_2",
         "Release the water by pressing the ''Release'' button with the A Button."},
        {"fr", "W_MG_HOSE", "W_MG_HOSE", "Tuyau d'arrosage"},
        {"fr", "CONF_MAIN", "CONF_MAIN", "Voulez-vous vraiment revenir au menu principal ?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.asked);
        loadTable(disctest::language(c.code));
        int32_t index = zo_localizer_getnamedid(c.asked);
        size_t expected = 0;
        while (expected < nbid && std::string(ids[expected]) != c.id)
            expected++;
        EXPECT_EQ(index, (int32_t)expected);
        EXPECT_EQ(narrow(zo_localizer_getunicode(index)), c.text);
        zo_localizer_free();
    }
}

// The texts of the console error screens: the screens wrap at 34 characters of 16 units
// and count lines by the backslash, so no word is longer and the break mark is there.
TEST_F(DiscTest, ErrorScreenTextsFitTheScreen)
{
    for (const disctest::Language &l : languages) {
        if (!l.authored)
            continue;
        loadTable(disctest::language(l.code));
        for (const char *id : zo_locale_errorids) {
            std::string text = narrow(zo_localizer_getunicode(zo_localizer_getnamedid(id)));
            SCOPED_TRACE(std::string(l.code) + " " + id + ": " + text);
            EXPECT_FALSE(text.empty());
            size_t run = 0, longest = 0;
            for (char c : text) {
                run = (c == ' ' || c == '\\') ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            EXPECT_LE(longest, (size_t)zo_locale_longestword);
        }
        zo_localizer_free();
    }
}
