// The game's frames through the play-through harness, against the frame budget of real
// time at 60 Hz (16.7 ms): the main menu's main screen with two cursors moving, its
// logic (the game's and the application's update) and its drawing (the frame drawn and
// presented by the software stand-in) measured apart. Each benchmark runs the game once
// per iteration for a fixed number of frames and reports the mean of the frames after
// the boot: logic_ms, render_ms and their share of the budget. The two-player character
// screen (two turning avatars) is measured the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "framework/wg_cursor.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testinput.h"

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

void BM_MainScreenTwoCursors(benchmark::State &state)
{
    double logic = 0.0, render = 0.0;
    int64_t frames = 0;
    static int32_t s_cursors = 0;
    for (auto _ : state) {
        zotest::GameOptions o;
        o.disc = ZO_BENCH_GAMEDISC;
        o.frames = kFrames;
        zotest::GameRun run(o);
        run.onFrame = [](int32_t frame) {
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
        zotest::GameReport r = run.run();
        for (size_t i = kMeasuredFrom; i < r.logicMs.size(); i++) {
            logic += r.logicMs[i];
            render += r.renderMs[i];
            frames++;
        }
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["cursors"] = s_cursors;
    state.counters["logic_ms"] = logic / n;
    state.counters["render_ms"] = render / n;
    state.counters["frame_ms"] = (logic + render) / n;
    state.counters["logic_budget_pct"] = 100.0 * logic / n / kBudgetMs;
    state.counters["frame_budget_pct"] = 100.0 * (logic + render) / n / kBudgetMs;
}
BENCHMARK(BM_MainScreenTwoCursors)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two-player character screen: both avatars turning, both pointers moving.
void BM_TwoPlayerCharacterScreen(benchmark::State &state)
{
    double logic = 0.0, render = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        zotest::GameOptions o;
        o.disc = ZO_BENCH_GAMEDISC;
        o.frames = kFrames;
        zotest::GameRun run(o);
        run.onFrame = [](int32_t frame) {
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
        zotest::GameReport r = run.run();
        for (size_t i = kMeasuredFrom; i < r.logicMs.size(); i++) {
            logic += r.logicMs[i];
            render += r.renderMs[i];
            frames++;
        }
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["logic_ms"] = logic / n;
    state.counters["render_ms"] = render / n;
    state.counters["frame_ms"] = (logic + render) / n;
    state.counters["logic_budget_pct"] = 100.0 * logic / n / kBudgetMs;
    state.counters["frame_budget_pct"] = 100.0 * (logic + render) / n / kBudgetMs;
}
BENCHMARK(BM_TwoPlayerCharacterScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
