// The texture editor's parts on a base built in code, the toolkit's dialogs and the
// progress window answered by hooks: the thumbnail lines, the texture-memory statistic
// (64-bit sums), the import of every texture with a missing file, the export, the edit
// of one texture kept or dropped at the question, and the script bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_textureed.h"

namespace
{

// One global record joins the tests and the hooks: a test fills picks and save beforehand, the
// hooks append to the other lists, and the test reads those afterwards. Assigning a fresh
// Answers() clears both sides at once, which the longer tests do between phases.
struct Answers {
    std::deque<std::string> picks; // selector choices by text; none left cancels
    std::vector<std::string> asked;
    std::vector<std::vector<std::string>> lists;
    std::vector<std::pair<std::string, int32_t>> progress; // text, done
    int32_t save = 0; // answer to the save question; the paint program's questions: Ok
    std::vector<std::string> requested;
} g;

// Plays the selector dialog. Parameter 0 is the title, parameter 1 receives the value of the
// chosen entry, and the return value is its position in the list, or -1 for a cancel.
int32_t selectHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::vector<std::string> texts;
    std::vector<int32_t> values;
    for (int32_t n = 0; n < zo_winbox_getnbselect(); n++) {
        int32_t value = 0;
        char text[512] = "";
        zo_winbox_getselect(n, &value, text, nullptr);
        texts.push_back(text);
        values.push_back(value);
    }
    // The texts and values are copied out before the list is released, so the search below works
    // on the copies alone.
    zo_winbox_freeselect();
    g.lists.push_back(texts);
    std::string pick;
    if (!g.picks.empty()) {
        pick = g.picks.front();
        g.picks.pop_front();
    }
    // An empty pick matches nothing, so a used-up queue and a text that is not in the list both
    // end in the cancel below. A misspelt pick therefore shows up as a cancelled dialog, not as an
    // error here.
    for (size_t n = 0; n < texts.size(); n++)
        if (!pick.empty() && texts[n] == pick) {
            zo_plugin_callbacksetintparameter(1, values[n]);
            return (int32_t)n;
        }
    return -1;
}
// Plays the file dialog by emptying the name buffer in parameter 2 and returning 0. The import
// still finds its pictures, because file() writes them into the current folder.
int32_t fileHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    ((char *)zo_plugin_callbackgetvoidparameter(2))[0] = 0;
    return 0;
}
void *installprogressHook()
{
    return nullptr; // the bar's steps reach the progress hook without a window
}
// Keeps the text and the amount done of every progress step. The import test reads 0 as the start
// of a pass and 256 as its end.
int32_t progressHook()
{
    g.progress.push_back({(const char *)zo_plugin_callbackgetvoidparameter(1),
                          zo_plugin_callbackgetintparameter(3)});
    return 0;
}
int32_t quietHook()
{
    return 0;
}
// A null text is stored as an empty string, so that back() has something to compare. The save
// question gets g.save, where -1 means Cancel; any other question gets 0.
int32_t requestHook()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    g.requested.push_back(text ? text : "");
    return g.requested.back() == "Do you want to save your modifications?" ? g.save : 0;
}

struct ConsoleLine {
    std::string text;
    int32_t color;
};
// The console's lines after the one holding marker.
std::vector<ConsoleLine> consoleafter(const std::string &marker)
{
    std::vector<ConsoleLine> lines;
    bool seen = false;
    for (int32_t k = 0; k < ZO_WINBOX_CONSOLNBLINE; k++) {
        char line[ZO_WINBOX_CONSOLNBCOLUMN + 1] = "";
        int32_t color = 0;
        zo_winbox_getconsolline(k, line, &color);
        // The test on seen comes first, so the marker line itself is left out and collecting
        // starts with the line after it. A marker that is not found gives an empty result.
        if (seen)
            lines.push_back({line, color});
        else if (marker == line)
            seen = true;
    }
    return lines;
}

