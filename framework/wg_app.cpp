// The application object's speeds, language and timer walk.
#include "framework/wg_app.h"

#include "disc/makedisc/zo_gamedata.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_filememory.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_lowmem.h"
#include "engine/classes/zo_material3d.h"
#include "engine/classes/zo_profile.h"
#include "engine/classes/zo_screen.h"
#include "engine/classes/zo_sys.h"
#include "engine/kernel/zo_extcodes.h"
#include "framework/we_string.h"
#include "framework/wg_cursor.h"
#include "framework/wg_debug.h"
#include "framework/wg_effect.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"
#include "platform/sdk/sdk.h"

// Takes the program through its start-up screens and save checks, then hosts a game and does the
// application's share of every frame. LaunchMiniGame drives the loop: game update, application
// update, engine frame opened, drawn and closed, then Flush, whose answer alone decides whether to
// go on. Update moves timers and sounds first, then input, screens and effects, with the frame
// time rescaled in between. Pause, ScaleFrameTime and the loop cooperate through mGameSpeed and
// the game's own mPaused, while g_pApp and g_pMiniGame give the rest of the framework access to
// both objects.
WGApp *g_pApp = nullptr;

WGApp::WGApp(WithoutStartUp)
    : mTimers(nullptr), mGameSpeed(1.0f), mInterfaceSpeed(1.0f), mErrorFont(nullptr),
      mLoadPictures(0), mPaused(0), mFrameLimitReached(0), mTimerWalk(-1)
{
    g_pApp = this;
    mTimers = zo_xarraytemplate<WGTimer *>::newarray();
    mLanguage = WGSubTitle::GetLanguageCode(zo_driver::extgetint(ZO_EXT_LANGUAGE));
    mLoadPictures = 1;
}

// The delegated constructor has already set g_pApp, the timer list and the language, so the
// singletons made below can use them. It also left mLoadPictures at 1, which is why the body first
// puts it back to 0 and raises it again at the end.
WGApp::WGApp() : WGApp(WithoutStartUp())
{
    mLoadPictures = 0;
    // Inserted ahead of the save checks below, since the error screens they can raise use this
    // font.
    InsertErrorFont("GUI_Font_2D", zo_gamedata_errorfontpicture.bytes,
                    zo_gamedata_errorfontpicture.size, zo_gamedata_errorfontconfig.bytes,
                    zo_gamedata_errorfontconfig.size);
    WGSubTitle::getinstance();
    WGInput::getinstance();
    zo_driver::extsetint(ZO_EXT_PLAYERCOUNT, 0);
    zo_driver::extsetvoid(ZO_EXT_CLEARERRORCALLBACK, nullptr);
    zo_driver::extsetvoid(ZO_EXT_DVDERRORCALLBACK, nullptr);
    zo_driver::extsetvoid(ZO_EXT_PADERRORCALLBACK, nullptr);
    zo_driver::extsetint(ZO_EXT_WATCHEDREMOTES, 0);
    zo_driver::extsetint(ZO_EXT_PLAYERCOUNT, 1);
    WGWiiError::getinstance()->LoadAnimatedIcon();
    zo_driver::extsetint(ZO_EXT_POINTERMASK, 1);
    zo_lowmem::setprimaryheap(zo_driver::extgetvoid(ZO_EXT_MEM1HEAP));
    zo_sys::setdebugmode(0);
    zo_profile::disable();
    zo_material3d::setcachedtexturedirectory("textures");
    // Indexed by kind: kinds 2 and 6 get mask 0, the other six get 1.
    const int32_t masks[8] = {1, 1, 0, 1, 1, 1, 0, 1};
    for (int32_t kind = 0; kind < 8; kind++)
        zo_material3d::setcachedtexturedirectorymask(kind, masks[kind]);
    zo_eng3d::setbackgroundcolor(100, 100, 100);
    zo_driver::extsetint(ZO_EXT_HOMEMENUSAVE, 1);
    zo_driver::extsetint(ZO_EXT_HOMEMENULOAD, 1);
    InitRandom();
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 1);
    NintendoRecommandations();
    DisplayPresentation();
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 0);
    WGLoadingScreen::getinstance();
    CheckSaveErrors();
    WGSubTitle *texts = WGSubTitle::getinstance();
    zo_driver::extsetvoid(ZO_EXT_BANNERTITLE,
                          (unsigned short *)texts->GetUnicodeFromID("SHORT_TIT"));
    zo_driver::extsetvoid(ZO_EXT_BANNERSUBTITLE,
                          (unsigned short *)texts->GetUnicodeFromID("VANTRELL"));
    zo_driver::extsetint(ZO_EXT_BANNERICONCOUNT, 4);
    zo_driver::extrun(ZO_EXT_CHECKBANNER);
    CheckSaveErrors();
    mLoadPictures = 1;
    zo_driver::extsetint(ZO_EXT_POINTERMASK, 0);
}

