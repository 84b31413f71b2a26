// The display pass of a base: levels of detail by distance, the locked display, the
// dynamic light of actors, actor shadows near and far, the 2D label, the attached
// chains and a second pass in one frame.
#include <cmath>
#include <string>
#include <vector>

#include "engine/3d/render/zo_shadow3d.h"
#include "engine/base/tests/base_fixture.h"

namespace
{

// The counter lives inside the function and is handed out by reference, so the callback and the
// tests change the same number. It outlasts a test, which is why SetUp clears it.
int32_t &actorbegins()
{
    static int32_t n = 0;
    return n;
}
// Called by the display at the start of each actor it draws, which makes the counter the number of
// actors drawn since it was last cleared.
int32_t countbegin()
{
    actorbegins()++;
    return 0;
}

// Whether the skin's scene at the level was posed for the camera this frame (posing
// puts the camera into the scene's space): the other levels keep the mark.
const float unposed = -1.0f;
// Levels the skin does not have are skipped. To be used between two frames, so that only the
// second one can remove a mark.
void markunposed(zo_tskin *skin)
{
    for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++)
        if (zo_tscn3d *s = zo_skin_getscn3d(skin, level))
            s->cameraz = unposed;
}
// A missing level reads as not posed. The mark is an ordinary number, so a camera at exactly -1 in
// a scene's space would look unposed too.
bool posedat(zo_tskin *skin, int32_t level)
{
    zo_tscn3d *s = zo_skin_getscn3d(skin, level);
    return s && s->cameraz != unposed;
}

} // namespace

class BaseDisplayTest : public BaseRunTest
{
protected:
    void SetUp() override
    {
        BaseRunTest::SetUp();
        actorbegins() = 0;
        // Registered for each test, so every drawn actor of this fixture's tests passes through
        // countbegin().
        zo_plugin_callbackinsert("zo_base_display3dactorbegincb", (zo_tfunction)&countbegin);
    }

    // A light of the base's table with the roles given, at (x, y, z).
    static zo_tlight *addlight(zo_tbase *b, const char *name, int32_t flags, float x, float y,
                               float z, float radius, int32_t r, int32_t g, int32_t bl)
    {
        zo_base_insertlight(b, name);
        // The new light is fetched as the last one of the table; this holds only while
        // zo_base_insertlight appends.
        zo_tlight *l = zo_base_getindexedlight(b, zo_base_getnblight(b) - 1);
        l->flags = flags;
        zo_light_setfirstpos(l, x, y, z);
        zo_light_setradius(l, radius);
        zo_light_setcolor(l, r, g, bl);
        return l;
    }
};

TEST_F(BaseDisplayTest, TheLevelOfDetailFollowsTheDistanceWithTheBoundsIncluded)
{
    struct Case {
        float distance;
        int32_t level;
    };
    // 1023 and 2047 are the last distances tested for levels 0 and 1; 2048 already takes level 2.
    const Case cases[] = {{300.0f, 0}, {1023.0f, 0}, {1500.0f, 1}, {2047.0f, 1}, {2048.0f, 2}};
    for (const Case &c : cases) {
        zo_tbase *base = keep(zo_base_new());
        addmodel(base, "lod", {8}, {"lvod0_body", "lvod1_body", "lvod2_body"});
        // The camera stands at the origin and looks along -z, so an actor at z = -1500 is 1500
        // away.
        addactor(base, "a", 0, 0, 0, -c.distance);
        zo_base_install(base);
        zo_tskin *skin = base->model[0].skin;
        // Without this check a skin lacking the third level would pass as "not posed" in the cases
        // that expect another level.
        ASSERT_NE(zo_skin_getscn3d(skin, 2), nullptr);
        // The first frame only warms up, as an actor is not seen until the one after. The marks go
        // in between, so what is read below comes from the second frame alone.
        frame(base);
        markunposed(skin);
        frame(base);
        EXPECT_EQ(base->actor[0].cameradistance, c.distance);
        // All three levels are looked at, so the right level must be posed and the other two must
        // not.
        for (int32_t level = 0; level < 3; level++)
            EXPECT_EQ(posedat(skin, level), level == c.level)
                << "distance " << c.distance << ", level " << level;
        zo_base_uninstall(base);
    }
}

