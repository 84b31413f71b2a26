// The ground generator's window on the headless toolkit: scripted clicks on its
// buttons and options, the file selector answered by a hook, the paint program opened
// on a slot (its clicks queued by the request hook), and the generator's state seen
// through a ground file saved from the window before it closes.
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/tests/winbox_select_fixture.h"
#include "tools/desktop/zo_kolvane.h"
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
        for (const auto &b : {std::pair{"Heightbox", 4},
                              {"Groundbox", 41},
                              {"Heightceilingbox", 79},
                              {"Groundceilingbox", 117}})
            zo_winbox_windowcreateblackboxressource(w, b.first, "", b.second, 5, 32, 32, 0);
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

namespace
{

// The paint program's requests: each runs the next step (answer 0 Ok, -1 Cancel); past
// the steps Ok.
std::vector<std::function<int32_t()>> g_paintsteps;
size_t g_paintstep = 0;
int32_t paintRequest()
{
    if (g_paintstep < g_paintsteps.size())
        return g_paintsteps[g_paintstep++]();
    return 0;
}

// Where the dialog's "Save" button lies, for a click queued while the paint program runs.
struct ScreenPoint {
    int32_t x, y;
};

} // namespace

TEST_F(GroundDialogTest, APaintedSlotHoldsThePictureThePaintProgramAnswers)
{
    writepicture("paint.kvx", 20); // grey 60
    zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&paintRequest);
    zo_twbwindow *w = dialog();
    const ScreenPoint save = {zo_winbox_windowgetrealposxressource(w, "Save") + 8,
                              zo_winbox_windowgetrealposyressource(w, "Save") + 8};
    zo_winbox_windowkill(w);

    // Clicks on the paint program's own buttons, then (once it has quit) on the
    // dialog's "Save", whose file shows the slot.
    auto paintclicks = [](std::vector<const char *> names) {
        return [names] {
            for (const char *name : names)
                EXPECT_TRUE(zotest::clickRessource(ptr_tkolvane->window, name)) << name;
            return -1;
        };
    };
    auto quitthensave = [save] {
        zotest::inputWait(2);
        zotest::inputClick(save.x, save.y);
        return 0;
    };
    struct Case {
        const char *name;
        std::vector<std::function<int32_t()>> steps;
        std::deque<std::string> files;
        int32_t side, level; // of the height picture kept
    };
    const Case cases[] = {
        // the picture handed in is freed by "Load", which answers the file's picture
        {"load", {paintclicks({"Load"}), quitthensave}, {"paint.kvx", "state.gnd"}, 32, 60},
        // "New picture" (Ok, sizes kept) frees it for a black one of the screen's size
        {"new picture",
         {paintclicks({"New"}), [] { return 0; }, quitthensave},
         {"state.gnd"},
         1024,
         0},
        // an undo after a size change answers the undo copy
        {"undo", {paintclicks({"Set size", "Undo"}), quitthensave}, {"state.gnd"}, 16, 100},
    };
    run({}); // warm-up: the toolkit's first window makes its lasting buffers
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_paintsteps = c.steps;
        g_paintstep = 0;
        g_files = c.files;
        const int32_t blocks = zo_lowmem_getnbusedblock();
        zo_groundgenerator_setbitmapheight(grey(16, 100));
        run({"Heightbox"});
        EXPECT_EQ(g_paintstep, c.steps.size()) << "every step ran";
        EXPECT_TRUE(g_files.empty()) << "the state was saved";
        EXPECT_EQ(zo_groundgenerator_getbitmapheight(), nullptr) << "closing released it";
        // the picture handed in, what the program made and the answer are all freed,
        // with the slot or on leaving
        EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "nothing leaked";
        zo_groundgenerator_load("state.gnd");
        zo_tbitmap *height = zo_groundgenerator_getbitmapheight();
        ASSERT_NE(height, nullptr);
        EXPECT_EQ(zo_bitmap_getsizex(height), c.side);
        int32_t a, r, g, b;
        zo_bitmap_getpixel(height, 3, 3, &a, &r, &g, &b);
        EXPECT_EQ(r, c.level);
        zo_groundgenerator_free();
    }
}
