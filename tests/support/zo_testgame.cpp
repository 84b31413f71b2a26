// The in-process game run of the tests.
#include "tests/support/zo_testgame.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <typeinfo>

#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/we_input.h"
#include "framework/wg_soundmanager.h"
#include "game/core/coregame.h"
#include "game/core/dizozeapp.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/menu/dizozemenu.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testplatform.h"

namespace zotest
{

namespace
{

using clock = std::chrono::steady_clock;

// A point in time on the host clock and in the thread's processor time.
struct Stamp {
    clock::time_point wall;
    // Milliseconds; unlike wall, this does not grow while the thread sleeps or waits.
    double cpu;
};

double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

Stamp stampNow()
{
    return Stamp{clock::now(), threadCpuMs()};
}

// Adds the host and processor milliseconds since t.
void addSince(const Stamp &t, double *wall, double *cpu)
{
    *wall += std::chrono::duration<double, std::milli>(clock::now() - t.wall).count();
    *cpu += threadCpuMs() - t.cpu;
}

// The readable name of a type, or "" for a null object. The demangler returns a malloc'd buffer,
// so it is released with free; when demangling fails the raw type name is used instead.
std::string classname(const void *object, const std::type_info &type)
{
    if (!object)
        return "";
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// The start-up's strap takes a release after 1.5 s, each logo one after its first
// second: one press of the remote's 2 a little after each of those moments (the strap's
// and the logos' loops take about two polls a frame). The polls run out before the
// game's first frame. The game's first update still sees the last release (nothing
// reads the input between the logos and the game), so the button is one no menu uses.
const char k_prelude[] = "wait 200\nhold 0 2\nwait 2\nfree 0 2\n"
                         "wait 140\nhold 0 2\nwait 2\nfree 0 2\n"
                         "wait 140\nhold 0 2\nwait 2\nfree 0 2\n";

} // namespace

// What the hooks of one run share. The times gather here during a frame until endFrame() moves
// them into the report; the platform lives here too, so its folders last as long as the GameRun.
struct GameRun::Impl {
    GameRun *run = nullptr;
    std::unique_ptr<TestPlatform> platform;
    // Frames finished so far, which is also the index of the frame in progress.
    int32_t frame = 0;
    bool quitAsked = false;
    double logic = 0.0, render = 0.0;
    double logicCpu = 0.0, renderCpu = 0.0;
    MiniGame *root = nullptr;
};

// The message and sound hooks are plain functions without a user pointer, so they reach the run
// through this. It is set at the head of run() and null again at its end, so only one run can be
// active at a time.
static GameRun::Impl *g_run = nullptr;

namespace
{

// Records the end of a watched mode and removes it through its parent's request.
class WatchListener : public EventDispatcher::EventListener
{
public:
    explicit WatchListener(MiniGame &parent) : mParent(parent) {}
    int OnEventMiniGameEnd(const Event &event) override
    {
        // Arguments of another type give null here: no result is recorded, but the removal is
        // still requested.
        if (auto *args = dynamic_cast<EventArgsMiniGameEnd *>(&event.Args()))
            if (g_run)
                g_run->run->report().ends.push_back({args->mFirstResult, args->mSecondResult});
        mParent.RequestRemoveChild();
        return 1;
    }

private:
    MiniGame &mParent;
};

// A mode without content that ends itself with a given score on its mFrames-th update, after
// storing a level in the current profile.
class TestChildMode : public MiniGame
{
public:
    TestChildMode(int32_t frames, int32_t score, int32_t id, int32_t level)
        : mFrames(frames), mScore(score), mId(id), mLevel(level)
    {
    }
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    void Clear() override
    {
        MiniGame::Clear();
        ReleaseSpriteSets();
        ReleaseSounds();
        ReleaseFonts();
    }
    void Update() override
    {
        MiniGame::Update();
        // The count equals mFrames on one update only, so the end is sent once although updates
        // may go on. With 3 the mode ends on its third update; with 0 the first update already
        // counts 1 and the end is not sent.
        if (++mUpdates != mFrames)
            return;
        // An id outside the profile's range, such as -1, leaves the profile untouched, as does
        // having no current profile.
        if (mId >= 0 && mId < Profile::NbMiniGame)
            if (Profile *p = ProfileManager::getinstance()->GetCurrentProfile())
                p->SetLevel(mId, mLevel);
        // Recorded before the event goes out, so this entry precedes whatever the listeners add.
        if (g_run)
            g_run->run->report().ends.push_back({mScore, 0});
        SendEventMiniGameEnd(mScore, 0);
        mEnded = true; // still alive after its own end: the parent only asked
    }
    int GetMiniGameId() override { return mId; }

