// Installing and running bases: a minimal level from a world file through its frames
// and quit report, the install and manage passes of compiled scripts, restart, the
// start settings, the scene flags of the models and damaged packages.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_eventbox.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"

namespace
{

// The USER chunk of the minimal level: a BASE chunk holding only its version.
int32_t minimalbase(zo_tworld3d *, int32_t file)
{
    // Chunks nest: close takes the file and no chunk name, so the first close ends VERS and the
    // second ends BASE.
    zo_filechunck_openwrite(file, "BASE");
    zo_filechunck_openwrite(file, "VERS");
    zo_filechunck_writeint(file, 6400);
    zo_filechunck_close(file);
    zo_filechunck_close(file);
    return 0;
}

// A base class whose "install" label answers 1 on passes 0 and 1, then 0; its
// "preinstall" label keeps the base it was given.
const char base_installs[] = "class base\n"
                             "dim installruns,int\n"
                             "dim preinstallruns,int\n"
                             "dim preinstalled,void\n"
                             "dim lastbase,void\n"
                             "label preinstall\n"
                             "pop $a1\n"
                             "preinstallruns += 1\n"
                             "preinstalled = $a1\n"
                             "end 0\n"
                             "label install\n"
                             "pop $a1\n"
                             "pop $d1\n"
                             "installruns += 1\n"
                             "lastbase = $a1\n"
                             "if $d1,<,2\n"
                             "end 1\n"
                             "endif\n"
                             "end 0\n";

// An actor class whose "install" label answers 0 at once.
const char hero_installs[] = "class hero\n"
                             "dim heroruns,int\n"
                             "dim heroactor,void\n"
                             "label install\n"
                             "pop $a1\n"
                             "pop $d1\n"
                             "heroruns += 1\n"
                             "heroactor = $a1\n"
                             "end 0\n";

} // namespace

TEST_F(BaseRunTest, MinimalLevelRunsFramesReportsTheQuitOnceAndUninstalls)
{
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    // The save calls minimalbase to write the base's part of the file. The world is freed before
    // the load, so what runs below comes from the file alone.
    ASSERT_EQ(zo_world3d_save(world, "level.wrl", &minimalbase), 0);
    zo_world3d_free(world);
    // keep ignores null, so the result can be handed over before it is checked, and the fixture
    // frees the base even if a later assertion ends the test.
    zo_tbase *base = keep(zo_base_load("level.wrl"));
    ASSERT_NE(base, nullptr) << zotest::consoleText();

    EXPECT_EQ(zo_base_isinstalled(base), 0);
    zo_base_install(base);
    EXPECT_EQ(zo_base_isinstalled(base), 1);
    EXPECT_EQ(main_tbase, base);
    EXPECT_EQ(zo_base_getinstalledbase(), base);
    for (int32_t k = 1; k <= 3; k++) {
        zo_base_startmanage(base);
        EXPECT_EQ(zo_base_ismanaging(base), 1);
        zo_base_endmanage(base);
        EXPECT_EQ(zo_base_ismanaging(base), 0);
        // -1 means that no quit was asked for. The clock grows by the forced 16 ms per frame: 16,
        // 32, 48.
        EXPECT_EQ(zo_base_flush(base), -1);
        EXPECT_EQ(base->clock, 16 * k);
    }
    // The value is reported by one flush and then dropped, so the frame after it answers -1 again.
    zo_base_setflagquit(base, 7);
    EXPECT_EQ(frame(base), 7);
    EXPECT_EQ(frame(base), -1);
    EXPECT_EQ(zo_base_manage(base), -1);
    // 0 is a valid quit value, which is why the answer for no quit has to be -1 and callers must
    // not test the result for being nonzero.
    zo_base_setflagquit(base, 0);
    EXPECT_EQ(zo_base_manage(base), 0) << "the game's state change passes 0";

    zo_base_uninstall(base);
    EXPECT_EQ(zo_base_isinstalled(base), 0);
    EXPECT_EQ(main_tbase, nullptr);
    EXPECT_EQ(zo_base_getinstalledbase(), nullptr);
    // The console is not cleared during this test, so the check covers loading, the frames and the
    // uninstall together.
    EXPECT_FALSE(zotest::consoleText().find("Error, base") != std::string::npos)
        << zotest::consoleText();
}

