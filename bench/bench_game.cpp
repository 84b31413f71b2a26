// The game's frames through the play-through harness, in the thread's processor time
// (not wall time), against the frame budget of real time at 60 Hz (16.7 ms) and against
// each screen's own target: the main menu's main screen with two cursors moving, its
// logic (the game's and the application's update) and its drawing (the frame drawn and
// presented by the software stand-in) measured apart. Each benchmark runs the game once
// per iteration for a fixed number of frames and reports the mean of the frames after
// the boot: logic_ms, render_ms, frame_ms, their share of the budget, target_ms and
// target_ratio (frame_ms / target_ms); the label says whether the row meets its target
// ("MISSED" when not). The two-player character screen (two turning avatars) is
// measured the same way.
//
// The dowsing-stick case: two players walking over the garden of level 0, the ring's 20
// holes all shown and kept, the springs' proximity every frame and the rail camera;
// logic_ms is the game's frame, render_ms the world's display with the HUD.
// The butterfly case: two players on a full meadow (75 butterflies, replaced at once)
// with the special butterfly and its star trail on screen, both remotes releasing A now
// and then; logic and drawing measured apart once play runs.
//
// The gardening-hose case: two players, 12 x 12 grids whose every pipe is kept filling
// (dots made as the water enters, freed as it fills); the same run with 1 x 1 grids
// gives the frame without them, so the difference of render_ms is the grids' picture
// pass. Beside it, pixman composites the same number of ARGB sprites OVER a 640 x 528
// buffer, each scaled from its picture's size (64 or 16 pixels) to its side on screen
// with nearest sampling, as the stand-in draws them (when libpixman-1-dev is installed);
// its row reports the grids' pass against it (target at most 1.5 times pixman).
//
// The 3D row: the stand-in draws a fixed stream of textured, modulated, depth-tested
// triangles (depth less-or-equal with update, no blend), and Mesa's off-screen renderer
// draws the same stream with the same states in one thread beside it (when
// libosmesa6-dev is installed); target at most 1 times Mesa.
//
// The snowman case: two players in play with every item of the tables on the ground
// (8 on the example, 17 per player), both pointers wandering over the pile and the
// figures with A pressed and let go; logic and render are reported for the play frames.
// The scarecrow runs the same way with its own pictures.
//
// The whack-a-mole case: two players, the nine holes kept full of moles with their
// stars circling; logic and drawing of the whole frame, logic against the budget.
//
// The fruit-harvesting case: two players walking under 64 spawn points with up to 64
// fruits in play, logic and drawing measured the same way. The kitchen-garden case: two
// gardeners walking and grabbing on a patch of up to 56 growing vegetables.
// The water-bomb case: two players and three opponents with 20 balloons kept in the
// air (every free balloon thrown again at once, half of them by the players at the
// opponents, half by the opponents at the players): the fight's logic against the
// budget, and the whole frame. The snowball fight runs the same way with its snowballs.
// The garden hub walking in summer: its world, the avatar walking in a square, the dog,
// the six butterflies and the markers, with the world's display in render_ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_gxscene.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "game/minigames/charactercreation/charactercreationgames.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "game/minigames/gardeninghose/hosehud.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "game/minigames/whackamole/minigamewhackamole.h"
#include "game/minigames/whackamole/molehole.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testinput.h"

#include "platform/sdk/gx.h"

