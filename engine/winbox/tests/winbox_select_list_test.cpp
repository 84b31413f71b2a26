// The pending list and its two selector windows: sorting with answers at insertion,
// typed text with Select, cancelling, the end of input, hooks and script access.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <cstring>

#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

namespace
{

constexpr int32_t kX = 40, kY = 30; // where the tests open the selectors

class SelectTest : public WinboxDialogTest
{
protected:
    // The selector's window as it lays it out, with the resources a test aims at.
    static zo_twbwindow *selector()
    {
        zo_twbwindow *w = probe("Selector", 319, 205, kX, kY);
        zo_winbox_windowcreatewhiteboxressource(w, "Selector", "", 2, 8, 280, 168, 0);
        button(w, "Select", 289, 193);
        zo_winbox_windowcreatecharinputressource(w, "Input", "", 2, 193, 70, s_scratch, 0);
        return w;
    }
    static zo_twbwindow *listselector()
    {
        zo_twbwindow *w = probe("List selector", 177, 96, kX, kY);
        zo_winbox_windowcreatewhiteboxressource(w, "Selector", "", 2, 2, 160, 78, 0);
        return w;
    }
    // Queues a click on Select after what the test queued, drops the probe and runs the
    // selector: Select answers no entry (-1, value 0) and the input line's text.
    static void selectInput(zo_twbwindow *w, const char *expected)
    {
        zotest::inputWait(1);
        ASSERT_TRUE(zotest::clickRessource(w, "Select"));
        zo_winbox_windowkill(w);
        int32_t value = 77;
        char text[512] = "";
        EXPECT_EQ(zo_winbox_select("Pick", &value, text, kX, kY, 0), -1);
        EXPECT_EQ(value, 0) << "Select answers no entry";
        EXPECT_STREQ(text, expected);
    }
    // Queues a click on row k of the window's list.
    static void clickRow(zo_twbwindow *w, int32_t k, int32_t button = zotest::InputLeft)
    {
        int32_t x = zo_winbox_windowgetrealposxressource(w, "Selector") + 20;
        int32_t y = zo_winbox_windowgetrealposyressource(w, "Selector") + 12 * k + 3 + 6;
        settle();
        zotest::inputClick(x, y, button);
    }
    // The selectors take the left button as held when they open: it reads as up only
    // two polls later, and a press after that is a new one.
    static void settle() { zotest::inputWait(2); }
    static void add(std::initializer_list<const char *> texts)
    {
        int32_t value = 100;
        for (const char *t : texts)
            zo_winbox_addselect(value++, t, 0xF800);
    }

    static char s_scratch[512];
};
char SelectTest::s_scratch[512];

} // namespace

TEST_F(SelectTest, SortedSelectorAnswersTheIndexAtInsertion)
{
    add({"b", "a", "c"});
    ASSERT_EQ(zo_winbox_getnbselect(), 3);
    zo_twbwindow *w = selector();
    clickRow(w, 0); // sorted by text, "a" shows first
    zo_winbox_windowkill(w);

    int32_t value = -5;
    char text[512] = "given";
    EXPECT_EQ(zo_winbox_select("Pick", &value, text, kX, kY, 1), 1);
    EXPECT_EQ(value, 101);
    EXPECT_STREQ(text, "a");
    EXPECT_EQ(zo_winbox_getnbselect(), 0) << "a selector consumes the pending list";
}

TEST_F(SelectTest, UnsortedListSelectorAnswersTheRowClicked)
{
    add({"b", "a", "c"});
    zo_twbwindow *w = listselector();
    clickRow(w, 2);
    zo_winbox_windowkill(w);

    int32_t value = -5;
    char text[512] = "given";
    EXPECT_EQ(zo_winbox_listselect(&value, text, kX, kY, 0), 2);
    EXPECT_EQ(value, 102);
    EXPECT_STREQ(text, "c");
    EXPECT_EQ(zo_winbox_getnbselect(), 0);
}

TEST_F(SelectTest, MiddleButtonCopiesAnEntryAndSelectAnswersTheInput)
{
    add({"first", "second"});
    zo_twbwindow *w = selector();
    clickRow(w, 1, zotest::InputMiddle); // copies "second" into the input line
    selectInput(w, "second");
}

TEST_F(SelectTest, TypedTextWithSelectAnswersMinusOneAndTheText)
{
    add({"alpha", "beta"});
    zo_twbwindow *w = selector();
    settle();
    ASSERT_TRUE(zotest::clickRessource(w, "Input"));
    type("zeta");
    selectInput(w, "zeta");
}

TEST_F(SelectTest, CancellingWritesNothingButEmptiesTheGivenText)
{
    struct Case {
        const char *what;
        bool close; // close the window; otherwise the input just runs out
        bool list;
    };
    // (the selector is as wide as the screen: its close button lies outside it)
    for (const Case &c : {Case{"input ended", false, false}, Case{"list closed", true, true},
                          Case{"list input ended", false, true}}) {
        add({"one", "two"});
        if (c.close) {
            zo_twbwindow *w = c.list ? listselector() : selector();
            settle();
            zotest::closeWindow(w);
            zotest::inputWait(5); // the input stays open: only the close ends it
            zo_winbox_windowkill(w);
        }
        int32_t value = 77;
        char text[512] = "kept?";
        int32_t answer = c.list ? zo_winbox_listselect(&value, text, kX, kY, 0)
                                : zo_winbox_select("Pick", &value, text, kX, kY, 0);
        EXPECT_EQ(answer, -1) << c.what;
        EXPECT_EQ(value, 77) << c.what;
        EXPECT_STREQ(text, "") << c.what << ": the selector took the text over";
        EXPECT_EQ(zo_winbox_getnbselect(), 0) << c.what;
        if (c.close) {
            EXPECT_GT(zotest::inputPending(), 0) << c.what << ": ended by the close";
        }
        while (zotest::inputPending() > 0) // drop what the close left queued
            zo_mouse_displaydynamic();
    }
}

