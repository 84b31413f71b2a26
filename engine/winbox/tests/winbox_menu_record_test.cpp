// Menu records: titles cut to 14 characters, items kept once (separators always),
// entry codes, freeing, and the script functions over a null menu.
#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/zo_mem.h"
#include "engine/winbox/tests/winbox_core_fixture.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Gives each test an empty menu of its own, created once the base fixture is set up and freed
// before the base is torn down.
class MenuRecordTest : public WinboxTest
{
protected:
    void SetUp() override
    {
        WinboxTest::SetUp();
        m_menu = zo_winbox_createmenu();
    }
    void TearDown() override
    {
        zo_winbox_freemenu(m_menu);
        WinboxTest::TearDown();
    }
    // The title index is not checked, so a test has to know that the title exists before it asks.
    int32_t items(int32_t title) const { return m_menu->title[title].nbitem; }

    zo_twinboxmenu *m_menu = nullptr;
};

TEST_F(MenuRecordTest, ItemsAreKeptOnceExceptSeparators)
{
    ASSERT_NE(m_menu, nullptr);
    EXPECT_EQ(m_menu->nbtitle, 0);
    zo_winbox_addmenu(m_menu, "File", "Open");
    zo_winbox_addmenu(m_menu, "file", "OPEN"); // same title and item, other case
    zo_winbox_addmenu(m_menu, "File", zo_winbox_menuseparator);
    zo_winbox_addmenu(m_menu, "File", zo_winbox_menuseparator);
    zo_winbox_addmenu(m_menu, "File", "Save");
    // Stops the test here if the title is missing, because the lines below read title[0] and its
    // items directly. Of the five calls four items remain: the second "OPEN" is dropped, both
    // separators stay.
    ASSERT_EQ(m_menu->nbtitle, 1);
    ASSERT_EQ(items(0), 4);
    EXPECT_STREQ(m_menu->title[0].item[0], "Open");
    EXPECT_STREQ(m_menu->title[0].item[1], "--------------");
    EXPECT_STREQ(m_menu->title[0].item[2], "--------------");
    EXPECT_STREQ(m_menu->title[0].item[3], "Save");
}

TEST_F(MenuRecordTest, TitlesAreCutTo14CharactersAndLongItemsKeptWhole)
{
    const std::string longtitle = "ABCDEFGHIJKLMNOPQRST"; // 20 characters
    const std::string longitem(700, 'x');                 // items have any length
    zo_winbox_addmenu(m_menu, longtitle.c_str(), longitem.c_str());
    ASSERT_EQ(m_menu->nbtitle, 1);
    EXPECT_STREQ(m_menu->title[0].text, "ABCDEFGHIJKLMN");
    EXPECT_EQ(std::string(m_menu->title[0].item[0]), longitem);
    // the full text never equals the stored cut one: a second title appears
    zo_winbox_addmenu(m_menu, longtitle.c_str(), "other");
    ASSERT_EQ(m_menu->nbtitle, 2);
    EXPECT_STREQ(m_menu->title[1].text, "ABCDEFGHIJKLMN");
    // the cut text finds the first one
    zo_winbox_addmenu(m_menu, "abcdefghijklmn", "more");
    // Both titles now hold the same cut text and the search takes the first match, so "more" joins
    // the long item under title 0.
    EXPECT_EQ(items(0), 2);
}

