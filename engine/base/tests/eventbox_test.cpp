// Event boxes: size and radius kept together, the EVTB chunk written and read back
// (also in older layouts and damaged), copies, and the script functions.
#include "engine/base/tests/world_fixture.h"

#include <cmath>

#include "engine/base/zo_eventbox.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;

// Checks that an event box keeps its data through size changes, save and load, copying and script
// calls. Box files come by two routes: the engine's own writer, whose output is loaded again, and
// chunks assembled by hand, which allow other versions and damaged sizes. The hand-made bytes are
// registered as disc files, so zo_eventbox_load reads them by name like a saved box. Each test
// frees the boxes it makes, because the fixture keeps no list of them.
class EventboxTest : public WorldTest
{
protected:
    // The sub-chunks of a box in the writer's order, the version given or left out.
    static bytes boxchunk(int32_t version, bytes name, bool angles = true)
    {
        // Version 0 leaves the VERS sub-chunk out altogether instead of writing a zero, so the
        // loader meets a box that states no version.
        bytes vers = version ? chunk("VERS", value(version)) : bytes();
        return chunk(
            "EVTB",
            join({vers, name, chunk("FLAG", value(1)), chunk("POS_", floats({1.0f, 2.0f, 3.0f})),
                  chunk("TYPE", value(1)), chunk("CLID", value(6)),
                  chunk("SIZE", floats({4.0f, 5.0f, 6.0f})), chunk("RADS", floats({7.0f})),
                  angles ? chunk("ANGL", ints({100, -200, 9000})) : bytes()}));
    }
};

// Setting the size makes the radius the half diagonal, and setting the radius makes a cube with
// that half diagonal. Negative input counts as 0 either way.
TEST_F(EventboxTest, SizeAndRadiusFollowEachOther)
{
    zo_teventbox *box = zo_eventbox_new();
    EXPECT_STREQ(box->name, "No_name");
    EXPECT_EQ(zo_eventbox_isenabled(box), 0);
    EXPECT_EQ(box->currentsector, -1);
    // 30000 is 3 * 100 * 100, the squared half diagonal of a cube with half size 100.
    EXPECT_NEAR(box->radius, std::sqrt(30000.0f), 1e-3f);

    // The first row gives sqrt(9 + 16 + 144) = 13. In the second, -5 becomes 0 before the sum,
    // leaving 2; squaring the raw value would give sqrt(29).
    struct Case {
        float sx, sy, sz, radius;
    } sizes[] = {{3, 4, 12, 13}, {-5, 0, 2, 2}, {-1, -1, -1, 0}};
    for (const Case &c : sizes) {
        zo_eventbox_setsize(box, c.sx, c.sy, c.sz);
        EXPECT_EQ(box->radius, c.radius) << c.sx << " " << c.sy << " " << c.sz;
        EXPECT_GE(std::min({box->sizex, box->sizey, box->sizez}), 0.0f);
    }
    // A cube of half size h has the half diagonal h * sqrt(3), so radius 3 gives 3 / sqrt(3) =
    // sqrt(3).
    struct Radius {
        float radius, half;
    } radii[] = {{3.0f, std::sqrt(3.0f)}, {-2.0f, 0.0f}};
    for (const Radius &c : radii) {
        zo_eventbox_setradius(box, c.radius);
        EXPECT_EQ(box->radius, std::max(c.radius, 0.0f));
        EXPECT_NEAR(box->sizex, c.half, 1e-6f) << c.radius;
        EXPECT_EQ(box->sizex, box->sizez);
    }
    zo_eventbox_free(box);
}

