// The ground generator's state, its pictures and their sizes, its ground files, and
// the terrain it builds: one object per tile of 16 x 16 height pixels, two triangles
// per height cell for the ground and for the ceiling, textures cut out of the ground
// pictures, light spheres over the grid of tile corners.
#include "engine/3d/world/zo_groundgenerator.h"

#include <cstring>
#include <string>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// One record holds the four picture pointers and the flag that the setters, the file functions and
// the builders share. The height picture has to be set first, because the other three take their
// size from it and are ignored without it. A build then reads the record: textures are cut first,
// then each tile gets its object and faces, and the optional lights come last.
static zo_tgroundgenerator groundgenerator_record;
zo_tgroundgenerator *const ptr_tgroundgenerator = &groundgenerator_record;

namespace
{

const char kName[] = "Groundgenerator";
// The ground pictures are 32 times the height picture, so cuts of this side cover them exactly: a
// height side of 64 gives a ground side of 2048, which is 4 tiles of 512.
const int32_t kTexture = ZO_GROUNDGENERATOR_TILE * ZO_GROUNDGENERATOR_TEXEL; // 512
const int32_t kGourmap = 19;
const int32_t kBeginOneSided = 1;

// The smallest of 16, 32, ... 1024 that is not smaller than size (1024 for larger).
int32_t heightside(int32_t size)
{
    // Six doublings lead from 16 to 1024, so the loop bound is also the cap: 10 gives 16, 100
    // gives 128, 3000 gives 1024. Each result is a multiple of the tile size, so no height pixels
    // are left over.
    int32_t side = 16;
    for (int32_t k = 0; k < 6 && side < size; k++)
        side *= 2;
    return side;
}

std::string numbered(const char *prefix, int32_t n)
{
    // The longest int32_t takes 11 characters and a terminator, well within the buffer.
    char text[64];
    zo_str_inttodec(text, n);
    return std::string(prefix) + text;
}

// Sum of red, green and blue at a grid corner; getpixel clamps into the picture.
int32_t brightness(zo_tbitmap *picture, int32_t x, int32_t y)
{
    // Corners run one past the last pixel, because a cell also reads x + 1 and y + 1. In a picture
    // 16 wide, corner 16 repeats pixel 15, which keeps the outermost cells level in that
    // direction.
    int32_t a = 0, r = 0, g = 0, b = 0;
    zo_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
    return r + g + b;
}

// Both values are negated heights, so a brighter ground pixel gives a more negative coordinate.
struct corner {
    float ground;  // second coordinate of the ground vertex
    float ceiling; // of the ceiling vertex
    bool closed;   // ground and ceiling meet here
};

// Works out ground and ceiling together, since each can move the other. Ground brightness 300
// gives g = 1200. Ceiling brightness 500 gives h = 2000, so the corner stays open at -1200 and
// -2000. Ceiling brightness 750 gives h = 1000, below the ground, so the corner is closed and both
// go to the middle, -1100.
corner heightat(int32_t x, int32_t y)
{
    zo_tgroundgenerator *s = ptr_tgroundgenerator;
    const int32_t g = 4 * brightness(s->height, x, y);
    // Without a ceiling picture closed stays false, so tile() drops no ground triangle.
    corner c = {(float)-g, 0.0f, false};
    if (!s->heightceiling)
        return c;
    const int32_t h = 4000 - 4 * brightness(s->heightceiling, x, y);
    c.ceiling = (float)-h;
    // Equal heights count as closed too, but need no averaging because they already meet.
    c.closed = h <= g;
    if (g > h) {
        const int32_t m = (g + h) / 2;
        c.ground = c.ceiling = (float)-m;
    }
    return c;
}

void progress(zo_twbwindow *window, const char *text, int64_t done, int64_t total)
{
    // Scales to 256 steps, so 3 of 12 shows 64. The test prevents a division by zero when there
    // are no tiles, and the 64-bit product leaves room for large counts.
    if (total > 0)
        zo_winbox_progress(window, text, 0, (int32_t)(done * 256 / total));
}

// One face of three grid corners through the immediate renderer, stored in the
// scene's last object.
void face(zo_tscn3d *scene, int32_t material, const float (*p)[3], const float (*uv)[2])
{
    zo_render_shader(0, material, 255, 255, 255, 255, kGourmap);
    zo_render_begin(kBeginOneSided);
    for (int32_t k = 0; k < 3; k++) {
        zo_render_vertex(p[k][0], p[k][1], p[k][2], 0, 0, 0);
        zo_render_mapchannel(uv[k][0], uv[k][1]);
    }
    zo_render_abort();
    // No coordinates are passed here: the face takes the vertices just fed to the renderer, so
    // nothing else may be fed in between. The target is the last object, so the tile's object must
    // still be the newest one in the scene.
    zo_scn3d_insertobj3dsimpleface(scene, zo_scn3d_getnbobj3d(scene) - 1, 3, 1, material, 255, 255,
                                   255, 255, kGourmap, 0);
}

// Textures of 512 x 512 cut out of a ground picture, one per tile, rows outer.
void textures(zo_tscn3d *scene, zo_twbwindow *window, zo_tbitmap *source, const char *text,
              int32_t first, int32_t tx, int32_t ty)
{
    for (int32_t r = 0; r < ty; r++)
        for (int32_t c = 0; c < tx; c++) {
            progress(window, text, r * tx + c, (int64_t)tx * ty);
            // The value first shifts the names alone, so ceiling textures continue the numbering
            // after the ground textures. The material number comes from the order of insertion.
            const std::string name = numbered("Groundgenerator_", first + r * tx + c);
            zo_tbitmap *picture = zo_bitmap_create(name.c_str(), kTexture, kTexture, 24);
            // The source offset steps by whole textures: tile c = 2, r = 1 is cut from (1024,
            // 512).
            zo_bitmap_drawbitmapblock(picture, 0, 0, kTexture * c, kTexture * r, kTexture, kTexture,
                                      source, 0, 255, 255, 255, 255);
            zo_scn3d_insertmaterial3d(scene, picture, 1);
        }
}

// The cells of tile (c, r): ground A, ceiling A, ground B, ceiling B per cell; a
// triangle whose three corners are all closed makes neither face.
void tile(zo_tscn3d *scene, int32_t c, int32_t r, int32_t tx, int32_t ty)
{
    const bool ceiling = ptr_tgroundgenerator->heightceiling != nullptr;
    // These numbers rely on the insertion order in textures(). With both ground pictures set and a
    // 4 x 2 tile grid, tile (1, 1) uses material 5 for the ground and 13 for the ceiling.
    const int32_t mg = r * tx + c, mc = tx * ty + r * tx + c;
    const int32_t n = ZO_GROUNDGENERATOR_TILE;
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            const int32_t px = n * c + i, py = n * r + j;
            // Integer steps from 0 to 255 across the tile: cell 0 spans 0 to 15, cell 15 spans 239
            // to 255. A cell's end equals the next cell's start, so the texture runs on without a
            // jump.
            const float ua = (float)(255 * i / n), ub = (float)(255 * (i + 1) / n);
            const float va = (float)(255 * j / n), vb = (float)(255 * (j + 1) / n);
            // Neighbouring cells and tiles compute the same value for a shared corner, so their
            // edges meet without gaps.
            const corner k00 = heightat(px, py), k10 = heightat(px + 1, py),
                         k11 = heightat(px + 1, py + 1), k01 = heightat(px, py + 1);
            // Grid corners are 256 units apart, which makes a tile 4096 units wide.
            const float x0 = 256.0f * px, x1 = 256.0f * (px + 1);
            const float z0 = 256.0f * py, z1 = 256.0f * (py + 1);
            // triangle A: (px, py), (px + 1, py), (px + 1, py + 1)
            if (!(k00.closed && k10.closed && k11.closed)) {
                const float g[3][3] = {
                    {x0, k00.ground, z0}, {x1, k10.ground, z0}, {x1, k11.ground, z1}};
                const float guv[3][2] = {{ua, va}, {ub, va}, {ub, vb}};
                face(scene, mg, g, guv);
                if (ceiling) {
                    // The ceiling uses the ground's corners in reverse order, so the one-sided
                    // face looks the opposite way. Each texture coordinate has to move along with
                    // its corner.
                    const float h[3][3] = {
                        {x1, k11.ceiling, z1}, {x1, k10.ceiling, z0}, {x0, k00.ceiling, z0}};
                    const float huv[3][2] = {{ub, vb}, {ub, va}, {ua, va}};
                    face(scene, mc, h, huv);
                }
            }
            // triangle B: (px, py), (px + 1, py + 1), (px, py + 1)
            if (!(k00.closed && k11.closed && k01.closed)) {
                const float g[3][3] = {
                    {x0, k00.ground, z0}, {x1, k11.ground, z1}, {x0, k01.ground, z1}};
                const float guv[3][2] = {{ua, va}, {ub, vb}, {ua, vb}};
                face(scene, mg, g, guv);
                if (ceiling) {
                    const float h[3][3] = {
                        {x0, k01.ceiling, z1}, {x1, k11.ceiling, z1}, {x0, k00.ceiling, z0}};
                    const float huv[3][2] = {{ua, vb}, {ub, vb}, {ua, va}};
                    face(scene, mc, h, huv);
                }
            }
        }
}

