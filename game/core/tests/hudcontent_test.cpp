// The HUD's content on the built disc: every sprite the HUD, the in-game screens and
// their layouts ask for is in the sets the HUD's list loads (the two-player results'
// pictures in the avatars' emotion sets), and the HUD's sound list names its sounds.
#include "game/core/tests/game_fixture.h"

#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/resultscreen.h"
#include "game/core/uimanager.h"

namespace
{

// Checks the built disc's HUD content against the names the game code and the layout files ask
// for. SetUp copies the needed config files from the disc folder into the test platform under
// their own names, so the game's loaders find them by their usual paths. The sprite test loads the
// sets, gathers names from code tables and layouts, then looks each one up in the shared
// WGSpriteSetManager, so the loading has to come before the lookups. The sound test reads its list
// straight from the parsed field and needs no sprite set.
class HudContent : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        for (const char *name :
             {"config/GUI/SpriteSetListUIManager.cfg", "config/SpriteSets/UIManagerDial.cfg",
              "config/SpriteSets/UIManagerPanels.cfg", "config/SpriteSets/UIManagerScreens.cfg",
              "config/SpriteSets/MenuCommon.cfg", "config/SoundsList/SoundsUIManager.cfg",
              "config/Interface/InGameScreenInstructions.cfg",
              "config/Interface/InGameScreenScore.cfg", "config/Interface/ScoreScreenMulti.cfg"})
            driver.platform().addDiscFile(
                name, zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name));
        // The emotion set paths come from the game itself, two per character, so a change in the
        // character count needs no edit here.
        for (int character = 0; character < DizozeGame::eNbGardenCharacter; character++) {
            zo_string win, lose;
            DizozeGame::GetCharacterEmotionSpriteSetFiles(character, &win, &lose);
            for (const zo_string &name : {win, lose})
                driver.platform().addDiscFile(
                    name.getstrbuffer(),
                    zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name.getstrbuffer()));
        }
    }
    // The lookup searches the sets loaded at that moment. The cast is there because GetSprite
    // takes a non-const pointer.
    static bool has(const std::string &sprite)
    {
        return WGSpriteSetManager::getinstance()->GetSprite((char *)sprite.c_str()) != nullptr;
    }
};

TEST_F(HudContent, EverySpriteTheHudAndItsScreensNameIsLoaded)
{
    UIManager::LoadUISpriteSets();
    // Four equals the number of config/SpriteSets files SetUp registers by literal name, and it is
    // the base for the second count below.
    EXPECT_EQ(WGSpriteSetManager::getinstance()->GetSpriteSetCount(), 4);
    std::vector<std::string> names = {"BigCountDownOutline",  "BigCountDownBG",
                                      "BigCountDownBGWinter", "BigCountDownPiece",
                                      "Player1_Point",        "OBJECTIVE"};
    // Gives six names, from btn_leafleft, btn_leafleft_over and btn_leafleft_gray to the same
    // three for btn_leafright.
    for (const char *side : {"btn_leafleft", "btn_leafright"})
        for (const char *state : {"", "_over", "_gray"})
            names.push_back(std::string(side) + state);
    for (const char *medal : InGameScreenScoreSingle::mMedalSpriteString)
        names.push_back(medal);
    // the two-player results' pictures are the avatars' emotion sets, which the
    // two-player modes load
    for (int character = 0; character < DizozeGame::eNbGardenCharacter; character++)
        DizozeGame::LoadCharacterEmotionSpriteSet(character);
    // Each character must add two sets, win and lose, on top of the four already loaded.
    EXPECT_EQ(WGSpriteSetManager::getinstance()->GetSpriteSetCount(),
              4 + 2 * DizozeGame::eNbGardenCharacter);
    for (const char *character : InGameScreenScoreMulti::mCharacterString)
        for (const char *end : {"_WIN", "_LOSE"})
            names.push_back(std::string(character) + end);
    for (int character = 0; character < DizozeGame::eNbGardenCharacter; character++)
        for (int remote = 0; remote < 2; remote++) {
            // A copy of its own, because it is edited in place below.
            std::string panel(DizozeGame::GetScoreSpriteNameAccordingToCharacter(character, remote)
                                  .getstrbuffer());
            names.push_back(panel);
            names.push_back(
                DizozeGame::GetScoreFaceNameAccordingToCharacter(character, remote).getstrbuffer());
            // Seven is the length of "_Sprite". The plain name was stored first, as replace
            // changes panel itself. A name without "_Sprite" would make replace throw.
            names.push_back(panel.replace(panel.find("_Sprite"), 7, "_Border"));
        }
    // and every sprite the layouts name
    for (const char *layout :
         {"config/Interface/InGameScreenInstructions.cfg", "config/Interface/InGameScreenScore.cfg",
          "config/Interface/ScoreScreenMulti.cfg"}) {
        zo_tfield *field = WGUtils::CreateFieldFromFile(layout);
        // Stops the test here, since the reads below need a parsed field.
        ASSERT_NE(field, nullptr) << layout;
        const int count = WGUtils::GetCountFromField(field, "WIDGET_COUNT");
        EXPECT_GT(count, 0) << layout;
        // Widgets are numbered from 1: a count of 2 reads SpriteName_1 and SpriteName_2. A key
        // that gives null is skipped.
        for (int n = 1; n <= count; n++)
            for (const char *key : {"SpriteName_", "UnfocusedSpriteName_", "FocusedSpriteName_",
                                    "ActivatedSpriteName_", "DisabledSpriteName_"}) {
                const std::string k = key + std::to_string(n);
                if (const char *sprite = WGUtils::GetStringFromField(field, k.c_str()))
                    names.push_back(sprite);
            }
        // The names were copied into std::string, so they outlive the field.
        zo_field_free(field);
    }
    // EXPECT rather than ASSERT, so one run reports every missing sprite.
    for (const std::string &name : names)
        EXPECT_TRUE(has(name)) << name;
}

TEST_F(HudContent, SoundListNamesTheHudSounds)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile("config/SoundsList/SoundsUIManager.cfg");
    ASSERT_NE(field, nullptr);
    std::vector<std::string> names;
    const int count = WGUtils::GetCountFromField(field, "NumSounds");
    // Sounds are numbered from 0, unlike the widgets: the first reads Name0 and Filename0_0.
    for (int i = 0; i < count; i++) {
        const std::string key = "Name" + std::to_string(i);
        if (const char *name = WGUtils::GetStringFromField(field, key.c_str()))
            names.push_back(name);
        // each sound's file is made by the disc step
        const std::string file = "Filename" + std::to_string(i) + "_0";
        const char *path = WGUtils::GetStringFromField(field, file.c_str());
        // Has to hold before path is joined to a std::string, which must not be given null.
        ASSERT_NE(path, nullptr) << file;
        EXPECT_FALSE(
            zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/sounds_wii/" + path).empty())
            << path;
    }
    zo_field_free(field);
    // Compares count and order as well as the names; a skipped name leaves the list short and
    // fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"S_MG_TIMER", "S_MG_POINT_UP", "S_MG_POINT_DN"}));
}

} // namespace
