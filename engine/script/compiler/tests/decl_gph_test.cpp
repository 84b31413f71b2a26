// Precompiled headers: a header compiled, saved and loaded into a later compilation
// gives back its functions, types, defines and templates; old layouts, damaged and
// foreign files.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include "engine/files/zo_filechunck.h"
#include "tests/support/zo_testsupport.h"

using namespace vubctest;

namespace
{

// Integer register n sits at slot 3 * n of the container's variables, so $d20 is read from slot
// 60.
int32_t intRegister(int32_t n)
{
    return (int32_t)ptr_tvubcontainer->variables[3 * n].value;
}

// Holds one entry of each kind the tests look for after a load: a function declaration, a type, a
// define, a constant and a template. The function has no body here; the script that loads the
// header supplies it.
const char *const kHeader = "declarefunction int,twice,int,v\n"
                            "type point,nothing\ndim x,float\ndim y,float\nendtype\n"
                            "define answer,42\nconst c_kind,float\n"
                            "template settwo,reg\nmov reg,2\nendtemplate\n";

class VubcGph : public CompilerTest
{
protected:
    // Empties both container stacks before the base class takes its turn, so nothing a script run
    // left on them outlives the test.
    void TearDown() override
    {
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        CompilerTest::TearDown();
    }

    // Saving needs the compilation still open, because finishing closes it; hence the order open,
    // save, finish. A failed ASSERT returns only from this helper, and the calling test goes on.
    void saveHeader(const char *source, const char *name)
    {
        ASSERT_EQ(open(source), 1) << consoletext();
        zo_vub_saveprecompiledheader(name);
        zo_tvub *c = zo_vub_finishprecompilation();
        ASSERT_NE(c, nullptr);
    }

    std::string userPath(const char *name) const { return driver.platform().userFile(name); }

