// The importer's settings: their engine defaults, the options field kept beside a
// source file (scene, material and object keys) and the option editor over it.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_importer3d_intern.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

// Loads a new builder's settings from the engine options, then keeps them in step with a nested
// key field that can be edited and saved beside the source file. zo_importer3d_updatefield drives
// the exchange: the optionkey tables say which builder value a key mirrors, and present picks the
// direction. A missing key is written from the builder, while an existing one is read back into
// it, so the field wins once it holds a key. zo_importer3d_editfield runs its menu over the same
// field, synchronises again when the user quits, and saves.
static const char *const compressionnames[] = {"rgb", "paletted", "zotc", "dct", "vq"};

/* ---------------------------------------------------------------- engine defaults */

// The settings read whole from their engine option key.
static const struct {
    // Spelling follows the engine options and can differ from the scene key of the same setting:
    // importer_quaternionspeed here, quaternspeed in scenekeys.
    const char *key;
    int32_t setting;
} engineints[] = {
    {"importer_optimizationlevel", ZO_IMPORTER3D_OPTIMIZATIONLEVEL},
    {"importer_welding", ZO_IMPORTER3D_WELDING},
    {"importer_ngonify", ZO_IMPORTER3D_NGONIFY},
    {"importer_octree", ZO_IMPORTER3D_OCTREE},
    {"importer_weldingsize", ZO_IMPORTER3D_WELDINGSIZE},
    {"importer_lightraytracing", ZO_IMPORTER3D_LIGHTRAYTRACING},
    {"importer_lightradiosity", ZO_IMPORTER3D_LIGHTRADIOSITY},
    {"importer_fastradiosity", ZO_IMPORTER3D_FASTRADIOSITY},
    {"importer_scale", ZO_IMPORTER3D_SCALE},
    {"importer_radiosityiteration", ZO_IMPORTER3D_RADIOSITYITERATION},
    {"importer_radiosityradius", ZO_IMPORTER3D_RADIOSITYRADIUS},
    {"importer_radiosityattenuation", ZO_IMPORTER3D_RADIOSITYATTENUATION},
    {"importer_cameraspeed", ZO_IMPORTER3D_CAMERASPEED},
    {"importer_quaternionspeed", ZO_IMPORTER3D_QUATERNSPEED},
    {"importer_morphspeed", ZO_IMPORTER3D_MORPHSPEED},
    {"importer_releaselight", ZO_IMPORTER3D_RELEASELIGHT},
    {"importer_smoothlight", ZO_IMPORTER3D_SMOOTHLIGHT},
    {"importer_forcenormal", ZO_IMPORTER3D_FORCENORMAL},
    {"importer_releasefirstframe", ZO_IMPORTER3D_RELEASEFIRSTFRAME},
};

// "xyz", "y" or "pivot" set that flag alone; anything else clears all three.
static void setcenter(zo_timporter3d *b, const char *text)
{
    static const struct {
        const char *name;
        int32_t setting;
    } centers[] = {{"xyz", ZO_IMPORTER3D_XYZCENTER},
                   {"y", ZO_IMPORTER3D_YCENTER},
                   {"pivot", ZO_IMPORTER3D_PIVOTCENTER}};
    // Clearing comes first, so a null text or a word such as "no" ends with no centring, and a
    // flag from an earlier call cannot stay on beside the new one.
    for (const auto &c : centers)
        b->setting[c.setting] = 0;
    for (const auto &c : centers)
        if (text && zo_str_cmpcase(text, c.name) == 0)
            b->setting[c.setting] = 1;
}

