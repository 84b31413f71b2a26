// Fuzz target of the host input script reader: the input is a script text. A text
// that parses is played poll by poll until the source closes; one that does not must
// leave nothing queued.
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    sdk_input_reset();
    std::string text(reinterpret_cast<const char *>(data), size);
    int32_t parsed = sdk_input_parsescript(text.c_str(), "fuzz");
    if (parsed != 0 && parsed != -1)
        abort();
    if (parsed == -1 && sdk_input_pending() != 0)
        abort();
    sdk_tinputpoll poll;
    for (int32_t guard = 0; sdk_input_pending() > 0; guard++) {
        sdk_input_poll(&poll);
        while (sdk_input_inkey() != 0) {
        }
        if (guard > (1 << 22))
            abort();
    }
    if (!sdk_input_isclosed())
        abort();
    sdk_input_reset();
    return 0;
}
