// The base editor's model operations: models created, deleted, loaded, saved and exported
// as scenes, the model property window, and the skin with its levels of detail and welds.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Carries out the editor's commands on the models of a base, asking for whatever the caller left
// open. An index of -1 goes through zo_baseed_choosemodel and a pick list, and a null model ends
// the command without effect. The property window works on a plain copy of the model's values: the
// read function fills it, the create function binds the controls to it, and applymodel writes a
// value back when its control tests true. The copy therefore has to outlive the window. Skin
// commands get the skin from the model and address its levels by number, where a level counts as
// present when it has a scene.
enum {
    CENTRED = -1,
    MODEL_SIZEX = 300,
    MODEL_SIZEY = 60,
    NAME_WIDTH = 64,
    VALUE_WIDTH = 10,
    CYLINDER_MAX = 32768,
    MASS_MAX = 255,
};

static const char model_new[] = "New_model";
static const char model_used[] = " (*)";

// Serves as the callback that gives zo_baseed_picklist the text for an index, and names the
// entries of the delete list as well.
static const char *modelname(zo_tbase *base, int32_t index)
{
    return zo_model_getname(zo_base_getindexedmodel(base, index));
}

// The index is both input and output: -1 is replaced by the result of the pick list, so the
// caller's variable names the chosen model afterwards. Callers test the returned pointer and not
// the index, which covers a null base too.
zo_tmodel *zo_baseed_choosemodel(zo_tbase *base, int32_t *index)
{
    if (!base)
        return nullptr;
    if (*index == -1)
        *index = zo_baseed_picklist(base, "Select model", zo_base_getnbmodel(base), modelname);
    return zo_base_getindexedmodel(base, *index);
}

void zo_baseed_newmodel(zo_tbase *base)
{
    if (!base)
        return;
    zo_base_insertmodel(base, model_new);
    // The property window opens on the last index, so this relies on the insertion having
    // appended: with 5 models after it, the new one is index 4.
    zo_baseed_modelproperty(base, zo_base_getnbmodel(base) - 1);
}

// Scans the actors and stops at the first one that refers to the model index.
static bool modelused(zo_tbase *base, int32_t index)
{
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        if (zo_actor_getmodelindex(zo_base_getindexedactor(base, i)) == index)
            return true;
    return false;
}

void zo_baseed_deletemodel(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // A given index is deleted at once, without a question. The loop below runs just for -1.
    if (index != -1) {
        zo_base_deletemodel(base, index);
        return;
    }
    // The list is built again on each turn because a deletion changes the count and the indexes.
    // It ends when the choice falls outside 0 to count - 1, which with no models left is any
    // choice.
    for (;;) {
        const int32_t count = zo_base_getnbmodel(base);
        for (int32_t i = 0; i < count; i++) {
            char text[ZO_STR_SIZE];
            zo_str_copy(text, modelname(base, i));
            // The mark is a hint for the user and blocks nothing: a model that actors still refer
            // to can be chosen and is deleted like the others. The name is copied to a local
            // buffer first so that the mark does not end up in the model's own name.
            if (modelused(base, i))
                zo_str_append(text, model_used);
            zo_winbox_addselect(0, text, 0);
        }
        const int32_t chosen =
            zo_winbox_select("Select model to delete", nullptr, nullptr, CENTRED, CENTRED, 1);
        if (chosen < 0 || chosen >= count)
            return;
        zo_base_deletemodel(base, chosen);
    }
}

void zo_baseed_loadmodel(zo_tbase *base, const char *file)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    // Without a file name the command ends here, before the base is touched and before the actors
    // need updating.
    if (!zo_baseed_commandfile(name, file, "Load model", "mdl"))
        return;
    zo_model_load(base, name);
    // the table may have moved, also on a refused file (its new cell taken away again)
    zo_base_updateactormodels(base);
}

void zo_baseed_savemodel(zo_tbase *base, int32_t index, const char *file)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    char name[ZO_STR_SIZE];
    // The save is tried only once there is a name, so a cancelled choice gives no failure message.
    // A result other than 0 counts as a failed save.
    if (zo_baseed_commandfile(name, file, "Save model", "mdl") && zo_model_save(model, name) != 0)
        zo_baseed_notsaved("Model", name);
}

// Entries prefix + level for each level the skin has, in level order; the level of the
// chosen entry, or -1.
static int32_t picklevel(zo_tskin *skin, const char *title, const char *prefix)
{
    // Maps the position in the list to the level, since missing levels leave gaps. With levels 0
    // and 2 present the entries are 0 and 1, levels holds {0, 2}, and choosing entry 1 returns
    // level 2.
    int32_t levels[ZO_SKIN_NBLEVEL];
    int32_t count = 0;
    for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++) {
        if (!zo_skin_getscn3d(skin, level))
            continue;
        char text[ZO_STR_SIZE];
        zo_str_copy(text, prefix);
        zo_str_appenddec(text, level);
        zo_winbox_addselect(level, text, 0);
        levels[count++] = level;
    }
    const int32_t chosen = zo_winbox_select(title, nullptr, nullptr, CENTRED, CENTRED, 0);
    // A skin without levels leaves count at 0, so the result is -1 whatever the selector returns.
    return chosen >= 0 && chosen < count ? levels[chosen] : -1;
}

