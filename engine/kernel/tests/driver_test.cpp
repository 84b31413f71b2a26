// Driver boundary: every operation of the list through a registered hook (parameter
// slots, run kind, out-arguments, name conversion) and through its script wrapper
// run as a callback; the low driver without hooks; start, stop and the leak report.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"

namespace
{

// ---------------------------------------------------------------------------
// A hook that records the parameter slots and answers fixed values.

struct Recorder {
    // Counts hook runs since the recorder was last reset, which happens before each of the two
    // routes in runcasewith.
    int runs = 0;
    // Slot contents as the hook found them, copied before it writes any answer.
    uintptr_t slots[ZO_PLUGIN_NBPARAMETER] = {};
    std::string texts[ZO_PLUGIN_NBPARAMETER]; // what text slots pointed at during the run
    // One character per argument; its position is also the slot number.
    std::string kinds;                        // argument kinds of the operation under test
    int namebackruns = 0;
    void *namebackbuffer = nullptr;
};
// Hooks are plain functions without a context argument, so they reach the running test through
// this global.
Recorder g_rec;
// Only the addresses of the two markers matter: one is the answer of pointer hooks, the other the
// value of 'P' out-arguments.
char g_resultmarker;
char g_outmarker;

const int32_t kIntAnswer = 4242;
const float kFloatAnswer = 42.5f;

// Gives each slot a distinct value with a non-zero upper half; slot 2 gets 0x5A5A5A5A000020AB. An
// int stored without clearing the upper half would therefore show.
uintptr_t sentinel(int i)
{
    return (uintptr_t)0x5A5A5A5A00000000ull + 0x1000u * (uintptr_t)i + 0xABu;
}

void fillsentinels()
{
    for (int i = 0; i < ZO_PLUGIN_NBPARAMETER; i++)
        ptr_tplugin->parameter[i] = sentinel(i);
}

// The order matters: slots are recorded first, then the texts they point at, and only then are the
// out-arguments written, so an answer cannot pass for an input.
void recorderbody()
{
    g_rec.runs++;
    for (int i = 0; i < ZO_PLUGIN_NBPARAMETER; i++)
        g_rec.slots[i] = ptr_tplugin->parameter[i];
    // Texts are copied during the run because a converted name lives in a copy that need not
    // outlast the call.
    for (size_t i = 0; i < g_rec.kinds.size(); i++)
        if ((g_rec.kinds[i] == 't' || g_rec.kinds[i] == 'n') && g_rec.slots[i])
            g_rec.texts[i] = (const char *)g_rec.slots[i];
    // Answers depend on the position, so a value delivered to the wrong argument is noticed: 'I'
    // in slot 3 answers 7003, and 'F' in slot 2 answers 72.25.
    for (size_t i = 0; i < g_rec.kinds.size(); i++) {
        uint32_t s = (uint32_t)i;
        switch (g_rec.kinds[i]) {
        case 'I':
            zo_plugin_callbacksetintparameter(s, 7000 + (int32_t)i);
            break;
        case 'P':
            zo_plugin_callbacksetvoidparameter(s, &g_outmarker);
            break;
        case 'F':
        case 'G':
            zo_plugin_callbacksetfloatparameter(s, 70.25f + (float)i);
            break;
        // Writes straight into the caller's buffer. recnameback then turns this mixed-case name
        // into the capitals that checkslots expects.
        case 'r':
            zo_str_copy((char *)zo_plugin_callbackgetvoidparameter(s), "Out\\Name");
            break;
        default:
            break;
        }
    }
}
// Three entry points share one body and differ only in return type, so that each operation calls
// its hook through a matching function type.
int32_t recint()
{
    recorderbody();
    return kIntAnswer;
}
float recfloat()
{
    recorderbody();
    return kFloatAnswer;
}
void *recvoid()
{
    recorderbody();
    return &g_resultmarker;
}

// Hook of the name conversion back: upper-cases the buffer so that the test sees it ran.
int32_t recnameback()
{
    g_rec.namebackruns++;
    char *b = (char *)zo_plugin_callbackgetvoidparameter(0);
    // The address is kept so that checkslots can confirm the conversion worked on the caller's own
    // buffer.
    g_rec.namebackbuffer = b;
    for (; b && *b; b++)
        if (*b >= 'a' && *b <= 'z')
            *b = (char)(*b - 32);
    return 0;
}

template <typename R> zo_tfunction recorderfor()
{
    // Picks the recorder by result type; anything that is neither float nor pointer uses the int
    // one.
    if constexpr (std::is_same<R, float>::value)
        return (zo_tfunction)&recfloat;
    else if constexpr (std::is_pointer<R>::value)
        return (zo_tfunction)&recvoid;
    else
        return (zo_tfunction)&recint;
}

// ---------------------------------------------------------------------------
// Arguments built from the kinds, and the checks of what the hook saw.

struct ArgStore {
    // Each argument has a store of its own, so every address is distinct and a swapped pointer
    // shows. The recorder never reads the object's bytes.
    unsigned char object[8];
    char text[512];
    char buffer[512];
    // These starting values differ from the recorder's answers, so an out-argument that was never
    // written fails its check.
    int32_t iout = -1;
    void *pout = nullptr;
    float fout = 0.0f;
};

// The kind is known only at run time and T only at compile time. Each case therefore compiles its
// return only when T fits, and a kind that does not match the type falls through to the failure at
// the end.
template <typename T> T makearg(ArgStore &s, char kind, int i)
{
    switch (kind) {
    case 'i':
    case 'l':
        // Integers carry their position: argument 3 is 103, the value checkslots recomputes.
        if constexpr (std::is_integral<T>::value)
            return (T)(100 + i);
        break;
    case 'f':
        if constexpr (std::is_floating_point<T>::value)
            return (T)(0.5f + (float)i);
        break;
    case 'p':
    case 'o':
    case 'b':
        if constexpr (std::is_pointer<T>::value)
            return zo_vubwrap_topointer<T>((void *)s.object);
        break;
    case 't':
        std::snprintf(s.text, sizeof(s.text), "text%d", i);
        if constexpr (std::is_convertible<char *, T>::value)
            return s.text;
        break;
    case 'n':
        // Backslashes give the name conversion something to change, which the plain text of kind
        // 't' lacks.
        std::snprintf(s.text, sizeof(s.text), "dir\\sub\\name%d", i);
        if constexpr (std::is_convertible<char *, T>::value)
            return s.text;
        break;
    case 'r':
        s.buffer[0] = 0;
        if constexpr (std::is_convertible<char *, T>::value)
            return s.buffer;
        break;
    case 'I':
        if constexpr (std::is_same<T, int32_t *>::value)
            return &s.iout;
        break;
    case 'P':
        if constexpr (std::is_same<T, void **>::value)
            return &s.pout;
        break;
    case 'F':
        // Kind 'F' is read as well as written, so the value going in depends on the position and
        // is checked in the slot.
        s.fout = 10.5f + (float)i;
        if constexpr (std::is_same<T, float *>::value)
            return &s.fout;
        break;
    case 'G':
        // Kind 'G' is checked only for what comes back, so its starting value just has to differ
        // from the answer.
        s.fout = -3.0f;
        if constexpr (std::is_same<T, float *>::value)
            return &s.fout;
        break;
    }
    // Reached when the kinds string disagrees with the operation's real parameter type; the empty
    // value merely lets the call go on.
    ADD_FAILURE() << "argument " << i << " of kind " << kind << " does not fit its type";
    return T{};
}

// Copies the bits, because a float sits in its slot as a bit pattern and not as a converted
// number.
uint32_t floatbits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// viawrapper: the operation was reached through its script wrapper, which copies
// texts into buffers of its own, so texts are compared by content.
void checkslots(const char *name, const std::string &kinds, ArgStore *store, bool viawrapper)
{
    // Walks the kinds and compares three places: the recorded slot, the recorded text and the
    // caller's store. The expected values are recomputed with the formulas of makearg and
    // putslots, so all of them must change together.
    for (size_t k = 0; k < kinds.size(); k++) {
        int i = (int)k;
        uintptr_t slot = g_rec.slots[i];
        ArgStore &s = store[i];
        SCOPED_TRACE(std::string(name) + " argument " + std::to_string(i) + " kind " + kinds[k]);
        switch (kinds[k]) {
        case 'i':
        case 'l':
            // Equality over the full width also proves that the sentinel's upper half is gone:
            // argument 2 must read exactly 102.
            EXPECT_EQ(slot, (uintptr_t)(uint32_t)(100 + i))
                << "int in its slot, upper half cleared";
            break;
        case 'f':
            EXPECT_EQ(slot, (uintptr_t)floatbits(0.5f + (float)i));
            break;
        case 'p':
        case 'o':
        case 'b':
            EXPECT_EQ(slot, (uintptr_t)s.object);
            break;
        case 't':
            EXPECT_EQ(g_rec.texts[i], s.text);
            // The wrapper passes a buffer of its own, so the address can be compared only on the
            // direct route.
            if (!viawrapper) {
                EXPECT_EQ(slot, (uintptr_t)s.text) << "texts pass unchanged";
            }
            break;
        case 'n':
            // Holds on both routes, since the conversion must never work in the caller's text.
            EXPECT_NE(slot, (uintptr_t)s.text) << "the hook gets a copy";
            EXPECT_EQ(g_rec.texts[i], "dir/sub/name" + std::to_string(i)) << "converted copy";
            EXPECT_EQ(std::string(s.text), "dir\\sub\\name" + std::to_string(i))
                << "caller's text unchanged";
            break;
        case 'r':
            EXPECT_EQ(slot, (uintptr_t)s.buffer);
            // The capitals come from recnameback, so this shows that the hook's name went through
            // the conversion and ended in the caller's buffer.
            EXPECT_STREQ(s.buffer, "OUT\\NAME") << "the name coming back is converted";
            EXPECT_EQ(g_rec.namebackbuffer, (void *)s.buffer);
            break;
        // out-arguments reach the caller's variables (through the wrapper they come
        // back in the slots instead: checkwrapperouts)
        case 'I':
            if (!viawrapper) {
                EXPECT_EQ(s.iout, 7000 + i);
            }
            break;
        case 'P':
            if (!viawrapper) {
                EXPECT_EQ(s.pout, (void *)&g_outmarker);
            }
            break;
        case 'F':
            // The slot was recorded before the hook answered, so it still shows the value going
            // in: 12.5 for argument 2.
            EXPECT_EQ(slot, (uintptr_t)floatbits(10.5f + (float)i)) << "in-out value goes in";
            if (!viawrapper) {
                EXPECT_EQ(s.fout, 70.25f + (float)i);
            }
            break;
        // Unlike 'F', nothing is asserted about the value going in.
        case 'G':
            if (!viawrapper) {
                EXPECT_EQ(s.fout, 70.25f + (float)i);
            }
            break;
        }
    }
}

template <typename R> void checkresult(R r)
{
    // Expects the answer of the recorder that recorderfor chooses for the same type, so the two
    // selections must stay alike.
    if constexpr (std::is_same<R, float>::value)
        EXPECT_EQ(r, kFloatAnswer);
    else if constexpr (std::is_pointer<R>::value)
        EXPECT_EQ((void *)r, (void *)&g_resultmarker);
    else
        EXPECT_EQ(r, kIntAnswer);
}

template <typename R, typename... A, size_t... I>
R callnative(R (*fn)(A...), const std::string &kinds, ArgStore *store, std::index_sequence<I...>)
{
    // The expansion pairs parameter type, kind and store by index. C++ leaves the order of
    // evaluating arguments open, which does no harm here because each makearg touches only its own
    // store.
    return fn(makearg<A>(store[I], kinds[I], (int)I)...);
}

// The wrapper reads its arguments from the slots: put them there as a plug-in would.
void putslots(const std::string &kinds, ArgStore *store)
{
    // Kinds 'I', 'P' and 'G' are skipped and keep their sentinels, as they only carry results. 'F'
    // needs its value because it also goes in.
    for (size_t k = 0; k < kinds.size(); k++) {
        int i = (int)k;
        ArgStore &s = store[i];
        uint32_t slot = (uint32_t)i;
        switch (kinds[k]) {
        case 'i':
        case 'l':
            zo_plugin_callbacksetintparameter(slot, 100 + i);
            break;
        case 'f':
            zo_plugin_callbacksetfloatparameter(slot, 0.5f + (float)i);
            break;
        case 'p':
        case 'o':
        case 'b':
            zo_plugin_callbacksetvoidparameter(slot, s.object);
            break;
        case 't':
            std::snprintf(s.text, sizeof(s.text), "text%d", i);
            zo_plugin_callbacksetvoidparameter(slot, s.text);
            break;
        case 'n':
            std::snprintf(s.text, sizeof(s.text), "dir\\sub\\name%d", i);
            zo_plugin_callbacksetvoidparameter(slot, s.text);
            break;
        case 'r':
            // Starts empty, so the name found later can only come from the hook.
            s.buffer[0] = 0;
            zo_plugin_callbacksetvoidparameter(slot, s.buffer);
            break;
        case 'F':
            zo_plugin_callbacksetfloatparameter(slot, 10.5f + (float)i);
            break;
        default:
            break;
        }
    }
}

// After the wrapper ran, its out-arguments are back in the slots.
void checkwrapperouts(const std::string &kinds)
{
    // On this route the caller's variables are not involved; the recorder's answers must be back
    // in the slots they belong to.
    for (size_t k = 0; k < kinds.size(); k++) {
        uint32_t i = (uint32_t)k;
        SCOPED_TRACE("slot " + std::to_string(i));
        switch (kinds[k]) {
        case 'I':
            EXPECT_EQ(zo_plugin_callbackgetintparameter(i), 7000 + (int32_t)i);
            break;
        case 'P':
            EXPECT_EQ(zo_plugin_callbackgetvoidparameter(i), (void *)&g_outmarker);
            break;
        case 'F':
        case 'G':
            EXPECT_EQ(zo_plugin_callbackgetfloatparameter(i), 70.25f + (float)i);
            break;
        default:
            break;
        }
    }
}

template <typename R> R runentry(zo_tplugincallback *entry)
{
    // Runs the entry through the call that matches its result type, with the same three-way split
    // as recorderfor.
    if constexpr (std::is_same<R, float>::value)
        return zo_plugin_callbackrunfloatfunction(entry);
    else if constexpr (std::is_pointer<R>::value)
        return (R)zo_plugin_callbackrunvoidfunction(entry);
    else
        return (R)zo_plugin_callbackrunintfunction(entry);
}

// One row of the operation table. It holds a plain function pointer, so operations with different
// signatures fit into one vector.
struct OpCase {
    const char *name;
    void (*run)(const char *name, const char *kinds, int hook);
    const char *kinds;
    // Index of the hook's fixed slot, used to check that inserting by name fills that slot and
    // deleting empties it.
    int hook;
};

// What differs between the operations: their arity and result type. Each operation
// gets these few typed calls; the checks around them are one function for all.
struct OpCalls {
    // Must equal the length of the kinds string, which runcasewith verifies before anything
    // indexes by it.
    size_t arity;
    zo_tfunction recorder;
    void (*callnative)(const std::string &kinds, ArgStore *store); // runs it, checks the result
    void (*runwrapper)(zo_tplugincallback *wrapper); // runs the wrapper, checks the result
};

// Takes the operation as a template value, so its address has the plain type that OpCalls stores
// whatever the operation's signature is.
template <auto Fn> void callandcheck(const std::string &kinds, ArgStore *store)
{
    using traits = zo_vubwrap_traits<decltype(Fn)>;
    checkresult(callnative(Fn, kinds, store, std::make_index_sequence<traits::arity>{}));
}

// Depends on the result type alone, since the arguments are already in the slots.
template <typename R> void wrapperandcheck(zo_tplugincallback *wrapper)
{
    checkresult<R>(runentry<R>(wrapper));
}

// Runs one operation twice, directly and through its script wrapper, with the same recorder hook
// behind both. It needs zo_driver_ginstall to have filled the registry, and it removes its hooks
// at the end so that the next case starts without them.
void runcasewith(const char *name, const char *kinds, int hook, const OpCalls &op)
{
    std::string k(kinds);
    // An assertion here leaves only this function; the loop over the operations goes on with the
    // next one.
    ASSERT_EQ(k.size(), op.arity) << name;
    std::string hookname = std::string("zo_driver_") + name + "cb";
    zo_tplugincallback *entry = zo_plugin_callbackinsert(hookname.c_str(), op.recorder);
    // Hooks are inserted by name but reached by slot number, so the two must lead to the same
    // entry.
    ASSERT_EQ(zo_plugin_gethook(hook), entry) << hookname << " fills its own slot";
    zo_tplugincallback *nameback = nullptr;
    // The conversion hook is needed only where a name comes back, and it stays for both routes.
    if (k.find('r') != std::string::npos)
        nameback = zo_plugin_callbackinsert("zo_driver_convertnamefromfilesystemcb",
                                            (zo_tfunction)&recnameback);

    // 1. the operation itself
    {
        // Large enough for an argument in every slot.
        ArgStore store[ZO_PLUGIN_NBPARAMETER];
        g_rec = Recorder();
        g_rec.kinds = k;
        // Sentinels go in before the call, so a slot that the operation failed to fill is
        // recognised.
        fillsentinels();
        op.callnative(k, store);
        EXPECT_EQ(g_rec.runs, 1) << name << ": the hook runs once";
        checkslots(name, k, store, false);
        if (nameback) {
            // One conversion for each name coming back, neither skipped nor repeated.
            EXPECT_EQ(g_rec.namebackruns, (int)std::count(k.begin(), k.end(), 'r'));
        }
    }

    // 2. its script wrapper, found in the registry and run as a callback
    {
        std::string scriptname = std::string("zo_driver_") + name;
        zo_tplugincallback *wrapper = zo_plugin_callbackgetnamedfunction(scriptname.c_str());
        ASSERT_NE(wrapper, nullptr) << scriptname << " registered";
        ArgStore store[ZO_PLUGIN_NBPARAMETER];
        // The recorder is reset so that the counts of the direct call do not satisfy the checks of
        // the wrapper.
        g_rec = Recorder();
        g_rec.kinds = k;
        // Must come before putslots, which would otherwise lose its arguments to the sentinels.
        fillsentinels();
        putslots(k, store);
        op.runwrapper(wrapper);
        EXPECT_EQ(g_rec.runs, 1) << scriptname << ": the wrapper reaches the hook";
        checkslots(name, k, store, true);
        checkwrapperouts(k);
    }

    // Deleting the entry must also empty the slot, or later calls would still find a hook there.
    zo_plugin_callbackdelete(entry);
    EXPECT_EQ(zo_plugin_gethook(hook), nullptr);
    if (nameback)
        zo_plugin_callbackdelete(nameback);
}

// Kept thin on purpose of the template: only the typed calls are built for each operation, while
// the checks are compiled once.
template <auto Fn> void runcase(const char *name, const char *kinds, int hook)
{
    using traits = zo_vubwrap_traits<decltype(Fn)>;
    using R = typename traits::result;
    runcasewith(name, kinds, hook,
                {traits::arity, recorderfor<R>(), &callandcheck<Fn>, &wrapperandcheck<R>});
}

// Operations with logic of their own beyond the dispatch; each has its own test below.
const char *const special_names[] = {"start",          "stop",           "setexternplugin",
                                     "memorycardsave", "memorycardload", "networkserverconnect"};

// Compares whole names, so an operation that merely starts like one of these still counts as
// generic.
bool isspecial(const char *name)
{
    for (const char *s : special_names)
        if (std::strcmp(s, name) == 0)
            return true;
    return false;
}

std::vector<OpCase> allcases()
{
    std::vector<OpCase> cases;
// Including the list header below expands each operation through this macro, and the form chooses
// which GEN_CASE macro receives it.
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) GEN_CASE_##form(name, kinds)
// Builds the row from the bare name: the text, the runcase instance for zo_driver_name and the
// constant of its hook slot.
#define GEN_CASE_GEN(name, kinds)                                                                  \
    cases.push_back({#name, &runcase<&zo_driver_##name>, kinds, ZO_HOOK_zo_driver_##name##cb});
#define GEN_CASE_OWN(name, kinds) GEN_CASE_GEN(name, kinds)
// Operations of this form expand to nothing and add no row, so they are not part of the count the
// test compares.
#define GEN_CASE_HOOK(name, kinds)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
    return cases;
}

class DriverTest : public ::testing::Test
{
protected:
    // Each test gets a fresh engine run, and TearDown ends it, so hooks and forced timers do not
    // carry over.
    void SetUp() override { run = new zotest::DriverRun(); }
    void TearDown() override { delete run; }
    zotest::DriverRun *run = nullptr;
};

// ---------------------------------------------------------------------------

TEST_F(DriverTest, EveryOperationRunsItsHookAndItsWrapper)
{
    std::vector<OpCase> cases = allcases();
    // Ties the table to the engine's own count, so an operation missing from either side is
    // noticed.
    ASSERT_EQ((int)cases.size(), ZO_DRIVER_NBSCRIPTOPERATION);
    zo_driver_ginstall(nullptr); // the wrappers go into the registry
    // A forced timer would answer before the hook is asked, and the timer operations would then
    // record no run.
    ptr_tsys->forcetimer = 0;
    ptr_tsys->fforcetimer = 0.0f;
    int generic = 0;
    for (const OpCase &c : cases) {
        if (isspecial(c.name))
            continue;
        SCOPED_TRACE(c.name);
        c.run(c.name, c.kinds, c.hook);
        generic++;
    }
    // Makes sure the special names really matched: each one that was misspelt or removed would
    // raise the generic count by one.
    EXPECT_EQ(generic,
              ZO_DRIVER_NBSCRIPTOPERATION - int32_t(sizeof special_names / sizeof *special_names));
}

TEST_F(DriverTest, RegistrationFollowsTheHookOrderWithGetBeforeSet)
{
    zo_driver_ginstall(nullptr);
    ASSERT_EQ(zo_plugin_callbackgetnbfunction(), ZO_DRIVER_NBSCRIPTOPERATION);
    std::vector<std::string> expected;
    // The expected order is derived from the hook names, starting at the slot of ginstall and
    // dropping the two-character "cb" ending.
    for (int slot = ZO_HOOK_zo_driver_ginstallcb; slot < ZO_PLUGIN_NBHOOK; slot++) {
        std::string n = zo_plugin_gethookname(slot);
        n.resize(n.size() - 2); // without "cb"
        // These two have a hook slot but no entry among the registered functions.
        if (n == "zo_driver_extgetlong" || n == "zo_driver_extsetlong")
            continue;
        expected.push_back(n);
    }
    // Here the registry departs from the hook order: the fourth and fifth names change places.
    std::swap(expected[3], expected[4]);
    char name[512];
    zo_tfunction fn;
    for (int i = 0; i < (int)expected.size(); i++) {
        // Asserted because name would otherwise still hold the previous entry's text.
        ASSERT_NE(zo_plugin_callbackgetindexedfunction(i, name, &fn), nullptr);
        EXPECT_EQ(expected[i], name) << "position " << i;
    }
    EXPECT_EQ(std::string(zo_plugin_gethookname(ZO_PLUGIN_NBHOOK - 1)), "zo_driver_extsetvoidcb");
    EXPECT_EQ(std::string(zo_plugin_gethookname(0)), "zo_winbox_systemcb");
    // One past the last slot has no name and answers null.
    EXPECT_EQ(zo_plugin_gethookname(ZO_PLUGIN_NBHOOK), nullptr);
}

int32_t g_ginstallhookruns;
void *g_ginstallscript;
int32_t ginstallhook()
{
    // Records what slot 0 held, so the test can tell that the script argument arrived.
    g_ginstallhookruns++;
    g_ginstallscript = zo_plugin_callbackgetvoidparameter(0);
    return 3;
}

TEST_F(DriverTest, GinstallRunsItsHookWithTheScript)
{
    // Set to zero here because the global keeps its value between tests in one process.
    g_ginstallhookruns = 0;
    zo_plugin_callbackinsert("zo_driver_ginstallcb", (zo_tfunction)&ginstallhook);
    EXPECT_EQ(zo_driver_ginstall(nullptr), 3);
    EXPECT_EQ(g_ginstallhookruns, 1);
    EXPECT_EQ(g_ginstallscript, nullptr);
}

TEST_F(DriverTest, WithoutHooksTheLowDriverAnswers)
{
    // No hook is registered in this test, so these values come from the low driver itself.
    EXPECT_EQ(zo_driver_getmachinetype(), 39);
    EXPECT_STREQ(zo_driver_getmachinename(), "ppc_wii_revolution");
    EXPECT_EQ(zo_driver_getznearlimit(), 16.0f);
    EXPECT_EQ(zo_driver_getzfarlimit(), 8388607.0f);
    EXPECT_EQ(zo_driver_isconsolemode(), 0);
    EXPECT_EQ(zo_driver_isextexist(84), 0);
    EXPECT_EQ(zo_driver_isextexist(10), 0);
    EXPECT_EQ(zo_driver_isextexist(86), 1);
    EXPECT_EQ(zo_driver_networkisenabled(), 0);
    EXPECT_EQ(zo_driver_openlibrary("plugin.so"), nullptr);
    EXPECT_EQ(zo_driver_execute("/bin/sh", "-c true"), 0);
    EXPECT_EQ(zo_driver_run("prog", ""), 0);
    EXPECT_EQ(zo_driver_dspfill(nullptr, 0, 0), 0);
    // Filled beforehand, so an empty result shows that the call cleared the buffer.
    char buffer[512] = "untouched";
    zo_driver_getfirstvolume(buffer);
    EXPECT_STREQ(buffer, "");
    // The -1 values make sure that the zeros were written by the call.
    int32_t day = -1, time = -1;
    zo_driver_getdate(&day, &time);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(zo_driver_sqrt(16.0f), 4.0f);
    // A negative input is answered with 0 and not with a NaN.
    EXPECT_EQ(zo_driver_sqrt(-1.0f), 0.0f);
}

TEST_F(DriverTest, FileNamesGoOutConvertedWithoutTouchingTheCallersText)
{
    run->platform().addDiscFile("sub/data.bin", std::string("12345"));
    // An array and not a literal, so the check below would catch a conversion made in place.
    char name[] = "sub\\data.bin";
    int32_t size = -1;
    void *handle = zo_driver_fileopen(name, 1, &size);
    ASSERT_NE(handle, nullptr) << "the platform got the name with slashes";
    // The file's length, five characters, comes back through the third argument.
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(name, "sub\\data.bin");
    // Zeroed and longer than the five bytes read, so the result ends as a string.
    char buffer[8] = {};
    EXPECT_EQ(zo_driver_fileread(handle, buffer, 5), 5);
    EXPECT_STREQ(buffer, "12345");
    zo_driver_fileclose(handle);
    char entry[512] = "stale";
    zo_driver_setcurrentdirectory("sub");
    zo_driver_getfirstdirectory(entry);
    EXPECT_STREQ(entry, "") << "a folder without subfolders enumerates nothing";
}

// Special operations ---------------------------------------------------------

int32_t g_hookruns;
int32_t counthook()
{
    // Callers reset the counter themselves. The answer 99 differs from the values the low driver
    // gives in these tests.
    g_hookruns++;
    return 99;
}

TEST_F(DriverTest, ForcedTimerShortCircuitsHookAndLowDriver)
{
    zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&counthook);
    g_hookruns = 0;
    // While a forced time is set, both timer calls answer it and the hook's counter stays at 0.
    zo_sys_forcetimer(40.0f);
    EXPECT_EQ(zo_driver_gettimer(), 40);
    EXPECT_EQ(zo_driver_getftimer(), 40.0f);
    EXPECT_EQ(g_hookruns, 0);
    // Zero lifts the forced time, so the next call reaches the hook.
    zo_sys_forcetimer(0.0f);
    EXPECT_EQ(zo_driver_gettimer(), 99);
    EXPECT_EQ(g_hookruns, 1);
}

// The box goes into the console's list, so the list shows which came first.
int32_t boxhook()
{
    zotest::consoleLines().push_back(std::string("box:") +
                                     (const char *)zo_plugin_callbackgetvoidparameter(0));
    return 5;
}

TEST_F(DriverTest, MessageBoxPrintsTheLineFirst)
{
    // Capturing comes first, so the list holds just the printed line and the entry added by the
    // hook.
    zotest::captureConsole();
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&boxhook);
    EXPECT_EQ(zo_driver_messagebox("careful"), 5);
    const std::vector<std::string> &lines = zotest::consoleLines();
    // Exactly two entries: the line is printed once even though a hook handles the box.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "careful");
    EXPECT_EQ(lines[1], "box:careful");
}

