// The base editor's static shadow operations: entries inserted at the insertion point,
// deleted, and edited in the shadow property window.
#include "engine/3d/render/zo_render.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_str.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Adds, removes and edits the static shadow entries of a base, each addressed by its index in the
// base's list. Inserting ends in the property window for the new entry, while the other operations
// can start from a pick list of names. The window's inputs write into one zo_tbaseedshadowwindow;
// after each event applyshadow copies the activated values to the base, and everything is read
// back so that the window shows what is stored. Deleting entries renumbers the ones behind them,
// so an index has to be corrected or checked again after a delete.
enum {
    CENTRED = -1,
    SHADOW_SIZEX = 280,
    SHADOW_SIZEY = 112,
    NAME_WIDTH = 48,
    SHADOW_LINE = 278,
    POS_WIDTH = 10,
    // The position limits lie one inside the int32 range at both ends.
    POS_MIN = -2147483647,
    POS_MAX = 2147483646,
    ANG_WIDTH = 5,
    // The quarter turn of 2048 in zo_baseed_view.cpp makes 8192 units a turn, so 8191 is the last
    // angle before a full turn.
    ANG_MAX = 8191,
    RENDER_WIDTH = 4,
    DIST_WIDTH = 5,
    DIST_MAX = 2147483647,
};

// "sector::object" of entry index.
static const char *shadowname(zo_tbase *base, int32_t index)
{
    // The buffer is static, so a returned text lasts only until the next call. Three name sizes
    // leave room for two full names and the "::" between them.
    static char text[3 * ZO_STR_SIZE];
    char sector[ZO_STR_SIZE], object[ZO_STR_SIZE];
    zo_base_getshadowname(base, index, sector, object);
    zo_str_copy(text, sector);
    zo_str_append(text, "::");
    zo_str_append(text, object);
    return text;
}

void zo_baseed_insertshadow(zo_tbase *base)
{
    if (!base)
        return;
    zo_base_insertshadow(base, "Null_sector", "Null_obj3d");
    // The new entry is taken to be the last one of the list. If the list is still empty, last is
    // -1 and nothing is positioned or opened.
    const int32_t last = zo_base_getnbshadow(base) - 1;
    if (last < 0)
        return;
    float x, y, z;
    // The position is stored before the property window opens, because the window fills its inputs
    // from the base.
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    zo_base_setshadowpos(base, last, x, y, z);
    zo_baseed_shadowproperty(base, last);
}

void zo_baseed_deleteshadow(zo_tbase *base)
{
    if (!base)
        return;
    // The list comes back after each delete, with the count read anew, so several shadows can go
    // in one session. An index outside the list ends it.
    for (;;) {
        const int32_t index = zo_baseed_picklist(base, "Select shadow to delete",
                                                 zo_base_getnbshadow(base), shadowname);
        if (index < 0 || index >= zo_base_getnbshadow(base))
            return;
        // Position and angles are saved before the delete and put back after the actor pass, so
        // the view stays the same whatever those calls do to the camera.
        float x, y, z;
        int32_t a, b, c;
        zo_base_getcamerapos(base, &x, &y, &z);
        zo_base_getcameraang(base, &a, &b, &c);
        zo_base_deleteshadow(base, index);
        const int32_t count = zo_base_getnbactor(base);
        for (int32_t i = 0; i < count; i++)
            zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
        zo_base_setcamerapos(base, x, y, z);
        zo_base_setcameraang(base, a, b, c);
    }
}

// ---------------------------------------------------------------------------
// Property window

void zo_baseed_shadowwindowread(zo_tbase *base, int32_t index, zo_tbaseedshadowwindow *v)
{
    // Fills each field that mirrors the entry but leaves v->mask alone, so the axis ticks survive
    // the rereading after every event.
    zo_base_getshadowname(base, index, v->sector, v->object);
    zo_str_copy(v->material, zo_base_getshadowmaterialname(base, index));
    float p[3];
    zo_base_getshadowpos(base, index, &p[0], &p[1], &p[2]);
    // The inputs hold whole numbers, so the fraction is cut toward zero: 12.7 shows as 12 and
    // -12.7 as -12.
    for (int32_t a = 0; a < 3; a++)
        v->pos[a] = (int32_t)p[a];
    zo_base_getshadowang(base, index, &v->ang[0], &v->ang[1], &v->ang[2]);
    zo_base_getshadowcolor(base, index, &v->color[0], &v->color[1], &v->color[2], &v->color[3]);
    zo_baseed_getindexedrendershortname(zo_base_getshadowrender(base, index), v->render);
    v->lod[0] = (int32_t)zo_base_getshadowdistancelod1(base, index);
    v->lod[1] = (int32_t)zo_base_getshadowdistancelod2(base, index);
}

