// The scene tools on scenes built in code, the toolkit's dialogs answered by hooks: the
// menu's dispatch on whole entry texts, the whole-scene commands (scale, kill frame,
// baked omni light, render geometry, face optimisation), the selection and its current
// object, the hierarchy lists, delete and link, object attributes, the create box and
// sphere windows, texture deletion and replacement, and the script bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/tests/worldcmd_support.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_scn3dtools.h"

namespace
{

// What the dialogs were asked and what they answer.
struct Dialogs {
    // A queued "" takes up one turn and cancels that dialog, so later entries still answer later
    // dialogs. An empty queue cancels whatever dialog comes next, which is how the looping
    // commands come to an end.
    std::deque<std::string> picks;               // entry texts chosen in turn; "" or none cancels
    std::vector<std::string> asked;              // every dialog's title, in order
    std::vector<std::vector<std::string>> lists; // the entries each selector offered
    std::vector<std::vector<int32_t>> values;    // and their values
    std::vector<int32_t> flags;
    std::deque<int32_t> numbers;                   // integer dialogs' answers; none left: Cancel
    // One row for each integer dialog, recorded before the answer is written, so tests can check
    // the range offered apart from the value returned.
    std::vector<std::vector<int32_t>> numberasked; // start, min, max
    bool setcolor = false;
    int32_t color[4] = {0, 0, 0, 0};
    std::vector<std::vector<int32_t>> colorstart;
    std::string text;
    // idstart begins at -1, so a test can tell an id dialog that never opened from one that
    // started at 0.
    int32_t idanswer = 0, idstart = -1;
    std::deque<std::string> files; // file dialogs' answers; none left: cancelled
} g;

// Stands in for both list dialogs. It copies the offered entries into g, takes the next pick and
// looks for an entry with exactly that text, indentation included. A hit writes the entry's value
// to the callback parameter valueslot, copies its text to textout if there is one, and returns its
// position. No pick, or a pick matching nothing, returns -1 and leaves the parameter as the caller
// set it.
int32_t runselect(const char *title, uint32_t valueslot, char *textout, int32_t flags)
{
    g.asked.push_back(title ? title : "(list)");
    g.flags.push_back(flags);
    std::vector<std::string> texts;
    std::vector<int32_t> values;
    for (int32_t n = 0; n < zo_winbox_getnbselect(); n++) {
        int32_t value = 0;
        char text[512] = "";
        zo_winbox_getselect(n, &value, text, nullptr);
        texts.push_back(text);
        values.push_back(value);
    }
    // The entries are copied out above because they belong to the toolkit's list, which is dropped
    // here, whether the dialog is about to be answered or cancelled.
    zo_winbox_freeselect();
    g.lists.push_back(texts);
    g.values.push_back(values);
    std::string pick;
    if (!g.picks.empty()) {
        pick = g.picks.front();
        // The pick is used up even when no entry matches, so a wrong text in a test shows as a
        // cancelled dialog and does not spill over into the next one.
        g.picks.pop_front();
    }
    // The first entry with the text wins when two read alike. The empty pick is tested in the loop
    // condition so that it cannot match an entry with no text.
    for (size_t n = 0; !pick.empty() && n < texts.size(); n++)
        if (texts[n] == pick) {
            zo_plugin_callbacksetintparameter(valueslot, values[n]);
            if (textout)
                std::strcpy(textout, texts[n].c_str());
            return (int32_t)n;
        }
    return -1;
}
// Parameter 0 is the title, 1 takes the chosen value, 2 is the text buffer and 5 holds the flags.
int32_t selectHook()
{
    return runselect((const char *)zo_plugin_callbackgetvoidparameter(0), 1,
                     (char *)zo_plugin_callbackgetvoidparameter(2),
                     zo_plugin_callbackgetintparameter(5));
}
// This dialog has no title, so its parameters sit one place lower than in selectHook: value in 0,
// text in 1, flags in 4. It is recorded as "(list)".
int32_t listselectHook()
{
    return runselect(nullptr, 0, (char *)zo_plugin_callbackgetvoidparameter(1),
                     zo_plugin_callbackgetintparameter(4));
}
// Parameter 1 is both the start value and the result, so it is recorded before being overwritten.
// With no number queued it is left alone and the command goes on with its start value: a cancelled
// scale dialog yields 100, which is a factor of 1.
int32_t modifyHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    g.numberasked.push_back({zo_plugin_callbackgetintparameter(1),
                             zo_plugin_callbackgetintparameter(2),
                             zo_plugin_callbackgetintparameter(3)});
    if (!g.numbers.empty()) {
        zo_plugin_callbacksetintparameter(1, g.numbers.front());
        g.numbers.pop_front();
    }
    return 0;
}
// The four parameters are pointers to the caller's colour components, used for input and output.
// The start value is read before the answer replaces it; without setcolor the caller keeps its own
// colour.
int32_t colorHook()
{
    g.asked.push_back("(color)");
    std::vector<int32_t> start;
    for (uint32_t i = 0; i < 4; i++) {
        int32_t *v = (int32_t *)zo_plugin_callbackgetvoidparameter(i);
        start.push_back(*v);
        if (g.setcolor)
            *v = g.color[i];
    }
    g.colorstart.push_back(start);
    return 0;
}
// Overwrites the caller's buffer on each call, with no way to cancel, so a test that checks the
// resulting text must set g.text first.
int32_t stringHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1), g.text.c_str());
    return 0;
}
// Has no cancel path either: idanswer is written each time, 0 unless the test sets it.
int32_t idHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    g.idstart = zo_plugin_callbackgetintparameter(1);
    zo_plugin_callbacksetintparameter(1, g.idanswer);
    return 0;
}
// With no file queued the caller's buffer becomes an empty string, which the loading commands take
// as a cancel. Their loops would not end if this hook kept on returning a name.
int32_t fileHook()
{
    g.asked.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::string answer;
    if (!g.files.empty()) {
        answer = g.files.front();
        g.files.pop_front();
    }
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}
int32_t consolHook()
{
    g.asked.push_back("(console)");
    return 0;
}