int32_t g_externhookruns;
void *g_externhooktable;
int32_t externhook()
{
    g_externhookruns++;
    g_externhooktable = zo_plugin_callbackgetvoidparameter(0);
    return 0;
}

TEST_F(DriverTest, ExternPluginTableAndItsHooks)
{
    zo_texternplugin *t = run->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->library, nullptr);
    EXPECT_EQ(t->getargumentint, (zo_tfunction)&zo_vub_getargumentint);
    EXPECT_EQ(t->callbackrunvoidfunction, (zo_tfunction)&zo_plugin_callbackrunvoidfunction);
    // Compared again at the end of the test, after the hook has taken the call with another table.
    EXPECT_EQ(zo_driver_getexternplugin(), t) << "start's table is held by the low driver";
    g_externhookruns = 0;
    zo_plugin_callbackinsert("zo_driver_setexternplugincb", (zo_tfunction)&externhook);
    zo_texternplugin other{};
    // The hook answers 0, so getting the address of other shows that its answer is dropped.
    EXPECT_EQ(zo_driver_setexternplugin(&other), &other)
        << "answers the table, not the hook's answer";
    EXPECT_EQ(g_externhookruns, 1);
    EXPECT_EQ(g_externhooktable, &other);
    EXPECT_EQ(zo_driver_getexternplugin(), t) << "the hook replaced the low driver";
}