#if ZO_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace
{

const double kBudgetMs = 1000.0 / 60.0;

double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
const int32_t kFrames = 240;
const int32_t kMeasuredFrom = 40; // the boot's held frames and the main screen's first

DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// Each screen's target for the whole frame (logic and drawing), processor ms.
const double kMenuTargetMs = 2.5;
const double kCharacterTargetMs = 3.0;
const double kGardenTargetMs = 3.0;
const double kHoseTargetMs = 4.0;
const double kMiniGameTargetMs = 3.0;

// The logic and render processor times of the measured frames, summed over the runs.
struct FrameTimes {
    double logic = 0.0, render = 0.0;
    int64_t frames = 0;
    int64_t decodes = 0; // textures decoded in the measured frames

    double meanLogic() const { return frames ? logic / double(frames) : 0.0; }
    double meanRender() const { return frames ? render / double(frames) : 0.0; }
};

// Runs the game once per benchmark iteration with the options and the frame hook, and
// sums the times of each run's frames from `from` on.
FrameTimes runAndSum(benchmark::State &state, const zotest::GameOptions &options,
                     const std::function<void(int32_t)> &onFrame, size_t from)
{
    FrameTimes t;
    for (auto _ : state) {
        zotest::GameRun run(options);
        uint32_t decodesfrom = 0;
        bool counting = false;
        run.onFrame = [&](int32_t frame) {
            if (size_t(frame) == from) {
                decodesfrom = sdk_gx_texturedecodes();
                counting = true;
            }
            onFrame(frame);
        };
        zotest::GameReport r = run.run();
        if (counting)
            t.decodes += int64_t(sdk_gx_texturedecodes()) - decodesfrom;
        for (size_t i = from; i < r.logicCpuMs.size(); i++) {
            t.logic += r.logicCpuMs[i];
            t.render += r.renderCpuMs[i];
            t.frames++;
        }
    }
    return t;
}

// The menu runs: the disc and the fixed number of frames.
zotest::GameOptions menuBenchOptions()
{
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kFrames;
    return o;
}

// Marks a row against its target (ms, or a ratio to a peer): the target and the ratio
// to it as counters, the value and met or missed in the label.
void setTarget(benchmark::State &state, double value, double target, const char *what,
               const char *unit = " ms")
{
    const double ratio = value / target;
    state.counters["value"] = value;
    state.counters["target"] = target;
    state.counters["target_ratio"] = ratio;
    char label[128];
    snprintf(label, sizeof label, "%s %.2f%s, target %.2f%s, x%.2f of it%s", what, value, unit,
             target, unit, ratio, ratio <= 1.0 ? "" : " MISSED");
    state.SetLabel(label);
}

// A screen's counters: mean logic, render and frame times, the shares of the frame
// budget, and the frame against the screen's target.
void setScreenCounters(benchmark::State &state, const FrameTimes &t, double targetMs)
{
    const double logic = t.meanLogic(), render = t.meanRender();
    state.counters["logic_ms"] = logic;
    state.counters["render_ms"] = render;
    state.counters["frame_ms"] = logic + render;
    state.counters["logic_budget_pct"] = 100.0 * logic / kBudgetMs;
    state.counters["frame_budget_pct"] = 100.0 * (logic + render) / kBudgetMs;
    state.counters["decodes_per_frame"] = t.frames ? double(t.decodes) / double(t.frames) : 0.0;
    if (t.frames == 0) {
        state.SkipWithError("no frame measured");
        return;
    }
    setTarget(state, logic + render, targetMs, "frame");
}

void BM_MainScreenTwoCursors(benchmark::State &state)
{
    static int32_t s_cursors = 0;
    const auto onFrame = [](int32_t frame) {
        DizozeMenu *m = menu();
        if (!m)
            return;
        // the game runs from frame 11 on (the frames after the boot's error screen
        // are held)
        if (frame == 12)
            m->ChangeScreen(DizozeMenu::eScreenMain);
        if (frame == 14 && m->GetCurrentScreen())
            m->GetCurrentScreen()->InitCursor(MiniGameMode::eMultiPlayer);
        // both pointers sweep over the three choices
        if (frame == 100)
            s_cursors = WGCursor::getinstance()->GetNbrCursors();
        if (frame >= 14 && frame % 8 == 0) {
            float t = float(frame % 64) / 64.0f;
            zotest::inputRemotePoint(0, -0.3f + 0.6f * t, -0.4f + 0.8f * t);
            zotest::inputRemotePoint(1, 0.3f - 0.6f * t, 0.4f - 0.8f * t);
        }
    };
    const FrameTimes t = runAndSum(state, menuBenchOptions(), onFrame, kMeasuredFrom);
    state.counters["cursors"] = s_cursors;
    setScreenCounters(state, t, kMenuTargetMs);
}
BENCHMARK(BM_MainScreenTwoCursors)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two-player character screen: both avatars turning, both pointers moving.
void BM_TwoPlayerCharacterScreen(benchmark::State &state)
{
    const auto onFrame = [](int32_t frame) {
        DizozeMenu *m = menu();
        if (!m)
            return;
        if (frame == 1)
            m->ChangeScreen(DizozeMenu::eScreenMultiCharacter);
        if (frame >= 3 && frame % 8 == 0) {
            float t = float(frame % 64) / 64.0f;
            zotest::inputRemotePoint(0, -0.3f + 0.6f * t, 0.2f);
            zotest::inputRemotePoint(1, 0.3f - 0.6f * t, 0.2f);
        }
    };
    const FrameTimes t = runAndSum(state, menuBenchOptions(), onFrame, kMeasuredFrom);
    setScreenCounters(state, t, kCharacterTargetMs);
}
BENCHMARK(BM_TwoPlayerCharacterScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

const int32_t kDowsingFrames = 200;
const int32_t kDowsingMeasuredFrom = 60;

MiniGameDowsingStick *dowsingGame()
{
    return zotest::runningModeAs<MiniGameDowsingStick>();
}

void BM_DowsingTwoPlayersWalking(benchmark::State &state)
{
    static int32_t s_kept = 0;
    const auto onFrame = [](int32_t frame) {
        MiniGameDowsingStick *g = dowsingGame();
        if (!g)
            return;
        if (g->mGameState == MiniGame::eStateScreen) {
            // straight to play: no instructions, no countdown; every hole dug and kept
            if (InGameScreenManager *m = g->GetInGameScreenManager())
                m->KillCurrentScreenAndResetResponse();
            g->SetInPlay(true);
            g->mGameState = MiniGame::eStatePlay;
            g->StartPlay();
            UIManager::getinstance()->StartTimer();
            UIManager::getinstance()->mState = UIManager::eStatePlaying;
            for (int k = 0; k < MiniGameDowsingStick::kHoleCount; k++)
                g->TriggerDowsingHole(
                    zo_vector3d(-700.0f + 80.0f * float(k), 0.0f, -900.0f + 60.0f * float(k)),
                    true);
        }
        s_kept = 0;
        for (const MiniGameDowsingStick::Hole &h : g->mHoles)
            s_kept += h.kept ? 1 : 0;
        // both walk a square, a side every 40 frames, the second the other way round
        static const uint32_t sides[4] = {SDK_REMOTE_UP, SDK_REMOTE_RIGHT, SDK_REMOTE_DOWN,
                                          SDK_REMOTE_LEFT};
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, sides[(frame / 40) % 4]);
        zotest::GameRun::setRemote(1, 128.0f, 128.0f, sides[3 - (frame / 40) % 4]);
    };
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kDowsingFrames;
    o.startChild = true;
    o.childId = 7;
    o.gameplayMode = 2;
    const FrameTimes t = runAndSum(state, o, onFrame, kDowsingMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["holes_kept"] = s_kept;
}
BENCHMARK(BM_DowsingTwoPlayersWalking)->Unit(benchmark::kMillisecond)->Iterations(2);
const int32_t kGardenFrames = 240;
const int32_t kGardenMeasuredFrom = 60;

MiniGameDizoze *gardenGame()
{
    return zotest::runningModeAs<MiniGameDizoze>();
}

void BM_GardenWalking(benchmark::State &state)
{
    static int32_t s_walking = 0, s_entities = 0;
    s_walking = 0;
    const auto onFrame = [](int32_t frame) {
        if (frame == 0)
            ProfileManager::getinstance()->GetCurrentProfile()->mIntroPending = 0;
        // a square walk: a quarter of a second each way
        const uint32_t ways[4] = {SDK_REMOTE_UP, SDK_REMOTE_RIGHT, SDK_REMOTE_DOWN,
                                  SDK_REMOTE_LEFT};
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, ways[(frame / 15) % 4]);
        MiniGameDizoze *g = gardenGame();
        if (g && frame >= kGardenMeasuredFrom && g->mState == MiniGameDizoze::eStateGame)
            s_walking++;
        if (g && frame == kGardenFrames - 2)
            s_entities = g_pMiniGame ? g_pMiniGame->GetEntityCount() : 0;
    };
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kGardenFrames;
    o.startChild = true;
    o.childId = -1;
    const FrameTimes t = runAndSum(state, o, onFrame, kGardenMeasuredFrom);
    state.counters["walking_frames"] = s_walking;
    state.counters["entities"] = s_entities;
    setScreenCounters(state, t, kGardenTargetMs);
}
BENCHMARK(BM_GardenWalking)->Unit(benchmark::kMillisecond)->Iterations(2);

const int32_t kHoseFrames = 160;
const int32_t kHoseMeasuredFrom = 60;
const float kHoseScale = 0.4f;

MiniGameDizozeingHose *hoseGame()
{
    return zotest::runningModeAs<MiniGameDizozeingHose>();
}

zotest::GameOptions hoseBenchOptions(int side)
{
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kHoseFrames;
    o.startChild = true;
    o.childId = 3;
    o.gameplayMode = 2;
    const std::string folder = "config/MiniGame/DizozeingHose/";
    o.discFiles[folder + "level_multi_0.cfg"] =
        "SCORE_REQUIRED(\"0\")\nGAME_ZONE_HEIGHT(\"" + std::to_string(side) +
        "\")\nGAME_ZONE_WIDTH(\"" + std::to_string(side) +
        "\")\n"
        "GAME_ZONE_SCALE_FACTOR(\"0.4\")\nSEC_BEFORE_WATER_START(\"1000\")\n"
        "WATER_SPEED(\"0.05\")\nWATER_ACCELERATION_FACTOR(\"3\")\nNUMBER_OF_LEVELS(\"1\")\n"
        "MAP_NAME(\"bench_\")\nGAME_ZONE_CENTER_OFFSET_PLAYER1(\"64,140\")\n"
        "GAME_ZONE_CENTER_OFFSET_PLAYER2(\"192,140\")\n";
    std::string map;
    for (int r = 0; r < 12; r++)
        for (int c = 0; c < 12; c++)
            map += std::to_string(r) + "_" + std::to_string(c) + "(\"" +
                   ((r + c) % 3 == 0 ? "3," : "1,") + std::to_string((r * 5 + c) % 4) + "\")\n";
    o.discFiles[folder + "bench_0.cfg"] = map;
    return o;
}

// Every pipe of both grids between dry and full: entered again once full, so that each
// frame some tiles build their dots and others free them.
void keepFilling(MiniGameDizozeingHose *g, int32_t frame)
{
    for (TilePlayground *p : g->mPlaygrounds)
        for (int r = 0; p && r < p->GetRows(); r++)
            for (int c = 0; c < p->GetColumns(); c++) {
                Tile *t = p->GetTile(r, c);
                if (t->GetProgress() >= 1.0f || t->GetProgress() == 0.0f) {
                    for (Tile::Gate &gate : t->mGates)
                        gate.input = gate.output = 0;
                    t->mRouteReady = 0;
                    for (int gate = 0; gate < 4; gate++)
                        if (t->mGates[gate].open && t->SetInputGate(gate))
                            break;
                    t->mProgress = 0.05f + 0.9f * float((r * 12 + c + frame) % 16) / 16.0f;
                } else {
                    t->mProgress += 0.08f;
                }
            }
}

// The pictures one frame draws of both grids: tile, pipe and shadow pictures of the
// cells, and the shown dots; their side in pixels.
struct Drawn {
    int cells = 0, shadows = 0, dots = 0;
    int cellSide = 0, dotSide = 0;
};

Drawn countDrawn(MiniGameDizozeingHose *g)
{
    Drawn d;
    d.cellSide = int(64 * kHoseScale + 0.5f);
    d.dotSide = int(16 * kHoseScale + 0.5f);
    for (TilePlayground *p : g->mPlaygrounds)
        for (int r = 0; p && r < p->GetRows(); r++)
            for (int c = 0; c < p->GetColumns(); c++) {
                const Tile *t = p->GetTile(r, c);
                d.cells += 2; // the tile and its pipe
                d.shadows += t->mShadow ? 1 : 0;
                for (const Tile::FillPoint *dot : t->mDots)
                    d.dots += dot->shown ? 1 : 0;
            }
    return d;
}

Drawn g_drawn;
// render_ms of the 12 x 12 run and of the 1 x 1 run (0 until measured)
double g_hoseRenderMs[2] = {0.0, 0.0};

void BM_HoseTwoGrids(benchmark::State &state)
{
    const auto onFrame = [](int32_t frame) {
        MiniGameDizozeingHose *g = hoseGame();
        if (!g || !g->mPlaygrounds[0])
            return;
        if (g->mGameState == MiniGameDizozeingHose::eStateScreen) {
            // straight to play: no instructions, no countdown
            if (InGameScreenManager *m = g->GetInGameScreenManager())
                m->KillCurrentScreenAndResetResponse();
            g->mGameState = MiniGameDizozeingHose::eStatePlay;
            g->mPlayerState[0] = g->mPlayerState[1] = MiniGameDizozeingHose::ePlayerBuilding;
        }
        keepFilling(g, frame);
        if (frame == kHoseFrames - 2 && g->mRows == 12)
            g_drawn = countDrawn(g);
    };
    const int side = int(state.range(0));
    const FrameTimes t = runAndSum(state, hoseBenchOptions(side), onFrame, kHoseMeasuredFrom);
    g_hoseRenderMs[side == 12 ? 0 : 1] = t.meanRender();
    state.counters["pictures"] = g_drawn.cells + g_drawn.shadows + g_drawn.dots;
    if (side == 12) {
        setScreenCounters(state, t, kHoseTargetMs);
        return;
    }
    // the frame without the grids: the reference the grids' pass is measured from
    state.counters["logic_ms"] = t.meanLogic();
    state.counters["render_ms"] = t.meanRender();
    state.counters["frame_ms"] = t.meanLogic() + t.meanRender();
    state.SetLabel("reference: the frame without the grids");
}
// 12 x 12 grids, and 1 x 1 grids for the frame without them: the difference of the two
// render_ms is the grids' picture pass.
BENCHMARK(BM_HoseTwoGrids)->Arg(12)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

const int32_t kSnowmanFrames = 560;

MiniGameCharacterCreation *snowmanGame()
{
    return zotest::runningModeAs<MiniGameCharacterCreation>();
}

void BM_SnowmanTwoPlayersEveryItem(benchmark::State &state)
{
    static int32_t s_playFrom = 0, s_items = 0;
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kSnowmanFrames;
    o.startChild = true;
    o.childId = int32_t(state.range(0));
    o.gameplayMode = 2;
    // the same tables for the snowman and the scarecrow, each with its own pictures
    const std::string folder = o.childId == 9 ? "Scarecrow" : "Snowman";
    o.discFiles["config/MiniGame/" + folder + "/level2.cfg"] =
        "SPRITESET_LIST_PATH(\"config/MiniGame/" + folder +
        "/SpriteSets.cfg\")\n"
        "SOUNDS_LIST_PATH(\"config/MiniGame/" +
        folder +
        "/Sounds.cfg\")\nLEVELTIME(\"600\")\n"
        "SNOWMAN_MULTI_PLAYER1(\"-100,0,0\")\nSNOWMAN_MULTI_PLAYER2(\"100,0,0\")\n"
        "EXAMPLE_CAMERA_POS(\"0,0,-760\")\nGAME_CAMERA_POS(\"0,-100,-560\")\n"
        "CAMERA_ANG(\"0,4096,0\")\nEXAMPLEDISPLAYTIMEINSEC(\"0\")\nITEMSNOWMANCOUNT(\"8\")\n"
        "ITEMGROUNDCOUNT(\"17\")\nGOOD_ITEM_POINTS(\"100\")\nWRONG_ITEM_POINTS(\"-50\")\n";
    const auto onFrame = [](int32_t frame) {
        MiniGameCharacterCreation *g = snowmanGame();
        if (!g)
            return;
        if (g->mGameState == MiniGame::eStateScreen &&
            g->mScreenKind == MiniGame::eScreenInstructions) {
            // straight to the example: no instructions
            if (InGameScreenManager *m = g->GetInGameScreenManager())
                m->KillCurrentScreenAndResetResponse();
            g->StartCountdown();
            g->mGameState = MiniGame::eStateCountdown;
        }
        if (g->mGameState != MiniGame::eStatePlay)
            return;
        if (!s_playFrom) {
            s_playFrom = frame;
            s_items = int(g->mGroundItems[0].size() + g->mGroundItems[1].size());
        }
        // each pointer sweeps the pile and the figures, A down for 20 frames of 40
        const float t = float(frame % 120) / 120.0f;
        const uint32_t a = (frame / 20) % 2 ? SDK_REMOTE_A : 0;
        zotest::GameRun::setRemote(0, 30.0f + 190.0f * t, 60.0f + 150.0f * t, a);
        zotest::GameRun::setRemote(1, 220.0f - 190.0f * t, 210.0f - 150.0f * t, a);
    };
    FrameTimes t;
    for (auto _ : state) {
        s_playFrom = 0;
        zotest::GameRun run(o);
        run.onFrame = onFrame;
        zotest::GameReport r = run.run();
        for (size_t i = size_t(s_playFrom); s_playFrom && i < r.logicCpuMs.size(); i++) {
            t.logic += r.logicCpuMs[i];
            t.render += r.renderCpuMs[i];
            t.frames++;
        }
    }
    state.counters["play_frames"] = double(t.frames) / double(state.iterations());
    state.counters["items"] = s_items;
    setScreenCounters(state, t, kMiniGameTargetMs);
}
// the snowman (mode 4) and the scarecrow (mode 9)
BENCHMARK(BM_SnowmanTwoPlayersEveryItem)
    ->ArgName("mode")
    ->Arg(4)
    ->Arg(9)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

const int32_t kButterflyFrames = 400;
const int32_t kButterflyMeasuredFrom = 260; // after the countdown

MiniGameButterfly *butterflyGame()
{
    return zotest::runningModeAs<MiniGameButterfly>();
}

void BM_ButterflyFullMeadowTwoPlayers(benchmark::State &state)
{
    static int32_t s_onScreen = 0, s_particles = 0;
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kButterflyFrames;
    o.startChild = true;
    o.childId = 0;
    o.gameplayMode = 2;
    o.discFiles["config/MiniGame/Butterfly/levelMP.cfg"] =
        "SPRITESET_LIST_PATH(\"config/MiniGame/Butterfly/SpriteSets.cfg\")\n"
        "SOUNDS_LIST_PATH(\"config/MiniGame/Butterfly/Sounds.cfg\")\n"
        "RETURNING_DELAY_DURATION(\"0.3\")\nPICKING_ZONE_SIZE(\"20\")\n"
        "MAX_BUTTERFLY_NUMBER(\"75\")\nFLYING_ZONE_LAYER_DISTANCE_WII(\"500\")\n"
        "CAMERA_POS(\"0,-700,1000\")\nNET_INIT_POS_OFFSET(\"0,-350,450\")\n"
        "SKY_POS_OFFSET(\"0,0,-3500\")\nBUTTERFLY_RESPAWN_TIME(\"0\")\nGAME_DURATION(\"60\")\n"
        "BLUE_BUTTERFLY_SCORE_VALUE(\"10\")\nBLUE_BUTTERFLY_SPEED_MIN_VALUE(\"0.03\")\n"
        "BLUE_BUTTERFLY_SPEED_MAX_VALUE(\"0.06\")\nRED_BUTTERFLY_PRESENCE_POURCENTAGE(\"50\")\n"
        "RED_BUTTERFLY_SPEED_MIN_VALUE(\"0.04\")\nRED_BUTTERFLY_SPEED_MAX_VALUE(\"0.08\")\n"
        "ORANGE_BUTTERFLY_SPEED_MIN_VALUE(\"0.05\")\nORANGE_BUTTERFLY_SPEED_MAX_VALUE(\"0.1\")"
        "\n"
        "ORANGE_BUTTERFLY_PRESENCE_COUNT(\"1\")\nORANGE_BUTTERFLY_PRESENCE_POURCENT1(\"0\")\n"
        "ORANGE_BUTTERFLY_PRESENCE_TIME(\"100\")\n";
    const auto onFrame = [](int32_t frame) {
        MiniGameButterfly *g = butterflyGame();
        if (!g)
            return;
        if (g->mGameState == MiniGameButterfly::eStateScreen && g->GetInGameScreenManager()) {
            // straight to the countdown: no instructions
            g->GetInGameScreenManager()->KillCurrentScreenAndResetResponse();
            g->mGameState = MiniGameButterfly::eStateCountdown;
        }
        const uint32_t held = frame % 24 < 2 ? SDK_REMOTE_A : 0;
        zotest::GameRun::setRemote(0, 100.0f, 110.0f, held);
        zotest::GameRun::setRemote(1, 150.0f, 110.0f, held);
        if (frame == kButterflyFrames - 2) {
            s_onScreen = int32_t(g->GetActiveButterflies(false).size());
            s_particles = g->mEmitterInserted ? g->mStarEmitter->GetParticleCount() : 0;
        }
    };
    const FrameTimes t = runAndSum(state, o, onFrame, kButterflyMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["butterflies"] = s_onScreen;
    state.counters["stars"] = s_particles;
}
BENCHMARK(BM_ButterflyFullMeadowTwoPlayers)->Unit(benchmark::kMillisecond)->Iterations(2);

// The fruit-harvesting case: two players under a tree of 64 spawn points, 64 fruits
// of each kind in the pools and up to 64 in play (no hold, no shake: they keep falling
// and growing again), the players walking to and fro.
const int32_t kFruitFrames = 240;
const int32_t kFruitMeasuredFrom = 80;

MiniGameFruitHarvesting *fruitGame()
{
    return zotest::runningModeAs<MiniGameFruitHarvesting>();
}

zotest::GameOptions fruitBenchOptions()
{
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kFruitFrames;
    o.startChild = true;
    o.childId = 2;
    o.gameplayMode = 2;
    std::string t = "LEVEL_TIME(\"600\")\nPLAYER_SPEED(\"3\")\nMAX_FRUITS(\"64\")\n"
                    "STARTUP_FRUITS_NUMBER(\"64\")\nMIN_FRUIT_SPAWN_TIME(\"0\")\n"
                    "MAX_FRUIT_SPAWN_TIME(\"0\")\nGOLDEN_FRUITS_RATIO(\"20\")\n"
                    "INFESTED_FRUITS_RATIO(\"20\")\nPTS_REGULAR_FRUIT(\"10\")\n"
                    "FRUITS_HOLDING_TIME(\"0\")\nFRUITS_ANIMATING_TIME(\"0\")\n"
                    "REFERENCE_POINT(\"0,0,0\")\nCAM_POS_OFFSET_INIT(\"0,90,400\")\n"
                    "CAM_POS_OFFSET_FINAL(\"0,90,400\")\nTOTAL_FRUIT_SPAWN_POINTS(\"64\")\n"
                    "FRUIT_SPAWN_POINT_Z_OFFSET(\"-150\")\n";
    for (int i = 0; i < 64; i++) {
        const std::string k = "FRUIT_SPAWN_POINT_" + std::to_string(i);
        t += k + "_X_POS(\"" + std::to_string(-80 + (i * 37) % 160) + "\")\n" + k + "_Y_POS(\"" +
             std::to_string(-60 - (i * 13) % 60) + "\")\n" + k + "_RESPAWN_TIME(\"0\")\n";
    }
    o.discFiles["config/MiniGame/gameplay/FruitHarvesting_1bronze.cfg"] = t;
    return o;
}

size_t g_fruitsInPlay = 0;

void BM_FruitHarvestingTwoPlayers(benchmark::State &state)
{
    const auto onFrame = [](int32_t frame) {
        MiniGameFruitHarvesting *g = fruitGame();
        if (!g)
            return;
        if (g->mGameState == MiniGameFruitHarvesting::eStateScreen && g->mInGameScreenManager) {
            // straight to play: no instructions, no countdown
            g->mInGameScreenManager->KillCurrentScreenAndResetResponse();
            g->mGameState = MiniGameFruitHarvesting::eStatePlay;
            for (int i = 0; i < g->mStartupFruits; i++)
                g->AddFruit();
            g->mCountdown->Start();
            g->mSpawnTimer->Start();
        }
        const uint32_t walk = (frame / 30) % 2 ? SDK_REMOTE_LEFT : SDK_REMOTE_RIGHT;
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, walk);
        zotest::GameRun::setRemote(1, 128.0f, 128.0f, walk);
        if (frame == kFruitFrames - 2)
            g_fruitsInPlay = g->mFruits.size();
    };
    const FrameTimes t = runAndSum(state, fruitBenchOptions(), onFrame, kFruitMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["fruits_in_play"] = double(g_fruitsInPlay);
}
BENCHMARK(BM_FruitHarvestingTwoPlayers)->Unit(benchmark::kMillisecond)->Iterations(2);

// The kitchen-garden case: two gardeners walking to and fro and pressing A on a patch
// where a vegetable grows every frame up to 56 (on an empty world: its content is not
// on the disc yet).
const int32_t kKitchenFrames = 240;
const int32_t kKitchenMeasuredFrom = 80;

MiniGameKitchenDizoze *kitchenGame()
{
    return zotest::runningModeAs<MiniGameKitchenDizoze>();
}

size_t g_vegetablesGrowing = 0;

void BM_KitchenGardenTwoPlayers(benchmark::State &state)
{
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kKitchenFrames;
    o.startChild = true;
    o.childId = 8;
    o.gameplayMode = 2;
    o.discFiles["config/MiniGame/KitchenDizoze/GenericParameters.cfg"] =
        "RANGE_PICKUP_VEGETABLE(\"150\")\nRANGE_DROP_IN_BASKET(\"100\")\n"
        "PLAYER_SPEED(\"0.3\")\nCAMERA_POS(\"0,-900,700\")\nCAMERA_ROT(\"-900,4096,0\")\n"
        "PLAYER0(\"-100,0,0\")\nPLAYER1(\"100,0,0\")\n";
    o.discFiles["config/MiniGame/KitchenDizoze/level0.cfg"] =
        "GAME_DURATION(\"600\")\nCABBAGE_SPAWN_RATIO(\"0.4\")\nRADISH_SPAWN_RATIO(\"0.3\")\n"
        "MAX_VEGETABLES_ON_FIELD(\"56\")\nVEGETABLE_LIFESPAN(\"3\")\n"
        "VEGETABLE_SPAWN_TIMER(\"0\")\nSCORE_PER_CABBAGE(\"10\")\n";
    const auto onFrame = [](int32_t frame) {
        MiniGameKitchenDizoze *g = kitchenGame();
        if (!g)
            return;
        if (g->mGameState == MiniGameKitchenDizoze::eStateScreen && g->mInGameScreenManager) {
            // straight to play: no instructions, no countdown
            g->mInGameScreenManager->KillCurrentScreenAndResetResponse();
            g->mGameState = MiniGameKitchenDizoze::eStatePlay;
        }
        uint32_t held = (frame / 30) % 2 ? SDK_REMOTE_LEFT : SDK_REMOTE_RIGHT;
        if (frame % 20 == 0)
            held |= SDK_REMOTE_A;
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, held);
        zotest::GameRun::setRemote(1, 128.0f, 128.0f, held);
        if (frame == kKitchenFrames - 2)
            g_vegetablesGrowing = size_t(g->mField.GetOnFieldCount());
    };
    const FrameTimes t = runAndSum(state, o, onFrame, kKitchenMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["vegetables_growing"] = double(g_vegetablesGrowing);
}
BENCHMARK(BM_KitchenGardenTwoPlayers)->Unit(benchmark::kMillisecond)->Iterations(2);

const int32_t kFightFrames = 200;
const int32_t kFightMeasuredFrom = 60;

MiniGameThrowFight *fightGame()
{
    return zotest::runningModeAs<MiniGameThrowFight>();
}

// Throws every free balloon again: balloons of the players' colours (red, blue) from
// their hands at an opponent, the others from an opponent at a player.
int32_t keepBalloonsFlying(MiniGameThrowFight *g)
{
    SpawnManager &pools = g->GetSpawnManager();
    int32_t flying = 0;
    for (const SpawnManager::Entry &e : pools.GetEntries()) {
        if (e.mInUse) {
            flying++;
            continue;
        }
        int index = 0;
        zo_tactor *actor = pools.GetAvailableProjectile(e.mColor, index);
        auto *r = new MiniGameThrowFight::ThrowingObject;
        r->mActor = actor;
        r->mProjectileIndex = index;
        r->mActive = 1;
        const bool byPlayer = e.mColor == eColorRed || e.mColor == eColorBlue;
        const int player = e.mColor == eColorBlue ? 1 : 0;
        const int opponent = index % 3;
        const zo_vector3d P = g->GetPlayerPosition(byPlayer ? player : index % 2);
        const zo_vector3d O = g->mOpponents[opponent] ? g->mOpponents[opponent]->mPosition
                                                      : zo_vector3d(0.0f, 0.0f, 700.0f);
        r->mStart = byPlayer ? P + zo_vector3d(0.0f, -100.0f, 0.0f) : O;
        r->mTarget = byPlayer ? O + zo_vector3d(0.0f, 0.0f, 300.0f) : P;
        r->mControl1 = r->mStart + VecScale(VecSub(r->mTarget, r->mStart), 0.25f);
        r->mControl1.y -= 100.0f;
        r->mControl2 = r->mStart + VecScale(VecSub(r->mTarget, r->mStart), 0.5f);
        r->mControl2.y -= 200.0f;
        r->mAimed = 1;
        r->mThrower = byPlayer ? player : 2;
        r->mTargetIndex = byPlayer ? opponent : index % 2;
        // spread over the flight so that landings fall on different frames
        r->mElapsed = float(index * 47 % 1000);
        g->mFlying.push_back(r);
        flying++;
    }
    return flying;
}

int32_t g_flying = 0;

void BM_WaterBombTwentyBalloons(benchmark::State &state)
{
    const auto onFrame = [](int32_t frame) {
        MiniGameThrowFight *g = fightGame();
        if (!g)
            return;
        if (g->mGameState == MiniGame::eStateScreen) {
            // straight to play: no instructions, no countdown
            if (InGameScreenManager *m = g->GetInGameScreenManager())
                m->KillCurrentScreenAndResetResponse();
            g->mGameState = MiniGame::eStatePlay;
        }
        if (g->mGameState == MiniGame::eStatePlay) {
            const int32_t n = keepBalloonsFlying(g);
            if (frame == kFightFrames - 2)
                g_flying = n;
        }
    };
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kFightFrames;
    o.startChild = true;
    o.childId = int32_t(state.range(0));
    o.gameplayMode = 2;
    const FrameTimes t = runAndSum(state, o, onFrame, kFightMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["balloons_flying"] = g_flying;
}
// the water-bomb fight (mode 5) and the snowball fight (mode 6)
BENCHMARK(BM_WaterBombTwentyBalloons)
    ->ArgName("mode")
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A picture of side x side ARGB texels with alpha from clear to opaque across it (the
// sprites' soft edges and see-through parts), premultiplied for pixman.
std::vector<uint32_t> spritePicture(int side, uint32_t rgb)
{
    std::vector<uint32_t> p(size_t(side) * size_t(side));
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const uint32_t a = uint32_t((x + y) * 255 / (2 * side - 2));
            const uint32_t r = ((rgb >> 16) & 255) * a / 255, g = ((rgb >> 8) & 255) * a / 255,
                           b = (rgb & 255) * a / 255;
            p[size_t(y) * size_t(side) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

#if ZO_BENCH_PIXMAN
// The same pictures as pixman OVER a 640 x 528 ARGB buffer, one composite each, each
// scaled with nearest sampling from its picture (64 texels a side for the cells and
// shadows, 16 for the dots) to its side on screen. The row's ratio is the grids' pass
// (render_ms of 12 x 12 grids less that of 1 x 1 grids) to pixman's time.
void BM_HosePixmanSprites(benchmark::State &state)
{
    Drawn d = g_drawn;
    if (d.cells == 0) {
        d.cellSide = 26;
        d.dotSide = 6;
        d.cells = 2 * 288;
        d.shadows = 144;
        d.dots = 2000;
    }
    const int cellPicture = 64, dotPicture = 16;
    std::vector<uint32_t> frame(640 * 528, 0xFF204020u);
    std::vector<uint32_t> cell = spritePicture(cellPicture, 0xA08060u);
    std::vector<uint32_t> dot = spritePicture(dotPicture, 0xA0D0FFu);
    pixman_image_t *dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 528, frame.data(), 640 * 4);
    pixman_image_t *cellImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, cellPicture, cellPicture,
                                                         cell.data(), cellPicture * 4);
    pixman_image_t *dotImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, dotPicture, dotPicture,
                                                        dot.data(), dotPicture * 4);
    // destination pixels to picture texels
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(cellPicture) / d.cellSide),
                                pixman_double_to_fixed(double(cellPicture) / d.cellSide));
    pixman_image_set_transform(cellImage, &scale);
    pixman_image_set_filter(cellImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(dotPicture) / d.dotSide),
                                pixman_double_to_fixed(double(dotPicture) / d.dotSide));
    pixman_image_set_transform(dotImage, &scale);
    pixman_image_set_filter(dotImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const double start = threadCpuMs();
    for (auto _ : state) {
        for (int i = 0; i < d.cells + d.shadows; i++)
            pixman_image_composite32(PIXMAN_OP_OVER, cellImage, nullptr, dst, 0, 0, 0, 0,
                                     (i * 37) % (640 - d.cellSide), (i * 23) % (528 - d.cellSide),
                                     d.cellSide, d.cellSide);
        for (int i = 0; i < d.dots; i++)
            pixman_image_composite32(PIXMAN_OP_OVER, dotImage, nullptr, dst, 0, 0, 0, 0,
                                     (i * 41) % (640 - d.dotSide), (i * 29) % (528 - d.dotSide),
                                     d.dotSide, d.dotSide);
        benchmark::DoNotOptimize(frame.data());
    }
    const double pixmanMs = (threadCpuMs() - start) / double(state.iterations());
    state.counters["pictures"] = d.cells + d.shadows + d.dots;
    state.counters["pixman_ms"] = pixmanMs;
    pixman_image_unref(dotImage);
    pixman_image_unref(cellImage);
    pixman_image_unref(dst);
    if (g_hoseRenderMs[0] > 0.0 && g_hoseRenderMs[1] > 0.0) {
        const double grids = g_hoseRenderMs[0] - g_hoseRenderMs[1];
        state.counters["grids_ms"] = grids;
        setTarget(state, grids / pixmanMs, 1.5, "grids' pass / pixman", "");
    }
}
BENCHMARK(BM_HosePixmanSprites)->Unit(benchmark::kMillisecond);
#endif

// ---- 3D: the stand-in beside Mesa's off-screen renderer ----

constexpr int kEfbW = GX_MAX_EFB_WIDTH, kEfbH = GX_MAX_EFB_HEIGHT;
constexpr int k3dTriangles = 20000;

// Opaque triangles over the frame, writing depth.
const std::vector<gxscene::Vertex> &triangles3d()
{
    static const std::vector<gxscene::Vertex> v =
        gxscene::triangles(k3dTriangles, kEfbW, kEfbH, 0x2468ACE1u, true);
    return v;
}

double g_mesa3dMs = 0.0; // Mesa's processor ms a frame, 0 until measured

#if ZO_BENCH_OSMESA
// The stream through Mesa's off-screen renderer in the calling thread: RGBA8 texture,
// nearest sampling, modulate, no blend, depth less-or-equal with writes.
void BM_Triangles3dMesa(benchmark::State &state)
{
    gxscene::MesaScene mesa(triangles3d(), true, kEfbW, kEfbH);
    if (!mesa.ready()) {
        state.SkipWithError("no off-screen context");
        return;
    }
    mesa.draw(); // its shaders compiled before the measure
    const double start = threadCpuMs();
    for (auto _ : state) {
        mesa.draw();
        benchmark::DoNotOptimize(mesa.frame());
    }
    g_mesa3dMs = (threadCpuMs() - start) / double(state.iterations());
    state.counters["frame_ms"] = g_mesa3dMs;
}
BENCHMARK(BM_Triangles3dMesa)->Name("game_triangles3d/peer/20000")->Unit(benchmark::kMillisecond);
#endif

// The same stream through the stand-in with the same states, replayed from a display
// list, the frame cleared by the display copy; against Mesa when it ran.
void BM_Triangles3d(benchmark::State &state)
{
    GXInit(nullptr, 0);
    sdk_gx_pixelspace();
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    const std::vector<uint8_t> texels =
        gxscene::tiledRgba8(gxscene::textureRgba(true), gxscene::kTexture);
    GXTexObj object;
    std::vector<uint8_t> list;
    const uint32_t size = gxscene::recordStandIn(triangles3d(), texels, true, &object, &list);
    if (!size) {
        state.SkipWithError("display list did not fit");
        return;
    }
    std::vector<uint8_t> xfb(size_t(kEfbW) * kEfbH * 2);
    const auto draw = [&] {
        GXCallDisplayList(list.data(), size);
        GXDrawDone();
        GXCopyDisp(xfb.data(), GX_TRUE);
    };
    draw(); // the texture decoded before the measure
    const double start = threadCpuMs();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(xfb.data());
    }
    const double ms = (threadCpuMs() - start) / double(state.iterations());
    state.counters["frame_ms"] = ms;
    if (g_mesa3dMs > 0.0) {
        state.counters["mesa_ms"] = g_mesa3dMs;
        setTarget(state, ms / g_mesa3dMs, 1.0, "stand-in / Mesa", "");
    }
}
BENCHMARK(BM_Triangles3d)->Name("game_triangles3d/zo/20000")->Unit(benchmark::kMillisecond);

