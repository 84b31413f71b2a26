// The toolkit's script registration (one ordered table, bindings of parts not built
// yet skipped), a few bindings run as a plug-in runs them, and the hook dispatch a
// dialog uses to hand itself over to a host's callback.
#include "engine/winbox/tests/winbox_core_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox_hook.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Every toolkit script name in registration order (without the "zo_winbox_" prefix).
// clang-format off
const std::vector<std::string> k_names = {
    "ginstall", "install", "uninstall", "getcolor0", "getcolor1", "getcolor2", "getcolor3",
    "getcolor4", "insertfont", "freefont", "getnamedfont", "getfontname", "replacefont",
    "getfontsizex", "getfontsizey", "getfonttype", "getfontcellsize", "getfonttextsize",
    "createicon", "getsyntaxcolorfont", "printfont", "printfontextended", "inputfont",
    "inputfontdynamic", "printpasswordfont", "inputpasswordfont", "createmenu", "freemenu",
    "addmenu", "getmenu", "drawmenu", "rollchildmenu", "rollmenu", "menu", "menudynamic",
    "fileselect", "system", "request", "installprogress", "progress", "uninstallprogress",
    "screenselect", "printconsol", "printcolorconsol", "printdirectconsol", "getconsolnbline",
    "getconsolline", "consol", "showconsol", "showdirectconsol", "directconsol", "addselect",
    "getnbselect", "getselect", "select", "listselect", "freeselect", "createtreeselect",
    "addtreeselect", "getnbtreeselect", "gettreeselect", "treeselect", "closetreeselect", "field",
    "selectcolor", "windowcreate", "windowdisplay", "windowrefresh", "windowtest",
    "windowtestdynamic", "windowgetpixel", "windowdrawpixel", "windowdrawline", "windowdrawbox",
    "windowdrawbitmap", "windowdrawbitmapblock", "windowprint", "windowinput",
    "windowprintpassword", "windowinputpassword", "windowkill", "windowcreatebitmap",
    "windowcreatetextressource", "windowcreatecheckboxressource",
    "windowcreateinvcheckboxressource", "windowcreatebuttonressource",
    "windowcreateinvisiblebuttonressource", "windowcreateintinputressource",
    "windowcreatecharinputressource", "windowcreatelineressource", "windowcreatecolorressource",
    "windowcreateboxressource", "windowcreateblackboxressource", "windowcreatewhiteboxressource",
    "windowcreategroupboxressource", "windowcreatehscrollerressource",
    "windowcreatevscrollerressource", "windowcreatesimplebuttonressource",
    "windowcreatecharpasswordinputressource", "windowgetposxressource", "windowgetposyressource",
    "windowgetsizexressource", "windowgetsizeyressource", "windowgetrealposxressource",
    "windowgetrealposyressource", "windowtestressource", "windowgetposx", "windowgetposy",
    "windowsetpos", "windowgetheadsizex", "windowgetheadsizey", "windowgetuserposx",
    "windowgetuserposy", "modify", "stringmodify", "idmodify", "passwordmodify", "texteditornew",
    "texteditorload", "texteditorloadchunck", "texteditorsave", "texteditorsavechunck",
    "texteditorloadtxt", "texteditorsavetxt", "texteditorfree", "texteditorcreatefrombuffer",
    "texteditorcrunch", "texteditorencrypt", "texteditordecrypt", "texteditorcopy",
    "texteditorcmp", "texteditorcmpcase", "texteditorgetname", "texteditorsetname",
    "texteditorinsertline", "texteditordeleteline", "texteditorinsertblock",
    "texteditordeleteblock", "texteditorinsertbitmap", "texteditordeletebitmap",
    "texteditorgetnbbitmap", "texteditorgetptrbitmap", "texteditorgetline", "texteditorsetline",
    "texteditorgetnbline", "texteditordeleteallline", "texteditorconverttobuffer",
    "texteditorgetstartupcursor", "texteditorsetstartupcursor", "texteditorcreatetreeselect",
    "texteditor", "windoweditor", "memoryedit",
};
// clang-format on

// Names whose bindings this part of the toolkit always provides: install, theme,
// fonts and text, the console channel, the text documents and the three editors.
bool provided(const std::string &name)
{
    // Works on the position in k_names: indexes 0 to 25 run from "ginstall" to
    // "inputpasswordfont". A name that is not in the list gets index 153 and falls through to the
    // name checks, so inserting a name among the first 26 means changing this limit.
    const auto at = std::find(k_names.begin(), k_names.end(), name) - k_names.begin();
    if (at < 26)
        return true;
    for (const char *console : {"printconsol", "printcolorconsol", "printdirectconsol",
                                "getconsolnbline", "getconsolline"})
        if (name == console)
            return true;
    // The prefix test also matches plain "texteditor". It covers 34 names, and the two other
    // editors make 36.
    return name.compare(0, 10, "texteditor") == 0 || name == "windoweditor" || name == "memoryedit";
}

} // namespace

