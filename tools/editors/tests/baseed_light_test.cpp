// The base editor's light commands: insertion at the camera, deletion, light files, the
// reduction and scaling dialogs, and the property window driven by scripted clicks and
// keys.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/files/zo_file.h"
#include "engine/media/zo_mouse.h"

namespace
{

using namespace baseedtest;

// A plain copy of one light's values, taken so that two lights can be compared whole. fx, fy, fz
// hold the first position and x, y, z the current one. The attached field is not part of it and
// has to be checked separately.
struct Light {
    std::string name;
    int32_t flags;
    float fx, fy, fz, x, y, z, radius;
    int32_t r, g, b;
    // Floats are compared exactly, so a saved and reloaded light must come back with no rounding
    // at all.
    bool operator==(const Light &o) const
    {
        return name == o.name && flags == o.flags && fx == o.fx && fy == o.fy && fz == o.fz &&
               x == o.x && y == o.y && z == o.z && radius == o.radius && r == o.r && g == o.g &&
               b == o.b;
    }
};

Light lightat(zo_tbase *b, int32_t i)
{
    zo_tlight *l = zo_base_getindexedlight(b, i);
    // The zeros only hold the places of the positions and the colour, which the three getters
    // below fill in.
    Light r{zo_light_getname(l), l->flags, 0, 0, 0, 0, 0, 0, zo_light_getradius(l), 0, 0, 0};
    zo_light_getfirstpos(l, &r.fx, &r.fy, &r.fz);
    zo_light_getpos(l, &r.x, &r.y, &r.z);
    zo_light_getcolor(l, &r.r, &r.g, &r.b);
    return r;
}

// The base gets a known camera before every test, and the editor then takes over that camera. The
// order matters, since insertion places a light where the editor's camera is.
class BaseEditorLightTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        base = zo_baseed_newbase(nullptr);
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_base_setcameraang(base, 0, 1024, 0);
        zo_baseed_aquirecamera(base);
    }
    void TearDown() override
    {
        zo_base_free(base);
        zo_file_kill("lamp.lgh");
        BaseEditorCommandTest::TearDown();
    }
    // A new light goes to the end of the list, so it is found at the count minus one.
    zo_tlight *addlight(const char *name, float radius)
    {
        zo_base_insertlight(base, name);
        zo_tlight *l = zo_base_getindexedlight(base, zo_base_getnblight(base) - 1);
        zo_light_setradius(l, radius);
        zo_light_setcolor(l, 200, 100, 50);
        return l;
    }
    // This only queues the script for the next light window. It has to be called before the
    // command that opens the window, and drain() follows the command to let the script run.
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_lightwindowcreate, base, queue);
    }
};

TEST_F(BaseEditorLightTest, InsertGoesToTheCameraInBothCursorModes)
{
    // The cursor stands away from the camera on every axis, so a light placed at the cursor would
    // fail the checks below.
    zo_baseed_setcursorpos(5, 6, 7);
    for (int32_t mode : {0, 1}) {
        zo_baseed_setcursormode(mode);
        session([](zo_twbwindow *w) { zotest::closeWindow(w); });
        zo_baseed_insertlight(base);
        drain();
    }
    ASSERT_EQ(zo_base_getnblight(base), 2);
    for (int32_t i = 0; i < 2; i++) {
        const Light l = lightat(base, i);
        EXPECT_EQ(l.name, "No_name");
        EXPECT_EQ(l.fx, 100.0f);
        EXPECT_EQ(l.fy, -50.0f);
        EXPECT_EQ(l.fz, 300.0f);
        EXPECT_EQ(l.z, 300.0f) << "the current position too";
    }
    zo_baseed_insertlight(nullptr);
    EXPECT_EQ(zo_base_getnblight(base), 2);
}

