// The importer's option editor on the headless toolkit: scripted clicks choose "Edit
// field", change a value in the field editor, then "Quit and import"; the options are
// saved beside the source and a second builder reads the edit back.
#include <filesystem>

#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/winbox/tests/winbox_select_fixture.h"

namespace
{

class ImporterEditorTest : public WinboxDialogTest
{
protected:
    // The selector's and the editor's windows as they lay themselves out, centred.
    static zo_twbwindow *listselector()
    {
        zo_twbwindow *w = probe("List selector", 177, 96, -1, -1);
        zo_winbox_windowcreatewhiteboxressource(w, "Selector", "", 2, 2, 160, 78, 0);
        return w;
    }
    static zo_twbwindow *editor()
    {
        zo_twbwindow *w = probe("Field editor", 307, 236, -1, -1);
        zo_winbox_windowcreatewhiteboxressource(w, "Field", "", 2, 2, 280, 168, 0);
        static char scratch[512];
        zo_winbox_windowcreatecharinputressource(w, "Value", "Value", 2, 187, 32, scratch, 0);
        return w;
    }
    // Queues a click on entry k of the selector once it takes new presses.
    static void choose(int32_t k)
    {
        zo_twbwindow *w = listselector();
        zotest::inputWait(2);
        zotest::inputClick(zo_winbox_windowgetrealposxressource(w, "Selector") + 20,
                           zo_winbox_windowgetrealposyressource(w, "Selector") + 12 * k + 9);
        zo_winbox_windowkill(w);
    }
    // Queues: select row k of the field editor, type the value into the input, close.
    static void editrow(int32_t k, const char *value)
    {
        zo_twbwindow *w = editor();
        zotest::inputWait(3);
        zotest::inputClick(zo_winbox_windowgetrealposxressource(w, "Field") + 20,
                           zo_winbox_windowgetrealposyressource(w, "Field") + 12 * k + 7);
        zotest::inputWait(3);
        ASSERT_TRUE(zotest::clickRessource(w, "Value"));
        type(value);
        zotest::inputWait(3);
        zotest::closeWindow(w);
        zotest::inputWait(3);
        zo_winbox_windowkill(w);
    }
};

} // namespace

TEST_F(ImporterEditorTest, EditedOptionsAreSavedBesideTheSourceAndReadBack)
{
    std::filesystem::create_directories(m_run.platform().userFile("levels"));
    zo_timporter3d *b = zo_importer3d_new();
    zo_importer3d_usefield(b, 1);
    zo_importer3d_scenesetname(b, "garden", "levels/garden.owy");
    EXPECT_EQ(zo_importer3d_getfield(b), nullptr) << "no options kept yet";

    choose(0);             // Edit field
    editrow(0, "renamed"); // the key "scene" holds the scene's name
    choose(3);             // Quit and import
    zo_importer3d_editfield(b);
    // typed after the value the input showed
    EXPECT_STREQ(b->name, "gardenrenamed") << "quitting synchronised the edit into the builder";
    EXPECT_TRUE(std::filesystem::exists(m_run.platform().userFile("levels/garden.fld")))
        << "saved beside the source";
    EXPECT_FALSE(std::filesystem::exists(m_run.platform().userFile("garden.fld")));
    zo_field_free(zo_importer3d_getfield(b));
    zo_importer3d_free(b);

    zo_timporter3d *second = zo_importer3d_new();
    zo_importer3d_usefield(second, 1);
    zo_importer3d_scenesetname(second, "garden", "levels/garden.owy");
    ASSERT_NE(zo_importer3d_getfield(second), nullptr);
    zo_importer3d_updatefield(second);
    EXPECT_STREQ(second->name, "gardenrenamed");
    zo_field_free(zo_importer3d_getfield(second));
    zo_importer3d_free(second);
}

TEST_F(ImporterEditorTest, ClosingTheSelectorQuitsAndRebuildDiscardsEdits)
{
    zo_timporter3d *b = zo_importer3d_new();
    zo_importer3d_usefield(b, 1);
    zo_importer3d_scenesetname(b, "kept", "");
    zo_importer3d_updatefield(b);
    zo_field_setnamedkeyvalue(zo_importer3d_getfield(b), "scene", "unsynchronised");
    choose(2); // Rebuild field: rewritten from the builder
    // then the input runs out: the selector closes, which quits
    zo_importer3d_editfield(b);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(zo_importer3d_getfield(b), "scene"), "kept");
    EXPECT_STREQ(b->name, "kept");
    zo_field_free(zo_importer3d_getfield(b));
    zo_importer3d_free(b);
}