TEST_F(BaseRunTest, FrameStepsInTheWrongStateAreReportedAndStillRun)
{
    zo_tbase *base = newbase();
    struct Case {
        const char *what;
        void (*step)(zo_tbase *);
        const char *report;
    };
    const Case cases[] = {
        {"start-manage before install", &zo_base_startmanage, "Error, base is not installed!"},
        {"end-manage before install", &zo_base_endmanage, "Error, base is not installed!"},
        {"uninstall before install", &zo_base_uninstall, "Error, base is not installed!"},
    };
    for (const Case &c : cases) {
        // Cleared before each step, because the three cases expect the same text and an earlier
        // report would otherwise satisfy a later case.
        zotest::consoleLines().clear();
        c.step(base);
        EXPECT_TRUE(reported(c.report)) << c.what;
    }
    zo_base_install(base);
    zotest::consoleLines().clear();
    zo_base_endmanage(base);
    EXPECT_TRUE(reported("Error, base is not managing!"));
    // The first start is the valid one; the second, with no end-manage between them, draws the
    // report.
    zo_base_startmanage(base);
    zo_base_startmanage(base);
    EXPECT_TRUE(reported("Error, base is allready managing!"));
    zo_base_endmanage(base);
    // the second start opened the 3D frame a second time: close it, so the engine's
    // frame count is back to 0 for the tests that follow
    zo_eng3d_end3d();
    // The count belongs to the engine and not to the base, so an unbalanced begin would carry over
    // into other tests.
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    zo_base_flush(base);

    // a second base installed over the first replaces it
    zo_tbase *other = newbase();
    zotest::consoleLines().clear();
    zo_base_install(other);
    EXPECT_TRUE(reported("Error, base is allready installed!"));
    // The newcomer takes over main_tbase, but the first base keeps its installed flag, which is
    // what the fixture goes by when it decides what to uninstall.
    EXPECT_EQ(main_tbase, other);
    zo_base_uninstall(other);
    main_tbase = base; // the first is still installed: the fixture takes it down
}

TEST_F(BaseRunTest, InstallPassesRunEachLabelWhileItAsksForMore)
{
    zo_tbase *base = newbase();
    // The script names its class in small letters and the actor in capitals: the lookup ignores
    // case.
    zo_tactor *hero = addactor(base, "hero1", 0, 0, 0, -300, "HERO");
    addactor(base, "nobody", 0, 0, 0, -300, "nosuchclass");
    ASSERT_TRUE(setscripts(base, {base_installs, hero_installs}));

    zo_base_install(base);
    // Fetched again, since the pointer was taken before another actor was inserted and the base
    // was installed.
    hero = zo_base_getindexedactor(base, 0);
    // The label answers 1 while the pass is below 2, so passes 0 and 1 ask for another and pass 2
    // ends them. The actor's own answer of 0 does not cut the base's passes short.
    EXPECT_EQ(vint("installruns"), 3) << "passes 0, 1 and 2";
    EXPECT_EQ(vint("heroruns"), 1) << "its answer 0 on pass 0 ends its passes";
    EXPECT_EQ(vint("preinstallruns"), 1);
    // Read with vlong because these variables hold pointers, which vint would cut to 32 bits.
    EXPECT_EQ(vlong("preinstalled"), (intptr_t)base);
    EXPECT_EQ(vlong("lastbase"), (intptr_t)base);
    EXPECT_EQ(vlong("heroactor"), (intptr_t)hero);
    EXPECT_NE(hero->vubclass, nullptr);
    EXPECT_EQ(zo_base_getindexedactor(base, 1)->vubclass, nullptr) << "no class of that name";
    EXPECT_NE(base->baseclass, nullptr);
    // A label has to pop what it is given, here the base and then the pass; an argument left
    // behind would stay on the shared stack.
    EXPECT_EQ(ptr_tvubcontainer->datastacktop, 0) << "every pushed argument was taken";
    // the package's memory files are gone
    EXPECT_EQ(zo_filememory_findfirst("base.pak"), -1);
    EXPECT_EQ(zo_filememory_findfirst("base.vux"), -1);

    // restart: stop, reload, start; no preinstall, the world and skins stay installed
    const int32_t materials = zo_world3d_getnbmaterial3d(base->world);
    const int32_t skins = zo_xarray_getnbcell(base->world->skin);
    // With no skins at all the comparison after the restart would hold without proving anything.
    ASSERT_GT(skins, 0);
    zo_base_restart(base);
    EXPECT_EQ(zo_base_isinstalled(base), 1);
    // The reload puts the counters back to their start values before the passes run, so this is 3
    // and not 6. For the same reason a preinstall count of 0 means that the label did not run
    // again.
    EXPECT_EQ(vint("installruns"), 3) << "the reloaded classes start from their own values";
    EXPECT_EQ(vint("preinstallruns"), 0) << "preinstall does not run on a restart";
    EXPECT_TRUE(base->world->flags & ZO_WORLD3D_INSTALLED);
    EXPECT_TRUE(base->world->flags & ZO_WORLD3D_MATERIALINSTALLED);
    EXPECT_EQ(zo_world3d_getnbmaterial3d(base->world), materials);
    EXPECT_EQ(zo_xarray_getnbcell(base->world->skin), skins) << "the skins stay installed";
    EXPECT_EQ(main_tbase, base);
    EXPECT_EQ(frame(base), -1);
}

