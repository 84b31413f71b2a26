// Graph drawing into the 16-bit screen: node boxes and label bands, a link's line and
// head between the box centres, tiny nodes, a zero-length link, names cut to 30
// characters, an event blended over what lies below, and elements whose link target or
// picture index names nothing.
#include "tools/desktop/tests/grapheditor_fixture.h"

#include <cmath>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winbox.h"

using graphtest::addNode;
using graphtest::countPixels;
using graphtest::pixel;
using graphtest::rgb;

namespace
{

class GraphDisplayTest : public graphtest::GraphEditorTest
{
protected:
    void SetUp() override
    {
        GraphEditorTest::SetUp();
        g = zo_grapheditor_new();
        // the background's alpha is never used
        g->color[0] = 0;
        g->color[1] = 0;
        g->color[2] = 0;
        g->color[3] = 64;
        addNode(g, "a", 40, 40, 200, 0, 0);
        addNode(g, "b", 300, 200, 0, 0, 200);
        zo_grapheditor_nodeinsertlink(g, &g->node[0], 1);
        zo_tgrapheditorlink *l = &g->node[0].link[0];
        l->color[0] = 0; // nor the link's
        l->color[1] = 0;
        l->color[2] = 255;
        l->color[3] = 0;
    }
    void TearDown() override
    {
        zo_grapheditor_free(g);
        GraphEditorTest::TearDown();
    }
    // Green pixels around the head's tip that lie off the line between the centres.
    int32_t headPixels() const
    {
        const zo_tgrapheditornode &s = g->node[0], &t = g->node[1];
        const int32_t px = ((s.x + t.x) >> 1) + 64, py = ((s.y + t.y) >> 1) + 28;
        const double x0 = s.x + 64, y0 = s.y + 28, x1 = t.x + 64, y1 = t.y + 28;
        const double len = std::hypot(x1 - x0, y1 - y0);
        int32_t n = 0;
        for (int32_t y = py - 8; y <= py + 8; y++)
            for (int32_t x = px - 8; x <= px + 8; x++) {
                const double off = std::fabs((x - x0) * (y1 - y0) - (y - y0) * (x1 - x0)) / len;
                n += off > 1.5 && pixel(x, y) == rgb(0, 255, 0);
            }
        return n;
    }

    zo_tgrapheditor *g = nullptr;
};

} // namespace

TEST_F(GraphDisplayTest, NodesAndALinkDrawBoxesBandLineAndHead)
{
    zo_grapheditor_display(g);
    const uint16_t red = rgb(200, 0, 0), white = rgb(255, 255, 255);
    EXPECT_EQ(pixel(0, 0), rgb(0, 0, 64)) << "background at full strength";
    EXPECT_EQ(pixel(600, 500), rgb(0, 0, 64));
    // node a: the box 12 below its canvas position, the band 126 x 14 at (x + 1, y + 29)
    EXPECT_EQ(pixel(40, 52), red);
    EXPECT_EQ(pixel(167, 83), red);
    EXPECT_EQ(pixel(39, 52), rgb(0, 0, 64));
    EXPECT_EQ(pixel(40, 84), rgb(0, 0, 64));
    EXPECT_EQ(pixel(140, 68), red) << "above the band";
    EXPECT_EQ(pixel(140, 69), white);
    EXPECT_EQ(pixel(166, 82), white);
    EXPECT_EQ(pixel(167, 75), red) << "right of the band";
    EXPECT_EQ(pixel(40, 75), red) << "left of the band";
    EXPECT_EQ(pixel(140, 83), red) << "below the band";
    // the line between the centres and its midpoint, the head's tip at (mx + 64, my + 28)
    EXPECT_EQ(pixel(234, 148), rgb(0, 255, 0));
    EXPECT_GT(headPixels(), 4) << "the head's two strokes";
    // the link's name at (mx + 74, my + 28), the node's name in colour 4 at (x + 2, y + 18)
    const uint16_t c0 = (uint16_t)zo_winbox_getcolor0(), c4 = (uint16_t)zo_winbox_getcolor4();
    EXPECT_EQ(countPixels(244, 148, 16, 6, c0), 0);
    std::strcpy(g->node[0].link[0].name, "LINK");
    zo_grapheditor_display(g);
    EXPECT_GT(countPixels(244, 148, 16, 6, c0), 0);
    EXPECT_GT(countPixels(42, 58, 4, 6, c4), 0) << "the name 'a'";
}

TEST_F(GraphDisplayTest, TinyNodesDrawSmallBoxesWithoutHeadsOrNames)
{
    g->flags |= ZO_GRAPHEDITOR_TINYNODE;
    std::strcpy(g->node[0].link[0].name, "LINK");
    std::strcpy(g->node[0].type, "TYPE");
    zo_grapheditor_display(g);
    const uint16_t bg = rgb(0, 0, 64);
    EXPECT_EQ(pixel(40, 52), rgb(200, 0, 0));
    EXPECT_EQ(pixel(43, 55), rgb(200, 0, 0));
    EXPECT_EQ(pixel(44, 52), bg);
    EXPECT_EQ(pixel(40, 56), bg);
    EXPECT_EQ(countPixels(40, 52, 140, 40, rgb(255, 255, 255)), 0) << "no band";
    // the line joins the tiny centres (x + 2, y + 14)
    EXPECT_EQ(pixel(172, 134), rgb(0, 255, 0));
    EXPECT_EQ(pixel(234, 148), bg) << "no line through the full-size centres";
    const uint16_t c0 = (uint16_t)zo_winbox_getcolor0(), c4 = (uint16_t)zo_winbox_getcolor4();
    EXPECT_EQ(countPixels(200, 130, 100, 40, c0), 0) << "no link name";
    EXPECT_EQ(countPixels(40, 56, 130, 40, c4), 0) << "no node name";

    // a node's picture is still drawn 128 x 32
    zo_tbitmap *p = zo_bitmap_create("leaf", 2, 2, 32);
    zo_bitmap_drawbox(p, 0, 0, 2, 2, 255, 255, 255, 0, 0, 255, 255, 255, 255);
    zo_grapheditor_insertbitmap(g, p);
    g->node[0].bitmap = 0;
    g->node[0].color[1] = g->node[0].color[2] = g->node[0].color[3] = 255;
    zo_grapheditor_display(g);
    EXPECT_NE(pixel(160, 80), bg);
    EXPECT_EQ(pixel(168, 80), bg);
}

