// Fuzz target of the base editor's asset import: the input is a list of scene objects,
// each a name (length byte and bytes, a zero byte read as 'x'), a position (three
// int16) and two box corners (six int16), imported into a base holding the model tree
// and the path route. Afterwards no path holds more than 65536 keys, every actor is on
// a model of the base, and the base is freed whole.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_path.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_baseed.h"

#include <cstring>

namespace
{

struct reader {
    const uint8_t *data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    int32_t byte() { return at < size ? data[at++] : 0; }
    float coordinate()
    {
        const int32_t lo = byte(), hi = byte();
        return (float)(int16_t)(uint16_t)(lo | hi << 8);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        installed = true;
    }
    zo_tscn3d *scene = zo_scn3d_new();
    reader in{data, size};
    for (int32_t objects = 0; in.more() && objects < 256; objects++) {
        char name[256];
        const int32_t length = in.byte();
        for (int32_t i = 0; i < length; i++) {
            const int32_t c = in.byte();
            name[i] = c ? (char)c : 'x'; // never a terminator inside
        }
        name[length] = 0;
        const float x = in.coordinate(), y = in.coordinate(), z = in.coordinate();
        const int32_t index = zo_scn3d_insertobj3d(scene, name, x, y, z);
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, index);
        for (int32_t corner = 0; corner < 2; corner++) {
            const float px = in.coordinate(), py = in.coordinate(), pz = in.coordinate();
            zo_obj3d_insertpoint(o, px, py, pz);
        }
        o->radius = (float)in.byte();
    }
    zo_tbase *base = zo_base_new();
    zo_base_insertmodel(base, "tree");
    zo_tpath *route = zo_path_new();
    zo_path_setname(route, "route");
    zo_base_insertpath(base, route);
    zo_baseed_importassetfromscn3d(base, scene);
    for (int32_t i = 0; i < zo_base_getnbpath(base); i++)
        if (zo_path_getnbkey(zo_base_getindexedpath(base, i)) > 65536)
            abort();
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        if (zo_actor_getmodelindex(zo_base_getindexedactor(base, i)) >= zo_base_getnbmodel(base))
            abort();
    zo_base_free(base);
    return 0;
}
