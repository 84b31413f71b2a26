// Shared fixture of the low driver's tests: the stand-in on temporary folders,
// then install, the engine's memory manager and start, as the driver boundary does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/media/zo_sound.h"
#include "platform/sdk/adpcm.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testplatform.h"

class LowDriverTest : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    bool started = false;
    std::vector<zo_tsound *> sounds;

    void install()
    {
        zo_lowdriver_install();
        zo_lowmem_init(1 << 20);
    }
    void start()
    {
        install();
        zo_lowdriver_start(-1, nullptr);
        started = true;
    }
    void TearDown() override
    {
        if (started) {
            zo_lowdriver_soundreset();
            for (zo_tsound *s : sounds)
                zo_sound_free(s);
            sounds.clear();
            zo_lowdriver_stop(nullptr);
        }
    }
    // A looping kept voice of silence (voices must be on: zo_lowdriver_soundinit);
    // answers its slot.
    int32_t playvoice(int32_t volume = 200)
    {
        const int32_t samples = 3200;
        std::vector<int16_t> pcm(samples);
        std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(samples)));
        sdk_adpcm_encode(pcm.data(), samples, 32000, stream.data());
        zo_tsound *s = zo_sound_create("v", 32000, 0, int32_t(stream.size()) / 2);
        sdk_adpcm_towords(stream.data(), int32_t(stream.size()), (int16_t *)s->data);
        sounds.push_back(s);
        return zo_lowdriver_soundplay(s, volume, 256, 0, 2 | 4);
    }
    zo_tlowdriverglobal &state() { return ptr_tlowdriverglobal; }
};
