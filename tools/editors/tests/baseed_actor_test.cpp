// The base editor's actor commands and the shared editing procedures: numbered names,
// the insertion point over a floor answered by the world's collision hook, copies and
// the seeded scatter with its floor drop and overlap pass, the property window driven by
// scripted clicks and keys, the field commands, the drag axis states, and pictures.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testinput.h"

namespace
{

using namespace baseedtest;

// The floor the collision hook answers: a plane at y = g_floor that stops any cast
// crossing it downwards; none when g_hasfloor is false.
bool g_hasfloor = false;
float g_floor = 0.0f;
int32_t g_casts = 0;

int32_t floorhook()
{
    g_casts++;
    if (!g_hasfloor)
        return 0;
    const float y = zo_plugin_callbackgetfloatparameter(3);
    float *o[3];
    for (uint32_t k = 0; k < 3; k++)
        o[k] = (float *)zo_plugin_callbackgetvoidparameter(6 + k);
    const float s[3] = {zo_plugin_callbackgetfloatparameter(2), y,
                        zo_plugin_callbackgetfloatparameter(4)};
    if (!(y < g_floor && *o[1] >= g_floor))
        return 0;
    const float t = (g_floor - y) / (*o[1] - y);
    for (int32_t k = 0; k < 3; k++)
        *o[k] = s[k] + t * (*o[k] - s[k]);
    *o[1] = g_floor;
    return 1;
}

struct Actor {
    std::string name;
    float x, y, z;
    int32_t ax, ay, az;
};

Actor actorat(zo_tbase *b, int32_t i)
{
    zo_tactor *a = zo_base_getindexedactor(b, i);
    Actor r{zo_actor_getname(a), 0, 0, 0, 0, 0, 0};
    zo_actor_getfirstpos(a, &r.x, &r.y, &r.z);
    zo_actor_getfirstang(a, &r.ax, &r.ay, &r.az);
    return r;
}

std::vector<Actor> actors(zo_tbase *b)
{
    std::vector<Actor> out;
    for (int32_t i = 0; i < zo_base_getnbactor(b); i++)
        out.push_back(actorat(b, i));
    return out;
}

bool operator==(const Actor &a, const Actor &b)
{
    return a.name == b.name && a.x == b.x && a.y == b.y && a.z == b.z && a.ax == b.ax &&
           a.ay == b.ay && a.az == b.az;
}

class BaseEditorActorTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        zo_plugin_callbackinsert("zo_world3d_testcol3dcylindercb", (zo_tfunction)&floorhook);
        g_hasfloor = false;
        g_casts = 0;
        base = zo_baseed_newbase(nullptr);
        zo_base_insertmodel(base, "tree");
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_base_setcameraang(base, 0, 1024, 0);
        zo_baseed_aquirecamera(base);
    }
    void TearDown() override
    {
        zo_base_free(base);
        BaseEditorCommandTest::TearDown();
    }
    void radius(int32_t model, float r)
    {
        zo_base_getindexedmodel(base, model)->colcylinderradius = r;
    }
    // Queues the window session (on a probe window laid out as the actor window), then
    // lets op run the window.
    void session(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_actorwindowcreate, base, queue);
    }
};

TEST_F(BaseEditorActorTest, NumberedNamesSkipTakenNamesIgnoringCase)
{
    zo_base_insertactor(base, "TREE0", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "tree1", 0, 0, 0, 0, 0, 0, 0);
    char name[512];
    zo_baseed_numberedname(base, "tree", name);
    EXPECT_STREQ(name, "tree2");
    zo_baseed_numberedname(base, "rock", name);
    EXPECT_STREQ(name, "rock0");
}