TEST_F(SelectTest, EmptyListOrNoToolkitAnswersMinusOneWithoutAWindow)
{
    fill(0x1234);
    std::vector<int32_t> before = screen();
    EXPECT_EQ(zo_winbox_select("Pick", nullptr, nullptr, kX, kY, 0), -1);
    EXPECT_EQ(zo_winbox_listselect(nullptr, nullptr, kX, kY, 0), -1);
    EXPECT_TRUE(screen() == before);

    add({"one"});
    zo_winbox_uninstall();
    EXPECT_EQ(zo_winbox_select("Pick", nullptr, nullptr, kX, kY, 0), -1);
    EXPECT_EQ(zo_winbox_getnbselect(), 0) << "no entry waits for a later selector";
}

TEST_F(SelectTest, HooksReplaceTheListAndTheSelectors)
{
    zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&winboxHook);
    zo_winbox_addselect(12, "hooked", 0xF800);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_EQ((int32_t)g_winboxhook.slot[0], 12);
    EXPECT_STREQ((const char *)g_winboxhook.slot[1], "hooked");
    EXPECT_EQ(zo_winbox_getnbselect(), 0) << "the host keeps the entry";

    struct Case {
        const char *hook;
        bool list;
        int32_t textslot, xslot, flagslot, valueslot;
    };
    for (const Case &c : {Case{"zo_winbox_selectcb", false, 2, 3, 5, 1},
                          Case{"zo_winbox_listselectcb", true, 1, 2, 4, 0}}) {
        g_winboxhook = WinboxHookCall();
        g_winboxhook.answer = 4;
        g_winboxhook.outslot = c.valueslot;
        g_winboxhook.outvalue = 321;
        zo_plugin_callbackinsert(c.hook, (zo_tfunction)&winboxHook);
        fill(0x1234);
        std::vector<int32_t> before = screen();
        int32_t value = 0;
        char text[512] = "t";
        int32_t answer = c.list ? zo_winbox_listselect(&value, text, 11, 22, 1)
                                : zo_winbox_select("Title", &value, text, 11, 22, 1);
        EXPECT_EQ(answer, 4) << c.hook;
        EXPECT_EQ(value, 321) << c.hook << ": value out from its slot";
        EXPECT_EQ(g_winboxhook.slot[c.textslot], (uintptr_t)text) << c.hook;
        EXPECT_EQ((int32_t)g_winboxhook.slot[c.xslot], 11) << c.hook;
        EXPECT_EQ((int32_t)g_winboxhook.slot[c.xslot + 1], 22) << c.hook;
        EXPECT_EQ((int32_t)g_winboxhook.slot[c.flagslot], 1) << c.hook;
        if (!c.list) {
            EXPECT_STREQ((const char *)g_winboxhook.slot[0], "Title");
        }
        EXPECT_TRUE(screen() == before) << c.hook << " draws nothing";
    }
}

TEST_F(SelectTest, ScriptFunctionsReadThePendingList)
{
    zo_winbox_ginstall(nullptr); // into the callback registry, as a plug-in calls them
    zotest::callInt("zo_winbox_addselect", {7, (const void *)"seven", 0x07E0});
    zotest::callInt("zo_winbox_addselect", {8, (const void *)"eight", 0x001F});
    EXPECT_EQ(zotest::callInt("zo_winbox_getnbselect"), 2);

    struct Case {
        int32_t n, value, color;
    };
    for (const Case &c : {Case{1, 8, 0x001F}, Case{0, 7, 0x07E0}, Case{2, 0, 0}, Case{-1, 0, 0}}) {
        char text[512] = "untouched";
        zotest::callInt("zo_winbox_getselect", {c.n, -9, (const void *)text, -9});
        EXPECT_EQ(zotest::slotInt(1), c.value) << c.n;
        EXPECT_EQ(zotest::slotInt(3), c.color) << c.n;
        EXPECT_STREQ(text, "untouched") << "the text argument is only read";
    }

    char text[512];
    int32_t value = 0, color = 0;
    zo_winbox_getselect(1, &value, text, &color);
    EXPECT_STREQ(text, "eight");

    zotest::callInt("zo_winbox_freeselect");
    EXPECT_EQ(zo_winbox_getnbselect(), 0);
}

TEST_F(SelectTest, LongTextsAreCutToTheEntrySize)
{
    std::string longtext(700, 'x');
    zo_winbox_addselect(1, longtext.c_str(), 0);
    char text[512];
    zo_winbox_getselect(0, nullptr, text, nullptr);
    EXPECT_EQ(std::strlen(text), 511u);
}
