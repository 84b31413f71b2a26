// The driver's saves: a block of save data is packed and wrapped in the "SAVE"
// envelope (sizes, method, CRC) before the hook or the platform stores it, and
// checked and unpacked when it comes back, so a damaged or foreign save is known.
#include "engine/kernel/zo_driver.h"

#include <cstdio>
#include <cstring>

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/wii/zo_lowdriver.h"

namespace
{

// Envelope layout, numbers 32-bit little-endian:
//   0 magic "SAVE"   4 CRC of bytes 8 .. 20 + packed size   8 unpacked size
//   12 method (0..5)   16 packed size   20 the packed data
constexpr int32_t k_header = ZO_DRIVER_SAVEHEADER;
constexpr int32_t k_crcfrom = 8;
const char k_magic[4] = {'S', 'A', 'V', 'E'};

// The largest block a save may hold. The loader allocates what an envelope claims,
// so a claim beyond what a save can be is damage, not a request for memory.
constexpr int32_t k_maxsize = ZO_DRIVER_SAVEMAXSIZE;

void report(const char *function, const char *name, const char *why)
{
    char line[512];
    snprintf(line, sizeof line, "%s() error: save \"%.256s\" %s", function, name ? name : "", why);
    zo_winbox_printconsol(line);
}

int32_t damaged(const char *name, const char *why)
{
    report("zo_driver_memorycardload", name, why);
    return -2;
}

// Checks the raw block and unpacks it: 1 (data and size set), -2 damaged. A block that
// is there but does not start as an envelope is damage too: only a save that does not
// exist is "no save", so nothing is ever written over one that could not be read.
int32_t opensave(const char *name, const uint8_t *raw, int32_t length, void **data, int32_t *size)
{
    if (length <= k_header)
        return damaged(name, "is too short!");
    uint32_t crc = zo_sys_getle32(raw + 4);
    int32_t unpacked = int32_t(zo_sys_getle32(raw + 8));
    uint32_t method = zo_sys_getle32(raw + 12);
    int32_t packed = int32_t(zo_sys_getle32(raw + 16));
    if (memcmp(raw, k_magic, 4) != 0)
        return damaged(name, "is not a save!");
    if (method > 5 || packed <= 0 || packed > length - k_header)
        return damaged(name, "has a bad header!");
    if (zo_dsp_getcrc(raw + k_crcfrom, packed + k_header - k_crcfrom) != crc)
        return damaged(name, "fails its CRC!");
    if (unpacked <= 0 || unpacked > k_maxsize || (method == 0 && unpacked != packed))
        return damaged(name, "has a bad size!");

    void *block = zo_mem_allocdebug(unpacked, __FILE__, __LINE__);
    void *from = const_cast<uint8_t *>(raw + k_header), *to = block;
    int32_t r = zo_crunch_unpackbounded(&from, packed, &to, unpacked, int32_t(method));
    // the data must be the whole packed stream; a Huffman stream's last byte may
    // hold fewer than 8 bits, which the decoder does not count as read
    int64_t left = packed - (static_cast<uint8_t *>(from) - (raw + k_header));
    bool huffman = method == ZO_CRUNCH_RLEHUFFMAN || method == ZO_CRUNCH_HUFFMAN ||
                   method == ZO_CRUNCH_LZHUFFMAN;
    if (r != 0 || left < 0 || left > (huffman ? 1 : 0)) {
        zo_mem_deallocdebug(block, __FILE__, __LINE__);
        return damaged(name, "does not unpack!");
    }
    *data = block;
    *size = unpacked;
    return 1;
}

} // namespace

int32_t zo_driver_memorycardsave(const char *name, void *data, int32_t size, int32_t method)
{
    method = method < 0 ? 0 : method > 5 ? 5 : method;
    // an empty or oversized block would make a save that cannot be loaded back
    if (!name || !data || size <= 0 || size > k_maxsize) {
        report("zo_driver_memorycardsave", name,
               size <= 0 || !data ? "has no data!" : "is too large!");
        return -1;
    }
    uint8_t *envelope =
        (uint8_t *)zo_mem_allocdebug(zo_crunch_getsize(size) + k_header, __FILE__, __LINE__);
    int32_t packed = size;
    if (zo_crunch_pack(data, nullptr, envelope + k_header, 0, &packed, method) != 0) {
        zo_mem_deallocdebug(envelope, __FILE__, __LINE__);
        report("zo_driver_memorycardsave", name, "could not be packed!");
        return -1;
    }
    memcpy(envelope, k_magic, 4);
    zo_sys_putle32(envelope + 8, uint32_t(size));
    zo_sys_putle32(envelope + 12, uint32_t(method));
    zo_sys_putle32(envelope + 16, uint32_t(packed));
    zo_sys_putle32(envelope + 4,
                   zo_dsp_getcrc(envelope + k_crcfrom, packed + k_header - k_crcfrom));

    int32_t total = k_header + packed, result;
    if (zo_tplugincallback *cb = zo_plugin_gethook(ZO_HOOK_zo_driver_memorycardsavecb)) {
        zo_plugin_callbacksetvoidparameter(0, const_cast<char *>(name));
        zo_plugin_callbacksetvoidparameter(1, envelope);
        zo_plugin_callbacksetintparameter(2, total);
        result = zo_plugin_callbackrunintfunction(cb);
    } else {
        result = zo_lowdriver_memorycardsave(name, envelope, total);
    }
    zo_mem_deallocdebug(envelope, __FILE__, __LINE__);
    return result;
}

int32_t zo_driver_memorycardload(const char *name, void **data, int32_t *size)
{
    void *nodata;
    int32_t nosize;
    if (!data)
        data = &nodata;
    if (!size)
        size = &nosize;
    *data = nullptr;
    *size = 0;

    void *raw = nullptr;
    int32_t length = 0, result;
    if (zo_tplugincallback *cb = zo_plugin_gethook(ZO_HOOK_zo_driver_memorycardloadcb)) {
        zo_plugin_callbacksetvoidparameter(0, const_cast<char *>(name));
        // a hook that finds nothing may leave these alone: no stale block is taken
        zo_plugin_callbacksetvoidparameter(1, nullptr);
        zo_plugin_callbacksetintparameter(2, 0);
        result = zo_plugin_callbackrunintfunction(cb);
        raw = zo_plugin_callbackgetvoidparameter(1);
        length = zo_plugin_callbackgetintparameter(2);
    } else {
        result = zo_lowdriver_memorycardload(name, &raw, &length);
    }

    int32_t answer;
    if (result == -1)
        answer = -1;
    else if (result == 0)
        answer = 0;
    else if (!raw || length <= 0)
        answer = damaged(name, "is empty!");
    else
        answer = opensave(name, static_cast<const uint8_t *>(raw), length, data, size);
    zo_mem_deallocdebug(raw, __FILE__, __LINE__);
    return answer;
}