// Takes parts 1 to 3 of a comma-separated colour and skips part 0, where syncscene writes 255.
// From "255,10,20,30" it sets red 10, green 20 and blue 30.
static void setambient(zo_timporter3d *b, zo_tfield *field, const char *key)
{
    b->setting[ZO_IMPORTER3D_AMBIENTRED] = zo_field_getnamedkeyint(field, key, 1);
    b->setting[ZO_IMPORTER3D_AMBIENTGREEN] = zo_field_getnamedkeyint(field, key, 2);
    b->setting[ZO_IMPORTER3D_AMBIENTBLUE] = zo_field_getnamedkeyint(field, key, 3);
}

void importer3d_readengine(zo_timporter3d *b)
{
    zo_tfield *field = zo_sys_getfield();
    for (const auto &e : engineints)
        b->setting[e.setting] = zo_field_getnamedkeyint(field, e.key, -1);
    setcenter(b, zo_field_getnamedkeyvalue(field, "importer_center"));
    const char *compression = zo_field_getnamedkeyvalue(field, "importer_texturecompression");
    // Set before the search, so that a missing or unknown name ends as 0, the index of "rgb".
    b->setting[ZO_IMPORTER3D_TEXTURECOMPRESSION] = 0;
    // The position in compressionnames is the value stored, so "zotc" gives 2. Reordering the
    // names changes what a stored number means, and the bound 5 has to follow the length of the
    // list.
    for (int32_t i = 0; i < 5; i++)
        if (compression && zo_str_cmpcase(compression, compressionnames[i]) == 0)
            b->setting[ZO_IMPORTER3D_TEXTURECOMPRESSION] = i;
    setambient(b, field, "importer_ambientlight");
    // Taken from the engine's own pack value instead of an importer key; the scene field later
    // carries it as orvandel_pack.
    b->setting[ZO_IMPORTER3D_CRUNCH] = zo_sys_getpack();
    // With 0 the option editor returns at once, until zo_importer3d_usefield switches it on.
    b->usefield = 0;
    b->setting[ZO_IMPORTER3D_PRESERVEEMPTYOBJECT] = 0;
    b->setting[ZO_IMPORTER3D_HIERARCHISEDANIMATION] = 0;
}

/* ---------------------------------------------------------------- field access */

void zo_importer3d_usefield(zo_timporter3d *builder, int32_t value)
{
    if (builder)
        builder->usefield = value;
}

zo_tfield *zo_importer3d_getfield(zo_timporter3d *builder)
{
    // The builder keeps ownership. A pointer obtained here goes stale when
    // zo_importer3d_insertfield or the editor's rebuild replaces the field.
    return builder ? builder->field : nullptr;
}

void zo_importer3d_insertfield(zo_timporter3d *builder, zo_tfield *field)
{
    if (!builder)
        return;
    // The builder takes over the new field and drops the old one. Passing the field it already
    // holds must not free it, since that same pointer is stored again below.
    if (builder->field != field)
        zo_field_free(builder->field);
    builder->field = field;
}

// A source without directory keeps its options in the current folder, not at the root.
void zo_importer3d_fieldpath(char *out, const char *path)
{
    // No size is passed for out, so the caller provides room for the directory, the slash, the
    // name and ".fld"; zo_importer3d_editfield gives 512 bytes.
    char name[512];
    // Emptied before the test, so a null or empty path yields an empty string and not the buffer's
    // earlier content.
    zo_str_clear(out);
    if (!path || !path[0])
        return;
    zo_str_getfiledirectory(out, path);
    if (out[0])
        zo_str_append(out, "/");
    zo_str_getfilename(name, path);
    zo_str_append(out, name);
    zo_str_append(out, ".fld");
}

/* ---------------------------------------------------------------- synchronising */

enum { KEY_INT, KEY_TEXT, KEY_CENTER, KEY_AMBIENT, KEY_COLOR };

// One key of a nested field: how it is written and read, and where its value lives
// (a setting index, or a channel for the colour keys).
struct optionkey {
    const char *name;
    // Handed over only when the key is inserted. A key already in the field keeps the control it
    // has, so an edit here affects new keys alone.
    const char *control;
    int32_t kind;
    // Its meaning follows the table: an index into builder->setting for the integer scene keys, a
    // byte offset for material and object keys, a negative SCENE_ value for the two target texts.
    // Centre and ambient keys ignore it.
    int32_t where;
};

