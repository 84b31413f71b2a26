// A small hosting game run by the application's frame loop through the hardware 3D
// path into the console's graphics: a screen file with a label, an image and a button
// driven by the remote to the end; the frames of a game that places its sprite and
// label by the seeded generator, replayed byte for byte; golden pictures of both.
#include "framework/tests/framework_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_font.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_widget.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// What the hosted game saw, kept past its deletion.
struct Seen {
    std::vector<std::string> events;
    int updates = 0;
    int releasedAt = 0;
    int widgets = 0;
    bool hardware = false; // the game's 3D engine on the hardware path
    int32_t stateAtEnd = WGWidget::eNormal;
    bool scatter = false; // the image and the label move to drawn places every update
    int quitAfter = 0;    // updates before the game asks its base to quit (0: after a release)
    std::string saveAs;   // the frame shown before the last update is saved there
};
Seen g_seen;

int record(WGWidget *w, WGEventType type, WGInput::eButtons, void *)
{
    static const char *names[] = {"press", "release", "?", "?", "enter", "exit"};
    g_seen.events.push_back(std::string(names[type]) + " " + w->GetName());
    if (type == WGEventType(1) && !g_seen.releasedAt)
        g_seen.releasedAt = g_seen.updates;
    return 1;
}

// The game: its level's pictures, its folder's sprite set and font, and the screen
// "screens/play.cfg"; it asks its base to quit three updates after the button's
// release, or after a set number of updates.
class ScreenGame : public WGMiniGame
{
public:
    ScreenGame() : WGMiniGame(ePlayerConfDefault) { mConfigFile = "config/Game.cfg"; }
    // The level brings the pictures that the sprite set and the font name.
    void Load() override
    {
        mBase = zo_base::newbase();
        for (const char *name : {"SpinningCD0", "FontGeneral"}) {
            zo_tbitmap *picture = zo_bitmap_load((std::string("bitmaps/") + name + ".kvx").c_str());
            if (!picture)
                continue;
            zo_bitmap_setname(picture, name);
            zo_base_insertbitmap(GetBaseRecord(), picture);
        }
        WGMiniGame::Load();
    }
    void Start() override
    {
        WGMiniGame::Start();
        mScreen = WGScreenManager::getinstance()->CreateOneScreenFromCFG("screens/play.cfg");
        if (!mScreen)
            return;
        g_seen.widgets = mScreen->GetWidgetCount();
        if (WGWidget *go = mScreen->GetWidgetByName("Go"))
            go->SetWidgetCallBack(record, nullptr);
        mScreen->Display();
    }
    void Update() override
    {
        WGMiniGame::Update();
        g_seen.updates++;
        g_seen.hardware = (zo_eng3d_getflag() & ZO_ENG3D_HARDWARE) != 0;
        if (g_seen.scatter && mScreen)
            for (const char *name : {"Disc", "Title"})
                if (WGWidget *w = mScreen->GetWidgetByName(name)) {
                    w->SetX((float)zo_sys_getsegmentrandom(0, 200));
                    w->SetY((float)zo_sys_getsegmentrandom(0, 200));
                }
        const int last =
            g_seen.quitAfter ? g_seen.quitAfter : (g_seen.releasedAt ? g_seen.releasedAt + 3 : -1);
        if (g_seen.updates == last) {
            if (WGWidget *go = mScreen ? mScreen->GetWidgetByName("Go") : nullptr)
                g_seen.stateAtEnd = go->GetState();
            if (!g_seen.saveAs.empty())
                sdk_saveframe(g_seen.saveAs.c_str());
            zo_base_setflagquit(GetBaseRecord(), 0);
        }
    }
    WGScreen *mScreen = nullptr;
};

class HostApp : public WGApp
{
public:
    HostApp() : WGApp(WithoutStartUp()) {}
    void CreateMiniGame() override { new ScreenGame; }
};

// Sprites cut from the disc's 64 x 64 spinning-disc picture.
const char k_sprites[] = "SpriteCount(\"5\")\nTextureSize(\"64\")\nTextureName(\"SpinningCD0\")\n"
                         "SpriteName0(\"Whole\")\nSprite0(\"0,0,64,64\")\n"
                         "SpriteName1(\"Up\")\nSprite1(\"0,0,32,32\")\n"
                         "SpriteName2(\"Over\")\nSprite2(\"32,0,32,32\")\n"
                         "SpriteName3(\"Down\")\nSprite3(\"0,32,32,32\")\n"
                         "SpriteName4(\"CursorStandard\")\nSprite4(\"32,32,32,32\")\n";

// A label, an image and a button; the button at (150, 150), 50 x 50 units.
const char k_screen[] = "SCREEN_NAME(\"Play\")\nWIDGET_COUNT(\"3\")\n"
                        "Type_1(\"Label\")\nName_1(\"Title\")\nPosition_1(\"20,20,0\")\n"
                        "Dimension_1(\"100,12\")\nColor_1(\"255,255,0,255\")\n"
                        "ID_1(\"GARDEN\")\nFontName_1(\"FontGeneral\")\nFontSize_1(\"8,11\")\n"
                        "Params_1(\"0,0,0,0,1\")\n"
                        "Type_2(\"Image\")\nName_2(\"Disc\")\nSpriteName_2(\"Whole\")\n"
                        "Position_2(\"30,90,5\")\nDimension_2(\"60,60\")\n"
                        "Color_2(\"255,255,255,255\")\n"
                        "Type_3(\"Button\")\nName_3(\"Go\")\nUnfocusedSpriteName_3(\"Up\")\n"
                        "FocusedSpriteName_3(\"Over\")\nActivatedSpriteName_3(\"Down\")\n"
                        "Position_3(\"150,150,1\")\nDimension_3(\"50,50\")\n"
                        "Color_3(\"255,255,255,255\")\n";