TEST_F(BaseDisplayTest, ALockedDisplayRunsTheLabelEndsTheWorldUndrawnAndEmptiesTheLights)
{
    zo_tbase *base = newbase();
    // The script counts the runs of its own display3d label, which shows whether the base's label
    // was called, independent of anything being drawn.
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim display3druns,int\n"
                                  "label display3d\n"
                                  "display3druns += 1\n"
                                  "end 0\n"}));
    // a crate of the world's sector in view
    zo_tscn3d *sector = base->world->sector[0].scene;
    zo_scn3d_createbox(sector, "crate", 0, 0, -300, 20, 20, 20, 0, 2, 255, 90, 90, 90);
    zo_scn3d_check(sector);
    // Comes after the crate is in the sector, so that the octree covers the new box.
    zo_world3d_insertoctree(base->world);
    addactor(base, "a", 0, 0, 0, -300);
    addlight(base, "l", ZO_LIGHT_WORLD, 0, 0, -200, 500, 255, 255, 255);
    zo_base_install(base);
    frame(base);
    // Cleared after the warm-up frame, so the vertices counted are those of one frame. The label's
    // counter is not cleared: it reads 2, while the actor was drawn only in the second frame and
    // counts 1.
    recorder->clear();
    frame(base);
    EXPECT_EQ(vint("display3druns"), 2);
    EXPECT_GT(recorder->count("render3dvertex"), 0) << "world and actor drawn";
    EXPECT_EQ(actorbegins(), 1);
    EXPECT_EQ(immediatelights(base), 0) << "the frame's lights are gone after it";

    zo_base_lockdisplay(base);
    recorder->clear();
    // The frame is run step by step here, so that the immediate lights can be read between the
    // start and the display.
    zo_base_startmanage(base);
    EXPECT_EQ(immediatelights(base), 0) << "no light launched while the display is locked";
    // Launched by hand, because the base adds none while locked; without it the final count of 0
    // would prove nothing.
    zo_base_launchimmediatelight(base, nullptr, 0, 0, 0, -250, 255, 0, 0, 100, 0);
    EXPECT_EQ(immediatelights(base), 1);
    zo_base_endmanage(base);
    zo_base_flush(base);
    EXPECT_EQ(vint("display3druns"), 3) << "the base's 3D label still runs";
    EXPECT_EQ(recorder->count("render3dvertex"), 0) << "the world's display ends undrawn";
    EXPECT_EQ(actorbegins(), 1) << "no actor drawn";
    // The actor still stands in front of the camera and was visible a frame ago, so the flag must
    // have been cleared.
    EXPECT_EQ(base->actor[0].flags & ZO_ACTOR_VISIBLE, 0u);
    EXPECT_EQ(immediatelights(base), 0) << "the immediate lights are emptied all the same";
}

// Type 1 sums the lights as an environment colour; a light beyond its radius (but
// within radius + size) takes light away: its factor 1 - d / radius is not bounded.
TEST_F(BaseDisplayTest, DynamicLightTypeOneSumsLightsAndAFarLightDarkens)
{
    zo_tbase *base = newbase();
    base->model[0].dynamiclighttype = 1;
    addactor(base, "a", 0, 0, 0, -300);
    const int32_t actorlight = ZO_LIGHT_ACTOR;
    addlight(base, "ambient", actorlight | ZO_LIGHT_AMBIENT, 0, 0, -300, 1000, 200, 200, 200);
    // size = the larger of height 100 and radius 20; d = radius + size / 2 = 150
    addlight(base, "red", actorlight, 150, 0, -300, 100, 255, 0, 0);
    // This light and the next sit right at the actor with full white: were either counted, green
    // and blue would rise above 200.
    addlight(base, "off", actorlight | ZO_LIGHT_DISABLED, 0, 0, -300, 100, 255, 255, 255);
    addlight(base, "world only", ZO_LIGHT_WORLD, 0, 0, -300, 100, 255, 255, 255);
    zo_base_install(base);
    frame(base);
    frame(base);
    float r = 0, g = 0, b = 0;
    zo_scn3d_getenvlightcolor(zo_skin_getscn3d(base->model[0].skin, 0), &r, &g, &b);
    // The red light is 150 away with radius 100, inside 100 + 100, so its factor is 1 - 150 / 100
    // = -0.5 and it adds 255 * -0.5 = -127.5. That leaves 72.5 of the ambient 200; green and blue
    // stay at 200 because the red light has none of them.
    EXPECT_NEAR(r, 200.0f - 127.5f, 0.01f);
    EXPECT_NEAR(g, 200.0f, 0.01f);
    EXPECT_NEAR(b, 200.0f, 0.01f);
}

