// The base editor's static shadow commands: insertion of the one null entry, the deletion
// list of sector::object names, and the property window driven by scripted clicks and
// keys (render modes by short name, renaming onto another pair, the cursor cast).
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/3d/render/zo_render.h"
#include "engine/base/zo_base_run.h"
#include "engine/media/zo_mouse.h"

namespace
{

using namespace baseedtest;

// Drives the base editor's shadow commands and checks the shadow entries they leave behind. The
// fixture gives each test a fresh base; a test fills it directly or through an editor command,
// scripts the property window's input, and reads the result back through the base accessors. Input
// has to be queued before the command that consumes it, and the event queue is drained afterwards.
// Entries are addressed by index, so an index can name another entry after a deletion.
std::string names(zo_tbase *b, int32_t i)
{
    char s[512], o[512];
    zo_base_getshadowname(b, i, s, o);
    return std::string(s) + "::" + o;
}

std::string shortname(int32_t mode)
{
    char out[512];
    zo_baseed_getindexedrendershortname(mode, out);
    return out;
}

class BaseEditorShadowTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        base = zo_baseed_newbase(nullptr);
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_baseed_aquirecamera(base);
    }
    void TearDown() override
    {
        // Teardown mirrors setup: the base goes first, while the parent fixture's environment is
        // still up.
        zo_base_free(base);
        BaseEditorCommandTest::TearDown();
    }
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_shadowwindowcreate, base, queue);
    }
    void run(int32_t index, const std::function<void(zo_twbwindow *)> &queue)
    {
        // The clicks and keys are handed over before the property call, since that call is what
        // they are meant for.
        session(queue);
        zo_baseed_shadowproperty(base, index);
        drain();
    }
};

TEST_F(BaseEditorShadowTest, InsertKeepsOneNullEntryAtTheInsertionPoint)
{
    zo_baseed_setcursormode(1);
    // Two positions differing only in x tell the outcomes apart: a kept first entry would read 5,
    // a moved or replaced one reads 9.
    for (int32_t x : {5, 9}) {
        zo_baseed_setcursorpos(x, 6, 7);
        session([](zo_twbwindow *w) { zotest::closeWindow(w); });
        zo_baseed_insertshadow(base);
        drain();
    }
    ASSERT_EQ(zo_base_getnbshadow(base), 1);
    float p[3];
    zo_base_getshadowpos(base, 0, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 9.0f) << "the second insert placed the one entry";
    EXPECT_EQ(p[2], 7.0f);

    zo_base_insertshadow(base, "hall", "floor");
    // Answers the pick list with index 1, which is hall::floor, so the null entry at index 0 must
    // be the one left.
    g.selects = {1};
    zo_baseed_deleteshadow(base);
    EXPECT_EQ(g.asked[0].title, "Select shadow to delete");
    EXPECT_EQ(g.asked[0].entries,
              (std::vector<std::string>{"Null_sector::Null_obj3d", "hall::floor"}));
    ASSERT_EQ(zo_base_getnbshadow(base), 1);
    EXPECT_EQ(names(base, 0), "Null_sector::Null_obj3d");
}

TEST_F(BaseEditorShadowTest, RenderByShortNameAndAnUnknownNameKeepsTheMode)
{
    zo_base_insertshadow(base, "hall", "floor");
    // The name is looked up from mode 5 rather than spelled out, so the test holds whatever text
    // the table gives it.
    const std::string wanted = shortname(5);
    ASSERT_FALSE(wanted.empty());
    run(0, [&](zo_twbwindow *w) {
        retype(w, "Render", wanted);
        zotest::closeWindow(w);
    });
    EXPECT_EQ(zo_base_getshadowrender(base, 0), 5);
    zo_tbaseedshadowwindow v{};
    zo_baseed_shadowwindowread(base, 0, &v);
    EXPECT_EQ(std::string(v.render), wanted) << "the window shows the stored mode again";

    run(0, [&](zo_twbwindow *w) {
        retype(w, "Render", "qqq");
        zotest::closeWindow(w);
    });
    EXPECT_EQ(zo_base_getshadowrender(base, 0), 5);
}

TEST_F(BaseEditorShadowTest, RenamingOntoAnotherPairRemovesTheOther)
{
    // the first or the second entry renamed onto the other: the edited one stays
    struct Case {
        int32_t edited;
        int32_t survivorx; // the edited entry's position x
    };
    // Case {0, 10} renames floor to wall and the old wall at x 20 goes; case {1, 20} renames wall
    // to floor and the survivor slides from index 1 to 0.
    for (const Case c : {Case{0, 10}, Case{1, 20}}) {
        while (zo_base_getnbshadow(base) > 0)
            zo_base_deleteshadow(base, 0);
        zo_base_insertshadow(base, "hall", "floor");
        zo_base_insertshadow(base, "hall", "wall");
        zo_base_setshadowpos(base, 0, 10.0f, 0.0f, 0.0f);
        zo_base_setshadowpos(base, 1, 20.0f, 0.0f, 0.0f);
        const char *target = c.edited == 0 ? "wall" : "floor";
        run(c.edited, [&](zo_twbwindow *w) {
            retype(w, "Obj3dname", target);
            // Typed after the rename, so in the second case the value must still reach the edited
            // entry although its index has changed.
            retype(w, "DLod1", "777");
            zotest::closeWindow(w);
        });
        ASSERT_EQ(zo_base_getnbshadow(base), 1) << c.edited;
        EXPECT_EQ(names(base, 0), std::string("hall::") + target);
        float p[3];
        zo_base_getshadowpos(base, 0, &p[0], &p[1], &p[2]);
        EXPECT_EQ(p[0], (float)c.survivorx) << c.edited;
        EXPECT_EQ(zo_base_getshadowdistancelod1(base, 0), 777.0f) << "edits go on the entry";
    }
}

TEST_F(BaseEditorShadowTest, CursorCastInCursorModeLandsOnTheCursor)
{
    zo_base_insertshadow(base, "hall", "floor");
    zo_baseed_setcursormode(1);
    // Three different values, one negative, expose swapped axes or a lost sign.
    zo_baseed_setcursorpos(-3, 4, 55);
    run(0, [](zo_twbwindow *w) {
        click(w, "Cursor cast");
        zotest::closeWindow(w);
    });
    float p[3];
    zo_base_getshadowpos(base, 0, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], -3.0f);
    EXPECT_EQ(p[1], 4.0f);
    EXPECT_EQ(p[2], 55.0f);
    // out of range or cancelled: nothing asked beyond the pick list
    zo_baseed_shadowproperty(base, 1);
    // Only index 0 exists, so 1 is just past the end; the single expected title belongs to the -1
    // call.
    zo_baseed_shadowproperty(base, -1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select shadow"}));
}

} // namespace
