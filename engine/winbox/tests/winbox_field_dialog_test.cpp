// The field editor driven by scripted clicks: selecting rows and editing values by
// their control type, inserting keys, loading (the answer is another field, the old one
// freed) and saving inside the user folder, nested fields, closing, the end of input,
// the hook and the script binding.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <cstring>
#include <string>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// The probe window and the real editor must open at the same position. The clicks are computed
// from the first and received by the second, so different values would make them miss.
constexpr int32_t kX = 20, kY = 20;

// Host dialogs the editor opens: the file selector answers a name, the request counts
// its questions and answers Cancel (-1) first and Ok (0) after, the selector counts
// its entries and answers one of them.
std::string g_filename;
// Stands for the file selector in both loading and saving. The chosen name goes into the caller's
// buffer in slot 2.
int32_t fileHook()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_filename.c_str());
    return 0;
}
int32_t g_requests;
int32_t g_requestanswers[2] = {-1, 0};
// The first question gets entry 0 and all later ones get entry 1. With the values from SetUp that
// is -1, then 0, 0 and so on.
int32_t requestHook()
{
    int32_t n = g_requests++;
    return g_requestanswers[n < 1 ? 0 : 1];
}
int32_t g_selectentries;
// The hook takes the place of the whole selector, so it must also free the entries the editor has
// added; the count is taken before that. The answer is an index from 0, so 2 means the third
// option.
int32_t selectHook()
{
    g_selectentries = zo_winbox_getnbselect();
    zo_winbox_freeselect();
    return 2;
}

// The tests work ahead of the dialog: they build a probe window, queue clicks and keys aimed at
// its controls, kill it and then call zo_winbox_field, which runs on the queued input. When the
// queue is used up the editor returns by itself, so most scripts need no closing click.
class FieldDialogTest : public WinboxDialogTest
{
protected:
    // The base set-up runs first, as it starts the engine into which the callback is inserted. The
    // counters are globals that outlive a test, so they are reset here; -1 entries means that the
    // selector was never opened.
    void SetUp() override
    {
        WinboxDialogTest::SetUp();
        g_requests = 0;
        g_requestanswers[0] = -1;
        g_requestanswers[1] = 0;
        g_selectentries = -1;
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requestHook);
    }

    // The editor's window as it lays it out, with what the tests aim at.
    static zo_twbwindow *editor()
    {
        // Title, size, position and control places must match those of the real editor. The
        // controls here do no work of their own; they give the click helpers their coordinates.
        zo_twbwindow *w = probe("Field editor", 307, 236, kX, kY);
        zo_winbox_windowcreatewhiteboxressource(w, "Field", "", 2, 2, 280, 168, 0);
        // Static, so that the buffer outlives this call together with the window that is returned.
        static char scratch[512];
        zo_winbox_windowcreatecharinputressource(w, "Value", "Value", 2, 187, 32, scratch, 0);
        // The name is what click() looks up, and the text is what the button shows. They can
        // differ: "Move up" is shown with a space on both sides.
        static const struct {
            const char *name, *text;
            int32_t x, y;
        } buttons[] = {{"Insert new", "Insert new", 2, 224},
                       {"Load", "Load", 285, 176},
                       {"Save", "Save", 285, 189},
                       {"Save as", "Save as", 273, 202},
                       {"Child field", "Child field", 191, 176},
                       {"Move up", " Move up ", 242, 176},
                       {"Delete current", "Delete current", 49, 224}};
        for (const auto &b : buttons)
            zo_winbox_windowcreatebuttonressource(w, b.name, b.text, nullptr, b.x, b.y, 0, 0, 0);
        return w;
    }
    // Each press follows two idle polls: a button the editor takes as held at first
    // must come up before a press counts.
    static void click(zo_twbwindow *w, const char *name)
    {
        zotest::inputWait(3);
        // A fatal assertion inside a helper leaves only the helper. The test goes on without this
        // click, so its later failures may be mere consequences.
        ASSERT_TRUE(zotest::clickRessource(w, name)) << name;
        zotest::inputWait(1);
    }
    // Row k of the list, in the name column or the value column.
    static void clickRow(zo_twbwindow *w, int32_t k, bool value)
    {
        // Rows are 12 pixels high and start 2 below the top of the box; the 5 moves the point well
        // inside the row. Row 2 is therefore clicked 24 + 2 + 5 = 31 pixels below the top.
        int32_t x = zo_winbox_windowgetrealposxressource(w, "Field") + (value ? 300 : 20);
        int32_t y = zo_winbox_windowgetrealposyressource(w, "Field") + 12 * k + 2 + 5;
        zotest::inputWait(3);
        zotest::inputClick(x, y);
        zotest::inputWait(1);
    }
    // The caller owns the field and must free it, except when the editor loads another one over
    // it.
    static zo_tfield *onekey(const char *name, const char *value, const char *control)
    {
        zo_tfield *f = zo_field_new();
        zo_field_insertkey(f, name, value, control);
        return f;
    }

    const zotest::TestPlatform &platform() const { return m_run.platform(); }
};

} // namespace

