// Script functions of the 3D core: registered with their result kinds, answering as
// the native operations, null records reported, the collision record read and written,
// and a script compiled with the standard header calling them by name.
#include <map>
#include <string>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;

// Held at namespace scope because the observer is a plain function pointer and cannot capture a
// local map. Entries outlive a test, so whoever counts them clears the map first.
std::map<std::string, int32_t> g_kinds;

// Assigning by name means a name registered twice leaves one entry, so comparing the map's size
// with the callback table's count would expose a duplicate.
void observe(const char *name, int32_t kind, const char *)
{
    g_kinds[name] = kind;
}

// Fixture for tests that call the core by script name. Registration follows the base set-up, so
// each test starts with the names already callable through callInt, callFloat and callVoid.
class Eng3dScriptTest : public Eng3dTest
{
protected:
    void SetUp() override
    {
        Eng3dTest::SetUp();
        zo_vubtools_registerplugincallback();
    }
};

// Only the core's own registration is observed here. The totals are exact, so adding or removing a
// script function, or changing its result kind, means updating them.
TEST_F(Eng3dScriptTest, NamesAreRegisteredWithTheirResultKinds)
{
    g_kinds.clear();
    // Drops what SetUp registered. Without this the table's count would include those callbacks
    // and could not be compared with the names seen by the observer.
    zo_plugin_callbackfree();
    zo_tvubregobserver previous = zo_vub_setregisterobserver(&observe);
    zo_eng3d_ginstall(nullptr);
    // The earlier observer goes back before any check runs, so later registrations no longer write
    // into g_kinds.
    zo_vub_setregisterobserver(previous);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), (int32_t)g_kinds.size());
    int32_t floats = 0, voids = 0;
    for (const auto &k : g_kinds) {
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test.
        EXPECT_EQ(k.first.rfind("zo_eng3d_", 0), 0u) << k.first;
        floats += k.second == ZO_VUBREG_FLOAT;
        voids += k.second == ZO_VUBREG_VOID;
    }
    EXPECT_EQ(g_kinds.size(), 190u);
    EXPECT_EQ(floats, 28);
    EXPECT_EQ(voids, 3); // newmatrix, newmatrix4 and quaternnew
    EXPECT_EQ(g_kinds["zo_eng3d_getfcos"], ZO_VUBREG_FLOAT);
    EXPECT_EQ(g_kinds["zo_eng3d_getflag"], ZO_VUBREG_INT);
    EXPECT_EQ(g_kinds["zo_eng3d_getweldingsize"], ZO_VUBREG_FLOAT);
    EXPECT_EQ(g_kinds["zo_eng3d_getarctan"], ZO_VUBREG_INT);
    // The position is handed back through by-reference arguments, so the result kind is INT
    // although the three values are floats.
    EXPECT_EQ(g_kinds["zo_eng3d_getcol3dpos"], ZO_VUBREG_INT);
}

