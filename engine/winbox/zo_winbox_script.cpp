// The window toolkit's script registration: one ordered table of its 153 script names,
// and the bindings of install, theme and fonts.
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_bindings.h"

static const char winbox_scriptsource[] = "zo_winbox_script.cpp";

// Bindings that forward: X(op, native, argument kinds, binding result type).
#define ZO_WINBOX_SCRIPT(X)                                                                        \
    X(ginstall, zo_winbox_ginstall, "o", int32_t)                                                  \
    X(install, zo_winbox_install, "", int32_t)                                                     \
    X(uninstall, zo_winbox_uninstall, "", int32_t)                                                 \
    X(getcolor0, zo_winbox_getcolor0, "", int32_t)                                                 \
    X(getcolor1, zo_winbox_getcolor1, "", int32_t)                                                 \
    X(getcolor2, zo_winbox_getcolor2, "", int32_t)                                                 \
    X(getcolor3, zo_winbox_getcolor3, "", int32_t)                                                 \
    X(getcolor4, zo_winbox_getcolor4, "", int32_t)                                                 \
    X(insertfont, zo_winbox_insertfont, "piii", int32_t)                                           \
    X(freefont, zo_winbox_freefont, "", int32_t)                                                   \
    X(getnamedfont, zo_winbox_getnamedfont, "t", int32_t)                                          \
    X(getfontname, zo_winbox_getfontname, "i", void *)                                             \
    X(replacefont, zo_winbox_replacefont, "piiii", int32_t)                                        \
    X(getfontsizex, zo_winbox_getfontsizex, "i", int32_t)                                          \
    X(getfontsizey, zo_winbox_getfontsizey, "i", int32_t)                                          \
    X(getfonttype, zo_winbox_getfonttype, "i", int32_t)                                            \
    X(getfontcellsize, zo_winbox_getfontcellsize, "ii", int32_t)                                   \
    X(getfonttextsize, zo_winbox_getfonttextsize, "it", int32_t)                                   \
    X(createicon, zo_winbox_createicon, "i", void *)                                               \
    X(getsyntaxcolorfont, zo_winbox_getsyntaxcolorfont, "ti", int32_t)                             \
    X(printfont, zo_winbox_printfont, "tiiii", int32_t)                                            \
    X(printfontextended, zo_winbox_printfontextended, "tiiiiiii", int32_t)                         \
    X(inputfont, zo_winbox_inputfont, "biiiiii", int32_t)                                          \
    X(inputfontdynamic, zo_winbox_inputfontdynamic, "biiiiii", int32_t)                            \
    X(printpasswordfont, zo_winbox_printpasswordfont, "tiiii", int32_t)                            \
    X(inputpasswordfont, zo_winbox_inputpasswordfont, "biiiiii", int32_t)

#define GEN_ZO_WINBOX_WRAP(op, fn, kinds, type)                                                    \
    ZO_VUBWRAP_DEFINE(winbox, winbox_scriptsource, op, fn, kinds)                                  \
    ZO_VUBWRAP_KINDS(zo_gwinbox_kinds_##op, kinds)                                                 \
    type zo_gwinbox_##op()                                                                         \
    {                                                                                              \
        return zo_vubw_winbox_##op::call();                                                        \
    }
ZO_WINBOX_SCRIPT(GEN_ZO_WINBOX_WRAP)
#undef GEN_ZO_WINBOX_WRAP

// The text documents' operations under the toolkit's names are bound by the text
// document module itself (zo_gwinbox_texteditor...).

// The registration table in order; a binding not built yet is null.
static const zo_tvubreg winbox_scripttable[ZO_WINBOX_NBSCRIPTNAME] = {
#define ZO_WINBOX_REGKIND_INT ZO_VUBREG_INT
#define ZO_WINBOX_REGKIND_VOID ZO_VUBREG_VOID
#define GEN_ZO_WINBOX_SCRIPTROW(op, kind, owner)                                                   \
    ZO_VUBREG_ENTRYKINDS("zo_winbox_" #op, ZO_WINBOX_REGKIND_##kind, &zo_gwinbox_##op,             \
                         zo_gwinbox_kinds_##op),
    ZO_WINBOX_SCRIPTNAMES(GEN_ZO_WINBOX_SCRIPTROW)
#undef GEN_ZO_WINBOX_SCRIPTROW
#undef ZO_WINBOX_REGKIND_INT
#undef ZO_WINBOX_REGKIND_VOID
};

#define GEN_ZO_WINBOX_SCRIPTCOUNT(op, kind, owner) +1
static_assert(0 ZO_WINBOX_SCRIPTNAMES(GEN_ZO_WINBOX_SCRIPTCOUNT) == ZO_WINBOX_NBSCRIPTNAME,
              "the toolkit registers 153 script names");
#undef GEN_ZO_WINBOX_SCRIPTCOUNT

void zo_winbox_ginstall(zo_tvub *script)
{
    for (const zo_tvubreg &entry : winbox_scripttable)
        if (entry.function)
            zo_vub_registertable(script, &entry, 1);
}

int32_t zo_winbox_getnbscriptfunction()
{
    int32_t count = 0;
    for (const zo_tvubreg &entry : winbox_scripttable)
        if (entry.function)
            count++;
    return count;
}

const char *zo_winbox_getscriptfunctionname(int32_t index)
{
    for (const zo_tvubreg &entry : winbox_scripttable)
        if (entry.function && index-- == 0)
            return entry.name;
    return nullptr;
}
