// Classes compiled from source, read back through the runtime's disassembler and its
// module files: what a listing assembled by hand used to stand for.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include "engine/files/zo_filememory.h"
#include "tests/support/zo_testasm.h"

using namespace vubctest;

namespace
{

// Declarations and data lines leave no instruction, so they are missing from the listing below and
// are checked through the class's counters.
const char demo_source[] = R"(declareexternfunction int,zo_test_native,int,a,float,b
conststring greeting,"hi"
labeldata table
dataint 1,2,3
label start
  mov $d1,12
  add $f1,2.5
  ifgreat $d1,$d2,const::done
  gosub const::start
  push string::"hello, world"
  mov $a1,greeting
  mov $a2,table
  callcfunction zo_test_native,$d1,$f1
label done
  ret
)";

// The listing after its first line (the class's name, a temporary one).
const char demo_listing[] = R"(
label start
  mov                 $d1,12
  add                 $f1,2.5
  ifgreat             $d1,$d2,const::done
  gosub               const::start
  push                string::"hello, world"
  mov                 $a1,greeting
  mov                 $a2,table
  callcfunction       zo_test_native,$d1,$f1
label done
  ret                 
  end                 0
)";

std::string withoutFirstLine(const std::string &text)
{
    // The cut falls just after the first line feed. demo_listing itself opens with a line feed, so
    // the disassembler must write an empty line after the class line.
    size_t feed = text.find('\n');
    return feed == std::string::npos ? "" : text.substr(feed + 1);
}

} // namespace

class VubcListing : public CompilerTest
{
};

TEST_F(VubcListing, ACompiledClassListsBackAsItsSource)
{
    zo_tvub *c = compile(demo_source);
    ASSERT_NE(c, nullptr) << consoletext();
    std::string listing = zotest::disassemble(c);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(listing.rfind(std::string("class ") + c->name, 0), 0u) << listing;
    EXPECT_EQ(withoutFirstLine(listing), demo_listing);
    EXPECT_EQ(c->nblabel, 2);
    // Nine instructions are written in the source, and the closing "end 0" is the tenth.
    EXPECT_EQ(c->nbinstruction, 10);
    EXPECT_EQ(c->nbstringentry, 1);
    EXPECT_EQ(c->nbdatalabel, 1);
    EXPECT_EQ(c->nbdatacell, 3);
}

TEST_F(VubcListing, ACompiledClassSurvivesItsModuleFile)
{
    zo_tvub *c = compile(demo_source);
    ASSERT_NE(c, nullptr) << consoletext();
    std::string before = withoutFirstLine(zotest::disassemble(c));
    // The module goes to a file held in memory, which is made before the save and removed once the
    // class is loaded.
    zo_filememory_directcreate("demo.vux");
    ASSERT_EQ(zo_vub_save(c, "demo.vux"), 0);
    // The compiled class is gone after this, so c must not be used again; its listing was taken
    // beforehand for that reason.
    zo_vub_freeall();
    zo_tvub *again = zo_vub_load("demo.vux");
    zo_filememory_uninstall("demo.vux");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(withoutFirstLine(zotest::disassemble(again)), before);
    ASSERT_EQ(again->nbdatacell, 3);
    int32_t second;
    // Copies the cell's first four bytes out as an integer: cell 1 holds the 2 of "dataint 1,2,3".
    std::memcpy(&second, &again->datacell[1], 4);
    EXPECT_EQ(second, 2);
    EXPECT_STREQ((const char *)again->stringdata, "hi");
}
