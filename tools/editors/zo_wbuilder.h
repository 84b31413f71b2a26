// The world builder's data: a grid of blocks (levels, shapes, textures, sector and
// portal, collision ids, four model placements), its pictures, models, free-standing
// instances and point lights, held in one global record; its life (install, free,
// uninstall) and the WBUI chunk with its .wbr files.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tscn3d;
struct zo_tlight;
struct zo_txarray;
struct zo_tvub;
struct zo_tvubreg;

enum {
    ZO_WBUILDER_TEXTSIZE = 512,
    ZO_WBUILDER_NBSLOT = 4, // model placements of a block
    // the first versions whose files hold 41-word blocks and packed names
    ZO_WBUILDER_VERSIONBLOCK41 = 6229,
    ZO_WBUILDER_VERSIONPACKED = 6227,
    // int32 words of a block in the file, by layout
    ZO_WBUILDER_BLOCKWORDS = 41,
    ZO_WBUILDER_OLDBLOCKWORDS = 89,
};

// Mode flags of the builder.
enum {
    ZO_WBUILDER_ENABLED = 0x1, // edition mode: the builder is shown in the base
    ZO_WBUILDER_COPYMODE = 0x2,
    ZO_WBUILDER_CEILINGMODE = 0x4,
    ZO_WBUILDER_CWALLMODE = 0x8,
    ZO_WBUILDER_FLOORMODE = 0x10,
    ZO_WBUILDER_FWALLMODE = 0x20,
    ZO_WBUILDER_DISPSECTOR = 0x40,
    ZO_WBUILDER_LEVELMODE = 0x80,
    ZO_WBUILDER_SHADEMODE = 0x100,
    ZO_WBUILDER_COLLISIONMODE = 0x200,
    ZO_WBUILDER_SECTORMODE = 0x400,
    ZO_WBUILDER_PRIMMODE = 0x800,
    ZO_WBUILDER_MODELMODE = 0x1000,
};

// Block flags.
enum {
    ZO_WBUILDERBLOCK_CEILING = 0x1, // ceiling shown
    ZO_WBUILDERBLOCK_FLOOR = 0x2,   // floor shown
    ZO_WBUILDERBLOCK_CEILINGHIDDEN = 0x4,
    ZO_WBUILDERBLOCK_FLOORHIDDEN = 0x8,
    ZO_WBUILDERBLOCK_CEILINGTWOSIDED = 0x10,
    ZO_WBUILDERBLOCK_FLOORTWOSIDED = 0x20,
    ZO_WBUILDERBLOCK_WALL = 0x40, // wall shown
    // the wall bit of blocks stored in the 89-word layout, read as ZO_WBUILDERBLOCK_WALL
    ZO_WBUILDERBLOCK_OLDWALL = 0x1000,
};

// One block of the grid. The material words are the world materials made from the
// textures while the builder is shown in a base; they are never stored.
struct zo_twbuilderblock {
    int32_t flags;
    int32_t ceilingshape;              // 0..4
    int32_t ceilinglevel;              // 0..255
    int32_t ceilingtexture;            // index into the pictures
    int32_t ceilingmaterial;           // runtime
    int32_t cwalltexture;              // ceiling wall
    int32_t cwallmaterial;             // runtime
    int32_t floorshape;                // 0..4
    int32_t floorlevel;                // 0..255, eighths of the block size
    int32_t floortexture;              // index into the pictures
    int32_t floormaterial;             // runtime
    int32_t fwalltexture;              // floor wall
    int32_t fwallmaterial;             // runtime
    int32_t sector;                    // 0..255
    int32_t portal;                    // 0..4
    int32_t portalvalue;               // 0..255
    int32_t collision;                 // 32 collision id bits
    int32_t model[ZO_WBUILDER_NBSLOT]; // model index, -1 for an empty slot
    int32_t modelx[ZO_WBUILDER_NBSLOT], modely[ZO_WBUILDER_NBSLOT],
        modelz[ZO_WBUILDER_NBSLOT]; // offsets from the block's position, world units
    int32_t anglex[ZO_WBUILDER_NBSLOT], angley[ZO_WBUILDER_NBSLOT],
        anglez[ZO_WBUILDER_NBSLOT]; // 8192 units a turn
};

// A free-standing model placement (a cell of the instance xarray).
struct zo_twbuilderinstance {
    char name[ZO_WBUILDER_TEXTSIZE];
    int32_t model; // index into the models
    int32_t actor; // the base actor made for it while shown; never stored
    float posx, posy, posz;
    int32_t angx, angy, angz;
};

