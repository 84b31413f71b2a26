// Glyph art: fonts drawn as text, read by the build-time generators of the built-in
// disk and of the game's disc. A file holds a "size W H" line, then one block per
// character: "char N" and H rows of W characters, '#' ink and '.' clear. Lines that
// start with "//" and blank lines between blocks are skipped.
#pragma once

#include <string>
#include <vector>

struct zo_tglyphart {
    std::string name;
    int w = 0, h = 0;
    int first = 0, last = -1;                     // the codes the file may hold
    std::vector<std::vector<std::string>> glyphs; // by code - first; empty when not given
};

// Reads a glyph-art file whose codes lie in first..last; with complete set, every code
// of the range must be given. On a fault prints "path:line: what" on standard error,
// prefixed by the program's name, and answers false.
bool zo_glyphart_read(const std::string &path, int first, int last, bool complete,
                      const char *program, zo_tglyphart *art);

// The rows of a code's glyph, null when the art does not hold it.
const std::vector<std::string> *zo_glyphart_glyph(const zo_tglyphart &art, int code);

// Columns from the left edge to the rightmost ink of a glyph (0 for an empty one).
int zo_glyphart_inkwidth(const std::vector<std::string> &glyph);
