// The menus read from the frame the player sees: each text is found by drawing the
// screen with and without it (the next frame), and must stand out from what is behind
// it (contrast ratio at least 3:1), lie inside its board or button, and have nothing
// else drawn over it. The screens are still where they are measured: a frame drawn
// again with everything shown must equal the first.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/we_picture.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_subtitle.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/menu/gamechoice.h"
#include "game/menu/keyboard.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/profilenew.h"
#include "game/menu/tests/shownframe.h"
#include "tests/support/zo_testgame.h"

namespace
{

using shownframe::Box;
using shownframe::Drawn;
using shownframe::Frame;

DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

WGScreen *screen()
{
    DizozeMenu *m = menu();
    return m && m->GetCurrentScreen() ? m->GetCurrentScreen()->GetScreen() : nullptr;
}

template <class T> T *widget(const char *name)
{
    WGScreen *s = screen();
    return s ? dynamic_cast<T *>(s->GetWidgetByName(name)) : nullptr;
}

Box boxOf(WGWidget *w)
{
    return shownframe::units(w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight());
}

// One text measured: drawn with (the frame showing it) and without it.
struct Seen {
    explicit Seen(std::string name = "") : what(std::move(name)) {}
    std::string what;
    Frame with, without;
    Box board;        // where the text must stay
    Box region;       // what is compared: the board and 40 pixels around it
    Drawn covering;   // what else is drawn over the text's place (flowers), if looked at
    bool ran = false; // the frames were taken
};

void expectReadable(const Seen &s)
{
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.ran) << "the screen came up";
    ASSERT_FALSE(s.with.empty());
    const Drawn text = shownframe::differ(s.with, s.without, s.region);
    ASSERT_GT(text.at.size(), 20u) << "the text shows";
    const double ratio = shownframe::medianContrast(s.with, s.without, text);
    const int32_t out = shownframe::outside(s.with, text, s.board);
    const int32_t over = shownframe::overlap(s.with, text, s.covering);
    EXPECT_GE(ratio, 3.0) << "contrast against what is behind the text";
    EXPECT_EQ(out, 0) << "text pixels outside the board [" << s.board.x0 << "," << s.board.y0 << " "
                      << s.board.x1 << "," << s.board.y1 << ") (text within [" << text.extent.x0
                      << "," << text.extent.y0 << " " << text.extent.x1 << "," << text.extent.y1
                      << "))";
    EXPECT_EQ(over, 0) << "pixels drawn over the text's place";
    if (ratio < 3.0 || out != 0 || over != 0) {
        const std::string base = ::testing::TempDir() + "readable_" + std::to_string(s.board.x0) +
                                 "_" + std::to_string(s.board.y0);
        shownframe::save(s.with, base + "_with.png");
        shownframe::save(s.without, base + "_without.png");
        ADD_FAILURE() << "frames written to " << base << "_*.png";
    }
}

// A step of a measuring sequence: run at one frame, given the frame just shown.
using Step = std::function<void(const Frame &shown)>;

// The frames of the screen before the steps and once they are over.
struct Still {
    Frame first, again;
    // nothing moved in the region meanwhile
    bool in(const Box &region) const
    {
        return !first.empty() && again.px.size() == first.px.size() &&
               shownframe::differ(again, first, region).at.empty();
    }
};

// Runs the game to `screenId`, waits for it to settle, then runs the steps one a frame
// and keeps the frames before and after them.
void measure(int32_t screenId, const std::vector<Step> &steps, const std::string &language,
             Still *still)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.language = language;
    const int32_t settle = screenId == DizozeMenu::eScreenStart ? 60 : 80;
    o.frames = settle + int32_t(steps.size()) + 40;
    o.input = "point 0 -0.95 -0.95\nwait 400\n"; // the pointer away from every text
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        DizozeMenu *m = menu();
        if (!m)
            return;
        if (frame == 20 && screenId != DizozeMenu::eScreenStart)
            m->ChangeScreen(screenId);
        // player two's blinking remote is not what is measured
        ComplementaryControllerErrorManager *overlay =
            ComplementaryControllerErrorManager::getexistinginstance();
        if (frame >= 20 && overlay)
            overlay->SetOn(false);
        const int32_t step = frame - settle;
        if (step == 0)
            still->first = shownframe::grab();
        if (step >= 0 && step < int32_t(steps.size()))
            steps[size_t(step)](shownframe::grab());
        if (step == int32_t(steps.size()) + 1) {
            still->again = shownframe::grab();
            run.quit();
        }
    };
    run.run();
}

// The frames of one text: shown (the frame before), then hidden by `hide` for a frame,
// then shown again by `show`.
void textSteps(std::vector<Step> *steps, Seen *seen, std::function<void()> hide,
               std::function<void()> show, std::function<Box()> board)
{
    steps->push_back([=](const Frame &shown) {
        seen->with = shown;
        seen->board = board();
        seen->region = shownframe::grown(seen->board, 40);
        hide();
    });
    steps->push_back([=](const Frame &shown) {
        seen->without = shown;
        seen->ran = true;
        show();
    });
}

} // namespace