TEST_F(BaseRunTest, AnAlwaysTrueManageLabelStopsAfter257PassesWithOneError)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim manageruns,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "manageruns += 1\n"
                                  "end 1\n"}));
    zo_base_install(base);
    // The error count is a running total, so the test compares differences. It is read after
    // install because the manage label first runs in the frame.
    const int32_t errors = zo_vubtools_geterrorcount();
    frame(base);
    // The limit is 257 passes, numbered 0 to 256. The label's answer of 1 would otherwise keep the
    // frame from ending.
    EXPECT_EQ(vint("manageruns"), ZO_BASE_MAXPASS);
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 1);
    frame(base);
    // The class is not reloaded between frames, so its counter goes on from 257 to 514, while the
    // pass limit starts anew and reports a second error.
    EXPECT_EQ(vint("manageruns"), 2 * ZO_BASE_MAXPASS) << "every frame on its own";
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 2);
}

TEST_F(BaseRunTest, AnAlwaysTrueInstallLabelStopsAfter257PassesWithOneError)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim installruns,int\n"
                                  "label install\n"
                                  "pop $a1\n"
                                  "pop $d1\n"
                                  "installruns += 1\n"
                                  "end 1\n"}));
    // Read before install, unlike in the manage test, because here the install itself runs the
    // label to its limit.
    const int32_t errors = zo_vubtools_geterrorcount();
    zo_base_install(base);
    EXPECT_EQ(vint("installruns"), ZO_BASE_MAXPASS);
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 1);
}

