// The kitchen garden's patch as plain data and rules: the 8 x 8 cells and which
// vegetable each holds, the random draw of a growing place around the draw centre, the
// cells a draw can reach, the pick-up triangle in front of a gardener, and the scores
// of a bag of vegetables with its combos.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/wg_vector.h"

class KitchenPatch
{
public:
    static constexpr char source[] = "kitchenpatch.h";

    enum VegetableType : int32_t { eCabbage = 0, eRadish = 1, eCarrot = 2, eTypeCount = 3 };
    static constexpr int kSide = 8;
    static constexpr int kCellCount = kSide * kSide;
    // Cells are 115 units apart from (400, 0, -400); a point belongs to a cell within
    // half that on each axis, bounds included.
    static constexpr float kCellStep = 115.0f;
    static constexpr float kCellHalf = 57.5f;
    // The two radii of the draw: whole units up to the first, any value up to the second.
    static constexpr int kOuterRadius = 460;
    static constexpr float kInnerRadius = 287.5f;
    static constexpr float kFullTurn = 6.28319f;
    // Engine angle units either side of straight ahead of the pick-up triangle's base.
    static constexpr float kConeAngle = 600.0f;
    static constexpr int kBagSize = 3;

    struct Cell {
        zo_vector3d position;
        const void *holder = nullptr; // the vegetable growing there, or none
    };

    struct Scoring {
        int32_t points[eTypeCount] = {0, 0, 0}; // by type
        float twoSame = 1.0f;
        float threeSame = 1.0f;
        float threeDifferent = 1.0f;
    };

    // The cells placed and emptied, the draw centre set.
    KitchenPatch();

    static int CellIndex(int row, int column) { return kSide * row + column; }
    // (400 - 115 row, 0, -400 + 115 column).
    static zo_vector3d CellPosition(int row, int column);
    // Cell 36's position + (-57.5, 0, -57.5).
    zo_vector3d GetDrawCentre() const { return mDrawCentre; }

    // One draw: d = Rand(0, 1); radius Rand(0, 460) (whole) when d is 0, else
    // Rand(0.0, 287.5); angle Rand(0.0, 6.28319); the point on the ground around the
    // draw centre.
    zo_vector3d DrawPoint() const;
    // The first cell, row by row, whose square holds the point and that holds nothing;
    // -1 for none.
    int FindFreeCellAt(const zo_vector3d &point) const;
    // Whether some draw can land in the cell: its square comes within 460 of the centre.
    bool IsReachable(int cell) const;
    // A free cell exists that a draw meets inside the disc: row 0's columns 3 and 4
    // touch it only at its edge (radius 460 at angle 0) and do not count here.
    bool HasFreeReachableCell() const;
    // Draws until a point lands in a free cell and answers it; -1 without drawing when
    // HasFreeReachableCell is false, and -1 after 10,000 draws that found none.
    int DrawFreeCell() const;

    void Hold(int cell, const void *vegetable);
    void Free(int cell);
    // The cell holding the vegetable, -1 for none.
    int CellOf(const void *vegetable) const;
    const Cell &GetCell(int cell) const { return mCells[cell]; }

    // Kind of a draw u in 0..1: radish below its ratio, cabbage below radish + cabbage,
    // carrot otherwise.
    static VegetableType KindOf(float u, float radishRatio, float cabbageRatio);

    // The pick-up test in the horizontal plane: q inside or on the triangle whose apex
    // is p + k b and whose base corners are p + VectorRotateY(-R b, -/+600), b pointing
    // behind the gardener.
    static bool IsInFront(zo_vector3d p, zo_vector3d b, float range, float coneOffset,
                          zo_vector3d q);

    static bool IsThreeSame(const std::vector<VegetableType> &bag);
    static bool IsThreeDifferent(const std::vector<VegetableType> &bag);
    // Three with at least two alike, or two alike.
    static bool IsTwoSameElement(const std::vector<VegetableType> &bag);
    // The points of the bag: floor of the sum times the combo's modifier, or the sum
    // truncated for one vegetable or two different ones.
    static int GetVegetableScore(const std::vector<VegetableType> &bag, const Scoring &scoring);

private:
    Cell mCells[kCellCount];
    zo_vector3d mDrawCentre;
};