// Builds a base holding one empty world, with the dialogs routed to the hooks. The world is handed
// to the base and TearDown frees just the base, so a test must not free the world or its textures
// itself.
class TextureEditorTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tbase *base = nullptr;
    zo_tworld3d *world = nullptr;
    std::vector<std::string> files;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_mouse_resetclipping();
        // g is global and outlives a test, so what the previous test left in it has to go before
        // the hooks can run.
        g = Answers();
        hooks();
        base = zo_base_new();
        world = zo_world3d_createemptyworld3d();
        zo_base_insertworld3d(base, world);
    }
    // The hooks take no arguments and fetch their parameters by index through the plugin calls,
    // which is why they can be cast to the one function type. Static, and apart from SetUp,
    // because the script binding test runs it a second time.
    static void hooks()
    {
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
        zo_plugin_callbackinsert("zo_winbox_installprogresscb", (zo_tfunction)&installprogressHook);
        zo_plugin_callbackinsert("zo_winbox_progresscb", (zo_tfunction)&progressHook);
        zo_plugin_callbackinsert("zo_winbox_uninstallprogresscb", (zo_tfunction)&quietHook);
        zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&quietHook);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requestHook);
    }
    void TearDown() override
    {
        // The base goes first, while the hooks are still registered, and the callbacks are cleared
        // last. The file removal also covers names a test put into files directly.
        zo_base_free(base);
        for (const std::string &f : files)
            zo_file_kill(f.c_str());
        zo_plugin_callbackfree();
    }
    // A texture of the world: a raw picture of the size filled with one colour.
    zo_tbitmap *add(const char *name, int32_t w, int32_t h, int32_t bits = 16)
    {
        zo_tmaterial3d *m = zo_material3d_new();
        m->bitmap = zo_bitmap_create(name, w, h, bits);
        // The picture is read back through the world by its index and not taken from m, so the
        // tests hold the very record the world hands out. Later identity checks compare against
        // this pointer.
        const int32_t index = zo_world3d_insertmaterial3d(world, m);
        return zo_material3d_getbitmap(zo_world3d_getindexedmaterial3d(world, index));
    }
    // The picture is unpacked first so that its pixel can be read. The margins allow for 16-bit
    // storage: five bits of full red shifted back to eight give 248, not 255, which still passes
    // the limit of 240.
    static bool red(zo_tbitmap *picture)
    {
        zo_bitmap_decrunch(picture);
        int32_t a, r, gr, b;
        zo_bitmap_getpixel(picture, 0, 0, &a, &r, &gr, &b);
        return r > 240 && gr < 8 && b < 8;
    }
    zo_tbitmap *texture(int32_t i)
    {
        return zo_material3d_getbitmap(zo_world3d_getindexedmaterial3d(world, i));
    }
    // A red picture file of the size in the current folder, removed after the test.
    void file(const char *name, int32_t w, int32_t h)
    {
        zo_tbitmap *p = zo_bitmap_create("file", w, h, 24);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, 255, 255, 0, 0, 0, 256, 256, 256, 256);
        // A failed assertion leaves just this helper, not the calling test. The name is listed for
        // removal after the save has succeeded.
        ASSERT_GE(zo_bitmap_saveall(p, name), 0) << name;
        zo_bitmap_free(p);
        files.push_back(name);
    }
};

} // namespace

