// Tests of the string table: shared texts and their equal chains, the hash chains
// through insertion, deletion and replacement, the SARR chunk in its current and
// older forms, and damaged chunks (offsets refused, links rebuilt).
#include "engine/files/tests/file_fixture.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using zotest::bytes;
using zotest::putLE32;
using zotest::putText;

namespace
{

// Follows the equal chain one link at a time until the table answers -1. The size test lets at
// most 65 indexes in, so a chain that loops back on itself shows up as a wrong list in a failed
// comparison and not as a test that hangs.
std::vector<int32_t> chainfrom(zo_tstringarray *t, int32_t first)
{
    std::vector<int32_t> chain;
    for (int32_t i = first; i != -1 && chain.size() <= 64;
         i = zo_stringarray_getnextstringindex(t, i))
        chain.push_back(i);
    return chain;
}

// A null answer becomes a visible marker because building a std::string from a null pointer is
// undefined. A failed comparison then prints "<null>" for an index out of range.
std::string textof(zo_tstringarray *t, int32_t i)
{
    const char *s = zo_stringarray_getstring(t, i);
    return s ? s : "<null>";
}

// The pointer leads straight into the table's own cells, with no copy. Fetch it again after a
// change to the table and don't keep it across insertions.
zo_tstringarrayentry *entries(zo_tstringarray *t)
{
    return (zo_tstringarrayentry *)zo_xarray_getptrcell(t->entries);
}

// Copies the raw text buffer with the terminators included, so tests can see the order of the
// texts and whether a dead one was squeezed out. A buffer with no cells yet may have no pointer,
// which counts as empty.
bytes textbuffer(zo_tstringarray *t)
{
    const uint8_t *b = (const uint8_t *)zo_xarray_getptrcell(t->text);
    return b ? bytes(b, b + zo_xarray_getnbcell(t->text)) : bytes();
}

// Two texts of the same hash slot, neither equal to the other.
std::pair<std::string, std::string> collidingtexts()
{
    // Maps each hash slot, the low 10 bits of the case-blind CRC, to the first text that fell into
    // it. With 1024 slots the loop must end by the 1025th name at the latest. The names differ in
    // their digits, so two of them can share a slot but never compare equal.
    std::map<int32_t, std::string> seen;
    for (int32_t k = 0;; k++) {
        std::string s = "name" + std::to_string(k);
        int32_t slot = (int32_t)(zo_str_getcrccase(s.c_str()) & 1023);
        auto it = seen.find(slot);
        if (it != seen.end())
            return {it->second, s};
        seen[slot] = s;
    }
}

// The size word counts the 8 header bytes as well as the payload. A VERS chunk with its 4-byte
// version therefore carries the size 12, and nested chunks add up without padding.
bytes chunk(const char *tag, const bytes &payload)
{
    bytes b;
    putText(b, tag);
    putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A SARR chunk written from its parts, independent of the engine's writer.
struct Sarr {
    // The version picks the layout that build() writes, even when the VERS chunk itself is left
    // out by the flag below.
    int32_t version = 6400;
    // Each of these four flags drops one chunk entirely when false, which is how the tests make
    // tables with a missing part.
    bool vers = true;
    bool text = true;
    bool tbuf = true;
    bool hcrc = true;
    // The eight words follow the engine's entry: text offset, previous equal, next equal, CRC,
    // previous in the hash slot, next in the hash slot, user value, user id. A link of -1 means
    // none.
    std::vector<std::array<int32_t, 8>> entries;
    bytes buffer;
    // One entry index for each slot, -1 for an empty slot. Its length isn't fixed, so a test can
    // shorten it to get a short HCRC chunk.
    std::vector<int32_t> hash = std::vector<int32_t>(1024, -1);
    bool setcount = false; // write count in TEXT instead of the number of entries
    int32_t count = 0;

    // Writes the chunks in the order VERS, TEXT, TBUF, HCRC and wraps them in SARR. Tests that
    // patch bytes at computed positions depend on this order. Nothing is checked here, so damaged
    // values reach the loader as they are.
    bytes build() const
    {
        bytes payload;
        if (vers) {
            bytes v;
            putLE32(v, (uint32_t)version);
            bytes c = chunk("VERS", v);
            payload.insert(payload.end(), c.begin(), c.end());
        }
        const bool old = version < ZO_STRINGARRAY_VERSIONCRC;
        if (text) {
            bytes t;
            // The count can disagree with the entries that follow it, which lets a test claim more
            // entries than the chunk holds, or a negative number of them.
            putLE32(t, (uint32_t)(setcount ? count : (int32_t)entries.size()));
            for (const auto &e : entries) {
                if (old) {
                    // The older entry lacks words 3, 4 and 5, the CRC and both hash links, so it
                    // takes 20 bytes and not 32. The loader has to work those three out from the
                    // texts.
                    for (int k : {0, 1, 2, 6, 7})
                        putLE32(t, (uint32_t)e[k]);
                } else {
                    for (int32_t v : e)
                        putLE32(t, (uint32_t)v);
                }
            }
            bytes c = chunk("TEXT", t);
            payload.insert(payload.end(), c.begin(), c.end());
        }
        if (tbuf) {
            bytes t;
            if (old) {
                // The unpacked length goes in front of the packed bytes, since the packed form
                // alone doesn't give the reader the size of the buffer to unpack into.
                putLE32(t, (uint32_t)buffer.size());
                bytes packed((size_t)zo_crunch_getsize((int32_t)buffer.size()));
                // This variable goes in as the unpacked length and is read afterwards as the
                // packed length, so only the bytes in use are copied and not the whole work
                // buffer.
                int32_t size = (int32_t)buffer.size();
                zo_crunch_pack(buffer.data(), nullptr, packed.data(), 0, &size, 5);
                t.insert(t.end(), packed.begin(), packed.begin() + size);
            } else {
                t = buffer;
            }
            bytes c = chunk("TBUF", t);
            payload.insert(payload.end(), c.begin(), c.end());
        }
        if (hcrc) {
            bytes h;
            for (int32_t v : hash)
                putLE32(h, (uint32_t)v);
            bytes c = chunk("HCRC", h);
            payload.insert(payload.end(), c.begin(), c.end());
        }
        return chunk("SARR", payload);
    }
};

class StringArray : public FileTest
{
protected:
    // The console is captured after the base fixture is ready. Tests read the captured lines to
    // tell a silent load from a reported one.
    void SetUp() override
    {
        FileTest::SetUp();
        zotest::captureConsole();
    }

    // Saves the table into the memory file and answers its bytes.
    static bytes save(zo_tstringarray *t)
    {
        // The bytes are fetched after the close and before the memory file is uninstalled, so each
        // call starts from a fresh file under the same name. A null table is allowed and has its
        // own test.
        zo_filememory_directcreate("table.sar");
        int32_t h;
        zo_file_open("table.sar", &h, 0);
        zo_stringarray_savechunck(t, h);
        zo_file_close(h);
        bytes b = memoryBytes("table.sar");
        zo_filememory_uninstall("table.sar");
        return b;
    }

    // Answers null when the loader refuses the image. Otherwise the caller owns the table and must
    // free it. The file is gone on return, so a table that still needed it would fail in the
    // checks that follow.
    static zo_tstringarray *load(const bytes &image)
    {
        memoryFile("table.sar", image);
        int32_t h;
        zo_file_open("table.sar", &h, 1);
        zo_tstringarray *t = zo_stringarray_loadchunck(h, (int32_t)image.size(), 0);
        zo_file_close(h);
        zo_filememory_uninstall("table.sar");
        return t;
    }

    // Every entry is found through its text, inside the equal chain the lookup
    // answers, and every link of both chains is mutual.
    static void expectconsistent(zo_tstringarray *t)
    {
        // Call this after any change to the table. It goes from each entry to its text, from the
        // text through the lookup to a chain, and from the chain back to the entry, so a link lost
        // on either side is noticed.
        int32_t n = zo_stringarray_getnbstring(t);
        zo_tstringarrayentry *e = entries(t);
        for (int32_t i = 0; i < n; i++) {
            int32_t first = zo_stringarray_getstringindex(t, zo_stringarray_getstring(t, i));
            ASSERT_GE(first, 0) << "entry " << i << " is not found by its text";
            // Since chainfrom() stops at 65 indexes, tables checked here must not hold more equal
            // entries than that, or the later ones would look lost.
            std::vector<int32_t> chain = chainfrom(t, first);
            EXPECT_NE(std::find(chain.begin(), chain.end(), i), chain.end()) << i;
            // The stored CRC ignores letter case and is taken from the text as stored, that is
            // after the cut to 511 characters.
            EXPECT_EQ(e[i].crc, (int32_t)zo_str_getcrccase(zo_stringarray_getstring(t, i)));
            // Checking each forward link against the backward link of its target is enough to
            // catch a half-made link, as the loop visits every entry.
            if (e[i].nextequal != -1) {
                EXPECT_EQ(e[e[i].nextequal].previousequal, i);
            }
            if (e[i].nexthash != -1) {
                EXPECT_EQ(e[e[i].nexthash].previoushash, i);
            }
            // An entry with nothing before it in its hash chain must be the one its slot points
            // to. Otherwise no lookup starting from the slot could reach it.
            if (e[i].previoushash == -1) {
                EXPECT_EQ(t->hash[e[i].crc & 1023], i);
            }
        }
    }
};

TEST_F(StringArray, EqualTextsShareTheFirstTextAndChainNewestFirst)
{
    zo_tstringarray *t = zo_stringarray_new();
    EXPECT_EQ(zo_stringarray_insertstring(t, "Sound"), 0);
    EXPECT_EQ(zo_stringarray_insertstring(t, "SOUND"), 1);
    EXPECT_EQ(zo_stringarray_insertstring(t, "sound"), 2);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(textof(t, i), "Sound") << i;
    // The lookup answers the head of the chain, and the head stays entry 0 however many equal
    // texts follow.
    EXPECT_EQ(zo_stringarray_getstringindex(t, "sOuNd"), 0);
    // A new equal entry is linked right behind the head. Entry 1 gives 0, 1, then entry 2 slips in
    // between and gives 0, 2, 1.
    EXPECT_EQ(chainfrom(t, 0), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(textbuffer(t), (bytes{'S', 'o', 'u', 'n', 'd', 0})) << "the text is stored once";
    EXPECT_EQ(zo_stringarray_getstringindex(t, "Sounds"), -1);
    zo_stringarray_free(t);
}

TEST_F(StringArray, RefusalsAndOutOfRangeIndexesChangeNothing)
{
    zo_tstringarray *t = zo_stringarray_new();
    zo_stringarray_insertstring(t, "one");
    // This value is the witness: if a write to a bad index landed on entry 0, the check for 5 at
    // the end would fail.
    zo_stringarray_setuservalue(t, 0, 5);
    EXPECT_EQ(zo_stringarray_insertstring(t, ""), -1);
    EXPECT_EQ(zo_stringarray_insertstring(t, nullptr), -1);
    EXPECT_EQ(zo_stringarray_insertstring(nullptr, "x"), -1);
    EXPECT_EQ(zo_stringarray_getnbstring(t), 1);
    EXPECT_EQ(zo_stringarray_getnbstring(nullptr), 0);
    EXPECT_EQ(zo_stringarray_getstringindex(nullptr, "one"), -1);
    // With one entry in the table, -1 lies before the range, 1 is the first index past it and 1000
    // is far outside. The setters ignore all three, and the getters answer null, -1 or 0.
    for (int32_t bad : {-1, 1, 1000}) {
        EXPECT_EQ(zo_stringarray_getstring(t, bad), nullptr) << bad;
        EXPECT_EQ(zo_stringarray_getnextstringindex(t, bad), -1) << bad;
        zo_stringarray_setuservalue(t, bad, 9);
        zo_stringarray_setuserid(t, bad, 9);
        EXPECT_EQ(zo_stringarray_getuservalue(t, bad), 0);
        EXPECT_EQ(zo_stringarray_getuserid(t, bad), 0);
        zo_stringarray_deletestring(t, bad);
        zo_stringarray_replacestring(t, bad, "two");
    }
    // An empty replacement is refused like an empty insertion. The entry keeps its text and its
    // user value, although an accepted replacement would clear that value.
    zo_stringarray_replacestring(t, 0, "");
    EXPECT_EQ(zo_stringarray_getnbstring(t), 1);
    EXPECT_EQ(textof(t, 0), "one");
    EXPECT_EQ(zo_stringarray_getuservalue(t, 0), 5);
    zo_stringarray_free(t);
}

TEST_F(StringArray, TextsAreCutTo511Characters)
{
    zo_tstringarray *t = zo_stringarray_new();
    std::string longer(600, 'q');
    int32_t i = zo_stringarray_insertstring(t, longer.c_str());
    EXPECT_EQ(std::string(zo_stringarray_getstring(t, i)).size(), 511u);
    // The lookup is given all 600 characters and still finds the entry, because it cuts its key to
    // the same 511 characters before comparing.
    EXPECT_EQ(zo_stringarray_getstringindex(t, longer.c_str()), i);
    expectconsistent(t);
    zo_stringarray_free(t);
}

TEST_F(StringArray, DeletingTheOnlyEntryOfATextRemovesItsText)
{
    zo_tstringarray *t = zo_stringarray_new();
    for (const char *s : {"alpha", "beta", "gamma", "Beta2", "GAMMA"})
        zo_stringarray_insertstring(t, s);
    // entries: 0 alpha, 1 beta, 2 gamma, 3 Beta2, 4 GAMMA (shares gamma)
    zo_stringarray_deletestring(t, 1);
    // Before the deletion the texts start at 0 (alpha), 6 (beta), 11 (gamma) and 17 (Beta2), 23
    // bytes in all. Taking out the 5 bytes of beta leaves 18 and moves gamma from 11 to 6.
    EXPECT_EQ(textbuffer(t).size(), 6u + 6 + 6);
    EXPECT_EQ(entries(t)[1].textoffset, 6) << "gamma moved down by 5";
    EXPECT_EQ(textof(t, 1), "gamma");
    EXPECT_EQ(textof(t, 2), "Beta2");
    EXPECT_EQ(zo_stringarray_getstringindex(t, "beta"), -1);
    EXPECT_EQ(zo_stringarray_getstringindex(t, "Gamma"), 1);

    // one of two equal entries: the text stays
    zo_stringarray_deletestring(t, 1);
    EXPECT_EQ(textbuffer(t).size(), 18u);
    // GAMMA was entry 4, became 3 when beta went and 2 when gamma went. It now heads the chain
    // alone and still reads the text that the deleted entry brought in.
    EXPECT_EQ(zo_stringarray_getstringindex(t, "gamma"), 2);
    EXPECT_EQ(chainfrom(t, 2), (std::vector<int32_t>{2}));
    expectconsistent(t);
    zo_stringarray_free(t);
}

TEST_F(StringArray, DeletingRenumbersEveryLinkAndSlot)
{
    auto [a, b] = collidingtexts();
    // Each of a, b, x and y occurs twice, and a and b share a hash slot. Deleting from the middle
    // therefore touches equal links, hash links and slot heads at once.
    const std::vector<std::string> texts = {a, "x", "y", "X", b, "z", "Y", a, "w", b};
    zo_tstringarray *t = zo_stringarray_new();
    for (size_t i = 0; i < texts.size(); i++) {
        ASSERT_EQ(zo_stringarray_insertstring(t, texts[i].c_str()), (int32_t)i);
        zo_stringarray_setuservalue(t, (int32_t)i, 100 + (int32_t)i);
        zo_stringarray_setuserid(t, (int32_t)i, 200 + (int32_t)i);
    }
    zo_stringarray_deletestring(t, 3);
    ASSERT_EQ(zo_stringarray_getnbstring(t), 9);
    for (int32_t i = 0; i < 9; i++) {
        // Entry 3 is gone, so entries 0 to 2 keep their index and the later ones come from one
        // place further on: the new entry 3 was entry 4.
        int32_t former = i < 3 ? i : i + 1;
        EXPECT_EQ(zo_stringarray_getuservalue(t, i), 100 + former) << i;
        EXPECT_EQ(zo_stringarray_getuserid(t, i), 200 + former) << i;
        // The comparison ignores letter case because a later duplicate shows the first spelling.
        // The entry inserted as "Y" reads "y".
        EXPECT_EQ(zo_str_cmpcase(zo_stringarray_getstring(t, i), texts[(size_t)former].c_str()), 0);
    }
    // the former entries 4 and 9 (b) are entries 3 and 8, still one chain
    EXPECT_EQ(chainfrom(t, zo_stringarray_getstringindex(t, b.c_str())),
              (std::vector<int32_t>{3, 8}));
    EXPECT_EQ(chainfrom(t, zo_stringarray_getstringindex(t, a.c_str())),
              (std::vector<int32_t>{0, 6}));
    EXPECT_EQ(chainfrom(t, zo_stringarray_getstringindex(t, "x")), (std::vector<int32_t>{1}));
    expectconsistent(t);
    // and the table keeps working: delete the slot heads too
    zo_stringarray_deletestring(t, 0);
    zo_stringarray_deletestring(t, 2);
    expectconsistent(t);
    EXPECT_EQ(zo_stringarray_getstringindex(t, a.c_str()), 4);
    EXPECT_EQ(zo_stringarray_getstringindex(t, b.c_str()), 6);
    zo_stringarray_free(t);
}

// The first entry of the equal chain of the text, found by walking every entry.
int32_t walkedindex(zo_tstringarray *t, const std::string &text)
{
    // Serves as the slow reference for the hashed lookups. It never uses the hash, only the texts
    // and the backward equal links, so an error in the hash can't hide itself.
    int32_t n = zo_stringarray_getnbstring(t), found = -1;
    // The key is cut as the table cuts its texts. Without this a 600-character text would never
    // compare equal to its stored form.
    std::string key = text.substr(0, ZO_STR_SIZE - 1);
    for (int32_t i = 0; i < n; i++)
        if (entries(t)[i].previousequal == -1 &&
            zo_str_cmpcase(zo_stringarray_getstring(t, i), key.c_str()) == 0) {
            // Equal texts must form a single chain, so a second entry without a predecessor means
            // the chain has split, and it's reported even if the lookup happens to agree.
            EXPECT_EQ(found, -1) << "two chains for " << text;
            found = i;
        }
    return found;
}

TEST_F(StringArray, LookupsAnswerAsAWalkOfTheTableThroughEveryChange)
{
    auto [a, b] = collidingtexts();
    const std::string longtext(600, 'q');
    // i: insert, d: delete index (from the end when negative), r: replace index,
    // c: clear (delete every entry), l: save and load back, g: insert count texts
    struct Step {
        char op;
        // For the step g this is the number of texts to insert and not an index.
        int32_t index;
        std::string text;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // In the first case Sound, SOUND, music, sound gives the chain 0, 3, 1. Deleting entry 0 makes
    // the former entry 3 the head, and after renumbering the chain is 2, 0. The lookup must then
    // answer 2 although entry 0 is lower.
    const std::vector<Case> cases = {
        {"equal texts and heads deleted",
         {{'i', 0, "Sound"},
          {'i', 0, "SOUND"},
          {'i', 0, "music"},
          {'i', 0, "sound"},
          {'d', 0, ""},
          {'d', 0, ""},
          {'d', 1, ""},
          {'i', 0, "Music"},
          {'d', 0, ""}}},
        {"same saved slot",
         {{'i', 0, a},
          {'i', 0, b},
          {'i', 0, a},
          {'d', 0, ""},
          {'r', 1, b},
          {'d', 0, ""},
          {'i', 0, a},
          {'r', 0, "other"}}},
        {"replace joins, leaves and keeps chains",
         {{'i', 0, "x"},
          {'i', 0, "y"},
          {'i', 0, "X"},
          {'r', 0, "Y"},
          {'r', 2, "z"},
          {'r', 1, "z"},
          {'r', 0, "x"},
          {'r', 0, "x"}}},
        {"long texts are cut", {{'i', 0, longtext}, {'i', 0, longtext + "tail"}, {'d', 0, ""}}},
        {"clear and refill",
         {{'g', 300, "n"}, {'c', 0, ""}, {'i', 0, "n5"}, {'g', 40, "N"}, {'d', 3, ""}}},
        {"growth, deletions and a load",
         {{'g', 600, "name"},
          {'g', 150, "NAME"},
          {'d', 0, ""},
          {'d', -1, ""},
          {'d', 300, ""},
          {'l', 0, ""},
          {'r', 7, "name599"},
          {'i', 0, "fresh"},
          {'d', 2, ""},
          {'l', 0, ""},
          {'c', 0, ""},
          {'l', 0, ""},
          {'i', 0, "after"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tstringarray *t = zo_stringarray_new();
        // These are looked up after every step whether the table holds them or not: an absent
        // text, an empty one, two that share a slot and one that is too long.
        std::vector<std::string> probes = {"absent", "", a, b, longtext};
        for (size_t k = 0; k < c.steps.size(); k++) {
            const Step &s = c.steps[k];
            // Taken before the step, so that a negative index counts from the end of the table as
            // it stands: -1 deletes entry n - 1.
            int32_t n = zo_stringarray_getnbstring(t);
            switch (s.op) {
            case 'i':
                zo_stringarray_insertstring(t, s.text.c_str());
                break;
            case 'g':
                for (int32_t j = 0; j < s.index; j++)
                    zo_stringarray_insertstring(t, (s.text + std::to_string(j)).c_str());
                break;
            case 'd':
                zo_stringarray_deletestring(t, s.index < 0 ? n + s.index : s.index);
                break;
            case 'r':
                zo_stringarray_replacestring(t, s.index, s.text.c_str());
                break;
            case 'c':
                // Clearing from the end means no remaining entry has to be renumbered, and the
                // loop ends by the table's own count.
                while (zo_stringarray_getnbstring(t) > 0)
                    zo_stringarray_deletestring(t, zo_stringarray_getnbstring(t) - 1);
                break;
            case 'l': {
                // The loaded copy replaces the original, so the remaining steps also show that a
                // table fresh from a file can be changed like any other.
                zo_tstringarray *loaded = load(save(t));
                zo_stringarray_free(t);
                t = loaded;
                ASSERT_NE(t, nullptr);
                break;
            }
            }
            // Texts stay among the probes after their entries are deleted or replaced, which
            // catches a lookup that still answers a dead entry. The text of a g step is only a
            // prefix, so it's left out.
            if (!s.text.empty() && s.op != 'g')
                probes.push_back(s.text);
            n = zo_stringarray_getnbstring(t);
            std::vector<std::string> texts = probes;
            for (int32_t i = 0; i < n; i++) {
                std::string text = zo_stringarray_getstring(t, i);
                texts.push_back(text);
                // the same text in other letter cases
                for (char &ch : text)
                    ch = (char)(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
                texts.push_back(text);
            }
            for (const std::string &text : texts) {
                int32_t walked = walkedindex(t, text);
                ASSERT_EQ(zo_stringarray_getstringindex(t, text.c_str()), walked)
                    << "step " << k << " (" << s.op << ") text \"" << text.substr(0, 40) << "\"";
                // This variant relies on the caller's CRC. It has to be the CRC of the cut text,
                // because that is what the entry stores; the CRC of all 600 characters would not
                // match.
                std::string cut = text.substr(0, ZO_STR_SIZE - 1);
                ASSERT_EQ(zo_stringarray_getstringindexcrc(t, cut.c_str(),
                                                           (int32_t)zo_str_getcrccase(cut.c_str())),
                          walked)
                    << "step " << k << " (" << s.op << ") text \"" << text.substr(0, 40) << "\"";
            }
            // the same lookups as one list, a null text among them
            std::vector<const char *> list = {nullptr};
            for (const std::string &text : texts)
                list.push_back(text.c_str());
            // Filled with -2, which is neither an index nor the -1 for not found, so an answer
            // that was never written can't pass for a result.
            std::vector<int32_t> found(list.size(), -2);
            zo_stringarray_getstringindices(t, list.data(), (int32_t)list.size(), found.data());
            ASSERT_EQ(found[0], -1) << "step " << k;
            for (size_t i = 1; i < list.size(); i++)
                ASSERT_EQ(found[i], walkedindex(t, list[i]))
                    << "step " << k << " (" << s.op << ") list text \""
                    << std::string(list[i]).substr(0, 40) << "\"";
        }
        zo_stringarray_free(t);
    }
    // The streamed front() is evaluated only when the expectation fails, and then the list has at
    // least one line.
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleLines().front();
}

TEST_F(StringArray, ListLookupsOfNoTableOrAnEmptyOneFindNothing)
{
    const char *texts[] = {"a", nullptr, "b"};
    zo_tstringarray *empty = zo_stringarray_new();
    for (zo_tstringarray *t : {(zo_tstringarray *)nullptr, empty}) {
        // The 7 stands for an untouched cell. Both the missing table and the empty one must
        // overwrite all three cells with -1, the one for the null text included.
        int32_t found[3] = {7, 7, 7};
        zo_stringarray_getstringindices(t, texts, 3, found);
        EXPECT_EQ(found[0], -1);
        EXPECT_EQ(found[1], -1);
        EXPECT_EQ(found[2], -1);
        zo_stringarray_getstringindices(t, texts, 0, found); // nothing asked, nothing written
        zo_stringarray_prefetch(t, 12345);
    }
    zo_stringarray_free(empty);
}

TEST_F(StringArray, InsertingWithTheTextsCrcEndsAsInsertingTheText)
{
    auto [a, b] = collidingtexts();
    // At 511 characters this is the longest text stored without a cut, so the CRC of the given
    // text and that of the stored text are still the same.
    const std::string longest(ZO_STR_SIZE - 1, 'w');
    std::vector<std::string> texts = {"Sound", "sound", a, b, "SOUND", longest, a, "x"};
    // 2000 insertions of 1500 different labels: the first 1500 add texts, and the last 500 join
    // the chains of labels 0 to 499.
    for (int32_t i = 0; i < 2000; i++) // past several growths of the lookup index
        texts.push_back("label@" + std::to_string(i % 1500));
    zo_tstringarray *plain = zo_stringarray_new();
    zo_tstringarray *hashed = zo_stringarray_new();
    for (const std::string &text : texts) {
        int32_t crc = (int32_t)zo_str_getcrccase(text.c_str());
        // Only one of the two tables is prefetched. As both are compared byte for byte at the end,
        // this also shows that prefetching leaves no trace.
        zo_stringarray_prefetch(hashed, crc);
        int32_t p = zo_stringarray_insertstring(plain, text.c_str());
        ASSERT_EQ(zo_stringarray_insertstringcrc(hashed, text.c_str(), crc), p) << text;
    }
    // a text taken from the table's own buffer joins its chain
    std::string own = zo_stringarray_getstring(hashed, 2);
    ASSERT_EQ(zo_stringarray_insertstringcrc(hashed, zo_stringarray_getstring(hashed, 2),
                                             (int32_t)zo_str_getcrccase(own.c_str())),
              zo_stringarray_insertstring(plain, own.c_str()));
    EXPECT_EQ(zo_stringarray_insertstringcrc(hashed, "", 0), -1);
    EXPECT_EQ(zo_stringarray_insertstringcrc(hashed, nullptr, 0), -1);
    EXPECT_EQ(zo_stringarray_insertstringcrc(nullptr, "a", 0), -1);
    // Comparing the saved bytes covers entries, links, texts and hash slots in one go, whatever
    // way each table took to get there.
    EXPECT_EQ(save(hashed), save(plain));
    zo_stringarray_free(plain);
    zo_stringarray_free(hashed);
}

TEST_F(StringArray, ReplacingClearsTheUserWordsAndJoinsAnEqualText)
{
    zo_tstringarray *t = zo_stringarray_new();
    for (const char *s : {"red", "green", "blue"})
        zo_stringarray_insertstring(t, s);
    zo_stringarray_setuservalue(t, 1, 7);
    zo_stringarray_setuserid(t, 1, 8);
    zo_stringarray_replacestring(t, 1, "BLUE");
    EXPECT_EQ(zo_stringarray_getuservalue(t, 1), 0);
    EXPECT_EQ(zo_stringarray_getuserid(t, 1), 0);
    EXPECT_EQ(textof(t, 1), "blue") << "shares the existing text";
    // The replaced entry goes behind the existing one, so the chain starts at 2 although entry 1
    // is lower.
    EXPECT_EQ(chainfrom(t, 2), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(textbuffer(t), (bytes{'r', 'e', 'd', 0, 'b', 'l', 'u', 'e', 0})) << "green is gone";
    EXPECT_EQ(zo_stringarray_getstringindex(t, "green"), -1);

    zo_stringarray_replacestring(t, 0, "cyan");
    EXPECT_EQ(textof(t, 0), "cyan");
    EXPECT_EQ(zo_stringarray_getstringindex(t, "red"), -1);
    EXPECT_EQ(zo_stringarray_getstringindex(t, "CYAN"), 0);
    expectconsistent(t);
    zo_stringarray_free(t);
}

// Entries of equal texts form one chain whose first entry need not be the lowest: a
// replacement joins the lowest entry of the text, and lookups still answer the first.
TEST_F(StringArray, ReplacingJoinsTheLowestEqualEntryWhereverTheChainStarts)
{
    zo_tstringarray *t = zo_stringarray_new();
    for (const char *s : {"a", "A", "a", "c"})
        zo_stringarray_insertstring(t, s);
    ASSERT_EQ(chainfrom(t, 0), (std::vector<int32_t>{0, 2, 1}));
    // Entry 0 leaves the chain 0, 2, 1 and its successor 2 becomes the head.
    zo_stringarray_replacestring(t, 0, "b");
    // entry 2 took the chain's start, entry 1 is its lowest
    ASSERT_EQ(zo_stringarray_getstringindex(t, "a"), 2);
    zo_stringarray_replacestring(t, 3, "A");
    // The new member is linked behind entry 1, the lowest, and not behind the head 2. This gives
    // 2, 1, 3, where joining at the head would give 2, 3, 1.
    EXPECT_EQ(chainfrom(t, 2), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(zo_stringarray_getstringindex(t, "A"), 2);
    // The buffer held a at 0, c at 2 and b at 4. When the last entry reading c is replaced, its 2
    // bytes go and b moves down to 2.
    EXPECT_EQ(textbuffer(t), (bytes{'a', 0, 'b', 0})) << "c is gone, a stays where it was";
    zo_stringarray_replacestring(t, 1, "b");
    EXPECT_EQ(chainfrom(t, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(chainfrom(t, 2), (std::vector<int32_t>{2, 3}));
    expectconsistent(t);
    zo_stringarray_free(t);
}

// Replacing texts together leaves the table byte for byte as replacing each entry of
// each chain one at a time does: links, offsets, the compacted buffer and the hash.
TEST_F(StringArray, ReplacingTextsTogetherEndsAsReplacingThemOneByOne)
{
    using Pairs = std::vector<std::pair<const char *, const char *>>;
    struct Case {
        const char *name;
        std::vector<std::string> texts;
        Pairs pairs;
    };
    // many labels folded into every third, plain and qualified, as the compiler does
    std::vector<std::string> labels;
    std::vector<std::string> names;
    // The odd k give plain labels and the even ones qualified labels, over 97 numbers, so most
    // labels occur several times. The v texts lie between them and are never replaced.
    for (int32_t k = 0; k < 300; k++) {
        std::string l = "label@" + std::to_string(k % 97);
        labels.push_back(k % 2 ? l : "main::" + l);
        labels.push_back("v" + std::to_string(k % 13));
    }
    for (int32_t k = 0; k < 97; k++)
        if (k % 3) {
            names.push_back("label@" + std::to_string(k));
            names.push_back("label@" + std::to_string(k - k % 3));
            names.push_back("main::label@" + std::to_string(k));
            names.push_back("main::label@" + std::to_string(k - k % 3));
        }
    // The pairs hold pointers into the strings of names, so that vector must be complete before
    // this point and must not change afterwards.
    Pairs folds;
    for (size_t i = 0; i < names.size(); i += 2)
        folds.push_back({names[i].c_str(), names[i + 1].c_str()});
    auto [a, b] = collidingtexts();
    // Pairs take effect in order. In the chained case a becomes b, then all entries reading b, the
    // former a among them, become c, and those finally become fresh.
    const std::vector<Case> cases = {
        {"a text in the middle dies",
         {"alpha", "beta", "gamma", "beta", "delta"},
         {{"BETA", "omega"}}},
        {"into an existing text", {"x", "y", "x", "z", "y"}, {{"y", "X"}}},
        {"chained", {"a", "b", "c", "a", "b"}, {{"a", "b"}, {"b", "c"}, {"c", "fresh"}}},
        {"passed over", {"a", "b"}, {{"missing", "a"}, {"a", ""}, {nullptr, "b"}, {"b", nullptr}}},
        {"the same text in other letters", {"Sound", "other", "sound"}, {{"SOUND", "sound"}}},
        {"one hash slot", {a, b, a, "c", b}, {{a.c_str(), b.c_str()}, {"c", a.c_str()}}},
        {"labels folded", labels, folds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tstringarray *together = zo_stringarray_new(), *one = zo_stringarray_new();
        for (zo_tstringarray *t : {together, one}) {
            for (size_t i = 0; i < c.texts.size(); i++) {
                int32_t e = zo_stringarray_insertstring(t, c.texts[i].c_str());
                // A replacement clears the user value, so the saved bytes also tell which entries
                // were touched and which were left alone.
                zo_stringarray_setuservalue(t, e, (int32_t)i);
            }
            // a chain whose first entry is not its lowest
            zo_stringarray_replacestring(t, 0, "first gone");
        }
        for (const auto &p : c.pairs) {
            // The reference passes over pairs with a null text or an empty target. The joint call
            // below gets them unfiltered and has to skip them itself.
            if (!p.first || !p.second || !p.second[0])
                continue;
            // The chain is gathered in full before anything is replaced. Each replacement relinks
            // its entry, so reading the next link afterwards would lead into the chain of the new
            // text.
            std::vector<int32_t> chain;
            for (int32_t e = zo_stringarray_getstringindex(one, p.first); e != -1;
                 e = zo_stringarray_getnextstringindex(one, e))
                chain.push_back(e);
            for (int32_t e : chain)
                zo_stringarray_replacestring(one, e, p.second);
        }
        std::vector<const char *> from, to;
        for (const auto &p : c.pairs) {
            from.push_back(p.first);
            to.push_back(p.second);
        }
        zo_stringarray_replacetexts(together, from.data(), to.data(), (int32_t)from.size());
        EXPECT_EQ(textbuffer(together), textbuffer(one));
        EXPECT_TRUE(save(together) == save(one)) << "the saved tables differ";
        expectconsistent(together);
        for (const auto &p : c.pairs)
            for (const char *text : {p.first, p.second})
                if (text) {
                    EXPECT_EQ(zo_stringarray_getstringindex(together, text),
                              walkedindex(together, text))
                        << text;
                }
        zo_stringarray_free(together);
        zo_stringarray_free(one);
    }
    zo_stringarray_replacetexts(nullptr, nullptr, nullptr, 1); // does nothing
    EXPECT_TRUE(zotest::consoleLines().empty());
}

TEST_F(StringArray, FreeRunsTheDeleteCallbackWithTheWrapper)
{
    // The callback is a plain function pointer, and only a lambda without captures converts to
    // one. It therefore needs a static to pass its argument out.
    static void *seen;
    // A static keeps its value when the test is repeated in one process, so it's cleared before
    // each run.
    seen = nullptr;
    int wrapper = 0;
    zo_tstringarray *t = zo_stringarray_new();
    t->wrapper = &wrapper;
    t->callback = [](void *w) { seen = w; };
    zo_stringarray_free(t);
    EXPECT_EQ(seen, &wrapper);
    zo_stringarray_free(nullptr);
}

TEST_F(StringArray, SavedTableLoadsBackIdentical)
{
    auto [a, b] = collidingtexts();
    zo_tstringarray *t = zo_stringarray_new();
    zo_str_copy(t->name, "symbols");
    for (const std::string &s :
         {a, std::string("Door"), b, std::string("DOOR"), a, std::string("x")})
        zo_stringarray_insertstring(t, s.c_str());
    // The deletion and the replacement make the saved table one with a history: entry 0 has left
    // the text of a to entry 4 and joined the Door chain. The file must carry these links as they
    // are and not a tidied form.
    zo_stringarray_deletestring(t, 5);
    zo_stringarray_replacestring(t, 0, "door");
    // The user words are set after the edits, since a replacement would clear them. Negative
    // values show that the sign survives the file.
    for (int32_t i = 0; i < zo_stringarray_getnbstring(t); i++) {
        zo_stringarray_setuservalue(t, i, -i);
        zo_stringarray_setuserid(t, i, i * 1000);
    }
    bytes image = save(t);
    ASSERT_GE(image.size(), 8u);
    EXPECT_EQ(bytes(image.begin(), image.begin() + 4), (bytes{'S', 'A', 'R', 'R'}));
    EXPECT_EQ(zotest::getLE32(image, 4), image.size());

    zo_tstringarray *back = load(image);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "symbols");
    ASSERT_EQ(zo_stringarray_getnbstring(back), zo_stringarray_getnbstring(t));
    // The entries are compared as raw memory, so offsets, CRCs, all four links and both user words
    // must match exactly.
    EXPECT_EQ(std::memcmp(entries(back), entries(t),
                          sizeof(zo_tstringarrayentry) * (size_t)zo_stringarray_getnbstring(t)),
              0);
    EXPECT_EQ(textbuffer(back), textbuffer(t));
    EXPECT_EQ(std::memcmp(back->hash, t->hash, sizeof t->hash), 0);
    // The wrapper is a pointer of the running program and has no place in the file, so a loaded
    // table starts without one.
    EXPECT_EQ(back->wrapper, nullptr);
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleLines().front();
    zo_stringarray_free(back);
    zo_stringarray_free(t);
}

TEST_F(StringArray, ReservedRoomChangesNothingTheTableHoldsOrSaves)
{
    zo_tstringarray *plain = zo_stringarray_new();
    zo_tstringarray *sized = zo_stringarray_new();
    zo_stringarray_reserve(sized, 1000); // an empty table: nothing to keep in place
    zo_stringarray_reservetexts(sized, 300);
    zo_stringarray_reservetexts(sized, -1);      // refused
    zo_stringarray_reservetexts(sized, 1 << 30); // more than an index can hold: refused
    zo_stringarray_reservetexts(nullptr, 10);
    // 3000 entries over 700 texts: the table needs far more room for entries than for texts, which
    // is why the two are reserved separately.
    for (int32_t i = 0; i < 3000; i++) {
        std::string text = "t" + std::to_string(i % 700);
        for (zo_tstringarray *t : {plain, sized}) {
            int32_t e = zo_stringarray_insertstring(t, text.c_str());
            zo_stringarray_setuservalue(t, e, i);
        }
        // At this point the table holds 11 entries, so the reservation has to keep existing
        // content, unlike the first one on the empty table.
        if (i == 10)
            zo_stringarray_reserve(sized, 2500);
        // room for fewer texts than the table holds already, then for more
        if (i == 400)
            zo_stringarray_reservetexts(sized, 100);
        if (i == 500)
            zo_stringarray_reservetexts(sized, 5000);
    }
    zo_stringarray_deletestring(plain, 7);
    zo_stringarray_deletestring(sized, 7);
    zo_stringarray_fit(sized);
    zo_stringarray_fit(nullptr);
    EXPECT_EQ(save(sized), save(plain));
    // T699 differs from the stored text in letter case, and t700 is the first name never inserted,
    // so both tables must answer -1 for it.
    for (const char *text : {"t0", "T699", "t350", "t700"})
        EXPECT_EQ(zo_stringarray_getstringindex(sized, text),
                  zo_stringarray_getstringindex(plain, text))
            << text;
    // and it grows past its fitted size as before
    for (zo_tstringarray *t : {plain, sized})
        for (const char *text : {"t5", "new"})
            zo_stringarray_insertstring(t, text);
    EXPECT_EQ(save(sized), save(plain));
    zo_stringarray_free(plain);
    zo_stringarray_free(sized);
}

TEST_F(StringArray, EqualTextsShareTheirOffsetInTheTextBuffer)
{
    zo_tstringarray *t = zo_stringarray_new();
    EXPECT_EQ(zo_stringarray_gettextsize(t), 0);
    int32_t a = zo_stringarray_insertstring(t, "Alpha");
    int32_t b = zo_stringarray_insertstring(t, "b");
    int32_t a2 = zo_stringarray_insertstring(t, "ALPHA");
    int32_t c = zo_stringarray_insertstring(t, "gamma");
    // Alpha takes bytes 0 to 5, b takes 6 and 7, gamma starts at 8 and ends the buffer at 14.
    // ALPHA adds nothing and answers the offset of Alpha.
    EXPECT_EQ(zo_stringarray_gettextoffset(t, a), 0);
    EXPECT_EQ(zo_stringarray_gettextoffset(t, a2), 0);
    EXPECT_EQ(zo_stringarray_gettextoffset(t, b), 6);
    EXPECT_EQ(zo_stringarray_gettextoffset(t, c), 8);
    EXPECT_EQ(zo_stringarray_gettextsize(t), 14);
    EXPECT_STREQ(zo_stringarray_getstring(t, c),
                 (const char *)zo_xarray_getptrcell(t->text) + zo_stringarray_gettextoffset(t, c));
    // deleting the only entry of a text moves the texts behind it
    zo_stringarray_deletestring(t, b);
    // Gamma had index 3 and is now 2. Its offset falls from 8 to 6 as the 2 bytes of b are
    // removed.
    EXPECT_EQ(zo_stringarray_gettextoffset(t, c - 1), 6);
    EXPECT_EQ(zo_stringarray_gettextsize(t), 12);
    // Three entries remain after the deletion, so 3 is now the first index out of range.
    for (int32_t bad : {-1, 3, 1000})
        EXPECT_EQ(zo_stringarray_gettextoffset(t, bad), -1) << bad;
    EXPECT_EQ(zo_stringarray_gettextoffset(nullptr, 0), -1);
    EXPECT_EQ(zo_stringarray_gettextsize(nullptr), 0);
    zo_stringarray_free(t);
}

TEST_F(StringArray, NullTableIsAnEmptyObjeChunkThatLoadsAsNothing)
{
    bytes image = save(nullptr);
    // Nothing but a header: the tag OBJE and a size of 8 that covers only itself and the tag.
    EXPECT_EQ(image, (bytes{'O', 'B', 'J', 'E', 8, 0, 0, 0}));
    EXPECT_EQ(load(image), nullptr);
    ASSERT_EQ(zotest::consoleLines().size(), 1u);
    EXPECT_EQ(zotest::consoleLines()[0], "zo_stringarray_loadchunck() error: [SARR] not found!");
}

// Older tables: before 5974 entries hold 5 words and the buffer is packed (CRCs and
// hash rebuilt); before 6227 the name is a 512-byte string.
TEST_F(StringArray, OlderVersionsLoadWithCrcsAndHashRebuilt)
{
    // The values sit on both sides of each change of format. 0 stands for a table with no VERS
    // chunk at all, which is read as the oldest form.
    for (int32_t version : {0, 5973, 5974, 6226}) {
        Sarr s;
        s.version = version;
        s.vers = version != 0;
        s.hcrc = version >= ZO_STRINGARRAY_VERSIONCRC;
        // Sound starts at 0 and music at 6, the two offsets used in the entries below.
        s.buffer = {'S', 'o', 'u', 'n', 'd', 0, 'm', 'u', 's', 'i', 'c', 0};
        // Sound, SOUND, sound (chain 0, 2, 1), then music
        s.entries = {{0, -1, 2, 0, -1, -1, 10, 11},
                     {0, 2, -1, 0, -1, -1, 20, 21},
                     {0, 0, 1, 0, -1, -1, 30, 31},
                     {6, -1, -1, 0, -1, -1, 40, 41}};
        // From this version on the file carries the CRC and hash links, and zeros there would
        // count as damage. They are borrowed from a table built with the same texts in the same
        // order, while the offsets, equal links and user words stay as written above.
        if (version >= ZO_STRINGARRAY_VERSIONCRC) {
            // the hash as the writer would store it
            zo_tstringarray *w = zo_stringarray_new();
            for (const char *x : {"Sound", "SOUND", "sound", "music"})
                zo_stringarray_insertstring(w, x);
            for (size_t i = 0; i < 4; i++) {
                const zo_tstringarrayentry &e = entries(w)[i];
                s.entries[i][3] = e.crc;
                s.entries[i][4] = e.previoushash;
                s.entries[i][5] = e.nexthash;
            }
            s.hash.assign(w->hash, w->hash + 1024);
            zo_stringarray_free(w);
        }
        zo_tstringarray *t = load(s.build());
        ASSERT_NE(t, nullptr) << version;
        EXPECT_EQ(zo_stringarray_getstringindex(t, "SoUnD"), 0) << version;
        EXPECT_EQ(chainfrom(t, 0), (std::vector<int32_t>{0, 2, 1})) << version;
        EXPECT_EQ(zo_stringarray_getstringindex(t, "MUSIC"), 3) << version;
        EXPECT_EQ(zo_stringarray_getuservalue(t, 2), 30) << version;
        EXPECT_EQ(zo_stringarray_getuserid(t, 3), 41) << version;
        expectconsistent(t);
        EXPECT_TRUE(zotest::consoleLines().empty())
            << version << ": " << zotest::consoleLines().front();
        zo_stringarray_free(t);
    }
}

TEST_F(StringArray, NameIsPackedFrom6227AndFixedBefore)
{
    struct Case {
        int32_t version;
        bool packed;
    } cases[] = {{6226, false}, {6227, true}};
    for (const Case &c : cases) {
        bytes name;
        if (c.packed) {
            // the engine's own packed form, taken from a saved table
            zo_tstringarray *w = zo_stringarray_new();
            zo_str_copy(w->name, "level names");
            bytes image = save(w);
            zo_stringarray_free(w);
            // SARR header, VERS (12), then NAME
            size_t at = 8 + 12;
            // The size word includes the 8 header bytes, so the packed name runs from at + 8 up to
            // at + size.
            size_t size = zotest::getLE32(image, at + 4);
            name.assign(image.begin() + (long)at + 8, image.begin() + (long)(at + size));
        } else {
            // The fixed form is always 512 bytes. The zero fill supplies the terminator behind the
            // 11 characters.
            name.assign(512, 0);
            std::memcpy(name.data(), "level names", 11);
        }
        Sarr s;
        s.version = c.version;
        bytes sarr = s.build();
        // insert NAME as the first chunk of the payload
        bytes named = chunk("NAME", name);
        // The outer 8-byte header is dropped and written anew below, because its size has to grow
        // by the NAME chunk. NAME then stands ahead of VERS, so the loader must know the version
        // before it decodes the name, whatever the order of the chunks.
        bytes payload(sarr.begin() + 8, sarr.end());
        payload.insert(payload.begin(), named.begin(), named.end());
        zo_tstringarray *t = load(chunk("SARR", payload));
        ASSERT_NE(t, nullptr) << c.version;
        EXPECT_STREQ(t->name, "level names") << c.version;
        zo_stringarray_free(t);
    }
}

// Builds the sound table that the damage tests start from: a at offset 0, bb at 2, and A as entry
// 2 sharing offset 0, with the equal chain 0, 2. CRCs, links and hash come from a real table, so
// each case breaks just what it changes.
Sarr goodtable()
{
    Sarr s;
    s.buffer = {'a', 0, 'b', 'b', 0};
    zo_tstringarray *w = zo_stringarray_new();
    for (const char *x : {"a", "bb", "A"})
        zo_stringarray_insertstring(w, x);
    for (int32_t i = 0; i < 3; i++) {
        std::array<int32_t, 8> e;
        // The engine's entry is copied as eight plain words, which ties the array to the field
        // order of zo_tstringarrayentry.
        std::memcpy(e.data(), &entries(w)[i], sizeof e);
        s.entries.push_back(e);
    }
    s.hash.assign(w->hash, w->hash + 1024);
    zo_stringarray_free(w);
    return s;
}

TEST_F(StringArray, DamagedOffsetsAndCountsAreRefused)
{
    // The good buffer is 5 bytes long, so offset 5 is the first one outside it, and offset 3 falls
    // on the second letter of bb, which starts at 2. The table has 3 entries, so a count of 4 asks
    // for one more than the chunk holds.
    struct Case {
        const char *what;
        void (*damage)(Sarr &);
    } cases[] = {
        {"offset beyond the buffer", [](Sarr &s) { s.entries[2][0] = 5; }},
        {"negative offset", [](Sarr &s) { s.entries[1][0] = -3; }},
        {"offset inside a text", [](Sarr &s) { s.entries[1][0] = 3; }},
        {"buffer without its last terminator", [](Sarr &s) { s.buffer.back() = 'x'; }},
        {"text longer than 511 characters",
         [](Sarr &s) { s.buffer.insert(s.buffer.end() - 1, 600, 'b'); }},
        {"no buffer", [](Sarr &s) { s.tbuf = false; }},
        {"count larger than the chunk", [](Sarr &s) { s.setcount = true, s.count = 4; }},
        {"negative count", [](Sarr &s) { s.setcount = true, s.count = -1000; }},
        {"huge count", [](Sarr &s) { s.setcount = true, s.count = 0x7FFFFFFF; }},
    };
    for (const Case &c : cases) {
        Sarr s = goodtable();
        c.damage(s);
        // The lines of the previous case are dropped, so the count below shows that each refusal
        // is reported exactly once.
        zotest::consoleLines().clear();
        EXPECT_EQ(load(s.build()), nullptr) << c.what;
        EXPECT_EQ(zotest::consoleLines().size(), 1u) << c.what;
    }
}

TEST_F(StringArray, PackedBufferWithAnImpossibleSizeIsRefused)
{
    Sarr s;
    // A version below the CRC change selects the packed buffer and the 5-word entries.
    s.version = 5000;
    s.entries = {{0, -1, -1, 0, 0, 0, 0, 0}};
    s.buffer = {'a', 0};
    bytes image = s.build();
    // TBUF's unpacked length (behind the TEXT chunk of 4 + 20 bytes) becomes huge
    size_t tbuf = 8 + 12 + 8 + 24;
    // Confirms the computed position before the bytes behind it are patched. If the layout written
    // by build() changes, the test stops here and doesn't overwrite some other field.
    ASSERT_EQ(std::string(image.begin() + (long)tbuf, image.begin() + (long)tbuf + 4), "TBUF");
    // The first value is the largest a signed 32-bit length can hold, and the second turns
    // negative when read as signed.
    for (uint32_t length : {0x7FFFFFFFu, 0x80000000u}) {
        image[tbuf + 8] = (uint8_t)length;
        image[tbuf + 9] = (uint8_t)(length >> 8);
        image[tbuf + 10] = (uint8_t)(length >> 16);
        image[tbuf + 11] = (uint8_t)(length >> 24);
        EXPECT_EQ(load(image), nullptr) << length;
    }
}

TEST_F(StringArray, PackedBufferLargerThanMemoryCanGiveIsRefused)
{
    // 200,000 packed bytes may stand for 200 MB (within the compressor's ratio), more
    // than the memory manager can give: refused before anything is allocated for it
    Sarr s;
    s.version = 5000;
    s.entries = {{0, -1, -1, 0, 0, 0, 0, 0}};
    // The builder packs a real buffer and can't write a false length, so it leaves TBUF out and
    // the chunk is added by hand behind the others.
    s.tbuf = false;
    bytes image = s.build();
    bytes tbuf;
    putLE32(tbuf, 200000000u);
    tbuf.resize(tbuf.size() + 200000, 0);
    bytes payload(image.begin() + 8, image.end());
    bytes c = chunk("TBUF", tbuf);
    payload.insert(payload.end(), c.begin(), c.end());
    // The number of blocks in use must be the same after the refusal, so everything the loader
    // took before it gave up has been given back.
    int32_t blocks = zo_lowmem_getnbusedblock();
    EXPECT_EQ(load(chunk("SARR", payload)), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);
    // The exact text matters here: it shows that the refusal came from the memory check and not
    // from an earlier check of the chunk.
    EXPECT_EQ(
        zotest::consoleLines(),
        std::vector<std::string>{"zo_stringarray_loadchunck() error: [TBUF] not enough memory!"});
}

// Offsets and texts are intact in these cases, and everything else can be derived from them, so
// the loader repairs the table where it would refuse a bad offset.
TEST_F(StringArray, BrokenLinksAndMissingHashAreRebuilt)
{
    struct Case {
        const char *what;
        void (*damage)(Sarr &);
        // A missing or short HCRC is rebuilt without a word. Links, CRCs or slots that are present
        // but wrong are rebuilt too, with a line on the console.
        bool reported;
    } cases[] = {
        {"no HCRC", [](Sarr &s) { s.hcrc = false; }, false},
        {"short HCRC", [](Sarr &s) { s.hash.resize(10); }, false},
        {"hash slots all 0", [](Sarr &s) { s.hash.assign(1024, 0); }, true},
        {"slot out of range", [](Sarr &s) { s.hash[5] = 99; }, true},
        {"wrong CRC", [](Sarr &s) { s.entries[1][3] ^= 1; }, true},
        {"hash cycle",
         [](Sarr &s) {
             s.entries[0][4] = 0;
             s.entries[0][5] = 0;
         },
         true},
        {"equal link out of range", [](Sarr &s) { s.entries[0][2] = 7; }, true},
        {"equal link one way", [](Sarr &s) { s.entries[2][1] = -1; }, true},
        {"equal cycle",
         [](Sarr &s) {
             s.entries[0][1] = 2;
             s.entries[2][2] = 0;
         },
         true},
        {"shared text without a chain",
         [](Sarr &s) {
             s.entries[0][2] = -1;
             s.entries[2][1] = -1;
         },
         true},
        {"equal texts in two chains",
         [](Sarr &s) {
             // Entry 2 gets its own copy of the text at offset 5, behind the original 5 bytes. Two
             // equal texts stored apart must still end up in one chain.
             s.buffer.insert(s.buffer.end(), {'A', 0});
             s.entries[0][2] = -1;
             s.entries[2][0] = 5;
             s.entries[2][1] = -1;
         },
         true},
    };
    for (const Case &c : cases) {
        Sarr s = goodtable();
        c.damage(s);
        zotest::consoleLines().clear();
        zo_tstringarray *t = load(s.build());
        ASSERT_NE(t, nullptr) << c.what;
        // Whatever was damaged, the result is the same: entry 0 heads the chain 0, 2 and entry 1
        // stands alone.
        EXPECT_EQ(zo_stringarray_getstringindex(t, "A"), 0) << c.what;
        EXPECT_EQ(zo_stringarray_getstringindex(t, "BB"), 1) << c.what;
        EXPECT_EQ(chainfrom(t, 0), (std::vector<int32_t>{0, 2})) << c.what;
        expectconsistent(t);
        EXPECT_EQ(!zotest::consoleLines().empty(), c.reported) << c.what;
        // and every change keeps it sound
        zo_stringarray_deletestring(t, 0);
        zo_stringarray_insertstring(t, "bB");
        zo_stringarray_replacestring(t, 0, "c");
        expectconsistent(t);
        zo_stringarray_free(t);
    }
}

TEST_F(StringArray, ScriptRegistrationCoversTheTable)
{
    // The number has to follow when a function is added to or taken from the script registration.
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_stringarray_ginstall), 16);
    zo_stringarray_ginstall(nullptr);
    zo_tstringarray *t = (zo_tstringarray *)zotest::callVoid("zo_stringarray_new");
    ASSERT_NE(t, nullptr);
    // An array that can be written to, as the argument list takes plain pointers and a string
    // literal is const.
    char text[] = "Hello";
    EXPECT_EQ(zotest::callInt("zo_stringarray_insertstring", {t, text}), 0);
    EXPECT_EQ(zotest::callInt("zo_stringarray_insertstring", {t, text}), 1);
    EXPECT_EQ(zotest::callInt("zo_stringarray_getnextstringindex", {t, 0}), 1);
    EXPECT_STREQ((const char *)zotest::callVoid("zo_stringarray_getstring", {t, 1}), "Hello");
    // The count is read just before the call, so the check measures this one call and not errors
    // from earlier ones. A script gets the same -1 as a direct call, plus one reported error.
    int32_t reports = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_stringarray_getstringindex", {nullptr, text}), -1);
    EXPECT_EQ(zotest::errorCount(), reports + 1) << "a null table is reported";
    zotest::callInt("zo_stringarray_free", {t});
}

} // namespace
