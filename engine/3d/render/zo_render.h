// The render module: the 26 render modes with their names and translucency table, the
// immediate renderer that turns polygons given vertex by vertex into frame faces, the
// shapes built on it, and debug drawing straight into the 16-bit screen.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"

struct zo_tvub;

enum {
    ZO_RENDER_NULL = 0,
    ZO_RENDER_WIRE = 1,
    ZO_RENDER_FLAT = 2,
    ZO_RENDER_FLATTRANS = 3,
    ZO_RENDER_FLATADD = 4,
    ZO_RENDER_FLATSUB = 5,
    ZO_RENDER_FLATMUL = 6,
    ZO_RENDER_GOUR = 7,
    ZO_RENDER_GOURTRANS = 8,
    ZO_RENDER_GOURADD = 9,
    ZO_RENDER_GOURSUB = 10,
    ZO_RENDER_GOURMUL = 11,
    ZO_RENDER_MAP = 12,
    ZO_RENDER_MAPTRANS = 13,
    ZO_RENDER_MAPADD = 14,
    ZO_RENDER_MAPSUB = 15,
    ZO_RENDER_MAPMUL = 16,
    ZO_RENDER_MAPBINARY = 17,
    ZO_RENDER_MAPALPHA = 18,
    ZO_RENDER_GOURMAP = 19,
    ZO_RENDER_GOURMAPTRANS = 20,
    ZO_RENDER_GOURMAPADD = 21,
    ZO_RENDER_GOURMAPSUB = 22,
    ZO_RENDER_GOURMAPMUL = 23,
    ZO_RENDER_GOURMAPBINARY = 24,
    ZO_RENDER_GOURMAPALPHA = 25,
    ZO_RENDER_NBMODE = 26,
};

// Value of a translucent mode in zo_render_flag; opaque modes hold 0.
enum { ZO_RENDER_TRANSLUCENT = 2 };

// One entry per render mode: 2 translucent (drawn far to near when the frame closes),
// 0 opaque (drawn at once).
extern const int32_t zo_render_flag[ZO_RENDER_NBMODE];
// Long names ("gourmaptrans") and short names ("gmt") in mode order.
extern const char *const zo_render_name[ZO_RENDER_NBMODE];
extern const char *const zo_render_shortname[ZO_RENDER_NBMODE];

// Whether a layer of this mode sends each point's colour scaled by the layer colour
// (the gour and gourmap families) rather than the layer colour for every point.
inline bool zo_render_ispointcolor(int32_t mode)
{
    return (mode >= ZO_RENDER_GOUR && mode <= ZO_RENDER_GOURMUL) ||
           (mode >= ZO_RENDER_GOURMAP && mode <= ZO_RENDER_GOURMAPALPHA);
}

// The translucency of a mode; a value past the table (only a damaged file can carry
// one) counts as translucent, as every mode but the six opaque ones does.
inline int32_t zo_render_getflag(int32_t mode)
{
    return (uint32_t)mode < (uint32_t)ZO_RENDER_NBMODE ? zo_render_flag[mode]
                                                       : (int32_t)ZO_RENDER_TRANSLUCENT;
}

// Lookups between render modes and their names. The indexed forms write into out (512
// bytes), the empty text for an index outside 0..25; the name lookups ignore ASCII case
// and answer -1 for no match. The pick lists answer the chosen mode, 0 when none is.
void zo_baseed_getindexedrendername(int32_t index, char *out);
void zo_baseed_getindexedrendershortname(int32_t index, char *out);
int32_t zo_baseed_getrendernameindex(const char *name);
int32_t zo_baseed_getrendershortnameindex(const char *name);
int32_t zo_baseed_selectnamedrender();
int32_t zo_baseed_selectshortnamedrender();

// ---------------------------------------------------------------------------------
// Immediate renderer

