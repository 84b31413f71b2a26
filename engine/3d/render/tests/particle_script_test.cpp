// The particle module's 44 script names, and a compiled script that fills the template
// and launches particles into a base.
#include <map>
#include <string>
#include <vector>

#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"

using namespace vubctest;

namespace
{

// Maps each registered name to its kind and argument letters. It is reached through a function
// because the observer lambda captures nothing. A name registered twice keeps only its last entry.
std::map<std::string, std::string> &seen()
{
    static std::map<std::string, std::string> names;
    return names;
}

// Runs one installer with an observer in place and returns a copy of what it registered, so a
// later call that clears the shared map does not change an earlier result.
std::map<std::string, std::string> registeredby(void (*ginstall)(zo_tvub *))
{
    seen().clear();
    const zo_tvubregobserver old =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            // A null argument string is recorded as "?", since a std::string must not be built
            // from null, and so stays distinct from an empty one: "0:" means no arguments.
            seen()[name] = std::to_string(kind) + ":" + (kinds ? kinds : "?");
        });
    ginstall(nullptr);
    // The previous observer goes back before anything is compared, so later registrations do not
    // land in this map.
    zo_vub_setregisterobserver(old);
    return seen();
}

// Gives each test a base with its own particle list and a freshly reset template. The template is
// global, so it is reset on both sides to keep one test's settings out of the next.
class ParticleScript : public ToolsTest
{
protected:
    zo_tbase base{};

    void SetUp() override
    {
        ToolsTest::SetUp();
        base.particle = zo_particle_newlistdebug("test", 1);
        *ptr_tparticleparam = zo_tparticleparam();
    }

    void TearDown() override
    {
        // The list is released before the parent fixture is torn down, in the reverse of the order
        // in SetUp.
        zo_xarray_freedebug(base.particle, "test", 1);
        *ptr_tparticleparam = zo_tparticleparam();
        ToolsTest::TearDown();
    }

    // Each script variable number has three neighbouring slots, picked by cls: 0 for $d, 1 for $f
    // and 2 for $a. So $a43 is slot 3 x 43 + 2 = 131.
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
};

TEST_F(ParticleScript, FortyFourNamesWithTheirKinds)
{
    const std::map<std::string, std::string> expect = {
        {"zo_particle_ginstall", "0:o"},          {"zo_particle_install", "0:"},
        {"zo_particle_uninstall", "0:"},          {"zo_particle_setdefaultparam", "0:"},
        {"zo_particle_setflag", "0:iif"},         {"zo_particle_setinstance", "0:piiffff"},
        {"zo_particle_setpos", "0:fffi"},         {"zo_particle_setang", "0:fff"},
        {"zo_particle_setemitersize", "0:fff"},   {"zo_particle_setvector", "0:fff"},
        {"zo_particle_setrotation", "0:fff"},     {"zo_particle_setgravity", "0:fff"},
        {"zo_particle_setglobalcolor", "0:iii"},  {"zo_particle_setstartcolor", "0:ii"},
        {"zo_particle_setcolor", "0:ffffffff"},   {"zo_particle_setscale", "0:ff"},
        {"zo_particle_launch", "0:oi"},           {"zo_particle_delete", "0:oo"},
        {"zo_particle_deleteall", "0:o"},         {"zo_particle_display", "0:o"},
        {"zo_particle_getxarray", "3:o"},         {"zo_particle_getflag", "0:o"},
        {"zo_particle_getmaterial", "0:o"},       {"zo_particle_getrender", "0:o"},
        {"zo_particle_getlifecount", "0:o"},      {"zo_particle_getmodel", "3:o"},
        {"zo_particle_getcount", "0:o"},          {"zo_particle_getground", "1:o"},
        {"zo_particle_getmaxspeed", "1:o"},       {"zo_particle_getstarty", "1:o"},
        {"zo_particle_getcoordmap", "0:oFFF"},    {"zo_particle_getpos", "0:oFFF"},
        {"zo_particle_getang", "0:oFFF"},         {"zo_particle_getvector", "0:oFFF"},
        {"zo_particle_getglobalcolor", "0:oIII"}, {"zo_particle_getcolor", "0:oFFFFFFFF"},
        {"zo_particle_getscale", "0:oFFF"},       {"zo_particle_getrotation", "0:oFFFFFF"},
        {"zo_particle_getgravity", "0:oFFI"},     {"zo_particle_changepos", "0:offf"},
        {"zo_particle_changeang", "0:offf"},      {"zo_particle_changescale", "0:of"},
        {"zo_particle_getuserpointer", "3:o"},    {"zo_particle_setuserpointer", "0:op"},
    };
    // A name typed twice in the table would collapse in the map, and the count would show it.
    ASSERT_EQ(expect.size(), 44u);
    EXPECT_EQ(registeredby(zo_particle_ginstall), expect);
}

// Keeps the names in the order of registration, repeats included, which the sorted map above
// cannot do.
std::vector<std::string> &order()
{
    static std::vector<std::string> names;
    return names;
}

// The index of the first (or last) registered name of a module.
size_t firstof(const std::string &prefix)
{
    // Searching backwards from position 0 can only match at the start of the name, so this is a
    // prefix test.
    for (size_t i = 0; i < order().size(); i++)
        if (order()[i].rfind(prefix, 0) == 0)
            return i;
    // The list's size stands for "not found", as it does in lastof.
    return order().size();
}

size_t lastof(const std::string &prefix)
{
    size_t last = order().size();
    for (size_t i = 0; i < order().size(); i++)
        if (order()[i].rfind(prefix, 0) == 0)
            last = i;
    return last;
}