TEST_F(BaseEditorActorTest, InsertionPointByCursorModeAndFloor)
{
    float x, y, z;
    // mode 0, nothing at all: the camera
    zo_baseed_getinsertionpoint(base, 0, &x, &y, &z);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, -50.0f);
    EXPECT_EQ(z, 300.0f);
    EXPECT_EQ(g_casts, 2) << "ahead, then down";
    // a floor below only (the camera looks level): on the floor under the camera
    g_hasfloor = true;
    g_floor = 20.0f;
    zo_baseed_getinsertionpoint(base, 0, &x, &y, &z);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 20.0f);
    EXPECT_EQ(z, 300.0f);
    // looking down at the floor: where the cast ahead meets it
    ptr_tbaseed->cameraang[0] = -1024; // pitched down an eighth of a turn
    ptr_tbaseed->cameraang[1] = 0;
    zo_baseed_getinsertionpoint(base, 0, &x, &y, &z);
    EXPECT_NEAR(y, 20.0f, 1e-3);
    EXPECT_NEAR(x, 100.0f, 1e-2);
    EXPECT_NEAR(z, 300.0f - 70.0f, 1.0f) << "70 ahead for a drop of 70 at 45 degrees";
    // mode 1: the 3D cursor exactly
    ptr_tbaseed->cursorpos[0] = 1.5f, ptr_tbaseed->cursorpos[1] = -2.25f;
    ptr_tbaseed->cursorpos[2] = 7.0f;
    zo_baseed_getinsertionpoint(base, 1, &x, &y, &z);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.25f);
    EXPECT_EQ(z, 7.0f);
}

TEST_F(BaseEditorActorTest, InsertedActorGetsANumberedNameAndFacesTheCamera)
{
    zo_base_insertmodel(base, "rock");
    zo_base_insertactor(base, "TREE0", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "tree1", 0, 0, 0, 0, 0, 0, 0);
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(5, 6, 7);
    g.selects = {0};
    session([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_insertactor(base);
    drain();
    EXPECT_EQ(g.asked[0].title, "Select model");
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"tree", "rock"}));
    ASSERT_EQ(zo_base_getnbactor(base), 3);
    const Actor a = actorat(base, 2);
    EXPECT_TRUE(a == (Actor{"tree2", 5, 6, 7, 0, 1024, 0}));
    EXPECT_EQ(zo_actor_getmodelindex(zo_base_getindexedactor(base, 2)), 0);

    // cancelled: nothing
    zo_baseed_insertactor(base);
    EXPECT_EQ(zo_base_getnbactor(base), 3);
}

