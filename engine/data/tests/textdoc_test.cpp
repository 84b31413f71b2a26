// The text document: plain text in and out, lines and pictures, packing levels,
// scrambling, comparison, and the ETXT chunk with its older layouts and damage.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

#include <string>
#include <vector>

using fieldtest::cat;
using fieldtest::chunk;
using fieldtest::le32;
using zotest::bytes;

namespace
{

// Passes null for the attribute and picture outputs, as only the text is wanted. Reading lines
// unpacks a packed document, so anything that checks the level must do so before calling this.
std::vector<std::string> lines(zo_ttexteditor *d)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        char *text = nullptr;
        zo_winbox_texteditorgetline(d, &text, nullptr, nullptr, i);
        // A null text becomes "<null>", since building a std::string from a null pointer is
        // undefined; it then shows up as an ordinary mismatch.
        out.push_back(text ? text : "<null>");
    }
    return out;
}

// Pairs each line's attribute (first) with its picture index (second), where -1 stands for no
// picture. It reads through the same call as lines(), so it has the same effect on a packed
// document.
std::vector<std::pair<int32_t, int32_t>> entries(zo_ttexteditor *d)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        int32_t a = 0, p = 0;
        zo_winbox_texteditorgetline(d, nullptr, &a, &p, i);
        out.push_back({a, p});
    }
    return out;
}

// Appends the texts in order with no picture. Attributes count up from 10, so line i carries 10 +
// i; later tests rely on that, such as the 12 expected for a third line. The caller frees the
// document.
zo_ttexteditor *document(std::initializer_list<const char *> texts)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    int32_t attribute = 10;
    for (const char *t : texts)
        zo_winbox_texteditorinsertline(d, t, attribute++, -1, -1);
    return d;
}

// A small 16-bit picture whose pixel (0, 0) holds the mark.
zo_tbitmap *picture(const char *name, int32_t mark)
{
    // Four pixels wide and three high, the bounds that the pixel comparison loops use. Whoever
    // inserts the picture into a document hands it over; otherwise the caller must free it.
    zo_tbitmap *p = zo_bitmap_create(name, 4, 3, 16);
    zo_bitmap_setrawpixel(p, 0, 0, mark);
    return p;
}

// One line as it is stored unpacked: 512 bytes, padded with zeros. Text of 512 characters or more
// would fill the cell and leave no terminator.
bytes cell(const std::string &text)
{
    bytes b(text.begin(), text.end());
    b.resize(512, 0);
    return b;
}

// A NAME chunk holding the text as a packed string.
bytes packedname(const std::string &text)
{
    // The terminator is packed along with the text, so "damaged" gives 8.
    int32_t n = (int32_t)text.size() + 1;
    bytes packed((size_t)zo_crunch_getsize(n));
    // Goes in as the source length and comes back as the packed length, which is why the buffer is
    // trimmed to it afterwards.
    int32_t size = n;
    zo_crunch_pack(text.c_str(), nullptr, packed.data(), 0, &size, 3);
    packed.resize((size_t)size);
    bytes payload;
    // The payload starts with two 16-bit lengths, unpacked and then packed, followed by the packed
    // bytes.
    zotest::putLE16(payload, (uint32_t)n);
    zotest::putLE16(payload, (uint32_t)size);
    return chunk("NAME", cat({payload, packed}));
}

} // namespace

class TextDoc : public TextFormatTest
{
protected:
    // Saves the document to a memory file and loads those bytes again. The given document stays
    // with the caller, and saving may change the storage state of its pictures. The result is a
    // second document to free, or null if the load was refused.
    zo_ttexteditor *roundtrip(zo_ttexteditor *d)
    {
        int32_t h = create("doc.etx");
        zo_winbox_texteditorsavechunck(d, h);
        zo_file_close(h);
        // The bytes have to be copied out before the file is dropped.
        bytes image = memoryBytes("doc.etx");
        dropfile("doc.etx");
        return loadimage(image);
    }

    // The handle is closed and the file dropped whether or not the load succeeds, so the same name
    // can be used again after a refused image. A null result is passed on for the test to judge.
    zo_ttexteditor *loadimage(const bytes &image)
    {
        int32_t h = open("image.etx", image);
        zo_ttexteditor *d = zo_winbox_texteditorloadchunck(h, (int32_t)image.size(), 0);
        zo_file_close(h);
        dropfile("image.etx");
        return d;
    }

