// The paint program's picture dialogs answered through the toolkit's hooks: the size
// dialogs with their undo step, the extension lists grown by plug-ins, loading, and
// saving with the storage-level choice, the ".bak" copy, the brush kept apart from the
// picture's file and one red line for a write that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/tests/kolvane_support.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

// What the dialogs were asked and what they answer.
std::vector<std::string> g_files;   // titles of the file selectors, in order
std::vector<std::string> g_filters; // their extension lists
// An empty name stands for a cancelled selector.
std::string g_chosen;               // the file every selector answers
std::vector<std::string> g_modify;  // titles of the integer dialogs
// An answer is matched by the number of titles already in g_modify, so a test clears that list
// before it sets new answers.
std::vector<int32_t> g_answers;     // values the integer dialogs answer; cancelled past them
std::vector<std::string> g_entries; // entries of the last list selector
int32_t g_level = -1;               // the entry the list selector answers

// Parameter 0 is the title, 1 the extension list and 2 the buffer that receives the chosen name.
// The answer travels through that buffer; the return value is 0 for a cancelled dialog too.
int32_t fileselect()
{
    g_files.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    g_filters.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_chosen.c_str());
    return 0;
}

int32_t modify()
{
    // Taken before the title is added, so n is this dialog's own position. With answers {8, 8, 32}
    // the third dialog has n = 2 and gets 32. Past the end parameter 1 is left as it came, which
    // keeps the value the dialog started with.
    size_t n = g_modify.size();
    g_modify.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    if (n < g_answers.size())
        zo_plugin_callbacksetintparameter(1, g_answers[n]);
    return 0;
}

// Called once for each entry, before the selector is shown. Entries pile up over several selectors
// unless the test clears the list between them.
int32_t addselect()
{
    g_entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

// Here the return value itself is the answer, unlike the two dialogs above, which write into a
// parameter.
int32_t listselect()
{
    return g_level;
}

// Picture module plug-ins: each names its extension when asked.
int32_t loaderpng()
{
    // A null parameter 0 together with a buffer in parameter 1 is the question for the extension.
    // In other calls the buffer is left alone.
    if (char *buffer = (char *)zo_plugin_callbackgetvoidparameter(1))
        if (!zo_plugin_callbackgetvoidparameter(0))
            std::strcpy(buffer, "png");
    return 0;
}
// Answers the same question as loaderpng with another name, so a test can see which of the two is
// registered.
int32_t loaderwebp()
{
    if (char *buffer = (char *)zo_plugin_callbackgetvoidparameter(1))
        if (!zo_plugin_callbackgetvoidparameter(0))
            std::strcpy(buffer, "webp");
    return 0;
}
// A saver gets the name buffer as parameter 2, where a loader gets it as parameter 1.
int32_t saverpng()
{
    if (char *buffer = (char *)zo_plugin_callbackgetvoidparameter(2))
        std::strcpy(buffer, "png");
    return 0;
}

class KolvaneFileTest : public ::testing::Test
{
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the toolkit is there
    // for both.
    zotest::WinboxRun run;

    void SetUp() override
    {
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(run.installed());
        // The program's state is one global shared by the tests. It is wiped before the install so
        // that no picture or file name carries over.
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
        zotest::captureConsole();
        zo_kolvane_ginstall(nullptr);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modify);
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listselect);
        // These globals outlive the fixture object, so each test has to start by emptying them.
        g_files.clear();
        g_filters.clear();
        g_modify.clear();
        g_answers.clear();
        g_entries.clear();
        g_chosen.clear();
        g_level = -1;
    }
    void TearDown() override
    {
        kolvanetest::clearstate();
        // A test writes only some of these files, so the kill has to accept a missing one. The
        // name in capitals is listed separately because it is a different file where the file
        // system minds case.
        for (const char *name : {"orchard.tga", "orchard.tga.bak", "orchard.kvx", "ORCHARD.KVX",
                                 "brush.tga", "meadow.kvx"})
            zo_file_kill(name);
    }
    // Red is the column times 16 and green the row times 16, so a pixel still tells where it came
    // from after a resize: red 112 means column 7. Up to 16 columns or rows fit into a byte. The
    // caller owns the picture.
    static zo_tbitmap *picture(int32_t w, int32_t h, int32_t bits = 32)
    {
        zo_tbitmap *p = zo_bitmap_create("orchard", w, h, bits);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, 255, x * 16, y * 16, 80, 0, 255, 255, 255, 255);
        return p;
    }
};

} // namespace

