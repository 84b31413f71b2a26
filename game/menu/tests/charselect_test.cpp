// The character selector over the sixteen garden avatars: the allowed range by season
// and partner, the arrow steps that skip the partner's choice and empty slots, the
// avatar under the screen point, the arrows beside it, and the turning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/classes/zo_driver.h"
#include "framework/wg_button.h"
#include "framework/wg_camera.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/profile.h"
#include "game/core/tests/world_fixture.h"
#include "game/menu/charselect.h"

class SelectorTest : public WorldTest
{
protected:
    std::vector<Character *> avatars; // one slot per garden character
    WGScreen *screen = nullptr;
    std::vector<DizozeMenuHelperCharacterSelector *> selectors;

    void SetUp() override
    {
        WorldTest::SetUp();
        for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++) {
            addDiscFile(DizozeGame::GetCharacterFile(i).getstrbuffer(),
                        "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
            Character *c = DizozeGame::LoadCharacter(i);
            ASSERT_NE(c, nullptr) << i;
            entities.push_back(c);
            c->InitActor();
            avatars.push_back(c);
        }
        driver.platform().addDiscFile("sets/arrows.cfg",
                                      "SpriteCount(\"1\")\nTextureSize(\"64\")\n"
                                      "TextureName(\"arrows\")\nSpriteName0(\"Arrow\")\n"
                                      "Sprite0(\"0,0,16,16\")\n");
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sets/arrows.cfg", nullptr);
        screen = new WGScreen;
        WGScreenDesc desc;
        desc.name = "Selectors";
        screen->Create(&desc);
        for (const char *name :
             {"PreviousCharacter1", "NextCharacter1", "PreviousCharacter2", "NextCharacter2"}) {
            WGButtonDesc d;
            d.name = name;
            d.width = 12;
            d.height = 20;
            d.normalSprite = d.rollOverSprite = d.pressedSprite = d.disabledSprite = "Arrow";
            WGButton *b = new WGButton;
            b->Create(&d);
            screen->AddWidget(b);
        }
        screen->Display();
    }

    void TearDown() override
    {
        for (DizozeMenuHelperCharacterSelector *s : selectors)
            delete s;
        selectors.clear();
        WorldTest::TearDown();
    }

    void setSeason(int season)
    {
        ProfileManager::getinstance()->GetCurrentProfile()->mSeason = season;
    }

    DizozeMenuHelperCharacterSelector *make(std::vector<Character *> list)
    {
        auto *s = new DizozeMenuHelperCharacterSelector(screen);
        s->SetCharacterList(list);
        selectors.push_back(s);
        return s;
    }

    void init(DizozeMenuHelperCharacterSelector *s, int player, zo_vector2d at = {128, 150})
    {
        s->InitSelector(player, at, "PreviousCharacter", "NextCharacter", -1300.0f);
    }

    static bool shown(Character *c) { return zo_actor_getdisplaystate(c->GetActor()) != 0; }

    static void release(WGWidget *w)
    {
        ASSERT_NE(w, nullptr);
        w->OnEvent(WG_EVENT_PRESS, WGInput::A);
        w->OnEvent(WG_EVENT_RELEASE, WGInput::A);
    }
};

