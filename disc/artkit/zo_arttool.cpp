/*
 * Carries a picture generator from its command line to finished files in the disc folder. The
 * engine saves its pictures under the work folder; zo_arttool_copyout then reads them back and
 * hands the bytes to zo_arttool_writeifchanged, which also takes text made in memory, such as the
 * sprite set. Each path that passes through there is kept in one set for the whole process, and
 * zo_arttool_stamp turns that set into its list, so the stamp has to come after the last write.
 * Faults are printed where they are found and travel up as false or nullptr; zo_arttool_sheetmain
 * shows the full order of calls.
 */
#include "disc/artkit/zo_arttool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "disc/artkit/zo_canvas.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

namespace
{

// Every file zo_arttool_writeifchanged wrote or found unchanged in this run, as an absolute
// path, for the stamp.
std::set<std::string> &recorded()
{
    // Lives until the process ends and is never emptied here. As a set it keeps a path written
    // twice only once.
    static std::set<std::string> paths;
    return paths;
}

// Both the recorded paths and the disc root go through here, so that zo_arttool_stamp compares
// like with like. The cleaning works on the text alone: "/d/disc/./a/../b" becomes "/d/disc/b",
// and symbolic links are not followed.
fs::path absolutepath(const std::string &path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

} // namespace

bool zo_arttool_fail(const char *program, const std::string &where, int line,
                     const std::string &what)
{
    if (line > 0)
        fprintf(stderr, "%s: %s:%d: %s\n", program, where.c_str(), line, what.c_str());
    else
        fprintf(stderr, "%s: %s: %s\n", program, where.c_str(), what.c_str());
    // The fixed answer lets a caller report and fail in one return statement, or as the right side
    // of ||.
    return false;
}

bool zo_arttool_options(const char *program, int argc, char **argv, zo_tartoptions *options)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // rfind with position 0 can match only at the start, so this is a prefix test; the 7 below
        // is the length of "--work=". An option given twice keeps its last value.
        if (a.rfind("--work=", 0) == 0)
            options->work = a.substr(7);
        else if (a.rfind("--disc=", 0) == 0)
            options->disc = a.substr(7);
        else if (a.rfind("--stamp=", 0) == 0)
            options->stamp = a.substr(8);
        else if (a == "--preview")
            options->preview = true;
        else {
            fprintf(stderr, "%s: unknown option %s\n", program, a.c_str());
            return false;
        }
    }
    // "--work=" with nothing after it counts as missing too. The stamp may stay empty, which turns
    // zo_arttool_stamp into a no-op.
    if (options->work.empty() || options->disc.empty()) {
        fprintf(stderr, "usage: %s --work=DIR --disc=DIR [--stamp=FILE] [--preview]\n", program);
        return false;
    }
    return true;
}

// The text depends on the arguments alone, with no date or path in it, so an unchanged sheet gives
// the same bytes and zo_arttool_writeifchanged leaves the file as it is.
std::string zo_arttool_spriteset(const char *program, const char *texture, int side,
                                 const std::vector<zo_tartsprite> &sprites)
{
    std::ostringstream s;
    s << "// Written by " << program << ": the rectangles of the picture bitmaps/" << texture
      << ".kvx, in pixels of its " << side << "-pixel side.\n";
    s << "SpriteCount(\"" << sprites.size() << "\")\nTextureSize(\"" << side
      << "\")\nTextureName(\"" << texture << "\")\n";
    // Numbers start at 0: a first sprite "leaf" at 4,8 of 16 by 16 pixels gives
    // SpriteName0("leaf") and Sprite0("4,8,16,16").
    for (size_t i = 0; i < sprites.size(); i++)
        s << "SpriteName" << i << "(\"" << sprites[i].name << "\")\nSprite" << i << "(\""
          << sprites[i].x << "," << sprites[i].y << "," << sprites[i].w << "," << sprites[i].h
          << "\")\n";
    return s.str();
}