// The counter is taken by reference, so names keep counting up across calls. Hiding relies on the
// new sphere being the scene's last object.
void sphere(zo_tscn3d *scene, int32_t &k, float x, float y, float z, float radius)
{
    const std::string name = numbered("light_groundgenerator_", k++);
    zo_scn3d_createsphere(scene, name.c_str(), x, y, z, radius, 4, 0, 2, 0, 255, 255, 255);
    zo_obj3d_hide(zo_scn3d_getindexedobj3d(scene, zo_scn3d_getnbobj3d(scene) - 1));
}

void lights(zo_tscn3d *scene, zo_twbwindow *window, int32_t tx, int32_t ty)
{
    zo_winbox_printconsol("Generating lights...");
    const bool ceiling = ptr_tgroundgenerator->heightceiling != nullptr;
    // One tile's width, so the loops below visit tile corners, both borders included: 2 x 2 tiles
    // have 9 corners, giving 9 spheres without a ceiling picture and 36 with one.
    const float step = 256.0f * ZO_GROUNDGENERATOR_TILE; // 4096
    int32_t k = 0;
    for (int32_t j = 0; j <= ty; j++)
        for (int32_t i = 0; i <= tx; i++) {
            // no tile in a direction (a small picture from a ground file): no fraction
            progress(window, "Generating lights...", (int64_t)j * tx + i, (int64_t)tx * ty);
            if (!ceiling) {
                sphere(scene, k, step * i, -6120.0f, step * j, 6120.0f);
                continue;
            }
            // Under a ceiling, four smaller spheres half a tile apart replace the single large
            // one.
            for (const float dz : {0.0f, 2048.0f})
                for (const float dx : {0.0f, 2048.0f})
                    sphere(scene, k, step * i + dx, -2000.0f, step * j + dz, 3000.0f);
        }
}

