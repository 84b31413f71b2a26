// Class-layer view of a waypoint graph: no constructor and no binding; its user keeps
// the graph record as the object's only member and asks the way through it.
#pragma once

#include "engine/base/zo_pathfind.h"

class zo_pathfind
{
public:
    zo_tpathfind *record;

    zo_tpathfind *getbaseclass() const { return record; }
    void getnodepos(int32_t node, float *x, float *y, float *z) const
    {
        zo_pathfind_getnodepos(record, node, x, y, z);
    }
    int32_t getnodeway(int32_t from, int32_t to, int32_t *next, float *radius, float *length) const
    {
        return zo_pathfind_getnodeway(record, from, to, next, radius, length);
    }
};