TEST_F(EventboxTest, SavedBoxLoadsEqual)
{
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setname(box, "gate");
    box->flags = ZO_EVENTBOX_ENABLED | 0x40; // unknown bits are kept
    zo_eventbox_settype(box, ZO_EVENTBOX_SPHERE);
    zo_eventbox_setcollisionid(box, 0x12);
    zo_eventbox_setfirstpos(box, -1.0f, 2.5f, 1e6f);
    zo_eventbox_setsize(box, 3, 4, 12);
    zo_eventbox_setang(box, 8193, -5, 20000); // unreduced
    zo_eventbox_setfield(box, keys());
    ASSERT_EQ(zo_eventbox_save(box, "gate.evb"), 0);

    zo_teventbox *back = zo_eventbox_load("gate.evb");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "gate");
    EXPECT_EQ(back->flags, ZO_EVENTBOX_ENABLED | 0x40);
    EXPECT_EQ(back->type, ZO_EVENTBOX_SPHERE);
    EXPECT_EQ(back->collisionid, 0x12);
    EXPECT_EQ(back->firstposz, 1e6f);
    EXPECT_EQ(back->posx + back->posy + back->posz, 0.0f) << "the current position is not stored";
    EXPECT_EQ(back->sizez, 12.0f);
    EXPECT_EQ(back->radius, 13.0f);
    EXPECT_EQ(back->angx, 8193);
    EXPECT_EQ(back->angy, -5);
    EXPECT_EQ(back->angz, 20000);
    EXPECT_EQ(back->currentsector, -1);
    expectkeys(back->field, "loaded field");

    // Only the address matters here: it gives the loaded box a parent, so the check below can tell
    // that a copy starts without one.
    int owner;
    zo_eventbox_setparentclass(back, &owner, nullptr);
    zo_teventbox *copy = zo_eventbox_copy(back);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->angz, 20000);
    expectkeys(copy->field, "copy");
    // The copy has a field of its own with equal keys, so the two boxes can be freed one after the
    // other.
    EXPECT_NE(copy->field, back->field);
    // Cleared by hand so that zo_eventbox_free does not meet the address of a local int as parent.
    back->parent = nullptr;
    zo_eventbox_free(copy);
    zo_eventbox_free(back);
    zo_eventbox_free(box);

    // a null box writes an empty chunk and saves nothing
    EXPECT_EQ(zo_eventbox_save(nullptr, "none.evb"), 0);
    // The save above answers 0 just as a successful one does, so only the absent file shows that
    // nothing was written.
    EXPECT_FALSE(zotest::fileExists(platform().userFile("none.evb")));
}

// Versions 6226 and below carry a fixed name, while 6400 and a box without VERS carry the packed
// one. The 5713 file does contain an ANGL sub-chunk, so its angle of 0 shows that the version
// decides, not the presence of the data.
TEST_F(EventboxTest, OlderLayouts)
{
    zo_tfield *f = keys();
    int32_t h;
    // The field chunk comes from the real writer and is read back as raw bytes, to be appended to
    // each hand-made box.
    zo_file_openreplace("fiel.bin", &h);
    zo_field_savechunck(f, h);
    zo_file_close(h);
    zo_field_free(f);
    const bytes fiel = written("fiel.bin");

    struct Case {
        const char *name;
        int32_t version; // 0: no VERS
        bool packedname;
        int32_t angx;
    } cases[] = {
        {"v6400.evb", 6400, true, 100},  {"noversion.evb", 0, true, 100},
        {"v6226.evb", 6226, false, 100}, {"v5714.evb", 5714, false, 100},
        {"v5713.evb", 5713, false, 0}, // angles stay 0 before 5714
    };
    for (const Case &c : cases) {
        bytes name;
        if (c.packedname) {
            // Saving a real box yields the packed name without repeating its encoding here.
            zo_teventbox *b = zo_eventbox_new();
            zo_eventbox_setname(b, "hall");
            zo_eventbox_save(b, "named.evb");
            zo_eventbox_free(b);
            // the NAME sub-chunk as the writer put it: after EVTB's header and VERS
            const bytes all = written("named.evb");
            // EVTB's header takes 8 bytes and VERS 12, a header of 8 and a value of 4, so NAME
            // starts at 20. The length read at its offset 4 includes its own header.
            const size_t at = 8 + 12;
            name.assign(all.begin() + at, all.begin() + at + zotest::getLE32(all, at + 4));
        } else {
            name = fixedname("hall");
        }
        bytes file = boxchunk(c.version, name);
        // FIEL is searched behind the last sub-chunk read
        file.insert(file.end(), fiel.begin(), fiel.end());
        const uint32_t size = (uint32_t)file.size(); // the EVTB now holds the FIEL too
        // Only the two low bytes of the little-endian size are patched, which is enough while the
        // file stays below 65536 bytes.
        file[4] = size & 255;
        file[5] = size >> 8 & 255;
        platform().addDiscFile(c.name, file);
        zo_teventbox *box = zo_eventbox_load(c.name);
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_STREQ(box->name, "hall") << c.name;
        EXPECT_EQ(box->angx, c.angx) << c.name;
        EXPECT_EQ(box->collisionid, 6) << c.name;
        EXPECT_EQ(box->sizey, 5.0f) << c.name;
        expectkeys(box->field, c.name);
        zo_eventbox_free(box);
    }
}

