// The world builder's commands through dialog hooks: New (cancelled, typed, refused),
// Check, the block map import, the light export, Ungenerate, the .wbr dialogs with their
// backup and failed write, and the list commands over pictures, models, instances and
// lights with the directory imports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/tests/wbuilder_hooks.h"
#include "tools/editors/zo_wbuilder.h"

namespace
{

using wbtest::dialogs;

// The tests read and write the builder's global state directly through w and use the commands as a
// user would, with the dialogs answered from wbtest. TearDown empties the builder, since that
// state would otherwise pass into the next test.
class WorldBuilderCommandsTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    zo_twbuilder *w = ptr_twbuilder;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        wbtest::install();
    }
    void TearDown() override
    {
        zo_wbuilder_free();
        // The list names the files of all the tests, whether or not this one wrote them. The
        // folder is deleted last, after the files inside it are gone.
        for (const char *f :
             {"wbc.wbr", "wbc.wbr.bak", "wbc.scn", "wbc.tga", "wbdata/tree.scn", "wbdata/bark.kvx"})
            zo_file_kill(f);
        zo_file_deletedirectory("wbdata");
    }

    // The column comes first, then the row. The reference points into the current grid, so it must
    // be fetched again after New or Load has replaced that grid.
    zo_twbuilderblock &block(int32_t c, int32_t r) { return *zo_wbuilder_getblock(c, r); }
    static bool saw(const char *line) { return zotest::consoleSaw(line); }
};

// ---------------------------------------------------------------------------
// New and Check

TEST_F(WorldBuilderCommandsTest, NewAsksTheGridAndFillsEmptyBlocks)
{
    // Starts from a small grid, so that the 256 x 256 one found afterwards can only come from New.
    wbtest::grid(2, 2);
    w->nblight = 0;
    zo_wbuilder_new(); // every dialog cancelled
    EXPECT_EQ(dialogs().modifytitles,
              (std::vector<std::string>{"Grid block x", "Grid block y", "Grid block size"}));
    // A cancelled dialog keeps the value it proposed, and New goes on with it; cancelling does not
    // abort the command.
    EXPECT_EQ(w->columns, 256);
    EXPECT_EQ(w->rows, 256);
    EXPECT_EQ(w->blocksize, 256.0f);
    EXPECT_TRUE(w->flags & ZO_WBUILDER_ENABLED);
    ASSERT_NE(w->instance, nullptr);
    EXPECT_EQ(zo_wbuilder_getnbinstance(), 0);
    // Samples the first block, the last one of the first row and the last one of the grid, index
    // 65535, which catches a fill that stops too early.
    for (int32_t i : {0, 255, 256 * 256 - 1}) {
        const zo_twbuilderblock &b = w->block[i];
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
            EXPECT_EQ(b.model[s], -1);
        EXPECT_EQ(b.collision, 1);
        // The fields are joined by OR, so the result is 0 only when each of them is 0.
        EXPECT_EQ(b.flags | b.floorlevel | b.ceilingtexture | b.sector, 0);
    }

    // The answers are used up in the order of the titles above: columns, rows, block size.
    dialogs().modifyanswers = {4, 3, 16};
    zo_wbuilder_new();
    EXPECT_EQ(w->columns, 4);
    EXPECT_EQ(w->rows, 3);
    EXPECT_EQ(w->blocksize, 16.0f);
    EXPECT_EQ(block(3, 2).model[3], -1);
}

TEST_F(WorldBuilderCommandsTest, NewRefusesAGridTheMemoryCannotHold)
{
    // 65536 x 65536 is 2 to the power 32, a count that wraps to 0 in 32 bits. Size arithmetic kept
    // that narrow would ask for an empty grid and seem to succeed.
    dialogs().modifyanswers = {65536, 65536, 16};
    zo_wbuilder_new();
    // A refused New leaves no grid at all: the earlier one is not kept, and the dimensions are
    // zero to match the null block pointer.
    EXPECT_EQ(w->block, nullptr);
    EXPECT_EQ(w->columns, 0);
    EXPECT_EQ(w->rows, 0);
    EXPECT_EQ(zotest::consoleLinesNaming("zo_wbuilder_new() error"), 1u) << zotest::consoleText();
    // the empty state is usable: a later New works
    dialogs().modifyanswers = {2, 2, 8};
    zo_wbuilder_new();
    EXPECT_EQ(w->columns * w->rows, 4);
}