// Gives each test fresh dialog records, the hooks in place of the toolkit's dialogs, and an empty
// scene named "Garden" that is also the base editor's current scene. Commands are called directly,
// through the menu or through script, and are checked by what g recorded and by the state of the
// scene.
class Scn3dToolsTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_tscn3d *scene = nullptr;

    // The records are cleared before the hooks go in, so nothing from an earlier test is left in
    // the global g. The scene's name matters to the link test, where the scene itself is offered
    // as a parent under that text.
    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_mouse_resetclipping();
        g = Dialogs();
        hooks();
        scene = zo_scn3d_new();
        zo_scn3d_setname(scene, "Garden");
        zo_baseed_setptrscn3d(scene);
    }
    // Kept apart from SetUp because the script test installs the hooks a second time. The strings
    // are the names under which the toolkit looks up its dialogs, and the hooks take no arguments:
    // they fetch them through the zo_plugin_callbackget calls.
    static void hooks()
    {
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
        zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listselectHook);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modifyHook);
        zo_plugin_callbackinsert("zo_winbox_selectcolorcb", (zo_tfunction)&colorHook);
        zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&stringHook);
        zo_plugin_callbackinsert("zo_winbox_idmodifycb", (zo_tfunction)&idHook);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
        zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&consolHook);
    }
    // The editor's pointer is cleared before the scene is freed, so the editor is not left
    // pointing at a freed scene.
    void TearDown() override
    {
        zo_baseed_setptrscn3d(nullptr);
        zo_scn3d_free(scene);
        zo_plugin_callbackfree();
    }

    // Boxes "B0".."B<n-1>", box k at x = 1000 k.
    void boxes(int32_t n)
    {
        // The boxes get material 0, render mode 12 and full white. The shader test relies on that
        // 12 to show that an unselected box was left alone.
        for (int32_t k = 0; k < n; k++)
            zo_scn3d_createbox(scene, ("B" + std::to_string(k)).c_str(), 1000.0f * (float)k, 0, 0,
                               50, 50, 50, 0, 12, 255, 255, 255, 255);
    }
    // Replaces the selection and keeps the order given, which matters to the tests on positions
    // and on the first selected object. Tests that depend on the current object set it after this
    // call.
    static void select(std::initializer_list<int32_t> objects)
    {
        zo_xarray_deletealldebug(ptr_tbaseed->selection, "test", __LINE__);
        for (int32_t i : objects)
            zo_baseed_addselection(i);
    }
    // Returns object indices in selection order, not sorted, so comparisons also check the order.
    static std::vector<int32_t> selection()
    {
        std::vector<int32_t> list;
        for (int32_t n = 0; n < zo_baseed_getnbselection(); n++)
            list.push_back(zo_baseed_getindexedselection(n));
        return list;
    }
    // Lists the names in scene order, so position n is the object with index n. This shows which
    // objects moved down after a delete.
    std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++)
            list.push_back(zo_obj3d_getname(zo_scn3d_getindexedobj3d(scene, i)));
        return list;
    }
    // Root 0 with children 4 and 7, grandchild 9 under 7, among ten boxes.
    void hierarchy()
    {
        // The objects not linked below (1, 2, 3, 5, 6 and 8) stay roots. Linking keeps the
        // indices, so tests go on using the box numbers as object indices. The arguments are the
        // child first, then its parent.
        boxes(10);
        zo_scn3d_linkobj3d(scene, 4, 0);
        zo_scn3d_linkobj3d(scene, 7, 0);
        zo_scn3d_linkobj3d(scene, 9, 7);
    }
    // Asks the editor for the text of a render mode, so tests can pick a shader without fixing its
    // wording here.
    static std::string rendername(int32_t mode)
    {
        char name[512];
        zo_baseed_getindexedrendername(mode, name);
        return name;
    }
};

// The expected menu, in order. Some texts are the beginning of others, such as "Optimize" and
// "Optimize anim", so dispatch has to compare whole texts. The array has the size of the menu's
// constant: a string too many does not compile, and one too few leaves a null pointer at the end
// that cannot be turned into a std::string.
const char *const k_entries[ZO_SCN3DTOOLS_NBENTRY] = {"Set name",
                                                      "Insert camera",
                                                      "Delete camera",
                                                      "Record camera",
                                                      "Kill frame",
                                                      "Optimize anim",
                                                      "Scale",
                                                      "Weld",
                                                      "Optimize",
                                                      "Insert octree",
                                                      "Delete octree",
                                                      "Add ambient",
                                                      "Mul ambient",
                                                      "Add omni",
                                                      "Smooth light",
                                                      "Clear light",
                                                      "Trianglify",
                                                      "Ngonify",
                                                      "Generate geom",
                                                      "Render",
                                                      "Print status",
                                                      "Obj3d select current",
                                                      "Obj3d select",
                                                      "Obj3d unselect",
                                                      "Obj3d select hierarchy",
                                                      "Obj3d unselect hierarchy",
                                                      "Obj3d select all",
                                                      "Obj3d select none",
                                                      "Obj3d select invert",
                                                      "Obj3d select visible",
                                                      "Obj3d select hided",
                                                      "Obj3d link",
                                                      "Obj3d delete",
                                                      "Obj3d set shader",
                                                      "Obj3d hide",
                                                      "Obj3d unhide",
                                                      "Obj3d facemap",
                                                      "Obj3d cubemap",
                                                      "Obj3d spheremap",
                                                      "Obj3d set collision id",
                                                      "Obj3d create box",
                                                      "Obj3d create sphere",
                                                      "Texture property",
                                                      "Texture insert",
                                                      "Texture delete",
                                                      "Texture replace"};

} // namespace

TEST_F(Scn3dToolsTest, MenuOffersTheEntriesInOrderAndMatchesWholeTexts)
{
    boxes(4);
    select({0});
    // "Obj3d select" runs the plain select (the unselected objects), not select current
    g.picks = {"Obj3d select", "B2"};
    zo_baseed_launchscn3dtools(scene);
    // Three lists open here: the menu, the objects, and the objects again without B2, which is
    // cancelled as no pick is left. The assertion asks just for the two that are indexed below.
    ASSERT_GE(g.lists.size(), 2u);
    EXPECT_EQ(g.lists[0], std::vector<std::string>(k_entries, k_entries + ZO_SCN3DTOOLS_NBENTRY));
    EXPECT_EQ(g.flags[0], 0); // unsorted
    EXPECT_EQ(g.asked[1], "Select object");
    EXPECT_EQ(g.lists[1], (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 2}));

    // a cancelled menu and a text matching no entry whole do nothing
    g = Dialogs();
    zo_baseed_launchscn3dtools(scene);
    EXPECT_EQ(g.asked.size(), 1u);
    // The text goes past "Obj3d select" and stops short of "Obj3d select current", so it would run
    // a command if either were matched as a prefix. The next call does the same with a trailing
    // space. The return value is 0 for no match and 1 for a command run.
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Obj3d select cur"), 0);
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Scale "), 0);
    // case is ignored
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "OBJ3D SELECT ALL"), 1);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 1, 2, 3}));
}

