// Compiled module files: saving and loading classes (.vux and packed .vuz), the
// hand-made fixtures of data/ (written by make_fixtures.py, not by the engine), the
// version rules and messages of the reader, and damaged files refused.
#include "engine/script/tests/vubclass_fixture.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "tests/support/zo_testscript.h"

using namespace vubtest;
using zotest::bytes;

namespace
{

const char demo_source[] = "class Demo\n"
                           "dim Demo::count,int,-5\n"
                           "dim Demo::ratio,float,2.25\n"
                           "dim Demo::handle,void,4660\n"
                           "conststring greeting,\"hi\"\n"
                           "labeldata table\n"
                           "dataint 1,2,3\n"
                           "label start\n"
                           "  mov count,12\n"
                           "  mov $a1,greeting\n"
                           "  mov $a2,table\n"
                           "  push string::\"a, b\"\n"
                           "  callcfunction zo_test_native,count\n"
                           "  ifequ count,ratio,done\n"
                           "label done\n"
                           "  ret\n";

// PairA names a label of PairB, which does not exist yet when this text is assembled, and PairB
// refers back to PairA. Neither can be fully resolved from its own text.
const char pair_source[] = "class PairA\n"
                           "dim PairA::v,int,1\n"
                           "label a\n"
                           "  mov $a1,PairB::b\n"
                           "  ret\n";
const char pair_second[] = "class PairB\n"
                           "dim PairB::w,int,2\n"
                           "label b\n"
                           "  mov $a1,class::PairA\n"
                           "  ret\n";

// Only its address matters here: the tests bind it to a slot and compare pointers.
int32_t seven()
{
    return 7;
}

// Every message of a missing chunk, in the reader's words.
std::string missing(const std::string &tag)
{
    return "zo_vub_loadchunck() error: [" + tag + "] not found!";
}

} // namespace

class VubFile : public VubTest
{
protected:
    // The module bytes of the classes named, saved together (zo_vub_saveall).
    bytes saveAll()
    {
        zo_vub_ginstall(nullptr);
        // The memory file must exist before zo_vub_saveall writes to it by name, and its bytes are
        // copied out before it is removed, so the caller is left with the bytes alone.
        zo_filememory_directcreate("all.vux");
        EXPECT_EQ(zotest::callInt("zo_vub_saveall", {(const void *)"all.vux"}), 0);
        bytes b = memoryBytes("all.vux");
        zo_filememory_uninstall("all.vux");
        return b;
    }
};

TEST_F(VubFile, SaveResetLoadGivesTheSameClass)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    // The cell becomes 0x77 in the upper half and 2 in the lower. After the round trip it must be
    // plain 2.
    c->datacell[1] |= (int64_t)0x77 << 32; // a second word that files do not keep
    // The listing and the module bytes are taken while c still exists; zo_vub_freeall ends its
    // life.
    const std::string listing = zotest::disassemble(c);
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    // The container must be empty here, since loading a class whose name is already loaded returns
    // the existing one and would prove nothing about the file.
    ASSERT_EQ(zo_vub_getnbclass(), 0);
    ASSERT_EQ(ptr_tvubcontainer->nbvariable, 0);

    zo_tvub *back = loadBytes(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zotest::disassemble(back), listing);
    EXPECT_STREQ(back->name, "Demo");
    EXPECT_EQ(back->flags, 3u);
    EXPECT_EQ(back->refcount, 1);
    ASSERT_EQ(back->nblabel, 2);
    EXPECT_EQ(zo_vub_getlabeladress(back, "done"), 6);
    EXPECT_EQ(back->label[1].line, 15);
    EXPECT_EQ(back->instruction[5].line, 14);
    EXPECT_EQ(back->instruction[5].id, ZO_VUBID_ifequ);
    // tables and data cells: only the first word of a cell is kept
    ASSERT_EQ(back->nbdatacell, 3);
    EXPECT_EQ(back->datacell[0], 1);
    EXPECT_EQ(back->datacell[1], 2);
    EXPECT_STREQ((const char *)op(back, 1, 1)->lvalue, "hi");
    // Operands hold real addresses, so they must point into the newly loaded class and not to
    // where the saved one lived.
    EXPECT_EQ(op(back, 2, 1)->lvalue, (intptr_t)&back->datacell[0]);
    EXPECT_STREQ((const char *)op(back, 3, 0)->lvalue, "a, b");
    // variables with their values, after the registers
    const zo_tvubvariable *v = ptr_tvubcontainer->variables;
    // 384 register variables come first, then count, ratio and handle, which makes 387. That is
    // why count, the first operand of instruction 0, has the address of variable 384.
    ASSERT_EQ(ptr_tvubcontainer->nbvariable, 387);
    EXPECT_EQ((int32_t)v[variable("Demo::count")].value, -5);
    float ratio;
    // A float occupies the first four bytes of the value field, so its bits are copied out and not
    // converted from an integer.
    std::memcpy(&ratio, &v[variable("Demo::ratio")].value, 4);
    EXPECT_EQ(ratio, 2.25f);
    EXPECT_EQ(v[variable("Demo::handle")].value, 4660);
    EXPECT_EQ(op(back, 0, 0)->lvalue, valueAddress(384));
    // host slots start unbound again
    EXPECT_EQ(op(back, 4, 0)->kind, -15);
    EXPECT_EQ(op(back, 4, 0)->lvalue, 0);
    EXPECT_EQ(zo_vub_registerintfunction(back, "zo_test_native", &seven), 0);
}

