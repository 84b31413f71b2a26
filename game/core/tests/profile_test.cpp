// Profiles and the "GARD" save: defaults and the unlock-order shuffle, medals and
// their unlocks, the save written through the engine's envelope into flash memory
// and read back, and the reader's answer to damaged payloads (refused whole) and
// out-of-range fields (clamped, the rest kept).
#include "game/core/tests/game_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "game/core/profile.h"
#include "platform/sdk/nand.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

using zotest::bytes;

namespace
{

// What reached the flash memory: save names, and the reset and power permission
// while each was written.
std::vector<std::string> g_saved;
// Grows in step with g_saved: one entry per recorded save, so index i of both lists describes the
// same write.
std::vector<int32_t> g_resetpowerduringsave;

// Stands in the engine's save callback while a test runs. It notes the name and the permission
// flag first, then passes the same three parameters on to the low driver, so the file still lands
// in the flash folder where the tests read it back.
int32_t recordsave()
{
    const char *name = static_cast<const char *>(zo_plugin_callbackgetvoidparameter(0));
    g_saved.push_back(name);
    g_resetpowerduringsave.push_back(ptr_tlowdriverglobal.resetpowerallowed);
    return zo_lowdriver_memorycardsave(name, zo_plugin_callbackgetvoidparameter(1),
                                       zo_plugin_callbackgetintparameter(2));
}

// Put in place of the load callback to play a platform read error. ProfileManager::Load hands the
// -1 on to its caller and marks the save as unread.
int32_t failload()
{
    return -1;
}

class Profiles : public GameTest
{
protected:
    // The two lists are globals and outlive a test, so they are emptied here; otherwise a test
    // would see the saves of the one before it.
    void SetUp() override
    {
        GameTest::SetUp();
        g_saved.clear();
        g_resetpowerduringsave.clear();
        zo_plugin_callbackinsert("zo_driver_memorycardsavecb", (zo_tfunction)&recordsave);
    }

    // Replaces the singleton, so pointers to the earlier manager or its profiles must not be used
    // afterwards. The seed is set before getinstance() because new profiles draw their unlock
    // order from the random generator as they are built; the same seed gives the same orders.
    static ProfileManager *freshManager(int32_t seed)
    {
        delete ProfileManager::getexistinginstance();
        zo_sys_initrandom(seed);
        return ProfileManager::getinstance();
    }
    // Serialises the manager straight from memory, without envelope or flash. Comparing two such
    // snapshots is how the tests show that a refused load changed nothing.
    static bytes payloadOf(const ProfileManager *m)
    {
        bytes b(ProfileManager::PayloadSize);
        m->WriteSave(b.data());
        return b;
    }
    // One 2160-byte record; the payload is three of these in slot order, so record n starts at
    // 2160 * n.
    static bytes recordOf(const Profile *p)
    {
        bytes b(Profile::RecordSize);
        p->Write(b.data());
        return b;
    }
    // Numbers inside the payload are big-endian, whereas the envelope's header in front of it is
    // little-endian and is read with zo_sys_getle32.
    static void setbe(bytes &b, size_t at, uint32_t v) { zo_sys_putbe32(b.data() + at, v); }
    static uint32_t getbe(const bytes &b, size_t at) { return zo_sys_getbe32(b.data() + at); }

