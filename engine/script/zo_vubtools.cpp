// Script tools: their state, the report of a script binding given a null object, the
// counted console print, the debugger's entry, and the installer that runs every
// engine module's script registration.
#include "engine/script/zo_vubtools.h"

#include <cstdio>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_fog.h"
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/base/zo_physic.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_projectile.h"
#include "engine/base/zo_weapon.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_hashtable.h"
#include "engine/data/zo_list.h"
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_treenode.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_crypt.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_memsecure.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/kernel/zo_virtualmem.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_network.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_soundmixer.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_help.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

// Keeps one shared state record for the script tools and gives scripts and engine code console
// printing, error reporting, a debugger entry and registration of script functions. Install must
// run first, since it clears the record that the print counter, flags and error counters live in.
// Printed text goes to the console window, which is brought up after every eighth counted print.
// Registration passes one script pointer to each module in a fixed order, then adds the tools' own
// functions from a table whose wrappers are generated by macro.
static zo_tvubtools vubtools_state;
// The pointer is const and refers to a static object, so it is never null and stays valid for the
// whole run; the functions here use it without a check.
zo_tvubtools *const ptr_tvubtools = &vubtools_state;

// Zeroes the whole record in one go, so every counter starts at 0, the flags are clear and the
// include reader is null. It overwrites pointers without releasing what they refer to, so anything
// gathered earlier has to be freed through uninstall before this runs again.
void zo_vubtools_install()
{
    zo_dsp_fill(ptr_tvubtools, 0, (int32_t)sizeof(zo_tvubtools));
}

void zo_vubtools_uninstall()
{
    // the buffer goes with the engine: a source gathered and never compiled would
    // otherwise outlive it
    zo_vubtools_freesource();
    // Drops the reader so that no later include goes through a callback whose owner may be gone.
    // The flags and counters are left as they are; the next install is what clears them.
    ptr_tvubtools->includereader = nullptr;
}

// Shows the console window once at its default place, without waiting (a plug-in
// in the toolkit's snapshot hook takes the window's place).
static void vubtools_showconsol()
{
    zo_winbox_showconsol(-1, -1);
}

// The common end of the counted prints: the int, float and pointer forms build one string and pass
// it here. A null text prints as an empty line and still counts.
void zo_vubtools_print(const char *text)
{
    zo_winbox_printconsol(text ? text : "");
    // The counter runs from 1 to 7 and goes back to 0 on the eighth call, so the window is shown
    // on calls 8, 16, 24 and so on. Lines sent straight to zo_winbox_printconsol, as the error
    // report does, do not move it.
    if (++ptr_tvubtools->nbprintline >= 8) {
        ptr_tvubtools->nbprintline = 0;
        vubtools_showconsol();
    }
}

// Builds the label, a colon and the decimal value with no spaces, so "lives" and 3 print as
// "lives:3". A null label leaves just ":3". The label and number share one buffer of ZO_STR_SIZE
// characters, so the label has to leave room for the number.
void zo_vubtools_printint(const char *label, int32_t value)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, label ? label : "");
    zo_str_append(text, ":");
    zo_str_appenddec(text, value);
    zo_vubtools_print(text);
}

void zo_vubtools_printfloat(const char *label, float value)
{
    char text[ZO_STR_SIZE];
    char number[ZO_STR_SIZE];
    zo_str_copy(text, label ? label : "");
    zo_str_append(text, ":");
    // The conversion writes to a buffer of its own, because it fills its target from the start and
    // would otherwise overwrite the label.
    zo_str_floattodec(number, value);
    zo_str_append(text, number);
    zo_vubtools_print(text);
}

