// Text scene files (.owy): a script of calls, one per line, each feeding one operation
// of the importer builder; and the writer that turns any scene back into such a file.
#include "engine/3d/world/zo_converter3d.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

namespace
{

// Field 0 holds the keyword, so a line carries at most 15 arguments and fields beyond that are not
// read. The highest index a handler uses is 13, in owy_face; a handler that needs index 16 or more
// requires a larger value here.
enum { OWY_NBFIELD = 16 };

// What one pass over a file carries from line to line: the builder, null until an "owy_start" line
// makes it, and the fields of the current line. The fields are overwritten by the next line, so a
// pointer from text() holds good only while the handler runs.
struct owyreader {
    zo_timporter3d *b = nullptr;
    const char *path = nullptr;
    // Not initialised here: the reading loop fills entries 1 to 15 before it calls a handler, so a
    // handler may read any index below OWY_NBFIELD.
    char field[OWY_NBFIELD][ZO_VUBLINE_MAX + 1];

    const char *text(int32_t n) const { return field[n]; }
    int32_t integer(int32_t n) const { return zo_str_dectoint(field[n]); }
    float real(int32_t n) const { return zo_str_dectofloat(field[n]); }
    // A number written as a float, cut toward zero (angles given with a fraction).
    int32_t truncated(int32_t n) const
    {
        const float f = real(n);
        // Only a NaN differs from itself; casting one to an integer is undefined in C++, so it is
        // turned into 0 first.
        if (!(f == f))
            return 0;
        // 2147483520 is the largest float below 2^31, since floats of that size lie 128 apart.
        // Testing against INT32_MAX itself would round up to 2^31 and hide where the limit is.
        if (f >= 2147483520.0f)
            return INT32_MAX;
        // -2^31 is exact as a float, so this bound needs no margin; minus infinity ends here too.
        if (f <= -2147483648.0f)
            return INT32_MIN;
        // In range by now, so the cast is defined and only drops the fraction: 90.7 gives 90 and
        // -90.7 gives -90.
        return (int32_t)f;
    }
};

// The one signature the keyword table can hold. The templates below wrap importer functions of
// other shapes into it.
typedef void (*owyhandler)(owyreader &r);

// The importer function is a template argument, so each table row gets a function of its own and
// the table needs nothing but a plain pointer. Argument 1 is the value.
template <void (*F)(zo_timporter3d *, int32_t)> void owyint(owyreader &r)
{
    F(r.b, r.integer(1));
}

template <void (*F)(zo_timporter3d *, const char *)> void owytext(owyreader &r)
{
    F(r.b, r.text(1));
}

// The four texture animations: the text "0" as first argument leaves the material alone.
template <void (*F)(zo_timporter3d *, int32_t, int32_t, int32_t)> void owyanim(owyreader &r)
{
    // The text is compared, not its number, so "00" or an empty argument still sets the animation.
    // The writer's "material_animblock(0,256,0,0)" stops here and its 256 never reaches the
    // builder.
    if (strcmp(r.text(1), "0") != 0)
        F(r.b, r.integer(2), r.integer(3), r.integer(4));
}

// Names a text scene may give for the conversion's outputs: relative, without ".."
// components or drive prefixes, so a file read from elsewhere cannot make the
// conversion replace files outside the folders it works in.
bool owy_confined(const char *name)
{
    if (!name[0])
        return true; // no target
    // A leading slash of either kind makes the name absolute. A colon is refused anywhere in the
    // name, not just after a drive letter.
    if (name[0] == '/' || name[0] == '\\' || strchr(name, ':'))
        return false;
    // The name is checked one component at a time, with both slashes as separators. In "maps/../a"
    // the first component "maps" passes and the second is refused.
    const char *p = name;
    for (;;) {
        const char *end = p;
        while (*end && *end != '/' && *end != '\\')
            end++;
        // Only a component of exactly two dots is refused, so a name such as "a..b" passes.
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        // This comes after the test for "..", so the last component is checked too and "maps/.."
        // is refused.
        if (!*end)
            return true;
        p = end + 1;
    }
}

template <void (*F)(zo_timporter3d *, const char *)> void owytarget(owyreader &r)
{
    // Without a builder there is nothing to set, so a target line ahead of "owy_start" is dropped
    // before the name check and gives no warning.
    if (!r.b)
        return;
    // An empty name counts as confined and is passed on to the setter like any other. A refused
    // name leaves the builder's target as it was, and reading goes on with the next line.
    if (!owy_confined(r.text(1))) {
        std::string warning =
            std::string("Warning, target outside the folders ignored: ") + r.text(1);
        zo_winbox_printcolorconsol(warning.c_str(), zo_bitmap_pixelconvert24to16(255, 0, 0));
        return;
    }
    F(r.b, r.text(1));
}

void owy_start(owyreader &r)
{
    // A repeated "owy_start" keeps the builder already made; a new one would lose, and leak, what
    // earlier lines had put in.
    if (!r.b)
        r.b = zo_importer3d_new();
}

void owy_scene(owyreader &r)
{
    if (!r.b)
        return;
    // The scene is named after the text file being read; arguments on the "scene" line are not
    // used.
    char name[512];
    zo_str_getfilename(name, r.path);
    if (r.b->usefield)
        zo_importer3d_insertfield(r.b, nullptr); // a second "scene" line reloads it
    zo_importer3d_scenesetname(r.b, name, r.path);
}

void owy_ambient(owyreader &r)
{
    zo_importer3d_scenesetambientlight(r.b, r.integer(1), r.integer(2), r.integer(3));
}

// A merged scene is looked for beside the text scene first, then under its own name.
void owy_mergescene(owyreader &r)
{
    // An empty name is refused here because joined to the directory it would give the directory
    // itself.
    if (!r.b || !r.text(1)[0])
        return;
    char dir[512];
    zo_str_getfiledirectory(dir, r.path);
    // Joined without a separator, so the directory text has to end with one already.
    std::string beside = std::string(dir) + r.text(1);
    zo_tscn3d *scene = nullptr;
    // When the path has no directory part, "beside" equals the plain name, which the second
    // attempt covers. The size test keeps missing and empty files away from the loader.
    if (dir[0] && zo_file_getsize(beside.c_str()) > 0)
        scene = zo_scn3d_load(beside.c_str());
    // Also reached when a file beside the text scene exists but did not load.
    if (!scene && zo_file_getsize(r.text(1)) > 0)
        scene = zo_scn3d_load(r.text(1));
    if (scene)
        zo_importer3d_scenemergescene(r.b, scene);
}

// The line gives three floats first and the angles after them, while the builder takes the angles
// first. Arguments 4 to 6 may carry a fraction, so 45.9 is passed as 45.
void owy_cameraangle(owyreader &r)
{
    zo_importer3d_sceneinsertcameraangle(r.b, r.truncated(4), r.truncated(5), r.truncated(6),
                                         r.real(1), r.real(2), r.real(3));
}

// The last argument of the line goes first in the call; the six floats keep their order.
void owy_cameratarget(owyreader &r)
{
    zo_importer3d_sceneinsertcameratarget(r.b, r.truncated(7), r.real(1), r.real(2), r.real(3),
                                          r.real(4), r.real(5), r.real(6));
}

void owy_cameraquatern(owyreader &r)
{
    zo_importer3d_sceneinsertcameraquatern(r.b, r.real(1), r.real(2), r.real(3), r.real(4),
                                           r.real(5), r.real(6), r.real(7));
}

void owy_materialchannel(owyreader &r)
{
    zo_importer3d_materialinsertchannel(r.b, nullptr, r.text(1), r.text(2), r.integer(3),
                                        r.integer(4), r.integer(5), r.integer(6));
}

void owy_object(owyreader &r)
{
    zo_importer3d_objinsert(r.b, r.text(1), r.real(2), r.real(3), r.real(4));
}

void owy_objchannel(owyreader &r)
{
    zo_importer3d_objinsertchannel(r.b, r.text(1), r.text(2), r.integer(3), r.integer(4),
                                   r.integer(5), r.integer(6));
}

void owy_animquatern(owyreader &r)
{
    zo_importer3d_objinsertanimquatern(r.b, r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                       r.real(6), r.real(7));
}

void owy_animmatrix(owyreader &r)
{
    zo_importer3d_objinsertanimmatrix(r.b, r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                      r.real(6), r.real(7), r.real(8), r.real(9), r.real(10),
                                      r.real(11), r.real(12));
}

// The order is turned here as well: the three whole numbers stand last on the line but come first
// in the call.
void owy_animangle(owyreader &r)
{
    zo_importer3d_objinsertanimangle(r.b, r.integer(4), r.integer(5), r.integer(6), r.real(1),
                                     r.real(2), r.real(3));
}

void owy_vertex(owyreader &r)
{
    zo_importer3d_vertexinsert(r.b, r.real(1), r.real(2), r.real(3));
}

void owy_vertexweight(owyreader &r)
{
    zo_importer3d_vertexweight(r.b, r.integer(1), r.text(2));
}

// Arguments 10 to 12 are not read: the material name is argument 13.
void owy_face(owyreader &r)
{
    zo_importer3d_faceinsert(r.b, r.text(13), r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                             r.real(6), r.real(7), r.real(8), r.real(9));
}

// The indices go through unchanged. In files from the writer below they count the "vertex" lines
// of the same object from 0.
void owy_faceindexed(owyreader &r)
{
    zo_importer3d_faceinsertindexed(r.b, r.integer(1), r.integer(2), r.integer(3), r.text(4));
}

// Three pairs, one for each corner of the triangle: a whole number followed by a text.
void owy_faceweight(owyreader &r)
{
    zo_importer3d_faceweight(r.b, r.integer(1), r.text(2), r.integer(3), r.text(4), r.integer(5),
                             r.text(6));
}

// Nine whole numbers; the writer below emits them as red, green and blue for each corner in turn,
// without alpha.
void owy_facecolor(owyreader &r)
{
    zo_importer3d_facesetcolor(r.b, r.integer(1), r.integer(2), r.integer(3), r.integer(4),
                               r.integer(5), r.integer(6), r.integer(7), r.integer(8),
                               r.integer(9));
}

// On the line the six map coordinates come first, then four colour values from alpha to blue, the
// material name and the render name. The builder takes colour and names ahead of the coordinates,
// so the arguments are regrouped. The order must stay the same as in owy_writeobject.
void owy_facechannel(owyreader &r)
{
    zo_importer3d_faceinsertchannel(r.b, r.integer(7), r.integer(8), r.integer(9), r.integer(10),
                                    r.text(11), r.text(12), r.real(1), r.real(2), r.real(3),
                                    r.real(4), r.real(5), r.real(6));
}

// Arguments 6 to 8 are whole numbers and move ahead of the four floats in arguments 2 to 5.
void owy_light(owyreader &r)
{
    zo_importer3d_lightinsert(r.b, r.text(1), r.integer(6), r.integer(7), r.integer(8), r.real(2),
                              r.real(3), r.real(4), r.real(5));
}

// Never called: the reading loop compares the matched handler with this function and stops there.
// It gives "owy_end" an address in the table to be recognised by.
void owy_end(owyreader &) {}

// One row of the keyword table. The whole word must match, so "scene" does not catch "scene_scale"
// and the order of the rows matters only if a name is entered twice.
struct owykeyword {
    const char *name;
    owyhandler handler;
};

// Tested in this order; the first keyword equal to the line's leading word (ignoring
// case) handles the line.
const owykeyword owy_keywords[] = {
    {"owy_start", owy_start},
    {"scene", owy_scene},
    {"scene_usefield", owyint<zo_importer3d_usefield>},
    {"scene_targetfile", owytarget<zo_importer3d_scenesettargetfile>},
    {"scene_targetworld3dfile", owytarget<zo_importer3d_scenesettargetworld3dfile>},
    {"scene_optimizationlevel", owyint<zo_importer3d_scenesetoptimizationlevel>},
    {"scene_welding", owyint<zo_importer3d_scenesetwelding>},
    {"scene_ngonify", owyint<zo_importer3d_scenesetngonify>},
    {"scene_octree", owyint<zo_importer3d_scenesetoctree>},
    {"scene_weldingsize", owyint<zo_importer3d_scenesetweldingsize>},
    {"scene_xyzcenter", owyint<zo_importer3d_scenesetxyzcenter>},
    {"scene_ycenter", owyint<zo_importer3d_scenesetycenter>},
    {"scene_pivotcenter", owyint<zo_importer3d_scenesetpivotcenter>},
    {"scene_texturecompression", owyint<zo_importer3d_scenesettexturecompression>},
    {"scene_lightraytracing", owyint<zo_importer3d_scenesetlightraytracing>},
    {"scene_lightradiosity", owyint<zo_importer3d_scenesetlightradiosity>},
    {"scene_fastradiosity", owyint<zo_importer3d_scenesetfastradiosity>},
    {"scene_scale", owyint<zo_importer3d_scenesetscale>},
    {"scene_radiosityitreration", owyint<zo_importer3d_scenesetradiosityiteration>},
    {"scene_radiosityradius", owyint<zo_importer3d_scenesetradiosityradius>},
    {"scene_radiosityattenuation", owyint<zo_importer3d_scenesetradiosityattenuation>},
    {"scene_cameraspeed", owyint<zo_importer3d_scenesetcameraspeed>},
    {"scene_quaternspeed", owyint<zo_importer3d_scenesetquaternspeed>},
    {"scene_morphspeed", owyint<zo_importer3d_scenesetmorphspeed>},
    {"scene_ambientlight", owy_ambient},
    {"scene_releaselight", owyint<zo_importer3d_scenesetreleaselight>},
    {"scene_smoothlight", owyint<zo_importer3d_scenesetsmoothlight>},
    {"scene_forcenormal", owyint<zo_importer3d_scenesetforcenormal>},
    {"scene_preserveemptyobject", owyint<zo_importer3d_scenesetpreserveemptyobject>},
    {"scene_releasefirstframe", owyint<zo_importer3d_scenesetreleasefirstframe>},
    {"scene_crunch", owyint<zo_importer3d_scenesetcrunch>},
    {"scene_hierarchisedanimation", owyint<zo_importer3d_scenesethierarchisedanimation>},
    {"scene_mergescene", owy_mergescene},
    {"scene_insertcameraangle", owy_cameraangle},
    {"scene_insertcameratarget", owy_cameratarget},
    {"scene_insertcameraquatern", owy_cameraquatern},
    {"material", owytext<zo_importer3d_materialinsert>},
    {"material_channel", owy_materialchannel},
    {"material_parent", owytext<zo_importer3d_materialsetparent>},
    {"material_collisionid", owyint<zo_importer3d_materialsetcollisionid>},
    {"material_hidden", owyint<zo_importer3d_materialsethidden>},
    {"material_lod", owyint<zo_importer3d_materialsetlod>},
    {"material_zlimit", owyint<zo_importer3d_materialsetzlimit>},
    {"material_twosided", owyint<zo_importer3d_materialsettwosided>},
    {"material_effectchannel", owyint<zo_importer3d_materialseteffectchannel>},
    {"material_smoothinggroup", owyint<zo_importer3d_materialsetsmoothinggroup>},
    {"material_smoothlight", owyint<zo_importer3d_materialsetsmoothlight>},
    {"material_simplelight", owyint<zo_importer3d_materialsetsimplelight>},
    {"material_sprite", owyint<zo_importer3d_materialsetsprite>},
    {"material_facemap", owyint<zo_importer3d_materialsetfacemap>},
    {"material_cubemap", owyint<zo_importer3d_materialsetcubemap>},
    {"material_spheremap", owyint<zo_importer3d_materialsetspheremap>},
    {"material_forcenormal", owyint<zo_importer3d_materialsetforcenormal>},
    {"material_envlight", owyint<zo_importer3d_materialsetenvlight>},
    {"material_envmap", owyint<zo_importer3d_materialsetenvmap>},
    {"material_refmap", owyint<zo_importer3d_materialsetrefmap>},
    {"material_absmap", owyint<zo_importer3d_materialsetabsmap>},
    {"material_mipmap", owyint<zo_importer3d_materialsetmipmap>},
    {"material_filtering", owyint<zo_importer3d_materialsetfiltering>},
    {"material_compression", owyint<zo_importer3d_materialsetcompression>},
    {"material_dynamic", owyint<zo_importer3d_materialsetdynamic>},
    {"material_animblock", owyanim<zo_importer3d_materialsetanimblock>},
    {"material_animscroll", owyanim<zo_importer3d_materialsetanimscroll>},
    {"material_animwave", owyanim<zo_importer3d_materialsetanimwave>},
    {"material_animtexture", owyanim<zo_importer3d_materialsetanimtexture>},
    {"object", owy_object},
    {"object_insertchannel", owy_objchannel},
    {"object_parent", owytext<zo_importer3d_objsetparent>},
    {"object_collisionid", owyint<zo_importer3d_objsetcollisionid>},
    {"object_empty", owyint<zo_importer3d_objsetempty>},
    {"object_hidden", owyint<zo_importer3d_objsethidden>},
    {"object_lod", owyint<zo_importer3d_objsetlod>},
    {"object_zlimit", owyint<zo_importer3d_objsetzlimit>},
    {"object_explode", owyint<zo_importer3d_objsetexplode>},
    {"object_twosided", owyint<zo_importer3d_objsettwosided>},
    {"object_effectchannel", owyint<zo_importer3d_objseteffectchannel>},
    {"object_smoothlight", owyint<zo_importer3d_objsetsmoothlight>},
    {"object_simplelight", owyint<zo_importer3d_objsetsimplelight>},
    {"object_sprite", owyint<zo_importer3d_objsetsprite>},
    {"object_facemap", owyint<zo_importer3d_objsetfacemap>},
    {"object_cubemap", owyint<zo_importer3d_objsetcubemap>},
    {"object_spheremap", owyint<zo_importer3d_objsetspheremap>},
    {"object_forcenormal", owyint<zo_importer3d_objsetforcenormal>},
    {"object_envlight", owyint<zo_importer3d_objsetenvlight>},
    {"object_envmap", owyint<zo_importer3d_objsetenvmap>},
    {"object_refmap", owyint<zo_importer3d_objsetrefmap>},
    {"object_absmap", owyint<zo_importer3d_objsetabsmap>},
    {"object_animquatern", owy_animquatern},
    {"object_animmatrix", owy_animmatrix},
    {"object_animangle", owy_animangle},
    {"vertex", owy_vertex},
    {"vertex_weight", owy_vertexweight},
    {"face", owy_face},
    {"face_indexed", owy_faceindexed},
    {"face_weight", owy_faceweight},
    {"face_color", owy_facecolor},
    {"face_channel", owy_facechannel},
    {"face_twosided", owyint<zo_importer3d_facesettwosided>},
    {"face_effectchannel", owyint<zo_importer3d_faceseteffectchannel>},
    {"face_smoothinggroup", owyint<zo_importer3d_facesetsmoothinggroup>},
    {"light", owy_light},
    {"owy_end", owy_end},
};

// The file's bytes through the file layer; false when missing, empty or unread.
bool owy_readfile(const char *path, std::vector<char> &bytes)
{
    const int32_t size = zo_file_getsize(path);
    if (size <= 0)
        return false;
    int32_t h;
    zo_file_open(path, &h, 1);
    // The error flag is shared by the file layer, so it is read straight after the open, before
    // another file call can change it.
    if (zo_file_error != 0)
        return false;
    bytes.resize((size_t)size);
    const int32_t got = zo_file_read(h, bytes.data(), size);
    // Closed before the count is judged, so a short read does not leave the handle open.
    zo_file_close(h);
    return got == size;
}

/* ------------------------------------------------------------------------- writer */

struct owywriter {
    // The whole file is gathered here in memory. A call is built as a chain:
    // word("object_lod").integer(1).end() appends "object_lod(1)" and a line feed.
    std::string out;

