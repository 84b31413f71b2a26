// Point lights: the LIGH chunk written and read back (also old, empty and damaged
// forms), copies and merges with their property fields, and the script functions.
#include "engine/base/tests/world_fixture.h"

#include "engine/base/zo_light.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;

// A fixture that adds one fully set light to WorldTest. Nearly every value differs from what a new
// light holds, so a member dropped by saving, copying or merging shows up as a failed comparison.
class LightTest : public WorldTest
{
protected:
    // The caller owns the result and releases it with zo_light_free. The tests never free the
    // field apart from its light.
    static zo_tlight *sample()
    {
        zo_tlight *l = zo_light_new();
        zo_light_setname(l, "lamp");
        // These calls nest because each one hands back the light it was given. The flags end as
        // disabled, world and shadow together, which is the exact set the load test compares.
        zo_light_setworld(zo_light_setshadow(zo_light_disable(l)));
        zo_light_setfirstpos(l, 1.5f, -2.0f, 300.25f);
        // The current position differs from the first one on purpose: after a save posx must read
        // 1.5 and not 9.0, which shows which of the two was stored.
        zo_light_setpos(l, 9.0f, 9.0f, 9.0f);
        zo_light_setradius(l, 750.0f);
        zo_light_setcolor(l, 300, -4, 17); // kept unclamped
        zo_light_setfield(l, keys());
        return l;
    }
};

TEST_F(LightTest, SavedLightLoadsEqual)
{
    zo_tlight *l = sample();
    ASSERT_EQ(zo_light_save(l, "lamp.lgh"), 0);
    EXPECT_EQ(l->posx, 1.5f) << "saving moves the light to its stored place";
    EXPECT_EQ(l->posz, 300.25f);
    // Once the save has returned 0, no temporary name may be left beside the finished file.
    EXPECT_FALSE(zotest::fileExists(platform().userFile("lamp.lgh.tmp")));

    zo_tlight *back = zo_light_load("lamp.lgh");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "lamp");
    EXPECT_EQ(back->flags, ZO_LIGHT_DISABLED | ZO_LIGHT_WORLD | ZO_LIGHT_SHADOW);
    EXPECT_EQ(back->firstposx, 1.5f);
    EXPECT_EQ(back->firstposy, -2.0f);
    EXPECT_EQ(back->firstposz, 300.25f);
    // The saved light stood at 1.5, -2, 300.25 when it was written, yet the loaded one stands at
    // 0, 0, 0; only its first position carries the place.
    EXPECT_EQ(back->posx + back->posy + back->posz, 0.0f) << "the current position is not stored";
    EXPECT_EQ(back->radius, 750.0f);
    EXPECT_EQ(back->r, 300);
    EXPECT_EQ(back->g, -4);
    EXPECT_EQ(back->b, 17);
    EXPECT_EQ(back->currentsector, 0);
    expectkeys(back->field, "loaded field");
    // Equal keys in a separate field: the two lights are freed one after the other, so they must
    // not share it.
    EXPECT_NE(back->field, l->field);
    zo_light_free(back);
    zo_light_free(l);
}

TEST_F(LightTest, OldEmptyAndDamagedChunks)
{
    // no VERS: version 0 takes the name from the fixed field
    platform().addDiscFile(
        "old.lgh", chunk("LIGH", join({fixedname("torch"), chunk("RADS", floats({40.0f}))})));
    zo_tlight *l = zo_light_load("old.lgh");
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "torch");
    EXPECT_EQ(l->radius, 40.0f);
    zo_light_free(l);

    // an empty LIGH: an enabled black light of radius 0
    platform().addDiscFile("empty.lgh", chunk("LIGH", {}));
    l = zo_light_load("empty.lgh");
    ASSERT_NE(l, nullptr);
    // Being enabled is the absence of ZO_LIGHT_DISABLED, so flags left at zero read as an enabled
    // light.
    EXPECT_EQ(zo_light_isenabled(l), 1);
    EXPECT_STREQ(l->name, "");
    EXPECT_EQ(l->radius, 0.0f);
    EXPECT_EQ(l->r | l->g | l->b, 0);
    EXPECT_EQ(l->field, nullptr);
    zo_light_free(l);

    // short sub-chunks leave their fields at zero
    platform().addDiscFile("short.lgh", chunk("LIGH", join({chunk("VERS", value(6400)),
                                                            chunk("POS_", floats({1.0f, 2.0f})),
                                                            chunk("COLO", ints({5}))})));
    l = zo_light_load("short.lgh");
    ASSERT_NE(l, nullptr);
    // POS_ holds two of the three floats a position takes, and neither is used: a partial read
    // would give 1 + 2 = 3 here. COLO likewise holds one of three numbers, and its 5 does not
    // reach r.
    EXPECT_EQ(l->firstposx + l->firstposy, 0.0f);
    EXPECT_EQ(l->r | l->g | l->b, 0);
    zo_light_free(l);

    // a chunk larger than its file is refused as missing
    struct Case {
        const char *name;
        bytes file;
    } refused[] = {{"inflated.lgh", chunk("LIGH", chunk("COLO", ints({1, 2, 3})))},
                   {"other.lgh", chunk("EVTB", {})}};
    // Byte 4 is the first byte of the size, right after the four letters of the tag. With 0xff
    // there the chunk claims at least 255 bytes in a file of 28.
    refused[0].file[4] = 0xff;
    for (const Case &c : refused) {
        // Emptied for each case, so that the line count below sees the output of this load alone.
        console().clear();
        platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_light_load(c.name), nullptr) << c.name;
        EXPECT_TRUE(zotest::consoleSaw("zo_light_loadchunck() error: [LIGH] not found!"))
            << c.name << "\n"
            << zotest::consoleText();
        EXPECT_TRUE(
            zotest::consoleSaw(std::string("zo_light_load() error: [") + c.name + "] not loaded!"))
            << zotest::consoleText();
        // Two lines are printed, but the chunk reader's line does not know the file; only the
        // loader's line names it.
        EXPECT_EQ(zotest::consoleLinesNaming(c.name), 1u) << zotest::consoleText();
    }
    console().clear();
    EXPECT_EQ(zo_light_load("missing.lgh"), nullptr);
    EXPECT_TRUE(console().empty()) << "a missing file is not reported";
    // Saving a null light answers 0, the same as a good save, and writes nothing. The return value
    // alone does not tell a caller that a file exists.
    EXPECT_EQ(zo_light_save(nullptr, "none.lgh"), 0);
    EXPECT_FALSE(zotest::fileExists(platform().userFile("none.lgh")));
}

