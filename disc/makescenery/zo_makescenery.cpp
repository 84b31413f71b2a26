// Draws the pictures the text scenes of disc/art name for their scenery faces and writes
// them with the engine's picture writer into the game's disc folder, where the importer
// finds them when it converts those scenes and the texture cache takes them up: a plain
// opaque white picture that textured faces tint with their own colours (the dowsing
// garden's trees and the garden hub's greenhouse, which fade through a mode blended by
// the texel's and the face's alpha). Outputs are rewritten only when their bytes change.
//
// zo_makescenery --work=DIR --disc=DIR [--stamp=FILE] [--preview]
// --disc is the game's disc folder; with --preview the pictures are also written as
// Targa files in the work folder.
#include <string>
#include <vector>

#include "disc/artkit/zo_arttool.h"
#include "disc/artkit/zo_canvas.h"

static const char program[] = "zo_makescenery";
// Side of the plain picture in pixels; scenes map it from 0 to 256 across.
static const int kPlainSide = 16;

int main(int argc, char **argv)
{
    zo_tartoptions options;
    if (!zo_arttool_options(program, argc, argv, &options))
        return 1;
    zo_texternplugin *table = zo_arttool_start(program, options.work, "bitmaps", 4 * 1048576);
    if (!table)
        return 1;
    const char texture[] = "SceneryWhite";
    const std::string picture = std::string("bitmaps/") + texture + ".kvx";
    zo_tcanvas plain = zo_canvas_new(kPlainSide, kPlainSide, zo_canvas_rgb(255, 255, 255, 255));
    bool ok = zo_arttool_savepicture(program, zo_canvas_picture(plain, texture, 32), picture,
                                     options.preview);
    zo_arttool_stop(table);
    ok = ok && zo_arttool_copyout(program, options.work, options.disc, {picture});
    ok = ok && zo_arttool_stamp(options.stamp);
    return ok ? 0 : 5;
}
