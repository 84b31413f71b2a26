// The engine's dialogs over its script plug-ins: close plug-ins chosen in a selector,
// and run a label of one chosen in a list.
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Every plug-in's "getname" text as a pending selector entry, in list order.
static void orvandel_pluginlist()
{
    for (int32_t i = 0; i < zo_orvandel_getnbplugin(); i++) {
        zo_tvub *script = zo_orvandel_getindexedplugin(i);
        int32_t index = zo_vub_getlabeladress(script, "getname");
        if (index >= 0)
            zo_vub_execute(script, index, 0, 0.0f, nullptr);
        zo_winbox_addselect(i, index >= 0 ? (const char *)zo_vub_getvariablearesult() : nullptr, 0);
    }
}

void zo_orvandel_pluginclose()
{
    for (;;) {
        orvandel_pluginlist();
        int32_t chosen = zo_winbox_select("Close plugin", nullptr, nullptr, -1, -1, 0);
        if (chosen == -1)
            return;
        zo_orvandel_deleteplugin(chosen);
    }
}

int32_t zo_orvandel_pluginlaunch(const char *label, int32_t *value, float *fvalue, void **pvalue)
{
    orvandel_pluginlist();
    int32_t chosen = zo_winbox_listselect(nullptr, nullptr, -1, -1, 0);
    if (chosen == -1)
        return 0;
    zo_tvub *script = zo_orvandel_getindexedplugin(chosen);
    if (!label || !label[0])
        label = "main";
    int32_t index = script ? zo_vub_getlabeladress(script, label) : -1;
    if (index < 0)
        return 0;
    zo_vub_execute(script, index, value ? *value : 0, fvalue ? *fvalue : 0.0f,
                   pvalue ? *pvalue : nullptr);
    if (value)
        *value = zo_vub_getvariabledresult();
    if (fvalue)
        *fvalue = zo_vub_getvariablefresult();
    if (pvalue)
        *pvalue = zo_vub_getvariablearesult();
    return 1;
}
