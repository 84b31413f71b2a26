// The application's part of a frame on the driver's real frames: the engine's frame
// time scaled by the game speed, and the frame step measured exactly by the driver;
// the save banner refreshed before a save.
#include "framework/tests/framework_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "framework/wg_app.h"
#include "framework/wg_debug.h"
#include "framework/wg_font.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_wiierror.h"
#include "platform/sdk/nand.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/wii/zo_lowdriver_state.h"

namespace
{

class AppTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        zo_bitmap_install(); // as the engine's install leaves it for the application
        FrameworkTest::SetUp();
    }
};

} // namespace

TEST_F(AppTest, EngineFrameTimeFollowsTheGameSpeed)
{
    startFrames(20);
    std::unique_ptr<WGApp> app(new WGApp(WGApp::WithoutStartUp()));
    const struct {
        float speed;
        int32_t engine; // ms the engine sees
    } cases[] = {{0.5f, 10}, {1.0f, 20}, {0.0f, 20}, {2.0f, 40}};
    for (const auto &c : cases) {
        app->ChangeSpeed(c.speed);
        flush();
        WGWiiError::m_fNoControllerTimer = 300.0f;
        app->Update();
        EXPECT_EQ(zo_driver_gettimer(), c.engine) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(zo_driver_getftimer(), float(c.engine)) << "speed " << c.speed;
        EXPECT_EQ(WGWiiError::m_fNoControllerTimer, 0.0f);
    }
    app->ChangeSpeed(1.0f);
    app->Update();
    zo_sys_forcetimer(0.0f);
}

TEST_F(AppTest, FrameStepIsWhatTheDriverMeasures)
{
    // 60 Hz format: 100 frames at 17 ms make exactly 1.7 s of the virtual clock
    sdk_settvformat(5);
    startFrames(17);
    std::unique_ptr<WGApp> app(new WGApp(WGApp::WithoutStartUp()));
    OSTime t0 = OSGetTime();
    for (int i = 0; i < 100; i++) {
        flush();
        app->Update();
        ASSERT_EQ(zo_driver_gettimer(), 17) << "frame " << i;
    }
    EXPECT_EQ(OSGetTime() - t0, OSMillisecondsToTicks(1700));
}

TEST_F(AppTest, SeedSettingReplacesTheClockForReplays)
{
    auto draws = [](uint32_t seed, bool set) {
        if (set)
            sdk_setseed(seed);
        WGApp::InitRandom();
        std::vector<int32_t> v;
        for (int i = 0; i < 8; i++)
            v.push_back(zo_sys_getsegmentrandom(0, 1000000));
        return v;
    };
    if (getenv("ZO_SEED"))
        GTEST_SKIP() << "ZO_SEED is set in the environment";
    // without a seed the fast timer seeds: the virtual clock moves between the two
    std::vector<int32_t> a = draws(0, false);
    OSSleepTicks(OSMillisecondsToTicks(3));
    EXPECT_NE(a, draws(0, false));
    EXPECT_EQ(draws(7, true), draws(7, true));
    EXPECT_NE(draws(7, true), draws(8, true));
}

TEST_F(AppTest, FullStartShowsTheStrapAndLogosAndSetsTheEngineUp)
{
    sdk_setdiscroot(ZO_TEST_GAMEDISC);
    zo_font_install();
    startFrames(20);
    OSTime t0 = OSGetTime();
    std::unique_ptr<WGApp> app(new WGApp);
    double seconds = double(OSGetTime() - t0) / double(OS_TIMER_CLOCK);
    EXPECT_NEAR(seconds, 21.0 + 2 * 7.0, 0.1) << "the strap and two logos, nothing skipped";
    EXPECT_EQ(app->mLoadPictures, 1);
    EXPECT_NE(app->mErrorFont, nullptr);
    EXPECT_STREQ(app->mLanguage.getstrbuffer(), "en");
    EXPECT_EQ(zo_driver_extgetint(ZO_EXT_POINTERMASK), 0);
    EXPECT_NE(WGLoadingScreen::getexistinginstance(), nullptr);
    EXPECT_NE(WGWiiError::getexistinginstance(), nullptr);
    EXPECT_EQ(WGLaunchScreen::getexistinginstance(), nullptr);
    EXPECT_EQ(WEPresentationScreen::getexistinginstance(), nullptr);
    const int32_t masks[8] = {1, 1, 0, 1, 1, 1, 0, 1};
    for (int32_t kind = 0; kind < 8; kind++)
        EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(kind), masks[kind]) << kind;
    EXPECT_EQ(ptr_teng3d->backgroundred, 100);
    app.reset();
    EXPECT_EQ(g_pApp, nullptr);
    EXPECT_EQ(WGLoadingScreen::getexistinginstance(), nullptr);
    EXPECT_EQ(WGWiiError::getexistinginstance(), nullptr);
    zo_font_uninstall();
    // the HOME menu the start allowed stays loaded until the driver's end
    zo_lowdriver_preloadhomemenu(0);
}