// Runs the commands with their dialogs unanswered and compares the first title, which is enough to
// tell that the text led to the right command. Entries sharing a title, such as the two starting
// with "Select object", are told apart by other tests.
TEST_F(Scn3dToolsTest, EveryEntryReachesItsOwnCommand)
{
    // entry -> the first dialog its command opens
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"Set name", "Scn3d name"},
        {"Insert camera", "Select scene"},
        {"Kill frame", "First frame"},
        {"Scale", "Scale factor"},
        {"Optimize", "Number of faces"},
        {"Add ambient", "(color)"},
        {"Mul ambient", "(color)"},
        {"Add omni", "Light range"},
        {"Generate geom", "(list)"},
        {"Render", "Select target render"},
        {"Print status", "(console)"},
        {"Obj3d select current", "Select object"},
        {"Obj3d select", "Select object"},
        {"Obj3d unselect", "Unselect object"},
        {"Obj3d select hierarchy", "Select object"},
        {"Obj3d unselect hierarchy", "Unselect object"},
        {"Obj3d link", "Select object to link"},
        {"Obj3d set shader", "Select shader"},
        {"Obj3d set collision id", "Collision id"},
        {"Texture property", "Select material"},
        {"Texture delete", "Select texture to delete"},
    };
    boxes(3);
    // Gives the texture and material lists an entry of their own. The cases share one scene, so
    // what a command does on unanswered dialogs is still there for the next.
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("leaf", 8, 8, 16), 1);
    for (const auto &c : cases) {
        // Cleared for each case, since asked[0] must be the title this command opened and not one
        // from the case before.
        g = Dialogs();
        EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, c.first), 1) << c.first;
        ASSERT_FALSE(g.asked.empty()) << c.first;
        EXPECT_EQ(g.asked[0], c.second) << c.first;
    }
    // the dialog-free entries act on the scene
    select({1});
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Obj3d hide"), 1);
    EXPECT_NE(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(scene, 1)), 0);
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Obj3d select all"), 1);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 1, 2}));
    // All three objects are selected at this point, so ending with {1} shows that the command
    // replaces the selection and does not add to it.
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Obj3d select hided"), 1);
    EXPECT_EQ(selection(), (std::vector<int32_t>{1}));
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Obj3d select none"), 1);
    EXPECT_TRUE(selection().empty());
}

TEST_F(Scn3dToolsTest, RecordCameraEntryFliesAndReplacesTheCameraKeys)
{
    boxes(1);
    // Two keys are put in beforehand so that a count of 0 afterwards proves the old flight was
    // discarded; starting from an empty list, the same count would prove nothing.
    zo_scn3d_insertcameraanimangle(scene, 0, 1, 2, 3, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 1, 2, 3, 0, 0, 0);
    worldcmdtest::ForcedTimer timer(5.0f); // Escape in the first frame: under one 8 ms key
    worldcmdtest::frames(1);
    EXPECT_EQ(zo_baseed_scn3dtoolsrun(scene, "Record camera"), 1);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 0);
}

TEST_F(Scn3dToolsTest, ScaleMultipliesCoordinatesAndCamera)
{
    struct Case {
        std::deque<int32_t> answer; // empty: Cancel
        float factor;
    };
    // The answer is a percentage: 50 gives 0.5 and moves the box from x 400 to 200 and z -100 to
    // -50. The cancelled case must equal the answer 100, because the dialog then leaves its start
    // value.
    for (const Case &c : {Case{{50}, 0.5f}, Case{{100}, 1.0f}, Case{{0}, 0.0f}, Case{{}, 1.0f}}) {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_createbox(s, "B", 400, 200, -100, 50, 50, 50, 0, 12, 255, 255, 255, 255);
        zo_scn3d_setcamera(s, 0, 0, 0, 10, 20, 30);
        // This copies the struct but not the arrays it points to, so before.point is still the
        // live object's array. The coordinates therefore have to be copied into points before the
        // command runs, or the scaled values would be compared with themselves.
        const zo_tobj3d before = *zo_scn3d_getindexedobj3d(s, 0);
        const std::vector<float> points(before.point, before.point + 3 * before.nbpoint);
        g = Dialogs();
        g.numbers = c.answer;
        zo_baseed_scn3dscale(s);
        ASSERT_EQ(g.numberasked.size(), 1u);
        EXPECT_EQ(g.numberasked[0], (std::vector<int32_t>{100, 0, 400}));
        const zo_tobj3d *o = zo_scn3d_getindexedobj3d(s, 0);
        EXPECT_FLOAT_EQ(o->posx, 400 * c.factor);
        EXPECT_FLOAT_EQ(o->posz, -100 * c.factor);
        for (int32_t p = 0; p < 3 * o->nbpoint; p++)
            EXPECT_FLOAT_EQ(o->point[p], points[(size_t)p] * c.factor);
        float x, y, z;
        // The camera was set with its angles first and its position after them, so 10 and 30 are
        // position values: at 50 per cent they become 5 and 15.
        zo_scn3d_getcamera(s, &x, &y, &z);
        EXPECT_FLOAT_EQ(x, 10 * c.factor);
        EXPECT_FLOAT_EQ(z, 30 * c.factor);
        zo_scn3d_free(s);
    }
}

