// The base editor's model commands: new and deleted models with their actors, model files
// loaded over models that actors use (then drawn), saves and scene exports of one level of
// detail, the skin commands, animations and group animations through their dialogs, and
// the model and animation windows driven by scripted clicks and keys.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/tests/skin_fixture.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_actor.h"
#include "engine/files/zo_file.h"
#include "engine/media/zo_mouse.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"

namespace
{

using namespace baseedtest;
using worldtest::flat;

// Names come out in index order, so a comparison checks the order of the animations as well as
// their names.
std::vector<std::string> animnames(zo_tskin *skin)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_skin_getnbanim(skin); i++)
        out.push_back(zo_skin_getanimname(skin, i));
    return out;
}

// Each group as "name:index,index".
std::vector<std::string> groups(zo_tmodel *m)
{
    // A group "moves" of animations 0 and 2 reads "moves:0,2". The string g inside the loop hides
    // the dialog record of the same name.
    std::vector<std::string> out;
    for (int32_t n = 0; n < zo_model_getnbgroupanim(m); n++) {
        std::string g = std::string(zo_model_getgroupanimname(m, n)) + ":";
        for (int32_t k = 0; k < zo_model_getgroupanimnbanim(m, n); k++)
            g += (k ? "," : "") + std::to_string(zo_model_getgroupanimindexanim(m, n, k));
        out.push_back(g);
    }
    return out;
}

// Every test gets an empty base and captured console output. File names noted in written are
// deleted at the end, whether or not the test got as far as creating them.
class BaseEditorModelTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;
    std::vector<std::string> written;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        zotest::captureConsole();
        base = zo_baseed_newbase(nullptr);
    }
    void TearDown() override
    {
        zo_base_free(base);
        for (const std::string &f : written)
            zo_file_kill(f.c_str());
        BaseEditorCommandTest::TearDown();
    }
    // The model is looked up anew on each call, because inserting or deleting models can move the
    // table and leave an older pointer behind.
    zo_tmodel *model(int32_t i) { return zo_base_getindexedmodel(base, i); }
    zo_tskin *skin(int32_t i) { return zo_model_getskin(model(i)); }

    // A model holding a skin of the scene (levels sorted by the object names) and an
    // animation of the keys given for each name.
    zo_tmodel *addmodel(const char *name, zo_tscn3d *scene,
                        std::initializer_list<std::pair<const char *, int32_t>> anims = {})
    {
        // Insertion appends, so the new model's index is the count minus one. The animations
        // follow the skin, since a model without a skin takes none. The number beside each name is
        // its count of keys.
        zo_base_insertmodel(base, name);
        const int32_t i = zo_base_getnbmodel(base) - 1;
        zo_model_insertskin(base, model(i), scene);
        for (const auto &a : anims)
            zo_model_insertanim(model(i), skintest::animscene({"body"}, a.second), a.first);
        return model(i);
    }
    // A scene file of the test's own, removed at the end.
    void writescene(const std::string &file, zo_tscn3d *scene)
    {
        // The name is noted before saving, so the file is cleaned up even if the test stops later.
        // The scene is freed here and must not be used by the caller afterwards.
        written.push_back(file);
        zo_scn3d_save(scene, file.c_str());
        zo_scn3d_free(scene);
    }
    // The script is queued for the next model window, so this comes before the command that opens
    // it, and drain() comes after.
    void modelsession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_modelwindowcreate, base, queue);
    }
    void animsession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_animwindowcreate, base, queue);
    }
};

