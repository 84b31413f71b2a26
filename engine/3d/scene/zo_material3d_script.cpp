// Script registration of the material module: every operation under its own name, and
// the forms that scripts alone have (create from a picture file).
#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the material operations callable from scripts under names starting with zo_material3d_. A
// single macro list describes the operations and is expanded twice, first into wrapper functions
// and then into the table that zo_material3d_ginstall registers. Most rows point straight at the
// C++ function; small adapters here cover callbacks coming from scripts, creation from a picture
// file and an argument check, and noresult covers functions whose answer scripts do not get.
// Adding an operation takes one more row in the list.
static const char material_scriptsource[] = "zo_material3d";

// The script form of an operation that answers its material: the script gets 0.
template <auto Fn> using noresult = zo_vubwrap_noresult<Fn>;

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tmaterial3d *material, void *parent, void *callback)
{
    // A script hands over the callback as a plain pointer, and releaseparent would later jump to
    // it. It therefore passes through zo_vub_checkcallback first, and what that answers is stored,
    // not the raw value. The parent pointer is stored as given.
    zo_material3d_setparentclass(
        material, parent,
        (zo_tmaterial3dcallback)zo_vub_checkcallback("zo_material3d_setparentclass", callback));
}

// A material holding the picture of a picture chunk file, prepared.
static zo_tmaterial3d *createscript(const char *name)
{
    // The picture is loaded before the material is made, so a failed load returns null with
    // nothing left to free.
    zo_tbitmap *picture = zo_bitmap_load(name);
    if (!picture)
        return nullptr;
    zo_tmaterial3d *material = zo_material3d_new();
    // The new material takes over the loaded picture, and zo_material3d_free releases both. Its
    // flags are still 0, so the preparation that follows uses compress 1 and obeys the option
    // importer_texturecompression.
    material->bitmap = picture;
    zo_material3d_check(material);
    return material;
}

// Either the material or the picture is needed.
static zo_tbitmap *generatetexturescript(zo_tmaterial3d *material, zo_tbitmap *picture,
                                         int32_t kind, int32_t side)
{
    // Both arguments are declared as "p" in the list and may arrive as null here. With neither
    // there is no source for a texture, so an error is reported and the script gets null; one of
    // the two is enough to go on.
    if (!material && !picture) {
        zo_vubtools_error(material_scriptsource, __LINE__);
        return nullptr;
    }
    return zo_material3d_generatetexture(material, picture, kind, side);
}

