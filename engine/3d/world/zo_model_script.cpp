// Script functions of the model entries: the 53 names, with the script-only flag,
// weld and group calls.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

// Gives scripts access to the model entries. One row list, ZO_MODEL_SCRIPT, is expanded twice:
// first into a wrapper for each function, then into the table that zo_model_ginstall registers
// with a script. Many rows name an engine function directly; the others go through the small
// static functions here, which report null objects, touch entry fields that have no engine
// accessor, or adapt a result. No state is kept between calls, so everything read or changed lives
// in the entry or its skin.
static const char model_scriptsource[] = "zo_model_script.cpp";

// Each null object is reported on its own; answers whether all were given.
static bool given(std::initializer_list<const void *> objects, int32_t line)
{
    // There is no early exit, so a call with three null objects reports three errors, all carrying
    // the caller's line number.
    bool all = true;
    for (const void *o : objects)
        if (!o) {
            zo_vubtools_error(model_scriptsource, line);
            all = false;
        }
    // Callers that must hand a scene on ignore this answer; deleteskin uses it to decide whether
    // to call the engine.
    return all;
}

// The scene is always passed on: the engine takes it over or frees it.
static void insertskin(zo_tbase *base, zo_tmodel *model, zo_tscn3d *scene)
{
    // The answer is dropped on purpose: returning early on a null base or model would leave the
    // scene with no owner, while the engine call frees a scene it can't use.
    given({base, model, scene}, __LINE__);
    zo_model_insertskin(base, model, scene);
}

static void insertskinlod(zo_tmodel *model, zo_tbase *base, zo_tscn3d *scene)
{
    // Only a null model is reported here; base and scene go on to the engine unreported.
    given({model}, __LINE__);
    zo_model_insertskinlod(model, base, scene);
}

static void deleteskin(zo_tbase *base, zo_tmodel *model)
{
    // No scene changes hands here, so the engine call can be skipped when either object is null.
    if (given({base, model}, __LINE__))
        zo_model_deleteskin(base, model);
}

static void insertanim(zo_tmodel *model, zo_tscn3d *scene, const char *name)
{
    // As with insertskin, the call goes ahead after a report so that the scene is still taken over
    // or freed. The name is passed on unchecked.
    given({model, scene}, __LINE__);
    zo_model_insertanim(model, scene, name);
}

static void replaceanim(zo_tmodel *model, zo_tscn3d *scene, int32_t index, const char *name)
{
    // Neither index nor name is checked here, and a null object doesn't stop the call, since the
    // scene must still reach the engine.
    given({model, scene}, __LINE__);
    zo_model_replaceanim(model, scene, index, name);
}

static void save(zo_tmodel *model, const char *name)
{
    // Drops the int32_t answer of zo_model_save, so the script doesn't get the engine's save
    // result through this call.
    zo_model_save(model, name);
}

static void setcustomskin(zo_tmodel *model, void *skin)
{
    // Only the pointer is stored: the previous value is not released, and the entry's own skin
    // field stays as it was.
    model->customskin = skin;
}

static void *getcustomskin(zo_tmodel *model)
{
    return model->customskin;
}

static void uncloneanim(zo_tmodel *model)
{
    // The skin is handled first, then the groups are freed, because they hold indices into that
    // skin's animations and would otherwise outlive the list they were made for.
    zo_skin_uncloneanim(model->skin);
    zo_model_freegroupanim(model);
}

// Every object of every level welded (or unwelded) on its own.
static void eachobject(zo_tmodel *model, void (*fn)(zo_tskin *, int32_t, int32_t, int32_t))
{
    // An entry may have no skin, in which case there is nothing to weld and fn is never called.
    if (!model->skin)
        return;
    // Read once per call from the system field, so all objects get the same depth; 0 is used when
    // the key is absent.
    const int32_t depth = zo_field_getnamedkeyint(zo_sys_getfield(), "importer_skindepth", 0);
    for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++) {
        const zo_tscn3d *scene = zo_skin_getscn3d(model->skin, level);
        // A level without a scene is skipped by the loop condition, and later levels are still
        // visited. With 3 objects in level 1, fn gets (skin, 1, 0..2, depth).
        for (int32_t o = 0; scene && o < scene->nbobj3d; o++)
            fn(model->skin, level, o, depth);
    }
}

