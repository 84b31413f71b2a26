// Tests of the chunk container: exact bytes written, finding chunks by tag,
// walking repeated chunks, the read and write gates, damaged trees, packed data
// and packed strings, and write errors reported at close.
#include "engine/files/tests/file_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/files/zo_crunch.h"
#include "engine/script/zo_vub.h"

using zotest::bytes;
using zotest::putLE32;
using zotest::putText;

namespace
{

// Stands in for the driver's write callback and answers 0, so nothing counts as written.
// WriteErrorIsReportedAtClose hooks it in to make a chunk come out shorter than it should be.
int32_t failingwrite()
{
    return 0;
}

// The nested example: AAAA { int32 1, BBBB { int8 7 } }.
const bytes nested = {'A', 'A', 'A', 'A', 0x15, 0, 0, 0, 1, 0, 0,
                      0,   'B', 'B', 'B', 'B',  9, 0, 0, 0, 7};

// Builds a chunk by hand, independently of the writer under test: the tag, a 32-bit size with the
// low byte first, then the payload. The size counts the 8 header bytes too, so chunk("ITEM", {1})
// is 9 bytes long and stores 9. No padding is added, so whatever follows an odd-sized chunk starts
// at an odd position.
bytes chunk(const std::string &tag, const bytes &payload)
{
    bytes b;
    putText(b, tag);
    putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Joins the parts in order with nothing between them, which makes the chunks neighbours or, when
// passed to chunk(), the children of one parent.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

} // namespace

// Fixture whose helpers answer an open handle; the test closes its chunks and then the file. The
// last argument of zo_file_open is 0 to write and 1 to read. Chunks opened on any handle go on one
// shared stack, whose depth some tests read from ptr_tfileglobal.
class Chunk : public FileTest
{
protected:
    // A handle writing into a fresh memory file of that name.
    static int32_t create(const char *name)
    {
        // Creating the memory file first makes the open below find it under this name. Tests that
        // want a disc file call zo_file_open without this step.
        zo_filememory_directcreate(name);
        int32_t h;
        zo_file_open(name, &h, 0);
        return h;
    }

