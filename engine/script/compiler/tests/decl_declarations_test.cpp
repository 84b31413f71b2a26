// Declaration directives: defines and their expansion, constants, enums as counters
// and offset generators, record types with their member layout, templates with nested
// blocks, the class name, and each directive's refusals.
#include "engine/script/compiler/tests/compiler_fixture.h"

using namespace vubctest;

namespace
{

// Helpers for looking into a compilation that open() has started but nothing has finished yet.
// They read the compile state directly, so a test must call them before the compilation is
// finished.
class VubcDecl : public CompilerTest
{
protected:
    // Value of a define after a compilation that is still open, or "?" when absent.
    static std::string defineValue(const char *name)
    {
        // The names and the values of defines are parallel tables: the index of the name in
        // definenames is the index of its text in definevalue. A missing name table gives -1 and
        // ends up as "?", like an unknown name.
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        int32_t d = st->definenames ? zo_stringarray_getstringindex(st->definenames, name) : -1;
        return d < 0 || d >= st->nbdefinevalue ? "?" : st->definevalue[d];
    }

    static std::string expanded(const char *text)
    {
        // The expansion rewrites its argument in place, so the literal is copied into a buffer of
        // full name size that leaves room for a replacement longer than the word.
        char buffer[ZO_VUB_NAMESIZE];
        zo_str_copy(buffer, text);
        zo_vub_compilecheckalldefine(compiling(), buffer);
        return buffer;
    }