zo_twbwindow *zo_baseed_shadowwindowcreate(zo_tbase *base, zo_tbaseedshadowwindow *v)
{
    // The resources get pointers into v, so v must live until the window is killed. The first
    // string of each resource is the key that applyshadow tests; changing it in only one of the
    // two places leaves the control without effect.
    zo_twbwindow *w =
        zo_baseed_propertyopen(base, "Shadow property", SHADOW_SIZEX, SHADOW_SIZEY, 0);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Sectorname", "Sectorname", 2, 2, NAME_WIDTH,
                                             v->sector, 0);
    zo_winbox_windowcreatecharinputressource(w, "Obj3dname", "Obj3dname", 2, 15, NAME_WIDTH,
                                             v->object, 0);
    zo_winbox_windowcreatecharinputressource(w, "Materialname", "Materialname", 2, 28, NAME_WIDTH,
                                             v->material, 0);
    zo_winbox_windowcreatebuttonressource(w, "Browsename", "Browse", nullptr, 250, 2, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Browseobj3d", "Browse", nullptr, 250, 15, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Browsematerial", "Browse", nullptr, 250, 28, 0, 0, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 41, SHADOW_LINE, 0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    // One row per axis at y 47, 59 and 71, each with position, angle and tick. The tick's bit is 1
    // << a, so x, y and z are 1, 2 and 4 in v->mask.
    for (int32_t a = 0; a < 3; a++) {
        const int32_t y = 47 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, POS_WIDTH,
                                                POS_MIN, POS_MAX, &v->pos[a], 0);
        zo_winbox_windowcreateintinputressource(w, angnames[a], angnames[a], 74, y, ANG_WIDTH, 0,
                                                ANG_MAX, &v->ang[a], 0);
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 145, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    zo_winbox_windowcreatecolorressource(w, "Color", "Color", 203, 47, &v->color[0], &v->color[1],
                                         &v->color[2], &v->color[3], 0);
    zo_winbox_windowcreatecharinputressource(w, "Render", "Render", 203, 59, RENDER_WIDTH,
                                             v->render, 0);
    zo_winbox_windowcreatebuttonressource(w, "Select render", "Select", nullptr, 248, 58, 0, 0, 0);
    zo_winbox_windowcreateintinputressource(w, "DLod1", "DLod1", 203, 71, DIST_WIDTH, 0, DIST_MAX,
                                            &v->lod[0], 0);
    zo_winbox_windowcreateintinputressource(w, "DLod2", "DLod2", 203, 83, DIST_WIDTH, 0, DIST_MAX,
                                            &v->lod[1], 0);
    zo_winbox_windowcreatelineressource(w, "Line2", "", 1, 95, SHADOW_LINE, 0);
    // These buttons use one text as both key and label, so changing a label here also changes the
    // key applyshadow has to test.
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 1},         {"Rotate", 24},       {"Goto camera", 55},
                   {"Find floor", 106}, {"Cursor cast", 153}, {"Locate", 204}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 100, 0, 0, 0);
    return w;
}

namespace
{
// Passed through the untyped user pointer of zo_baseed_dragmode to dragshadow; rotate chooses the
// angles instead of the position.
struct dragtarget {
    int32_t index;
    bool rotate;
};
} // namespace

static void dragshadow(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    const dragtarget *d = (const dragtarget *)user;
    // The count is asked on each call, so a drag step for an index past the end of the list
    // changes nothing.
    if (d->index >= zo_base_getnbshadow(base))
        return;
    if (d->rotate) {
        int32_t a[3];
        zo_base_getshadowang(base, d->index, &a[0], &a[1], &a[2]);
        a[axis] += delta;
        zo_base_setshadowang(base, d->index, a[0], a[1], a[2]);
    } else {
        // The step is added to the stored floats and not to the window's whole numbers, so a drag
        // keeps the fractions: 12.7 moved by 3 becomes 15.7. The two other axes are written back
        // as read.
        float p[3];
        zo_base_getshadowpos(base, d->index, &p[0], &p[1], &p[2]);
        p[axis] += (float)delta;
        zo_base_setshadowpos(base, d->index, p[0], p[1], p[2]);
    }
}

// The project's pick tree; the chosen text into text, false when cancelled.
static bool browse(char *text)
{
    // The choice goes to a local text first, so a cancelled selection leaves the caller's text as
    // it was. The tree is closed before the answer is looked at, which covers both ways out.
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    char chosen[ZO_STR_SIZE] = "";
    const int32_t answer =
        zo_winbox_treeselect(tree, "Tree selection", nullptr, chosen, CENTRED, CENTRED);
    zo_winbox_closetreeselect(tree);
    if (answer == -1)
        return false;
    zo_str_copy(text, chosen);
    return true;
}

