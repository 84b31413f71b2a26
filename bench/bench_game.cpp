// The game's frames through the play-through harness, against the frame budget of real
// time at 60 Hz (16.7 ms): the main menu's main screen with two cursors moving, its
// logic (the game's and the application's update) and its drawing (the frame drawn and
// presented by the software stand-in) measured apart. Each benchmark runs the game once
// per iteration for a fixed number of frames and reports the mean of the frames after
// the boot: logic_ms, render_ms and their share of the budget. The two-player character
// screen (two turning avatars) is measured the same way.
//
// The gardening-hose case: two players, 12 x 12 grids whose every pipe is kept filling
// (dots made as the water enters, freed as it fills); the same run with 1 x 1 grids
// gives the frame without them, so the difference of render_ms is the grids' picture
// pass. Beside it, pixman composites the same number and sizes of ARGB sprites OVER a
// 640 x 528 buffer (when libpixman-1-dev is installed).
//
// The garden hub walking in summer: its world, the avatar walking in a square, the dog,
// the six butterflies and the markers, with the world's display in render_ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/menu/dizoze/minigamedizoze.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/minigames/gardeninghose/hosehud.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testinput.h"

#if ZO_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace
{

const double kBudgetMs = 1000.0 / 60.0;
const int32_t kFrames = 240;
const int32_t kMeasuredFrom = 40; // the boot's held frames and the main screen's first

DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// The logic and render times of the measured frames, summed over the runs.
struct FrameTimes {
    double logic = 0.0, render = 0.0;
    int64_t frames = 0;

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
        run.onFrame = onFrame;
        zotest::GameReport r = run.run();
        for (size_t i = from; i < r.logicMs.size(); i++) {
            t.logic += r.logicMs[i];
            t.render += r.renderMs[i];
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

// The menu benchmarks' counters: mean logic, render and frame times, and the shares of
// the frame budget.
void setMenuCounters(benchmark::State &state, const FrameTimes &t)
{
    const double logic = t.meanLogic(), render = t.meanRender();
    state.counters["logic_ms"] = logic;
    state.counters["render_ms"] = render;
    state.counters["frame_ms"] = logic + render;
    state.counters["logic_budget_pct"] = 100.0 * logic / kBudgetMs;
    state.counters["frame_budget_pct"] = 100.0 * (logic + render) / kBudgetMs;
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
    setMenuCounters(state, t);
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
    setMenuCounters(state, t);
}
BENCHMARK(BM_TwoPlayerCharacterScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

const int32_t kGardenFrames = 240;
const int32_t kGardenMeasuredFrom = 60;

MiniGameDizoze *gardenGame()
{
    CoreGame *core = CoreGame::Get();
    MiniGame *root = core ? core->GetRootGame() : nullptr;
    return root ? dynamic_cast<MiniGameDizoze *>(root->GetUltimateChild()) : nullptr;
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
    setMenuCounters(state, t);
}
BENCHMARK(BM_GardenWalking)->Unit(benchmark::kMillisecond)->Iterations(2);

const int32_t kHoseFrames = 160;
const int32_t kHoseMeasuredFrom = 60;
const float kHoseScale = 0.4f;

MiniGameDizozeingHose *hoseGame()
{
    CoreGame *core = CoreGame::Get();
    MiniGame *root = core ? core->GetRootGame() : nullptr;
    return root ? dynamic_cast<MiniGameDizozeingHose *>(root->GetUltimateChild()) : nullptr;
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

void BM_HoseTwoGrids(benchmark::State &state)
{
    const auto onFrame = [](int32_t frame) {
        MiniGameDizozeingHose *g = hoseGame();
        if (!g || !g->mPlaygrounds[0])
            return;
        if (g->mGameState == MiniGameDizozeingHose::eStateScreen) {
            // straight to play: no instructions, no countdown
            HoseHud::KillScreen(g);
            g->mGameState = MiniGameDizozeingHose::eStatePlay;
            g->mPlayerState[0] = g->mPlayerState[1] = MiniGameDizozeingHose::ePlayerBuilding;
        }
        keepFilling(g, frame);
        if (frame == kHoseFrames - 2 && g->mRows == 12)
            g_drawn = countDrawn(g);
    };
    const FrameTimes t =
        runAndSum(state, hoseBenchOptions(int(state.range(0))), onFrame, kHoseMeasuredFrom);
    const double l = t.meanLogic();
    const double d = t.meanRender();
    state.counters["logic_ms"] = l;
    state.counters["render_ms"] = d;
    state.counters["logic_budget_pct"] = 100.0 * l / kBudgetMs;
    state.counters["pictures"] = g_drawn.cells + g_drawn.shadows + g_drawn.dots;
}
// 12 x 12 grids, and 1 x 1 grids for the frame without them: the difference of the two
// render_ms is the grids' picture pass.
BENCHMARK(BM_HoseTwoGrids)->Arg(12)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

#if ZO_BENCH_PIXMAN
// The same pictures as pixman OVER a 640 x 528 ARGB buffer, one composite each.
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
    std::vector<uint32_t> frame(640 * 528, 0xFF204020u);
    std::vector<uint32_t> cell(size_t(d.cellSide * d.cellSide), 0x80A08060u);
    std::vector<uint32_t> dot(size_t(d.dotSide * d.dotSide), 0xC0A0D0FFu);
    pixman_image_t *dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 528, frame.data(), 640 * 4);
    pixman_image_t *cellImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, d.cellSide, d.cellSide,
                                                         cell.data(), d.cellSide * 4);
    pixman_image_t *dotImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, d.dotSide, d.dotSide, dot.data(), d.dotSide * 4);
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
    state.counters["pictures"] = d.cells + d.shadows + d.dots;
    pixman_image_unref(dotImage);
    pixman_image_unref(cellImage);
    pixman_image_unref(dst);
}
BENCHMARK(BM_HosePixmanSprites)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
