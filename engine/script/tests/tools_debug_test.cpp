// The debugger's text form: listing lines in their columns, the console listing around
// a break with the machine's status and the highlighted line, and when a run gets it.
#include "engine/kernel/zo_sys.h"
#include "engine/script/compiler/tests/compiler_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"

using namespace vubctest;

namespace
{

int32_t g_consolemode = 1;
int32_t consolemode()
{
    return g_consolemode;
}
int32_t g_hookanswer = 0;
int32_t debuggerhook()
{
    return g_hookanswer;
}

int g_logo; // stands for the toolkit's logo picture, so that the console ring keeps lines

// 0 mov $d1,1 / 1 mov $d1,$d1 / 2 add $d1,2 / 3 mov $d3,$d1 / 4 end $d3 / 5 end 0
const char *const k_source = "label mainxx\n"
                             "$d1 = 1\n"
                             "  $d3 = $d1 + 2 ; three\n"
                             "label second\n"
                             "end $d3\n";

class VubDebugListing : public CompilerTest
{
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        zo_sys_setdebugmode(1); // the compiler keeps the source lines the comments show
        g_consolemode = 1;
        zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    }
    void TearDown() override
    {
        ptr_twinbox->logo = nullptr;
        zo_winbox_consolfree();
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->callstacktop = 0;
        zo_sys_setdebugmode(0);
        CompilerTest::TearDown();
    }
    static std::string line(zo_tvub *c, int32_t index, int32_t window)
    {
        char text[ZO_STR_SIZE];
        zo_vubtools_debuggerline(c, index, window, text);
        return text;
    }
    static std::vector<std::string> last(size_t n)
    {
        const std::vector<std::string> &all = console();
        return std::vector<std::string>(all.end() - (std::ptrdiff_t)std::min(n, all.size()),
                                        all.end());
    }
    static std::string ring(int32_t i, int32_t *color)
    {
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        zo_winbox_getconsolline(i, text, color);
        return text;
    }
};

TEST_F(VubDebugListing, LinesKeepTheirColumns)
{
    zo_tvub *c = compile(k_source);
    ASSERT_NE(c, nullptr) << consoletext();
    const struct {
        int32_t index, window;
        std::string text;
    } cases[] = {
        // a position of exactly 10 characters is padded by the window only; the comment
        // starts at column 57 on the console and right after the operands in the window
        {0, 0,
         "0:2 mainxx mov" + std::string(8, ' ') + "$d1(0),1(1)" + std::string(24, ' ') +
             " ;$d1 = 1"},
        {0, 1, "0:2 mainxx  mov" + std::string(7, ' ') + "$d1(0),1(1) ;$d1 = 1"},
        // one source line gives several instructions: only the first shows it, as the
        // compiler kept it (its own comment gone)
        {1, 0,
         "1:3" + std::string(8, ' ') + " mov" + std::string(7, ' ') + "$d1(0),$d1(0)" +
             std::string(22, ' ') + " ;  $d3 = $d1 + 2 "},
        {2, 0, "2:3         add       $d1(0),2(2)"},
        {4, 0,
         "4:5 second end" + std::string(8, ' ') + "$d3(0)" + std::string(29, ' ') + " ;end $d3"},
        {-15, 0, "-15:0       (out of code) "},
        {6, 1, "6:0         (out of code) "},
    };
    for (const auto &k : cases)
        EXPECT_EQ(line(c, k.index, k.window), k.text) << k.index << " window " << k.window;

    // a name longer than the line's room is cut, never written past the buffer
    std::string longlabel(600, 'q');
    zo_tvub *big = compile("label " + longlabel.substr(0, 500) + "\nend 0\n");
    ASSERT_NE(big, nullptr) << consoletext();
    std::string text = line(big, 0, 0);
    EXPECT_EQ(text.size(), (size_t)ZO_STR_SIZE - 1);
    EXPECT_EQ(text.substr(0, 8), "0:2 qqqq");
}

