// The credits pages: the texts built from the credits file, the page order, and the
// pages turning on the screen of a running game.
#include "game/menu/tests/menu_fixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreencredits.h"
#include "tests/support/zo_testgame.h"

namespace
{

using Credits = DizozeMenuScreenCredits;

// Checks the credits first as plain functions and then in a running game. The page() helper puts a
// text on the test disc, parses it and returns what BuildPage makes of one page, so the text cases
// need no menu. NextPage is tested on numbers alone. The last test opens the credits screen in a
// whole game run and records from a frame callback which pages appear and what the company label
// says.
class CreditsPages : public MenuWidgetTest
{
protected:
    // EXPECT is used because an ASSERT cannot return from a function that has a result. BuildPage
    // is therefore also called when parsing gave null, and the field is freed only after the page
    // has been built from it.
    Credits::PageText page(const std::string &text, int p)
    {
        driver.platform().addDiscFile("credits.cfg", text);
        zo_tfield *field = WGUtils::CreateFieldFromFile("credits.cfg");
        EXPECT_NE(field, nullptr);
        Credits::PageText t = Credits::BuildPage(field, p);
        if (field)
            zo_field_free(field);
        return t;
    }
};

} // namespace

// Keys read NAME<line>_<job>_<page> and JOB<job>_NB_LINE_<page>. The separator is a single
// backslash, put before each non-empty name whose line is not the first. With three lines and no
// second name, A and C give A\C; with only the second name present the text still starts with the
// separator, \B.
TEST_F(CreditsPages, NameListsSkipEmptyNamesAndBreakBeforeEveryLaterOne)
{
    struct Case {
        const char *what;
        std::string file;
        std::string names;
    } cases[] = {
        {"empty in the middle", "JOB1_NB_LINE_1(\"3\")\nNAME1_1_1(\"A\")\nNAME3_1_1(\"C\")\n",
         "A\\C"},
        {"empty at the end", "JOB1_NB_LINE_1(\"3\")\nNAME1_1_1(\"A\")\nNAME2_1_1(\"B\")\n", "A\\B"},
        {"empty first", "JOB1_NB_LINE_1(\"2\")\nNAME2_1_1(\"B\")\n", "\\B"},
        {"no line count", "NAME1_1_1(\"A\")\n", ""},
        {"negative count", "JOB1_NB_LINE_1(\"-4\")\nNAME1_1_1(\"A\")\n", ""},
        {"count below the names", "JOB1_NB_LINE_1(\"1\")\nNAME1_1_1(\"A\")\nNAME2_1_1(\"B\")\n",
         "A"},
    };
    // These keys all belong to job 1 of page 1, and the result arrays count from 0, hence
    // names[0].
    for (const Case &c : cases)
        EXPECT_EQ(page("COMPANY_1(\"X\")\n" + c.file, 1).names[0], c.names) << c.what;

    // Page 2 is asked for, so job 3 lands at index 2, and the JOB1_1 title, which belongs to page
    // 1, must not appear.
    Credits::PageText t = page("COMPANY_2(\"Firm\")\nJOB3_2(\"Art\")\nJOB3_NB_LINE_2(\"1\")\n"
                               "NAME1_3_2(\"Lu\")\nJOB1_1(\"other page\")\n",
                               2);
    EXPECT_EQ(t.company, "Firm");
    EXPECT_EQ(t.titles[2], "Art");
    EXPECT_EQ(t.names[2], "Lu");
    EXPECT_EQ(t.titles[0], "") << "keys of another page are not read";
}

TEST_F(CreditsPages, AHugeLineCountReadsAtMost64Names)
{
    // The count is far larger than the 70 names supplied, and those run six past the limit of 64,
    // so a limit that is one too high would already add a name.
    std::string file = "JOB1_NB_LINE_1(\"1000000000\")\n";
    std::string expected;
    for (int k = 1; k <= 70; k++) {
        file += "NAME" + std::to_string(k) + "_1_1(\"n" + std::to_string(k) + "\")\n";
        // "\\n" is a backslash followed by the letter n, not a line break: the separator and then
        // the first letter of the next name. The text begins n1\n2\n3 and ends with n64.
        if (k <= Credits::MaxNameLines)
            expected += (k > 1 ? "\\n" : "n") + std::to_string(k);
    }
    // The text alone would not reveal a loop that walks all the billion lines and drops the
    // surplus; the time limit does.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(page(file, 1).names[0], expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(CreditsOrder, PagesRunToTheTotalAndBackToOne)
{
    // A page below the count moves on by one, so 2 of 3 gives 3; otherwise the result is 1, as for
    // 3 of 3. A count of zero or less also gives 1, whatever the page.
    struct Case {
        int page, count, next;
    } cases[] = {{1, 3, 2}, {2, 3, 3}, {3, 3, 1}, {1, 1, 1}, {1, 0, 1}, {4, 0, 1}, {1, -2, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(Credits::NextPage(c.page, c.count), c.next) << c.page << " of " << c.count;
}

// The credits screen in a running game: the pages it shows, in order, and what a
// missing credits file leaves.
TEST(CreditsScreen, PagesFadeInTurnAndComeBackToTheFirst)
{
    struct Case {
        const char *what;
        std::string file;
        std::vector<int> pages;
    } cases[] = {
        {"two pages",
         "GENERAL_PAGE_TOTAL(\"2\")\nCOMPANY_1(\"one\")\nCOMPANY_2(\"two\")\n",
         {1, 2, 1}},
        {"empty file", "", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        // Long enough for page 1, page 2 and the return to page 1, but not for page 2 to come
        // again; a change to how long pages stay may need another number here.
        o.frames = 500;
        o.discFiles["config/MainMenu/Credits.cfg"] = c.file;
        // Filled by reference from the frame callback, so both must live until the run has
        // finished.
        std::vector<int> pages;
        std::string company;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            auto *menu = dynamic_cast<DizozeMenu *>(CoreGame::Get()->GetRootGame());
            if (frame == 14) // the game runs from frame 11 on
                menu->ChangeScreen(DizozeMenu::eScreenCredits);
            auto *credits = dynamic_cast<Credits *>(menu->GetCurrentScreen());
            // Frames in which another screen is current are skipped, so recording starts once the
            // credits are up.
            if (!credits)
                return;
            // Only changes are recorded: a page that stays for many frames gives one entry, and
            // the list reads as the order of pages.
            if (pages.empty() || pages.back() != credits->GetPage())
                pages.push_back(credits->GetPage());
            // Read once, six frames after the screen change was requested, while page 1 is
            // showing. The label holds 16-bit characters, and narrowing them is enough for these
            // plain letters.
            if (frame == 20)
                if (auto *label = dynamic_cast<WGLabel *>(
                        credits->GetScreen()->GetWidgetByName("CreditsLabel")))
                    for (unsigned short *t = label->GetText(); t && *t; t++)
                        company.push_back(char(*t));
        };
        zotest::GameReport r = run.run();
        EXPECT_EQ(pages, c.pages);
        // The empty file has no company to compare, so its console message is checked instead.
        // Otherwise the label must read ONE although the file says one: the screen shows the name
        // in capitals.
        if (c.file.empty())
            EXPECT_GE(std::count(r.console.begin(), r.console.end(),
                                 "WGUtils::CreateFieldFromFile() error: "
                                 "[config/MainMenu/Credits.cfg] empty file!"),
                      1)
                << "the empty file is named";
        else
            EXPECT_EQ(company, "ONE");
    }
}
