// The frame road: opaque faces drawn at hand-in, translucent ones far to near at the
// outermost close, layer batches on the layered path, the pools reclaimed and grown,
// nesting and misuse reported, and the flush with and without the profiler.
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/core/tests/eng3d_road_fixture.h"
#include "engine/3d/render/zo_render.h"

namespace
{

using Strings = std::vector<std::string>;

TEST(RenderModes, OnlySixModesAreOpaque)
{
    const int32_t opaque[] = {2, 7, 12, 17, 19, 24};
    for (int32_t mode = 0; mode < ZO_RENDER_NBMODE; mode++) {
        bool isopaque = false;
        for (int32_t o : opaque)
            isopaque |= o == mode;
        EXPECT_EQ(zo_render_flag[mode], isopaque ? 0 : 2) << mode;
    }
    EXPECT_EQ(zo_render_getflag(26), 2);
    EXPECT_EQ(zo_render_getflag(-1), 2);
    EXPECT_STREQ(zo_render_name[25], "gourmapalpha");
    EXPECT_STREQ(zo_render_shortname[25], "gmh");
    EXPECT_STREQ(zo_render_shortname[6], "fu");
}

TEST_F(Eng3dRoadTest, OpaqueAtHandInTranslucentFarToNearAtTheClose)
{
    install({{3, 0}});
    ASSERT_EQ(zo_eng3d_getflag() & (ZO_ENG3D_LAYERED | ZO_ENG3D_CAMERAFACES), 0u);
    zo_eng3d_begin3d();
    EXPECT_EQ(recorder->ops(), Strings({"render3dstart"}));
    zo_eng3d_addfacetowzlist(makeface(100, ZO_RENDER_MAPTRANS), 100);
    zo_eng3d_addfacetowzlist(makeface(500, ZO_RENDER_MAPTRANS), 50);
    zo_eng3d_addfacetowzlist(makeface(600, ZO_RENDER_MAPTRANS), 50);
    EXPECT_TRUE(drawn().empty());
    zo_eng3d_addfacetowzlist(makeface(7, ZO_RENDER_FLAT), 10);
    EXPECT_EQ(drawnfaces(), Strings({"7/0"}));
    EXPECT_EQ(recorder->count("render3dbegin"), 1);
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_EQ(drawnfaces(), Strings({"100/0", "600/0", "500/0"}));
    EXPECT_EQ(recorder->ops().back(), "render3dstop");
    // every cell went back
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
}

TEST_F(Eng3dRoadTest, OnlyTheOutermostOpenAndCloseWork)
{
    install({{3, 0}});
    zotest::captureConsole();
    zo_eng3d_begin3d();
    zo_eng3d_begin3d();
    zo_eng3d_addfacetowzlist(makeface(1, ZO_RENDER_GOURTRANS), 10);
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->ops(), Strings({"render3dstart"}));
    EXPECT_EQ(zo_eng3d_isdisplaying(), 1);
    zo_eng3d_end3d();
    EXPECT_EQ(drawnfaces(), Strings({"1/0"}));
    EXPECT_EQ(recorder->ops().back(), "render3dstop");
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    EXPECT_TRUE(recorder->ops().empty());
    EXPECT_NE(zotest::consoleText().find("Error, zo_eng3d::start3d() was not called!"),
              std::string::npos);
}

