// The FIEL chunk: the layout written, fields saved and read back whole (sub-fields,
// ids, colours, documents), the KINF tag and the older layout, damaged chunks, and
// the engine field's packing level of the system services.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_sys.h"

#include <string>
#include <vector>

using fieldtest::cat;
using fieldtest::chunk;
using fieldtest::le32;
using fieldtest::slot;
using zotest::bytes;

namespace
{

// Two fields hold the same keys, ids, colours, sub-fields and document lines.
void expectsame(zo_tfield *a, zo_tfield *b, const std::string &where = "top")
{
    // These assertions leave only this helper when they fail, so the calling test goes on; here
    // they keep the code below from reading through a null b.
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a)
        return;
    EXPECT_STREQ(a->name, b->name) << where;
    ASSERT_EQ(a->nbkey, b->nbkey) << where;
    for (int32_t i = 0; i < a->nbkey; i++) {
        const zo_tfieldkey &x = a->key[i], &y = b->key[i];
        std::string at = where + "/" + x.name;
        // The slots are compared over their full width, so bytes behind the terminator must match
        // too, which a string comparison would miss.
        EXPECT_EQ(0, memcmp(x.name, y.name, sizeof x.name)) << at;
        EXPECT_EQ(0, memcmp(x.value, y.value, sizeof x.value)) << at;
        EXPECT_EQ(0, memcmp(x.control, y.control, sizeof x.control)) << at;
        EXPECT_EQ(x.id, y.id) << at;
        EXPECT_EQ(x.color, y.color) << at;
        // Recursion walks the sub-fields and ends where both are null; the place text grows into a
        // path such as top/tint/depth that names the differing key.
        expectsame(x.field, y.field, at);
    }
    ASSERT_EQ(a->texteditor == nullptr, b->texteditor == nullptr) << where;
    if (a->texteditor) {
        EXPECT_EQ(zo_winbox_texteditorcmp(a->texteditor, b->texteditor), 0) << where;
    }
}

// One key of NODE as the writer stores it.
bytes keychunks(const std::string &name, const std::string &value, const std::string &control,
                int32_t id, uint32_t color, const bytes &sub = chunk("FIEL", bytes()))
{
    // Slot widths are fixed, so a key with the default empty FIEL takes 72 + 136 + 72 + 12 + 12 +
    // 8 = 312 bytes, headers included.
    return cat({chunk("KEY_", slot(name, 64)), chunk("VALU", slot(value, 128)),
                chunk("CTRL", slot(control, 64)), chunk("IDEN", le32((uint32_t)id)),
                chunk("COLO", le32(color)), sub});
}

bytes fiel(int32_t version, const bytes &body, const char *tag = "FIEL")
{
    // PACK is 0 here, so an older-layout body goes in unpacked; packed images are put together by
    // hand.
    return chunk(tag, cat({chunk("VERS", le32((uint32_t)version)), chunk("PACK", le32(0)), body}));
}

// The count is written as given and not taken from the keys, so that damaged images can claim more
// keys than they hold.
bytes node(int32_t count, const bytes &keys)
{
    return chunk("NODE", cat({le32((uint32_t)count), keys}));
}

} // namespace

// Sends fields through memory files: saved turns a field into its bytes and loaded turns bytes
// into a field, which the caller must free. The engine field is process-wide and its packing level
// goes into saved chunks, so it is cleared before and after each test.
class FieldChunk : public TextFormatTest
{
protected:
    void SetUp() override
    {
        TextFormatTest::SetUp();
        zo_sys_setfield(nullptr);
    }
    void TearDown() override
    {
        zo_sys_setfield(nullptr);
        TextFormatTest::TearDown();
    }

    bytes saved(zo_tfield *f)
    {
        int32_t h = create("f.fld");
        zo_field_savechunck(f, h);
        zo_file_close(h);
        // The bytes are copied after the handle is closed and before the file is dropped, which
        // frees the name for the next call.
        bytes image = memoryBytes("f.fld");
        dropfile("f.fld");
        return image;
    }

    zo_tfield *loaded(const bytes &image)
    {
        int32_t h = open("in.fld", image);
        zo_tfield *f = zo_field_loadchunck(h, (int32_t)image.size(), 0);
        zo_file_close(h);
        dropfile("in.fld");
        return f;
    }
};

