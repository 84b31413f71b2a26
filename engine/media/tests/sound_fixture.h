// Fixture of the sound tests: the driver started on a fresh stand-in, with hooks on the
// driver's sound operations that record what the module hands over and answer as a
// driver with sound output would; no block may be left when a test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_sound.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

// One call that reached the driver.
struct SoundCall {
    std::string op;
    void *sound = nullptr;
    std::vector<int32_t> ints;
    std::vector<uint8_t> samples; // copy of the sound's buffer at soundplay
};

class SoundTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    static inline SoundTest *current = nullptr;
    std::vector<SoundCall> calls;
    int32_t enabled = 1;
    int32_t nextvoice = 0;
    int32_t doublebufferanswer = -1;

    void SetUp() override
    {
        current = this;
        usedblocks = zo_lowmem_getnbusedblock();
        hook("issoundenabled", (zo_tfunction)&onenabled);
        hook("soundplay", (zo_tfunction)&onplay);
        hook("soundupdate", (zo_tfunction)&onupdate);
        hook("soundstop", (zo_tfunction)&onstop);
        hook("soundinit", (zo_tfunction)&onother);
        hook("soundreset", (zo_tfunction)&onother);
        hook("soundmixer", (zo_tfunction)&onother);
        hook("soundinitdoublebuffer", (zo_tfunction)&ondoublebuffer);
        hook("soundwritedoublebuffer", (zo_tfunction)&ondoublebuffer);
        hook("soundresetdoublebuffer", (zo_tfunction)&onother);
    }

    void TearDown() override
    {
        zo_sound_resetmusic();
        zo_sound_reset();
        zo_plugin_callbackfree();
        current = nullptr;
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    static void hook(const char *op, zo_tfunction f)
    {
        std::string name = std::string("zo_driver_") + op + "cb";
        zo_plugin_callbackinsert(name.c_str(), f);
    }

    std::vector<SoundCall> callsof(const std::string &op) const
    {
        std::vector<SoundCall> r;
        for (const SoundCall &c : calls)
            if (c.op == op)
                r.push_back(c);
        return r;
    }

    // Host bytes of a file the engine wrote into the user folder.
    zotest::bytes userbytes(const std::string &name) const
    {
        return zotest::readFile(driver.platform().userFile(name));
    }

    static int32_t onenabled() { return current ? current->enabled : 0; }
    static int32_t onplay()
    {
        SoundCall c;
        c.op = "soundplay";
        c.sound = zo_plugin_callbackgetvoidparameter(0);
        for (uint32_t i = 1; i <= 4; i++)
            c.ints.push_back(zo_plugin_callbackgetintparameter(i));
        zo_tsound *s = (zo_tsound *)c.sound;
        if (s && s->data && s->size > 0)
            c.samples.assign(s->data, s->data + s->size);
        current->calls.push_back(c);
        return current->nextvoice++ & 15;
    }
    static int32_t onupdate()
    {
        SoundCall c;
        c.op = "soundupdate";
        for (uint32_t i = 0; i <= 3; i++)
            c.ints.push_back(zo_plugin_callbackgetintparameter(i));
        current->calls.push_back(c);
        return 0;
    }
    static int32_t onstop()
    {
        SoundCall c;
        c.op = "soundstop";
        c.ints.push_back(zo_plugin_callbackgetintparameter(0));
        current->calls.push_back(c);
        return 0;
    }
    static int32_t onother() { return 0; }
    static int32_t ondoublebuffer()
    {
        SoundCall c;
        c.op = "doublebuffer";
        current->calls.push_back(c);
        return current->doublebufferanswer;
    }

public:
    // A mono or stereo sound whose samples are given frame by frame (stereo: l, r pairs).
    static zo_tsound *makesound(const std::vector<int16_t> &values, int32_t stereo = 0,
                                int32_t freq = 22050, const char *name = "test")
    {
        zo_tsound *s = zo_sound_create(name, freq, stereo, int32_t(values.size()) / (stereo + 1));
        for (size_t i = 0; i < values.size(); i++)
            ((int16_t *)s->data)[i] = values[i];
        return s;
    }
    static std::vector<int16_t> valuesof(zo_tsound *s)
    {
        zo_sound_crunch(s, 0);
        const int16_t *v = (const int16_t *)s->data;
        return std::vector<int16_t>(v, v + s->size / 2);
    }
};