TEST_F(BaseEditorModelTest, NewModelsAndDeletionWithTheirActors)
{
    // Each new model opens its property window, so every pass queues a script that closes it
    // again.
    for (int32_t k = 0; k < 2; k++) {
        modelsession([](zo_twbwindow *w) { zotest::closeWindow(w); });
        zo_baseed_newmodel(base);
        drain();
    }
    ASSERT_EQ(zo_base_getnbmodel(base), 2);
    EXPECT_STREQ(zo_model_getname(model(0)), "New_model");
    EXPECT_STREQ(zo_model_getname(model(1)), "New_model") << "the same name again";
    zo_base_insertmodel(base, "rock");
    // The number after the name is the model index: two actors use "rock" at 2 and one uses the
    // second "New_model" at 1. The first model stays without actors, which is why its row carries
    // no mark.
    zo_base_insertactor(base, "stone", 2, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "pebble", 2, 0, 0, 0, 0, 0, 0);
    zo_base_insertactor(base, "newone", 1, 0, 0, 0, 0, 0, 0);

    // the list marks the models actors use; deleting one deletes its actors
    g.selects = {2};
    zo_baseed_deletemodel(base, -1);
    ASSERT_GE(g.asked.size(), 2u);
    EXPECT_EQ(g.asked[0].title, "Select model to delete");
    EXPECT_EQ(g.asked[0].entries,
              (std::vector<std::string>{"New_model", "New_model (*)", "rock (*)"}));
    EXPECT_EQ(g.asked.size(), 2u) << "asked again until cancelled";
    ASSERT_EQ(zo_base_getnbmodel(base), 2);
    ASSERT_EQ(zo_base_getnbactor(base), 1);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    EXPECT_STREQ(zo_actor_getname(a), "newone");
    EXPECT_EQ(a->model, model(1)) << "the remaining actor points into the new table";

    // by index: once, without a list; out of range: nothing
    g.asked.clear();
    // Model 1 takes the last actor with it. Index 5 is past the end and changes nothing.
    zo_baseed_deletemodel(base, 1);
    zo_baseed_deletemodel(base, 5);
    EXPECT_TRUE(g.asked.empty());
    EXPECT_EQ(zo_base_getnbmodel(base), 1);
    EXPECT_EQ(zo_base_getnbactor(base), 0);
}

TEST_F(BaseEditorModelTest, ModelWindowWritesWholeWordsAndRefusesAMassOf300)
{
    zo_base_insertmodel(base, "crate");
    zo_tmodel *m = model(0);
    // The bit 64 belongs to none of the controls clicked below, so it shows whether the window
    // keeps bits it was not asked to change.
    m->flag = ZO_MODEL_MIRRORCOLCYLINDER | ZO_MODEL_DYNAMICCOLLISION | 64;
    zo_model_setcolcylinder(m, 40.75f, 12.5f);
    zo_model_setmass(m, 10);
    zo_model_setdynamiclighttype(m, 3);
    zo_tbaseedmodelwindow v{};
    zo_baseed_modelwindowread(m, &v);
    // The window shows whole numbers, 40 for 40.75 and 12 for 12.5. Writing every shown value back
    // on closing would therefore cut the size to 40, which the check after the session rules out.
    EXPECT_EQ(v.size, 40);
    EXPECT_EQ(v.radius, 12);
    EXPECT_EQ(v.light, 3);

    modelsession([](zo_twbwindow *w) {
        retype(w, "Mass", "300");
        retype(w, "Radius", "75");
        // This click moves the light type from 3 to 1. The next two work as toggles: one sets the
        // bit for dynamic geometry, the other clears the mirror bit that was set above.
        click(w, "Envlight");
        click(w, "Dynamic geom");
        click(w, "Mirror collision");
        retype(w, "Name", "box");
        zotest::closeWindow(w);
    });
    zo_baseed_modelproperty(base, 0);
    drain();
    m = model(0);
    EXPECT_EQ(zo_model_getmass(m), 255) << "the input holds 300 to its range";
    float size, radius;
    zo_model_getcolcylinder(m, &size, &radius);
    EXPECT_EQ(radius, 75.0f);
    EXPECT_EQ(size, 40.75f) << "only the edited value is written";
    EXPECT_EQ(zo_model_getdynamiclighttype(m), 1);
    EXPECT_EQ(m->flag, ZO_MODEL_DYNAMICCOLLISION | ZO_MODEL_DYNAMICGEOM | 64);
    EXPECT_STREQ(zo_model_getname(m), "box");

    // the field editor's answer becomes the model's field
    g.field = [](zo_tfield *f) {
        zo_field_insertkey(f, "weight", "heavy", "");
        return f;
    };
    modelsession([](zo_twbwindow *w) {
        click(w, "Edit field");
        zotest::closeWindow(w);
    });
    // Index -1 makes the command ask for the model first, and row 0 answers that list.
    g.selects = {0};
    zo_baseed_modelproperty(base, -1);
    drain();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select model", "Model field"}));
    EXPECT_STREQ(zo_field_getnamedkeyvalue(zo_model_getfield(model(0)), "weight"), "heavy");
}

