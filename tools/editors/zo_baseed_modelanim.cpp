// The base editor's model animation operations: animations inserted from scene files,
// replaced, deleted and renamed, the animation property window, and the model's group
// animations.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Edits the animations of a model's skin and the named groups that collect them. Animations are
// addressed by their index in the skin and groups by name when changed, so lists are built again
// after each deletion and list positions are turned back into animation indexes. Inserting and
// replacing start from a loaded scene that is handed to the model. The property window loops
// through testing its controls, reading the texts back from the model, displaying and waiting,
// while the blend choice stays in the window's copy until the window closes.
enum {
    CENTRED = -1,
    ANIM_SIZEX = 260,
    ANIM_SIZEY = 83,
    TEXT_WIDTH = 48,
    ANIM_LINE = 258,
};

// Display texts for the property window, not names. applygroup takes care that this one is not
// offered as the start of a group name.
static const char group_none[] = "No groupanim assigned";
static const char blend_none[] = "No forced blend animation assigned";

// The skin's animation names in the centred selector, sorted: the chosen index or -1.
static int32_t pickanim(zo_tskin *skin, const char *title)
{
    // A skin without animations has a count of 0, so the result is -1, the same as for a cancelled
    // choice. Callers use the result as an index once it is not negative.
    const int32_t count = zo_skin_getnbanim(skin);
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(i, zo_skin_getanimname(skin, i), 0);
    const int32_t chosen = zo_winbox_select(title, nullptr, nullptr, CENTRED, CENTRED, 1);
    return chosen >= 0 && chosen < count ? chosen : -1;
}

// A scene file chosen in "Select scene" and loaded; null when cancelled or not loaded.
static zo_tscn3d *loadscene(const char *filter, char *name)
{
    // The buffer must hold ZO_STR_SIZE characters. It keeps the chosen file name, which callers
    // offer as the animation's first name, and the loaded scene is the caller's to pass on or
    // free.
    if (!zo_baseed_commandfile(name, nullptr, "Select scene", filter))
        return nullptr;
    return zo_scn3d_load(name);
}

// Asks for a group name, either typed or taken from the existing groups. An empty answer means no
// group, and answer must hold ZO_STR_SIZE characters.
void zo_baseed_modelgroupprompt(zo_tmodel *model, const char *start, char *answer)
{
    zo_str_copy(answer, start);
    const int32_t count = zo_model_getnbgroupanim(model);
    // With no groups there is nothing to list, so a plain text input takes the place of the
    // selector.
    if (count == 0) {
        zo_winbox_stringmodify("Groupanim name", answer, CENTRED, CENTRED);
        return;
    }
    for (int32_t n = 0; n < count; n++)
        zo_winbox_addselect(n, zo_model_getgroupanimname(model, n), 0);
    int32_t value = 0;
    const int32_t chosen =
        zo_winbox_select("Select groupanim", &value, answer, CENTRED, CENTRED, 1);
    // otherwise answer holds the typed text, or nothing when the selector was closed
    if (chosen >= 0 && chosen < count)
        zo_str_copy(answer, zo_model_getgroupanimname(model, chosen));
}

// Gives the group an animation belongs to, or -1. The loops do not stop at a hit, so the last
// group wins: an animation in groups 0 and 2 gives 2.
int32_t zo_baseed_modelanimgroup(zo_tmodel *model, int32_t anim)
{
    int32_t found = -1;
    for (int32_t n = 0; n < zo_model_getnbgroupanim(model); n++)
        for (int32_t k = 0; k < zo_model_getgroupanimnbanim(model, n); k++)
            if (zo_model_getgroupanimindexanim(model, n, k) == anim)
                found = n;
    return found;
}

void zo_baseed_insertmodelanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    // Keeps inserting one scene after another until the file choice is cancelled or a scene does
    // not load.
    for (;;) {
        char file[ZO_STR_SIZE];
        zo_tscn3d *scene = loadscene("scn,anm", file);
        if (!scene)
            return;
        char name[ZO_STR_SIZE];
        zo_str_copy(name, file);
        zo_winbox_stringmodify("Animation name", name, CENTRED, CENTRED);
        // The count before and after shows whether the insertion took place. A new animation is
        // taken to be the last one: 4 before and 5 after make it index 4, which is passed to the
        // group below.
        const int32_t before = zo_skin_getnbanim(zo_model_getskin(model));
        zo_model_insertanim(model, scene, name);
        const int32_t count = zo_skin_getnbanim(zo_model_getskin(model));
        if (count <= before)
            return; // no skin with a level-0 scene takes animations
        char group[ZO_STR_SIZE];
        // The animation's name is the proposed group name. An empty answer leaves the new
        // animation without a group.
        zo_baseed_modelgroupprompt(model, name, group);
        if (group[0])
            zo_model_insertgroupanim(model, group, count - 1);
    }
}