TEST_F(VubFile, TwoClassesFormOneLinkGroupAndCountTheirHolders)
{
    zo_tvub *a = assemble(pair_source);
    zo_tvub *b = assemble(pair_second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const bytes image = saveAll();
    zo_vub_freeall();

    zo_tvub *first = loadBytes(image);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "PairA") << "the first class of the file answers";
    ASSERT_EQ(zo_vub_getnbclass(), 2);
    zo_tvub *second = zo_vub_getindexedclass(1);
    // One load makes one link group, here holding both classes of the file.
    ASSERT_EQ(ptr_tvubcontainer->nblink, 1);
    EXPECT_EQ(ptr_tvubcontainer->links[0].nbclass, 2);
    // The reference from PairA to PairB must resolve although PairB comes later in the file, so
    // operands can be bound only once both classes are there.
    EXPECT_EQ(op(first, 0, 1)->lvalue, (intptr_t)&second->instruction[0]);
    EXPECT_EQ(op(second, 0, 1)->lvalue, (intptr_t)first);

    EXPECT_EQ(loadBytes(image), first) << "no second copy";
    EXPECT_EQ(zo_vub_getnbclass(), 2);
    EXPECT_EQ(first->refcount, 2);
    EXPECT_EQ(second->refcount, 2);
    // The second load adds no class, but it does add a group of its own and one more reference to
    // each member. Each load thus needs its own release.
    ASSERT_EQ(ptr_tvubcontainer->nblink, 2);
    EXPECT_EQ(ptr_tvubcontainer->links[1].nbclass, 2);

    // Releasing through either member drops a whole group: the call names second, and the count of
    // first falls from 2 to 1 as well.
    zo_vub_freelink(second);
    EXPECT_EQ(zo_vub_getnbclass(), 2);
    EXPECT_EQ(first->refcount, 1);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 1);
    zo_vub_freelink(first);
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
    // The stacks live as long as some class does and go with the last one.
    EXPECT_EQ(ptr_tvubcontainer->callstack, nullptr);
}

TEST_F(VubFile, OneClassLoadedTwiceGoesWithTheSecondFree)
{
    zo_tvub *c = assemble(pair_source);
    ASSERT_NE(c, nullptr);
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    zo_tvub *once = loadBytes(image);
    // The same pointer comes back, now held twice, so the first zo_vub_free below lowers the count
    // and the second removes the class.
    EXPECT_EQ(loadBytes(image), once);
    EXPECT_EQ(once->refcount, 2);
    zo_vub_free(once);
    EXPECT_EQ(zo_vub_getnbclass(), 1);
    zo_vub_free(once);
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0) << "both groups went with their last member";
}

