// Weapons and projectiles run by script labels, and the script registrations of
// weapons, projectiles, actors and automats.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_projectile.h"
#include "engine/base/zo_weapon.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Each label counts its runs. The first three variables must stay in the order installs,
// uninstalls, fires, because one test reads fires by its position in an actor's variable block. In
// weapon_fire the pops run backwards from the last argument, and the second angle and y are popped
// but not kept.
const char gun_class[] = "class gun\n"
                         "dim installs,int\n"
                         "dim uninstalls,int\n"
                         "dim fires,int\n"
                         "dim enables,int\n"
                         "dim disables,int\n"
                         "dim lastc,int\n"
                         "dim lasta,int\n"
                         "dim lastx,float\n"
                         "dim lastz,float\n"
                         "dim installed,void\n"
                         "label weapon_install\n"
                         "pop $a1\n"
                         "mov installed,$a1\n"
                         "installs += 1\n"
                         "end 0\n"
                         "label weapon_uninstall\n"
                         "uninstalls += 1\n"
                         "end 0\n"
                         "label weapon_fire\n"
                         "pop $d1\n"
                         "mov lastc,$d1\n"
                         "pop $d1\n"
                         "pop $d1\n"
                         "mov lasta,$d1\n"
                         "pop $f1\n"
                         "mov lastz,$f1\n"
                         "pop $f1\n"
                         "pop $f1\n"
                         "mov lastx,$f1\n"
                         "fires += 1\n"
                         "end 0\n"
                         "label weapon_enable\n"
                         "enables += 1\n"
                         "end 0\n"
                         "label weapon_disable\n"
                         "disables += 1\n"
                         "end 0\n";

// A projectile class: install keeps the projectile, manage counts and deletes it when
// asked to, uninstall counts.
const char bullet_class[] = "class bullet\n"
                            "dim made,int\n"
                            "dim managed,int\n"
                            "dim unmade,int\n"
                            "dim selfdelete,int\n"
                            "dim me,void\n"
                            "label install\n"
                            "pop $a1\n"
                            "mov me,$a1\n"
                            "made += 1\n"
                            "end 0\n"
                            "label manage\n"
                            "pop $d1\n"
                            "managed += 1\n"
                            "if selfdelete,==,1\n"
                            "callcfunction zo_projectile_delete,me\n"
                            "endif\n"
                            "end 0\n"
                            "label uninstall\n"
                            "unmade += 1\n"
                            "end 0\n";

// The base's manage label deletes the projectile named by its variable, if any.
const char base_class[] = "class base\n"
                          "dim victim,void\n"
                          "label manage\n"
                          "pop $d1\n"
                          "if victim,!=,0\n"
                          "callcfunction zo_projectile_delete,victim\n"
                          "mov victim,0\n"
                          "endif\n"
                          "end 0\n";

// One call of the registration observer: the script name, the return kind, and a string with one
// letter per argument kind, where a leading 'o' means an object. "?" is stored when no kind string
// was given.
struct Registration {
    std::string name;
    int32_t kind;
    std::string kinds;
};

// The observer lambdas have no captures, as they must convert to plain function pointers. They
// reach their results through this shared list, which each user clears first.
std::vector<Registration> &registrationlist()
{
    static std::vector<Registration> list;
    return list;
}

// Runs one module's installer under a recording observer and restores the previous observer. It
// returns a copy, so a caller can loop over the result or call this again without the shared list
// changing under it.
std::vector<Registration> registrations(void (*ginstall)(zo_tvub *))
{
    registrationlist().clear();
    zo_tvubregobserver previous =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            registrationlist().push_back({name, kind, kinds ? kinds : "?"});
        });
    ginstall(nullptr);
    zo_vub_setregisterobserver(previous);
    return registrationlist();
}