TEST_F(WorldBuilderCommandsTest, CheckRepairsTexturesSlotsAndInstances)
{
    wbtest::grid(2, 1);
    wbtest::addpictures({"a", "b", "c", "d", "e"});
    wbtest::addmodels({wbtest::scene("m0"), wbtest::scene("m1")});
    zo_twbuilderblock &b = block(0, 0);
    // With five pictures the valid indexes are 0 to 4. Both 7 and 5, the first one past the end,
    // fall back to picture 0, while 4 stays and -1 is kept as it is.
    b.ceilingtexture = 7;
    b.cwalltexture = -1;
    b.floortexture = 5;
    b.fwalltexture = 4;
    // With two models, -2 and 2 are out of range and turn into the empty slot value -1; 1 is the
    // last valid index and stays.
    b.model[0] = -2, b.model[1] = 2, b.model[2] = 1, b.model[3] = -1;
    // Valid and invalid instances are mixed, with two bad ones in a row, so a removal that steps
    // over the entry moving up would leave "goneneg" behind. The survivors keep their order.
    wbtest::addinstance("keep0", 0);
    wbtest::addinstance("gone2", 2);
    wbtest::addinstance("goneneg", -1);
    wbtest::addinstance("keep1", 1);
    zo_wbuilder_check();
    EXPECT_EQ(b.ceilingtexture, 0);
    EXPECT_EQ(b.cwalltexture, -1);
    EXPECT_EQ(b.floortexture, 0);
    EXPECT_EQ(b.fwalltexture, 4);
    EXPECT_EQ(b.model[0], -1);
    EXPECT_EQ(b.model[1], -1);
    EXPECT_EQ(b.model[2], 1);
    EXPECT_EQ(wbtest::instancenames(), (std::vector<std::string>{"keep0", "keep1"}));
}

// ---------------------------------------------------------------------------
// Block map import

zo_tbitmap *map8(int32_t sx, int32_t sy, int32_t bits = 8)
{
    // The depth is a parameter so that the refusal test can ask for 16 bits. The picture belongs
    // to the import once it is passed on.
    zo_tbitmap *p = zo_bitmap_create("map", sx, sy, bits);
    return p;
}

TEST_F(WorldBuilderCommandsTest, ImportBitmapTurnsPixelsIntoWallsAndFloors)
{
    wbtest::grid(4, 3);
    wbtest::addpictures({"a", "b"});
    block(3, 0).sector = 9; // an old value every import clears
    zo_tbitmap *p = map8(4, 3);
    // Rows run the other way in the picture: y = 0 lands on grid row 3 - 1 - 0 = 2, and y = 2 on
    // row 0.
    zo_bitmap_setrawpixel(p, 0, 0, 255); // top-left: the grid's last row
    zo_bitmap_setrawpixel(p, 1, 0, 200);
    zo_bitmap_setrawpixel(p, 2, 2, 1);
    zo_wbuilder_importbitmap(p);

    const zo_twbuilderblock &wall = block(0, 2);
    EXPECT_EQ(wall.flags, 0x43);
    // A wall and a floor of colour 1 share the same flags and floor level 1. The ceiling level
    // tells them apart: 0 closes the wall, while floors get 11 whatever their colour.
    EXPECT_EQ(wall.ceilinglevel, 0);
    EXPECT_EQ(wall.floorlevel, 1);
    EXPECT_EQ(wall.cwalltexture, 1);
    EXPECT_EQ(wall.fwalltexture, 1);
    EXPECT_EQ(wall.floortexture, 0);
    const zo_twbuilderblock &floor = block(1, 2);
    EXPECT_EQ(floor.flags, 0x43);
    EXPECT_EQ(floor.floorlevel, 200);
    EXPECT_EQ(floor.ceilinglevel, 11);
    EXPECT_EQ(block(2, 0).floorlevel, 1); // bottom row of the picture: row 0
    EXPECT_EQ(block(2, 0).ceilinglevel, 11);
    const zo_twbuilderblock &empty = block(3, 0);
    EXPECT_EQ(empty.flags | empty.floorlevel | empty.sector, 0);
    EXPECT_EQ(empty.model[2], -1);
    EXPECT_EQ(empty.collision, 1);
}