TEST_F(VubFile, OldVersionFixtureWithAFixedNameField)
{
    zo_tvub *c = loadBytes(fixture("v1852.vux"));
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_TRUE(console().empty()) << consoletext();
    EXPECT_STREQ(c->name, "Old");
    EXPECT_EQ(c->flags, 3u);
    EXPECT_EQ(zo_vub_getlabeladress(c, "MAIN"), 0);
    EXPECT_EQ(zo_vub_getlabeladress(c, "tail"), 3);
    ASSERT_EQ(c->nbinstruction, 5);
    EXPECT_EQ(c->instruction[3].line, 9);
    // The fixture asks for 300 call stack and 280 data stack entries. Loading may leave the stacks
    // larger but not smaller.
    EXPECT_GE(ptr_tvubcontainer->callstacksize, 300);
    EXPECT_GE(ptr_tvubcontainer->datastacksize, 280);
    // stored kinds stay, addresses are those of this runtime
    const int32_t count = variable("Old::count");
    // 384 is the first index after the registers, so Old::count is the first variable of its own
    // that the class brings.
    ASSERT_EQ(count, 384);
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[count].value, 5);
    EXPECT_EQ(op(c, 0, 0)->kind, count);
    EXPECT_EQ(op(c, 0, 0)->lvalue, valueAddress(count));
    EXPECT_EQ(op(c, 0, 1)->kind, -1);
    EXPECT_EQ(op(c, 0, 1)->lvalue, 7);
    EXPECT_EQ(op(c, 1, 0)->kind, -15);
    EXPECT_EQ(op(c, 1, 0)->ivalue, -1) << "a host slot is unbound after a load";
    EXPECT_EQ(op(c, 1, 0)->lvalue, 0);
    // A label operand ends up as the address of the target instruction, here instruction 3, where
    // the label tail stands.
    EXPECT_EQ(op(c, 2, 0)->lvalue, (intptr_t)&c->instruction[3]);
    EXPECT_STREQ((const char *)op(c, 3, 0)->lvalue, "hi");
    // both "count" operands are one chain of the operand texts
    EXPECT_EQ(zo_vub_registerintfunction(c, "count", &seven), 0);
    EXPECT_EQ(op(c, 0, 0)->lvalue, (intptr_t)&seven);
    EXPECT_EQ(op(c, 1, 1)->lvalue, (intptr_t)&seven);
}

TEST_F(VubFile, TwoClassFixtureAndItsPackedForm)
{
    for (const char *name : {"pair.vux", "pair.vuz"}) {
        SCOPED_TRACE(name);
        // The name is passed along with the bytes so that the packed form is loaded under its .vuz
        // name. Both forms must give the same two classes.
        zo_tvub *alpha = loadBytes(fixture(name), name);
        ASSERT_NE(alpha, nullptr) << consoletext();
        ASSERT_EQ(zo_vub_getnbclass(), 2);
        zo_tvub *beta = zo_vub_getnamedclass("BETA");
        ASSERT_NE(beta, nullptr);
        EXPECT_EQ(op(alpha, 0, 0)->kind, -16);
        EXPECT_EQ(op(alpha, 0, 0)->lvalue, (intptr_t)beta);
        EXPECT_EQ(op(alpha, 0, 1)->lvalue, (intptr_t)&beta->instruction[0]);
        EXPECT_STREQ((const char *)op(alpha, 1, 1)->lvalue, "hello");
        // A table operand points at the first cell of its table, so reading through it gives 10;
        // the cell after it holds 20.
        EXPECT_EQ(*(int64_t *)op(alpha, 2, 1)->lvalue, 10);
        EXPECT_EQ(beta->datacell[1], 20);
        EXPECT_EQ(beta->bytedatasize, 3);
        EXPECT_EQ(op(beta, 0, 1)->lvalue, (intptr_t)alpha);
        EXPECT_EQ(op(alpha, 1, 0)->lvalue, valueAddress(5)) << "$a1 is register variable 5";
        float x;
        std::memcpy(&x, &ptr_tvubcontainer->variables[variable("Alpha::x")].value, 4);
        EXPECT_EQ(x, 1.5f);
        EXPECT_EQ(ptr_tvubcontainer->variables[variable("Beta::y")].value, 0x1234);
        EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[variable("Beta::z")].value, -9);
        // The next form must load from its own bytes and not be answered with the classes already
        // present.
        zo_vub_freeall();
    }
}

