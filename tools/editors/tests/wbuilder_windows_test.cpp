// The world builder's instance and light windows: the axis states of the placement, the
// joystick's share of a turn, the inserts at the camera, the edition-mode refusal, the
// camera kept by "Goto camera" then "Locate", typed values, and a scripted placement
// that drags a light along x then z and changes the camera speed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/tests/wbuilder_hooks.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

namespace
{

using wbtest::dialogs;

// States come in pairs, one pair per axis: 0 and 1 for x, 2 and 3 for y, 4 and 5 for z, with 6 and
// 7 left for an empty mask. The even state waits for a drag and the odd one is the drag itself.
TEST(WorldBuilderAxisTest, TheAxisStateFollowsTheMask)
{
    enum { X = 1, Y = 2, Z = 4 };
    // first state of a mask; a release after a drag moves to the next ticked axis
    EXPECT_EQ(zo_wbuilder_firstaxis(X | Y | Z), 0);
    EXPECT_EQ(zo_wbuilder_firstaxis(Y | Z), 2);
    EXPECT_EQ(zo_wbuilder_firstaxis(Z), 4);
    EXPECT_EQ(zo_wbuilder_firstaxis(0), 6);
    struct Case {
        int32_t state, mask, next;
    };
    // The search for the next axis wraps round and may come back to where it began: state 1 with
    // only X ticked returns to 0, and state 5 with only Y ticked goes past x to 2.
    const Case cases[] = {
        {1, X | Z, 4}, // x -> z without "Move y"
        {5, X | Z, 0}, // z -> x
        {1, X | Y | Z, 2}, {3, X | Y | Z, 4}, {5, Y, 2},
        {1, X, 0},         {7, 0, 6}, // nothing ticked: the drag state stays idle
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_wbuilder_nextaxis(c.state, c.mask), c.next)
            << "state " << c.state << " mask " << c.mask;
}

TEST(WorldBuilderAxisTest, AStickAddsASixteenthAndMinusOneCountsNothing)
{
    // The share rounds down, not toward zero: 40 / 16 gives 2, while -17 / 16 gives -2. A result
    // of -1 is turned into 0, so a stick resting slightly below centre, from -1 to -16, does not
    // make the view drift.
    const int32_t cases[][2] = {{0, 0},  {15, 0},  {16, 1},   {40, 2},
                                {-1, 0}, {-16, 0}, {-17, -2}, {-32, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_wbuilder_stickturn(c[0]), c[1]) << c[0];
    // the turn accumulators' damping: 20 -> 17, +-1 -> 0
    EXPECT_EQ(zo_baseed_dampturn(20), 17);
    EXPECT_EQ(zo_baseed_dampturn(1), 0);
    EXPECT_EQ(zo_baseed_dampturn(-1), 0);
}

// Being a global, the count survives from one test to the next, so SetUp puts it back to 0.
int g_released = 0;
void release(void *)
{
    g_released++;
}

class WorldBuilderWindowsTest : public ::testing::Test
{
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it is still alive
    // while TearDown frees the builder and the base. It also stands before w, which is therefore
    // read once run is constructed.
    zotest::WinboxRun run;
    zo_twbuilder *w = ptr_twbuilder;
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_mouse_resetclipping();
        wbtest::install();
        base = zo_base_new();
        zo_base_insertworld3d(base, zo_world3d_build("ground", wbtest::scene("ground")));
        wbtest::grid(2, 2);
        // The order fixes the model numbers the tests use: 0 is the tree, 1 the rock.
        wbtest::addmodels({wbtest::scene("tree"), wbtest::scene("rock")});
        g_released = 0;
    }
    void TearDown() override
    {
        zo_wbuilder_free();
        zo_base_free(base);
        zo_baseed_seteditmode(0);
    }

    static void click(zo_twbwindow *win, const char *name)
    {
        // A fatal assertion in a helper returns from that helper only. A name that is not found
        // fails the test, but the rest of the session is still queued and run.
        ASSERT_TRUE(zotest::clickRessource(win, name)) << name;
    }
    static void retype(zo_twbwindow *win, const char *input, const std::string &value)
    {
        // The click comes first so that the keys that follow go to this field.
        click(win, input);
        // Twelve backspaces (8) remove at most twelve characters; a longer old text would need
        // more. The Enter (13) at the end commits the value.
        for (int32_t i = 0; i < 12; i++)
            zotest::inputTypeKey(8);
        for (unsigned char c : value)
            zotest::inputTypeKey(c);
        zotest::inputTypeKey(13);
    }
    zo_tlight *addlight(const char *name)
    {
        // Inserting at index nblight appends. The call receives the address of w->light and may
        // change it, so a light pointer taken earlier must not be used after another insert.
        zo_tlight *l = (zo_tlight *)zo_array_insertcelldebug(&w->nblight, (void **)&w->light,
                                                             (int32_t)sizeof(zo_tlight), w->nblight,
                                                             __FILE__, __LINE__);
        std::strcpy(l->name, name);
        return l;
    }
    // Queues a session on a window laid out as the light window, then runs it.
    void lightsession(int32_t index, const std::function<void(zo_twbwindow *)> &queue)
    {
        // The probe gets its own edit state, which only serves to lay the window out for the
        // queued clicks; the real window is not open yet at that point.
        zo_twbuilderlightedit scratch{};
        zo_twbwindow *probe = zo_wbuilder_lightcreatewindow(&scratch, &w->light[index]);
        ASSERT_NE(probe, nullptr);
        queue(probe);
        // The probe goes away before the real window opens. The input has to be queued by then,
        // because the next call runs the window itself and returns only when its session is over.
        zo_winbox_windowkill(probe);
        zo_wbuilder_lightwindow(base, index);
    }
    void instancesession(int32_t index, const std::function<void(zo_twbwindow *)> &queue)
    {
        // Same scheme as lightsession, except that the layout does not depend on the instance, so
        // index matters only to the real window.
        zo_twbuilderinstanceedit scratch{};
        zo_twbwindow *probe = zo_wbuilder_instancecreatewindow(&scratch);
        ASSERT_NE(probe, nullptr);
        queue(probe);
        zo_winbox_windowkill(probe);
        zo_wbuilder_instancewindow(base, index);
    }
};

TEST_F(WorldBuilderWindowsTest, TheWindowsHaveTheirTitlesAndSizes)
{
    zo_twbuilderinstanceedit iv{};
    zo_twbwindow *iw = zo_wbuilder_instancecreatewindow(&iv);
    ASSERT_NE(iw, nullptr);
    EXPECT_STREQ(iw->name, "Instance property");
    EXPECT_EQ(iw->sizex, 2 * 300 + 2);
    EXPECT_EQ(iw->sizey, 2 * 92 + 2);
    EXPECT_NE(zo_winbox_windowgetsizexressource(iw, "Modelselect"), 0);
    zo_winbox_windowkill(iw);
    zo_twbuilderlightedit lv{};
    // The light must exist before the window is created, since the window is given a pointer to
    // it.
    zo_tlight *l = addlight("l");
    zo_twbwindow *lw = zo_wbuilder_lightcreatewindow(&lv, l);
    ASSERT_NE(lw, nullptr);
    EXPECT_STREQ(lw->name, "light property");
    EXPECT_EQ(lw->sizey, 2 * 84 + 2);
    EXPECT_NE(zo_winbox_windowgetsizexressource(lw, "Project shadow"), 0);
    zo_winbox_windowkill(lw);
}

TEST_F(WorldBuilderWindowsTest, InsertsStandAtTheCamera)
{
    zo_base_setcamerapos(base, 10, 20, 30);
    // All three angles are nonzero so that the checks below can tell that only the y angle, 2048,
    // is passed on while x and z are set to 0.
    zo_base_setcameraang(base, 100, 2048, 30);
    // Answer 1 picks the second entry of the list, "rock", which is model 1.
    dialogs().selectanswers = {1};
    zo_wbuilder_instanceinsert(base); // the window closes at the end of input
    EXPECT_EQ(dialogs().selecttitles, (std::vector<std::string>{"Select model to instance"}));
    EXPECT_EQ(dialogs().entries[0], (std::vector<std::string>{"tree", "rock"}));
    ASSERT_EQ(zo_wbuilder_getnbinstance(), 1);
    const zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(0);
    EXPECT_STREQ(n->name, "wbuilderinstance_name");
    EXPECT_EQ(n->model, 1);
    EXPECT_EQ(n->posx, 10.0f);
    EXPECT_EQ(n->posz, 30.0f);
    EXPECT_EQ(n->angx, 0);
    EXPECT_EQ(n->angy, 2048);
    EXPECT_EQ(n->angz, 0);

    addlight("old");
    zo_light_setparentclass(&w->light[0], &g_released, &release);
    zo_wbuilder_lightinsert(base);
    EXPECT_EQ(g_released, 1); // told before the array grew
    ASSERT_EQ(w->nblight, 2);
    const zo_tlight &l = w->light[1];
    EXPECT_STREQ(l.name, "Wbuilder_light");
    EXPECT_EQ(l.radius, 1000.0f);
    // One sum covers the three channels: 255 each, a white light, gives 765.
    EXPECT_EQ(l.r + l.g + l.b, 3 * 255);
    EXPECT_EQ(l.firstposy, 20.0f);
    EXPECT_EQ(l.posz, 30.0f);
    EXPECT_EQ(l.flags, 0);
}

TEST_F(WorldBuilderWindowsTest, OutsideEditionModeTheWindowsOnlyAsk)
{
    w->flags = 0;
    // Answers are ready for all four calls, so a selector opened by mistake would go on and leave
    // its title in selecttitles, which must stay empty.
    dialogs().selectanswers = {0, 0, 0, 0};
    zo_wbuilder_instanceinsert(base);
    zo_wbuilder_instanceproperty(base);
    zo_wbuilder_lightinsert(base);
    zo_wbuilder_lightproperty(base);
    EXPECT_EQ(dialogs().requests,
              std::vector<std::string>(4, "World builder must be in edition mode!"));
    EXPECT_TRUE(dialogs().selecttitles.empty());
    EXPECT_EQ(w->nblight, 0);
    EXPECT_EQ(zo_wbuilder_getnbinstance(), 0);
    // a null base: nothing at all
    w->flags = ZO_WBUILDER_ENABLED;
    // The builder is enabled again here, so the null base is the only reason left for doing
    // nothing; the request count staying at 4 shows that not even the refusal is displayed.
    zo_wbuilder_lightinsert(nullptr);
    EXPECT_EQ(dialogs().requests.size(), 4u);
}

TEST_F(WorldBuilderWindowsTest, GotoCameraThenLocateKeepsTheCamera)
{
    zo_twbuilderinstance *n = wbtest::addinstance("statue", 0);
    // The start position differs from the camera's on each axis, so a "Locate" that used the old
    // position would show up in the camera checks.
    n->posx = 1, n->posy = 2, n->posz = 3;
    zo_base_setcamerapos(base, 50, 60, 70);
    zo_base_setcameraang(base, 1, 2, 3);
    instancesession(0, [&](zo_twbwindow *win) {
        click(win, "Goto camera");
        click(win, "Locate");
        retype(win, "Angy", "300");
    });
    // Looked up again after the session instead of relying on the pointer taken before it.
    n = zo_wbuilder_getindexedinstance(0);
    EXPECT_EQ(n->posx, 50.0f);
    EXPECT_EQ(n->posz, 70.0f);
    EXPECT_EQ(n->angy, 300);
    float x, y, z;
    zo_base_getcamerapos(base, &x, &y, &z);
    EXPECT_EQ(x, 50.0f);
    EXPECT_EQ(y, 60.0f);
    EXPECT_EQ(z, 70.0f);
    int32_t ax, ay, az;
    zo_base_getcameraang(base, &ax, &ay, &az);
    // The camera keeps its own angle 2 although 300 was typed for the instance afterwards.
    EXPECT_EQ(ay, 2);
}

TEST_F(WorldBuilderWindowsTest, TypedValuesChangeTheLight)
{
    addlight("lamp")->radius = 10;
    lightsession(0, [&](zo_twbwindow *win) {
        retype(win, "Radius", "250");
        retype(win, "Posy", "-40");
        click(win, "Project to actor");
    });
    EXPECT_EQ(w->light[0].radius, 250.0f);
    // A typed position has to reach both firstposy and posy.
    EXPECT_EQ(w->light[0].firstposy, -40.0f);
    EXPECT_EQ(w->light[0].posy, -40.0f);
    EXPECT_EQ(w->light[0].flags, ZO_LIGHT_ACTOR);
}

// Both buttons held at the pointer, moved right by dx, released; each step held for some
// polls, since every frame of the placement takes its own.
void bothdrag(int32_t x, int32_t y, int32_t dx)
{
    zotest::inputMove(x, y); // buttons up: this movement turns the camera only
    zotest::inputWait(4);
    // Both buttons change within one poll, closed by endpoll, so no frame sees one held without
    // the other. The release below is grouped the same way.
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_button(zotest::InputRight, 1);
    sdk_input_endpoll();
    zotest::inputWait(4);
    // The position is absolute, so a following drag has to start where this one ended.
    sdk_input_move(x + dx, y);
    sdk_input_endpoll();
    zotest::inputWait(4);
    sdk_input_button(zotest::InputLeft, 0);
    sdk_input_button(zotest::InputRight, 0);
    sdk_input_endpoll();
    zotest::inputWait(4);
}

TEST_F(WorldBuilderWindowsTest, APlacementDragsAlongXThenZAndTheKeysSetTheSpeed)
{
    addlight("lamp");
    // A known start speed is needed for the key sequence checked at the end.
    ptr_tbaseed->speed = 1.0f;
    lightsession(0, [&](zo_twbwindow *win) {
        // With y unticked the mask is X | Z, so the states run 0, 1, 4, 5: the release of the
        // first drag skips y and the second drag moves z.
        click(win, "Move y"); // x and z stay ticked
        click(win, "Move");
        zotest::inputWait(2);
        bothdrag(100, 100, 10); // along x
        // Starts at 110, where the first drag left the pointer (100 + 10).
        bothdrag(110, 100, 5);  // then along z
        // '+' turns the speed s into 2s + 1 and '-' halves it. The keys follow both drags, so the
        // distances are measured at speed 1.
        for (int32_t key : {'+', '+', '+', '-'})
            zotest::inputTypeKey(key);
        // Escape (27) is queued last, so that the drags and speed keys are consumed before it.
        zotest::inputTypeKey(27);
        zotest::inputWait(3);
    });
    const zo_tlight &l = w->light[0];
    EXPECT_EQ(l.firstposx, 10.0f);
    EXPECT_EQ(l.firstposy, 0.0f);
    EXPECT_EQ(l.firstposz, 5.0f);
    EXPECT_EQ(l.posz, 5.0f);
    EXPECT_EQ(ptr_tbaseed->speed, 7.5f); // 1 -> 3 -> 7 -> 15 -> 7.5
}

TEST_F(WorldBuilderWindowsTest, WithNoAxisTickedADragMovesNothing)
{
    addlight("lamp");
    lightsession(0, [&](zo_twbwindow *win) {
        // Unticking all three leaves mask 0, so the placement starts in state 6 and a drag goes to
        // 7 and back to 6 without ever selecting an axis.
        click(win, "Move x");
        click(win, "Move y");
        click(win, "Move z");
        click(win, "Move");
        zotest::inputWait(2);
        bothdrag(100, 100, 10);
        zotest::inputTypeKey(27);
        zotest::inputWait(3);
    });
    const zo_tlight &l = w->light[0];
    // The light starts at the origin, so a drag of 10 along a single axis would make this sum
    // nonzero.
    EXPECT_EQ(l.firstposx + l.firstposy + l.firstposz, 0.0f);
}

} // namespace
