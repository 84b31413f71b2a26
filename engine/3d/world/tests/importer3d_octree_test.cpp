// The conversion's octree pass: the final sort drops every face octree, so the pass keeps
// none and builds only where a build can report on the console; what it reports must be
// what keeping the trees would have reported.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <random>
#include <string>

#include "engine/kernel/zo_lowmem.h"
#include "tests/support/zo_testconsole.h"

namespace
{

class ImporterOctreeTest : public ImporterTest
{
protected:
    static int32_t imprecisions()
    {
        int32_t n = 0;
        for (const std::string &line : zotest::consoleLines())
            n += line.find("Float imprecision detected") != std::string::npos;
        return n;
    }

    // Random triangles of mixed sizes about (at, at, at), four objects.
    void fill(float at, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        zo_importer3d_materialinsert(b, "m");
        for (int32_t o = 0; o < 4; o++) {
            const std::string name = "part" + std::to_string(o);
            zo_importer3d_objinsert(b, name.c_str(), 0, 0, 0);
            for (int32_t f = 0; f < 150; f++) {
                const float size = f % 7 == 0 ? 3000.0f : 40.0f * unit(random);
                float p[9];
                const float base[3] = {at + 2000.0f * unit(random), at + 2000.0f * unit(random),
                                       at + 2000.0f * unit(random)};
                for (int32_t k = 0; k < 9; k++)
                    p[k] = base[k % 3] + size * unit(random);
                zo_importer3d_faceinsert(b, "m", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                         p[8]);
            }
        }
        zo_importer3d_scenesetoptimizationlevel(b, 0);
        zo_importer3d_scenesetoctree(b, 1);
        zo_importer3d_scenesetxyzcenter(b, 0);
        zo_importer3d_scenesetycenter(b, 0);
        zo_importer3d_scenesetpivotcenter(b, 1);
    }
};

// Near the origin no build can report, and none stands after the conversion; at a billion
// units the rounding eats the boxes' margin, and the conversion reports exactly what
// building the trees of its scene again reports. Either way the heap holds no tree.
TEST_F(ImporterOctreeTest, TheOctreePassReportsWhatKeptTreesWouldReportAndKeepsNone)
{
    struct Case {
        float at;
        bool reports;
    };
    for (const Case c : {Case{0.0f, false}, Case{-3.0e4f, false}, Case{1.0e9f, true}}) {
        SCOPED_TRACE(c.at);
        zo_field_free(zo_importer3d_getfield(b));
        zo_importer3d_free(b);
        b = zo_importer3d_new();
        setoption("orvandel_octreedepth", "1");
        fill(c.at, 7);
        zotest::consoleLines().clear();
        zo_tscn3d *scene = convert();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->nbobj3d, 4);
        const int32_t reported = imprecisions();
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            EXPECT_EQ(scene->obj3d[i].octree.nbnode, 0) << "the final sort drops the trees";

        // the same scene's trees kept: built, then dropped again with the heap as it was
        const int32_t used = zo_lowmem_getused();
        zotest::consoleLines().clear();
        zo_scn3d_insertoctree(scene);
        int32_t nodes = 0;
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            nodes += scene->obj3d[i].octree.nbnode;
        EXPECT_GT(nodes, 4 * 2) << "every object has a tree to report on";
        EXPECT_EQ(reported, imprecisions());
        EXPECT_EQ(reported > 0, c.reports);
        zo_scn3d_deleteoctree(scene);
        EXPECT_EQ(zo_lowmem_getused(), used);
    }
}

} // namespace