    // An ETXT image of the given version from its parts.
    static bytes etxt(int32_t version, int32_t level, const bytes &name, const bytes &text,
                      const bytes &xlin, const bytes &bitm = chunk("BITM", le32(0)))
    {
        // The parts are joined in the order VERS, PACK, NAME, TEXT, XLIN, BITM. Empty bytes leave
        // a chunk out altogether, which is how tests build an image with no name or no XLIN.
        return chunk("ETXT", cat({chunk("VERS", le32((uint32_t)version)),
                                  chunk("PACK", le32((uint32_t)level)), name, text, xlin, bitm}));
    }
};

TEST_F(TextDoc, PlainTextIn)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Each file is paired with its expected lines: a TAB gains two spaces in front, a carriage
    // return is dropped, a final newline opens one more empty line, a zero byte is skipped, and
    // 600 characters are cut to 511. The explicit length 3 keeps the zero byte in the string,
    // which would otherwise end at "p".
    const Case cases[] = {
        {std::string("a\tb\r\nc"), {"a  \tb", "c"}},
        {"", {}},
        {"\n", {"", ""}},
        {"x\ny\n", {"x", "y", ""}},
        {std::string("p\0q", 3), {"pq"}},
        {std::string(600, 'w'), {std::string(511, 'w')}},
    };
    for (const Case &c : cases) {
        platform.addDiscFile("in.txt", c.bytes);
        zo_ttexteditor *d = zo_winbox_texteditorloadtxt("in.txt");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(lines(d), c.lines) << c.bytes.size() << " bytes";
        // Lines from plain text have neither an attribute nor a picture, and both are marked -1.
        for (auto e : entries(d))
            EXPECT_EQ(e, std::make_pair(-1, -1));
        zo_winbox_texteditorfree(d);
    }
    // A file that cannot be found gives an empty document, not null, so the caller still has
    // something to free.
    zo_ttexteditor *missing = zo_winbox_texteditorloadtxt("nothing.txt");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(zo_winbox_texteditorgetnbline(missing), 0);
    zo_winbox_texteditorfree(missing);

    // from a buffer a TAB is an ordinary byte and a zero byte ends the text
    const char buffer[] = "a\tb\nc\0d";
    // The size leaves out the literal's own terminator, giving 7 bytes. The zero after "c"
    // therefore lies inside the given length, and the missing "d" shows that the zero itself ended
    // the text.
    zo_ttexteditor *b = zo_winbox_texteditorcreatefrombuffer(buffer, sizeof buffer - 1);
    EXPECT_EQ(lines(b), (std::vector<std::string>{"a\tb", "c"}));
    zo_winbox_texteditorfree(b);
}