// A light's radius comes from the file: one that is not a number, or so small that its
// falloff overflows, still gives defined light factors to either kind of dynamic light.
TEST_F(BaseDisplayTest, DynamicLightOfAnyRadiusStaysDefined)
{
    for (int32_t type : {1, 2}) {
        SCOPED_TRACE(type);
        zo_tbase *base = newbase();
        base->model[0].dynamiclighttype = type;
        addactor(base, "a", 0, 0, 0, -300);
        // Every ordered comparison with a NaN is false, so a range check on this radius goes the
        // same way at any distance.
        addlight(base, "nan", ZO_LIGHT_ACTOR, 0, 0, -300, std::nanf(""), 255, 255, 255);
        // At an offset of 50 the quotient is about 50 / 1e-30 = 5e31, far beyond what an int32_t
        // can hold.
        addlight(base, "tiny", ZO_LIGHT_ACTOR, 50, 0, -300, 1e-30f, 255, 255, 255);
        zo_base_install(base);
        // baked colours that a light factor of any size would overflow
        zo_tscn3d *scene = zo_skin_getscn3d(base->model[0].skin, 0);
        // Runs after the install, which provides the skin's scene. Component 0 is left alone; 1 to
        // 3 get the high value.
        for (int32_t k = 0; k < scene->nbobj3d; k++)
            for (int32_t i = 0; i < scene->obj3d[k].nbfacepoint; i++)
                for (int32_t c = 1; c < 4; c++)
                    scene->obj3d[k].facepoint[i].bakedcolor[c] = 200;
        actorbegins() = 0;
        frame(base);
        frame(base);
        // No colour is compared: the test asks that both frames run through and that the actor was
        // really drawn, so the light code cannot have been skipped unnoticed.
        EXPECT_GT(actorbegins(), 0) << "the actor was drawn";
        zo_base_uninstall(base);
    }
}

// Which look the shadow projector was given last tells which shadow an actor cast.
TEST_F(BaseDisplayTest, ActorShadowsAreProjectedNearAndFlattenedFarOrOntoTheSectorsPlane)
{
    struct Case {
        const char *what;
        float distance;
        bool planeentry;
        int32_t entrysector; // the entry's sector index, -1: the actor's
        int32_t render;      // what the projector was set to last; -1 nothing
        int32_t red;
    };
    // The distance picks the kind of shadow: 300 is near, 800 far, 1100 casts nothing. A plane
    // entry replaces the far look by its own (7 and 33) in its sector; if it belongs to another
    // sector, the far actor casts no shadow at all, not even the flat one.
    const Case cases[] = {
        {"near", 300, false, -1, ZO_BASE_NEARSHADOWRENDER, 128},
        {"far", 800, false, -1, 2, 0},
        {"far over a plane entry of its sector", 800, true, -1, 7, 33},
        {"far with the plane entry elsewhere", 800, true, 5, -1, -1},
        {"beyond the second distance", 1100, false, -1, -1, -1},
    };
    // Set before the bases are installed, since ZO_BASE_SHADOW is expected right after the
    // install.
    setoption("render_shadow", "1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbase *base = newbase();
        addactor(base, "a", 0, 0, 0, -c.distance);
        // Moves along with the actor, so the light has the same offset in each case and only the
        // camera's distance differs.
        addlight(base, "sun", ZO_LIGHT_SHADOW, 0, -500, -c.distance, 2000, 255, 255, 255);
        if (c.planeentry) {
            zo_base_insertshadow(base, "sector_null", "");
            zo_base_setshadowrender(base, 0, 7);
            zo_base_setshadowcolor(base, 0, 200, 33, 44, 55);
        }
        zo_base_install(base);
        ASSERT_TRUE(base->flags & ZO_BASE_SHADOW);
        if (c.planeentry) {
            ASSERT_NE(base->shadow[0].sectorscn3d, nullptr) << "the sector was found";
            // Overwritten after the install, which looks up the sector by its name; before it the
            // value would not last.
            if (c.entrysector >= 0)
                base->shadow[0].sectorindex = c.entrysector;
        }
        // The base's flag alone is not enough: the actor must also ask for a shadow.
        base->actor[0].flags |= ZO_ACTOR_SHADOW;
        frame(base);
        // The projector is shared and keeps its last look, so it is marked with -1 after the
        // warm-up frame. A -1 left at the end means that no shadow was set up in the second frame.
        ptr_tshadow3d->render = -1;
        ptr_tshadow3d->red = -1;
        frame(base);
        EXPECT_EQ(ptr_tshadow3d->render, c.render);
        EXPECT_EQ(ptr_tshadow3d->red, c.red);
        zo_base_uninstall(base);
    }
}