TEST_F(BaseEditorModelTest, SaveAndLoadKeepEveryValueAndAFailedSaveIsNamed)
{
    zo_tmodel *m = addmodel("walker", skintest::namedscene({"body"}), {{"walk", 4}, {"run", 6}});
    // The group holds animation 1, which is "run", and has to come back from the file with the
    // same index.
    zo_model_insertgroupanim(m, "moves", 1);
    zo_model_setmass(m, 77);
    zo_model_setdynamiclighttype(m, 4);
    written.push_back("walker.mdl");
    zo_baseed_savemodel(base, 0, "walker.mdl");
    // The model in the base is renamed because a file whose model has the same name as an existing
    // one is loaded over it. Under the name "walker" there would still be one model afterwards and
    // nothing to compare as a second entry.
    zo_model_setname(m, "old");
    g.files = {"walker.mdl"};
    zo_baseed_loadmodel(base, "");
    EXPECT_EQ(g.asked.back().title, "Load model");
    EXPECT_EQ(g.asked.back().filter, "mdl");
    ASSERT_EQ(zo_base_getnbmodel(base), 2);
    zo_tmodel *loaded = model(1);
    EXPECT_STREQ(zo_model_getname(loaded), "walker");
    EXPECT_EQ(zo_model_getmass(loaded), 77);
    EXPECT_EQ(zo_model_getdynamiclighttype(loaded), 4);
    EXPECT_EQ(animnames(zo_model_getskin(loaded)), (std::vector<std::string>{"walk", "run"}));
    EXPECT_EQ(groups(loaded), (std::vector<std::string>{"moves:1"}));

    // a file that cannot be written: one red line naming it; cancelled: nothing
    zo_baseed_savemodel(base, 0, "no/such/dir/walker.mdl");
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/walker.mdl"), 1u) << zotest::consoleText();
    g.asked.clear();
    // An empty name asks for the file, and with no answer left the save ends there without a
    // console line.
    zo_baseed_savemodel(base, 0, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Save model"}));
    EXPECT_EQ(g.asked[0].filter, "mdl");
}

TEST_F(BaseEditorModelTest, ExportListsOnlyPresentLevelsAndAMissingLevelWritesNothing)
{
    // levels 0 and 2 only, as a model file may hold them
    addmodel("tree",
             skintest::namedscene({"lvod0_trunk", "lvod1_trunk", "lvod2_crown", "lvod2_leaf"}));
    // The gap is made by hand: the scene of level 1 is freed and its slot set to null, or the skin
    // would keep a pointer to freed memory. Level 2 stays in its own slot and does not move down.
    zo_world3d_freescn3d(zo_base_getworld3d(base), skin(0)->scn3d[1]);
    skin(0)->scn3d[1] = nullptr;
    ASSERT_NE(zo_skin_getscn3d(skin(0), 2), nullptr);
    // Both names are listed for removal, although "lod1.scn" is only there in case it gets written
    // against expectation.
    written = {"lod2.scn", "lod1.scn"};

    // Row 1 of the list is "Lod 2", so the row has to be translated into a level. Used directly as
    // a level, 1 would hit the empty slot and export nothing.
    g.selects = {1};
    g.files = {"lod2.scn"};
    zo_baseed_exportmodel(base, 0, -1, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select lod", "Export scene"}));
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"Lod 0", "Lod 2"}));
    EXPECT_EQ(g.asked[1].filter, "scn");
    zo_tscn3d *back = zo_scn3d_load("lod2.scn");
    ASSERT_NE(back, nullptr);
    // Level 2 was made of two objects, and the first is now called "crown", without the prefix
    // that sorted it into its level.
    ASSERT_EQ(zo_scn3d_getnbobj3d(back), 2);
    EXPECT_STREQ(back->obj3d[0].name, "crown");
    zo_scn3d_free(back);

    g.asked.clear();
    // The first call names a file and the second leaves it empty. Both stop at the empty level,
    // before a file is written or asked for.
    zo_baseed_exportmodel(base, 0, 1, "lod1.scn");
    zo_baseed_exportmodel(base, 0, 1, "");
    EXPECT_EQ(zo_file_exist("lod1.scn"), 0);
    EXPECT_TRUE(g.asked.empty()) << "no file is asked for a missing level";

    zo_baseed_exportmodel(base, 0, 0, "no/such/dir/lod0.scn");
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/lod0.scn"), 1u) << zotest::consoleText();

    // the skin's levels: the deletion list names the present ones
    g.selects = {1};
    zo_baseed_deleteskinlod(base, 0);
    EXPECT_EQ(g.asked.back().title, "Select skin lod to delete");
    EXPECT_EQ(g.asked.back().entries, (std::vector<std::string>{"Skin lod 0", "Skin lod 2"}));
    EXPECT_EQ(zo_skin_getscn3d(skin(0), 2), nullptr);
    EXPECT_NE(zo_skin_getscn3d(skin(0), 0), nullptr);
}

