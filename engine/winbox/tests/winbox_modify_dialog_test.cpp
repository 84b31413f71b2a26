// The value dialogs driven by scripted clicks and typing: clamping, Ok, Cancel and
// closing for each kind of value, the end of input, the hooks and the script bindings.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <cstring>
#include <functional>
#include <string>

#include "engine/data/zo_str.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

namespace
{

// The twin windows and the real dialogs open at this same position; clicks aimed with a twin would
// otherwise miss the dialog's buttons.
constexpr int32_t kX = 60, kY = 40;

// A host's text dialog: edits the text in place.
int32_t edithook()
{
    // Parameter 0 is the title and 1 the caller's text buffer, which is written directly.
    zo_str_copy((char *)zo_plugin_callbackgetvoidparameter(1), "edited");
    return 0;
}

// How a scripted session ends.
enum End { Ok, CancelThenOk, CancelOnly, CancelRetype, Close };

// Drives the real dialogs, which block until they end, with input queued beforehand. A test builds
// a twin window with the dialog's layout, uses it to work out where to click, queues the whole
// session and kills the twin. The dialog then opens at the same place and consumes the queue. The
// sizes and positions in the twins therefore have to match those of the dialogs.
class ModifyTest : public WinboxDialogTest
{
protected:
    // Storage for the twins' inputs, kept apart from the value a test hands to the real dialog.
    static char s_scratch[512];
    static int32_t s_int;

    // Twin of the integer dialog. As with the other twins, the caller owns the window and kills it
    // before the dialog runs.
    static zo_twbwindow *modifywindow()
    {
        zo_twbwindow *w = probe("Value", 136, 26, kX, kY);
        zo_winbox_windowcreateintinputressource(w, "Value", "", 2, 2, 32, 0, 10, &s_int, 0);
        button(w, "Ok", 3, 14);
        button(w, "Cancel", 106, 14);
        return w;
    }
    // The title here is fixed: the float dialog shows the same one whatever title its caller
    // passes.
    static zo_twbwindow *floatwindow()
    {
        zo_twbwindow *w = probe("Float modifier", 136, 26, kX, kY);
        button(w, "Ok", 3, 14);
        button(w, "Cancel", 106, 14);
        zo_winbox_windowcreatecharinputressource(w, "Value", "", 2, 1, 32, s_scratch, 0);
        return w;
    }
    // Serves the plain text and the password dialog alike, as both are clicked at the same places.
    static zo_twbwindow *textwindow()
    {
        zo_twbwindow *w = probe("Name", 264, 26, kX, kY);
        zo_winbox_windowcreatecharinputressource(w, "Name", "", 2, 2, 64, s_scratch, 0);
        button(w, "Ok", 2, 14);
        button(w, "Cancel", 234, 14);
        return w;
    }
    // Twin of the flag dialog: 32 check boxes, one per bit, in eight rows of four. Bit 5 sits in
    // column 1 of row 1, at x 2 + 32 = 34 and y 2 + 10 = 12.
    static zo_twbwindow *flagwindow()
    {
        zo_twbwindow *w = probe("Flags", 130, 101, kX, kY);
        for (int32_t n = 0; n < 32; n++) {
            // Two digits with a leading zero, so bit 5 is named "05"; the tests click the boxes by
            // these names.
            char name[3] = {char('0' + n / 10), char('0' + n % 10), 0};
            zo_winbox_windowcreatecheckboxressource(w, name, name, 2 + 32 * (n % 4),
                                                    2 + 10 * (n / 4), 1, 0, &s_int, 0);
        }
        button(w, "Ok", 1, 89);
        button(w, "None", 22, 89);
        button(w, "All", 45, 89);
        button(w, "Invert", 64, 89);
        button(w, "Cancel", 100, 89);
        return w;
    }
    // Queues: a click on the input and the typed text, then the ending.
    static void session(zo_twbwindow *w, const char *input, const std::string &typed, End end)
    {
        retype(w, input, typed);
        if (end == CancelRetype) {
            // Typing after Cancel shows that the dialog is still open and still takes input. The
            // session then ends with Ok.
            zotest::clickRessource(w, "Cancel");
            retype(w, input, "again");
            end = Ok;
        }
        finish(w, end);
    }
    static void retype(zo_twbwindow *w, const char *input, const std::string &typed)
    {
        // An ASSERT leaves just this helper, not the test that called it, and needs the void
        // return type.
        ASSERT_TRUE(zotest::clickRessource(w, input));
        // Sixteen backspaces are more than the longest text a line holds here, "changed" with 7
        // characters, so the typed text replaces the old one instead of being appended.
        for (int32_t i = 0; i < 16; i++)
            zotest::inputTypeKey(8); // empty the line first
        type(typed);
    }
    static void finish(zo_twbwindow *w, End end)
    {
        // CancelOnly suits a dialog that Cancel itself ends, such as the integer one. CancelThenOk
        // is for those that stay open after Cancel and need Ok to leave.
        if (end == CancelThenOk || end == CancelOnly)
            zotest::clickRessource(w, "Cancel");
        if (end == Ok || end == CancelThenOk)
            zotest::clickRessource(w, "Ok");
        if (end == Close)
            zotest::closeWindow(w);
        // Leaves waiting input behind the last click. If some is still pending after the dialog
        // returns, the clicks ended it and not the end of the queue.
        zotest::inputWait(3);
    }
};
char ModifyTest::s_scratch[512];
int32_t ModifyTest::s_int;

} // namespace