TEST_F(ParticleScript, TheInstallerRegistersModelParticleAndShadowNamesInPlace)
{
    // Emptying the callback table first ensures that the names looked up below come from this
    // install.
    zo_plugin_callbackfree();
    order().clear();
    const zo_tvubregobserver old = zo_vub_setregisterobserver(
        [](const char *name, int32_t, const char *) { order().push_back(name); });
    // The argument is not a real script address, so this call works only as long as the installer
    // does not read through it.
    zo_vubtools_ginstall((zo_tvub *)1);
    zo_vub_setregisterobserver(old);
    for (const char *name :
         {"zo_model_ginstall", "zo_model_checkgroupanim", "zo_particle_ginstall",
          "zo_particle_launch", "zo_shadow3d_ginstall", "zo_shadow3d_projectplanedst"})
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(name), nullptr) << name;
    zo_plugin_callbackfree();
    // the model before the localiser, the particles after the lights, the shadows after
    // the fog and before the sounds
    EXPECT_EQ(lastof("zo_model_") - firstof("zo_model_"), 52u);
    // Each module is checked by its first and last index. Where the last index plus one must equal
    // the next module's first, nothing may be registered between the two.
    EXPECT_LT(lastof("zo_model_"), firstof("zo_localizer_"));
    EXPECT_GT(firstof("zo_model_"), lastof("zo_network_"));
    EXPECT_EQ(firstof("zo_particle_"), lastof("zo_light_") + 1);
    EXPECT_EQ(lastof("zo_particle_") + 1, firstof("zo_videostream_"));
    EXPECT_EQ(firstof("zo_shadow3d_"), lastof("zo_fog_") + 1);
    EXPECT_EQ(lastof("zo_shadow3d_") + 1, firstof("zo_sound_"));
}

// Runs the whole path from source text to particles: the base goes in as the script's $a0, the
// script fills the template and launches, and the results are read back both from its variables
// and from the list itself.
TEST_F(ParticleScript, ACompiledScriptFillsTheTemplateAndLaunchesIntoABase)
{
    put("sparks.vub", "goto const::main\n"
                      "label main\n"
                      "$a40 = $a0\n"
                      "zo_particle_setdefaultparam()\n"
                      "zo_particle_setflag(0, -5, 2.5)\n"
                      "zo_particle_setpos(1.0, 2.0, 3.0, 7)\n"
                      "zo_particle_setemitersize(0.0, 0.0, 0.0)\n"
                      "zo_particle_setvector(0.0, 3.0, 4.0)\n"
                      "$d41 = zo_particle_launch($a40, 3)\n"
                      "$d42 = zo_particle_launch($a40, -1)\n"
                      "$a43 = zo_particle_getxarray($a40)\n"
                      "$a44 = zo_xarray_getcellfirst($a43, 0)\n"
                      "zo_particle_getvector($a44, $f45, $f46, $f47)\n"
                      "$d48 = zo_particle_getlifecount($a44)\n"
                      "end 0\n");
    zo_tvub *c = zo_vubtools_compile("sparks.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    // A launch draws positions from the random generator, so a fixed seed keeps the run
    // repeatable.
    zo_sys_initrandom(1);
    ASSERT_EQ(zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, &base), 0)
        << consoletext();
    // The first launch reports success and the second, with a count of -1, is refused. The list
    // must therefore hold just the three particles of the first.
    EXPECT_EQ(reg(41, 0), 0);
    EXPECT_EQ(reg(42, 0), -1);
    EXPECT_EQ((void *)reg(43, 2), (void *)base.particle);
    EXPECT_EQ(zo_xarray_getnbcell(base.particle), 3);
    auto *p = (zo_tparticle *)zo_xarray_getcellfirst(base.particle, 0);
    ASSERT_NE(p, nullptr);
    // An emitter of size 0 puts the particle exactly on the set position, so an exact comparison
    // holds.
    EXPECT_EQ(p->posx, 1.0f);
    EXPECT_EQ(p->sector, 7);
    EXPECT_EQ(p->lifecount, 0) << "the script stores the life as the engine does";
    EXPECT_EQ(reg(48, 0), 0);
    float vy, vz;
    // The slot is an integer holding the bits of a float, so the bytes are copied; a cast would
    // convert the bit pattern as a number.
    memcpy(&vy, &reg(46, 1), sizeof(float));
    memcpy(&vz, &reg(47, 1), sizeof(float));
    EXPECT_FLOAT_EQ(vy, 1.5f) << "direction 0.6 times speed 2.5";
    EXPECT_FLOAT_EQ(vz, 2.0f);
}

// Each of the three calls gets a null pointer and must add one error, which also shows that the
// script carries on after a failed call.
TEST_F(ParticleScript, NullBasesAndParticlesAreReported)
{
    put("none.vub", "goto const::main\n"
                    "label main\n"
                    "$d41 = zo_particle_launch(0, 3)\n"
                    "$f42 = zo_particle_getground(0)\n"
                    "zo_particle_display(0)\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("none.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    // The error counter is compared by difference, so errors counted earlier do not matter.
    const int32_t before = zo_vubtools_geterrorcount();
    zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, nullptr);
    EXPECT_EQ(zo_vubtools_geterrorcount() - before, 3);
    // The script variable holds 0 after the failed launch, so a script cannot tell it from success
    // by this value; the error count is what shows it.
    EXPECT_EQ(reg(41, 0), 0);
}

} // namespace