class GameFrame : public FrameworkTest
{
protected:
    std::unique_ptr<HostApp> app;

    void SetUp() override
    {
        zo_bitmap_install();
        FrameworkTest::SetUp();
        // the engine's options read as the program's engine start reads them: the game's
        // 3D engine then takes the hardware path into the console's graphics
        zo_profile_disable();
        zo_orvandel_updateoption();
        zo_font_install();
        g_seen = Seen();
        for (const char *file :
             {"bitmaps/SpinningCD0.kvx", "bitmaps/FontGeneral.kvx", "config/Font/FontGeneral.cfg"})
            driver.platform().addDiscFile(
                file, zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + file));
        addDiscFile("config/Game.cfg",
                    "LevelFile(\"play\")\nDirectory(\"games/g\")\nFov(\"60\")\n");
        addDiscFile("games/g/SpriteSets.cfg", "SPRITESET_COUNT(\"1\")\nSPRITESET_PATH(\"sets/\")\n"
                                              "SPRITESET_EXT(\".cfg\")\n1(\"ui\")\n");
        addDiscFile("sets/ui.cfg", k_sprites);
        addDiscFile("games/g/Fonts.cfg", "FONT_COUNT(\"1\")\nBITMAP_PATH(\"bitmaps/\")\n"
                                         "BITMAP_EXT(\".kvx\")\nFONT_PATH(\"config/Font/\")\n"
                                         "FONT_EXT(\".cfg\")\n1(\"FontGeneral\")\n");
        addDiscFile("screens/play.cfg", k_screen);
        startFrames(17);
        app.reset(new HostApp);
    }
    void TearDown() override
    {
        app.reset();
        sdk_setframeoutput("");
        sdk_setframelimit(0);
        sdk_setframelimitpolling(0);
        releaseFramework();
        zo_font_uninstall();
        zo_field_free(zo_sys_getfield());
        zo_sys_setfield(nullptr);
        FrameworkTest::TearDown();
    }

    // Runs the game once with the seed, every frame written into the folder; answers
    // the frames' bytes in order.
    std::vector<zotest::bytes> run(uint32_t seed, const std::string &folder)
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder);
        sdk_setframeoutput(folder.c_str());
        sdk_setseed(seed);
        WGApp::InitRandom(); // as the application's start seeds
        g_seen.updates = 0;
        app->LaunchMiniGame();
        sdk_setframeoutput("");
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        std::vector<zotest::bytes> frames;
        for (const std::string &n : names)
            frames.push_back(zotest::readFile(n));
        return frames;
    }
};

} // namespace

// The remote points at the button and presses and releases A on it: enter, press and
// release reach its callback in that order, each from the application's own frame,
// and the frame shows the label, the image, the button and the cursor.
TEST_F(GameFrame, ThePointerAndAReachAButtonOfAScreenFileAndTheFrameMatchesTheGolden)
{
    g_seen.saveAs = driver.platform().userFile("screen_play.png");
    ASSERT_EQ(sdk_input_parsescript("point 0 0.33 0.33\nwait 40\nhold 0 A\nwait 2\nfree 0 A\n"
                                    "wait 10\n",
                                    "test"),
              0);
    sdk_setframelimit(int32_t(sdk_getframecount()) + 300); // a run that never releases ends
    app->LaunchMiniGame();
    EXPECT_TRUE(g_seen.hardware);
    EXPECT_EQ(g_seen.widgets, 3);
    EXPECT_EQ(app->mFrameLimitReached, 0) << "the release never came";
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"enter Go", "press Go", "release Go"}));
    EXPECT_EQ(g_seen.stateAtEnd, WGWidget::ePressed);
    expectGoldenFile(g_seen.saveAs, "screen_play");
}

// A game drawing a sprite and a label, placed by the generator every frame: with one
// seed two runs give the same frames byte for byte, another seed other frames. Its
// eleventh frame is kept as a golden picture.
TEST_F(GameFrame, TwoRunsWithOneSeedGiveIdenticalFrames)
{
    if (getenv("ZO_SEED"))
        GTEST_SKIP() << "ZO_SEED is set in the environment";
    g_seen.scatter = true;
    g_seen.quitAfter = 12;
    g_seen.saveAs = driver.platform().userFile("game_scatter.png");
    const std::string root = driver.platform().userFile("frames");
    const std::vector<zotest::bytes> first = run(5, root + "/a");
    ASSERT_GE(first.size(), 12u);
    expectGoldenFile(g_seen.saveAs, "game_scatter");
    // the virtual clock has moved on: only the seed makes the second run the same
    const std::vector<zotest::bytes> second = run(5, root + "/b");
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); i++)
        EXPECT_TRUE(first[i] == second[i]) << "frame " << i << " differs";
    const std::vector<zotest::bytes> other = run(6, root + "/c");
    ASSERT_EQ(other.size(), first.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); i++)
        differing += first[i] != other[i];
    EXPECT_GE(differing, 10u) << "another seed places the sprite elsewhere";
}