TEST_F(VubFile, MissingChunksOfTheFixtures)
{
    struct Case {
        const char *file;
        const char *tag;
    };
    for (const Case &k : {Case{"nolab.vux", "NLAB"}, Case{"nostd.vux", "NSTD"}}) {
        console().clear();
        EXPECT_EQ(loadBytes(fixture(k.file)), nullptr);
        // One reader error takes three console lines: a title, the line number and the message.
        EXPECT_EQ(console(),
                  (std::vector<std::string>{"Internal error", "Line:0", missing(k.tag)}));
        EXPECT_EQ(zo_vub_getnbclass(), 0);
        EXPECT_EQ(ptr_tvubcontainer->nblink, 0) << "the empty group is removed";
        EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
    }
}

TEST_F(VubFile, EveryRequiredChunk)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    const char *required[] = {"VERS", "CLAS", "NSTK", "NSTD", "NLAB", "LABE", "NKWD", "KYWD",
                              "NTBS", "TABS", "NDTS", "DATS", "NTAB", "TABL", "NDAT", "DATA",
                              "NTBB", "TABB", "NDTB", "DATB", "NVAR", "VARB"};
    for (const char *tag : required) {
        // NSTK: both stack chunks go; NSTD: the second one
        auto parts = subchunks(image);
        // Counts the chunks tagged NSTK met so far, so that the second can be told from the first.
        int32_t nstk = 0;
        for (size_t i = 0; i < parts.size(); i++) {
            std::string t = parts[i].first;
            // In the NSTD round the second NSTK chunk is given the name NSTD for the comparison
            // below, so it alone is erased. The reader then has to report NSTD as missing, not
            // NSTK.
            if (t == "NSTK" && nstk++ == 1 && std::string(tag) == "NSTD")
                t = "NSTD";
            if (t == tag) {
                parts.erase(parts.begin() + i);
                if (t != "NSTK")
                    break;
                // Erasing moved the next chunk into slot i, so the index steps back to look at
                // that slot again. Only the NSTK round goes on after a hit; the other rounds stop
                // at the first.
                i--;
            }
        }
        // a good class before the damaged one stays loaded
        const bytes good = fixture("v1852.vux");
        bytes file = good;
        bytes damaged = joinvubx(parts);
        // A file may hold several modules one after the other; the good one comes first so that
        // the failure happens with a class already loaded.
        file.insert(file.end(), damaged.begin(), damaged.end());
        console().clear();
        zo_tvub *loaded = loadBytes(file);
        ASSERT_NE(loaded, nullptr) << tag;
        EXPECT_STREQ(loaded->name, "Old");
        EXPECT_EQ(zo_vub_getnbclass(), 1) << tag;
        EXPECT_EQ(console(), (std::vector<std::string>{"Internal error", "Line:0", missing(tag)}))
            << tag;
        // 384 registers plus Old::count make 385. The three variables of Demo must not remain,
        // wherever its reading stopped.
        EXPECT_EQ(ptr_tvubcontainer->nbvariable, 385) << tag << ": nothing of Demo is kept";
        zo_vub_freeall();
    }
}

TEST_F(VubFile, OptionalChunks)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    for (const char *tag : {"KYWT", "GSRC", "INFO"}) {
        auto parts = subchunks(image);
        for (size_t i = 0; i < parts.size(); i++)
            if (parts[i].first == tag) {
                parts.erase(parts.begin() + i);
                break;
            }
        console().clear();
        zo_tvub *loaded = loadBytes(joinvubx(parts));
        ASSERT_NE(loaded, nullptr) << tag;
        EXPECT_TRUE(console().empty()) << tag << "\n" << consoletext();
        // The class was assembled without a source, so this holds in all three rounds, not just in
        // the one for GSRC.
        EXPECT_EQ(loaded->source, nullptr);
        // KYWT carries the operand texts. Without them count cannot be looked up by name, so its
        // operand falls back to kind -1.
        if (std::string(tag) == "KYWT") {
            EXPECT_EQ(loaded->operandtext, nullptr);
            EXPECT_EQ(op(loaded, 0, 0)->kind, -1) << "an operand without text names nothing";
        }
        zo_vub_freeall();
    }
}