// The GRND sub-chunks, in their stored order.
const char *const kPictureTags[4] = {"BHGH", "BGRD", "BHCL", "BGCL"};

// The order here must match kPictureTags, because loading and saving use the same index for the
// tag and the picture. The address of the field is returned so that callers can also assign
// through it.
zo_tbitmap **slot(int32_t k)
{
    zo_tgroundgenerator *s = ptr_tgroundgenerator;
    zo_tbitmap **slots[4] = {&s->height, &s->ground, &s->heightceiling, &s->groundceiling};
    return slots[k];
}

// Ground and ceiling pictures take 32 times the height picture's size (or its own
// size); without a height picture they are not taken.
void setfollower(zo_tbitmap **target, zo_tbitmap *picture, int32_t factor)
{
    // Null clears the field even when there is no height picture.
    if (!picture) {
        *target = nullptr;
        return;
    }
    zo_tbitmap *height = ptr_tgroundgenerator->height;
    if (!height)
        return;
    // The caller's picture is resized in place: a height picture of 64 x 32 with factor 32 makes
    // it 2048 x 1024.
    zo_bitmap_changesize(picture, factor * zo_bitmap_getsizex(height),
                         factor * zo_bitmap_getsizey(height));
    *target = picture;
}

} // namespace

void zo_groundgenerator_install()
{
    std::memset(ptr_tgroundgenerator, 0, sizeof(*ptr_tgroundgenerator));
}

void zo_groundgenerator_uninstall()
{
    // Clears the pointers without freeing the pictures; zo_groundgenerator_free does that and has
    // to run before this.
    std::memset(ptr_tgroundgenerator, 0, sizeof(*ptr_tgroundgenerator));
}

// Frees whatever the four fields hold and nulls them, so no stale pointer remains for a later
// build or a second call. The flag keeps its value.
void zo_groundgenerator_free()
{
    for (int32_t k = 0; k < 4; k++) {
        zo_bitmap_free(*slot(k));
        *slot(k) = nullptr;
    }
}