    static const zo_tvubcompilemember &member(const char *name)
    {
        // An absent member is recorded as a failure without stopping the test. The static empty
        // record then stands in, so the caller's reads of offset or type do not go through a null
        // pointer.
        const zo_tvubcompilemember *m = zo_vub_compilegetmember(name);
        EXPECT_NE(m, nullptr) << name;
        static zo_tvubcompilemember none{};
        return m ? *m : none;
    }
};

// Inside an enum, a dim takes the current counter as its value and then advances it by its second
// argument. A step of 1 counts 0, 1, 2. Starting at 0x10 with steps of 4 gives 16 and then 20,
// which are usable as byte offsets. After endenum the state must no longer be in an enum.
TEST_F(VubcDecl, EnumsCountAndGenerateOffsets)
{
    ASSERT_EQ(open("enum 0\ndim red,1\ndim green,1\ndim blue,1\nendenum\n"
                   "enum 0x10\ndim posx,4\ndim posy,4\nendenum\n"),
              1)
        << consoletext();
    EXPECT_EQ(defineValue("red"), "0");
    EXPECT_EQ(defineValue("green"), "1");
    EXPECT_EQ(defineValue("blue"), "2");
    EXPECT_EQ(defineValue("posx"), "16");
    EXPECT_EQ(defineValue("posy"), "20");
    EXPECT_EQ(ptr_tvubcompilestate->inenum, 0);
}

// Members follow each other without alignment padding, and each offset is the sum of the sizes
// before it. All the types are declared in one source, and their members carry distinct names
// because a member is looked up by name alone, without its type.
TEST_F(VubcDecl, TypeMembersArePackedInDeclarationOrder)
{
    ASSERT_EQ(open("type point,nothing\ndim x,float\ndim y,float\nendtype\n"
                   "type packed,nothing\ndim tag,int8\ndim count,int32\nendtype\n"
                   "type base,nothing\ndim a,int\ndim b,int\ndim c,int\nendtype\n"
                   "type derived,base\ndim own,long\ndim link,point\nendtype\n"
                   "type blocks,nothing\ndim one,1\ndim three,3\ndim sixteen,16\nendtype\n"
                   "type empty,nothing\nendtype\ntypedef handle\n"),
              1)
        << consoletext();
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    EXPECT_EQ(expanded("sizeof::point"), "8");
    EXPECT_EQ(defineValue("sizeof::x"), "4");
    EXPECT_EQ(defineValue("sizeof::y"), "4");
    EXPECT_EQ(member("x").offset, 0);
    EXPECT_EQ(member("y").offset, 4);
    EXPECT_EQ(member("y").type, 2);

    // An int8 followed by an int32 takes 1 + 4 = 5 bytes, with count at offset 1. Aligning the
    // int32 would give 4 and 8 instead.
    EXPECT_EQ(st->types[zo_vub_compilegettype("packed")].size, 5);
    EXPECT_EQ(member("count").offset, 1);

    int32_t derived = zo_vub_compilegettype("derived");
    ASSERT_GE(derived, 0);
    const zo_tvubcompiletype &d = st->types[derived];
    ASSERT_EQ(d.nbmember, 3);
    // Inheritance is stored as one leading member named after the derived type, which covers the
    // whole parent: three ints, 12 bytes. The parent's fields are not copied one by one, so
    // derived has three members and not five.
    EXPECT_STREQ(zo_stringarray_getstring(st->membernames, d.member[0].name), "derived_@parent");
    EXPECT_EQ(d.member[0].size, 12);
    EXPECT_EQ(d.member[0].type, 3);
    EXPECT_EQ(member("own").offset, 12);
    // a member of a declared type is an 8-byte reference
    EXPECT_EQ(member("link").type, 14 + zo_vub_compilegettype("point"));
    // The parent takes 12 bytes and the long own takes 8, so link starts at 20 and the type ends
    // at 28. A point is itself 8 bytes wide, so these sums cannot tell a reference from an
    // embedded record; the type code checked above does.
    EXPECT_EQ(member("link").offset, 20);
    EXPECT_EQ(d.size, 28);

    // byte blocks: the code tells how wide the block is
    EXPECT_EQ(member("one").type, 5);
    EXPECT_EQ(member("three").type, 7);
    EXPECT_EQ(member("sixteen").type, 1);
    EXPECT_EQ(member("sixteen").offset, 4);

    // A type without members still gets a size of 8, the same as one declared by typedef.
    EXPECT_EQ(st->types[zo_vub_compilegettype("empty")].size, 8);
    EXPECT_EQ(st->types[zo_vub_compilegettype("handle")].size, 8);
    EXPECT_EQ(st->opentype, -1);
}

// The value of a define is expanded when it is stored, not when it is used. That is why area keeps
// 320 after width is undefined, while the word width is left as it stands.
TEST_F(VubcDecl, DefinesExpandAndUndefineRemovesThem)
{
    ASSERT_EQ(open("define width,320\ndefine area,width\nundefine width\n"), 1) << consoletext();
    EXPECT_EQ(defineValue("area"), "320"); // stored expanded
    EXPECT_EQ(defineValue("width"), "?");
    EXPECT_EQ(expanded("width"), "width");
}

TEST_F(VubcDecl, ConstantsRecordTheirKind)
{
    // The type comes first in the source because a constant can name a declared type as its kind.
    ASSERT_EQ(open("type point,nothing\ndim x,int\nendtype\n"
                   "const c_int,int\nconst c_float,float\nconst c_str,string\nconst c_pt,point\n"),
              1)
        << consoletext();
    zo_tstringarray *k = ptr_tvubcontainer->constant;
    // A constant's kind is kept as the user value of its name in the container's string table: 0,
    // 1 and 2 for the built-in kinds, and 3 plus the type's index for a declared type.
    auto kind = [&](const char *n) {
        return zo_stringarray_getuservalue(k, zo_stringarray_getstringindex(k, n));
    };
    EXPECT_EQ(kind("c_int"), 0);
    EXPECT_EQ(kind("c_float"), 1);
    EXPECT_EQ(kind("c_str"), 2);
    EXPECT_EQ(kind("c_pt"), 3 + zo_vub_compilegettype("point"));
}

// While a template body is being collected, its lines are stored as text. The inner template is
// therefore not declared yet, and its endtemplate closes only the inner level; the second one ends
// outer and is not stored.
TEST_F(VubcDecl, TemplatesKeepNestedBlocksInTheirBody)
{
    ASSERT_EQ(open("template outer,a\ntemplate inner,nothing\nnop\nendtemplate\nmov $d1,a\n"
                   "endtemplate\n"),
              1)
        << consoletext();
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    ASSERT_EQ(st->nbtemplate, 1);
    const zo_tvubcompiletemplate &t = st->templates[0];
    EXPECT_EQ(t.value, 1);
    std::vector<std::string> body(t.lines, t.lines + t.nbline);
    EXPECT_EQ(body, (std::vector<std::string>{"template outer", "template inner,nothing", "nop",
                                              "endtemplate", "mov $d1,a"}));
}

TEST_F(VubcDecl, TemplateExpandsWhereItIsCalled)
{
    zo_tvub *c = compile("template setone,reg\nmov reg,1\nendtemplate\nsetone $d2\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // A template's definition produces no instruction, so the expanded call is instruction 0, with
    // reg replaced by $d2.
    EXPECT_EQ(instructions(c)[0], "mov $d2,1");
}

// The directive does two things: it renames the class being compiled, and it defines the class
// name followed by ::self as "this".
TEST_F(VubcDecl, ClassNamesTheClassAndItsSelf)
{
    ASSERT_EQ(open("class shapes\n"), 1) << consoletext();
    EXPECT_STREQ(compiling()->name, "shapes");
    EXPECT_EQ(defineValue("shapes::self"), "this");
}

// A source that must not compile, with the message it has to leave on the console.
struct Refusal {
    const char *source;
    const char *message;
};

TEST_F(VubcDecl, RefusalsReportTheirMessage)
{
    // Several cases pin rules on names. A const cannot reuse the name of a define, and a member
    // name may be declared once across all types: m in b is refused because a already has it. A
    // missing endtemplate is found only when the source runs out.
    const Refusal cases[] = {
        {"define a\n", "Error: 'define', invalid argument"},
        {"define a,1\ndefine a,2\n", "Error: 'define', define_name error"},
        {"undefine nothere\n", "Error: 'undefine', define_name not defined"},
        {"const k,int\nconst k,int\n", "Error: 'const', const_name error"},
        {"define d,zz\nconst d,int\n", "Error: 'const', const_name allready defined"},
        {"const k,banana\n", "Error: 'const', const_type invalid"},
        {"enum 0\nenum 1\n", "Error: 'enum', can not be used in an 'enum'"},
        {"endenum\n", "Error: 'endenum', used without 'enum'"},
        {"enum -3\ndim below,1\n", "Error: 'dim', invalid argument 2, must be a valid type."},
        {"type t,nothing\ntypedef u\n", "Error: 'typedef', can not be used in an other 'type'."},
        {"type t,nothing\ntype u,nothing\n", "Error: 'type', can not be used in an other 'type'."},
        {"type t,unknown\n", "Error: 'type', inherited_name error"},
        {"typedef t\ntypedef t\n", "Error: 'typedef', type_name error"},
        {"endtype\n", "Error: 'endtype', used without 'type'."},
        {"type a,nothing\ndim m,int\nendtype\ntype b,nothing\ndim m,int\nendtype\n",
         "Error: 'dim', name error."},
        {"type a,nothing\ndim m,banana\nendtype\n",
         "Error: 'dim', invalid argument 2, must be a valid type."},
        {"template t,nothing\nnop\n", "Error: 'template', 'endtemplate' instruction missing"},
        {"template t\n", "Error: 'template', invalid argument"},
        {"endtemplate\n", "Error: 'endtemplate', 'template' instruction missing"},
        {"class me\nclass me\n", "Error: 'class', class allready defined."},
        {"include\n", "Error: 'include', invalid argument"},
    };
    for (const Refusal &r : cases) {
        // Messages pile up on the console, so without this a case could pass on the text of an
        // earlier one.
        console().clear();
        EXPECT_EQ(compile(r.source), nullptr) << r.source;
        EXPECT_TRUE(saw(r.message)) << r.source << " gave:\n" << consoletext();
    }
}

// The handlers are called directly, past the driver that normally deals with conditional lines.
// They need no class: both answer 0 and report an internal error.
TEST_F(VubcDecl, ConditionalLinesReachingAHandlerFail)
{
    char line[] = "ifdef x";
    EXPECT_EQ(zo_vub_compileifdef(nullptr, line, 7), 0);
    EXPECT_TRUE(saw("Error: 'ifdef', internal error"));
    EXPECT_EQ(zo_vub_compileenddef(nullptr, line, 7), 0);
    EXPECT_TRUE(saw("Error: 'enddef', internal error"));
}

TEST_F(VubcDecl, ClassNameOfALoadedClassIsRefused)
{
    zo_tvub *first = compile("class loadedone\nnop\n");
    ASSERT_NE(first, nullptr) << consoletext();
    // The first class is still loaded when the second source is compiled. The different case shows
    // that the name check ignores case.
    EXPECT_EQ(compile("class LOADEDONE\n"), nullptr);
    EXPECT_TRUE(saw("Error: 'class', an other class with same name allready in memory."));
}

} // namespace