TEST_F(Scn3dToolsTest, KillFrameDeletesTheKeyBlockFromObjectsAndCamera)
{
    struct Case {
        std::deque<int32_t> answers;
        std::vector<float> left; // camera key x left, one per key
    };
    // Both ends belong to the block: {2, 4} removes keys 2, 3 and 4 and leaves 7 of 10. A last
    // frame below the first gives an empty block. With both dialogs cancelled their start values 0
    // and 9 stand, so the whole animation goes.
    const std::vector<Case> cases = {
        {{2, 4}, {0, 1, 5, 6, 7, 8, 9}},
        {{5, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // last below first
        {{}, {}},                                 // both cancelled: 0 .. 9 go
    };
    for (const Case &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_createbox(s, "B", 0, 0, 0, 50, 50, 50, 0, 12, 255, 255, 255, 255);
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(s, 0);
        // Key k carries x = k in both the camera and the object, so the x values left over tell
        // which keys survived and not merely how many.
        for (int32_t k = 0; k < 10; k++) {
            zo_scn3d_insertcameraanimangle(s, k, 0, 0, 0, (float)k, 0, 0);
            const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
            zo_obj3d_insertquaternanim(o, k, &q);
        }
        // The keys were inserted one by one into the camera and the object, so the scene's overall
        // key count is brought up to date before use. With 10 keys, the last frame the dialogs
        // offer is 9.
        zo_scn3d_updatenbmaxanim(s);
        ASSERT_EQ(zo_scn3d_getnbmaxanim(s), 10u);
        g = Dialogs();
        g.numbers = c.answers;
        zo_baseed_scn3dkillframe(s);
        ASSERT_EQ(g.numberasked.size(), 2u);
        EXPECT_EQ(g.asked, (std::vector<std::string>{"First frame", "Last frame"}));
        EXPECT_EQ(g.numberasked[0], (std::vector<int32_t>{0, 0, 9}));
        EXPECT_EQ(g.numberasked[1][0], 9);
        ASSERT_EQ(zo_scn3d_getnbcameraanim(s), (int32_t)c.left.size());
        ASSERT_EQ(zo_obj3d_getnbquaternanim(o), (int32_t)c.left.size());
        for (size_t k = 0; k < c.left.size(); k++) {
            EXPECT_EQ(s->camerakey[k].x, c.left[k]);
            EXPECT_EQ(o->quatern[k].x, c.left[k]);
        }
        zo_scn3d_free(s);
    }
}

namespace
{
// Sum of the baked red, green and blue of an object's face points.
int64_t bakedlight(const zo_tobj3d *o)
{
    // Components 1 to 3 are added and component 0 is left out. The sum is 0 just when no face
    // point has any baked colour, as long as the components are not negative.
    int64_t sum = 0;
    for (int32_t p = 0; p < o->nbfacepoint; p++)
        sum += o->facepoint[p].bakedcolor[1] + o->facepoint[p].bakedcolor[2] +
               o->facepoint[p].bakedcolor[3];
    return sum;
}
} // namespace

// The console's last lines, oldest first.
std::vector<std::string> consoletail(int32_t n)
{
    std::vector<std::string> lines;
    // The console holds a fixed number of lines with the newest at the last index, so the last n
    // start at ZO_WINBOX_CONSOLNBLINE - n. n must not exceed that constant, or the first index
    // would be negative.
    for (int32_t k = ZO_WINBOX_CONSOLNBLINE - n; k < ZO_WINBOX_CONSOLNBLINE; k++) {
        char line[ZO_WINBOX_CONSOLNBCOLUMN + 1] = "";
        zo_winbox_getconsolline(k, line, nullptr);
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Scn3dToolsTest, AddOmniLightsFromTheCameraRayTracedUnlessSwitchedOff)
{
    struct Case {
        const char *option; // null: no such key in the engine options
        std::vector<std::string> bakes;
    };
    // The option's value "0" selects the plain bake. With "1", or with the key absent, the light
    // is ray traced and then smoothed, so ray tracing is the default.
    const std::vector<Case> cases = {
        {"0", {"Adding omni..."}},
        {"1", {"Adding raytraced omni...", "Smoothing light..."}},
        {nullptr, {"Adding raytraced omni...", "Smoothing light..."}},
    };
    for (const Case &c : cases) {
        const char *label = c.option ? c.option : "absent";
        zo_tfield *options = zo_sys_getfield();
        const int32_t key = zo_field_getkeyindex(options, "importer_lightraytracing");
        if (!c.option) {
            // The options belong to the engine and not to the scene, so a value set by one case
            // lasts into the next. The absent case has to delete the key, whose index is negative
            // when it does not exist.
            if (key >= 0)
                zo_field_deletekey(options, key);
            ASSERT_LT(zo_field_getkeyindex(options, "importer_lightraytracing"), 0);
        } else {
            zo_field_setnamedkeyvalue(options, "importer_lightraytracing", c.option);
        }
        // a box near the scene's camera and one beyond the light's range
        zo_tscn3d *s = zo_scn3d_new();
        // The camera is put at z 600 below, so this box is 300 away and the other 9600. The range
        // dialog's start value, 4096, lies between the two.
        zo_scn3d_createbox(s, "Near", 0, 0, 300, 50, 50, 50, 0, 12, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "Far", 0, 0, -9000, 50, 50, 50, 0, 12, 255, 255, 255, 255);
        // Takes out the light the boxes already carry, so that whatever bakedlight finds
        // afterwards comes from the omni light.
        zo_scn3d_clearlight(s);
        zo_scn3d_setcamera(s, 100, 200, 300, 0, 0, 600);
        // Cases write to the same console, so a line of its own marks where this case's output
        // starts. Without it, messages left by the previous case could be counted again.
        const std::string marker = std::string("-- ") + label;
        zo_winbox_printconsol(marker.c_str());
        g = Dialogs();
        // No answers are queued, so the light gets the dialogs' start values: range 4096 and
        // white.
        zo_baseed_scn3daddomni(s);
        EXPECT_EQ(g.asked[0], "Light range");
        EXPECT_EQ(g.numberasked[0], (std::vector<int32_t>{4096, 1, 655350}));
        EXPECT_EQ(g.colorstart[0], (std::vector<int32_t>{255, 255, 255, 255}));
        // Room for the marker and five lines after it. If the command printed more than that, the
        // marker would drop out of the tail and the assertion below would stop the test.
        std::vector<std::string> tail = consoletail(6);
        const auto mark = std::find(tail.begin(), tail.end(), marker);
        ASSERT_NE(mark, tail.end()) << label;
        std::vector<std::string> bakes;
        // rfind with position 0 tests whether the line starts with the text. Other lines the
        // command may print are skipped, so the comparison covers the bake steps and their order.
        for (auto it = mark + 1; it != tail.end(); ++it)
            if (it->rfind("Adding", 0) == 0 || it->rfind("Smoothing", 0) == 0)
                bakes.push_back(*it);
        EXPECT_EQ(bakes, c.bakes) << label;
        float x, y, z;
        zo_scn3d_getcamera(s, &x, &y, &z);
        // The camera stood at z 600 before the command and reads 0 after it, so a caller cannot
        // count on the scene's camera being kept.
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(z, 0.0f);
        EXPECT_GT(bakedlight(zo_scn3d_getindexedobj3d(s, 0)), 0) << label;
        EXPECT_EQ(bakedlight(zo_scn3d_getindexedobj3d(s, 1)), 0) << label;
        zo_scn3d_free(s);
    }
}

TEST_F(Scn3dToolsTest, GenerateGeomReplacesTheGeometryByTheChosenKind)
{
    boxes(2);
    // render geometry is built only for objects marked for it; the command marks them
    g.picks = {"Triangle list"};
    zo_baseed_scn3dgenerategeom(scene);
    EXPECT_EQ(g.lists[0], (std::vector<std::string>{"None", "Triangle list", "Triangle fan",
                                                    "Triangle strip", "Triangle fan and strip"}));
    zo_tgeom *list = zo_scn3d_getgeom(scene);
    ASSERT_NE(list, nullptr);

    // Adds up triangles and strips over the meshes and their face lists. A null geometry or a null
    // list counts as 0, so the result tells which kind of primitive was built.
    auto counts = [](zo_tgeom *geom, int32_t *triangles, int32_t *strips) {
        *triangles = *strips = 0;
        for (int32_t m = 0; geom && m < zo_xarray_getnbcell(geom->mesh); m++) {
            auto *mesh = (zo_tgeommesh *)zo_xarray_getcell(geom->mesh, m, 0);
            for (int32_t f = 0; mesh->facelist && f < zo_xarray_getnbcell(mesh->facelist); f++) {
                auto *fl = (zo_tgeomfacelist *)zo_xarray_getcell(mesh->facelist, f, 0);
                *triangles += fl->triangle ? zo_xarray_getnbcell(fl->triangle) : 0;
                *strips += fl->strip ? zo_xarray_getnbcell(fl->strip) : 0;
            }
        }
    };
    int32_t triangles, strips;
    counts(list, &triangles, &strips);
    EXPECT_GT(triangles, 0);
    EXPECT_EQ(strips, 0);

    g = Dialogs();
    // The scene already holds a triangle list here. Finding strips and no triangles shows that the
    // old geometry was replaced and not extended.
    g.picks = {"Triangle strip"};
    zo_baseed_scn3dgenerategeom(scene);
    counts(zo_scn3d_getgeom(scene), &triangles, &strips);
    EXPECT_EQ(triangles, 0);
    EXPECT_GT(strips, 0);

    // cancelled: the geometry stays; "None" leaves none
    zo_tgeom *kept = zo_scn3d_getgeom(scene);
    g = Dialogs();
    zo_baseed_scn3dgenerategeom(scene);
    // Comparing the pointer is stricter than comparing counts: it would normally also catch a
    // command that rebuilt the same geometry after a cancel.
    EXPECT_EQ(zo_scn3d_getgeom(scene), kept);
    g.picks = {"None"};
    zo_baseed_scn3dgenerategeom(scene);
    EXPECT_EQ(zo_scn3d_getgeom(scene), nullptr);
}

namespace
{
// Edges (point pairs) used by exactly one face: the holes of a mesh.
int32_t bareedges(const zo_tobj3d *o)
{
    // The key is the pair of point indices with the smaller first, so an edge walked as 3-8 by one
    // face and 8-3 by its neighbour counts as one edge used twice. Points are compared by index,
    // not by position, so unwelded neighbours would show bare edges between them.
    std::map<std::pair<int32_t, int32_t>, int32_t> uses;
    for (int32_t f = 0; f < o->nbface; f++) {
        const zo_tobj3dface &face = o->face[f];
        for (int32_t k = 0; k < face.nbpoint; k++) {
            int32_t a = o->facepoint[face.firstfacepoint + k].point;
            // The modulo closes the outline: in a triangle the last edge runs from corner 2 back
            // to corner 0.
            int32_t b = o->facepoint[face.firstfacepoint + (k + 1) % face.nbpoint].point;
            uses[{std::min(a, b), std::max(a, b)}]++;
        }
    }
    int32_t bare = 0;
    for (const auto &u : uses)
        bare += u.second == 1;
    return bare;
}
} // namespace

TEST_F(Scn3dToolsTest, OptimizeGathersInnerFacesWithoutOpeningHoles)
{
    // a welded flat 6 x 6 grid of triangle pairs: 72 faces, 24 border edges
    const int32_t index = zo_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    zo_tobj3d *grid = zo_scn3d_getindexedobj3d(scene, index);
    const int32_t side = 6, row = side + 1;
    // Makes 7 x 7 points row by row, so the point at column x of row z has index z * 7 + x. The
    // faces below depend on this order.
    for (int32_t z = 0; z <= side; z++)
        for (int32_t x = 0; x <= side; x++)
            zo_obj3d_insertpoint(grid, 10.0f * (float)x, 0, 10.0f * (float)z);
    for (int32_t z = 0; z < side; z++)
        for (int32_t x = 0; x < side; x++) {
            // p is the cell's first corner and the two triangles share the diagonal from p to p +
            // row + 1. For the first cell they are 0, 1, 8 and 0, 8, 7. Since neighbouring cells
            // use the same points, just the outer 4 x 6 edges belong to a single face.
            const int32_t p = z * row + x;
            zo_obj3d_insertface(grid, p, p + 1, p + row + 1);
            zo_obj3d_insertface(grid, p, p + row + 1, p + row);
        }
    ASSERT_EQ(bareedges(grid), 24);

    // cancelled: the start value 1000 is more than the grid has, nothing goes
    zo_baseed_scn3doptimizeface(scene);
    EXPECT_EQ(g.numberasked[0], (std::vector<int32_t>{1000, 1, 2147483647}));
    EXPECT_EQ(zo_scn3d_getindexedobj3d(scene, 0)->nbface, 72);

    g.numbers = {40};
    zo_baseed_scn3doptimizeface(scene);
    // Fetched from the scene again, so the check does not depend on the command having kept the
    // object that grid points to.
    const zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, 0);
    // Asks for fewer faces, not for exactly 40: the requested number is a goal. The edge count is
    // the strict check, since a face removed without its neighbours closing up would leave extra
    // bare edges.
    EXPECT_LT(o->nbface, 72);
    EXPECT_EQ(bareedges(o), 24) << "the border alone stands bare";
}

TEST_F(Scn3dToolsTest, SelectListsOnlyUnselectedObjectsAndTheCurrentFollows)
{
    boxes(5);
    // all selected: an empty list, cancelled at once
    select({0, 1, 2, 3, 4});
    // The pick names a box that is already selected, so it finds no entry in the empty list and
    // acts as a cancel.
    g.picks = {"B1"};
    zo_baseed_scn3dobj3dselect(scene);
    ASSERT_EQ(g.lists.size(), 1u);
    EXPECT_TRUE(g.lists[0].empty());
    EXPECT_EQ(g.flags[0], 1); // sorted

    struct Case {
        std::deque<std::string> picks;
        int32_t current;
    };
    // The current object starts as 3. Picking B1 and B2 leaves it outside the selection, so it
    // moves to the first selected object, 1. In the second case 3 is itself selected and stays
    // current. With nothing selected it also stays.
    for (const Case &c : {Case{{"B1", "B2"}, 1}, Case{{"B1", "B2", "B3"}, 3}, Case{{}, 3}}) {
        select({});
        ptr_tbaseed->currentobject = 3;
        g = Dialogs();
        g.picks = c.picks;
        zo_baseed_scn3dobj3dselect(scene);
        EXPECT_EQ(ptr_tbaseed->currentobject, c.current);
        // The command asks again after each pick, so there is one list for each pick and a last
        // one that is cancelled.
        EXPECT_EQ(g.lists.size(), c.picks.size() + 1);
    }

    // unselect lists positions in the selection; invert replaces the list
    select({4, 1, 3});
    ptr_tbaseed->currentobject = 4;
    g = Dialogs();
    g.picks = {"B4"};
    zo_baseed_scn3dobj3dunselect(scene);
    // The values are places in the selection {4, 1, 3}, not object indices. B4 stands at place 0;
    // taking it out leaves {1, 3}, and as the current object 4 is no longer selected, the first
    // one left, 1, becomes current.
    EXPECT_EQ(g.values[0], (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(selection(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ptr_tbaseed->currentobject, 1);
    zo_baseed_scn3dobj3dselectinvert(scene);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(ptr_tbaseed->currentobject, 0);
}

TEST_F(Scn3dToolsTest, HierarchyListsIndentDescendantsAndSelectWholeBranches)
{
    hierarchy();
    g.picks = {"B0"};
    zo_baseed_scn3dobj3dselecthierarchy(scene);
    ASSERT_GE(g.lists.size(), 2u);
    const std::vector<std::string> &tree = g.lists[0];
    ASSERT_GE(tree.size(), 4u);
    // A child follows its parent with two more spaces per level, and a branch is finished before
    // the next begins. Just the first four rows are compared, because the unlinked boxes come
    // after them as further roots.
    EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.begin() + 4),
              (std::vector<std::string>{"B0", "  B4", "  B7", "    B9"}));
    EXPECT_EQ(g.values[0][3], 9);
    // The list must stay unsorted: sorting by text would pull the children away from their
    // parents.
    EXPECT_EQ(g.flags[0], 0);
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 4, 7, 9}));
    // the second list leaves the selected objects out
    for (const std::string &t : g.lists[1])
        EXPECT_EQ(t.find("B4"), std::string::npos) << t;

    // unselect hierarchy from 7 takes 7 and 9
    g = Dialogs();
    // The pick carries the two spaces of indentation, since the hook compares the entry's whole
    // text.
    g.picks = {"  B7"};
    zo_baseed_scn3dobj3dunselecthierarchy(scene);
    EXPECT_EQ(g.lists[0], (std::vector<std::string>{"B0", "  B4", "  B7", "    B9"}));
    EXPECT_EQ(selection(), (std::vector<int32_t>{0, 4}));
}