// clang-format off
#define ZO_MATERIAL3D_SCRIPT(X) \
    X(ginstall, zo_material3d_ginstall, "o", INT) \
    X(getparentclass, zo_material3d_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_material3d_new, "", VOID) \
    X(create, createscript, "t", VOID) \
    X(load, zo_material3d_load, "t", VOID) \
    X(loadchunck, zo_material3d_loadchunck, "iii", VOID) \
    X(save, zo_material3d_save, "ot", INT) \
    X(savechunck, zo_material3d_savechunck, "oi", INT) \
    X(free, zo_material3d_free, "o", INT) \
    X(copy, zo_material3d_copy, "o", VOID) \
    X(check, zo_material3d_check, "o", INT) \
    X(checkbitmap, zo_material3d_checkbitmap, "oi", INT) \
    X(getbitmap, zo_material3d_getbitmap, "o", VOID) \
    X(setbitmap, zo_material3d_setbitmap, "oo", INT) \
    X(gethandle3dindex, zo_material3d_gethandle3dindex, "p", INT) \
    X(sethandle3dindex, zo_material3d_sethandle3dindex, "pi", INT) \
    X(gethandle3d, zo_material3d_gethandle3d, "o", VOID) \
    X(sethandle3d, noresult<zo_material3d_sethandle3d>::call, "op", INT) \
    X(render3dloadmaterial, zo_material3d_render3dloadmaterial, "ip", INT) \
    X(render3dunloadmaterial, zo_material3d_render3dunloadmaterial, "ip", INT) \
    X(generatetexture, generatetexturescript, "ppii", VOID) \
    X(getcachedtextureinfo, zo_material3d_getcachedtextureinfo, "oII", INT) \
    X(getcachedtexture, zo_material3d_getcachedtexture, "oii", VOID) \
    X(getcachedtexturedirectory, zo_material3d_getcachedtexturedirectory, "", VOID) \
    X(setcachedtexturedirectory, zo_material3d_setcachedtexturedirectory, "t", INT) \
    X(getcachedtexturedirectorymipmap, zo_material3d_getcachedtexturedirectorymipmap, "", INT) \
    X(setcachedtexturedirectorymipmap, zo_material3d_setcachedtexturedirectorymipmap, "i", INT) \
    X(getcachedtexturedirectorymask, zo_material3d_getcachedtexturedirectorymask, "i", INT) \
    X(setcachedtexturedirectorymask, zo_material3d_setcachedtexturedirectorymask, "ii", INT) \
    X(iscachedtexturememory, zo_material3d_iscachedtexturememory, "", INT) \
    X(setcachedtexturememory, zo_material3d_setcachedtexturememory, "i", INT) \
    X(getinfotxc, zo_material3d_getinfotxc, "tII", INT) \
    X(loadtxc, zo_material3d_loadtxc, "tii", VOID) \
    X(generatetxc, noresult<zo_material3d_generatetxc>::call, "ot", INT) \
    X(disableanimation, noresult<zo_material3d_disableanimation>::call, "o", INT) \
    X(isanimationenabled, zo_material3d_isanimationenabled, "o", INT) \
    X(setanimationtypeblock, noresult<zo_material3d_setanimationtypeblock>::call, "o", INT) \
    X(isanimationtypeblock, zo_material3d_isanimationtypeblock, "o", INT) \
    X(setanimationtypescroll, noresult<zo_material3d_setanimationtypescroll>::call, "o", INT) \
    X(isanimationtypescroll, zo_material3d_isanimationtypescroll, "o", INT) \
    X(setanimationtypewave, noresult<zo_material3d_setanimationtypewave>::call, "o", INT) \
    X(isanimationtypewave, zo_material3d_isanimationtypewave, "o", INT) \
    X(setanimationtypetexture, noresult<zo_material3d_setanimationtypetexture>::call, "o", INT) \
    X(isanimationtypetexture, zo_material3d_isanimationtypetexture, "o", INT) \
    X(getanimationspeed, zo_material3d_getanimationspeed, "o", INT) \
    X(setanimationspeed, noresult<zo_material3d_setanimationspeed>::call, "oi", INT) \
    X(getanimationsize, zo_material3d_getanimationsize, "oII", INT) \
    X(setanimationsize, noresult<zo_material3d_setanimationsize>::call, "oii", INT) \
    X(getmipmap, zo_material3d_getmipmap, "o", INT) \
    X(setmipmap, noresult<zo_material3d_setmipmap>::call, "oi", INT) \
    X(getfiltering, zo_material3d_getfiltering, "o", INT) \
    X(setfiltering, noresult<zo_material3d_setfiltering>::call, "oi", INT) \
    X(getcompression, zo_material3d_getcompression, "o", INT) \
    X(setcompression, noresult<zo_material3d_setcompression>::call, "oi", INT) \
    X(isdynamic, zo_material3d_isdynamic, "o", INT) \
    X(setdynamic, noresult<zo_material3d_setdynamic>::call, "oi", INT) \
    X(edit, zo_material3d_edit, "o", INT) \
    X(arraygetbitmap, zo_material3d_arraygetbitmap, "ipi", VOID) \
    X(arraygetmaterial, zo_material3d_arraygetmaterial, "ipi", VOID) \
    X(arraygetmaterialindex, zo_material3d_arraygetmaterialindex, "ipp", INT) \
    X(arrayinsert, zo_material3d_arrayinsert, "IPp", INT) \
    X(arrayinsertreference, zo_material3d_arrayinsertreference, "IPtpp", INT) \
    X(arrayfree, zo_material3d_arrayfree, "IP", INT) \
    X(arrayfreereference, zo_material3d_arrayfreereference, "IP", INT)
// clang-format on

#define GEN_ZO_MATERIAL3D_DEFINE(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(material3d, material_scriptsource, name, fn, kinds)
// First expansion, one wrapper for each row; it must stand before the table, whose entries refer
// to these wrappers. The string in a row has one letter per argument in the order of the C++
// parameters: "oi" for setanimationspeed is the material and a number, "oII" for getanimationsize
// is the material and two integers to write to, "t" is a text. A string that does not match its
// function would pass arguments wrongly. The last column is VOID for functions answering a pointer
// and INT for numbers and for functions without an answer.
ZO_MATERIAL3D_SCRIPT(GEN_ZO_MATERIAL3D_DEFINE)

static const zo_tvubreg material3d_scripttable[] = {
#define GEN_ZO_MATERIAL3D_ENTRY(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(material3d, "zo_material3d_", name, kind)
    ZO_MATERIAL3D_SCRIPT(GEN_ZO_MATERIAL3D_ENTRY)};

// Registers the operations with one script engine object. The list contains this function as well,
// so a script can call it under the name zo_material3d_ginstall.
void zo_material3d_ginstall(zo_tvub *script)
{
    // The table is static and constant, so it outlives this call. Its length is computed from its
    // size, so it follows the macro list without a separate count to maintain.
    zo_vub_registertable(
        script, material3d_scripttable,
        (int32_t)(sizeof(material3d_scripttable) / sizeof(material3d_scripttable[0])));
}