void zo_groundgenerator_setbitmapheight(zo_tbitmap *picture)
{
    zo_tgroundgenerator *s = ptr_tgroundgenerator;
    if (!picture) {
        s->height = nullptr;
        return;
    }
    // Each side is rounded up on its own, so 100 x 20 becomes 128 x 32.
    zo_bitmap_changesize(picture, heightside(zo_bitmap_getsizex(picture)),
                         heightside(zo_bitmap_getsizey(picture)));
    s->height = picture;
    // The ground is passed through its own setter again to be scaled to the new height picture, so
    // s->height must already be assigned.
    zo_groundgenerator_setbitmapground(s->ground);
}

void zo_groundgenerator_setbitmapground(zo_tbitmap *picture)
{
    setfollower(&ptr_tgroundgenerator->ground, picture, ZO_GROUNDGENERATOR_TEXEL);
}

void zo_groundgenerator_setbitmapheightceiling(zo_tbitmap *picture)
{
    setfollower(&ptr_tgroundgenerator->heightceiling, picture, 1);
}

void zo_groundgenerator_setbitmapgroundceiling(zo_tbitmap *picture)
{
    setfollower(&ptr_tgroundgenerator->groundceiling, picture, ZO_GROUNDGENERATOR_TEXEL);
}

// This getter and the three after it return the live pointer, not a copy. It goes stale once
// zo_groundgenerator_free runs, which loading a ground file also does.
zo_tbitmap *zo_groundgenerator_getbitmapheight()
{
    return ptr_tgroundgenerator->height;
}
zo_tbitmap *zo_groundgenerator_getbitmapground()
{
    return ptr_tgroundgenerator->ground;
}
zo_tbitmap *zo_groundgenerator_getbitmapheightceiling()
{
    return ptr_tgroundgenerator->heightceiling;
}
zo_tbitmap *zo_groundgenerator_getbitmapgroundceiling()
{
    return ptr_tgroundgenerator->groundceiling;
}

void zo_groundgenerator_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "GRND", start) < 0) {
        zo_winbox_printcolorconsol("zo_wbuilder_loadchunck() error: [GRND] not found!",
                                   zo_bitmap_pixelconvert24to16(128, 0, 0));
        return;
    }
    // Freed once GRND has been found, so a file without it leaves the current pictures in place.
    // After this, a picture whose tag is absent stays null.
    zo_groundgenerator_free();
    // The version is read but has no effect on how the rest is loaded.
    if (zo_filechunck_openread(file, end, "VERS", 0) >= 0) {
        int32_t version = 0;
        zo_filechunck_readint(file, &version);
        zo_filechunck_close(file);
    }
    if (zo_filechunck_openread(file, end, "FLAG", 0) >= 0) {
        int32_t flag = 0;
        // The flag is taken over when all four bytes were read; otherwise the earlier value stays.
        if (zo_filechunck_readint(file, &flag) == 4)
            ptr_tgroundgenerator->flag = flag;
        zo_filechunck_close(file);
    }
    // Pictures go straight into their fields without the setters, so they keep their stored size.
    // A height picture 10 pixels wide therefore gives no tile at all.
    for (int32_t k = 0; k < 4; k++)
        if (zo_filechunck_openread(file, end, kPictureTags[k], 0) >= 0) {
            *slot(k) = zo_bitmap_loadchunck(file, end, 0);
            zo_filechunck_close(file);
        }
    // Closes GRND itself, after each sub-chunk opened inside it has been closed.
    zo_filechunck_close(file);
}

int32_t zo_groundgenerator_savechunck(int32_t file)
{
    zo_filechunck_openwrite(file, "GRND");
    zo_filechunck_openwrite(file, "VERS");
    zo_filechunck_writeint(file, zo_orvandel_getversion());
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "FLAG");
    zo_filechunck_writeint(file, ptr_tgroundgenerator->flag);
    zo_filechunck_close(file);
    const int32_t pack = zo_sys_getpack();
    // All four tags are written, even for a picture that is not set.
    for (int32_t k = 0; k < 4; k++) {
        zo_filechunck_openwrite(file, kPictureTags[k]);
        zo_tbitmap *picture = *slot(k);
        if (picture)
            zo_bitmap_crunch(picture, pack); // the live picture is packed in place
        zo_bitmap_savechunck(picture, file);
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
    return 0;
}

