// The engine desktop's drawing: the menu bar, the project tree in the desktop window and
// the base editor's 3D view, drawn with an engine installed from the options for one
// frame.
#include "tools/editors/zo_orvandel_display.h"

#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_orvandel_tree.h"
#include "tools/editors/zo_baseed.h"

namespace
{

struct DisplayRows {
    int32_t x, y, first, visible, width, scrollx, color;
};

int32_t display_row(const zo_torvandeltreerow *row, void *user)
{
    const DisplayRows *d = (const DisplayRows *)user;
    int32_t line = row->number - d->first;
    if (line < 0 || line >= d->visible)
        return 0;
    char shown[512];
    zo_orvandel_treeshown(row->text, d->scrollx, d->width, shown);
    zo_winbox_printfont(shown, d->x, d->y + line * ZO_ORVANDEL_TREEROWHEIGHT,
                        ZO_WINBOX_FONTMONOSPACED, row->header ? 0 : d->color);
    return 0;
}

} // namespace

void zo_orvandel_display(int32_t redraw)
{
    zo_torvandel *o = ptr_torvandel;
    if (redraw && o->desktopmenu)
        zo_winbox_drawmenu(o->desktopmenu);
    if (!zo_orvandel_treehidden() && o->desktopwindow) {
        zo_winbox_windowdisplay(o->desktopwindow);
        DisplayRows d;
        zo_orvandel_treegeometry(o->desktopwindow, &d.x, &d.y, &d.visible);
        d.first = o->desktopscrolly;
        d.width = zo_orvandel_treewidth();
        d.scrollx = o->desktopscrollx;
        d.color = zo_bitmap_pixelconvert24to16(0, 64, 128);
        // every row is walked: the count decides the scrollers' range
        o->desktoprows = zo_orvandel_treewalk(&display_row, &d);
    }
    if (!redraw)
        return;
    zo_tbase *base = zo_baseed_getptrbase();
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_baseed_installdisplay(base);
    zo_baseed_display(base);
    zo_baseed_uninstalldisplay(base);
    zo_sound_reset();
    zo_orvandel_uninstalleng3d();
}