    // Installs the bytes as a memory file of that name and opens it for reading. A test that uses
    // a name again in a loop uninstalls it first.
    static int32_t open(const char *name, const bytes &data)
    {
        memoryFile(name, data);
        int32_t h;
        zo_file_open(name, &h, 1);
        return h;
    }
};

// ---------------------------------------------------------------------------
// Writing

TEST_F(Chunk, WritesExactBytes)
{
    int32_t h = create("w");
    zo_filechunck_openwrite(h, "AAAA");
    EXPECT_EQ(zo_filechunck_writeint(h, 1), 4);
    zo_filechunck_openwrite(h, "BBBB");
    EXPECT_EQ(zo_filechunck_writeint8(h, 7), 1);
    // Closing a written chunk answers its full size: 8 header bytes and the one int8 give 9.
    EXPECT_EQ(zo_filechunck_close(h), 9);
    // The outer size covers the nested chunk with its header: 8 + 4 + 9 = 21, which is the 0x15
    // stored in the nested example.
    EXPECT_EQ(zo_filechunck_close(h), 21);
    zo_filechunck_openwrite(h, "OBJE");
    EXPECT_EQ(zo_filechunck_close(h), 8);
    zo_filechunck_openwrite(h, "VERS");
    zo_filechunck_writeint(h, 6400);
    EXPECT_EQ(zo_filechunck_close(h), 12);
    zo_file_close(h);
    // 6400 is 0x1900, stored low byte first as 0, 0x19, 0, 0. The three top-level chunks follow
    // each other directly: 21 + 8 + 12 = 41 bytes.
    bytes expected = cat({nested,
                          {'O', 'B', 'J', 'E', 8, 0, 0, 0},
                          {'V', 'E', 'R', 'S', 12, 0, 0, 0, 0, 0x19, 0, 0}});
    EXPECT_EQ(memoryBytes("w"), expected);
}

TEST_F(Chunk, WritesNeedAnOpenWriteChunk)
{
    // The file is opened for reading, so even with a chunk open there is none that accepts writes.
    // Each refused write answers 0 bytes, and the comparison at the end shows the file unchanged.
    int32_t h = open("r", nested);
    EXPECT_EQ(zo_filechunck_writeint(h, 5), 0) << "no chunk open";
    ASSERT_EQ(zo_filechunck_openread(h, 21, "AAAA", 0), 0);
    EXPECT_EQ(zo_filechunck_writeint(h, 5), 0) << "only a read chunk open";
    EXPECT_EQ(zo_filechunck_writedata(h, 3, "abc", 0), 0);
    EXPECT_EQ(zo_filechunck_writepackedstring(h, "x"), 0);
    zo_filechunck_close(h);
    zo_file_close(h);
    EXPECT_EQ(memoryBytes("r"), nested);
}

TEST_F(Chunk, WriteErrorIsReportedAtClose)
{
    // The file is opened without creating a memory file first, so its writes go through the driver
    // callback replaced here. The hook has to be in place before the first chunk header is
    // written.
    hook("zo_driver_filewritecb", (zo_tfunction)&failingwrite);
    int32_t h;
    zo_file_open("broken.bin", &h, 0);
    ASSERT_GE(h, 0);
    zo_filechunck_openwrite(h, "TOPC");
    zo_filechunck_openwrite(h, "INNR");
    zo_filechunck_writeint(h, 3);
    // The writes themselves are not checked in this test; the loss shows when the chunk is closed,
    // as -1 from the close and in zo_file_error.
    EXPECT_EQ(zo_filechunck_close(h), -1);
    EXPECT_EQ(zo_file_error, -1);
    EXPECT_EQ(zo_filechunck_close(h), -1) << "the enclosing chunk misses the same bytes";
    zo_file_close(h);
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(Chunk, FindsNestedChunksAndAnswersTheNextStart)
{
    // Start positions count from the first content byte of the open chunk, or from the file's
    // start when none is open, while a successful search answers an absolute position. AAAA's
    // content begins at 8, so start 4 means position 12, where BBBB is found.
    int32_t h = open("r", nested);
    EXPECT_EQ(zo_filechunck_openread(h, 21, "aaaa", 0), 0) << "tags compare without case";
    int32_t one = 0;
    EXPECT_EQ(zo_filechunck_readint(h, &one), 4);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(zo_filechunck_openread(h, 21, "BBBB", 4), 12);
    int32_t seven = 0;
    EXPECT_EQ(zo_filechunck_readint8(h, &seven), 1);
    EXPECT_EQ(seven, 7);
    EXPECT_EQ(zo_filechunck_getcurrentstart(h), 12);
    EXPECT_EQ(zo_filechunck_getcurrentend(h), 21);
    EXPECT_EQ(zo_filechunck_getsize(h), 21) << "the outermost chunk";
    // Closing a read chunk answers where the next search should start, relative to the enclosing
    // chunk's content: BBBB ends at 21 and AAAA's content begins at 8, so 13. The outermost chunk
    // has no parent, and its close answers the plain position 21.
    EXPECT_EQ(zo_filechunck_close(h), 13);
    EXPECT_EQ(zo_filechunck_openread(h, 21, "BBBB", 13), -1);
    EXPECT_EQ(zo_filechunck_close(h), 21);
    zo_file_close(h);
}

// With start 0 the search begins at position 8 and takes the int32 1 for a tag and the letters
// BBBB for a size, which leads far past the range. A caller must therefore pass a start behind any
// loose values.
TEST_F(Chunk, SearchesThatCannotSucceedAnswerMinusOne)
{
    int32_t h = open("r", nested);
    ASSERT_EQ(zo_filechunck_openread(h, 21, "AAAA", 0), 0);
    // values before the nested chunk are taken for a header and skipped past the range
    EXPECT_EQ(zo_filechunck_openread(h, 21, "BBBB", 0), -1);
    // a limit below the open chunk's end
    EXPECT_EQ(zo_filechunck_openread(h, 20, "BBBB", 4), -1);
    // The only chunk in range, BBBB, is skipped from 12 to 21, the end of the range, without a
    // match.
    EXPECT_EQ(zo_filechunck_openread(h, 21, "CCCC", 4), -1);
    EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 1) << "failed searches push nothing";
    zo_filechunck_close(h);
    EXPECT_EQ(zo_filechunck_openread(h, 21, "AAAA", 21), -1) << "start at the range's end";
    zo_file_close(h);
}

TEST_F(Chunk, AnEmptyChunkClosingTheRangeIsNotReachedBySkipping)
{
    // AAAA { int32 1, BBBB { int8 7 }, OBJE {} }
    bytes file = chunk("AAAA", cat({{1, 0, 0, 0}, chunk("BBBB", {7}), chunk("OBJE", {})}));
    // The file is 29 bytes long: BBBB lies at 12 to 21 and the empty OBJE at 21 to 29. From start
    // 4 the search skips BBBB and reaches 21, but 21 + 8 is not below 29, so it stops without
    // looking at OBJE. Start 13 is position 21 itself, and the first header is examined without
    // that test.
    int32_t h = open("r", file);
    int32_t limit = (int32_t)file.size();
    ASSERT_EQ(zo_filechunck_openread(h, limit, "AAAA", 0), 0);
    EXPECT_EQ(zo_filechunck_openread(h, limit, "OBJE", 4), -1);
    EXPECT_EQ(zo_filechunck_openread(h, limit, "OBJE", 13), 21) << "found where the search starts";
    zo_filechunck_close(h);
    zo_filechunck_close(h);
    zo_file_close(h);
}

TEST_F(Chunk, WalksRepeatedChunksOfOddSizes)
{
    // the last, empty chunk is not looked at behind the skipped one: the search goes on
    // only while the position reached + 8 is below the range's end
    bytes file = chunk(
        "LIST", cat({chunk("VERS", {0, 0x19, 0, 0}), chunk("ITEM", {1}), chunk("SKIP", {9, 9, 9}),
                     chunk("item", {2, 2}), chunk("SKIP", {}), chunk("ITEM", {})}));
    // The children lie at 8, 20, 29, 40, 50 and 58, and LIST ends at 66. After the second match
    // the search resumes at 50, skips the empty SKIP to 58 and stops, because 58 + 8 is not below
    // 66.
    int32_t h = open("list", file);
    ASSERT_EQ(zo_filechunck_openread(h, (int32_t)file.size(), "LIST", 0), 0);
    std::vector<int32_t> sizes;
    int32_t start = 0;
    while (zo_filechunck_openread(h, (int32_t)file.size(), "ITEM", start) != -1) {
        sizes.push_back(zo_filechunck_getcurrentend(h) - zo_filechunck_getcurrentstart(h));
        // The close answer is fed back as the next start, which is the intended way to walk
        // siblings: the first ITEM ends at 29, so the next search starts at 29 - 8 = 21. The chunk
        // must be closed before searching on, or the search would look inside it.
        start = zo_filechunck_close(h);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{9, 10}));
    zo_filechunck_close(h);
    zo_file_close(h);
}