TEST_F(VubFile, VersionOutOfRangeSkipsOnlyThatClass)
{
    zo_tvub *c = loadBytes(fixture("badversion.vux"));
    ASSERT_NE(c, nullptr);
    // The class with the bad version, Future, is passed over with a message, and Later from the
    // same file becomes the result.
    EXPECT_STREQ(c->name, "Later");
    EXPECT_EQ(zo_vub_getnbclass(), 1);
    EXPECT_EQ(console(),
              (std::vector<std::string>{"Internal error", "Line:0",
                                        "zo_vub_loadchunck() error: wrong version found, class: "
                                        "Future"}));
    zo_vub_freeall();

    // every class out of range: null after one message per class, no group left
    auto parts = subchunks(fixture("v1852.vux"));
    bytes low = parts[0].second;
    // A chunk starts with an 8-byte header, and numbers are stored low byte first. Byte 8 is
    // therefore the low byte of the version, and 0x51 there turns 0x1852 into 0x1851.
    low[8] = 0x51; // version 0x1851
    parts[0].second = low;
    bytes file = joinvubx(parts);
    bytes twice = file;
    twice.insert(twice.end(), file.begin(), file.end());
    console().clear();
    EXPECT_EQ(loadBytes(twice), nullptr);
    // Two classes, each with a message of three lines.
    EXPECT_EQ(console().size(), 6u);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
}

TEST_F(VubFile, AlreadyLoadedClassIsFoundBeforeItsVersionIsChecked)
{
    zo_tvub *old = loadBytes(fixture("v1852.vux"));
    ASSERT_NE(old, nullptr);
    auto parts = subchunks(fixture("v1852.vux"));
    parts[0].second[8] = 0x51; // an unreadable version, but a class of that name is loaded
    console().clear();
    // The name is looked up first, so the loaded class is returned, with one more reference and a
    // second group, and the version is never complained about.
    EXPECT_EQ(loadBytes(joinvubx(parts)), old);
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(old->refcount, 2);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 2);
    EXPECT_EQ(ptr_tvubcontainer->links[1].classes[0], old);
}

TEST_F(VubFile, NotAModule)
{
    EXPECT_EQ(loadBytes(bytes()), nullptr);
    EXPECT_EQ(loadBytes(zotest::pattern(300, 7)), nullptr);
    EXPECT_EQ(zo_vub_load("missing.vux"), nullptr);
    EXPECT_TRUE(console().empty()) << "the loader prints nothing of its own\n" << consoletext();
    bytes header; // a damaged pack file: only the pack file layer speaks
    // These four bytes are a pack file's tag with nothing after it. The console is not compared
    // after this load because the pack file layer may print.
    zotest::putText(header, "PAKF");
    EXPECT_EQ(loadBytes(header), nullptr);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
}

TEST_F(VubFile, PackedModuleInsideAPackIsNotUnpackedTwice)
{
    const bytes vuz = fixture("pair.vuz");
    zo_filememory_directcreate("outer.vuz");
    // The entry stored inside the outer pack is itself a pack. Loading unpacks one level, finds a
    // pack where a module should be, and answers null.
    zo_packfile_save("outer.vuz", "inner.vuz", vuz.data(), 0, (int32_t)vuz.size());
    EXPECT_EQ(zo_vub_load("outer.vuz"), nullptr);
    zo_filememory_uninstall("outer.vuz");
    EXPECT_EQ(zo_vub_getnbclass(), 0);
}