int32_t g_savehookruns;
int32_t savehook()
{
    g_savehookruns++;
    // the hook receives the save envelope: 20-byte header, then the data (method 0)
    EXPECT_STREQ((const char *)zo_plugin_callbackgetvoidparameter(0), "GARD");
    EXPECT_EQ(zo_plugin_callbackgetintparameter(2), 6500);
    const uint8_t *block = (const uint8_t *)zo_plugin_callbackgetvoidparameter(1);
    // A null block is reported first and then skipped, so the test fails without crashing.
    EXPECT_NE(block, nullptr);
    if (block) {
        // Offset 20 is the first byte after the header, and the saved data consists of sevens.
        EXPECT_EQ(block[20], 7);
    }
    return 1;
}

TEST_F(DriverTest, SaveHandsNameBlockAndSize)
{
    g_savehookruns = 0;
    zo_plugin_callbackinsert("zo_driver_memorycardsavecb", (zo_tfunction)&savehook);
    // 6480 bytes with method 0 make the 6500-byte envelope that the hook checks.
    std::vector<uint8_t> data(6480, 7);
    EXPECT_EQ(zo_driver_memorycardsave("GARD", data.data(), 6480, 0), 1);
    EXPECT_EQ(g_savehookruns, 1);
}

TEST_F(DriverTest, ServerConnectAnswersNullEvenWithAHook)
{
    g_hookruns = 0;
    zo_plugin_callbackinsert("zo_driver_networkserverconnectcb", (zo_tfunction)&counthook);
    // The hook would answer 99 if it were asked; the null and the untouched counter show that it
    // is not.
    EXPECT_EQ(zo_driver_networkserverconnect("127.0.0.1"), nullptr);
    EXPECT_EQ(g_hookruns, 0);
}

