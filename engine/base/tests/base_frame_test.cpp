// The frame of an installed base: the order of its steps seen through the hook slots,
// the manage passes, the lock, the automat step, projectile removal, and the animation
// step of an actor (pause, restart of a new animation, blending).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/tests/base_fixture.h"

namespace
{

// Records the order of a frame's steps so that a test can compare it with an expected list. The
// functions registered by hooks() call add, which first copies in what the recording back end
// logged since the previous hook, so driver steps and hook steps form one sequence. The record is
// shared by the tests: the fixtures reset it in SetUp, and a test that watches a later frame
// resets it again after a first frame has run.
struct Trace {
    std::vector<std::string> steps;
    std::vector<int32_t> passes;
    int32_t manageanswer = 0; // what the manage hook answers on pass 0
    zotest::Render3DRecorder *recorder = nullptr;
    size_t logged = 0;

    // Steps the back end logged since the last hook, then the hook itself.
    void add(const std::string &hook)
    {
        const auto &log = recorder->log();
        // The index stays where the scan stopped, so no log entry is taken twice. A driver step
        // lands before the hook that found it, and one logged after the last hook stays unseen
        // until add is called again.
        for (; logged < log.size(); logged++)
            if (log[logged].op == "render3dstart" || log[logged].op == "render3dstop" ||
                log[logged].op == "screenflush3d" || log[logged].op == "render3dclearscreen")
                steps.push_back(log[logged].op);
        steps.push_back(hook);
    }
    static Trace &get()
    {
        // A function static, because the hooks are plain functions registered by address and have
        // no fixture to reach. It outlives each test, recorder pointer included.
        static Trace t;
        return t;
    }
};

int32_t begin3d()
{
    Trace::get().add("display3dbegin");
    return 0;
}
int32_t managehook()
{
    Trace &t = Trace::get();
    // Parameter 1 of this hook is the pass number, counted from 0.
    const int32_t pass = zo_plugin_callbackgetintparameter(1);
    t.passes.push_back(pass);
    t.add("manage");
    // Answering 0 from pass 1 on ends the passes: with manageanswer 1 the hook sees 0 and 1, with
    // 0 it sees pass 0 alone.
    return pass == 0 ? t.manageanswer : 0;
}
int32_t actorbegin()
{
    Trace::get().add("actorbegin");
    return 0;
}
int32_t actorend()
{
    Trace::get().add("actorend");
    return 0;
}
int32_t end3d()
{
    Trace::get().add("display3dend");
    return 0;
}
int32_t display2d()
{
    Trace::get().add("display2d");
    return 0;
}

void hooks()
{
    zo_plugin_callbackinsert("zo_base_display3dbegincb", (zo_tfunction)&begin3d);
    zo_plugin_callbackinsert("zo_base_managecb", (zo_tfunction)&managehook);
    zo_plugin_callbackinsert("zo_base_display3dactorbegincb", (zo_tfunction)&actorbegin);
    zo_plugin_callbackinsert("zo_base_display3dactorendcb", (zo_tfunction)&actorend);
    zo_plugin_callbackinsert("zo_base_display3dendcb", (zo_tfunction)&end3d);
    zo_plugin_callbackinsert("zo_base_display2dcb", (zo_tfunction)&display2d);
}

} // namespace

class BaseOrderTest : public BaseRunTest
{
protected:
    void SetUp() override
    {
        BaseRunTest::SetUp();
        Trace::get() = Trace();
        // Must follow the reset, which sets the pointer to null, and add reads the log through it
        // without a check.
        Trace::get().recorder = recorder.get();
    }
};

