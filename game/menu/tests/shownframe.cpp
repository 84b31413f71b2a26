// The shown frame read back and measured.
#include "game/menu/tests/shownframe.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/sdk_host.h"

namespace shownframe
{

namespace
{

// Turns an 8-bit sRGB channel into linear light between 0 and 1. Small values take the straight
// part of the curve: 10 / 255 is about 0.0392 and is divided by 12.92, while 11 already takes the
// power.
double linear(uint8_t c)
{
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(Rgb c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

bool same(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

Frame grab()
{
    Frame f;
    const uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    // With no usable picture the default Frame is returned, so callers must check for that before
    // measuring.
    if (!sdk_video_shownframe(&pixels, &w, &h, &pitch, &black) || !pixels || w <= 0 || h <= 0)
        return f;
    f.w = w;
    f.h = h;
    f.px.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // Rows are stepped by the pitch in bytes, which may be more than two bytes per pixel
            // times the width. Each pixel is 16 bits, low byte first.
            const uint8_t *p = pixels + size_t(y) * size_t(pitch) + size_t(x) * 2;
            const uint16_t c = uint16_t(p[0] | p[1] << 8);
            Rgb &o = f.px[size_t(y) * size_t(w) + size_t(x)];
            // Red and blue have 5 bits and green has 6, each stretched to 0 to 255: red 31 becomes
            // 255 and red 16 becomes 131.
            o.r = uint8_t((c >> 11 & 31) * 255 / 31);
            o.g = uint8_t((c >> 5 & 63) * 255 / 63);
            o.b = uint8_t((c & 31) * 255 / 31);
        }
    return f;
}

// Converts a rectangle on the 256-unit screen to pixels, rounding outwards so that partly covered
// pixels count. On a width of 640, x 10 and width 5 give x0 = 25 and x1 = 38 (37.5 rounded up),
// with x1 excluded.
Box units(float x, float y, float width, float height, int32_t w, int32_t h)
{
    Box b;
    b.x0 = int32_t(std::floor(x * w / 256.0f));
    b.y0 = int32_t(std::floor(y * h / 256.0f));
    b.x1 = int32_t(std::ceil((x + width) * w / 256.0f));
    b.y1 = int32_t(std::ceil((y + height) * h / 256.0f));
    return b;
}

// The contrast ratio from 1 for equal colours to 21 for black on white. The order of the arguments
// does not matter.
double contrast(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The result may reach past the frame; differ() cuts its region to the frame.
Box grown(const Box &box, int32_t margin)
{
    return Box{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
}

Drawn differ(const Frame &with, const Frame &without, const Box &region)
{
    Drawn d;
    if (with.w != without.w || with.h != without.h)
        return d;
    // Starts inside out, so the first differing pixel sets all four sides through min and max.
    d.extent = Box{with.w, with.h, 0, 0};
    const int32_t x0 = std::max(region.x0, 0), x1 = std::min(region.x1, with.w);
    const int32_t y0 = std::max(region.y0, 0), y1 = std::min(region.y1, with.h);
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            if (same(with.at(x, y), without.at(x, y)))
                continue;
            // Pixels are stored as one index, row times width plus column. The functions below
            // split it again with % and /, so they need a frame of the same width.
            d.at.push_back(y * with.w + x);
            d.extent.x0 = std::min(d.extent.x0, x);
            d.extent.y0 = std::min(d.extent.y0, y);
            d.extent.x1 = std::max(d.extent.x1, x + 1);
            d.extent.y1 = std::max(d.extent.y1, y + 1);
        }
    // Without a differing pixel the inside-out box would remain, so an empty one is put in its
    // place.
    if (d.at.empty())
        d.extent = Box();
    return d;
}

int32_t outside(const Frame &frame, const Drawn &d, const Box &box)
{
    int32_t n = 0;
    for (int32_t i : d.at)
        n += !box.contains(i % frame.w, i / frame.w);
    return n;
}

double medianContrast(const Frame &with, const Frame &without, const Drawn &d)
{
    std::vector<double> ratios;
    for (int32_t i : d.at)
        ratios.push_back(contrast(with.px[size_t(i)], without.px[size_t(i)]));
    // Zero is below any real ratio, which is at least 1, so a check for enough contrast fails when
    // nothing was drawn.
    if (ratios.empty())
        return 0.0;
    // Only the middle element needs its sorted place. For an even count it is the upper of the two
    // middle ones: index 2 of 4.
    std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
}

int32_t faint(const Frame &with, const Frame &without, const Drawn &d, double ratio)
{
    int32_t n = 0;
    for (int32_t i : d.at)
        n += contrast(with.px[size_t(i)], without.px[size_t(i)]) < ratio;
    return n;
}

// Counts pixels of `other` inside the box around the text, gaps between letters included, so
// swapping the two can give another number.
int32_t overlap(const Frame &frame, const Drawn &text, const Drawn &other)
{
    int32_t n = 0;
    for (int32_t i : other.at)
        n += text.extent.contains(i % frame.w, i / frame.w);
    return n;
}

void save(const Frame &frame, const std::string &path)
{
    std::vector<uint8_t> rgb;
    // Three bytes per pixel in the order red, green, blue, with no padding between rows.
    rgb.reserve(frame.px.size() * 3);
    for (const Rgb &c : frame.px) {
        rgb.push_back(c.r);
        rgb.push_back(c.g);
        rgb.push_back(c.b);
    }
    sdk_video_writepng(path.c_str(), rgb.data(), uint32_t(frame.w), uint32_t(frame.h));
}

} // namespace shownframe
