// The console shell: the help text, echo, the directory listing, file commands kept
// inside the user folder, programs never started on the host, one-line scripts, and
// interactive mode fed through the driver's console input until "exit" or its end.
#include <deque>
#include <sys/stat.h>

#include "engine/kernel/zo_sys.h"
#include "engine/script/compiler/tests/compiler_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testsupport.h"

using namespace vubctest;

namespace
{

// The text console the tests type into: console mode on, lines handed out in order,
// every prompt kept; an empty queue is the end of input.
struct Typed {
    // Tests that need the other answer set this to 0 before running a command; the hook reads it
    // afresh on each call.
    int32_t consolemode = 1;
    std::deque<std::string> lines;
    std::vector<std::string> prompts;
    // The driver hooks are plain functions with no object argument, so they find the fixture's
    // instance through this static pointer. Returning a reference lets SetUp set it and TearDown
    // clear it. The hooks dereference it unchecked, so they may run only between those two.
    static Typed *&current()
    {
        static Typed *t = nullptr;
        return t;
    }
    static int32_t isconsolemode() { return current()->consolemode; }
    static int32_t input()
    {
        Typed *t = current();
        // The prompt is recorded before the queue is looked at, so the call that finds the queue
        // empty also counts. One typed line followed by the end of input therefore gives two
        // prompts.
        t->prompts.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
        char *buffer = (char *)zo_plugin_callbackgetvoidparameter(1);
        if (t->lines.empty())
            return -1;
        // At most 512 bytes are written, terminator included, so a longer line is cut short. The
        // caller's buffer must have that much room.
        std::snprintf(buffer, 512, "%s", t->lines.front().c_str());
        t->lines.pop_front();
        return 0;
    }
};

// What the driver was asked for, by hook name: the text arguments of each call.
std::vector<std::string> &driverCalls()
{
    // The list outlives a single test because it is a function static, which is why SetUp empties
    // it.
    static std::vector<std::string> calls;
    return calls;
}
// The hook's name is a template argument because a hook gets no user data: each instantiation is a
// separate function that knows its own label. Both parameter slots are read whichever hook it is,
// and a null pointer is recorded as empty text.
template <const char *Name> int32_t recordTwoTexts()
{
    const char *a = (const char *)zo_plugin_callbackgetvoidparameter(0);
    const char *b = (const char *)zo_plugin_callbackgetvoidparameter(1);
    driverCalls().push_back(std::string(Name) + "(" + (a ? a : "") + "|" + (b ? b : "") + ")");
    return 0;
}
// A string literal can't be a template argument, so the names are arrays with static storage whose
// addresses can be.
constexpr char k_execute[] = "execute";
constexpr char k_run[] = "run";
constexpr char k_cd[] = "cd";
constexpr char k_rmdir[] = "rmdir";

class VubShell : public CompilerTest
{
protected:
    Typed typed;

