// Test helper: the game played headless in the test's own process. A GameRun boots the
// game program's start and frame loop on the stand-in: a temporary disc folder holding a
// copy of the built disc with the test's fixture files over it, fresh user and flash
// folders, the virtual clock, the 60 Hz format, 17 ms frames and a fixed seed. The
// start-up strap and logos are skipped by scripted presses of 2; the test's input script
// is queued when the game's first frame starts. After the asked number of frames the run
// ends through the hosting game's quit request (never through the frame limit) and the
// GameRun answers what happened: end events, message boxes, sounds, the deepest mode of
// every frame, the save "GARD" read back through the profile reader, and the time of
// each frame's logic and drawing.
//
//   zotest::GameOptions o;
//   o.input = "connect 0 core\nhold 0 A\nwait 2\nfree 0 A\n";
//   o.frames = 120;
//   zotest::GameReport r = zotest::GameRun(o).run();
//
// The game's frame loop reads the input source about twice a frame (an input read and
// a screen flush each take one poll), so "wait 2" lasts about one frame, and once the
// script is over every remote is idle again (pointer at the centre). For exact timing
// set the remotes' state from onFrame with setRemote.
//
// A GameRun starts and stops the whole engine: never use it inside a fixture that has
// started the driver itself, and run one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/zo_testsupport.h"

class MiniGame;

namespace zotest
{

struct GameOptions {
    // The built disc folder to copy; empty: the build's (set by the game's tests).
    std::string disc;
    // Files written over the copy (name in the disc folder -> content): fixtures win.
    std::map<std::string, std::string> discFiles;
    // A "GARD" payload saved in flash memory before the boot (none when empty).
    bytes save;
    bool hasSave = false;
    std::string language = "english"; // as the stand-in's --language takes it
    std::string input;                // stand-in input script, queued at the first frame
    // Input queued at the boot, right after the start-up presses: what the first game
    // mode's loading sees (an error screen's answer).
    std::string bootInput;
    // false: no start-up presses are queued, and bootInput alone takes the strap and the
    // logos, as a script given to the game program with --input does from its first poll.
    bool startupPresses = true;
    // Called once the driver has started, before the game: hooks of the run's driver.
    std::function<void()> beforeBoot;
    int32_t frameStep = 17; // ms
    uint32_t seed = 1;
    int32_t frames = 300; // frames of the game loop before the quit request
    int32_t firstMode = -2;
    int32_t gameplayMode = 1;
    // When set, the run starts on a test root (an empty mode) that starts this mode
    // (made by the game's factory with level childLevel) as its child in the first frame,
    // with the base listener and one that records the end and removes the child.
    bool startChild = false;
    int32_t childId = 0;
    int32_t childLevel = 0;
    // When set, makes the child instead of the factory (a mode of the test's own).
    std::function<MiniGame *()> makeChild;
    // Where a frame image PNG of every frame goes (none when empty).
    std::string frameFolder;
    // false: the stand-in takes and checks every draw call but writes no pixels, for runs
    // that check what the game does rather than what it shows (frame images and the
    // shown-frame shares then see the clears alone); the game reads no pixels back.
    bool drawPixels = true;
};

// The options of a run on the disc folder `disc` whose test root starts mode `id` (made
// at `level`) as its child in the given gameplay mode, for `frames` frames.
inline GameOptions childOptions(const std::string &disc, int32_t id, int32_t frames,
                                int32_t level = 0, int32_t gameplayMode = 1)
{
    GameOptions o;
    o.disc = disc;
    o.frames = frames;
    o.startChild = true;
    o.childId = id;
    o.childLevel = level;
    o.gameplayMode = gameplayMode;
    return o;
}

// The share of lit pixels (not black) in the rows from top to bottom (fractions of the
// height) of the frame the stand-in shows, in 1/1000; -1 when no frame is shown.
int32_t shownLitPermille(float top, float bottom);
// The share of sky-blue pixels (blue above both red and green) in the same rows, in
// 1/1000; -1 when no frame is shown.
int32_t shownBluePermille(float top, float bottom);
// The share of pixels within tolerance of the colour (r, g, b) on each channel in the
// same rows, in 1/1000; -1 when no frame is shown.
int32_t shownColourPermille(float top, float bottom, int32_t r, int32_t g, int32_t b,
                            int32_t tolerance);

// The decoded save of one slot.
struct SaveSlot {
    std::string name;
    int32_t avatar = 0, season = 0;
    int32_t medals[10] = {};
    bool finalScenePending = false;
};

struct GameReport {
    // End events (first, second result) of the modes the harness watches: the chosen
    // child and every TestChildMode, in order.
    std::vector<std::pair<int32_t, int32_t>> ends;
    std::vector<std::string> messages; // message-box texts, in order
    std::vector<std::string> sounds;   // names of the sounds asked for, in order
    std::vector<std::string> deepest;  // the deepest mode's class name, per frame
    std::vector<int32_t> menuScreens;  // the main menu's screen id per frame (-1 no menu)
    std::vector<double> logicMs;       // host ms per frame: game and application update
    std::vector<double> renderMs;      // host ms per frame: drawing and presenting
    std::vector<double> logicCpuMs;    // the same in the thread's processor time
    std::vector<double> renderCpuMs;
    int32_t frames = 0;         // frames run
    bool quitByHarness = false; // the run ended through the harness's quit request
    // "GARD" at the end, through the profile reader: 1 read (slots valid), 0 no save,
    // -1 unreadable, -2 damaged.
    int32_t saveAnswer = 0;
    bytes savePayload; // the raw payload when there was one
    SaveSlot slots[3];
    bool slotUsed[3] = {false, false, false};
    std::vector<std::string> console; // every console line of the run