void zo_baseed_replacemodelanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    char file[ZO_STR_SIZE];
    zo_tscn3d *scene = loadscene("scn", file);
    if (!scene)
        return;
    const int32_t anim = pickanim(zo_model_getskin(model), "Select anim to replace");
    if (anim < 0) {
        // The scene was loaded before the question, so a cancelled choice has to free it here. On
        // the other path it goes to zo_model_replaceanim and is not freed in this function.
        zo_scn3d_free(scene);
        return;
    }
    char name[ZO_STR_SIZE];
    zo_str_copy(name, file);
    zo_winbox_stringmodify("Animation name", name, CENTRED, CENTRED);
    zo_model_replaceanim(model, scene, anim, name);
}

void zo_baseed_deletemodelanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    // The names are listed again on each turn because a deletion changes the indexes. Once no
    // animation is left pickanim gives -1 and the loop ends.
    for (;;) {
        const int32_t anim = pickanim(zo_model_getskin(model), "Select anim to delete");
        if (anim < 0)
            return;
        zo_model_deleteanim(model, anim);
    }
}

void zo_baseed_renamemodelanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    const int32_t anim = pickanim(skin, "Select anim to rename");
    if (anim < 0)
        return;
    char name[ZO_STR_SIZE];
    // The dialog edits a local copy, so the skin's own string changes only through
    // zo_skin_setanimname.
    zo_str_copy(name, zo_skin_getanimname(skin, anim));
    zo_winbox_stringmodify("Animation name", name, CENTRED, CENTRED);
    zo_skin_setanimname(skin, anim, name);
}

// ---------------------------------------------------------------------------
// Group animations

void zo_baseed_insertgroupanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    char group[ZO_STR_SIZE];
    zo_baseed_modelgroupprompt(model, "", group);
    // Stops before the second question, whether the selector was closed or the text left empty.
    if (!group[0])
        return;
    const int32_t anim = pickanim(zo_model_getskin(model), "Select anim");
    if (anim >= 0)
        zo_model_insertgroupanim(model, group, anim);
}

void zo_baseed_deletegroupanim(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    // Each turn removes one animation from one group and then lists the groups afresh, as their
    // number may have changed. Closing the animation list only returns to the group list; closing
    // the group list ends the command.
    for (;;) {
        const int32_t groups = zo_model_getnbgroupanim(model);
        for (int32_t n = 0; n < groups; n++)
            zo_winbox_addselect(n, zo_model_getgroupanimname(model, n), 0);
        int32_t value = 0;
        char typed[ZO_STR_SIZE] = "";
        const int32_t n = zo_winbox_select("Select groupanim", &value, typed, CENTRED, CENTRED, 1);
        // Only a listed group counts here; the typed text is not read.
        if (n < 0 || n >= groups)
            return;
        char group[ZO_STR_SIZE];
        // Copied out because the deletion below works on the same group data the name comes from.
        zo_str_copy(group, zo_model_getgroupanimname(model, n));
        // the entries carry the animation index as value, its name as text
        const int32_t count = zo_model_getgroupanimnbanim(model, n);
        for (int32_t k = 0; k < count; k++) {
            const int32_t anim = zo_model_getgroupanimindexanim(model, n, k);
            const char *text = zo_skin_getanimname(skin, anim);
            zo_winbox_addselect(anim, text ? text : "", 0);
        }
        const int32_t k =
            zo_winbox_select("Select anim to delete", &value, nullptr, CENTRED, CENTRED, 1);
        // The choice k is a position in the group, not an animation index, and is translated
        // before the call. In a group holding animations 7 and 2, choosing the second gives k = 1
        // and removes animation 2.
        if (k >= 0 && k < count)
            zo_model_deletegroupanim(model, group, zo_model_getgroupanimindexanim(model, n, k));
    }
}

// ---------------------------------------------------------------------------
// Animation property window

void zo_baseed_animwindowread(zo_tmodel *model, int32_t anim, zo_tbaseedanimwindow *v)
{
    // Refreshes the three texts but leaves v->blend alone. That value is set once before the
    // window opens and stored on closing, so reading it here would throw away the user's choice on
    // each turn.
    zo_tskin *skin = zo_model_getskin(model);
    const char *name = zo_skin_getanimname(skin, anim);
    zo_str_copy(v->name, name ? name : "");
    const int32_t group = zo_baseed_modelanimgroup(model, anim);
    zo_str_copy(v->group, group >= 0 ? zo_model_getgroupanimname(model, group) : group_none);
    // A blend animation of -1 means none is forced. That case and an animation without a name both
    // show the placeholder text.
    const int32_t blend = zo_skin_getanimblendanim(skin, anim);
    const char *blendname = blend == -1 ? nullptr : zo_skin_getanimname(skin, blend);
    zo_str_copy(v->blendanim, blendname ? blendname : blend_none);
}