TEST_F(DriverTest, DeletingAHookFallsBackToTheLowDriver)
{
    zo_tplugincallback *e =
        zo_plugin_callbackinsert("zo_driver_getmachinetypecb", (zo_tfunction)&counthook);
    EXPECT_EQ(zo_driver_getmachinetype(), 99);
    // The hook entry is deleted while the engine runs, and the very next call must find the low
    // driver again.
    zo_plugin_callbackdelete(e);
    EXPECT_EQ(zo_driver_getmachinetype(), 39);
}

TEST_F(DriverTest, AbandoningAFileKeepsTheOldOneOrGoesToTheCloseHook)
{
    const std::string path = run->platform().userFile("old.sav");
    zotest::writeFile(path, std::string("old"));
    int32_t size = 0;
    void *file = zo_driver_fileopen("old.sav", 2, &size);
    ASSERT_NE(file, nullptr);
    // Five bytes are accepted for writing, yet the file must still read "old" once the handle is
    // abandoned.
    EXPECT_EQ(zo_driver_filewrite(file, "newer", 5), 5);
    EXPECT_EQ(zo_driver_fileabandon(file), -1);
    EXPECT_EQ(zotest::readFile(path), (zotest::bytes{'o', 'l', 'd'}));

    // a registered close hook owns the files' closes: it gets the handle
    file = zo_driver_fileopen("old.sav", 2, &size);
    ASSERT_NE(file, nullptr);
    g_hookruns = 0;
    zo_tplugincallback *e =
        zo_plugin_callbackinsert("zo_driver_fileclosecb", (zo_tfunction)&counthook);
    // The answer now comes from the hook, which only counts, so the handle stays open.
    EXPECT_EQ(zo_driver_fileabandon(file), 99);
    EXPECT_EQ(g_hookruns, 1);
    // The hook is removed first, because the close on the next line has to reach the low driver to
    // release the file.
    zo_plugin_callbackdelete(e);
    EXPECT_EQ(zo_driver_fileclose(file), 0);
}

