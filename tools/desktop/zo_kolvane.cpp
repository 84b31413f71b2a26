// The paint program's state record, its single undo step, the mouse in picture
// coordinates and the accessors scripts use.
#include "tools/desktop/zo_kolvane.h"

#include "engine/data/zo_str.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"

// Holds the paint program's single state record and the small operations on it. The record is
// static, so it starts zeroed, and the tools reach it through a constant pointer, often touching
// its fields directly instead of using the accessors. A tool calls the undo recorder before it
// changes the picture; undo then exchanges that copy with the picture.
static zo_tkolvane kolvane_record;
zo_tkolvane *const ptr_tkolvane = &kolvane_record;

// The picture module's blend modes by number, as the "Render" input shows them.
static const char *const kolvane_drawmodenames[ZO_KOLVANE_NBDRAWMODE] = {
    "flat",    "gour",       "flatadd",    "gouradd",   "flatsub",
    "goursub", "flatbinary", "gourbinary", "flatalpha", "gouralpha",
};

const char *zo_kolvane_getdrawmodename(int32_t mode)
{
    // Both ends are tested because the number indexes the table directly: 9 gives "gouralpha",
    // while -1 and 10 give null.
    if (mode < 0 || mode >= ZO_KOLVANE_NBDRAWMODE)
        return nullptr;
    return kolvane_drawmodenames[mode];
}

// ---------------------------------------------------------------------------
// Undo

void zo_kolvane_recordundo()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_bitmap_free(k->undobitmap);
    // Without a picture the copy becomes null, which makes a later undo do nothing.
    k->undobitmap = k->bitmap ? zo_bitmap_copy(k->bitmap) : nullptr;
    zo_str_copy(k->undofilename, k->filename);
}

void zo_kolvane_undo()
{
    zo_tkolvane *k = ptr_tkolvane;
    if (!k->undobitmap)
        return;
    // Only pointers change hands, so a picture pointer fetched before the call afterwards refers
    // to the undo copy.
    zo_tbitmap *picture = k->bitmap;
    k->bitmap = k->undobitmap;
    k->undobitmap = picture;
    char name[ZO_KOLVANE_TEXTSIZE];
    zo_str_copy(name, k->filename);
    zo_str_copy(k->filename, k->undofilename);
    zo_str_copy(k->undofilename, name);
}

// ---------------------------------------------------------------------------
// Mouse

int32_t zo_kolvane_getmousex()
{
    // With the mouse at 101, viewx 50 and zoom 2, 151 >> 2 gives picture column 37.
    return (zo_mouse_getposx() + ptr_tkolvane->viewx) >> ptr_tkolvane->zoom;
}

int32_t zo_kolvane_getmousey()
{
    return (zo_mouse_getposy() + ptr_tkolvane->viewy) >> ptr_tkolvane->zoom;
}

// ---------------------------------------------------------------------------
// Accessors

zo_tbitmap *zo_kolvane_getbitmap()
{
    return ptr_tkolvane->bitmap;
}

void zo_kolvane_setbitmap(zo_tbitmap *picture)
{
    // Setting the picture already held must not free it, or the record would keep a dangling
    // pointer.
    if (ptr_tkolvane->bitmap != picture)
        zo_bitmap_free(ptr_tkolvane->bitmap);
    ptr_tkolvane->bitmap = picture;
}

zo_tbitmap *zo_kolvane_getbrush()
{
    return ptr_tkolvane->brush;
}

void zo_kolvane_setbrush(zo_tbitmap *picture)
{
    // Null is accepted and leaves no brush, so stamping does nothing.
    if (ptr_tkolvane->brush != picture)
        zo_bitmap_free(ptr_tkolvane->brush);
    ptr_tkolvane->brush = picture;
}

void zo_kolvane_getbrushcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue)
{
    const int32_t *c = ptr_tkolvane->brushcolor;
    *alpha = c[0];
    *red = c[1];
    *green = c[2];
    *blue = c[3];
}

void zo_kolvane_setbrushcolor(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    int32_t *c = ptr_tkolvane->brushcolor;
    c[0] = alpha;
    c[1] = red;
    c[2] = green;
    c[3] = blue;
}

int32_t zo_kolvane_getprecision()
{
    return ptr_tkolvane->precision;
}

int32_t zo_kolvane_getoldpalette()
{
    // Picking entry 9 after 1, 3 and 7 leaves 3 here, 7 as last and 9 as current.
    return ptr_tkolvane->oldpalette;
}

int32_t zo_kolvane_getlastpalette()
{
    return ptr_tkolvane->lastpalette;
}

int32_t zo_kolvane_getcurrentpalette()
{
    return ptr_tkolvane->currentpalette;
}