TEST_F(TextDoc, PlainTextOut)
{
    zo_ttexteditor *d = document({"x", "y"});
    zo_winbox_texteditorsavetxt(d, "out.txt");
    // In the file, newlines only separate lines, so two lines take 3 bytes. The buffer below ends
    // each line with one and takes 4.
    EXPECT_EQ(zotest::readFile(platform.userFile("out.txt")), (bytes{'x', 10, 'y'}));

    char *text = nullptr;
    // Starts at a value no conversion could return, so an output left unwritten would be noticed.
    int32_t length = -1;
    zo_winbox_texteditorconverttobuffer(d, &text, &length);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(std::string(text, 4), "x\ny\n");
    // The converted buffer belongs to the caller and is released through the engine's allocator.
    zo_mem_deallocdebug(text, __FILE__, __LINE__);

    zo_ttexteditor *empty = zo_winbox_texteditornew();
    // At this point text still holds the address just freed, so the null check proves that the
    // call clears its output for an empty document.
    zo_winbox_texteditorconverttobuffer(empty, &text, &length);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0);
    zo_winbox_texteditorfree(empty);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, LinesAndPositions)
{
    zo_ttexteditor *d = document({"b"});
    // Position 0 pushes "b" down to index 1. Of the negative positions, -1 means append, while -2
    // is ignored.
    zo_winbox_texteditorinsertline(d, "a", 1, -1, 0);
    zo_winbox_texteditorinsertline(d, "c", 3, -1, 2);  // at the count: appends
    zo_winbox_texteditorinsertline(d, "z", 9, -1, 4);  // beyond: nothing
    zo_winbox_texteditorinsertline(d, "z", 9, -1, -2); // nothing
    EXPECT_EQ(lines(d), (std::vector<std::string>{"a", "b", "c"}));

    std::string longer(700, 'k');
    // Replaces "b" in place. The 700 characters are cut to 511, which leaves one byte of the
    // 512-byte cell for the terminator.
    zo_winbox_texteditorsetline(d, longer.c_str(), 7, -1, 1);
    EXPECT_EQ(lines(d)[1], std::string(511, 'k'));
    // Opens two blank lines at index 1, moving the long line from index 1 to index 3.
    zo_winbox_texteditorinsertblock(d, 1, 2);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"a", "", "", std::string(511, 'k'), "c"}));
    // Blank lines made this way start with attribute 0 and picture index 0, not with -1.
    EXPECT_EQ(entries(d)[1], std::make_pair(0, 0));
    // The arguments are a start and a count: indexes 1 to 3 go, which are the two blank lines and
    // the long one.
    zo_winbox_texteditordeleteblock(d, 1, 3);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"a", "c"}));
    // With two lines left, a block of five from index 1 does not fit. It is refused whole, not
    // shortened: "c" at index 1 is still there after the next delete.
    zo_winbox_texteditordeleteblock(d, 1, 5); // past the end: nothing
    zo_winbox_texteditordeleteline(d, 0);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"c"}));

    // The outputs start with junk because index 1 is now past the single line left, and the call
    // must still overwrite all three.
    char *text = (char *)"junk";
    int32_t a = 5, p = 5;
    zo_winbox_texteditorgetline(d, &text, &a, &p, 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(p, 0);
    zo_winbox_texteditordeleteallline(d);
    EXPECT_EQ(zo_winbox_texteditorgetnbline(d), 0);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, PicturesAndTheirIndexes)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    zo_tbitmap *p0 = picture("leaf", 1), *p1 = picture("stone", 2);
    // The return value is the picture's index in the document's list, or -1 when there is no
    // picture to add.
    EXPECT_EQ(zo_winbox_texteditorinsertbitmap(d, p0), 0);
    EXPECT_EQ(zo_winbox_texteditorinsertbitmap(d, p1), 1);
    EXPECT_EQ(zo_winbox_texteditorinsertbitmap(d, nullptr), -1);
    // The pictures go in before the lines, because a line's picture index is checked against the
    // list as it is inserted; 5 with two pictures listed becomes -1.
    zo_winbox_texteditorinsertline(d, "p0", 0, 0, -1);
    zo_winbox_texteditorinsertline(d, "p1", 0, 1, -1);
    zo_winbox_texteditorinsertline(d, "none", 0, -1, -1);
    zo_winbox_texteditorinsertline(d, "p5", 0, 5, -1);
    EXPECT_EQ(entries(d)[3].second, -1) << "an index outside the list is stored as -1";

    // Removing picture 0 shifts the second one down to index 0, and the lines follow: those that
    // used 0 drop to -1 and those that used 1 now use 0. The stored indexes 0, 1, -1, -1 become
    // -1, 0, -1, -1.
    zo_winbox_texteditordeletebitmap(d, 0);
    EXPECT_EQ(zo_winbox_texteditorgetnbbitmap(d), 1);
    EXPECT_EQ(zo_winbox_texteditorgetptrbitmap(d, 0), p1);
    EXPECT_EQ(zo_winbox_texteditorgetptrbitmap(d, 1), nullptr);
    std::vector<int32_t> pictures;
    for (auto e : entries(d))
        pictures.push_back(e.second);
    EXPECT_EQ(pictures, (std::vector<int32_t>{-1, 0, -1, -1}));
    // a removed picture goes back to the caller; the document frees what it lists
    zo_bitmap_free(p0);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, PicturesAreReplacedByNameCopiedSavedAndFreedWithTheDocument)
{
    // Block count taken before anything is allocated. It is compared again at the very end, so
    // each document and picture made in between must be freed by then.
    int32_t before = zo_lowmem_getnbusedblock();
    zo_ttexteditor *d = document({"a", "b"});
    zo_winbox_texteditorinsertbitmap(d, picture("Leaf", 1));
    zo_winbox_texteditorinsertbitmap(d, picture("stone", 2));
    // Matches "Leaf" apart from case, so it takes over slot 0 and the list stays at two. The test
    // keeps no pointer to the replaced picture; the final block count shows that the document
    // released it.
    zo_tbitmap *newer = picture("LEAF", 3);
    EXPECT_EQ(zo_winbox_texteditorinsertbitmap(d, newer), 0) << "same name, any case";
    EXPECT_EQ(zo_winbox_texteditorgetnbbitmap(d), 2);
    EXPECT_EQ(zo_winbox_texteditorgetptrbitmap(d, 0), newer);
    // Adding a picture that is already listed must not free it as a replaced one, since the slot
    // would then point to released memory.
    EXPECT_EQ(zo_winbox_texteditorinsertbitmap(d, newer), 0) << "the same picture again";

    zo_ttexteditor *copy = zo_winbox_texteditorcopy(d);
    ASSERT_EQ(zo_winbox_texteditorgetnbbitmap(copy), 2);
    // Index 1 is "stone", whose mark is 2; finding the mark in the copy shows that the pixels were
    // duplicated too.
    zo_tbitmap *copied = zo_winbox_texteditorgetptrbitmap(copy, 1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, zo_winbox_texteditorgetptrbitmap(d, 1)) << "a copy of its own";
    EXPECT_EQ(zo_bitmap_getrawpixel(copied, 0, 0), 2);
    zo_winbox_texteditorfree(copy);

    zo_ttexteditor *back = roundtrip(d);
    ASSERT_NE(back, nullptr);
    // The state is read from the source document, not the loaded one: saving converts its pictures
    // in place.
    EXPECT_EQ(zo_bitmap_getcrunch(zo_winbox_texteditorgetptrbitmap(d, 0)), 6)
        << "saving brings the pictures to storage state 6";
    ASSERT_EQ(zo_winbox_texteditorgetnbbitmap(back), 2);
    for (int32_t i = 0; i < 2; i++) {
        zo_tbitmap *p = zo_winbox_texteditorgetptrbitmap(back, i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_STREQ(zo_bitmap_getname(p), i == 0 ? "LEAF" : "stone");
        EXPECT_EQ(zo_bitmap_getcrunch(p), 6);
        // storage state 6 may round colours: the loaded picture equals the saved one
        zo_tbitmap *saved = zo_winbox_texteditorgetptrbitmap(d, i);
        // Both pictures are brought to state 0 before their raw pixels are read. This alters them
        // in place, so the state 6 checks have to come first.
        ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
        ASSERT_EQ(zo_bitmap_crunch(saved, 0), 0);
        for (int32_t y = 0; y < 3; y++)
            for (int32_t x = 0; x < 4; x++)
                EXPECT_EQ(zo_bitmap_getrawpixel(p, x, y), zo_bitmap_getrawpixel(saved, x, y));
    }
    zo_winbox_texteditorfree(back);
    zo_winbox_texteditorfree(d);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before) << "every picture went with its document";
}