TEST_F(BaseDisplayTest, TheTwoDimensionalLabelDoesNotRunWhenTheDriverRenders)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim display2druns,int\n"
                                  "label display2d\n"
                                  "display2druns += 1\n"
                                  "end 0\n"}));
    zo_base_install(base);
    // A precondition: if the engine drew in software, a count of 0 would say nothing about the
    // driver's case.
    ASSERT_TRUE(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE);
    frame(base);
    EXPECT_EQ(vint("display2druns"), 0);
}

TEST_F(BaseSoftTest, TheTwoDimensionalLabelRunsWhenTheEngineDrawsInSoftware)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim display2druns,int\n"
                                  "label display2d\n"
                                  "display2druns += 1\n"
                                  "end 0\n"}));
    zo_base_install(base);
    // The opposite precondition to the test above, with the same script.
    ASSERT_FALSE(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE);
    frame(base);
    frame(base);
    // The label runs from the first frame on, unlike an actor, which is drawn only from the
    // second.
    EXPECT_EQ(vint("display2druns"), 2);
}

TEST_F(BaseDisplayTest, AttachedActorsAreDrawnOnlyThroughTheirParent)
{
    zo_tbase *base = newbase();
    addactor(base, "parent", 0, 0, 0, -300);
    addactor(base, "hidden", 0, 0, 0, -300);
    addactor(base, "shown", 0, 0, 0, -300);
    zo_base_install(base);
    zo_tactor *parent = &base->actor[0], *hidden = &base->actor[1], *shown = &base->actor[2];
    // Both actors hang on the same object of the parent's first level; it is read after the
    // install, when the skin is there.
    zo_tobj3d *point = &zo_skin_getscn3d(parent->model->skin, 0)->obj3d[0];
    zo_actor_link(hidden, parent, point, nullptr, nullptr);
    zo_actor_link(shown, parent, point, nullptr, nullptr);
    // The hidden actor must come first in the chain: only then does reaching the shown one prove
    // that a skipped link does not end the walk.
    ASSERT_EQ(parent->nextattached, hidden);
    hidden->flags &= ~ZO_ACTOR_DISPLAY;
    frame(base);
    frame(base);
    EXPECT_TRUE(parent->flags & ZO_ACTOR_VISIBLE);
    EXPECT_FALSE(hidden->flags & ZO_ACTOR_VISIBLE) << "skipped, the chain goes on";
    EXPECT_TRUE(shown->flags & ZO_ACTOR_VISIBLE);
    // An attached actor takes its camera distance from the parent.
    EXPECT_EQ(shown->cameradistance, parent->cameradistance);
    EXPECT_EQ(actorbegins(), 2) << "parent and shown; the first frame sees nothing yet";

    // a parent that is not drawn takes its chain with it
    struct Case {
        const char *what;
        // A plain function pointer; the lambdas below capture nothing and so convert to it.
        void (*change)(zo_tactor *);
    };
    // Three separate reasons for not drawing the parent. In each the attached actor itself is left
    // unchanged and displayable, so only the parent can be the cause.
    const Case cases[] = {
        {"custom skin", [](zo_tactor *p) { p->model->customskin = p; }},
        {"invalid animation", [](zo_tactor *p) { p->currentanim = p->nextanim = 5; }},
        {"not displayed", [](zo_tactor *p) { p->flags &= ~ZO_ACTOR_DISPLAY; }},
    };
    for (const Case &c : cases) {
        c.change(parent);
        actorbegins() = 0;
        // One frame is enough here, as the frames above have already done the warm-up.
        frame(base);
        EXPECT_FALSE(shown->flags & ZO_ACTOR_VISIBLE) << c.what;
        EXPECT_EQ(actorbegins(), 0) << c.what;
        // Undoes all three changes whichever case ran, so that no reason carries over to the next
        // case.
        parent->model->customskin = nullptr;
        parent->currentanim = parent->nextanim = 0;
        parent->flags |= ZO_ACTOR_DISPLAY;
    }
}