static void insertweld(zo_tmodel *model)
{
    eachobject(model, zo_skin_makeweld);
}

static void deleteweld(zo_tmodel *model)
{
    // The lambda captures nothing, so it converts to the plain function pointer eachobject
    // expects; it drops the depth, which unwelding doesn't take.
    eachobject(model, [](zo_tskin *skin, int32_t level, int32_t object, int32_t) {
        zo_skin_deleteweld(skin, level, object);
    });
}

// The flags that only scripts set or clear: bit 4 no static geometry, bit 3 dynamic
// geometry.
// clang-format off
#define MODEL_SCRIPTFLAGS(X) \
    X(nostaticgeom, ZO_MODEL_NOSTATICGEOM) \
    X(dynamicgeom, ZO_MODEL_DYNAMICGEOM)
// clang-format on
#define GEN_MODEL_SCRIPTFLAG(name, bit)                                                            \
    static int32_t getflag##name(zo_tmodel *model)                                                 \
    {                                                                                              \
        return (model->flag & bit) ? 1 : 0;                                                        \
    }                                                                                              \
    static void setflag##name(zo_tmodel *model, int32_t on)                                        \
    {                                                                                              \
        if (on)                                                                                    \
            model->flag |= bit;                                                                    \
        else                                                                                       \
            model->flag &= ~bit;                                                                   \
    }
// Makes a getter and a setter per row. The getter answers 1 rather than the raw bit, and the
// setter leaves other bits alone: with flag 5, setflagdynamicgeom(1) gives 13 and
// setflagdynamicgeom(0) gives 5 again.
MODEL_SCRIPTFLAGS(GEN_MODEL_SCRIPTFLAG)
#undef GEN_MODEL_SCRIPTFLAG

// The index of the group of that name, 0 when none has it.
static int32_t getgroupanimindex(zo_tmodel *model, const char *name)
{
    const int32_t n = zo_model_getnamedgroupanim(model, name);
    // An answer of 0 can mean the first group or no match; a script that must tell them apart uses
    // getnamedgroupanim, which answers -1 for none.
    return n < 0 ? 0 : n;
}