TEST_F(BaseEditorLightTest, SavedLightLoadsBackAsANewEntry)
{
    zo_tlight *l = addlight("lamp", 250.0f);
    // The whole flag word has to survive the file. Both positions get the same values because
    // loading fills the current one from the stored one, and the comparison of the two lights
    // covers both.
    l->flags = 2 | 8;
    zo_light_setfirstpos(l, 1.0f, 2.0f, 3.0f);
    zo_light_setpos(l, 1.0f, 2.0f, 3.0f);
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "glow", "yes", "");
    zo_light_setfield(l, field);
    zo_baseed_savelight(base, 0, "lamp.lgh");
    zo_baseed_loadlight(base, "lamp.lgh");
    ASSERT_EQ(zo_base_getnblight(base), 2);
    EXPECT_TRUE(lightat(base, 1) == lightat(base, 0)) << "current position from the stored one";
    zo_tfield *loaded = zo_light_getfield(zo_base_getindexedlight(base, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, field) << "its own copy";
    EXPECT_STREQ(zo_field_getnamedkeyvalue(loaded, "glow"), "yes");

    // cancelled, missing: nothing; the dialogs are titled and filtered
    zo_baseed_loadlight(base, "");
    zo_baseed_loadlight(base, "missing.lgh");
    zo_baseed_savelight(base, -1, "");
    EXPECT_EQ(zo_base_getnblight(base), 2);
    EXPECT_EQ(g.asked[0].title, "Load light");
    EXPECT_EQ(g.asked[0].filter, "lgh");
    EXPECT_EQ(g.asked[1].title, "Select light");

    // delete until cancelled
    g.selects = {0};
    zo_baseed_deletelight(base);
    EXPECT_EQ(titles().back(), "Select light to delete");
    EXPECT_EQ(zo_base_getnblight(base), 1);
}

TEST_F(BaseEditorLightTest, ScaleAndReduceAskTheirDefaults)
{
    addlight("a", 100.0f);
    addlight("b", 30.0f);
    // The number is a percentage, so 50 turns the radii 100 and 30 into 50 and 15.
    g.numbers = {50};
    zo_baseed_scalelight(base);
    EXPECT_EQ(g.asked[0].title, "Scale factor");
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"100", "1", "100000"}));
    EXPECT_EQ(lightat(base, 0).radius, 50.0f);
    EXPECT_EQ(lightat(base, 1).radius, 15.0f);
    zo_baseed_scalelight(base); // the default 100 keeps them
    EXPECT_EQ(lightat(base, 0).radius, 50.0f);

    g.asked.clear();
    zo_baseed_optimizelight(base);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Max lights", "Attenuation"}));
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"10", "1", "65536"}));
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{"2", "1", "8"}));
    EXPECT_EQ(zo_base_getnblight(base), 2) << "under the count: all kept";
}

TEST_F(BaseEditorLightTest, WindowWritesFlagsRadiusAndPosition)
{
    // The window works in whole numbers and shows 80 for a radius of 80.5.
    zo_tlight *l = addlight("lamp", 80.5f);
    l->flags = 2 | 8;
    zo_tbaseedlightwindow v{};
    zo_baseed_lightwindowread(l, &v);
    EXPECT_EQ(v.radius, 80);
    EXPECT_EQ(v.color[1], 200);
    session([&](zo_twbwindow *w) {
        click(w, "Disabled");
        retype(w, "Radius", "120");
        // One edit of y moves both the stored and the current position, as the two checks on -7
        // show.
        retype(w, "Posy", "-7");
        retype(w, "Name", "bulb");
        zotest::closeWindow(w);
    });
    zo_baseed_lightproperty(base, 0);
    drain();
    const Light r = lightat(base, 0);
    // The flags were 2 | 8 = 10 and become 11, so the click on "Disabled" leaves the other bits
    // alone.
    EXPECT_EQ(r.flags, 1 | 2 | 8) << "the whole word, bit 0 added";
    EXPECT_EQ(r.radius, 120.0f);
    EXPECT_EQ(r.fy, -7.0f);
    EXPECT_EQ(r.y, -7.0f);
    EXPECT_EQ(r.name, "bulb");
    EXPECT_EQ(r.r, 200) << "colour untouched";

    // a field emptied in the field editor leaves the light without one
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "glow", "yes", "");
    zo_light_setfield(zo_base_getindexedlight(base, 0), field);
    // The hook stands in for the field editor: it removes all keys and hands back the same field,
    // which the command then treats as no field at all.
    g.field = [](zo_tfield *f) {
        zo_field_deleteall(f);
        return f;
    };
    session([&](zo_twbwindow *w) {
        click(w, "Edit field");
        zotest::closeWindow(w);
    });
    zo_baseed_lightproperty(base, 0);
    drain();
    EXPECT_EQ(titles().back(), "Light field");
    EXPECT_EQ(zo_light_getfield(zo_base_getindexedlight(base, 0)), nullptr);

    // index out of range or a cancelled pick list: nothing opens
    g.asked.clear();
    // The base holds one light, so index 4 is past the end.
    zo_baseed_lightproperty(base, 4);
    EXPECT_TRUE(g.asked.empty());
}

} // namespace