zo_twbwindow *zo_baseed_animwindowcreate(zo_tbase *base, zo_tbaseedanimwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Animation property", ANIM_SIZEX, ANIM_SIZEY, 0);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, TEXT_WIDTH, v->name, 0);
    // The group and blend fields have no handler of their own: the buttons change those settings,
    // and the next read replaces whatever was typed.
    zo_winbox_windowcreatecharinputressource(w, "Groupanimname", "Groupanimname", 2, 14, TEXT_WIDTH,
                                             v->group, 0);
    zo_winbox_windowcreatecharinputressource(w, "Blendanimname", "Blendanimname", 2, 26, TEXT_WIDTH,
                                             v->blendanim, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 39, ANIM_LINE, 0);
    static const char *const blends[] = {"Full blend", "Half blend", "Quarter blend", "No blend"};
    // The four boxes share v->blend and store their row number, 0 for full blend to 3 for none, at
    // heights 45, 55, 65 and 75.
    for (int32_t b = 0; b < 4; b++)
        zo_winbox_windowcreatecheckboxressource(w, blends[b], blends[b], 2, 45 + 10 * b, 0, b,
                                                &v->blend, 0);
    zo_winbox_windowcreatebuttonressource(w, "Groupanim", "Groupanim", nullptr, 218, 45, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Blendanim", "Blendanim", nullptr, 218, 58, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Close", "Close", nullptr, 234, 71, 0, 0, 0);
    return w;
}

static void applygroup(zo_tmodel *model, int32_t anim, zo_tbaseedanimwindow *v)
{
    if (zo_model_getnbgroupanim(model) == 0)
        v->group[0] = 0;
    // the selector's input line starts empty while the animation is in no group
    const int32_t shown = zo_baseed_modelanimgroup(model, anim);
    char answer[ZO_STR_SIZE];
    zo_baseed_modelgroupprompt(model, shown >= 0 ? v->group : "", answer);
    // A name puts the animation into that group. An empty answer, which a closed selector also
    // leaves, takes it out of the group it was shown in.
    if (answer[0]) {
        zo_model_insertgroupanim(model, answer, anim);
    } else if (shown >= 0) {
        char group[ZO_STR_SIZE];
        zo_str_copy(group, zo_model_getgroupanimname(model, shown));
        zo_model_deletegroupanim(model, group, anim);
    }
}

void zo_baseed_modelanimproperty(zo_tbase *base, int32_t index, int32_t anim)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    if (anim == -1)
        anim = pickanim(skin, "Select anim");
    // Covers an index from the caller that is out of range as well as the -1 of a cancelled pick.
    if (anim < 0 || anim >= zo_skin_getnbanim(skin))
        return;
    zo_tbaseedanimwindow v{};
    v.blend = zo_skin_getanimblend(skin, anim);
    zo_baseed_animwindowread(model, anim, &v);
    zo_twbwindow *w = zo_baseed_animwindowcreate(base, &v);
    if (!w)
        return;
    // The tests come before the display, so the first turn passes through them with the window not
    // yet shown. The order matters later on: changes must reach the model before
    // zo_baseed_animwindowread overwrites the copy.
    for (;;) {
        zo_keyboard_inkey();
        // a name typed and entered is kept at once: the texts are read back below
        if (zo_winbox_windowtestressource(w, "Name"))
            zo_skin_setanimname(skin, anim, v.name);
        if (zo_winbox_windowtestressource(w, "Groupanim"))
            applygroup(model, anim, &v);
        // A cancelled choice passes -1 on, which clears the forced blend animation.
        if (zo_winbox_windowtestressource(w, "Blendanim"))
            zo_skin_setanimblendanim(skin, anim, pickanim(skin, "Select blend anim"));
        if (zo_winbox_windowtestressource(w, "Close"))
            break;
        zo_baseed_animwindowread(model, anim, &v);
        zo_winbox_windowdisplay(w);
        if (zo_baseed_propertywait(w) == -1)
            break;
    }
    // Both ways out of the loop arrive here. The blend choice is stored at this point and nowhere
    // earlier.
    zo_skin_setanimname(skin, anim, v.name);
    zo_skin_setanimblend(skin, anim, v.blend);
    zo_winbox_windowkill(w);
}
