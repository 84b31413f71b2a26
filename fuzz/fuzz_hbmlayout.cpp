// Fuzz target of the stand-in HOME menu's readers: the input is a layout archive.
// A layout that reads must hold what the format allows; the menu is then made from it
// and run for a few frames. The same bytes are also tried as the message table, the
// configuration and the sound archives beside a sound layout.
#include "platform/sdk/hbm.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"

#include <cstdlib>
#include <vector>

namespace
{

const char k_layout[] = "hbmlayout 1\nbutton 0 back 0 0 10 10 1 2 3 4 5 6 7 8\n";
const char k_messages[] = "back,Close\nmenu,System Menu\nreset,Reset\n";
const char k_config[] = "open_ms 0\n";
const char k_sounds[] = "hbmsound 1\ntone open 660 8 140\n";

// Makes the menu and runs it until it answers (at most 8 frames).
void run(const HBMDataInfo &info)
{
    if (HBMCreate(&info) != 0)
        return;
    sdk_input_wait(8);
    HBMInit();
    HBMControllerData remotes = {};
    for (int32_t i = 0; i < 8 && HBMCalc(&remotes) == HBM_SELECT_NULL; i++) {
    }
    HBMDelete();
}

void check(const sdk_hbmlayout &l)
{
    if (l.nbbox < 1 || l.nbbox > SDK_HBM_MAXBOX || l.cursorsize < 1 || l.cursorsize > 100)
        abort();
    uint32_t seen = 0;
    for (int32_t i = 0; i < l.nbbox; i++) {
        const sdk_hbmbox &b = l.box[i];
        if (b.x0 > b.x1 || b.y0 > b.y1 || b.x0 < -1000 || b.x1 > 1000 || b.y0 < -1000 ||
            b.y1 > 1000)
            abort();
        if (b.button < -1 || b.button > HBM_SELECT_RESTART)
            abort();
        if (b.button >= 0) {
            if (seen & (1u << b.button))
                abort();
            seen |= 1u << b.button;
        }
    }
    if (seen == 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    static std::vector<uint8_t> work(sizeof(sdk_hbmlayout));
    static std::vector<uint8_t> sounds(4096);
    sdk_hbmlayout l;
    int32_t line = -1;
    const int32_t read = sdk_hbm_parselayout(data, uint32_t(size), &l, &line);
    if (read == 0)
        check(l);
    else if (read != -1 || line < 0 || l.nbbox != 0)
        abort();

    HBMDataInfo info = {};
    info.layout = data;
    info.layoutsize = uint32_t(size);
    info.speaker = k_sounds;
    info.speakersize = uint32_t(sizeof k_sounds - 1);
    info.message = k_messages;
    info.messagesize = uint32_t(sizeof k_messages - 1);
    info.config = k_config;
    info.configsize = uint32_t(sizeof k_config - 1);
    info.memory = work.data();
    info.memorysize = uint32_t(work.size());
    info.framedelta = 1.0f;
    info.scalex = info.scaley = 1.0f;
    run(info);
    for (int32_t part = 0; part < 3; part++) {
        HBMDataInfo other = info;
        other.layout = k_layout;
        other.layoutsize = uint32_t(sizeof k_layout - 1);
        const void **field = part == 0   ? &other.message
                             : part == 1 ? &other.config
                                         : &other.speaker;
        uint32_t *length = part == 0   ? &other.messagesize
                           : part == 1 ? &other.configsize
                                       : &other.speakersize;
        *field = data;
        *length = uint32_t(size);
        run(other);
    }
    HBMCreateSound(data, uint32_t(size), sounds.data(), uint32_t(sounds.size()));
    HBMDeleteSound();
    sdk_input_reset();
    return 0;
}