TEST_F(BaseEditorModelTest, SkinsComeFromSceneFilesAndWeldsFollowEveryObject)
{
    zo_tscn3d *s = skintest::namedscene({});
    worldtest::addobject(s, "body", {flat(0, 0, 0)});
    worldtest::addobject(s, "arm", {flat(2, 0, 0)});
    writescene("body.scn", s);
    zo_base_insertmodel(base, "man");

    // The two answers serve the two calls in turn: the first file does not exist, the second was
    // written just above.
    g.files = {"missing.scn", "body.scn"};
    zo_baseed_insertskin(base, 0);
    EXPECT_EQ(skin(0), nullptr) << "a scene that does not load changes nothing";
    zo_baseed_insertskin(base, 0);
    EXPECT_EQ(g.asked.back().title, "Select scene");
    EXPECT_EQ(g.asked.back().filter, "scn");
    ASSERT_NE(skin(0), nullptr);
    EXPECT_EQ(zo_scn3d_getnbobj3d(zo_skin_getscn3d(skin(0), 0)), 2);
    float size, radius;
    zo_model_getcolcylinder(model(0), &size, &radius);
    EXPECT_GT(radius, 0.0f) << "the cylinder follows the scene";

    // The welding size belongs to the engine and outlasts this test, so it is kept and put back.
    // Only EXPECT lines stand in between, and a failing one does not leave the function before the
    // value is restored.
    const float welding = ptr_teng3d->weldingsize;
    zo_eng3d_setweldingsize(0.125f);
    zo_baseed_weldmodelobject(base, 0);
    EXPECT_GT(zo_skin_getnbweld(skin(0), 0), 0);
    zo_baseed_unweldmodelobject(base, 0);
    EXPECT_EQ(zo_skin_getnbweld(skin(0), 0), 0);
    zo_eng3d_setweldingsize(welding);

    g.files = {"body.scn"};
    zo_baseed_insertskinlod(base, 0);
    EXPECT_NE(zo_skin_getscn3d(skin(0), 0), nullptr);

    zo_baseed_deleteskin(base, 0);
    EXPECT_EQ(skin(0), nullptr);
}