// Begin modes: a screen polygon in render units, a one-sided or two-sided world
// polygon, and a polygon already in camera axes (only the translation applies).
enum {
    ZO_RENDER_BEGINSCREEN = 0,
    ZO_RENDER_BEGINONESIDED = 1,
    ZO_RENDER_BEGINTWOSIDED = 2,
    ZO_RENDER_BEGINCAMERA = 3,
};

enum { ZO_RENDER_NBSLOT = 4 };

// A shader slot: material index into the loaded material list, alpha, colour and
// render mode; the face keeps the low 8 bits of each number.
struct zo_trenderslot {
    int32_t material;
    int32_t alpha;
    int32_t red, green, blue;
    int32_t rendermode;
};

// The immediate renderer's state. The vertices themselves live in the 3D core's
// immediate buffer (renderpoint, nbrendervertex).
struct zo_trenderdirect {
    int32_t beginmode;
    float camerax, cameray, cameraz;
    zo_teng3dmatrix matrix;
    zo_trenderslot slot[ZO_RENDER_NBSLOT];
    int32_t nbchannel;  // map channels given to the last vertex
    int32_t maxchannel; // most channels of any vertex since the begin
};

extern zo_trenderdirect *const ptr_trenderdirect;

// Release the software back end's z-buffer and span table (the 3D core makes them
// again at its next install).
void zo_render_install();
void zo_render_uninstall();

void zo_render_camera(float x, float y, float z, const zo_teng3dmatrix *m);
// A slot outside 0..3 is ignored.
inline void zo_render_shader(int32_t slot, int32_t material, int32_t alpha, int32_t red,
                             int32_t green, int32_t blue, int32_t rendermode)
{
    if ((uint32_t)slot >= (uint32_t)ZO_RENDER_NBSLOT)
        return;
    ptr_trenderdirect->slot[slot] = {material, alpha, red, green, blue, rendermode};
}

inline void zo_render_begin(int32_t mode)
{
    ptr_trenderdirect->beginmode = mode;
    ptr_trenderdirect->maxchannel = 0;
    ptr_teng3d->nbrendervertex = 0;
}
// Vertices past the 256th are ignored (written into the buffer as
// zo_eng3d_insertrenderface2d writes them without map coordinates; a vertex past the
// buffer's end leaves the count and the channel counter alone).
inline void zo_render_vertex(float x, float y, float z, float r, float g, float b)
{
    if (zo_eng3d_addrenderpoint(x, y, z, r, g, b))
        ptr_trenderdirect->nbchannel = 0;
}

