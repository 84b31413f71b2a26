// The "World builder" window over the ground generator: four picture slots filled from
// files or painted, two options, generation, and loading and saving the generator's
// ground files.
#include <cstring>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/files/zo_file.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_baseed.h"

namespace
{

typedef void (*slotsetter)(zo_tbitmap *);
typedef zo_tbitmap *(*slotgetter)();

struct pictureslot {
    const char *button;
    const char *title;
    const char *box;
    int32_t boxx, boxy; // resource units
    slotgetter get;
    slotsetter set;
    zo_tbitmap **field;
};

const pictureslot kSlots[4] = {
    {"Height bitmap", "Select height bitmap", "Heightbox", 4, 5, zo_groundgenerator_getbitmapheight,
     zo_groundgenerator_setbitmapheight, &ptr_tgroundgenerator->height},
    {"Ground bitmap", "Select ground bitmap", "Groundbox", 41, 5,
     zo_groundgenerator_getbitmapground, zo_groundgenerator_setbitmapground,
     &ptr_tgroundgenerator->ground},
    {"Height ceiling", "Select height ceiling bitmap", "Heightceilingbox", 79, 5,
     zo_groundgenerator_getbitmapheightceiling, zo_groundgenerator_setbitmapheightceiling,
     &ptr_tgroundgenerator->heightceiling},
    {"Ground ceiling", "Select ground ceiling bitmap", "Groundceilingbox", 117, 5,
     zo_groundgenerator_getbitmapgroundceiling, zo_groundgenerator_setbitmapgroundceiling,
     &ptr_tgroundgenerator->groundceiling},
};

const char kPictureFilter[] = "kvx,kvq,tga,iff,bmp,gif,pcx,*";

void emptyslot(const pictureslot &s)
{
    zo_bitmap_free(*s.field);
    *s.field = nullptr;
}

// A file chosen for a slot: a picture that loads replaces the slot's; one that does not
// load changes nothing; no choice, or a missing or empty file, empties the slot.
void choosepicture(const pictureslot &s)
{
    char path[512] = "";
    zo_winbox_fileselect(s.title, kPictureFilter, path, -1, -1);
    if (!path[0] || zo_file_getsize(path) <= 0) {
        emptyslot(s);
        return;
    }
    zo_tbitmap *picture = zo_bitmap_loadall(path);
    if (!picture)
        return;
    emptyslot(s);
    s.set(picture);
    if (s.get() != picture)
        zo_bitmap_free(picture); // not taken (no height picture yet): nobody else holds it
}

// The slot's picture edited in the paint program, which owns it from the call on and
// answers the picture to keep (possibly another record); the slot takes the answer
// through its setter, and a picture the slot refuses is freed here.
void paintpicture(const pictureslot &s)
{
    zo_tbitmap *picture = *s.field;
    *s.field = nullptr;
    zo_tbitmap *answer = zo_kolvane_main(picture);
    s.set(answer);
    if (s.get() != answer)
        zo_bitmap_free(answer); // not taken (no height picture yet): nobody else holds it
}

// Small copies of the slots' pictures for the window, made again when a slot changes.
struct thumbnail {
    zo_tbitmap *source = nullptr;
    zo_tbitmap *small = nullptr;
};

// Drops a thumbnail whose picture may have changed in place or been replaced by one at
// the same address.
void forgetthumbnail(thumbnail &t)
{
    zo_bitmap_free(t.small);
    t.small = nullptr;
    t.source = nullptr;
}

void drawthumbnails(zo_twbwindow *window, thumbnail (&thumbs)[4])
{
    zo_winbox_windowdisplay(window);
    for (int32_t k = 0; k < 4; k++) {
        zo_tbitmap *source = kSlots[k].get();
        thumbnail &t = thumbs[k];
        if (t.source != source) {
            zo_bitmap_free(t.small);
            t.small = nullptr;
            t.source = source;
            if (source) {
                t.small = zo_bitmap_copy(source);
                zo_bitmap_convert(t.small, 16);
                zo_bitmap_changesize(t.small, 64, 64);
            }
        }
        if (t.small)
            zo_winbox_windowdrawbitmap(window, 2 * kSlots[k].boxx + 2, 2 * kSlots[k].boxy + 2,
                                       t.small, 0);
    }
}

} // namespace

