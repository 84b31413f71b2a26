// What the build-time generators of the game's disc share around their drawing: the
// error message form, the picture generators' options, painting a sprite's rectangle, whole-file
// reads, writes that leave an unchanged file alone, the copy of the engine's output from the work
// folder into the disc folder, sprite-set files, the stamp of a run, and the start and stop of the
// engine on a fresh work folder.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

struct zo_tbitmap;
struct zo_tcanvas;
struct zo_texternplugin;

// Prints "program: where:line: what" (without ":line" when line is 0 or less) on
// standard error; always false.
bool zo_arttool_fail(const char *program, const std::string &where, int line,
                     const std::string &what);

// The options of a picture generator: --work=DIR --disc=DIR [--stamp=FILE] [--preview].
struct zo_tartoptions {
    std::string work, disc, stamp;
    bool preview = false;
};

// Reads the options; false with a message (an unknown option) or the usage (a folder
// missing) on standard error.
bool zo_arttool_options(const char *program, int argc, char **argv, zo_tartoptions *options);

// One named rectangle of a sprite sheet, in pixels.
struct zo_tartsprite {
    std::string name;
    int x, y, w, h;
};

// Sets every pixel (x, y) of the sprite's rectangle, in its own coordinates, for which f
// answers a colour other than 0.
void zo_arttool_paint(zo_tcanvas &c, const zo_tartsprite &s,
                      const std::function<uint32_t(int, int)> &f);
// The sprite of a name among sprites; nullptr when none has the name.
const zo_tartsprite *zo_arttool_findsprite(const std::vector<zo_tartsprite> &sprites,
                                           const std::string &name);
// zo_arttool_paint for the sprite of a name among sprites; nothing when none has it.
void zo_arttool_paint(zo_tcanvas &c, const std::vector<zo_tartsprite> &sprites,
                      const std::string &name, const std::function<uint32_t(int, int)> &f);

// The sprite-set file of the sheet bitmaps/<texture>.kvx of side pixels: a comment
// naming the program, "SpriteCount", "TextureSize", "TextureName", then each sprite's
// "SpriteName<i>" and "Sprite<i>" ("x,y,w,h").
std::string zo_arttool_spriteset(const char *program, const char *texture, int side,
                                 const std::vector<zo_tartsprite> &sprites);

// The whole file; false when it cannot be opened.
bool zo_arttool_readbytes(const std::string &path, std::string *bytes);

// The next line of a text source without its line end ("\n" or "\r\n"), with number
// counted up; false at the end of the source.
bool zo_arttool_getline(std::istream &in, std::string *text, int *number);

// Writes the bytes unless the file already holds exactly them, creating its folder; a
// new content goes to path + ".part" first and is renamed over the old file. False with
// a message when it could not be written. The path is recorded for the stamp either way.
bool zo_arttool_writeifchanged(const char *program, const std::string &path,
                               const std::string &bytes);

// Each name (a path relative to both folders) read from the work folder and written into
// the target folder when its bytes change; false at the first one that fails.
bool zo_arttool_copyout(const char *program, const std::string &work, const std::string &target,
                        const std::vector<std::string> &names);

// Saves the picture (taken over and freed; nullptr is reported as not created) under a
// name of the engine's file layer ending in ".kvx", in the smallest lossless storage
// state; with preview also as a Targa file of the same name ending in ".tga". False with
// a message when it could not.
bool zo_arttool_savepicture(const char *program, zo_tbitmap *picture, const std::string &name,
                            bool preview);

// Writes the stamp file: the files of this run's zo_arttool_writeifchanged (and so of
// zo_arttool_copyout) that lie in the disc folder, relative to it, sorted, one a line,
// whether or not their bytes changed. It is rewritten even when nothing changed, as it
// marks the run itself, and it is the list the disc's sweep keeps those files by. True
// when stamp is empty; false with a message when it could not be written.
bool zo_arttool_stamp(const char *program, const std::string &stamp, const std::string &disc);

// Empties the work folder and makes its subfolder, then starts the engine with the work
// folder as its user folder, on the virtual clock, with memory bytes and the system and
// picture modules installed. nullptr with a message when the folder cannot be made.
zo_texternplugin *zo_arttool_start(const char *program, const std::string &work,
                                   const char *subfolder, int32_t memory);
// Uninstalls the system module and stops the engine zo_arttool_start started.
void zo_arttool_stop(zo_texternplugin *table);

// The whole run of a generator that draws one square sheet of side pixels: reads the
// options, starts the engine on the work folder, lets draw paint the blank sheet, saves
// it as "bitmaps/<texture>.kvx", copies that into the disc folder beside its sprite set
// "config/SpriteSets/<texture>.cfg", and writes the stamp. Answers the exit status: 0,
// 1 (bad options or no work folder) or 5 (a file could not be written).
int zo_arttool_sheetmain(const char *program, int argc, char **argv, const char *texture, int side,
                         const std::vector<zo_tartsprite> &sprites,
                         const std::function<void(zo_tcanvas &)> &draw);
