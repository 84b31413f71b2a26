// Actor messages, cloned variables and kept sounds on an installed base, and the
// subtitle voices that the localiser plays at actors.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_automat.h"
#include "engine/data/zo_localizer.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"

namespace
{

// What reached the driver's sound hooks.
struct SoundLog {
    // The play count also supplies the next voice number, so the first sound gets voice 0.
    int32_t plays = 0, stops = 0;
    // One entry is added to each list per play, so index 0 describes the first sound of a test.
    std::vector<int32_t> volumes, pitches, flags;
    static SoundLog &get()
    {
        // The hooks are plain functions without arguments and need a place they can all reach. The
        // log outlives a single test, which is why the sound fixture clears it in SetUp.
        static SoundLog log;
        return log;
    }
};

int32_t soundenabled()
{
    return 1;
}
int32_t soundplay()
{
    SoundLog &l = SoundLog::get();
    // The hook reads its arguments from the plug-in registry by slot: 1 for the volume, 2 for the
    // pitch and 4 for the flags.
    l.volumes.push_back(zo_plugin_callbackgetintparameter(1));
    l.pitches.push_back(zo_plugin_callbackgetintparameter(2));
    l.flags.push_back(zo_plugin_callbackgetintparameter(4));
    return l.plays++; // voice number
}
int32_t soundstop()
{
    SoundLog::get().stops++;
    return 0;
}
int32_t soundother()
{
    return 0;
}

// Gives each test an installed base with one actor, "hero", ready to receive messages. The install
// is part of the setup because an uninstalled base queues nothing, as one of the tests below
// shows.
class ActorMessageTest : public BaseRunTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tactor *actor = nullptr;

    void SetUp() override
    {
        BaseRunTest::SetUp();
        base = newbase();
        addactor(base, "hero", 0, 0, 0, 0);
        zo_base_install(base);
        // Looked up only after the install, so the tests work with the actor as the installed base
        // holds it.
        actor = zo_base_getindexedactor(base, 0);
    }
    void TearDown() override
    {
        // Debug mode is global and one test switches it on. Resetting it here also covers a test
        // that stops early at a failed assertion.
        zo_sys_setdebugmode(0);
        BaseRunTest::TearDown();
    }
};

// Sounds through the driver's hooks: the sound layer on, a small sound file to play.
class ActorSoundTest : public BaseRunTest
{
protected:
    void SetUp() override
    {
        BaseRunTest::SetUp();
        // Starts every test from empty counts, since the log is shared by the whole test program.
        SoundLog::get() = SoundLog();
        zo_plugin_callbackinsert("zo_driver_issoundenabledcb", (zo_tfunction)&soundenabled);
        zo_plugin_callbackinsert("zo_driver_soundplaycb", (zo_tfunction)&soundplay);
        zo_plugin_callbackinsert("zo_driver_soundstopcb", (zo_tfunction)&soundstop);
        // Builds the full hook names, for example zo_driver_soundinitcb. They are inserted before
        // zo_sound_init below, so the sound layer finds them when it starts.
        for (const char *op : {"soundupdate", "soundinit", "soundreset", "soundmixer"})
            zo_plugin_callbackinsert((std::string("zo_driver_") + op + "cb").c_str(),
                                     (zo_tfunction)&soundother);
        zo_sound_init();
        // The sound is saved and freed at once, so the tests must load it again from bell.snd by
        // name.
        zo_tsound *s = zo_sound_create("bell", 8000, 0, 64);
        zo_sound_save(s, "bell.snd");
        zo_sound_free(s);
    }
    void TearDown() override
    {
        // Bases still installed are taken down while the sound layer is running, and only then is
        // the layer reset. The flag is checked because a test may have uninstalled its base
        // itself.
        for (zo_tbase *b : bases)
            if (b->flags & ZO_BASE_INSTALLED)
                zo_base_uninstall(b);
        zo_sound_reset();
        BaseRunTest::TearDown();
    }
    static int32_t plays() { return SoundLog::get().plays; }
    static int32_t stops() { return SoundLog::get().stops; }
};

} // namespace

