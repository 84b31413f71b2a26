// Script registration of the octree module: every operation under its own name.
#include "engine/3d/scene/zo_octree.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the octree functions callable from scripts. One list holds a row for each operation: its
// script name, the function behind it, a string of argument letters and the kind of its result.
// The list is expanded twice, first into wrappers and then into the table that zo_octree_ginstall
// registers, so the two stay in step. Rows whose function takes a code pointer name a small
// adapter instead, which passes the pointer through zo_vub_checkcallback before the octree gets
// it.
static const char octree_scriptsource[] = "zo_octree";

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_toctree *octree, void *owner, void *callback)
{
    // The check is given the operation's script name, not the name of this adapter.
    zo_octree_setparentclass(
        octree, owner,
        (zo_toctreecallback)zo_vub_checkcallback("zo_octree_setparentclass", callback));
}

// Scripts pass the seven floats first and the two pointers last, as the row's "fffffffpp" says,
// while zo_octree_new takes the classifier and its user pointer in front. A change of parameter
// order here needs the same change in that string.
static zo_toctree *newscript(float cx, float cy, float cz, float hx, float hy, float hz,
                             float minimumsize, void *classifier, void *user)
{
    auto *c = (zo_toctreeclassifier)zo_vub_checkcallback("zo_octree_new", classifier);
    return zo_octree_new(c, user, cx, cy, cz, hx, hy, hz, minimumsize);
}

static void updatepointerscript(zo_toctree *octree, void *resolver, void *user)
{
    zo_octree_updatepointer(
        octree, (zo_toctreeresolver)zo_vub_checkcallback("zo_octree_updatepointer", resolver),
        user);
}

// The walk's answer stays with the engine.
static void testscript(zo_toctree *octree, void *test, void *user)
{
    zo_octree_test(octree, (zo_toctreetest)zo_vub_checkcallback("zo_octree_test", test), user);
}

// clang-format off
#define ZO_OCTREE_SCRIPT(X) \
    X(ginstall, zo_octree_ginstall, "o", INT) \
    X(getparentclass, zo_octree_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, newscript, "fffffffpp", VOID) \
    X(load, zo_octree_load, "t", VOID) \
    X(loadchunck, zo_octree_loadchunck, "iii", VOID) \
    X(save, zo_octree_save, "pt", INT) \
    X(savechunck, zo_octree_savechunck, "pi", INT) \
    X(free, zo_octree_free, "o", INT) \
    X(deleteall, zo_octree_deleteall, "o", INT) \
    X(optimize, zo_octree_optimize, "o", INT) \
    X(copy, zo_octree_copy, "o", VOID) \
    X(updatepointer, updatepointerscript, "opp", INT) \
    X(test, testscript, "opp", INT) \
    X(getnblevel, zo_octree_getnblevel, "o", INT) \
    X(getnbnode, zo_octree_getnbnode, "o", INT) \
    X(nodegetlevel, zo_octree_nodegetlevel, "oi", INT) \
    X(nodegetpos, zo_octree_nodegetpos, "oiGGG", INT) \
    X(nodegetsize, zo_octree_nodegetsize, "oiGGG", INT) \
    X(nodegetsphere, zo_octree_nodegetsphere, "oi", FLOAT) \
    X(getnbexclude, zo_octree_getnbexclude, "o", INT) \
    X(insertexclude, zo_octree_insertexclude, "oi", INT) \
    X(deleteexclude, zo_octree_deleteexclude, "oi", INT) \
    X(getexclude, zo_octree_getexclude, "oiIP", INT) \
    X(setexclude, zo_octree_setexclude, "oiip", INT) \
    X(nodegetnbinclude, zo_octree_nodegetnbinclude, "oi", INT) \
    X(nodeinsertinclude, zo_octree_nodeinsertinclude, "oii", INT) \
    X(nodedeleteinclude, zo_octree_nodedeleteinclude, "oii", INT) \
    X(nodegetinclude, zo_octree_nodegetinclude, "oiiIP", INT) \
    X(nodesetinclude, zo_octree_nodesetinclude, "oiiip", INT)
// clang-format on

#define GEN_ZO_OCTREE_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(octree, octree_scriptsource, name, fn, kinds)
// The letters must follow the parameters of the function beside them, as "opp" does for the
// octree, owner and callback of setparentscript. The result kind is unused in this expansion and
// goes into the table below.
ZO_OCTREE_SCRIPT(GEN_ZO_OCTREE_DEFINE)

static const zo_tvubreg octree_scripttable[] = {
#define GEN_ZO_OCTREE_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(octree, "zo_octree_", name, kind)
    ZO_OCTREE_SCRIPT(GEN_ZO_OCTREE_ENTRY)};

void zo_octree_ginstall(zo_tvub *script)
{
    // The count comes from the array itself, so a row added to the list is registered with no edit
    // here.
    zo_vub_registertable(script, octree_scripttable,
                         (int32_t)(sizeof(octree_scripttable) / sizeof(octree_scripttable[0])));
}