TEST_F(VubFile, DamagedModulesAreRefused)
{
    zo_tvub *c = assemble(demo_source);
    ASSERT_NE(c, nullptr);
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    // Returns a reference into parts, so a change made through it reaches the file that is joined
    // later. An unknown tag fails the test but still returns a valid reference.
    auto find = [](std::vector<std::pair<std::string, bytes>> &parts, const char *tag) -> bytes & {
        for (auto &p : parts)
            if (p.first == tag)
                return p.second;
        ADD_FAILURE() << tag;
        return parts[0].second;
    };
    auto setle = [](bytes &b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    };
    struct Case {
        const char *what;
        const char *tag; // the chunk changed
        size_t at;       // offset in it, header included
        uint32_t value;
        const char *message;
    };
    // Offsets include the 8-byte chunk header. A label record is an instruction index at 8, then
    // the name length at 12. A count too large for its records is reported against the chunk with
    // the records (NLAB gives LABE), a negative one against the count's own chunk. Values that fit
    // their chunk but contradict another one, such as label address 99 in a class of 7
    // instructions, are reported against VUBX.
    const Case cases[] = {
        {"a name longer than 512", "LABE", 12, 600, "[LABE] damaged!"},
        {"a name of length 0", "LABE", 12, 0, "[LABE] damaged!"},
        {"a name past the chunk", "LABE", 12, 100, "[LABE] damaged!"},
        {"more labels than the chunk holds", "NLAB", 8, 100000000, "[LABE] damaged!"},
        {"a negative count", "NKWD", 8, 0xFFFFFFFF, "[NKWD] damaged!"},
        {"more operands than the chunk holds", "KYWD", 20, 5000, "[KYWD] damaged!"},
        {"a label past the instructions", "LABE", 8, 99, "[VUBX] damaged!"},
        {"a string entry outside the data", "TABS", 8 + 4 + 9, 3, "[VUBX] damaged!"},
        {"a data size past the chunk", "NDTS", 8, 1 << 30, "[DATS] damaged!"},
        {"more cells than the chunk holds", "NDAT", 8, 1000, "[DATA] damaged!"},
        {"a variable name longer than 512", "VARB", 8, 513, "[VARB] damaged!"},
        // ifequ's third operand, a label: five instructions with 9 operands before it
        {"a stored label kind past the code", "KYWD", 8 + 16 * 5 + 28 * 9 + 16 + 28 * 2 + 8, 1000,
         "[VUBX] damaged!"},
        {"an operand text of a missing operand", "KYWT", 0, 0, "[KYWT] damaged!"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The image is split afresh for each case, so a case carries its own damage and none from
        // the case before.
        auto parts = subchunks(image);
        bytes &b = find(parts, k.tag);
        if (std::string(k.tag) == "KYWT") {
            // the last entry's user value (its instruction) moved past the code: find
            // TEXT among the sub-chunks of the SARR inside KYWT
            size_t p = 16;
            // Offset 16 skips the headers of KYWT and of the SARR in it. The size stored at p + 4
            // includes the chunk's header, so adding it leads straight to the next one.
            while (std::string((const char *)&b[p], 4) != "TEXT")
                p += zotest::getLE32(b, p + 4);
            uint32_t n = zotest::getLE32(b, p + 8);
            // TEXT holds an entry count at p + 8 and entries of 32 bytes from p + 12, with the
            // user value 24 bytes into each. The last entry is made to name instruction 999 of a
            // class that has 7.
            setle(b, p + 12 + (n - 1) * 32 + 24, 999);
        } else {
            setle(b, k.at, k.value);
        }
        console().clear();
        EXPECT_EQ(loadBytes(joinvubx(parts)), nullptr);
        EXPECT_TRUE(saw("zo_vub_loadchunck() error: " + std::string(k.message))) << consoletext();
        EXPECT_EQ(zo_vub_getnbclass(), 0);
        EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
        EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
    }
}

TEST_F(VubFile, LoadingKeepsWhatARunningScriptHasOnTheStacks)
{
    // The stacks are filled by hand before any class is loaded, to stand for a script that loads a
    // module while it runs. Growing must carry over the entries and both tops.
    zo_vub_growstacks(4, 4);
    zo_tvubcontainer *g = ptr_tvubcontainer;
    g->callstack[0] = -1;
    g->callstack[1] = 17;
    g->callstacktop = 2;
    g->datastack[0].type = ZO_VUB_TYPEINT;
    g->datastack[0].value = 99;
    g->datastacktop = 1;
    zo_tvub *c = loadBytes(fixture("v1852.vux")); // asks for 300 and 280 entries
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(g->callstacksize, 300);
    EXPECT_EQ(g->datastacksize, 280);
    EXPECT_EQ(g->callstack[0], -1);
    EXPECT_EQ(g->callstack[1], 17);
    EXPECT_EQ(g->callstack[2], 0) << "new entries are cleared";
    EXPECT_EQ(g->callstacktop, 2);
    EXPECT_EQ(g->datastack[0].value, 99);
    EXPECT_EQ(g->datastacktop, 1);
    // a smaller request leaves the stacks as they are
    zo_tvub *d = assemble("class Small\n  nop\n");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(g->callstacksize, 300);

    // the last class going with entries left: the reports, then the stacks are released
    console().clear();
    zo_vub_free(d);
    // c is the last class, so this call is the one that releases the stacks. The entries left on
    // them are reported, the data stack first, but do not prevent the release.
    zo_vub_free(c);
    EXPECT_EQ(console(),
              (std::vector<std::string>{
                  "Error: zo_vub_deletecontainer() stackdata not empty", "Line:0", "No classes",
                  "Error: zo_vub_deletecontainer() stack not empty", "Line:0", "No classes"}));
    EXPECT_EQ(g->callstack, nullptr);
    EXPECT_EQ(g->datastacksize, 0);
    EXPECT_EQ(g->datastacktop, 0);
}

TEST_F(VubFile, SourceDocumentTravelsWithTheClass)
{
    zo_tvub *c = assemble("class WithSource\nlabel go\n  mov $d1,1\n  ret\n", true);
    ASSERT_NE(c, nullptr);
    const std::string listing = zotest::disassemble(c);
    ASSERT_NE(listing.find(" //mov $d1,1"), std::string::npos) << listing;
    const bytes image = saveBytes(c);
    zo_vub_freeall();
    zo_tvub *back = loadBytes(image);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->source, nullptr);
    // The line feed that ends the text does not open a fifth line.
    EXPECT_EQ(zo_winbox_texteditorgetnbline(back->source), 4);
    // The listing includes the source comments, so equality also shows that each instruction kept
    // its source line number.
    EXPECT_EQ(zotest::disassemble(back), listing);
}

