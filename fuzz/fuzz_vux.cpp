// Fuzz target of the compiled module reader: the input after its first byte is a module
// held in memory, loaded as it stands (first byte even) or wrapped in a stored pack
// file, the .vuz path (first byte odd). Whatever loads is disassembled, saved, found
// again by a second load, and released; the runtime must then be empty.
#include "fuzz/file_fuzz.h"

#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"

#include <cstring>
#include <vector>

static int32_t vuxfuzz_native()
{
    return 0;
}

static std::vector<uint8_t> vuxfuzz_packed(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out(36 + size, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out[at + i] = (uint8_t)(v >> (8 * i));
    };
    memcpy(out.data(), "PAKF", 4);
    put(4, (uint32_t)(36 + size));
    memcpy(out.data() + 8, "fuzz.vux", 8);
    put(24, 0); // stored
    put(28, (uint32_t)size);
    put(32, (uint32_t)size);
    if (size)
        memcpy(out.data() + 36, data, size);
    return out;
}

static void vuxfuzz_exercise(zo_tvub *c)
{
    char address[512], name[512], operands[512], source[512];
    for (int32_t i = -1; i <= c->nbinstruction; i++)
        zo_vub_disassemble(c, i, address, name, operands, source);
    zo_vub_registerintfunction(c, "zo_fuzz_native", &vuxfuzz_native);
    zo_filememory_directcreate("fuzz.lst");
    zo_vub_disassembletofile(c, "fuzz.lst");
    zo_filememory_uninstall("fuzz.lst");
    // the saved class is the loaded one: a second load only counts one more holder
    zo_filememory_directcreate("fuzz.out");
    zo_vub_save(c, "fuzz.out");
    int32_t holders = c->refcount;
    zo_tvub *again = zo_vub_load("fuzz.out");
    zo_filememory_uninstall("fuzz.out");
    if (again != c || c->refcount != holders + 1)
        abort();
    zo_vub_free(c);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1)
        file = vuxfuzz_packed(file.data(), file.size());
    zo_filememory_directinstall("fuzz.vux", file.data(), (int32_t)file.size());
    zo_tvub *first = zo_vub_load("fuzz.vux");
    zo_filememory_uninstall("fuzz.vux");
    if (first && !zo_vub_isclass(first))
        abort();
    for (int32_t i = 0; i < zo_vub_getnbclass(); i++)
        vuxfuzz_exercise(zo_vub_getindexedclass(i));
    zo_vub_freeall();
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (g->nbclass != 0 || g->nblink != 0 || g->nbvariable != 0 || g->callstack || g->datastack)
        abort();
    filefuzz_checkclean();
    return 0;
}