// The third line ends in a byte count of the pixels plus 1536: 256 * 128 * 2 + 1536 = 67072 for
// the first case, and 8 * 8 * 4 + 1536 = 1792 for the second.
TEST_F(TextureEditorTest, ThumbnailLinesDescribeThePictureAndItsPreview)
{
    struct Case {
        const char *name;
        int32_t w, h, bits;
        bool alpha;
        const char *lines[3];
    };
    const Case cases[] = {
        {"grass", 256, 128, 16, false, {"grass", "256*128*16*0*rgb", "1*67072"}},
        {"textures/a_very_long_leaf_name",
         8,
         8,
         32,
         true,
         {"a_very_long_leaf_", "8*8*32*0*argb", "2*1792"}}, // the folder is not kept
    };
    for (const Case &c : cases) {
        zo_tbitmap *p = zo_bitmap_create(c.name, c.w, c.h, c.bits);
        // One opaque and one fully transparent pixel go into the 32-bit picture, whose second line
        // must then end in argb. The 16-bit picture is left as created and must end in rgb.
        if (c.alpha) {
            zo_bitmap_drawpixel(p, 0, 0, 255, 10, 20, 30, 0, 256, 256, 256, 256);
            zo_bitmap_drawpixel(p, 1, 0, 0, 10, 20, 30, 0, 256, 256, 256, 256);
        }
        zo_tbitmap *preview = zo_baseed_texturepreview(p);
        ASSERT_NE(preview, nullptr);
        // The preview has one fixed format whatever the source: the 256 x 128 picture is reduced
        // to it and the 8 x 8 one enlarged.
        EXPECT_EQ(zo_bitmap_getsizex(preview), 128);
        EXPECT_EQ(zo_bitmap_getsizey(preview), 128);
        EXPECT_EQ(preview->bitpixel, 16);
        EXPECT_EQ(zo_bitmap_getcrunch(preview), 0);
        // Each line holds 17 characters and the terminator, so the 21 letters of the long leaf
        // name are cut to "a_very_long_leaf_".
        char lines[3][18];
        zo_baseed_texturelines(p, preview, lines);
        for (int32_t l = 0; l < 3; l++)
            EXPECT_STREQ(lines[l], c.lines[l]) << c.name << " line " << l;
        zo_bitmap_free(preview);
        zo_bitmap_free(p);
    }
}

TEST_F(TextureEditorTest, FileNamesDropTheFolderAndEverythingFromTheFirstDot)
{
    // Slash and backslash both end a folder. The name then stops at its first dot, so
    // "leaf.old.png" gives "leaf" and not "leaf.old", and an empty name leaves the bare extension.
    const std::pair<const char *, const char *> cases[] = {
        {"leaf", "leaf.tga"},
        {"pics/garden/leaf.old.png", "leaf.tga"},
        {"c:\\pics\\bark.kvx", "bark.tga"},
        {"", ".tga"},
    };
    char out[512];
    for (const auto &c : cases) {
        zo_baseed_texturefilename(c.first, ".tga", out);
        EXPECT_STREQ(out, c.second) << c.first;
    }
}

namespace
{
// The numbers of the statistic's seven lines, checking their labels.
std::vector<int64_t> statistic(zo_tworld3d *world, const std::string &marker)
{
    // The order here is the order of the returned values. Callers index by it: 0 is the count, 4
    // the 16-bit line and 6 the 32-bit line.
    static const char *const labels[] = {
        "Number of textures: ",
        "Texture size in system memory: ",
        "Texture size 4 bits in video memory: ",
        "Texture size 8 bits in video memory: ",
        "Texture size 16 bits in video memory: ",
        "Texture size s3tc in video memory: ",
        "Texture size 32 bits in video memory: ",
    };
    // The marker separates this printout from earlier ones. Each call needs a text of its own,
    // because consoleafter starts at the first match and a repeated marker would bring back the
    // older lines.
    zo_winbox_printconsol(marker.c_str());
    zo_baseed_texturestatistic(world);
    const std::vector<ConsoleLine> lines = consoleafter(marker);
    std::vector<int64_t> values;
    // The bound of 7 keeps the index inside labels if more lines follow. A shorter printout is
    // reported below without stopping the test, so callers assert the size before they index the
    // result.
    for (size_t k = 0; k < lines.size() && k < 7; k++) {
        const std::string &t = lines[k].text;
        EXPECT_EQ(t.rfind(labels[k], 0), 0u) << t;
        values.push_back(std::stoll(t.substr(std::strlen(labels[k]))));
    }
    EXPECT_EQ(values.size(), 7u);
    return values;
}
} // namespace