TEST_F(WorldBuilderCommandsTest, ImportBitmapRefusesQuietlyAndFreesThePicture)
{
    struct Case {
        const char *what;
        int32_t pictures, sx, sy, bits;
    };
    // Each case breaks a single condition and meets the others: two pictures, a 4 x 3 size and 8
    // bits per pixel. A refusal can therefore be traced to that one condition.
    const Case cases[] = {
        {"one picture", 1, 4, 3, 8},
        {"16 bits", 2, 4, 3, 16},
        {"other width", 2, 5, 3, 8},
        {"other height", 2, 4, 2, 8},
    };
    for (const Case &c : cases) {
        wbtest::grid(4, 3);
        wbtest::addpictures(std::vector<const char *>(c.pictures, "t"));
        // The grid is rebuilt for every case and this value marks it. An import that went ahead
        // would overwrite the 42, and as all pixels are 255 it would also set the flags of block
        // 0, 0.
        block(1, 1).floorlevel = 42;
        zo_tbitmap *p = map8(c.sx, c.sy, c.bits);
        for (int32_t y = 0; y < c.sy; y++)
            for (int32_t x = 0; x < c.sx; x++)
                zo_bitmap_setrawpixel(p, x, y, 255);
        // The import takes over the picture even when it refuses it, so p must not be used or
        // freed after this call.
        zo_wbuilder_importbitmap(p); // freed: the leak check of the run sees nothing left
        EXPECT_EQ(block(1, 1).floorlevel, 42) << c.what;
        EXPECT_EQ(block(0, 0).flags, 0) << c.what;
    }
}

TEST_F(WorldBuilderCommandsTest, ImportBitmapWithoutAPicturePrintsTheHelpAndAsks)
{
    wbtest::grid(4, 3);
    zo_wbuilder_importbitmap(nullptr);
    const char *const help[] = {
        "World builder bitmap import quick help.",
        "- The world builder must have at last 2 textures.",
        "- The bitmap must be 8 bits per pixel.",
        "- The bitmap must have the same size than the grid.",
        "- Color 0 mean empty cell.",
        "- Color 255 mean wall cell.",
        "- Color [1;254] mean floor cell.",
    };
    for (const char *line : help)
        EXPECT_TRUE(saw(line)) << line << "\n" << zotest::consoleText();
    EXPECT_EQ(dialogs().consoles, 1);
    // No file answer is prepared, so the loader's dialog counts as cancelled and the command ends
    // after asking once.
    EXPECT_EQ(dialogs().filetitles.size(), 1u); // the paint program's loader asked
}

// ---------------------------------------------------------------------------
// Light export

TEST_F(WorldBuilderCommandsTest, LightExportPlacesModelLightsOnTheirBlocks)
{
    wbtest::grid(4, 5, 16.0f);
    w->posx = 100, w->posy = 200, w->posz = 300;
    // Of the three objects just LIGHT_lamp may become a light. The name has to begin with "light_"
    // in either case, so "lighthouse" is passed over for want of the underscore.
    wbtest::addmodels(
        {wbtest::scene("plain"), wbtest::scene("lamp", {{"body", 0, 0, 0, 1, 1, 1},
                                                        {"LIGHT_lamp", 1, 2, 3, 10, 20, 30},
                                                        {"lighthouse", 4, 4, 4, 1, 1, 1}})});
    zo_twbuilderblock &b = block(2, 3);
    b.model[1] = 1;
    b.modelx[1] = 5, b.modely[1] = 6, b.modelz[1] = 7;
    b.floorlevel = 4;
    block(0, 0).model[0] = 0;         // a model without lights
    wbtest::addinstance("statue", 1); // instances are not examined
    w->nblight = 1;
    w->light = wbtest::cells<zo_tlight>(1);
    std::strcpy(w->light[0].name, "torch");
    w->light[0].flags = ZO_LIGHT_WORLD | ZO_LIGHT_SHADOW;
    w->light[0].firstposx = w->light[0].posx = 9;
    w->light[0].radius = 77;
    w->light[0].r = 1, w->light[0].g = 2, w->light[0].b = 3;

    zo_tbase *base = zo_base_new();
    zo_wbuilder_lightexport(base);
    ASSERT_EQ(zo_base_getnblight(base), 2);
    zo_tlight *torch = zo_base_getindexedlight(base, 0);
    // The exported name is the light's own name, an underscore and its index in the base: 0 for
    // the builder's light, then 1 for the one found in the model.
    EXPECT_STREQ(torch->name, "torch_0");
    // The mask compares the low four bits alone, leaving any higher flags out of the check. The
    // builder's light keeps its own flags, whereas a light from a model becomes an actor light.
    EXPECT_EQ(torch->flags & 0xf, ZO_LIGHT_WORLD | ZO_LIGHT_SHADOW);
    EXPECT_EQ(torch->firstposx, 9.0f);
    EXPECT_EQ(torch->radius, 77.0f);
    EXPECT_EQ(torch->g, 2);

    zo_tlight *lamp = zo_base_getindexedlight(base, 1);
    EXPECT_STREQ(lamp->name, "LIGHT_lamp_1");
    EXPECT_EQ(lamp->flags & 0xf, ZO_LIGHT_ACTOR);
    // its position + (2 x 16, 0, 3 x 16) + origin + offsets - (0, 4 x 16 / 8, 0)
    EXPECT_FLOAT_EQ(lamp->firstposx, 1 + 32 + 100 + 5);
    EXPECT_FLOAT_EQ(lamp->firstposy, 2 + 200 + 6 - 8);
    EXPECT_FLOAT_EQ(lamp->firstposz, 3 + 48 + 300 + 7);
    EXPECT_FLOAT_EQ(lamp->posx, lamp->firstposx);
    const zo_tobj3d *o = zo_scn3d_getnamedobj3d(w->model[1], "LIGHT_lamp");
    // Checked first because two zero radii would also compare equal in the next line and prove
    // nothing.
    EXPECT_GT(o->radius, 0.0f);
    EXPECT_EQ(lamp->radius, o->radius);
    EXPECT_EQ(lamp->r, 10);
    EXPECT_EQ(lamp->g, 20);
    EXPECT_EQ(lamp->b, 30);
    EXPECT_TRUE(saw("Exporting dynamic lights..."));
    EXPECT_TRUE(saw("Done."));
    EXPECT_EQ(dialogs().consoles, 1);
    zo_base_free(base);
}

