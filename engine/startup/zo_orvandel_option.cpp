// The engine option field: the 58 keys with their defaults in their fixed order,
// the options the engine object applies itself, and the 3D core's install from them.
#include "engine/startup/zo_orvandel.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

// The number is turned into text inside the name, so separator 0 is the key "---------- 0
// ----------". Each separator needs its own number, because keys are found and moved by name, and
// two rows with one name would compete for one key.
#define ZO_ORVANDEL_SEPARATOR(n)                                                                   \
    {                                                                                              \
        "---------- " #n " ----------", "", ""                                                     \
    }

// A row's index is also its key's position in the option field, so inserting a row shifts the ones
// after it. The row count must match ZO_ORVANDEL_NBOPTION: a row too many does not compile, and a
// row too few leaves a null name at the end.
static const struct {
    const char *name;
    // Default as text, used only when the field lacks the key. Commas separate the parts of a
    // compound value.
    const char *value;
    // Handed over only when the key is inserted; a key already in the field is not given this text
    // again.
    const char *control;
} zo_orvandel_optiontable[ZO_ORVANDEL_NBOPTION] = {
    {"orvandel_startupscreen", "0,0,32,\"\"", "string"},
    {"orvandel_debug", "1", "list(0,1,2)"},
    {"orvandel_profiler", "1", "bool"},
    {"orvandel_logfile", "0", "bool"},
    {"orvandel_viewmode", "0", "list(0,1,2)"},
    {"orvandel_pack", "5", "int1limit(0,5)"},
    {"orvandel_dithering", "1", "bool"},
    {"orvandel_quantization", "10", "int1limit(0,64)"},
    {"orvandel_octreedepth", "1", "int1limit(1,256)"},
    ZO_ORVANDEL_SEPARATOR(0),
    {"render_hardwarerender", "1", "bool"},
    {"render_hardwarestaticgeom", "1", "bool"},
    {"render_hardwaredynamicgeom", "1", "bool"},
    {"render_mode", "zbuffer", "list(zbuffer,wireframe)"},
    {"render_texturelimit", "2048", "list(0,64,128,256,512,1024,2048)"},
    {"render_multichannel", "1", "bool"},
    {"render_farclipping", "32767", "int1limit(17,8388352)"},
    {"render_fov", "2048", "int1limit(256,3000)"},
    {"render_facebuffer", "4096", "int1limit(100,10000000)"},
    {"render_backgroundcolor", "255,0,0,0", "color"},
    {"render_shadow", "1", "bool"},
    {"render_highquality", "0", "bool"},
    ZO_ORVANDEL_SEPARATOR(1),
    {"baseeditor_fastrendering", "1", "bool"},
    {"baseeditor_edgedface", "1", "bool"},
    {"baseeditor_displaygrid", "1", "bool"},
    {"baseeditor_displaycollision", "1", "bool"},
    {"baseeditor_displaypath", "1", "bool"},
    {"baseeditor_displaypathfind", "1", "bool"},
    {"baseeditor_displayeventbox", "1", "bool"},
    {"baseeditor_displaylight", "1", "bool"},
    {"baseeditor_animateactor", "0", "bool"},
    ZO_ORVANDEL_SEPARATOR(2),
    {"importer_optimizationlevel", "2", "int1limit,0,2"},
    {"importer_welding", "1", "bool"},
    {"importer_weldingsize", "32", "int1limit,1,16777216"},
    {"importer_skindepth", "0", "int1"},
    {"importer_ngonify", "2", "int1limit(0,2)"},
    {"importer_octree", "1", "bool"},
    {"importer_center", "xyz", "list(no,xyz,y,pivot)"},
    {"importer_scale", "256", "int1limit(1,99999)"},
    {"importer_texturecompression", "rgb", "list(rgb,paletted,zotc,dct,vq)"},
    {"importer_lightraytracing", "1", "bool"},
    {"importer_lightradiosity", "0", "bool"},
    {"importer_fastradiosity", "1", "bool"},
    {"importer_radiosityiteration", "1", "int1limit(1,99)"},
    {"importer_radiosityradius", "4", "int1limit(1,99999)"},
    {"importer_radiosityattenuation", "32", "int1limit(1,256)"},
    {"importer_cameraspeed", "256", "int1limit(0,65536)"},
    {"importer_quaternionspeed", "256", "int1limit(0,65536)"},
    {"importer_morphspeed", "256", "int1limit(0,65536)"},
    {"importer_ambientlight", "255,0,0,0", "color"},
    {"importer_releaselight", "1", "bool"},
    {"importer_smoothlight", "1", "bool"},
    {"importer_forcenormal", "0", "bool"},
    {"importer_releasefirstframe", "0", "bool"},
    ZO_ORVANDEL_SEPARATOR(3),
    // combined with each benchmark result into the check code of its report line
    {"orvandel_benchmarkcode", "795513284", "int1"},
};

// Separators count as options here: index 8 gives "orvandel_octreedepth" and index 9 gives
// "---------- 0 ----------".
const char *zo_orvandel_getoptionname(int32_t index)
{
    return index >= 0 && index < ZO_ORVANDEL_NBOPTION ? zo_orvandel_optiontable[index].name
                                                      : nullptr;
}

