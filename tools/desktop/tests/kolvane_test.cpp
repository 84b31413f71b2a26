// The paint program's record: the single undo step, the mouse in picture coordinates,
// the accessors scripts use, and the script table, every row with its function.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/tests/kolvane_support.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

// These tests work on the record directly, without opening the program's window. The pictures they
// put into it belong to the record from then on, and TearDown frees them together with the
// functions that some tests register.
class KolvaneStateTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override { std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane); }
    void TearDown() override
    {
        kolvanetest::clearstate();
        zo_plugin_callbackfree();
    }
    static zo_tbitmap *picture(const char *name, int32_t w = 4, int32_t h = 4)
    {
        return zo_bitmap_create(name, w, h, 32);
    }
};

} // namespace

TEST_F(KolvaneStateTest, UndoSwapsPictureAndFileNameSoASecondUndoRedoes)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_undo(); // no copy: nothing changes
    EXPECT_EQ(k->bitmap, nullptr);

    k->bitmap = picture("before");
    std::strcpy(k->filename, "before.kvx");
    // The copy must not share anything with the picture, because the replacement below frees the
    // original and the undo still has to restore it.
    zo_kolvane_recordundo();
    ASSERT_NE(k->undobitmap, nullptr);
    EXPECT_NE(k->undobitmap, k->bitmap) << "a copy";
    EXPECT_STREQ(k->undofilename, "before.kvx");

    // the change: a new picture under a new name
    zo_kolvane_setbitmap(picture("after", 8, 2));
    std::strcpy(k->filename, "after.tga");
    // An exchange, not a restore: the changed picture and its name move into the undo fields,
    // which is what makes the second call a redo.
    zo_kolvane_undo();
    EXPECT_STREQ(zo_bitmap_getname(k->bitmap), "before");
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), 4);
    EXPECT_STREQ(k->filename, "before.kvx");
    EXPECT_STREQ(k->undofilename, "after.tga");
    zo_kolvane_undo();
    EXPECT_STREQ(zo_bitmap_getname(k->bitmap), "after");
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), 8);
    EXPECT_STREQ(k->filename, "after.tga");

    // recording again replaces the one copy (the leak checker sees a lost one)
    zo_kolvane_recordundo();
    zo_kolvane_recordundo();
    EXPECT_STREQ(zo_bitmap_getname(k->undobitmap), "after");
}

TEST_F(KolvaneStateTest, MouseMapsThroughOffsetAndZoomWithAnArithmeticShift)
{
    struct Case {
        int32_t mouse, view, zoom, expected;
    };
    // The offset is added before the shift: (9 + 3) >> 2 = 3, where shifting first would give 5.
    // Negative sums round down: -5 >> 2 is -2, while a division by 4 would give -1.
    const Case cases[] = {
        {9, 0, 2, 2}, {9, 3, 2, 3}, {9, 0, 0, 9}, {7, 1, 3, 1}, {0, -5, 2, -2}, {2, -5, 1, -2},
    };
    zo_tkolvane *k = ptr_tkolvane;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse << " " << c.view << " " << c.zoom);
        zo_mouse_setposx(c.mouse);
        zo_mouse_setposy(c.mouse);
        k->viewx = k->viewy = c.view;
        k->zoom = c.zoom;
        EXPECT_EQ(zo_kolvane_getmousex(), c.expected);
        EXPECT_EQ(zo_kolvane_getmousey(), c.expected);
    }
}

