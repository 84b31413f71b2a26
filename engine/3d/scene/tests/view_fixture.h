// Fixture of the scene tests that look through the view: the 640 x 528 screen, the
// recording back end and the 3D core installed with the engine flags the test names.
#pragma once

#include <memory>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testrender3d.h"

class SceneViewTest : public SceneRecordTest
{
protected:
    std::unique_ptr<zotest::Render3DRecorder> recorder;
    uint32_t engineflags = ZO_ENG3D_HARDWARE;

    void SetUp() override
    {
        // the view needs a screen, made before the fixture counts the blocks in use
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        SceneRecordTest::SetUp();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        zo_eng3d_install(engineflags, 90);
    }
    void TearDown() override
    {
        zo_eng3d_uninstall();
        recorder.reset();
        SceneRecordTest::TearDown();
    }
};