    int32_t mFrames, mScore, mId, mLevel;
    int32_t mUpdates = 0;
    bool mEnded = false;
};

class TestCoreGame : public CoreGame
{
public:
    TestCoreGame() : CoreGame(WGMiniGame::ePlayerConfDefault) {}
    // The first frame's hooks run once the hosting game has started, before the loop.
    void Start() override
    {
        CoreGame::Start();
        g_run->run->firstFrame();
        if (g_run->run->onFrame)
            g_run->run->onFrame(0);
    }
    void Update() override
    {
        const Stamp t = stampNow();
        CoreGame::Update();
        // Added rather than assigned, because TestApp::Update adds its own share to the same
        // totals; endFrame() clears them.
        addSince(t, &g_run->logic, &g_run->logicCpu);
    }
};

// The application with the run's hooks in it: it creates the test core game, times the phases of
// each frame and does the frame's bookkeeping around the flush.
class TestApp : public DizozeApp
{
public:
    void CreateMiniGame() override
    {
        mCoreGame = new TestCoreGame;
        if (!mCoreGame)
            return;
        mCoreGame->mConfigFile = "config/MiniGame/dizoze/dizoze.cfg";
        g_pMiniGame = mCoreGame;
    }
    void Update() override
    {
        const Stamp t = stampNow();
        DizozeApp::Update();
        addSince(t, &g_run->logic, &g_run->logicCpu);
    }
    void Render() override
    {
        const Stamp t = stampNow();
        DizozeApp::Render();
        // Render opens the frame's render total, so it resets the sums before adding its own time;
        // EndManage and Flush then add theirs.
        g_run->render = g_run->renderCpu = 0.0;
        addSince(t, &g_run->render, &g_run->renderCpu);
    }
    void EndManage() override
    {
        const Stamp t = stampNow();
        DizozeApp::EndManage();
        addSince(t, &g_run->render, &g_run->renderCpu);
    }
    int Flush() override
    {
        // the quit asked before the last frame's flush ends the loop with that frame
        g_run->run->beforeFlush();
        const Stamp t = stampNow();
        int answer = DizozeApp::Flush();
        addSince(t, &g_run->render, &g_run->renderCpu);
        // Must follow addSince, or the flush's time would land in the next frame. It also advances
        // the frame number, so onFrame below receives the index of the coming frame.
        g_run->run->endFrame();
        // the next frame's hooks: every frame of the loop has one, also those in which
        // the game does not run (the frames held after an error screen)
        if (answer == -1 && g_run->run->onFrame)
            g_run->run->onFrame(g_run->frame);
        return answer;
    }
};

// Hook for the driver's message boxes: it keeps the text, then passes the call on to the low
// driver and returns that answer. A null text is recorded as "" but passed on as null.
int32_t recordmessage()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    if (g_run)
        g_run->run->report().messages.push_back(text ? text : "");
    return zo_lowdriver_messagebox(text);
}

void recordsound(const char *name)
{
    if (g_run)
        g_run->run->report().sounds.push_back(name ? name : "");
}

// The position in the table is the number given to sdk_setlanguage: "german" gives 2, and an
// unknown name gives 1, english.
int32_t languagecode(const std::string &name)
{
    static const char *const names[] = {"japanese", "english", "german", "french",
                                        "spanish",  "italian", "dutch"};
    for (int32_t i = 0; i < 7; i++)
        if (name == names[i])
            return i;
    return 1;
}

} // namespace

MiniGame *newTestChildMode(int32_t frames, int32_t score, int32_t miniGameId, int32_t level)
{
    return new TestChildMode(frames, score, miniGameId, level);
}

double GameReport::meanLogicMs() const
{
    double sum = 0.0;
    for (double v : logicMs)
        sum += v;
    // The test for an empty list avoids dividing zero by zero when no frame was finished.
    return logicMs.empty() ? 0.0 : sum / double(logicMs.size());
}

double GameReport::meanRenderMs() const
{
    double sum = 0.0;
    for (double v : renderMs)
        sum += v;
    return renderMs.empty() ? 0.0 : sum / double(renderMs.size());
}

// Lays out the disc before anything starts. Later writes replace earlier ones: first the copied
// folder, then the start configuration, then the test's own files.
GameRun::GameRun(const GameOptions &options) : m_options(options), m_impl(new Impl)
{
    namespace fs = std::filesystem;
    m_impl->run = this;
    m_impl->platform.reset(new TestPlatform);
    const std::string disc = m_impl->platform->disc();
    if (!m_options.disc.empty())
        fs::copy(m_options.disc, disc,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // With firstMode 4 and gameplayMode 1 the file holds Minigame("4") and GameplayMode("1"). When
    // a child is to be started the first mode is -3 instead, and firstFrame() puts the child on
    // the root game.
    std::string first = "Minigame(\"" +
                        std::to_string(m_options.startChild ? -3 : m_options.firstMode) +
                        "\")\nGameplayMode(\"" + std::to_string(m_options.gameplayMode) + "\")\n";
    writeFile(disc + "/config/ZeraveZed.cfg", first);
    // Written last, so a test can also replace the configuration just written.
    for (const auto &f : m_options.discFiles)
        writeFile(disc + "/" + f.first, f.second);
}

GameRun::~GameRun()
{
    delete m_impl;
}

std::string GameRun::discFile(const std::string &name) const
{
    return m_impl->platform->discFile(name);
}

std::string GameRun::flashFile(const std::string &name) const
{
    return m_impl->platform->userFile("nand/" + name);
}

void GameRun::quit()
{
    // beforeFlush() asks again on each frame past the limit, and a test may ask earlier; only the
    // first request changes the state. quitByHarness stays false when the game ends by itself.
    if (m_impl->quitAsked)
        return;
    m_impl->quitAsked = true;
    m_report.quitByHarness = true;
    if (g_pDizozeApp)
        g_pDizozeApp->ChangeState(0);
}

void GameRun::setRemote(int32_t channel, float x, float y, uint32_t held)
{
    const sdk_tremote *now = sdk_input_getremote(channel);
    if (!now)
        return;
    // Starts from the channel's current state, so fields not set below keep their values.
    sdk_tremote r = *now;
    r.connected = 1;
    r.nunchuk = 1;
    r.pointing = 1;
    // Maps 0..256 to -1..1 on both axes: 128 gives 0 and 192 gives 0.5. Values outside are not
    // clamped.
    r.pointer[0] = (x - 128.0f) / 128.0f;
    r.pointer[1] = (y - 128.0f) / 128.0f;
    r.hold = held;
    sdk_input_setremote(channel, &r);
}

void GameRun::startWatched(MiniGame *parent, MiniGame *child)
{
    if (!parent || !child)
        return;
    // Both listeners are attached before the start is requested, so even an end in the child's
    // first update is seen.
    child->AddListener(new MiniGame::MiniGameEventListener(*parent));
    child->AddListener(new WatchListener(*parent));
    parent->RequestStartChild(child);
}

// Called once the core game has started. The test's input is parsed here and not at boot, so that
// its waits count from the game's first frame and not from the start-up screens.
void GameRun::firstFrame()
{
    if (!m_options.input.empty())
        sdk_input_parsescript(m_options.input.c_str(), "test input");
    if (m_options.startChild)
        if (CoreGame *core = CoreGame::Get())
            startWatched(core->GetRootGame(),
                         m_options.makeChild
                             ? m_options.makeChild()
                             : CoreGame::CreateMiniGame(m_options.childId, m_options.childLevel));
}

// Adds one entry to each per-frame list, so index i means the same frame in all of them, including
// frames without a core game or menu.
void GameRun::endFrame()
{
    Impl &r = *m_impl;
    CoreGame *core = CoreGame::Get();
    MiniGame *deepest = core ? core->mUltimateChild : nullptr;
    // typeid on the dereferenced pointer gives the object's actual class, which is why null has to
    // be ruled out first.
    m_report.deepest.push_back(deepest ? classname(deepest, typeid(*deepest)) : "");
    DizozeMenu *menu = nullptr;
    // Walks from the root game down the chain of children and stops at the first menu; without one
    // the screen is recorded as -1.
    for (MiniGame *mode = core ? core->GetRootGame() : nullptr; mode && !menu; mode = mode->mChild)
        menu = dynamic_cast<DizozeMenu *>(mode);
    m_report.menuScreens.push_back(menu ? menu->GetCurrentScreenId() : -1);
    m_report.logicMs.push_back(r.logic);
    m_report.renderMs.push_back(r.render);
    m_report.logicCpuMs.push_back(r.logicCpu);
    m_report.renderCpuMs.push_back(r.renderCpu);
    r.logic = r.render = r.logicCpu = r.renderCpu = 0.0;
    if (!m_options.frameFolder.empty()) {
        char name[32];
        // Numbered before the counter advances, so the first picture is frame_000000.png and its
        // number matches the index in the report's lists.
        snprintf(name, sizeof name, "/frame_%06d.png", r.frame);
        sdk_saveframe((m_options.frameFolder + name).c_str());
    }
    r.frame++;
    m_report.frames = r.frame;
}

void GameRun::beforeFlush()
{
    // The frame in progress is not counted yet, hence the + 1: with frames at 3 the quit comes
    // when frame is 2, before the third flush.
    if (m_impl->frame + 1 >= m_options.frames)
        quit();
}

bytes GameReport::savedMedal(int id) const
{
    // Medals take 4 bytes per id within the first record: id 3 covers OffMedals + 12 up to, but
    // not including, OffMedals + 16. An id out of range or a payload too short gives an empty
    // result.
    const size_t at = size_t(Profile::OffMedals) + 4 * size_t(id);
    if (id < 0 || id >= Profile::NbMiniGame || savePayload.size() < at + 4)
        return bytes();
    return bytes(savePayload.begin() + long(at), savePayload.begin() + long(at + 4));
}

// Runs the game from boot to shutdown and returns what was recorded. Platform settings come first,
// then the driver, then the hooks and the save, and only then the application; the save is read
// back while the engine is still up.
GameReport GameRun::run()
{
    g_run = m_impl;
    sdk_setlanguage(languagecode(m_options.language));
    sdk_settvformat(5); // eurgb60: 60 Hz
    sdk_setvirtualclock(1);
    sdk_setframestep(m_options.frameStep);
    sdk_setseed(m_options.seed);
    sdk_gx_setrasterize(m_options.drawPixels ? 1 : 0);
    if (m_options.startupPresses)
        sdk_input_parsescript(k_prelude, "start-up presses");
    if (!m_options.bootInput.empty())
        sdk_input_parsescript(m_options.bootInput.c_str(), "boot input");
    WGSoundManager::mPlayObserver = &recordsound;

    zo_texternplugin *table =
        zo_driver_start(-1, nullptr, 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    // Needs the callback registry, so it has to come after the driver's start; the same holds for
    // the message box hook.
    captureConsole();
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&recordmessage);
    // Stored before the application starts, so the game finds the save at boot.
    if (m_options.hasSave)
        zo_driver_memorycardsave("GARD", m_options.save.data(), int32_t(m_options.save.size()), 0);
    if (m_options.beforeBoot)
        m_options.beforeBoot();

    // The factory makes Play create a TestApp, whose overrides drive the frame hooks.
    DizozeApp *app = DizozeApp::Play([]() -> DizozeApp * { return new TestApp; }, false);
    delete app;

    // the save as the next run of the program would find it
    ProfileManager *reader = ProfileManager::getinstance();
    void *data = nullptr;
    int32_t size = 0;
    int32_t answer = zo_driver_memorycardload("GARD", &data, &size);
    if (answer == 1 && data)
        m_report.savePayload.assign((uint8_t *)data, (uint8_t *)data + size);
    // The report holds its own copy by now. The block belongs to the engine's memory manager, so
    // it is released before the engine stops.
    if (data)
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
    int32_t used = 0;
    // A loaded save gives ReadSave's verdict, load answers -1 and -2 are kept as they are, and any
    // other answer becomes 0.
    m_report.saveAnswer = answer == 1
                              ? reader->ReadSave(m_report.savePayload.data(),
                                                 int32_t(m_report.savePayload.size()), &used)
                              : (answer == -1 || answer == -2 ? answer : 0);
    // The slots are filled only when the save was read with answer 1; otherwise they keep their
    // initial values.
    for (int i = 0; i < 3 && m_report.saveAnswer == 1; i++) {
        // every record, named or not, as the reader takes it
        reader->ReplaceProfileByOneLoadAndEraseOldOne(
            m_report.savePayload.data() + size_t(i) * Profile::RecordSize, i);
        const Profile *p = reader->GetProfile(i);
        // One bit per slot: a used value of 5 marks slots 0 and 2.
        m_report.slotUsed[i] = (used & (1 << i)) != 0;
        m_report.slots[i].name = p->mName;
        m_report.slots[i].avatar = p->mAvatar;
        m_report.slots[i].season = p->mSeason;
        for (int m = 0; m < 10; m++)
            m_report.slots[i].medals[m] = p->mMedals[m];
        m_report.slots[i].finalScenePending = p->mFinalScenePending != 0;
    }
    delete reader;

    // Copied before the shutdown, so lines printed by the engine's stop are not in the report.
    m_report.console = consoleLines();
    zo_plugin_callbackfree();
    zo_orvandel_uninstall();
    delete WEGameController::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    zo_driver_stopengine(table, nullptr);
    // These settings outlive the run, so they are put back for the next one.
    WGSoundManager::mPlayObserver = nullptr;
    sdk_gx_setrasterize(1);
    g_run = nullptr;
    return m_report;
}

// The share of pixels that are not zero, in 1/1000, between two fractions of the height; -1 when
// no frame is shown, the screen is black or the range holds no rows.
int32_t shownLitPermille(float top, float bottom)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return -1;
    int64_t pixels = 0, lit = 0;
    // With a height of 480, 0.25 and 0.5 take rows 120 to 239.
    for (int32_t y = int32_t(float(h) * top); y < int32_t(float(h) * bottom); y++)
        for (int32_t x = 0; x < w; x++, pixels++)
            lit += (p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1]) != 0;
    return pixels ? int32_t(lit * 1000 / pixels) : -1;
}