TEST_F(TextureEditorTest, StatisticSumsEveryLineInSixtyFourBits)
{
    // an empty world holds its placeholder material: the sums grow by the new texture's
    const std::vector<int64_t> start = statistic(world, "-- start");
    zo_tbitmap *leaf = add("leaf", 64, 64);
    const std::vector<int64_t> one = statistic(world, "-- one");
    ASSERT_EQ(one.size(), 7u);
    // The 4096 pixels take 8192 bytes at 16 bits, 2048 at the half byte of s3tc and 16384 at 32
    // bits. The system memory line adds the same 1536 bytes as the thumbnail line, giving 9728.
    const std::vector<int64_t> added = {1, 64 * 64 * 2 + 1536, 3072, 4160, 8192, 2048, 16384};
    for (size_t k = 0; k < 7; k++)
        EXPECT_EQ(one[k] - start[k], added[k]) << "line " << k;

    // a record claiming 32768 x 32768: the 16-bit line reaches 2^31, the 32-bit one 2^32
    leaf->sizex = leaf->sizey = 32768;
    const std::vector<int64_t> big = statistic(world, "-- big");
    // The claimed size was only a number in the record; the pixel buffer was still the one made
    // for 64 x 64. The true size is put back before anything else works with the picture.
    leaf->sizex = leaf->sizey = 64;
    ASSERT_EQ(big.size(), 7u);
    EXPECT_EQ(big[4] - start[4], INT64_C(2147483648));
    EXPECT_EQ(big[6] - start[6], INT64_C(4294967296));
}

TEST_F(TextureEditorTest, ImportReplacesFoundTexturesInPlaceAndWarnsOfMissingOnes)
{
    zo_tbitmap *a = add("pics/texed_a.png", 8, 8);
    add("texed_b", 8, 8);
    zo_base_insertbitmap(base, zo_bitmap_create("texed_c", 4, 4, 16));
    // The files differ from the textures in size, 32 x 16 against 8 x 8 and 2 x 2 against 4 x 4,
    // and are red where the created pictures are not, so red() tells a replaced texture from an
    // untouched one.
    file("texed_a.tga", 32, 16);
    file("texed_c.tga", 2, 2);
    g.picks = {"Tga - Targa file format"};
    zo_winbox_printconsol("-- import");
    zo_baseed_textureimportall(base);
    EXPECT_EQ(g.asked,
              (std::vector<std::string>{"Select picture format to export", "Select directory"}));
    EXPECT_EQ(g.lists[0], (std::vector<std::string>{
                              "Kvx - Kolvane file format", "Kvq - Old Kolvane 4 file format",
                              "Tga - Targa file format", "Gif - Compuserve file format"}));
    // the record keeps its identity and takes the file's pixels (texture 0 is the
    // placeholder of the empty world)
    EXPECT_EQ(texture(1), a);
    EXPECT_TRUE(red(a));
    EXPECT_FALSE(red(texture(2)));
    EXPECT_TRUE(red(zo_base_getindexedbitmap(base, 0)));

    const std::vector<ConsoleLine> lines = consoleafter("-- import");
    std::vector<std::string> texts;
    // From here on this name hides the fixture's red(), so the pixel checks have to stay above it.
    // The -1 remains if no warning was printed and then fails the colour check.
    int32_t red = -1;
    for (const ConsoleLine &l : lines) {
        texts.push_back(l.text);
        if (l.text.rfind("Warning", 0) == 0)
            red = l.color;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Importing textures...", "Warning, texture not found: Nullpicture.tga",
                         "texed_a.tga", "Warning, texture not found: texed_b.tga", "texed_c.tga"}));
    EXPECT_EQ(red, zo_bitmap_pixelconvert24to16(255, 0, 0));
    ASSERT_FALSE(g.progress.empty());
    EXPECT_EQ(g.progress.front(), std::make_pair(std::string("Importing world3d textures..."), 0));
    EXPECT_EQ(g.progress.back(), std::make_pair(std::string("Importing base textures..."), 256));
    // The world pass ends somewhere in the middle of the record, before the base pass begins, so
    // its last step is searched for and not read from either end.
    bool worldend = false;
    for (const auto &p : g.progress)
        worldend |= p == std::make_pair(std::string("Importing world3d textures..."), 256);
    EXPECT_TRUE(worldend);

    // a cancelled format list touches nothing
    g = Answers();
    zo_baseed_textureimportall(base);
    EXPECT_EQ(g.asked.size(), 1u);
    EXPECT_TRUE(g.progress.empty());
}

