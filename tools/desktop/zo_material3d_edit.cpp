// The material property dialog: a modal toolkit window over one material, its values
// read when it opens and written back when it closes, however it closes.
#include "tools/desktop/zo_material3d_edit.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"

static const char edit_title[] = "Material property";
static const char edit_texture[] = "Edit texture";
static const char edit_close[] = "Close";

enum {
    EDIT_SIZEX = 200, // window units of two pixels
    EDIT_SIZEY = 88,
    EDIT_MAXSPEED = 65535,
    EDIT_MAXBLOCK = 7,
};

enum EditKind { EDIT_CHECKBOX, EDIT_INTINPUT, EDIT_LINE, EDIT_BUTTON };

// One resource in creation order; positions in window units. A check box uses a (mask)
// and b (compare value), an integer input n (width in characters), a and b (range), a
// line n (length).
struct EditRow {
    const char *name;
    const char *text;
    EditKind kind;
    int32_t x, y;
    int32_t n, a, b;
    int32_t zo_tmaterial3dedit::*value;
};

// clang-format off
static const EditRow edit_rows[] = {
    {"No animation", "No animation", EDIT_CHECKBOX, 2, 2, 0, 0, ZO_MATERIAL3D_ANIMNONE, &zo_tmaterial3dedit::animation},
    {"Wave animation", "Wave animation", EDIT_CHECKBOX, 97, 12, 0, 0, ZO_MATERIAL3D_ANIMWAVE, &zo_tmaterial3dedit::animation},
    {"Block animation", "Block animation", EDIT_CHECKBOX, 97, 2, 0, 0, ZO_MATERIAL3D_ANIMBLOCK, &zo_tmaterial3dedit::animation},
    {"Animation speed", "Animation speed", EDIT_INTINPUT, 2, 23, 5, 0, EDIT_MAXSPEED, &zo_tmaterial3dedit::speed},
    {"Block size x", "Block size x", EDIT_INTINPUT, 2, 35, 1, 0, EDIT_MAXBLOCK, &zo_tmaterial3dedit::blockx},
    {"Block size y", "Block size y", EDIT_INTINPUT, 97, 35, 1, 0, EDIT_MAXBLOCK, &zo_tmaterial3dedit::blocky},
    {"Line 1", "", EDIT_LINE, 2, 68, 198, 0, 0, nullptr},
    {edit_texture, edit_texture, EDIT_BUTTON, 2, 75, 0, 0, 0, nullptr},
    {edit_close, edit_close, EDIT_BUTTON, 174, 75, 0, 0, 0, nullptr},
    {"Mipmap", "Mipmap", EDIT_CHECKBOX, 2, 47, 0, 0, 1, &zo_tmaterial3dedit::mipmap},
    {"Dynamic", "Dynamic", EDIT_CHECKBOX, 97, 47, 0, 0, 1, &zo_tmaterial3dedit::dynamic},
    {"Scrolling animation", "Scrolling animation", EDIT_CHECKBOX, 2, 12, 0, 0, ZO_MATERIAL3D_ANIMSCROLL, &zo_tmaterial3dedit::animation},
    {"Compression", "Compression", EDIT_CHECKBOX, 97, 57, 0, 0, 1, &zo_tmaterial3dedit::compression},
    {"Filtering", "Filtering", EDIT_CHECKBOX, 2, 57, 0, 0, 1, &zo_tmaterial3dedit::filtering},
};
// clang-format on

void zo_material3d_editread(zo_tmaterial3d *material, zo_tmaterial3dedit *values)
{
    values->animation = material->animtype;
    values->speed = material->animspeed;
    values->blockx = material->blocksizex;
    values->blocky = material->blocksizey;
    values->mipmap = zo_material3d_getmipmap(material);
    values->filtering = zo_material3d_getfiltering(material);
    values->compression = zo_material3d_getcompression(material);
    values->dynamic = zo_material3d_isdynamic(material);
}

void zo_material3d_editwrite(zo_tmaterial3d *material, const zo_tmaterial3dedit *values)
{
    // type 4 has no check box: any other choice leaves the type as it was
    if (values->animation >= ZO_MATERIAL3D_ANIMNONE && values->animation <= ZO_MATERIAL3D_ANIMWAVE)
        material->animtype = values->animation;
    zo_material3d_setanimationspeed(material, values->speed);
    zo_material3d_setanimationsize(material, values->blockx, values->blocky);
    zo_material3d_setmipmap(material, values->mipmap);
    zo_material3d_setfiltering(material, values->filtering);
    zo_material3d_setcompression(material, values->compression);
    zo_material3d_setdynamic(material, values->dynamic);
}

zo_twbwindow *zo_material3d_editcreatewindow(zo_tmaterial3dedit *values)
{
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(edit_title, EDIT_SIZEX, EDIT_SIZEY, nullptr,
                                                       zo_winbox_getcolor1(), zo_winbox_getcolor2(),
                                                       zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(edit_title, content, nullptr, 0, -1, -1);
    if (!w)
        return nullptr;
    for (const EditRow &r : edit_rows) {
        int32_t *value = r.value ? &(values->*r.value) : nullptr;
        switch (r.kind) {
        case EDIT_CHECKBOX:
            zo_winbox_windowcreatecheckboxressource(w, r.name, r.text, r.x, r.y, r.a, r.b, value,
                                                    0);
            break;
        case EDIT_INTINPUT:
            zo_winbox_windowcreateintinputressource(w, r.name, r.text, r.x, r.y, r.n, r.a, r.b,
                                                    value, 0);
            break;
        case EDIT_LINE:
            zo_winbox_windowcreatelineressource(w, r.name, r.text, r.x, r.y, r.n, 0);
            break;
        case EDIT_BUTTON:
            zo_winbox_windowcreatebuttonressource(w, r.name, r.text, nullptr, r.x, r.y, 0, 0, 0);
            break;
        }
    }
    return w;
}

// The paint program owns the picture from the call on and may free it (a load, a new
// picture, an undo): the material keeps its answer, never the pointer handed in. The
// answer is prepared by the material's own no-compression flag, not by the box shown,
// which applies only when the dialog closes.
static void edittexture(zo_tmaterial3d *material)
{
    zo_tbitmap *picture = zo_kolvane_main(material->bitmap);
    if (!picture)
        return;
    material->bitmap = picture;
    zo_material3d_checkbitmap(picture, (material->flags & ZO_MATERIAL3D_NOCOMPRESSION) ? 0 : 1);
}

void zo_material3d_edit(zo_tmaterial3d *material)
{
    if (!material)
        return;
    zo_tmaterial3dedit values;
    zo_material3d_editread(material, &values);
    zo_twbwindow *w = zo_material3d_editcreatewindow(&values);
    if (!w)
        return; // no toolkit: nothing was shown, so nothing is applied
    for (;;) {
        zo_winbox_windowdisplay(w);
        if (zo_winbox_windowtestressource(w, edit_texture))
            edittexture(material);
        if (zo_winbox_windowtestressource(w, edit_close))
            break;
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) == -1)
            break;
    }
    zo_material3d_editwrite(material, &values);
    zo_winbox_windowkill(w);
}