// Attached to the render key of each material channel. synctext copies the stored text as it is,
// without comparing it with this list.
static const char rendercontrol[] =
    "list(f,ft,fa,fs,fu,g,gt,ga,gs,gu,m,mt,ma,ms,mu,mh,gm,gma,gmt,gms,gmu,gmh,bt)";

// Negative, so they cannot be mistaken for an index into builder->setting.
enum { SCENE_TARGETFILE = -1, SCENE_TARGETWORLD = -2 };

// The ngonify level (0..2) keeps its range: a yes/no control would turn level 2 into 0.
static const optionkey scenekeys[] = {
    {"targetfile", "", KEY_TEXT, SCENE_TARGETFILE},
    {"targetworld3dfile", "", KEY_TEXT, SCENE_TARGETWORLD},
    {"welding", "bool", KEY_INT, ZO_IMPORTER3D_WELDING},
    {"weldingsize", "int1limit,1,16777216", KEY_INT, ZO_IMPORTER3D_WELDINGSIZE},
    {"ngonify", "int1limit(0,2)", KEY_INT, ZO_IMPORTER3D_NGONIFY},
    {"octree", "bool", KEY_INT, ZO_IMPORTER3D_OCTREE},
    {"center", "list(no,xyz,y,pivot)", KEY_CENTER, 0},
    {"scale", "int1limit(1,99999)", KEY_INT, ZO_IMPORTER3D_SCALE},
    {"lightraytracing", "bool", KEY_INT, ZO_IMPORTER3D_LIGHTRAYTRACING},
    {"lightradiosity", "bool", KEY_INT, ZO_IMPORTER3D_LIGHTRADIOSITY},
    {"fastradiosity", "bool", KEY_INT, ZO_IMPORTER3D_FASTRADIOSITY},
    {"radiosityiteration", "int1limit(1,99)", KEY_INT, ZO_IMPORTER3D_RADIOSITYITERATION},
    {"radiosityradius", "int1limit(1,99999)", KEY_INT, ZO_IMPORTER3D_RADIOSITYRADIUS},
    {"radiosityattenuation", "int1limit(1,256)", KEY_INT, ZO_IMPORTER3D_RADIOSITYATTENUATION},
    {"cameraspeed", "int1limit(0,65536)", KEY_INT, ZO_IMPORTER3D_CAMERASPEED},
    {"quaternspeed", "int1limit(0,65536)", KEY_INT, ZO_IMPORTER3D_QUATERNSPEED},
    {"morphspeed", "int1limit(0,65536)", KEY_INT, ZO_IMPORTER3D_MORPHSPEED},
    {"ambientlight", "color", KEY_AMBIENT, 0},
    {"releaselight", "bool", KEY_INT, ZO_IMPORTER3D_RELEASELIGHT},
    {"orvandel_pack", "int1limit(0,5)", KEY_INT, ZO_IMPORTER3D_CRUNCH},
};

// Offsets of the int fields of materials and objects that the field carries.
#define MKEY(name, control, member)                                                                \
    {                                                                                              \
        name, control, KEY_INT, (int32_t)offsetof(zo_timporter3dmaterial, member)                  \
    }
// The member has to be an int32_t, because syncints turns the offset back into an int32_t pointer
// without knowing the real type.
#define OKEY(name, control, member)                                                                \
    {                                                                                              \
        name, control, KEY_INT, (int32_t)offsetof(zo_timporter3dobject, member)                    \
    }