    owywriter &word(const char *keyword)
    {
        out += keyword;
        out += '(';
        // Starts a new argument list, so that the first value gets no comma in front.
        first = true;
        return *this;
    }
    owywriter &text(const std::string &value)
    {
        sep();
        out += '"';
        out += value;
        out += '"';
        return *this;
    }
    owywriter &integer(int32_t value)
    {
        char t[64];
        zo_str_inttodec(t, value);
        sep();
        out += t;
        return *this;
    }
    owywriter &real(float value)
    {
        char t[64];
        zo_str_floattodec(t, value);
        sep();
        out += t;
        return *this;
    }
    owywriter &hex(int32_t value)
    {
        char t[64];
        zo_str_inttohex(t, value);
        sep();
        out += t;
        return *this;
    }
    void end() { out += ")\n"; }
    // For lines that are already complete; they bypass the argument state. An empty string gives a
    // blank line, which the reader skips for want of a keyword.
    void line(const char *whole)
    {
        out += whole;
        out += '\n';
    }

private:
    bool first = true;
    // Each value writer calls this just before it appends its value, so commas fall between
    // arguments and never before the first or after the last.
    void sep()
    {
        if (!first)
            out += ',';
        first = false;
    }
};

// Settings written the same for every scene; none is taken from the scene itself. The words must
// be spelled as in owy_keywords, "scene_radiosityitreration" included, because the reader passes
// over a keyword it does not find.
const char *const owy_header[] = {
    "scene_usefield(0)",
    "scene_welding(1)",
    "scene_ngonify(2)",
    "scene_octree(1)",
    "scene_weldingsize(256)",
    "scene_xyzcenter(1)",
    "scene_ycenter(0)",
    "scene_pivotcenter(0)",
    "scene_texturecompression(1)",
    "scene_lightraytracing(1)",
    "scene_lightradiosity(0)",
    "scene_fastradiosity(1)",
    "scene_scale(256)",
    "scene_radiosityitreration(1)",
    "scene_radiosityradius(4)",
    "scene_radiosityattenuation(32)",
    "scene_cameraspeed(256)",
    "scene_quaternspeed(256)",
    "scene_morphspeed(256)",
    "scene_ambientlight(0,0,0)",
    "scene_releaselight(1)",
    "scene_smoothlight(1)",
    "scene_forcenormal(0)",
    "scene_preserveemptyobject(0)",
    "scene_releasefirstframe(0)",
};

// Written after each material, whatever the material in the scene holds. The leading 0 in the two
// animation lines makes owyanim leave the material alone.
const char *const owy_materialfixed[] = {
    "material_collisionid(0x0)",
    "material_hidden(0)",
    "material_lod(0)",
    "material_zlimit(0)",
    "material_twosided(0)",
    "material_effectchannel(3)",
    "material_smoothinggroup(1)",
    "material_smoothlight(0)",
    "material_simplelight(0)",
    "material_sprite(0)",
    "material_facemap(0)",
    "material_cubemap(0)",
    "material_spheremap(0)",
    "material_forcenormal(0)",
    "material_envlight(0)",
    "material_envmap(0)",
    "material_refmap(0)",
    "material_absmap(0)",
    "material_mipmap(1)",
    "material_filtering(1)",
    "material_compression(1)",
    "material_dynamic(0)",
    "material_animblock(0,256,0,0)",
    "material_animscroll(0,256,0,0)",
};

// A material goes by the name of its picture. An index out of range, a material without a picture
// or a picture without a name gives empty text, never null. The "material" lines and the face
// lines both take their names from here, which is how they match when the file is read back.
std::string owy_materialname(zo_tscn3d *scene, int32_t index)
{
    zo_tmaterial3d *m = index >= 0 && index < zo_scn3d_getnbmaterial3d(scene)
                            ? zo_scn3d_getindexedmaterial3d(scene, index)
                            : nullptr;
    zo_tbitmap *picture = m ? zo_material3d_getbitmap(m) : nullptr;
    const char *name = picture ? zo_bitmap_getname(picture) : nullptr;
    return name ? name : "";
}

// The getters may answer any nonzero value for yes, while the text carries 0 or 1: 4 becomes 1.
int32_t owy_bit(int32_t value)
{
    return value ? 1 : 0;
}

// Writes one object as its "object" line, its settings, its points and then its faces. The lines
// after the first do not name the object, nor do the colour and channel lines name their face, so
// what they belong to rests on this order alone.
void owy_writeobject(owywriter &w, zo_tscn3d *scene, zo_tobj3d *o)
{
    float px, py, pz;
    zo_obj3d_getpos(o, &px, &py, &pz);
    const char *name = zo_obj3d_getname(o);
    w.line("");
    // The position goes on this line and is not added to the points below. The OBJ writer has no
    // such place for it and adds it to each point instead.
    w.word("object").text(name ? name : "").real(px).real(py).real(pz).end();
    // Written empty for every object, so the file lists the objects without a parent.
    w.word("object_parent").text("").end();
    w.word("object_collisionid").hex((int32_t)zo_obj3d_getcollisionid(o)).end();
    w.line("object_empty(0)");
    w.word("object_hidden").integer(owy_bit(zo_obj3d_ishided(o))).end();
    w.word("object_lod").integer(owy_bit(zo_obj3d_getlod(o))).end();
    w.word("object_zlimit").integer(zo_obj3d_getzlimit(o)).end();
    w.line("object_twosided(0)");
    w.line("object_effectchannel(3)");
    w.word("object_smoothlight").integer(owy_bit(zo_obj3d_getsmoothlight(o))).end();
    w.word("object_simplelight").integer(owy_bit(zo_obj3d_getsimplelight(o))).end();
    w.word("object_sprite").integer(owy_bit(zo_obj3d_issprite(o))).end();
    w.line("object_facemap(0)");
    w.line("object_cubemap(0)");
    w.line("object_spheremap(0)");
    w.word("object_forcenormal").integer(owy_bit(zo_obj3d_getforcenormal(o))).end();
    w.word("object_envlight").integer(owy_bit(zo_obj3d_getenvlight(o))).end();
    w.word("object_envmap").integer(owy_bit(zo_obj3d_getenvmap(o))).end();
    w.word("object_refmap").integer(owy_bit(zo_obj3d_getrefmap(o))).end();
    w.word("object_absmap").integer(owy_bit(zo_obj3d_getabsmap(o))).end();

    // All points come before the faces, which refer to them by number: the vertex line written for
    // p is the one index p means.
    const int32_t np = zo_obj3d_getnbpoint(o);
    for (int32_t p = 0; p < np; p++) {
        float x, y, z;
        zo_obj3d_getpointsrc3d(o, p, &x, &y, &z);
        w.word("vertex").real(x).real(y).real(z).end();
    }

    const int32_t nf = zo_obj3d_getnbface(o);
    for (int32_t f = 0; f < nf; f++) {
        const int32_t nc = zo_obj3d_getnbpointface(o, f);
        const int32_t nbchannel = zo_obj3d_getfacenbchannel(o, f);
        // Bit 0 of the face flag marks a two-sided face; the other bits are not written.
        const bool twosided = (zo_obj3d_getfaceflag(o, f) & 1) != 0;
        // A face of nc points is cut into a fan of nc - 2 triangles around its first point: with
        // five points the corners are 0 1 2, 0 2 3 and 0 3 4. A face of fewer than three points
        // writes nothing.
        for (int32_t k = 0; k + 2 < nc; k++) {
            // These are places within the face, not point numbers. The index, colour and map
            // coordinate calls below all take them, which keeps the three in step for each corner.
            const int32_t corner[3] = {0, k + 1, k + 2};
            w.word("face_indexed");
            for (const int32_t c : corner)
                w.integer(zo_obj3d_getpointfaceindex(o, f, c));
            // The triangle carries the material of channel 0; the materials of all channels follow
            // in the channel lines.
            w.text(owy_materialname(scene, zo_obj3d_getfacematerial(o, f, 0))).end();
            w.word("face_color");
            for (const int32_t c : corner) {
                int32_t a, r, g, b;
                // The alpha of the corner is fetched because the getter gives all four values, but
                // "face_color" has room for three per corner only.
                zo_obj3d_getpointfacecolor(o, f, c, &a, &r, &g, &b);
                w.integer(r).integer(g).integer(b);
            }
            w.end();
            // The channels are repeated for each triangle of the fan, since every triangle is read
            // back as a face of its own. Channel 0 gets a line too.
            for (int32_t ch = 0; ch < nbchannel; ch++) {
                w.word("face_channel");
                for (const int32_t c : corner) {
                    float u, v;
                    zo_obj3d_getpointfacecoordmap(o, f, ch, c, &u, &v);
                    w.real(u).real(v);
                }
                int32_t a, r, g, b;
                // One colour for the whole channel, with alpha, as opposed to the corner colours
                // above. It becomes arguments 7 to 10 of the line.
                zo_obj3d_getfacecolor(o, f, ch, &a, &r, &g, &b);
                char render[512];
                // The file holds the render mode as a name, so the number stored in the face is
                // turned into one here.
                zo_baseed_getindexedrendername(zo_obj3d_getfacerender(o, f, ch), render);
                w.integer(a).integer(r).integer(g).integer(b);
                w.text(owy_materialname(scene, zo_obj3d_getfacematerial(o, f, ch)))
                    .text(render)
                    .end();
            }
            w.word("face_twosided").integer(twosided ? 1 : 0).end();
        }
    }
}

} // namespace

