// Writes the texture cache of the game's disc: for every picture bitmaps/<name>.kvx of
// the disc folder, textures/<name>.txc with the texture kinds the game's application
// caches. The game's levels hold their pictures as named placeholders, and the renderer
// takes each picture's texture from this cache by name, so without it every picture of
// a level draws empty.
//
// zo_maketextures --disc=DIR --work=DIR [--stamp=FILE] [LIST...]
// The pictures are those of bitmaps/ the lists name (the stamps of the steps that drew them:
// names relative to the disc folder, one a line), or, without a list, every one bitmaps/
// holds, so that a picture no step draws any more gets no texture. A texture file is
// rewritten only when its bytes change; the stamp lists the texture files. Exit codes:
// 0 done, 1 usage or a list that cannot be read, 2 a picture could not be read, 5 a texture
// could not be written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

static const char program[] = "zo_maketextures";

int main(int argc, char **argv)
{
    std::string disc, work, stamp;
    std::vector<std::string> lists;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a.compare(0, 7, "--disc=") == 0)
            disc = a.substr(7);
        else if (a.compare(0, 7, "--work=") == 0)
            work = a.substr(7);
        else if (a.compare(0, 8, "--stamp=") == 0)
            stamp = a.substr(8);
        else if (!a.empty() && a[0] != '-')
            lists.push_back(a);
        else {
            fprintf(stderr, "%s: unknown argument %s\n", program, a.c_str());
            return 1;
        }
    }
    if (disc.empty() || work.empty()) {
        fprintf(stderr, "usage: %s --disc=DIR --work=DIR [--stamp=FILE] [LIST...]\n", program);
        return 1;
    }
    std::vector<std::string> names;
    if (lists.empty()) {
        std::error_code error;
        for (const fs::directory_entry &e :
             fs::directory_iterator(fs::path(disc) / "bitmaps", error))
            if (e.path().extension() == ".kvx")
                names.push_back(e.path().stem().string());
    }
    for (const std::string &list : lists) {
        std::ifstream in(list, std::ios::binary);
        if (!in) {
            fprintf(stderr, "%s: %s: cannot be read\n", program, list.c_str());
            return 1;
        }
        std::string line;
        for (int number = 0; zo_arttool_getline(in, &line, &number);) {
            const fs::path name(line);
            if (name.parent_path() == "bitmaps" && name.extension() == ".kvx")
                names.push_back(name.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    sdk_setdiscroot(disc.c_str());
    zo_texternplugin *table = zo_arttool_start(program, work, "textures", 64 * 1048576);
    if (!table)
        return 1;
    // the texture blocks packed: flat art shrinks to a fraction
    zo_tfield *options = zo_field_new();
    zo_field_insertkey(options, "orvandel_pack", "3", "");
    zo_sys_setfield(options);
    // the kinds the game's application caches (kinds 2 and 6 are made when drawn)
    zo_material3d_setcachedtexturedirectory("textures");
    const int32_t cached[8] = {1, 1, 0, 1, 1, 1, 0, 1};
    for (int32_t kind = 0; kind < 8; kind++)
        zo_material3d_setcachedtexturedirectorymask(kind, cached[kind]);
    int status = 0;
    for (const std::string &name : names) {
        const std::string source = "bitmaps/" + name + ".kvx";
        zo_tbitmap *picture = zo_bitmap_load(source.c_str());
        if (!picture) {
            fprintf(stderr, "%s: %s: not read\n", program, source.c_str());
            status = 2;
            break;
        }
        zo_bitmap_setname(picture, name.c_str());
        const std::string target = "textures/" + name + ".txc";
        const int32_t r = zo_material3d_generatetxc(picture, target.c_str());
        zo_bitmap_free(picture);
        if (r != 0) {
            fprintf(stderr, "%s: %s: not written\n", program, target.c_str());
            status = 5;
            break;
        }
    }
    zo_sys_setfield(nullptr);
    zo_field_free(options);
    zo_arttool_stop(table);

    std::vector<std::string> files;
    for (const std::string &name : names)
        files.push_back("textures/" + name + ".txc");
    if (status == 0 && (!zo_arttool_copyout(program, work, disc, files) ||
                        !zo_arttool_stamp(program, stamp, disc)))
        status = 5;
    return status;
}
