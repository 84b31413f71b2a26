// The menus' sprite pictures, drawn at build time: every sprite set file of the menus
// (config/SpriteSets/Menu*.cfg and config/GUI/bg_start_<language>.cfg of the game's disc
// sources) names its texture and the rectangle of each sprite; each sprite is drawn by
// its name into its rectangle and the texture is saved as bitmaps/<texture>.kvx.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "disc/artkit/zo_glyphart.h"

struct zo_tbitmap;

struct zo_tmenuart {
    std::string sources;                       // the game's disc sources (disc/game)
    const zo_tglyphart *bold = nullptr;        // the splash title's letters
    std::map<std::string, std::string> titles; // splash title by language code
    // Saves a picture under a name of the disc folder; false when it could not.
    std::function<bool(zo_tbitmap *, const std::string &)> save;
};

// Draws and saves every texture; a set file that does not parse, names a sprite no
// painter knows or a rectangle outside its texture stops the run (false, with the file
// and line on standard error).
bool zo_menuart_make(const zo_tmenuart &art);