// The next map channel of the last vertex; ignored before any vertex and past the fourth.
inline void zo_render_mapchannel(float u, float v)
{
    zo_trenderdirect *r = ptr_trenderdirect;
    const zo_teng3d *e = ptr_teng3d;
    if (e->nbrendervertex <= 0 || e->nbrendervertex > ZO_ENG3D_NBRENDERVERTEX ||
        (uint32_t)r->nbchannel >= 4u)
        return;
    zo_teng3dpoint &p = ptr_teng3d->renderpoint[e->nbrendervertex - 1];
    p.u[r->nbchannel] = u;
    p.v[r->nbchannel] = v;
    r->nbchannel++;
    if (r->nbchannel > r->maxchannel)
        r->maxchannel = r->nbchannel;
}
// Turns the collected vertices into one face of the frame (one layer per map channel
// in use); the vertex count stays, the buffer may have served the screen clipping.
void zo_render_end();
// The buffer as begin(mode), then for each of four corners zo_render_vertex at (x[i],
// y[i], z[i]) in one colour and one zo_render_mapchannel at (u[i], v[i]), leave it.
inline void zo_render_putquad(int32_t mode, const float x[4], const float y[4], const float z[4],
                              float red, float green, float blue, const float u[4],
                              const float v[4])
{
    zo_render_begin(mode);
    zo_teng3dpoint *p = ptr_teng3d->renderpoint;
    for (int32_t i = 0; i < 4; i++) {
        p[i].x = x[i];
        p[i].y = y[i];
        p[i].z = z[i];
        p[i].red = red;
        p[i].green = green;
        p[i].blue = blue;
        p[i].u[0] = u[i];
        p[i].v[0] = v[i];
    }
    ptr_teng3d->nbrendervertex = 4;
    ptr_trenderdirect->nbchannel = 1;
    ptr_trenderdirect->maxchannel = 1;
}
// A four-cornered polygon in one call, corner i at (x[i], y[i], z[i]) with map channel 0
// at (u[i], v[i]), all of one colour: the same as zo_render_begin(mode), then for each
// corner zo_render_vertex and one zo_render_mapchannel, then zo_render_end.
inline void zo_render_quad(int32_t mode, const float x[4], const float y[4], const float z[4],
                           float red, float green, float blue, const float u[4], const float v[4])
{
    zo_render_putquad(mode, x, y, z, red, green, blue, u, v);
    zo_render_end();
}
// Leaves the collected vertices in the buffer for a caller that reads them.
void zo_render_abort();
// A screen polygon of four vertices at depth z (x, y, u, v four values each, one map
// channel, one colour): the same face, buffer and state as begin(ZO_RENDER_BEGINSCREEN),
// then vertex and mapchannel for each corner, then end.
void zo_render_screenquad(const float *x, const float *y, float z, float red, float green,
                          float blue, const float *u, const float *v);

// Shapes: each fills the buffer (one map channel per vertex, colour 255) and ends.
// Point: x, y in screen pixels; sprite: centre and size in render units; sphere and
// box in world units, seen through the renderer's camera, one-sided.
void zo_render_point(float x, float y, float z);
void zo_render_sprite(float x, float y, float z, float width, float height);
void zo_render_sphere(float x, float y, float z, float radius, int32_t subdivision);
void zo_render_box(float x, float y, float z, float hx, float hy, float hz);
// The faces of a sphere of n bands (no minimum; n <= 0 draws nothing), n x n primitives
// in the begin mode given, with one map channel per vertex when mapped.
void zo_render_spherefaces(float x, float y, float z, float radius, int32_t n, int32_t beginmode,
                           bool mapped);
// Corner signs of the box's six faces (z + hz, z - hz, y + hy, y - hy, x + hx, x - hx),
// each wound to face outwards.
extern const int8_t zo_render_boxcorner[6][4][3];

// ---------------------------------------------------------------------------------
// Debug drawing into the 16-bit screen, outside the 3D frame. Colours are R5G6B5; 2D
// positions are pixels relative to the clip window's top-left corner, and only pixels
// inside the clip window are written. The 3D forms see through the camera given.
void zo_render_fastpoint2d(float x, float y, int32_t color);
void zo_render_fastpoint3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                           float y, float z, int32_t color);
void zo_render_fastline2d(float x1, float y1, float x2, float y2, int32_t color);
void zo_render_fastline3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x1,
                          float y1, float z1, float x2, float y2, float z2, int32_t color);
void zo_render_fastsphere2d(float x, float y, float radius, int32_t color);
void zo_render_fastsphere3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                            float y, float z, float radius, int32_t color);
void zo_render_fastbox2d(float x, float y, float w, float h, int32_t color);
void zo_render_fastbox3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                         float y, float z, float hx, float hy, float hz, int32_t color);
// Texts in the toolkit's font 2, centred on (x, y); fastprint stacks lines from the top
// of the clip window, 12 pixels apart, until the frame is flushed.
void zo_render_fastprint(const char *text, int32_t color);
void zo_render_fastprint2d(float x, float y, const char *text, int32_t color);
void zo_render_fastprint3d(float camx, float camy, float camz, const zo_teng3dmatrix *m, float x,
                           float y, float z, const char *text, int32_t color);

// ---------------------------------------------------------------------------------
// Software back end: every face layer scan-converted into the 16-bit screen when the
// driver does not render 3D.