TEST_F(Eng3dRoadTest, DepthsGoToTheirBuckets)
{
    struct Case {
        int32_t far, depth, bucket;
    };
    const Case cases[] = {
        {32767, 32766, 32766},
        {8388352, 8388351, 32766},
        {32767, 0, 1},
        {32767, -5, 1},
        {65534, 1, 0},
        {65534, 3, 1},
        {32767, 32767, 32766}, // the unclipped paths may pass the far distance
        {32767, 2000000000, 32766},
        {8388352, 8388352 + 512, 32766},
    };
    install({{3, 0}});
    for (const Case &c : cases) {
        zo_eng3d_setclipping(0, 639, 0, 527, c.far);
        zo_eng3d_begin3d();
        zo_teng3dface *near = makeface(1, ZO_RENDER_MAPADD);
        zo_teng3dface *face = makeface(2, ZO_RENDER_MAPADD);
        zo_eng3d_addfacetowzlist(near, 0);
        zo_eng3d_addfacetowzlist(face, c.depth);
        EXPECT_EQ(ptr_teng3d->bucket[c.bucket], face) << c.far << " " << c.depth;
        EXPECT_EQ(ptr_teng3d->highbucket, c.bucket);
        recorder->clear();
        zo_eng3d_end3d();
        // farther first; in a shared bucket the later face first
        EXPECT_EQ(drawnfaces(), Strings({"2/0", "1/0"})) << c.far << " " << c.depth;
    }
    // the next open clears only the used range and resets the bounds
    zo_eng3d_begin3d();
    EXPECT_EQ(ptr_teng3d->bucket[32766], nullptr);
    EXPECT_EQ(ptr_teng3d->lowbucket, 0x3FFFFFFF);
    EXPECT_EQ(ptr_teng3d->highbucket, -0x40000000);
    zo_eng3d_end3d();
}

// Many faces over few buckets, frame after frame: the close draws exactly the bucket
// lists as linked, farthest bucket first, whatever the depths of the frame before.
TEST_F(Eng3dRoadTest, TheCloseDrawsTheBucketListsInOrderFrameAfterFrame)
{
    install({{3, 0}}, 200);
    uint32_t seed = 12345;
    for (int32_t frame = 0; frame < 4; frame++) {
        zo_eng3d_begin3d();
        const int32_t spread = frame % 2 ? 40 : 7; // shared buckets and a wider range
        for (int32_t i = 0; i < 150; i++) {
            seed = seed * 1103515245u + 12345u;
            const int32_t depth = (int32_t)(seed >> 16) % spread + frame * 3 - 2;
            zo_eng3d_addfacetowzlist(makeface((float)(frame * 1000 + i), ZO_RENDER_MAPTRANS),
                                     depth);
        }
        Strings expected;
        for (zo_teng3dface *f : queued())
            expected.push_back(std::to_string((int32_t)f->firstpoint->x) + "/0");
        ASSERT_EQ(expected.size(), 150u);
        recorder->clear();
        zo_eng3d_end3d();
        EXPECT_EQ(drawnfaces(), expected) << frame;
        EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
        EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    }
}

TEST_F(Eng3dRoadTest, LayeredBatchesDrawEveryFirstLayerFirstInReversingPasses)
{
    install();
    ASSERT_NE(zo_eng3d_getflag() & ZO_ENG3D_LAYERED, 0u);
    zo_eng3d_begin3d();
    zo_eng3d_addfacetowzlist(makeface(10, ZO_RENDER_MAP, 2), 5);
    zo_eng3d_addfacetowzlist(makeface(20, ZO_RENDER_MAP, 4), 5);
    zo_eng3d_addfacetowzlist(makeface(30, ZO_RENDER_MAP, 3), 5);
    // a one-layer opaque face still goes at once
    zo_eng3d_addfacetowzlist(makeface(40, ZO_RENDER_MAP, 1), 5);
    EXPECT_EQ(drawnfaces(), Strings({"40/0"}));
    recorder->clear();
    zo_eng3d_update3d();
    EXPECT_EQ(drawnfaces(),
              Strings({"30/0", "20/0", "10/0", "10/1", "20/1", "30/1", "30/2", "20/2", "20/3"}));
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, TheFaceBufferSizethQueuedFaceRunsTheBatch)
{
    install({}, 90);
    zo_eng3d_begin3d();
    for (int32_t i = 0; i < 44; i++)
        zo_eng3d_addfacetowzlist(makeface((float)i, ZO_RENDER_MAP, 2), 5);
    for (int32_t i = 0; i < 45; i++)
        zo_eng3d_addfacetowzlist(makeface(100, ZO_RENDER_MAPTRANS), 5);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(ptr_teng3d->nbqueuedface, 89);
    zo_eng3d_addfacetowzlist(makeface(44, ZO_RENDER_MAP, 2), 5);
    // the batch is drawn, both layers, the buckets wait for the close
    EXPECT_EQ(drawn().size(), 90u);
    EXPECT_EQ(drawnfaces().front(), "44/0");
    EXPECT_EQ(drawnfaces().back(), "44/1");
    EXPECT_EQ(ptr_teng3d->nbqueuedface, 0);
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_EQ(drawn().size(), 45u);
}