namespace
{

// The share of the shown frame's pixels in the rows that the test takes, in 1/1000.
template <class Test> int32_t shownPermille(float top, float bottom, Test test)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return -1;
    int64_t pixels = 0, taken = 0;
    for (int32_t y = int32_t(float(h) * top); y < int32_t(float(h) * bottom); y++)
        for (int32_t x = 0; x < w; x++, pixels++) {
            // The low byte comes first.
            const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
            // Red and blue have 5 bits and green has 6, shifted up to an 8-bit scale with the low
            // bits left zero. Full white, 0xFFFF, therefore reaches the test as 248, 252, 248.
            taken += test((v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3);
        }
    return pixels ? int32_t(taken * 1000 / pixels) : -1;
}

} // namespace

int32_t shownBluePermille(float top, float bottom)
{
    return shownPermille(top, bottom,
                         [](int32_t r, int32_t g, int32_t b) { return b > r && b > g; });
}

// The tolerance applies to each channel separately. Since red and blue reach 248 at most, matching
// 255, 255, 255 takes a tolerance of at least 7.
int32_t shownColourPermille(float top, float bottom, int32_t r, int32_t g, int32_t b,
                            int32_t tolerance)
{
    return shownPermille(top, bottom, [=](int32_t pr, int32_t pg, int32_t pb) {
        return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
               std::abs(pb - b) <= tolerance;
    });
}

// The deepest mode under the root game, or null while there is no core game or root.
MiniGame *runningMode()
{
    CoreGame *core = CoreGame::Get();
    MiniGame *root = core ? core->GetRootGame() : nullptr;
    return root ? root->GetUltimateChild() : nullptr;
}

} // namespace zotest