struct zo_tmaterial3d;
struct zo_tbitmap;

// The polygon being drawn; vertices are x, y, w, r, g, b, u, v.
struct zo_trenderpolygon {
    zo_tmaterial3d *material;
    int32_t alpha;
    int32_t rendermode; // 1 whenever wireframe drawing is in force
    int32_t firstrow;   // rows firstrow .. endrow - 1 are filled
    int32_t endrow;
    int32_t nbvertex;
    float first[8];
    float previous[8];
};

// Texture kinds the fillers read: 256 x 256 paletted (entries A, R, G, B), 512 x 512
// R5G6B5 and 512 x 512 A4R4G4B4, both low byte first.
enum { ZO_RENDER_KIND8 = 0, ZO_RENDER_KIND16 = 3, ZO_RENDER_KIND12 = 4 };

// A material's back-end texture (its handle3d), owning the converted picture.
struct zo_trendertexture {
    int32_t kind;
    zo_tbitmap *picture;
};

// The back end's resources, taken when the 3D core installs it. The screen address and
// size are those of the install: a mode change leaves them stale and nothing is drawn
// until the next install.
struct zo_trendersoft {
    uint32_t *zbuffer;  // 512 / w per screen pixel, saturated; 0xFFFFFFFF is empty
    int32_t *zbufscan;  // runs of the last span query: first x, last x
    int32_t nbscanrun;  // room of zbufscan in runs
    uint32_t eng3dflag; // the 3D engine's flag word at the last material load
    uint16_t *screen;
    int32_t sizex, sizey;
    int32_t nbedgerow; // rows of the 3D core's edge table (its spanbuffer)
};

extern zo_trenderpolygon *const ptr_trenderpolygon;
extern zo_trendersoft *const ptr_trendersoft;

// Bound by the 3D core's install when the driver does not render 3D: the back-end slots,
// the edge table and the z-buffer; and released by its uninstall.
void zo_render_softinstall();
void zo_render_softuninstall();

// The screen the back end draws into: null without a z-buffer, or when the screen was
// reallocated (a mode change) since the install.
uint16_t *zo_render_softscreen();

int32_t zo_render_start();
int32_t zo_render_stop();
int32_t zo_render_polygonshader(void *material, int32_t alpha, int32_t mode, int32_t extra);
int32_t zo_render_polygonbegin(int32_t pointcount);
int32_t zo_render_polygonvertex(float x, float y, float w, float r, float g, float b, float u,
                                float v);
int32_t zo_render_polygonend();
int32_t zo_render_clearscreen();
int32_t zo_render_flush();
// One edge into the edge table: a and b hold x, w, r, g, b, u, v of the two ends.
void zo_render_polygonline(int32_t yfrom, int32_t yto, int32_t column, const float *a,
                           const float *b);

// Z-buffer and span table. A span query answers the number of runs of pixels x0..x1 of
// row y at depths interpolated from 512 / w0 to 512 / w1 that pass (<= stored), written
// into zbufscan; the plain query also stores the passing depths.
void zo_render_zbufferinstall();
void zo_render_zbufferuninstall();
void zo_render_zbufferreset();
int32_t zo_render_zbufferspan(int32_t x0, int32_t x1, int32_t y, float w0, float w1);
int32_t zo_render_zbufferspanreadonly(int32_t x0, int32_t x1, int32_t y, float w0, float w1);

// Materials: each gets its zo_trendertexture (none while wireframe is on).
void zo_render_loadmaterial(int32_t count, zo_tmaterial3d *materials);
void zo_render_unloadmaterial(int32_t count, zo_tmaterial3d *materials);
void zo_render_updatematerial(zo_tmaterial3d *material, void *pixels, int32_t sizex, int32_t sizey);
void zo_render_screentomaterial(zo_tmaterial3d *material);
// The screen scaled into sizex x sizey pixels, rows bottom-up.
void zo_render_screencapture(uint16_t *pixels, int32_t sizex, int32_t sizey);