TEST_F(DriverTest, WrappersReportNullObjects)
{
    zo_driver_ginstall(nullptr);
    struct NullCase {
        const char *name;
        // All arguments are cleared, because a slot could still hold a value from the case before.
        int slots;    // arguments put in the slots, all null
        bool pointer; // registered as a pointer function
    };
    // The hook registered for each name must stay unused, so the refusal has to happen in the
    // wrapper, before the operation itself.
    const NullCase cases[] = {{"zo_driver_getlibrary", 2, true},
                              {"zo_driver_closelibrary", 1, false},
                              {"zo_driver_rotatepts2d", 1, false},
                              {"zo_driver_morph3d", 1, false},
                              {"zo_driver_render3dgettexturesize", 1, false},
                              {"zo_driver_render3dteststaticcol3dsphere", 12, false},
                              {"zo_driver_stop", 2, false},
                              {"zo_driver_setexternplugin", 1, true},
                              {"zo_driver_ginstall", 1, false}};
    g_hookruns = 0;
    for (const NullCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string hook = std::string(c.name) + "cb";
        zo_tplugincallback *h = zo_plugin_callbackinsert(hook.c_str(), (zo_tfunction)&counthook);
        for (int i = 0; i < c.slots; i++)
            zo_plugin_callbacksetvoidparameter((uint32_t)i, nullptr);
        zo_tplugincallback *w = zo_plugin_callbackgetnamedfunction(c.name);
        ASSERT_NE(w, nullptr);
        // Taken anew for every case, since the error count keeps growing over the loop.
        int32_t before = zo_vubtools_geterrorcount();
        // The entry must be run with the call for its registered type; both kinds answer their
        // zero value when refused.
        if (c.pointer)
            EXPECT_EQ(zo_plugin_callbackrunvoidfunction(w), nullptr);
        else
            EXPECT_EQ(zo_plugin_callbackrunintfunction(w), 0);
        EXPECT_EQ(zo_vubtools_geterrorcount(), before + 1) << "reported through zo_vubtools_error";
        zo_plugin_callbackdelete(h);
    }
    // Checked once for all cases, as each of them used the same counting hook.
    EXPECT_EQ(g_hookruns, 0) << "a refused call does nothing else";
}