// With the driver rendering: the world's display opens the back end's frame before the
// begin hook and closes it after the end hook; the flush presents and clears after it.
TEST_F(BaseOrderTest, TheDriversFrameSitsInsideTheBasesFrame)
{
    zo_tbase *base = newbase();
    addactor(base, "seen", 0, 0, 0, -300);
    hooks();
    zo_base_install(base);
    frame(base);
    Trace &t = Trace::get();
    // The first frame goes unchecked, since visibility depends on the frame before. The reset also
    // drops the recorder and sets logged to 0, so both are given again; starting at the log's
    // present size keeps the first frame's entries out.
    t = Trace();
    t.recorder = recorder.get();
    t.logged = recorder->log().size();
    frame(base);
    // display3dend is the last hook to fire here, so this extra call is what gathers the stop,
    // flush and clear logged after it.
    t.add("next frame");
    // The display2d hook is registered too but has no entry here, while the software frame below
    // lists it last.
    const std::vector<std::string> expected = {
        "render3dstart", "display3dbegin", "manage",        "actorbegin",          "actorend",
        "display3dend",  "render3dstop",   "screenflush3d", "render3dclearscreen", "next frame",
    };
    EXPECT_EQ(t.steps, expected);
}

class BaseFrameTest : public BaseSoftTest
{
protected:
    // BaseSoftTest clears engineflags in its constructor, so the value is already 0 when the
    // inherited SetUp runs.
    void SetUp() override
    {
        BaseSoftTest::SetUp();
        Trace::get() = Trace();
        Trace::get().recorder = recorder.get();
    }
};

TEST_F(BaseFrameTest, HookSlotsSeeTheStepsOfOneFrameInOrder)
{
    zo_tbase *base = newbase();
    addactor(base, "seen", 0, 0, 0, -300);
    hooks();
    zo_base_install(base);
    frame(base); // visibility follows the sectors the last frame drew
    Trace &t = Trace::get();
    t = Trace();
    t.recorder = recorder.get();
    t.logged = recorder->log().size();
    frame(base);
    const std::vector<std::string> expected = {
        "display3dbegin", "manage", "actorbegin", "actorend", "display3dend", "display2d",
    };
    std::vector<std::string> hooksonly;
    // rfind from position 0 tests for the prefix. It drops render3dstart, render3dstop and
    // render3dclearscreen but would keep screenflush3d, so a flush logged before the display2d
    // hook would fail the comparison.
    for (const std::string &s : t.steps)
        if (s.rfind("render3d", 0) != 0)
            hooksonly.push_back(s);
    EXPECT_EQ(hooksonly, expected);
    EXPECT_EQ(t.passes, std::vector<int32_t>{0}) << "no scripts and no more asked: one pass";
}

TEST_F(BaseFrameTest, TheManageHookRunsAgainOnlyWhileItAsksForMore)
{
    zo_tbase *base = newbase();
    hooks();
    // Has to come after SetUp, whose reset puts the answer back to 0.
    Trace::get().manageanswer = 1;
    zo_base_install(base);
    frame(base);
    EXPECT_EQ(Trace::get().passes, (std::vector<int32_t>{0, 1}));
}

// The display hooks run with the base and the actor; the lock leaves the base's part
// of the frame running and freezes the actors.
TEST_F(BaseFrameTest, TheLockFreezesActorsAndKeepsTheBaseScriptAndDisplay)
{
    zo_tbase *base = newbase({8});
    // Each manage label pops the pass number it is given and ends with 0, so its counter grows by
    // one per frame in which it runs.
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim baseruns,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "baseruns += 1\n"
                                  "end 0\n",
                                  "class walker\n"
                                  "dim walkerruns,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "walkerruns += 1\n"
                                  "end 0\n"}));
    addactor(base, "w", 0, 0, 0, -300, "walker");
    hooks();
    zo_base_install(base);
    zo_tactor *w = zo_base_getindexedactor(base, 0);
    frame(base);
    EXPECT_EQ(vint("baseruns"), 1);
    EXPECT_EQ(vint("walkerruns"), 1);
    const int32_t count = w->nextanimcount;
    // After a frame animcount is the position in use and nextanimcount the one for the next frame,
    // already ahead by the forced 16 ms.
    EXPECT_EQ(count, w->animcount + 16);

    zo_base_lock(base);
    // The steps are cleared but the passes are not: the actorbegin found below must come from the
    // locked frame, while the two passes counted are one from each frame.
    Trace::get().steps.clear();
    frame(base);
    EXPECT_EQ(vint("baseruns"), 2) << "the base script runs while locked";
    EXPECT_EQ(vint("walkerruns"), 1) << "actor scripts do not";
    EXPECT_EQ(w->nextanimcount, count) << "nor does the animation";
    EXPECT_EQ(Trace::get().passes.size(), 2u) << "the manage hook does";
    EXPECT_NE(std::find(Trace::get().steps.begin(), Trace::get().steps.end(), "actorbegin"),
              Trace::get().steps.end())
        << "and so does the display";
}