TEST_F(FieldDialogTest, ValueClicksEditByTheControlType)
{
    struct Case {
        const char *control, *value, *expected;
    };
    // With two options a click moves to the other one directly. In the last case the value "B" is
    // recognised as "b", and the answer "a" has the spelling of the list.
    const Case cases[] = {
        {"bool", "0", "1"},      {"bool", "1", "0"},      {"list(a,b)", "a", "b"},
        {"list(a,b)", "b", "a"}, {"LIST(a,b)", "B", "a"}, // control word and option compare without
                                                          // case
    };
    for (const Case &c : cases) {
        zo_tfield *f = onekey("k", c.value, c.control);
        zo_twbwindow *w = editor();
        // One click is not enough: the first makes the row current, and only a click on the value
        // of the current row edits it.
        clickRow(w, 0, true); // selects the row
        clickRow(w, 0, true); // edits its value
        zo_winbox_windowkill(w);
        zo_tfield *answer = zo_winbox_field(f, "Test", nullptr, kX, kY);
        ASSERT_EQ(answer, f);
        EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), c.expected) << c.control << " " << c.value;
        zo_field_free(f);
    }
    // The depth counter must be back at 0 after the runs; a later editor would otherwise count as
    // nested.
    EXPECT_EQ(ptr_twinbox->fielddepth, 0);
}

TEST_F(FieldDialogTest, LongListOpensTheSelectorAndIdComesBackInHex)
{
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
    // A third option is what makes the difference: this list opens the selector, where a list of
    // two just toggles.
    zo_tfield *f = onekey("k", "a", "list(a,b,c)");
    zo_twbwindow *w = editor();
    clickRow(w, 0, true);
    clickRow(w, 0, true);
    zo_winbox_windowkill(w);
    zo_winbox_field(f, "Test", nullptr, kX, kY);
    EXPECT_EQ(g_selectentries, 3);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "c") << "the selector answered option 2";
    zo_field_free(f);

    // the flag dialog (a host's, which leaves the value as it was) confirms 5
    zo_plugin_callbackinsert("zo_winbox_idmodifycb", (zo_tfunction)&winboxHook);
    f = onekey("flags", "5", "id");
    w = editor();
    clickRow(w, 0, true);
    clickRow(w, 0, true);
    zo_winbox_windowkill(w);
    zo_winbox_field(f, "Test", nullptr, kX, kY);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_STREQ((const char *)g_winboxhook.slot[0], "flags") << "titled by the key's name";
    // The value was stored as plain "5". After the dialog it is written back as 0x and eight hex
    // digits, even though the number has not changed.
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "0x00000005");
    zo_field_free(f);
}

TEST_F(FieldDialogTest, InsertNewMakesKeyNullCurrentAndTheValueInputStoresIntoIt)
{
    zo_twbwindow *w = editor();
    click(w, "Insert new");
    // No row is clicked in between, so the typed text can reach the new key only if inserting has
    // made it current.
    ASSERT_TRUE(zotest::clickRessource(w, "Value"));
    type("seven");
    zotest::inputWait(2);
    zo_winbox_windowkill(w);

    // For a null field the editor creates one, and the caller has to free it.
    zo_tfield *f = zo_winbox_field(nullptr, "Test", nullptr, kX, kY);
    ASSERT_NE(f, nullptr) << "a new field for null";
    ASSERT_EQ(zo_field_getnbkey(f), 1);
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "null");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "seven");
    zo_field_free(f);
}

TEST_F(FieldDialogTest, CurrentKeyFollowsMoveUpAndDeleteFallsBackToThePreviousKey)
{
    zo_tfield *f = zo_field_new();
    for (const char *name : {"a", "b", "c"})
        zo_field_insertkey(f, name, "", "");
    zo_twbwindow *w = editor();
    // The values all start empty, so "x" shows which key is current at the end. Move up takes c
    // from index 2 to 1, and deleting it leaves index 0 current. Had the index stayed at 1, "x"
    // would have gone into b.
    clickRow(w, 2, false);      // c
    click(w, "Move up");        // a c b, c still current
    click(w, "Delete current"); // a b, a current
    zotest::inputWait(3);
    ASSERT_TRUE(zotest::clickRessource(w, "Value"));
    type("x");
    zotest::inputWait(2);
    zo_winbox_windowkill(w);

    zo_winbox_field(f, "Test", nullptr, kX, kY);
    ASSERT_EQ(zo_field_getnbkey(f), 2);
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "a");
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 1), "b");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "x") << "the key before the deleted one";
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "");
    zo_field_free(f);
}