// The start screen's prompt: its own text (not the round's end), centred, on a plain
// part of the picture.
TEST(MenuReadable, TheStartPromptIsItsOwnCentredAndReadable)
{
    Seen prompt{"start prompt"};
    std::string text, expected;
    std::vector<Step> steps;
    steps.push_back([&](const Frame &) {
        WGLabel *label = widget<WGLabel>("PressLabel");
        if (!label)
            return;
        for (const unsigned short *p = label->GetText(); p && *p; p++)
            text.push_back(char(*p));
        for (const unsigned short *p = WGSubTitle::getinstance()->GetUnicodeFromID("GL_KEY_A_1");
             p && *p; p++)
            expected.push_back(char(*p));
    });
    textSteps(
        &steps, &prompt, [] { widget<WGLabel>("PressLabel")->SetVisible(0); },
        [] { widget<WGLabel>("PressLabel")->SetVisible(1); },
        [] {
            return Box{0, 0, 640, 528};
        });
    Still still;
    measure(DizozeMenu::eScreenStart, steps, "english", &still);
    EXPECT_TRUE(still.in(prompt.region));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text, "Press the A Button");
    expectReadable(prompt);
    const Drawn drawn = shownframe::differ(prompt.with, prompt.without, prompt.region);
    const int32_t centre = (drawn.extent.x0 + drawn.extent.x1) / 2;
    EXPECT_NEAR(centre, 320, 6) << "the prompt's middle";
}

// The party's list of games: every game's name on its button, the highlighted one and
// the others, in both colours.
TEST(MenuReadable, ThePartysGameListReadsOnEveryButton)
{
    Seen names[DizozeMenuScreenMultiGame::NbGame];
    std::vector<Step> steps;
    for (int i = 0; i < DizozeMenuScreenMultiGame::NbGame; i++) {
        const std::string name = "Minigame" + std::to_string(i + 1);
        names[i].what = name + (i == 0 ? " (highlighted)" : "");
        auto label = [name] { return widget<WGButton>(name.c_str())->GetLabelWidget(); };
        textSteps(
            &steps, &names[i], [label] { label()->SetVisible(0); },
            [label] { label()->SetVisible(1); },
            [name] { return boxOf(widget<WGButton>(name.c_str())); });
    }
    Still still;
    measure(DizozeMenu::eScreenMultiGame, steps, "english", &still);
    for (const Seen &s : names) {
        EXPECT_TRUE(still.in(s.region)) << s.what;
        expectReadable(s);
    }
}

// Leaf buttons: the caption inside the leaf and on its light face (no letter on the
// leaf's dark edge), readable, and no flower drawn over it; the longest caption in
// French as well.
TEST(MenuReadable, LeafButtonCaptionsHaveNothingDrawnOverThem)
{
    struct Case {
        int32_t screen;
        const char *button;
        const char *language;
    };
    const Case cases[] = {
        {DizozeMenu::eScreenProfileNew, "Go", "english"},
        {DizozeMenu::eScreenProfileNew, "Back", "english"},
        {DizozeMenu::eScreenMultiGame, "MainMenu", "english"},
        {DizozeMenu::eScreenMultiGame, "MainMenu", "french"},
    };
    for (const Case &c : cases) {
        Seen caption{std::string(c.button) + " in " + c.language};
        Frame flowersShown;
        std::vector<Step> steps;
        const std::string name = c.button;
        auto button = [name] { return widget<MenuLeafButton>(name.c_str()); };
        textSteps(
            &steps, &caption, [button] { button()->GetCaption()->SetVisible(0); },
            [button] {
                button()->GetCaption()->SetVisible(1);
                button()->GetLeftFlower()->mVisible = false;
                button()->GetRightFlower()->mVisible = false;
            },
            [button] { return boxOf(button()); });
        steps.push_back([&, button](const Frame &shown) {
            // the flowers: what the frame with them shows beyond the frame without
            caption.covering = shownframe::differ(caption.with, shown, caption.region);
            button()->GetLeftFlower()->mVisible = true;
            button()->GetRightFlower()->mVisible = true;
        });
        Still still;
        measure(c.screen, steps, c.language, &still);
        EXPECT_TRUE(still.in(caption.region)) << c.button;
        EXPECT_GT(caption.covering.at.size(), 20u) << c.button << ": the flowers show";
        expectReadable(caption);
        const Drawn text = shownframe::differ(caption.with, caption.without, caption.region);
        const int32_t faint = shownframe::faint(caption.with, caption.without, text, 2.0);
        EXPECT_EQ(faint, 0) << caption.what << ": caption pixels on the leaf's dark edge";
        if (faint != 0) {
            const std::string base = ::testing::TempDir() + "leaf_" + c.button + "_" + c.language;
            shownframe::save(caption.with, base + "_with.png");
            shownframe::save(caption.without, base + "_without.png");
            ADD_FAILURE() << "frames written to " << base << "_*.png (caption within ["
                          << text.extent.x0 << "," << text.extent.y0 << " " << text.extent.x1 << ","
                          << text.extent.y1 << "))";
        }
    }
}