TEST_F(TextureEditorTest, ExportWritesEveryTextureUnderItsFileName)
{
    add("pics/texed_x.png", 8, 4);
    add("texed_y", 2, 2);
    // Listing the names here makes TearDown remove the exported files. They are also deleted at
    // once, so that leftovers of an earlier run cannot satisfy the checks below.
    files = {"texed_x.kvx", "texed_y.kvx"};
    for (const std::string &f : files)
        zo_file_kill(f.c_str());
    g.picks = {"Kvx - Kolvane file format"};
    zo_baseed_textureexportall(base);
    zo_tbitmap *back = zo_bitmap_loadall("texed_x.kvx");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(back), 8);
    EXPECT_EQ(zo_bitmap_getsizey(back), 4);
    zo_bitmap_free(back);
    EXPECT_GT(zo_file_getsize("texed_y.kvx"), 0);

    // a write that fails (a file name past the file system's limit) is one red line
    // naming the file; the others are still written
    const std::string longname(300, 'x');
    add(longname.c_str(), 2, 2);
    // Removed again, so that finding the file after the second export proves that this run wrote
    // it.
    zo_file_kill("texed_y.kvx");
    g.picks = {"Kvx - Kolvane file format"};
    zo_winbox_printconsol("-- export");
    zo_baseed_textureexportall(base);
    const std::vector<ConsoleLine> lines = consoleafter("-- export");
    std::string joined; // the long line folds over the console's width
    for (const ConsoleLine &l : lines) {
        joined += l.text;
        // Every line after the marker must be red and belong to the one message, which also shows
        // that textures written with success print nothing.
        EXPECT_EQ(l.color, zo_bitmap_pixelconvert24to16(255, 0, 0));
    }
    EXPECT_EQ(joined, "Cannot write texture: " + longname + ".kvx");
    EXPECT_GT(zo_file_getsize("texed_y.kvx"), 0);
}

TEST_F(TextureEditorTest, EditTextureKeepsThePictureOnlyWhenConfirmed)
{
    zo_tbitmap *leaf = add("leaf", 8, 8);
    add("bark", 4, 4);
    zo_bitmap_drawpixel(leaf, 1, 1, 255, 200, 100, 50, 0, 256, 256, 256, 256);
    // A copy of the pixel bytes, taken after the drawing. Comparing against it shows a changed
    // pixel even where the record's address and name stay the same.
    const std::vector<uint8_t> pixels(leaf->picture, leaf->picture + leaf->size);

    // picked in the sorted list, then Cancel at the question: the edited copy goes
    g.picks = {"leaf"};
    g.save = -1;
    zo_baseed_edittexture(base, -1);
    ASSERT_EQ(g.asked, (std::vector<std::string>{"Select texture"}));
    // The entries reach the hook in the world's order, placeholder first, so the value answered
    // for "leaf" leads to texture 1.
    EXPECT_EQ(g.lists[0], (std::vector<std::string>{"Nullpicture", "leaf", "bark"}));
    ASSERT_FALSE(g.requested.empty());
    EXPECT_EQ(g.requested.back(), "Do you want to save your modifications?");
    EXPECT_EQ(texture(1), leaf);
    EXPECT_STREQ(zo_bitmap_getname(leaf), "leaf");
    EXPECT_EQ(std::vector<uint8_t>(leaf->picture, leaf->picture + leaf->size), pixels);

    // Ok: the answer moves into the record, which keeps its identity and its name
    g = Answers();
    // An index of zero or more goes straight to that texture without the selector, while -1 asks
    // for one. The reset g answers 0, which is Ok.
    zo_baseed_edittexture(base, 1);
    EXPECT_EQ(g.requested.back(), "Do you want to save your modifications?");
    EXPECT_EQ(texture(1), leaf);
    EXPECT_STREQ(zo_bitmap_getname(leaf), "leaf");
    EXPECT_EQ(std::vector<uint8_t>(leaf->picture, leaf->picture + leaf->size), pixels);

    // out of range and cancelled picks do nothing
    g = Answers();
    // The world holds textures 0 to 2, so 3 is the first index past the end and -2 lies below the
    // one negative value with a meaning. The last call does open the selector and is cancelled,
    // since picks is empty.
    zo_baseed_edittexture(base, 3);
    zo_baseed_edittexture(base, -2);
    zo_baseed_edittexture(base, -1);
    EXPECT_TRUE(g.requested.empty());
}

