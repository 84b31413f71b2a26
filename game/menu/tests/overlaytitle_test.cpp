// The two-player screens' title and the controller overlay: while player two's remote is
// missing, the title ends before player two's indicator at the top right and stays clear
// of the flowers at the top left; without the indicator it is centred at the size it was
// made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_widget.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "tests/support/zo_testgame.h"

namespace
{

DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

struct Seen {
    bool indicator = false;
    float x = 0, width = 0, y = 0, height = 0, fontY = 0;
    float boxLeft = 0, boxTop = 0, boxBottom = 0;
    float flowersLeft = -1; // the rightmost edge of the flowers at the top left
};

} // namespace

TEST(MenuOverlayTitle, TheTwoPlayerTitleKeepsClearOfPlayerTwosIndicator)
{
    const struct {
        const char *language;
        bool overlayOff; // the overlay switched off once the title has moved aside
    } cases[] = {
        {"french", true}, {"english", false}, {"french", false}, // the longest title
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.overlayOff ? ", overlay off" : ""));
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        o.language = c.language;
        o.frames = 90;
        o.input = "disconnect 1\nwait 200\n";
        Seen seen;
        bool looked = false;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            DizozeMenu *m = menu();
            if (!m)
                return;
            if (frame == 20)
                m->ChangeScreen(DizozeMenu::eScreenMultiCharacter);
            ComplementaryControllerErrorManager *overlay =
                ComplementaryControllerErrorManager::getexistinginstance();
            if (frame >= 60 && c.overlayOff && overlay)
                overlay->SetOn(false);
            if (frame != 80 || !m->GetCurrentScreen() || !m->GetCurrentScreen()->GetScreen())
                return;
            auto *title = dynamic_cast<WGLabel *>(
                m->GetCurrentScreen()->GetScreen()->GetWidgetByName("multiCharacterLabel"));
            if (!title || !overlay)
                return;
            seen.indicator = overlay->IsIndicatorShown(1);
            float right;
            overlay->GetIndicatorBox(1, &seen.boxLeft, &right, &seen.boxTop, &seen.boxBottom);
            seen.x = title->GetX();
            seen.width = title->GetWidth();
            seen.y = title->GetY();
            seen.height = title->GetHeight();
            seen.fontY = title->GetCurrentCharSize().y;
            for (const char *name :
                 {"btn_mgselect_flower1", "btn_mgselect_flower2", "btn_mgselect_flower3"})
                if (WGWidget *f = m->GetCurrentScreen()->GetScreen()->GetWidgetByName(name))
                    seen.flowersLeft = std::max(seen.flowersLeft, f->GetX() + f->GetWidth());
            looked = true;
        };
        run.run();
        ASSERT_TRUE(looked);
        EXPECT_EQ(seen.indicator, !c.overlayOff);
        if (c.overlayOff) {
            EXPECT_NEAR(seen.x + seen.width / 2.0f, 125.0f, 0.5f) << "centred, moved by -3";
            EXPECT_EQ(seen.fontY, 18.0f) << "the size of the screen file";
            continue;
        }
        // the title shares the indicator's row, so it must end before the indicator
        ASSERT_LT(seen.y, seen.boxBottom);
        ASSERT_GT(seen.y + seen.height, seen.boxTop);
        EXPECT_LE(seen.x + seen.width, seen.boxLeft) << "the title runs under the indicator";
        ASSERT_GT(seen.flowersLeft, 0.0f) << "the screen has its flowers";
        EXPECT_GE(seen.x, seen.flowersLeft) << "the title runs over the flowers at its left";
        EXPECT_GE(seen.fontY, 18.0f * 0.75f) << "the title is made too small";
    }
}