// The party's random choice ("Jewel's Choice"): its text on its own button, readable,
// and nothing of the main-menu leaf below it (leaf, caption, flowers) drawn over it.
TEST(MenuReadable, TheRandomChoiceReadsWithNothingDrawnOverIt)
{
    Seen text{"Random"};
    std::vector<Step> steps;
    auto label = [] { return widget<WGButton>("Random")->GetLabelWidget(); };
    auto leaf = [] { return widget<MenuLeafButton>("MainMenu"); };
    textSteps(
        &steps, &text, [label] { label()->SetVisible(0); },
        [label, leaf] {
            label()->SetVisible(1);
            leaf()->SetVisible(0);
        },
        [] { return boxOf(widget<WGButton>("Random")); });
    steps.push_back([&, leaf](const Frame &shown) {
        // the leaf: what the frame with it shows beyond the frame without
        text.covering = shownframe::differ(text.with, shown, text.region);
        leaf()->SetVisible(1);
    });
    Still still;
    measure(DizozeMenu::eScreenMultiGame, steps, "english", &still);
    EXPECT_TRUE(still.in(text.region));
    EXPECT_GT(text.covering.at.size(), 20u) << "the leaf shows";
    expectReadable(text);
}

// The name typed for a new profile, short and of the longest width the keyboard lets
// through: large enough to read, against a plain ground, within the name's field (left
// of the avatar).
TEST(MenuReadable, TheTypedProfileNameReads)
{
    static unsigned short shortName[] = {'R', 'o', 's', 'e', 0};
    static unsigned short longName[] = {'W', 'W', 'W', 'W', 'W', 'W', 'W',
                                        'W', 'W', 'W', 'W', 'W', 0};
    for (unsigned short *name : {shortName, longName}) {
        Seen typed{name == shortName ? "Rose" : "twelve W"};
        std::vector<Step> steps;
        auto field = [] {
            auto *screen = dynamic_cast<DizozeMenuScreenProfileNew *>(menu()->GetCurrentScreen());
            return screen->GetKeyboard()->GetTextField();
        };
        steps.push_back([field, name](const Frame &) {
            field()->SetText(WEUnicodeTextContainer::CreatePtr(name), 1, 0, -1.0f);
        });
        textSteps(
            &steps, &typed, [field] { field()->SetVisible(0); },
            [field] { field()->SetVisible(1); },
            [] { return shownframe::units(40.0f, 80.0f, 120.0f, 20.0f); });
        Still still;
        measure(DizozeMenu::eScreenProfileNew, steps, "english", &still);
        expectReadable(typed);
        const Drawn drawn = shownframe::differ(typed.with, typed.without, typed.region);
        EXPECT_GE(drawn.extent.y1 - drawn.extent.y0, 14) << "letters at least 14 pixels high";
    }
}

// The on-screen keyboard: each key's letter or pictogram inside its key and readable on
// it (a narrow and a wide letter, a digit, and the three special keys' pictograms; the
// keys of the top row's right end lie under the avatar, which moves).
TEST(MenuReadable, TheKeyboardsKeysRead)
{
    auto keyboard = [] {
        auto *screen = dynamic_cast<DizozeMenuScreenProfileNew *>(menu()->GetCurrentScreen());
        return screen->GetKeyboard();
    };
    struct Key {
        const char *what;
        std::function<WGWidget *()> shown; // the letter or pictogram
        std::function<WGWidget *()> key;   // the key it is drawn on
    };
    auto letter = [](const char *name) {
        return [name] { return widget<WGButton>(name)->GetLabelWidget(); };
    };
    auto button = [](const char *name) { return [name] { return widget<WGButton>(name); }; };
    const Key keys[] = {
        {"key l", letter("keyb_11"), button("keyb_11")},
        {"key w", letter("keyb_22"), button("keyb_22")},
        {"key 0", letter("keyb_26"), button("keyb_26")},
        {"delete", button("picto_delete"), [=] { return keyboard()->GetDeleteButton(); }},
        {"shift", button("picto_shift"), [=] { return keyboard()->GetCapsLockButton(); }},
        {"space", button("picto_space"), [=] { return keyboard()->GetSpaceButton(); }},
    };
    std::vector<Seen> seen;
    seen.reserve(std::size(keys));
    std::vector<Step> steps;
    for (const Key &k : keys) {
        seen.emplace_back(k.what);
        auto shown = k.shown;
        auto key = k.key;
        textSteps(
            &steps, &seen.back(), [shown] { shown()->SetVisible(0); },
            [shown] { shown()->SetVisible(1); }, [key] { return boxOf(key()); });
    }
    Still still;
    measure(DizozeMenu::eScreenProfileNew, steps, "english", &still);
    for (const Seen &s : seen) {
        EXPECT_TRUE(still.in(s.region)) << s.what;
        expectReadable(s);
    }
}