// Rows stand in the order their keys are appended to a new field. A row added here also reaches
// older fields: the next update finds the key missing and appends it with the builder's value.
static const optionkey materialkeys[] = {
    MKEY("collisionid", "id", collisionid),
    MKEY("hidden", "bool", hidden),
    MKEY("lod", "bool", lod),
    MKEY("twosided", "bool", twosided),
    MKEY("smoothlight", "bool", smoothlight),
    MKEY("sprite", "bool", sprite),
    MKEY("facemap", "bool", facemap),
    MKEY("cubemap", "bool", cubemap),
    MKEY("spheremap", "bool", spheremap),
    MKEY("envlight", "bool", envlight),
    MKEY("envmap", "bool", envmap),
    MKEY("refmap", "bool", refmap),
};

// Holds the same keys as materialkeys plus empty. The offsets belong to zo_timporter3dobject, so
// this table must not be used with a material record.
static const optionkey objectkeys[] = {
    OKEY("collisionid", "id", collisionid), OKEY("empty", "bool", empty),
    OKEY("hidden", "bool", hidden),         OKEY("lod", "bool", lod),
    OKEY("twosided", "bool", twosided),     OKEY("smoothlight", "bool", smoothlight),
    OKEY("sprite", "bool", sprite),         OKEY("facemap", "bool", facemap),
    OKEY("cubemap", "bool", cubemap),       OKEY("spheremap", "bool", spheremap),
    OKEY("envlight", "bool", envlight),     OKEY("envmap", "bool", envmap),
    OKEY("refmap", "bool", refmap),
};

// The nested field of key name in field, the key and its field created when missing.
// A present key's value is copied into value when it is given.
// Names are looked up as the field stores them, cut to its name slot, so that long names
// find the key they made.
static zo_tfield *nested(zo_tfield *field, const char *name, const char *initial, char *value)
{
    char cut[ZO_FIELD_NAMESIZE];
    // One byte is kept for the closing zero. Two names that agree over this length share one key:
    // the first one synchronised fills it, and the second then reads those values into itself.
    const size_t n = strnlen(name, ZO_FIELD_NAMESIZE - 1);
    memcpy(cut, name, n);
    cut[n] = 0;
    int32_t k = zo_field_getkeyindex(field, cut);
    if (k < 0)
        k = zo_field_insertkey(field, cut, initial, "");
    else if (value)
        zo_str_copy(value, zo_field_getindexedkeyvalue(field, k));
    zo_tfield *sub = zo_field_getindexedkeyfield(field, k);
    // A key that holds only a value gets its nested field here. If k is still negative there is no
    // key to attach one to, and null is returned.
    if (!sub && k >= 0) {
        sub = zo_field_new();
        zo_field_setindexedkeyfield(field, k, sub);
        // Fetched again, so that the pointer returned is the one the field itself holds.
        sub = zo_field_getindexedkeyfield(field, k);
    }
    return sub;
}

static void decimal(char *out, int32_t value)
{
    zo_str_inttodec(out, value);
}

// Appends the key with the value when missing, else answers 1 (read it back).
static bool present(zo_tfield *field, const char *name, const char *value, const char *control)
{
    // The stored value takes priority. With welding at 1 and no key, the field gains "1"; once the
    // user changes that to 0, the next call leaves the field alone and the caller takes 0 into the
    // builder.
    if (zo_field_getkeyindex(field, name) >= 0)
        return true;
    zo_field_insertkey(field, name, value, control);
    return false;
}

static void syncint(zo_tfield *field, const char *name, const char *control, int32_t *value)
{
    char text[512];
    decimal(text, *value);
    // Index -1 asks for the whole value, where the colour keys ask for one comma-separated part.
    if (present(field, name, text, control))
        *value = zo_field_getnamedkeyint(field, name, -1);
}

static void synctext(zo_tfield *field, const char *name, const char *control, char *value)
{
    if (present(field, name, value, control))
        zo_str_copy(value, zo_field_getnamedkeyvalue(field, name));
}