struct zo_twbuilder {
    int32_t flags;            // mode flags
    int32_t posx, posy, posz; // world position of block (0, 0)
    int32_t columns, rows;    // grid size in blocks
    float blocksize;          // side of one block, world units
    zo_twbuilderblock *block; // columns x rows, row-major
    int32_t nbbitmap;         // the blocks' textures, in texture order
    zo_tbitmap **bitmap;
    int32_t nbmodel; // the models, in the order block slots and instances number them
    zo_tscn3d **model;
    int32_t firstmodel; // index in the base's model table of the first builder model
    int32_t nblight;    // lights held by value
    zo_tlight *light;
    int32_t cursorx, cursory;        // the selected block inside the editor's 32 x 32 view
    int32_t viewx, viewy;            // grid offset of the editor's view
    char file[ZO_WBUILDER_TEXTSIZE]; // the .wbr file Save writes back, empty when none
    zo_txarray *instance;            // zo_twbuilderinstance cells
};

extern zo_twbuilder *const ptr_twbuilder;

// Install zero-fills the record; free releases everything it holds (every light's
// owner is told first) and zero-fills it, and is safe on the zero record; uninstall
// frees.
void zo_wbuilder_install();
void zo_wbuilder_uninstall();
void zo_wbuilder_free();

// The block of a column and row, null outside the grid.
zo_twbuilderblock *zo_wbuilder_getblock(int32_t column, int32_t row);
int32_t zo_wbuilder_getnbinstance();
zo_twbuilderinstance *zo_wbuilder_getindexedinstance(int32_t index);

// WBUI chunk. The reader looks for WBUI from start up to end and replaces the whole
// state with what the chunk holds; without the chunk it prints one dark red line and
// changes nothing. A damaged chunk is refused with the loader's message and leaves the
// empty state. The writer answers the chunk's size, -1 when it was not written whole.
void zo_wbuilder_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_wbuilder_savechunck(int32_t file);

// .wbr files. Load does nothing for a missing or empty file; save writes a replacement
// (the old file stays when the new one cannot be written whole) and answers 0, or -1.
void zo_wbuilder_load(const char *name);
int32_t zo_wbuilder_save(const char *name);

// Showing the builder through a base (zo_wbuilder_display.cpp), only in edition mode.
// Install sets the editor's edit mode to 1, adds a world material per picture (the
// blocks' material words get their indices), a base model per builder model (from the
// first model index on) and an actor per placed model and instance; call it before the
// base is installed. display does nothing; display2d draws every light (point, radius,
// name) through the base's camera; uninstall removes the builder's models with their
// actors and sets the edit mode to 0.
struct zo_tbase;
void zo_wbuilder_installdisplay(zo_tbase *base);
void zo_wbuilder_display(zo_tbase *base);
void zo_wbuilder_display2d(zo_tbase *base);
void zo_wbuilder_uninstalldisplay(zo_tbase *base);

// Script registration: the builder's 38 names in their order; a null class registers
// into the global table. Rows of operations not built carry no function and are left
// out of the registration.
void zo_wbuilder_ginstall(zo_tvub *script);
// The whole row table, rows without a function included.
const zo_tvubreg *zo_wbuilder_scripttable(int32_t *count);

// ---------------------------------------------------------------------------
// Editor commands (zo_wbuilder_commands.cpp). Dialogs are the toolkit's, centred.

// Load asks for a .wbr file ("Load world builder"), frees the state and reads the file's
// WBUI chunk, remembering the file; save writes the remembered file (its previous
// version kept as name + ".bak"), or asks as save as does ("Save world builder"). A
// write that fails prints one red console line naming the file.
void zo_wbuilder_editorload();
void zo_wbuilder_editorsave();
void zo_wbuilder_editorsaveas();
// Frees the state, sets edition mode and asks the grid's columns, rows and block size
// (256 each when cancelled); every block is empty with slots -1 and collision ids 1. A
// grid the memory manager cannot give is refused with a red console line and leaves the
// empty state.
void zo_wbuilder_new();
// Repairs references: textures at or above the picture count become 0, slots below -1
// or at or above the model count -1, instances of missing models are deleted.
void zo_wbuilder_check();
// Generate builds nothing; ungenerate (with a grid) removes the base's world objects
// whose root names begin with "sector_wbuilder_" (case ignored) and rebuilds the world.
void zo_wbuilder_generate(zo_tbase *base);
void zo_wbuilder_ungenerate(zo_tbase *base);
// Fills the grid from an 8-bit picture of the grid's size (needs 2 pictures): 0 empty,
// 255 wall, 1..254 floor of that level; the picture's top row is the grid's last row.
// Null asks for one through the paint program's loader. The picture is always freed.
void zo_wbuilder_importbitmap(zo_tbitmap *picture);
// Appends the builder's lights and the "light_" objects of the models placed on blocks
// to the base's lights.
void zo_wbuilder_lightexport(zo_tbase *base);