    // The base fixture comes up first and the tools are installed on top of it; TearDown undoes
    // this in reverse order. The typed console is only made reachable here, since its hooks go in
    // when a test asks for them.
    void SetUp() override
    {
        CompilerTest::SetUp();
        zo_vubtools_install();
        driverCalls().clear();
        Typed::current() = &typed;
    }
    void TearDown() override
    {
        Typed::current() = nullptr;
        zo_vubtools_uninstall();
        CompilerTest::TearDown();
    }
    // Kept out of SetUp so that a test can insert just one of the two hooks, or none, and see how
    // the shell behaves without the other.
    void textConsole()
    {
        zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&Typed::isconsolemode);
        zo_plugin_callbackinsert("zo_driver_inputconsolcb", (zo_tfunction)&Typed::input);
    }
    // Runs one command line and answers what it printed.
    std::vector<std::string> command(const std::string &line)
    {
        // Clearing first means the answer holds only what this line printed. The result is a copy,
        // so a later command that clears the console doesn't change it.
        console().clear();
        zo_vubtools_command(line.c_str());
        return console();
    }
    std::string user(const std::string &name) const { return driver.platform().userFile(name); }
    // A host path beside the user folder, outside it.
    std::string outside(const std::string &name) const
    {
        return driver.platform().user() + "/../" + name;
    }
    // Registers lie three cells apart, and the integer cell of number n is at 3 * n: $d20 is read
    // from variables[60].
    static int32_t reg(int32_t n) { return (int32_t)ptr_tvubcontainer->variables[3 * n].value; }
    // A missing path and a plain file both answer false, so a false result alone doesn't prove
    // that nothing is there.
    static bool isDir(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
};

TEST_F(VubShell, HelpPrintsTheTwentyThreeLines)
{
    const std::vector<std::string> help = {
        "Usage",
        "-----",
        "Usage 1: compil -> Enter interactive mode.",
        "Usage 2: compil filename.vub -> Execute a Vub file.",
        "Usage 3: compil command -> Execute a command.",
        "",
        "Commands",
        "--------",
        "help -> This help.",
        "exit -> Exit interactive mode.",
        "echo \"Text\" -> Print a text.",
        "uname -> Print Orvandel Zo version.",
        "pwd -> Print current directory.",
        "cd \"dirname\" -> Change current directory.",
        "ls -> Print current directory.",
        "mkdir \"dirname\" -> Create a new directory.",
        "rmdir \"dirname\" -> Delete a directory.",
        "mk \"filename\" -> Create a new empty file.",
        "rm \"filename\" -> Delete a file.",
        "exec \"filename\",\"arguments\" -> Execute an executable process without waiting it.",
        "run \"filename\",\"arguments\" -> Run an executable process and wait while not "
        "terminated.",
        "open \"filename\" -> Open and process a file.",
        "other -> Execute an Orvandel Zo Vub command.",
    };
    // Adjacent literals join into one string, as the "run" entry does on purpose. A comma lost
    // elsewhere in the list would merge two lines, and this count would catch it.
    ASSERT_EQ(help.size(), 23u);
    EXPECT_EQ(command("HELP"), help) << "command words ignore case";
    EXPECT_EQ(command("help"), help);
    EXPECT_EQ(ptr_tvubtools->nbprintline, 0) << "the shell's lines are not counted";
}

TEST_F(VubShell, EchoUnameAndPwd)
{
    EXPECT_EQ(command("echo \"Hello\""), std::vector<std::string>{"Hello"});
    EXPECT_EQ(command("Echo \"a, b\""), std::vector<std::string>{"a, b"});
    // With no argument, echo still prints one line, an empty one. That differs from printing
    // nothing, which would give an empty vector.
    EXPECT_EQ(command("echo"), std::vector<std::string>{""});
    // this platform has no hardware id and no clock words
    EXPECT_EQ(command("uname"),
              (std::vector<std::string>{zo_orvandel_getname(), "Machine name: ppc_wii_revolution",
                                        "Hardware id: ", "Date: 0x00000000", "Time: 0x00000000"}));
    EXPECT_EQ(command("pwd"), std::vector<std::string>{":/"});
}

TEST_F(VubShell, LsListsDirectoriesThenFilesWithTheirSizes)
{
    // Sizes start at column 59, so a name of 60 characters can't be padded. It is expected whole,
    // followed by a single space and then its size.
    const std::string longname(60, 'n');
    driver.platform().addDiscFile("a.txt", std::string(1234, 'x'));
    driver.platform().addDiscFile(longname, std::string(7, 'y'));
    driver.platform().addDiscFile("sub/inner.bin", std::string(3, 'z'));
    driver.platform().addDiscFile("sub/deeper/x", "");
    // Directories are never added themselves: "sub" shows up because files have paths beneath it,
    // and those files aren't listed at this level. The padding brings each short name to 59
    // characters: 3 + 56 for "sub", 5 + 54 for "a.txt".
    EXPECT_EQ(command("ls"),
              (std::vector<std::string>{"sub" + std::string(56, ' ') + "<dir>",
                                        "a.txt" + std::string(54, ' ') + "1234", longname + " 7"}));
    std::string line = command("LS")[1];
    EXPECT_EQ(line.find("1234"), 59u) << "the size starts after 59 characters";

    // cd moves on the disc; a name above the disc's root is refused and changes nothing
    command("cd \"sub\"");
    EXPECT_EQ(command("ls"), (std::vector<std::string>{"deeper" + std::string(53, ' ') + "<dir>",
                                                       "inner.bin" + std::string(50, ' ') + "3"}));
    // From "sub" the first ".." would reach the root and the second would pass it. The whole move
    // is refused rather than stopped at the root, so the listing still has the two entries of
    // "sub".
    command("cd \"../..\"");
    EXPECT_EQ(command("ls").size(), 2u);
    // A single ".." is allowed from here and leads back to the root with its three entries.
    command("cd \"..\"");
    EXPECT_EQ(command("ls").size(), 3u);
}

TEST_F(VubShell, FileCommandsStayInTheUserFolder)
{
    // inside: mk makes an empty file (replacing one), rm deletes it, mkdir makes a folder
    zotest::writeFile(user("old.txt"), "content");
    // The file already holds "content", so the empty read below shows that mk truncates an
    // existing file instead of leaving it alone.
    EXPECT_TRUE(command("mk \"old.txt\"").empty()) << "the shell prints nothing of its own";
    ASSERT_TRUE(zotest::fileExists(user("old.txt")));
    EXPECT_TRUE(zotest::readFile(user("old.txt")).empty());
    command("mk \"new.txt\"");
    EXPECT_TRUE(zotest::fileExists(user("new.txt")));
    command("rm \"new.txt\"");
    EXPECT_FALSE(zotest::fileExists(user("new.txt")));
    // Nothing is checked after this; removing a file that doesn't exist only has to return.
    command("rm \"missing.txt\"");
    command("mkdir \"made\"");
    EXPECT_TRUE(isDir(user("made")));

    // outside: names above the user folder and host absolute paths reach nothing there
    zotest::writeFile(outside("victim.txt"), "keep");
    // The checks below expect paths to be missing, and they would pass for the wrong reason if the
    // parent folder couldn't be reached. This proves that it can.
    ASSERT_TRUE(isDir(driver.platform().user() + "/.."));
    const std::string absolute = outside("abs");
    // The folder must really exist, or the absolute cases would fail just for want of a parent.
    // The host's mkdir also fails if it is already there, so the run needs a fresh parent folder.
    ASSERT_EQ(mkdir(absolute.c_str(), 0755), 0);
    // Each row pairs a command with the host path that would appear if the command got out. The
    // last row goes through "made", created above, so its first step is valid and only the second
    // ".." leaves the user folder.
    const struct {
        const char *what;
        std::string line;
        std::string mustnotexist;
    } refused[] = {
        {"mk above", "mk \"../made.txt\"", outside("made.txt")},
        {"mk absolute", "mk \"" + absolute + "/made.txt\"", absolute + "/made.txt"},
        {"mkdir above", "mkdir \"../newdir\"", outside("newdir")},
        {"mkdir absolute", "mkdir \"" + absolute + "/newdir\"", absolute + "/newdir"},
        {"mkdir deep above", "mkdir \"made/../../up\"", outside("up")},
    };
    for (const auto &r : refused) {
        command(r.line);
        EXPECT_FALSE(zotest::fileExists(r.mustnotexist) || isDir(r.mustnotexist)) << r.what;
    }
    // These commands would destroy something that exists, so both targets are checked after each
    // line. Comparing the contents also catches mk emptying the file without deleting it. Every
    // element must be a std::string, since a braced list in a range-for needs one common type.
    for (const std::string &line :
         {std::string("rm \"../victim.txt\""), "rm \"" + outside("victim.txt") + "\"",
          std::string("mk \"../victim.txt\""), std::string("rmdir \"../abs\""),
          "rmdir \"" + absolute + "\""}) {
        command(line);
        EXPECT_EQ(zotest::readFile(outside("victim.txt")), zotest::bytes({'k', 'e', 'e', 'p'}))
            << line;
        EXPECT_TRUE(isDir(absolute)) << line;
    }

    // cd and rmdir hand their argument, quotes removed, to the driver
    zo_plugin_callbackinsert("zo_driver_setcurrentdirectorycb",
                             (zo_tfunction)&recordTwoTexts<k_cd>);
    zo_plugin_callbackinsert("zo_driver_deletedirectorycb", (zo_tfunction)&recordTwoTexts<k_rmdir>);
    command("cd \"sub dir\"");
    command("RMDIR \"made\"");
    ASSERT_EQ(driverCalls().size(), 2u);
    // Only the text up to the bar is compared, 11 characters in both cases, because what the
    // second parameter slot holds for these hooks isn't part of the check.
    EXPECT_EQ(driverCalls()[0].substr(0, 11), "cd(sub dir|");
    EXPECT_EQ(driverCalls()[1].substr(0, 11), "rmdir(made|");
}

TEST_F(VubShell, ExecAndRunGoToTheDriverAndStartNothingOnTheHost)
{
    // a host program that would leave a mark if anything ever ran it
    const std::string mark = outside("ran.mark");
    const std::string program = user("prog.sh");
    zotest::writeFile(program, "#!/bin/sh\ntouch '" + mark + "'\n");
    // The script is made executable so that a missing mark can't be put down to file permissions.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // The first two lines name the prepared script and the third names a host shell by absolute
    // path. That one would touch a relative name, hence the second place searched for a mark.
    for (const char *line : {"exec \"prog.sh\",\"-x\"", "run \"prog.sh\",\"-x\"",
                             "run \"/bin/sh\",\"-c 'touch ran.mark'\""}) {
        EXPECT_TRUE(command(line).empty()) << line;
        EXPECT_FALSE(zotest::fileExists(mark)) << line;
        EXPECT_FALSE(zotest::fileExists(user("ran.mark"))) << line;
    }
    EXPECT_EQ(zo_driver_execute("prog.sh", ""), 0);
    EXPECT_EQ(zo_driver_run("prog.sh", ""), 0);

    // the file and its arguments are what the driver is handed
    zo_plugin_callbackinsert("zo_driver_executecb", (zo_tfunction)&recordTwoTexts<k_execute>);
    zo_plugin_callbackinsert("zo_driver_runcb", (zo_tfunction)&recordTwoTexts<k_run>);
    command("exec \"tool.elf\",\"a b\"");
    command("Run \"tool.elf\",\"c\"");
    // The exact list also shows that the quotes are removed and the comma splits the arguments.
    // The earlier exec and run lines aren't in it, as the recording hooks were not yet inserted.
    EXPECT_EQ(driverCalls(),
              (std::vector<std::string>{"execute(tool.elf|a b)", "run(tool.elf|c)"}));
}

TEST_F(VubShell, OtherLinesRunAsOneLineScriptsAndAreReleased)
{
    // a class kept loaded keeps the shared registers, where the lines leave their results
    zo_tvub *keep = compile("label keep\nend 0\n");
    ASSERT_NE(keep, nullptr) << consoletext();
    // Both baselines are taken after "keep" is compiled, so they include it and any growth comes
    // from the command lines alone.
    int32_t classes = zo_vub_getnbclass();
    int32_t memoryfiles = ptr_tfileglobal->nbfilememory;
    EXPECT_TRUE(command("$d20 = 6 * 7").empty()) << consoletext();
    EXPECT_EQ(reg(20), 42);
    EXPECT_EQ(zo_vub_getnbclass(), classes) << "the line's class is released";
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, memoryfiles) << "its memory file is removed";