    // Slot 1 named, with medals and unlocks, in winter; the others unused.
    static ProfileManager *playedManager(int32_t seed)
    {
        ProfileManager *m = freshManager(seed);
        Profile *p = m->GetProfile(1);
        p->SetName(WEString("ANNA"));
        p->SetLevel(0, 3);
        // Gold in games 0 and 6 grants two objects. Game 6 comes second, so object 8 is the last
        // unlocked one and the mask holds bit 8 beside the bit of the first unlock-order entry.
        p->SetLevel(6, 3);
        p->SetLevel(2, 2);
        p->SetLevel(9, 1);
        p->mAvatar = 10;
        p->mSeason = 1;
        p->mIntroPending = 0;
        p->mDayEvents = 0x25;
        return m;
    }
    // Every slot named and played differently, so a payload read over new profiles
    // replaces all three.
    static ProfileManager *fullManager(int32_t seed)
    {
        // Builds on slot 1 of playedManager. Since all three slots carry a name, a successful read
        // reports the slot mask 7, against 2 for playedManager alone.
        ProfileManager *m = playedManager(seed);
        m->GetProfile(0)->SetName(WEString("BOB"));
        m->GetProfile(0)->SetLevel(5, 3);
        m->GetProfile(2)->SetName(WEString("CLEA"));
        m->GetProfile(2)->SetLevel(4, 3);
        m->GetProfile(2)->mWinterUnlockShown = 1;
        return m;
    }
};

// The set drops duplicates, so eight distinct values with smallest 0 and largest 7 can only be 0
// to 7. An order such as 0,0,2..7 leaves seven values and fails on the size. The literal 7 goes
// with NbUnlockOrder being 8 and must change with it.
bool isPermutation(const int32_t *order)
{
    std::set<int32_t> seen(order, order + Profile::NbUnlockOrder);
    return seen.size() == Profile::NbUnlockOrder && *seen.begin() == 0 && *seen.rbegin() == 7;
}

TEST_F(Profiles, NewProfilesHaveTheDefaultsOfTheirSlots)
{
    ProfileManager *m = freshManager(3);
    EXPECT_EQ(m->GetCurrentProfile(), m->GetProfile(0));
    EXPECT_EQ(m->GetProfile(3), nullptr);
    EXPECT_EQ(m->GetProfile(-1), nullptr);
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE(slot);
        const Profile *p = m->GetProfile(slot);
        EXPECT_STREQ(p->GetName().getstrbuffer(), "?");
        EXPECT_EQ(std::string(p->GetSlotLabel()), "SLOT" + std::to_string(slot));
        EXPECT_FALSE(m->IsProfileCreated(slot));
        bytes r = recordOf(p);
        // The record's marker word at 2056 equals the record size, 2160; the reader refuses a
        // payload in which it differs. The slot number follows at 2060, then the ten medals from
        // 2064, four bytes each.
        EXPECT_EQ(getbe(r, 2056), 2160u);
        EXPECT_EQ(getbe(r, 2060), uint32_t(slot));
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(getbe(r, 2064 + 4 * i), 0u);
        EXPECT_EQ(getbe(r, 2104), 0u);
        EXPECT_EQ(getbe(r, 2108), 0u);
        // Four single-byte flags share this word; the one at 2114 is the winter unlock flag, which
        // the damage cases below set out of range.
        EXPECT_EQ(bytes(r.begin() + 2112, r.begin() + 2116), (bytes{1, 0, 0, 1}));
        EXPECT_TRUE(isPermutation(p->mUnlockOrder));
        // texts are 8-bit and nothing follows their terminator
        EXPECT_EQ(getbe(r, 1024), 0u);
        EXPECT_EQ(getbe(r, 2052), 0u);
        // "SLOT0" fills bytes 0 to 4 and its terminator byte 5, so the rest must be zero from 6
        // on. The name "?" starts at 1028 and ends at 1029, hence 1030 on the next line.
        EXPECT_TRUE(std::all_of(r.begin() + 6, r.begin() + 1024, [](uint8_t c) { return !c; }));
        EXPECT_TRUE(std::all_of(r.begin() + 1030, r.begin() + 2052, [](uint8_t c) { return !c; }));
    }
    // the profile alone carries the label "0"
    Profile bare;
    EXPECT_STREQ(bare.GetSlotLabel(), "0");

    // a profile put in the current slot (the menu's deletion) becomes current
    Profile *replacement = new Profile;
    // The test frees the old profile itself before SetProfile puts the new one in its place. Slot
    // 0 is still the current slot here, so the current profile must follow the replacement and not
    // keep the freed pointer.
    delete m->GetProfile(0);
    m->SetProfile(replacement, 0);
    EXPECT_EQ(m->GetProfile(0), replacement);
    EXPECT_EQ(m->GetCurrentProfile(), replacement);
    m->SetCurrentProfile(2);
    EXPECT_EQ(m->GetCurrentProfile(), m->GetProfile(2));
    // An index outside the three slots is ignored: slot 2 stays current.
    m->SetCurrentProfile(5);
    EXPECT_EQ(m->GetCurrentProfile(), m->GetProfile(2));
    m->GetProfile(2)->SetName(WEString(zo_string(u"\u00e9lo")));
    EXPECT_TRUE(m->IsProfileCreated(2));
    EXPECT_EQ(getbe(recordOf(m->GetProfile(2)), 2052), 0u) << "a UTF-16 name is stored 8-bit";
}