TEST_F(FieldChunk, EmptyFieldLayout)
{
    zo_tfield *f = zo_field_new();
    zo_field_setname(f, "options");
    bytes image = saved(f);
    // FIEL { VERS PACK NAME NODE{0} ETXT GRPH }, the name as a packed string
    ASSERT_GE(image.size(), 8u + 12 + 12 + 8);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "FIEL");
    // The stored size counts the 8 header bytes as well as the content, so it equals the whole
    // image.
    EXPECT_EQ(zotest::getLE32(image, 4), image.size());
    bytes head(image.begin() + 8, image.begin() + 32);
    EXPECT_EQ(head, cat({chunk("VERS", le32(6400)), chunk("PACK", le32(0))}));
    EXPECT_EQ(std::string(image.begin() + 32, image.begin() + 36), "NAME");
    // NAME starts at 32 and its size, header included, lies at 36; adding the two skips the packed
    // name without fixing its length.
    size_t afternaming = 32 + zotest::getLE32(image, 36);
    bytes tail(image.begin() + afternaming, image.end());
    EXPECT_EQ(tail, cat({node(0, bytes()), chunk("ETXT", bytes()), chunk("GRPH", bytes())}));

    zo_tfield *back = loaded(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_field_getnbkey(back), 0);
    EXPECT_STREQ(zo_field_getname(back), "options");
    EXPECT_EQ(zo_field_gettexteditor(back), nullptr);
    zo_field_free(back);
    zo_field_free(f);

    EXPECT_EQ(saved(nullptr), chunk("FIEL", bytes())) << "a null field is an empty FIEL";
    EXPECT_EQ(loaded(chunk("FIEL", bytes())), nullptr);
}

TEST_F(FieldChunk, EverythingComesBack)
{
    zo_tfield *f = zo_field_new();
    zo_field_setname(f, "actor");
    zo_field_insertkey(f, "speed", "12", "int1");
    zo_field_insertkey(f, "tint", "1,2,3,4", "color");
    zo_field_setindexedkeyid(f, 1, -7);
    zo_field_setindexedkeycolor(f, 1, 255, 128, 0, 9);
    zo_tfield *sub = zo_field_new();
    zo_field_setname(sub, "inner");
    zo_field_insertkey(sub, "depth", "2", "");
    zo_tfield *subsub = zo_field_new();
    zo_field_insertkey(subsub, "leaf", "x", "string");
    // The set calls hand sub, subsub and doc over to their holders, so only f is freed at the end.
    zo_field_setindexedkeyfield(sub, 0, subsub);
    zo_field_setindexedkeyfield(f, 1, sub);
    zo_ttexteditor *doc = zo_winbox_texteditornew();
    zo_winbox_texteditorsetname(doc, "notes");
    zo_winbox_texteditorinsertline(doc, "first", 3, -1, -1);
    zo_winbox_texteditorinsertline(doc, "second", 4, -1, -1);
    zo_field_settexteditor(f, doc);
    // bytes behind a terminator are part of the slot and are kept
    f->key[0].value[100] = 'z';

    bytes image = saved(f);
    zo_tfield *back = loaded(image);
    ASSERT_NE(back, nullptr);
    expectsame(f, back);
    EXPECT_EQ(back->key[0].value[100], 'z');
    EXPECT_EQ(zo_field_getindexedkeyfield(back, 0), nullptr) << "an empty FIEL is no sub-field";
    EXPECT_EQ(saved(back), image) << "saving what was read writes the same bytes";
    zo_field_free(back);

    // by name through a file
    zo_filememory_directcreate("actor.fld");
    zo_field_save(f, "actor.fld");
    back = zo_field_load("actor.fld");
    ASSERT_NE(back, nullptr);
    expectsame(f, back);
    zo_field_free(back);
    dropfile("actor.fld");
    EXPECT_EQ(zo_field_load("absent.fld"), nullptr);
    zo_field_free(f);
}

TEST_F(FieldChunk, KinfAndMissingSubChunks)
{
    // KINF stands for FIEL; a key without IDEN and COLO keeps zeros there
    bytes keys = cat({chunk("KEY_", slot("a", 64)), chunk("VALU", slot("1", 128)),
                      chunk("CTRL", slot("bool", 64)), chunk("FIEL", bytes())});
    zo_tfield *f = loaded(fiel(6400, node(1, keys), "KINF"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zo_field_getnbkey(f), 1);
    EXPECT_STREQ(zo_field_getindexedkeycontrol(f, 0), "bool");
    EXPECT_EQ(zo_field_getindexedkeyid(f, 0), 0);
    EXPECT_EQ(f->key[0].color, 0u);
    zo_field_free(f);

    // loading does not normalise
    f = loaded(fiel(6400, node(1, keychunks("b", "yes", "bool", 1, 2))));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "yes");
    zo_field_free(f);
}

