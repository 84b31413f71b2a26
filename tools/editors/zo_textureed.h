// The texture editor: a window over the textures of a base's world (eight thumbnails, a
// scroller, a material's property dialog on a click), bulk import and export of the
// textures as picture files, texture-memory statistics, and the edit of one texture in
// the paint program.
#pragma once

#include <cstdint>

struct zo_tbase;
struct zo_tbitmap;
struct zo_tworld3d;

enum {
    ZO_TEXTUREED_NBSLOT = 8,
    ZO_TEXTUREED_PREVIEW = 128, // thumbnail side in pixels
    ZO_TEXTUREED_LINE = 17,     // characters kept of a thumbnail's text line
};

// Runs the window; nothing without a base, a world or a material.
void zo_baseed_textureeditor(zo_tbase *base);
// Edits texture index of the base's world in the paint program (-1 lets the user pick
// it) and keeps the result when the user confirms.
void zo_baseed_edittexture(zo_tbase *base, int32_t index);

// The steps of the window, usable on their own.
// The thumbnail: a copy unpacked, at 16 bits and resampled to 128 x 128; the caller
// frees it. Null for a null picture.
zo_tbitmap *zo_baseed_texturepreview(zo_tbitmap *picture);
// The three thumbnail lines (each cut to 17 characters, 18-byte buffers): the name;
// width*height*bits*state*rgb (argb with real alpha); the preview's colour count and
// the stored size + 1,536.
void zo_baseed_texturelines(zo_tbitmap *picture, zo_tbitmap *preview, char lines[3][18]);
// The picture file of a texture: the name without folder and from its first "." on,
// followed by extension (out: 512 bytes).
void zo_baseed_texturefilename(const char *name, const char *extension, char *out);
// The format list ("Select picture format to export"), then the folder dialog; the
// chosen extension (".kvx", ".kvq", ".tga" or ".gif") or null when cancelled.
const char *zo_baseed_textureaskformat();
// The batch commands of the "File" menu.
void zo_baseed_textureimportall(zo_tbase *base);
void zo_baseed_textureexportall(zo_tbase *base);
// The seven statistic lines on the console (sums in 64 bits), then the console window.
void zo_baseed_texturestatistic(zo_tworld3d *world);

// Both are bound in the base editor's script table (zo_baseed_ginstall), each
// answering 0.
