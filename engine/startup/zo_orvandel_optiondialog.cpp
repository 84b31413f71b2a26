// The engine object's dialogs on the window toolkit: the option field edited in the
// field editor, and plug-ins loaded from a script the user chooses.
#include "engine/startup/zo_orvandel.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

void zo_orvandel_option()
{
    // the editor frees the field it replaces by a loaded one: keep its answer at once
    zo_sys_setfield(zo_winbox_field(zo_sys_getfield(), "Orvandel options", nullptr, -1, -1));
    zo_orvandel_updateoption();
}

zo_tvub *zo_orvandel_loadvub()
{
    char path[ZO_STR_SIZE] = {0};
    zo_winbox_fileselect("Load Vub", "vub,vux,vuz", path, -1, -1);
    if (!path[0])
        return nullptr;
    return zo_vubtools_loadvub(path);
}

void zo_orvandel_pluginload()
{
    zo_orvandel_insertplugin(zo_orvandel_loadvub());
}