    double meanLogicMs() const;
    double meanRenderMs() const;
    // The four big-endian bytes of mini-game id's medal in the first slot's record of
    // the save payload; empty when the payload holds no such bytes.
    bytes savedMedal(int id) const;
};

class GameRun
{
public:
    explicit GameRun(const GameOptions &options);
    ~GameRun();
    GameRun(const GameRun &) = delete;
    GameRun &operator=(const GameRun &) = delete;

    // Boots the game, runs it and takes it down; once per GameRun.
    GameReport run();

    // Called before every frame of the game loop (frame 0 first, once the hosting game
    // has started): queue input, look at the game, start a mode. The loop holds the
    // game's update for ten frames after an error screen (the boot's save banner check
    // may show one), so the game itself may not run in the first frames.
    std::function<void(int32_t frame)> onFrame;

    // Host paths of the run's folders (valid from construction to destruction).
    std::string discFile(const std::string &name) const;
    std::string flashFile(const std::string &name) const;

    // Ends the run at the end of this frame (through the quit request).
    void quit();
    // The report being built (end events and sounds so far), for onFrame.
    GameReport &report() { return m_report; }
    // Remote channel's whole state from now on (until changed again or a script poll
    // changes it): connected with a nunchuk, its pointer at (x, y) in screen units (256
    // across and down; the cursor follows it over a few frames) and the buttons held
    // (SDK_REMOTE_* bits). Frame-exact, unlike script polls: hold a button for a frame or
    // two, then let it go, for a press and a release.
    static void setRemote(int32_t channel, float x, float y, uint32_t held);
    // Starts child as the child of parent at the next safe point, with the base listener
    // and one that records its end in the report and removes it.
    void startWatched(MiniGame *parent, MiniGame *child);

    // The run's own frame hooks: the first frame's start (input script, chosen child),
    // the frame's flush (the quit with the last asked frame) and the end of every frame
    // (the report's per-frame entries).
    void firstFrame();
    void beforeFlush();
    void endFrame();

    struct Impl;

private:
    GameOptions m_options;
    GameReport m_report;
    Impl *m_impl;
};

// The deepest mode of the running game (the root's ultimate child); null when no game runs.
MiniGame *runningMode();

// The deepest mode of the running game as T; null when it is another mode or none runs.
template <class T> T *runningModeAs()
{
    return dynamic_cast<T *>(runningMode());
}

// A test-only game mode: ends with (score, 0) after `frames` updates, first recording
// `level` for mini-game `miniGameId` in the current profile when miniGameId is 0..9.
// Its end is added to the running GameRun's report.
MiniGame *newTestChildMode(int32_t frames, int32_t score, int32_t miniGameId = -1,
                           int32_t level = 0);

} // namespace zotest