    // each line is a class of its own, run from its first instruction
    command("$d20 = $d20 + 1");
    // 42 + 1: the second line reads what the first one left, which works only while the shared
    // registers stay alive between the two classes.
    EXPECT_EQ(reg(20), 43);

    // not a command and not valid script: the compiler's messages, nothing run or loaded
    std::vector<std::string> printed = command("$d20 = ) 5");
    EXPECT_FALSE(printed.empty());
    // A search with rfind limited to position 0 matches only at the start, so this asks whether
    // the first message begins with "Error".
    EXPECT_EQ(printed[0].rfind("Error", 0), 0u) << printed[0];
    EXPECT_EQ(reg(20), 43);
    EXPECT_EQ(zo_vub_getnbclass(), classes);
    EXPECT_TRUE(command("").empty()) << "an empty line outside a text console does nothing";
    // Released before the last lines so that the final class count can be compared with zero. From
    // here on the results are read from the console, not from registers.
    zo_vub_free(keep);

    // the line is compiled against the engine's functions and bound to them
    EXPECT_EQ(command("callcfunction zo_vubtools_printint,string::sum,42"),
              std::vector<std::string>{"sum:42"});
    EXPECT_EQ(command("callcfunction zo_vubtools_command,string::pwd"),
              std::vector<std::string>{":/"})
        << "a line may run the shell again";
    EXPECT_EQ(zo_vub_getnbclass(), 0);
}