// Applies each activated resource in the window's order; false once the entry is gone.
static bool applyshadow(zo_tbase *base, zo_twbwindow *w, int32_t &index, zo_tbaseedshadowwindow *v)
{
    // Called once for each handled resource, also when a browse was cancelled or a search found
    // nothing.
    const auto changed = [&]() { zo_baseed_propertychanged(w); };
    const auto setnames = [&]() {
        // a pair another entry has removes that other entry (this one may move down)
        const int32_t other = zo_base_getshadowindex(base, v->sector, v->object);
        // When the pair belongs to this very entry nothing is deleted. With index 5 and the other
        // at 2, the delete moves this entry to 4; index is a reference, so the later handlers and
        // the caller's loop follow it.
        if (other >= 0 && other != index) {
            zo_base_deleteshadow(base, other);
            if (other < index)
                index--;
        }
        // The name is set only after the other holder is gone, so the pair stays unique in the
        // list.
        zo_base_setshadowname(base, index, v->sector, v->object);
    };
    if (zo_winbox_windowtestressource(w, "Sectorname") ||
        zo_winbox_windowtestressource(w, "Obj3dname")) {
        setnames();
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Browsename")) {
        if (browse(v->sector))
            setnames();
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Browseobj3d")) {
        if (browse(v->object))
            setnames();
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Materialname")) {
        zo_base_setshadowmaterialname(base, index, v->material);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Browsematerial")) {
        if (browse(v->material))
            zo_base_setshadowmaterialname(base, index, v->material);
        changed();
    }
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    // All three inputs are written whichever was edited, so the two other axes also take the whole
    // numbers shown in the window.
    for (const char *n : posnames)
        if (zo_winbox_windowtestressource(w, n)) {
            zo_base_setshadowpos(base, index, (float)v->pos[0], (float)v->pos[1], (float)v->pos[2]);
            changed();
        }
    for (const char *n : angnames)
        if (zo_winbox_windowtestressource(w, n)) {
            zo_base_setshadowang(base, index, v->ang[0], v->ang[1], v->ang[2]);
            changed();
        }
    if (zo_winbox_windowtestressource(w, "Color")) {
        zo_base_setshadowcolor(base, index, v->color[0], v->color[1], v->color[2], v->color[3]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Render")) {
        // a text that names no mode keeps the stored one
        const int32_t mode = zo_baseed_getrendershortnameindex(v->render);
        if (mode >= 0)
            zo_base_setshadowrender(base, index, mode);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Select render")) {
        zo_base_setshadowrender(base, index, zo_baseed_selectshortnamedrender());
        changed();
    }
    if (zo_winbox_windowtestressource(w, "DLod1")) {
        zo_base_setshadowdistancelod1(base, index, (float)v->lod[0]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "DLod2")) {
        zo_base_setshadowdistancelod2(base, index, (float)v->lod[1]);
        changed();
    }
    // Pass 0 is Move and pass 1 is Rotate. The target is a local, valid only while
    // zo_baseed_dragmode runs, and it takes the index as corrected by a rename above.
    for (int32_t k = 0; k < 2; k++)
        if (zo_winbox_windowtestressource(w, k == 0 ? "Move" : "Rotate")) {
            dragtarget d = {index, k == 1};
            zo_baseed_dragmode(base, v->mask, dragshadow, &d, 1);
            changed();
        }
    float p[3];
    // Here the shadow is moved, to the point that zo_baseed_gotocamera gives back; the entry's
    // angles stay.
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        zo_base_setshadowpos(base, index, p[0], p[1], p[2]);
        changed();
    }
    // The opposite direction: the stored position, fractions included, is handed to
    // zo_baseed_locate and the entry is not changed.
    if (zo_winbox_windowtestressource(w, "Locate")) {
        zo_base_getshadowpos(base, index, &p[0], &p[1], &p[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        changed();
    }
    // Only y comes from the search; x and z are the window's whole numbers. floory has no value
    // unless the search succeeds, so the entry is written only then.
    if (zo_winbox_windowtestressource(w, "Find floor")) {
        float floory;
        if (zo_baseed_findfloor(base, (float)v->pos[0], (float)v->pos[1], (float)v->pos[2],
                                &floory))
            zo_base_setshadowpos(base, index, (float)v->pos[0], floory, (float)v->pos[2]);
        changed();
    }
    // p is used only when the cast reports a hit; otherwise the shadow keeps its place.
    if (zo_winbox_windowtestressource(w, "Cursor cast")) {
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            zo_base_setshadowpos(base, index, p[0], p[1], p[2]);
        changed();
    }
    // Checked against the count after all handlers have run, so the caller never rereads an entry
    // that has gone.
    return index >= 0 && index < zo_base_getnbshadow(base);
}

void zo_baseed_shadowproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // Only -1 asks for the pick list. A cancelled pick and any other index out of range both end
    // at the check below.
    if (index == -1)
        index = zo_baseed_picklist(base, "Select shadow", zo_base_getnbshadow(base), shadowname);
    if (index < 0 || index >= zo_base_getnbshadow(base))
        return;
    zo_tbaseedshadowwindow v{};
    // 7 is 1 + 2 + 4, so all three axes start ticked. It must be set before the window is created
    // and displayed.
    v.mask = 7;
    zo_baseed_shadowwindowread(base, index, &v);
    zo_twbwindow *w = zo_baseed_shadowwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    while (zo_baseed_propertywait(w) != -1) {
        if (!applyshadow(base, w, index, &v))
            break;
        // Reading back puts refused input right: a render text that names no mode is replaced by
        // the stored mode's short name.
        zo_baseed_shadowwindowread(base, index, &v);
        zo_winbox_windowdisplay(w);
    }
    // Reached both when the wait answers -1 and when the entry is gone, so the window is released
    // on either way out.
    zo_winbox_windowkill(w);
}