// Fixture with one actor of script class "gun" whose automat holds one weapon. The weapon's own
// actor link is left unset, so a test can look at its behaviour before the link is made.
class WeaponTest : public BaseRunTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tactor *soldier = nullptr;
    zo_tautomat *automat = nullptr;

    void SetUp() override
    {
        BaseRunTest::SetUp();
        base = newbase();
        addactor(base, "soldier", 0, 0, 0, 0, "gun");
        ASSERT_TRUE(setscripts(base, {gun_class, bullet_class, base_class}));
        // The scripts are set before the install, which is what gives the actor its class; the
        // assertion below stops the test if "gun" was not found.
        zo_base_install(base);
        soldier = zo_base_getindexedactor(base, 0);
        ASSERT_NE(soldier->vubclass, nullptr);
        automat = zo_automat_new();
        zo_automat_setptractor(automat, soldier); // freed with the base's stop
        zo_automat_insertweapon(automat, "rifle");
    }
    // Points into the automat's own weapon array, so it is valid only as long as the automat
    // lives.
    zo_tweapon *rifle() { return &automat->weapon[0]; }
    static float vfloat(const std::string &name)
    {
        zo_tvubvariable *v = variable(name);
        if (!v)
            return 0.0f;
        // The cell holds a float's bit pattern in its low 32 bits. A numeric conversion of the
        // integer would give a wholly different number.
        const uint32_t bits = (uint32_t)v->value;
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
};

} // namespace

TEST_F(WeaponTest, LabelsRunOnInstallFireAndChangesOnly)
{
    zo_tweapon *w = rifle();
    // Fire, install and enable are all tried without an actor, and none may reach a label. The
    // early enable leaves no trace either: the enables counter is expected to be 1 at the end of
    // the test.
    zo_weapon_fire(w, 1, 2, 3, 4, 5, 6);
    zo_weapon_install(w);
    zo_weapon_enable(w);
    EXPECT_EQ(vint("installs"), 0) << "no actor yet: ignored";

    w->actor = soldier;
    // An actor alone is not enough. The label addresses are looked up by the install, and until
    // then they are -1, so the shot finds nothing to run.
    zo_weapon_fire(w, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(vint("fires"), 0) << "before install no label is known: nothing runs";
    EXPECT_EQ(w->firelabel, -1);

    zo_weapon_install(w);
    EXPECT_EQ(vint("installs"), 1);
    EXPECT_EQ(vlong("installed"), (intptr_t)w) << "the weapon is pushed";
    EXPECT_GE(w->firelabel, 0);
    EXPECT_GE(w->enablelabel, 0);
    EXPECT_GE(w->disablelabel, 0);

    // Six different values make a mixed-up argument order visible. x and z are exact in binary, so
    // they can be compared without a tolerance.
    zo_weapon_fire(w, 1.5f, 2.0f, 3.5f, 4, 5, 6);
    EXPECT_EQ(vint("fires"), 1);
    EXPECT_EQ(vfloat("lastx"), 1.5f);
    EXPECT_EQ(vfloat("lastz"), 3.5f);
    EXPECT_EQ(vint("lasta"), 4);
    EXPECT_EQ(vint("lastc"), 6);

    zo_weapon_disable(w);
    // The second call finds the weapon already disabled and leaves the label alone. A script may
    // therefore repeat enable or disable each frame without its label running again.
    zo_weapon_disable(w);
    EXPECT_EQ(vint("disables"), 1) << "only on a change";
    EXPECT_EQ(zo_weapon_isenabled(w), 0);
    zo_weapon_fire(w, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(vint("fires"), 1) << "a disabled weapon fires nothing";
    zo_weapon_enable(w);
    zo_weapon_enable(w);
    EXPECT_EQ(vint("enables"), 1) << "only on a change";
    EXPECT_EQ(zo_weapon_isenabled(w), 1);

    // Setting the initial count also fills the current one, while setting the current count leaves
    // the initial one alone: after 5 and then 2, the weapon has 2 left and still remembers 5.
    zo_weapon_setnbfirstproj(w, 5);
    EXPECT_EQ(w->nbfirstproj, 5);
    EXPECT_EQ(w->nbproj, 5);
    zo_weapon_setnbproj(w, 2);
    EXPECT_EQ(w->nbfirstproj, 5);
    EXPECT_EQ(w->nbproj, 2);

    zo_weapon_uninstall(w);
    EXPECT_EQ(vint("uninstalls"), 1);
}

TEST_F(WeaponTest, WeaponLabelsUseTheActorsOwnVariables)
{
    zo_tweapon *w = rifle();
    w->actor = soldier;
    // The variables are cloned before the install, so the labels work on the actor's private block
    // from their first run.
    zo_actor_clonevar(soldier);
    ASSERT_NE(soldier->clonedvariable, nullptr);
    zo_weapon_install(w);
    zo_weapon_fire(w, 0, 0, 0, 0, 0, 0);
    zo_weapon_fire(w, 0, 0, 0, 0, 0, 0);
    // the counters live in the actor's block: installs, uninstalls, fires in class order
    int64_t fires = 0;
    // Variables take 8 bytes each and fires is the third one declared, so it starts at byte 2 * 8
    // = 16. Adding a variable ahead of it in the gun class would shift this offset.
    std::memcpy(&fires, (char *)soldier->clonedvariable + 2 * 8, 8);
    EXPECT_EQ(fires, 2);
}

TEST_F(WeaponTest, ProjectilesWithoutAClassAreAnimatedAndRemovedOnceDeleted)
{
    // A null class with three -1 label addresses makes a projectile without script code. The last
    // six arguments are position and angles, each different so that the checks on posy and angz
    // show them landing in the right fields.
    zo_tactor *p = zo_projectile_create(0, nullptr, -1, -1, -1, 1, 2, 3, 10, 20, 30);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, ZO_ACTOR_DISPLAY | ZO_ACTOR_BLENDANIM);
    EXPECT_EQ(p->clonedvariable, nullptr);
    EXPECT_EQ(p->model, &base->model[0]);
    EXPECT_EQ(p->colheight, 100.0f);
    EXPECT_EQ(p->posy, 2.0f);
    EXPECT_EQ(p->angz, 30);
    EXPECT_EQ(p->currentsector, -1);
    const int32_t count = p->nextanimcount;
    frame(base);
    EXPECT_GT(p->nextanimcount, count) << "animated like an actor";
    // Deleting only marks the projectile: the cell is still counted right afterwards, and the next
    // frame takes it out. That lets a delete happen while the list is being walked. After that
    // frame p must not be read.
    zo_projectile_delete(p);
    EXPECT_TRUE(p->flags & ZO_ACTOR_REMOVE);
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 1);
    frame(base);
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 0);
}