// Start and stop ---------------------------------------------------------------

int32_t g_rawallocs, g_rawfrees;
std::vector<int32_t> g_rawsizes;
void *rawalloc(int32_t size)
{
    // Every block handed out is counted, and rawfree counts every one returned, so equal totals
    // mean nothing was kept.
    g_rawallocs++;
    g_rawsizes.push_back(size);
    return std::malloc((size_t)size);
}
void rawfree(void *p)
{
    g_rawfrees++;
    std::free(p);
}
void *rawresize(void *p, int32_t size)
{
    // Not counted, because resizing a block neither adds one nor gives one back.
    return std::realloc(p, (size_t)size);
}

TEST(DriverStart, RawMemoryFunctionsServeAndOutliveTheRegistry)
{
    g_rawallocs = g_rawfrees = 0;
    g_rawsizes.clear();
    zotest::DriverOptions o;
    o.allocfunction = &rawalloc;
    o.freefunction = &rawfree;
    o.resizefunction = &rawresize;
    {
        // The inner scope ends the run before the final comparison, so blocks released during
        // destruction are included.
        zotest::DriverRun run(o);
        EXPECT_GT(g_rawallocs, 0)
            << "the memory manager's heaps come from the raw allocate function";
        int32_t before = g_rawallocs;
        void *p = zo_driver_memalloc(64);
        // One raw call of exactly 64 bytes: the request goes straight to the raw function, without
        // a header or rounding added.
        EXPECT_EQ(g_rawallocs, before + 1);
        EXPECT_EQ(g_rawsizes.back(), 64);
        zo_driver_memdealloc(p);
        // the game frees every callback before the driver stops
        zo_plugin_callbackinsert("somecallback", (zo_tfunction)&counthook);
        // Done ahead of the stop, which still needs the raw free function to return the heaps.
        zo_plugin_callbackfree();
        EXPECT_EQ(ptr_tplugin->rawfree, &rawfree) << "freeing callbacks keeps the raw memory words";
        run.stop();
    }
    // The hook inserted above was freed with the registry, so only the raw functions are left to
    // balance.
    EXPECT_EQ(g_rawfrees, g_rawallocs)
        << "every raw block, heaps included, went back through the raw free";
}

