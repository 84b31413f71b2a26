// Test helper: the frame the stand-in shows, read back as RGB, and what the menus'
// readability tests measure on it. A widget's drawn pixels are found by comparing the
// frame that shows it with the frame that does not; their contrast is taken against what
// the other frame shows at the same place (the ratio of relative luminances, 1 to 21).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shownframe
{

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// A rectangle of frame pixels, x1 and y1 excluded.
struct Box {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Frame {
    int32_t w = 0, h = 0;
    std::vector<Rgb> px;
    const Rgb &at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool empty() const { return px.empty(); }
};

// The frame shown now (empty when none is).
Frame grab();
// A rectangle of screen units (256 across and down) in pixels of a w x h frame.
Box units(float x, float y, float width, float height, int32_t w = 640, int32_t h = 528);
// The contrast ratio of two colours.
double contrast(Rgb a, Rgb b);

// The pixels that differ between two frames of the same size, and their extent.
struct Drawn {
    std::vector<int32_t> at; // y * w + x
    Box extent;
};
// Only pixels inside `region` count.
Drawn differ(const Frame &with, const Frame &without, const Box &region);
// A box grown by `margin` pixels on every side.
Box grown(const Box &box, int32_t margin);
// How many of the drawn pixels lie outside the box.
int32_t outside(const Frame &frame, const Drawn &d, const Box &box);
// The median contrast of the drawn pixels against what the other frame shows there.
double medianContrast(const Frame &with, const Frame &without, const Drawn &d);
// How many of the drawn pixels stand out from what the other frame shows there by less
// than `ratio` (a letter lying on a dark edge of its board rather than on the board).
int32_t faint(const Frame &with, const Frame &without, const Drawn &d, double ratio);
// How many drawn pixels of `other` fall inside the extent of `text`.
int32_t overlap(const Frame &frame, const Drawn &text, const Drawn &other);

// Writes a frame as a PNG file (for a failing test's message).
void save(const Frame &frame, const std::string &path);

} // namespace shownframe