// Follows three messages of classes 5, 7 and 5 through reading and popping. Reading leaves a
// message queued, popping removes one, and a class id of -1 selects any message.
TEST_F(ActorMessageTest, MessagesAreReadAndPoppedOldestFirstBySelection)
{
    zo_tactormessage *m1 = zo_actor_pushmessage(actor, 1, 0, 5);
    zo_tactormessage *m2 = zo_actor_pushmessage(actor, 2, 0, 7);
    zo_tactormessage *m3 = zo_actor_pushmessage(actor, 3, 0, 5);
    ASSERT_TRUE(m1 && m2 && m3);
    EXPECT_EQ(zo_actor_getnbmessage(actor), 3);

    int32_t kind = 0, level = 0, classid = -1;
    EXPECT_EQ(zo_actor_getnextmessage(actor, &kind, &level, &classid), m1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(classid, 5) << "the class id is written back for -1";
    // Asking for class 7 passes over the older message of class 5, so the selection comes before
    // the age.
    classid = 7;
    EXPECT_EQ(zo_actor_getnextmessage(actor, &kind, &level, &classid), m2);
    EXPECT_EQ(kind, 2);

    // Of the two messages of class 5 the older goes, which leaves the second and third. The next
    // read with -1 then finds the second.
    EXPECT_EQ(zo_actor_popmessage(actor, 5), 0);
    classid = -1;
    EXPECT_EQ(zo_actor_getnextmessage(actor, &kind, &level, &classid), m2) << "M1 went";
    // No message has class 9, so the answer is -1 and the two messages stay.
    EXPECT_EQ(zo_actor_popmessage(actor, 9), -1);
    EXPECT_EQ(zo_actor_getnbmessage(actor), 2);

    // no match: nothing written
    kind = 77, level = 78, classid = 9;
    EXPECT_EQ(zo_actor_getnextmessage(actor, &kind, &level, &classid), nullptr);
    EXPECT_EQ(kind, 77);
    EXPECT_EQ(level, 78);

    EXPECT_EQ(zo_actor_popmessage(actor, -1), 0);
    EXPECT_EQ(zo_actor_popmessage(actor, -1), 0);
    EXPECT_EQ(zo_actor_popmessage(actor, -1), -1) << "empty";
    // Both ends of the list must be cleared with the last message, or a later push would link to a
    // freed node.
    EXPECT_EQ(actor->oldestmessage, nullptr);
    EXPECT_EQ(actor->message, nullptr);
    EXPECT_EQ(zo_actor_popmessage(nullptr, -1), -1);
}

// Pins down the threshold: messages at or above it are freed, those below it are kept.
TEST_F(ActorMessageTest, FreeingByThresholdKeepsLowerLevels)
{
    zo_tactormessage *top = zo_actor_pushmessage(actor, 0, -1, -1);
    ASSERT_NE(top, nullptr);
    // A level or class of -1 is stored as the largest int, so such a message ranks above every
    // other level and falls to the threshold of 0 together with the one of level 3.
    EXPECT_EQ(top->level, 0x7FFFFFFF);
    EXPECT_EQ(top->classid, 0x7FFFFFFF);
    zo_actor_pushmessage(actor, 0, 3, 0);
    zo_actor_freemessage(actor, 0);
    EXPECT_EQ(zo_actor_getnbmessage(actor), 0);
    EXPECT_EQ(actor->oldestmessage, nullptr);

    zo_tactormessage *keep = zo_actor_pushmessage(actor, 10, 0, 0);
    zo_actor_pushmessage(actor, 11, 5, 0);
    zo_actor_pushmessage(actor, 12, 9, 0);
    // The levels are 0, 5 and 9. A threshold of 5 frees 5 and 9, which shows that the limit itself
    // is included, and keeps 0.
    zo_actor_freemessage(actor, 5);
    EXPECT_EQ(zo_actor_getnbmessage(actor), 1);
    int32_t kind = 0, level = 0, classid = -1;
    EXPECT_EQ(zo_actor_getnextmessage(actor, &kind, &level, &classid), keep);
    EXPECT_EQ(kind, 10);
    // the kept one is the only node: newer ones must not linger in the list
    EXPECT_EQ(actor->message, &keep->node);
    EXPECT_EQ(keep->node.last, nullptr);
    EXPECT_EQ(keep->node.next, nullptr);
    // The messages are cells of a pool in the base, so the pool's own count is checked as well as
    // the actor's.
    EXPECT_EQ(zo_xarray_getnbcell(base->message), 1) << "freed cells went back to the pool";
}

TEST_F(ActorMessageTest, SlotsHoldEveryKindAndRefuseOutsideIndexes)
{
    zo_tactormessage *m = zo_actor_pushmessage(actor, 0, 0, 0);
    ASSERT_NE(m, nullptr);
    int marker = 0;
    // The value needs more than 32 bits, so a slot that cut pointers down to an int would be
    // caught.
    void *far = (void *)(uintptr_t)0x123456789ABCull;
    zo_actor_writemessagevoid(m, 0, far);
    // Puts a pointer in slot 1 first, so that the int written next has older contents to replace.
    zo_actor_writemessagevoid(m, 1, &marker);
    zo_actor_writemessageint(m, 1, -5); // an int clears the upper half
    zo_actor_writemessagefloat(m, 2, 2.5f);
    zo_actor_writemessagelong(m, 3, 0x7FFFFFF0);
    EXPECT_EQ(zo_actor_readmessagevoid(m, 0), far) << "a 64-bit pointer survives";
    EXPECT_EQ(zo_actor_readmessageint(m, 1), -5);
    EXPECT_EQ(m->slot[1] >> 32, 0u);
    EXPECT_EQ(zo_actor_readmessagefloat(m, 2), 2.5f);
    EXPECT_EQ(zo_actor_readmessagelong(m, 3), 0x7FFFFFF0);

    const uint64_t before[ZO_ACTOR_NBMESSAGESLOT] = {};
    zo_tactormessage *blank = zo_actor_pushmessage(actor, 0, 0, 0);
    // Writes go to the blank message and reads come from the filled one. A write landing in a
    // wrong slot would show in the comparison below, and a read falling back to slots 0 to 3 would
    // not give zero.
    for (int32_t slot : {16, -1, 1000}) {
        zo_actor_writemessageint(blank, slot, 9);
        zo_actor_writemessagevoid(blank, slot, far);
        EXPECT_EQ(zo_actor_readmessageint(m, slot), 0) << slot;
        EXPECT_EQ(zo_actor_readmessagefloat(m, slot), 0.0f) << slot;
        EXPECT_EQ(zo_actor_readmessagevoid(m, slot), nullptr) << slot;
    }
    EXPECT_EQ(std::memcmp(blank->slot, before, sizeof(before)), 0) << "nothing written";
    EXPECT_EQ(zo_actor_readmessageint(nullptr, 0), 0);
    zo_actor_writemessageint(nullptr, 0, 1); // no crash
}

// Runs the same load twice. In normal mode 501 messages pass quietly. In debug mode 500 are still
// quiet and the next one warns, names the actor and requests a script break, yet is queued like
// the others.
TEST_F(ActorMessageTest, MoreThanFiveHundredMessagesWarnInDebugModeOnly)
{
    const std::string warning = "More than 500 messages in actor:";
    for (int32_t i = 0; i < 501; i++)
        zo_actor_pushmessage(actor, i, 0, 0);
    EXPECT_FALSE(reported(warning)) << "normal mode";
    // Empties the queue so that the second half counts from 0 again.
    zo_actor_freemessage(actor, -1);

    zo_sys_setdebugmode(1);
    for (int32_t i = 0; i < 500; i++)
        zo_actor_pushmessage(actor, i, 0, 0);
    EXPECT_FALSE(reported(warning)) << "500 is not above the limit";
    // Cleared just before the deciding push, so the 1 read afterwards can only come from that
    // push.
    ptr_tvubcontainer->breakmode = 0;
    EXPECT_NE(zo_actor_pushmessage(actor, 500, 0, 0), nullptr) << "queued in any case";
    EXPECT_TRUE(reported(warning));
    EXPECT_TRUE(reported("hero"));
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 1) << "a script breakpoint";
    // Cleared again so that the requested break does not reach the teardown.
    ptr_tvubcontainer->breakmode = 0;
    EXPECT_EQ(zo_actor_getnbmessage(actor), 501);
}

