// The kitchen garden's patch: cells, draws, reach, the pick-up triangle and combos.
#include "game/minigames/kitchengarden/kitchenpatch.h"

#include <cmath>

#include "framework/wg_utils.h"

namespace
{

// The y component of u x v: its sign tells on which side of u the point v lies.
float crossY(const zo_vector3d &u, const zo_vector3d &v)
{
    return u.z * v.x - u.x * v.z;
}

zo_vector3d flat(const zo_vector3d &v)
{
    return zo_vector3d(v.x, 0.0f, v.z);
}

zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, 0.0f, a.z - b.z);
}

zo_vector3d scaled(const zo_vector3d &v, float k)
{
    return zo_vector3d(v.x * k, v.y * k, v.z * k);
}

// q on the same side of the edge a -> e as the opposite corner c, or on the edge.
bool sameSide(const zo_vector3d &a, const zo_vector3d &e, const zo_vector3d &c,
              const zo_vector3d &q)
{
    const zo_vector3d edge = sub(e, a);
    return crossY(edge, sub(q, a)) * crossY(edge, sub(c, a)) >= 0.0f;
}

// A draw that lands nowhere free this many times in a row gives up, so that a call
// always returns: a free cell may overlap the draw's disc by a sliver only.
const int kMaxDraws = 10000;

} // namespace

KitchenPatch::KitchenPatch()
{
    for (int r = 0; r < kSide; r++)
        for (int c = 0; c < kSide; c++)
            mCells[CellIndex(r, c)].position = CellPosition(r, c);
    mDrawCentre = mCells[36].position + zo_vector3d(-kCellHalf, 0.0f, -kCellHalf);
}

zo_vector3d KitchenPatch::CellPosition(int row, int column)
{
    return zo_vector3d(400.0f - kCellStep * float(row), 0.0f, -400.0f + kCellStep * float(column));
}

zo_vector3d KitchenPatch::DrawPoint() const
{
    const int d = WGUtils::Rand(0, 1);
    const float r =
        d == 0 ? float(WGUtils::Rand(0, kOuterRadius)) : WGUtils::Rand(0.0f, kInnerRadius);
    const float a = WGUtils::Rand(0.0f, kFullTurn);
    return zo_vector3d(mDrawCentre.x + r * std::cos(a), 0.0f, mDrawCentre.z + r * std::sin(a));
}

int KitchenPatch::FindFreeCellAt(const zo_vector3d &point) const
{
    for (int i = 0; i < kCellCount; i++) {
        const Cell &cell = mCells[i];
        if (cell.holder)
            continue;
        if (point.x >= cell.position.x - kCellHalf && point.x <= cell.position.x + kCellHalf &&
            point.z >= cell.position.z - kCellHalf && point.z <= cell.position.z + kCellHalf)
            return i;
    }
    return -1;
}

bool KitchenPatch::IsReachable(int cell) const
{
    if (cell < 0 || cell >= kCellCount)
        return false;
    const zo_vector3d &p = mCells[cell].position;
    // the square's point nearest the centre
    const float dx = std::fabs(p.x - mDrawCentre.x) - kCellHalf;
    const float dz = std::fabs(p.z - mDrawCentre.z) - kCellHalf;
    const float nx = dx > 0.0f ? dx : 0.0f;
    const float nz = dz > 0.0f ? dz : 0.0f;
    return nx * nx + nz * nz <= float(kOuterRadius) * float(kOuterRadius);
}

bool KitchenPatch::HasFreeReachableCell() const
{
    const float outer = float(kOuterRadius) * float(kOuterRadius);
    for (int i = 0; i < kCellCount; i++) {
        if (mCells[i].holder || !IsReachable(i))
            continue;
        // a cell the disc only touches at its edge is met by one draw in billions
        const zo_vector3d &p = mCells[i].position;
        const float dx = std::fabs(p.x - mDrawCentre.x) - kCellHalf;
        const float dz = std::fabs(p.z - mDrawCentre.z) - kCellHalf;
        const float nx = dx > 0.0f ? dx : 0.0f;
        const float nz = dz > 0.0f ? dz : 0.0f;
        if (nx * nx + nz * nz < outer)
            return true;
    }
    return false;
}

int KitchenPatch::DrawFreeCell() const
{
    if (!HasFreeReachableCell())
        return -1;
    for (int n = 0; n < kMaxDraws; n++) {
        const int cell = FindFreeCellAt(DrawPoint());
        if (cell >= 0)
            return cell;
    }
    return -1;
}

void KitchenPatch::Hold(int cell, const void *vegetable)
{
    if (cell >= 0 && cell < kCellCount)
        mCells[cell].holder = vegetable;
}

void KitchenPatch::Free(int cell)
{
    if (cell >= 0 && cell < kCellCount)
        mCells[cell].holder = nullptr;
}

int KitchenPatch::CellOf(const void *vegetable) const
{
    for (int i = 0; vegetable && i < kCellCount; i++)
        if (mCells[i].holder == vegetable)
            return i;
    return -1;
}

KitchenPatch::VegetableType KitchenPatch::KindOf(float u, float radishRatio, float cabbageRatio)
{
    if (u < radishRatio)
        return eRadish;
    if (u < radishRatio + cabbageRatio)
        return eCabbage;
    return eCarrot;
}

bool KitchenPatch::IsInFront(zo_vector3d p, zo_vector3d b, float range, float coneOffset,
                             zo_vector3d q)
{
    p = flat(p);
    b = flat(b);
    q = flat(q);
    const zo_vector3d ahead = scaled(b, -range);
    const zo_vector3d apex = p + scaled(b, coneOffset);
    const zo_vector3d b1 = p + flat(WGUtils::VectorRotateY(ahead, -kConeAngle));
    const zo_vector3d b2 = p + flat(WGUtils::VectorRotateY(ahead, kConeAngle));
    return sameSide(b1, b2, apex, q) && sameSide(apex, b2, b1, q) && sameSide(apex, b1, b2, q);
}

bool KitchenPatch::IsThreeSame(const std::vector<VegetableType> &bag)
{
    return bag.size() == 3 && bag[0] == bag[1] && bag[1] == bag[2];
}

bool KitchenPatch::IsThreeDifferent(const std::vector<VegetableType> &bag)
{
    return bag.size() == 3 && bag[0] != bag[1] && bag[1] != bag[2] && bag[0] != bag[2];
}

bool KitchenPatch::IsTwoSameElement(const std::vector<VegetableType> &bag)
{
    if (bag.size() == 3)
        return bag[0] == bag[1] || bag[1] == bag[2] || bag[0] == bag[2];
    return bag.size() == 2 && bag[0] == bag[1];
}

int KitchenPatch::GetVegetableScore(const std::vector<VegetableType> &bag, const Scoring &scoring)
{
    float sum = 0.0f;
    for (VegetableType t : bag)
        sum += t >= 0 && t < eTypeCount ? float(scoring.points[t]) : 0.0f;
    float v;
    if (IsThreeSame(bag))
        v = std::floor(sum * scoring.threeSame);
    else if (IsThreeDifferent(bag))
        v = std::floor(sum * scoring.threeDifferent);
    else if (IsTwoSameElement(bag))
        v = std::floor(sum * scoring.twoSame);
    else
        v = std::trunc(sum);
    // points or a modifier out of all reason keep the score within the int range
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int(v);
}