bool zo_arttool_readbytes(const std::string &path, std::string *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // An empty file gives an empty string and still counts as read.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool zo_arttool_getline(std::istream &in, std::string *text, int *number)
{
    if (!std::getline(in, *text))
        return false;
    // Counted only when a line was read, so a caller starting from 0 holds the 1-based number of
    // the line in text, ready for zo_arttool_fail.
    ++*number;
    if (!text->empty() && text->back() == '\r')
        text->pop_back();
    return true;
}

bool zo_arttool_writeifchanged(const char *program, const std::string &path,
                               const std::string &bytes)
{
    std::string old;
    // A file that cannot be opened is treated as changed. An equal one is not opened for writing,
    // so its modification time stays.
    if (zo_arttool_readbytes(path, &old) && old == bytes) {
        recorded().insert(absolutepath(path).string());
        return true;
    }
    std::error_code error;
    // The error is not looked at here: a folder that could not be made shows up when the ".part"
    // file fails to open, and a bare file name has no parent folder to make.
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string temporary = path + ".part";
    {
        // The inner block closes the stream before the rename, which Windows can refuse for an
        // open file. The flush is tested because a full disk may show only when the buffer is
        // written out.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << bytes) || !out.flush())
            return zo_arttool_fail(program, temporary, 0, "not written");
    }
    fs::rename(temporary, path, error);
    if (error)
        return zo_arttool_fail(program, path, 0, error.message());
    recorded().insert(absolutepath(path).string());
    return true;
}

bool zo_arttool_copyout(const char *program, const std::string &work, const std::string &target,
                        const std::vector<std::string> &names)
{
    // Files copied before a failing one stay in the target and stay recorded.
    for (const std::string &name : names) {
        std::string bytes;
        const std::string source = (fs::path(work) / name).string();
        if (!zo_arttool_readbytes(source, &bytes))
            return zo_arttool_fail(program, source, 0, "cannot be read");
        if (!zo_arttool_writeifchanged(program, (fs::path(target) / name).string(), bytes))
            return false;
    }
    return true;
}

bool zo_arttool_savepicture(const char *program, zo_tbitmap *picture, const std::string &name,
                            bool preview)
{
    if (!picture)
        return zo_arttool_fail(program, name, 0, "picture not created");
    // Cuts the four characters of ".kvx", so "bitmaps/a.kvx" gives "bitmaps/a.tga"; a shorter name
    // would break the subtraction. The Targa file is saved before packing changes the picture's
    // storage state.
    if (preview)
        zo_bitmap_savetga(picture, (name.substr(0, name.size() - 4) + ".tga").c_str());
    zo_canvas_packsmallest(picture);
    // The result is held so that the picture is freed on success and failure alike.
    const int32_t r = zo_bitmap_save(picture, name.c_str());
    zo_bitmap_free(picture);
    return r == 0 || zo_arttool_fail(program, name, 0, "not written");
}

bool zo_arttool_stamp(const char *program, const std::string &stamp, const std::string &disc)
{
    if (stamp.empty())
        return true;
    const fs::path root = absolutepath(disc);
    std::string list;
    for (const std::string &path : recorded()) { // sorted, as the set keeps them
        // With the root "/d/disc", "/d/disc/bitmaps/a.kvx" becomes "bitmaps/a.kvx" and is listed,
        // while "/d/other/x" becomes "../other/x" and is skipped. The name is empty when no
        // relative path exists, as between two Windows drives.
        const fs::path name = fs::path(path).lexically_relative(root);
        if (!name.empty() && *name.begin() != "..")
            list += name.generic_string() + "\n";
    }
    std::ofstream out(stamp, std::ios::binary | std::ios::trunc);
    if (!(out << list) || !out.flush())
        return zo_arttool_fail(program, stamp, 0, "not written");
    return true;
}

zo_texternplugin *zo_arttool_start(const char *program, const std::string &work,
                                   const char *subfolder, int32_t memory)
{
    std::error_code error;
    // Deletes everything below work, so the option must name a folder that holds nothing worth
    // keeping.
    fs::remove_all(work, error);
    fs::create_directories(fs::path(work) / subfolder, error);
    if (error) {
        zo_arttool_fail(program, work, 0, error.message());
        return nullptr;
    }
    // Picture names such as "bitmaps/a.kvx" resolve against this root, which is why
    // zo_arttool_copyout finds the saved files under work.
    sdk_setuserroot(work.c_str());
    sdk_setvirtualclock(1);
    zo_texternplugin *table =
        zo_driver_start(-1, program, memory, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    zo_sys_install();
    zo_bitmap_install();
    return table;
}

void zo_arttool_stop(zo_texternplugin *table)
{
    zo_sys_uninstall();
    zo_driver_stopengine(table, nullptr);
}

void zo_arttool_paint(zo_tcanvas &c, const zo_tartsprite &s,
                      const std::function<uint32_t(int, int)> &f)
{
    // f is asked once per pixel, row by row. An answer of 0 keeps what is already there, so layers
    // can be painted over each other, but nothing can be erased this way. Pixel (3, 2) of a sprite
    // at (32, 16) lands at (35, 18).
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            if (uint32_t v = f(x, y))
                zo_canvas_set(c, s.x + x, s.y + y, v);
}

const zo_tartsprite *zo_arttool_findsprite(const std::vector<zo_tartsprite> &sprites,
                                           const std::string &name)
{
    // The first of several equal names wins. The pointer leads into the caller's vector and holds
    // only while that vector is unchanged.
    for (const zo_tartsprite &s : sprites)
        if (s.name == name)
            return &s;
    return nullptr;
}

void zo_arttool_paint(zo_tcanvas &c, const std::vector<zo_tartsprite> &sprites,
                      const std::string &name, const std::function<uint32_t(int, int)> &f)
{
    // An unknown name gives no message and f is not called, so a misspelt name shows only as an
    // unpainted sprite.
    if (const zo_tartsprite *s = zo_arttool_findsprite(sprites, name))
        zo_arttool_paint(c, *s, f);
}

int zo_arttool_sheetmain(const char *program, int argc, char **argv, const char *texture, int side,
                         const std::vector<zo_tartsprite> &sprites,
                         const std::function<void(zo_tcanvas &)> &draw)
{
    zo_tartoptions options;
    if (!zo_arttool_options(program, argc, argv, &options))
        return 1;
    zo_texternplugin *table = zo_arttool_start(program, options.work, "bitmaps", 16 * 1048576);
    if (!table)
        return 1;
    const std::string picture = std::string("bitmaps/") + texture + ".kvx";
    zo_tcanvas sheet = zo_canvas_new(side, side, 0);
    draw(sheet);
    // The result is kept instead of returned at once, so the engine is stopped either way. What
    // follows works on plain files and needs no engine.
    bool ok = zo_arttool_savepicture(program, zo_canvas_picture(sheet, texture, 32), picture,
                                     options.preview);
    zo_arttool_stop(table);
    ok = ok && zo_arttool_copyout(program, options.work, options.disc, {picture});
    ok = ok && zo_arttool_writeifchanged(
                   program,
                   (fs::path(options.disc) / "config/SpriteSets" / (std::string(texture) + ".cfg"))
                       .string(),
                   zo_arttool_spriteset(program, texture, side, sprites));
    // Reached only when every write before it succeeded, so a failed run leaves the stamp file
    // untouched.
    ok = ok && zo_arttool_stamp(program, options.stamp, options.disc);
    return ok ? 0 : 5;
}