TEST_F(Scn3dToolsTest, LinkOffersTheSceneAsParentAndRefusesCycles)
{
    hierarchy();
    // 0 under its own grandchild 9: refused; then 1 under 4
    g.picks = {"B0", "      B9", "B1", "    B4"};
    zo_baseed_scn3dobj3dlink(scene);
    ASSERT_GE(g.lists.size(), 2u);
    EXPECT_EQ(g.lists[1][0], "Garden");
    // -1 stands for the scene, the same value zo_scn3d_getobj3dparent returns for a root object.
    EXPECT_EQ(g.values[1][0], -1);
    EXPECT_EQ(g.lists[1][1], "  B0");
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 0), -1);
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 9), 7);
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 1), 4);
    // the scene itself as parent makes a root
    g = Dialogs();
    g.picks = {"  B7", "Garden"};
    zo_baseed_scn3dobj3dlink(scene);
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 7), -1);
    // Object 9 keeps its parent when 7 becomes a root, so moving an object takes its whole branch
    // along.
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 9), 7);
}

TEST_F(Scn3dToolsTest, DeleteKeepsTheSelectionInStepWithTheObjects)
{
    boxes(8);
    // The selection is out of order on purpose. Removing an object moves the later ones down by
    // one, so deleting 2, 5, 3 by plain index in turn would hit the wrong boxes; the names below
    // show that B2, B3 and B5 went.
    select({2, 5, 3});
    ptr_tbaseed->currentobject = 6;
    zo_baseed_scn3dobj3ddelete(scene);
    EXPECT_EQ(names(), (std::vector<std::string>{"B0", "B1", "B4", "B6", "B7"}));
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(ptr_tbaseed->currentobject, 0);
    // without a selection the current object goes
    ptr_tbaseed->currentobject = 2;
    zo_baseed_scn3dobj3ddelete(scene);
    EXPECT_EQ(names(), (std::vector<std::string>{"B0", "B1", "B6", "B7"}));
}