// Indices after each arrow: previous keeps the remainder's sign and adds 8 below the
// range, next wraps at the range's end; one player in winter sees 8..15.
TEST_F(SelectorTest, OnePlayerStepsThroughTheSeasonsRange)
{
    struct Case {
        int season;
        int first;
        const char *steps; // p previous, n next
        std::vector<int> seen;
    };
    const Case cases[] = {
        {1, 8, "pnn", {15, 8, 9}},
        {1, 8, "nnnnnnnn", {9, 10, 11, 12, 13, 14, 15, 8}},
        {0, 0, "ppn", {7, 6, 7}},
        {0, 0, "nnnnnnnn", {1, 2, 3, 4, 5, 6, 7, 0}},
    };
    for (const Case &c : cases) {
        setSeason(c.season);
        DizozeMenuHelperCharacterSelector *s = make(avatars);
        init(s, 1);
        ASSERT_EQ(s->GetCurrentIndex(), c.first) << c.steps;
        EXPECT_EQ(s->GetRotationSpeed(), 10);
        std::vector<int> seen;
        for (const char *p = c.steps; *p; p++) {
            if (*p == 'p')
                s->PreviousCharacter();
            else
                s->NextCharacter();
            seen.push_back(s->GetCurrentIndex());
            EXPECT_EQ(s->GetCurrentCharacter(), avatars[(size_t)s->GetCurrentIndex()]);
        }
        EXPECT_EQ(seen, c.seen) << "season " << c.season << " steps " << c.steps;
        delete s;
        selectors.pop_back();
    }
}

TEST_F(SelectorTest, PartnersSkipEachOthersChoiceAndIgnoreWinter)
{
    setSeason(1); // a partner keeps the garden range
    DizozeMenuHelperCharacterSelector *one = make(avatars), *two = make(avatars);
    one->SetPartner(two);
    two->SetPartner(one);
    init(one, 1, {70, 150});
    init(two, 2, {190, 150});
    EXPECT_EQ(one->GetCurrentIndex(), 0);
    EXPECT_EQ(two->GetCurrentIndex(), 2);
    one->NextCharacter();
    EXPECT_EQ(one->GetCurrentIndex(), 1);
    one->NextCharacter();
    EXPECT_EQ(one->GetCurrentIndex(), 3) << "2 is player two's";
    two->NextCharacter();
    two->PreviousCharacter();
    two->PreviousCharacter();
    EXPECT_EQ(two->GetCurrentIndex(), 1);
    two->PreviousCharacter();
    EXPECT_EQ(two->GetCurrentIndex(), 0);
    two->PreviousCharacter();
    EXPECT_EQ(two->GetCurrentIndex(), 7);

    // only player one's arrows answer the pointer; player two's are the screen's
    release(screen->GetWidgetByName("NextCharacter2"));
    EXPECT_EQ(two->GetCurrentIndex(), 7);
    release(screen->GetWidgetByName("NextCharacter1"));
    EXPECT_EQ(one->GetCurrentIndex(), 4);
    release(screen->GetWidgetByName("PreviousCharacter1"));
    EXPECT_EQ(one->GetCurrentIndex(), 3);
    EXPECT_TRUE(shown(avatars[3]));
    EXPECT_TRUE(shown(avatars[7]));
    EXPECT_FALSE(shown(avatars[4]));
}

TEST_F(SelectorTest, EmptySlotsAndShortListsAreSkipped)
{
    std::vector<Character *> list = avatars;
    list[1] = nullptr;
    list[0] = nullptr;
    DizozeMenuHelperCharacterSelector *s = make(list);
    init(s, 1);
    EXPECT_EQ(s->GetCurrentIndex(), 2) << "the first slot that loaded";
    s->PreviousCharacter();
    EXPECT_EQ(s->GetCurrentIndex(), 7);
    s->NextCharacter();
    EXPECT_EQ(s->GetCurrentIndex(), 2);

    // a winter profile with only the garden avatars loaded: nothing to show, no step
    setSeason(1);
    DizozeMenuHelperCharacterSelector *shortlist =
        make(std::vector<Character *>(avatars.begin(), avatars.begin() + 8));
    init(shortlist, 1);
    EXPECT_EQ(shortlist->GetCurrentCharacter(), nullptr);
    shortlist->NextCharacter();
    shortlist->PreviousCharacter();
    shortlist->Update();
    EXPECT_EQ(shortlist->GetCurrentCharacter(), nullptr);
}