TEST_F(BaseEditorModelTest, AnimationsInsertedUntilCancelledReplacedRenamedAndDeleted)
{
    addmodel("man", skintest::namedscene({"body"}));
    writescene("walk.scn", skintest::animscene({"body"}, 4));
    writescene("run.scn", skintest::animscene({"body"}, 6));
    writescene("jump.scn", skintest::animscene({"body"}, 9));

    // the first animation creates the group in the string dialog, the second meets the
    // group selector and closes it
    g.files = {"walk.scn", "run.scn"};
    // Animation names and new group names are taken from the same queue in the order they are
    // asked: "walk", its group "moves", then "run".
    g.strings = {"walk", "moves", "run"};
    g.texts = {""};
    // The -1 together with the empty text closes the group selector without a choice, so "run" is
    // inserted but joins no group. The third question for a scene has no answer and ends the loop.
    g.selects = {-1};
    zo_baseed_insertmodelanim(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "Select scene", "Animation name", "Groupanim name", "Select scene",
                            "Animation name", "Select groupanim", "Select scene"}));
    EXPECT_EQ(g.asked[0].filter, "scn,anm");
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"walk", "run"}));
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"moves:0"}));

    // a group picked in the selector
    g = Dialogs{};
    g.files = {"jump.scn"};
    g.strings = {"jump"};
    // Row 0 of the selector is "moves". The new animation is the third in the skin, so index 2
    // joins the group.
    g.selects = {0};
    zo_baseed_insertmodelanim(base, 0);
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"moves:0,2"}));

    g.files = {"jump.scn"};
    // Row 1 is "run". The replacement keeps that index, takes the new name and has the 9 keys of
    // "jump.scn" in place of 6, while the order of the others stays the same.
    g.selects = {1};
    g.strings = {"leap"};
    zo_baseed_replacemodelanim(base, 0);
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"walk", "leap", "jump"}));
    EXPECT_EQ(zo_skin_getanimsize(skin(0), 1), 9);

    g.selects = {2};
    g.strings = {"hop"};
    zo_baseed_renamemodelanim(base, 0);
    EXPECT_EQ(g.asked.back().title, "Animation name");
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"walk", "leap", "hop"}));

    g.asked.clear();
    // The same row is picked twice because the list moves up after each deletion: first "walk"
    // goes, then "leap". The group starts as 0 and 2, loses 0, and its remaining index falls from
    // 2 to 1 and then to 0, following "hop".
    g.selects = {0, 0};
    zo_baseed_deletemodelanim(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select anim to delete", "Select anim to delete",
                                                  "Select anim to delete"}));
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"hop"}));
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"moves:0"})) << "re-indexed";

    // a model without skin takes no animation and the loop ends at once
    zo_base_insertmodel(base, "ghost");
    g.asked.clear();
    g.files = {"walk.scn", "run.scn"};
    zo_baseed_insertmodelanim(base, 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select scene", "Animation name"}));
    EXPECT_EQ(skin(1), nullptr);

    // a cancelled replacement list changes nothing
    g.files = {"walk.scn"};
    zo_baseed_replacemodelanim(base, 0);
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"hop"}));
    // The length is still that of "jump.scn". The queued "walk.scn" would have brought 4.
    EXPECT_EQ(zo_skin_getanimsize(skin(0), 0), 9);
}