// Prints the pointer's value only; it is never dereferenced, so null and stale pointers can be
// passed and null prints as 0.
void zo_vubtools_printvoid(const char *label, void *value)
{
    char text[ZO_STR_SIZE];
    char number[32];
    zo_str_copy(text, label ? label : "");
    zo_str_append(text, ":");
    // The address is shown as a signed decimal, not hexadecimal, so one with its top bit set
    // appears negative. The longest 64-bit result has 20 characters including the sign, which fits
    // the 32-byte buffer with its terminator.
    std::snprintf(number, sizeof(number), "%lld", (long long)(intptr_t)value);
    zo_str_append(text, number);
    zo_vubtools_print(text);
}

// The module's size is the memory in use after its load less that before; the
// classes it added are released again, the last loaded first.
void zo_vubtools_printvuxmemory(const char *name)
{
    zo_winbox_printconsol("Calculating vux memory...");
    // Both readings must come before the load: the memory figure is the base for the difference,
    // and the class count is the index that the first newly added class will get.
    int32_t before = zo_lowmem_getused();
    int32_t first = zo_vub_getnbclass();
    zo_winbox_printconsol("Loading vux...");
    zo_vub_load(name);
    // Taken before the classes are freed, since afterwards the memory they occupy would no longer
    // be counted. It also covers whatever else the load allocated, not just the classes.
    int32_t size = zo_lowmem_getused() - before;
    char text[ZO_STR_SIZE];
    // Going down from the end keeps the remaining indexes valid while entries are removed. With 5
    // classes before the load and 8 after it, this frees indexes 7, 6 and 5 and leaves 0 to 4
    // alone. If the load added nothing, the loop does not run.
    for (int32_t i = zo_vub_getnbclass() - 1; i >= first; i--) {
        zo_tvub *script = zo_vub_getindexedclass(i);
        if (!script)
            continue;
        // The message is built and printed before the free because the class name is read from the
        // class itself.
        zo_str_copy(text, "Freeing class ");
        zo_str_append(text, zo_vub_getclassname(script));
        zo_str_append(text, "...");
        zo_winbox_printconsol(text);
        zo_vub_free(script);
    }
    zo_str_copy(text, "Vux total memory size:");
    zo_str_appenddec(text, size);
    zo_winbox_printconsol(text);
}

// Setting the flags also starts a new count of found errors, even when the flags do not change.
// The separate count of execution errors, nberror, is not touched.
void zo_vubtools_setflag(int32_t flags)
{
    ptr_tvubtools->flags = flags;
    ptr_tvubtools->nberrorfound = 0;
}

int32_t zo_vubtools_getnberrorfound()
{
    return ptr_tvubtools->nberrorfound;
}

// Chooses one of three front ends: a plug-in hook if one is set, a text listing in console mode,
// otherwise the debugger window. The hook is tested first, so it also takes over in console mode.
int32_t zo_vubtools_debugger(zo_tvub *script, int32_t index)
{
    zo_tplugincallback *hook = zo_plugin_gethook(ZO_HOOK_zo_vubtools_debuggercb);
    if (hook) {
        // The parameters are placed in numbered slots before the run, script in 0 and index in 1,
        // and the hook's own integer result becomes the debugger's result.
        zo_plugin_callbacksetvoidparameter(0, script);
        zo_plugin_callbacksetintparameter(1, index);
        return zo_plugin_callbackrunintfunction(hook);
    }
    if (zo_driver_isconsolemode() == 1) {
        zo_vubtools_debuggerlisting(script, index);
        // The listing yields no choice to hand back, so console mode answers with the fixed value
        // -2.
        return -2;
    }
    return zo_vubtools_debuggerwindow(script, index);
}

// Counts the reports made through zo_vubtools_error since install. This is a different counter
// from the one zo_vubtools_getnberrorfound returns, and setting the flags does not reset it.
int32_t zo_vubtools_geterrorcount()
{
    return ptr_tvubtools->nberror;
}

