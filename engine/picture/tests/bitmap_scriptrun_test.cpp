// Picture, screen and font functions called by a script running on the virtual machine:
// a picture made, drawn on, printed on and saved by the script and checked here, text
// printed on the screen, and null objects refused with the wrapper's answer and a report
// that names the running class and line.
#include "engine/picture/tests/font_fixture.h"

#include <string>

#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testasm.h"

namespace
{

class ScriptRunTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        zo_vub_install();
    }
    void TearDown() override
    {
        // a report leaves the break flag up; the run state goes with the classes
        ptr_tvubthread->runclass = nullptr;
        ptr_tvubthread->runinstruction = nullptr;
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        zo_vub_install();
        FontTest::TearDown();
    }

    // The class built from the listing with every engine function bound into it.
    static zo_tvub *load(const std::string &listing)
    {
        std::string error;
        zo_tvub *c = zotest::assemble(listing, &error);
        EXPECT_NE(c, nullptr) << error;
        if (c)
            zo_vubtools_ginstall(c);
        return c;
    }

    static int32_t run(zo_tvub *c, const char *label)
    {
        int32_t index = zo_vub_getlabeladress(c, label);
        EXPECT_GE(index, 0) << "no label " << label;
        return zo_vub_execute(c, index, 0, 0.0f, nullptr);
    }

    static int32_t variable(const std::string &name)
    {
        for (int32_t i = 0; i < zo_vub_getnbvariable(); i++)
            if (name == zo_vub_getvariablename(i))
                return i;
        ADD_FAILURE() << "no variable " << name;
        return -1;
    }
    static int32_t vint(const std::string &name)
    {
        int32_t v = variable(name);
        return v < 0 ? -12345 : zo_vub_getvariableint(v);
    }
    static void *vvoid(const std::string &name)
    {
        int32_t v = variable(name);
        return v < 0 ? nullptr : zo_vub_getvariablevoid(v);
    }

    // The console lines that begin with the prefix, the prefix cut off.
    static std::vector<std::string> reported(const std::string &prefix)
    {
        std::vector<std::string> out;
        for (const std::string &line : console())
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }
};

// The drawing the script does, line for line, done natively for comparison.
void drawnatively(zo_tbitmap *p, zo_tfont *f)
{
    zo_bitmap_drawbox(p, 2, 2, 4, 4, 255, 255, 0, 0, 0, 256, 256, 256, 256);
    zo_bitmap_drawline(p, 1.0f, 12.0f, 20.0f, 12.0f, 255, 0, 255, 0, 0, 256, 256, 256, 256);
    ptr_tglobalfont->target = p;
    zo_font_strprint(f, "BC", 16.0f, 2.0f, 256, 256, 256, 256);
    ptr_tglobalfont->target = nullptr;
}