TEST(DriverStart, NullCommandLineLeavesItEmpty)
{
    // Set before the start, so that an empty result can only come from the start itself.
    zo_sys_setcommandline("stale");
    zotest::DriverRun run;
    EXPECT_STREQ(ptr_tsys->commandline, "");
}

int32_t g_startvalue;
void *g_startdata;
// Keeps both arguments for the test to compare after zo_driver_start returns.
int32_t startfunction(int32_t value, void *data)
{
    g_startvalue = value;
    g_startdata = data;
    return 0;
}

TEST(DriverStart, StartFunctionReplacesTheLowDriverStart)
{
    // This test calls zo_driver_start without DriverRun, so it provides the platform object itself
    // and keeps it alive until the engine has stopped.
    zotest::TestPlatform stand_in;
    // Only its address is used, as a recognisable value for the last argument.
    char platform;
    zo_texternplugin *t =
        zo_driver_start(17, "a b", 1048576, &startfunction, nullptr, nullptr, nullptr, &platform);
    EXPECT_EQ(g_startvalue, 17);
    EXPECT_EQ(g_startdata, &platform);
    EXPECT_STREQ(ptr_tsys->commandline, "a b");
    // Stops the engine without ending the process, unlike zo_driver_stop in the death test below.
    zo_driver_stopengine(t, nullptr);
}