TEST_F(WinboxTest, RegistrationFollowsTheOneTableInOrder)
{
    ASSERT_EQ(k_names.size(), 153u);
    // The callback table is emptied first, so that the count and the indexes from 0 below belong
    // to the toolkit's functions alone.
    zo_plugin_callbackfree();
    zo_winbox_ginstall(nullptr);
    const int32_t n = zo_plugin_callbackgetnbfunction();
    EXPECT_EQ(n, zo_winbox_getnbscriptfunction());
    ASSERT_EQ(n, 153) << "every name of the table";

    std::vector<std::string> registered;
    // The same index is used in the plug-in table and in the toolkit's own name list, and both
    // must give the same full name. The prefix is asserted before name + 10 skips its ten
    // characters.
    for (int32_t i = 0; i < n; i++) {
        char name[512] = "";
        zo_tfunction function = nullptr;
        ASSERT_NE(zo_plugin_callbackgetindexedfunction(i, name, &function), nullptr);
        EXPECT_NE(function, nullptr);
        ASSERT_EQ(std::string(name).compare(0, 10, "zo_winbox_"), 0) << name;
        registered.push_back(name + 10);
        EXPECT_STREQ(zo_winbox_getscriptfunctionname(i), name);
    }
    // One past the last index answers null, so a caller can walk the list without asking for the
    // count.
    EXPECT_EQ(zo_winbox_getscriptfunctionname(n), nullptr);
    // registered names keep the table's order, each once
    size_t next = 0;
    // The search for a name starts just behind the previous match. If "install" is found at 1, the
    // next search starts at 2, so a second "install" or a name from further up is not found and
    // fails. A gap would pass here; the count of 153 above rules that out.
    for (const std::string &name : registered) {
        const auto at = std::find(k_names.begin() + (long)next, k_names.end(), name);
        ASSERT_NE(at, k_names.end()) << name << " out of order or unknown";
        next = size_t(at - k_names.begin()) + 1;
    }
    // Counting the names accepted by provided() checks that helper as well: if it matched too
    // little, the loop would silently test fewer names. The sum is 26 + 5 + 36 = 67.
    int32_t core = 0;
    for (const std::string &name : k_names)
        if (provided(name)) {
            core++;
            EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end())
                << name;
        }
    EXPECT_EQ(core, 26 + 5 + 32 + 2 + 2);
    EXPECT_EQ(registered.back(), "memoryedit");
}

namespace
{

// Names and argument kinds the registration hands to the observer ("?" when none).
std::vector<std::pair<std::string, std::string>> g_observed;
// Null kinds become "?" because a std::string cannot be built from null. An empty string is stored
// as it is, so a function declared with no arguments is not mistaken for a row that lost its
// kinds.
void observe(const char *name, int32_t, const char *kinds)
{
    g_observed.emplace_back(name, kinds ? kinds : "?");
}

} // namespace

// The standard script header declares each function from the kinds its row gives: a
// row that lost them would be declared without arguments.
TEST_F(WinboxTest, EveryRegisteredFunctionGivesItsArgumentKinds)
{
    zo_plugin_callbackfree();
    g_observed.clear();
    // The previous observer is put back straight after the registration and before the first
    // assertion, so a failing ASSERT cannot leave this one active for later tests.
    const zo_tvubregobserver before = zo_vub_setregisterobserver(&observe);
    zo_winbox_ginstall(nullptr);
    zo_vub_setregisterobserver(before);
    // The size is asserted first because the loop pairs observed entries and table names by index.
    ASSERT_EQ((int32_t)g_observed.size(), zo_winbox_getnbscriptfunction());
    for (int32_t i = 0; i < (int32_t)g_observed.size(); i++) {
        EXPECT_STREQ(g_observed[i].first.c_str(), zo_winbox_getscriptfunctionname(i));
        EXPECT_NE(g_observed[i].second, "?") << g_observed[i].first;
    }
}