TEST_F(Scn3dToolsTest, SetShaderAndCollisionIdApplyToTheSelectionOrTheCurrent)
{
    boxes(3);
    // Collects the render mode of the last channel of each face. A set with one value means that
    // the faces agree, so a command that changed just some of them would show two values.
    auto lastmodes = [&](int32_t i) {
        std::set<int32_t> modes;
        const zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        for (int32_t f = 0; f < o->nbface; f++)
            modes.insert(o->face[f].rendermode[o->face[f].nbchannel - 1]);
        return modes;
    };
    select({0, 2});
    g.picks = {rendername(3)};
    zo_baseed_scn3dobj3dsetshader(scene);
    ASSERT_EQ(g.lists[0].size(), 26u);
    // An entry's place in the list equals its mode number, here checked with 12, the mode the
    // boxes were created with.
    EXPECT_EQ(g.lists[0][12], rendername(12));
    EXPECT_EQ(lastmodes(0), std::set<int32_t>{3});
    EXPECT_EQ(lastmodes(1), std::set<int32_t>{12});
    EXPECT_EQ(lastmodes(2), std::set<int32_t>{3});
    // cancelled: nothing changes
    g = Dialogs();
    zo_baseed_scn3dobj3dsetshader(scene);
    EXPECT_EQ(lastmodes(0), std::set<int32_t>{3});

    // the id dialog starts from the current object's id; without a selection only it
    select({});
    ptr_tbaseed->currentobject = 1;
    // Gives the current object an id of its own, so that the dialog's start value can be traced to
    // this object.
    zo_obj3d_setcollisionid(zo_scn3d_getindexedobj3d(scene, 1), 0x70);
    g.idanswer = 0x55;
    zo_baseed_scn3dobj3dsetcollisionid(scene);
    EXPECT_EQ(g.idstart, 0x70);
    EXPECT_EQ(zo_obj3d_getcollisionid(zo_scn3d_getindexedobj3d(scene, 1)), 0x55u);
    EXPECT_NE(zo_obj3d_getcollisionid(zo_scn3d_getindexedobj3d(scene, 0)), 0x55u);
}