TEST_F(ActorMessageTest, WithoutAnInstalledBaseNothingIsQueued)
{
    // Uninstalling takes away the pool that messages come from. The push must then fail and leave
    // the count at 0.
    zo_base_uninstall(base);
    EXPECT_EQ(zo_actor_pushmessage(actor, 0, 0, 0), nullptr);
    EXPECT_EQ(actor->nbmessage, 0);
    EXPECT_EQ(zo_actor_pushmessage(nullptr, 0, 0, 0), nullptr);
}

// Stopping the base with messages still queued must reset the actor's list as well as the pool,
// otherwise the actor would keep pointers to freed cells.
TEST_F(ActorMessageTest, TheBasesStopFreesQueuedMessages)
{
    for (int32_t i = 0; i < 4; i++)
        zo_actor_pushmessage(actor, i, i, 0);
    zo_base_uninstall(base); // the fixture checks that no block is left
    EXPECT_EQ(actor->nbmessage, 0);
    EXPECT_EQ(actor->message, nullptr);
    EXPECT_EQ(base->message, nullptr);
}

// Two actors of one class: each keeps its own cloned counter over the manage passes.
TEST_F(BaseRunTest, ActorsOfOneClassKeepSeparateClonedVariables)
{
    zo_tbase *base = newbase();
    addactor(base, "a", 0, 0, 0, 0, "guy");
    addactor(base, "b", 0, 0, 0, 0, "guy");
    // Each manage pass pops its argument and adds 1 to count, the class's only variable. The
    // scripts are set before the install, and the class pointer is checked after it.
    ASSERT_TRUE(setscripts(base, {"class guy\n"
                                  "dim count,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "count += 1\n"
                                  "end 0\n"}));
    zo_base_install(base);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    zo_tactor *b = zo_base_getindexedactor(base, 1);
    ASSERT_NE(a->vubclass, nullptr);
    zo_actor_clonevar(a);
    zo_actor_clonevar(a); // the earlier block is released, not leaked
    zo_actor_clonevar(b);
    ASSERT_NE(zo_actor_getclonedvar(a), nullptr);
    ASSERT_NE(zo_actor_getclonedvar(b), nullptr);
    int64_t start = 100;
    // Writes straight to the start of the block, where the single variable lies as 8 bytes.
    std::memcpy(a->clonedvariable, &start, 8);
    // Three passes take a from 100 to 103 and b from 0 to 3. With a shared counter both would rise
    // by 6, and a would read 106.
    for (int32_t i = 0; i < 3; i++)
        frame(base);
    int64_t va = 0, vb = 0;
    std::memcpy(&va, a->clonedvariable, 8);
    std::memcpy(&vb, b->clonedvariable, 8);
    EXPECT_EQ(va, 103);
    EXPECT_EQ(vb, 3) << "a fresh block starts at 0";
    zo_actor_freeclonedvar(b);
    EXPECT_EQ(zo_actor_getclonedvar(b), nullptr);
}