TEST_F(WinboxTest, BindingsForwardTheirArguments)
{
    zo_plugin_callbackfree();
    zo_winbox_ginstall(nullptr);
    EXPECT_EQ(zotest::callInt("zo_winbox_getcolor2"), 33808);
    EXPECT_EQ(zotest::callInt("zo_winbox_getfontsizex", {1}), 8);
    // Font 2 is the one with type 1: its 'm' takes 7 pixels although the sheet's cells are 8 wide.
    // Font 1 uses the full cell, so "abcd" gives 4 * 8 = 32 in the next check.
    EXPECT_EQ(zotest::callInt("zo_winbox_getfontcellsize", {2, 'm'}), 7);
    EXPECT_EQ(zotest::callInt("zo_winbox_getfonttextsize", {1, "abcd"}), 32);
    EXPECT_EQ(zotest::callInt("zo_winbox_getnamedfont", {"FONT_ORVANDELBOLD"}), 3);
    EXPECT_EQ(zotest::callInt("zo_winbox_getsyntaxcolorfont", {"ab'c", 4}), -4);
    EXPECT_STREQ((const char *)zotest::callVoid("zo_winbox_getfontname", {2}),
                 zo_winbox_getfontname(2));
    // Index 9 lies beyond the four installed fonts, and null comes back through the binding as
    // well.
    EXPECT_EQ(zotest::callVoid("zo_winbox_getfontname", {9}), nullptr);
    // The icon is a bitmap of its own that the caller must free, unlike the font name above, which
    // is just read.
    zo_tbitmap *icon = (zo_tbitmap *)zotest::callVoid("zo_winbox_createicon", {1});
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sizex, 24);
    zo_bitmap_free(icon);

    // the input editor takes the text as a buffer and edits it in place
    char text[ZO_WINBOX_TEXTSIZE] = "ab";
    // The key has to be queued before the call, which takes it from the keyboard during its single
    // step. Code 8 is backspace, so "ab" becomes "a".
    zo_keyboard_outkey(8);
    EXPECT_EQ(zotest::callInt("zo_winbox_inputfontdynamic", {text, 10, 0, 0, 0, 1, 0xFFFF}), 0);
    EXPECT_STREQ(text, "a");

    // text documents under the toolkit's names; a null document is reported
    void *document = zotest::callVoid("zo_winbox_texteditornew");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(zotest::callInt("zo_winbox_texteditorgetnbline", {document}), 0);
    zotest::callInt("zo_winbox_texteditorfree", {document});
    // Errors are compared with a count taken here, not with 0, since earlier calls may have added
    // some. The null document and the script call of ginstall with null add two between them.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_winbox_texteditorgetnbline", {nullptr}), 0);
    zotest::callInt("zo_winbox_ginstall", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 2);
}

namespace
{

// A dialog with a hook, as the toolkit's dialogs dispatch it: arguments in the
// parameter slots, the callback's answer returned, an out-value read back.
int32_t dialog(const char *text, int32_t value, float ratio, int32_t *out)
{
    // Without a registered callback the lookup gives null and the function goes on to its own
    // path, leaving *out untouched.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_requestcb)) {
        // The arguments fill slots 0, 1 and 2 in order. Slot 3 is where the callback leaves its
        // out-value, so it can be read only after the run, and its index must move if an argument
        // is added.
        const int32_t answer = zo_winbox_hookrunint(hook, text, value, ratio);
        *out = zo_winbox_hookgetint(3);
        return answer;
    }
    return -100; // would draw its window
}
void *pointerdialog(const char *title)
{
    // The pointer form of the same dispatch. A null result is ambiguous: there is no hook, or the
    // hook itself answered null.
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_fieldcb))
        return zo_winbox_hookrunvoid(hook, title);
    return nullptr;
}

// Both hooks record into this one object. The text is copied into a string, so it can be checked
// after the dispatch has returned.
struct Seen {
    std::string text;
    int32_t value = 0;
    float ratio = 0;
} g_seen;
// Each slot is read with the getter of the type that dialog() passed: pointer, int, float. The
// answer 7 and the out-value 42 differ from each other and from the inputs, so a mixed-up slot
// shows.
int32_t requesthook()
{
    g_seen.text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    g_seen.value = zo_plugin_callbackgetintparameter(1);
    g_seen.ratio = zo_plugin_callbackgetfloatparameter(2);
    zo_plugin_callbacksetintparameter(3, 42);
    return 7;
}
// Only the address matters: it is a pointer that no other code would return by chance.
int g_field;
void *fieldhook()
{
    g_seen.text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return &g_field;
}

} // namespace

TEST_F(WinboxTest, HookReplacesADialogThroughTheDispatchHelper)
{
    int32_t out = 0;
    // Run before any hook is inserted, to prove that the -100 path is taken by default and that
    // the 7 below comes from the callback.
    EXPECT_EQ(dialog("Save?", 3, 0.5f, &out), -100);
    zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&requesthook);
    zo_plugin_callbackinsert("zo_winbox_fieldcb", (zo_tfunction)&fieldhook);
    EXPECT_EQ(dialog("Save?", 3, 0.5f, &out), 7);
    EXPECT_EQ(g_seen.text, "Save?");
    EXPECT_EQ(g_seen.value, 3);
    // 0.5 is exact in binary, so the float can be compared for equality.
    EXPECT_EQ(g_seen.ratio, 0.5f);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(pointerdialog("Fields"), &g_field);
    EXPECT_EQ(g_seen.text, "Fields");
}