TEST_F(LightTest, CopyAndMergeOwnTheirFields)
{
    // Only the address is used, as a recognisable owner; the value is never set or read.
    int owner;
    zo_tlight *l = sample();
    zo_light_setparentclass(l, &owner, nullptr);
    zo_tlight *copy = zo_light_copy(l);
    // A copy starts without an owner, even though its source has one.
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_STREQ(copy->name, "lamp");
    expectkeys(copy->field, "copy");
    EXPECT_NE(copy->field, l->field);

    // the destination keeps its owner and releases the field it held
    zo_tlight *dest = zo_light_new();
    zo_light_setparentclass(dest, &owner, nullptr);
    // An empty field is put in first so that the merge has something to replace.
    zo_light_setfield(dest, zo_field_new());
    zo_light_merge(dest, copy);
    // The source has a null parent at this point, so a merge that copied the parent too would lose
    // &owner here.
    EXPECT_EQ(dest->parent, &owner);
    EXPECT_EQ(dest->r, 300);
    expectkeys(dest->field, "merged");
    EXPECT_NE(dest->field, copy->field);

    zo_tfield *kept = dest->field;
    zo_light_setfield(dest, nullptr);
    EXPECT_EQ(dest->field, kept) << "a null field keeps the old one";
    // The owner is a plain int on the stack and not an object, so both links to it are cut before
    // the lights are freed.
    l->parent = dest->parent = nullptr;
    zo_light_free(dest);
    zo_light_free(copy);
    zo_light_free(l);
}

TEST_F(LightTest, ScriptFunctions)
{
    // Order is checked as well as number. A function added to the installer changes the count, and
    // one added before index 29 also moves zo_light_isambient.
    const std::vector<std::string> names = registered(zo_light_ginstall);
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names.front(), "zo_light_getname");
    EXPECT_EQ(names[29], "zo_light_isambient");
    EXPECT_EQ(names.back(), "zo_light_setcolor");

    // Errors are counted from this base: the null getter and the null setter add one each, the
    // five flag tests add none, and the null merge further down makes it three.
    const int32_t errors = errorCount();
    EXPECT_EQ(callFloat("zo_light_getradius", {nullptr}), 0.0f);
    EXPECT_EQ(callInt("zo_light_setworld", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 2) << "null lights are reported";
    for (const char *test : {"zo_light_isenabled", "zo_light_isworld", "zo_light_isactor",
                             "zo_light_isshadow", "zo_light_isambient"})
        EXPECT_EQ(callInt(test, {nullptr}), 0) << test;
    EXPECT_EQ(errorCount(), errors + 2) << "the flag tests take a null light quietly";

    zo_tlight *l = (zo_tlight *)callVoid("zo_light_new");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(callInt("zo_light_isenabled", {l}), 1);
    EXPECT_EQ(callInt("zo_light_setambient", {l}), 0);
    EXPECT_EQ(callInt("zo_light_isambient", {l}), 1);
    callInt("zo_light_unsetambient", {l});
    EXPECT_EQ(l->flags, 0);
    callInt("zo_light_setcolor", {l, 10, 20, 30});
    // Results come back in the argument slots. Slot 0 is the light and the zeros are places for
    // red, green and blue, so 10, 20, 30 read as 100000 + 2000 + 30 = 102030.
    callInt("zo_light_getcolor", {l, 0, 0, 0});
    EXPECT_EQ(slotInt(1) * 10000 + slotInt(2) * 100 + slotInt(3), 102030);
    callInt("zo_light_setfirstpos", {l, 1.0f, 2.0f, 3.0f});
    callInt("zo_light_setpos", {l, 4.0f, 5.0f, 6.0f});
    callInt("zo_light_getfirstpos", {l, 0.0f, 0.0f, 0.0f});
    // Slot 3 is the z of the first position, still 3 after the current position was set to 4, 5,
    // 6: the two are kept apart.
    EXPECT_EQ(slotFloat(3), 3.0f);
    callInt("zo_light_getpos", {l, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(1), 4.0f);

    int tag;
    // The third argument is the address of an int, not of a function. The parent is accepted and
    // the callback slot stays null.
    callInt("zo_light_setparentclass", {l, &tag, (void *)&tag});
    EXPECT_EQ(l->parent, &tag);
    EXPECT_EQ(l->callback, nullptr) << "a stray callback is not kept";
    l->parent = nullptr;
    EXPECT_EQ(callInt("zo_light_merge", {l, nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 3) << "a null merge source is reported";
    callInt("zo_light_free", {l});
}