TEST_F(TextureEditorTest, ScriptBindingsReportANullBase)
{
    hooks();
    zo_baseed_ginstall(nullptr);
    // Errors are counted from here, as the difference alone matters. The two calls with a null
    // base must add one each, whereas index 5 on a valid base answers 0 without adding any.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_baseed_edittexture", {nullptr, 0}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_textureeditor", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 2);
    add("leaf", 4, 4);
    EXPECT_EQ(zotest::callInt("zo_baseed_edittexture", {(void *)base, 5}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 2);
    EXPECT_TRUE(g.requested.empty());
}

TEST_F(TextureEditorTest, ClicksOpenTheMaterialOfAFilledBoxOnly)
{
    // four textures with the placeholder: boxes Text0 .. Text3 hold them
    add("bark", 8, 8);
    add("leaf", 8, 8);
    add("moss", 8, 8);
    // a speed past the dialog's range: the dialog clamps it when it closes, showing
    // which material it was opened on
    for (int32_t i = 0; i < 4; i++)
        zo_world3d_getindexedmaterial3d(world, i)->animspeed = 70000;

    // a probe window of the same layout places the clicks
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const char *item :
         {"Import all", "Export all", "Statistic", zo_winbox_menuseparator, "Exit"})
        zo_winbox_addmenu(menu, "File", item);
    for (const char *item : {"Load", "Close", "Launch"})
        zo_winbox_addmenu(menu, "Plugin", item);
    // The clicks land by position on the screen, so the title, menu, content size and boxes given
    // here must match the editor's own window. A change to the editor's layout has to be repeated
    // here.
    zo_tbitmap *content = zo_winbox_windowcreatebitmap("Texture editor", 289, 174, menu, 0, 0, 0);
    zo_twbwindow *probe = zo_winbox_windowcreate("Texture editor", content, menu, 0, -1, -1);
    ASSERT_NE(probe, nullptr);
    // Two rows of four boxes: columns lie 69 apart, from 2 to 209, and the rows start at 10 and
    // 97.
    const int32_t boxes[][2] = {{2, 10}, {71, 10}, {140, 10}, {209, 10},
                                {2, 97}, {71, 97}, {140, 97}, {209, 97}};
    for (int32_t k = 0; k < 8; k++)
        zo_winbox_windowcreateboxressource(probe, ("Text" + std::to_string(k)).c_str(), "",
                                           boxes[k][0], boxes[k][1], 64, 64, 0);
    // Box 5 is empty, as four textures fill boxes 0 to 3, so this click must open nothing. The
    // click on Text2 must open material 2, the one expected to come back as 65535.
    ASSERT_TRUE(zotest::clickRessource(probe, "Text5"));
    zotest::inputWait(3);
    ASSERT_TRUE(zotest::clickRessource(probe, "Text2"));
    zotest::inputWait(3);
    // The clicks are already queued when the probe closes, and the editor started next is the
    // window that receives them.
    zo_winbox_windowkill(probe);

    zo_baseed_textureeditor(base);
    const int32_t expected[] = {70000, 70000, 65535, 70000};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(zo_world3d_getindexedmaterial3d(world, i)->animspeed, expected[i]) << i;

    // nothing without a base or a world
    zo_baseed_textureeditor(nullptr);
    zo_tbase *empty = zo_base_new();
    zo_baseed_textureeditor(empty);
    zo_base_free(empty);
}
