// The in-game screens' leaf buttons read from the frame the player sees: the
// instructions' PLAY and BACK and the results' CONTINUE (one and two players), with the
// pointer away and with the pointer resting on the button (the leaf lit, its flowers
// swollen and turning). Each caption is found by drawing the screen with and without it:
// it must lie inside its leaf, stand out from the leaf (contrast ratio at least 3:1) and
// have no flower drawn over it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/we_picture.h"
#include "framework/wg_cursor.h"
#include "framework/wg_label.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/uimanager.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/tests/shownframe.h"
#include "tests/support/zo_testgame.h"

namespace
{

using shownframe::Box;
using shownframe::Drawn;
using shownframe::Frame;

const char k_instructionFile[] = "config/Test/ReadableInstructions.cfg";

// A mode that opens one in-game screen and keeps it up: the instructions, or the results
// of a finished game with the given scores.
class ScreenMode : public MiniGame
{
public:
    ScreenMode(InGameScreen::eInGameScreenType type, int score1, int score2)
        : MiniGame(1), mType(type), mScore1(score1), mScore2(score2)
    {
    }
    void Load() override
    {
        LoadSpriteSets(WEString(""));
        LoadFonts(WEString("config/MiniGame/dizoze/Fonts.cfg"));
        LoadSounds(WEString("config/MiniGame/dizoze/Sounds.cfg"));
    }
    void Unload() override
    {
        ReleaseSounds();
        ReleaseFonts();
    }
    void InitLocalValues() override {}
    void Restart() override {}
    void Init() override
    {
        MiniGame::Init();
        mHud->Init(GetHud(), GameGlobals::getinstance()->GetGameplayMode(), false, true);
        mHud->Set(2.0f);
        mInGameScreenManager->InitAndProcessInGameScreen(this, mType, mScore1, mScore2);
    }
    void Update() override
    {
        MiniGame::Update();
        mInGameScreenManager->Update();
    }
    void Render() override
    {
        if (mHud)
            mHud->Render();
        if (mInGameScreenManager)
            mInGameScreenManager->Render();
    }
    void Clear() override
    {
        if (mHud)
            mHud->Clear();
        MiniGame::Clear();
    }
    const char *GetIntructionCfgPath() override { return k_instructionFile; }
    const char *GetGameTitleId() override { return "SCR_IHELP_TITLE"; }
    const char *GetObjectiveId(bool) override { return "GL_SP_HELP1"; }
    int GetMiniGameId() override { return 3; }
    int IsLevelPassed() override { return 1; }

    InGameScreen::eInGameScreenType mType;
    int mScore1, mScore2;
};

InGameScreen *openScreen()
{
    ScreenMode *mode = zotest::runningModeAs<ScreenMode>();
    InGameScreenManager *screens = mode ? mode->GetInGameScreenManager() : nullptr;
    return screens ? screens->GetCurrentScreen() : nullptr;
}

MenuLeafButton *leaf(int position)
{
    InGameScreen *screen = openScreen();
    return screen ? screen->GetButton(position) : nullptr;
}

Box boxOf(const WGWidget *w)
{
    return shownframe::units(w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight());
}

void showFlowers(MenuLeafButton *button, bool shown)
{
    button->GetLeftFlower()->mVisible = shown;
    button->GetRightFlower()->mVisible = shown;
}

// One caption measured.
struct Seen {
    std::string what;
    Frame with, without; // the caption shown and hidden, flowers hidden in both
    Frame flowers;       // the caption and the flowers shown
    Box board;           // the leaf's rectangle
    Box region;          // what is compared: the leaf and 40 pixels around it
    std::string caption; // the caption's text
    bool hovered = false;
    bool ran = false;
};

// A step runs at one frame, given the frame just shown; it answers false to be run
// again at the next frame (waiting for something).
using Step = std::function<bool(const Frame &shown)>;

// The steps of one caption: the pointer put where asked (away from every button, or on
// the leaf's lower right corner, clear of the caption), time for the cursor to get there,
// then the frame with the flowers, without them, and without the caption as well.
void captionSteps(std::vector<Step> *steps, Seen *seen, int position, bool hover)
{
    steps->push_back([=](const Frame &) {
        MenuLeafButton *b = leaf(position);
        if (!b)
            return false;
        if (hover)
            zotest::GameRun::setRemote(0, b->GetX() + b->GetWidth() - 3.0f,
                                       b->GetY() + b->GetHeight() - 3.0f, 0);
        else
            zotest::GameRun::setRemote(0, 4.0f, 4.0f, 0);
        return true;
    });
    for (int i = 0; i < 20; i++)
        steps->push_back([](const Frame &) { return true; });
    // the cursor at rest: where it was a frame before
    auto last = std::make_shared<zo_vector2d>(-1.0f, -1.0f);
    steps->push_back([last](const Frame &) {
        const zo_vector2d now = WGCursor::getinstance()->GetPosition(0);
        const bool still = now.x == last->x && now.y == last->y;
        *last = now;
        return still;
    });
    steps->push_back([=](const Frame &shown) {
        MenuLeafButton *b = leaf(position);
        seen->flowers = shown;
        seen->hovered = b->IsHovered();
        for (const unsigned short *t = b->GetCaption()->GetText(); t && *t; t++)
            seen->caption.push_back(char(*t));
        seen->board = boxOf(b);
        seen->region = shownframe::grown(seen->board, 40);
        showFlowers(b, false);
        return true;
    });
    steps->push_back([=](const Frame &shown) {
        seen->with = shown;
        leaf(position)->GetCaption()->SetVisible(0);
        return true;
    });
    steps->push_back([=](const Frame &shown) {
        MenuLeafButton *b = leaf(position);
        seen->without = shown;
        seen->ran = true;
        b->GetCaption()->SetVisible(1);
        showFlowers(b, true);
        return true;
    });
}

// Runs a ScreenMode with its screen `type` in gameplay mode `players`, in the given
// language; once the screen has been up for 40 frames (its fade-in), the steps run one a
// frame.
void measure(InGameScreen::eInGameScreenType type, int32_t players, const char *language,
             const std::vector<Step> &steps)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.gameplayMode = players;
    o.language = language;
    // enough for the steps (the run ends when they are over)
    o.frames = 600 + int32_t(steps.size()) * 2;
    o.discFiles[k_instructionFile] = "OBJECTIVE_ID_SINGLE(\"GL_SP_HELP1\")\n"
                                     "OBJECTIVE_SPRITE_SINGLE(\"OBJECTIVE\")\n"
                                     "INSTRUCTION_COUNT_SINGLE(\"1\")\n"
                                     "INSTRUCTION_0_SINGLE(\"GL_SP_HELP2\")\n"
                                     "OBJECTIVE_ID_MULTI(\"GL_SP_HELP1\")\n"
                                     "OBJECTIVE_SPRITE_MULTI(\"OBJECTIVE\")\n";
    zotest::GameRun run(o);
    int32_t up = 0;
    size_t next = 0;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            zotest::GameRun::setRemote(0, 4.0f, 4.0f, 0);
            run.startWatched(CoreGame::Get()->GetRootGame(), new ScreenMode(type, 120, 80));
        }
        // player two's blinking remote is not what is measured
        if (ComplementaryControllerErrorManager *overlay =
                ComplementaryControllerErrorManager::getexistinginstance())
            overlay->SetOn(false);
        if (!openScreen() || ++up < 40)
            return;
        if (next < steps.size() && steps[next](shownframe::grab()))
            next++;
        if (next == steps.size())
            run.quit();
    };
    run.run();
}