const int32_t kMoleFrames = 200;
const int32_t kMoleMeasuredFrom = 80;

MiniGameWhackAMole *moleGame()
{
    return zotest::runningModeAs<MiniGameWhackAMole>();
}

int g_molesOut = 0;

void BM_WhackAMoleTwoPlayers(benchmark::State &state)
{
    zotest::GameOptions o;
    o.disc = ZO_BENCH_GAMEDISC;
    o.frames = kMoleFrames;
    o.startChild = true;
    o.childId = 1;
    o.gameplayMode = 2;
    o.discFiles[MiniGameWhackAMole::GameplayPath(3)] =
        "MAX_MOLE(\"9\")\nLEVEL_TIME(\"60\")\nNORMAL_MOLE_RATIO(\"60\")\n"
        "CUTE_MOLE_RATIO(\"20\")\nHOLES_OFFSET_X(\"160\")\nHOLES_OFFSET_Z(\"140\")\n"
        "MIN_NORMAL_MOLE_IDLE_TIME_PERCENTAGE(\"500\")\n"
        "MAX_NORMAL_MOLE_IDLE_TIME_PERCENTAGE(\"500\")\n"
        "SOUNDS_LIST_PATH(\"config/MiniGame/WhackAMole/Sounds.cfg\")\n"
        "SPRITESET_LIST_PATH(\"config/MiniGame/WhackAMole/SpriteSets.cfg\")\n"
        "CAM_POS_OFFSET(\"0,600,-900\")\nCAM_ANGLE(\"-700,0,0\")\n"
        "INIT_CAM_POS_OFFSET(\"0,600,-900\")\nINIT_CAM_ANGLE(\"-700,0,0\")\n";
    const auto onFrame = [](int32_t frame) {
        MiniGameWhackAMole *g = moleGame();
        if (!g || !g->mHoles[0])
            return;
        if (g->mGameState == MiniGameWhackAMole::eStateScreen) {
            // straight to play: no instructions, no countdown
            g->GetInGameScreenManager()->KillCurrentScreenAndResetResponse();
            g->SetMoleHolesScreenPositions();
            g->mGameState = MiniGameWhackAMole::eStatePlay;
            g->mPopTimer->Start();
        }
        // every hole refilled at once, the stars of each new mole started
        g->mNextPopDelay = -1.0f;
        static Mole *s_starred[MiniGameWhackAMole::kHoleCount] = {};
        for (int i = 0; i < MiniGameWhackAMole::kHoleCount; i++) {
            MoleHole *h = g->mHoles[i];
            if (h->GetMole() && h->GetMole() != s_starred[i]) {
                h->StartStars();
                s_starred[i] = h->GetMole();
            }
        }
        // both pointers sweep over the grid
        const float t = float(frame % 60) / 60.0f;
        zotest::GameRun::setRemote(0, 60.0f + 130.0f * t, 120.0f, 0);
        zotest::GameRun::setRemote(1, 190.0f - 130.0f * t, 140.0f, 0);
        if (frame == kMoleFrames - 2)
            g_molesOut = g->mMolesOut;
    };
    const FrameTimes t = runAndSum(state, o, onFrame, kMoleMeasuredFrom);
    setScreenCounters(state, t, kMiniGameTargetMs);
    state.counters["moles_out"] = g_molesOut;
}
BENCHMARK(BM_WhackAMoleTwoPlayers)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