void zo_groundgenerator_load(const char *path)
{
    // A null path or an empty file ends here with the record unchanged. The size also serves as
    // the end bound for the chunk search.
    const int32_t size = path ? zo_file_getsize(path) : 0;
    if (size <= 0)
        return;
    int32_t h = -1;
    zo_file_open(path, &h, 1);
    if (zo_file_error != 0 || h < 0)
        return;
    zo_groundgenerator_loadchunck(h, size, 0);
    zo_file_close(h);
}

int32_t zo_groundgenerator_save(const char *path)
{
    if (!path || !path[0])
        return -1;
    // The lambda captures nothing, so it can be passed as a plain callback; the state it writes is
    // the shared record.
    return zo_filechunck_savefile(path, nullptr, [](void *, int32_t file) -> int32_t {
        return zo_groundgenerator_savechunck(file);
    });
}

namespace
{

// The terrain before conversion, reporting through the progress window.
zo_tscn3d *build(zo_twbwindow *window)
{
    // Needs a height picture, which both callers check before they open the progress window.
    zo_tgroundgenerator *s = ptr_tgroundgenerator;
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_setname(scene, kName);
    // Whole tiles only: a side of 40 pixels gives 2 tiles, and the last 8 pixels start no cell.
    const int32_t tx = zo_bitmap_getsizex(s->height) / ZO_GROUNDGENERATOR_TILE;
    const int32_t ty = zo_bitmap_getsizey(s->height) / ZO_GROUNDGENERATOR_TILE;

    zo_winbox_printconsol("Generating textures...");
    if (s->ground)
        textures(scene, window, s->ground, "Generating ground textures...", 0, tx, ty);
    if (s->groundceiling)
        textures(scene, window, s->groundceiling, "Generating ceiling textures...", tx * ty, tx,
                 ty);

    zo_winbox_printconsol("Generating ground...");
    for (int32_t r = 0; r < ty; r++) {
        progress(window, "Generating geometry...", r, ty);
        for (int32_t c = 0; c < tx; c++) {
            const std::string name = numbered("Groundgenerator_", r * tx + c);
            // The object is inserted just before its faces because face() adds to the scene's last
            // object. Creating all objects first would put every face into the final one.
            const int32_t index = zo_scn3d_insertobj3d(scene, name.c_str(), 0, 0, 0);
            zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, index);
            zo_obj3d_setsmoothlight(o);
            zo_obj3d_setcollisionid(o, 1);
            tile(scene, c, r, tx, ty);
        }
    }
    // Lights come after the last tile, since each sphere becomes the newest object and would
    // otherwise receive the terrain faces.
    if (s->flag & ZO_GROUNDGENERATOR_LIGHTS)
        lights(scene, window, tx, ty);
    return scene;
}

} // namespace

// Returns the terrain as built, without the conversion that zo_groundgenerator_generatescn3d adds.
// With no height picture it releases the remaining pictures and returns null.
zo_tscn3d *zo_groundgenerator_buildscn3d()
{
    if (!ptr_tgroundgenerator->height) {
        zo_groundgenerator_free();
        return nullptr;
    }
    zo_winbox_printconsol("Ground generator starting...");
    zo_twbwindow *window = zo_winbox_installprogress(-1, -1);
    zo_tscn3d *scene = build(window);
    zo_winbox_uninstallprogress(window);
    return scene;
}

zo_tscn3d *zo_groundgenerator_generatescn3d()
{
    if (!ptr_tgroundgenerator->height) {
        zo_groundgenerator_free();
        return nullptr;
    }
    zo_winbox_printconsol("Ground generator starting...");
    zo_twbwindow *window = zo_winbox_installprogress(-1, -1);
    zo_tscn3d *scene = build(window);
    zo_scn3d_check(scene);
    zo_scn3d_insertoctree(scene);
    // Resets the flag of every face before the merge, including those of the light spheres, which
    // are objects of this scene as well.
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++)
            zo_obj3d_setfaceflag(o, f, 0);
    }
    zo_timporter3d *b = zo_importer3d_new();
    zo_importer3d_scenesetname(b, kName, "");
    zo_importer3d_scenemergescene(b, scene); // the builder owns it from here
    // The result is a separate scene, taken before the builder is freed; scene must not be used
    // any more at this point.
    zo_tscn3d *converted = zo_importer3d_convert(b);
    zo_converter3d_freebuilder(b);
    zo_scn3d_check(converted);
    zo_winbox_uninstallprogress(window);
    return converted;
}
