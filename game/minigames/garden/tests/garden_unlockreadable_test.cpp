// The garden's unlock announcement read from the frame the player sees: each of its two
// texts ("You unlocked" and the name of what was unlocked) is found by drawing the
// screen with and without it, and must lie inside its board and stand out from it
// (contrast ratio at least 3:1).
#include <gtest/gtest.h>

#include <string>

#include "framework/we_picture.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/core/profile.h"
#include "game/menu/tests/shownframe.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "tests/support/zo_testgame.h"

namespace
{

using shownframe::Box;
using shownframe::Drawn;
using shownframe::Frame;

const char kEvents[] = "NB_EVENTS(\"1\")\n"
                       "SEASON_0(\"0\")\nEVENT_ZONE_0(\"500,-10,-900\")\nMINIGAME_ID_0(\"3\")\n";

// The board's rectangle on the frame: its centre and the sprite's scaled half sizes.
Box boardOf(const WEPicture *board)
{
    const zo_vector2d c = board->GetCenterPosition();
    const float w = board->GetWidth();
    const float h = 2.0f * board->GetScale() * board->GetHalfHeight();
    return shownframe::units(c.x - w / 2.0f, c.y - h / 2.0f, w, h);
}

// A fading label left to itself fades out over several frames: hidden at once here.
void hide(WGLabel *label)
{
    label->SetVisible(0);
    label->SetAlpha(0);
}

void show(WGLabel *label)
{
    label->SetVisible(1);
    label->SetAlpha(255);
}

struct Message {
    explicit Message(const char *name) : what(name) {}
    const char *what;
    Frame with, without;
    Box board;
    bool ran = false;
};

} // namespace

TEST(GardenReadable, TheUnlockTextsStayInsideTheirBoardsAndStandOutFromThem)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, 260);
    o.discFiles["config/Events/DayAlphaEvents.cfg"] = kEvents;
    zotest::GameRun run(o);
    Message first("You unlocked"), second("the unlocked item's name");
    int32_t settled = -1;
    run.onFrame = [&](int32_t frame) {
        Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
        if (frame == 0 && p) {
            p->mIntroPending = 0;
            p->SetLevel(3, 3); // first gold: its improvement unlocked and pending
        }
        MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
        if (!g || g->mState != MiniGameDizoze::eStateUnlockable || !g->mFirstLabel ||
            !g->mSecondLabel || !g->mFirstBoard || !g->mSecondBoard)
            return;
        // both texts shown in full and the prompt up: the announcement waits for A
        if (settled < 0 && g->mButtonA && g->mButtonA->IsVisible() &&
            g->mSecondLabel->GetAlpha() == 255)
            settled = frame + 4;
        if (settled < 0 || frame < settled)
            return;
        // one text hidden a frame at a time; the grab shows the frame drawn before
        switch (frame - settled) {
        case 0:
            first.with = second.with = shownframe::grab();
            hide(g->mFirstLabel);
            break;
        case 1:
            first.without = shownframe::grab();
            first.board = boardOf(g->mFirstBoard);
            first.ran = true;
            show(g->mFirstLabel);
            hide(g->mSecondLabel);
            break;
        case 2:
            second.without = shownframe::grab();
            second.board = boardOf(g->mSecondBoard);
            second.ran = true;
            show(g->mSecondLabel);
            run.quit();
            break;
        default:
            break;
        }
    };
    run.run();
    for (const Message *m : {&first, &second}) {
        SCOPED_TRACE(m->what);
        ASSERT_TRUE(m->ran) << "the announcement came up with its prompt";
        ASSERT_FALSE(m->board.empty());
        // the board's rows and 40 pixels to each side: the 3D scene above and below may
        // move from one frame to the next
        const Box region{m->board.x0 - 40, m->board.y0 - 4, m->board.x1 + 40, m->board.y1 + 4};
        const Drawn text = shownframe::differ(m->with, m->without, region);
        ASSERT_GT(text.at.size(), 20u) << "the text shows";
        EXPECT_EQ(shownframe::outside(m->with, text, m->board), 0)
            << "text pixels outside the board [" << m->board.x0 << "," << m->board.y0 << " "
            << m->board.x1 << "," << m->board.y1 << ") (text within [" << text.extent.x0 << ","
            << text.extent.y0 << " " << text.extent.x1 << "," << text.extent.y1 << "))";
        EXPECT_GE(shownframe::medianContrast(m->with, m->without, text), 3.0);
        if (HasFailure()) {
            const std::string base = ::testing::TempDir() + "unlock_" + std::to_string(m->board.y0);
            shownframe::save(m->with, base + "_with.png");
            shownframe::save(m->without, base + "_without.png");
            ADD_FAILURE() << "frames written to " << base << "_*.png";
        }
    }
}