TEST_F(ScriptRunTest, AScriptMakesDrawsPrintsAndSavesAPicture)
{
    zo_tfont *f = font("glyphs", 32, 96, 8, 0);
    ASSERT_NE(f, nullptr);
    zo_tvub *c =
        load("class Paint\n"
             "dim pic,void,0\n"
             "dim fnt,void,0\n"
             "dim rbox,int,99\n"
             "dim rline,int,99\n"
             "dim rprint,int,99\n"
             "dim rsave,int,99\n"
             "dim rscreen,int,99\n"
             "dim ca,int,-1\n"
             "dim cr,int,-1\n"
             "dim cg,int,-1\n"
             "dim cb,int,-1\n"
             "dim sr,int,-1\n"
             "dim sg,int,-1\n"
             "dim sb,int,-1\n"
             "dim width,int,0\n"
             "label paint\n"
             "  callcfunction zo_bitmap_create,string::dir/pic.tga,32,16,32\n"
             "  mov pic,$a0\n"
             "  callcfunction zo_font_getnamedfont,string::GLYPHS\n"
             "  mov fnt,$a0\n"
             "  callcfunction zo_bitmap_drawbox,pic,2,2,4,4,255,255,0,0,0,256,256,256,256\n"
             "  mov rbox,$d0\n"
             "  callcfunction zo_bitmap_drawline,pic,1.0,12.0,20.0,12.0,255,0,255,0,0,"
             "256,256,256,256\n"
             "  mov rline,$d0\n"
             "  callcfunction zo_font_settarget,pic\n"
             "  callcfunction zo_font_strprint,fnt,string::BC,16.0,2.0,256,256,256,256\n"
             "  mov rprint,$d0\n"
             "  callcfunction zo_bitmap_getpixel,pic,3,3,ca,cr,cg,cb\n"
             "  callcfunction zo_bitmap_getsizex,pic\n"
             "  mov width,$d0\n"
             "  callcfunction zo_bitmap_save,pic,string::pic.kvx\n"
             "  mov rsave,$d0\n"
             "  ret\n"
             "label screen\n"
             "  callcfunction zo_font_strprint,fnt,string::B,100.0,100.0,256,256,256,256\n"
             "  mov rscreen,$d0\n"
             "  callcfunction zo_screen_getpixel,102,103,sr,sg,sb\n"
             "  ret\n"
             "label release\n"
             "  callcfunction zo_bitmap_free,pic\n"
             "  ret\n");
    ASSERT_NE(c, nullptr);
    int32_t errors = zo_vubtools_geterrorcount();

    ASSERT_EQ(run(c, "paint"), 0) << "console: " << console().size() << " lines";
    auto *p = static_cast<zo_tbitmap *>(vvoid("Paint::pic"));
    ASSERT_NE(p, nullptr) << "the script kept the picture it created";
    EXPECT_EQ(vvoid("Paint::fnt"), f) << "the font found by its name, case ignored";
    EXPECT_STREQ(zo_bitmap_getname(p), "pic");
    EXPECT_EQ(p->sizex, 32);
    EXPECT_EQ(p->sizey, 16);
    EXPECT_EQ(vint("Paint::width"), 32);
    EXPECT_EQ(vint("Paint::rbox"), 0);
    EXPECT_EQ(vint("Paint::rline"), 0);
    EXPECT_EQ(vint("Paint::rprint"), 0);
    EXPECT_EQ(vint("Paint::rsave"), 0);
    // the colour written back into the script's variables by reference
    EXPECT_EQ(vint("Paint::ca"), 255);
    EXPECT_EQ(vint("Paint::cr"), 255);
    EXPECT_EQ(vint("Paint::cg"), 0);
    EXPECT_EQ(vint("Paint::cb"), 0);
    EXPECT_EQ(ptr_tglobalfont->target, p) << "the script pointed the fonts at its picture";

    // the file holds exactly what the script drew
    zo_tbitmap *back = zo_bitmap_load("pic.kvx");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sizex, 32);
    EXPECT_EQ(back->sizey, 16);
    EXPECT_EQ(pixels(back), pixels(p));
    EXPECT_EQ(color(back, 3, 3), (std::vector<int32_t>{255, 255, 0, 0})) << "inside the box";
    EXPECT_EQ(color(back, 6, 3), (std::vector<int32_t>{0, 0, 0, 0})) << "right of the box";
    EXPECT_EQ(color(back, 5, 12), (std::vector<int32_t>{255, 0, 255, 0})) << "on the line";
    EXPECT_EQ(color(back, 5, 11), (std::vector<int32_t>{0, 0, 0, 0})) << "above the line";
    // 'B' inks columns 1-2 of its cell, 'C' columns 1-3 of the next, rows 1-6
    for (int32_t x : {17, 18, 25, 26, 27})
        EXPECT_NE(color(back, x, 4), (std::vector<int32_t>{0, 0, 0, 0})) << "ink at x " << x;
    for (int32_t x : {16, 19, 24, 28})
        EXPECT_EQ(color(back, x, 4), (std::vector<int32_t>{0, 0, 0, 0})) << "no ink at x " << x;

    // the same drawing done natively gives the same pixels
    zo_tbitmap *ref = zo_bitmap_create("ref", 32, 16, 32);
    drawnatively(ref, f);
    EXPECT_EQ(pixels(back), pixels(ref));
    zo_bitmap_free(ref);
    zo_bitmap_free(back);

    // text on the screen: the target set back natively (a script cannot pass null)
    ptr_tglobalfont->target = nullptr;
    int32_t background = raw(102, 103);
    ASSERT_EQ(run(c, "screen"), 0);
    EXPECT_EQ(vint("Paint::rscreen"), 0);
    EXPECT_NE(raw(102, 103), background) << "the glyph's ink reached the screen";
    EXPECT_EQ(raw(102, 103), 0xFFFF) << "white ink";
    EXPECT_EQ(raw(103, 103), background) << "right of the glyph's two columns";
    EXPECT_EQ(vint("Paint::sr"), rgb(102, 103)[0]);
    EXPECT_EQ(vint("Paint::sg"), rgb(102, 103)[1]);
    EXPECT_EQ(vint("Paint::sb"), rgb(102, 103)[2]);
    EXPECT_EQ(vint("Paint::sr"), 248) << "the screen colour written back by reference";

    EXPECT_EQ(zo_vubtools_geterrorcount(), errors) << "nothing was reported";
    ASSERT_EQ(run(c, "release"), 0);
}