// Asset commands. Directory imports reload every model (dir/name.scn) and picture
// (dir/name.kvx), an empty directory meaning the current one; the dialogs let the user
// walk to the folder first. Model, instance and light commands need edition mode.
void zo_wbuilder_importmodel(const char *directory);
void zo_wbuilder_importmodeldialog();
void zo_wbuilder_importtexture(const char *directory);
void zo_wbuilder_importtexturedialog();
void zo_wbuilder_bitmapinsert();
void zo_wbuilder_bitmapdelete();
void zo_wbuilder_bitmapedit();
void zo_wbuilder_modelinsert();
void zo_wbuilder_modeldelete();
void zo_wbuilder_modelreplace();
void zo_wbuilder_instancedelete();
void zo_wbuilder_lightdelete();
// 1 in edition mode; else shows "World builder must be in edition mode!" and answers 0.
int32_t zo_wbuilder_neededition();

// ---------------------------------------------------------------------------
// Instance and light windows (zo_wbuilder_windows.cpp), on a base with a world in
// edition mode.
void zo_wbuilder_instanceinsert(zo_tbase *base);
void zo_wbuilder_instanceproperty(zo_tbase *base);
void zo_wbuilder_lightinsert(zo_tbase *base);
void zo_wbuilder_lightproperty(zo_tbase *base);

// Interactive placement's axis state: 0/1 x, 2/3 y, 4/5 z (odd while dragging), 6 none.
int32_t zo_wbuilder_firstaxis(int32_t mask);
// The state after the buttons were released: the next axis in the mask.
int32_t zo_wbuilder_nextaxis(int32_t state, int32_t mask);
// A joystick movement's share of a turn: an arithmetic shift by 4, -1 counted as 0.
int32_t zo_wbuilder_stickturn(int32_t delta);

// ---------------------------------------------------------------------------
// The editor window (zo_wbuilder_editor.cpp).
void zo_wbuilder_launch(zo_tbase *base);

// The block shown at view position (vc, vr) of the 32 x 32 view: column vc + view column,
// row rows - 1 - (vr + view row); null outside the grid.
zo_twbuilderblock *zo_wbuilder_getviewblock(int32_t vc, int32_t vr);
// The view position of a pixel offset from the block editor box's corner: (p - 4) / 8
// truncated toward zero, at most 31.
int32_t zo_wbuilder_pickview(int32_t offset);
// Copies the aspects the mode flags choose from source into dest.
void zo_wbuilder_copyblock(const zo_twbuilderblock *source, zo_twbuilderblock *dest, int32_t modes);
// Draws the 32 x 32 view with its corner at screen pixel (bx, by); slot is the model
// slot whose marker is shown.
void zo_wbuilder_drawview(int32_t bx, int32_t by, int32_t slot);

// The editor window's own values, bound to its resources.
struct zo_twbuilderedit {
    int32_t blockflags;
    int32_t floor, ceiling, sector, portal, psiz, prim;
    int32_t index; // model slot 0..3
    int32_t mpx, mpy, mpz, max, may, maz;
    int32_t size;
    int32_t stripstart, stripmin, stripmax, stripinertia;
    int32_t colmin, colmax, colinertia;
    int32_t rowmin, rowmax, rowinertia;
};
// The "World builder" window (317 x 207 units, six menu titles) over the values; null
// without the toolkit. Menu codes are looked up by title and item.
struct zo_twbwindow;
zo_twbwindow *zo_wbuilder_editorcreatewindow(zo_twbuilderedit *values);
// Runs the menu entry of the code (title x 256 + item) on the window's values; 1 for
// "Exit", which ends the editor at once, else 0.
struct zo_twinboxmenu;
int32_t zo_wbuilder_editormenu(zo_twinboxmenu *menu, int32_t code, zo_twbuilderedit *values,
                               zo_tbase *base);
// One frame of the base drawn from the base editor's camera, the builder shown in it.
void zo_wbuilder_updateview(zo_tbase *base);

// The property windows' layouts over their working values (null without the toolkit).
struct zo_twbuilderinstanceedit {
    char name[ZO_WBUILDER_TEXTSIZE];
    char model[ZO_WBUILDER_TEXTSIZE];
    int32_t pos[3], ang[3];
    int32_t axis;
};
struct zo_twbuilderlightedit {
    int32_t pos[3];
    int32_t radius;
    int32_t alpha;
    int32_t axis;
};
zo_twbwindow *zo_wbuilder_instancecreatewindow(zo_twbuilderinstanceedit *values);
zo_twbwindow *zo_wbuilder_lightcreatewindow(zo_twbuilderlightedit *values, zo_tlight *light);
// The windows themselves, on instance or light index.
void zo_wbuilder_instancewindow(zo_tbase *base, int32_t index);
void zo_wbuilder_lightwindow(zo_tbase *base, int32_t index);