TEST_F(AppTest, SaveBannerCheckWritesAMissingBannerWithTheSaveTextsAndKeepsOne)
{
    driver.platform().addDiscFile("wii/savebanner.raw", zotest::pattern(0x6000, 1));
    for (int i = 0; i < 4; i++)
        driver.platform().addDiscFile("wii/saveicon" + std::to_string(i) + ".raw",
                                      zotest::pattern(0x1200, 10 + uint32_t(i)));
    // a save that checked its space left a size and a count in the shared words
    zo_driver_extsetint(ZO_EXT_SAVEINODES, 2);
    zo_driver_extsetint(ZO_EXT_SAVESIZE, 81920);
    zo_driver_extsetint(ZO_EXT_BANNERICONCOUNT, 8);
    WGApp::CheckSaveBanner();
    EXPECT_EQ(ptr_tlowdriverglobal.resetpowerallowed, 1);
    const std::string path = driver.platform().userFile("nand/banner.bin");
    zotest::bytes banner = zotest::readFile(path);
    ASSERT_EQ(banner.size(), NANDBannerSize(4));
    auto text = [&](size_t at) {
        std::vector<unsigned short> units;
        for (size_t i = at; i < at + 64 && (banner[i] | banner[i + 1]); i += 2)
            units.push_back((unsigned short)(banner[i] << 8 | banner[i + 1]));
        return units;
    };
    auto expected = [](const char *id) {
        const unsigned short *t = WGSubTitle::getinstance()->GetUnicodeFromID(id);
        std::vector<unsigned short> units;
        for (; t && *t && units.size() < 31; t++)
            units.push_back(*t);
        return units;
    };
    EXPECT_FALSE(expected("SAVE_TIT").empty());
    EXPECT_EQ(text(0x20), expected("SAVE_TIT"));
    EXPECT_EQ(text(0x60), expected("VANTRELL"));
    EXPECT_EQ(zotest::bytes(banner.begin() + 0xA0, banner.begin() + 0x60A0),
              zotest::pattern(0x6000, 1));

    // a banner that is there already stays as it is
    zotest::writeFile(path, zotest::bytes(100, 7));
    WGApp::CheckSaveBanner();
    EXPECT_EQ(zotest::readFile(path), zotest::bytes(100, 7));
    EXPECT_EQ(ptr_tlowdriverglobal.resetpowerallowed, 1);
}

TEST_F(AppTest, AfterTheGameTheSoundsFontsAndOverlayGo)
{
    std::unique_ptr<WGApp> app(new WGApp(WGApp::WithoutStartUp()));
    app->AfterGameUninstall(); // nothing made yet: nothing to delete, nothing made
    EXPECT_EQ(WGSoundManager::getexistinginstance(), nullptr);
    EXPECT_EQ(WGDebug::getexistinginstance(), nullptr);
    WGSoundManager::getinstance();
    WGDebug::getinstance(); // makes the font table too
    ASSERT_NE(WGFont::getexistinginstance(), nullptr);
    WGSpriteSetManager::getinstance();
    app->AfterGameUninstall();
    EXPECT_EQ(WGSoundManager::getexistinginstance(), nullptr);
    EXPECT_EQ(WGFont::getexistinginstance(), nullptr);
    EXPECT_EQ(WGDebug::getexistinginstance(), nullptr);
    EXPECT_NE(WGSpriteSetManager::getexistinginstance(), nullptr) << "sets go with the game mode";
}

using AppDeathTest = AppTest;

TEST_F(AppDeathTest, FullFlashMemoryAtTheStartShowsTheFullMemoryScreen)
{
    // the banner's pictures (the start's screens have none here: they pass on their timers)
    driver.platform().addDiscFile("wii/savebanner.raw", zotest::pattern(0x6000, 1));
    for (int i = 0; i < 4; i++)
        driver.platform().addDiscFile("wii/saveicon" + std::to_string(i) + ".raw",
                                      zotest::pattern(0x1200, 10 + uint32_t(i)));
    zo_font_install();
    startFrames(20);
    const std::string shown = driver.platform().userFile("start_nand.png");
    // an outdated banner is rewritten at the start, and the flash memory answers "no
    // space" to the write's space check
    const std::string nand = sdk_getnandroot();
    std::filesystem::create_directories(nand);
    zotest::writeFile(nand + "/banner.bin", zotest::bytes(100, 7));
    zo_driver_extsetint(ZO_EXT_SIMULATEERROR, 14);
    ASSERT_EQ(sdk_input_parsescript("wait 1\n", "test"), 0);
    EXPECT_EXIT(
        {
            // the screen shown when the headless run gives up waiting for an answer
            zotest::captureConsole([&](const std::string &line) {
                if (line.find("save error screen waits") != std::string::npos)
                    sdk_saveframe(shown.c_str());
            });
            WGApp app;
        },
        ::testing::ExitedWithCode(SDK_EXIT_SAVEERROR), "");
    zo_driver_extsetint(ZO_EXT_SIMULATEERROR, 0);

    expectGoldenFile(shown, "start_nand02");
    zo_font_uninstall();
}
