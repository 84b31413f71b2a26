// Fixture of the 3D core tests: the driver on a fresh stand-in, the 640 x 528 screen,
// the recording back end registered before any install, and at the end the engine
// uninstalled, its slots emptied and a check that no block was leaked.
#pragma once

#include <gtest/gtest.h>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testrender3d.h"

class Eng3dTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        resetengine();
        usedblocks = zo_lowmem_getnbusedblock();
    }

    void TearDown() override
    {
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
        resetengine();
    }

    // The record as at program start: slots empty, so each test binds its own.
    static void resetengine()
    {
        ptr_teng3d->backend = zo_teng3dbackend();
        ptr_teng3d->weldingsize = 1.0f;
        ptr_teng3d->nbdisplay = 0;
        *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
    }
};