// Adapter with the signature zo_filechunck_savefile calls back. The pointer must be the zo_tscn3d
// handed to that function, as the cast does not check it.
static int32_t savescene(void *scene, int32_t file)
{
    return zo_scn3d_savechunck((zo_tscn3d *)scene, file);
}

void zo_baseed_exportmodel(zo_tbase *base, int32_t index, int32_t level, const char *file)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    if (level == -1)
        level = picklevel(skin, "Select lod", "Lod ");
    // Catches both a bad level from the caller and the -1 of a cancelled pick. The range tests
    // come first so that zo_skin_getscn3d is not asked for a level outside the skin.
    if (level < 0 || level >= ZO_SKIN_NBLEVEL || !zo_skin_getscn3d(skin, level))
        return;
    char name[ZO_STR_SIZE];
    if (!zo_baseed_commandfile(name, file, "Export scene", "scn"))
        return;
    // the writer checks and repairs what it writes: a copy keeps the skin's level (and
    // the welds indexing its objects) as it is
    zo_tscn3d *copy = zo_scn3d_copy(zo_skin_getscn3d(skin, level));
    if (zo_filechunck_savefile(name, copy, savescene) != 0)
        zo_baseed_notsaved("Scene", name);
    // The copy belongs to this function and is freed whether or not the file was written.
    zo_scn3d_free(copy);
}

// ---------------------------------------------------------------------------
// Skin

static void insertskin(zo_tbase *base, int32_t index, bool generate)
{
    // Both public insert commands end up here and differ only in the generate flag.
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    char name[ZO_STR_SIZE];
    if (!zo_baseed_commandfile(name, nullptr, "Select scene", "scn"))
        return;
    zo_tscn3d *scene = zo_scn3d_load(name);
    if (!scene)
        return;
    // The scene is passed on and not freed here. Note that the two calls take base and model in
    // opposite order.
    if (generate)
        zo_model_insertskinlod(model, base, scene);
    else
        zo_model_insertskin(base, model, scene);
}

void zo_baseed_insertskin(zo_tbase *base, int32_t index)
{
    insertskin(base, index, false);
}

void zo_baseed_insertskinlod(zo_tbase *base, int32_t index)
{
    insertskin(base, index, true);
}

void zo_baseed_deleteskin(zo_tbase *base, int32_t index)
{
    if (zo_tmodel *model = zo_baseed_choosemodel(base, &index))
        zo_model_deleteskin(base, model);
}

// Frees one level chosen from those present. A cancelled choice or a skin without levels gives -1
// from picklevel, and nothing is freed.
void zo_baseed_deleteskinlod(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    const int32_t level = picklevel(skin, "Select skin lod to delete", "Skin lod ");
    if (level >= 0)
        zo_skin_freelod(zo_base_getworld3d(base), skin, level);
}

// Makes or deletes the weld of each object in each level of the skin. Welds are addressed by level
// and object number, so the loops run over those numbers and not over object pointers.
static void weldall(zo_tbase *base, int32_t index, bool make)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tskin *skin = zo_model_getskin(model);
    for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++) {
        const int32_t count = zo_scn3d_getnbobj3d(zo_skin_getscn3d(skin, level));
        for (int32_t object = 0; object < count; object++)
            if (make)
                zo_skin_makeweld(skin, level, object, 0);
            else
                zo_skin_deleteweld(skin, level, object);
    }
}

void zo_baseed_weldmodelobject(zo_tbase *base, int32_t index)
{
    weldall(base, index, true);
}

void zo_baseed_unweldmodelobject(zo_tbase *base, int32_t index)
{
    weldall(base, index, false);
}

// ---------------------------------------------------------------------------
// Property window

void zo_baseed_modelwindowread(zo_tmodel *model, zo_tbaseedmodelwindow *v)
{
    zo_str_copy(v->name, zo_model_getname(model));
    float size, radius;
    zo_model_getcolcylinder(model, &size, &radius);
    // The conversion drops the fraction, so a size of 12.75 shows as 12. The model keeps 12.75 as
    // long as the Size field itself is not edited, because applymodel writes each dimension
    // separately.
    v->size = (int32_t)size;
    v->radius = (int32_t)radius;
    v->mass = zo_model_getmass(model);
    v->light = zo_model_getdynamiclighttype(model);
    v->flags = model->flag;
}

