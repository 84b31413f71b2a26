// Test helper: a captured 16-bit frame compared byte for byte with a committed KVXB
// golden. ZO_UPDATE_GOLDEN=1 rewrites the golden first; a mismatch leaves the capture
// and a difference picture in the user folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"

namespace zotest
{

// Compares shown with the golden at path; stem names the files written on the way
// (<stem>.kvx, <stem>_frame.kvx, <stem>_diff.kvx).
inline void expectGoldenKvx(const WinboxRun &run, zo_tbitmap *shown, const std::string &path,
                            const std::string &stem)
{
    if (std::getenv("ZO_UPDATE_GOLDEN")) {
        zo_tbitmap *keep = zo_bitmap_copy(shown);
        ASSERT_EQ(zo_bitmap_crunch(keep, 5), 0);
        ASSERT_EQ(zo_bitmap_save(keep, (stem + ".kvx").c_str()), 0);
        writeFile(path, readFile(run.platform().userFile(stem + ".kvx")));
        zo_bitmap_free(keep);
    }
    const std::string golden = stem + "golden.kvx";
    run.platform().addDiscFile(golden, readFile(path));
    zo_tbitmap *expected = zo_bitmap_load(golden.c_str());
    ASSERT_NE(expected, nullptr) << path;
    ASSERT_EQ(zo_bitmap_crunch(expected, 0), 0);
    ASSERT_EQ(expected->sizex, shown->sizex);
    ASSERT_EQ(expected->sizey, shown->sizey);
    const size_t bytes = (size_t)shown->sizex * shown->sizey * 2;
    const bool same = std::memcmp(expected->picture, shown->picture, bytes) == 0;
    EXPECT_TRUE(same) << "frame differs from " << path << "; see "
                      << run.platform().userFile(stem + "_frame.kvx") << " and " << stem
                      << "_diff.kvx";
    if (!same) {
        zo_tbitmap *diff = zo_bitmap_copy(shown);
        for (size_t i = 0; i < bytes; i++)
            diff->picture[i] = expected->picture[i] == shown->picture[i] ? 0 : 255;
        zo_bitmap_save(shown, (stem + "_frame.kvx").c_str());
        zo_bitmap_save(diff, (stem + "_diff.kvx").c_str());
        zo_bitmap_free(diff);
    }
    zo_bitmap_free(expected);
}

} // namespace zotest