static void syncscene(zo_timporter3d *b, zo_tfield *field)
{
    for (const optionkey &k : scenekeys) {
        char text[512];
        switch (k.kind) {
        case KEY_TEXT:
            synctext(field, k.name, k.control,
                     k.where == SCENE_TARGETFILE ? b->targetfile : b->targetworld3dfile);
            break;
        case KEY_INT:
            syncint(field, k.name, k.control, &b->setting[k.where]);
            break;
        case KEY_CENTER:
            // Three flags fold into one word, xyz before y before pivot. With both xyz and y set,
            // a new key gets "xyz" and the flags stay; the next update reads that word back and
            // clears y.
            zo_str_copy(text, b->setting[ZO_IMPORTER3D_XYZCENTER]     ? "xyz"
                              : b->setting[ZO_IMPORTER3D_YCENTER]     ? "y"
                              : b->setting[ZO_IMPORTER3D_PIVOTCENTER] ? "pivot"
                                                                      : "no");
            if (present(field, k.name, text, k.control))
                setcenter(b, zo_field_getnamedkeyvalue(field, k.name));
            break;
        case KEY_AMBIENT: {
            // The leading 255 fills the alpha place of the "color" control, so 10, 20 and 30 are
            // written as "255,10,20,30". It must stay, as setambient starts reading at part 1.
            zo_str_copy(text, "255");
            for (int32_t s : {ZO_IMPORTER3D_AMBIENTRED, ZO_IMPORTER3D_AMBIENTGREEN,
                              ZO_IMPORTER3D_AMBIENTBLUE}) {
                zo_str_append(text, ",");
                zo_str_appenddec(text, b->setting[s]);
            }
            if (present(field, k.name, text, k.control))
                setambient(b, field, k.name);
            break;
        }
        }
    }
}

static void synccolor(zo_tfield *field, const char *name, int32_t *a, int32_t *r, int32_t *g,
                      int32_t *bl)
{
    char text[512];
    // This order fixes both the text written and the part numbers read back: alpha 255, red 128,
    // green 64 and blue 0 become "255,128,64,0", and part 2 returns to green.
    int32_t *parts[4] = {a, r, g, bl};
    zo_str_clear(text);
    for (int32_t i = 0; i < 4; i++) {
        if (i)
            zo_str_append(text, ",");
        zo_str_appenddec(text, *parts[i]);
    }
    if (present(field, name, text, "color"))
        for (int32_t i = 0; i < 4; i++)
            *parts[i] = zo_field_getnamedkeyint(field, name, i);
}

// record must be of the struct whose offsets fill keys, since the address is computed from raw
// bytes and no type is checked.
static void syncints(zo_tfield *field, const optionkey *keys, size_t n, void *record)
{
    for (size_t i = 0; i < n; i++)
        syncint(field, keys[i].name, keys[i].control,
                (int32_t *)((uint8_t *)record + keys[i].where));
}

static void syncmaterial(zo_tfield *field, zo_timporter3dmaterial *m)
{
    for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++) {
        // The channel number ends the key name, so channel 0 uses texture0, render0 and color0,
        // and each channel has its own three keys.
        char name[64];
        zo_str_copy(name, "texture");
        zo_str_appenddec(name, c);
        synctext(field, name, "", m->texture[c]);
        zo_str_copy(name, "render");
        zo_str_appenddec(name, c);
        synctext(field, name, rendercontrol, m->render[c]);
        zo_str_copy(name, "color");
        zo_str_appenddec(name, c);
        synccolor(field, name, &m->alpha[c], &m->red[c], &m->green[c], &m->blue[c]);
    }
    synctext(field, "parent", "", m->parent);
    syncints(field, materialkeys, sizeof(materialkeys) / sizeof(materialkeys[0]), m);
}

static void syncobject(zo_tfield *field, zo_timporter3dobject *o)
{
    synctext(field, "parent", "", o->parent);
    syncints(field, objectkeys, sizeof(objectkeys) / sizeof(objectkeys[0]), o);
}