namespace
{
// One row of a check box table. The value is compared with the whole variable for a light type,
// but is a bit mask for a flag.
struct boxrow {
    const char *name;
    int32_t x, y, value;
};
} // namespace

// Choice boxes of the light type (set while it equals the value) and flag boxes (the mask).
static const boxrow lightboxes[] = {{"Static light", 2, 26, 0},
                                    {"Envlight", 88, 26, 1},
                                    {"Mullight", 169, 26, 2},
                                    {"Parallellight", 239, 26, 3},
                                    {"Fulllight", 239, 36, 4}};
static const boxrow flagboxes[] = {{"Mirror collision", 2, 36, ZO_MODEL_MIRRORCOLCYLINDER},
                                   {"No static geom", 88, 36, ZO_MODEL_NOSTATICGEOM},
                                   {"Dynamic geom", 169, 36, ZO_MODEL_DYNAMICGEOM},
                                   {"Dynamic colcylinder", 2, 46, ZO_MODEL_DYNAMICCOLCYLINDER},
                                   {"Dynamic collision", 88, 46, ZO_MODEL_DYNAMICCOLLISION}};

// The controls receive addresses inside v, so v must stay in place until the window is killed. The
// resource names are also the keys applymodel tests by, so a name changed here has to change there
// too.
zo_twbwindow *zo_baseed_modelwindowcreate(zo_tbase *base, zo_tbaseedmodelwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Model property", MODEL_SIZEX, MODEL_SIZEY, 0);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, NAME_WIDTH, v->name, 0);
    zo_winbox_windowcreateintinputressource(w, "Size", "Size", 2, 14, VALUE_WIDTH, 0, CYLINDER_MAX,
                                            &v->size, 0);
    zo_winbox_windowcreateintinputressource(w, "Radius", "Radius", 88, 14, VALUE_WIDTH, 0,
                                            CYLINDER_MAX, &v->radius, 0);
    zo_winbox_windowcreateintinputressource(w, "Mass", "Mass", 169, 14, VALUE_WIDTH, 0, MASS_MAX,
                                            &v->mass, 0);
    // The five boxes share v->light and so act as one choice, with mask 0 and the value to
    // compare. The flag boxes below pass the mask and value 0 instead, each switching its own part
    // of v->flags.
    for (const boxrow &b : lightboxes)
        zo_winbox_windowcreatecheckboxressource(w, b.name, b.name, b.x, b.y, 0, b.value, &v->light,
                                                0);
    for (const boxrow &b : flagboxes)
        zo_winbox_windowcreatecheckboxressource(w, b.name, b.name, b.x, b.y, b.value, 0, &v->flags,
                                                0);
    zo_winbox_windowcreatebuttonressource(w, "Edit field", "Edit field", nullptr, 254, 48, 0, 0, 0);
    return w;
}

static void applymodel(zo_twbwindow *w, zo_tmodel *model, const zo_tbaseedmodelwindow *v)
{
    if (zo_winbox_windowtestressource(w, "Name"))
        zo_model_setname(model, v->name);
    float size, radius;
    if (zo_winbox_windowtestressource(w, "Size")) {
        // The cylinder can only be set as a pair, so the current values are read first and the
        // radius goes back unchanged. Taking it from v would store the shortened whole number
        // instead.
        zo_model_getcolcylinder(model, &size, &radius);
        zo_model_setcolcylinder(model, (float)v->size, radius);
    }
    if (zo_winbox_windowtestressource(w, "Radius")) {
        zo_model_getcolcylinder(model, &size, &radius);
        zo_model_setcolcylinder(model, size, (float)v->radius);
    }
    if (zo_winbox_windowtestressource(w, "Mass"))
        zo_model_setmass(model, v->mass);
    // Whichever box was used, v->light already holds the new type, so the row's own value is not
    // needed.
    for (const boxrow &b : lightboxes)
        if (zo_winbox_windowtestressource(w, b.name))
            zo_model_setdynamiclighttype(model, v->light);
    // The whole word is written back. Flags that have no box survive because v->flags began as a
    // copy of model->flag.
    for (const boxrow &b : flagboxes)
        if (zo_winbox_windowtestressource(w, b.name))
            model->flag = v->flags;
    if (zo_winbox_windowtestressource(w, "Edit field"))
        zo_model_setfield(model,
                          zo_baseed_editfieldwindow(zo_model_getfield(model), "Model field"));
}

void zo_baseed_modelproperty(zo_tbase *base, int32_t index)
{
    zo_tmodel *model = zo_baseed_choosemodel(base, &index);
    if (!model)
        return;
    zo_tbaseedmodelwindow v{};
    zo_baseed_modelwindowread(model, &v);
    zo_twbwindow *w = zo_baseed_modelwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    // Edits reach the model on each turn, so closing the window undoes nothing.
    while (zo_baseed_propertywait(w) != -1) {
        applymodel(w, model, &v);
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
}