TEST_F(BaseEditorActorTest, CopyAndDeleteByIndexAndPickList)
{
    zo_base_insertactor(base, "tree0", 0, 1, 2, 3, 10, 20, 30);
    // an index equal to the count, or a cancelled pick list: nothing
    zo_baseed_copyactor(base, 1);
    zo_baseed_copyactor(base, -1);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(g.asked.back().title, "Select actor to copy");
    // a copy goes to the insertion point with the source's angles
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(40, 50, 60);
    session([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_copyactor(base, 0);
    drain();
    ASSERT_EQ(zo_base_getnbactor(base), 2);
    EXPECT_TRUE(actorat(base, 1) == (Actor{"tree1", 40, 50, 60, 10, 20, 30}));

    // delete until cancelled, the base camera kept
    zo_base_insertactor(base, "other", 0, 0, 0, 0, 0, 0, 0);
    g.selects = {0, 1};
    zo_baseed_deleteactor(base);
    EXPECT_EQ(titles().back(), "Select actor to delete");
    ASSERT_EQ(zo_base_getnbactor(base), 1);
    EXPECT_EQ(actorat(base, 0).name, "tree1");
    float x, y, z;
    zo_base_getcamerapos(base, &x, &y, &z);
    EXPECT_EQ(z, 300.0f);
}

TEST_F(BaseEditorActorTest, ScatterRepeatsForASeedAndDropsOntoTheFloor)
{
    zo_base_insertactor(base, "tree0", 0, 0, 0, 0, 0, 0, 0);
    g_hasfloor = true;
    g_floor = 10.0f;
    std::vector<Actor> runs[2];
    for (auto &run : runs) {
        while (zo_base_getnbactor(base) > 1)
            zo_base_deleteactor(base, 1);
        zo_sys_random = 12345;
        g.numbers = {5, 200};
        g.requests = {0}; // with collisions
        zo_baseed_copymultipleactor(base, 0);
        run = actors(base);
    }
    ASSERT_EQ(runs[0].size(), 6u);
    EXPECT_TRUE(runs[0] == runs[1]) << "the same seed places the same copies";
    const std::vector<std::string> asked = {"Number of instances", "Duplication radius",
                                            "Do you want to use collisions?"};
    EXPECT_EQ(titles(), (std::vector<std::string>{asked[0], asked[1], asked[2], asked[0], asked[1],
                                                  asked[2]}));
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"10", "0", "1024"}));
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{"1024", "1", "16384"}));
    bool spread = false;
    for (size_t i = 1; i < runs[0].size(); i++) {
        const Actor &a = runs[0][i];
        EXPECT_EQ(a.y, 10.0f) << "dropped onto the floor";
        EXPECT_LE(std::abs(a.x - 100.0f), 200.0f);
        EXPECT_LE(std::abs(a.z - 300.0f), 200.0f);
        EXPECT_TRUE(a.ax == 0 && a.az == 0 && a.ay >= 0 && a.ay <= 8191);
        EXPECT_EQ(a.name, "tree" + std::to_string(i));
        spread |= a.x != runs[0][1].x;
    }
    EXPECT_TRUE(spread);

    // no floor: every copy goes again
    g_hasfloor = false;
    const std::vector<Actor> before = actors(base);
    g.numbers = {8, 50};
    g.requests = {0};
    zo_baseed_copymultipleactor(base, 0);
    EXPECT_TRUE(actors(base) == before);
    // no instances
    g.numbers = {0};
    g.requests = {-1};
    zo_baseed_copymultipleactor(base, 0);
    EXPECT_TRUE(actors(base) == before);
}

TEST_F(BaseEditorActorTest, ScatterRemovesEveryCopyTooCloseToAnotherActor)
{
    zo_base_insertactor(base, "tree0", 0, 40, 50, 60, 0, 0, 0);
    zo_actor_setpos(zo_base_getindexedactor(base, 0), 40, 50, 60); // as the view placed it
    // without collisions the copies fill a cube around the 3D cursor in mode 1
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(40, 50, 60);
    zo_sys_random = 99;
    radius(0, 0.0f);
    g.numbers = {4, 1};
    g.requests = {-1};
    zo_baseed_copymultipleactor(base, 0);
    ASSERT_EQ(zo_base_getnbactor(base), 5) << "models without radius never overlap";
    for (int32_t i = 1; i < 5; i++) {
        const Actor a = actorat(base, i);
        EXPECT_LE(std::abs(a.x - 40.0f), 1.0f);
        EXPECT_LE(std::abs(a.y - 50.0f), 1.0f);
        EXPECT_LE(std::abs(a.z - 60.0f), 1.0f);
    }
    // with radii every copy is within reach of the source and of each other: all go,
    // also when one removal moves the next copy into the examined place
    radius(0, 10.0f);
    while (zo_base_getnbactor(base) > 1)
        zo_base_deleteactor(base, 1);
    g.numbers = {6, 1};
    g.requests = {-1};
    zo_baseed_copymultipleactor(base, 0);
    EXPECT_EQ(zo_base_getnbactor(base), 1);
    // far apart copies stay
    g.numbers = {3, 16384};
    g.requests = {-1};
    radius(0, 0.5f);
    zo_baseed_copymultipleactor(base, 0);
    EXPECT_EQ(zo_base_getnbactor(base), 4);
}