// A size below 8 cannot cover its own header, and a size of 0 would give a search nothing to
// advance by. In the parent case PARE ends at 18 while KIDS, starting at 8 with size 40, claims to
// end at 48.
TEST_F(Chunk, DamagedSizesAnswerMinusOne)
{
    struct Case {
        const char *what;
        bytes file;
        const char *parent, *tag;
    } cases[] = {
        {"size 0 before the tag", cat({{'J', 'U', 'N', 'K', 0, 0, 0, 0}, chunk("GOOD", {})}),
         nullptr, "GOOD"},
        {"size 4 before the tag", cat({{'J', 'U', 'N', 'K', 4, 0, 0, 0}, chunk("GOOD", {})}),
         nullptr, "GOOD"},
        {"found chunk of size 7", {'G', 'O', 'O', 'D', 7, 0, 0, 0}, nullptr, "GOOD"},
        {"found chunk of size 1", {'G', 'O', 'O', 'D', 1, 0, 0, 0, 0, 0}, nullptr, "GOOD"},
        {"negative size", {'G', 'O', 'O', 'D', 0xFF, 0xFF, 0xFF, 0xFF}, nullptr, "GOOD"},
        {"child ends outside its parent", chunk("PARE", {'K', 'I', 'D', 'S', 40, 0, 0, 0, 1, 2}),
         "PARE", "KIDS"},
        {"chunk runs past the limit", {'G', 'O', 'O', 'D', 100, 0, 0, 0, 1}, nullptr, "GOOD"},
        {"truncated header", {'G', 'O', 'O'}, nullptr, "GOOD"},
    };
    for (const Case &c : cases) {
        int32_t h = open("bad", c.file);
        int32_t limit = (int32_t)c.file.size();
        int32_t depth = 0;
        if (c.parent) {
            ASSERT_EQ(zo_filechunck_openread(h, limit, c.parent, 0), 0) << c.what;
            depth = 1;
        }
        EXPECT_EQ(zo_filechunck_openread(h, limit, c.tag, 0), -1) << c.what;
        // A refused chunk must not stay on the stack: the depth is still 1 with the parent open
        // and 0 without one.
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, depth) << c.what;
        if (c.parent)
            zo_filechunck_close(h);
        zo_file_close(h);
        // Frees the name for the next case, which installs different bytes under it.
        zo_filememory_uninstall("bad");
    }
}