TEST_F(Eng3dRoadTest, VertexColourFollowsTheLayerMode)
{
    struct Case {
        int32_t mode;
        float red, green;
    };
    // point colour 128; layer red 255, green 64
    const Case cases[] = {
        {ZO_RENDER_GOUR, 127.5f, 32.0f},     {ZO_RENDER_FLAT, 255.0f, 64.0f},
        {ZO_RENDER_MAP, 255.0f, 64.0f},      {ZO_RENDER_GOURMAPALPHA, 127.5f, 32.0f},
        {ZO_RENDER_MAPALPHA, 255.0f, 64.0f}, {ZO_RENDER_WIRE, 255.0f, 64.0f},
        {ZO_RENDER_GOURMUL, 127.5f, 32.0f},
    };
    install({{3, 0}});
    zo_eng3d_begin3d();
    for (const Case &c : cases) {
        recorder->clear();
        zo_teng3dface *face = makeface(1, c.mode);
        zo_eng3d_draw3d(face, 0);
        const std::vector<DrawnLayer> d = drawn();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].mode, c.mode);
        EXPECT_EQ(d[0].alpha, 200);
        EXPECT_EQ(d[0].extra, 1);
        ASSERT_EQ(d[0].vertex.size(), 3u);
        for (const auto &v : d[0].vertex) {
            EXPECT_EQ(v[3], c.red) << c.mode;
            EXPECT_EQ(v[4], c.green) << c.mode;
        }
        zo_eng3d_addfacetowzlist(face, 3); // hands the cells back at the close
    }
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, CellsLeftInThePoolsAreReportedAndReclaimed)
{
    install({{3, 0}});
    zotest::captureConsole();
    // handed in outside a frame: it stays in its bucket
    zo_eng3d_addfacetowzlist(makeface(1, ZO_RENDER_FLATTRANS), 10);
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 1);
    zo_eng3d_begin3d();
    EXPECT_NE(zotest::consoleText().find("Error detected, eng3d pointglobal not empty!"),
              std::string::npos);
    EXPECT_NE(zotest::consoleText().find("Error detected, eng3d faceglobal not empty!"),
              std::string::npos);
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_TRUE(drawn().empty());
}

// An open hands the cells out in address order whatever the last frame did: the pools
// a close refilled whole are left as they stand, those a face gave its cells back to
// since (inside the frame or between frames) are refilled.
TEST_F(Eng3dRoadTest, EveryOpenFindsThePoolsInAddressOrder)
{
    struct Case {
        const char *what;
        bool opaqueInFrame; // drawn at hand-in, its cells back before the close
        bool opaqueBetween; // drawn at once outside a frame, after the close's refill
        bool bucketsOnly;   // the close draws the buckets and gives each face back
    } cases[] = {
        {"translucent faces only", false, false, false},
        {"an opaque face in the frame", true, false, false},
        {"an opaque face between frames", false, true, false},
        {"faces given back by the close", false, false, true},
        {"all of them", true, true, true},
    };
    auto inorder = [](const zo_tmemarray *pool) {
        bool same = pool->freecount == pool->count;
        for (int32_t i = 0; same && i < pool->count; i++)
            same = pool->stack[i] == pool->cells + (size_t)i * (size_t)pool->cellsize;
        return same;
    };
    for (const Case &c : cases) {
        install({{3, 0}});
        for (int frame = 0; frame < 2; frame++) {
            zo_eng3d_begin3d();
            ASSERT_TRUE(inorder(ptr_teng3d->pointpool)) << c.what << ", frame " << frame;
            ASSERT_TRUE(inorder(ptr_teng3d->facepool)) << c.what << ", frame " << frame;
            zo_eng3d_addfacetowzlist(makeface(100, ZO_RENDER_MAPTRANS, 1, 4), 100);
            zo_eng3d_addfacetowzlist(makeface(200, ZO_RENDER_MAPTRANS), 60);
            if (c.opaqueInFrame)
                zo_eng3d_addfacetowzlist(makeface(7, ZO_RENDER_FLAT, 1, 5), 10);
            if (c.bucketsOnly)
                ptr_teng3d->depthorder.overflow = 1;
            zo_eng3d_end3d();
            if (c.opaqueBetween) {
                zo_eng3d_addfacetowzlist(makeface(9, ZO_RENDER_FLAT, 1, 5), 10);
                // the face's points came back last taken first: the stack is out of order
                EXPECT_FALSE(inorder(ptr_teng3d->pointpool)) << c.what;
            }
            EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0) << c.what;
            EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0) << c.what;
        }
        zo_eng3d_uninstall();
    }
}