TEST_F(BaseEditorModelTest, GroupAnimationsAddedAndRemovedThroughTheirLists)
{
    // The indices used below are idle 0, wave 1 and nod 2.
    addmodel("man", skintest::namedscene({"body"}), {{"idle", 2}, {"wave", 3}, {"nod", 4}});
    // no group yet: the string dialog; then the animation list
    g.strings = {"greet"};
    g.selects = {1};
    zo_baseed_insertgroupanim(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Groupanim name", "Select anim"}));
    // a group now exists: the selector, a typed name making a second group
    g.selects = {-1, 0};
    g.texts = {"rest"};
    zo_baseed_insertgroupanim(base, 0);
    g.selects = {0, 2};
    zo_baseed_insertgroupanim(base, 0);
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"greet:1,2", "rest:0"}));
    // an empty answer ends before the animation list
    g.asked.clear();
    g.selects = {-1};
    g.texts = {""};
    zo_baseed_insertgroupanim(base, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select groupanim"}));

    // removal: group, then its animations by name until cancelled back to the groups
    g.asked.clear();
    // The answers work in pairs of group and animation. The pair 0, 1 removes "nod" from "greet",
    // the pair 0, -1 opens "greet" again and cancels, the pair 1, 0 removes "idle" and with it the
    // emptied "rest", and the last -1 leaves the group list. This gives three full passes and one
    // final group question.
    g.selects = {0, 1, 0, -1, 1, 0, -1};
    zo_baseed_deletegroupanim(base, 0);
    const std::vector<std::string> pass = {"Select groupanim", "Select anim to delete"};
    std::vector<std::string> expected;
    for (int32_t k = 0; k < 3; k++)
        expected.insert(expected.end(), pass.begin(), pass.end());
    expected.push_back("Select groupanim");
    EXPECT_EQ(titles(), expected);
    // Row numbers in this list count within the group, so row 1 is "nod", whose index in the skin
    // is 2.
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{"wave", "nod"}));
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"greet:1"})) << "rest left empty goes";
}

TEST_F(BaseEditorModelTest, AnimationWindowStoresNameAndBlendAndClearsTheBlendAnimation)
{
    addmodel("man", skintest::namedscene({"body"}), {{"idle", 2}, {"wave", 3}});
    // Animation 0 starts with animation 1 as its forced blend, so there is something for the
    // closed selector to clear.
    zo_skin_setanimblendanim(skin(0), 0, 1);
    zo_tbaseedanimwindow v{};
    zo_baseed_animwindowread(model(0), 0, &v);
    EXPECT_STREQ(v.blendanim, "wave");
    EXPECT_STREQ(v.group, "No groupanim assigned");

    // the blend selector closed, an empty group answer, a typed name and a blend type
    g.strings = {""};
    animsession([](zo_twbwindow *w) {
        click(w, "Blendanim");
        click(w, "Groupanim");
        retype(w, "Name", "rest");
        click(w, "No blend");
        click(w, "Close");
    });
    zo_baseed_modelanimproperty(base, 0, 0);
    drain();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Select blend anim", "Groupanim name"}));
    EXPECT_EQ(zo_skin_getanimblendanim(skin(0), 0), -1);
    EXPECT_EQ(zo_model_getnbgroupanim(model(0)), 0) << "an empty answer changes nothing";
    EXPECT_EQ(animnames(skin(0)), (std::vector<std::string>{"rest", "wave"}));
    // The "No blend" button stores the type 3 and not 0.
    EXPECT_EQ(zo_skin_getanimblend(skin(0), 0), 3);
    zo_baseed_animwindowread(model(0), 0, &v);
    EXPECT_STREQ(v.blendanim, "No forced blend animation assigned");

    // a group given, then taken away again by an empty answer; the window closed
    zo_model_insertgroupanim(model(0), "calm", 1);
    g = Dialogs{};
    // These answers cover both windows opened below. The first selector takes 0 and picks "calm",
    // the second takes -1 with an empty text and so removes the animation from its group.
    g.selects = {0, -1};
    g.texts = {"", ""};
    animsession([](zo_twbwindow *w) {
        click(w, "Groupanim");
        zotest::closeWindow(w);
    });
    zo_baseed_modelanimproperty(base, 0, 0);
    drain();
    // The new member is put at the end of the group, so the indices read 1, 0 and are not sorted.
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"calm:1,0"}));
    animsession([](zo_twbwindow *w) {
        click(w, "Groupanim");
        zotest::closeWindow(w);
    });
    zo_baseed_modelanimproperty(base, 0, 0);
    drain();
    EXPECT_EQ(groups(model(0)), (std::vector<std::string>{"calm:1"}));

    // an animation outside the skin opens nothing
    g.asked.clear();
    // The skin has animations 0 and 1, so 2 is just past the end. The -2 lies below the -1 with
    // which commands are told to ask for a choice.
    zo_baseed_modelanimproperty(base, 0, 2);
    zo_baseed_modelanimproperty(base, 0, -2);
    EXPECT_TRUE(g.asked.empty());
}

