// Peeks and pokes of every width, addressof and the casts, all of which leave their
// result in register 0.
#include "engine/script/tests/vm_fixture.h"

namespace vubtest
{
namespace
{

// A class stays loaded throughout, so the registers outlive the classes of each case.
class VmMemory : public VmTest
{
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        assemble("class Keep\n  nop\n");
    }
};

// Runs one instruction line in class M (pointer variable p set to the buffer); ret
// then stops the run and leaves register 0 as the instruction left it.
int32_t runLine(const std::string &line, void *buffer)
{
    std::string error;
    // The tested line becomes instruction 0, and v and w are there for lines that need an int or a
    // float variable as their source.
    zo_tvub *c = zotest::assemble(
        "class M\ndim p,void\ndim v,int,1234\ndim w,float,9.99\n  " + line + "\n  ret\n", &error);
    EXPECT_NE(c, nullptr) << error;
    // EXPECT_NE does not leave the function, so the null class is turned away here. The callers
    // expect 0, so -99 fails their check as well.
    if (!c)
        return -99;
    // Variables are looked up by their full name, class and all. The pointer has to be stored
    // after assembling, which creates the variable, and before the run that reads it.
    int32_t v = zo_stringarray_getstringindex(ptr_tvubcontainer->variablename, "M::p");
    ptr_tvubcontainer->variables[v].value = (intptr_t)buffer;
    int32_t r = zo_vub_execute(c, 0, 0, 0.0f, nullptr);
    // Freed on each call so that the next one can assemble another class M. The callers read $d0,
    // $f0 and $a0 after this point.
    zo_vub_free(c);
    return r;
}

TEST_F(VmMemory, PeeksOfEveryWidth)
{
    // In little-endian order bytes 0 to 3 are the int -16, bytes 4 to 7 the float -3.5 and bytes 8
    // to 11 the int 0x7FFFFFF0. The 9s behind them would show in a result that took in too many
    // bytes.
    alignas(8) uint8_t buffer[16] = {0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0x60, 0xC0,
                                     0xF0, 0xFF, 0xFF, 0x7F, 9, 9, 9,    9};
    double tenth = 0.1;
    struct Peek {
        const char *line;
        int32_t d;
        float f;
        intptr_t a;
    };
    // The int64, uint64 and long forms take four bytes: peekint64 at 8 gives 0x7FFFFFF0 although
    // 9s follow it. peekuint32 still answers -16, as a signed int. The expected 2147483632.0f is
    // itself rounded to 2147483648, the nearest float, just as the converted result is.
    const Peek cases[] = {
        {"peekint8 p,0", -16, -16.0f, -16},
        {"peekuint8 p,0", 240, 240.0f, 240},
        {"peekint16 p,0", -16, -16.0f, -16},
        {"peekuint16 p,0", 65520, 65520.0f, 65520},
        {"peekint32 p,0", -16, -16.0f, -16},
        {"peekuint32 p,0", -16, -16.0f, -16},
        {"peekint64 p,8", 0x7FFFFFF0, 2147483632.0f, 0x7FFFFFF0},
        {"peekuint64 p,0", -16, -16.0f, -16},
        {"peekfloat32 p,4", -3, -3.5f, -3},
        {"peekint p,8", 0x7FFFFFF0, 2147483632.0f, 0x7FFFFFF0},
        {"peekfloat p,4", -3, -3.5f, -3},
        {"peeklong p,0", -16, -16.0f, -16},
        {"peekuint8 p,12", 9, 9.0f, 9},
    };
    for (const Peek &k : cases) {
        EXPECT_EQ(runLine(k.line, buffer), 0);
        EXPECT_EQ(d0(), k.d) << k.line;
        EXPECT_EQ(f0(), k.f) << k.line;
        EXPECT_EQ(a0(), k.a) << k.line;
    }

    alignas(8) uint8_t wide[16];
    std::memcpy(wide, &tenth, 8);
    void *self = wide;
    // The second half holds the buffer's own address, a value wider than 32 bits on usual 64-bit
    // systems, so a peek that cut it short would be noticed.
    std::memcpy(wide + 8, &self, sizeof(self));
    EXPECT_EQ(runLine("peekfloat64 p,0", wide), 0);
    EXPECT_EQ(f0(), 0.1f) << "a double brought to single precision";
    // The int register gets the value truncated, and 0.1 becomes 0.
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(runLine("peekvoid p,8", wide), 0);
    EXPECT_EQ(a0(), (intptr_t)wide) << "a pointer is read whole";

    // through a null address every peek reads 0
    EXPECT_EQ(runLine("peekint p,0", nullptr), 0);
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(f0(), 0.0f);
    EXPECT_EQ(a0(), 0);
    EXPECT_EQ(runLine("peekfloat64 p,0", nullptr), 0);
    EXPECT_EQ(f0(), 0.0f);
}

TEST_F(VmMemory, PokesWriteExactlyTheirWidth)
{
    struct Poke {
        const char *line;
        int32_t at;
        std::vector<uint8_t> bytes;
    };
    // Takes the bytes of a value as they lie in memory, so float and double expectations need not
    // be spelled out by hand.
    auto le = [](const void *p, size_t n) {
        const uint8_t *b = (const uint8_t *)p;
        return std::vector<uint8_t>(b, b + n);
    };
    float m35 = -3.5f;
    // The literal in the listing is single precision first and widened when poked, so the expected
    // bytes are those of 0.1f as a double, not of 0.1.
    double tenth = (double)0.1f;
    float f25 = 2.5f;
    // Too wide a value loses its high bytes: 300 is 0x12C and leaves 0x2C, 74565 is 0x12345 and
    // leaves 0x2345. An int source is converted for a float poke, so 1234 is stored as 1234.0f,
    // and the float 9.99 poked as an int8 becomes 9.
    const Poke cases[] = {
        {"pokeint8 p,1,300", 1, {0x2C}},
        {"pokeint16 p,2,74565", 2, {0x45, 0x23}},
        {"pokeint32 p,0,-2", 0, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"pokeint64 p,4,-2", 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"pokefloat32 p,0,-3.5", 0, le(&m35, 4)},
        {"pokefloat64 p,8,0.1", 8, le(&tenth, 8)},
        {"pokeint p,3,258", 3, {0x02, 0x01, 0x00, 0x00}},
        {"pokefloat p,4,v", 4, {0x00, 0x40, 0x9A, 0x44}},
        {"pokefloat p,4,2.5", 4, le(&f25, 4)},
        {"pokelong p,0,-1", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"pokeint8 p,0,w", 0, {9}},
    };
    for (const Poke &k : cases) {
        alignas(8) uint8_t buffer[24];
        std::memset(buffer, 0xAA, sizeof(buffer));
        EXPECT_EQ(runLine(k.line, buffer), 0);
        // The whole buffer is compared, filler included, so a byte written before or after the
        // expected place fails the case.
        std::vector<uint8_t> expected(24, 0xAA);
        std::copy(k.bytes.begin(), k.bytes.end(), expected.begin() + k.at);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 24), expected) << k.line;
    }

    // a pointer is stored whole
    alignas(8) uint8_t buffer[16];
    std::memset(buffer, 0xAA, sizeof(buffer));
    zo_tvub *c = assemble("class PV\ndim p,void\n  pokevoid p,8,p\n  end 0\n");
    ASSERT_NE(c, nullptr);
    setlong("PV::p", (intptr_t)buffer);
    EXPECT_EQ(run(c), 0);
    void *stored = nullptr;
    std::memcpy(&stored, buffer + 8, sizeof(stored));
    EXPECT_EQ(stored, (void *)buffer);
    EXPECT_EQ(buffer[7], 0xAA);

    // through a null address nothing is written (and nothing breaks)
    EXPECT_EQ(runLine("pokeint p,0,5", nullptr), 0);
}