WGApp::~WGApp()
{
    delete WGSubTitle::getexistinginstance();
    delete WGLoadingScreen::getexistinginstance();
    delete WGInput::getexistinginstance();
    FreeErrorFont();
    if (mTimers)
        mTimers->free();
    // The null makes GetTimerCount answer 0 and AddTimer return early, so timers that outlive the
    // application find no list to change.
    mTimers = nullptr;
    // If a second application was constructed meanwhile, g_pApp points to that one and must stay.
    if (g_pApp == this)
        g_pApp = nullptr;
    delete WGWiiError::getexistinginstance();
}

// The result code takes precedence over the state: with result -4 and state 3, only the fatal
// error is raised. State 2 has no code of its own here and is reported as -64; states 3 and 4 are
// passed on as they are.
void WGApp::CheckSaveErrors()
{
    int32_t result = zo_driver::extgetint(ZO_EXT_NANDRESULT);
    if (result == -4 || result == -5 || result == -15 || result == -64) {
        WGWiiError::getinstance()->FatalSaveError(result);
        return;
    }
    int32_t state = zo_driver::extgetint(ZO_EXT_NANDSTATE);
    if (state == 2)
        WGWiiError::getinstance()->FatalSaveError(-64);
    else if (state == 3 || state == 4)
        WGWiiError::getinstance()->NormalSaveError(state);
}

void WGApp::CheckSaveBanner()
{
    // Held at 0 across both checks and the banner write; every path through this function must
    // reach the line that sets it back to 1.
    zo_driver::extsetint(ZO_EXT_RESETPOWER, 0);
    CheckSaveErrors();
    // a save that created its file used the shared words for its space check
    WGSubTitle *texts = WGSubTitle::getinstance();
    zo_driver::extsetvoid(ZO_EXT_BANNERTITLE,
                          (unsigned short *)texts->GetUnicodeFromID("SAVE_TIT"));
    zo_driver::extsetvoid(ZO_EXT_BANNERSUBTITLE,
                          (unsigned short *)texts->GetUnicodeFromID("VANTRELL"));
    zo_driver::extsetint(ZO_EXT_BANNERICONCOUNT, 4);
    zo_driver::extrun(ZO_EXT_SAVEBANNER);
    CheckSaveErrors();
    zo_driver::extsetint(ZO_EXT_RESETPOWER, 1);
}

void WGApp::InitRandom()
{
    uint32_t seed = 0;
    if (sdk_getseed(&seed))
        zo_sys::initrandom(int32_t(seed));
    else
        zo_sys::initrandom(zo_driver::getfasttimer());
}

// The loaders take names, not memory, so each block is installed as a memory file just long enough
// to be read. For "GUI_Font_2D" the configuration goes under "config/Font/GUI_Font_2D.cfg" and the
// picture under the bare name. The old font is freed first, so a failed call leaves mErrorFont
// null rather than keeping the previous one.
int32_t WGApp::InsertErrorFont(const char *name, const void *picture, int32_t pictureSize,
                               const void *config, int32_t configSize)
{
    FreeErrorFont();
    zo_string path("config/Font/");
    path.append(name);
    path.append(".cfg");
    FontConfigData data{};
    zo_filememory::directinstall(path.getstrbuffer(), config, configSize);
    int32_t read = WGUtils::LoadFontData(path.getstrbuffer(), &data);
    // Uninstalled before the result is tested, so the early return leaves no entry pointing at the
    // caller's memory.
    zo_filememory::uninstall(path.getstrbuffer());
    if (!read)
        return 0;
    zo_filememory::directinstall(name, picture, pictureSize);
    zo_bitmap *glyphs = zo_bitmap::load(name);
    zo_filememory::uninstall(name);
    if (!glyphs)
        return 0;
    mErrorFont = WGUtils::NewPictureFont(name, glyphs, data);
    return mErrorFont ? 1 : 0;
}

void WGApp::FreeErrorFont()
{
    if (mErrorFont)
        mErrorFont->free();
    mErrorFont = nullptr;
}