TEST_F(BaseFrameTest, ForcingTheAutomatsFromTheManageLabelRunsThemOncePerFrame)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim flagsseen,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "zo_base_forcemanageautomat(zo_base_getinstalledbase())\n"
                                  "flagsseen = 1\n"
                                  "end 0\n"}));
    zo_base_install(base);
    // The frame is driven step by step because frame() would hide the flag's state between
    // start-manage, which clears it, and end-manage, which runs the label that sets it.
    zo_base_startmanage(base);
    EXPECT_EQ(base->flags & ZO_BASE_AUTOMATMANAGED, 0u);
    zo_base_endmanage(base);
    EXPECT_EQ(vint("flagsseen"), 1);
    EXPECT_TRUE(base->flags & ZO_BASE_AUTOMATMANAGED) << "managed once, from the label";
    zo_base_flush(base);
    zo_base_startmanage(base);
    EXPECT_EQ(base->flags & ZO_BASE_AUTOMATMANAGED, 0u) << "the next frame clears it";
    zo_base_endmanage(base);
    zo_base_flush(base);
}

TEST_F(BaseFrameTest, APausedActorKeepsItsCountersAndANewAnimationStartsAtItsFirstKey)
{
    zo_tbase *base = newbase({8, 20});
    addactor(base, "a", 0, 0, 0, -300);
    zo_base_install(base);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    zo_tskin *skin = a->model->skin;
    frame(base);
    frame(base);
    // Kept to compare with the paused frame, which still brings animcount up to the pending
    // nextanimcount but adds nothing to it, so the two become equal.
    const int32_t count = a->animcount, next = a->nextanimcount;
    EXPECT_NE(count, zo_skin_initanim(skin, 0)) << "the animation moved on";

    a->flags |= ZO_ACTOR_PAUSEANIM;
    frame(base);
    EXPECT_EQ(a->nextanimcount, next) << "no time added while paused";
    EXPECT_EQ(a->animcount, next);
    EXPECT_EQ(a->animevent & ZO_ACTOR_ANIMCHANGED, 0);

    // A requested animation is taken up even while paused: both counters go to its first key, and
    // the changed event lasts for that one frame.
    a->nextanim = 1;
    frame(base);
    EXPECT_EQ(a->currentanim, 1);
    EXPECT_EQ(a->animcount, zo_skin_initanim(skin, 1)) << "restarted at the first key";
    EXPECT_EQ(a->nextanimcount, a->animcount);
    EXPECT_TRUE(a->animevent & ZO_ACTOR_ANIMCHANGED);
    frame(base);
    EXPECT_EQ(a->animcount, zo_skin_initanim(skin, 1)) << "still paused";
    EXPECT_EQ(a->animevent & ZO_ACTOR_ANIMCHANGED, 0);
}

TEST_F(BaseFrameTest, BlendingGrowsByTheFrameTimeUntilItReachesOne)
{
    zo_tbase *base = newbase({8, 20});
    addactor(base, "a", 0, 0, 0, -300);
    zo_base_install(base);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    // Precondition of the growth below; the flag is among those an actor has after install.
    ASSERT_TRUE(a->flags & ZO_ACTOR_BLENDANIM);
    a->blendfactor = 0.5f;
    frame(base);
    // 0.048 for a 16 ms frame is 0.003 per millisecond, so the factor goes from 0.5 to 0.548 and
    // then to 0.596.
    EXPECT_FLOAT_EQ(a->blendfactor, 0.5f + 0.048f);
    frame(base);
    EXPECT_FLOAT_EQ(a->blendfactor, 0.5f + 2 * 0.048f);
    // Starting above one shows that the factor is cut back to exactly 1, not merely stopped from
    // growing.
    a->blendfactor = 1.25f;
    frame(base);
    EXPECT_EQ(a->blendfactor, 1.0f) << "held at one";
    a->flags &= ~ZO_ACTOR_BLENDANIM;
    a->blendfactor = 0.25f;
    frame(base);
    EXPECT_EQ(a->blendfactor, 1.0f) << "without blending";
}