TEST_F(VubShell, InteractiveModeReadsLinesUntilExit)
{
    textConsole();
    zo_tvub *keep = compile("label keep\nend 0\n");
    ASSERT_NE(keep, nullptr);
    // The empty second line is read and skipped without leaving the mode. That makes four reads up
    // to "EXIT", and the fifth line must stay in the queue.
    typed.lines = {"echo \"one\"", "", "$d21 = 5", "EXIT", "echo \"never\""};
    EXPECT_EQ(command(""), std::vector<std::string>{"one"});
    // The register has to be read before "keep" is released, since that class is what keeps the
    // shared registers.
    EXPECT_EQ(reg(21), 5);
    zo_vub_free(keep);
    EXPECT_EQ(typed.prompts, std::vector<std::string>(4, "> ")) << "a prompt before every line";
    EXPECT_EQ(typed.lines, std::deque<std::string>{"echo \"never\""}) << "exit leaves at once";

    // the end of input leaves as exit does
    typed.prompts.clear();
    typed.lines = {"echo \"two\""};
    EXPECT_EQ(command(""), std::vector<std::string>{"two"});
    // One prompt for the echo line and one for the read that found the queue empty.
    EXPECT_EQ(typed.prompts.size(), 2u);

    // a line given with the call runs alone, without reading any
    typed.prompts.clear();
    typed.lines = {"echo \"unread\""};
    EXPECT_EQ(command("echo \"given\""), std::vector<std::string>{"given"});
    EXPECT_TRUE(typed.prompts.empty());
    // Outside interactive mode "exit" has nothing to leave, and it must not start reading lines
    // either.
    command("exit");
    EXPECT_TRUE(typed.prompts.empty());
}