namespace
{

// The remote buttons that skip the notice strap, in the order they are tested.
// clang-format off
const int k_strapbuttons[] = {
    WGInput::A,
    WGInput::B,
    WGInput::One,
    WGInput::Two,
    WGInput::Plus,
    WGInput::Minus,
    95,
    96,
    98,
    97,
    99,
    100,
};
// clang-format on
// The logos are skipped by the first six of them.
const int k_logobuttons = 6;

// Reads the state left by the last WGInput::Update, so callers update the input before each call.
// It looks for a release, not a press: a button still held down does not count.
bool released(const int *buttons, int count)
{
    WGInput *input = WGInput::getinstance();
    for (int i = 0; i < count; i++)
        if (input->GetButtonState(buttons[i], 0) == WEInputDevice::ButtonState::JustReleased)
            return true;
    return false;
}

} // namespace

void WGApp::NintendoRecommandations()
{
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 0);
    WGLaunchScreen *screen = WGLaunchScreen::getinstance();
    screen->LoadBackgrounds(WEString(mLanguage.getstrbuffer()), WEString("640x480"));
    screen->CreateAndStartTimer();
    zo_driver::resettimer();
    zo_driver::settimer();
    int done = 0;
    while (!done) {
        WGInput::Update();
        if (released(k_strapbuttons, int(sizeof k_strapbuttons / sizeof k_strapbuttons[0]))) {
            // Both bounds are exclusive, and a release outside them is dropped, not remembered:
            // one at 1.2 s does nothing, one at 1.6 s is passed on. ButtonPressed does not leave
            // the loop itself; only the screen's Update does, by answering nonzero.
            float elapsed = screen->mLaunchTimer->mElapsed;
            if (elapsed > 1.5f && elapsed < 20.5f)
                screen->ButtonPressed();
        }
        done = screen->Update();
    }
    delete screen;
}

void WGApp::DisplayPresentation()
{
    WEPresentationScreen *screen = WEPresentationScreen::getinstance();
    screen->LoadBackground();
    screen->CreateAndStartTimer();
    int skip = 0;
    while (!skip) {
        WGInput::Update();
        if (released(k_strapbuttons, k_logobuttons) && screen->GetElapsed() > 1.0f)
            skip = 1;
        // After a button skip the screen's Update is not called on this turn, because the test
        // stops at the first true operand.
        skip = skip || screen->Update();
        // A skip while mIndex is not 1 only moves to the next screen and clears the flag; at index
        // 1 the flag stays set and ends the loop.
        if (skip && screen->mIndex != 1) {
            skip = 0;
            screen->DisplayNextScreen();
        }
    }
    delete screen;
}

void WGApp::AfterGameInstall()
{
    WGCursor::getinstance();
    WGSoundManager::getinstance();
    WGEffectManager::getinstance();
}

void WGApp::AfterGameUninstall()
{
    // Effects, sounds and cursors go in the reverse of the order AfterGameInstall makes them.
    // Asking for the existing instance avoids creating one just to delete it.
    delete WGEffectManager::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WGCursor::getexistinginstance();
    delete WGFont::getexistinginstance();
    delete WGDebug::getexistinginstance();
}

void WGApp::LaunchMiniGame()
{
    mFrameLimitReached = 0;
    CreateMiniGame();
    // CreateMiniGame reports through g_pMiniGame alone, so this also covers the base version,
    // which creates nothing.
    if (!g_pMiniGame)
        return;
    g_pMiniGame->Load();
    AfterGameLoad();
    g_pMiniGame->Install(); // a game without a base still runs its frames
    if (!g_pMiniGame)
        return;
    g_pMiniGame->Start();
    WGScreen *current = WGScreenManager::getinstance()->GetCurrentScreen();
    WGLoadingScreen::getinstance()->FreeBackground();
    if (current)
        current->Display();
    // the host's frame limit asks the game to quit instead of ending the process
    sdk_setframelimitpolling(1);
    int r = -1;
    do {
        // mFrameLimitReached doubles as a latch: the quit is requested once, though the limit may
        // be seen again on later turns.
        if (sdk_framelimitreached() && !mFrameLimitReached) {
            mFrameLimitReached = 1;
            zo_base_setflagquit(g_pMiniGame->GetBaseRecord(), 0);
        }
        // When this answers no, the turn does no update or drawing, but Flush below still runs and
        // can still end the loop.
        if (WGUtils::IsPassedEnoughFramedAfterAnError()) {
            // Only the game's own update stops during a pause; timers, input, screens and drawing
            // carry on, which lets a screen resume the game.
            if (!g_pMiniGame->mPaused)
                g_pMiniGame->Update();
            Update();
            StartManage();
            Render();
            EndManage();
        }
        r = Flush();
    } while (r == -1);
    WGInput::Update();
    g_pMiniGame->Uninstall();
    delete g_pMiniGame; // clears g_pMiniGame
    AfterGameUninstall();
}

