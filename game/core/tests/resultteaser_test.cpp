// The one-player result screen's teaser line read as the player sees it, in every
// authored language: after a bronze it points to silver, after a silver to gold, after
// the first gold it names no further medal, and a passed game with no medal recorded
// points to silver as after a bronze.
#include "game/core/tests/game_fixture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/wg_app.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_subtitle.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/resultscreen.h"
#include "game/core/uimanager.h"
#include "game/menu/menutext.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "platform/sdk/sdk.h"

namespace
{

// Latin-1 text of a UTF-16 text.
std::string narrow(const unsigned short *text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; p++)
        out.push_back(*p < 256 ? char(*p) : '?');
    return out;
}

// The words of a text: runs of ASCII and Latin-1 letters.
std::set<std::string> words(const std::string &text)
{
    std::set<std::string> out;
    std::string word;
    for (char c : text + " ") {
        const unsigned char u = (unsigned char)c;
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0) {
            word.push_back(c);
        } else if (!word.empty()) {
            out.insert(word);
            word.clear();
        }
    }
    return out;
}

// A butterfly game at a level, passed, that opens its result screen over a bare HUD;
// `id` replaces its mini-game id (outside 0..9 the profile records nothing for it).
class PassedGame : public MiniGameButterfly
{
public:
    PassedGame(int level, int id) : MiniGameButterfly(MiniGameMode::eSinglePlayer, level), mId(id)
    {
    }
    void Load() override {}
    void Unload() override {}
    void Start() override {}
    void Init() override { MiniGame::Init(); }
    void CreateScreens(const char *name) override { MiniGame::CreateScreens(name); }
    void Update() override {}
    void Render() override {}
    void Clear() override { MiniGame::Clear(); }
    int GetMiniGameId() override { return mId; }
    int IsLevelPassed() override { return 1; }
    int mId;
};

class ResultTeaser : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        driver.platform().addDiscFile("config/Interface/InGameScreenScore.cfg",
                                      "WIDGET_COUNT(\"2\")\nType_1(\"Label\")\nName_1(\"Title\")\n"
                                      "Type_2(\"Label\")\nName_2(\"Teaser\")\n");
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
    }
    void TearDown() override
    {
        sdk_setlanguage(1);
        GameTest::TearDown();
    }

    // The teaser shown when `game` ends passed with `stored` as the profile's medal.
    std::string shownTeaser(int language, int level, int id, int stored)
    {
        sdk_setlanguage(language);
        delete WGSubTitle::getexistinginstance();
        WGApp app{WGApp::WithoutStartUp()};
        Profile *profile = ProfileManager::getinstance()->GetCurrentProfile();
        for (int g = 0; g < Profile::NbMiniGame; g++)
            profile->mMedals[g] = 0;
        if (id >= 0 && id < Profile::NbMiniGame)
            profile->mMedals[id] = stored;
        std::string teaser = "<no teaser>";
        {
            PassedGame game(level, id);
            game.CreateScreens("");
            game.Init();
            InGameScreenManager *manager = game.GetInGameScreenManager();
            EXPECT_TRUE(manager->InitAndProcessInGameScreen(&game, InGameScreen::eScore, 250, 0));
            EXPECT_NE(dynamic_cast<InGameScreenScoreSingle *>(manager->GetCurrentScreen()),
                      nullptr);
            if (auto *label = dynamic_cast<WGLabel *>(game.GetHud()->GetWidgetByName("Teaser")))
                teaser = narrow(label->GetText());
            game.Clear();
        }
        delete UIManager::getexistinginstance();
        return teaser;
    }
};

TEST_F(ResultTeaser, TheLineAfterEachMedalNamesTheMedalThatComesNext)
{
    struct Language {
        int code;
        const char *name;
        const char *medal[3]; // bronze, silver, gold in upper case
    };
    const Language languages[] = {
        {1, "english", {"BRONZE", "SILVER", "GOLD"}},
        {3, "french", {"BRONZE", "ARGENT", "OR"}},
        {4, "spanish", {"BRONCE", "PLATA", "ORO"}},
    };
    struct Case {
        const char *what;
        int level, id, stored;
        int next; // the medal the line names: 1 silver, 2 gold, -1 none
    };
    const Case cases[] = {
        {"bronze won", 0, 0, 0, 1},
        {"silver won", 1, 0, 0, 2},
        {"silver kept after a bronze game", 0, 0, 2, 2},
        {"first gold won", 2, 0, 1, -1},
        {"nothing recorded for the game", 0, -3, 0, 1},
    };
    for (const Language &l : languages) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(l.name) + ": " + c.what);
            const std::string teaser = shownTeaser(l.code, c.level, c.id, c.stored);
            // one of the congratulations, a space, then the line about medals
            std::string line;
            for (const char *id : InGameScreenScoreSingle::mCongratsString) {
                WEUnicodeTextPtr text = WGSubTitle::getinstance()->GetUnicodeFromID(id);
                const std::string congrats = narrow(MenuText::UpperCase(text)) + " ";
                if (teaser.compare(0, congrats.size(), congrats) == 0)
                    line = teaser.substr(congrats.size());
            }
            ASSERT_FALSE(line.empty()) << "no line after the congratulation: " << teaser;
            const std::set<std::string> said = words(line);
            for (int m = 0; m < 3; m++)
                EXPECT_EQ(said.count(l.medal[m]), m == c.next ? 1u : 0u)
                    << l.medal[m] << " in \"" << line << "\"";
        }
    }
    delete WGSubTitle::getexistinginstance();
}

} // namespace