// Takes the file line by line, looks up the leading word in owy_keywords and lets its handler pass
// the arguments to the builder. The caller owns the result and frees it with
// zo_converter3d_freebuilder, or hands it to zo_converter3d_convertbuilder.
zo_timporter3d *zo_converter3d_preimportowy(const char *path)
{
    if (!path)
        return nullptr;
    std::vector<char> bytes;
    if (!owy_readfile(path, bytes))
        return nullptr;

    owyreader r;
    r.path = path;
    // Room for the longest line plus its terminator; the fields in owyreader have the same size,
    // so one field can hold a full line.
    char line[ZO_VUBLINE_MAX + 1];
    int32_t position = 0;
    // The call moves "position" to the next line and answers nonzero when there is none left. A
    // file without "owy_end" is thus read to its end and still gives its builder.
    while (zo_vub_readvirtualrawline(bytes.data(), (int32_t)bytes.size(), line, &position) == 0) {
        zo_tvubfields fields;
        zo_vub_fieldsstart(&fields, line);
        if (zo_vub_nextfield(&fields, r.field[0]) < 0 || !r.field[0][0])
            continue;
        const owykeyword *match = nullptr;
        for (const owykeyword &k : owy_keywords)
            if (zo_str_cmpcase(r.field[0], k.name) == 0) {
                match = &k;
                break;
            }
        // An unknown keyword is passed over without a message, and the rest of the file is still
        // read.
        if (!match)
            continue;
        // Anything after "owy_end" is left unread.
        if (match->handler == owy_end)
            break;
        // All argument fields are set anew on each line. Otherwise a short line after a "face"
        // with 13 arguments would still see the end of that face's list.
        for (int32_t n = 1; n < OWY_NBFIELD; n++)
            if (zo_vub_nextfield(&fields, r.field[n]) < 0)
                r.field[n][0] = 0; // a missing argument reads as empty text
        match->handler(r);
    }
    return r.b;
}