int32_t zo_groundgenerator_launch()
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap("World builder", 156, 104, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate("World builder", content, nullptr, 0, -1, -1);
    if (!w) {
        zo_bitmap_free(content);
        zo_groundgenerator_free();
        return 0;
    }
    int32_t *flag = &ptr_tgroundgenerator->flag;
    zo_winbox_windowcreatebuttonressource(w, "Height bitmap", "Height bitmap ", nullptr, 4, 42, 0,
                                          0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Ground bitmap", "Ground bitmap ", nullptr, 4, 55, 0,
                                          0, 0);
    zo_winbox_windowcreateblackboxressource(w, "Heightbox", "", 4, 5, 32, 32, 0);
    zo_winbox_windowcreateblackboxressource(w, "Groundbox", "", 41, 5, 32, 32, 0);
    zo_winbox_windowcreategroupboxressource(w, "Name", "", 1, 2, 151, 64, 0);
    zo_winbox_windowcreatebuttonressource(w, "Generate", "Generate", nullptr, 1, 91, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Load", "Load", nullptr, 110, 91, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Save", "Save", nullptr, 134, 91, 0, 0, 0);
    zo_winbox_windowcreatelineressource(w, "Line2", "", 1, 86, 155, 0);
    zo_winbox_windowcreatelineressource(w, "Line1", "", 1, 71, 155, 0);
    zo_winbox_windowcreateblackboxressource(w, "Heightceilingbox", "", 79, 5, 32, 32, 0);
    zo_winbox_windowcreateblackboxressource(w, "Groundceilingbox", "", 117, 5, 32, 32, 0);
    zo_winbox_windowcreatebuttonressource(w, "Height ceiling", "Height ceiling", nullptr, 91, 42, 0,
                                          0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Ground ceiling", "Ground ceiling", nullptr, 91, 55, 0,
                                          0, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Lightning", "Lightning", 112, 74,
                                            ZO_GROUNDGENERATOR_LIGHTS, 0, flag, 0);
    zo_winbox_windowcreatecheckboxressource(w, "World", "World", 2, 75, ZO_GROUNDGENERATOR_WORLD, 0,
                                            flag, 0);

    thumbnail thumbs[4];
    int32_t px = 0, py = 0;
    do {
        zo_keyboard_inkey();
        for (const pictureslot &s : kSlots)
            if (zo_winbox_windowtestressource(w, s.button))
                choosepicture(s);
        for (int32_t k = 0; k < 4; k++)
            if (zo_winbox_windowtestressource(w, kSlots[k].box)) {
                paintpicture(kSlots[k]);
                forgetthumbnail(thumbs[k]);
            }
        // the generated scene becomes the editor's current scene, replacing (and
        // freeing) the one it had
        if (zo_winbox_windowtestressource(w, "Generate") && ptr_tgroundgenerator->height) {
            zo_scn3d_free(zo_baseed_getptrscn3d());
            zo_baseed_setptrscn3d(zo_groundgenerator_generatescn3d());
        }
        if (zo_winbox_windowtestressource(w, "Load")) {
            char path[512] = "";
            zo_winbox_fileselect("Load ground generator", "gnd", path, -1, -1);
            if (path[0] && zo_file_getsize(path) > 0)
                zo_groundgenerator_load(path);
        }
        if (zo_winbox_windowtestressource(w, "Save")) {
            char path[512] = "";
            zo_winbox_fileselect("Save ground generator", "gnd", path, -1, -1);
            if (path[0])
                zo_groundgenerator_save(path);
        }
        drawthumbnails(w, thumbs);
    } while (zo_winbox_windowtest(w, &px, &py) != -1);

    zo_winbox_windowkill(w);
    for (thumbnail &t : thumbs)
        zo_bitmap_free(t.small);
    zo_groundgenerator_free();
    return 0;
}
