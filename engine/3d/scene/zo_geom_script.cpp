// Script registration of the render geometry module: every operation under its own
// name, in the module's order.
#include "engine/3d/scene/zo_geom.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the geometry functions to scripts from a single list, ZO_GEOM_SCRIPT, which is expanded
// twice: once to define a wrapper for each row and once to fill the table that zo_geom_ginstall
// registers. A row gives the script name without its prefix, the function to call, one letter per
// parameter and the result kind. Most rows name the module's function directly; the small static
// functions here stand in where a field has to be reached or a result dropped. A new operation
// needs only a new row, whose letters must agree with the function's parameters in number and
// order.
static const char geom_scriptsource[] = "zo_geom";

// Reads the field directly, so geom must not be null. Its row uses VOID, the kind that goes with
// pointer results here, as for zo_geom_load; it doesn't mean that nothing is returned.
static void *getparentscript(zo_tgeom *geom)
{
    return geom->parent;
}

// Code pointers from scripts are called only when they name a registered function.
static void setparentscript(zo_tgeom *geom, void *parent, void *callback)
{
    // The parent is stored exactly as the script passed it; only the callback goes through a
    // check. Both fields are replaced on every call, so a script can't change one and keep the
    // other through this function.
    geom->parent = parent;
    geom->callback = (zo_tgeomcallback)zo_vub_checkcallback("zo_geom_setparentclass", callback);
}

// Scripts get 0 back from the setters that answer the face list.
static void settrianglepointerscript(zo_tgeomfacelist *facelist, void *data)
{
    // The face list that comes back is dropped here. This keeps a pointer result out of a row
    // declared INT, and the fan and strip versions below do the same.
    zo_geom_facelistsettrianglepointer(facelist, data);
}
static void setfanpointerscript(zo_tgeomfacelist *facelist, void *data)
{
    // Same parameters as the triangle version, so its row also uses "op": the face list first,
    // then the data pointer.
    zo_geom_facelistsetfanpointer(facelist, data);
}
static void setstrippointerscript(zo_tgeomfacelist *facelist, void *data)
{
    // The matching getter is registered directly with kind VOID, since there the pointer is the
    // result the script wants.
    zo_geom_facelistsetstrippointer(facelist, data);
}