TEST_F(GraphDisplayTest, AZeroLengthLinkDrawsNoHeadOutsideTheBox)
{
    zo_tgrapheditor *plain = zo_grapheditor_copy(g);
    zo_grapheditor_nodedeletelink(&plain->node[0], 0);
    g->node[1].x = 40;
    g->node[1].y = 40;
    plain->node[1].x = 40;
    plain->node[1].y = 40;
    zo_grapheditor_display(plain);
    const std::vector<uint16_t> without(zo_screen_getbuffer(), zo_screen_getbuffer() + 640 * 528);
    zo_grapheditor_display(g);
    const std::vector<uint16_t> with(zo_screen_getbuffer(), zo_screen_getbuffer() + 640 * 528);
    int32_t differ = 0;
    for (size_t i = 0; i < with.size(); i++)
        differ += with[i] != without[i];
    EXPECT_EQ(differ, 0) << "line and head lie under the box";
    zo_grapheditor_free(plain);
}

TEST_F(GraphDisplayTest, NamesAndTypesShowTheirFirstThirtyCharacters)
{
    std::strcpy(g->node[0].name, "0123456789012345678901234567890123456789");
    std::strcpy(g->node[0].type, "abcdefghijabcdefghijabcdefghijabcdefghij");
    g->node[0].color[1] = 0; // a dark blue box, so the light name stands out
    g->node[0].color[3] = 100;
    zo_grapheditor_display(g);
    const uint16_t c0 = (uint16_t)zo_winbox_getcolor0(), c4 = (uint16_t)zo_winbox_getcolor4();
    const int32_t cell = zo_winbox_getfontsizex(ZO_WINBOX_FONTLOW);
    ASSERT_GT(cell, 0);
    // character 30 (the 31st) would start at x + 2 + 30 cells
    EXPECT_GT(countPixels(42 + 29 * cell, 58, cell, 6, c4), 0) << "character 30 drawn";
    EXPECT_EQ(countPixels(42 + 30 * cell, 58, 10 * cell, 6, c4), 0) << "nothing after it";
    EXPECT_GT(countPixels(42 + 29 * cell, 72, cell, 6, c0), 0);
    EXPECT_EQ(countPixels(42 + 30 * cell, 72, 10 * cell, 6, c0), 0);
    EXPECT_EQ(std::strlen(g->node[0].name), 40u) << "the node keeps its whole name";
}

TEST_F(GraphDisplayTest, AHalfTransparentEventBlendsOverLinksAndBackground)
{
    zo_grapheditor_insertevent(g);
    zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
    e->x = 200;
    e->y = 110;
    e->width = 80;
    e->height = 60;
    zo_grapheditor_eventsetcolor(e, 128, 255, 255, 255);
    zo_grapheditor_display(g);
    // events come before links: the line stays pure green above the event
    EXPECT_EQ(pixel(234, 148), rgb(0, 255, 0));
    int32_t r, gr, b;
    zo_screen_getpixel(205, 125, &r, &gr, &b);
    EXPECT_NEAR(r, 128, 10) << "half white over the dark blue background";
    EXPECT_NEAR(b, 160, 10);
    // over an element drawn first (the background picture), the event still blends
    zo_tbitmap *p = zo_bitmap_create("ground", 640, 400, 32);
    zo_bitmap_drawbox(p, 0, 0, 640, 400, 255, 0, 255, 0, 0, 255, 255, 255, 255);
    zo_grapheditor_insertbitmap(g, p);
    g->bitmap = 0;
    zo_grapheditor_display(g);
    zo_screen_getpixel(205, 125, &r, &gr, &b);
    EXPECT_NEAR(r, 128, 10);
    EXPECT_NEAR(gr, 255, 10);
    EXPECT_NEAR(b, 128, 10);
    zo_screen_getpixel(600, 20, &r, &gr, &b);
    EXPECT_EQ(gr >> 2, 255 >> 2) << "background picture at (0, 12)";
    EXPECT_EQ(pixel(600, 5), rgb(0, 0, 64));
}

TEST_F(GraphDisplayTest, TargetsAndPictureIndexesThatNameNothingDrawNothing)
{
    g->node[0].link[0].target = 7; // a script may store any target
    g->node[0].bitmap = 3;         // no picture there
    zo_grapheditor_insertevent(g);
    zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
    e->x = 400;
    e->y = 300;
    e->width = 20;
    e->height = 20;
    e->bitmap = 5;
    zo_grapheditor_display(g);
    const uint16_t bg = rgb(0, 0, 64);
    EXPECT_EQ(countPixels(168, 52, 300, 150, rgb(0, 255, 0)), 0) << "no line";
    EXPECT_EQ(pixel(100, 60), bg) << "no box for a node whose picture is missing";
    EXPECT_EQ(pixel(402, 314), bg) << "no box for an event whose picture is missing";
    EXPECT_EQ(pixel(300, 212), rgb(0, 0, 200)) << "the other node is drawn";
}
