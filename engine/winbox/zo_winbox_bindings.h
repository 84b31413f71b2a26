// Every script function of the window toolkit, in registration order:
// X(op, kind, owner) registers "zo_winbox_<op>" bound to zo_gwinbox_<op>, kind INT
// (binding returns int32_t) or VOID (binding returns void *). Owner HERE: defined with
// the toolkit's core; LATER: defined by the toolkit part that provides it, and skipped
// by the registration while it does not exist (its binding is declared weak).
#pragma once

#include <cstdint>

// clang-format off
#define ZO_WINBOX_SCRIPTNAMES(X) \
    X(ginstall, INT, HERE) X(install, INT, HERE) X(uninstall, INT, HERE) \
    X(getcolor0, INT, HERE) X(getcolor1, INT, HERE) X(getcolor2, INT, HERE) \
    X(getcolor3, INT, HERE) X(getcolor4, INT, HERE) \
    X(insertfont, INT, HERE) X(freefont, INT, HERE) X(getnamedfont, INT, HERE) \
    X(getfontname, VOID, HERE) X(replacefont, INT, HERE) X(getfontsizex, INT, HERE) \
    X(getfontsizey, INT, HERE) X(getfonttype, INT, HERE) X(getfontcellsize, INT, HERE) \
    X(getfonttextsize, INT, HERE) X(createicon, VOID, HERE) X(getsyntaxcolorfont, INT, HERE) \
    X(printfont, INT, HERE) X(printfontextended, INT, HERE) X(inputfont, INT, HERE) \
    X(inputfontdynamic, INT, HERE) X(printpasswordfont, INT, HERE) \
    X(inputpasswordfont, INT, HERE) \
    X(createmenu, VOID, LATER) X(freemenu, INT, LATER) X(addmenu, INT, LATER) \
    X(getmenu, INT, LATER) X(drawmenu, INT, LATER) X(rollchildmenu, INT, LATER) \
    X(rollmenu, INT, LATER) X(menu, INT, LATER) X(menudynamic, INT, LATER) \
    X(fileselect, INT, LATER) \
    X(system, INT, LATER) X(request, INT, LATER) X(installprogress, VOID, LATER) \
    X(progress, INT, LATER) X(uninstallprogress, INT, LATER) X(screenselect, INT, LATER) \
    X(printconsol, INT, HERE) X(printcolorconsol, INT, HERE) X(printdirectconsol, INT, HERE) \
    X(getconsolnbline, INT, HERE) X(getconsolline, INT, HERE) \
    X(consol, INT, LATER) X(showconsol, INT, LATER) X(showdirectconsol, INT, LATER) \
    X(directconsol, INT, LATER) \
    X(addselect, INT, LATER) X(getnbselect, INT, LATER) X(getselect, INT, LATER) \
    X(select, INT, LATER) X(listselect, INT, LATER) X(freeselect, INT, LATER) \
    X(createtreeselect, VOID, LATER) X(addtreeselect, INT, LATER) \
    X(getnbtreeselect, INT, LATER) X(gettreeselect, INT, LATER) X(treeselect, INT, LATER) \
    X(closetreeselect, INT, LATER) \
    X(field, VOID, LATER) \
    X(selectcolor, INT, LATER) \
    X(windowcreate, VOID, LATER) X(windowdisplay, INT, LATER) X(windowrefresh, INT, LATER) \
    X(windowtest, INT, LATER) X(windowtestdynamic, INT, LATER) \
    X(windowgetpixel, INT, LATER) X(windowdrawpixel, INT, LATER) X(windowdrawline, INT, LATER) \
    X(windowdrawbox, INT, LATER) X(windowdrawbitmap, INT, LATER) \
    X(windowdrawbitmapblock, INT, LATER) X(windowprint, INT, LATER) X(windowinput, INT, LATER) \
    X(windowprintpassword, INT, LATER) X(windowinputpassword, INT, LATER) \
    X(windowkill, INT, LATER) X(windowcreatebitmap, VOID, LATER) \
    X(windowcreatetextressource, INT, LATER) X(windowcreatecheckboxressource, INT, LATER) \
    X(windowcreateinvcheckboxressource, INT, LATER) X(windowcreatebuttonressource, INT, LATER) \
    X(windowcreateinvisiblebuttonressource, INT, LATER) \
    X(windowcreateintinputressource, INT, LATER) X(windowcreatecharinputressource, INT, LATER) \
    X(windowcreatelineressource, INT, LATER) X(windowcreatecolorressource, INT, LATER) \
    X(windowcreateboxressource, INT, LATER) X(windowcreateblackboxressource, INT, LATER) \
    X(windowcreatewhiteboxressource, INT, LATER) X(windowcreategroupboxressource, INT, LATER) \
    X(windowcreatehscrollerressource, INT, LATER) X(windowcreatevscrollerressource, INT, LATER) \
    X(windowcreatesimplebuttonressource, INT, LATER) \
    X(windowcreatecharpasswordinputressource, INT, LATER) \
    X(windowgetposxressource, INT, LATER) X(windowgetposyressource, INT, LATER) \
    X(windowgetsizexressource, INT, LATER) X(windowgetsizeyressource, INT, LATER) \
    X(windowgetrealposxressource, INT, LATER) X(windowgetrealposyressource, INT, LATER) \
    X(windowtestressource, INT, LATER) \
    X(windowgetposx, INT, LATER) X(windowgetposy, INT, LATER) X(windowsetpos, INT, LATER) \
    X(windowgetheadsizex, INT, LATER) X(windowgetheadsizey, INT, LATER) \
    X(windowgetuserposx, INT, LATER) X(windowgetuserposy, INT, LATER) \
    X(modify, INT, LATER) X(stringmodify, INT, LATER) X(idmodify, INT, LATER) \
    X(passwordmodify, INT, LATER) \
    X(texteditornew, VOID, HERE) X(texteditorload, VOID, HERE) \
    X(texteditorloadchunck, VOID, HERE) X(texteditorsave, INT, HERE) \
    X(texteditorsavechunck, INT, HERE) X(texteditorloadtxt, VOID, HERE) \
    X(texteditorsavetxt, INT, HERE) X(texteditorfree, INT, HERE) \
    X(texteditorcreatefrombuffer, VOID, HERE) X(texteditorcrunch, INT, HERE) \
    X(texteditorencrypt, INT, HERE) X(texteditordecrypt, INT, HERE) \
    X(texteditorcopy, VOID, HERE) X(texteditorcmp, INT, HERE) X(texteditorcmpcase, INT, HERE) \
    X(texteditorgetname, VOID, HERE) X(texteditorsetname, INT, HERE) \
    X(texteditorinsertline, INT, HERE) X(texteditordeleteline, INT, HERE) \
    X(texteditorinsertblock, INT, HERE) X(texteditordeleteblock, INT, HERE) \
    X(texteditorinsertbitmap, INT, HERE) X(texteditordeletebitmap, INT, HERE) \
    X(texteditorgetnbbitmap, INT, HERE) X(texteditorgetptrbitmap, VOID, HERE) \
    X(texteditorgetline, INT, HERE) X(texteditorsetline, INT, HERE) \
    X(texteditorgetnbline, INT, HERE) X(texteditordeleteallline, INT, HERE) \
    X(texteditorconverttobuffer, INT, HERE) X(texteditorgetstartupcursor, INT, HERE) \
    X(texteditorsetstartupcursor, INT, HERE) \
    X(texteditorcreatetreeselect, VOID, LATER) X(texteditor, INT, LATER) \
    X(windoweditor, INT, LATER) X(memoryedit, INT, LATER)
