// The ground generator's window on the headless toolkit: scripted clicks on its
// buttons and options, the file selector answered by a hook, and the generator's state
// seen through a ground file saved from the window before it closes.
#include <cstring>
#include <deque>
#include <string>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/tests/winbox_select_fixture.h"
#include "tools/editors/zo_baseed.h"

namespace
{

std::deque<std::string> g_files; // answers of the file selector, in order ("" cancels)
std::deque<std::string> g_titles;
int32_t fileHook()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::string answer;
    if (!g_files.empty()) {
        answer = g_files.front();
        g_files.pop_front();
    }
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}

class GroundDialogTest : public WinboxDialogTest
{
protected:
    void SetUp() override
    {
        WinboxDialogTest::SetUp();
        g_files.clear();
        g_titles.clear();
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
    }
    void TearDown() override
    {
        zo_scn3d_free(zo_baseed_getptrscn3d());
        zo_baseed_setptrscn3d(nullptr);
        zo_groundgenerator_free();
        WinboxDialogTest::TearDown();
    }

    // The dialog's window as it lays itself out, centred, with what the tests aim at.
    static zo_twbwindow *dialog()
    {
        zo_twbwindow *w = probe("World builder", 156, 104, -1, -1);
        static const struct {
            const char *name, *text;
            int32_t x, y;
        } buttons[] = {{"Height bitmap", "Height bitmap ", 4, 42},
                       {"Ground bitmap", "Ground bitmap ", 4, 55},
                       {"Generate", "Generate", 1, 91},
                       {"Load", "Load", 110, 91},
                       {"Save", "Save", 134, 91},
                       {"Height ceiling", "Height ceiling", 91, 42},
                       {"Ground ceiling", "Ground ceiling", 91, 55}};
        for (const auto &b : buttons)
            zo_winbox_windowcreatebuttonressource(w, b.name, b.text, nullptr, b.x, b.y, 0, 0, 0);
        static int32_t scratch = 0;
        zo_winbox_windowcreatecheckboxressource(w, "Lightning", "Lightning", 112, 74, 2, 0,
                                                &scratch, 0);
        zo_winbox_windowcreatecheckboxressource(w, "World", "World", 2, 75, 1, 0, &scratch, 0);
        return w;
    }
    // Queues clicks on the named resources, in order, then lets the input run out (the
    // window then closes) and runs the dialog.
    static void run(std::initializer_list<const char *> names)
    {
        zo_twbwindow *w = dialog();
        for (const char *name : names) {
            zotest::inputWait(3);
            ASSERT_TRUE(zotest::clickRessource(w, name)) << name;
            zotest::inputWait(1);
        }
        zo_winbox_windowkill(w);
        EXPECT_EQ(zo_groundgenerator_launch(), 0);
    }
    static zo_tbitmap *grey(int32_t n, int32_t level)
    {
        zo_tbitmap *p = zo_bitmap_create("grey", n, n, 24);
        for (int32_t y = 0; y < n; y++)
            for (int32_t x = 0; x < n; x++)
                zo_bitmap_drawpixel(p, x, y, 255, level, level, level, ZO_BITMAP_COPY, 255, 255,
                                    255, 255);
        return p;
    }
    static void writepicture(const char *path, int32_t n)
    {
        zo_tbitmap *p = grey(n, 60);
        ASSERT_EQ(zo_bitmap_saveall(p, path), 0);
        zo_bitmap_free(p);
    }
};

} // namespace

TEST_F(GroundDialogTest, OptionsToggleTheirBitsOfTheFlagWord)
{
    run({"Lightning"});
    EXPECT_EQ(ptr_tgroundgenerator->flag, ZO_GROUNDGENERATOR_LIGHTS);
    run({"World"});
    EXPECT_EQ(ptr_tgroundgenerator->flag, ZO_GROUNDGENERATOR_LIGHTS | ZO_GROUNDGENERATOR_WORLD);
    run({"Lightning"});
    EXPECT_EQ(ptr_tgroundgenerator->flag, ZO_GROUNDGENERATOR_WORLD);
}

TEST_F(GroundDialogTest, PictureButtonsFillAndEmptySlotsAndClosingReleasesAll)
{
    writepicture("height.kvx", 20);
    writepicture("ground.kvx", 4);
    // a chosen picture fills its slot (resized); a cancelled choice empties the ground
    // slot again; the state is saved from the window to be looked at afterwards
    g_files = {"height.kvx", "ground.kvx", "mid.gnd", "", "after.gnd"};
    run({"Height bitmap", "Ground bitmap", "Save", "Ground bitmap", "Save"});
    EXPECT_EQ(g_titles, (std::deque<std::string>{"Select height bitmap", "Select ground bitmap",
                                                 "Save ground generator", "Select ground bitmap",
                                                 "Save ground generator"}));
    EXPECT_EQ(zo_groundgenerator_getbitmapheight(), nullptr) << "closing released them";
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr);

    zo_groundgenerator_load("mid.gnd");
    ASSERT_NE(zo_groundgenerator_getbitmapheight(), nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(zo_groundgenerator_getbitmapheight()), 32);
    ASSERT_NE(zo_groundgenerator_getbitmapground(), nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(zo_groundgenerator_getbitmapground()), 32 * 32);
    zo_groundgenerator_load("after.gnd");
    EXPECT_NE(zo_groundgenerator_getbitmapheight(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr) << "the cancelled choice emptied it";
}

TEST_F(GroundDialogTest, GroundPictureWithoutHeightIsNotKeptNorLeaked)
{
    writepicture("ground.kvx", 4);
    // warm-up: the toolkit's first window makes its lasting buffers
    run({});
    const int32_t blocks = zo_lowmem_getnbusedblock();
    g_files = {"ground.kvx", "missing.kvx", "state.gnd"};
    run({"Ground bitmap", "Height ceiling", "Save"});
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "the refused picture was released";
    zo_groundgenerator_load("state.gnd");
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapheightceiling(), nullptr);
}

TEST_F(GroundDialogTest, GenerateLoadAndSave)
{
    zo_groundgenerator_setbitmapheight(grey(16, 0));
    ASSERT_EQ(zo_groundgenerator_save("start.gnd"), 0);
    zo_groundgenerator_free();

    // Generate without a height picture does nothing; a cancelled Save writes nothing;
    // Load brings a height picture; Generate makes the scene
    g_files = {"", "start.gnd"};
    run({"Generate", "Save", "Load", "Generate"});
    zo_tscn3d *s = zo_baseed_getptrscn3d();
    ASSERT_NE(s, nullptr) << "the scene is the editor's current scene";
    EXPECT_EQ(s->nbobj3d, 1);
    EXPECT_EQ(zo_groundgenerator_getbitmapheight(), nullptr);
    EXPECT_EQ(g_titles,
              (std::deque<std::string>{"Save ground generator", "Load ground generator"}));
}

TEST_F(GroundDialogTest, GenerateReplacesTheEditorsSceneAndFreesTheOldOne)
{
    run({}); // warm-up: the toolkit's first window makes its lasting buffers
    zo_groundgenerator_setbitmapheight(grey(16, 0));
    run({"Generate"});
    zo_tscn3d *first = zo_baseed_getptrscn3d();
    ASSERT_NE(first, nullptr);
    const int32_t blocks = zo_lowmem_getnbusedblock();

    ptr_tbaseed->currentobject = 3;
    zo_groundgenerator_setbitmapheight(grey(16, 0));
    run({"Generate"});
    ASSERT_NE(zo_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(ptr_tbaseed->currentobject, 0) << "a new current scene has no current object";
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "the previous scene was freed";
}