void expectReadable(const Seen &s)
{
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.ran) << "the screen came up";
    ASSERT_FALSE(s.with.empty());
    const Drawn text = shownframe::differ(s.with, s.without, s.region);
    ASSERT_GT(text.at.size(), 20u) << "the caption shows";
    // the flowers: what the frame with them shows beyond the frame without
    const Drawn flowers = shownframe::differ(s.flowers, s.with, s.region);
    EXPECT_GT(flowers.at.size(), 20u) << "the flowers show";
    const double ratio = shownframe::medianContrast(s.with, s.without, text);
    const int32_t out = shownframe::outside(s.with, text, s.board);
    const int32_t over = shownframe::overlap(s.with, text, flowers);
    const int32_t faint = shownframe::faint(s.with, s.without, text, 2.0);
    EXPECT_EQ(faint, 0) << "caption pixels on the leaf's dark edge (of " << text.at.size() << ")";
    EXPECT_GE(ratio, 3.0) << "contrast against the leaf";
    EXPECT_EQ(out, 0) << "caption pixels outside the leaf [" << s.board.x0 << "," << s.board.y0
                      << " " << s.board.x1 << "," << s.board.y1 << ") (caption within ["
                      << text.extent.x0 << "," << text.extent.y0 << " " << text.extent.x1 << ","
                      << text.extent.y1 << "))";
    EXPECT_EQ(over, 0) << "flower pixels over the caption's place";
    if (ratio < 3.0 || out != 0 || over != 0 || faint != 0) {
        const std::string base = ::testing::TempDir() + "ingame_" + std::to_string(s.board.x0) +
                                 (s.hovered ? "_hovered" : "_rest");
        shownframe::save(s.flowers, base + "_flowers.png");
        shownframe::save(s.with, base + "_with.png");
        shownframe::save(s.without, base + "_without.png");
        ADD_FAILURE() << "frames written to " << base << "_*.png";
    }
}

} // namespace

TEST(InGameReadable, TheLeafCaptionsReadAtRestAndUnderThePointer)
{
    struct Case {
        InGameScreen::eInGameScreenType type;
        int32_t players;
        const char *language;
        const char *what;
        std::vector<int> positions;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {InGameScreen::eInstructions,
         1,
         "english",
         "instructions",
         {InGameScreen::eLowerRight, InGameScreen::eLowerLeft},
         {"PLAY", "BACK"}},
        {InGameScreen::eScore,
         1,
         "english",
         "results, one player",
         {InGameScreen::eLowerRight},
         {"CONTINUE"}},
        {InGameScreen::eScore,
         2,
         "english",
         "results, two players",
         {InGameScreen::eLowerRight},
         {"CONTINUE"}},
        // the longest of these captions in any language
        {InGameScreen::eScore,
         1,
         "french",
         "results in French",
         {InGameScreen::eLowerRight},
         {"CONTINUER"}},
    };
    for (const Case &c : cases) {
        std::vector<Seen> seen;
        seen.reserve(c.positions.size() * 2);
        std::vector<Step> steps;
        for (int position : c.positions)
            for (bool hover : {false, true}) {
                seen.push_back(Seen());
                seen.back().what = std::string(c.what) + ", button " + std::to_string(position) +
                                   (hover ? ", under the pointer" : ", at rest");
                captionSteps(&steps, &seen.back(), position, hover);
            }
        measure(c.type, c.players, c.language, steps);
        for (size_t i = 0; i < seen.size(); i++) {
            const bool hover = i % 2 == 1;
            EXPECT_EQ(seen[i].hovered, hover) << seen[i].what;
            EXPECT_EQ(seen[i].caption, c.captions[i / 2]) << seen[i].what;
            expectReadable(seen[i]);
        }
    }
}