    static std::string expanded(const char *text)
    {
        char buffer[ZO_VUB_NAMESIZE];
        zo_str_copy(buffer, text);
        zo_vub_compilecheckalldefine(compiling(), buffer);
        return buffer;
    }
};

// The header is loaded before the compilation starts, and the script then uses its entries without
// declaring them again. The results come from running the class, so the restored tables must be
// usable and not merely present.
TEST_F(VubcGph, ASavedHeaderServesALaterCompilation)
{
    saveHeader(kHeader, "point.gph");
    ASSERT_EQ(zo_vub_loadprecompiledheader("point.gph"), 1) << consoletext();
    // The goto jumps over the body of twice, so the run starts at the label. There answer becomes
    // 42 and twice gives 84, settwo expands to a mov of 2 into $d21, and sizeof::point becomes 8.
    zo_tvub *c =
        compile("goto const::start\nfunction twice,v\ndim r,int\nr = v + v\nreturn r\nendfunction\n"
                "label start\n$d20 = twice(answer)\nsettwo $d21\n"
                "$d22 = sizeof::point\nend 0\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_EQ(intRegister(20), 84);
    EXPECT_EQ(intRegister(21), 2);
    EXPECT_EQ(intRegister(22), 8);
}

TEST_F(VubcGph, LoadedTablesMatchTheSavedOnesAndASaveHoldsOnlyNewEntries)
{
    // The header is loaded twice because each saveHeader ends by finishing its compilation; the
    // second load fills the tables again for the checks on their content.
    saveHeader(kHeader, "point.gph");
    ASSERT_EQ(zo_vub_loadprecompiledheader("point.gph"), 1);
    // a header saved after loading one, with nothing compiled, is empty
    saveHeader("", "empty.gph");
    zotest::bytes empty = zotest::readFile(userPath("empty.gph"));
    // GPCH header + VERS (8 + 4) + seven chunks of a zero count (8 + 4 each)
    EXPECT_EQ(empty.size(), 8u + 12u + 7u * 12u);

    ASSERT_EQ(zo_vub_loadprecompiledheader("point.gph"), 1);
    // Compiling a new type on top of the loaded ones shows that both live in the same tables: y
    // and z are found by the same lookup.
    ASSERT_EQ(open("type other,nothing\ndim z,int16\nendtype\n"), 1) << consoletext();
    const zo_tvubcompilemember *y = zo_vub_compilegetmember("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->offset, 4);
    EXPECT_EQ(y->type, 2);
    EXPECT_EQ(y->size, 4);
    EXPECT_EQ(expanded("sizeof::point"), "8");
    EXPECT_EQ(expanded("answer"), "42");
    zo_tstringarray *k = ptr_tvubcontainer->constant;
    EXPECT_EQ(zo_stringarray_getuservalue(k, zo_stringarray_getstringindex(k, "c_kind")), 1);
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    ASSERT_EQ(st->nbfunction, 1);
    // The declaration comes back as its whole source line, with its one parameter counted
    // separately.
    EXPECT_STREQ(st->functions[0].signature, "declarefunction int,twice,int,v");
    ASSERT_EQ(st->functions[0].nbparam, 1);
    // Two lines are the template's header and its single mov, since the header is stored as the
    // first line of the body.
    EXPECT_EQ(st->templates[0].nbline, 2);
    EXPECT_EQ(zo_vub_compilegetmember("z")->type, 6);
}

// A file with the 5970 layout: a type entry carries one more integer, and there is
// no class-type chunk.
TEST_F(VubcGph, AnOlderLayoutIsRead)
{
    // Writes a string as its length, terminating zero included, and then its bytes with that zero.
    // "oldrec" is written as 7 followed by 7 bytes.
    auto text = [](zotest::bytes &b, const char *s) {
        int32_t n = (int32_t)std::strlen(s) + 1;
        zotest::putLE32(b, n);
        b.insert(b.end(), s, s + n);
    };
    // Writes a four-letter tag, a size that counts the 8 bytes of tag and size as well, and the
    // payload. The 4-byte version number gives a VERS chunk of size 12.
    auto chunk = [](zotest::bytes &out, const char *tag, const zotest::bytes &payload) {
        out.insert(out.end(), tag, tag + 4);
        zotest::putLE32(out, (int32_t)payload.size() + 8);
        out.insert(out.end(), payload.begin(), payload.end());
    };
    zotest::bytes vers, type, inner, file;
    zotest::putLE32(vers, 5970);
    // The number of type entries comes first; a single one follows.
    zotest::putLE32(type, 1);
    text(type, "oldrec");
    zotest::putLE32(type, 6);     // size
    zotest::putLE32(type, 12345); // dropped
    zotest::putLE32(type, 2);     // members
    text(type, "olda");
    zotest::putLE32(type, 4);
    zotest::putLE32(type, 1);
    zotest::putLE32(type, 0);
    text(type, "oldb");
    // Of the three integers after a member's name, the first comes back as its type and the last
    // as its offset, here 7 and 1.
    zotest::putLE32(type, 7);
    zotest::putLE32(type, 2);
    zotest::putLE32(type, 1);
    // Chunks are built from the inside out, because the size of GPCH must cover the finished VERS
    // and TYPE chunks.
    chunk(inner, "VERS", vers);
    chunk(inner, "TYPE", type);
    chunk(file, "GPCH", inner);
    zotest::writeFile(userPath("old.gph"), file);

    ASSERT_EQ(zo_vub_loadprecompiledheader("old.gph"), 1) << consoletext();
    // The empty source opens a compilation that sees the loaded type. The file holds no chunk for
    // functions, defines or templates, and the load accepts that.
    ASSERT_EQ(open(""), 1);
    int32_t t = zo_vub_compilegettype("oldrec");
    ASSERT_GE(t, 0);
    EXPECT_EQ(ptr_tvubcompilestate->types[t].size, 6);
    ASSERT_NE(zo_vub_compilegetmember("oldb"), nullptr);
    EXPECT_EQ(zo_vub_compilegetmember("oldb")->offset, 1);
    EXPECT_EQ(zo_vub_compilegetmember("oldb")->type, 7);
}

// Files that cannot be used as headers answer 0, with a version message for one that is too old.
// Damaged files may load in part, and the test then looks at what they left behind.
TEST_F(VubcGph, ForeignOldAndDamagedFilesAreHandled)
{
    zotest::writeFile(userPath("foreign.gph"), std::string("not a chunk file at all"));
    EXPECT_EQ(zo_vub_loadprecompiledheader("foreign.gph"), 0);
    EXPECT_EQ(zo_vub_loadprecompiledheader("missing.gph"), 0);

    // The smallest well-formed file: GPCH of 20 bytes around a VERS chunk of 12. Only its number
    // is wrong, 5000 where 5970 is still accepted, so the refusal comes from the version check.
    zotest::bytes old;
    old.insert(old.end(), {'G', 'P', 'C', 'H'});
    zotest::putLE32(old, 20);
    old.insert(old.end(), {'V', 'E', 'R', 'S'});
    zotest::putLE32(old, 12);
    zotest::putLE32(old, 5000);
    zotest::writeFile(userPath("old.gph"), old);
    EXPECT_EQ(zo_vub_loadprecompiledheader("old.gph"), 0);
    EXPECT_TRUE(saw("zo_vub_loadprecompiledheader() error: wrong version found"));

    // every truncation of a real header loads without reading past its data
    saveHeader(kHeader, "point.gph");
    zotest::bytes whole = zotest::readFile(userPath("point.gph"));
    // Starts right behind the 8-byte GPCH header. Steps of 7 do not line up with the 4-byte
    // fields, so the cuts fall inside tags, numbers and strings as well as between them.
    for (size_t cut = 8; cut < whole.size(); cut += 7) {
        zotest::writeFile(userPath("cut.gph"),
                          zotest::bytes(whole.begin(), whole.begin() + (long)cut));
        // The answer is not checked, since a cut may or may not leave a loadable file. Finishing
        // after each load closes that round before the next one.
        zo_vub_loadprecompiledheader("cut.gph");
        zo_vub_finishprecompilation();
    }
    // a count far beyond the data
    zotest::bytes big = whole;
    // Byte 28 is where the number of defines is stored. The four bytes written there are
    // little-endian 0x7FFFFFFF, or 2147483647 entries.
    size_t defi = 8 + 12 + 8; // GPCH header, VERS, DEFI header
    big[defi] = 0xFF;
    big[defi + 1] = 0xFF;
    big[defi + 2] = 0xFF;
    big[defi + 3] = 0x7F;
    zotest::writeFile(userPath("big.gph"), big);
    // The load as a whole still succeeds, but the chunk with the impossible count adds no define.
    EXPECT_EQ(zo_vub_loadprecompiledheader("big.gph"), 1);
    EXPECT_EQ(ptr_tvubcompilestate->nbdefinevalue, 0);
}

} // namespace
