// The desktop's renderer benchmark on the virtual clock: five result lines whose check
// codes come from the option field, the report offered and filled, and Escape.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_orvandel_benchmark.h"

namespace
{

// Runs the benchmark with its dialogs answered by hooks and reads its results back from the
// captured console. The request hook takes its answers from a queue and notes each question, while
// the editor hook copies the report's lines in place of showing them. A small parser turns the
// console lines into rate, name and code for comparison. The hooks share file-level state, which
// the fixture empties before each test.
std::deque<int32_t> g_requests; // 0 Ok, -1 Cancel; Ok once used up
std::vector<std::string> g_asked;
std::vector<std::string> g_report; // the report as the text editor was given it
std::string g_editortitle;

// The question is noted before an answer is taken, so g_asked also holds those answered by
// default. A test that leaves the queue empty therefore says Ok throughout.
int32_t requesthook()
{
    g_asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    int32_t answer = 0;
    if (!g_requests.empty()) {
        answer = g_requests.front();
        g_requests.pop_front();
    }
    return answer;
}

int32_t editorhook()
{
    g_editortitle = (const char *)zo_plugin_callbackgetvoidparameter(0);
    zo_ttexteditor *document = (zo_ttexteditor *)zo_plugin_callbackgetvoidparameter(1);
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(document); i++) {
        char *text = nullptr;
        zo_winbox_texteditorgetline(document, &text, nullptr, nullptr, i);
        // A line without text is stored as an empty string, which keeps g_report[i] equal to line
        // i of the document.
        g_report.push_back(text ? text : "");
    }
    return 0;
}

struct Result {
    int64_t rate;
    std::string name;
    uint32_t code;
};

// The result lines printed, in order: "Benchmark result: <rate> triangles per second
// (<name>0x<code>)."
std::vector<Result> results()
{
    static const std::string head = "Benchmark result: ", mid = " triangles per second (";
    std::vector<Result> out;
    for (const std::string &text : zotest::consoleLines()) {
        if (text.rfind(head, 0) != 0)
            continue;
        // The code is searched from the end of the line, the separator from its start; what lies
        // between them is the name.
        size_t m = text.find(mid), x = text.rfind("0x");
        // Two characters of "0x", eight digits and the closing ")." must end the line exactly;
        // other lines are passed over, so a malformed result shows up as a missing one.
        if (m == std::string::npos || x == std::string::npos || x < m ||
            text.size() != x + 2 + 8 + 2 || text.compare(x + 10, 2, ").") != 0)
            continue;
        Result r;
        // With "Benchmark result: 1234 triangles per second (pure software - 0x000004d2)." the
        // head is 18 long and m is 22, giving 1234; the name runs from 45 up to x at 61.
        r.rate = std::stoll(text.substr(head.size(), m - head.size()));
        r.name = text.substr(m + mid.size(), x - m - mid.size());
        r.code = (uint32_t)std::stoul(text.substr(x + 2, 8), nullptr, 16);
        out.push_back(r);
    }
    return out;
}

class BenchmarkTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    // The frame step found at the start, put back in TearDown because the tests change it for the
    // whole process.
    int32_t m_step = 0;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        g_requests.clear();
        g_asked.clear();
        g_report.clear();
        g_editortitle.clear();
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requesthook);
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editorhook);
        zotest::captureConsole();
        m_step = sdk_getframestep();
    }
    void TearDown() override { sdk_setframestep(m_step); }
};

// The order is the one in which the set-ups print. The trailing " - " belongs to the name, since
// the parser cuts right before "0x".
const char *const k_names[] = {"wireframe software - ", "pure software - ", "pure hardware - ",
                               "dynamic hardware - ", "static hardware - "};

TEST_F(BenchmarkTest, FiveResultLinesCarryTheRateCodedWithTheOptionAndGoInTheReport)
{
    // every virtual frame lasts a second: each set-up ends after its first two frames
    sdk_setframestep(1000);
    const int32_t key = 0x13572468;
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "orvandel_benchmarkcode", "324478056");
    // The option is stored as decimal text and the key is written in hex; this stops the test
    // early if the two differ.
    ASSERT_EQ(zo_field_getnamedkeyint(zo_sys_getfield(), "orvandel_benchmarkcode", 0), key);

    // No answers are queued, so both questions get Ok: the run starts and the report is offered to
    // the editor.
    zo_orvandel_benchmark();
    EXPECT_EQ(zo_screen_getsizex(), 640) << "the stand-in's nearest mode to 640 x 480";
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Do you want to continue?",
                                                 "Do you want to edit and save result?"}));
    const std::vector<Result> lines = results();
    ASSERT_EQ(lines.size(), 5u) << zotest::consoleText();
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].name, k_names[i]);
        EXPECT_GT(lines[i].rate, 0) << lines[i].name;
        // The code is the low 32 bits of the rate XORed with the key: a rate of 1000 (0x3e8) would
        // give 0x13572780.
        EXPECT_EQ(lines[i].code, (uint32_t)lines[i].rate ^ (uint32_t)key) << lines[i].name;
        std::printf("benchmark rate %s%lld\n", lines[i].name.c_str(), (long long)lines[i].rate);
    }

    // the report: the questions, then the five lines
    EXPECT_EQ(g_editortitle, "Benchmark");
    ASSERT_EQ(g_report.size(), 13u + 5u);
    EXPECT_EQ(g_report[1], "Orvandel Zo Benchmark");
    EXPECT_EQ(g_report[4].rfind("Please fill the following questions and send this file to ", 0),
              0u);
    EXPECT_EQ(g_report[10].rfind("Machine owner and name: (", 0), 0u);
    EXPECT_EQ(g_report[11], "Orvandel Zo version: Orvandel Zo v1.9 (v1.9.01.2009.10.17)");
    EXPECT_EQ(g_report[12].rfind("Orvandel Zo driver: ", 0), 0u);
    for (size_t i = 0; i < 5; i++)
        EXPECT_NE(g_report[13 + i].find(k_names[i]), std::string::npos);
}

// The wireframe set-up's frames stay short, so only Escape ends it; every other set-up's
// frames take a second.
int32_t wireframeonlyshort()
{
    // The flags are read on each call, so the answer changes as soon as the benchmark moves on to
    // another set-up.
    return (ptr_teng3d->flags & ZO_ENG3D_WIREFRAME) ? zo_lowdriver_gettimer() : 1000;
}

TEST_F(BenchmarkTest, EscapeEndsItsSetUpTheOthersStillRunAndNoReportIsOffered)
{
    sdk_setframestep(20);
    zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&wireframeonlyshort);
    // The key is given before the run starts, so it reaches the first set-up, the wireframe one.
    zotest::inputTypeKey(27);
    zo_orvandel_benchmark();
    const std::vector<Result> lines = results();
    ASSERT_EQ(lines.size(), 5u) << "the remaining set-ups still run";
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i].name, k_names[i]);
    // The question about saving is missing: one interrupted set-up is enough to drop the report,
    // even with five results printed.
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Do you want to continue?"}));
    EXPECT_TRUE(g_editortitle.empty());
}

TEST_F(BenchmarkTest, CancelRunsNothing)
{
    g_requests = {-1};
    // Taken before the call, since a run that went ahead would switch to another screen mode.
    const int32_t width = zo_screen_getsizex();
    zo_orvandel_benchmark();
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(zo_screen_getsizex(), width);
    EXPECT_TRUE(zotest::consoleSaw("Welcome to the Orvandel Zo Benchmark program."));
}

} // namespace