// The file is opened but no chunk is, so each read has to answer 0 bytes. The variables start with
// recognisable values, since a reader that stored 0 would otherwise look the same as one that left
// them alone.
TEST_F(Chunk, ReadsNeedAnOpenReadChunk)
{
    int32_t h = open("r", nested);
    // a typed read with no read chunk open leaves the caller's variable as it was
    struct Read {
        const char *what;
        int32_t (*read)(int32_t, int32_t *);
    };
    const Read reads[] = {
        {"int8", zo_filechunck_readint8},
        {"uint8", zo_filechunck_readuint8},
        {"int16", zo_filechunck_readint16},
        {"uint16", zo_filechunck_readuint16},
        {"int", [](int32_t f, int32_t *v) { return zo_filechunck_readint(f, v); }},
    };
    for (const Read &r : reads) {
        int32_t v = 42;
        EXPECT_EQ(r.read(h, &v), 0) << r.what;
        EXPECT_EQ(v, 42) << r.what;
    }
    float f = 1.5f;
    EXPECT_EQ(zo_filechunck_readfloat(h, &f), 0);
    EXPECT_EQ(f, 1.5f);
    double d = 2.5;
    EXPECT_EQ(zo_filechunck_readdouble(h, &d), 0);
    EXPECT_EQ(d, 2.5);
    uint8_t b[4];
    EXPECT_EQ(zo_filechunck_read(h, b, 4), 0);
    EXPECT_EQ(zo_file_getpos(h), 0) << "nothing was read";
    zo_file_close(h);
}

// After the four opens the shared stack holds AAAA, OUTR, BBBB and INNR, alternating between the
// two handles. A close has to pick the topmost chunk of its own handle, not the top of the stack:
// closing on a first takes BBBB although INNR lies above it.
TEST_F(Chunk, InterleavedFilesKeepTheirOwnChunks)
{
    int32_t a = open("a", nested);
    int32_t w = create("w");
    ASSERT_EQ(zo_filechunck_openread(a, 21, "AAAA", 0), 0);
    zo_filechunck_openwrite(w, "OUTR");
    ASSERT_EQ(zo_filechunck_openread(a, 21, "BBBB", 4), 12);
    zo_filechunck_openwrite(w, "INNR");
    EXPECT_EQ(zo_filechunck_writeint(w, 5), 4);
    // the read file's chunks are below and above the write file's on the stack
    EXPECT_EQ(zo_filechunck_close(a), 13);
    EXPECT_EQ(zo_filechunck_close(w), 12);
    EXPECT_EQ(zo_filechunck_close(a), 21);
    // OUTR holds only INNR: 8 + (8 + 4) = 20.
    EXPECT_EQ(zo_filechunck_close(w), 20);
    // With no chunk of this handle left, a close answers 0.
    EXPECT_EQ(zo_filechunck_close(a), 0);
    zo_file_close(a);
    zo_file_close(w);
}