TEST_F(WorldBuilderCommandsTest, LightExportTurnsTheObjectByTheSlotAngles)
{
    wbtest::grid(1, 1, 16.0f);
    wbtest::addmodels({wbtest::scene("lamp", {{"light_a", 10, 0, 0, 1, 1, 1}})});
    block(0, 0).model[0] = 0;
    // A full turn is 8192 steps, so 2048 is 90 degrees. Floor level and slot offsets are left at
    // zero, so the rotation is the one thing that moves the light.
    block(0, 0).angley[0] = 2048; // a quarter turn about y
    zo_tbase *base = zo_base_new();
    zo_wbuilder_lightexport(base);
    ASSERT_EQ(zo_base_getnblight(base), 1);
    zo_tlight *l = zo_base_getindexedlight(base, 0);
    // the x offset of 10 ends on the z axis, its length kept
    EXPECT_NEAR(l->firstposx, 0.0f, 1e-3);
    // The sign is left open, so the test fixes the axis and the length but not the direction of
    // the turn.
    EXPECT_NEAR(std::fabs(l->firstposz), 10.0f, 1e-3);
    zo_base_free(base);
}

// ---------------------------------------------------------------------------
// Ungenerate

TEST_F(WorldBuilderCommandsTest, UngenerateRemovesGeneratedSectorsAndKeepsTheRest)
{
    // Two sectors carry the generated prefix in different spelling and both must go, which makes
    // the match independent of case. "sector_main" shares just the first part of the prefix and
    // must stay.
    zo_tscn3d *s = wbtest::scene("level", {{"sector_wbuilder_12", 0, 0, 0, 1, 1, 1},
                                           {"Sector_WBuilder_x", 100, 0, 0, 1, 1, 1},
                                           {"sector_main", 200, 0, 0, 1, 1, 1},
                                           {"rock", 0, 1, 0, 1, 1, 1}});
    zo_scn3d_linkobj3d(s, 3, 0); // rock belongs to the first generated sector
    zo_tbase *base = zo_base_new();
    zo_base_insertworld3d(base, zo_world3d_build("level", s));
    // Checks that the names survive building the world and converting it back. Without this, their
    // absence further down could come from the conversion and not from the command.
    zo_tscn3d *before = zo_world3d_converttoscn3d(zo_base_getworld3d(base));
    ASSERT_NE(zo_scn3d_getnamedobj3d(before, "Sector_WBuilder_x"), nullptr);
    ASSERT_NE(zo_scn3d_getnamedobj3d(before, "rock"), nullptr);
    zo_scn3d_free(before);

    // no grid: nothing happens
    zo_tworld3d *old = zo_base_getworld3d(base);
    zo_wbuilder_ungenerate(base);
    EXPECT_EQ(zo_base_getworld3d(base), old);

    wbtest::grid(1, 1);
    zo_wbuilder_ungenerate(base);
    ASSERT_NE(zo_base_getworld3d(base), nullptr);
    // The world is fetched from the base again, since the command rebuilds it and the pointer in
    // old may no longer be valid. The rock goes although its own name is harmless, because it
    // hangs below a removed sector.
    zo_tscn3d *after = zo_world3d_converttoscn3d(zo_base_getworld3d(base));
    EXPECT_EQ(zo_scn3d_getnamedobj3d(after, "sector_wbuilder_12"), nullptr);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(after, "Sector_WBuilder_x"), nullptr);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(after, "rock"), nullptr);
    EXPECT_NE(zo_scn3d_getnamedobj3d(after, "sector_main"), nullptr);
    zo_scn3d_free(after);
    EXPECT_TRUE(saw("Converting world to scn3d..."));
    EXPECT_TRUE(saw("Ungenerating world..."));
    zo_base_free(base);
}

