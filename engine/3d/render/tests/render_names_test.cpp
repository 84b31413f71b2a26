// Render-mode names: lookups by long and short name, the indexed names and the pick
// list that a closed selector answers with mode 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/3d/render/zo_render.h"

namespace
{

// Checks the render modes' long and short name tables, and their flags, by mode index. Each name
// is looked up in both tables and must miss, with -1, in the one it doesn't belong to; "gourmapx"
// shows that a matching start is not enough. Going from index to name and back for every mode also
// requires that no name occurs twice in its table.
TEST(RenderNames, LookupsByNameIgnoreCaseAndKnowOnlyTheirOwnTable)
{
    struct Case {
        const char *name;
        int32_t longindex, shortindex;
    };
    const Case cases[] = {
        {"GourMapAlpha", 25, -1}, {"GMH", -1, 25}, {"gmh", -1, 25},      {"", -1, -1},
        {"null", 0, -1},          {"nl", -1, 0},   {"wire", 1, -1},      {"fu", -1, 6},
        {"gourmap", 19, -1},      {"gm", -1, 19},  {"gourmapx", -1, -1}, {"MAP", 12, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_baseed_getrendernameindex(c.name), c.longindex) << c.name;
        EXPECT_EQ(zo_baseed_getrendershortnameindex(c.name), c.shortindex) << c.name;
    }
    EXPECT_EQ(zo_baseed_getrendernameindex(nullptr), -1);
}

TEST(RenderNames, EveryNameFindsItsModeAndIndexesOutsideTheTableGiveTheEmptyText)
{
    char out[512];
    for (int32_t mode = 0; mode < ZO_RENDER_NBMODE; mode++) {
        zo_baseed_getindexedrendername(mode, out);
        EXPECT_EQ(zo_baseed_getrendernameindex(out), mode) << out;
        zo_baseed_getindexedrendershortname(mode, out);
        EXPECT_EQ(zo_baseed_getrendershortnameindex(out), mode) << out;
    }
    for (int32_t index : {-1, 26, 1 << 30}) {
        // The old text makes an untouched buffer fail: an index outside the table must still write
        // an empty string.
        std::strcpy(out, "left over");
        zo_baseed_getindexedrendername(index, out);
        EXPECT_STREQ(out, "") << index;
        std::strcpy(out, "left over");
        zo_baseed_getindexedrendershortname(index, out);
        EXPECT_STREQ(out, "") << index;
    }
}

TEST(RenderNames, OnlyTheSixFilledModesAreOpaque)
{
    for (int32_t mode = 0; mode < ZO_RENDER_NBMODE; mode++) {
        const bool opaque =
            mode == 2 || mode == 7 || mode == 12 || mode == 17 || mode == 19 || mode == 24;
        // An exact comparison, so any further flag bit on a mode fails as well.
        EXPECT_EQ(zo_render_flag[mode], opaque ? 0 : 2) << mode;
    }
}

} // namespace
