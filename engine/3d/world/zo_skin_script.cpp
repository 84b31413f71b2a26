// Script registration of the skin module: its operations under their own names, the
// file forms by name, and the weld and event queries that exist only for scripts.
#include "engine/3d/world/zo_skin.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the skin operations to scripts through one list of rows, ZO_SKIN_SCRIPT, which is
// expanded twice: first into a wrapper for each row, then into the table that zo_skin_ginstall
// registers. Most rows name an engine function directly. The static functions here cover the rest:
// loading and saving by file name, a different argument order for process, a checked callback, and
// reads of welds and events. The weld and event functions do not test the skin for null, so their
// rows must keep kind o for it.
static const char skin_scriptsource[] = "zo_skin";

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_tskin *skin, void *wrapper, void *release)
{
    // The skin is given what the check answers for release, not the raw value from the script.
    zo_skin_setparentclass(
        skin, wrapper, (zo_tskincallback)zo_vub_checkcallback("zo_skin_setparentclass", release));
}

// The skin of a whole file; null for a missing or empty one.
static zo_tskin *loadscript(zo_tworld3d *world, const char *name)
{
    // The size is needed twice: to turn away a missing or empty file before opening it, and as the
    // limit for the chunk reader.
    const int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return nullptr;
    // Preset to -1 so that an open which leaves the handle unset is seen as failed.
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    // The skin chunk is looked for from offset 0 with the whole file as its limit. A null result
    // still passes through the close below, so the handle is released either way.
    zo_tskin *skin = zo_skin_loadchunck(world, h, size, 0);
    zo_file_close(h);
    return skin;
}

// Written through a replacing open: a failed write keeps the old file. 0 or -1.
static int32_t savescript(zo_tskin *skin, const char *name)
{
    // The lambda captures nothing, so it can serve as a plain callback, and the skin reaches it
    // through the void pointer. It answers 0 because savechunck reports no result. A null skin is
    // accepted and writes an empty chunk, which loads back as null.
    return zo_filechunck_savefile(name, skin, [](void *s, int32_t file) -> int32_t {
        zo_skin_savechunck((zo_tskin *)s, file);
        return 0;
    });
}

// Angles after the position, the blend factor after the counters, for the script.
static void processscript(zo_tskin *skin, zo_tworld3d *world, int32_t level, float x, float y,
                          float z, int32_t ax, int32_t ay, int32_t az, zo_teng3dmatrix *matrix,
                          zo_tskin *carrier, int32_t carrierlevel, int32_t carrierobject,
                          int32_t counter, int32_t blendcounter, float blend, int32_t mode)
{
    // Only the order changes here. The row's kinds follow the script order above, so a new
    // parameter has to be added to both signatures and to the kinds string.
    zo_skin_process(skin, world, level, ax, ay, az, matrix, carrier, x, y, z, blend, carrierlevel,
                    carrierobject, counter, blendcounter, mode);
}

// Bounds check shared by all weld queries; null when the level or the weld does not exist. Skin
// must not be null.
static const zo_tskinweld *weldat(const zo_tskin *skin, int32_t level, int32_t weld)
{
    // As unsigned, a negative level becomes a huge number, so one comparison covers both ends: -1
    // turns into 4294967295 and is refused.
    if ((uint32_t)level >= ZO_SKIN_NBLEVEL || weld < 0 || weld >= skin->nbweld[level])
        return nullptr;
    return &skin->weld[level][weld];
}

// Adds the link bounds to those of weldat. A weld may have no link array at all, which counts as
// having no links.
static const zo_tskinvertexlink *linkat(const zo_tskin *skin, int32_t level, int32_t weld,
                                        int32_t link)
{
    const zo_tskinweld *w = weldat(skin, level, weld);
    if (!w || !w->vertexlink || link < 0 || link >= zo_xarray_getnbcell(w->vertexlink))
        return nullptr;
    return (const zo_tskinvertexlink *)zo_xarray_getcell(w->vertexlink, link, 0);
}

// The 0 for a missing weld looks the same as object 0, so a script should keep its index below
// getnbweld.
static int32_t weldgetsrcobj3d(zo_tskin *skin, int32_t level, int32_t weld)
{
    const zo_tskinweld *w = weldat(skin, level, weld);
    return w ? w->srcobj3d : 0;
}

static int32_t weldgetdstobj3d(zo_tskin *skin, int32_t level, int32_t weld)
{
    const zo_tskinweld *w = weldat(skin, level, weld);
    return w ? w->dstobj3d : 0;
}

// Gives the upper bound for the link argument of the two queries below; 0 for a missing weld as
// well as for one without links.
static int32_t weldgetnbvertexlink(zo_tskin *skin, int32_t level, int32_t weld)
{
    const zo_tskinweld *w = weldat(skin, level, weld);
    return w && w->vertexlink ? zo_xarray_getnbcell(w->vertexlink) : 0;
}

// A missing link also answers 0, which is a valid point number too.
static int32_t weldgetsrcvertexlink(zo_tskin *skin, int32_t level, int32_t weld, int32_t link)
{
    const zo_tskinvertexlink *l = linkat(skin, level, weld, link);
    return l ? l->srcvertex : 0;
}

static int32_t weldgetdstvertexlink(zo_tskin *skin, int32_t level, int32_t weld, int32_t link)
{
    const zo_tskinvertexlink *l = linkat(skin, level, weld, link);
    return l ? l->dstvertex : 0;
}

// Answers the stored key, counted from the animation's start and not clamped to the timeline. An
// animation starting at key 30 with event 5 fires at key 35.
static int32_t getanimevent(zo_tskin *skin, int32_t index)
{
    return index >= 0 && index < skin->nbanim ? skin->anim[index].event : 0;
}