// clang-format on

enum { ZO_WINBOX_NBSCRIPTNAME = 153 };

// The kind column of the list is pasted onto ZO_WINBOX_BINDINGTYPE_ to choose the return type, so
// its word must match one of these macro suffixes exactly. X(getcolor0, INT, HERE) becomes
// "int32_t zo_gwinbox_getcolor0();". Because kind is an operand of ##, it is pasted unexpanded,
// and a platform header that defines INT or VOID as a macro does not disturb the list. A further
// kind needs its own macro here before an entry can use it.
#define ZO_WINBOX_BINDINGTYPE_INT int32_t
// VOID means an untyped pointer result, not the absence of one: X(createmenu, VOID, LATER)
// declares "void *zo_gwinbox_createmenu()". A part that includes this header and defines the
// binding with another return type fails to compile, since C++ functions cannot differ in return
// type alone. A part that does not include it gets no such check, because the usual ABIs leave the
// return type of a plain function out of its symbol name.
#define ZO_WINBOX_BINDINGTYPE_VOID void *
#define ZO_WINBOX_BINDINGATTR_HERE
// A weak function that no object defines still links and its address is null, so a LATER binding
// must be compared with null before it is called. HERE adds nothing, so using an undefined HERE
// binding stays a link error. A weak reference alone does not make the linker take an object out
// of a static library; a LATER part kept in one needs some other reference to be linked in.
#define ZO_WINBOX_BINDINGATTR_LATER __attribute__((weak))

// Bindings of the other toolkit parts: null until their part defines them.
#define GEN_ZO_WINBOX_BINDINGDECL(op, kind, owner)                                                 \
    ZO_WINBOX_BINDINGTYPE_##kind zo_gwinbox_##op() ZO_WINBOX_BINDINGATTR_##owner;
// One pass over the list declares the bindings, so an entry added to the list gets its prototype
// here without further work. The empty parentheses declare functions without parameters: a part
// that defined one with parameters would create a separate overload, and the weak declaration
// would stay null. An entry moved from LATER to HERE must have its definition in the same build.
// ZO_WINBOX_NBSCRIPTNAME is a separate literal, so a change in the number of entries means
// changing 153 too.
ZO_WINBOX_SCRIPTNAMES(GEN_ZO_WINBOX_BINDINGDECL)
#undef GEN_ZO_WINBOX_BINDINGDECL

// Argument kinds of each binding (the letters of zo_vubwrap.h), defined beside the
// binding as ZO_VUBWRAP_KINDS(zo_gwinbox_kinds_<op>, kinds); null where no part gives
// them.
#define GEN_ZO_WINBOX_KINDSDECL(op, kind, owner)                                                   \
    extern const char zo_gwinbox_kinds_##op[] __attribute__((weak));
ZO_WINBOX_SCRIPTNAMES(GEN_ZO_WINBOX_KINDSDECL)
#undef GEN_ZO_WINBOX_KINDSDECL