TEST_F(WeaponTest, ProjectileCreationRefusesModelIndexesOutsideTheTable)
{
    // The middle value is the first index past the table, so it catches a bound that is off by
    // one; the others lie below the table and far beyond it.
    for (int32_t index : {-1, base->nbmodel, 1000}) {
        EXPECT_EQ(zo_projectile_create(index, nullptr, -1, -1, -1, 0, 0, 0, 0, 0, 0), nullptr)
            << index;
    }
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 0) << "no cell taken";
    // Index 0 was valid while the base was installed, so after this call the missing base is the
    // reason for the refusal.
    zo_base_uninstall(base);
    EXPECT_EQ(zo_projectile_create(0, nullptr, -1, -1, -1, 0, 0, 0, 0, 0, 0), nullptr)
        << "no installed base";
}

// Deleted by its own manage label: removed in that pass, right after the label.
// Deleted by the base's manage label: removed when the projectile loop reaches it,
// after its own label of that pass.
TEST_F(WeaponTest, DeletedProjectilesGoInTheSamePass)
{
    zo_tvub *bullet = zo_vub_getnamedclass("bullet");
    ASSERT_NE(bullet, nullptr);
    // The creator of a projectile looks up the label addresses and passes them in; the projectile
    // does not search its class by name.
    const int32_t install = zo_vub_getlabeladress(bullet, "install");
    const int32_t uninstall = zo_vub_getlabeladress(bullet, "uninstall");
    const int32_t manage = zo_vub_getlabeladress(bullet, "manage");

    zo_tactor *p = zo_projectile_create(0, bullet, install, uninstall, manage, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vint("made"), 1);
    EXPECT_EQ(vlong("me"), (intptr_t)p) << "the projectile is pushed";
    // Each frame runs the manage label once. The first leaves the projectile alive, so managed is
    // 1 and the cell stays.
    frame(base);
    EXPECT_EQ(vint("managed"), 1);
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 1);

    // From now on the label deletes its own projectile. It still counts first, giving managed 2,
    // and the uninstall label runs once within the same frame.
    variable("selfdelete")->value = 1;
    frame(base);
    EXPECT_EQ(vint("managed"), 2);
    EXPECT_EQ(vint("unmade"), 1);
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 0) << "gone in the same pass";

    // The switch goes off again, or the second projectile would delete itself and the test could
    // not tell that from the base's delete.
    variable("selfdelete")->value = 0;
    zo_tactor *q = zo_projectile_create(0, bullet, install, uninstall, manage, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(q, nullptr);
    // The base's manage label runs ahead of the projectile loop, so q is already marked when the
    // loop reaches it. Its own label still runs, making managed 3, and then it is removed. The
    // script zeroes victim, so a later frame would not delete a stale pointer.
    variable("victim")->value = (intptr_t)q;
    frame(base);
    EXPECT_EQ(vint("unmade"), 2) << "the base's label deleted it";
    EXPECT_EQ(vint("managed"), 3) << "its own label still ran in that pass";
    EXPECT_EQ(zo_xarray_getnbcell(base->projectile), 0);
}