TEST_F(TextDoc, PackingKeepsEveryLine)
{
    for (int32_t level = 1; level <= 5; level++) {
        zo_ttexteditor *d = document({"first line", "", "third\twith a tab"});
        zo_winbox_texteditorsetname(d, "Packed");
        zo_winbox_texteditorcrunch(d, level);
        EXPECT_EQ(d->level, level);
        // Three plain lines take 3 * 512 = 1536 bytes, so a packed block must be smaller than
        // that.
        EXPECT_LT(d->linesize, 3 * 512) << "level " << level;
        // saving keeps the packed blocks as they are
        zo_ttexteditor *back = roundtrip(d);
        ASSERT_NE(back, nullptr) << "level " << level;
        // Checked before lines(back), because the first read of a line sets the level to 0.
        EXPECT_EQ(back->level, level);
        EXPECT_EQ(lines(back), (std::vector<std::string>{"first line", "", "third\twith a tab"}));
        EXPECT_EQ(entries(back)[2], std::make_pair(12, -1));
        EXPECT_EQ(back->level, 0) << "reading lines unpacks";
        // By now the loaded document is plain while the source was packed and has not been read
        // line by line; the two still compare equal.
        EXPECT_EQ(zo_winbox_texteditorcmp(d, back), 0);
        zo_winbox_texteditorfree(back);
        zo_winbox_texteditorfree(d);
    }
    zo_ttexteditor *none = zo_winbox_texteditornew();
    zo_winbox_texteditorcrunch(none, 3);
    EXPECT_EQ(none->level, 0) << "a document without lines stays plain";
    zo_winbox_texteditorfree(none);
}

