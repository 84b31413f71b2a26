// The single-player road played headless through the harness from empty flash memory:
// start, main, solo, slot 0, new profile; the name typed on the keyboard with caps lock,
// the avatar stepped twice, go; "GARD" holds the name in mode 0 and the avatar, and the
// garden (the factory's empty mode for now) starts once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/wg_button.h"
#include "framework/wg_screen.h"
#include "game/core/coregame.h"
#include "game/core/profile.h"
#include "game/menu/charselect.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreenmain.h"
#include "game/menu/keyboard.h"
#include "game/menu/mainmenulabel.h"
#include "game/menu/profilechoose.h"
#include "game/menu/profilenew.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// Every step time is counted from this offset, so the solo label's press at kGame + 40 falls on
// frame 52 and its pointing on frame 32.
const int32_t kGame = 12; // frames the boot holds the game back

DizozeMenu *menu()
{
    // Gives null while there is no core or while its root game is not the menu, so callers can ask
    // on any frame.
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// The last position pointed at, shared by pointAt and press. setRemote takes position and buttons
// together, so each press has to repeat the position or the pointer would leave the widget.
float g_x = 128.0f, g_y = 128.0f;

void pointAt(WGWidget *w)
{
    // A null widget leaves the pointer where it was, so a step without a target presses at the
    // previous place.
    if (!w)
        return;
    // Three units in from the top left corner, so that the pointer is inside the widget and not on
    // its edge.
    g_x = w->GetX() + 3.0f;
    g_y = w->GetY() + 3.0f;
    zotest::GameRun::setRemote(0, g_x, g_y, 0);
}

// A of remote 0 held for two frames from `at`, then let go.
void press(int32_t frame, int32_t at)
{
    // With `at` 52 the button is down on frames 52 and 53 and up from frame 54.
    if (frame == at)
        zotest::GameRun::setRemote(0, g_x, g_y, SDK_REMOTE_A);
    if (frame == at + 2)
        zotest::GameRun::setRemote(0, g_x, g_y, 0);
}

// Null when another kind of screen is current. A step that comes while the wrong screen is shown
// then finds no widget.
template <class S> S *screen()
{
    DizozeMenu *m = menu();
    return m ? dynamic_cast<S *>(m->GetCurrentScreen()) : nullptr;
}

} // namespace

TEST(ProfilePlay, ANewProfileTypedWithCapsLockIsSavedAndStartsTheGarden)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    // The run lasts 432 frames. The last press is on frame 342, which leaves 90 frames for saving
    // and for the garden to start.
    o.frames = kGame + 420;
    zotest::GameRun run(o);
    // each step: point at the widget, then press A 20 frames later
    struct Step {
        // The widget is looked up when the step is due, not when the table is built, because its
        // screen does not exist yet at that time.
        int32_t at;
        WGWidget *(*widget)();
    };
    // The first step has no widget and its pointing frame would be 12 + 5 - 20 = -3, so it presses
    // at the starting position, 128,128. The presses are at least 30 frames apart, so each
    // pointing comes after the previous button was let go.
    const Step steps[] = {
        {kGame + 5, []() -> WGWidget * { return nullptr; }}, // start -> main
        {kGame + 40,
         []() -> WGWidget * {
             auto *m = screen<DizozeMenuScreenMain>();
             return m ? m->GetSoloLabel() : nullptr;
         }},
        {kGame + 90,
         []() -> WGWidget * {
             auto *c = screen<DizozeMenuScreenProfileChoose>();
             return c && c->GetSelector(0) ? c->GetSelector(0)->GetCreateButton() : nullptr;
         }},
        {kGame + 140,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetKeyboard()->GetCapsLockButton() : nullptr;
         }},
        {kGame + 170,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetScreen()->GetWidgetByName("keyb_0") : nullptr;
         }},
        {kGame + 200,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetKeyboard()->GetCapsLockButton() : nullptr;
         }},
        {kGame + 230,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetScreen()->GetWidgetByName("keyb_1") : nullptr;
         }},
        {kGame + 260,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetSelector()->GetNextButton() : nullptr;
         }},
        {kGame + 290,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetSelector()->GetNextButton() : nullptr;
         }},
        {kGame + 330,
         []() -> WGWidget * {
             auto *n = screen<DizozeMenuScreenProfileNew>();
             return n ? n->GetGoButton() : nullptr;
         }},
    };
    std::string typed;
    int avatar = -1;
    run.onFrame = [&](int32_t frame) {
        for (const Step &s : steps) {
            if (frame == s.at - 20)
                pointAt(s.widget());
            press(frame, s.at);
        }
        // Read between the last avatar press (kGame + 290) and the go press (kGame + 330), while
        // the new profile screen still holds the text and the selector.
        if (frame == kGame + 320)
            if (auto *n = screen<DizozeMenuScreenProfileNew>()) {
                for (const uint16_t *t = n->GetKeyboard()->GetText(); *t; t++)
                    typed += (char)*t;
                avatar = n->GetSelector()->GetCurrentIndex();
            }
    };
    zotest::GameReport r = run.run();
    ASSERT_TRUE(r.quitByHarness);
    // The first caps lock press makes "keyb_0" type a capital A; the second turns it off again, so
    // "keyb_1" types a small b.
    EXPECT_EQ(typed, "Ab");
    EXPECT_EQ(avatar, 2);
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].name, "Ab");
    EXPECT_EQ(r.slots[0].avatar, 2);
    ASSERT_EQ(r.savePayload.size(), size_t(ProfileManager::PayloadSize));
    // Four bytes with the most significant first: 0, 0, 0, 2 is avatar 2.
    EXPECT_EQ(zotest::bytes(r.savePayload.begin() + 2104, r.savePayload.begin() + 2108),
              (zotest::bytes{0, 0, 0, 2}));
    EXPECT_EQ(zotest::bytes(r.savePayload.begin() + Profile::OffNameMode,
                            r.savePayload.begin() + Profile::OffNameMode + 4),
              (zotest::bytes{0, 0, 0, 0}))
        << "the name in mode 0";
    // the garden's stand-in became the deepest mode, started once
    size_t starts = 0;
    // Counts the changes from the menu to another mode. A list of menu, menu, garden, garden gives
    // 1, and a return to the menu followed by a second start would give 2. The index starts at 1
    // because each entry is compared with the one before it.
    for (size_t i = 1; i < r.deepest.size(); i++)
        starts += r.deepest[i] != "DizozeMenu" && r.deepest[i - 1] == "DizozeMenu";
    EXPECT_EQ(starts, 1u);
    EXPECT_NE(r.deepest.back(), "DizozeMenu");
}
