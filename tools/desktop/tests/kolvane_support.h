// Shared by the paint program's tests: a colour as the picture module reads it, and the
// state record emptied with what it owns.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include "engine/picture/zo_bitmap.h"
#include "tools/desktop/zo_kolvane.h"

namespace kolvanetest
{

struct Argb {
    int32_t a, r, g, b;
    bool operator==(const Argb &o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Argb &o) const { return !(*this == o); }
};

inline std::ostream &operator<<(std::ostream &out, const Argb &c)
{
    return out << "(" << c.a << ", " << c.r << ", " << c.g << ", " << c.b << ")";
}

// Frees the picture, the brush and the undo copy and zeroes the record.
inline void clearstate()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_bitmap_free(k->bitmap);
    zo_bitmap_free(k->brush);
    zo_bitmap_free(k->undobitmap);
    std::memset(k, 0, sizeof *k);
}

} // namespace kolvanetest