TEST_F(BaseEditorModelTest, NullBaseAndMissingModelsAskNothing)
{
    using op = std::function<void(zo_tbase *)>;
    // The new-model command has to stay first: the loop below calls entry 0 with a null base only,
    // since with a real base it would insert a model and change the count. The other entries all
    // use index 3, which a base of one model does not have.
    const std::vector<op> ops = {
        [](zo_tbase *b) { zo_baseed_newmodel(b); },
        [](zo_tbase *b) { zo_baseed_deletemodel(b, 3); },
        [](zo_tbase *b) { zo_baseed_modelproperty(b, 3); },
        [](zo_tbase *b) { zo_baseed_savemodel(b, 3, ""); },
        [](zo_tbase *b) { zo_baseed_exportmodel(b, 3, -1, ""); },
        [](zo_tbase *b) { zo_baseed_modelanimproperty(b, 3, -1); },
        [](zo_tbase *b) { zo_baseed_insertskin(b, 3); },
        [](zo_tbase *b) { zo_baseed_insertskinlod(b, 3); },
        [](zo_tbase *b) { zo_baseed_deleteskin(b, 3); },
        [](zo_tbase *b) { zo_baseed_deleteskinlod(b, 3); },
        [](zo_tbase *b) { zo_baseed_insertmodelanim(b, 3); },
        [](zo_tbase *b) { zo_baseed_replacemodelanim(b, 3); },
        [](zo_tbase *b) { zo_baseed_deletemodelanim(b, 3); },
        [](zo_tbase *b) { zo_baseed_renamemodelanim(b, 3); },
        [](zo_tbase *b) { zo_baseed_weldmodelobject(b, 3); },
        [](zo_tbase *b) { zo_baseed_unweldmodelobject(b, 3); },
        [](zo_tbase *b) { zo_baseed_insertgroupanim(b, 3); },
        [](zo_tbase *b) { zo_baseed_deletegroupanim(b, 3); },
    };
    zo_base_insertmodel(base, "only");
    for (size_t i = 0; i < ops.size(); i++) {
        SCOPED_TRACE(i);
        g.asked.clear();
        ops[i](nullptr);
        if (i > 0)
            ops[i](base); // model 3 does not exist
        // The text after the check is evaluated only when the check fails. The list of titles then
        // has an entry, so front() is never called on an empty list.
        EXPECT_TRUE(g.asked.empty()) << titles().front();
        EXPECT_EQ(zo_base_getnbmodel(base), 1);
    }
    zo_baseed_loadmodel(nullptr, "");
    EXPECT_TRUE(g.asked.empty());
}

