// Fuzz target of the save loader: the input is the raw block the platform hands
// back for a save. A block that loads must hold exactly what its envelope states,
// and saving it again must load back the same bytes. An input whose CRC field is 0
// gets its right CRC first, so that the size checks and the decoders are reached.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"

#include <cstring>
#include <vector>

static std::vector<uint8_t> g_block; // what the platform holds under the name

static int32_t fuzz_loadhook()
{
    if (g_block.empty())
        return 0;
    void *raw = zo_mem_allocdebug((int32_t)g_block.size(), __FILE__, __LINE__);
    memcpy(raw, g_block.data(), g_block.size());
    zo_plugin_callbacksetvoidparameter(1, raw);
    zo_plugin_callbacksetintparameter(2, (int32_t)g_block.size());
    return 1;
}

static int32_t fuzz_savehook()
{
    const uint8_t *e = (const uint8_t *)zo_plugin_callbackgetvoidparameter(1);
    g_block.assign(e, e + zo_plugin_callbackgetintparameter(2));
    return 1;
}

static uint32_t fuzz_le32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool hooked = false;
    if (!hooked) {
        zo_plugin_callbackinsert("zo_driver_memorycardloadcb", (zo_tfunction)&fuzz_loadhook);
        zo_plugin_callbackinsert("zo_driver_memorycardsavecb", (zo_tfunction)&fuzz_savehook);
        hooked = true;
    }
    if (size > (1 << 20))
        return 0;
    g_block.assign(data, data + size);
    if (size > 20 && fuzz_le32(data + 4) == 0) {
        uint32_t packed = fuzz_le32(data + 16);
        uint32_t crc = zo_dsp_getcrc(data + 8, (int32_t)(packed <= size - 20 ? packed + 12 : 12));
        for (int i = 0; i < 4; i++)
            g_block[4 + i] = (uint8_t)(crc >> (8 * i));
    }
    void *out = nullptr;
    int32_t length = -1;
    int32_t r = zo_driver_memorycardload("FUZZ", &out, &length);
    if (r != 1) {
        if (out || length != 0 || (r != 0 && r != -2))
            abort();
        filefuzz_checkclean();
        return 0;
    }
    // an accepted save: its header and its data agree
    const uint8_t *block = g_block.data();
    if (size <= 20 || memcmp(block, "SAVE", 4) != 0 || !out || length <= 0 ||
        (uint32_t)length != fuzz_le32(block + 8) || fuzz_le32(block + 12) > 5)
        abort();
    uint32_t method = fuzz_le32(block + 12);
    if (method == 0 && memcmp(out, block + 20, (size_t)length) != 0)
        abort();
    std::vector<uint8_t> first((uint8_t *)out, (uint8_t *)out + length);
    zo_mem_deallocdebug(out, __FILE__, __LINE__);

    // the same data saved again with the same method loads back unchanged
    if (zo_driver_memorycardsave("FUZZ", first.data(), length, (int32_t)method) != 1)
        abort();
    r = zo_driver_memorycardload("FUZZ", &out, &length);
    if (r != 1 || (size_t)length != first.size() || memcmp(out, first.data(), first.size()) != 0)
        abort();
    zo_mem_deallocdebug(out, __FILE__, __LINE__);
    filefuzz_checkclean();
    return 0;
}
