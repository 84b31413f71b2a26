// The sound module's script bindings: the names, argument passing, null-sound reports
// and the code pointers a script hands over.
#include "engine/classes/zo_sound.h"
#include "engine/media/tests/sound_fixture.h"
#include "tests/support/zo_testscript.h"

TEST_F(SoundTest, ScriptBindingsRegisterAndForward)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_sound_ginstall), 81);
    zo_sound_ginstall(nullptr);
    zo_tsound *s = (zo_tsound *)zotest::callVoid("zo_sound_create", {"beep", 8000, 1, 4});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zotest::callInt("zo_sound_getnbsample", {s}), 4);
    zotest::callInt("zo_sound_setsample", {s, 2, 1000, -1000});
    zotest::callInt("zo_sound_getsample", {s, 2, 0, 0});
    EXPECT_EQ(zotest::slotInt(2), 1000);
    EXPECT_EQ(zotest::slotInt(3), -1000);
    zotest::callInt("zo_sound_changevolume", {s, 0.5f});
    zotest::callInt("zo_sound_getsample", {s, 2, 0, 0});
    EXPECT_EQ(zotest::slotInt(2), 500);

    // a null sound is reported and answers 0, -1 for free
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_sound_getsize", {nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_sound_free", {nullptr}), -1);
    EXPECT_EQ(zotest::callInt("zo_sound_mixsound", {s, nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 3);
    // a missing music or WAV file is the script's error
    EXPECT_EQ(zotest::callInt("zo_sound_initmusic", {"none.wav", 255, 0}), -1);
    EXPECT_EQ(zotest::callVoid("zo_sound_loadwav", {"none.wav"}), nullptr);
    EXPECT_EQ(zotest::errorCount(), errors + 5);

    // a release callback that is no registered function is not kept
    int owner = 0;
    zotest::callInt("zo_sound_setparentclass", {s, &owner, (void *)&owner});
    EXPECT_EQ(s->release, nullptr);
    EXPECT_EQ(s->owner, &owner);
    zotest::callInt("zo_sound_insertloadextension", {(void *)&owner});
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("zo_sound_extensionload"), nullptr);
    EXPECT_EQ(zotest::callInt("zo_sound_free", {s}), 0);
}

TEST_F(SoundTest, FacadeForwardsToThePlayOperations)
{
    zo_sound::init();
    zo_tsound *s = makesound({1, 2}, 0, 8000, "f");
    zo_sound_save(s, "f.snd");
    zo_sound_free(s);
    zo_sound::setcachesize(8);
    EXPECT_EQ(zo_sound_getcachesize(), 8);
    EXPECT_EQ(zo_sound::play2d("f.snd", 100, 256, 5, 0), 0);
    EXPECT_EQ(callsof("soundplay").back().ints, (std::vector<int32_t>{100, 256, 5, 0}));
    zo_sound::update2d(0, 50, 200, -5);
    EXPECT_EQ(callsof("soundupdate").back().ints, (std::vector<int32_t>{0, 50, 200, -5}));
    zo_sound::uncacheall();
    EXPECT_EQ(ptr_tglobalsound->cache[0].sound, nullptr);
    zo_sound::reset();
    EXPECT_EQ(ptr_tglobalsound->cache, nullptr);
}