TEST_F(BaseEditorModelTest, ScriptRowsReadTheirArgumentsInOrderAndReportANullBase)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    // The hooks are set after the install, so the dialogs are the test's own even if installing
    // the editor replaced them.
    hooks();
    const int32_t errors = zotest::errorCount();
    // the rows of ints alone, then those reading a file name
    const char *const names[] = {
        "newmodel",        "deletemodel",       "insertskin",      "insertskinlod",
        "deleteskin",      "deleteskinlod",     "modelproperty",   "modelanimproperty",
        "insertmodelanim", "replacemodelanim",  "deletemodelanim", "renamemodelanim",
        "weldmodelobject", "unweldmodelobject", "insertgroupanim", "deletegroupanim"};
    // All sixteen rows get the same base and two numbers, including those whose command takes
    // fewer arguments.
    for (const char *n : names)
        EXPECT_EQ(zotest::callInt(("zo_baseed_" + std::string(n)).c_str(), {nullptr, -1, -1}), 0)
            << n;
    EXPECT_EQ(zotest::callInt("zo_baseed_loadmodel", {nullptr, nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_savemodel", {nullptr, -1, nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_exportmodel", {nullptr, -1, -1, nullptr}), 0);
    // Sixteen rows from the loop and the three with file names make 19, so each call reports
    // exactly one error if none reports more than one.
    EXPECT_EQ(zotest::errorCount(), errors + 19);
    EXPECT_TRUE(g.asked.empty());

    addmodel("tree", skintest::namedscene({"lvod0_trunk", "lvod1_trunk"}));
    zo_base_insertmodel(base, "bush");
    written = {"level1.scn", "tree.mdl"};
    // The order of the calls matters: "tree.mdl" has to be saved before it is loaded, and "bush"
    // is deleted at index 1 while "tree" stays at 0.
    EXPECT_EQ(zotest::callInt("zo_baseed_exportmodel", {base, 0, 1, "level1.scn"}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_savemodel", {base, 0, "tree.mdl"}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_deletemodel", {base, 1}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_loadmodel", {base, "tree.mdl"}), 0);
    EXPECT_TRUE(g.asked.empty());
    EXPECT_GT(zo_file_getsize("level1.scn"), 0);
    ASSERT_EQ(zo_base_getnbmodel(base), 1) << "bush deleted, tree loaded over itself";
    EXPECT_STREQ(zo_model_getname(model(0)), "tree");
    // Level 1 is still there after the round trip through the file, so the save covered more than
    // the first level.
    EXPECT_NE(zo_skin_getscn3d(skin(0), 1), nullptr);
}

// A base drawn through the running 3D engine: actors keep pointers into its model table.
class BaseEditorModelDrawTest : public BaseRunTest
{
};

TEST_F(BaseEditorModelDrawTest, LoadingAModelOverOneActorsUseKeepsTheirPointersValid)
{
    // files of a new model and of one named like the model the actors use
    zo_tbase *other = newbase({5});
    // The name decides what loading does later: "tree" matches the model at index 0 of the second
    // base and replaces its contents, while "man" is new there and is appended.
    zo_model_setname(zo_base_getindexedmodel(other, 0), "tree");
    addmodel(other, "man", {3, 4}, {"body", "arm"});
    ASSERT_EQ(zo_model_save(zo_base_getindexedmodel(other, 0), "tree.mdl"), 0);
    ASSERT_EQ(zo_model_save(zo_base_getindexedmodel(other, 1), "man.mdl"), 0);

    // a full block of 31 models (blocks hold 32 k - 1 cells): the next one moves the table
    zo_tbase *b = newbase();
    // The new base already has one model, so the 30 fillers bring it to exactly 31.
    for (int32_t k = 1; k < 31; k++)
        zo_base_insertmodel(b, ("filler" + std::to_string(k)).c_str());
    addactor(b, "first", 0, 0, 0, 0);
    addactor(b, "second", 0, 10, 0, 0);
    // This address is kept only to be compared at the end. Once the table has moved it must not be
    // read through.
    const zo_tmodel *table = zo_base_getindexedmodel(b, 0);
    // The first load replaces model 0 in place, the second appends the 32nd model and makes the
    // table move, and the third replaces model 0 again at its new address.
    for (const char *file : {"tree.mdl", "man.mdl", "tree.mdl"}) {
        SCOPED_TRACE(file);
        zo_baseed_loadmodel(b, file);
        // Both actors use model 0, so after each load their pointers have to equal the address
        // that entry has now, moved or not.
        for (int32_t i = 0; i < zo_base_getnbactor(b); i++)
            EXPECT_EQ(zo_base_getindexedactor(b, i)->model, zo_base_getindexedmodel(b, 0));
        // Drawing a frame makes the engine follow the actors' pointers in earnest. The base is
        // uninstalled again before the next file is loaded.
        zo_base_install(b);
        frame(b);
        zo_base_uninstall(b);
    }
    EXPECT_NE(zo_base_getindexedmodel(b, 0), table) << "the table moved";
    EXPECT_EQ(zo_base_getnbmodel(b), 32) << "a model of the same name is loaded over";
    EXPECT_EQ(zo_skin_getnbanim(zo_model_getskin(zo_base_getindexedmodel(b, 0))), 2);
    zo_file_kill("tree.mdl");
    zo_file_kill("man.mdl");
}

} // namespace
