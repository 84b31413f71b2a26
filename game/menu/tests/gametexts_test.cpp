// The game's texts as the game looks them up: every ID whose English wording the game's
// screens are written for reads that wording from the built localisation tables, and
// the other five languages' tables hold a text of their own for each of them.
#include "game/core/tests/game_fixture.h"

#include <string>

#include "framework/wg_subtitle.h"
#include "platform/sdk/sdk.h"

namespace
{

// A unit beyond Latin-1, which the game's fonts do not draw.
const char k_beyond = '\x7f';

// Latin-1 text of a UTF-16 text.
std::string narrow(const unsigned short *text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; p++)
        out.push_back(*p < 256 ? char(*p) : k_beyond);
    return out;
}

struct Quoted {
    const char *id;
    const char *english;
};

// clang-format off
const Quoted k_quoted[] = {
    // the HUD's end of a round and the garden's confirmation and end message
    {"FINISHED", "Game finished!"},
    {"PRESSALB", "Press the A Button to continue"},
    {"GO", "Go!"},
    {"CONF_MAIN", "Do you really want to return to the main menu?"},
    {"GP_WIN", "Congratulations! You have successfully unlocked all garden improvements and completed the game."},
    {"MAINMEBT", "Return to Main Menu"},
    {"M_YES", "Yes"},
    {"M_NO", "No"},
    {"WINTER", "Winter"},
    {"SCR_UNLOCK", "You unlocked"},
    // the garden's tutorial, page by page
    {"GL_SP_HELP1", "Hi and welcome to your garden. I'm Jewel and I will be guiding you around. Don't worry, you aren't hearing things, I'm just smart like that."},
    {"GL_SP_HELP2", "I guess you already noticed that it is a little empty around here. It will be up to you to cheer things up a bit."},
    {"GL_SP_HELP3", "To do so, simply travel around the garden and enjoy the different activities."},
    {"GL_SP_HELP4", "As you play, new challenges and activities will become available for your enjoyment."},
    {"GL_SP_HELP5", "A new cool enhancement will appear in your garden when you complete a Gold challenge."},
    {"GL_SP_HELP6", "If you want to change your looks or to read these instructions again, just come to me."},
    {"GL_SP_HELP7", "Enough said, let's make this place a fun and gorgeous little piece of paradise..."},
    // the garden's marker menu and the dog's menu
    {"W_MG_PLAY", "Play"},
    {"GL_MG_SCORE", "Score:"},
    {"GL_BRONZE", "Bronze"},
    {"GL_SILVER", "Silver"},
    {"GL_GOLD", "Gold"},
    {"M_CHAR_CHOOSE", "Choose a Character"},
    {"M_HELP", "Instructions"},
    {"M_SEASON_CHNG", "Change Season"},
    // the garden's improvements
    {"CARD_SHED", "Shed"},
    {"WL_KDIZOZE", "Kitchen Garden"},
    {"CARD_GREENHOUSE", "Greenhouse"},
    {"CARD_POOL", "Pool"},
    {"CARD_OAK", "Oak Tree"},
    {"CT_PLAYGROUND", "Playground"},
    {"CT_FRUITTREES", "Fruit Trees"},
    {"CT_FLOWER", "Flowers"},
    {"CARD_PINE", "Fir tree"},
    // the games' names
    {"W_MG_BUTTERFLY", "Butterfly Catching"},
    {"W_MG_MOLE", "Whack-a-mole"},
    {"W_MG_HARVEST", "Fruit Harvest"},
    {"W_MG_HOSE", "Gardening Hose"},
    {"W_MG_SNOWMAN", "Snowman"},
    {"W_MG_WATERBOMB", "Water Bomb Fight"},
    {"W_MG_SNOWBALL", "Snowball Fight"},
    {"W_MG_DOWSER", "Dowsing stick"},
    {"W_MG_KITCHEN_G", "Kitchen Garden"},
    {"W_MG_SCARECROW", "Scarecrow"},
    // the main menu, its buttons and the party's game choice
    {"SOLO_BTN", "Play Solo"},
    {"PARTY_BTN", "Party Mode"},
    {"CREDITS", "Credits"},
    {"BACK", "Back"},
    {"M_MAIN MENU", "Main Menu"},
    {"MP_RAND", "Jewel's Choice"},
    {"MP_RAND_DESC", "Let Jewel choose a game for you."},
    // the games' objectives, for one player and for two
    {"BC_OBJECTIVE", "Build the prettiest butterfly collection."},
    {"BC_OBJECTIVE_MP", "Catch more butterflies than your friend."},
    {"WM_OBJECTIVE", "Slap as many moles as possible without hurting the friendly ones."},
    {"WM_OBJECTIVE_MP", "Slap more moles than your friend without hurting the friendly ones."},
    {"FH_OBJECTIVE", "Harvest as many fruits as possible."},
    {"FH_OBJECTIVE_MP", "Harvest more fruits than your friend."},
    {"GH_OBJECTIVE", "Fix the watering hose circuit so the water can reach all sprinklers."},
    {"GH_OBJECTIVE_MP", "Bring water to all the sprinklers before the other player."},
    {"IC_OBJECTIVE", "Reproduce the sample image as fast and as accurately as possible."},
    {"IC_OBJECTIVE_MP", "Reproduce the sample image faster and more accurately than your friend."},
    {"KG_OBJECTIVE", "Harvest as many vegetables as you can."},
    {"KG_OBJECTIVE_MP", "Make a better harvest than your friend."},
    {"WS_OBJECTIVE", "Discover all the hidden water springs before time runs out."},
    {"WS_OBJECTIVE_MP", "Discover all hidden locations before your friend."},
    {"PT_OBJECTIVE", "Hit as many opponents as possible with your projectiles."},
    {"PT_OBJECTIVE_MP", "With your projectiles, hit more opponents than your friend."},
    {"SM_EXAMPLE", "Observe carefully..."},
    // the games' instructions
    {"WM_TUTO_SP_1", "Aim at the mole with the Wii Remote."},
    {"WM_TUTO_SP_2", "Slap the targeted mole with your hand."},
    {"WM_TUTO_SP_3", "Take care not to slap the friendly pink ones!"},
    {"FH_TUTO_SP_1", "Move under the trees."},
    {"FH_TUTO_SP_2", "Time your movements to catch the falling fruits."},
    {"FH_TUTO_SP_3", "Rotten fruits are bad for your harvest."},
    {"KG_TUTO_SP_1", "Move around the playfield to get in range of the growing vegetables."},
    {"KG_TUTO_SP_2", "Grab a series of three vegetables and bring them back to your crate."},
    {"KG_TUTO_SP_3", "Create combos of three similar or different vegetables for more points!"},
    {"GH_TUTO_SP_1", "Rotate the hose pieces to connect them together."},
    {"GH_TUTO_SP_2", "Release the water by pressing the ''Release'' button with the A Button."},
};
// clang-format on

