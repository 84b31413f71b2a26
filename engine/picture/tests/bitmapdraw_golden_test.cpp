// Drawing into pictures against golden pictures: one table of cases, each a small text
// file under data/ holding the picture drawn into ("in"), an optional second picture
// ("src": a blit's source or a brush) and the exact expected result ("out").
//
// File layout: '#' starts a comment; a section is "<in|src|out> sizex sizey bitpixel"
// followed by sizex x sizey tokens, row by row, each the pixel's stored bytes in hex
// (8 bits "1f", 16 bits low byte first "e007", 24 bits "rrggbb", 32 bits "aarrggbb").
// 8-bit pictures use the default palette of a new picture.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{

// Checks drawing calls byte for byte against pictures kept in text files. Each row of golden_cases
// pairs a file name with a function, and the suite at the end turns every row into one test. The
// test reads the file into named sections, builds "in" and, if present, "src" from them, runs the
// function, and then compares "in" with the "out" section. On a mismatch both pictures are printed
// as hex tables.
struct GoldenPicture {
    // The zeros serve a header cut short: at the end of the input a failed read leaves the field
    // untouched, so the size check sees 0 and fails.
    int32_t sizex = 0, sizey = 0, bitpixel = 0;
    bytes data;
};

std::string golden_path(const std::string &name)
{
    // The data directory is found beside this source, so the path the compiler was given must use
    // '/' and still lead there when the tests run.
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// Reads every section of a golden file; a malformed file fails the test that reads it.
std::map<std::string, GoldenPicture> golden_read(const std::string &name)
{
    std::ifstream in(golden_path(name));
    EXPECT_TRUE(in.good()) << "cannot read " << golden_path(name);
    std::stringstream words;
    // Without a '#', find gives npos and substr keeps the whole line. The line end is put back so
    // that tokens of neighbouring lines do not join.
    for (std::string line; std::getline(in, line);)
        words << line.substr(0, line.find('#')) << '\n';
    std::map<std::string, GoldenPicture> sections;
    std::string section;
    while (words >> section) {
        // A repeated section name reuses its entry and appends to the old bytes, so the size check
        // below fails.
        GoldenPicture &p = sections[section];
        words >> p.sizex >> p.sizey >> p.bitpixel;
        // ASSERT_ macros need a void function, so a failed check here does not stop the reading;
        // the test of words in the loop below does.
        EXPECT_TRUE(words && p.sizex > 0 && p.sizey > 0) << name << ": bad header " << section;
        const size_t digits = (size_t)p.bitpixel / 4;
        for (int32_t i = 0; words && i < p.sizex * p.sizey; i++) {
            std::string token;
            words >> token;
            EXPECT_EQ(token.size(), digits) << name << ": pixel " << i << " of " << section;
            // Written as k + 1 < size because an empty token would make size - 1 wrap around to a
            // huge number.
            for (size_t k = 0; k + 1 < token.size(); k += 2)
                p.data.push_back((uint8_t)std::stoul(token.substr(k, 2), nullptr, 16));
        }
        EXPECT_EQ(p.data.size(), (size_t)p.sizex * p.sizey * p.bitpixel / 8)
            << name << ": short section " << section;
    }
    return sections;
}

// "aarrggbb" tokens of a picture's pixels for readable failure messages.
std::string golden_show(int32_t sizex, int32_t bitpixel, const bytes &data)
{
    std::string text;
    const size_t step = (size_t)bitpixel / 8;
    for (size_t i = 0; i + step <= data.size(); i += step) {
        text += zotest::hex(&data[i], step);
        // Breaks the line after every sizex pixels: with sizex 4, the pixel at i / step = 3 ends
        // its row.
        text += (i / step + 1) % sizex == 0 ? "\n" : " | ";
    }
    return text;
}

// What a case does to the picture "in", given the optional picture "src".
using GoldenRun = std::function<void(zo_tbitmap *in, zo_tbitmap *src)>;

struct GoldenCase {
    // Also the source of the test's name, so it needs letters, digits and underscores before the
    // first dot.
    const char *file;
    GoldenRun run;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of GoldenCase;
// otherwise a case is printed as raw bytes.
void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.file;
}

const GoldenCase golden_cases[] = {
    {"line_horizontal.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         // Adding a small colour shows a pixel drawn twice, which a copy would hide.
         zo_bitmap_drawline(p, 0, 0, 7, 0, 3, 3, 3, 3, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"line_vertical_clipped.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         zo_bitmap_drawline(p, 3, -3, 3, 9, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"line_diagonal_swapped.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         zo_bitmap_drawline(p, 7.9f, 4.9f, 0, 0, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"line_clip_left.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         zo_bitmap_drawline(p, -2, 0, 6, 4, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"line_clip_right.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         // The two lines mirror each other about x = 6, so x = 10 is once the end and once the
         // start.
         zo_bitmap_drawline(p, 2, 0, 10, 4, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
         zo_bitmap_drawline(p, 10, 0, 2, 4, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"line_outside.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         // The last line starts at x = -0.5, which truncates to column 0; it stays outside only if
         // the left edge is tested before truncation.
         const float lines[][4] = {
             {-3, 0, -1, 2}, {3.5f, 0, 6, 2}, {0, -3, 3, -1}, {0, 3, 3, 5}, {-0.5f, -2, -4, 5}};
         for (const auto &l : lines)
             zo_bitmap_drawline(p, l[0], l[1], l[2], l[3], 255, 255, 255, 255, ZO_BITMAP_COPY, 256,
                                256, 256, 256);
     }},
    {"box_clipping.pic",
     [](zo_tbitmap *p, zo_tbitmap *) {
         // A negative size extends left and up from the corner, which is itself left out: columns
         // 1 and 2, rows 0 and 1. The next box covers columns 0 and 1 of the same rows, so column
         // 1 gains 16 + 1 = 17. The distinct amounts tell which boxes reached a pixel.
         zo_bitmap_drawbox(p, 3, 2, -2, -2, 16, 16, 16, 16, ZO_BITMAP_ADD, 256, 256, 256, 256);
         zo_bitmap_drawbox(p, -2, -1, 4, 3, 1, 1, 1, 1, ZO_BITMAP_ADD, 256, 256, 256, 256);
         zo_bitmap_drawbox(p, 7, 0, 3, 3, 64, 64, 64, 64, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"blit_clip.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         const int32_t blits[][6] = {{-3, 0, 0, 0, 6, 1},
                                     {1, 1, -3, 1, 6, 1},
                                     {0, 0, -10, 0, 8, 3},
                                     {2, 2, 1, 2, 10, 1},
                                     {0, 2, 0, -1, 2, 2}};
         // All blits copy into the same picture, so a later one overwrites an earlier one and
         // their order is part of the expected result.
         for (const auto &b : blits)
             zo_bitmap_drawbitmapblock(p, b[0], b[1], b[2], b[3], b[4], b[5], s, ZO_BITMAP_COPY,
                                       255, 255, 255, 255);
     }},
    {"zoom_double.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         zo_bitmap_drawbitmapzoom(p, 0, 0, 8, 3, 0, 0, 4, 3, s, ZO_BITMAP_COPY, 255, 255, 255, 255);
     }},
    {"zoom_clip_left.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         // Here the destination starts outside its picture, in the next case the source rectangle
         // does.
         zo_bitmap_drawbitmapzoom(p, -2, 0, 8, 3, 0, 0, 4, 3, s, ZO_BITMAP_COPY, 255, 255, 255,
                                  255);
     }},
    {"zoom_source_left.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         zo_bitmap_drawbitmapzoom(p, 0, 0, 8, 3, -2, 0, 4, 3, s, ZO_BITMAP_COPY, 255, 255, 255,
                                  255);
     }},
    {"zoom_sx3072.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         zo_bitmap_drawbitmapzoom(p, 0, 0, 8, 3, 0, 0, 6, 3, s, ZO_BITMAP_COPY, 255, 255, 255, 255);
     }},
    {"zoom_past_source.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         zo_bitmap_drawbitmapzoom(p, 1, -1, 7, 5, 4, 2, 5, 3, s, ZO_BITMAP_COPY, 255, 255, 255,
                                  255);
     }},
    {"brush_stamps.pic",
     [](zo_tbitmap *p, zo_tbitmap *s) {
         // Adding makes overlapping stamps of the brush count.
         zo_bitmap_drawbitmapline(p, 2, 2, 9, 2, s, ZO_BITMAP_ADD, 256, 256, 256, 256);
     }},
    {"smooth.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_smooth(p); }},
    {"smoothmore.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_smoothmore(p); }},
    {"normalmap.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_heighttonormalmap(p); }},
    {"heightmap.pic",
     [](zo_tbitmap *p, zo_tbitmap *) { EXPECT_EQ(zo_bitmap_normaltoheightmap(p), 0); }},
    {"shift_1_0.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_shift(p, 1, 0); }},
    {"shift_1_m1.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_shift(p, 1, -1); }},
    {"shift_m5_4.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_shift(p, -5, 4); }},
    {"shift_4_3.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_shift(p, 4, 3); }},
    {"hflip.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_hflip(p); }},
    {"vflip.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_vflip(p); }},
    {"rotateleft.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_rotateleft(p); }},
    {"rotateright.pic", [](zo_tbitmap *p, zo_tbitmap *) { zo_bitmap_rotateright(p); }},
};

// BitmapTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DrawGoldenTest : public BitmapTest, public ::testing::WithParamInterface<GoldenCase>
{
};

} // namespace

TEST_P(DrawGoldenTest, DrawsTheGoldenPictureExactly)
{
    const GoldenCase &c = GetParam();
    std::map<std::string, GoldenPicture> g = golden_read(c.file);
    // Must come before the g["in"] and g["out"] lookups, since operator[] would insert an empty 0
    // x 0 picture for a missing section.
    ASSERT_TRUE(g.count("in") && g.count("out")) << c.file;
    const GoldenPicture &gin = g["in"];
    zo_tbitmap *in = make(gin.sizex, gin.sizey, gin.bitpixel, gin.data);
    // Stays null when the file has no "src" section, and is passed on like that to the case and to
    // zo_bitmap_free.
    zo_tbitmap *src = nullptr;
    if (g.count("src")) {
        const GoldenPicture &gsrc = g["src"];
        src = make(gsrc.sizex, gsrc.sizey, gsrc.bitpixel, gsrc.data);
    }
    bytes srcbefore = src ? pixels(src) : bytes();

    c.run(in, src);

    const GoldenPicture &out = g["out"];
    // Size and depth are held against "out", not "in", because a case may change them.
    EXPECT_EQ(in->sizex, out.sizex);
    EXPECT_EQ(in->sizey, out.sizey);
    EXPECT_EQ(in->bitpixel, out.bitpixel);
    EXPECT_EQ(in->crunch, 0);
    // EXPECT_TRUE keeps GoogleTest from dumping both byte vectors; the tables below are built only
    // on failure.
    EXPECT_TRUE(pixels(in) == out.data)
        << "drawn:\n"
        << golden_show(in->sizex, in->bitpixel, pixels(in)) << "expected:\n"
        << golden_show(out.sizex, out.bitpixel, out.data);
    if (src) {
        EXPECT_EQ(pixels(src), srcbefore) << "the source must not change";
    }
    zo_bitmap_free(src);
    zo_bitmap_free(in);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawGoldenTest, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             // line_clip_left.pic -> LineClipLeft
                             std::string name;
                             // Starts true so the first letter is raised as well. Digits stay as
                             // they are and underscores vanish, so shift_1_0 becomes Shift10; a
                             // file named shift_10 would clash with it, and test names must be
                             // unique.
                             bool upper = true;
                             for (const char *s = info.param.file; *s && *s != '.'; s++) {
                                 if (*s == '_') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? (char)toupper(*s) : *s;
                                 upper = false;
                             }
                             return name;
                         });