TEST_F(VubShell, InteractiveModeNeverWaitsWithoutInput)
{
    // console mode with no line source behind it: the platform's console answers the end
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&Typed::isconsolemode);
    EXPECT_TRUE(command("").empty());

    // not a text console: the toolkit's console window, absent headless, returns at once
    zo_plugin_callbackinsert("zo_driver_inputconsolcb", (zo_tfunction)&Typed::input);
    // The input hook is now in place and a line is waiting, so an empty prompt list proves that
    // the console mode decides whether the shell reads, not the presence of a line source.
    typed.consolemode = 0;
    typed.lines = {"echo \"unread\""};
    EXPECT_TRUE(command("").empty());
    EXPECT_TRUE(typed.prompts.empty()) << "the shell reads no line itself";
}

TEST_F(VubShell, MainPrintsTheBannerThenRunsTheCommandLine)
{
    zo_sys_setcommandline("echo \"from the command line\"");
    console().clear();
    zo_vubtools_main();
    // the line goes to the opener by extension first, which prints its leading word
    ASSERT_EQ(console().size(), 6u) << consoletext();
    EXPECT_EQ(console()[0], "");
    EXPECT_EQ(console()[1], "Orvandel Zo compiler");
    std::string prefix = std::string(zo_orvandel_getname()) + " - ppc_wii_revolution - ";
    EXPECT_EQ(console()[2].substr(0, prefix.size()), prefix);
    // " - " and the build time hh:mm:ss close the line
    const std::string &banner = console()[2];
    // The closing part is 11 characters long, 3 for " - " and 8 for hh:mm:ss. Strictly greater
    // means something must stand between the prefix and the time.
    ASSERT_GT(banner.size(), prefix.size() + 11);
    EXPECT_EQ(banner.substr(banner.size() - 11, 3), " - ");
    // The time fills the last 8 characters, so its first colon is at size - 8 + 2, which is size -
    // 6.
    EXPECT_EQ(banner[banner.size() - 6], ':');
    EXPECT_EQ(console()[3], "");
    EXPECT_EQ(console()[4], "echo");
    EXPECT_EQ(console()[5], "from the command line");
}