TEST_F(Profiles, EveryNewUnlockOrderIsAPermutationAndOrdersDiffer)
{
    std::set<std::vector<int32_t>> orders;
    for (int32_t seed = 1; seed <= 1000; seed++) {
        // Seeding right before each construction makes the order depend on the seed alone, so a
        // failing seed can be replayed by itself.
        zo_sys_initrandom(seed);
        Profile p;
        ASSERT_TRUE(isPermutation(p.mUnlockOrder)) << "seed " << seed;
        orders.insert(std::vector<int32_t>(p.mUnlockOrder, p.mUnlockOrder + 8));
    }
    // Eight entries allow 40320 orders, so a thousand fair draws repeat few of them. The bound of
    // 500 leaves wide room for chance and still catches a shuffle stuck on a handful of results.
    EXPECT_GT(orders.size(), 500u) << "the shuffle hardly shuffles";
}

TEST_F(Profiles, MedalsNeverFallAndTheFirstGoldGrantsItsObject)
{
    // One SetLevel call and the whole state expected after it. Steps of a case run on the same
    // profile, so a later step also checks that earlier medals and unlocks are kept.
    struct Step {
        int game, level;
        int medal;       // the stored medal afterwards
        uint32_t mask;   // the unlocked objects afterwards
        int last;        // the last unlocked object afterwards
        uint8_t pending; // the unlock-pending flag afterwards
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // The cases below run on profiles built from this same seed, so the order read from p holds
    // for them too. p itself gets no medal until they are done.
    zo_sys_initrandom(11);
    Profile p;
    const int32_t *o = p.mUnlockOrder;
    // A mask has one bit per object: object 8 is 0x100 and object 9 is 0x200. Last stays 0 until
    // something is granted, so 0 alone does not tell "nothing yet" from "object 0"; the mask does.
    const std::vector<Case> cases = {
        {"bronze twice, then none", {{2, 1, 1, 0, 0, 0}, {2, 1, 1, 0, 0, 0}, {2, 0, 1, 0, 0, 0}}},
        {"game 6 gold: the fir tree once", {{6, 3, 3, 0x100, 8, 1}, {6, 3, 3, 0x100, 8, 1}}},
        {"game 4 gold: the snowman", {{4, 2, 2, 0, 0, 0}, {4, 3, 3, 0x200, 9, 1}}},
        {"game 5 gold: unlock-order entry 4", {{5, 3, 3, 1u << o[4], o[4], 1}}},
        {"game 9 gold: entry 7", {{9, 3, 3, 1u << o[7], o[7], 1}}},
        {"silver after gold changes nothing",
         {{0, 3, 3, 1u << o[0], o[0], 1}, {0, 2, 3, 1u << o[0], o[0], 1}}},
        {"ids outside 0..9 change nothing", {{10, 3, 0, 0, 0, 0}, {-1, 3, 0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        zo_sys_initrandom(11);
        Profile q;
        for (const Step &s : c.steps) {
            q.SetLevel(s.game, s.level);
            // An id outside 0..9 must read back as medal 0, which the last case relies on.
            EXPECT_EQ(q.GetLevel(s.game), s.medal) << c.name;
            EXPECT_EQ(q.mUnlocked, s.mask) << c.name;
            EXPECT_EQ(q.GetLastUnlockItem(), s.last) << c.name;
            EXPECT_EQ(q.mUnlockPending, s.pending) << c.name;
        }
    }
    // Games 4 and 6 have the fixed objects 9 and 8 and use no entry of the order. The other eight
    // games take its entries in turn, so game 5 gets entry 4, game 7 entry 5 and game 9 entry 7.
    const int items[10] = {o[0], o[1], o[2], o[3], 9, o[4], 8, o[5], o[6], o[7]};
    for (int id = 0; id < 10; id++)
        EXPECT_EQ(p.GetUnlockItem(id), items[id]) << id;
    EXPECT_EQ(p.GetUnlockItem(10), -1);

    p.SetLevel(1, 1);
    p.SetLevel(3, 2);
    p.SetLevel(7, 3);
    int none, bronze, silver, gold;
    p.GetAchievementCount(none, bronze, silver, gold);
    // Games 1, 3 and 7 now hold one medal of each kind, which leaves 10 - 3 = 7 games without.
    EXPECT_EQ((std::vector<int>{none, bronze, silver, gold}), (std::vector<int>{7, 1, 1, 1}));

    // Season 1 is winter: avatar 3 changes to 3 + 8 = 11, and back to 3 when the season returns to
    // 0.
    p.mAvatar = 3;
    p.mSeason = 1;
    p.SwitchAvatarOnSeasonChange();
    EXPECT_EQ(p.mAvatar, 11);
    p.mSeason = 0;
    p.SwitchAvatarOnSeasonChange();
    EXPECT_EQ(p.mAvatar, 3);
}

TEST_F(Profiles, SaveWritesTheGoldenPayloadInsideTheEnvelopeAndLoadsBack)
{
    // Needed before the first Save, which also builds the missing banner.
    addBannerPictures();
    ProfileManager *m = playedManager(5);
    // Taken before Save, so the file is compared with the state that was meant to be stored.
    bytes written = payloadOf(m);
    m->Save();
    EXPECT_EQ(g_saved, (std::vector<std::string>{"GARD"}));
    // Reset and power are barred (0) while the file is being written and allowed again (1) once
    // Save has returned.
    EXPECT_EQ(g_resetpowerduringsave, (std::vector<int32_t>{0}));
    EXPECT_EQ(ptr_tlowdriverglobal.resetpowerallowed, 1);
    // the first save also writes the missing banner
    const std::string bannerpath = flashFile("banner.bin");
    const bytes banner = zotest::readFile(bannerpath);
    EXPECT_EQ(banner.size(), NANDBannerSize(4));

    bytes file = zotest::readFile(flashFile("GARD.sav"));
    // 20 bytes of envelope header and 3 * 2160 = 6480 bytes of payload. Method 0 stores the
    // payload as it is, so the packed and unpacked sizes agree.
    ASSERT_EQ(file.size(), 6500u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "SAVE");
    EXPECT_EQ(zo_sys_getle32(&file[8]), 6480u) << "unpacked size";
    EXPECT_EQ(zo_sys_getle32(&file[12]), 0u) << "method";
    EXPECT_EQ(zo_sys_getle32(&file[16]), 6480u) << "packed size";
    bytes payload(file.begin() + 20, file.end());
    EXPECT_EQ(payload, written);
    // Checks the byte order without the helpers: 2160 is 0x0870, most significant byte first.
    EXPECT_EQ(bytes(payload.begin() + 2160 + 2056, payload.begin() + 2160 + 2060),
              (bytes{0x00, 0x00, 0x08, 0x70}));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&payload[2160 + 1028])), "ANNA");

    std::string golden = std::string(ZO_TEST_GAMEDATA) + "/gard_payload.bin";
    const char *update = getenv("ZO_UPDATE_GOLDEN");
    // With the variable set to 1 the golden file is rewritten from this run, so the comparison
    // below then passes by construction. It tests the format only when the variable is not set.
    if (update && std::string(update) == "1")
        zotest::writeFile(golden, payload);
    ASSERT_TRUE(std::filesystem::exists(golden)) << "ZO_UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(payload, zotest::readFile(golden)) << "the committed golden payload";

    // a second save rewrites "GARD" and keeps the banner
    g_saved.clear();
    g_resetpowerduringsave.clear();
    // Ten bytes no real banner would consist of: if the second save wrote the banner again, they
    // would be gone.
    zotest::writeFile(bannerpath, bytes(10, 1));
    m->Save();
    EXPECT_EQ(g_saved, (std::vector<std::string>{"GARD"}));
    EXPECT_EQ(zotest::readFile(bannerpath), bytes(10, 1));
    EXPECT_EQ(g_resetpowerduringsave, (std::vector<int32_t>{0}));

    // read back over new profiles: the named slot comes back whole, the others stay new
    ProfileManager *n = freshManager(99);
    bytes fresh0 = recordOf(n->GetProfile(0)), fresh2 = recordOf(n->GetProfile(2));
    Profile *slot1 = n->GetProfile(1);
    int32_t used = -1;
    EXPECT_EQ(n->Load(&used), 1);
    // One bit per slot whose record was taken: slot 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(used, 2);
    // The record is read into the existing profile, so pointers to it held elsewhere stay valid
    // across a load.
    EXPECT_EQ(n->GetProfile(1), slot1) << "the slot keeps its object";
    EXPECT_EQ(recordOf(n->GetProfile(1)), bytes(written.begin() + 2160, written.begin() + 4320));
    EXPECT_EQ(recordOf(n->GetProfile(0)), fresh0);
    EXPECT_EQ(recordOf(n->GetProfile(2)), fresh2);
    EXPECT_TRUE(n->IsProfileCreated(1));
    EXPECT_FALSE(n->IsSaveUnread());
}

TEST_F(Profiles, DamagedPayloadsAreRefusedWholeAndOutOfRangeFieldsClamped)
{
    const bytes good = payloadOf(fullManager(21));
    const size_t r1 = 2160; // record 1
    using Edit = std::function<void(bytes &)>;
    // The edit in expect is applied to the undamaged payload, which gives the exact bytes the
    // manager must write back after reading the damaged one.
    struct Case {
        const char *name;
        Edit damage;
        Edit expect;      // null: refused whole
        const char *line; // part of the console line of a clamp
    };
    // The inner lambda copies at and v because it is run from the case table, after be has
    // returned.
    auto be = [](size_t at, uint32_t v) { return [=](bytes &b) { setbe(b, at, v); }; };
    auto byte = [](size_t at, uint8_t v) { return [=](bytes &b) { b[at] = v; }; };
    // Offsets are those of the record: 2064 + 8 is medal 2 and 2064 + 36 is medal 9. A wrong size,
    // marker or slot number refuses all three records, while a bad value in a field is brought to
    // the nearest allowed one and reported.
    const std::vector<Case> cases = {
        {"6479 bytes", [](bytes &b) { b.pop_back(); }, nullptr, nullptr},
        {"6481 bytes", [](bytes &b) { b.push_back(0); }, nullptr, nullptr},
        {"marker 2159", be(r1 + 2056, 2159), nullptr, nullptr},
        {"slots swapped",
         [](bytes &b) { std::swap_ranges(b.begin(), b.begin() + 2160, b.begin() + 2160); }, nullptr,
         nullptr},
        {"record 2 giving slot 1", be(4320 + 2060, 1), nullptr, nullptr},
        {"medal 4", be(r1 + 2064 + 8, 4), be(r1 + 2064 + 8, 3), "medal 2 4"},
        {"medal -1", be(r1 + 2064 + 36, 0xFFFFFFFF), be(r1 + 2064 + 36, 0), "medal 9 -1"},
        {"avatar 16", be(r1 + 2104, 16), be(r1 + 2104, 15), "avatar 16"},
        {"avatar 40", be(r1 + 2104, 40), be(r1 + 2104, 15), "avatar 40"},
        {"season 2", be(r1 + 2108, 2), be(r1 + 2108, 1), "season 2"},
        {"flag 2", byte(r1 + 2114, 2), byte(r1 + 2114, 1), "winter unlock flag 2"},
        {"last unlock 10", be(r1 + 2116, 10), be(r1 + 2116, 9), "last unlock 10"},
        {"bit 10 set", [&](bytes &b) { setbe(b, r1 + 2120, getbe(b, r1 + 2120) | 0x400); },
         [](bytes &) {}, "unlock mask"},
        {"order 0,0,2..7",
         [&](bytes &b) {
             // Writes 0,0,2..7. The second 0 is a duplicate and 1 is missing, so the repair puts 1
             // in its place.
             for (int i = 0; i < 8; i++)
                 setbe(b, r1 + 2124 + 4 * i, i == 1 ? 0 : i);
         },
         [&](bytes &b) {
             for (int i = 0; i < 8; i++)
                 setbe(b, r1 + 2124 + 4 * i, i);
         },
         "unlock order"},
        {"order 9,3,3,-1,0,1,2,7",
         [&](bytes &b) {
             const uint32_t o[8] = {9, 3, 3, 0xFFFFFFFF, 0, 1, 2, 7};
             for (int i = 0; i < 8; i++)
                 setbe(b, r1 + 2124 + 4 * i, o[i]);
         },
         [&](bytes &b) {
             // Entries that are in range and seen for the first time stay where they are. The bad
             // positions 0 (9), 2 (second 3) and 3 (-1) take the missing values 4, 5, 6 in
             // ascending order.
             const uint32_t o[8] = {4, 3, 5, 6, 0, 1, 2, 7};
             for (int i = 0; i < 8; i++)
                 setbe(b, r1 + 2124 + 4 * i, o[i]);
         },
         "unlock order"},
        {"unterminated name", [&](bytes &b) { memset(&b[r1 + 1028], 'N', 1024); },
         [&](bytes &b) {
             // The field holds 1024 bytes, so a name without terminator keeps its first 1023
             // characters and gives up the last one for the zero.
             memset(&b[r1 + 1028], 'N', 1023);
             b[r1 + 1028 + 1023] = 0;
         },
         "name not terminated"},
        {"name mode 1", be(r1 + 2052, 1), be(r1 + 2052, 0), "name mode 1"},
        {"label mode 1 and garbage behind the name",
         [&](bytes &b) {
             setbe(b, r1 + 1024, 1);
             // Byte 600 lies far behind the terminator of "ANNA". It is not part of the text, so
             // writing the profile again must give a zero there.
             b[r1 + 1028 + 600] = 'x';
         },
         [&](bytes &b) {
             setbe(b, r1 + 1024, 0);
             b[r1 + 1028 + 600] = 0;
         },
         "slot label mode 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bytes damaged = good;
        c.damage(damaged);
        // A new manager for each case, with another seed than the good payload, so nothing carries
        // over and fields left untouched would show.
        ProfileManager *m = freshManager(77);
        const bytes before = payloadOf(m);
        // Emptied after the manager is built, so the lines checked below come from ReadSave.
        zotest::consoleLines().clear();
        int32_t used = -1;
        int32_t answer = m->ReadSave(damaged.data(), int32_t(damaged.size()), &used);
        if (!c.expect) {
            EXPECT_EQ(answer, -2);
            // A refusal sets the slot mask to 0 and does not leave the caller's -1 in it.
            EXPECT_EQ(used, 0);
            EXPECT_EQ(payloadOf(m), before) << "nothing of a damaged save is taken";
            EXPECT_FALSE(zotest::consoleLines().empty()) << "the refusal is reported";
            continue;
        }
        EXPECT_EQ(answer, 1);
        // A clamped field does not cost its record: all three slots are taken, 1 + 2 + 4 = 7.
        EXPECT_EQ(used, 7);
        bytes expected = good;
        c.expect(expected);
        EXPECT_EQ(payloadOf(m), expected) << "only the field is changed";
        EXPECT_NE(zotest::consoleText().find(c.line), std::string::npos) << zotest::consoleText();
        EXPECT_NE(zotest::consoleText().find("record 1"), std::string::npos);
    }
}

TEST_F(Profiles, UnusedRecordsLeaveTheNewProfilesAndSingleRecordsAreChecked)
{
    const bytes unused = payloadOf(freshManager(1));
    const bytes full = payloadOf(fullManager(3));
    // three "?" records: nothing replaced
    ProfileManager *m = freshManager(2);
    const bytes before = payloadOf(m);
    int32_t used = -1;
    // A payload of unused slots is valid, so the answer is 1; the empty slot mask is what tells
    // that no profile came from it.
    EXPECT_EQ(m->ReadSave(unused.data(), int32_t(unused.size()), &used), 1);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(payloadOf(m), before);
    EXPECT_EQ(m->ReadSave(nullptr, 6480, &used), -2);

    // one record at a time: its marker and slot must be right
    const uint8_t *record1 = full.data() + 2160;
    // The record names its own slot at 2060 and may only go there. This refusal, the null record
    // and slot 3 must each leave the manager unchanged.
    EXPECT_FALSE(m->ReplaceProfileByOneLoadAndEraseOldOne(record1, 0)) << "record of slot 1";
    EXPECT_FALSE(m->ReplaceProfileByOneLoadAndEraseOldOne(nullptr, 1));
    EXPECT_FALSE(m->ReplaceProfileByOneLoadAndEraseOldOne(record1, 3));
    EXPECT_EQ(payloadOf(m), before);
    EXPECT_TRUE(m->ReplaceProfileByOneLoadAndEraseOldOne(record1, 1));
    EXPECT_EQ(recordOf(m->GetProfile(1)), bytes(record1, record1 + 2160));

    EXPECT_TRUE(ProfileManager::IsProfileExist(record1));
    bytes wrong(record1, record1 + 2160);
    setbe(wrong, 2056, 2159);
    EXPECT_FALSE(ProfileManager::IsProfileExist(wrong.data()));
    EXPECT_FALSE(ProfileManager::IsProfileExist(nullptr));
}

TEST_F(Profiles, LoadAnswersByTheEnvelopeAndAReadErrorKeepsTheSaveUntouched)
{
    addBannerPictures();
    playedManager(5)->Save();
    const std::string path = flashFile("GARD.sav");
    const bytes saved = zotest::readFile(path);

    // an envelope that fails its check: a damaged save, nothing taken
    bytes broken = saved;
    // Byte 100 lies behind the 20-byte header, at payload offset 80. The header still looks right,
    // so the envelope's check over its content has to notice the change.
    broken[100] ^= 0xFF;
    zotest::writeFile(path, broken);
    ProfileManager *m = freshManager(8);
    bytes before = payloadOf(m);
    EXPECT_EQ(m->Load(), -2);
    EXPECT_EQ(payloadOf(m), before);
    // Damaged is not unread: the flag is raised by a platform read error, as further down, and not
    // by bad content.
    EXPECT_FALSE(m->IsSaveUnread());

    // a file that is not an envelope at all, or empty, is damaged too; only no file
    // at all is no save
    zotest::writeFile(path, bytes(64, 0x41));
    EXPECT_EQ(m->Load(), -2);
    zotest::writeFile(path, bytes{});
    EXPECT_EQ(m->Load(), -2);
    EXPECT_EQ(payloadOf(m), before);
    std::filesystem::remove(path);
    EXPECT_EQ(m->Load(), 0);
    EXPECT_EQ(payloadOf(m), before);

    // the platform fails to read: nothing taken, and "GARD" is never rewritten
    zotest::writeFile(path, saved);
    // The file on flash is whole at this point; just the reading fails. Overwriting it would lose
    // progress the player still has.
    zo_plugin_callbackinsert("zo_driver_memorycardloadcb", (zo_tfunction)&failload);
    m = freshManager(9);
    zotest::consoleLines().clear();
    EXPECT_EQ(m->Load(), -1);
    EXPECT_TRUE(m->IsSaveUnread());
    EXPECT_NE(zotest::consoleText().find("ProfileManager::Load"), std::string::npos);
    // Gives the manager something new to store, so the missing write cannot be explained by
    // unchanged profiles.
    m->GetProfile(0)->SetName(WEString("NEW"));
    g_saved.clear();
    m->Save();
    // Saved twice to show that the block stays in force after the first refused save.
    m->Save();
    EXPECT_TRUE(std::find(g_saved.begin(), g_saved.end(), "GARD") == g_saved.end());
    EXPECT_EQ(zotest::readFile(path), saved) << "byte-identical";
    EXPECT_EQ(ptr_tlowdriverglobal.resetpowerallowed, 1);
}

} // namespace