zo_tscn3d *zo_converter3d_importowy(const char *path)
{
    // No null check is needed in between: the conversion gives null for null, and it also frees
    // the builder.
    return zo_converter3d_convertbuilder(zo_converter3d_preimportowy(path));
}

int32_t zo_converter3d_exportowy(zo_tscn3d *scene, const char *path)
{
    if (!scene || !path)
        return -1;
    // The text is complete before the file is opened, so the old file is not touched while the
    // scene is being walked.
    owywriter w;
    w.line("owy_start()");
    w.line("");
    w.line("scene()");
    for (const char *l : owy_header)
        w.line(l);

    const int32_t nbmaterial = zo_scn3d_getnbmaterial3d(scene);
    for (int32_t i = 0; i < nbmaterial; i++) {
        const std::string name = owy_materialname(scene, i);
        // Materials are written ahead of the objects, so a name is already defined when a face
        // line uses it.
        w.word("material").text(name).end();
        w.word("material_channel")
            .text(name + ".tga")
            .text("gm_texture")
            .integer(255)
            .integer(255)
            .integer(255)
            .integer(255)
            .end();
        w.word("material_parent").text("").end();
        for (const char *l : owy_materialfixed)
            w.line(l);
    }

    const int32_t nbobj = zo_scn3d_getnbobj3d(scene);
    for (int32_t i = 0; i < nbobj; i++)
        owy_writeobject(w, scene, zo_scn3d_getindexedobj3d(scene, i));
    w.line("");
    w.line("owy_end()");

    int32_t h;
    zo_file_openreplace(path, &h);
    if (zo_file_error != 0)
        return -1;
    const int32_t written = zo_file_write(h, w.out.data(), (int32_t)w.out.size());
    // Both signs of failure are kept before the close, because the close is a file call too and
    // may change the shared flag.
    bool failed = written != (int32_t)w.out.size() || zo_file_error != 0;
    zo_file_close(h);
    // The flag is read once more after the close, so an error that shows only when the file is
    // closed also gives -1.
    return failed || zo_file_error != 0 ? -1 : 0;
}

void zo_converter3d_freebuilder(zo_timporter3d *builder)
{
    if (!builder)
        return;
    // The field is reached through the builder, so it has to be freed first; after the next line
    // the pointer to it could no longer be read.
    zo_field_free(zo_importer3d_getfield(builder)); // the builder leaves its options to us
    zo_importer3d_free(builder);
}