void WGApp::Render()
{
    if (g_pMiniGame)
        g_pMiniGame->Render();
    WGDebug::getinstance()->Update();
    WGScreenManager::getinstance()->Render();
}

void WGApp::StartManage()
{
    if (g_pMiniGame)
        zo_base_startmanage(g_pMiniGame->GetBaseRecord());
}

void WGApp::EndManage()
{
    if (g_pMiniGame)
        zo_base_endmanage(g_pMiniGame->GetBaseRecord());
}

int WGApp::Flush()
{
    // Tested before the base, so neither a requested quit nor the frame limit ends the loop while
    // this flag is set.
    if (WGWiiError::mExitError) {
        zo_screen::clear();
        return -1;
    }
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    if (base)
        return zo_base_flush(base);
    // without a base nothing could ask to quit: the frame passes, and the frame limit
    // ends the loop
    zo_screen::flush();
    return mFrameLimitReached ? 0 : -1;
}

void WGApp::Pause(bool pause)
{
    // Repeated calls with the same value stop here, so the base is locked and unlocked once per
    // pause.
    if (!g_pMiniGame || !g_pMiniGame->mInitialised || pause == (mPaused != 0))
        return;
    if (pause) {
        g_pMiniGame->mPaused = 1;
        zo_base_lock(g_pMiniGame->GetBaseRecord());
        mGameSpeed = 0.0f;
        mPaused = 1;
        return;
    }
    // The game stays locked with speed 0, and mPaused stays 1.
    if (g_pMiniGame->IsGameFinished())
        return;
    WGInput::Update();
    g_pMiniGame->mPaused = 0;
    zo_base_unlock(g_pMiniGame->GetBaseRecord());
    // Resuming sets 1.0 whatever the speed was before: after ChangeSpeed(0.5f), a pause and a
    // resume, the speed is 1.0.
    mGameSpeed = 1.0f;
    mPaused = 0;
}

// The pointer is into mLanguage's own buffer, so it must not be kept beyond the application's
// life.
const char *WGApp::GetLanguage()
{
    return g_pApp ? g_pApp->mLanguage.getstrbuffer() : "en";
}

// Duplicates are not looked for: a timer added twice advances twice a frame, and RemoveTimer takes
// out only its first entry. When no cell can be made the timer is simply not listed.
void WGApp::AddTimer(WGTimer *timer)
{
    if (!mTimers)
        return;
    if (void *cell = mTimers->insertcellend())
        *static_cast<WGTimer **>(cell) = timer;
}

void WGApp::RemoveTimer(WGTimer *timer)
{
    int32_t n = GetTimerCount();
    for (int32_t i = 0; i < n; i++) {
        if (*static_cast<WGTimer **>(mTimers->getcell(i, 0)) != timer)
            continue;
        mTimers->deletecell(i);
        // the walk's next step lands on the timer that took this one's place
        if (mTimerWalk >= i)
            mTimerWalk--;
        return;
    }
}

// Clearing the forced time first makes gettimer answer the measured time again. Update calls this
// twice a frame; without the reset a speed of 0.5 would be applied to its own result, turning a
// measured 20 into 5 instead of 10.
void WGApp::ScaleFrameTime()
{
    zo_sys::forcetimer(0.0f);
    if (mGameSpeed != 1.0f)
        zo_sys::forcetimer(mGameSpeed * float(zo_driver::gettimer()));
}

void WGApp::Update()
{
    WGWiiError::m_fNoControllerTimer = 0.0f;
    UpdateTimers();
    WGSoundManager::getinstance()->Update();
    ScaleFrameTime();
    WGInput::getinstance();
    WGInput::Update();
    // the cursors follow the pointers, then the current screen sends its widgets' events
    WGScreenManager::getinstance()->Update();
    WGEffectManager::getinstance()->Update();
    // Rescaled because a screen or effect may have changed mGameSpeed just above; the drawing that
    // follows then uses the new speed.
    ScaleFrameTime();
}

void WGApp::UpdateTimers()
{
    // The count is read again at each step, so a timer that a callback appends is advanced in this
    // same walk, and removals cannot carry the index past the end.
    for (mTimerWalk = 0; mTimerWalk < GetTimerCount(); mTimerWalk++)
        (*static_cast<WGTimer **>(mTimers->getcell(mTimerWalk, 0)))->Update();
    mTimerWalk = -1;
}

// Being noexcept, a null answer makes the new expression yield null without running the
// constructor.
void *WGApp::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGApp::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