namespace
{

// What one module is expected to register: the common name prefix, the total, the split by return
// kind and the first and last name. The four kind counts must add up to the total, as in 101 + 6 +
// 1 + 18 = 126.
struct Module {
    const char *prefix;
    void (*ginstall)(zo_tvub *);
    size_t count;
    int32_t ints, floats, longs, voids;
    const char *first, *last;
};

} // namespace

// Names, kinds and counts of the four registrations; every name once, with its
// argument kinds.
TEST_F(BaseRunTest, TheWeaponProjectileActorAndAutomatRegistrations)
{
    // A binding added to or removed from one of these modules changes both the total and one kind
    // count here. A new one at the end also changes the last name.
    const Module modules[] = {
        {"zo_weapon_", zo_weapon_ginstall, 25, 19, 0, 0, 6, "zo_weapon_ginstall",
         "zo_weapon_isenabled"},
        {"zo_projectile_", zo_projectile_ginstall, 3, 2, 0, 0, 1, "zo_projectile_ginstall",
         "zo_projectile_delete"},
        {"zo_actor_", zo_actor_ginstall, 126, 101, 6, 1, 18, "zo_actor_ginstall",
         "zo_actor_readmessagevoid"},
        {"zo_automat_", zo_automat_ginstall, 151, 108, 34, 0, 9, "zo_automat_ginstall",
         "zo_automat_resetjump"},
    };
    for (const Module &m : modules) {
        SCOPED_TRACE(m.prefix);
        const std::vector<Registration> regs = registrations(m.ginstall);
        // This has to stop the test on a mismatch, because reading the front and back of an empty
        // list is undefined.
        ASSERT_EQ(regs.size(), m.count);
        EXPECT_EQ(regs.front().name, m.first);
        EXPECT_EQ(regs.back().name, m.last);
        // Indexed directly by the return kind, so the four kind constants must lie between 0 and
        // 3.
        int32_t bykind[4] = {};
        std::set<std::string> names;
        for (const Registration &r : regs) {
            EXPECT_EQ(r.name.rfind(m.prefix, 0), 0u) << r.name;
            EXPECT_NE(r.kinds, "?") << r.name;
            EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
            bykind[r.kind]++;
        }
        EXPECT_EQ(bykind[ZO_VUBREG_INT], m.ints);
        EXPECT_EQ(bykind[ZO_VUBREG_FLOAT], m.floats);
        EXPECT_EQ(bykind[ZO_VUBREG_LONG], m.longs);
        EXPECT_EQ(bykind[ZO_VUBREG_VOID], m.voids);
    }

    // The counts above would not notice two bindings that swapped kinds, so a sample is checked by
    // name. It covers getters that answer a pointer or a float and one long reader.
    std::map<std::string, int32_t> kindof;
    for (auto ginstall : {zo_actor_ginstall, zo_automat_ginstall})
        for (const Registration &r : registrations(ginstall))
            kindof[r.name] = r.kind;
    const std::pair<const char *, int32_t> kinds[] = {
        {"zo_actor_readmessagelong", ZO_VUBREG_LONG},
        {"zo_actor_checkactorvisible", ZO_VUBREG_FLOAT},
        {"zo_actor_getnextmessage", ZO_VUBREG_VOID},
        {"zo_actor_getname", ZO_VUBREG_VOID},
        {"zo_actor_playsound", ZO_VUBREG_INT},
        {"zo_automat_getlife", ZO_VUBREG_FLOAT},
        {"zo_automat_gettarget", ZO_VUBREG_VOID},
        {"zo_automat_getsounddistance", ZO_VUBREG_FLOAT},
        {"zo_automat_getflagagressive", ZO_VUBREG_INT},
    };
    // at() throws for a name that was never registered, which fails the test; operator[] would
    // quietly insert kind 0.
    for (const auto &k : kinds)
        EXPECT_EQ(kindof.at(k.first), k.second) << k.first;
}