TEST_F(Eng3dScriptTest, WrappersAnswerAsTheNativeOperations)
{
    // The recorder exists before the install, so the install already runs with it in place.
    zotest::Render3DRecorder recorder;
    callInt("zo_eng3d_install", {816, 4096});
    EXPECT_EQ(callInt("zo_eng3d_isinstalled"), 1);
    // The flags read back are not just those asked for: 816 is 0x330 and 945 is 0x3B1, so the
    // install has added 0x80 and 0x01.
    EXPECT_EQ(callInt("zo_eng3d_getflag"), 945);
    // Out-of-range limits are corrected one by one: xmax 10000 becomes 639 and zmax 0 becomes 1,
    // while ymin stays 20 even though the ymax asked for is 10.
    callInt("zo_eng3d_setclipping", {-5, 10000, 20, 10, 0});
    EXPECT_EQ(callInt("zo_eng3d_getclippingymin"), 20);
    EXPECT_EQ(callInt("zo_eng3d_getclippingxmax"), 639);
    EXPECT_EQ(callInt("zo_eng3d_getclippingzmax"), 1);
    // A field of view of 100 is raised to 256, and the generic form answers with the projection
    // value kept in the core's state.
    callInt("zo_eng3d_setfov", {100});
    EXPECT_EQ(callInt("zo_eng3d_getfov"), 256);
    EXPECT_EQ(callFloat("zo_eng3d_getgenericfov"), ptr_teng3d->projection);
    callInt("zo_eng3d_setbackgroundcolor", {-3, 300, 128});
    // The sevens only fill the by-reference slots and must be overwritten. The components come
    // back limited to 0..255, so -3 reads as 0 and 300 as 255.
    EXPECT_EQ(callInt("zo_eng3d_getbackgroundcolor", {7, 7, 7}), 0);
    EXPECT_EQ(slotInt(0), 0);
    EXPECT_EQ(slotInt(1), 255);
    EXPECT_EQ(slotInt(2), 128);

    // Angles count 8192 units to a turn: 4096 is a half turn with cosine -1, and 1024 an eighth
    // with tangent 1. 8192 + 1024 gives 45 degrees, not 405, so whole turns are dropped. The
    // literal's type matters, since a slot is filled as an int or as a float.
    const struct {
        const char *name;
        zotest::SlotArg arg;
        float want;
    } floats[] = {
        {"zo_eng3d_getfcos", 4096, -1.0f},
        {"zo_eng3d_getftan", 1024, 1.0f},
        {"zo_eng3d_sqrt", 16.0f, 4.0f},
        {"zo_eng3d_fastsqrt", 4.0f, 2.0f},
        {"zo_eng3d_fabsolute", -1.5f, 1.5f},
        {"zo_eng3d_angtodeg", 8192 + 1024, 45.0f},
        {"zo_eng3d_degtorad", 180.0f, 6.2831855f * 180.0f / 360.0f},
        {"zo_eng3d_radtodeg", 6.2831855f, 360.0f},
        {"zo_eng3d_convertscreentorenderx", 320.0f, 128.0f},
        {"zo_eng3d_convertrendertoscreenx", 128.0f, 320.0f},
        {"zo_eng3d_convertrendertoscreeny", 64.0f, 132.0f},
    };
    for (const auto &f : floats)
        EXPECT_EQ(callFloat(f.name, {f.arg}), f.want) << f.name;
    // The remainder of a negative value is brought into the positive range: -0.25 modulo 1 is
    // 0.75, where fmod would give -0.25.
    EXPECT_EQ(callFloat("zo_eng3d_fastmodulo", {-0.25f, 1.0f}), 0.75f);

    // Results are cut toward zero, not rounded. The arc tangent of 16 is about 1966.6 units and
    // answers 1966; 3.14159 radians is just under 4096 and answers 4095. Frame rates scale by
    // 65536/1000, so 25 gives 1638.4, kept as 1638, and 1638 converts back to 24.99, kept as 24. A
    // round trip can therefore lose one.
    const struct {
        const char *name;
        zotest::SlotArg arg;
        int32_t want;
    } ints[] = {
        {"zo_eng3d_getarctan", 16.0f, 1966},
        {"zo_eng3d_getarccos", 0.0f, 2048},
        {"zo_eng3d_getarcsin", -1.0f, -2048},
        {"zo_eng3d_iabsolute", -9, 9},
        {"zo_eng3d_degtoang", -90.0f, -2048},
        {"zo_eng3d_radtoang", 3.14159f, 4095},
        {"zo_eng3d_convertanimationtofps", 1638, 24},
        {"zo_eng3d_convertanimationtofps", 65536, 1000},
        {"zo_eng3d_convertfpstoanimation", 1000, 65536},
        {"zo_eng3d_convertfpstoanimation", -25, -1638},
        {"zo_eng3d_convertfpstoanimation", 25, 1638},
    };
    for (const auto &i : ints)
        EXPECT_EQ(callInt(i.name, {i.arg}), i.want) << i.name;

    // Both queries must still answer, with 0, once the core is uninstalled.
    callInt("zo_eng3d_uninstall");
    EXPECT_EQ(callInt("zo_eng3d_isinstalled"), 0);
    EXPECT_EQ(callInt("zo_eng3d_isdisplaying"), 0);
}