TEST_F(VubFile, ScriptFormsOfSavingAndLoading)
{
    zo_tvub *c = assemble(pair_source);
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(nullptr);
    zo_filememory_directcreate("one.vux");
    EXPECT_EQ(zotest::callInt("zo_vub_save", {(void *)c, (const void *)"one.vux"}), 0);
    zo_vub_freeall();
    zo_tvub *back = (zo_tvub *)zotest::callVoid("zo_vub_load", {(const void *)"one.vux"});
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "PairA");
    // Given a module file, zo_vub_compile answers with the class already loaded from it and adds a
    // reference, just as a second load does.
    EXPECT_EQ(zotest::callVoid("zo_vub_compile", {(const void *)"one.vux"}), back);
    EXPECT_EQ(back->refcount, 2);
    zo_filememory_uninstall("one.vux");
    // a module saved from no class holds an empty VUBX, which loads nothing
    EXPECT_EQ(saveBytes(nullptr), chunk("VUBX", {}));
    EXPECT_EQ(zo_vub_save(back, ""), -1) << "a file that cannot be opened";
}

// Operand records of a module made by the compiler, changed where resolution would keep
// what the file says: each is refused at load with a message naming the file, and
// nothing of the class stays.
TEST_F(VubFile, OperandsThatResolutionWouldTrustAreRefused)
{
    const char source[] = "declareexternfunction int,zo_test_answer,nothing\n"
                          "label main\n"
                          "mov $d1,-4\n"
                          "abs 0,$d1\n"
                          "pushreg 3\n"
                          "popreg 3\n"
                          "callcfunction zo_test_answer\n"
                          "end 1\n";
    // This module comes from the compiler and not from the test assembler. Its instructions are
    // numbered as in the source: mov 0, abs 1, pushreg 2, popreg 3, callcfunction 4. The cases
    // below rely on these numbers.
    zo_ttexteditor *doc = zo_winbox_texteditorcreatefrombuffer(source, (int32_t)strlen(source));
    zo_vub_precompile(doc);
    zo_tvub *c = zo_vub_finishprecompilation();
    ASSERT_NE(c, nullptr) << consoletext();
    const bytes image = saveBytes(c);
    zo_vub_freeall();

    // the unchanged module loads and runs: abs writes nothing into its literal 0
    zo_tvub *good = loadBytes(image);
    ASSERT_NE(good, nullptr) << consoletext();
    ASSERT_EQ(zo_vub_execute(good, zo_vub_getlabeladress(good, "main"), 0, 0.0f, nullptr), 0);
    // $d1 is register variable 3. It still holds -4 because abs has a literal as its target.
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[3].value, -4);
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[0].value, 1);
    // Copied now because the messages below contain the class name and the class is about to be
    // freed.
    const std::string name = good->name;
    zo_vub_freeall();

    // the byte offset in KYWD (header included) of field f of operand k of instruction i
    auto field = [](const bytes &kywd, int32_t i, int32_t k, int32_t f) {
        // An instruction record is a 16-byte head, with the operand count at its byte 12, followed
        // by 28 bytes per operand; fields are 4 bytes each. For the kind of operand 0 of
        // instruction 1, the walk passes the mov with its two operands, 8 + 16 + 56 = 80, and the
        // result is 80 + 16 + 4 = 100.
        size_t p = 8;
        for (int32_t n = 0; n < i; n++)
            p += 16 + 28 * zotest::getLE32(kywd, p + 12);
        return p + 16 + 28 * k + 4 * f;
    };
    // Positions of the fields within an operand record, counted in 4-byte words.
    enum { KIND = 1, IVALUE = 2, LVALUE = 4, MEMBERTYPE = 5 };
    struct Change {
        int32_t f;
        uint32_t value;
    };
    struct Case {
        const char *what;
        int32_t instruction, operand;
        std::vector<Change> changes;
    };
    // These records are well formed as far as the chunks go; it is the meaning of a field that is
    // wrong. The first case needs two changes, since the kind has to claim a variable while the
    // address disagrees with it. Register 3 is accepted in the unchanged module, while 128 and -1
    // lie outside the range on either side.
    const Case cases[] = {
        {"a number made a variable with an address of its own",
         1,
         0,
         {{KIND, 0}, {LVALUE, 0x12345678}}},
        {"a number made a variable past the table", 1, 0, {{KIND, 100000}}},
        {"a kind the machine does not know", 1, 1, {{KIND, (uint32_t)-3}}},
        {"a kind below the known ones", 0, 0, {{KIND, (uint32_t)-18}}},
        {"a number used as a member base", 1, 0, {{MEMBERTYPE, ZO_VUB_MEMBERINT}}},
        {"a number made a class reference", 1, 0, {{KIND, (uint32_t)ZO_VUB_KINDCLASS}}},
        {"a native call's slot made a variable", 4, 0, {{KIND, 7}}},
        {"a register number past the registers", 2, 0, {{IVALUE, 128}}},
        {"a negative register number", 3, 0, {{IVALUE, (uint32_t)-1}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The changes touch operand fields and never the operand counts, so the offsets computed
        // from the chunk stay right while several changes are applied to it.
        auto parts = subchunks(image);
        for (auto &p : parts)
            if (p.first == "KYWD")
                for (const Change &ch : k.changes)
                    for (int b = 0; b < 4; b++)
                        p.second[field(p.second, k.instruction, k.operand, ch.f) + b] =
                            (uint8_t)(ch.value >> (8 * b));
        console().clear();
        // Loaded under a name of its own because the message has to name the file as well as the
        // class.
        EXPECT_EQ(loadBytes(joinvubx(parts), "damaged.vux"), nullptr);
        EXPECT_TRUE(saw("zo_vub_load() error: [damaged.vux] damaged operand in class " + name +
                        ", module refused"))
            << consoletext();
        // The refusal comes after the chunks have been read, so the class, its variables and its
        // link group all have to be taken back.
        EXPECT_EQ(zo_vub_getnbclass(), 0);
        EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
        EXPECT_EQ(ptr_tvubcontainer->nblink, 0);
    }
}