// Traces one looping, one kept and one unkept sound, each heard up to 100. The actors sit at 500,
// 500 and 50 on the axis the camera moves along, so the camera at 0 is near only to the third, and
// at 450 it is 50 away from the first two.
TEST_F(ActorSoundTest, KeptSoundsFollowTheCameraDistance)
{
    zo_tbase *base = newbase();
    addactor(base, "loop", 0, 0, 0, 500);
    addactor(base, "once", 0, 0, 0, 500);
    addactor(base, "plain", 0, 0, 0, 50);
    zo_base_install(base);
    zo_tactor *loop = zo_base_getindexedactor(base, 0);
    zo_tactor *once = zo_base_getindexedactor(base, 1);
    zo_tactor *plain = zo_base_getindexedactor(base, 2);
    zo_base_setcamerapos(base, 0, 0, 0);

    // started beyond the distance: the looping one waits, the other ends
    zo_actor_playsound(base, loop, "bell.snd", 200, 256, ZO_ACTOR_SOUNDLOOP, 100.0f);
    zo_actor_playsound(base, once, "bell.snd", 200, 256, ZO_ACTOR_SOUNDKEEP, 100.0f);
    EXPECT_EQ(plays(), 0);
    // A loop out of range is remembered as waiting and needs no new call to start later. A kept
    // sound without the loop flag is dropped at once.
    EXPECT_EQ(zo_actor_getsoundstate(loop), ZO_ACTOR_SOUNDWAITING);
    EXPECT_EQ(zo_actor_getsoundstate(once), ZO_ACTOR_SOUNDNONE);

    // flags 0: played once, nothing kept
    zo_actor_playsound(base, plain, "bell.snd", 200, 256, 0, 100.0f);
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(zo_actor_getsoundstate(plain), ZO_ACTOR_SOUNDNONE);
    EXPECT_STREQ(plain->soundname, "");

    // the camera comes near: the looping one starts, the non-looping one stays silent
    zo_base_setcamerapos(base, 0, 0, 450);
    // The distance is checked during the base's frame, so moving the camera alone changes nothing
    // until this call.
    frame(base);
    EXPECT_EQ(plays(), 2);
    EXPECT_EQ(zo_actor_getsoundstate(loop), ZO_ACTOR_SOUNDPLAYING);
    EXPECT_EQ(zo_actor_getsoundstate(once), ZO_ACTOR_SOUNDNONE);

    // it leaves: stopped and waiting; it comes back: started again
    zo_base_setcamerapos(base, 0, 0, 0);
    frame(base);
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(zo_actor_getsoundstate(loop), ZO_ACTOR_SOUNDWAITING);
    zo_base_setcamerapos(base, 0, 0, 450);
    frame(base);
    EXPECT_EQ(plays(), 3);
    EXPECT_EQ(zo_actor_getsoundstate(loop), ZO_ACTOR_SOUNDPLAYING);

    zo_actor_stopsound(loop);
    // One stop came from the camera leaving and one from this direct call, which also ends the
    // waiting so that the loop cannot return.
    EXPECT_EQ(stops(), 2);
    EXPECT_EQ(zo_actor_getsoundstate(loop), ZO_ACTOR_SOUNDNONE);

    // a kept sound started within range plays at once
    zo_actor_playsound(base, once, "bell.snd", 200, 256, ZO_ACTOR_SOUNDKEEP, 100.0f);
    EXPECT_EQ(plays(), 4);
    EXPECT_EQ(zo_actor_getsoundstate(once), ZO_ACTOR_SOUNDPLAYING);

    // no base, no actor, no name: nothing
    zo_actor_playsound(nullptr, once, "bell.snd", 200, 256, 2, 100.0f);
    zo_actor_playsound(base, nullptr, "bell.snd", 200, 256, 2, 100.0f);
    zo_actor_playsound(base, once, "", 200, 256, 2, 100.0f);
    EXPECT_EQ(plays(), 4);
}