TEST_F(EventboxTest, DamagedChunks)
{
    // short sub-chunks are skipped, a chunk beyond its file is refused
    platform().addDiscFile(
        "short.evb", chunk("EVTB", join({chunk("VERS", value(6400)), chunk("SIZE", floats({1.0f})),
                                         chunk("ANGL", ints({1, 2}))})));
    zo_teventbox *box = zo_eventbox_load("short.evb");
    ASSERT_NE(box, nullptr);
    // One float is too short for SIZE, so the 1.0 is not taken over even in part.
    EXPECT_EQ(box->sizex, 0.0f);
    EXPECT_EQ(box->angx, 0);
    EXPECT_EQ(box->field, nullptr);
    zo_eventbox_free(box);

    bytes inflated = boxchunk(6400, fixedname("x"));
    // Byte 6 is the third byte of the size, so the chunk now claims 0x7f0000 bytes more than the
    // file has.
    inflated[6] = 0x7f;
    struct Case {
        const char *name;
        bytes file;
    } refused[] = {{"inflated.evb", inflated}, {"other.evb", chunk("LIGH", {})}};
    for (const Case &c : refused) {
        // Without this, the message from the first file would satisfy the check for the second.
        console().clear();
        platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_eventbox_load(c.name), nullptr) << c.name;
        EXPECT_TRUE(zotest::consoleSaw("zo_eventbox_loadchunck() error: [EVTB] not found!"))
            << c.name << "\n"
            << zotest::consoleText();
    }
    EXPECT_EQ(zo_eventbox_load("missing.evb"), nullptr);
}

TEST_F(EventboxTest, ScriptFunctions)
{
    const std::vector<std::string> names = registered(zo_eventbox_ginstall);
    // Both the count and the order of registration are fixed here, so a new binding has to be
    // reflected in these three checks.
    ASSERT_EQ(names.size(), 35u);
    EXPECT_EQ(names.front(), "zo_eventbox_ginstall");
    EXPECT_EQ(names.back(), "zo_eventbox_testcol3dsphere");

    // The counter runs on between calls, so the checks compare against its value at this point.
    const int32_t errors = errorCount();
    EXPECT_EQ(callFloat("zo_eventbox_getradius", {nullptr}), 0.0f);
    EXPECT_EQ(callInt("zo_eventbox_isenabled", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 2) << "null boxes are reported";

    zo_teventbox *box = (zo_teventbox *)callVoid("zo_eventbox_new");
    ASSERT_NE(box, nullptr);
    box->currentsector = 7;
    EXPECT_EQ(callInt("zo_eventbox_getcurrentsector", {box}), 7);
    callInt("zo_eventbox_setsize", {box, 3.0f, 4.0f, 12.0f});
    EXPECT_EQ(callFloat("zo_eventbox_getradius", {box}), 13.0f);
    // setpos moves the current position only
    callInt("zo_eventbox_setfirstpos", {box, 1.0f, 1.0f, 1.0f});
    callInt("zo_eventbox_setpos", {box, 5.0f, 6.0f, 7.0f});
    // The getter writes its results over the argument slots: the box is slot 0, and x, y and z
    // land in 1 to 3.
    callInt("zo_eventbox_getpos", {box, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(3), 7.0f);
    callInt("zo_eventbox_getfirstpos", {box, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(3), 1.0f);
    callInt("zo_eventbox_setang", {box, 1, 2, 3});
    callInt("zo_eventbox_getang", {box, 0, 0, 0});
    // Folds three slots into one number, 1 * 100 + 2 * 10 + 3 = 123, so swapped angles would show.
    EXPECT_EQ(slotInt(1) * 100 + slotInt(2) * 10 + slotInt(3), 123);
    callInt("zo_eventbox_enable", {box});
    EXPECT_EQ(callInt("zo_eventbox_isenabled", {box}), 1);
    // The script call releases the box, so no zo_eventbox_free follows.
    callInt("zo_eventbox_free", {box});
}