TEST_F(TextDoc, ScramblingIsUndoneByTheSamePassword)
{
    // Covers an ordinary word, bytes above 127, which are negative where char is signed, and a
    // single character at the top of the printable range.
    const char *passwords[] = {"secret", "\xe9\xff\x80x", "~"};
    for (const char *password : passwords) {
        zo_ttexteditor *d = document({"Hello, World! ~ 0123", "\tTab\x01"});
        zo_winbox_texteditorencrypt(d, password);
        std::vector<std::string> scrambled = lines(d);
        EXPECT_NE(scrambled[0], "Hello, World! ~ 0123") << password;
        for (char c : scrambled[0])
            EXPECT_TRUE(c >= 32 && c <= 126) << "printable stays printable";
        // Characters outside 32 to 126 are left as they are: the TAB at index 0 and the byte 1 at
        // index 4.
        EXPECT_EQ(scrambled[1][0], '\t');
        EXPECT_EQ(scrambled[1][4], '\x01');
        zo_winbox_texteditordecrypt(d, password);
        EXPECT_EQ(lines(d), (std::vector<std::string>{"Hello, World! ~ 0123", "\tTab\x01"}));
        zo_winbox_texteditorfree(d);
    }
    // one character of value v: the running sum adds v, 2v, 3v
    zo_ttexteditor *d = document({"   "});
    // Each space has code 32, so adding 1, 2 and 3 gives 33, 34 and 35, which are the characters
    // !, " and #.
    zo_winbox_texteditorencrypt(d, "\x01");
    EXPECT_EQ(lines(d)[0], "!\"#");
    zo_winbox_texteditorencrypt(d, "");
    EXPECT_EQ(lines(d)[0], "!\"#") << "an empty password changes nothing";
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, Comparison)
{
    // Both documents number their attributes from 10, so the two differ only in letter case.
    zo_ttexteditor *a = document({"Alpha", "beta"});
    zo_ttexteditor *b = document({"alpha", "BETA"});
    EXPECT_EQ(zo_winbox_texteditorcmp(a, b), -1);
    EXPECT_EQ(zo_winbox_texteditorcmpcase(a, b), 0);
    zo_winbox_texteditorsetname(b, "other");
    EXPECT_EQ(zo_winbox_texteditorcmpcase(a, b), -1) << "names differ";
    // The copy takes the name and attributes along with the text, as the comparison looks at all
    // of them.
    zo_ttexteditor *c = zo_winbox_texteditorcopy(a);
    EXPECT_EQ(zo_winbox_texteditorcmp(a, c), 0);
    // The text stays "Alpha" and only the attribute moves from 10 to 99, so a mismatch can come
    // from nothing else.
    zo_winbox_texteditorsetline(c, "Alpha", 99, -1, 0);
    EXPECT_EQ(zo_winbox_texteditorcmp(a, c), -1) << "attributes differ";
    EXPECT_EQ(zo_winbox_texteditorcmp(a, nullptr), -1);
    zo_winbox_texteditorfree(a);
    zo_winbox_texteditorfree(b);
    zo_winbox_texteditorfree(c);
}