// Rows in registration order: X(name, native, argument kinds, result kind, null answer).
// clang-format off
#define ZO_MODEL_SCRIPT(X) \
    X(ginstall, zo_model_ginstall, "o", INT, 0) \
    X(getparentclass, zo_model_getparentclass, "o", VOID, 0) \
    X(setparentclass, zo_model_setparentclass, "opp", INT, 0) \
    X(load, zo_model_load, "ot", VOID, 0) \
    X(loadchunck, zo_model_loadchunck, "oiii", VOID, 0) \
    X(save, save, "ot", INT, 0) \
    X(savechunck, zo_model_savechunck, "oi", INT, 0) \
    X(getfield, zo_model_getfield, "o", VOID, 0) \
    X(setfield, zo_model_setfield, "op", INT, 0) \
    X(insertskin, insertskin, "ppp", INT, 0) \
    X(insertskinlod, insertskinlod, "ppp", INT, 0) \
    X(deleteskin, deleteskin, "pp", INT, 0) \
    X(setcustomskin, setcustomskin, "op", INT, 0) \
    X(getcustomskin, getcustomskin, "o", VOID, 0) \
    X(insertanim, insertanim, "ppt", INT, 0) \
    X(cloneanim, zo_model_cloneanim, "oo", INT, 0) \
    X(uncloneanim, uncloneanim, "o", INT, 0) \
    X(replaceanim, replaceanim, "ppit", INT, 0) \
    X(deleteanim, zo_model_deleteanim, "oi", INT, 0) \
    X(insertweld, insertweld, "o", INT, 0) \
    X(deleteweld, deleteweld, "o", INT, 0) \
    X(getdynamiclighttype, zo_model_getdynamiclighttype, "o", INT, 0) \
    X(setdynamiclighttype, zo_model_setdynamiclighttype, "oi", INT, 0) \
    X(setflagmirrorcolcylinder, zo_model_setflagmirrorcolcylinder, "o", INT, 0) \
    X(unsetflagmirrorcolcylinder, zo_model_unsetflagmirrorcolcylinder, "o", INT, 0) \
    X(getflagmirrorcolcylinder, zo_model_getflagmirrorcolcylinder, "o", INT, 0) \
    X(setflagdynamiccollision, zo_model_setflagdynamiccollision, "o", INT, 0) \
    X(unsetflagdynamiccollision, zo_model_unsetflagdynamiccollision, "o", INT, 0) \
    X(getflagdynamiccollision, zo_model_getflagdynamiccollision, "o", INT, 0) \
    X(getflagnostaticgeom, getflagnostaticgeom, "o", INT, 0) \
    X(setflagnostaticgeom, setflagnostaticgeom, "oi", INT, 0) \
    X(getflagdynamicgeom, getflagdynamicgeom, "o", INT, 0) \
    X(setflagdynamicgeom, setflagdynamicgeom, "oi", INT, 0) \
    X(getmass, zo_model_getmass, "o", INT, 0) \
    X(setmass, zo_model_setmass, "oi", INT, 0) \
    X(getname, zo_model_getname, "o", VOID, 0) \
    X(setname, zo_model_setname, "ot", INT, 0) \
    X(getskin, zo_model_getskin, "o", VOID, 0) \
    X(autocol3dcylinder, zo_model_autocol3dcylinder, "op", INT, 0) \
    X(getcolcylinder, zo_model_getcolcylinder, "oFF", INT, 0) \
    X(setcolcylinder, zo_model_setcolcylinder, "off", INT, 0) \
    X(insertgroupanim, zo_model_insertgroupanim, "oti", INT, 0) \
    X(deletegroupanim, zo_model_deletegroupanim, "oti", INT, 0) \
    X(freegroupanim, zo_model_freegroupanim, "o", INT, 0) \
    X(getnbgroupanim, zo_model_getnbgroupanim, "o", INT, 0) \
    X(getindexedgroupanim, zo_model_getindexedgroupanim, "oi", VOID, 0) \
    X(getnamedgroupanim, zo_model_getnamedgroupanim, "ot", INT, -1) \
    X(getgroupanimindex, getgroupanimindex, "ot", INT, 0) \
    X(getgroupanimname, zo_model_getgroupanimname, "oi", VOID, 0) \
    X(getgroupanimnbanim, zo_model_getgroupanimnbanim, "oi", INT, 0) \
    X(getgroupanimindexanim, zo_model_getgroupanimindexanim, "oii", INT, 0) \
    X(getrandomgroupanim, zo_model_getrandomgroupanim, "oi", INT, 0) \
    X(checkgroupanim, zo_model_checkgroupanim, "o", INT, 0)
// clang-format on

#define GEN_ZO_MODEL_DEFINE(name, fn, kinds, kind, fail)                                           \
    ZO_VUBWRAP_DEFINE_FAIL(model, model_scriptsource, name, fn, kinds, fail)
// The wrappers must exist before the table below refers to them. Both come from the same rows, so
// a new function needs one new row, with argument kinds that match its native's parameters in
// order.
ZO_MODEL_SCRIPT(GEN_ZO_MODEL_DEFINE)
#undef GEN_ZO_MODEL_DEFINE

static const zo_tvubreg model_scripttable[] = {
#define GEN_ZO_MODEL_ENTRY(name, fn, kinds, kind, fail)                                            \
    ZO_VUBWRAP_ENTRY(model, "zo_model_", name, kind)
    ZO_MODEL_SCRIPT(GEN_ZO_MODEL_ENTRY)
#undef GEN_ZO_MODEL_ENTRY
};

void zo_model_ginstall(zo_tvub *script)
{
    // The count comes from the array itself, so added or removed rows need no change here.
    zo_vub_registertable(script, model_scripttable,
                         (int32_t)(sizeof(model_scripttable) / sizeof(model_scripttable[0])));
}