TEST_F(FieldDialogTest, LoadAnswersTheLoadedFieldAndFreesTheOldOne)
{
    zo_tfield *saved = onekey("loaded", "42", "");
    zo_field_save(saved, "level.fld");
    zo_field_free(saved);
    // Makes sure that the file exists, so a failure further down points to the editor's loading
    // and not to this preparation.
    ASSERT_GT(zo_file_getsize("level.fld"), 0);
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);

    zo_field_free(zo_winbox_field(nullptr, "Warm-up", nullptr, kX, kY)); // cursor save area
    // Counted after the warm-up and before the old field is created. Once the answer has been
    // freed, the count matches only if the editor has freed the old field itself.
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_tfield *old = onekey("old", "1", "");
    g_filename = "level.fld";
    zo_twbwindow *w = editor();
    click(w, "Load");
    zo_winbox_windowkill(w);
    // After a load the pointer passed in is no longer valid. Callers must go on with the returned
    // one.
    zo_tfield *answer = zo_winbox_field(old, "Test", nullptr, kX, kY);
    ASSERT_NE(answer, old);
    ASSERT_EQ(zo_field_getnbkey(answer), 1);
    EXPECT_STREQ(zo_field_getindexedkeyname(answer, 0), "loaded");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(answer, 0), "42");
    zo_field_free(answer);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "the old field was freed, nothing leaked";

    // a missing file keeps the field being edited
    zo_tfield *kept = onekey("kept", "1", "");
    g_filename = "missing.fld";
    w = editor();
    click(w, "Load");
    zo_winbox_windowkill(w);
    // A failed load gives back the same pointer with its keys intact, so the caller still owns and
    // frees it.
    EXPECT_EQ(zo_winbox_field(kept, "Test", nullptr, kX, kY), kept);
    EXPECT_STREQ(zo_field_getindexedkeyname(kept, 0), "kept");
    zo_field_free(kept);
}

TEST_F(FieldDialogTest, SaveWritesInsideTheUserFolderOnly)
{
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
    zo_tfield *f = onekey("k", "v", "");

    g_filename = "saved.fld";
    zo_twbwindow *w = editor();
    click(w, "Save as");
    zo_winbox_windowkill(w);
    zo_winbox_field(f, "Test", nullptr, kX, kY);
    // Loading the file again checks the contents as well as the presence of the file.
    zo_tfield *back = zo_field_load("saved.fld");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(back, 0), "v");
    zo_field_free(back);

    // a name leading out of the user folder is refused, and said so
    g_filename = "../escaped.fld";
    w = editor();
    // The editor has been opened anew, and here Save takes its name from the file hook as well.
    click(w, "Save");
    zo_winbox_windowkill(w);
    zo_winbox_field(f, "Test", nullptr, kX, kY);
    // Looks at the real path on the host, so the result does not depend on the engine's own file
    // lookup.
    EXPECT_FALSE(zotest::fileExists(platform().user() + "/../escaped.fld"));
    char last[80];
    int32_t color = 0;
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, last, &color);
    EXPECT_NE(std::string(last).find("cannot save"), std::string::npos) << last;
    zo_field_free(f);
}