// ---------------------------------------------------------------------------
// Files

TEST_F(WorldBuilderCommandsTest, SaveAsThenLoadIsTheIdentityAndSaveKeepsABackup)
{
    // The grid is not square and the values sit in different blocks, so swapped columns and rows
    // or a lost field would show after loading.
    wbtest::grid(3, 2, 32.0f);
    wbtest::addpictures({"stone", "moss"});
    wbtest::addmodels({wbtest::scene("tree")});
    block(1, 1).floorlevel = 7;
    block(2, 0).model[2] = 0;
    wbtest::addinstance("statue", 0)->posy = 5.5f;

    dialogs().fileanswers = {"wbc.wbr"};
    zo_wbuilder_editorsaveas();
    EXPECT_EQ(dialogs().filetitles.back(), "Save world builder");
    EXPECT_EQ(dialogs().filefilters.back(), "wbr");
    EXPECT_STREQ(w->file, "wbc.wbr");
    const int32_t first = zo_file_getsize("wbc.wbr");
    ASSERT_GT(first, 0);

    // Save writes the remembered file and keeps the previous one as .bak
    block(0, 0).sector = 3;
    zo_wbuilder_editorsave();
    // The backup is recognised by its size, which must be that of the file as Save As first wrote
    // it.
    EXPECT_EQ(zo_file_getsize("wbc.wbr.bak"), first);

    // The load must return both rounds of edits: floor level 7 went into the first file, but
    // sector 3 was set later and is found only in the one written by Save.
    dialogs().fileanswers = {"wbc.wbr"};
    zo_wbuilder_editorload();
    EXPECT_EQ(dialogs().filetitles.back(), "Load world builder");
    EXPECT_STREQ(w->file, "wbc.wbr");
    ASSERT_EQ(w->columns, 3);
    EXPECT_EQ(w->blocksize, 32.0f);
    EXPECT_EQ(block(1, 1).floorlevel, 7);
    EXPECT_EQ(block(0, 0).sector, 3);
    EXPECT_EQ(block(2, 0).model[2], 0);
    EXPECT_EQ(w->nbbitmap, 2);
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "tree");
    EXPECT_EQ(wbtest::instancenames(), (std::vector<std::string>{"statue"}));
    EXPECT_EQ(zo_wbuilder_getindexedinstance(0)->posy, 5.5f);

    // a cancelled selector changes nothing
    zo_wbuilder_editorload();
    EXPECT_EQ(w->columns, 3);
    zo_wbuilder_editorsaveas();
    EXPECT_STREQ(w->file, "wbc.wbr");
}