// Damaged packages leave the base without scripts; it installs and runs all the same.
TEST_F(BaseRunTest, APackageThatDoesNotUnpackOrLoadLeavesTheBaseWithoutLabels)
{
    // This base is never installed; it serves to have a valid package built, whose bytes are
    // copied out and then damaged.
    zo_tbase *probe = newbase();
    ASSERT_TRUE(setscripts(probe, {base_installs}));
    const bytes good(probe->vuz, probe->vuz + probe->vuzsize);
    // a module that is not one: a pack file around other bytes
    const std::string text = "not a module at all";
    // The entry has the name that setscripts gives its module, so unpacking finds a file and it is
    // the loading that has to turn the content down.
    zo_packfile_save("foreign.pak", "base.vux", text.data(), 1, (int32_t)text.size());
    const bytes foreign = zotest::readFile(driver.platform().userFile("foreign.pak"));
    struct Case {
        const char *what;
        bytes package;
    };
    // The cases fail at different depths: a pack file cut in half, a well-formed one with no
    // module inside, and 64 equal bytes without a pack file's structure.
    const Case cases[] = {
        {"a truncated pack file", bytes(good.begin(), good.begin() + good.size() / 2)},
        {"a pack file of foreign bytes", foreign},
        {"bytes that are no pack file", bytes(64, 0x5A)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbase *base = newbase();
        ASSERT_TRUE(setpackage(base, c.package));
        zo_base_install(base);
        // A failed load leaves both pointers null, so code that reaches scripts through them has
        // to expect that in an installed base.
        EXPECT_EQ(base->link, nullptr);
        EXPECT_EQ(base->baseclass, nullptr);
        EXPECT_EQ(zo_base_isinstalled(base), 1);
        EXPECT_EQ(frame(base), -1);
        // The temporary memory files must go on the failing path too, or the next base's install
        // could meet the old ones under the same names.
        EXPECT_EQ(zo_filememory_findfirst("base.pak"), -1);
        EXPECT_EQ(zo_filememory_findfirst("base.vux"), -1);
        // One base is installed at a time; leaving this one would make the next round report a
        // base already installed.
        zo_base_uninstall(base);
    }
}

TEST_F(BaseRunTest, StartSetsTheRunSettingsAndTheShadowFlagFromTheOption)
{
    zo_tbase *base = newbase();
    struct Case {
        const char *option;
        bool shadows;
    };
    for (const Case &c : {Case{"0", false}, Case{"1", true}}) {
        setoption("render_shadow", c.option);
        // Values that the start does not use are put in first, so the checks cannot pass on what
        // the fields held before. The second round also shows that a base can be installed again
        // after an uninstall.
        base->distancelod1 = base->shadowprecision = 77.0f;
        base->cameraposx = 5.0f;
        base->cameraangy = 100;
        zo_base_install(base);
        EXPECT_EQ((base->flags & ZO_BASE_SHADOW) != 0, c.shadows) << c.option;
        // With the shadow bit masked out, the installed flag must be the only one left.
        EXPECT_EQ(base->flags & ~(uint32_t)ZO_BASE_SHADOW, (uint32_t)ZO_BASE_INSTALLED);
        EXPECT_EQ(base->clock, 0);
        EXPECT_EQ(base->camerasector, -1);
        EXPECT_EQ(base->cameraposx, 0.0f);
        EXPECT_EQ(base->cameraangy, 0);
        EXPECT_EQ(base->distancelod1, 1024.0f);
        EXPECT_EQ(base->distancelod2, 2048.0f);
        EXPECT_EQ(base->shadowplanecolor[0], 255);
        EXPECT_EQ(base->shadowplanecolor[1], 0);
        EXPECT_EQ(base->shadowplanerender, 2);
        EXPECT_EQ(base->shadowplanematerial, 0);
        EXPECT_EQ(base->shadowcolor[0], 255);
        EXPECT_EQ(base->shadowcolor[3], 128);
        EXPECT_EQ(base->shadowcollisionid, 1);
        EXPECT_EQ(base->shadowprecision, 3.0f);
        EXPECT_EQ(base->shadowdistancelod1, 512.0f);
        EXPECT_EQ(base->shadowdistancelod2, 1024.0f);
        EXPECT_NE(base->projectile, nullptr);
        EXPECT_NE(base->particle, nullptr);
        EXPECT_NE(base->immediatelight, nullptr);
        EXPECT_EQ(base->clonedvariable, nullptr) << "no projectile class";
        zo_base_uninstall(base);
        // Uninstall frees the three lists and sets their pointers to null; they exist from install
        // to uninstall, so code outside that span must not use them.
        EXPECT_EQ(base->projectile, nullptr);
        EXPECT_EQ(base->particle, nullptr);
        EXPECT_EQ(base->immediatelight, nullptr);
    }
}

TEST_F(BaseRunTest, ActorsStartFromTheirFirstPlaceWithTheModelsCylinder)
{
    zo_tbase *base = newbase({8, 12});
    addactor(base, "a", 0, 10, 20, -300);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    // The insertion gave the first place, x 10. Changing the current position to 99 and asking for
    // animation 1 shows that the start goes back to the first place and to animation 0.
    a->posx = 99.0f;
    a->nextanim = 1;
    zo_base_install(base);
    a = zo_base_getindexedactor(base, 0);
    EXPECT_EQ(a->flags, 0x005u);
    EXPECT_EQ(a->posx, 10.0f);
    EXPECT_EQ(a->lastposz, -300.0f);
    // Height 100 and radius 20 are what addmodel gives the model; the actor takes them over at the
    // start.
    EXPECT_EQ(a->colheight, 100.0f);
    EXPECT_EQ(a->colradius, 20.0f);
    EXPECT_EQ(a->colnormy, -1.0f);
    EXPECT_EQ(a->currentanim, 0);
    // The counter starts at the first key of animation 0, which the skin supplies and which need
    // not be zero.
    EXPECT_EQ(a->animcount, zo_skin_initanim(a->model->skin, 0));
    EXPECT_EQ(a->currentsector, -1);
    EXPECT_EQ(a->blendfactor, 1.0f);
}

// The flags each model scene gets: static driver geometry only with the capability,
// without welds and for models neither dynamic nor kept out of it.
TEST_F(BaseRunTest, ModelScenesGetTheirFlagsFromTheCapabilityAndTheModel)
{
    struct Case {
        int32_t capability;
        int32_t modelflags;
        int32_t expected;
    };
    // Bit 0x04 appears when a scene stays out of static geometry and 0x08 when its model is
    // dynamic. With the capability a plain model gets 0x03; without it, or with the model opting
    // out, 0x07; a dynamic one gets 0x0F either way.
    const Case cases[] = {
        {1, 0, 0x03}, {1, ZO_MODEL_DYNAMICGEOM, 0x0F}, {1, ZO_MODEL_NOSTATICGEOM, 0x07},
        {0, 0, 0x07}, {0, ZO_MODEL_DYNAMICGEOM, 0x0F},
    };
    for (const Case &c : cases) {
        // The capability and the model's flag have to be in place before install, which works out
        // the scene flags from them.
        recorder->setCapability(5, c.capability);
        zo_tbase *base = newbase();
        base->model[0].flag = c.modelflags;
        zo_base_install(base);
        EXPECT_EQ(zo_skin_getscn3d(base->model[0].skin, 0)->flags, c.expected)
            << "capability " << c.capability << ", model flags " << c.modelflags;
        zo_base_uninstall(base);
    }
}

TEST_F(BaseRunTest, LocksSetAndClearTheirFlags)
{
    // The base is not installed here: the locks are plain flags that can be set at any time, and
    // each pair works without touching the other.
    zo_tbase *base = newbase();
    zo_base_lock(base);
    EXPECT_EQ(zo_base_getlock(base), 1);
    zo_base_lockdisplay(base);
    EXPECT_EQ(zo_base_getlockdisplay(base), 1);
    zo_base_unlock(base);
    zo_base_unlockdisplay(base);
    EXPECT_EQ(zo_base_getlock(base), 0);
    EXPECT_EQ(zo_base_getlockdisplay(base), 0);
    // These calls accept null and do nothing. The list needs one common type, so a function can
    // join it only if it takes a base and returns nothing.
    for (auto fn : {&zo_base_lock, &zo_base_unlock, &zo_base_lockdisplay, &zo_base_unlockdisplay,
                    &zo_base_install, &zo_base_uninstall, &zo_base_restart})
        fn(nullptr);
    EXPECT_EQ(zo_base_isinstalled(nullptr), 0);
    EXPECT_EQ(zo_base_getlock(nullptr), 0);
    EXPECT_EQ(main_tbase, nullptr);
}

// Shadow entries find their sector and object by name when the base starts; event
// boxes and lights go back to their first place.
TEST_F(BaseRunTest, StartResolvesShadowEntriesAndResetsEventBoxesAndLights)
{
    zo_tbase *base = newbase();
    zo_tscn3d *sector = base->world->sector[0].scene;
    const char *object = sector->obj3d[0].name;
    struct Case {
        const char *sectorname;
        std::string objectname;
        bool scene;
        int32_t objectindex;
    };
    // The sector is found whatever the case of its name. An empty object name keeps the scene with
    // index -1, while a name that is not found drops the scene as well, so the index alone does
    // not tell the two apart.
    const Case cases[] = {
        {"SECTOR_NULL", object, true, 0},
        {"sector_null", "", true, -1},
        {"sector_null", "missing", false, -1},
    };
    for (const Case &c : cases)
        zo_base_insertshadow(base, c.sectorname, c.objectname.c_str());
    // The fourth entry, at index 3, tests the missing sector and is checked apart from the table.
    // The 42 would be overwritten if the start reset entries it cannot resolve.
    zo_base_insertshadow(base, "nowhere", "x");
    base->shadow[3].objectindex = 42; // an entry whose sector is missing keeps its values

    zo_teventbox *box = zo_eventbox_new();
    // The first position is what the start restores; the current one is moved away and the box
    // disabled so that both resets show.
    zo_eventbox_setfirstpos(box, 1, 2, -300);
    zo_eventbox_setpos(box, 9, 9, 9);
    zo_eventbox_disable(box);
    // From here the base holds the box, and the test does not free it.
    zo_base_inserteventbox(base, box);
    zo_base_insertlight(base, "lamp");
    zo_light_setfirstpos(&base->light[0], 4, 5, -6);
    zo_light_setpos(&base->light[0], 0, 0, 0);

    zo_base_install(base);
    for (int32_t i = 0; i < 3; i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.objectname);
        EXPECT_EQ(base->shadow[i].sectorscn3d != nullptr, c.scene);
        EXPECT_EQ(base->shadow[i].objectindex, c.objectindex);
        EXPECT_EQ(base->shadow[i].sectorindex, 0);
    }
    EXPECT_EQ(base->shadow[3].objectindex, 42);
    EXPECT_EQ(base->shadow[3].sectorscn3d, nullptr);

    EXPECT_EQ(zo_eventbox_isenabled(box), 1);
    EXPECT_EQ(box->posx, 1.0f);
    EXPECT_EQ(box->posz, -300.0f);
    // The start leaves the sector at -1, and the next start-manage looks it up, so the sector is
    // not known between install and the first frame.
    EXPECT_EQ(box->currentsector, -1);
    EXPECT_EQ(base->light[0].posx, 4.0f);
    EXPECT_EQ(base->light[0].currentsector, -1);
    frame(base);
    EXPECT_EQ(box->currentsector, 0) << "start-manage finds the box's sector";
}