TEST_F(BaseDisplayTest, ASecondDisplayPassInOneFrameIsRefused)
{
    zo_tbase *base = newbase();
    addactor(base, "a", 0, 0, 0, -300);
    zo_base_install(base);
    frame(base);
    actorbegins() = 0;
    zo_base_startmanage(base);
    // Uses up the one display that zo_base_startmanage allows. The flush below tries to display
    // again and gets the error instead of a second drawing.
    zo_base_forcedisplay(base);
    EXPECT_EQ(actorbegins(), 1);
    EXPECT_FALSE(reported("Error, zo_base::startdisplay() was not called!"));
    zo_base_endmanage(base);
    zo_base_flush(base);
    EXPECT_TRUE(reported("Error, zo_base::startdisplay() was not called!"));
    EXPECT_EQ(actorbegins(), 1) << "nothing drawn the second time";
    // A new start allows a new display: one actor from the forced pass and one from this frame
    // make 2.
    frame(base);
    EXPECT_EQ(actorbegins(), 2) << "the next frame displays again";
}

// A static shadow entry gives the projector its look while its object is nearer the
// camera than its second distance; a plane entry only marks its sector.
TEST_F(BaseDisplayTest, StaticShadowEntriesProjectWithinTheirDistance)
{
    struct Case {
        float distancelod2;
        bool lit;
    };
    setoption("render_shadow", "1");
    // The object's distance is below 5000 but can never be below 0, so the second case switches
    // the shadow off by distance alone.
    for (const Case &c : {Case{5000.0f, true}, Case{0.0f, false}}) {
        zo_tbase *base = newbase();
        zo_tscn3d *sector = base->world->sector[0].scene;
        zo_base_insertshadow(base, "sector_null", sector->obj3d[0].name);
        zo_base_setshadowrender(base, 0, 11);
        zo_base_setshadowcolor(base, 0, 255, 66, 77, 88);
        zo_base_setshadowdistancelod2(base, 0, c.distancelod2);
        // This entry has no look set. It comes after the first one, so the 11 and 77 expected
        // below also show that it does not replace that look.
        zo_base_insertshadow(base, "sector_null", "");
        addlight(base, "sun", ZO_LIGHT_SHADOW, 0, -500, 0, 2000, 255, 255, 255);
        zo_base_install(base);
        frame(base);
        // The projector keeps its last look between frames and bases; the marks make sure that the
        // values read below come from the next frame.
        ptr_tshadow3d->render = -1;
        ptr_tshadow3d->green = -1;
        frame(base);
        EXPECT_EQ(ptr_tshadow3d->render, c.lit ? 11 : -1) << c.distancelod2;
        EXPECT_EQ(ptr_tshadow3d->green, c.lit ? 77 : -1) << c.distancelod2;
        zo_base_uninstall(base);
    }
}

// Visibility: the actor's sector is renewed every time; a displayed actor whose
// cylinder the camera sees is marked visible.
TEST_F(BaseDisplayTest, VisibilityFollowsTheCameraAndTheDisplayFlag)
{
    zo_tbase *base = newbase();
    addactor(base, "a", 0, 0, 0, -300);
    zo_base_install(base);
    frame(base); // the world's sectors are drawn once
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    struct Case {
        const char *what;
        float z;
        bool displayed;
        bool visible;
    };
    // The camera looks along -z from the origin, so z = 300 lies behind it.
    const Case cases[] = {
        {"in front", -300.0f, true, true},
        {"behind the camera", 300.0f, true, false},
        {"in front, not displayed", -300.0f, false, false},
    };
    for (const Case &c : cases) {
        a->posz = c.z;
        // Made invalid so that the 0 below must be freshly computed, also for an actor that is
        // behind the camera or not displayed.
        a->currentsector = -1;
        a->flags = c.displayed ? (a->flags | ZO_ACTOR_DISPLAY) : (a->flags & ~ZO_ACTOR_DISPLAY);
        // Set beforehand in all cases, so that a result of not visible proves that the call clears
        // the flag and does not merely leave it unset.
        a->flags |= ZO_ACTOR_VISIBLE;
        zo_actor_computevisibility(base, a);
        EXPECT_EQ((a->flags & ZO_ACTOR_VISIBLE) != 0, c.visible) << c.what;
        EXPECT_EQ(a->currentsector, 0) << c.what;
    }
    // Nothing to compare: a missing base or actor must only return without touching the other.
    zo_actor_computevisibility(nullptr, a);
    zo_actor_computevisibility(base, nullptr);
}
