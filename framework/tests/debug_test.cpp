// The debug overlay through the recording back end: colours from the configuration,
// the column's layout, bands behind printed lines, timed lines aging with the frame
// time, and printing cut at 255 characters.
#include "framework/tests/draw_fixture.h"

#include <algorithm>
#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_debug.h"

namespace
{

class Debug : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"1,2,3,4\")\n"
                                          "DebugBackgroundColor(\"10,20,30,40\")\n");
        zo_sys_forcetimer(16.0f);
    }
    void TearDown() override
    {
        zo_sys_forcetimer(0.0f);
        DrawTest::TearDown();
    }
    // The bands of one Update from the top of the screen down (the frame draws faces
    // of one depth from the last given to the first).
    std::vector<Layer> update()
    {
        frame();
        WGDebug::getinstance()->Update();
        std::vector<Layer> bands = frame();
        std::sort(bands.begin(), bands.end(), [](const Layer &a, const Layer &b) {
            return a.vertex.at(0)[1] < b.vertex.at(0)[1];
        });
        return bands;
    }
};

TEST_F(Debug, ColoursAreReadElementByElement)
{
    WGDebug *d = WGDebug::getinstance();
    const int32_t text[4] = {1, 2, 3, 4}, back[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(d->mTextColor[i], text[i]);
        EXPECT_EQ(d->mBackgroundColor[i], back[i]);
    }
    EXPECT_EQ(d->mFontIndex, -1) << "no FontTitle without a running mini-game";
    delete d;

    addDiscFile("config/WiiGame.cfg", "DebugTextColor(\"7\")\n");
    d = WGDebug::getinstance();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(d->mTextColor[i], 7) << "a single value is every element";
        EXPECT_EQ(d->mBackgroundColor[i], 0) << "a missing key gives 0";
    }
}

TEST_F(Debug, AMissingConfigurationIsReportedAndGivesInvisibleColours)
{
    addDiscFile("config/WiiGame.cfg", "");
    zotest::consoleLines().clear();
    WGDebug *d = WGDebug::getinstance();
    EXPECT_TRUE(zotest::consoleSaw("File 'config/WiiGame.cfg' not found."))
        << zotest::consoleText();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(d->mBackgroundColor[i], 0);
}

TEST_F(Debug, ManyLinesShrinkTheColumnToFit)
{
    struct Case {
        int lines, timed;
        float line, glyph;
    };
    const Case cases[] = {
        {30, 0, 254.0f / 30.0f, 9.0f},
        {23, 0, 11.0f, 10.0f}, // 253 fits
        {20, 4, 254.0f / 24.0f, 9.0f},
        {0, 0, 11.0f, 10.0f},
    };
    WGDebug *d = WGDebug::getinstance();
    for (const Case &c : cases) {
        for (int i = 0; i < c.lines; i++)
            d->Print("line %d", i);
        for (int i = 0; i < c.timed; i++)
            d->mTimedMessages.push_back({10.0f, zo_string("timed")});
        std::vector<Layer> bands = update();
        EXPECT_FLOAT_EQ(d->GetLineHeight(), c.line) << c.lines << "+" << c.timed;
        EXPECT_EQ(d->GetGlyphHeight(), c.glyph) << c.lines << "+" << c.timed;
        EXPECT_EQ(bands.size(), (size_t)(c.lines + c.timed));
        EXPECT_TRUE(d->mMessages.empty()) << "printed lines show for one frame";
        d->mTimedMessages.clear();
    }
}

TEST_F(Debug, EveryNonEmptyLineGetsItsBand)
{
    WGDebug *d = WGDebug::getinstance();
    d->Print("first");
    d->Print("%s", "");
    d->Print("third %d", 3);
    std::vector<Layer> bands = update();
    ASSERT_EQ(bands.size(), 2u) << "the empty line keeps its place but has no band";
    const float rows[2] = {0.0f, 2.0f};
    for (int b = 0; b < 2; b++) {
        const Layer &l = bands[(size_t)b];
        EXPECT_EQ(l.mode, ZO_RENDER_FLATTRANS);
        EXPECT_EQ(l.alpha, 40);
        ASSERT_EQ(l.vertex.size(), 4u);
        const float top = pixelY(rows[b] * 11.0f), bottom = pixelY((rows[b] + 1.0f) * 11.0f);
        const float xs[4] = {pixelX(5.0f), pixelX(250.0f), pixelX(250.0f), pixelX(5.0f)};
        const float ys[4] = {top, top, bottom, bottom};
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(l.vertex[i][0], xs[i], 1e-2f) << b << "/" << i;
            EXPECT_NEAR(l.vertex[i][1], ys[i], 1e-2f) << b << "/" << i;
            EXPECT_NEAR(depthOf(l.vertex[i]), zo_driver::getznearlimit() + 100.0f, 1e-2f);
        }
    }
}

TEST_F(Debug, ATimedLineShowsForItsTimeAndExpiredOnesGoTogether)
{
    WGDebug *d = WGDebug::getinstance();
    d->mTimedMessages.push_back({0.5f, zo_string("half a second")});
    int shown = 0, updates = 0;
    while (!d->mTimedMessages.empty() && updates < 100) {
        shown += (int)update().size();
        updates++;
    }
    EXPECT_EQ(shown, 32);
    EXPECT_EQ(updates, 33) << "removed by the 33rd update";

    d->mTimedMessages.push_back({0.01f, zo_string("a")});
    d->mTimedMessages.push_back({0.01f, zo_string("b")});
    d->mTimedMessages.push_back({1.0f, zo_string("c")});
    d->Print("printed");
    EXPECT_EQ(update().size(), 4u);
    d->Print("printed");
    std::vector<Layer> bands = update();
    ASSERT_EQ(bands.size(), 2u) << "a and b went in one update, c is still drawn";
    ASSERT_EQ(d->mTimedMessages.size(), 1u);
    // c takes the first timed place: after the one message and a free line
    EXPECT_NEAR(bands[1].vertex[0][1], pixelY(2.0f * 11.0f), 1e-2f);
    EXPECT_NEAR(bands[1].vertex[2][1], pixelY(2.0f * 11.0f + 10.0f), 1e-2f);
}

TEST_F(Debug, PrintKeepsAtMost255Characters)
{
    WGDebug *d = WGDebug::getinstance();
    const std::string longtext(300, 'x');
    d->Print("%s", longtext.c_str());
    d->Print("%d-%s", 42, "ok");
    ASSERT_EQ(d->mMessages.size(), 2u);
    EXPECT_EQ(d->mMessages[0].getsize(), 255);
    EXPECT_STREQ(d->mMessages[1].getstrbuffer(), "42-ok");
}

} // namespace
