// Fuzz target of the engine's option field load: the input is the bytes of
// orvandel.fld. Whatever the file holds, the option field ends with the engine's
// options first, in their fixed order, and the 3D core is installed from it and removed.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_filememory_directinstall("orvandel.fld", data, (int32_t)size);
    zo_orvandel_updateoption();
    zo_filememory_uninstall("orvandel.fld");
    zo_tfield *field = zo_sys_getfield();
    if (!field || field->nbkey < ZO_ORVANDEL_NBOPTION)
        abort();
    for (int32_t i = 0; i < ZO_ORVANDEL_NBOPTION; i++) {
        const zo_tfieldkey &k = field->key[i];
        if (k.name[ZO_FIELD_NAMESIZE - 1] || k.value[ZO_FIELD_VALUESIZE - 1] ||
            zo_str_cmpcase(k.name, zo_orvandel_getoptionname(i)) != 0)
            abort();
    }
    zo_orvandel_installeng3d(0);
    zo_orvandel_uninstalleng3d();
    zo_field_free(field);
    zo_sys_setfield(nullptr);
    zo_sys_setdebugmode(0);
    zo_sys_disablelog();
    filefuzz_checkclean();
    return 0;
}