void zo_importer3d_updatefield(zo_timporter3d *builder)
{
    if (!builder)
        return;
    if (!builder->field)
        builder->field = zo_field_new();
    // The scene key's own value is the scene name, so builder->name serves both as the initial
    // value and as the place an edited name is copied to.
    zo_tfield *scene = nested(builder->field, "scene", builder->name, builder->name);
    syncscene(builder, scene);
    zo_tfield *materials = nested(builder->field, "materials", "field>", nullptr);
    // Entries are matched by name and not by position, so reordering materials loses nothing.
    // Entries whose name the builder does not have are left in the field untouched.
    for (int32_t i = 0; i < importer3d_count(builder->material); i++) {
        zo_timporter3dmaterial *m = importer3d_material(builder, i);
        syncmaterial(nested(materials, m->name, "field>", nullptr), m);
    }
    // Objects have a key of their own beside the materials, so an object and a material may share
    // a name.
    zo_tfield *objects = nested(builder->field, "objects", "field>", nullptr);
    for (int32_t i = 0; i < importer3d_count(builder->object); i++) {
        zo_timporter3dobject *o = importer3d_object(builder, i);
        syncobject(nested(objects, o->name, "field>", nullptr), o);
    }
}

/* ---------------------------------------------------------------- option editor */

enum { EDIT_FIELD, EDIT_UPDATE, EDIT_REBUILD, EDIT_QUIT };

// Starting from an empty field makes every key missing, so all are written from the builder. An
// edit not yet synchronised is lost: change scale in the field and rebuild at once, and the
// builder's old scale comes back; update first, and the new one survives.
static void rebuild(zo_timporter3d *builder)
{
    zo_field_free(builder->field);
    builder->field = zo_field_new();
    zo_importer3d_updatefield(builder);
}

void zo_importer3d_editfield(zo_timporter3d *builder)
{
    if (!builder || !builder->usefield)
        return;
    if (!builder->field)
        zo_importer3d_updatefield(builder);
    static const char *const entries[] = {"Edit field", "Update field", "Rebuild field",
                                          "Quit and import"};
    const int32_t white = zo_bitmap_pixelconvert24to16(255, 255, 255);
    for (;;) {
        // The list is filled again on each turn of the loop. The index serves as the EDIT_ value
        // compared below, so entries and the enum must keep the same order.
        for (int32_t i = 0; i < 4; i++)
            zo_winbox_addselect(i, entries[i], white);
        int32_t value = -1;
        char text[512];
        // A negative result means nothing was chosen and counts as quitting, so the options are
        // still synchronised and saved.
        if (zo_winbox_listselect(&value, text, -1, -1, 0) < 0)
            value = EDIT_QUIT;
        // The editor returns the field to keep, which replaces the builder's pointer. The
        // builder's settings do not change until the next update.
        if (value == EDIT_FIELD)
            builder->field = zo_winbox_field(builder->field, "Importer3d", nullptr, -1, -1);
        else if (value == EDIT_UPDATE)
            zo_importer3d_updatefield(builder);
        else if (value == EDIT_REBUILD)
            rebuild(builder);
        else
            break;
    }
    // Brings the last edits into the builder before the conversion uses it, and adds keys still
    // missing before the save.
    zo_importer3d_updatefield(builder);
    // Without a source file there is no path to save under, but the edited settings already apply
    // to this builder.
    if (!builder->sourcefile[0])
        return;
    char path[512];
    zo_importer3d_fieldpath(path, builder->sourcefile);
    // The error flag is global; clearing it keeps an earlier failure from being reported as a
    // failed save.
    zo_file_error = 0;
    zo_field_save(builder->field, path);
    if (zo_file_error != 0) {
        char message[512];
        zo_str_copy(message, "Error, options not saved: ");
        zo_str_append(message, path);
        importer3d_printred(message);
    }
}