TEST_F(KolvaneFileTest, SizeDialogsRecordUndoAndCancelKeepsSizeAndDepth)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture(16, 8);
    zo_tbitmap *before = k->bitmap;
    // g_answers is empty, so the hook changes no value and the dialogs end with the picture's own
    // size and depth.
    zo_kolvane_setsize(); // every dialog cancelled
    const std::vector<std::string> titles = {"Bitmap size x", "Bitmap size y",
                                             "Bitmap bit per pixel"};
    EXPECT_EQ(g_modify, titles);
    // The same pointer shows that the picture was not even replaced by an equal one.
    EXPECT_EQ(k->bitmap, before);
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), 16);
    EXPECT_EQ(zo_bitmap_getsizey(k->bitmap), 8);
    EXPECT_EQ(zo_bitmap_getbitpixel(k->bitmap), 32);
    ASSERT_NE(k->undobitmap, nullptr) << "the undo step is recorded all the same";

    // setsize crops (kept pixels stay where they were), changesize resamples
    int32_t a, r, g, b;
    // Without this the three titles from above would still count: the next dialog would have n =
    // 3, lie past the answers and be taken as cancelled.
    g_modify.clear();
    g_answers = {8, 8, 32};
    zo_kolvane_setsize();
    ASSERT_EQ(zo_bitmap_getsizex(k->bitmap), 8);
    zo_bitmap_getpixel(k->bitmap, 7, 0, &a, &r, &g, &b);
    // Cropping from 16 to 8 columns leaves column 7 in place with red 112. Resampling would have
    // taken it from about column 14, with red near 224.
    EXPECT_EQ(r, 7 * 16);
    g_modify.clear();
    g_answers = {4, 4, 24};
    zo_kolvane_changesize();
    ASSERT_EQ(zo_bitmap_getsizex(k->bitmap), 4);
    EXPECT_EQ(zo_bitmap_getbitpixel(k->bitmap), 24);
    zo_bitmap_getpixel(k->bitmap, 3, 0, &a, &r, &g, &b);
    // From 8 to 4 columns, the new column 3 covers the old columns 6 and 7, so red lies between 96
    // and 112. A crop would have given 3 * 16 = 48. The lower bound allows for either column or a
    // mix of them.
    EXPECT_GE(r, 6 * 16) << "the right edge comes from the right half of the old picture";
    zo_kolvane_undo();
    // The width returns to 8, the state before changesize, and not to the 16 of the first picture.
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), 8) << "one undo step back";
}

TEST_F(KolvaneFileTest, NewPictureForgetsTheFileAndStartsFromTheScreen)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture(4, 4);
    std::strcpy(k->filename, "orchard.tga");
    zo_kolvane_newpicture(); // cancelled: the screen-sized start stays
    EXPECT_STREQ(k->filename, "");
    // The old name moves to the undo state with the old picture; otherwise an undo would bring
    // back a picture without its file.
    EXPECT_STREQ(k->undofilename, "orchard.tga");
    ASSERT_NE(k->bitmap, nullptr);
    EXPECT_STREQ(zo_bitmap_getname(k->bitmap), "Kolvane");
    // The picture is created at screen size and 24 bits before the dialogs, whose starting values
    // these are. Cancelling therefore leaves a usable picture and not null.
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), zo_screen_getsizex());
    EXPECT_EQ(zo_bitmap_getsizey(k->bitmap), zo_screen_getsizey());
    EXPECT_EQ(zo_bitmap_getbitpixel(k->bitmap), 24);
    g_modify.clear();
    // The answers come in the order of the dialogs: width, height, bits per pixel.
    g_answers = {64, 32, 8};
    zo_kolvane_newpicture();
    EXPECT_EQ(zo_bitmap_getsizex(k->bitmap), 64);
    EXPECT_EQ(zo_bitmap_getsizey(k->bitmap), 32);
    EXPECT_EQ(zo_bitmap_getbitpixel(k->bitmap), 8);
}

