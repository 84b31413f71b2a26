// The save banner's pictures on the disc: the banner and every icon frame read through
// the engine's file layer at the size the banner file takes from them, and decode as
// the console's RGB5A3 textures into drawn, opaque pictures; the frames differ, so the
// icon moves.
#include "disc/tests/disc_fixture.h"

#include <set>

#include "engine/files/zo_file.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/nand.h"

namespace
{

// The disc file read whole through the engine's file layer; empty when it cannot be.
std::string readDisc(const std::string &name)
{
    const int32_t size = zo_file_getsize(name.c_str());
    if (size <= 0)
        return {};
    int32_t h = -1;
    zo_file_open(name.c_str(), &h, 1);
    if (h < 0)
        return {};
    std::string bytes(size_t(size), '\0');
    const int32_t got = zo_file_read(h, &bytes[0], size);
    zo_file_close(h);
    return got == size ? bytes : std::string();
}

std::vector<uint32_t> decode(const std::string &bytes, uint32_t w, uint32_t h)
{
    std::vector<uint32_t> argb(size_t(w) * h);
    sdk_gx_decodetexture(bytes.data(), w, h, GX_TF_RGB5A3, argb.data());
    return argb;
}

} // namespace

TEST_F(DiscTest, SaveBannerPicturesAreOnTheDiscAsConsoleTextures)
{
    struct Case {
        std::string name;
        uint32_t w, h;
        size_t bytes;
    };
    std::vector<Case> cases = {{"wii/savebanner.raw", 192, 64, NAND_BANNER_TEXTURE_SIZE}};
    for (int i = 0; i < NAND_BANNER_ICON_MAX; i++)
        cases.push_back(
            {"wii/saveicon" + std::to_string(i) + ".raw", 48, 48, NAND_BANNER_ICON_SIZE});

    std::set<std::string> frames;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readDisc(c.name);
        ASSERT_EQ(bytes.size(), c.bytes);
        ASSERT_EQ(size_t(c.w) * c.h * 2, c.bytes);
        const std::vector<uint32_t> argb = decode(bytes, c.w, c.h);
        std::set<uint32_t> colours;
        for (uint32_t p : argb) {
            ASSERT_EQ(p >> 24, 255u) << "every texel is opaque";
            colours.insert(p);
        }
        EXPECT_GE(colours.size(), 6u) << "a drawn picture, not a blank";
        if (c.w == 48)
            frames.insert(bytes);
    }
    EXPECT_EQ(frames.size(), size_t(NAND_BANNER_ICON_MAX)) << "each icon frame differs";
}