TEST_F(BaseEditorActorTest, PropertyWindowEditsAndRefusesOutOfRangeAngles)
{
    zo_base_insertmodel(base, "rock");
    zo_base_insertactor(base, "tree0", 0, 1, 2, 3, 0, 100, 0);
    zo_base_insertactor(base, "donor", 1, 0, 0, 0, 0, 0, 0);
    zo_tfield *donor = zo_field_new();
    zo_field_insertkey(donor, "speed", "4", "");
    zo_actor_setfield(zo_base_getindexedactor(base, 1), donor);
    zo_baseed_insertfield();
    zo_field_insertkey(zo_baseed_getindexedfield(0), "sound", "bell", "");
    zo_base_setcamerapos(base, 1, 2, 3);
    g_hasfloor = true;
    g_floor = 77.0f;

    g.selects = {1, 1, 0}; // Modelselect: rock; Copy field: donor; Import field: the field
    session([&](zo_twbwindow *w) {
        retype(w, "Angy", "9000");
        retype(w, "Posx", "-25");
        click(w, "Modelselect");
        click(w, "Copy field");
        click(w, "Find floor");
        click(w, "Import field");
        zotest::closeWindow(w);
    });
    ptr_tbaseed->camerapos[0] = 999.0f; // the window takes the base camera on opening
    zo_baseed_actorproperty(base, 0);
    drain();
    const Actor a = actorat(base, 0);
    EXPECT_NE(a.ay, 9000);
    EXPECT_GE(a.ay, 0);
    EXPECT_LE(a.ay, 8191);
    EXPECT_EQ(a.x, -25.0f);
    float cx, cy, cz;
    zo_actor_getpos(zo_base_getindexedactor(base, 0), &cx, &cy, &cz);
    EXPECT_EQ(cx, -25.0f) << "first and current position alike";
    EXPECT_EQ(a.y, 77.0f) << "found the floor";
    zo_tactor *actor = zo_base_getindexedactor(base, 0);
    EXPECT_EQ(zo_actor_getmodelindex(actor), 1);
    zo_tfield *field = zo_actor_getfield(actor);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "sound"), "bell") << "imported last";
    EXPECT_EQ(zo_field_getkeyindex(field, "speed"), -1);
    EXPECT_NE(zo_actor_getfield(zo_base_getindexedactor(base, 1)), field) << "a copy, not shared";
    EXPECT_EQ(ptr_tbaseed->camerapos[0], 1.0f);
    float x, y, z;
    zo_base_getcamerapos(base, &x, &y, &z);
    EXPECT_EQ(x, 1.0f) << "the camera written back on closing";
    std::vector<std::string> expect = {"Select model", "Select actor", "Select field"};
    EXPECT_EQ(titles(), expect);
}

// A middle-button drag of dx pixels over several polls at (x, y), then the release.
void middledrag(int32_t x, int32_t y, int32_t dx)
{
    sdk_input_endpoll();
    sdk_input_move(x, y);
    sdk_input_endpoll();
    sdk_input_button(zotest::InputMiddle, 1);
    sdk_input_endpoll();
    for (int32_t k = 1; k <= 4; k++) {
        sdk_input_move(x + dx * k / 4, y);
        sdk_input_endpoll();
    }
    sdk_input_button(zotest::InputMiddle, 0);
    sdk_input_endpoll();
    zotest::inputWait(2);
}

TEST_F(BaseEditorActorTest, MoveDragsTheCurrentAxisThenTheNextAllowedOne)
{
    zo_base_insertactor(base, "tree0", 0, 0, 0, 0, 0, 0, 0);
    session([&](zo_twbwindow *w) {
        click(w, "Move y"); // axes x and z left
        click(w, "Move");
        middledrag(300, 200, 40);  // x
        middledrag(300, 200, 24);  // then z, y being clear
        zotest::inputTypeKey('y'); // not allowed: the axis after z, x, stays
        middledrag(300, 200, 12);
        zotest::inputTypeKey(27);
        zotest::inputWait(2);
        zotest::closeWindow(w);
    });
    zo_baseed_actorproperty(base, 0);
    drain();
    const Actor a = actorat(base, 0);
    EXPECT_EQ(a.x, 40.0f + 12.0f) << "the first and the last drag moved x";
    EXPECT_EQ(a.y, 0.0f) << "y was not allowed";
    EXPECT_EQ(a.z, 24.0f) << "the second drag moved z";
}