TEST_F(KolvaneFileTest, PlugInsExtendTheListsOneCallbackPerName)
{
    char filter[512];
    // Argument 0 asks for the loading list and 1 for the saving list. They differ in order as well
    // as in length, so neither can be derived from the other.
    zo_kolvane_getfilter(0, filter);
    EXPECT_STREQ(filter, "kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx,txc");
    zo_kolvane_getfilter(1, filter);
    EXPECT_STREQ(filter, "kvx,kvq,txc,tga,gif");

    // Loaders and savers are registered separately, and each name is appended behind the built-in
    // ones of its own list.
    zo_bitmap_insertloadextension((zo_tfunction)&loaderpng);
    zo_bitmap_insertsaveextension((zo_tfunction)&saverpng);
    zo_kolvane_getfilter(0, filter);
    EXPECT_STREQ(filter, "kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx,txc,png");
    zo_kolvane_getfilter(1, filter);
    EXPECT_STREQ(filter, "kvx,kvq,txc,tga,gif,png");
    // the registry keeps one callback per name: a second loader replaces the first
    zo_bitmap_insertloadextension((zo_tfunction)&loaderwebp);
    // "webp" stands where "png" stood. A plug-in that handles several formats could not get them
    // all listed by inserting one loader for each.
    zo_kolvane_getfilter(0, filter);
    EXPECT_STREQ(filter, "kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx,txc,webp");

    // the dialogs show the grown lists
    zo_kolvane_load();
    // The hook answered an empty name, so this load was cancelled and only its title and list
    // matter. The count is asserted before index 0 is read.
    ASSERT_EQ(g_filters.size(), 1u);
    EXPECT_EQ(g_filters[0], "kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx,txc,webp");
    EXPECT_EQ(g_files[0], "Load picture");
}

TEST_F(KolvaneFileTest, LoadRemembersTheChosenFile)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_tbitmap *p = picture(6, 5);
    // Written directly, without a dialog, so that the load below is the first to touch
    // k->filename.
    ASSERT_EQ(zo_bitmap_saveall(p, "orchard.tga"), 0);
    zo_bitmap_free(p);

    // This call goes through the script binding, which must pass on the null of a cancelled load.
    // The later calls use the function directly.
    EXPECT_EQ(zotest::callVoid("zo_kolvane_load"), nullptr) << "cancelled";
    EXPECT_STREQ(k->filename, "");
    g_chosen = "orchard.tga";
    zo_tbitmap *loaded = zo_kolvane_load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(loaded), 6);
    EXPECT_STREQ(k->filename, "orchard.tga");
    // The loaded picture belongs to the caller and is not placed in the program's state, so the
    // test frees it itself.
    zo_bitmap_free(loaded);
    // The name is stored although null comes back, so k->filename is no proof that the file
    // exists.
    g_chosen = "missing.tga";
    EXPECT_EQ(zo_kolvane_load(), nullptr);
    EXPECT_STREQ(k->filename, "missing.tga") << "the choice is remembered, read or not";
}

TEST_F(KolvaneFileTest, SaveAsksWithoutAFileAndKeepsABackupOtherwise)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture(6, 5);
    // k->filename is still empty, which makes Save behave like Save as.
    zo_kolvane_save(k->bitmap); // a new picture: asked, cancelled
    ASSERT_EQ(g_files.size(), 1u);
    EXPECT_EQ(g_files[0], "Save picture");
    EXPECT_EQ(g_filters[0], "kvx,kvq,txc,tga,gif");
    EXPECT_STREQ(k->filename, "");

    g_chosen = "orchard.tga";
    zo_kolvane_save(k->bitmap);
    EXPECT_STREQ(k->filename, "orchard.tga");
    // Kept as the measure for the backup further down.
    const int32_t first = zo_file_getsize("orchard.tga");
    EXPECT_GT(first, 0);
    EXPECT_TRUE(g_entries.empty()) << "a .tga file offers no storage levels";

    // Save now writes the remembered file without asking, after its .bak copy
    g_files.clear();
    // Doubling the width to 12 gives 60 pixels in place of 30, so the new file is larger. The
    // sizes then tell which file holds what: the backup must have the first size, the picture's
    // file more.
    zo_bitmap_setsize(k->bitmap, 12, 5);
    zo_kolvane_save(k->bitmap);
    EXPECT_TRUE(g_files.empty());
    EXPECT_EQ(zo_file_getsize("orchard.tga.bak"), first);
    EXPECT_GT(zo_file_getsize("orchard.tga"), first);

    // a remembered file deleted meanwhile asks again
    zo_file_kill("orchard.tga");
    // The name is still remembered at this point, but Save looks for the file itself. The empty
    // answer cancels the dialog, so nothing is written again.
    g_chosen = "";
    zo_kolvane_save(k->bitmap);
    ASSERT_EQ(g_files.size(), 1u);
    EXPECT_EQ(g_files[0], "Save picture");
}