TEST_F(MenuRecordTest, EntryCodes)
{
    // The order of adding fixes the codes: File, Edit and View become titles 0, 1 and 2, and their
    // items count from 1.
    for (const char *title : {"File", "Edit", "View"})
        for (const char *item : {"One", "Two", "Three"})
            zo_winbox_addmenu(m_menu, title, item);
    struct Case {
        const char *title, *item;
        // Title index x 256 plus the item's number from 1: Edit/Two is 1 x 256 + 2 = 258. An empty
        // item asks for the title alone, so View gives 512 and File gives 0, which is a valid
        // answer; an unknown name gives -1.
        int32_t code;
    };
    const Case cases[] = {
        {"Edit", "Two", 258},   {"edit", "two", 258}, {"File", "One", 1},
        {"View", "Three", 515}, {"View", "", 512},    {"File", "", 0},
        {"Edit", "Four", -1},   {"Tools", "One", -1}, {"Tools", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_winbox_getmenu(m_menu, c.title, c.item), c.code) << c.title << "/" << c.item;
    EXPECT_EQ(zo_winbox_getmenu(nullptr, "File", "One"), -1);
}

TEST_F(MenuRecordTest, ATitleWithoutItemsNeverAnswers)
{
    zo_winbox_addmenu(m_menu, "Empty", "gone");
    // a title left without items (as a host may build one by hand)
    zo_mem_deallocdebug(m_menu->title[0].item[0], "test", __LINE__);
    // The item's memory was released just above, so the count must drop with it; otherwise the
    // lookups below and the freeing in TearDown could reach a dead pointer.
    m_menu->title[0].nbitem = 0;
    // For a title with items the empty item would give title x 256, here 0. Without items even
    // that lookup fails.
    EXPECT_EQ(zo_winbox_getmenu(m_menu, "Empty", ""), -1);
    EXPECT_EQ(zo_winbox_getmenu(m_menu, "Empty", "gone"), -1);
}

TEST_F(MenuRecordTest, NullMenus)
{
    EXPECT_EQ(zo_winbox_freemenu(nullptr), 0);
    zo_winbox_addmenu(nullptr, "a", "b"); // nothing to add to
    zo_winbox_drawmenu(nullptr);
    // Rolling a list answers 0 for no choice, as item numbers start at 1, while the bar functions
    // below use -1 because 0 is a valid code there.
    EXPECT_EQ(zo_winbox_rollmenu(nullptr, 0, 10, 10), 0);
    EXPECT_EQ(zo_winbox_menudynamic(nullptr), -1);
    EXPECT_EQ(zo_winbox_menu(nullptr), -1);
}

TEST_F(MenuRecordTest, ScriptFunctions)
{
    // Has to come before the calls below, which reach the toolkit's functions by their script
    // names.
    zo_winbox_ginstall(nullptr);
    void *menu = zotest::callVoid("zo_winbox_createmenu");
    ASSERT_NE(menu, nullptr);
    zotest::callInt("zo_winbox_addmenu", {menu, "Game", "Load"});
    zotest::callInt("zo_winbox_addmenu", {menu, "Game", "Quit"});
    // "Game" is title 0 and "Quit" its second item, so the code is 0 x 256 + 2.
    EXPECT_EQ(zotest::callInt("zo_winbox_getmenu", {menu, "game", "quit"}), 2);
    EXPECT_EQ(zotest::callInt("zo_winbox_getmenu", {menu, "Game", "None"}), -1);
    // This menu is separate from m_menu, so TearDown does not free it and the test has to.
    EXPECT_EQ(zotest::callInt("zo_winbox_freemenu", {menu}), 0);

    // a null menu is reported and answers 0, also where the operation would say -1
    const char *const names[] = {"zo_winbox_freemenu",      "zo_winbox_addmenu",
                                 "zo_winbox_getmenu",       "zo_winbox_drawmenu",
                                 "zo_winbox_rollchildmenu", "zo_winbox_rollmenu",
                                 "zo_winbox_menu",          "zo_winbox_menudynamic"};
    for (const char *name : names) {
        // The error count runs on across calls, so each name is checked for exactly one more error
        // than before. All of them get the same three arguments, however many they use.
        int32_t before = zotest::errorCount();
        EXPECT_EQ(zotest::callInt(name, {nullptr, "Game", "Load"}), 0) << name;
        EXPECT_EQ(zotest::errorCount(), before + 1) << name;
    }
}

} // namespace
