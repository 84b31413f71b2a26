// Test helper: the console stand-in on temporary folders with the virtual clock.
#include "tests/support/zo_testplatform.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <zlib.h>

#include "engine/kernel/zo_lowmem.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver_state.h"

namespace zotest
{

static TestPlatform *g_current;

TestPlatform::TestPlatform() : m_root("zo_platform"), m_outer(g_current)
{
    // m_outer was read before g_current can change below, so non-null means an earlier object is
    // still alive.
    if (m_outer) {
        m_disc = m_outer->m_disc;
        m_user = m_outer->m_user;
        return;
    }
    g_current = this;
    m_disc = m_root.file("disc");
    m_user = m_root.file("user");
    std::filesystem::create_directories(m_disc);
    std::filesystem::create_directories(m_user);
    // The resets come first, since they would undo the roots and the clock set below.
    sdk_reset();
    zo_lowdriver_clearstate();
    sdk_setdiscroot(m_disc.c_str());
    sdk_setuserroot(m_user.c_str());
    sdk_setvirtualclock(1);
}

TestPlatform::~TestPlatform()
{
    if (m_outer)
        return;
    g_current = nullptr;
    // the engine's heaps may lie in the arenas the reset gives back: let go of them first
    zo_lowmem_reset();
    sdk_reset();
    zo_lowdriver_clearstate();
}

void TestPlatform::addDiscFile(const std::string &name, const bytes &data) const
{
    writeFile(discFile(name), data);
}

void TestPlatform::addDiscFile(const std::string &name, const std::string &text) const
{
    writeFile(discFile(name), text);
}

static uint32_t be32(const bytes &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b: for 10, 20, 12 the estimate
// is 18, the distances are 8, 2, 6 and b wins.
static int paeth(int a, int b, int c)
{
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Width and height are set once the header is read, so they may change even when a later check
// fails.
bool readPng(const std::string &path, uint32_t *width, uint32_t *height, bytes *rgb,
             std::string *error)
{
    auto fail = [&](const char *why) {
        *error = why;
        return false;
    };
    bytes file;
    try {
        file = readFile(path);
    } catch (...) {
        return fail("cannot read the file");
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || memcmp(file.data(), signature, 8) != 0)
        return fail("no PNG signature");
    bytes idat;
    bool header = false, end = false;
    size_t at = 8;
    // A chunk has 12 bytes besides its data: length, type and CRC. The 13-byte IHDR at 8 thus
    // moves at to 33.
    while (at + 12 <= file.size() && !end) {
        uint32_t length = be32(file, at);
        if (length > file.size() - at - 12)
            return fail("chunk runs past the end");
        const uint8_t *type = file.data() + at + 4;
        // The CRC covers type and data but not the length field.
        uint32_t crc = uint32_t(crc32(0, type, uInt(length + 4)));
        if (crc != be32(file, at + 8 + length))
            return fail("chunk CRC mismatch");
        const uint8_t *data = type + 4;
        if (!memcmp(type, "IHDR", 4)) {
            if (length != 13)
                return fail("bad IHDR");
            bytes h(data, data + 13);
            *width = be32(h, 0);
            *height = be32(h, 4);
            if (h[8] != 8 || h[9] != 2 || h[10] != 0 || h[11] != 0 || h[12] != 0)
                return fail("not 8-bit RGB, deflate, no interlace");
            header = true;
        } else if (!memcmp(type, "IDAT", 4)) {
            // The IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (!memcmp(type, "IEND", 4)) {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || !end)
        return fail("missing IHDR or IEND");
    size_t stride = size_t(*width) * 3;
    // Each row carries a filter byte in front: a 2 x 2 image has stride 6 and 14 raw bytes.
    bytes raw((stride + 1) * *height);
    uLongf rawsize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawsize, idat.data(), uLong(idat.size())) != Z_OK ||
        rawsize != raw.size())
        return fail("IDAT does not inflate to the image size");
    rgb->assign(stride * *height, 0);
    for (uint32_t y = 0; y < *height; y++) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t *in = &raw[y * (stride + 1) + 1];
        uint8_t *out = &(*rgb)[y * stride];
        const uint8_t *up = y ? out - stride : nullptr;
        for (size_t x = 0; x < stride; x++) {
            // Neighbours come from decoded output, three bytes back for the same channel; those
            // outside the image count as 0.
            int a = x >= 3 ? out[x - 3] : 0, b = up ? up[x] : 0, c = (up && x >= 3) ? up[x - 3] : 0;
            int v = in[x];
            switch (filter) {
            case 0:
                break;
            case 1:
                v += a;
                break;
            case 2:
                v += b;
                break;
            case 3:
                v += (a + b) / 2;
                break;
            case 4:
                v += paeth(a, b, c);
                break;
            default:
                return fail("unknown row filter");
            }
            // Sums wrap modulo 256: 200 + 100 is stored as 44.
            out[x] = uint8_t(v);
        }
    }
    return true;
}

} // namespace zotest