TEST_F(TextDoc, ChunkWrittenAndReadBack)
{
    zo_ttexteditor *d = document({"x", "y"});
    zo_winbox_texteditorsetname(d, "notes");
    int32_t h = create("doc.etx");
    zo_winbox_texteditorsavechunck(d, h);
    // Writes a second chunk straight after the first. It forms the last 8 bytes of the image,
    // which are checked separately below.
    zo_winbox_texteditorsavechunck(nullptr, h);
    zo_file_close(h);
    bytes image = memoryBytes("doc.etx");
    dropfile("doc.etx");

    // The expected image without its NAME chunk. XLIN holds the byte size of its entries, 2 * 8 =
    // 16, then the count 2, then an attribute and a picture index for each line, with 0xFFFFFFFF
    // as -1.
    bytes expected =
        cat({etxt(6400, 0, bytes(), chunk("TEXT", cat({le32(2), cell("x"), cell("y")})),
                  chunk("XLIN", cat({le32(16), le32(2), le32(10), le32(0xFFFFFFFF), le32(11),
                                     le32(0xFFFFFFFF)})))});
    // the name is a packed string: compare around it
    size_t namestart = 8 + 12 + 12;
    ASSERT_GT(image.size(), namestart + 8);
    EXPECT_EQ(std::string(image.begin() + namestart, image.begin() + namestart + 4), "NAME");
    // A chunk's size field counts its own 8-byte header, as the empty ETXT with size 8 shows.
    // Skipping namesize bytes from the start of NAME thus removes the whole chunk.
    uint32_t namesize = zotest::getLE32(image, namestart + 4);
    bytes withoutname(image.begin(), image.begin() + namestart);
    withoutname.insert(withoutname.end(), image.begin() + namestart + namesize, image.end());
    // The outer header is left out of the comparison because its size in the written image
    // includes NAME and so cannot match.
    bytes expectedbody(expected.begin() + 8, expected.end());
    bytes body(withoutname.begin() + 8, withoutname.end() - 8);
    EXPECT_EQ(body, expectedbody);
    EXPECT_EQ(bytes(image.end() - 8, image.end()), (bytes{'E', 'T', 'X', 'T', 8, 0, 0, 0}))
        << "a null document writes an empty ETXT";

    zo_ttexteditor *back = loadimage(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_winbox_texteditorcmp(d, back), 0);
    EXPECT_STREQ(zo_winbox_texteditorgetname(back), "notes");
    zo_winbox_texteditorfree(back);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, OlderLayouts)
{
    // In these layouts the name is a plain 512-byte cell, not a packed string.
    bytes plainname = chunk("NAME", cell("old"));
    // The older XLIN has no leading byte size: just the count 1, then attribute 4 and picture -1.
    bytes xlinold = chunk("XLIN", cat({le32(1), le32(4), le32(0xFFFFFFFF)}));
    // below 4437 the lines are packed with the PACK method and the document is plain
    bytes lines1 = cell("from the past");
    bytes packed(zo_crunch_getsize(512));
    int32_t size = 512;
    ASSERT_EQ(zo_crunch_pack(lines1.data(), nullptr, packed.data(), 0, &size, 3), 0);
    packed.resize((size_t)size);
    // PACK says 3, yet the loaded document must report level 0, because its lines are unpacked
    // during the load.
    bytes image = etxt(4000, 3, plainname, chunk("TEXT", cat({le32(1), packed})), xlinold);
    zo_ttexteditor *d = loadimage(image);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->level, 0);
    EXPECT_STREQ(d->name, "old");
    EXPECT_EQ(lines(d), (std::vector<std::string>{"from the past"}));
    EXPECT_EQ(entries(d)[0], std::make_pair(4, -1));
    zo_winbox_texteditorfree(d);

    // 4437 to 5456: packed lines with plain entries come back plain
    image = etxt(5000, 3, plainname, chunk("TEXT", cat({le32(1), packed})), xlinold);
    d = loadimage(image);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"from the past"}));
    EXPECT_EQ(entries(d)[0], std::make_pair(4, -1));
    zo_winbox_texteditorfree(d);

    // below 258 there is no name; below 2052 no text at all
    image = etxt(200, 0, bytes(), chunk("TEXT", cat({le32(1), cell("t")})), xlinold);
    EXPECT_EQ(loadimage(image), nullptr);
    // Version 2052 is the first that loads with text. With PACK at 0 the line is stored as a plain
    // cell.
    image = etxt(2052, 0, plainname, chunk("TEXT", cat({le32(1), cell("t")})), xlinold);
    d = loadimage(image);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"t"}));
    zo_winbox_texteditorfree(d);
}