// ---------------------------------------------------------------------------
// Values, data blocks and strings

TEST_F(Chunk, ValuesRoundTrip)
{
    int32_t h = create("v");
    zo_filechunck_openwrite(h, "VALS");
    zo_filechunck_writeint16(h, -300);
    zo_filechunck_writefloat(h, 1.5f);
    zo_filechunck_writedouble(h, -2.25);
    zo_filechunck_writestring(h, "fixed");
    // A plain string takes 512 bytes whatever its length, so the chunk is 8 + 2 + 4 + 8 + 512 =
    // 534 bytes, the limit used when reading it back.
    EXPECT_EQ(zo_filechunck_close(h), 8 + 2 + 4 + 8 + 512);
    zo_file_close(h);

    h = open("v2", memoryBytes("v"));
    ASSERT_EQ(zo_filechunck_openread(h, 534, "vals", 0), 0);
    int32_t i16 = 0, u16 = 0;
    float f = 0;
    double d = 0;
    char text[512];
    // Filled with a letter so that the terminator found later must come from the read and not from
    // the buffer.
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(zo_filechunck_readint16(h, &i16), 2);
    // Goes back to the first value behind the 8-byte header, to read the same two bytes once
    // signed and once unsigned: -300 becomes 65536 - 300 = 65236.
    zo_filechunck_seek(h, 8, 0);
    EXPECT_EQ(zo_filechunck_readuint16(h, &u16), 2);
    EXPECT_EQ(zo_filechunck_readfloat(h, &f), 4);
    EXPECT_EQ(zo_filechunck_readdouble(h, &d), 8);
    EXPECT_EQ(zo_filechunck_readstring(h, text), 512);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u16, 65236);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_STREQ(text, "fixed");
    zo_filechunck_close(h);
    zo_file_close(h);
}

TEST_F(Chunk, PackedDataRoundTripsWithEveryMethod)
{
    bytes data = zotest::pattern(3000, 30);
    // Overwrites the first third with 20 runs of 50 equal bytes, values 0 to 19, and leaves the
    // rest as the pattern made it, so the methods meet both kinds of data.
    for (int32_t i = 0; i < 1000; i++)
        data[(size_t)i] = (uint8_t)(i / 50); // runs and repeats
    for (int32_t method = 0; method <= 5; method++) {
        int32_t h = create("d");
        zo_filechunck_openwrite(h, "DATA");
        // The answer is the number of bytes that went into the chunk after packing. It has to be
        // kept, because the read below is given this size, the unpacked size and the method by its
        // caller.
        int32_t stored = zo_filechunck_writedata(h, (int32_t)data.size(), data.data(), method);
        EXPECT_GT(stored, 0);
        EXPECT_EQ(zo_filechunck_close(h), 8 + stored) << method;
        zo_file_close(h);

        bytes file = memoryBytes("d");
        h = open("d2", file);
        ASSERT_EQ(zo_filechunck_openread(h, (int32_t)file.size(), "DATA", 0), 0);
        bytes back(data.size());
        zo_filechunck_readdata(h, stored, (int32_t)data.size(), back.data(), method);
        EXPECT_EQ(back, data) << "method " << method;
        zo_filechunck_close(h);
        zo_file_close(h);
        // Both names are used again by the next method, so the two files are removed here.
        zo_filememory_uninstall("d");
        zo_filememory_uninstall("d2");
    }
}