// clang-format off
#define ZO_GEOM_SCRIPT(X) \
    X(ginstall, zo_geom_ginstall, "p", INT) \
    X(getparentclass, getparentscript, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_geom_new, "oi", VOID) \
    X(load, zo_geom_load, "t", VOID) \
    X(loadchunck, zo_geom_loadchunck, "iii", VOID) \
    X(save, zo_geom_save, "ot", INT) \
    X(savechunck, zo_geom_savechunck, "oi", INT) \
    X(free, zo_geom_free, "o", INT) \
    X(updatescn3d, zo_geom_updatescn3d, "oo", INT) \
    X(freevertex, zo_geom_freevertex, "o", INT) \
    X(getscn3d, zo_geom_getscn3d, "o", VOID) \
    X(getnbmesh, zo_geom_getnbmesh, "o", INT) \
    X(getindexedmesh, zo_geom_getindexedmesh, "oi", VOID) \
    X(meshfreevertex, zo_geom_meshfreevertex, "o", INT) \
    X(meshgetnumobj3d, zo_geom_meshgetnumobj3d, "o", INT) \
    X(meshgetobj3d, zo_geom_meshgetobj3d, "o", VOID) \
    X(meshgetnbface, zo_geom_meshgetnbface, "o", INT) \
    X(meshgetnbtriangle, zo_geom_meshgetnbtriangle, "o", INT) \
    X(meshgetnbfacelist, zo_geom_meshgetnbfacelist, "o", INT) \
    X(meshgetindexedfacelist, zo_geom_meshgetindexedfacelist, "oi", VOID) \
    X(getnextfacelist, zo_geom_getnextfacelist, "o", VOID) \
    X(facelistgetrender, zo_geom_facelistgetrender, "o", INT) \
    X(facelistgetnummaterial3d, zo_geom_facelistgetnummaterial3d, "o", INT) \
    X(facelistgetmaterial3d, zo_geom_facelistgetmaterial3d, "o", VOID) \
    X(facelistgetalpha, zo_geom_facelistgetalpha, "o", FLOAT) \
    X(facelistgetnbtriangle, zo_geom_facelistgetnbtriangle, "o", INT) \
    X(facelistgetindexedtriangle, zo_geom_facelistgetindexedtriangle, "oi", VOID) \
    X(facelistgetnbfan, zo_geom_facelistgetnbfan, "o", INT) \
    X(facelistgetindexedfan, zo_geom_facelistgetindexedfan, "oi", VOID) \
    X(facelistgetnbstrip, zo_geom_facelistgetnbstrip, "o", INT) \
    X(facelistgetindexedstrip, zo_geom_facelistgetindexedstrip, "oi", VOID) \
    X(facelistgettriangleprimitivecount, zo_geom_facelistgettriangleprimitivecount, "oi", INT) \
    X(facelistgetfanprimitivecount, zo_geom_facelistgetfanprimitivecount, "oi", INT) \
    X(facelistgetstripprimitivecount, zo_geom_facelistgetstripprimitivecount, "oi", INT) \
    X(facelistgettriangleid, zo_geom_facelistgettriangleid, "o", INT) \
    X(facelistsettriangleid, zo_geom_facelistsettriangleid, "oi", INT) \
    X(facelistgetfanid, zo_geom_facelistgetfanid, "o", INT) \
    X(facelistsetfanid, zo_geom_facelistsetfanid, "oi", INT) \
    X(facelistgetstripid, zo_geom_facelistgetstripid, "o", INT) \
    X(facelistsetstripid, zo_geom_facelistsetstripid, "oi", INT) \
    X(facelistgettrianglepointer, zo_geom_facelistgettrianglepointer, "o", VOID) \
    X(facelistsettrianglepointer, settrianglepointerscript, "op", INT) \
    X(facelistgetfanpointer, zo_geom_facelistgetfanpointer, "o", VOID) \
    X(facelistsetfanpointer, setfanpointerscript, "op", INT) \
    X(facelistgetstrippointer, zo_geom_facelistgetstrippointer, "o", VOID) \
    X(facelistsetstrippointer, setstrippointerscript, "op", INT) \
    X(facelistshader, zo_geom_facelistshader, "o", INT) \
    X(vertexgetflag, zo_geom_vertexgetflag, "o", INT) \
    X(vertexgetfaceindex, zo_geom_vertexgetfaceindex, "o", INT) \
    X(vertexgetpointfaceindex, zo_geom_vertexgetpointfaceindex, "o", INT) \
    X(vertexgetpointindex, zo_geom_vertexgetpointindex, "o", INT) \
    X(vertexgetchannel, zo_geom_vertexgetchannel, "o", INT) \
    X(vertexgetpos, zo_geom_vertexgetpos, "oFFF", INT) \
    X(vertexgetcolor, zo_geom_vertexgetcolor, "oFFF", INT) \
    X(vertexgetcoordmap, zo_geom_vertexgetcoordmap, "oFF", INT) \
    X(vertexgetpospointer, zo_geom_vertexgetpospointer, "oo", VOID) \
    X(vertexgetfacecolorpointer, zo_geom_vertexgetfacecolorpointer, "oo", VOID) \
    X(vertexgetcolorpointer, zo_geom_vertexgetcolorpointer, "oo", VOID) \
    X(vertexgetcoordmappointer, zo_geom_vertexgetcoordmappointer, "oo", VOID)
// clang-format on

#define GEN_ZO_GEOM_DEFINE(name, fn, kinds, kind)                                                  \
    ZO_VUBWRAP_DEFINE(geom, geom_scriptsource, name, fn, kinds)
// First expansion, which uses the name, function and letters of each row and ignores the result
// kind. It has to come before the table, whose entries are built from the name and kind alone and
// so depend on the wrappers defined here. For example, the row for load pairs zo_geom_load with
// "t", its one text parameter, and the table then lists it under the prefix "zo_geom_" with VOID.
ZO_GEOM_SCRIPT(GEN_ZO_GEOM_DEFINE)

static const zo_tvubreg geom_scripttable[] = {
#define GEN_ZO_GEOM_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(geom, "zo_geom_", name, kind)
    ZO_GEOM_SCRIPT(GEN_ZO_GEOM_ENTRY)};

// Registers the whole table with the given script machine. This function is also the first row of
// the list, so scripts can reach it as well.
void zo_geom_ginstall(zo_tvub *script)
{
    // The count is taken from the array itself, so it follows the list when rows are added or
    // removed.
    zo_vub_registertable(script, geom_scripttable,
                         (int32_t)(sizeof(geom_scripttable) / sizeof(geom_scripttable[0])));
}
