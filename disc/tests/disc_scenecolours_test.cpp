// The text scenes of the disc's sources and those the shape scripts wrote into the build's
// disc folder: a material channel without a picture draws in a mode that takes no
// picture, so the face shows the channel's own colour and not the engine's placeholder
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The render modes, long and short names, that draw without a picture.
const std::set<std::string> &pictureless()
{
    static const std::set<std::string> modes = {
        "null",      "nl", "wire",    "wr", "flat",    "f",  "flattrans", "ft",
        "flatadd",   "fa", "flatsub", "fs", "flatmul", "fu", "gour",      "g",
        "gourtrans", "gt", "gouradd", "ga", "goursub", "gs", "gourmul",   "gu"};
    return modes;
}

// The picture and mode of a material_channel("picture","mode",...) line; false for
// other lines.
bool channel(const std::string &line, std::string *picture, std::string *mode)
{
    const std::string head = "material_channel(\"";
    if (line.rfind(head, 0) != 0)
        return false;
    const size_t pictureEnd = line.find('"', head.size());
    if (pictureEnd == std::string::npos || line.compare(pictureEnd, 3, "\",\"") != 0)
        return false;
    const size_t modeEnd = line.find('"', pictureEnd + 3);
    if (modeEnd == std::string::npos)
        return false;
    *picture = line.substr(head.size(), pictureEnd - head.size());
    *mode = line.substr(pictureEnd + 3, modeEnd - pictureEnd - 3);
    return true;
}

} // namespace

TEST(DiscScenes, ChannelsWithoutAPictureDrawInAModeThatTakesNone)
{
    int scenes = 0, channels = 0;
    std::vector<fs::directory_entry> entries;
    for (const std::string &root :
         {std::string(ZO_TEST_DISCSOURCE), std::string(ZO_TEST_DISCBUILD) + "/art",
          std::string(ZO_TEST_DISCBUILD) + "/game/models"})
        for (const auto &entry : fs::recursive_directory_iterator(root))
            entries.push_back(entry);
    for (const auto &entry : entries) {
        if (!entry.is_regular_file() || entry.path().extension() != ".owy")
            continue;
        scenes++;
        std::ifstream in(entry.path());
        std::string line, picture, mode;
        for (int number = 1; std::getline(in, line); number++) {
            if (!channel(line, &picture, &mode))
                continue;
            channels++;
            if (picture.empty()) {
                EXPECT_TRUE(pictureless().count(mode))
                    << entry.path().string() << ":" << number << ": \"" << mode
                    << "\" takes a picture the channel does not name";
            }
        }
    }
    // the garden, the levels, the character creation items and the models
    EXPECT_GT(scenes, 200);
    EXPECT_GT(channels, 150);
}