TEST_F(Chunk, PackedStringsRoundTripAndStoreTheTerminator)
{
    // The empty string, one with repeats, and the longest that fits: 511 characters and the
    // terminator fill the 512-byte buffer used below.
    for (std::string text : {std::string(), std::string("abcabcabcabc"), std::string(511, 'q')}) {
        int32_t h = create("s");
        zo_filechunck_openwrite(h, "STRG");
        int32_t r = zo_filechunck_writepackedstring(h, text.c_str());
        zo_filechunck_close(h);
        zo_file_close(h);
        bytes file = memoryBytes("s");
        // Behind the 8-byte chunk header come two 16-bit numbers, n at offset 8 and p at offset
        // 10, then p packed bytes. n is the unpacked length with its terminator, so the empty
        // string stores 1 and the longest 512.
        EXPECT_EQ(zotest::getLE16(file, 8), text.size() + 1) << "n counts the terminator";
        // Writing answers the two numbers and the packed bytes, 4 + p; reading the string back
        // must answer the same amount.
        EXPECT_EQ(r, 4 + (int32_t)zotest::getLE16(file, 10));

        h = open("s2", file);
        ASSERT_EQ(zo_filechunck_openread(h, (int32_t)file.size(), "STRG", 0), 0);
        char back[512];
        std::memset(back, 'z', sizeof back);
        EXPECT_EQ(zo_filechunck_readpackedstring(h, back), r);
        EXPECT_EQ(std::string(back), text);
        zo_filechunck_close(h);
        zo_file_close(h);
        zo_filememory_uninstall("s");
        zo_filememory_uninstall("s2");
    }
}

TEST_F(Chunk, DamagedPackedStringStaysInsideTheBuffer)
{
    // n = 2000 would overrun a string buffer; p = 3 bytes follow
    bytes file = chunk("STRG", {0xD0, 0x07, 3, 0, 1, 2, 3});
    // The bytes 0xD0, 0x07 are 0x07D0 = 2000. The chunk's content is 4 + 3 = 7 bytes and the whole
    // file 15.
    int32_t h = open("s", file);
    ASSERT_EQ(zo_filechunck_openread(h, (int32_t)file.size(), "STRG", 0), 0);
    // Twice the size of a string buffer, so that a write beyond 512 bytes lands in memory the test
    // owns and shows at guard[512].
    char guard[1024];
    std::memset(guard, 'z', sizeof guard);
    // The answer still counts all 7 bytes, so a caller adding up sizes stays in step with the
    // file, while the text comes out empty.
    EXPECT_EQ(zo_filechunck_readpackedstring(h, guard), 7);
    EXPECT_EQ(guard[0], 0);
    EXPECT_EQ(guard[512], 'z');
    EXPECT_EQ(zo_file_getpos(h), (int32_t)file.size()) << "the damaged string is skipped";
    zo_filechunck_close(h);
    zo_file_close(h);
}

TEST_F(Chunk, ScriptFunctionsAreRegistered)
{
    // The names can be looked up only after this call has registered them.
    zo_filechunck_ginstall(nullptr);
    for (const char *name :
         {"zo_filechunck_ginstall", "zo_filechunck_openread", "zo_filechunck_readfloat64",
          "zo_filechunck_writevoid", "zo_filechunck_getsize", "zo_filechunck_readpackedstring"})
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(name), nullptr) << name;

    // readint64 through the registry moves 4 bytes into argument 1
    int32_t h = open("r", nested);
    ASSERT_EQ(zo_filechunck_openread(h, 21, "AAAA", 0), 0);
    // Opens a set of arguments for the call: 0 is the handle, 1 receives the value. The result has
    // to be fetched from argument 1 before the matching end call.
    zo_vub_pluginargumentbegin();
    zo_plugin_callbacksetintparameter(0, h);
    zo_plugin_callbacksetintparameter(1, 0);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(
                  zo_plugin_callbackgetnamedfunction("zo_filechunck_readint64")),
              4);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(1), 1);
    zo_vub_pluginargumentend();
    zo_filechunck_close(h);
    zo_file_close(h);
}