TEST_F(WorldBuilderCommandsTest, AFailedWriteIsReportedAndKeepsTheName)
{
    wbtest::grid(1, 1);
    // The folder does not exist, so the write must fail. The chosen name is remembered all the
    // same, and exactly one console line reports it.
    dialogs().fileanswers = {"no_such_dir/level.wbr"};
    zo_wbuilder_editorsaveas();
    EXPECT_STREQ(w->file, "no_such_dir/level.wbr");
    EXPECT_EQ(zotest::consoleLinesNaming("no_such_dir/level.wbr"), 1u) << zotest::consoleText();
    // without a file on disk, Save asks again
    zo_wbuilder_editorsave();
    // Two dialogs in all: the one from Save As and one from Save, which needs an existing file
    // under the remembered name before it writes without asking.
    EXPECT_EQ(dialogs().filetitles.size(), 2u);
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(WorldBuilderCommandsTest, DeletingAPictureLowersTheTexturesAfterIt)
{
    wbtest::grid(3, 1);
    wbtest::addpictures({"zeta", "alpha", "mid"});
    // Block c points at picture c, so after picture 0 is deleted the expected value is c - 1
    // throughout: -1 for the block that used it, then 0 and 1.
    for (int32_t c = 0; c < 3; c++) {
        block(c, 0).ceilingtexture = c;
        block(c, 0).fwalltexture = c;
    }
    dialogs().selectanswers = {0};
    zo_wbuilder_bitmapdelete();
    // The command returns to its list after each deletion and ends at a cancel. One answer
    // therefore gives two titles, the second closing the loop.
    EXPECT_EQ(dialogs().selecttitles,
              (std::vector<std::string>{"Select bitmap to delete", "Select bitmap to delete"}));
    EXPECT_EQ(dialogs().entries[0], (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(dialogs().selectflags[0] & 1, 1); // shown sorted, answered by list index
    ASSERT_EQ(w->nbbitmap, 2);
    EXPECT_STREQ(zo_bitmap_getname(w->bitmap[0]), "alpha");
    for (int32_t c = 0; c < 3; c++) {
        EXPECT_EQ(block(c, 0).ceilingtexture, c - 1); // Check leaves -1 alone
        EXPECT_EQ(block(c, 0).fwalltexture, c - 1);
    }
}

TEST_F(WorldBuilderCommandsTest, EditKeepsThePictureThePaintProgramAnswers)
{
    wbtest::grid(1, 1);
    wbtest::addpictures({"leaf"});
    zo_tbitmap *file = zo_bitmap_create("wbedit", 16, 16, 16);
    ASSERT_EQ(zo_bitmap_saveall(file, "wbc.tga"), 0);
    zo_bitmap_free(file);
    // Load then Undo: the program answers the copy it made before the load, another
    // record than the one it was handed
    const uintptr_t given = (uintptr_t)w->bitmap[0];
    int32_t step = 0;
    // Runs whenever the paint program puts a question. The first two times it clicks a button and
    // returns -1, which keeps the program open; once both clicks are done it returns 0 and the
    // program quits.
    dialogs().onrequest = [&step] {
        const char *const buttons[] = {"Load", "Undo"};
        if (step >= 2)
            return 0; // quit
        EXPECT_TRUE(zotest::clickRessource(ptr_tkolvane->window, buttons[step++]));
        zotest::inputWait(3);
        return -1;
    };
    dialogs().fileanswers = {"wbc.tga"};
    dialogs().selectanswers = {0};
    zo_wbuilder_bitmapedit();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(dialogs().selecttitles, (std::vector<std::string>{"Select bitmap", "Select bitmap"}));
    ASSERT_EQ(w->nbbitmap, 1);
    ASSERT_NE(w->bitmap[0], nullptr);
    EXPECT_NE((uintptr_t)w->bitmap[0], given);
    EXPECT_EQ(w->bitmap[0], ptr_tkolvane->bitmap);
    // The list's picture was 8 wide and the loaded file 16, so a width of 8 shows that Undo took
    // the load back.
    EXPECT_EQ(zo_bitmap_getsizex(w->bitmap[0]), 8);
    // TearDown frees the builder with its pictures, so the paint program must not go on holding a
    // pointer to one of them.
    std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane); // it names the list's picture now
}

// ---------------------------------------------------------------------------
// Models, instances and lights

TEST_F(WorldBuilderCommandsTest, DeletingAModelEmptiesItsSlotsAndDropsItsInstances)
{
    wbtest::grid(3, 1);
    wbtest::addmodels({wbtest::scene("m0"), wbtest::scene("m1"), wbtest::scene("m2")});
    // Deleting model 1 has to treat the three blocks differently: 0 stays, 1 becomes the empty
    // value -1, and 2 drops to 1 as its model moves up.
    for (int32_t c = 0; c < 3; c++)
        block(c, 0).model[1] = c;
    wbtest::addinstance("a0", 0);
    wbtest::addinstance("a1", 1);
    // a1 and b1 stand next to each other and both use the deleted model, so a loop that moves on
    // after a removal would miss b1.
    wbtest::addinstance("b1", 1);
    wbtest::addinstance("a2", 2);
    dialogs().selectanswers = {1};
    zo_wbuilder_modeldelete();
    ASSERT_EQ(w->nbmodel, 2);
    EXPECT_STREQ(zo_scn3d_getname(w->model[1]), "m2");
    EXPECT_EQ(block(0, 0).model[1], 0);
    EXPECT_EQ(block(1, 0).model[1], -1);
    EXPECT_EQ(block(2, 0).model[1], 1);
    EXPECT_EQ(wbtest::instancenames(), (std::vector<std::string>{"a0", "a2"}));
    EXPECT_EQ(zo_wbuilder_getindexedinstance(1)->model, 1);
}

TEST_F(WorldBuilderCommandsTest, ReplacingAModelKeepsEveryReference)
{
    wbtest::grid(1, 1);
    wbtest::addmodels({wbtest::scene("old"), wbtest::scene("other")});
    block(0, 0).model[0] = 0;
    wbtest::addinstance("i", 0);
    // The scene's own name in the file must not be used: the model takes the name typed in the
    // dialog, "fresh".
    zo_tscn3d *file = wbtest::scene("ignored");
    zo_scn3d_save(file, "wbc.scn");
    zo_scn3d_free(file);
    dialogs().fileanswers = {"wbc.scn"};
    dialogs().textanswers = {"fresh"};
    dialogs().selectanswers = {0};
    zo_wbuilder_modelreplace();
    EXPECT_EQ(dialogs().filetitles[0], "Select scene");
    EXPECT_EQ(dialogs().texttitles, (std::vector<std::string>{"Model name"}));
    EXPECT_EQ(dialogs().selecttitles[0], "Select model to replace");
    ASSERT_EQ(w->nbmodel, 2);
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "fresh");
    // The new scene takes the place of the old one at index 0, so the slot and the instance still
    // refer to it without being rewritten.
    EXPECT_EQ(block(0, 0).model[0], 0);
    EXPECT_EQ(zo_wbuilder_getindexedinstance(0)->model, 0);

    // a cancelled model choice frees the loaded scene and ends
    dialogs().fileanswers = {"wbc.scn"};
    zo_wbuilder_modelreplace();
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "fresh");
}