TEST_F(VmMemory, AddressOfVariablesMembersAndLiterals)
{
    zo_tvub *c = assemble("class Adr\n"
                          "dim v,int,1234\n"
                          "dim p,void\n"
                          "label ofv\n"
                          "  addressof v\n"
                          "  peekint $a0,0\n"
                          "  end $d0\n"
                          "label member\n"
                          "  addressof p.8.int\n"
                          "  end $a0\n"
                          "label literal\n"
                          "  addressof 77\n"
                          "  end $a0\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run(c, "ofv"), 0);
    EXPECT_EQ(d0(), 1234) << "peekint of the address reads the variable";
    // The address is computed and not read through, so a made-up base will do: 0x10000 plus the
    // member's offset 8 gives 0x10008.
    setlong("Adr::p", (intptr_t)0x10000);
    EXPECT_EQ(run(c, "member"), 0);
    EXPECT_EQ(a0(), 0x10008);
    EXPECT_EQ(run(c, "literal"), 0);
    // A literal has no variable behind it, and its own value comes back as the address.
    EXPECT_EQ(a0(), 77);

    // the address itself, whole, in $a0
    zo_tvub *d = assemble("class Adr2\ndim v,int\n  addressof v\n  ret\n");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(run(d), 0);
    // The result is the address of the value field inside the container's variable table, not of
    // the whole entry.
    EXPECT_EQ(a0(), (intptr_t)&cell("Adr2::v")->value);
}

TEST_F(VmMemory, CastsFillRegisterZero)
{
    struct Cast {
        const char *line;
        int32_t d;
        float f;
        intptr_t a;
    };
    // The value is first brought to the target type, then spread over the three registers. So
    // casttoint w leaves 9.0 in $f0, while casttofloat w keeps 9.99 there and gives 9 to the other
    // two. Truncation goes toward zero: -2.5 becomes -2.
    const Cast cases[] = {
        {"casttoint w", 9, 9.0f, 9},        {"casttofloat 7", 7, 7.0f, 7},
        {"casttofloat w", 9, 9.99f, 9},     {"casttolong v", 1234, 1234.0f, 1234},
        {"casttovoid -2.5", -2, -2.0f, -2}, {"casttoint -2.5", -2, -2.0f, -2},
    };
    for (const Cast &k : cases) {
        EXPECT_EQ(runLine(k.line, nullptr), 0);
        EXPECT_EQ(d0(), k.d) << k.line;
        EXPECT_EQ(f0(), k.f) << k.line;
        EXPECT_EQ(a0(), k.a) << k.line;
    }
}

} // namespace
} // namespace vubtest