TEST_F(ModifyTest, IntegerIsClampedAndCancelRestoresButClosingKeeps)
{
    struct Case {
        End end;
        int32_t expected;
    };
    // 42 is above the maximum of 10, so Ok and closing both store 10, while Cancel brings back the
    // 5 the value started with.
    for (const Case &c : {Case{Ok, 10}, Case{CancelOnly, 5}, Case{Close, 10}}) {
        zo_twbwindow *w = modifywindow();
        session(w, "Value", "42", c.end);
        zo_winbox_windowkill(w);
        int32_t value = 5;
        zo_winbox_modify("Value", &value, 0, 10, kX, kY);
        EXPECT_EQ(value, c.expected) << "ending " << c.end;
        EXPECT_GT(zotest::inputPending(), 0) << "ended by the session, not by the input";
        // Uses up the waits left over, so that the next case starts with an empty queue.
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
}

TEST_F(ModifyTest, FloatIsClampedAndShownAgain)
{
    zo_twbwindow *w = floatwindow();
    session(w, "Value", "2.5", Ok);
    zo_winbox_windowkill(w);
    float value = 0.25f;
    zo_winbox_floatmodify("ignored title", &value, 0.0f, 1.0f, kX, kY);
    EXPECT_EQ(value, 1.0f);

    // 0.75 lies inside the range, so a result of 0.25 can come from Cancel alone and not from
    // clamping. These values are exact in binary, which allows comparing with ==.
    w = floatwindow();
    session(w, "Value", "0.75", CancelOnly);
    zo_winbox_windowkill(w);
    value = 0.25f;
    zo_winbox_floatmodify("ignored title", &value, 0.0f, 1.0f, kX, kY);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(ModifyTest, TextCancelOnlyPutsTheCallerTextBack)
{
    // Cancel restores "start" but leaves the dialog open, so the outcome depends on what follows:
    // Ok right away gives "start", new typing and then Ok gives "again".
    struct Case {
        End end;
        const char *expected;
        bool password;
    };
    for (const Case &c : {Case{Ok, "changed", false}, Case{CancelThenOk, "start", false},
                          Case{CancelRetype, "again", false}, Case{Close, "changed", false},
                          Case{Ok, "changed", true}, Case{CancelThenOk, "start", true}}) {
        zo_twbwindow *w = textwindow();
        session(w, "Name", "changed", c.end);
        zo_winbox_windowkill(w);
        // Has the same size as the twin's scratch buffer. The dialog receives no length, so the
        // buffer must have room for what is typed.
        char text[512] = "start";
        if (c.password)
            zo_winbox_passwordmodify("Name", text, kX, kY);
        else
            zo_winbox_stringmodify("Name", text, kX, kY);
        EXPECT_STREQ(text, c.expected) << "ending " << c.end << " password " << c.password;
        EXPECT_GT(zotest::inputPending(), 0) << "ended by the session, not by the input";
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
}

TEST_F(ModifyTest, FlagButtonsAndCheckBoxes)
{
    struct Case {
        const char *press;
        int32_t expected;
    };
    // The value starts as 15, bits 0 to 3. Invert gives ~15 = -16, box 05 adds 32 for 47, box 00
    // clears bit 0 for 14, and box 31 sets the sign bit for 0x8000000F.
    for (const Case &c : {Case{"Invert", -16}, Case{"None", 0}, Case{"All", -1}, Case{"05", 47},
                          Case{"00", 14}, Case{"31", int32_t(0x8000000F)}}) {
        zo_twbwindow *w = flagwindow();
        zotest::clickRessource(w, c.press);
        finish(w, Ok);
        zo_winbox_windowkill(w);
        int32_t value = 15;
        zo_winbox_idmodify("Flags", &value, kX, kY);
        EXPECT_EQ(value, c.expected) << c.press;
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
    // Cancel only restores the value shown: the dialog goes on from there
    zo_twbwindow *w = flagwindow();
    // All makes the value -1, Cancel puts 15 back and box 05 then gives 47. Without the restoring
    // step, box 05 would clear bit 5 of -1 and leave -33.
    zotest::clickRessource(w, "All");
    zotest::clickRessource(w, "Cancel");
    zotest::clickRessource(w, "05");
    finish(w, Ok);
    zo_winbox_windowkill(w);
    int32_t value = 15;
    zo_winbox_idmodify("Flags", &value, kX, kY);
    EXPECT_EQ(value, 47);
}

TEST_F(ModifyTest, UsedUpInputOrNoToolkitLeavesTheValues)
{
    // Pass 0 runs with the toolkit installed and nothing queued, pass 1 after it is uninstalled.
    // The uninstalling is not undone, so that pass has to come last.
    for (int32_t pass = 0; pass < 2; pass++) {
        if (pass == 1)
            zo_winbox_uninstall();
        // 5 lies above the maximum of 3 passed below, and 0.5 above 0.1, so the checks also show
        // that values are not clamped when no one answers the dialog.
        int32_t value = 5, flags = 9;
        float f = 0.5f;
        char text[512] = "same", secret[512] = "hidden";
        zo_winbox_modify("V", &value, 0, 3, -1, -1);
        zo_winbox_floatmodify("F", &f, 0.0f, 0.1f, -1, -1);
        zo_winbox_stringmodify("S", text, -1, -1);
        zo_winbox_passwordmodify("P", secret, -1, -1);
        zo_winbox_idmodify("I", &flags, -1, -1);
        EXPECT_EQ(value, 5) << pass;
        EXPECT_EQ(f, 0.5f) << pass;
        EXPECT_STREQ(text, "same") << pass;
        EXPECT_STREQ(secret, "hidden") << pass;
        EXPECT_EQ(flags, 9) << pass;
    }
}

TEST_F(ModifyTest, HooksReplaceTheDialogs)
{
    struct Case {
        const char *hook;
        std::function<void()> run;
        // The slots follow the argument order. With a range the order is title, value, minimum,
        // maximum, x, y, so x is slot 4; without one x is slot 2.
        int32_t xslot;     // slot of x; y follows
        int32_t valueslot; // read back, -1 for none
        bool isfloat;
        std::function<void()> check;
    };
    // Static, so that the lambdas in the table can use them without a capture.
    static int32_t value;
    static float fvalue;
    static char text[512];
    const Case cases[] = {
        {"zo_winbox_modifycb", [] { zo_winbox_modify("T", &value, 1, 9, 3, 4); }, 4, 1, false,
         [] {
             EXPECT_EQ(value, 7);
             EXPECT_EQ((int32_t)g_winboxhook.slot[2], 1);
             EXPECT_EQ((int32_t)g_winboxhook.slot[3], 9);
         }},
        {"zo_winbox_floatmodifycb", [] { zo_winbox_floatmodify("T", &fvalue, 0.5f, 2.5f, 3, 4); },
         4, 1, true,
         [] {
             EXPECT_EQ(fvalue, 1.75f);
             // The hook received 0.25 although the minimum is 0.5: the value reaches it unclamped,
             // and 1.75 is what it wrote back.
             EXPECT_EQ(g_winboxhook.fslot[1], 0.25f);
             EXPECT_EQ(g_winboxhook.fslot[2], 0.5f);
             EXPECT_EQ(g_winboxhook.fslot[3], 2.5f);
         }},
        {"zo_winbox_idmodifycb", [] { zo_winbox_idmodify("T", &value, 3, 4); }, 2, 1, false,
         [] { EXPECT_EQ(value, 7); }},
        {"zo_winbox_stringmodifycb", [] { zo_winbox_stringmodify("T", text, 3, 4); }, 2, -1, false,
         [] { EXPECT_EQ(g_winboxhook.slot[1], (uintptr_t)text); }},
        {"zo_winbox_passwordmodifycb", [] { zo_winbox_passwordmodify("T", text, 3, 4); }, 2, -1,
         false, [] { EXPECT_EQ(g_winboxhook.slot[1], (uintptr_t)text); }},
    };
    for (const Case &c : cases) {
        value = 3;
        fvalue = 0.25f;
        zo_str_copy(text, "text");
        // Clears the count and slots of the previous case, so that a count of 1 means this hook
        // ran exactly once.
        g_winboxhook = WinboxHookCall();
        // Selects the argument the hook writes its answer through; with -1 it writes none, which
        // is why the text must come back unchanged.
        g_winboxhook.outslot = c.valueslot;
        g_winboxhook.outvalue = 7;
        g_winboxhook.outfloat = 1.75f;
        g_winboxhook.isfloat = c.isfloat;
        zo_tplugincallback *cb = zo_plugin_callbackinsert(c.hook, (zo_tfunction)&winboxHook);
        fill(0x1234);
        std::vector<int32_t> before = screen();
        c.run();
        EXPECT_EQ(g_winboxhook.count, 1) << c.hook;
        EXPECT_STREQ((const char *)g_winboxhook.slot[0], "T") << c.hook;
        EXPECT_EQ((int32_t)g_winboxhook.slot[c.xslot], 3) << c.hook;
        EXPECT_EQ((int32_t)g_winboxhook.slot[c.xslot + 1], 4) << c.hook;
        c.check();
        EXPECT_TRUE(screen() == before) << c.hook << " draws nothing";
        EXPECT_STREQ(text, "text") << c.hook;
        // Removes the hook before the next case registers its own.
        zo_plugin_callbackdelete(cb);
    }
}

TEST_F(ModifyTest, ScriptBindingsWriteTheValueBack)
{
    zo_winbox_ginstall(nullptr);
    g_winboxhook.outslot = 1;
    g_winboxhook.outvalue = 7;
    zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&winboxHook);
    zo_plugin_callbackinsert("zo_winbox_idmodifycb", (zo_tfunction)&winboxHook);
    zotest::callInt("zo_winbox_modify", {(const void *)"T", 5, 0, 10, -1, -1});
    // Argument 1 went in as 5, so reading 7 from its slot shows that the binding copied the hook's
    // result back for the script.
    EXPECT_EQ(zotest::slotInt(1), 7);
    zotest::callInt("zo_winbox_idmodify", {(const void *)"T", 5, -1, -1});
    EXPECT_EQ(zotest::slotInt(1), 7);

    // the text bindings hand the script's own buffer to the dialog
    zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&edithook);
    zo_plugin_callbackinsert("zo_winbox_passwordmodifycb", (zo_tfunction)&edithook);
    for (const char *name : {"zo_winbox_stringmodify", "zo_winbox_passwordmodify"}) {
        // The hook writes into this array through the pointer passed below, so the change is
        // visible here without any copying back.
        char text[512] = "abc";
        zotest::callInt(name, {(const void *)"T", (void *)text, -1, -1});
        EXPECT_STREQ(text, "edited") << name;
    }
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("zo_winbox_floatmodify"), nullptr)
        << "the float dialog has no script name";
}