// The option holds the size in 1/256 units: "32" reads as 0.125, and setting 0.5 stores "128". The
// getter also refreshes the weldingsize kept in the core's state.
TEST_F(Eng3dScriptTest, WeldingSizeGetterReadsTheOptionBack)
{
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "importer_weldingsize", "32", "int1limit,1,16777216");
    zo_sys_setfield(field);
    EXPECT_EQ(callFloat("zo_eng3d_getweldingsize"), 0.125f);
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.125f);
    callInt("zo_eng3d_setweldingsize", {0.5f});
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "importer_weldingsize"), "128");
    // The system field is detached before it is freed, so the engine is not left pointing at
    // released memory.
    zo_sys_setfield(nullptr);
    zo_field_free(field);

    // no key: 0.0, and "0" offered to a field that has no such key
    field = zo_field_new();
    zo_sys_setfield(field);
    EXPECT_EQ(callFloat("zo_eng3d_getweldingsize"), 0.0f);
    // The getter overwrites the stored size even when the key is missing, so nothing from the
    // first half of the test survives.
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.0f);
    zo_sys_setfield(nullptr);
    zo_field_free(field);
}

TEST_F(Eng3dScriptTest, NullRecordsAreReportedWithTheModuleName)
{
    zotest::Render3DRecorder recorder;
    callInt("zo_eng3d_install", {0x020, 100});
    // Forgets whatever the install sent to the back end, so the empty list expected below speaks
    // for the null calls alone.
    recorder.clear();
    const char *names[] = {"zo_eng3d_ginstall", "zo_eng3d_updatematerial",
                           "zo_eng3d_screentomaterial"};
    for (const char *name : names) {
        const int32_t before = errorCount();
        // One argument list serves all three names; the slots a function does not read are
        // harmless. Each call must answer 0 and raise exactly one error.
        EXPECT_EQ(callInt(name, {nullptr, nullptr, 4, 4}), 0) << name;
        EXPECT_EQ(errorCount(), before + 1) << name;
    }
    EXPECT_EQ(recorder.ops(), std::vector<std::string>{}) << "nothing reaches the back end";
    // Only a non-null address is needed, so a plain int does for the material. This is the
    // counterpart of the null case: the call now reaches the back end.
    int32_t material = 0;
    callInt("zo_eng3d_screentomaterial", {&material});
    EXPECT_EQ(recorder.ops(), std::vector<std::string>{"render3dscreentomaterial"});
    callInt("zo_eng3d_uninstall");
}

