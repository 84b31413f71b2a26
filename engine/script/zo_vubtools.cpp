// Script tools: the report of a script binding given a null object, and the
// installer that runs every engine module's script registration.
#include "engine/script/zo_vubtools.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_hashtable.h"
#include "engine/data/zo_list.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_treenode.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_crypt.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_memsecure.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/kernel/zo_virtualmem.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"

static int32_t zo_vubtools_nberror;

int32_t zo_vubtools_geterrorcount()
{
    return zo_vubtools_nberror;
}

void zo_vubtools_error(const char *file, int32_t line)
{
    char name[512];
    char text[512];
    char number[512];
    int32_t scriptline = 0;
    name[0] = 0;
    zo_vubtools_nberror++;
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
    // the break into the script debugger is requested once the debugger exists
}

// The modules' registrations, in the installer's order (modules not built yet are
// absent; each joins at its place when it arrives).
#define ZO_VUBTOOLS_MODULES(X)                                                                     \
    X(zo_array_ginstall)                                                                           \
    X(zo_crunch_ginstall)                                                                          \
    X(zo_crypt_ginstall)                                                                           \
    X(zo_driver_ginstall) X(zo_dsp_ginstall) X(zo_file_ginstall) X(zo_filechunck_ginstall)         \
        X(zo_filememory_ginstall) X(zo_vub_bindginstall) X(zo_list_ginstall) X(zo_lowmem_ginstall) \
            X(zo_mem_ginstall) X(zo_memarray_ginstall) X(zo_memsecure_ginstall)                    \
                X(zo_packfile_ginstall) X(zo_str_ginstall) X(zo_unicode_ginstall)                  \
                    X(zo_sys_ginstall) X(zo_virtualmem_ginstall) X(zo_winbox_consolginstall)       \
                        X(zo_xarray_ginstall) X(zo_hashtable_ginstall) X(zo_treenode_ginstall)     \
                            X(zo_plugin_ginstall)

static int32_t zo_gvubtools_ginstall();
static int32_t zo_gvubtools_registerplugincallback();

void zo_vubtools_ginstall(zo_tvub *script)
{
    if (!script)
        return;
    if (script == (zo_tvub *)1)
        script = nullptr;
#define GEN_ZO_VUBTOOLS_CALL(fn) fn(script);
    ZO_VUBTOOLS_MODULES(GEN_ZO_VUBTOOLS_CALL)
#undef GEN_ZO_VUBTOOLS_CALL
    static const zo_tvubreg table[] = {
        ZO_VUBREG_ENTRY("zo_vubtools_ginstall", ZO_VUBREG_INT, &zo_gvubtools_ginstall),
        ZO_VUBREG_ENTRY("zo_vubtools_registerplugincallback", ZO_VUBREG_INT,
                        &zo_gvubtools_registerplugincallback),
    };
    zo_vub_registertable(script, table, 2);
}

void zo_vubtools_registerplugincallback()
{
    zo_vubtools_ginstall((zo_tvub *)1);
}

static int32_t zo_gvubtools_ginstall()
{
    void *script = nullptr;
    zo_vub_getargumentvoid(0, &script);
    zo_vubtools_ginstall((zo_tvub *)script);
    return 0;
}

static int32_t zo_gvubtools_registerplugincallback()
{
    zo_vubtools_registerplugincallback();
    return 0;
}