TEST_F(Eng3dRoadTest, AShortageGrowsThePoolAQuarterAtTheNextOpen)
{
    install({{3, 0}}, 90);
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 270);
    zo_eng3d_begin3d();
    ptr_teng3d->pointshortage = 1;
    zo_eng3d_begin3d(); // inner: nothing grows
    zo_eng3d_end3d();
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 270);
    zo_eng3d_end3d();
    zo_eng3d_begin3d();
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 337);
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->facepool), 90);
    EXPECT_EQ(ptr_teng3d->pointshortage, 0);
    zo_eng3d_end3d();
    ptr_teng3d->faceshortage = 1;
    zo_eng3d_begin3d();
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->facepool), 112);
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 337);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, FlushDrawsTheProfilerInAFrameOfItsOwnOnTheHardwarePath)
{
    install();
    struct Case {
        bool profiler;
        bool open;
        Strings ops;
    };
    const Case cases[] = {
        {true, false, {"render3dstart", "render3dstop", "screenflush3d"}},
        {false, false, {"screenflush3d"}},
        {false, true, {"screenflush3d"}},
    };
    for (const Case &c : cases) {
        zotest::captureConsole();
        if (c.profiler)
            zo_profile_enable();
        if (c.open)
            zo_eng3d_begin3d();
        recorder->clear();
        ptr_teng3d->nbfastprintline = 7;
        zo_eng3d_flush();
        zo_profile_disable();
        EXPECT_EQ(recorder->ops(), c.ops);
        EXPECT_EQ(ptr_tprofile->lock, 0);
        EXPECT_EQ(ptr_teng3d->nbfastprintline, 0);
        EXPECT_EQ(zotest::consoleText().find("Error, zo_eng3d::end3d() was not called!") !=
                      std::string::npos,
                  c.open);
        if (c.open)
            zo_eng3d_end3d();
    }

    // a frame left unflushed by the last installation does not move the next one's text
    ptr_teng3d->nbfastprintline = 24;
    zo_eng3d_uninstall();
    install();
    EXPECT_EQ(ptr_teng3d->nbfastprintline, 0);
}

TEST_F(Eng3dRoadTest, WithoutADrawingBackEndTheRoadStillReturnsEveryCell)
{
    install({{1, 0}});
    ASSERT_EQ(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE, 0u);
    zo_eng3d_begin3d();
    zo_eng3d_addfacetowzlist(makeface(1, ZO_RENDER_FLAT, 2), 10);
    zo_eng3d_addfacetowzlist(makeface(2, ZO_RENDER_MAPTRANS, 3), 10);
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 1);
    zo_eng3d_update3d();
    zo_eng3d_end3d();
    zo_eng3d_flush();
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    EXPECT_TRUE(drawn().empty());
}