TEST_F(Eng3dScriptTest, CollisionRecordIsZeroAfterInstallAndReadsBackWhatScriptsSet)
{
    zotest::Render3DRecorder recorder;
    // The record is dirtied before the install. Otherwise the zeros read afterwards could simply
    // be its initial state and prove nothing about the clearing.
    ptr_teng3dcol3dinfo->face = 4;
    ptr_teng3dcol3dinfo->normz = 1.0f;
    callInt("zo_eng3d_install", {0x020, 100});
    const char *getters[] = {"zo_eng3d_getcol3dtype",     "zo_eng3d_getcol3dactor",
                             "zo_eng3d_getcol3deventbox", "zo_eng3d_getcol3dsector",
                             "zo_eng3d_getcol3dobj3d",    "zo_eng3d_getcol3dface"};
    for (const char *g : getters)
        EXPECT_EQ(callInt(g), 0) << g;
    // The nines would stay in the slots if the getter wrote nothing; the third slot must become 0
    // although normz was 1 before the install.
    callInt("zo_eng3d_getcol3dnorm", {9.0f, 9.0f, 9.0f});
    EXPECT_EQ(slotFloat(2), 0.0f);

    // Each row ties a setter and a getter to one native field. The values all differ, so a wrapper
    // wired to the wrong field shows up, and -2 checks that the sign survives.
    const struct {
        const char *set, *get;
        int32_t value;
        int32_t zo_teng3dcol3dinfo::*field;
    } fields[] = {
        {"zo_eng3d_setcol3dtype", "zo_eng3d_getcol3dtype", 5, &zo_teng3dcol3dinfo::type},
        {"zo_eng3d_setcol3dactor", "zo_eng3d_getcol3dactor", 3, &zo_teng3dcol3dinfo::actor},
        {"zo_eng3d_setcol3deventbox", "zo_eng3d_getcol3deventbox", 8,
         &zo_teng3dcol3dinfo::eventbox},
        {"zo_eng3d_setcol3dsector", "zo_eng3d_getcol3dsector", -2, &zo_teng3dcol3dinfo::sector},
        {"zo_eng3d_setcol3dobj3d", "zo_eng3d_getcol3dobj3d", 11, &zo_teng3dcol3dinfo::obj3d},
        {"zo_eng3d_setcol3dface", "zo_eng3d_getcol3dface", 77, &zo_teng3dcol3dinfo::face},
    };
    for (const auto &f : fields) {
        EXPECT_EQ(callInt(f.set, {f.value}), 0) << f.set;
        EXPECT_EQ(ptr_teng3dcol3dinfo->*f.field, f.value) << f.set;
        EXPECT_EQ(callInt(f.get), f.value) << f.get;
    }

    callInt("zo_eng3d_setcol3dpos", {1.5f, -2.0f, 3.0f});
    callInt("zo_eng3d_getcol3dpos", {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(0), 1.5f);
    EXPECT_EQ(slotFloat(1), -2.0f);
    EXPECT_EQ(slotFloat(2), 3.0f);
    callInt("zo_eng3d_setcol3dnorm", {0.0f, 1.0f, -1.0f});
    callInt("zo_eng3d_getcol3dnorm", {5.0f, 5.0f, 5.0f});
    EXPECT_EQ(slotFloat(0), 0.0f);
    EXPECT_EQ(slotFloat(1), 1.0f);
    EXPECT_EQ(slotFloat(2), -1.0f);
    // Position and normal are separate: setting the normal afterwards must leave posy at the -2
    // set before.
    EXPECT_EQ(ptr_teng3dcol3dinfo->posy, -2.0f);

    // uninstall leaves the record; the next install zeroes it
    callInt("zo_eng3d_uninstall");
    EXPECT_EQ(callInt("zo_eng3d_getcol3dface"), 77);
    callInt("zo_eng3d_install", {0x020, 100});
    EXPECT_EQ(callInt("zo_eng3d_getcol3dface"), 0);
    callInt("zo_eng3d_uninstall");
}

// The standard header declares the core's functions, so a script calls them by name.
class Eng3dHeaderTest : public vubctest::ToolsTest
{
};

TEST_F(Eng3dHeaderTest, CompiledScriptCallsTheCoreByName)
{
    put("eng3d.vub", "goto const::main\n"
                     "label main\n"
                     "$f20 = zo_eng3d_getfcos(4096)\n"
                     "$d21 = zo_eng3d_getarctan(16.0)\n"
                     "zo_eng3d_setcol3dpos(1.5, -2.0, 3.0)\n"
                     "zo_eng3d_getcol3dpos($f22, $f23, $f24)\n"
                     "end 0\n");
    zo_tvub *c = zo_vubtools_compile("eng3d.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(runMain(c));
    // A register number n spans three variables: the $d form is read at 3n and the $f form at 3n +
    // 1. The cell stores raw bits, so a float is copied out with memcpy; a cast would convert the
    // bit pattern as a number.
    auto freg = [](int32_t n) {
        float f;
        std::memcpy(&f, &ptr_tvubcontainer->variables[3 * n + 1].value, sizeof f);
        return f;
    };
    EXPECT_EQ(freg(20), -1.0f);
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[3 * 21].value, 1966);
    EXPECT_EQ(freg(22), 1.5f);
    EXPECT_EQ(freg(23), -2.0f);
    EXPECT_EQ(freg(24), 3.0f);
}

// With a square-root hook registered before the first use, the engine's square roots
// (the script machine's instruction, a picture line's length) reach it.
TEST_F(Eng3dHeaderTest, SquareRootsOfOtherModulesGoThroughTheBackEnd)
{
    // Starts from an empty back end, so the square-root hook that answers can only be this
    // recorder's.
    ptr_teng3d->backend = zo_teng3dbackend();
    zotest::Render3DOptions options;
    options.sqrt = true;
    zotest::Render3DRecorder recorder(options);

    put("root.vub", "goto const::main\n"
                    "label main\n"
                    "$f20 = 6.25\n"
                    "sqrt $f20\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("root.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    // Cleared after compiling, so the single "sqrt" expected below comes from running the script.
    recorder.clear();
    ASSERT_TRUE(runMain(c));
    float root;
    std::memcpy(&root, &ptr_tvubcontainer->variables[3 * 20 + 1].value, sizeof root);
    EXPECT_EQ(root, 2.5f);
    ASSERT_EQ(recorder.ops(), std::vector<std::string>{"sqrt"});
    EXPECT_EQ(recorder.log()[0].floats, std::vector<float>{6.25f});

    zo_bitmap_install();
    zo_tbitmap *target = zo_bitmap_create("target", 64, 64, 16);
    zo_tbitmap *brush = zo_bitmap_create("brush", 2, 2, 16);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(brush, nullptr);
    recorder.clear();
    // The line runs 30 across and 40 down, so the hook receives 900 + 1600 = 2500, the squared
    // length. Later roots are allowed; only the first is checked.
    zo_bitmap_drawbitmapline(target, 1.0f, 2.0f, 31.0f, 42.0f, brush, ZO_BITMAP_COPY, 255, 255, 255,
                             255);
    ASSERT_GE(recorder.count("sqrt"), 1);
    EXPECT_EQ(recorder.log()[0].floats, std::vector<float>{2500.0f}) << "the line's length";
    zo_bitmap_free(brush);
    zo_bitmap_free(target);
    // Removes the hooks before the recorder goes out of scope, so no later test calls into a
    // destroyed object.
    ptr_teng3d->backend = zo_teng3dbackend();
}

} // namespace

namespace
{

// Script forms of the geometry: argument positions of their own, by-reference
// arguments written back where the script expects them, null records reported.
TEST_F(Eng3dScriptTest, GeometryFormsKeepTheirArgumentPositions)
{
    zo_eng3d_setclipping(0, 639, 0, 479, 1000);
    zo_eng3d_setfov(1200);
    // Read after setfov, so the expected values below follow the projection in force instead of a
    // fixed number.
    const float k = ptr_teng3d->projection;
    // newmatrix is registered with the VOID kind and hands back a pointer, hence callVoid. The
    // matrix belongs to the test until freematrix near the end.
    zo_teng3dmatrix *m = static_cast<zo_teng3dmatrix *>(zotest::callVoid("zo_eng3d_newmatrix"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->cell[0], 0.0f);
    callInt("zo_eng3d_matrixsetidentity", {m});
    EXPECT_EQ(callFloat("zo_eng3d_matrixgetcell", {m, 8}), 1.0f);
    // Cell 8 is the last of the nine; index 9 answers 0 instead of reading past them.
    EXPECT_EQ(callFloat("zo_eng3d_matrixgetcell", {m, 9}), 0.0f);

    // camera first, then the matrix, then the point written back
    callInt("zo_eng3d_convert3dtoscreen2d", {0.0f, 0.0f, -10.0f, m, 0.0f, 0.0f, 0.0f});
    // The camera stands 10 behind the origin, so the point lies on the view axis. It lands in the
    // middle of the clipping window, 639 / 2 and 479 / 2, at depth 10.
    EXPECT_EQ(slotFloat(4), 319.5f);
    EXPECT_EQ(slotFloat(5), 239.5f);
    EXPECT_EQ(slotFloat(6), 10.0f);
    const int32_t before = errorCount();
    callInt("zo_eng3d_convert3dtoscreen2d", {0.0f, 0.0f, 0.0f, nullptr, 1.0f, 2.0f, 3.0f});
    EXPECT_EQ(errorCount(), before) << "a null matrix is not reported here";

    // Slots 4 to 7 receive the results: x is divided by depth times projection, the depth 2 is
    // kept, and the last slot holds that divisor.
    callInt("zo_eng3d_transform2d", {m, 4.0f, 6.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(4), 4.0f / (2.0f * k));
    EXPECT_EQ(slotFloat(6), 2.0f);
    EXPECT_EQ(slotFloat(7), 2.0f * k);
    callInt("zo_eng3d_fitpos", {0.0f, 0.0f, 0.0f, 0, 0, 0, 10.0f, 9.0f, 9.0f, 9.0f});
    EXPECT_EQ(slotFloat(7), 0.0f);
    EXPECT_EQ(slotFloat(8), 0.0f);
    EXPECT_EQ(slotFloat(9), 10.0f);
    callInt("zo_eng3d_angletomatrixxzy", {m, 0, 0, 2048});
    callInt("zo_eng3d_matrixtoanglexzy", {m, 9, 9, 9});
    EXPECT_EQ(slotInt(3), 2048);
    // Going from 8000 to 100 directly would cross 7900 units. The end is raised by a turn to 8292,
    // so interpolation covers only 292 across the wrap.
    callInt("zo_eng3d_prepinterpolang", {8000, 100});
    EXPECT_EQ(slotInt(0), 8000);
    EXPECT_EQ(slotInt(1), 8292);
    callInt("zo_eng3d_convert2d", {2.0f, 4.0f, 0.5f});
    // Written as a product with 1 / k because the comparison is exact and a plain division could
    // round differently. The depth of 0.5 does not enter the result, yet comes back unchanged.
    EXPECT_EQ(slotFloat(0), 2.0f * (1.0f / k));
    EXPECT_EQ(slotFloat(2), 0.5f);
    callInt("zo_eng3d_invertconvert2d", {2.0f, 4.0f, 0.5f});
    EXPECT_EQ(slotFloat(1), 4.0f * (0.5f * k)) << "depth not clamped";

    zo_teng3dmatrix other;
    callInt("zo_eng3d_matrixcopy", {m, &other});
    EXPECT_EQ(other.cell[1], m->cell[1]);
    // Transposes in place, so the result is compared with m, which still holds the source cells.
    callInt("zo_eng3d_transposmatrix", {&other});
    EXPECT_EQ(other.cell[3], m->cell[1]);
    EXPECT_EQ(other.cell[1], m->cell[3]);

    // A null in any of the listed positions must give 0 and exactly one error. m and other fill
    // the remaining pointer slots, so only the null can be the cause.
    const struct {
        const char *name;
        std::initializer_list<zotest::SlotArg> args;
    } nulls[] = {
        {"zo_eng3d_mulmatrix", {m, m, nullptr}},
        {"zo_eng3d_mulmatrix", {nullptr, m, m}},
        {"zo_eng3d_rotatexmatrix", {m, nullptr, 5}},
        {"zo_eng3d_matrixcopy", {m, nullptr}},
        {"zo_eng3d_matrixsetidentity", {nullptr}},
        {"zo_eng3d_quaterntomatrix", {&other, nullptr}},
        {"zo_eng3d_rotatepts2d", {nullptr}},
        {"zo_eng3d_morph3d", {nullptr}},
        {"zo_eng3d_getspline", {2, nullptr, &other, 4, &other}},
        {"zo_eng3d_getspline", {2, &other, &other, 4, nullptr}},
        {"zo_eng3d_projectlinetoface",
         {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, nullptr, 0}},
    };
    for (const auto &n : nulls) {
        const int32_t count = errorCount();
        EXPECT_EQ(callInt(n.name, n.args), 0) << n.name;
        EXPECT_EQ(errorCount(), count + 1) << n.name;
    }
    callInt("zo_eng3d_freematrix", {m});

    // line to plane: start, end written back, plane point, normal
    EXPECT_EQ(callFloat("zo_eng3d_projectlinetoplane",
                        {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 3.0f, 5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 1.0f}),
              0.25f);
    // The line goes from z = -1 to z = 3 and meets the plane z = 0 after 1 of 4 units, hence 0.25.
    // Its end point is moved to the hit.
    EXPECT_EQ(slotFloat(5), 0.0f);
    callInt("zo_eng3d_normaltoangle", {0.0f, 1.0f, 0.0f, 7, 0, 7});
    EXPECT_EQ(slotInt(3), zo_eng3d_getargument(1.0f, -0.0f) + 4096);
    EXPECT_EQ(slotInt(5), zo_eng3d_getargument(-0.0f, 1.0f) + 2048);
    callInt("zo_eng3d_getangletovector", {0, 4096, 9.0f, 9.0f, 9.0f});
    EXPECT_EQ(slotFloat(4), 1.0f);
    // Only the part along the normal is reversed: (1, -2, 0) against an upward normal leaves as
    // (1, 2, 0).
    callInt("zo_eng3d_getrebound", {1.0f, -2.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(slotFloat(0), 1.0f);
    EXPECT_EQ(slotFloat(1), 2.0f);
    callInt("zo_eng3d_getangdelta", {0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0, 0});
    // -6144 is the same direction as 2048, a quarter turn; the difference is returned without
    // being brought within half a turn.
    EXPECT_EQ(slotInt(6), -6144);

    // Two keys give a straight line, so sample 5 of 10 lies halfway, near 5. Ten samples fill out
    // exactly, and the count must not exceed the array.
    const int32_t positions[] = {0, 10};
    const float values[] = {0.0f, 10.0f};
    float out[10];
    callInt("zo_eng3d_getspline", {2, positions, values, 10, out});
    EXPECT_NEAR(out[5], 5.0f, 1e-5f);

    // The answer tells cases apart: identical spheres give 1, the first wholly inside the second
    // gives 2 (0.5 + 1 < 5), and separate ones give 0 (3 > 1 + 1).
    EXPECT_EQ(callInt("zo_eng3d_checkspheretosphereintersection",
                      {1.0f, 2.0f, 3.0f, 4.0f, 1.0f, 2.0f, 3.0f, 4.0f}),
              1);
    EXPECT_EQ(callInt("zo_eng3d_checkspheretosphereintersection",
                      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 5.0f}),
              2);
    EXPECT_EQ(callInt("zo_eng3d_checkspheretosphereintersection",
                      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 3.0f, 1.0f}),
              0);
    // A null matrix is accepted here and in the two calls that follow, unlike in the table of
    // nulls above.
    EXPECT_EQ(callInt("zo_eng3d_checkspherevisibility",
                      {0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 100.0f, 1.0f}),
              0x4000);
    EXPECT_EQ(callInt("zo_eng3d_checkboxvisibility",
                      {0.0f, 0.0f, 10.0f, nullptr, 0.0f, 0.0f, 110.0f, 1.0f, 1.0f, 1.0f}),
              0x4000);
    callInt("zo_eng3d_getboxvisibilitymax", {0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 50.0f, 1.0f,
                                             2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    // The box is centred at depth 50 with a half size of 3 along z, so its depth range is 47 to
    // 53.
    EXPECT_EQ(slotFloat(14), 47.0f);
    EXPECT_EQ(slotFloat(15), 53.0f);

    zo_teng3dquatern a = {0, 0, 0, 8000, 0, 0, 0}, b = {2, 0, 0, 100, 0, 0, 0}, o = {};
    callInt("zo_eng3d_interpolquaternposang", {&a, &b, &o, 0.5f});
    EXPECT_EQ(o.qx, 8146.0f);
    // The second input is modified: its angle 100 becomes 8292 to take the short way round, which
    // makes the midpoint 8146. A caller reusing b sees the raised angle.
    EXPECT_EQ(b.qx, 8292.0f);
    callInt("zo_eng3d_quaterngetpos", {&o, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(1), 1.0f);
}

} // namespace
