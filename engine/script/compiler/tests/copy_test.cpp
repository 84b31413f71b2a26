// The compiler's own copy and append of texts between buffers leave every buffer
// byte for byte as the engine's string copy and append do: cut at 511 characters, a
// null source as an empty text, an unterminated buffer only given its terminator.
#include "engine/script/compiler/tests/compiler_fixture.h"

namespace
{

struct Case {
    const char *name;
    std::string before; // the buffer's text (its other bytes hold 'x')
    bool terminated;    // false: 512 bytes without a terminator
    const char *source; // null for a null source
};

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST(VubcCopy, CopyAndAppendMatchTheEngineStringsByteForByte)
{
    static const std::string longer = repeat('a', 600), full = repeat('b', 511),
                             near = repeat('c', 500);
    const Case cases[] = {
        {"empty into empty", "", true, ""},
        {"short into empty", "", true, "mov $d1,g4"},
        {"short onto text", "add ", true, "g1,g2"},
        {"null source", "keep", true, nullptr},
        {"511 characters", "", true, full.c_str()},
        {"600 characters are cut", "", true, longer.c_str()},
        {"append past the end is cut", near, true, "0123456789abcdefghijklmnop"},
        {"append onto a full buffer", full, true, "z"},
        {"unterminated buffer", "", false, "z"},
    };
    for (const Case &c : cases) {
        for (int32_t append = 0; append < 2; append++) {
            char mine[ZO_STR_SIZE], engine[ZO_STR_SIZE];
            std::memset(mine, 'x', sizeof mine);
            if (c.terminated) {
                std::memcpy(mine, c.before.c_str(), c.before.size() + 1);
            }
            std::memcpy(engine, mine, sizeof mine);
            if (append) {
                zo_vub_compileappend(mine, c.source);
                zo_str_append(engine, c.source);
            } else {
                zo_vub_compilecopy(mine, c.source);
                zo_str_copy(engine, c.source);
            }
            EXPECT_EQ(std::memcmp(mine, engine, sizeof mine), 0)
                << c.name << (append ? " (append)" : " (copy)");
            EXPECT_LT(std::strlen(mine), (size_t)ZO_STR_SIZE) << c.name;
        }
    }
}