TEST_F(FieldDialogTest, NestedEditorClosesWithoutAskingTheOutermostAsks)
{
    zo_tfield *f = onekey("parent", "", "");
    // One probe window serves both levels: the nested editor opens at the same place, so the same
    // coordinates hit its buttons and its close box.
    zo_twbwindow *w = editor();
    clickRow(w, 0, false);   // current key
    click(w, "Child field"); // the nested editor opens at the same place
    click(w, "Insert new");  // ... and gets a key
    zotest::closeWindow(w);  // closing the nested one asks nothing
    zotest::inputWait(2);
    zotest::closeWindow(w); // the outermost asks: Cancel keeps it open
    zotest::inputWait(2);
    zotest::closeWindow(w); // asks again: Ok
    zotest::inputWait(5);
    zo_winbox_windowkill(w);

    EXPECT_EQ(zo_winbox_field(f, "Test", nullptr, kX, kY), f);
    // Three closes but two questions: none for the nested editor, then -1, which keeps the
    // outermost open, then 0, which ends it.
    EXPECT_EQ(g_requests, 2);
    // The five polls queued at the end exist for this check. Running out of input would return the
    // same field, so leftover input is the proof that the close worked.
    EXPECT_GT(zotest::inputPending(), 0) << "ended by the Ok, not by the end of input";
    zo_tfield *child = zo_field_getindexedkeyfield(f, 0);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(zo_field_getnbkey(child), 1);
    EXPECT_STREQ(zo_field_getindexedkeyname(child, 0), "null");
    EXPECT_EQ(ptr_twinbox->fielddepth, 0);
    zo_field_free(f);

    // a nested field left empty is freed and detached
    f = onekey("parent", "", "");
    w = editor();
    clickRow(w, 0, false);
    click(w, "Child field");
    zotest::closeWindow(w);
    zotest::inputWait(2);
    zo_winbox_windowkill(w);
    // The parent field exists at both counts and the probe window is already gone, so the numbers
    // match only if the empty nested field was freed.
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_winbox_field(f, "Test", nullptr, kX, kY);
    EXPECT_EQ(zo_field_getindexedkeyfield(f, 0), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);
    zo_field_free(f);
}

TEST_F(FieldDialogTest, EndedInputReturnsTheFieldAndRestoresTheScreen)
{
    fill(0x2345);
    // Taken over a plain fill that the editor's window would visibly disturb, and compared after
    // the return to show that the area under the window is put back.
    std::vector<int32_t> before = screen();
    zo_tfield *f = onekey("k", "v", "");
    EXPECT_EQ(zo_winbox_field(f, "Test", nullptr, kX, kY), f);
    EXPECT_EQ(g_requests, 0) << "nobody is asked when the input is used up";
    EXPECT_EQ(ptr_twinbox->fielddepth, 0);
    EXPECT_TRUE(screen() == before);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "v");
    zo_field_free(f);
}

TEST_F(FieldDialogTest, HookAndNotInstalledAndScriptBinding)
{
    // Static, because a lambda that is to become a plain function pointer cannot capture locals.
    // The + forces that conversion before the cast.
    static zo_tfield *s_other;
    s_other = zo_field_new();
    zo_plugin_callbackinsert(
        "zo_winbox_fieldcb", (zo_tfunction) + [] {
            g_winboxhook.count++;
            // All five arguments are read through the pointer getter, including the two positions,
            // which are narrowed back to int32_t below.
            for (uint32_t i = 0; i < 5; i++)
                g_winboxhook.slot[i] = (uintptr_t)zo_plugin_callbackgetvoidparameter(i);
            return (void *)s_other;
        });
    fill(0x1234);
    std::vector<int32_t> before = screen();
    // Any valid address will do, since the hook answers before the editor looks into the tree.
    zo_twinboxtreeselect *tree = (zo_twinboxtreeselect *)&before; // only handed over
    EXPECT_EQ(zo_winbox_field(nullptr, "Title", tree, 11, 22), s_other);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_NE(g_winboxhook.slot[0], 0u) << "a new field for null";
    EXPECT_STREQ((const char *)g_winboxhook.slot[1], "Title");
    EXPECT_EQ(g_winboxhook.slot[2], (uintptr_t)tree);
    EXPECT_EQ((int32_t)g_winboxhook.slot[3], 11);
    EXPECT_EQ((int32_t)g_winboxhook.slot[4], 22);
    EXPECT_TRUE(screen() == before) << "draws nothing";
    // The field created for null was handed to the hook, which answered another one. Nothing else
    // holds it now, so the test frees it.
    zo_field_free((zo_tfield *)g_winboxhook.slot[0]);
    // The hook must go before the next calls; with it in place they would answer s_other and never
    // reach the real editor.
    zo_plugin_callbackdelete(zo_plugin_callbackgetnamedfunction("zo_winbox_fieldcb"));

    zo_winbox_ginstall(nullptr);
    zo_tfield *f = onekey("k", "v", "");
    EXPECT_EQ(zotest::callVoid("zo_winbox_field", {(void *)f, (const void *)"T", nullptr, 0, 0}),
              (void *)f);
    zo_field_free(f);
    zo_field_free(s_other);

    zo_winbox_uninstall();
    // Without an install no field is created for null, and a field that is passed in comes
    // straight back, still owned by the caller.
    EXPECT_EQ(zo_winbox_field(nullptr, "T", nullptr, 0, 0), nullptr);
    f = onekey("k", "v", "");
    EXPECT_EQ(zo_winbox_field(f, "T", nullptr, 0, 0), f);
    zo_field_free(f);
}
