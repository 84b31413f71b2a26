// The texts the instructions screens show: every text ID named by an instructions file
// of the disc has a text in each authored table, each game's objective reads as its
// own, and the fights and the dowsing stick say what their games ask.
#include "disc/tests/disc_fixture.h"

#include "engine/data/zo_unicode.h"

#include <filesystem>
#include <map>
#include <set>

using disctest::languages;

namespace
{

const std::string instructions = "config/Interface/Instructions/";

std::string narrow(const char16_t *text)
{
    std::string s;
    for (; text && *text; text++)
        s.push_back(*text < 256 ? char(*text) : '?');
    return s;
}

bool endsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A key of an instructions file that names a text ID: the objectives and the pages
// (INSTRUCTION_<n>_SINGLE or _MULTI, not the page count).
bool namesText(const std::string &key)
{
    if (key.rfind("OBJECTIVE_ID_", 0) == 0)
        return true;
    return key.rfind("INSTRUCTION_", 0) == 0 && key.rfind("INSTRUCTION_COUNT", 0) != 0;
}

} // namespace

class DiscObjectivesTest : public DiscTest
{
protected:
    // The text IDs named by each instructions file of the disc, by file name.
    std::map<std::string, std::vector<std::string>> namedIds()
    {
        std::map<std::string, std::vector<std::string>> named;
        for (const auto &entry : std::filesystem::directory_iterator(std::string(ZO_TEST_GAMEDISC) +
                                                                     "/" + instructions)) {
            std::string name = entry.path().filename().string();
            zo_tfield *f = field((instructions + name).c_str());
            EXPECT_NE(f, nullptr) << name;
            if (!f)
                continue;
            for (int32_t k = 0; k < zo_field_getnbkey(f); k++) {
                const char *key = zo_field_getindexedkeyname(f, k);
                const char *value = zo_field_getindexedkeyvalue(f, k);
                if (key && namesText(key))
                    named[name].push_back(value ? value : "");
            }
            zo_field_free(f);
        }
        return named;
    }

    // The text of an ID in the loaded table; empty when the ID is not in it.
    static std::string text(const std::string &id)
    {
        int32_t index = zo_localizer_getnamedid(id.c_str());
        return index < 0 ? std::string() : narrow(zo_localizer_getunicode(index));
    }
};

TEST_F(DiscObjectivesTest, InstructionFilesNameTextsOfEveryAuthoredTable)
{
    std::map<std::string, std::vector<std::string>> named = namedIds();
    // one file per mini-game
    ASSERT_GE(named.size(), 10u);
    for (const disctest::Language &l : languages) {
        if (!l.authored)
            continue;
        loadTable(disctest::language(l.code));
        for (const auto &file : named) {
            EXPECT_GE(file.second.size(), 2u) << file.first << ": an objective for each mode";
            for (const std::string &id : file.second)
                EXPECT_FALSE(text(id).empty()) << l.code << " " << file.first << ": " << id;
        }
        zo_localizer_free();
    }
}

// No two objective IDs share a text in any authored table: a text copied from one
// game's objective to another's shows up here.
TEST_F(DiscObjectivesTest, EachObjectiveIdHasItsOwnText)
{
    for (const disctest::Language &l : languages) {
        if (!l.authored)
            continue;
        loadTable(disctest::language(l.code));
        std::map<std::string, std::string> owner;
        int objectives = 0;
        for (const char *id : disctest::ids) {
            std::string name = id;
            if (!endsWith(name, "_OBJECTIVE") && !endsWith(name, "_OBJECTIVE_MP"))
                continue;
            objectives++;
            std::string t = text(name);
            auto [at, fresh] = owner.emplace(t, name);
            EXPECT_TRUE(fresh) << l.code << ": " << name << " has the text of " << at->second
                               << ": " << t;
        }
        EXPECT_GE(objectives, 16) << l.code;
        zo_localizer_free();
    }
}

TEST_F(DiscObjectivesTest, FightAndDowsingObjectivesSayWhatTheGameAsks)
{
    struct Case {
        const char *file, *key, *id, *english;
    };
    const Case cases[] = {
        {"DowsingStick.cfg", "OBJECTIVE_ID_SINGLE", "WS_OBJECTIVE",
         "Discover all the hidden water springs before time runs out."},
        {"DowsingStick.cfg", "OBJECTIVE_ID_MULTI", "WS_OBJECTIVE_MP",
         "Discover all hidden locations before your friend."},
        {"SnowballFight.cfg", "OBJECTIVE_ID_SINGLE", "PT_OBJECTIVE",
         "Hit as many opponents as possible with your projectiles."},
        {"SnowballFight.cfg", "OBJECTIVE_ID_MULTI", "PT_OBJECTIVE_MP",
         "With your projectiles, hit more opponents than your friend."},
        {"WaterBombFight.cfg", "OBJECTIVE_ID_SINGLE", "PT_OBJECTIVE",
         "Hit as many opponents as possible with your projectiles."},
        {"WaterBombFight.cfg", "OBJECTIVE_ID_MULTI", "PT_OBJECTIVE_MP",
         "With your projectiles, hit more opponents than your friend."},
    };
    loadTable(disctest::language("en"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.key);
        zo_tfield *f = field((instructions + c.file).c_str());
        ASSERT_NE(f, nullptr);
        const char *id = zo_field_getnamedkeyvalue(f, c.key);
        EXPECT_EQ(std::string(id ? id : ""), c.id);
        zo_field_free(f);
        EXPECT_EQ(text(c.id), c.english);
    }
    zo_localizer_free();
}