// The close draws translucent faces from records copied at their hand-in; the bucket
// lists walked over the faces' own cells are the general way. Both must send the back
// end the same calls with the same values, for flat and point-colour modes, one to four
// layers, short point chains and shared buckets, whether the pools are refilled whole
// or a cell left out makes every face give its cells back one by one.
TEST_F(Eng3dRoadTest, RecordedFacesDrawAsTheirCells)
{
    install({{3, 0}}, 300);
    const uint8_t modes[] = {
        ZO_RENDER_FLATTRANS, ZO_RENDER_MAPTRANS, ZO_RENDER_GOURMAPTRANS, 8, 9, 25, 14};
    char materials[8];
    auto frame = [&](bool general, bool leak) {
        uint32_t seed = 777;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        zo_eng3d_begin3d();
        if (general)
            ptr_teng3d->depthorder.overflow = 1;
        zo_teng3dpoint *leaked =
            leak ? (zo_teng3dpoint *)zo_memarray_alloc(ptr_teng3d->pointpool) : nullptr;
        for (int32_t i = 0; i < 60; i++) {
            const int32_t n = 3 + (int32_t)(next() % 6);
            const int32_t layers = i % 5 == 4 ? 1 + (int32_t)(next() % 4) : 1;
            zo_teng3dface *f = makeface(0, modes[next() % sizeof(modes)], layers, n);
            for (int32_t l = 0; l < 4; l++) {
                f->material[l] = (zo_tmaterial3d *)&materials[next() % 8];
                for (int32_t c = 0; c < 4; c++)
                    f->color[l][c] = (uint8_t)next();
            }
            int32_t k = 0;
            for (zo_teng3dpoint *p = f->firstpoint; k < n; p = p->next, k++) {
                float *values[] = {&p->x, &p->y, &p->z, &p->red, &p->green, &p->blue};
                for (float *v : values)
                    *v = (float)(next() % 100000) / 37.0f;
                for (int32_t l = 0; l < 4; l++) {
                    p->u[l] = (float)(next() % 100000) / 13.0f;
                    p->v[l] = (float)(next() % 100000) / 11.0f;
                }
            }
            if (i % 7 == 3)
                f->nbpoint = (uint16_t)(n + 2); // the chain ends before the point count
            zo_eng3d_addfacetowzlist(f, (int32_t)(next() % 40) * 900 - 50);
        }
        EXPECT_EQ(ptr_teng3d->depthorder.overflow, general ? 1 : 0);
        recorder->clear();
        zo_eng3d_end3d();
        EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
        EXPECT_EQ(usedcells(ptr_teng3d->pointpool), leak ? 1 : 0);
        if (leaked)
            zo_memarray_dealloc(ptr_teng3d->pointpool, leaked);
        std::vector<std::string> calls;
        for (const zotest::Render3DCall &c : recorder->log()) {
            std::string line = c.op;
            for (int32_t v : c.ints)
                line += " " + std::to_string(v);
            for (float v : c.floats) {
                uint32_t bits;
                std::memcpy(&bits, &v, sizeof(bits));
                line += " " + std::to_string(bits);
            }
            for (void *v : c.pointers)
                line += " " + std::to_string((char *)v - materials);
            calls.push_back(line);
        }
        return calls;
    };
    for (bool leak : {false, true}) {
        const Strings recorded = frame(false, leak);
        const Strings general = frame(true, leak);
        ASSERT_GT(recorded.size(), 60u * 5u) << leak;
        EXPECT_EQ(recorded, general) << leak;
    }
}

// A cell taken from a pool while the close draws (by the back end) stays taken: the
// faces' cells go back one by one instead of the pools being refilled whole.
TEST_F(Eng3dRoadTest, ACellTakenDuringTheCloseStaysTaken)
{
    install({{3, 0}});
    static void *taken;
    taken = nullptr;
    zo_eng3d_begin3d();
    for (int32_t i = 0; i < 3; i++)
        zo_eng3d_addfacetowzlist(makeface((float)i, ZO_RENDER_MAPTRANS), 10 + i);
    int32_t (*const begin)(int32_t) = ptr_teng3d->backend.begin;
    ptr_teng3d->backend.begin = [](int32_t) -> int32_t {
        if (!taken)
            taken = zo_memarray_alloc(ptr_teng3d->pointpool);
        return 0;
    };
    zo_eng3d_end3d();
    ptr_teng3d->backend.begin = begin;
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 1);
    const zo_tmemarray *pool = ptr_teng3d->pointpool;
    for (int32_t i = 0; i < pool->freecount; i++)
        EXPECT_NE(pool->stack[i], taken) << i;
    if (usedcells(ptr_teng3d->pointpool) == 1)
        zo_memarray_dealloc(ptr_teng3d->pointpool, taken);
}

} // namespace