TEST_F(SelectorTest, TheAvatarStandsUnderThePointAndTurns)
{
    if (!game->mCamera)
        game->mCamera = new WGCamera; // the game deletes it
    game->mCamera->mPosition = zo_vector3d(10, 20, 30);
    DizozeMenuHelperCharacterSelector *s = make(avatars);
    const zo_vector2d at(100, 140);
    init(s, 1, at);
    const zo_vector3d p = s->GetWorldPosition();
    EXPECT_FLOAT_EQ(p.z, 30.0f - 1300.0f);
    // on the ray through the screen point
    const zo_vector3d d = WGUtils::CursorToWorldRayDirection(at);
    ASSERT_NE(d.z, 0.0f);
    const float t = (p.z - 30.0f) / d.z;
    EXPECT_NEAR(p.x, 10.0f + t * d.x, 1e-2f);
    EXPECT_NEAR(p.y, 20.0f + t * d.y, 1e-2f);
    EXPECT_FLOAT_EQ(avatars[0]->mPosition.x, p.x);
    EXPECT_TRUE(shown(avatars[0]));

    // arrows 18 units either side of the point, their bottoms on it
    WGButton *previous = s->GetPreviousButton(), *next = s->GetNextButton();
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_FLOAT_EQ(previous->GetX(), 100.0f - 18.0f - 12.0f);
    EXPECT_FLOAT_EQ(previous->GetY(), 140.0f - 20.0f);
    EXPECT_FLOAT_EQ(next->GetX(), 118.0f);
    EXPECT_FLOAT_EQ(next->GetY(), 120.0f);

    // below a full turn the speed is added; past it a turn comes off and the speed
    // times the frame's milliseconds is added
    Character *c = s->GetCurrentCharacter();
    c->mAngles[1] = 100;
    s->Update();
    EXPECT_EQ(c->mAngles[1], 110);
    c->mAngles[1] = WGUtils::ANG_2PI;
    s->Update();
    EXPECT_EQ(c->mAngles[1], 10 * zo_driver::gettimer());
    s->SetRotationSpeed(0);
    s->Update();
    EXPECT_EQ(c->mAngles[1], 10 * zo_driver::gettimer());

    // the next avatar replaces it; the first is hidden and faces the camera again
    s->NextCharacter();
    EXPECT_FALSE(shown(avatars[0]));
    EXPECT_EQ(avatars[0]->mAngles[1], WGUtils::ANG_PI);
    EXPECT_TRUE(shown(avatars[1]));
    s->ShowCharacter(false);
    EXPECT_FALSE(shown(avatars[1]));
}

// The shown avatar is drawn at the selector's scale; the one it replaces, and the last
// one when the selector goes, are drawn at their own size again (the garden shows the
// same characters).
TEST_F(SelectorTest, TheShownAvatarIsDrawnAtTheSelectorsScaleAndLeftAtItsOwn)
{
    auto scale = [](Character *c) {
        zo_teng3dmatrix *m = zo_actor_getcustommatrix(c->GetActor());
        return m ? zo_eng3d_matrixgetcell(m, 4) : 1.0f;
    };
    ASSERT_GT(DizozeMenuHelperCharacterSelector::AvatarScale, 2.0f);
    DizozeMenuHelperCharacterSelector *s = make(avatars);
    init(s, 1);
    EXPECT_FLOAT_EQ(scale(avatars[0]), DizozeMenuHelperCharacterSelector::AvatarScale);
    s->NextCharacter();
    EXPECT_FLOAT_EQ(scale(avatars[0]), 1.0f);
    EXPECT_FLOAT_EQ(scale(avatars[1]), DizozeMenuHelperCharacterSelector::AvatarScale);
    for (int cell : {0, 8})
        EXPECT_FLOAT_EQ(
            zo_eng3d_matrixgetcell(zo_actor_getcustommatrix(avatars[1]->GetActor()), cell),
            DizozeMenuHelperCharacterSelector::AvatarScale)
            << "uniform, cell " << cell;
    delete s;
    selectors.clear();
    EXPECT_FLOAT_EQ(scale(avatars[1]), 1.0f);
    EXPECT_FALSE(shown(avatars[1]));
}