// Reports a failure from both sides: the script class and line being executed, and the C file and
// line passed by the caller. It returns normally, so the caller still has to leave its own work in
// a sane way.
void zo_vubtools_error(const char *file, int32_t line)
{
    char name[512];
    char text[512];
    char number[512];
    int32_t scriptline = 0;
    // The name starts empty and the line at 0, so the report still has defined values if the
    // lookup below leaves them unset.
    name[0] = 0;
    ptr_tvubtools->nberror++;
    zo_vub_getcurrentclass(name, nullptr, nullptr, &scriptline);
    zo_winbox_printconsol("Vub execution error detected:");
    zo_str_copy(text, "  Error VUB namespace:\"");
    zo_str_append(text, name);
    zo_str_append(text, "\"");
    zo_winbox_printconsol(text);
    zo_str_copy(text, "  Error VUB line:");
    zo_str_inttodec(number, scriptline);
    zo_str_append(text, number);
    zo_winbox_printconsol(text);
    zo_str_copy(text, "  Error C file:\"");
    zo_str_append(text, file ? file : "");
    zo_str_append(text, "\"");
    zo_winbox_printconsol(text);
    zo_str_copy(text, "  Error C line:");
    zo_str_inttodec(number, line);
    zo_str_append(text, number);
    zo_winbox_printconsol(text);
    // Comes last so that the whole report is on the console before the breakpoint is requested.
    zo_vub_setbreakpoint();
}

// The modules' registrations, in the installer's order; a later registration of a
// name replaces an earlier one, so the order decides. The string arrays register with
// the strings, the console and the text editor at the window toolkit's place.
// clang-format off
#define ZO_VUBTOOLS_MODULES(X) \
    X(zo_orvandel_ginstall) \
    X(zo_array_ginstall) \
    X(zo_bitmap_ginstall) \
    X(zo_crunch_ginstall) \
    X(zo_crypt_ginstall) \
    X(zo_driver_ginstall) \
    X(zo_dsp_ginstall) \
    X(zo_eng3d_ginstall) \
    X(zo_file_ginstall) \
    X(zo_filechunck_ginstall) \
    X(zo_filememory_ginstall) \
    X(zo_filevirtual_ginstall) \
    X(zo_network_ginstall) \
    X(zo_base_ginstall) \
    X(zo_actor_ginstall) \
    X(zo_physic_ginstall) \
    X(zo_automat_ginstall) \
    X(zo_model_ginstall) \
    X(zo_player_ginstall) \
    X(zo_localizer_ginstall) \
    X(zo_projectile_ginstall) \
    X(zo_eventbox_ginstall) \
    X(zo_light_ginstall) \
    X(zo_particle_ginstall) \
    X(zo_videostream_ginstall) \
    X(zo_weapon_ginstall) \
    X(zo_baseed_ginstall) \
    X(zo_wbuilder_ginstall) \
    X(zo_groundgenerator_ginstall) \
    X(zo_vub_ginstall) \
    X(zo_help_ginstall) \
    X(zo_joystick_ginstall) \
    X(zo_keyboard_ginstall) \
    X(zo_field_ginstall) \
    X(zo_list_ginstall) \
    X(zo_kolvane_ginstall) \
    X(zo_grapheditor_ginstall) \
    X(zo_material3d_ginstall) \
    X(zo_lowmem_ginstall) \
    X(zo_mem_ginstall) \
    X(zo_memarray_ginstall) \
    X(zo_memsecure_ginstall) \
    X(zo_mouse_ginstall) \
    X(zo_obj3d_ginstall) \
    X(zo_octree_ginstall) \
    X(zo_packfile_ginstall) \
    X(zo_path_ginstall) \
    X(zo_pathfind_ginstall) \
    X(zo_screen_ginstall) \
    X(zo_fog_ginstall) \
    X(zo_shadow3d_ginstall) \
    X(zo_sound_ginstall) \
    X(zo_soundmixer_ginstall) \
    X(zo_scn3d_ginstall) \
    X(zo_geom_ginstall) \
    X(zo_str_ginstall) \
    X(zo_stringarray_ginstall) \
    X(zo_unicode_ginstall) \
    X(zo_sys_ginstall) \
    X(zo_profile_ginstall) \
    X(zo_render_ginstall) \
    X(zo_virtualmem_ginstall) \
    X(zo_font_ginstall) \
    X(zo_winbox_ginstall) \
    X(zo_world3d_ginstall) \
    X(zo_skin_ginstall) \
    X(zo_xarray_ginstall) \
    X(zo_hashtable_ginstall) \
    X(zo_treenode_ginstall) \
    X(zo_importer3d_ginstall) \
    X(zo_converter3d_ginstall) \
    X(zo_plugin_ginstall)
