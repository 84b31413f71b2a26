// The ground generator: turns a height picture (relief), an optional ground picture
// (texture) and an optional pair of ceiling pictures (a hanging cave roof and its
// texture) into a terrain scene of one object per tile of 16 x 16 height pixels,
// optionally lit by light spheres, passed through the 3D importer's conversion. Its
// four pictures and option word live in one module state, kept in ground files
// (.gnd, chunk GRND), and a small dialog drives it.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tscn3d;
struct zo_tvub;

enum {
    ZO_GROUNDGENERATOR_WORLD = 1,  // the dialog's "World" option: stored only
    ZO_GROUNDGENERATOR_LIGHTS = 2, // generate light spheres
    ZO_GROUNDGENERATOR_TILE = 16,  // height pixels per tile side
    ZO_GROUNDGENERATOR_TEXEL = 32, // texture pixels per height pixel side
};

// The module state. The generator owns the pictures in its slots.
struct zo_tgroundgenerator {
    zo_tbitmap *height;
    zo_tbitmap *ground;
    zo_tbitmap *heightceiling;
    zo_tbitmap *groundceiling;
    int32_t flag;
};

extern zo_tgroundgenerator *const ptr_tgroundgenerator;

// Both clear the whole state; neither releases a picture.
void zo_groundgenerator_install();
void zo_groundgenerator_uninstall();
// Releases the four pictures and empties their slots; the flag word stays.
void zo_groundgenerator_free();

// Setters store the picture given (null empties the slot) without releasing the slot's
// previous picture. The height picture is resized to powers of two from 16 to 1024 in
// each direction, then the current ground picture follows its new size. The ground
// pictures are resized to 32 times the height picture's size, the height-ceiling
// picture to its size; without a height picture these three do nothing with a picture.
void zo_groundgenerator_setbitmapheight(zo_tbitmap *picture);
void zo_groundgenerator_setbitmapground(zo_tbitmap *picture);
void zo_groundgenerator_setbitmapheightceiling(zo_tbitmap *picture);
void zo_groundgenerator_setbitmapgroundceiling(zo_tbitmap *picture);
zo_tbitmap *zo_groundgenerator_getbitmapheight();
zo_tbitmap *zo_groundgenerator_getbitmapground();
zo_tbitmap *zo_groundgenerator_getbitmapheightceiling();
zo_tbitmap *zo_groundgenerator_getbitmapgroundceiling();

// GRND chunk. loadchunck looks for GRND between start and end; without it a console
// line reports it and nothing changes, otherwise the four pictures are replaced by the
// chunk's (as stored, not resized) and the flag word by its FLAG. savechunck packs
// each picture in place with the default compression level and writes them; 0.
void zo_groundgenerator_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_groundgenerator_savechunck(int32_t file);
// Ground files (.gnd): one GRND chunk. save writes through a replacing open, so a
// failed write keeps the old file; 0 when written, -1 otherwise.
void zo_groundgenerator_load(const char *path);
int32_t zo_groundgenerator_save(const char *path);

// The terrain as built, before the importer's conversion: tile objects, textures and
// light spheres; null without a height picture (all pictures are then released).
zo_tscn3d *zo_groundgenerator_buildscn3d();
// The terrain converted through the importer; null without a height picture (all
// pictures are then released). The slots are left as they were otherwise.
zo_tscn3d *zo_groundgenerator_generatescn3d();

// The "World builder" dialog over the generator; releases the four pictures when its
// window closes. 0. Its "Generate" makes the base editor's current scene.
int32_t zo_groundgenerator_launch();

void zo_groundgenerator_ginstall(zo_tvub *script); // script registration
