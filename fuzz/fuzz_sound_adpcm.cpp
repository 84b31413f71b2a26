// Fuzz target of the console's ADPCM voice decoder: the input is a whole stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdk/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // every nibble of the stream gives at most one sample
    const int32_t max = (int32_t)size * 2;
    std::vector<int16_t> out((size_t)max + 1);
    const int32_t n = sdk_adpcm_decode(data, (int32_t)size, out.data(), max);
    if (n < -1 || n > max)
        abort();
    return 0;
}