class GameTexts : public GameTest
{
protected:
    void TearDown() override
    {
        delete WGSubTitle::getexistinginstance();
        sdk_setlanguage(1);
        GameTest::TearDown();
    }
};

} // namespace

TEST_F(GameTexts, EveryIdTheScreensQuoteReadsItsEnglishWording)
{
    sdk_setlanguage(1);
    delete WGSubTitle::getexistinginstance();
    WGSubTitle *titles = WGSubTitle::getinstance();
    for (const Quoted &q : k_quoted)
        EXPECT_EQ(narrow(titles->GetUnicodeFromID(q.id)), q.english) << q.id;
}

TEST_F(GameTexts, EveryOtherLanguageHoldsATextOfItsOwnForEveryQuotedId)
{
    const struct {
        int code;
        const char *name;
    } languages[] = {{2, "german"}, {3, "french"}, {4, "spanish"}, {5, "italian"}, {6, "dutch"}};
    for (const auto &l : languages) {
        sdk_setlanguage(l.code);
        delete WGSubTitle::getexistinginstance();
        WGSubTitle *titles = WGSubTitle::getinstance();
        int same = 0;
        for (const Quoted &q : k_quoted) {
            const std::string t = narrow(titles->GetUnicodeFromID(q.id));
            EXPECT_FALSE(t.empty()) << l.name << " " << q.id;
            EXPECT_EQ(t.find(k_beyond), std::string::npos) << l.name << " " << q.id << ": " << t;
            same += t == q.english;
        }
        // words the languages share ("Bronze", "Winter", "Gold") aside, the texts are their own
        EXPECT_LT(same, 6) << l.name;
    }
}