// Can be called again after the field was edited: values already present are kept, missing ones
// get their default, and the settings below are applied anew. Start-up calls it before choosing
// the screen mode, which is read from this field.
void zo_orvandel_updateoption()
{
    zo_tfield *field = zo_sys_getfield();
    // The file is read only while no field is held, so a later call works on the field in memory.
    // Engine shutdown frees that field and clears the pointer, which makes the next start load the
    // file again.
    if (!field) {
        field = zo_field_load("orvandel.fld");
        // Without a loaded file an empty field is used, and the loop below fills it with all the
        // defaults.
        if (!field)
            field = zo_field_new();
        zo_sys_setfield(field);
    }
    // Going upwards matters: once step i is done, positions 0 to i are settled and later moves
    // only take keys from behind them. A field holding just "render_fov" keeps that value and has
    // it moved to position 17, while keys unknown to the table end up after the 58.
    for (int32_t i = 0; i < ZO_ORVANDEL_NBOPTION; i++) {
        const auto &o = zo_orvandel_optiontable[i];
        if (!zo_field_getnamedkeyvalue(field, o.name))
            zo_field_insertkey(field, o.name, o.value, o.control);
        zo_field_movenamedkeytopos(field, o.name, i);
    }

    // The last argument selects a part of the value and is not a fallback: single values are read
    // with -1, compound ones such as the background colour with a part number.
    int32_t debug = zo_field_getnamedkeyint(field, "orvandel_debug", -1);
    // Any other number leaves the current debug mode as it was.
    if (debug >= 0 && debug <= 2)
        zo_sys_setdebugmode(debug);
    // Only 0 switches the profiler off; every other number switches it on. The log file option
    // below follows the same rule.
    if (zo_field_getnamedkeyint(field, "orvandel_profiler", -1) == 0)
        zo_profile_disable();
    else
        zo_profile_enable();
    if (zo_field_getnamedkeyint(field, "orvandel_logfile", -1) == 0)
        zo_sys_disablelog();
    else
        zo_sys_enablelog();
    zo_bitmap_setquantization(zo_field_getnamedkeyint(field, "orvandel_quantization", -1));
    // The option counts in 256ths, so the default 32 becomes 0.125. The division is done in
    // floating point, as an integer one would turn every size below 256 into 0.
    zo_eng3d_setweldingsize((float)zo_field_getnamedkeyint(field, "importer_weldingsize", -1) /
                            256.0f);
}

// The caller's flags are the starting point; the options add bits to them, and only bit 32 can be
// taken away. With the default options, flags 32 become 32 + 256 + 512 = 800.
void zo_orvandel_installeng3d(int32_t flags)
{
    zo_tfield *field = zo_sys_getfield();
    const char *mode = zo_field_getnamedkeyvalue(field, "render_mode");
    if (mode && zo_str_cmpcase(mode, "wireframe") == 0)
        flags |= 2;
    // This bit is set when the option is off, and only by the exact text "0"; a missing key leaves
    // it as the caller passed it.
    const char *multi = zo_field_getnamedkeyvalue(field, "render_multichannel");
    if (multi && zo_str_cmp(multi, "0") == 0)
        flags |= 4;
    // Here a missing key counts as on, unlike the two options above.
    const char *quality = zo_field_getnamedkeyvalue(field, "render_highquality");
    if (!quality || zo_str_cmp(quality, "0") != 0)
        flags |= 8;
    // Bit 32 is the caller's request: the option can withdraw it but does not add it when the
    // caller left it out.
    if ((flags & 32) && zo_field_getnamedkeyint(field, "render_hardwarerender", -1) == 0)
        flags &= ~32;
    // This bit and the next depend on their own options alone, even when bit 32 was just removed.
    if (zo_field_getnamedkeyint(field, "render_hardwarestaticgeom", -1) != 0)
        flags |= 256;
    if (zo_field_getnamedkeyint(field, "render_hardwaredynamicgeom", -1) != 0)
        flags |= 512;
    zo_eng3d_install((uint32_t)flags, zo_field_getnamedkeyint(field, "render_facebuffer", -1));
    // The bounds are the last pixels, not the sizes: an 800 by 600 screen gives 0 to 799 and 0 to
    // 599. They are taken from the screen at this moment, so its mode has to be set beforehand.
    zo_eng3d_setclipping(0, zo_screen_getsizex() - 1, 0, zo_screen_getsizey() - 1,
                         zo_field_getnamedkeyint(field, "render_farclipping", -1));
    zo_eng3d_setfov(zo_field_getnamedkeyint(field, "render_fov", -1));
    // the colour option holds alpha, red, green, blue
    zo_eng3d_setbackgroundcolor(zo_field_getnamedkeyint(field, "render_backgroundcolor", 1),
                                zo_field_getnamedkeyint(field, "render_backgroundcolor", 2),
                                zo_field_getnamedkeyint(field, "render_backgroundcolor", 3));
}

// The option field stays in place, so a later install reads the values it holds by then.
void zo_orvandel_uninstalleng3d()
{
    zo_eng3d_uninstall();
}