// Projectiles keep a variable snapshot of the largest projectile class.
TEST_F(BaseRunTest, TheSnapshotListTakesTheLargestProjectileClass)
{
    zo_tbase *base = newbase();
    // The label base::classprojectile marks a class as one for projectiles. small has one variable
    // and large three; other has four but lacks the label, so it must not count.
    ASSERT_TRUE(setscripts(base, {"class small\n"
                                  "dim s1,int\n"
                                  "label base::classprojectile\n"
                                  "end 0\n",
                                  "class large\n"
                                  "dim l1,int\n"
                                  "dim l2,int\n"
                                  "dim l3,float\n"
                                  "label base::classprojectile\n"
                                  "end 0\n",
                                  "class other\n"
                                  "dim o1,int\n"
                                  "dim o2,int\n"
                                  "dim o3,int\n"
                                  "dim o4,int\n"
                                  "end 0\n"}));
    zo_base_install(base);
    ASSERT_NE(base->clonedvariable, nullptr);
    zo_tvub *large = zo_vub_getnamedclass("large");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(zo_xarray_getsize(base->clonedvariable), zo_vub_getsizeclonedvar(large));
    // Guards the test itself: were other not the larger class, choosing large would not show that
    // classes without the label are passed over.
    EXPECT_GT(zo_vub_getsizeclonedvar(zo_vub_getnamedclass("other")),
              zo_vub_getsizeclonedvar(large));
}