TEST_F(VubDebugListing, ABreakOnATextConsoleListsFortyLinesAroundIt)
{
    zo_tvub *c = compile(k_source);
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(zo_winbox_consolalloc(), 0);
    ptr_twinbox->logo = (zo_tbitmap *)&g_logo;
    console().clear();
    EXPECT_EQ(zo_vubtools_debugger(c, 5), -2) << "the listing lets the run go on";

    ASSERT_GT(console().size(), 42u);
    EXPECT_EQ(console()[0], "Breakpoint detected, disassembling:");
    EXPECT_EQ(console()[1], "Vub state informations") << "then the machine's status";
    EXPECT_NE(std::find(console().begin(), console().end(), "$d127=(int)0"), console().end())
        << "with the registers";
    std::vector<std::string> listing = last(40);
    EXPECT_EQ(listing[0], "-15:0       (out of code) ");
    EXPECT_EQ(listing[14], "-1:0        (out of code) ");
    EXPECT_EQ(listing[15], line(c, 0, 0));
    EXPECT_EQ(listing[20], "5:6         end       0(0)");
    EXPECT_EQ(listing[39], "24:0        (out of code) ");

    // colours in the console ring: the title red, the break's line highlighted, the
    // listing's other lines in the default colour
    int32_t color = -1;
    EXPECT_EQ(ring(499, &color), "24:0        (out of code) ");
    EXPECT_EQ(color, 0);
    EXPECT_EQ(ring(499 - 19, &color), "5:6         end       0(0)");
    EXPECT_EQ(color, 0xC400);
    EXPECT_EQ(ring(499 - 20, &color), line(c, 4, 0));
    EXPECT_EQ(color, 0);
    bool titled = false;
    for (int32_t i = 0; i < ZO_WINBOX_CONSOLNBLINE; i++)
        if (ring(i, &color) == "Breakpoint detected, disassembling:")
            titled = color == 0xF800;
    EXPECT_TRUE(titled);
}

TEST_F(VubDebugListing, WhoAnswersTheBreakOfARun)
{
    // the run stops at the breakpoint instruction and then finishes with its result
    zo_tvub *c = compile("$d1 = 4\nbreakpoint\n$d2 = $d1 * 3\nend $d2\n");
    ASSERT_NE(c, nullptr) << consoletext();
    const struct {
        const char *what;
        int32_t consolemode;
        bool hooked;
        bool listed;
    } cases[] = {
        {"text console", 1, false, true},
        {"no text console: the window's place, headless nothing", 0, false, false},
        {"console mode other than 1", 2, false, false},
        {"a plug-in debugger takes precedence", 1, true, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        g_consolemode = k.consolemode;
        g_hookanswer = -2;
        zo_tplugincallback *hook = nullptr;
        if (k.hooked)
            hook = zo_plugin_callbackinsert("zo_vubtools_debuggercb", (zo_tfunction)&debuggerhook);
        console().clear();
        ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
        EXPECT_EQ(zo_vub_getvariabledresult(), 12);
        bool listed = !console().empty() && console()[0] == "Breakpoint detected, disassembling:";
        EXPECT_EQ(listed, k.listed) << consoletext();
        if (k.listed) {
            // the break comes before instruction 2, the one after the breakpoint
            std::vector<std::string> listing = last(40);
            EXPECT_EQ(listing[0], "-18:0       (out of code) ");
            EXPECT_EQ(listing[20].substr(0, 22), "2:3         mov       ");
        }
        if (hook)
            zo_plugin_callbackdelete(hook);
    }

    // the plug-in's answer reaches the machine unchanged: -3 ends the run at the
    // breakpoint, so $d2 keeps what it held
    zo_plugin_callbackinsert("zo_vubtools_debuggercb", (zo_tfunction)&debuggerhook);
    g_hookanswer = -3;
    ptr_tvubcontainer->variables[3 * 2].value = 0;
    console().clear();
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(ptr_tvubcontainer->variables[3 * 2].value, 0);
    EXPECT_EQ(zo_vubtools_debugger(c, 1), -3);
}

} // namespace