TEST_F(WorldBuilderCommandsTest, ModelInsertProposesTheFileName)
{
    wbtest::grid(1, 1);
    zo_tscn3d *file = wbtest::scene("inside");
    zo_scn3d_save(file, "wbc.scn");
    zo_scn3d_free(file);
    dialogs().fileanswers = {"wbc.scn", "missing.scn"};
    zo_wbuilder_modelinsert();
    EXPECT_EQ(dialogs().filetitles,
              (std::vector<std::string>{"Load scene", "Load scene"})); // the second ends it
    ASSERT_EQ(w->nbmodel, 1);
    // No text answer is prepared, so the name dialog is cancelled and its proposal stands: the
    // file name without its extension, not the scene's own name "inside".
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "wbc");
}

TEST_F(WorldBuilderCommandsTest, ListCommandsOutsideEditionModeOnlyAsk)
{
    wbtest::grid(1, 1);
    wbtest::addmodels({wbtest::scene("m")});
    wbtest::addinstance("i", 0);
    // Clearing the flags switches edition mode off. The answers set next stay unused; they are
    // there so that a command which did open its list would really delete something and fail the
    // counts below.
    w->flags = 0;
    dialogs().selectanswers = {0, 0, 0, 0};
    for (void (*command)() :
         {&zo_wbuilder_modelinsert, &zo_wbuilder_modeldelete, &zo_wbuilder_modelreplace,
          &zo_wbuilder_instancedelete, &zo_wbuilder_lightdelete})
        command();
    EXPECT_EQ(dialogs().requests,
              std::vector<std::string>(5, "World builder must be in edition mode!"));
    EXPECT_TRUE(dialogs().selecttitles.empty());
    EXPECT_TRUE(dialogs().filetitles.empty());
    EXPECT_EQ(w->nbmodel, 1);
    EXPECT_EQ(zo_wbuilder_getnbinstance(), 1);
}

// Counts the calls of release(), which the light test registers as the callback of a light's
// parent.
int g_released = 0;
void release(void *)
{
    g_released++;
}