// Stopping a base frees what its actors were given while it ran.
TEST_F(BaseRunTest, StopFreesTheActorsAutomatsMatricesAndSnapshots)
{
    zo_tbase *base = newbase();
    // the classes go with the link: the label leaves its mark on the base
    ASSERT_TRUE(setscripts(base, {"class hero\n"
                                  "label uninstall\n"
                                  "zo_base_setflagquit(zo_base_getinstalledbase(), 9)\n"
                                  "end 0\n"}));
    addactor(base, "a", 0, 0, 0, -300, "hero");
    zo_base_install(base);
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    zo_tautomat *automat = zo_automat_new();
    // Linking the automat to the actor also sets the actor's own pointer, through which the stop
    // finds and frees it.
    zo_automat_setptractor(automat, a);
    ASSERT_EQ(a->automat, automat);
    zo_actor_insertcustommatrix(a);
    // Allocated by hand in place of a running script. The size comes from the actor's class, which
    // is set by install, so this cannot be done earlier.
    a->clonedvariable =
        zo_mem_clearallocdebug(zo_vub_getsizeclonedvar(a->vubclass), __FILE__, __LINE__);
    zo_base_uninstall(base);
    // Read straight from the field, since no flush follows that would report the value.
    EXPECT_EQ(base->quitvalue, 9) << "the actor's uninstall label ran";
    // The actor itself outlives the stop, so its pointers have to be null: a later start or free
    // would otherwise meet freed memory.
    EXPECT_EQ(a->automat, nullptr);
    EXPECT_EQ(a->custommatrix, nullptr);
    EXPECT_EQ(a->clonedvariable, nullptr);
    EXPECT_EQ(a->vubclass, nullptr);
    // the fixture's end finds no block left behind
}

