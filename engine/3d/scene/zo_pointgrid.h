// Cells of one size over 3D positions for the searches of points within a distance
// (snapping objects together, moving the points near a removed face): whole-number cell
// coordinates, and an open-addressed table that finds a cell's slot by them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct zo_tpointgrid {
    // A cell and what its user keeps there: a chain head, or a range of a sorted list.
    // x is ZO_POINTGRID_FREE in a free slot, whose first and last are -1.
    struct slot {
        int32_t x, y, z;
        int32_t first, last;
    };
    static constexpr int32_t ZO_POINTGRID_FREE = INT32_MIN;
    // cell coordinates are clamped to this on both sides, so no cell is ever free's
    static constexpr int32_t ZO_POINTGRID_EDGE = 1073741824;
    std::vector<slot> table;
    uint32_t mask = 0;
    uint32_t used = 0; // cells taken

    // The cell coordinate of v for cells of size 1 / inv, computed in double and clamped,
    // which keeps neighbours neighbours.
    static int32_t cellof(float v, double inv)
    {
        const double edge = ZO_POINTGRID_EDGE;
        double c = std::floor((double)v * inv);
        c = c > edge ? edge : c < -edge ? -edge : c;
        return (int32_t)c;
    }
    // The cells on one axis that may hold a point within a cell's size of one in cell
    // key: its two neighbours, none beyond the clamp.
    static void around(int32_t key, int32_t *lo, int32_t *hi)
    {
        *lo = key > -ZO_POINTGRID_EDGE ? key - 1 : key;
        *hi = key < ZO_POINTGRID_EDGE ? key + 1 : key;
    }
    static uint32_t hash(int32_t x, int32_t y, int32_t z)
    {
        // cell coordinates often share their low bits: the mix spreads them over all bits
        uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)z * 83492791u;
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        return h;
    }

    // An empty table with room for count cells at most half full (64 slots at least).
    void reset(size_t count)
    {
        uint32_t slots = 64;
        while (slots < count * 2)
            slots <<= 1;
        table.assign(slots, slot{ZO_POINTGRID_FREE, 0, 0, -1, -1});
        mask = slots - 1;
        used = 0;
    }
    // The cell's slot, or the free slot where it goes.
    size_t find(int32_t x, int32_t y, int32_t z) const
    {
        for (uint32_t k = hash(x, y, z) & mask;; k = (k + 1) & mask) {
            const slot &s = table[k];
            if (s.x == ZO_POINTGRID_FREE || (s.x == x && s.y == y && s.z == z))
                return k;
        }
    }
    // Takes the free slot k for a cell.
    void take(size_t k, int32_t x, int32_t y, int32_t z)
    {
        table[k] = {x, y, z, -1, -1};
        used++;
    }
    // Whether one more cell would fill the table past half.
    bool full() const { return 2 * (used + 1) > table.size(); }
    // Twice the slots, every cell moved to its new slot with what it keeps.
    void grow()
    {
        std::vector<slot> old;
        old.swap(table);
        table.assign(old.size() * 2, slot{ZO_POINTGRID_FREE, 0, 0, -1, -1});
        mask = (uint32_t)table.size() - 1;
        for (const slot &s : old)
            if (s.x != ZO_POINTGRID_FREE)
                table[find(s.x, s.y, s.z)] = s;
    }
};
