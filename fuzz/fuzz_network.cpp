// Fuzz target of the network readers: the input is what the peer sends. Byte 0 picks
// blocking or not; then, until the connection ends, an opcode byte picks a reader:
// the typed readers, the string reader, or a block read whose packed and unpacked
// sizes (16 bits each) come next in the stream. A reader must answer what it may
// and never write past the caller's buffer.
#include "fuzz/file_fuzz.h"

#include "engine/media/zo_network.h"
#include "tests/support/zo_testnetwork.h"

#include <cstring>
#include <vector>

// The integer readers and the range of what each may deliver.
struct IntReader {
    int32_t (*read)(void *, int32_t *, int32_t);
    int32_t low, high;
};
static const IntReader intreaders[] = {
    {zo_network_readint8, -128, 127},           {zo_network_readuint8, 0, 255},
    {zo_network_readint16, -32768, 32767},      {zo_network_readuint16, 0, 65535},
    {zo_network_readint, INT32_MIN, INT32_MAX}, {zo_network_readlong, INT32_MIN, INT32_MAX},
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    zotest::Loopback net(true);
    net.state.echo = false;
    net.state.hangupwhenstarved = true; // the peer hangs up after its last byte
    net.queue(data + 1, size - 1);
    int32_t blocking = data[0] & 1;
    void *c = zo_network_clientconnect("fuzz");
    for (int32_t step = 0; step < 4096 && zo_network_getstatus(c) != 0; step++) {
        int32_t op = 0;
        if (zo_network_readuint8(c, &op, blocking) == 0)
            break;
        int32_t v = 0, r = 0;
        switch (op % 11) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            const IntReader &reader = intreaders[op % 11];
            r = reader.read(c, &v, blocking);
            if (r && (v < reader.low || v > reader.high))
                abort();
            break;
        }
        case 6: {
            float f = 1.0f;
            r = zo_network_readfloat(c, &f, blocking);
            if (!r && f != 0.0f)
                abort();
            break;
        }
        case 7: {
            void *p = &v;
            r = zo_network_readvoid(c, &p, blocking);
            if ((uintptr_t)p > 0xFFFFFFFFu)
                abort();
            break;
        }
        case 8:
        case 9: {
            // the string lies in a larger block whose tail must stay untouched
            std::vector<char> text(ZO_NETWORK_STRINGSIZE + 64, '#');
            r = zo_network_readstring(c, text.data(), blocking);
            if (strnlen(text.data(), ZO_NETWORK_STRINGSIZE) >= ZO_NETWORK_STRINGSIZE)
                abort();
            if ((r != 0 && r < 5) || (r == 0 && text[0] != 0))
                abort();
            for (size_t i = ZO_NETWORK_STRINGSIZE; i < text.size(); i++)
                if (text[i] != '#')
                    abort();
            break;
        }
        default: {
            int32_t packed = 0, unpacked = 0;
            if (!zo_network_readuint16(c, &packed, blocking) ||
                !zo_network_readuint16(c, &unpacked, blocking))
                break;
            std::vector<uint8_t> out((size_t)unpacked + 16, 0xA5);
            r = zo_network_readdata(c, packed, unpacked, out.data(), (op / 11) % 6, blocking);
            if (r != 0 && r != packed)
                abort();
            for (size_t i = (size_t)unpacked; i < out.size(); i++)
                if (out[i] != 0xA5)
                    abort();
            break;
        }
        }
        (void)r;
    }
    filefuzz_checkclean();
    return 0;
}
