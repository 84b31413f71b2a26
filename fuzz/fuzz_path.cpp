// Fuzz target of the waypoint graph chunk reader (PATH with its nodes, links, way
// rows and node octree).
#include "fuzz/world_fuzz.h"

#include "engine/base/zo_pathfind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    worldfuzz_run<zo_tpathfind>(data, size, 2048, false, zo_pathfind_load, zo_pathfind_loadchunck,
                                zo_pathfind_savechunck, zo_pathfind_free);
    return 0;
}