TEST_F(Chunk, MemoryAndDiscFilesAnswerEverySearchAndReadAlike)
{
    // packed contents written once, then the same bytes read from either kind of file
    int32_t w = create("packed");
    zo_filechunck_openwrite(w, "STRG");
    zo_filechunck_writepackedstring(w, "hello hello hello");
    zo_filechunck_close(w);
    zo_filechunck_openwrite(w, "DATA");
    // The packed string and this block become two neighbouring chunks that are placed inside LIST
    // below. The stored size and method 3 are needed again when the trace reads the data.
    const bytes data = zotest::pattern(600, 7);
    const int32_t stored = zo_filechunck_writedata(w, (int32_t)data.size(), data.data(), 3);
    zo_filechunck_close(w);
    zo_file_close(w);
    const bytes packed = memoryBytes("packed");
    zo_filememory_uninstall("packed");
    // a list with odd sizes, a damaged child and a header cut by the file's end
    const bytes file =
        cat({chunk("LIST", cat({chunk("VERS", {0, 0x19, 0, 0}), chunk("ITEM", {1}),
                                chunk("SKIP", {9, 9, 9}), chunk("item", {2, 2}), packed,
                                chunk("SKIP", {}), chunk("ITEM", {})})),
             chunk("BADS", {'K', 'I', 'D', 'S', 99, 0, 0, 0}), bytes{'C', 'U', 'T'}});
    const int32_t limit = (int32_t)file.size();

    // Runs one fixed series of searches and reads and records what each answered. It is run on
    // both kinds of file, and the two records must be equal.
    auto trace = [&](int32_t h) {
        std::vector<int64_t> t;
        auto note = [&](int64_t v) {
            // The file position is recorded after each answer, so a search that fails alike but
            // leaves the file somewhere else is noticed too.
            t.push_back(v);
            t.push_back(zo_file_getpos(h));
        };
        note(zo_filechunck_openread(h, limit, "LIST", 0));
        for (const char *tag : {"ITEM", "item", "SKIP", "VERS", "NONE", "Strg"})
            for (int32_t start : {0, 4, 12, 21, 33, 1000}) {
                // LIST stays open during the loop, so the starts count from its content. There 0,
                // 12 and 21 are the beginnings of VERS, ITEM and SKIP, while 4 lies inside VERS
                // and 33 one byte behind the start of the second item.
                const int32_t found = zo_filechunck_openread(h, limit, tag, start);
                note(found);
                if (found < 0)
                    continue;
                // Preset so that a read which stores nothing also leaves a known value in the
                // record. Some chunks found here hold fewer than 4 bytes, and both kinds of file
                // must treat that alike.
                int32_t value = -5;
                note(zo_filechunck_readint(h, &value));
                note(value);
                note(zo_filechunck_close(h));
            }
        note(zo_filechunck_openread(h, limit, "STRG", 0));
        char text[512] = "";
        note(zo_filechunck_readpackedstring(h, text));
        note(std::string(text) == "hello hello hello");
        zo_filechunck_close(h);
        note(zo_filechunck_openread(h, limit, "DATA", 0));
        bytes back(data.size());
        zo_filechunck_readdata(h, stored, (int32_t)data.size(), back.data(), 3);
        note(back == data);
        zo_filechunck_close(h);
        zo_filechunck_close(h);
        note(zo_filechunck_openread(h, limit, "BADS", 0));
        note(zo_filechunck_openread(h, limit, "KIDS", 0));
        zo_filechunck_close(h);
        note(zo_filechunck_openread(h, limit, "CUT", 0));
        // The limit lies 50 bytes behind the file's end and the start at its last 3 bytes, so the
        // file itself, not the limit, cuts the header short.
        note(zo_filechunck_openread(h, limit + 50, "NONE", limit - 3));
        return t;
    };

    int32_t h = open("list", file);
    const std::vector<int64_t> memory = trace(h);
    zo_file_close(h);
    zo_filememory_uninstall("list");
    // Opened without creating a memory file, so the same bytes now go to disc. They are written,
    // closed and opened again for reading before the second trace.
    zo_file_open("list.bin", &h, 0);
    ASSERT_GE(h, 0);
    zo_file_write(h, file.data(), limit);
    zo_file_close(h);
    zo_file_open("list.bin", &h, 1);
    ASSERT_GE(h, 0);
    const std::vector<int64_t> disc = trace(h);
    zo_file_close(h);
    zo_file_kill("list.bin");
    EXPECT_EQ(memory, disc);
    // Makes sure the comparison covered failures as well: the tag NONE alone adds six failed
    // searches, one for each start.
    EXPECT_EQ(std::count(memory.begin(), memory.end(), -1) > 10, true) << "failed searches seen";
}