namespace
{
// Kept in function statics because the hooks are plain functions with no access to the fixture.
// They are returned by reference, so the hooks can write to them and the test can read and clear
// them.
std::vector<int32_t> &installpasses()
{
    static std::vector<int32_t> passes;
    return passes;
}
void *&installedbase()
{
    static void *base = nullptr;
    return base;
}
int32_t installhook()
{
    // The hook gets the base as parameter 0 and the pass as parameter 1. Answering 1 below pass 2
    // leads to passes 0, 1 and 2.
    const int32_t pass = zo_plugin_callbackgetintparameter(1);
    installpasses().push_back(pass);
    installedbase() = zo_plugin_callbackgetvoidparameter(0);
    return pass < 2 ? 1 : 0;
}
int32_t preinstallhook()
{
    // -1 cannot be a pass number, so the preinstall call shares the list and its place before the
    // passes can be checked.
    installpasses().push_back(-1);
    return 0;
}
} // namespace

// The install hook runs with the base and the pass while it asks for more; the
// preinstall hook only on install, not on a restart.
TEST_F(BaseRunTest, TheInstallHooksRunWithTheBaseAndItsPasses)
{
    // The list lasts for the whole run of the program, so entries from before must go.
    installpasses().clear();
    zo_plugin_callbackinsert("zo_base_installcb", (zo_tfunction)&installhook);
    zo_plugin_callbackinsert("zo_base_preinstallcb", (zo_tfunction)&preinstallhook);
    zo_tbase *base = newbase();
    zo_base_install(base);
    EXPECT_EQ(installpasses(), (std::vector<int32_t>{-1, 0, 1, 2}));
    EXPECT_EQ(installedbase(), base);
    // Without this the restart's passes would be added to those of the install. The missing -1
    // afterwards is what shows that preinstall was left out.
    installpasses().clear();
    zo_base_restart(base);
    EXPECT_EQ(installpasses(), (std::vector<int32_t>{0, 1, 2}));
}
