// The base editor's event box commands: new boxes and copies at the insertion point, the
// sphere's size drag, and the property window driven by scripted clicks and keys.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/media/zo_mouse.h"

namespace
{

using namespace baseedtest;

// Drives the event box commands on a real base and reads the results back through the box getters.
// SetUp supplies the base, a camera and a cursor; the tests then insert, copy, drag, edit or
// delete boxes by index. A command that opens the property window needs its script queued with
// session beforehand, and drain afterwards before the results are read.
class BaseEditorEventboxTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        base = zo_baseed_newbase(nullptr);
        // The camera stands well away from the cursor at (5, 6, 7), so a box placed from the
        // camera would fail the position checks: x would not be 5.
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_baseed_aquirecamera(base);
        zo_baseed_setcursormode(1);
        zo_baseed_setcursorpos(5, 6, 7);
    }
    void TearDown() override
    {
        zo_base_free(base);
        BaseEditorCommandTest::TearDown();
    }
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_eventboxwindowcreate, base, queue);
    }
    // Looks the box up anew on each call, so after a deletion the same index can name another box.
    zo_teventbox *box(int32_t i) { return zo_base_getindexedeventbox(base, i); }
};

TEST_F(BaseEditorEventboxTest, NewBoxAndACopyWithItsOwnField)
{
    session([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_eventboxinsert(base);
    drain();
    ASSERT_EQ(zo_base_getnbeventbox(base), 1);
    EXPECT_STREQ(zo_eventbox_getname(box(0)), "No_name");
    float s[3], p[3];
    zo_eventbox_getsize(box(0), &s[0], &s[1], &s[2]);
    EXPECT_EQ(s[0], 100.0f);
    EXPECT_EQ(s[2], 100.0f);
    zo_eventbox_getfirstpos(box(0), &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 5.0f);
    EXPECT_EQ(p[2], 7.0f);

    zo_eventbox_setname(box(0), "door");
    zo_eventbox_setang(box(0), 10, 20, 30);
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "open", "1", "");
    zo_eventbox_setfield(box(0), field);
    // Moving the cursor separates the two possible positions: a copy that kept its source's place
    // would have x 5, not -8.
    zo_baseed_setcursorpos(-8, 9, 10);
    session([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_eventboxcopy(base, 0);
    drain();
    ASSERT_EQ(zo_base_getnbeventbox(base), 2);
    EXPECT_STREQ(zo_eventbox_getname(box(1)), "door");
    int32_t a[3];
    zo_eventbox_getang(box(1), &a[0], &a[1], &a[2]);
    EXPECT_EQ(a[2], 30);
    zo_eventbox_getfirstpos(box(1), &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], -8.0f);
    zo_tfield *copy = zo_eventbox_getfield(box(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, field);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(copy, "open"), "1");

    // delete by index
    zo_baseed_eventboxdelete(base, 0);
    ASSERT_EQ(zo_base_getnbeventbox(base), 1);
    // Deleting box 0 moves the copy down from index 1 to 0; it must still hold its own field.
    EXPECT_EQ(zo_eventbox_getfield(box(0)), copy);
}

TEST_F(BaseEditorEventboxTest, SphereSizeDragChangesTheRadiusWhateverTheAxis)
{
    zo_teventbox *b = zo_eventbox_new();
    zo_base_inserteventbox(base, b);
    zo_eventbox_settype(b, 1);
    zo_eventbox_setradius(b, 40.0f);
    // Three steps of 5 on different axis values all add to the radius: 40 + 3 * 5 = 55.
    for (int32_t axis : {0, 2, ZO_BASEED_DRAGNONE >> 1})
        zo_baseed_eventboxdragstep(b, 1, axis, 5);
    EXPECT_EQ(zo_eventbox_getradius(b), 55.0f);
    float s[3];
    zo_eventbox_getsize(b, &s[0], &s[1], &s[2]);
    EXPECT_GT(s[0], 0.0f);
    EXPECT_LT(s[0], 55.0f) << "the half sizes follow inside the sphere";
    // a box sizes one axis only
    zo_eventbox_settype(b, 0);
    // The sphere drag also changed the half sizes, so they are set again to give the box drag a
    // known start.
    zo_eventbox_setsize(b, 10.0f, 10.0f, 10.0f);
    // Axis 1 is y, so only s[1] grows: 10 + 4 = 14.
    zo_baseed_eventboxdragstep(b, 1, 1, 4);
    zo_eventbox_getsize(b, &s[0], &s[1], &s[2]);
    EXPECT_EQ(s[0], 10.0f);
    EXPECT_EQ(s[1], 14.0f);
}

TEST_F(BaseEditorEventboxTest, WindowTakesNegativeAnglesAndAnEmptiedFieldLeavesNone)
{
    zo_base_inserteventbox(base, zo_eventbox_new());
    session([](zo_twbwindow *w) {
        retype(w, "Angx", "-8192");
        retype(w, "Sizey", "33");
        click(w, "Sphere");
        click(w, "Edit field");
        // Closing comes last, because the edits and clicks before it need the window open.
        zotest::closeWindow(w);
    });
    zo_baseed_eventboxproperty(base, 0);
    drain();
    int32_t a[3];
    zo_eventbox_getang(box(0), &a[0], &a[1], &a[2]);
    EXPECT_EQ(a[0], -8192);
    float s[3];
    zo_eventbox_getsize(box(0), &s[0], &s[1], &s[2]);
    EXPECT_EQ(s[1], 33.0f);
    EXPECT_EQ(zo_eventbox_gettype(box(0)), 1);
    EXPECT_EQ(titles().back(), "Eventbox field");
    EXPECT_EQ(zo_eventbox_getfield(box(0)), nullptr) << "no field was added";
}

} // namespace