TEST_F(BaseEditorActorTest, ClassSelectOffersScriptNamesAndTakesTheAnswer)
{
    zo_base_insertactor(base, "tree0", 0, 0, 0, 0, 0, 0, 0);
    zo_actor_setclassname(zo_base_getindexedactor(base, 0), "old");
    for (const char *file : {"scripts/hero.vub", "villain.vub"}) {
        zo_baseed_insertbasic();
        zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(zo_baseed_getnbbasic() - 1), file);
    }
    g.selects = {-1, -1};
    g.texts = {"typed", ""};
    session([&](zo_twbwindow *w) {
        click(w, "Classselect");
        click(w, "Classselect");
        zotest::closeWindow(w);
    });
    zo_baseed_actorproperty(base, 0);
    drain();
    ASSERT_EQ(g.asked.size(), 2u);
    EXPECT_EQ(g.asked[0].title, "Select class");
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"hero", "villain"}));
    EXPECT_STREQ(zo_actor_getclassname(zo_base_getindexedactor(base, 0)), "")
        << "the empty second answer empties the class";
    g = Dialogs{};
    g.selects = {-1};
    g.texts = {"typed"};
    session([&](zo_twbwindow *w) {
        click(w, "Classselect");
        zotest::closeWindow(w);
    });
    zo_baseed_actorproperty(base, 0);
    drain();
    EXPECT_STREQ(zo_actor_getclassname(zo_base_getindexedactor(base, 0)), "typed");
}

TEST_F(BaseEditorActorTest, CommonButtonsMoveTheActorAndTheCamera)
{
    zo_base_insertactor(base, "tree0", 0, 5, 6, 7, 0, 0, 0);
    struct Case {
        const char *button;
        int32_t cursormode;
        bool floor;
        Actor actor;     // where the actor ends
        float camera[3]; // the base camera after closing
    };
    const Case cases[] = {
        {"Goto camera", 0, false, {"tree0", 100, -50, 300, 0, 0, 0}, {100, -50, 300}},
        {"Locate", 0, false, {"tree0", 5, 6, 7, 0, 0, 0}, {5, 6, 7}},
        {"Find floor", 0, false, {"tree0", 5, 6, 7, 0, 0, 0}, {100, -50, 300}},
        {"Find floor", 0, true, {"tree0", 5, 40, 7, 0, 0, 0}, {100, -50, 300}},
        {"Cursor cast", 0, false, {"tree0", 5, 6, 7, 0, 0, 0}, {100, -50, 300}},
        {"Cursor cast", 1, false, {"tree0", -1, -2, -3, 0, 0, 0}, {100, -50, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.floor ? " over a floor" : ""));
        zo_tactor *a = zo_base_getindexedactor(base, 0);
        zo_actor_setfirstpos(a, 5, 6, 7);
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_baseed_setcursormode(c.cursormode);
        zo_baseed_setcursorpos(-1, -2, -3);
        g_hasfloor = c.floor;
        g_floor = 40.0f;
        session([&](zo_twbwindow *w) {
            click(w, c.button);
            zotest::closeWindow(w);
        });
        zo_baseed_actorproperty(base, 0);
        drain();
        EXPECT_TRUE(actorat(base, 0) == c.actor);
        float x, y, z;
        zo_base_getcamerapos(base, &x, &y, &z);
        EXPECT_EQ(x, c.camera[0]);
        EXPECT_EQ(y, c.camera[1]);
        EXPECT_EQ(z, c.camera[2]);
    }
}

