// Localised text entries: UTF-16 tables with a byte-order mark, lookups by
// identifier, and the subtitle ring timed by the frame duration.
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_localizer.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"

#include <string>

using fieldtest::u16;
using fieldtest::utf16;
using zotest::bytes;

namespace
{

// A table file: the byte-order mark, then the lines.
bytes table(const std::u16string &text)
{
    // The bytes FF FE are the mark of little-endian UTF-16, so the text after them has to come low
    // byte first to agree with it.
    bytes b = {0xFF, 0xFE};
    bytes body = utf16(text);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

int g_font; // stands for a loaded font: the ring only runs with one
int g_actor;
zo_tactor *actor()
{
    // Only the address counts: it is non-null and stays the same for the whole run, but there is
    // just an int behind it, so nothing reached with it may read actor fields.
    return (zo_tactor *)&g_actor;
}

} // namespace

class Localizer : public TextFormatTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the localizer and goes down after it in TearDown, so
        // the localizer lives wholly within the base's lifetime.
        TextFormatTest::SetUp();
        zo_localizer_install();
    }
    void TearDown() override
    {
        // The frame time and the font are global state set by the subtitle test, and they are put
        // back here so that no later test depends on them. The font is cleared before the
        // uninstall because it may hold the address of g_font, which is an int and no font.
        zo_sys_forcetimer(0.0f);
        ptr_tlocalizer->font = nullptr;
        zo_localizer_uninstall();
        TextFormatTest::TearDown();
    }

    // Loads append, so the index an entry gets depends on what the same test has loaded before.
    void load(const char *name, const std::u16string &text)
    {
        platform.addDiscFile(name, table(text));
        zo_localizer_load(name);
    }

    // Entries 0..n-1 named T0, T1 ... with the given times.
    void entries(int32_t n, int32_t time)
    {
        std::u16string text;
        for (int32_t i = 0; i < n; i++) {
            // For i = 0 and time 100 the line is "T0","","text 0",100 and a CR LF: identifier,
            // empty sound, text, time.
            std::string line = "\"T" + std::to_string(i) + "\",\"\",\"text " + std::to_string(i) +
                               "\"," + std::to_string(time) + "\r\n";
            // Each char is widened to one UTF-16 unit, which is correct only because the line is
            // plain ASCII.
            text += std::u16string(line.begin(), line.end());
        }
        load("many.txt", text);
    }
};

TEST_F(Localizer, TableLoadsAndLooksUpIgnoringCase)
{
    // Blank lines and comment lines make no entry, so the five entries get the indexes 0 to 4. A
    // doubled quote inside a field stands for one quote, and a semicolon starts a comment only
    // outside quotes. The line ends are mixed on purpose: CR LF, a bare LF, and none after the
    // last line.
    load("english.txt", u"; the menu texts\r\n"
                        u"\"MENU_START\",\"sound/voice/start.wav\",\"Start the \u00e9t\u00e9 "
                        u"\"\"game\"\"\",2500\r\n"
                        u"\r\n"
                        u"// a comment line\r\n"
                        u"\"menu_quit\",\"\",\"Quit; now\",1000 ; trailing comment\r\n"
                        u"\"MENU_START\",\"\",\"second of its name\",5\r\n"
                        u"\"NO_TIME\",\"\",\"no time\"\n"
                        u"\"ONLY_ID\"");
    ASSERT_EQ(zo_localizer_getnbid(), 5);
    int32_t start = zo_localizer_getnamedid("menu_start");
    // The identifier also stands at index 2, so the answer 0 shows that the lowest index wins.
    ASSERT_EQ(start, 0) << "the first entry of the identifier, written in other case";
    EXPECT_EQ(u16(zo_localizer_getunicode(start)), u"Start the \u00e9t\u00e9 \"game\"");
    zo_tlocalizerentry *e = (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, 0, 0);
    EXPECT_STREQ(e->sound, "sound/voice/start.wav");
    EXPECT_EQ(e->time, 2500);
    EXPECT_EQ(e->index, 0);

    int32_t quit = zo_localizer_getnamedid("MENU_QUIT");
    ASSERT_EQ(quit, 1);
    EXPECT_EQ(u16(zo_localizer_getunicode(quit)), u"Quit; now");
    e = (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, quit, 0);
    EXPECT_STREQ(e->sound, "");
    EXPECT_EQ(e->time, 1000);

    // Index 3 is NO_TIME, because the second MENU_START keeps its own place at index 2 although a
    // lookup by name answers 0.
    e = (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, 3, 0);
    EXPECT_EQ(e->time, 0) << "a missing time is 0";
    e = (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, 4, 0);
    EXPECT_STREQ(e->identifier, "ONLY_ID");
    EXPECT_EQ(u16(e->text), u"");

    EXPECT_EQ(zo_localizer_getnamedid("MISSING_ID"), -1);
    // A failed lookup answers -1, so passing its result straight on gives null; 5 is the first
    // index past the last entry.
    EXPECT_EQ(zo_localizer_getunicode(-1), nullptr);
    EXPECT_EQ(zo_localizer_getunicode(5), nullptr);
}