TEST_F(Scn3dToolsTest, CreateBoxClosedAtOnceMakesTheDefaultBoxAtTheCamera)
{
    // This is the editor's own camera position, kept apart from the scene's camera. The new
    // objects are to appear here.
    ptr_tbaseed->camerapos[0] = 100;
    ptr_tbaseed->camerapos[1] = -200;
    ptr_tbaseed->camerapos[2] = 300;
    zo_baseed_scn3dobj3dcreatebox(scene); // no input: the window closes at once
    zo_baseed_scn3dobj3dcreatesphere(scene);
    ASSERT_EQ(names(), (std::vector<std::string>{"Box", "Sphere"}));
    // A second scene gets the same two objects by direct calls with the expected defaults, so the
    // test compares against the engine's own geometry without listing any coordinates.
    zo_tscn3d *ref = zo_scn3d_new();
    zo_scn3d_createbox(ref, "Box", 100, -200, 300, 256, 256, 256, 0, 12, 255, 255, 255, 255);
    zo_scn3d_createsphere(ref, "Sphere", 100, -200, 300, 256, 8, 0, 12, 255, 255, 255, 255);
    for (int32_t i = 0; i < 2; i++) {
        const zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        const zo_tobj3d *r = zo_scn3d_getindexedobj3d(ref, i);
        EXPECT_EQ(o->posx, 100.0f);
        EXPECT_EQ(o->posz, 300.0f);
        ASSERT_EQ(o->nbpoint, r->nbpoint);
        ASSERT_EQ(o->nbface, r->nbface);
        // The bytes can be compared exactly because both point arrays come from the same
        // calculation with the same input; no tolerance is needed.
        EXPECT_EQ(std::memcmp(o->point, r->point, sizeof(float) * 3 * (size_t)o->nbpoint), 0);
        for (int32_t f = 0; f < o->nbface; f++) {
            EXPECT_EQ(o->face[f].material[0], 0);
            EXPECT_EQ(o->face[f].rendermode[0], 12);
            for (int32_t k = 0; k < 4; k++)
                EXPECT_EQ(o->face[f].color[0][k], 255);
        }
    }
    EXPECT_EQ(zo_scn3d_getindexedobj3d(scene, 1)->nbface, 64); // 8 segments
    zo_scn3d_free(ref);
}

TEST_F(Scn3dToolsTest, CreateBoxWithTheRenderListCancelledUsesTheNullMode)
{
    // No box has been created in this scene, so these two get the indices 0 and 1, and choosing
    // "leaf" must end as material 1 on the faces.
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("bark", 8, 8, 16), 1);
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("leaf", 8, 8, 16), 1);
    // a probe window of the same layout places the clicks
    zo_tbitmap *content = zo_winbox_windowcreatebitmap("Create box", 294, 38, nullptr, 0, 0, 0);
    zo_twbwindow *probe = zo_winbox_windowcreate("Create box", content, nullptr, 0, -1, -1);
    ASSERT_NE(probe, nullptr);
    // The button names and their places, 2 and 82 across and 26 down, must agree with the window
    // the command opens; otherwise the clicks would miss. They are prepared with the probe open
    // and act on the command's window, as the probe is closed before the command runs.
    zo_winbox_windowcreatebuttonressource(probe, "Material", "Material", nullptr, 2, 26, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(probe, "Render", "Render", nullptr, 82, 26, 0, 0, 0);
    ASSERT_TRUE(zotest::clickRessource(probe, "Material"));
    zotest::inputWait(2);
    ASSERT_TRUE(zotest::clickRessource(probe, "Render"));
    zotest::inputWait(2);
    zo_winbox_windowkill(probe);
    // The first list is answered and the second cancelled. The cancel gives render mode 0, not the
    // 12 a box gets when the render button is left alone, while the chosen material stays in
    // force.
    g.picks = {"leaf", ""};
    zo_baseed_scn3dobj3dcreatebox(scene);
    EXPECT_EQ(g.asked, (std::vector<std::string>{"Select material", "Select shader"}));
    ASSERT_EQ(zo_scn3d_getnbobj3d(scene), 1);
    const zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, 0);
    EXPECT_EQ(o->face[0].rendermode[0], 0);
    EXPECT_EQ(o->face[0].material[0], 1);
}