TEST_F(BaseEditorActorTest, EditingAFieldLeftEmptyLeavesNone)
{
    zo_base_insertactor(base, "tree0", 0, 0, 0, 0, 0, 0, 0);
    zo_baseed_actoreditfield(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Actor field"}));
    EXPECT_EQ(zo_actor_getfield(zo_base_getindexedactor(base, 0)), nullptr);
    g.field = [](zo_tfield *f) {
        zo_field_insertkey(f, "k", "v", "");
        return f;
    };
    g.selects = {0};
    zo_baseed_actoreditfield(base, -1);
    EXPECT_EQ(g.asked[1].title, "Select actor");
    EXPECT_EQ(zo_field_getnbkey(zo_actor_getfield(zo_base_getindexedactor(base, 0))), 1);
    zo_baseed_actoreditfield(base, 5); // out of range: nothing asked
    EXPECT_EQ(g.asked.size(), 3u);
}

TEST(BaseEditorDragAxes, KeysAndReleasesStepThroughTheAllowedAxes)
{
    struct Case {
        int32_t mask;
        int32_t first;
        std::vector<std::pair<int32_t, int32_t>> next; // dragged state -> state after
    };
    const int32_t none = ZO_BASEED_DRAGNONE;
    const Case cases[] = {
        {7, 0, {{1, 2}, {3, 4}, {5, 0}, {0, 0}, {2, 2}}},
        {0, none, {{7, none}}},
        {1, 0, {{1, 0}}},
        {2, 2, {{3, 2}}}, // y alone stays y after a drag
        {4, 4, {{5, 4}}},
        {5, 0, {{1, 4}, {5, 0}}},
        {6, 2, {{3, 4}, {5, 2}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_baseed_dragfirstaxis(c.mask), c.first) << c.mask;
        for (const auto &n : c.next)
            EXPECT_EQ(zo_baseed_dragnextaxis(n.first, c.mask), n.second)
                << c.mask << " from " << n.first;
    }
    // a key selects only an allowed axis
    EXPECT_EQ(zo_baseed_dragkeyaxis(0, 5, 'y'), 0) << "Move y clear keeps the axis";
    EXPECT_EQ(zo_baseed_dragkeyaxis(0, 7, 'Y'), 2);
    EXPECT_EQ(zo_baseed_dragkeyaxis(2, 7, 'z'), 4);
    EXPECT_EQ(zo_baseed_dragkeyaxis(4, 7, 'x'), 0);
    EXPECT_EQ(zo_baseed_dragkeyaxis(none, 0, 'x'), none);
    EXPECT_EQ(zo_baseed_dragkeyaxis(2, 7, 'q'), 2);
}

TEST_F(BaseEditorActorTest, PicturesInsertedUntilCancelledAndEditedInRange)
{
    // the paint program's loader asks for files until none is chosen
    // the same file holds another picture when it is chosen the second time
    g.beforefile = [](size_t call) {
        zo_tbitmap *picture = zo_bitmap_create("leaf", call == 0 ? 4 : 8, 4, 32);
        zo_bitmap_saveall(picture, "leaf.tga");
        zo_bitmap_free(picture);
    };
    g.files = {"leaf.tga", "leaf.tga"};
    zo_baseed_insertbitmap(base);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Load picture", "Load picture", "Load picture"}));
    ASSERT_EQ(zo_base_getnbbitmap(base), 1) << "one entry for one picture name";
    EXPECT_EQ(zo_bitmap_getsizex(zo_base_getindexedbitmap(base, 0)), 8) << "the second";

    // out of range and cancelled edits ask nothing more
    g.asked.clear();
    zo_baseed_editbitmap(base, zo_base_getnbbitmap(base));
    zo_baseed_editbitmap(base, -2);
    EXPECT_TRUE(g.asked.empty());
    zo_baseed_editbitmap(base, -1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select bitmap"}));

    // delete until the list is empty and closed
    g.selects = {0, 0};
    zo_baseed_deletebitmap(base);
    EXPECT_EQ(zo_base_getnbbitmap(base), 0);
    EXPECT_EQ(g.asked.back().title, "Select bitmap to delete");
    EXPECT_TRUE(g.asked.back().entries.empty());
    zo_file_kill("leaf.tga");
}

} // namespace