TEST_F(Localizer, LongFieldsAreCutAndLoadsAppend)
{
    // The identifier of 20 letters is cut to 15 and the sound of 40 digits to 31.
    load("a.txt", u"\"ABCDEFGHIJKLMNOPQRST\",\"0123456789012345678901234567890123456789\",\"t\",1");
    load("b.txt", u"\"second\",\"\",\"u\",2");
    // Neither a missing file nor one of zero bytes, without even a mark, adds an entry or drops
    // those already loaded, so the count stays 2.
    zo_localizer_load("missing.txt");
    platform.addDiscFile("empty.txt", bytes());
    zo_localizer_load("empty.txt");
    ASSERT_EQ(zo_localizer_getnbid(), 2);
    zo_tlocalizerentry *e = (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, 0, 0);
    EXPECT_STREQ(e->identifier, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::string(e->sound), "0123456789012345678901234567890");
    EXPECT_EQ(zo_localizer_getnamedid("SECOND"), 1);
    zo_localizer_free();
    EXPECT_EQ(zo_localizer_getnbid(), 0);
}

TEST_F(Localizer, RingHoldsFifteen)
{
    entries(1, 100);
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), -1);
    // All 16 requests name entry 0 with their own times, so the ring takes repeats of one entry;
    // the one with i = 15 finds no room.
    for (int32_t i = 0; i < 16; i++)
        zo_localizer_newsubtitle(actor(), 0, 1000 + i);
    int32_t shown = 0;
    // The bound of 20 ends the loop with a failed count, instead of a hang, should a deletion not
    // move the ring on.
    while (zo_localizer_getcurrentsubtitle() != -1 && shown < 20) {
        zo_localizer_deletecurrentsubtitle();
        shown++;
    }
    EXPECT_EQ(shown, 15) << "the 16th request is dropped";

    zo_localizer_newsubtitle(actor(), 7, 0); // no such entry
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), -1);
    zo_localizer_newsubtitle(actor(), 0, 0);
    zo_localizer_newsubtitle(actor(), 0, 0);
    zo_localizer_deleteallactivesubtitle();
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), -1);
}

TEST_F(Localizer, SubtitlesLastTheirTimeAndOneFrame)
{
    entries(3, 100); // T0, T1, T2 of 100 ms each
    ptr_tlocalizer->font = (zo_tfont *)&g_font;
    // Each displayed frame now adds 40 ms to the elapsed time, which makes the frame counts below
    // exact.
    zo_sys_forcetimer(40.0f);
    zo_localizer_newsubtitle(actor(), 1, 0);   // the entry's 100 ms
    zo_localizer_newsubtitle(actor(), 2, 150); // its own 150 ms
    int32_t frames = 0;
    while (zo_localizer_getcurrentsubtitle() == 1 && frames < 50) {
        zo_localizer_displaysubtitle();
        frames++;
    }
    // shown while elapsed <= 100: at 0, 40, 80 and 120 ms is over, so the fourth
    // frame moves on and shows the next one
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), 2);
    // The frame that ended entry 1 started entry 2 at 0 and already added its own 40 ms. The next
    // loop therefore checks 40, 80, 120 and 160 against 150.
    EXPECT_EQ(ptr_tlocalizer->elapsed, 40);
    frames = 0;
    while (zo_localizer_getcurrentsubtitle() == 2 && frames < 50) {
        zo_localizer_displaysubtitle();
        frames++;
    }
    EXPECT_EQ(frames, 4) << "40 to 160 ms: over 150 at the fourth frame";

    // drawing off: the ring still moves with time
    ptr_tlocalizer->flags = 0;
    zo_localizer_newsubtitle(actor(), 0, 10);
    // The first call finds 0 ms, within the 10, and adds 40; the second finds 40, which is over,
    // and empties the ring.
    zo_localizer_displaysubtitle();
    zo_localizer_displaysubtitle();
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), -1);

    // without a font nothing moves
    ptr_tlocalizer->font = nullptr;
    zo_localizer_newsubtitle(actor(), 0, 10);
    for (int32_t i = 0; i < 5; i++)
        zo_localizer_displaysubtitle();
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), 0);
}

TEST_F(Localizer, InstallSetsTheStyleAndEmptiesTheRing)
{
    // An entry, two waiting subtitles and cleared flags are left behind, so that the checks after
    // the second install can tell a real reset from values that were merely still there.
    entries(1, 100);
    zo_localizer_newsubtitle(actor(), 0, 0);
    zo_localizer_newsubtitle(actor(), 0, 0);
    zo_localizer_uninstall();
    ptr_tlocalizer->flags = 0;
    zo_localizer_install();
    EXPECT_EQ(zo_localizer_getcurrentsubtitle(), -1) << "no stale subtitle after a reinstall";
    EXPECT_EQ(ptr_tlocalizer->flags, 3u);
    EXPECT_EQ(ptr_tlocalizer->x, 128.0f);
    EXPECT_EQ(ptr_tlocalizer->y, 221.0f);
    EXPECT_EQ(ptr_tlocalizer->alpha, 255);
    EXPECT_EQ(ptr_tlocalizer->align, 1);
    EXPECT_EQ(ptr_tlocalizer->maxsize, -1);
    EXPECT_EQ(zo_localizer_getnbid(), 0);
}