static void setanimevent(zo_tskin *skin, int32_t index, int32_t event)
{
    // An event outside the animation is ignored and the old one stays. With 20 keys, 0 to 19 are
    // accepted; -1 and 20 are not.
    if (index >= 0 && index < skin->nbanim && event >= 0 && event < skin->anim[index].size)
        skin->anim[index].event = event;
}

// Rows: (name, function, argument kinds, result kind, answer after a null report).
// Kind o is an object whose null value is reported.
// clang-format off
#define ZO_SKIN_SCRIPT(X) \
    X(ginstall, zo_skin_ginstall, "p", INT, 0) \
    X(getparentclass, zo_skin_getparentclass, "o", VOID, 0) \
    X(setparentclass, setparentscript, "opp", INT, 0) \
    X(new, zo_skin_new, "", VOID, 0) \
    X(load, loadscript, "ot", VOID, 0) \
    X(loadchunck, zo_skin_loadchunck, "oiii", VOID, 0) \
    X(save, savescript, "pt", INT, 0) \
    X(savechunck, zo_skin_savechunck, "pi", INT, 0) \
    X(free, zo_skin_free, "oo", INT, 0) \
    X(copy, zo_skin_copy, "o", VOID, 0) \
    X(check, zo_skin_check, "o", INT, 0) \
    X(install, zo_skin_install, "oo", INT, 0) \
    X(uninstall, zo_skin_uninstall, "oo", INT, 0) \
    X(process, processscript, "opifffiiippiiiifi", INT, 0) \
    X(getscn3d, zo_skin_getscn3d, "oi", VOID, 0) \
    X(setscn3d, zo_skin_setscn3d, "ooo", INT, 0) \
    X(freescn3d, zo_skin_freescn3d, "oo", INT, 0) \
    X(generatelod, zo_skin_generatelod, "opp", INT, 0) \
    X(freelod, zo_skin_freelod, "ooi", INT, 0) \
    X(makeweld, zo_skin_makeweld, "oiii", INT, 0) \
    X(deleteweld, zo_skin_deleteweld, "oii", INT, 0) \
    X(getnbweld, zo_skin_getnbweld, "oi", INT, 0) \
    X(weldgetsrcobj3d, weldgetsrcobj3d, "oii", INT, 0) \
    X(weldgetdstobj3d, weldgetdstobj3d, "oii", INT, 0) \
    X(weldgetnbvertexlink, weldgetnbvertexlink, "oii", INT, 0) \
    X(weldgetsrcvertexlink, weldgetsrcvertexlink, "oiii", INT, 0) \
    X(weldgetdstvertexlink, weldgetdstvertexlink, "oiii", INT, 0) \
    X(insertanim, zo_skin_insertanim, "oot", INT, 0) \
    X(clonelodanim, zo_skin_clonelodanim, "o", INT, 0) \
    X(cloneanim, zo_skin_cloneanim, "op", INT, 0) \
    X(uncloneanim, zo_skin_uncloneanim, "o", INT, 0) \
    X(replaceanim, zo_skin_replaceanim, "oipt", INT, 0) \
    X(deleteanim, zo_skin_deleteanim, "oi", INT, 0) \
    X(optimizeanim, zo_skin_optimizeanim, "oi", INT, 0) \
    X(initanim, zo_skin_initanim, "oi", INT, 0) \
    X(updateanim, zo_skin_updateanim, "oiiI", INT, 0) \
    X(getnbanim, zo_skin_getnbanim, "o", INT, 0) \
    X(getnamedanim, zo_skin_getnamedanim, "ot", INT, 0) \
    X(getanimname, zo_skin_getanimname, "oi", VOID, 0) \
    X(setanimname, zo_skin_setanimname, "oit", INT, 0) \
    X(getanimstart, zo_skin_getanimstart, "oi", INT, 0) \
    X(getanimsize, zo_skin_getanimsize, "oi", INT, 0) \
    X(getanimevent, getanimevent, "oi", INT, 0) \
    X(setanimevent, setanimevent, "oii", INT, 0) \
    X(getanimblend, zo_skin_getanimblend, "oi", INT, 0) \
    X(setanimblend, zo_skin_setanimblend, "oii", INT, 0) \
    X(initanimblend, zo_skin_initanimblend, "oii", FLOAT, 1) \
    X(getanimblendanim, zo_skin_getanimblendanim, "oi", INT, 0) \
    X(setanimblendanim, zo_skin_setanimblendanim, "oii", INT, 0) \
    X(initanimblendanim, zo_skin_initanimblendanim, "oii", INT, 0)
// clang-format on

#define GEN_ZO_SKIN_DEFINE(name, fn, kinds, kind, fail)                                            \
    ZO_VUBWRAP_DEFINE_FAIL(skin, skin_scriptsource, name, fn, kinds, fail)
// The kinds string has one letter for each parameter, in the order of the function named in the
// row, so changing a signature means changing its row. The names generated here are the ones the
// table below refers to, and since both come from the same list, a new row needs no second edit.
ZO_SKIN_SCRIPT(GEN_ZO_SKIN_DEFINE)

static const zo_tvubreg skin_scripttable[] = {
#define GEN_ZO_SKIN_ENTRY(name, fn, kinds, kind, fail)                                             \
    ZO_VUBWRAP_ENTRY(skin, "zo_skin_", name, kind)
    ZO_SKIN_SCRIPT(GEN_ZO_SKIN_ENTRY)};

// Declared in the header, which lets the list above name this function as a row of its own before
// its body appears.
void zo_skin_ginstall(zo_tvub *script)
{
    // The entry count comes from the table's size, so it follows the list when rows are added or
    // removed.
    zo_vub_registertable(script, skin_scripttable,
                         (int32_t)(sizeof(skin_scripttable) / sizeof(skin_scripttable[0])));
}
