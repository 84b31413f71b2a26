// World wrapper: made with the empty world, the same wrappers for its sector scenes and
// materials on every lookup, the records of wrapper arguments passed on, and everything
// released with the world.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_font.h"
#include "engine/classes/zo_world3d.h"
#include "engine/picture/zo_bitmap.h"

#include <gtest/gtest.h>

namespace
{

// Checks a world wrapper and what is reached through it: sectors, scene wrappers, material
// wrappers and a font made from one of the world's materials. Each test creates the empty world,
// compares the wrappers' answers with the record's fields and frees the world through its record,
// which takes the wrappers along.
class World3dWrapper : public ClassTest
{
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        // The picture module is set up before a world is created, since the world's materials
        // carry pictures.
        zo_bitmap_install();
    }
};

TEST_F(World3dWrapper, TheEmptyWorldHandsOutItsScenesAndMaterials)
{
    zo_world3d *w = zo_world3d::createemptyworld3d();
    ASSERT_NE(w, nullptr);
    zo_tworld3d *record = w->getbaseclass();
    EXPECT_EQ(zo_world3d::getparentclass(record), w) << "bound to its record";
    EXPECT_STREQ(record->name, "Emptyworld");
    zo_tworld3dsector *sector = w->getindexedsector(0);
    ASSERT_NE(sector, nullptr);
    // The empty world has a single sector, so index 1 is already past the end.
    EXPECT_EQ(w->getindexedsector(1), nullptr);
    zo_scn3d *scene = w->getsectorscn3d(sector);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getbaseclass(), sector->scene);
    EXPECT_EQ(w->getsectorscn3d(sector), scene) << "one wrapper per scene";
    EXPECT_EQ(w->getsectorscn3d(nullptr), nullptr);
    EXPECT_EQ(w->getmatrix(), &record->cameramatrix);

    ASSERT_GE(record->nbmaterial, 1);
    // Materials are looked up by the name of their picture, so the name is taken from the record.
    const char *picture = record->material[0].bitmap->name;
    zo_material3d *m = w->getnamedmaterial3d(picture);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getbaseclass(), &record->material[0]);
    EXPECT_EQ(w->getnamedmaterial3d(picture), m);
    EXPECT_EQ(w->getnamedmaterial3d("no such picture"), nullptr);
    EXPECT_EQ(w->getmaterial3dindex(m), 0);
    // Counts of one after repeated lookups show that the later lookups made no further wrapper.
    EXPECT_EQ(blocksTagged(zo_world3d::source), 1);
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 1);
    EXPECT_EQ(blocksTagged(zo_material3d::source), 1);

    zo_world3d_free(record);
    EXPECT_EQ(blocksTagged(zo_world3d::source), 0) << "freeing the world deletes its wrapper";
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 0);
    EXPECT_EQ(blocksTagged(zo_material3d::source), 0);
}

TEST_F(World3dWrapper, NewFontPassesTheWorldsRecord)
{
    zo_font_install();
    zo_world3d *w = zo_world3d::createemptyworld3d();
    const char *picture = w->getbaseclass()->material[0].bitmap->name;
    // The picture name is searched among the materials of w's record, and the font keeps the index
    // it finds, here 0.
    zo_font *f = zo_font::newfont("m", nullptr, w, picture, 32, 96, 16, 16, 8.0f, 8.0f, 16, 2);
    ASSERT_NE(f, nullptr) << "the material is found in the world";
    EXPECT_EQ(f->getbaseclass()->materialindex, 0);
    EXPECT_EQ(zo_font::newfont("m", nullptr, nullptr, picture, 32, 96, 16, 16, 8, 8, 16, 2),
              nullptr)
        << "no world, no material";
    // The font goes first, then the world whose material it refers to by index, and the font
    // module last.
    f->free();
    zo_world3d_free(w->getbaseclass());
    zo_font_uninstall();
}

} // namespace
