// Script registration of the waypoint graphs: one row per script function. The
// searches take the point before the collision id in scripts.
#include "engine/base/zo_pathfind.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Publishes the waypoint graph functions to scripts from a single list, ZO_PATHFIND_SCRIPT. The
// list is expanded twice: first into one wrapper per row, then into the rows of a constant table
// that zo_pathfind_ginstall hands to the script engine. Rows name the graph function directly,
// except where a small adapter reorders, drops or checks arguments first. A row's letter string
// has to agree with the parameters of the function it names, in number and order.
static const char pathfind_scriptsource[] = "zo_pathfind";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tpathfind *graph, void *parent, void *callback)
{
    // The check runs first, so the graph is handed its result and not the script's raw pointer;
    // the cast gives that result the type the setter takes.
    zo_pathfind_setparentclass(
        graph, parent,
        (zo_tpathfindcallback)zo_vub_checkcallback("zo_pathfind_setparentclass", callback));
}

// Parameters follow the row's "opfffiFF": graph, world, three floats, the collision id, then two
// float outputs.
static int32_t findnode3dscript(zo_tpathfind *graph, void *world, float x, float y, float z,
                                int32_t collisionid, float *radius, float *distance)
{
    // Script arguments (g, w, 1, 2, 3, 7, r, d) go on as (g, w, 7, 1, 2, 3, r, d). Keep this order
    // by hand: int and float convert silently, so a mix-up would still compile.
    return zo_pathfind_findnode3d(graph, world, collisionid, x, y, z, radius, distance);
}

static int32_t findnode2dscript(zo_tpathfind *graph, void *world, float x, float y, float z,
                                int32_t collisionid, float *radius, float *distance)
{
    // Height still has to be passed for 2D, because the flat search ranks nodes by dx² + dz² +
    // 4dy²: 3 away in x gives 9, 2 away in y gives 16.
    return zo_pathfind_findnode2d(graph, world, collisionid, x, y, z, radius, distance);
}

// The script form carries a float that has no effect before the collision id.
static void recaletofloorscript(zo_tpathfind *graph, zo_tworld3d *world, float, int32_t collisionid)
{
    // The float must stay in the row's "oofi" to keep the collision id fourth; the floor sweep
    // uses a fixed radius of 1.
    zo_pathfind_recaletofloor(graph, world, collisionid);
}

// clang-format off
#define ZO_PATHFIND_SCRIPT(X) \
    X(ginstall, zo_pathfind_ginstall, "o", INT) \
    X(getparentclass, zo_pathfind_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_pathfind_new, "", VOID) \
    X(load, zo_pathfind_load, "t", VOID) \
    X(loadchunck, zo_pathfind_loadchunck, "iii", VOID) \
    X(save, zo_pathfind_save, "pt", INT) \
    X(savechunck, zo_pathfind_savechunck, "pi", INT) \
    X(free, zo_pathfind_free, "o", INT) \
    X(copy, zo_pathfind_copy, "o", VOID) \
    X(getname, zo_pathfind_getname, "o", VOID) \
    X(setname, zo_pathfind_setname, "ot", INT) \
    X(getnbnode, zo_pathfind_getnbnode, "o", INT) \
    X(insertnode, zo_pathfind_insertnode, "o", INT) \
    X(deletenode, zo_pathfind_deletenode, "oi", INT) \
    X(getnamednode, zo_pathfind_getnamednode, "ot", INT) \
    X(getnodename, zo_pathfind_getnodename, "oi", VOID) \
    X(setnodename, zo_pathfind_setnodename, "oit", INT) \
    X(getnodeid, zo_pathfind_getnodeid, "oi", INT) \
    X(setnodeid, zo_pathfind_setnodeid, "oii", INT) \
    X(getnoderadius, zo_pathfind_getnoderadius, "oi", FLOAT) \
    X(setnoderadius, zo_pathfind_setnoderadius, "oif", INT) \
    X(getnodepos, zo_pathfind_getnodepos, "oiFFF", INT) \
    X(setnodepos, zo_pathfind_setnodepos, "oifff", INT) \
    X(getnodesector, zo_pathfind_getnodesector, "oi", INT) \
    X(setnodesector, zo_pathfind_setnodesector, "oii", INT) \
    X(linknode, zo_pathfind_linknode, "oiif", INT) \
    X(unlinknode, zo_pathfind_unlinknode, "oii", INT) \
    X(unlinkall, zo_pathfind_unlinkall, "o", INT) \
    X(autolink, zo_pathfind_autolink, "oofi", INT) \
    X(getnodenblink, zo_pathfind_getnodenblink, "oi", INT) \
    X(getnodelink, zo_pathfind_getnodelink, "oii", INT) \
    X(getnodelinkradius, zo_pathfind_getnodelinkradius, "oii", FLOAT) \
    X(tessellate, zo_pathfind_tessellate, "ooi", INT) \
    X(move, zo_pathfind_move, "offf", INT) \
    X(recaletofloor, recaletofloorscript, "oofi", INT) \
    X(cleanup, zo_pathfind_cleanup, "o", INT) \
    X(buildway, zo_pathfind_buildway, "o", INT) \
    X(deleteway, zo_pathfind_deleteway, "o", INT) \
    X(getwaypresent, zo_pathfind_getwaypresent, "o", INT) \
    X(getnodeway, zo_pathfind_getnodeway, "oiiIFF", INT) \
    X(findnode3d, findnode3dscript, "opfffiFF", INT) \
    X(findnode2d, findnode2dscript, "opfffiFF", INT)
// clang-format on

#define GEN_ZO_PATHFIND_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(pathfind, pathfind_scriptsource, name, fn, kinds)
// This pass ignores each row's return kind, while the table pass below ignores the function and
// its letters.
ZO_PATHFIND_SCRIPT(GEN_ZO_PATHFIND_DEFINE)

static const zo_tvubreg pathfind_scripttable[] = {
#define GEN_ZO_PATHFIND_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(pathfind, "zo_pathfind_", name, kind)
    ZO_PATHFIND_SCRIPT(GEN_ZO_PATHFIND_ENTRY)};

void zo_pathfind_ginstall(zo_tvub *script)
{
    // The count comes from the array itself, so a new row in the list is registered without
    // further edits.
    zo_vub_registertable(script, pathfind_scripttable,
                         (int32_t)(sizeof(pathfind_scripttable) / sizeof(pathfind_scripttable[0])));
}
