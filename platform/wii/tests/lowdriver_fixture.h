// Shared fixture of the low driver's tests: the stand-in on temporary folders,
// then install, the engine's memory manager and start, as the driver boundary does.
#pragma once

#include <gtest/gtest.h>

#include "engine/kernel/zo_lowmem.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testplatform.h"

class LowDriverTest : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    bool started = false;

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
        if (started)
            zo_lowdriver_stop(nullptr);
    }
    zo_tlowdriverglobal &state() { return ptr_tlowdriverglobal; }
};