TEST_F(KolvaneStateTest, TheTableHoldsTheNamesInOrderAndRegistersTheBuiltOnes)
{
    int32_t count = 0;
    const zo_tvubreg *table = zo_kolvane_scripttable(&count);
    ASSERT_EQ(count, 69);
    // A set drops duplicates, so its size equals the row count only if no name occurs twice.
    std::set<std::string> names, pointers;
    int32_t built = 0;
    std::string notbuilt;
    for (int32_t i = 0; i < count; i++) {
        names.insert(table[i].name);
        if (table[i].kind == ZO_VUBREG_VOID)
            pointers.insert(table[i].name);
        if (table[i].function) {
            // A row with a function also needs its argument kinds; the number of such rows is
            // compared below with what the install really registers.
            built++;
            EXPECT_NE(table[i].kinds, nullptr) << table[i].name;
        } else {
            // Skips the 11 characters of "zo_kolvane_", so a failure lists just the short names.
            notbuilt += std::string(" ") + (table[i].name + 11);
        }
    }
    EXPECT_EQ(names.size(), 69u);
    const std::set<std::string> expected = {"zo_kolvane_main", "zo_kolvane_getbitmap",
                                            "zo_kolvane_getbrush", "zo_kolvane_load"};
    EXPECT_EQ(pointers, expected);
    // Fixed positions at the start, middle and end pin the order: a row inserted or removed before
    // one of them would shift it.
    EXPECT_STREQ(table[0].name, "zo_kolvane_ginstall");
    EXPECT_STREQ(table[21].name, "zo_kolvane_load");
    EXPECT_STREQ(table[27].name, "zo_kolvane_drawpoint");
    EXPECT_STREQ(table[66].name, "zo_kolvane_createvideo");
    EXPECT_STREQ(table[68].name, "zo_kolvane_printvideoinfo");

    EXPECT_EQ(zotest::namesRegisteredBy(&zo_kolvane_ginstall), built);
    EXPECT_EQ(notbuilt, "") << "every name of the paint program has its operation";
}

TEST_F(KolvaneStateTest, BindingsOwnTheGivenPicturesAndReportNullOnes)
{
    // Starts from an empty registry, so the count taken below comes from this install alone.
    zo_plugin_callbackfree();
    zo_kolvane_ginstall(nullptr);
    const int32_t registered = zo_plugin_callbackgetnbfunction();
    // The counter is never reset, so each check raises the expected value by one; that also
    // catches an error reported twice.
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_kolvane_ginstall", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), ++errors);
    // A null argument from a script is an error and registers nothing, unlike the direct call
    // above.
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), registered);

    // each setter frees what it replaces: without that the leak checker fails the run
    for (const char *name : {"zo_kolvane_setbitmap", "zo_kolvane_setbrush"}) {
        SCOPED_TRACE(name);
        // Ownership passes to the record with each call, so the test frees neither picture. The
        // null call is refused and leaves the second one in place, as the getters confirm after
        // the loop.
        zo_tbitmap *first = picture("first"), *second = picture("second");
        EXPECT_EQ(zotest::callInt(name, {(void *)first}), 0);
        EXPECT_EQ(zotest::callInt(name, {(void *)second}), 0);
        EXPECT_EQ(zotest::callInt(name, {nullptr}), 0);
        EXPECT_EQ(zotest::errorCount(), ++errors) << "a null picture is reported";
    }
    EXPECT_STREQ(zo_bitmap_getname((zo_tbitmap *)zotest::callVoid("zo_kolvane_getbitmap")),
                 "second");
    EXPECT_STREQ(zo_bitmap_getname((zo_tbitmap *)zotest::callVoid("zo_kolvane_getbrush")),
                 "second");

    // the brush colour is stored without range limits and read back by reference
    EXPECT_EQ(zotest::callInt("zo_kolvane_setbrushcolor", {300, -5, 128, 255}), 0);
    // The zeros passed in are overwritten in the argument slots, so the values read below can only
    // come from the record.
    zotest::callInt("zo_kolvane_getbrushcolor", {0, 0, 0, 0});
    EXPECT_EQ(zotest::slotInt(0), 300);
    EXPECT_EQ(zotest::slotInt(1), -5);
    EXPECT_EQ(zotest::slotInt(2), 128);
    EXPECT_EQ(zotest::slotInt(3), 255);

    zo_tkolvane *k = ptr_tkolvane;
    // All four values differ, so an accessor that returned a neighbouring field would be caught.
    k->precision = 200;
    k->oldpalette = 1;
    k->lastpalette = 2;
    k->currentpalette = 3;
    EXPECT_EQ(zotest::callInt("zo_kolvane_getprecision"), 200);
    EXPECT_EQ(zotest::callInt("zo_kolvane_getoldpalette"), 1);
    EXPECT_EQ(zotest::callInt("zo_kolvane_getlastpalette"), 2);
    EXPECT_EQ(zotest::callInt("zo_kolvane_getcurrentpalette"), 3);
    zo_mouse_setposx(9);
    k->zoom = 2;
    // The view offset is still zero from SetUp, so this is 9 >> 2 = 2.
    EXPECT_EQ(zotest::callInt("zo_kolvane_getmousex"), 2);
}