// Follows a voice from the localiser to an actor. The first actor is 1500 away and within the
// default distance. The second is 2500 away and is heard only because its automat extends the
// distance.
TEST_F(ActorSoundTest, SubtitleVoicesPlayAtTheirActorsAndStopWithTheSubtitles)
{
    zo_tbase *base = newbase();
    addactor(base, "near", 0, 0, 0, 1500);
    addactor(base, "guard", 0, 0, 0, 2500);
    // Installed before the base on purpose, so that installing the base can attach it to the
    // localiser, which is checked below.
    zo_localizer_install();
    zo_tlocalizerentry *e = (zo_tlocalizerentry *)zo_xarray_insertcellenddebug(
        ptr_tlocalizer->entries, __FILE__, __LINE__);
    std::snprintf(e->sound, sizeof(e->sound), "bell.snd");
    // Two zeroed bytes make one char16_t terminator, that is, an empty text.
    e->text = (char16_t *)zo_mem_clearallocdebug(2, __FILE__, __LINE__); // freed with the table
    e->time = 1000;
    zo_tactor *near = zo_base_getindexedactor(base, 0);

    // no installed base: no voice
    zo_localizer_newsubtitle(near, 0, 0);
    EXPECT_EQ(plays(), 0);
    // Removes the silent subtitle so that it cannot affect the counts once the base is installed.
    zo_localizer_deleteallactivesubtitle();

    zo_base_install(base);
    EXPECT_EQ(ptr_tlocalizer->base, base);
    near = zo_base_getindexedactor(base, 0);
    zo_tactor *guard = zo_base_getindexedactor(base, 1);
    zo_base_setcamerapos(base, 0, 0, 0);

    // without an automat the hearing distance is 2000.0: the near actor is heard
    zo_localizer_newsubtitle(near, 0, 0);
    // An assertion, not an expectation, because the next lines read entry 0 of the log, which must
    // exist.
    ASSERT_EQ(plays(), 1);
    EXPECT_EQ(SoundLog::get().pitches[0], 256);
    EXPECT_EQ(SoundLog::get().flags[0], ZO_ACTOR_SOUNDKEEP);
    EXPECT_EQ(near->soundvolume, 255);
    EXPECT_EQ(near->sounddistance, 2000.0f);
    EXPECT_EQ(zo_actor_getsoundstate(near), ZO_ACTOR_SOUNDPLAYING);
    for (int32_t i = 0; i < ptr_tglobalsound->nbcell; i++)
        EXPECT_EQ(ptr_tglobalsound->cache[i].sound, nullptr) << "dropped from the cache";
    zo_localizer_deleteallactivesubtitle();
    EXPECT_EQ(zo_actor_getsoundstate(near), ZO_ACTOR_SOUNDPLAYING)
        << "only actors with an automat are stopped";

    // the automat's distance carries the guard's voice beyond 2000
    zo_tautomat *automat = zo_automat_new();
    zo_automat_setptractor(automat, guard);
    // The guard at 2500 is beyond the default 2000 but within 3000, so this value decides whether
    // the voice plays.
    automat->sounddistance = 3000.0f;
    zo_localizer_newsubtitle(guard, 0, 0);
    EXPECT_EQ(plays(), 2);
    EXPECT_EQ(guard->sounddistance, 3000.0f);
    EXPECT_EQ(zo_actor_getsoundstate(guard), ZO_ACTOR_SOUNDPLAYING);
    // Taken right before the deletion, so only stops caused by the deletion are measured.
    const int32_t before = stops();
    zo_localizer_deleteallactivesubtitle();
    EXPECT_EQ(stops(), before + 1);
    EXPECT_EQ(zo_actor_getsoundstate(guard), ZO_ACTOR_SOUNDNONE);

    // The base goes first, while the localiser still exists and can be seen to let go of it.
    zo_base_uninstall(base);
    EXPECT_EQ(ptr_tlocalizer->base, nullptr);
    zo_localizer_uninstall();
}

