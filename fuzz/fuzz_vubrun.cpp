// Fuzz target of loading and running a compiled module: the input after its first byte
// is a module held in memory, loaded as it stands (first byte even) or wrapped in a
// stored pack file (first byte odd). Every label of every loaded class runs under an
// instruction budget; then everything is released and the runtime must be empty.
#include "fuzz/vubrun_fuzz.h"

#include <cstring>
#include <vector>

static std::vector<uint8_t> vubrunfuzz_packed(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out(36 + size, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out[at + i] = (uint8_t)(v >> (8 * i));
    };
    memcpy(out.data(), "PAKF", 4);
    put(4, (uint32_t)(36 + size));
    memcpy(out.data() + 8, "fuzz.vux", 8);
    put(28, (uint32_t)size);
    put(32, (uint32_t)size);
    if (size)
        memcpy(out.data() + 36, data, size);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1)
        file = vubrunfuzz_packed(file.data(), file.size());
    zo_filememory_directinstall("fuzz.vux", file.data(), (int32_t)file.size());
    zo_vub_load("fuzz.vux");
    zo_filememory_uninstall("fuzz.vux");
    for (int32_t i = 0; i < zo_vub_getnbclass(); i++)
        vubrunfuzz_runlabels(zo_vub_getindexedclass(i));
    zo_vub_freeall();
    vubfuzz_checkempty();
    return 0;
}