TEST_F(FieldChunk, OlderLayout)
{
    // The older layout keeps the names together in one KEY_ and the values in one VALU, each block
    // headed by its own count.
    bytes names = cat({slot("first", 64), slot("second", 64)});
    bytes values = cat({slot("1", 128), slot("2", 128), slot("beyond", 128)});
    bytes body = cat({chunk("KEY_", cat({le32(2), names})), chunk("VALU", cat({le32(3), values}))});
    // Two names meet three values: the names set the key count, so beyond is dropped. 2066 is the
    // last version read this way, as the end of the test shows with 2067.
    zo_tfield *f = loaded(fiel(2066, body));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zo_field_getnbkey(f), 2);
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 1), "second");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "2");
    EXPECT_STREQ(zo_field_getindexedkeycontrol(f, 0), "");
    zo_field_free(f);

    // packed with the PACK method (3 here)
    bytes packednames(zo_crunch_getsize(128));
    // size goes in as the raw length, 2 names of 64 bytes, and comes back as the packed length, to
    // which the buffer is then cut.
    int32_t size = 128;
    ASSERT_EQ(zo_crunch_pack(names.data(), nullptr, packednames.data(), 0, &size, 3), 0);
    packednames.resize((size_t)size);
    bytes packedvalues(zo_crunch_getsize(256));
    int32_t vsize = 256;
    ASSERT_EQ(zo_crunch_pack(values.data(), nullptr, packedvalues.data(), 0, &vsize, 3), 0);
    packedvalues.resize((size_t)vsize);
    // Both counts stay outside the packed bytes. fiel cannot build this image, as it writes PACK
    // 0.
    bytes packed = chunk("FIEL", cat({chunk("VERS", le32(1000)), chunk("PACK", le32(3)),
                                      chunk("KEY_", cat({le32(2), packednames})),
                                      chunk("VALU", cat({le32(2), packedvalues}))}));
    f = loaded(packed);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zo_field_getnbkey(f), 2);
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "first");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "1");
    zo_field_free(f);

    // 2067 expects NODE
    EXPECT_EQ(loaded(fiel(2067, body)), nullptr);
}

TEST_F(FieldChunk, DamagedChunksAreRefused)
{
    bytes one = keychunks("k", "v", "", 0, 0);
    struct Case {
        const char *what;
        bytes image;
    };
    // Most images pair a wrong claim with the bytes at hand. A count of 100000000 stands before
    // one 312-byte key; a count of 2 is followed by one key and 8 zero bytes, room for a header
    // but with no KEY_ tag; three older names need 192 bytes and find 64; a million names need
    // 64000000 bytes and have 3 packed ones. Version 255 lies just under the bound of 256.
    const Case cases[] = {
        {"no VERS", chunk("FIEL", cat({chunk("PACK", le32(0)), node(0, bytes())}))},
        {"version below 256", fiel(255, node(0, bytes()))},
        {"no PACK", chunk("FIEL", cat({chunk("VERS", le32(6400)), node(0, bytes())}))},
        {"no NODE", fiel(6400, bytes())},
        {"a key count far beyond the NODE", fiel(6400, node(100000000, one))},
        {"a negative key count", fiel(6400, node(-1, one))},
        {"fewer keys than the count", fiel(6400, node(2, cat({one, bytes(8, 0)})))},
        {"older names without their count's bytes",
         fiel(2000,
              cat({chunk("KEY_", cat({le32(3), slot("a", 64)})), chunk("VALU", cat({le32(0)}))}))},
        {"older layout without VALU", fiel(2000, chunk("KEY_", cat({le32(1), slot("a", 64)})))},
        {"older names claiming more than unpacks",
         chunk("FIEL",
               cat({chunk("VERS", le32(1000)), chunk("PACK", le32(3)),
                    chunk("KEY_", cat({le32(1000000), bytes{1, 2, 3}})), chunk("VALU", le32(0))}))},
    };
    // A refused image gives the test nothing to free, so keys read before the damage are the
    // loader's to release.
    for (const Case &c : cases)
        EXPECT_EQ(loaded(c.image), nullptr) << c.what;

    // Null alone would not tell a wrong tag from an empty FIEL, so the message is checked, with
    // earlier lines cleared first.
    zotest::consoleLines().clear();
    EXPECT_EQ(loaded(chunk("OBJE", bytes())), nullptr);
    EXPECT_TRUE(printed("zo_field_loadchunck() error: [FIEL] not found!"));
}