TEST_F(KolvaneFileTest, TheEnginesFormatAsksItsStorageLevelInAnyCase)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = zo_bitmap_create("orchard", 32, 32, 32); // one colour: packs well
    // The capitals check that the extension is compared without regard to case; otherwise no
    // storage levels would be offered.
    g_chosen = "ORCHARD.KVX";
    // The selected position is the level itself, so 0 is a valid choice and must not be read as a
    // cancel.
    g_level = 0;
    zotest::callInt("zo_kolvane_saveas", {(void *)k->bitmap});
    ASSERT_EQ(g_entries.size(), 11u);
    EXPECT_EQ(g_entries[0], "Crunch level 0");
    EXPECT_EQ(g_entries[5], "Crunch level 5 (default)");
    EXPECT_EQ(g_entries[10], "Crunch level 10");
    zo_tbitmap *back = zo_bitmap_load("ORCHARD.KVX");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_bitmap_getcrunch(back), 0) << "stored raw, as chosen";
    zo_bitmap_free(back);
    EXPECT_EQ(zo_bitmap_getcrunch(k->bitmap), 0) << "the edited picture is not changed";
    // The raw size is the measure for the packed file below, which holds the same pixels.
    const int32_t raw = zo_file_getsize("ORCHARD.KVX");

    // The hook only appends, so without this the second selector would bring the count to 22.
    g_entries.clear();
    g_chosen = "meadow.kvx";
    g_level = 1; // a compressor method packs the same pixels smaller
    zo_kolvane_saveas(k->bitmap);
    EXPECT_EQ(g_entries.size(), 11u);
    back = zo_bitmap_load("meadow.kvx");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(zo_bitmap_getcrunch(back), 1);
    zo_bitmap_free(back);
    EXPECT_LT(zo_file_getsize("meadow.kvx"), raw);
}

TEST_F(KolvaneFileTest, TheBrushIsSavedApartFromThePicturesFile)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture(6, 5);
    // The brush is 2 pixels wide and the picture 6, so the width read back at the end tells which
    // of them was written.
    k->brush = picture(2, 2);
    std::strcpy(k->filename, "orchard.tga");
    ASSERT_EQ(zo_bitmap_saveall(k->bitmap, "orchard.tga"), 0);

    g_chosen = "brush.tga";
    zo_kolvane_saveas(k->brush);
    EXPECT_GT(zo_file_getsize("brush.tga"), 0);
    EXPECT_STREQ(k->filename, "orchard.tga") << "the brush's file is not the picture's";
    // Save of the brush always asks; Save of the picture writes its own file
    g_files.clear();
    g_chosen = "";
    // The remembered file exists, so Save of the picture would not ask here. One dialog shows that
    // the brush does not use that name.
    zo_kolvane_save(k->brush);
    EXPECT_EQ(g_files.size(), 1u);
    g_files.clear();
    zo_kolvane_save(k->bitmap);
    EXPECT_TRUE(g_files.empty());
    zo_tbitmap *back = zo_bitmap_loadall("orchard.tga");
    ASSERT_NE(back, nullptr);
    // A width of 6 proves that neither call with the brush overwrote the picture's file.
    EXPECT_EQ(zo_bitmap_getsizex(back), 6);
    zo_bitmap_free(back);
}

TEST_F(KolvaneFileTest, AFailedWriteIsOneRedLineAndTheOldFileStays)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = picture(6, 5);
    std::strcpy(k->filename, "orchard.tga");
    // The folder does not exist, so the file cannot be created.
    g_chosen = "no/such/folder/orchard.tga";
    zo_kolvane_saveas(k->bitmap);
    EXPECT_TRUE(zotest::consoleSaw("zo_kolvane_saveas() error: [no/such/folder/orchard.tga] "
                                   "not written!"))
        << zotest::consoleText();
    // The new name is taken over only after a successful write, so the next Save does not aim at a
    // path that failed.
    EXPECT_STREQ(k->filename, "orchard.tga");

    // a null picture does nothing, and its binding reports it
    const int32_t errors = zotest::errorCount();
    g_files.clear();
    zo_kolvane_save(nullptr);
    zo_kolvane_saveas(nullptr);
    EXPECT_TRUE(g_files.empty());
    EXPECT_EQ(zotest::callInt("zo_kolvane_save", {nullptr}), 0);
    // Three calls get null but the count rises by one: the two direct calls stay silent and only
    // the binding reports.
    EXPECT_EQ(zotest::errorCount(), errors + 1);
}