// A null object is reported and answered by its failure value: -1 for the message
// count, pop, free and the sound state and stop, "not seen" for the sight test, 0 or
// null otherwise. Bindings without an object argument first are left out.
TEST_F(BaseRunTest, EveryBindingReportsANullObject)
{
    zo_vubtools_registerplugincallback();
    const std::map<std::string, int32_t> fails = {
        {"zo_actor_getnbmessage", -1}, {"zo_actor_popmessage", -1},    {"zo_actor_freemessage", -1},
        {"zo_actor_stopsound", -1},    {"zo_actor_getsoundstate", -1},
    };
    for (auto ginstall :
         {zo_weapon_ginstall, zo_projectile_ginstall, zo_actor_ginstall, zo_automat_ginstall}) {
        for (const Registration &r : registrations(ginstall)) {
            // Only a leading object argument can be passed as null here. The empty test comes
            // first, so the index is not used on an empty string.
            if (r.kinds.empty() || r.kinds[0] != 'o')
                continue;
            SCOPED_TRACE(r.name);
            const int32_t errors = zotest::errorCount();
            // Eleven slots, the null object and ten zeros, serve all the bindings, so the loop
            // needs no argument list for each name.
            std::initializer_list<zotest::SlotArg> args = {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            if (r.kind == ZO_VUBREG_FLOAT) {
                const float expected =
                    r.name == "zo_actor_checkactorvisible" ? ZO_ACTOR_NOTSEEN : 0.0f;
                EXPECT_EQ(zotest::callFloat(r.name.c_str(), args), expected);
            } else if (r.kind == ZO_VUBREG_VOID) {
                EXPECT_EQ(zotest::callVoid(r.name.c_str(), args), nullptr);
            } else {
                const auto f = fails.find(r.name);
                EXPECT_EQ(zotest::callInt(r.name.c_str(), args), f == fails.end() ? 0 : f->second);
            }
            // At least one new report is asked for, not exactly one, since the remaining zero
            // arguments may include further objects that a binding also reports.
            EXPECT_GE(zotest::errorCount(), errors + 1);
        }
    }
}

// The second object of the two-object bindings is tested too; playsound, testevent and
// computevisibility test only the base.
TEST_F(BaseRunTest, TwoObjectBindingsTestTheSecond)
{
    zo_tbase *base = newbase();
    addactor(base, "a", 0, 0, 0, 0);
    zo_vubtools_registerplugincallback();
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    // The first object is valid in every case and the second is null, so a new error can only come
    // from the check on the second one.
    struct Case {
        const char *name;
        std::initializer_list<zotest::SlotArg> args;
        bool reported;
    };
    const Case cases[] = {
        {"zo_actor_getactordistance2d", {a, nullptr}, true},
        {"zo_actor_testcol2dactor", {a, nullptr}, true},
        {"zo_actor_setmodelindex", {base, nullptr, 0}, true},
        {"zo_actor_playsound", {base, nullptr, (void *)"x", 0, 0, 0.0f, 0}, false},
        {"zo_actor_computevisibility", {base, nullptr}, false},
        {"zo_actor_testevent", {base, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1}, false},
    };
    for (const Case &c : cases) {
        const int32_t errors = zotest::errorCount();
        zotest::callInt(c.name, c.args);
        // The return value is ignored; what counts is whether the error counter moved. The
        // comparison works both ways, so a binding that starts reporting a null it used to accept
        // fails too.
        EXPECT_EQ(zotest::errorCount() > errors, c.reported) << c.name;
    }
}

// The bindings reach the records: getname answers the actor, isanimpaused leaves the
// flag, getnextmessage writes its outputs, the automat's flag getter answers the bit.
TEST_F(BaseRunTest, ActorAndAutomatBindingsReachTheirRecords)
{
    zo_tbase *base = newbase();
    addactor(base, "hero", 0, 0, 0, 0);
    zo_base_install(base);
    zo_vubtools_registerplugincallback();
    zo_tactor *a = zo_base_getindexedactor(base, 0);
    // The binding answers the actor's own address and not a separate string, which is why it is
    // registered with a pointer kind.
    EXPECT_EQ(zotest::callVoid("zo_actor_getname", {a}), (void *)a);
    EXPECT_EQ(zotest::callInt("zo_actor_isanimpaused", {a}), 0);
    EXPECT_FALSE(a->flags & ZO_ACTOR_PAUSEANIM);
    zotest::callInt("zo_actor_pauseanim", {a});
    EXPECT_EQ(zotest::callInt("zo_actor_isanimpaused", {a}), 1);

    void *m = zotest::callVoid("zo_actor_pushmessage", {a, 4, 2, 9});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(zotest::callInt("zo_actor_getnbmessage", {a}), 1);
    // The three numbers are outputs as well as inputs: the call overwrites slots 1 to 3 with the
    // values given to the push. An id of -1 still finds the message pushed under id 9.
    EXPECT_EQ(zotest::callVoid("zo_actor_getnextmessage", {a, 0, 0, -1}), m);
    EXPECT_EQ(zotest::slotInt(1), 4);
    EXPECT_EQ(zotest::slotInt(2), 2);
    EXPECT_EQ(zotest::slotInt(3), 9);
    zotest::callInt("zo_actor_writemessagefloat", {m, 3, 0.25f});
    // 0.25 is exact in binary, so it survives the trip through the message slot without rounding
    // and can be compared for equality.
    EXPECT_EQ(zotest::callFloat("zo_actor_readmessagefloat", {m, 3}), 0.25f);
    EXPECT_EQ(zotest::callInt("zo_actor_freemessage", {a, 0}), 0);
    EXPECT_EQ(a->nbmessage, 0);

    auto *automat = (zo_tautomat *)zotest::callVoid("zo_actor_createautomat", {a});
    ASSERT_NE(automat, nullptr);
    EXPECT_EQ(zotest::callVoid("zo_actor_createautomat", {a}), automat) << "made once";
    zotest::callInt("zo_automat_setflagagressive", {automat});
    // The getter returns the masked flag bit itself, so a set flag reads as 2. Scripts should test
    // it against zero and not against 1.
    EXPECT_EQ(zotest::callInt("zo_automat_getflagagressive", {automat}), 2);
    zotest::callInt("zo_automat_setfirstlife", {automat, 40.0f});
    // Setting the first life also fills the current one, so the automat starts at 40 without a
    // second call.
    EXPECT_EQ(zotest::callFloat("zo_automat_getlife", {automat}), 40.0f);
    zotest::callInt("zo_automat_setsounddead", {automat, (void *)"ouch.snd"});
    EXPECT_STREQ(automat->sounddead, "ouch.snd");
    // Unlike a direct call of zo_automat_killlife, which accepts a null attacker, the script
    // binding refuses it. Life stays at 40, not 39.
    EXPECT_EQ(zotest::callInt("zo_automat_killlife", {automat, nullptr, 1.0f, 1}), 0);
    EXPECT_EQ(automat->life, 40.0f) << "a null attacker is reported and nothing happens";
}

// The script tools' installer gives the actors' and automats' names before the
// localiser's, the projectiles' after it and the weapons' after the video streams'.
TEST_F(BaseRunTest, TheToolsInstallerRegistersTheWorldModulesInTheirPlaces)
{
    // The recording is set up by hand because the shared helper passes null to the installer,
    // while this one is called with a non-null argument.
    registrationlist().clear();
    zo_tvubregobserver previous =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            registrationlist().push_back({name, kind, kinds ? kinds : "?"});
        });
    // The pointer is non-null but refers to no object, so the installer may test it or pass it on
    // but must not read through it.
    zo_vubtools_ginstall((zo_tvub *)1);
    zo_vub_setregisterobserver(previous);
    auto position = [](const char *name) {
        const auto &r = registrationlist();
        for (size_t i = 0; i < r.size(); i++)
            if (r[i].name == name)
                return i;
        // A name that was not registered fails the test and returns the list's size, an index past
        // every real entry, so the comparisons that follow can still run.
        ADD_FAILURE() << "not registered: " << name;
        return r.size();
    };
    // The first and last names of a module stand next to each other where its whole block matters:
    // with zo_actor_readmessagevoid ahead of zo_physic_ginstall, the actor bindings are complete
    // before the next module starts.
    const char *order[] = {
        "zo_base_ginstall",     "zo_actor_ginstall",     "zo_actor_readmessagevoid",
        "zo_physic_ginstall",   "zo_automat_ginstall",   "zo_automat_resetjump",
        "zo_model_ginstall",    "zo_localizer_ginstall", "zo_projectile_ginstall",
        "zo_projectile_delete", "zo_eventbox_ginstall",  "zo_videostream_ginstall",
        "zo_weapon_ginstall",   "zo_weapon_isenabled",
    };
    // Only neighbours are compared; since "before" is transitive, that fixes the order of the
    // whole list. Other names may be registered in between.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); i++)
        EXPECT_LT(position(order[i - 1]), position(order[i])) << order[i - 1] << " " << order[i];
}