// clang-format on

static int32_t vubtools_ginstallscript();
// Both wrappers are declared ahead because the installer's table needs their addresses, while
// their bodies further down lead back to the installer.
static int32_t vubtools_registerplugincallbackscript();

static const char vubtools_source[] = "zo_vubtools";

// Lets a script obtain the address of the debugger entry. Calling zo_vubtools_debugger from a
// script therefore returns a function pointer and does not open the debugger, which is why its row
// takes no arguments and has a VOID result.
static void *vubtools_debuggeraddress()
{
    return (void *)&zo_vubtools_debugger;
}

// The tools' own script functions in the order they are registered, last of all:
// X(name, native, argument kinds, result kind). ginstall and registerplugincallback
// have wrappers of their own.
#define ZO_VUBTOOLS_SCRIPT(X)                                                                      \
    X(install, zo_vubtools_install, "", INT)                                                       \
    X(uninstall, zo_vubtools_uninstall, "", INT)                                                   \
    X(command, zo_vubtools_command, "t", INT)                                                      \
    X(readline, zo_vubtools_readline, "iibI", INT)                                                 \
    X(readvub, zo_vubtools_readvub, "tIP", INT)                                                    \
    X(compile, zo_vubtools_compile, "t", VOID)                                                     \
    X(loadvub, zo_vubtools_loadvub, "t", VOID)                                                     \
    X(setflag, zo_vubtools_setflag, "i", INT)                                                      \
    X(getnberrorfound, zo_vubtools_getnberrorfound, "", INT)                                       \
    X(print, zo_vubtools_print, "t", INT)                                                          \
    X(printint, zo_vubtools_printint, "ti", INT)                                                   \
    X(printfloat, zo_vubtools_printfloat, "tf", INT)                                               \
    X(printvoid, zo_vubtools_printvoid, "tp", INT)                                                 \
    X(includevub, zo_vubtools_includevub, "t", INT)                                                \
    X(includegph, zo_vubtools_includegph, "t", INT)                                                \
    X(loadstandardprecompiledheader, zo_vubtools_loadstandardprecompiledheader, "", INT)           \
    X(precompilegph, zo_vubtools_precompilegph, "t", INT)                                          \
    X(compilevub, zo_vubtools_compilevub, "t", INT)                                                \
    X(linkvux, zo_vubtools_linkvux, "tt", INT)                                                     \
    X(printvuxmemory, zo_vubtools_printvuxmemory, "t", INT)                                        \
    X(packvuz, zo_vubtools_packvuz, "tt", INT)                                                     \
    X(killfile, zo_vubtools_killfile, "t", INT)                                                    \
    X(convertbintoc, zo_vubtools_convertbintoc, "ttt", INT)                                        \
    X(convertbintovub, zo_vubtools_convertbintovub, "ttt", INT)                                    \
    X(debugger, vubtools_debuggeraddress, "", VOID)
// Drops the result kind, which the wrapper does not need. The kind that gets registered is the one
// written in the installer's table, so a change of result kind has to be made in both places.
#define ZO_VUBWRAP_DEFINE_vubtools(name, fn, kinds, kind)                                          \
    ZO_VUBWRAP_DEFINE(vubtools, vubtools_source, name, fn, kinds)
// Generates one wrapper and one argument-kind string per entry, and the table rows refer to them
// by name. A row without an entry here fails to compile, but an entry without a row compiles and
// is simply not registered.
ZO_VUBTOOLS_SCRIPT(ZO_VUBWRAP_DEFINE_vubtools)
#undef ZO_VUBWRAP_DEFINE_vubtools