TEST_F(Scn3dToolsTest, TextureDeleteLoopsUntilCancelledAndReplaceNeedsAMaterial)
{
    // each material named by a box's faces, so the scene's check keeps it
    boxes(3);
    for (const char *name : {"bark", "leaf", "moss"})
        zo_scn3d_insertmaterial3d(scene, zo_bitmap_create(name, 8, 8, 16), 1);
    const char *const used[] = {"bark", "leaf", "moss"};
    for (int32_t k = 0; k < 3; k++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, k);
        // The index is looked up by name and not taken as k, because the scene also holds a
        // placeholder material that shifts the numbering.
        const int32_t m =
            zo_scn3d_getmaterial3dindex(scene, zo_scn3d_getnamedmaterial3d(scene, used[k]));
        for (int32_t f = 0; f < o->nbface; f++)
            o->face[f].material[0] = m;
    }
    auto materials = [&] {
        std::set<std::string> list;
        for (int32_t m = 0; m < zo_scn3d_getnbmaterial3d(scene); m++)
            list.insert(zo_bitmap_getname(zo_scn3d_getindexedmaterial3d(scene, m)->bitmap));
        return list;
    };
    // One pick and then a cancel, which is why the same title is recorded twice.
    g.picks = {"leaf"};
    zo_baseed_scn3dtexturedelete(scene);
    EXPECT_EQ(g.asked,
              (std::vector<std::string>{"Select texture to delete", "Select texture to delete"}));
    // the boxes' creation left the placeholder material of a scene without one
    EXPECT_EQ(materials(), (std::set<std::string>{"Nullpicture", "bark", "moss"}));
    // all deleted: the loop ends without asking again
    g = Dialogs();
    // Four picks for three materials. The fourth must still be in the queue at the end, which
    // shows that the command stopped by itself once the scene had no material left.
    g.picks = {"bark", "Nullpicture", "moss", "never asked"};
    zo_baseed_scn3dtexturedelete(scene);
    EXPECT_EQ(g.asked.size(), 3u);
    EXPECT_EQ(g.picks.size(), 1u);
}

TEST_F(Scn3dToolsTest, ScriptBindingsReportANullSceneAndRunTheCommand)
{
    // every tool command has its function in the base editor's table
    int32_t count = 0;
    const zo_tvubreg *table = zo_baseed_scripttable(&count);
    std::set<std::string> bound;
    // Rows without a function are passed over, and the set counts a name once even if the table
    // should list it twice.
    for (int32_t i = 0; i < count; i++)
        if (table[i].function)
            bound.insert(table[i].name);
    int32_t tools = 0;
    for (const std::string &name : bound)
        if (name.rfind("zo_baseed_scn3d", 0) == 0 || name == "zo_baseed_launchscn3dtools")
            tools++;
    // 44 commands and the menu, with recording and rendering
    EXPECT_EQ(tools, 46);
    for (const char *op : {"zo_baseed_launchscn3dtools", "zo_baseed_scn3dsetname",
                           "zo_baseed_scn3dgenerategeom", "zo_baseed_scn3dobj3dselecthided",
                           "zo_baseed_scn3dtexturereplace", "zo_baseed_scn3dprintstatus"})
        EXPECT_EQ(bound.count(op), 1u) << op;

    hooks(); // an empty registry
    zo_baseed_ginstall(nullptr);
    // The count goes on from earlier errors, so the checks compare with this starting value.
    const int32_t errors = zotest::errorCount();
    // The return value is 0 here and also in the successful call further down, so what tells them
    // apart is the error count and whether a dialog was opened. The null scene adds one error and
    // opens no dialog.
    EXPECT_EQ(zotest::callInt("zo_baseed_scn3dsetname", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    EXPECT_TRUE(g.asked.empty());
    g.text = "Orchard";
    EXPECT_EQ(zotest::callInt("zo_baseed_scn3dsetname", {(void *)scene}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    EXPECT_STREQ(zo_scn3d_getname(scene), "Orchard");
}

TEST_F(Scn3dToolsTest, TextureInsertAndReplaceLoadUntilTheDialogIsCancelled)
{
    const char *const names[] = {"scntools_p1.tga", "scntools_p2.tga"};
    for (const char *name : names) {
        // The pictures are written to the working directory as real files, because the commands
        // load what the file dialog names. They are removed at the end of the test.
        zo_tbitmap *p = zo_bitmap_create("p", 16, 16, 24);
        ASSERT_GE(zo_bitmap_saveall(p, name), 0);
        zo_bitmap_free(p);
    }
    // no material yet: replace frees the loaded picture and ends at once
    g.files = {names[0], names[1]};
    zo_baseed_scn3dtexturereplace(scene);
    EXPECT_EQ(g.asked, (std::vector<std::string>{"Load picture"}));
    EXPECT_EQ(zo_scn3d_getnbmaterial3d(scene), 0);

    g = Dialogs();
    g.files = {names[0], names[1]};
    zo_baseed_scn3dtextureinsert(scene);
    // Two files load and the third dialog, with nothing queued, ends the loop. The same final
    // dialog closes the sequence in the replace case below.
    EXPECT_EQ(g.asked, (std::vector<std::string>{"Load picture", "Load picture", "Load picture"}));
    EXPECT_EQ(zo_scn3d_getnbmaterial3d(scene), 2);

    // a cancelled list frees the picture and the loop goes on to the next file
    g = Dialogs();
    g.files = {names[0], names[1]};
    zo_baseed_scn3dtexturereplace(scene);
    EXPECT_EQ(g.asked,
              (std::vector<std::string>{"Load picture", "Select texture to replace", "Load picture",
                                        "Select texture to replace", "Load picture"}));
    // The count alone shows that neither picture was added as a new material after its list was
    // cancelled.
    EXPECT_EQ(zo_scn3d_getnbmaterial3d(scene), 2);
    for (const char *name : names)
        zo_file_kill(name);
}
