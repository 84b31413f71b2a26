// Texts: the framework string's conversions, shared text handles and their owners,
// and the localised texts of the console's language with their missing-ID records.
#include "framework/tests/framework_fixture.h"

#include <string>

#include "framework/we_string.h"
#include "framework/wg_app.h"
#include "framework/wg_subtitle.h"
#include "platform/sdk/sdk.h"

namespace
{

// Fixture for the text tests. The language and the WGSubTitle instance are global, so what one
// test leaves behind is what the next would start from.
class Text : public FrameworkTest
{
protected:
    void TearDown() override
    {
        // A test that ends with language 3 would otherwise hand French texts to the next one; 1 is
        // the language that answers with "en" below.
        sdk_setlanguage(1);
        FrameworkTest::TearDown();
    }
};

// Copies the units before the closing zero. A null pointer gives an empty string, so a null text
// fails a comparison instead of being read.
std::u16string units(const unsigned short *u)
{
    std::u16string s;
    while (u && *u)
        s.push_back((char16_t)*u++);
    return s;
}

// An owning container whose deletions are counted.
int g_deleted;
class CountedContainer : public WEAutoDeleteUnicodeTextContainer
{
public:
    using WEAutoDeleteUnicodeTextContainer::WEAutoDeleteUnicodeTextContainer;
    // The counter is global and is never lowered here, so a test sets it to 0 before it counts.
    ~CountedContainer() override { g_deleted++; }
};

TEST_F(Text, StringsConvertBetweenModesAsDefined)
{
    // A number becomes its decimal digits in 8-bit mode, and cmp answers 0 for equal strings.
    EXPECT_EQ(WEString(42).cmp(WEString("42")), 0);
    EXPECT_FALSE(WEString(42).isunicode());
    const unsigned short wide[] = {'h', 'i', 0};
    WEString w((unsigned short *)wide);
    EXPECT_TRUE(w.isunicode());
    WEString copy(w);
    EXPECT_FALSE(copy.isunicode()) << "a copy is always 8-bit";
    // find answers the index where the match begins, 3 for "den" after "gar", and -1 when there is
    // none.
    EXPECT_EQ(WEString("garden").find(WEString("den")), 3);
    EXPECT_EQ(WEString("garden").find(WEString("x")), -1);

    WEUnicodeTextPtr none;
    // Building from a null handle gives an empty string that is still in unicode mode.
    WEString fromnone(none);
    EXPECT_TRUE(fromnone.isunicode());
    EXPECT_EQ(fromnone.getsize(), 0);
    WEString narrow("old");
    // Assignment keeps the mode of the target, unlike construction: narrow stays 8-bit and the two
    // wide units are converted into "hi".
    narrow = WEUnicodeTextContainer::CreatePtr((unsigned short *)wide);
    EXPECT_FALSE(narrow.isunicode());
    EXPECT_STREQ((const char *)narrow, "hi");
    narrow = none;
    EXPECT_EQ(narrow.getsize(), 0);
}

TEST_F(Text, HandlesShareOneCounterAndTheLastFreesTheTextOnce)
{
    g_deleted = 0;
    {
        // The text is allocated with new because the owning container frees it; an array on the
        // stack, like kept below, must go into a plain container.
        WEUnicodeTextPtr a(new CountedContainer(new unsigned short[3]{'a', 'b', 0}));
        WEUnicodeTextPtr b, c, d;
        b = a;
        c = b;
        d = a;
        EXPECT_EQ(a.GetCount(), 4);
        a = a;
        EXPECT_EQ(a.GetCount(), 4) << "self-assignment changes nothing";
        // The first dispose lowers the shared count from 4 to 3. The second finds b already let go
        // and must not take a share away from a, c or d.
        b.dispose();
        b.dispose(); // let go once, however often asked
        EXPECT_EQ(a.GetCount(), 3);
        // After this a and d share a count of 2, while the nulled c reports a count of 1 of its
        // own.
        c.SetNull();
        EXPECT_EQ((unsigned short *)c, nullptr);
        EXPECT_EQ(c.GetCount(), 1);
        EXPECT_EQ(units(d), u"ab");
        // This leaves d as the last holder, so nothing may be deleted yet.
        a.dispose();
        EXPECT_EQ(g_deleted, 0);
        d.SetNull(); // the last share: the text goes now (ASan checks the single free)
        EXPECT_EQ(g_deleted, 1);
    }
    // All four handles have now been destroyed after letting go by hand, and their destructors did
    // not delete the text again.
    EXPECT_EQ(g_deleted, 1);
    unsigned short kept[] = {'k', 0};
    {
        WEUnicodeTextPtr p = WEUnicodeTextContainer::CreatePtr(kept);
        WEUnicodeTextPtr q(p);
        EXPECT_EQ(q.GetCount(), 2);
    }
    EXPECT_EQ(kept[0], 'k') << "a plain container leaves its text alone";
}

TEST_F(Text, TheLanguageChoosesTheTableAndIDsIgnoreCase)
{
    struct Case {
        int language;
        const char *code;
        std::u16string yes;
    };
    // Language 9 answers with the same code and text as 1, so a number need not have a table of
    // its own to give a usable text.
    const Case cases[] = {{3, "fr", u"Oui"},
                          {1, "en", u"Yes"},
                          {4, "sp", u"S\u00ed"},
                          {9, "en", u"Yes"},
                          {2, "ge", u"Ja"}};
    for (const Case &c : cases) {
        // The language is set before getinstance, and the instance is deleted at the end of each
        // round, so the next round builds a new one under its own language.
        sdk_setlanguage(c.language);
        EXPECT_STREQ(WGSubTitle::GetLanguageCode(c.language), c.code);
        WGSubTitle *s = WGSubTitle::getinstance();
        WEUnicodeTextPtr yes = s->GetUnicodeFromID("m_yes");
        EXPECT_EQ(units(yes), c.yes) << c.language;
        EXPECT_EQ(s->GetErrorCount(), 0) << "found IDs make no record";
        delete s;
        EXPECT_EQ(WGSubTitle::getexistinginstance(), nullptr);
    }
    sdk_setlanguage(3);
    WGApp app{WGApp::WithoutStartUp()};
    EXPECT_STREQ(WGApp::GetLanguage(), "fr");
}

TEST_F(Text, LongIDsAreCutAsTheLocaliserKeepsThem)
{
    WGSubTitle *s = WGSubTitle::getinstance();
    EXPECT_EQ(units(s->GetUnicodeFromID("MAIN_MENU _TITLE")), u"Main menu");
    EXPECT_EQ(units(s->GetUnicodeFromID("main_menu _title")), u"Main menu");
    EXPECT_EQ(s->GetErrorCount(), 0);
}

TEST_F(Text, AMissingIDCostsOneRecordWithItsWholeName)
{
    WGSubTitle *s = WGSubTitle::getinstance();
    // The two handles are kept so that their pointers can be compared: the second request returns
    // the text of the first record instead of making another.
    WEUnicodeTextPtr first = s->GetUnicodeFromID("XYZ");
    WEUnicodeTextPtr second = s->GetUnicodeFromID("XYZ");
    EXPECT_EQ(s->GetErrorCount(), 1);
    EXPECT_EQ((unsigned short *)first, (unsigned short *)second);
    EXPECT_EQ(units(second), u"Can't find string from ID : XYZ");
    // records compare byte for byte: another case is another record
    s->GetUnicodeFromID("xyz");
    EXPECT_EQ(s->GetErrorCount(), 2);
    // a long ID is kept whole, text and all
    std::string longid(200, 'Q');
    std::u16string expected = u"Can't find string from ID : " + std::u16string(200, u'Q');
    EXPECT_EQ(units(s->GetUnicodeFromID(longid.c_str())), expected);
    // The second request with the same 200 letters finds its record, so the count rises from 2 to
    // 3 and not to 4.
    EXPECT_EQ(units(s->GetUnicodeFromID(longid.c_str())), expected);
    EXPECT_EQ(s->GetErrorCount(), 3);
    // The test lets go of its own shares first, so none of its handles refers to the records while
    // they are deleted.
    first.SetNull();
    second.SetNull();
    s->DeleteErrorMessages();
    EXPECT_EQ(s->GetErrorCount(), 0);
    // A cleared ID can be recorded again, with the same text as before.
    EXPECT_EQ(units(s->GetUnicodeFromID("XYZ")), u"Can't find string from ID : XYZ");
}

} // namespace