TEST_F(TextDoc, DamagedChunksAreRefused)
{
    // A valid name, so that no case is refused because of it.
    bytes name = packedname("damaged");
    // A sound table for one line: 8 bytes of entries, count 1, attribute 0, picture 0. Cases that
    // damage something else use it unchanged.
    bytes xlin1 = chunk("XLIN", cat({le32(8), le32(1), le32(0), le32(0)}));
    bytes bitm = chunk("BITM", le32(0));
    struct Case {
        const char *what;
        bytes image;
    };
    // Fills a whole cell with no zero byte. It is kept out of the table because it is repaired,
    // not refused.
    bytes unterminated(512, 'u');
    // Each case spoils one part of an otherwise well-formed chunk. A million lines would need
    // 512,000,000 bytes where only one cell follows, and 0xFFFFFFFF reads as a count of -1.
    const Case cases[] = {
        {"line count beyond the data",
         etxt(6400, 0, name, chunk("TEXT", cat({le32(1000000), cell("a")})), xlin1)},
        {"negative line count", etxt(6400, 0, name, chunk("TEXT", le32(0xFFFFFFFF)), xlin1)},
        {"entry count unlike the line count",
         etxt(6400, 0, name, chunk("TEXT", cat({le32(1), cell("a")})),
              chunk("XLIN", cat({le32(16), le32(2), le32(0), le32(0), le32(0), le32(0)})))},
        {"entries shorter than their count",
         etxt(6400, 0, name, chunk("TEXT", cat({le32(1), cell("a")})),
              chunk("XLIN", cat({le32(8), le32(1)})))},
        {"unknown level", etxt(6400, 9, name, chunk("TEXT", cat({le32(1), cell("a")})), xlin1)},
        {"packed lines that do not unpack",
         etxt(6400, 3, name, chunk("TEXT", cat({le32(1), bytes{0xFF, 0xFF, 0xFF}})),
              chunk("XLIN", cat({le32(3), le32(1), bytes{1, 2, 3}})))},
        {"picture count beyond the chunk",
         etxt(6400, 0, name, chunk("TEXT", cat({le32(1), cell("a")})), xlin1,
              chunk("BITM", le32(5000)))},
        {"missing XLIN", etxt(6400, 0, name, chunk("TEXT", cat({le32(1), cell("a")})), bytes())},
    };
    for (const Case &c : cases) {
        zotest::consoleLines().clear();
        EXPECT_EQ(loadimage(c.image), nullptr) << c.what;
    }
    // a line without its terminator is cut to 511 characters
    zo_ttexteditor *d =
        loadimage(etxt(6400, 0, name, chunk("TEXT", cat({le32(1), unterminated})), xlin1));
    ASSERT_NE(d, nullptr);
    // The last of the 512 bytes gives way to the terminator, leaving 511 characters.
    EXPECT_EQ(lines(d), (std::vector<std::string>{std::string(511, 'u')}));
    zo_winbox_texteditorfree(d);

    // A chunk with another tag gives null and a console message.
    EXPECT_EQ(loadimage(chunk("OBJE", bytes())), nullptr);
    EXPECT_TRUE(printed("zo_winbox_texteditorloadchunck() error: [ETXT] not found!"));
}

TEST_F(TextDoc, FilesByName)
{
    zo_ttexteditor *d = document({"saved"});
    // The memory file is set up under this name first, so that the save and the load by name both
    // go to it.
    zo_filememory_directcreate("doc.etx");
    zo_winbox_texteditorsave(d, "doc.etx");
    zo_ttexteditor *back = zo_winbox_texteditorload("doc.etx");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_winbox_texteditorcmp(d, back), 0);
    zo_winbox_texteditorfree(back);
    dropfile("doc.etx");

    // Loading by name differs here from loading a chunk, where bad input gives null.
    zo_ttexteditor *missing = zo_winbox_texteditorload("nowhere.etx");
    ASSERT_NE(missing, nullptr) << "a missing file is an empty document";
    EXPECT_EQ(zo_winbox_texteditorgetnbline(missing), 0);
    zo_winbox_texteditorfree(missing);
    zo_winbox_texteditorfree(d);

    int32_t a = 0, b = 0;
    // The startup cursor is set without naming a document, so it is shared state that outlives the
    // ones freed above. Two different values would reveal swapped outputs.
    zo_winbox_texteditorsetstartupcursor(3, 4);
    zo_winbox_texteditorgetstartupcursor(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
}