TEST_F(WorldBuilderCommandsTest, InstanceAndLightDeleteRemoveTheChosenEntry)
{
    wbtest::grid(1, 1);
    wbtest::addmodels({wbtest::scene("m")});
    wbtest::addinstance("zz", 0);
    wbtest::addinstance("aa", 0);
    dialogs().selectanswers = {0};
    zo_wbuilder_instancedelete(); // once
    EXPECT_EQ(wbtest::instancenames(), (std::vector<std::string>{"aa"}));
    // A single title shows that this command asks once and ends, unlike the picture and light
    // lists, which come back until they are cancelled. Index 0 is "zz", the first one added,
    // whatever the order of the names.
    EXPECT_EQ(dialogs().selecttitles, (std::vector<std::string>{"Select instance to delete"}));

    w->nblight = 3;
    w->light = wbtest::cells<zo_tlight>(3);
    const char *names[] = {"l0", "l1", "l2"};
    for (int32_t i = 0; i < 3; i++)
        std::strcpy(w->light[i].name, names[i]);
    g_released = 0;
    // The parent is attached to the light that survives. Each deletion closes the array up and
    // moves this record, so a parent still holding its old address would be left with the wrong
    // one.
    zo_light_setparentclass(&w->light[2], &g_released, &release);
    // The second answer counts in the shortened list: 1 removes l1 from l0, l1, l2, and 0 then
    // removes l0 from l0, l2.
    dialogs().selectanswers = {1, 0};
    zo_wbuilder_lightdelete();
    ASSERT_EQ(w->nblight, 1);
    EXPECT_STREQ(w->light[0].name, "l2");
    EXPECT_EQ(g_released, 1); // told before the array changed, then let go
    EXPECT_EQ(w->light[0].parent, nullptr);
}

// ---------------------------------------------------------------------------
// Directory imports

TEST_F(WorldBuilderCommandsTest, ImportsReloadFromTheDirectoryAndReportMissingFiles)
{
    zo_file_createdirectory("wbdata");
    // The files are made to be told apart from the list entries: this scene has two objects, and
    // the picture below is 16 wide against 8 in the list.
    zo_tscn3d *file = wbtest::scene("inside", {{"a", 0, 0, 0, 1, 1, 1}, {"b", 5, 0, 0, 1, 1, 1}});
    zo_scn3d_save(file, "wbdata/tree.scn");
    zo_scn3d_free(file);
    zo_tbitmap *picture = zo_bitmap_create("inside", 16, 16, 16);
    zo_bitmap_save(picture, "wbdata/bark.kvx");
    zo_bitmap_free(picture);

    wbtest::grid(1, 1);
    wbtest::addmodels({wbtest::scene("tree"), wbtest::scene("bush")});
    wbtest::addpictures({"bark", "leaf"});
    w->flags = 0; // the imports run in any mode
    zo_wbuilder_importmodel("wbdata");
    zo_wbuilder_importtexture("wbdata");
    // The entry keeps the name it had in the list, which also chose the file, and does not take
    // over "inside" from the scene.
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "tree");
    EXPECT_EQ(zo_scn3d_getnbobj3d(w->model[0]), 2);
    EXPECT_EQ(zo_bitmap_getsizex(w->bitmap[0]), 16);
    EXPECT_EQ(zo_bitmap_getsizex(w->bitmap[1]), 8); // kept
    EXPECT_TRUE(saw("Replaced model: wbdata/tree.scn"));
    EXPECT_TRUE(saw("Warning, file not found: wbdata/bush.scn"));
    EXPECT_TRUE(saw("Replaced bitmap: wbdata/bark.kvx"));
    EXPECT_TRUE(saw("Warning, file not found: wbdata/leaf.kvx"));

    // the dialog form reads from the folder the selector left current: the hook walks
    // into a disc folder holding tree.scn
    {
        std::ifstream in(run.platform().userFile("wbdata/tree.scn"), std::ios::binary);
        run.platform().addDiscFile("wbdisc/tree.scn",
                                   std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The hook below changes the process's current folder. It is saved here and restored right
    // after the command, because the relative file names in TearDown depend on it.
    char home[512];
    zo_file_getcurrentdirectory(home);
    // The first import already gave this entry two objects. A fresh scene takes its place so that
    // the count checked at the end can come only from the dialog form.
    zo_scn3d_free(w->model[0]);
    w->model[0] = wbtest::scene("tree");
    dialogs().onfileselect = [] { EXPECT_EQ(zo_file_setcurrentdirectory("wbdisc"), 1); };
    zo_wbuilder_importmodeldialog();
    zo_file_setcurrentdirectory(home);
    EXPECT_EQ(dialogs().filetitles.back(), "Select source directory");
    EXPECT_EQ(dialogs().filefilters.back(), "scn");
    EXPECT_EQ(zo_scn3d_getnbobj3d(w->model[0]), 2);
    // The message has no folder in front this time, as the file was looked up by its bare name in
    // the current folder.
    EXPECT_TRUE(saw("Replaced model: tree.scn")) << zotest::consoleText();
    EXPECT_TRUE(saw("Operation done."));
    EXPECT_EQ(dialogs().consoles, 1);
}

} // namespace