TEST_F(VubShell, TheToolsRegisterTheirOwnFunctionsLastInTheirOrder)
{
    // The table is emptied first, so the names found below come from the registration that
    // follows. The console is then captured again for the output checks at the end.
    zo_plugin_callbackfree();
    zotest::captureConsole();
    zo_vubtools_registerplugincallback();
    const std::vector<std::string> names = {"zo_vubtools_install",
                                            "zo_vubtools_uninstall",
                                            "zo_vubtools_ginstall",
                                            "zo_vubtools_command",
                                            "zo_vubtools_registerplugincallback",
                                            "zo_vubtools_readline",
                                            "zo_vubtools_readvub",
                                            "zo_vubtools_compile",
                                            "zo_vubtools_loadvub",
                                            "zo_vubtools_setflag",
                                            "zo_vubtools_getnberrorfound",
                                            "zo_vubtools_print",
                                            "zo_vubtools_printint",
                                            "zo_vubtools_printfloat",
                                            "zo_vubtools_printvoid",
                                            "zo_vubtools_includevub",
                                            "zo_vubtools_includegph",
                                            "zo_vubtools_loadstandardprecompiledheader",
                                            "zo_vubtools_precompilegph",
                                            "zo_vubtools_compilevub",
                                            "zo_vubtools_linkvux",
                                            "zo_vubtools_printvuxmemory",
                                            "zo_vubtools_packvuz",
                                            "zo_vubtools_killfile",
                                            "zo_vubtools_convertbintoc",
                                            "zo_vubtools_convertbintovub",
                                            "zo_vubtools_debugger"};
    int32_t count = zo_plugin_callbackgetnbfunction();
    // Keeps the loop's starting index from going negative. Entries ahead of the last 27 are
    // allowed and aren't compared.
    ASSERT_GE(count, (int32_t)names.size());
    std::vector<std::string> last;
    for (int32_t i = count - (int32_t)names.size(); i < count; i++) {
        char name[ZO_STR_SIZE] = "";
        zo_plugin_callbackgetindexedfunction(i, name, nullptr);
        last.push_back(name);
    }
    EXPECT_EQ(last, names);

    // the shell, the line reader's written-back position, the pointer results
    console().clear();
    // Calling by registered name checks that the name is bound to the right function, which the
    // list of names alone can't show.
    EXPECT_EQ(zotest::callInt("zo_vubtools_command", {"echo \"bound\""}), 0);
    EXPECT_EQ(console(), std::vector<std::string>{"bound"});
    zotest::writeFile(user("lines.txt"), "first\nsecond\n");
    int32_t h = -1;
    zo_file_open("lines.txt", &h, 1);
    ASSERT_GE(h, 0);
    char line[ZO_STR_SIZE];
    // "first\n" takes 6 bytes and "second\n" takes 7, so the file is 13 bytes long and position 6
    // is the start of the second line.
    EXPECT_EQ(zotest::callInt("zo_vubtools_readline", {h, 13, (void *)line, 6}), 0);
    EXPECT_STREQ(line, "second");
    // Parameter slots count from 0, so slot 3 is the position passed in as 6. Reading "second" and
    // its line end moves it to 6 + 7 = 13.
    EXPECT_EQ(zotest::slotInt(3), 13);
    zo_file_close(h);
    // Missing input is reported through the result: a null pointer here and -1 from the packer
    // below.
    EXPECT_EQ(zotest::callVoid("zo_vubtools_compile", {"missing.vub"}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_vubtools_packvuz", {"out.vuz", "missing.vux"}), -1);
    EXPECT_NE(zotest::callVoid("zo_vubtools_debugger"), nullptr);
}

TEST_F(VubShell, VuxMemoryReportLoadsAndReleasesTheModule)
{
    zotest::writeFile(user("prog.vub"), "label main\n$d1 = 2\nend $d1\n");
    zo_vubtools_setflag(1);
    zo_vubtools_includevub("prog.vub");
    zo_vubtools_compilevub("prog.vux");
    ASSERT_EQ(zo_vubtools_getnberrorfound(), 0) << consoletext();
    // Taken after the build, so the later comparison covers only the classes that the report
    // itself loads.
    int32_t classes = zo_vub_getnbclass();
    console().clear();
    int32_t printed = ptr_tvubtools->nbprintline;
    zo_vubtools_printvuxmemory("prog.vux");
    ASSERT_EQ(console().size(), 4u) << consoletext();
    EXPECT_EQ(console()[0], "Calculating vux memory...");
    EXPECT_EQ(console()[1], "Loading vux...");
    // Only the beginning and the end of this line are fixed; the text between them is left
    // unchecked.
    EXPECT_EQ(console()[2].rfind("Freeing class ", 0), 0u);
    EXPECT_EQ(console()[2].substr(console()[2].size() - 3), "...");
    ASSERT_EQ(console()[3].rfind("Vux total memory size:", 0), 0u);
    // The label "Vux total memory size:" is 22 characters long, so the number starts at index 22.
    // The exact size isn't fixed, only that it is positive.
    EXPECT_GT(std::stoi(console()[3].substr(22)), 0);
    EXPECT_EQ(zo_vub_getnbclass(), classes) << "the module's classes are released again";
    EXPECT_EQ(ptr_tvubtools->nbprintline, printed) << "the report's lines are not counted";

    console().clear();
    // A module that can't be loaded still gets a complete report, with size 0 and no "Freeing
    // class" line, since nothing was loaded to release.
    zo_vubtools_printvuxmemory("missing.vux");
    EXPECT_EQ(console(), (std::vector<std::string>{"Calculating vux memory...", "Loading vux...",
                                                   "Vux total memory size:0"}));
}

} // namespace