// A projectile flagged for removal leaves the list in the pass, after its own label.
TEST_F(BaseFrameTest, AFlaggedProjectileIsRemovedInThePassAfterItsLabel)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class bullet\n"
                                  "dim bulletruns,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "bulletruns += 1\n"
                                  "end 0\n"}));
    zo_base_install(base);
    zo_tvub *bullet = zo_vub_getnamedclass("bullet");
    ASSERT_NE(bullet, nullptr);
    // The list exists only while the base is installed, so the cells are added after install. The
    // test keeps both pointers across the second insertion and the removal, and so relies on cells
    // staying at their address.
    auto *p = (zo_tactor *)zo_xarray_insertcellenddebug(base->projectile, __FILE__, __LINE__);
    auto *q = (zo_tactor *)zo_xarray_insertcellenddebug(base->projectile, __FILE__, __LINE__);
    for (zo_tactor *x : {p, q}) {
        x->vubclass = bullet;
        // The slots are filled with -1 first so that manage is the one label with an address from
        // the class.
        for (int32_t &l : x->label)
            l = -1;
        x->label[ZO_BASE_LABELMANAGE] = zo_vub_getlabeladress(bullet, "manage");
        x->model = &base->model[0];
        x->blendfactor = 1.0f;
    }
    p->flags = ZO_ACTOR_REMOVE;
    frame(base);
    EXPECT_EQ(vint("bulletruns"), 2) << "both ran their label";
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 1);
    EXPECT_EQ(zo_xarray_getcellfirst(base->projectile, 0), q);
    frame(base);
    // Only q is left to run, so the count goes from 2 to 3; a removed projectile still being run
    // would make it 4.
    EXPECT_EQ(vint("bulletruns"), 3);
}

// The kept sound of an actor by the camera's distance: a playing one out of range stops
// and waits again only when it loops; a waiting one in range starts when a voice plays
// it (none here: the sound layer is not started, so it keeps waiting).
TEST_F(BaseFrameTest, AnActorsSoundStopsOutOfRangeAndWaitsAgainOnlyWhenLooping)
{
    zo_tbase *base = newbase();
    addactor(base, "a", 0, 0, 0, -300);
    zo_base_install(base);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    struct Case {
        const char *what;
        int32_t state, flags;
        float distance;
        int32_t after;
    };
    // The actor stands 300 from the origin, so a range of 100 leaves it out of range and 1000
    // takes it in. States are 2 playing, 1 waiting and 0 none; flag 0x04 marks a loop. Playing
    // with range 100 therefore ends at 1 with the flag and at 0 without it.
    const Case cases[] = {
        {"playing, out of range, looping", 2, 0x04, 100.0f, 1},
        {"playing, out of range, once", 2, 0, 100.0f, 0},
        {"waiting, in range, no voice", 1, 0x04, 1000.0f, 1},
        {"waiting, out of range", 1, 0x04, 100.0f, 1},
        {"none", 0, 0x04, 1000.0f, 0},
    };
    for (const Case &c : cases) {
        // The fields are all set again for each case, because the frame itself changes the state.
        a->soundstate = c.state;
        a->soundflags = c.flags;
        a->sounddistance = c.distance;
        a->soundvoice = 3;
        std::snprintf(a->soundname, sizeof(a->soundname), "bell.snd");
        frame(base);
        EXPECT_EQ(a->soundstate, c.after) << c.what;
    }
}
