// Script functions of the text formats run from the callback registry as a plug-in
// runs them: the names each registration adds, answers, values written back into
// by-reference arguments, and null objects reported.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "tests/support/zo_testscript.h"

#include <cstdio>
#include <string>

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotInt;
using zotest::slotVoid;

// Runs the script functions of fields, text documents, line readers, the localizer and the engine
// field by name. SetUp registers five groups of names on top of the base fixture's console
// capture, after which the tests mix wrapper calls with native ones on the same objects, so a
// result written one way can be read back the other. By-reference results are read from the slots
// before the next wrapper call.
class TextFormatScript : public TextFormatTest
{
protected:
    void SetUp() override
    {
        TextFormatTest::SetUp();
        zo_field_ginstall(nullptr);
        zo_localizer_ginstall(nullptr);
        zo_winbox_texteditorginstall(nullptr);
        zo_vub_lineginstall(nullptr);
        zo_sys_fieldginstall(nullptr);
    }

    // An int wrapper given a null object reports it once and answers the value.
    static void refused(const char *name, std::initializer_list<zotest::SlotArg> args,
                        int32_t answer)
    {
        // Comparing with the count before the call allows earlier errors in a test and still
        // demands exactly one here.
        int32_t before = errorCount();
        EXPECT_EQ(callInt(name, args), answer) << name;
        EXPECT_EQ(errorCount(), before + 1) << name << " reports the null object";
    }
};

TEST_F(TextFormatScript, EachRegistrationAddsItsNames)
{
    struct Case {
        const char *module;
        void (*ginstall)(zo_tvub *);
        int32_t names;
    };
    const Case cases[] = {
        {"zo_field", &zo_field_ginstall, 64},
        {"zo_localizer", &zo_localizer_ginstall, 34},
        {"zo_winbox_texteditor", &zo_winbox_texteditorginstall, 32},
        {"line readers", &zo_vub_lineginstall, 11},
        {"engine field", &zo_sys_fieldginstall, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zotest::namesRegisteredBy(c.ginstall), c.names) << c.module;
}

TEST_F(TextFormatScript, Fields)
{
    zo_tfield *f = (zo_tfield *)callVoid("zo_field_new");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(callInt("zo_field_insertkey", {f, "Speed", "10,20", "int2"}), 0);
    // Names match without regard to case, and index 1 picks the second part of 10,20.
    EXPECT_EQ(callInt("zo_field_getnamedkeyint", {f, "speed", 1}), 20);
    EXPECT_FLOAT_EQ(callFloat("zo_field_getindexedkeyfloat", {f, 0, 0}), 10.0f);
    callInt("zo_field_setnamedkeyint", {f, "SPEED", 7});
    // A single number replaces the whole value; int2 wants two parts, so the missing one becomes 0
    // and the old 20 is lost.
    EXPECT_STREQ((const char *)callVoid("zo_field_getnamedkeyvalue", {f, "speed"}), "7,0");
    callInt("zo_field_setindexedkeyfloat", {f, 0, 1.5f});
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "1,0") << "normalised as int2";
    callInt("zo_field_setnamedkeycontrol", {f, "speed", "string"});
    callInt("zo_field_setnamedkeyname", {f, "speed", "pace"});
    EXPECT_STREQ((const char *)callVoid("zo_field_getnamedkeycontrol", {f, "PACE"}), "string");
    callInt("zo_field_setnamedkeyid", {f, "pace", 12});
    EXPECT_EQ(callInt("zo_field_getnamedkeyid", {f, "pace"}), 12);

    callInt("zo_field_setindexedkeycolor", {f, 0, 1, 2, 300, 4});
    // The four zeros only make room for the results: the field and the name take slots 0 and 1, so
    // the components come back in 2 to 5, with 300 cut to 255.
    EXPECT_EQ(callInt("zo_field_getnamedkeycolor", {f, "pace", 0, 0, 0, 0}), 0);
    EXPECT_EQ(slotInt(2), 1);
    EXPECT_EQ(slotInt(3), 2);
    EXPECT_EQ(slotInt(4), 255);
    EXPECT_EQ(slotInt(5), 4);

    callInt("zo_field_insertkey", {f, "other", "", ""});
    callInt("zo_field_movenamedkeyup", {f, "other"});
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "other");
    callInt("zo_field_movenamedkeydown", {f, "other"});
    EXPECT_STREQ(zo_field_getindexedkeyname(f, 1), "other");
    // Written straight into the struct, since the point is a value that does not fit its control
    // until zo_field_controlallkey turns it into 0.
    std::snprintf(f->key[1].control, 64, "%s", "bool");
    std::snprintf(f->key[1].value, 128, "%s", "maybe");
    callInt("zo_field_controlallkey", {f});
    EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "0");

    refused("zo_field_getnbkey", {nullptr}, 0);
    refused("zo_field_getkeyindex", {nullptr, "x"}, -1);
    refused("zo_field_insertkey", {nullptr, "a", "b", "c"}, -1);
    int32_t before = errorCount();
    EXPECT_EQ(callVoid("zo_field_load", {"absent.fld"}), nullptr);
    callInt("zo_field_free", {nullptr});
    EXPECT_EQ(errorCount(), before) << "making and freeing accept nothing without a report";
    callInt("zo_field_free", {f});
}