// Depth-tested line of one colour (low 8 bits of each component), no dither.
void zo_render_wire16(int32_t red, int32_t green, int32_t blue, float x0, float y0, float w0,
                      float x1, float y1, float w1);

// The span fillers, one per render mode and texture kind; each fills the rows of the
// current triangle from the edge table.
// clang-format off
#define ZO_RENDER_FILLERS(X) \
    X(flat16) \
    X(flattrans16) \
    X(flatadd16) \
    X(flatsub16) \
    X(flatmul16) \
    X(gour16) \
    X(gourtrans16) \
    X(gouradd16) \
    X(goursub16) \
    X(gourmul16) \
    X(map8) X(map12) X(map16) \
    X(maptrans8) X(maptrans12) X(maptrans16) \
    X(mapadd8) X(mapadd12) X(mapadd16) \
    X(mapsub8) X(mapsub12) X(mapsub16) \
    X(mapmul8) X(mapmul12) X(mapmul16) \
    X(mapbinary8) X(mapbinary12) X(mapbinary16) \
    X(mapalpha8) X(mapalpha12) X(mapalpha16) \
    X(gourmap8) X(gourmap12) X(gourmap16) \
    X(gourmaptrans8) X(gourmaptrans12) X(gourmaptrans16) \
    X(gourmapadd8) X(gourmapadd12) X(gourmapadd16) \
    X(gourmapsub8) X(gourmapsub12) X(gourmapsub16) \
    X(gourmapmul8) X(gourmapmul12) X(gourmapmul16) \
    X(gourmapbinary8) X(gourmapbinary12) X(gourmapbinary16) \
    X(gourmapalpha8) X(gourmapalpha12) X(gourmapalpha16)
// clang-format on
#define ZO_RENDER_DECLAREFILLER(name) void zo_render_##name();
ZO_RENDER_FILLERS(ZO_RENDER_DECLAREFILLER)
#undef ZO_RENDER_DECLAREFILLER

// The filler of a render mode and texture kind (flat and gour ignore the kind); null
// when that pair draws nothing.
typedef void (*zo_render_filler)();
zo_render_filler zo_render_getfiller(int32_t mode, int32_t kind);
// Pixels x .. x + n - 1 of screen row y at line, as the flat plain filler writes a run
// of colour rgb (0 .. 255 each) once its depths have passed.
void zo_render_flatrun(uint16_t *line, int32_t y, int32_t x, int32_t n, const int32_t rgb[3]);

// How the fillers and span queries compute their rows: one pixel at a time (portable,
// any compiler), in groups of lanes at the build's baseline vector width, with the
// processor's 256-bit vectors, or with them and its 512-bit vectors (the flat and Gouraud
// rows, and the texture blocks of the 16-bit kinds). Every path draws the same pixels.
// The particle update steps its plain particles with the processor's vectors from
// ZO_RENDER_SPANWIDE on, with the same results.
enum {
    ZO_RENDER_SPANPORTABLE = 0,
    ZO_RENDER_SPANLANES = 1,
    ZO_RENDER_SPANWIDE = 2,
    ZO_RENDER_SPANWIDE16 = 3
};
// The widest path this build and processor run (chosen at start).
int32_t zo_render_spanbest();
// The path in force; set one (tests, tools) with zo_render_setspanpath: a path past the
// best one is held at the best; answers the path now in force.
int32_t zo_render_spanpath();
int32_t zo_render_setspanpath(int32_t path);

extern const int32_t zo_render_ditheringmatrix[2][4][4];
extern const int32_t zo_render_bilinearmatrix8[4][4];
extern const int32_t zo_render_bilinearmatrix32[4][4];

// Script registration of the module's 27 functions.
void zo_render_ginstall(zo_tvub *script);