TEST_F(FieldChunk, UnterminatedSlotsAreCut)
{
    bytes keys = cat({chunk("KEY_", bytes(64, 'n')), chunk("VALU", bytes(128, 'v')),
                      chunk("CTRL", bytes(64, 'c')), chunk("IDEN", le32(1)), chunk("COLO", le32(2)),
                      chunk("FIEL", bytes())});
    zo_tfield *f = loaded(fiel(6400, node(1, keys)));
    ASSERT_NE(f, nullptr);
    // The 64 bytes of the slot are all n, so the last one gives way to the terminator and 63
    // remain.
    EXPECT_EQ(std::string(zo_field_getindexedkeyname(f, 0)), std::string(63, 'n'));
    EXPECT_EQ(std::string(zo_field_getindexedkeyvalue(f, 0)), std::string(127, 'v'));
    EXPECT_EQ(std::string(zo_field_getindexedkeycontrol(f, 0)), std::string(63, 'c'));
    zo_field_free(f);

    // a short slot chunk fills what it holds and no more
    keys = cat({chunk("KEY_", bytes{'a', 'b'}), chunk("VALU", bytes{'1'}), chunk("IDEN", le32(9))});
    f = loaded(fiel(6400, node(1, keys)));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "ab");
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "1");
    // The id is still found behind the short slots, so the reader must step by the size of the
    // chunk and not by the slot width.
    EXPECT_EQ(zo_field_getindexedkeyid(f, 0), 9);
    zo_field_free(f);
}

TEST_F(FieldChunk, NestingIsCapped)
{
    // a chain of sub-fields: the deepest allowed loads, one more level is refused
    for (int32_t depth : {(int32_t)ZO_FIELD_MAXDEPTH, (int32_t)ZO_FIELD_MAXDEPTH + 1}) {
        zo_tfield *top = zo_field_new();
        zo_tfield *f = top;
        // f moves down to the sub-field just attached, so after the loop top has exactly depth
        // levels below it and the last has no keys.
        for (int32_t i = 0; i < depth; i++) {
            zo_field_insertkey(f, "down", "", "");
            zo_tfield *sub = zo_field_new();
            zo_field_setindexedkeyfield(f, 0, sub);
            f = sub;
        }
        zo_tfield *back = loaded(saved(top));
        if (depth == ZO_FIELD_MAXDEPTH) {
            ASSERT_NE(back, nullptr);
            expectsame(top, back);
        } else {
            EXPECT_EQ(back, nullptr);
            EXPECT_TRUE(printed("nested too deeply"));
        }
        zo_field_free(back);
        zo_field_free(top);
    }
}

TEST_F(FieldChunk, EngineFieldPackingLevel)
{
    EXPECT_EQ(zo_sys_getpack(), 0) << "no engine field";
    zo_tfield *options = zo_field_new();
    zo_field_insertkey(options, "orvandel_logfile", "0", "bool");
    zo_sys_setfield(options);
    EXPECT_EQ(zo_sys_getfield(), options);
    EXPECT_EQ(zo_sys_getpack(), 0) << "no orvandel_pack key";
    // Without the key there is nowhere to store the level, so the 4 is lost.
    zo_sys_setpack(4);
    EXPECT_EQ(zo_field_getnbkey(options), 1) << "setting creates no key";
    zo_field_insertkey(options, "orvandel_pack", "5", "int1limit(0,5)");
    EXPECT_EQ(zo_sys_getpack(), 5);
    // The control limits the value to 0 to 5, so 9 is stored as 5.
    zo_sys_setpack(9);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(options, "orvandel_pack"), "5") << "normalised";
    zo_sys_setpack(2);
    EXPECT_EQ(zo_sys_getpack(), 2);

    // the level at writing goes into PACK
    zo_tfield *plain = zo_field_new();
    bytes image = saved(plain);
    zo_field_free(plain);
    // The FIEL header takes 8 bytes and VERS 12, so PACK fills bytes 20 to 31; the 2 is the level
    // set just before.
    EXPECT_EQ(bytes(image.begin() + 20, image.begin() + 32), chunk("PACK", le32(2)));

    zo_sys_setlogfield(1);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(options, "orvandel_logfile"), "1");
    zo_sys_setlogfield(0);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(options, "orvandel_logfile"), "0");
    // The engine keeps only the pointer, so it is detached before the field is freed; otherwise
    // later level reads would go through freed memory.
    zo_sys_setfield(nullptr);
    zo_field_free(options);
}