// Each call passes the null picture in its first argument; the wrapper answers its
// failure value, writes nothing back, and reports through the tools with the class
// and the script line of the call. The run goes on after each report.
TEST_F(ScriptRunTest, NullPicturesAreRefusedWithTheWrappersAnswerAndReported)
{
    struct Case {
        const char *call; // operands after the null object
        const char *file; // the module named in the report
        int32_t answer;
    };
    const Case cases[] = {
        {"zo_bitmap_getsizex", "zo_bitmap", -1},
        {"zo_bitmap_save,string::none.kvx", "zo_bitmap", -1},
        {"zo_bitmap_getpixel,0,0,ca,cr,cg,cb", "zo_bitmap", -1},
        {"zo_bitmap_drawbox,0,0,4,4,255,255,255,255,0,256,256,256,256", "zo_bitmap", 0},
        {"zo_bitmap_drawline,0.0,0.0,4.0,4.0,255,255,255,255,0,256,256,256,256", "zo_bitmap", 0},
        {"zo_bitmap_copy", "zo_bitmap", 0},
        {"zo_bitmap_crunch,1", "zo_bitmap", -1},
        {"zo_font_strprint,string::A,0.0,0.0,256,256,256,256", "zo_font", 0},
        {"zo_font_settarget", "zo_font", 0},
    };
    const int32_t count = (int32_t)(sizeof(cases) / sizeof(cases[0]));
    // one call per case, its answer kept in r<k>; a marker that the run reached the end
    std::string listing = "class Bad\n"
                          "dim nopic,void,0\n"
                          "dim ca,int,5\n"
                          "dim cr,int,6\n"
                          "dim cg,int,7\n"
                          "dim cb,int,8\n"
                          "dim done,int,0\n";
    for (int32_t k = 0; k < count; k++)
        listing += "dim r" + std::to_string(k) + ",int,99\n";
    listing += "label go\n";
    int32_t line = 7 + count + 1;
    std::vector<std::string> lines;
    for (int32_t k = 0; k < count; k++) {
        std::string call = cases[k].call;
        size_t comma = call.find(',');
        std::string name = call.substr(0, comma);
        std::string rest = comma == std::string::npos ? "" : call.substr(comma);
        // register 0 holds a value no answer has, so a skipped call shows
        listing += "  mov $d0,1234\n";
        listing += "  callcfunction " + name + ",nopic" + rest + "\n";
        listing += "  mov r" + std::to_string(k) + ",$d0\n";
        lines.push_back(std::to_string(line + 2));
        line += 3;
    }
    listing += "  mov done,1\n  ret\n";
    zo_tvub *c = load(listing);
    ASSERT_NE(c, nullptr);

    ptr_tglobalfont->target = nullptr;
    int32_t errors = zo_vubtools_geterrorcount();
    console().clear();
    ASSERT_EQ(run(c, "go"), 0);
    EXPECT_EQ(vint("Bad::done"), 1) << "the run went on after the reports";
    for (int32_t k = 0; k < count; k++)
        EXPECT_EQ(vint("Bad::r" + std::to_string(k)), cases[k].answer) << cases[k].call;
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + count);

    // five lines per report, naming the running class, the call's line and the module
    EXPECT_EQ(reported("Vub execution error detected:").size(), (size_t)count);
    EXPECT_EQ(reported("  Error VUB namespace:"), std::vector<std::string>(count, "\"Bad\""))
        << "the running class";
    EXPECT_EQ(reported("  Error VUB line:"), lines) << "the script line of each call";
    std::vector<std::string> files;
    for (const Case &k : cases)
        files.push_back(std::string("\"") + k.file + "\"");
    EXPECT_EQ(reported("  Error C file:"), files);
    EXPECT_EQ(reported("  Error C line:").size(), (size_t)count);

    // nothing was written back, saved or re-targeted
    EXPECT_EQ(vint("Bad::ca"), 5);
    EXPECT_EQ(vint("Bad::cr"), 6);
    EXPECT_EQ(vint("Bad::cg"), 7);
    EXPECT_EQ(vint("Bad::cb"), 8);
    EXPECT_EQ(zo_bitmap_load("none.kvx"), nullptr) << "no file was written";
    EXPECT_EQ(ptr_tglobalfont->target, nullptr) << "the target stays the screen";
}

} // namespace
