// Fixture of the game-world tests: the scene fixture's driver, console capture and
// leak checks, the script functions reachable through the callback registry, and
// a field with a few keys for the property fields of level elements.
#pragma once

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

class WorldTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        zo_vubtools_registerplugincallback();
    }

    static zo_tfield *keys()
    {
        zo_tfield *f = zo_field_new();
        zo_field_insertkey(f, "door", "12", "");
        zo_field_insertkey(f, "sound", "bell.wav", "");
        return f;
    }

    static void expectkeys(zo_tfield *f, const char *what)
    {
        ASSERT_NE(f, nullptr) << what;
        ASSERT_EQ(zo_field_getnbkey(f), 2) << what;
        EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "door") << what;
        EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "bell.wav") << what;
    }

    // The names a registration adds, in order.
    static std::vector<std::string> registered(void (*ginstall)(zo_tvub *))
    {
        names().clear();
        zo_tvubregobserver previous = zo_vub_setregisterobserver(
            [](const char *name, int32_t, const char *) { names().push_back(name); });
        ginstall(nullptr);
        zo_vub_setregisterobserver(previous);
        return names();
    }

    // A name chunk as older writers stored it: a fixed 512-byte text.
    static bytes fixedname(const char *name)
    {
        bytes b(512, 0);
        for (size_t i = 0; name[i] && i < 511; i++)
            b[i] = (uint8_t)name[i];
        return chunk("NAME", b);
    }

    static bytes floats(std::initializer_list<float> values)
    {
        bytes b;
        for (float v : values)
            zotest::putFloat(b, v);
        return b;
    }

    static bytes ints(std::initializer_list<int32_t> values)
    {
        bytes b;
        for (int32_t v : values)
            zotest::putLE32(b, (uint32_t)v);
        return b;
    }

private:
    static std::vector<std::string> &names()
    {
        static std::vector<std::string> list;
        return list;
    }
};