void zo_vubtools_ginstall(zo_tvub *script)
{
    // Null is refused, while the value 1 is a marker meaning "install with a null script". The
    // marker must be turned into null before the modules run, because 1 is not a usable address.
    if (!script)
        return;
    if (script == (zo_tvub *)1)
        script = nullptr;
// Expands to one plain call per module, each given the same script pointer, null included.
#define GEN_ZO_VUBTOOLS_CALL(fn) fn(script);
    ZO_VUBTOOLS_MODULES(GEN_ZO_VUBTOOLS_CALL)
#undef GEN_ZO_VUBTOOLS_CALL
    // in the order of the tools' script names
#define VUBTOOLS_ROW(name, kind)                                                                   \
    ZO_VUBREG_ENTRYKINDS("zo_vubtools_" #name, ZO_VUBREG_##kind, &zo_vubw_vubtools_##name::call,   \
                         zo_vubk_vubtools_##name)
    static const zo_tvubreg table[] = {
        VUBTOOLS_ROW(install, INT),
        VUBTOOLS_ROW(uninstall, INT),
        ZO_VUBREG_ENTRYKINDS("zo_vubtools_ginstall", ZO_VUBREG_INT, &vubtools_ginstallscript, "p"),
        VUBTOOLS_ROW(command, INT),
        ZO_VUBREG_ENTRYKINDS("zo_vubtools_registerplugincallback", ZO_VUBREG_INT,
                             &vubtools_registerplugincallbackscript, ""),
        VUBTOOLS_ROW(readline, INT),
        VUBTOOLS_ROW(readvub, INT),
        VUBTOOLS_ROW(compile, VOID),
        VUBTOOLS_ROW(loadvub, VOID),
        VUBTOOLS_ROW(setflag, INT),
        VUBTOOLS_ROW(getnberrorfound, INT),
        VUBTOOLS_ROW(print, INT),
        VUBTOOLS_ROW(printint, INT),
        VUBTOOLS_ROW(printfloat, INT),
        VUBTOOLS_ROW(printvoid, INT),
        VUBTOOLS_ROW(includevub, INT),
        VUBTOOLS_ROW(includegph, INT),
        VUBTOOLS_ROW(loadstandardprecompiledheader, INT),
        VUBTOOLS_ROW(precompilegph, INT),
        VUBTOOLS_ROW(compilevub, INT),
        VUBTOOLS_ROW(linkvux, INT),
        VUBTOOLS_ROW(printvuxmemory, INT),
        VUBTOOLS_ROW(packvuz, INT),
        VUBTOOLS_ROW(killfile, INT),
        VUBTOOLS_ROW(convertbintoc, INT),
        VUBTOOLS_ROW(convertbintovub, INT),
        VUBTOOLS_ROW(debugger, VOID),
    };
#undef VUBTOOLS_ROW
    // The row count comes from the table's size, so adding or removing a row needs no other change
    // here. The script may be null at this point, when the caller passed the marker.
    zo_vub_registertable(script, table, (int32_t)(sizeof(table) / sizeof(table[0])));
}

// Runs the full installation with a null script; passing null directly would make the installer
// return at once.
void zo_vubtools_registerplugincallback()
{
    zo_vubtools_ginstall((zo_tvub *)1);
}

static int32_t vubtools_ginstallscript()
{
    // Starts as null so that, if no argument is stored, the installer returns without registering
    // anything.
    void *script = nullptr;
    zo_vub_getargumentvoid(0, &script);
    zo_vubtools_ginstall((zo_tvub *)script);
    return 0;
}

// Script side of the call above; it takes no arguments and answers 0, to match its INT row in the
// table.
static int32_t vubtools_registerplugincallbackscript()
{
    zo_vubtools_registerplugincallback();
    return 0;
}