// Leak report ------------------------------------------------------------------

int countof(const std::string &text, const std::string &what)
{
    int n = 0;
    // Continues one character after each match, so overlapping matches would count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(DriverStop, LeakReportListsBlocksInDebugMode)
{
    zotest::DriverOptions o;
    // The report is made only in debug mode; the test after this one covers the other case.
    o.debugmode = 1;
    zotest::DriverRun run(o);
    unsigned char *p = nullptr;
    // Forty blocks are more than the 32 that are dumped, so the total and the limit can be told
    // apart.
    for (int i = 0; i < 40; i++) {
        p = (unsigned char *)zo_mem_allocdebug(100, "leaky.cpp", 1000 + i);
        // The first 26 bytes are the letters a to z, the rest run from 126 to 199, so the dump
        // holds both printable and unprintable values.
        for (int j = 0; j < 100; j++)
            p[j] = (unsigned char)(j < 26 ? 'a' + j : j + 100);
    }
    // Read before the stop, since the blocks are gone afterwards. It may exceed the 100 bytes
    // asked for, so the expected sizes use it instead.
    const int32_t capacity = zo_lowmem_getsize(p);
    const int32_t blocksize =
        capacity + ZO_LOWMEM_BLOCKHEADER; // the listing's size includes the header
    ASSERT_GE(capacity, 100);
    // Below 160 the payload splits into one full group of 80 and one shorter group, for example 80
    // and 32 for a capacity of 112.
    ASSERT_LT(capacity, 160) << "the dump below expects two groups";
    testing::internal::CaptureStderr();
    run.stop();
    std::string out = testing::internal::GetCapturedStderr();
    // The heading gives all 40 blocks, although fewer are dumped.
    EXPECT_NE(out.find("Memory block still allocated found: 40\n"), std::string::npos)
        << out.substr(0, 2000);
    EXPECT_NE(out.find("Dumping blocks..."), std::string::npos);
    EXPECT_EQ(countof(out, "Binary dump:"), 32) << "at most 32 blocks are dumped";
    EXPECT_EQ(countof(out, "Size:" + std::to_string(blocksize) + "\n"), 32);
    // each dump: a group of 80 bytes and one of the rest of the payload, never past it
    size_t at = out.find("Binary dump:\n");
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> lines;
    // Skips the 13 characters of the heading and its line end.
    size_t from = at + 13;
    // Reads four lines: hex and characters of the first group, then the same for the second.
    for (int k = 0; k < 4; k++) {
        size_t end = out.find('\n', from);
        lines.push_back(out.substr(from, end - from));
        from = end + 1;
    }
    // Each byte takes three characters, so 80 bytes make 240 in both forms.
    EXPECT_EQ(lines[0].size(), 80u * 3) << "hex line of 80 bytes";
    EXPECT_EQ(lines[1].size(), 80u * 3) << "character line of 80 bytes";
    EXPECT_EQ(lines[2].size(), (size_t)(capacity - 80) * 3);
    EXPECT_EQ(lines[3].size(), (size_t)(capacity - 80) * 3);
    EXPECT_EQ(lines[0].substr(0, 12), "61 62 63 64 ");
    EXPECT_EQ(lines[1].substr(0, 12), " a  b  c  d ");
    // The blocks carry line numbers 1000 to 1039, and this prefix matches any of them.
    EXPECT_NE(out.find(" File:leaky.cpp Line:10"), std::string::npos);
    EXPECT_NE(out.find(" ?  ? \n"), std::string::npos) << "bytes outside 32..126 show as ?";
    // one message box naming block 0: its console line, then the headless box prints it
    EXPECT_EQ(countof(out, "Memory block still allocated found: 40 id:"), 2)
        << out.substr(out.size() - 300);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0) << "the memory manager is reset whatever remains";
}

TEST(DriverStop, NoLeakReportOutsideDebugMode)
{
    zotest::DriverRun run;
    // The block is left allocated on purpose, so the silence below is due to the mode and not to a
    // lack of leaks.
    zo_mem_allocdebug(100, "leaky.cpp", 1);
    testing::internal::CaptureStderr();
    run.stop();
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Memory block still allocated"), std::string::npos) << out;
}

// Fatal ends ---------------------------------------------------------------------

bool failedexit(int status)
{
    // Accepts a signal as well as a non-zero exit code; only a normal exit with 0 is refused.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DriverDeathTest, ExitEndsTheProcessUnlessAHookTakesIt)
{
    // In this style GoogleTest runs the test binary again for the child, so the engine starts
    // there in a new process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Should zo_driver_exit return, std::exit(0) gives the one status that failedexit refuses, and
    // the test fails.
    EXPECT_EXIT(
        {
            zotest::DriverRun run;
            zo_driver_exit();
            std::exit(0); // not reached
        },
        failedexit, "");
    // Started in the parent only after the child has ended, and with a hook in place, so the call
    // returns and the process lives on.
    zotest::DriverRun run;
    zo_plugin_callbackinsert("zo_driver_exitcb", (zo_tfunction)&counthook);
    EXPECT_EQ(zo_driver_exit(), 99) << "a test intercepts the end through the hook";
}

TEST(DriverDeathTest, StopEndsWithTheLowDriversUninstall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Besides the failing status, the child's error output must contain "zo_lowdriver", which ties
    // the end to that layer and not to some other crash.
    EXPECT_EXIT(
        {
            zotest::TestPlatform stand_in;
            zo_texternplugin *t =
                zo_driver_start(-1, nullptr, 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
            zo_driver_stop(t, nullptr);
            std::exit(0); // not reached
        },
        failedexit, "zo_lowdriver");
}

} // namespace