TEST_F(TextFormatScript, DocumentsAndReaders)
{
    zo_ttexteditor *d = (zo_ttexteditor *)callVoid("zo_winbox_texteditornew");
    ASSERT_NE(d, nullptr);
    callInt("zo_winbox_texteditorinsertline", {d, "key = 1 ; note", 5, -1, -1});
    callInt("zo_winbox_texteditorinsertline", {d, "second", 6, -1, -1});
    EXPECT_EQ(callInt("zo_winbox_texteditorgetnbline", {d}), 2);
    EXPECT_EQ(callInt("zo_winbox_texteditorgetline", {d, nullptr, 0, 0, 1}), 0);
    EXPECT_STREQ((const char *)slotVoid(1), "second");
    EXPECT_EQ(slotInt(2), 6);
    EXPECT_EQ(slotInt(3), -1);

    char buffer[512];
    // The reader stops at the semicolon but keeps the space before it, and moves the index from 0
    // to 1.
    EXPECT_EQ(callInt("zo_vub_readwbtexteditorline", {d, buffer, 0}), 0);
    EXPECT_STREQ(buffer, "key = 1 ");
    EXPECT_EQ(slotInt(2), 1) << "the index comes back through its argument";

    EXPECT_EQ(callInt("zo_vub_getfield", {buffer, "name(\"v\",\"c\")", 2}), 44 + 128);
    EXPECT_STREQ(buffer, "c");

    const char memory[] = "one\ntwo";
    // Offset 4 lies just behind the newline; the text two runs to the end, so the offset comes
    // back as the full size, 7.
    EXPECT_EQ(callInt("zo_vub_readvirtualline", {memory, 7, buffer, 4}), 0);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(slotInt(3), 7);

    // The converted text keeps the part behind the semicolon. Its size is 14 + 1 for the first
    // line and 6 + 1 for the second, 22 with newlines; the caller owns the buffer and frees it
    // through the engine's allocator.
    EXPECT_EQ(callInt("zo_winbox_texteditorconverttobuffer", {d, nullptr, 0}), 0);
    char *text = (char *)slotVoid(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(slotInt(2), 22);
    EXPECT_EQ(std::string(text, 22), "key = 1 ; note\nsecond\n");
    zo_mem_deallocdebug(text, __FILE__, __LINE__);

    refused("zo_winbox_texteditorgetnbline", {nullptr}, 0);
    refused("zo_winbox_texteditorcmp", {nullptr, d}, -1);
    callInt("zo_winbox_texteditorfree", {d});
}

TEST_F(TextFormatScript, LocalizerAndEngineField)
{
    zo_localizer_install();
    // The bytes are a little-endian UTF-16 mark and the line "A","s", each character followed by a
    // zero byte: an id name and its sound.
    platform.addDiscFile(
        "t.txt", zotest::bytes{0xFF, 0xFE, '"', 0, 'A', 0, '"', 0, ',', 0, '"', 0, 's', 0, '"', 0});
    callInt("zo_localizer_load", {"t.txt"});
    EXPECT_EQ(callInt("zo_localizer_getnbid"), 1);
    EXPECT_EQ(callInt("zo_localizer_getnamedid", {"a"}), 0);
    EXPECT_STREQ((const char *)callVoid("zo_localizer_getsound", {0}), "s");
    callInt("zo_localizer_setidname", {0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    EXPECT_STREQ((const char *)callVoid("zo_localizer_getidname", {0}), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(callVoid("zo_localizer_getidname", {3}), nullptr);
    callInt("zo_localizer_settime", {0, 900});
    EXPECT_EQ(callInt("zo_localizer_gettime", {0}), 900);
    const char16_t replacement[] = u"new text";
    callInt("zo_localizer_setunicode", {0, replacement});
    EXPECT_EQ(fieldtest::u16(zo_localizer_getunicode(0)), u"new text");
    callInt("zo_localizer_setsubtitlecolor", {1, 2, 3, 4});
    callInt("zo_localizer_getsubtitlecolor", {0, 0, 0, 0});
    // Each component has its own decimal place, so swapped values show: 2, 1, 3, 4 would give
    // 2134. No object is passed, hence the slots start at 0.
    EXPECT_EQ(slotInt(0) * 1000 + slotInt(1) * 100 + slotInt(2) * 10 + slotInt(3), 1234);
    callInt("zo_localizer_setsubtitlepos", {10.5f, 20.0f});
    callInt("zo_localizer_getsubtitlepos", {0.0f, 0.0f});
    EXPECT_EQ(zotest::slotFloat(0), 10.5f);
    EXPECT_EQ(zotest::slotFloat(1), 20.0f);
    refused("zo_localizer_newsubtitle", {nullptr, 0, 0}, 0);
    // The refused subtitle must not have become the current one.
    EXPECT_EQ(callInt("zo_localizer_getcurrentsubtitle"), -1);
    zo_localizer_uninstall();

    zo_tfield *options = zo_field_new();
    zo_field_insertkey(options, "orvandel_pack", "3", "int1limit(0,5)");
    callInt("zo_sys_setfield", {options});
    EXPECT_EQ(callVoid("zo_sys_getfield"), options);
    EXPECT_EQ(callInt("zo_sys_getpack"), 3);
    callInt("zo_sys_setpack", {1});
    EXPECT_EQ(zo_sys_getpack(), 1);
    // The engine still points at options, so it is detached before the free to leave no pointer to
    // freed memory for a later test.
    zo_sys_setfield(nullptr);
    zo_field_free(options);
}