// Follows the life value: 20 less 5 leaves 15 and plays the hit sound, a damage of 0 is silent,
// and 15 more reaches 0 and plays the dead sound. Further damage after death adds no sound.
TEST_F(ActorSoundTest, AutomatDamagePlaysItsHitAndDeadSoundsOnce)
{
    zo_tbase *base = newbase();
    addactor(base, "bug", 0, 0, 0, 100);
    zo_base_install(base);
    zo_tactor *bug = zo_base_getindexedactor(base, 0);
    zo_tautomat *automat = zo_automat_new();
    zo_automat_setptractor(automat, bug);
    std::snprintf(automat->soundhit, sizeof(automat->soundhit), "bell.snd");
    std::snprintf(automat->sounddead, sizeof(automat->sounddead), "bell.snd");
    automat->soundvolume = 99;
    automat->life = 20.0f;
    zo_automat_killlife(automat, nullptr, 5.0f, 1);
    EXPECT_EQ(plays(), 1) << "hit";
    zo_automat_killlife(automat, nullptr, 0.0f, 1);
    EXPECT_EQ(plays(), 1) << "an alert plays nothing";
    zo_automat_killlife(automat, nullptr, 15.0f, 0);
    EXPECT_EQ(plays(), 2) << "dead";
    EXPECT_EQ(automat->state, ZO_AUTOMAT_DEATH);
    EXPECT_EQ(zo_actor_getsoundstate(bug), ZO_ACTOR_SOUNDNONE) << "event sounds are not kept";
    zo_automat_killlife(automat, nullptr, 15.0f, 1);
    EXPECT_EQ(plays(), 2) << "dead stays dead";
}
