// The recording render back end: one hook per driver 3D operation, each reading its
// arguments from the callback parameter slots by the operation's argument kinds.
#include "tests/support/zo_testrender3d.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_plugin.h"
#include "platform/wii/zo_lowdriver.h"

namespace zotest
{

namespace
{

// Takes the place of the driver's 3D operations and turns each hooked call into a log entry. The
// recorder's constructor registers a hook per operation; a hook collects its arguments into a
// Render3DCall, passes it to the recorder this pointer names and gives a simple answer. The hooks
// are plain functions with no object of their own, so this pointer is their one way to the
// recorder, and the newest recorder takes it over. After bindFace, whole faces arrive through the
// back end's face slot instead and are logged as the same series of calls.
Render3DRecorder *recorder = nullptr;

// One letter of kinds per argument, the letter's index being the callback's parameter slot.
struct OpKinds {
    const char *name;
    const char *kinds;
};

// The argument kinds of every driver operation, from the driver's own list.
const OpKinds opkinds[] = {
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) {#name, kinds},
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
};

// An unlisted operation gets an empty string, so its call is logged without arguments.
const char *kindsof(const char *op)
{
    for (const OpKinds &k : opkinds)
        if (std::strcmp(k.name, op) == 0)
            return k.kinds;
    return "";
}

// Must run inside a hook, while the slots hold that call's arguments. Values are grouped by kind,
// not by position: kinds "pii" puts slot 0 in pointers[0] and slots 1 and 2 in ints[0] and
// ints[1].
Render3DCall readcall(const char *op)
{
    Render3DCall c;
    c.op = op;
    const char *kinds = kindsof(op);
    for (uint32_t i = 0; kinds[i]; i++) {
        switch (kinds[i]) {
        case 'i':
            c.ints.push_back(zo_plugin_callbackgetintparameter(i));
            break;
        case 'f':
            c.floats.push_back(zo_plugin_callbackgetfloatparameter(i));
            break;
        case 'p':
        case 'o':
            c.pointers.push_back(zo_plugin_callbackgetvoidparameter(i));
            break;
        default: // out-arguments carry nothing in
            break;
        }
    }
    return c;
}

// A callback isn't told which operation it serves, so the name is a template argument and every
// operation gets its own function.
template <const char *Op> int32_t recordint()
{
    if (recorder)
        recorder->record(readcall(Op));
    return 0;
}

// A point transform: the job record is copied, since it lives on the caller's stack.
template <const char *Op> int32_t recordtransform()
{
    if (!recorder)
        return 0;
    Render3DCall c = readcall(Op);
    if (!c.pointers.empty() && c.pointers[0])
        c.job = *static_cast<const zo_tdrivertransform *>(c.pointers[0]);
    recorder->record(std::move(c));
    return 0;
}

// The caller expects a pointer back, so the recorder supplies a handle after logging the load.
template <const char *Op> void *recordhandle()
{
    if (!recorder)
        return nullptr;
    recorder->record(readcall(Op));
    return recorder->handle();
}

// Logs the call but still answers with the real function given as Answer, so the engine's
// arithmetic goes on with true roots.
template <const char *Op, float (*Answer)(float)> float recordroot()
{
    const float x = zo_plugin_callbackgetfloatparameter(0);
    if (recorder)
        recorder->record(readcall(Op));
    return Answer(x);
}

constexpr char op_extgetint[] = "extgetint";
int32_t recordextgetint()
{
    // Codes 1 to 9 are answered from the recorder's capability table; others, such as 10, go on to
    // the low driver. Both sorts are logged.
    const int32_t code = zo_plugin_callbackgetintparameter(0);
    if (recorder)
        recorder->record(readcall(op_extgetint));
    if (recorder && code >= 1 && code <= 9)
        return recorder->capability(code);
    return zo_lowdriver_extgetint(code);
}

constexpr char op_screencapture[] = "render3dscreencapture";
int32_t recordscreencapture()
{
    if (!recorder)
        return 0;
    Render3DCall c = readcall(op_screencapture);
    uint16_t *pixels = static_cast<uint16_t *>(c.pointers[0]);
    // Width times height pixels get a pattern that depends on the index alone, so a test can work
    // out what to expect: 4 x 2 fills indexes 0 to 7. A null buffer is logged but not written.
    const int32_t n = c.ints[0] * c.ints[1];
    for (int32_t i = 0; pixels && i < n; i++)
        pixels[i] = Render3DRecorder::capturePixel(i);
    recorder->record(std::move(c));
    return 0;
}

// A whole face, logged call by call as the driver's hooks log shader, begin, vertex and
// end (arguments by kind, in argument order).
int32_t recordface(void *material, int32_t alpha, int32_t mode, int32_t extra, int32_t count,
                   const float *vertex)
{
    if (!recorder)
        return 0;
    // The face is counted apart from the log, where it adds count + 3 entries: a triangle gives 6.
    recorder->countFace(count);
    Render3DCall shader;
    shader.op = "render3dshader";
    shader.pointers = {material};
    shader.ints = {alpha, mode, extra};
    recorder->record(std::move(shader));
    Render3DCall begin;
    begin.op = "render3dbegin";
    begin.ints = {count};
    recorder->record(std::move(begin));
    for (int32_t i = 0; i < count; i++) {
        Render3DCall v;
        v.op = "render3dvertex";
        // A vertex is eight floats in a row, so vertex 2 takes floats 16 to 23.
        v.floats.assign(vertex + 8 * i, vertex + 8 * i + 8);
        recorder->record(std::move(v));
    }
    Render3DCall end;
    end.op = "render3dend";
    recorder->record(std::move(end));
    return 0;
}

// clang-format off
#define REC_PLAIN(X) \
    X(render3dstart) \
    X(render3dstop) \
    X(render3dshader) \
    X(render3dbegin) \
    X(render3dvertex) \
    X(render3dend) \
    X(render3ddrawstaticgeom) \
    X(render3ddrawdynamicgeom) \
    X(screenflush3d) \
    X(render3dclearscreen) \
    X(render3dinstall) \
    X(render3duninstall) \
    X(render3dunloadstaticgeom) \
    X(render3dunloaddynamicgeom) \
    X(render3dsetstaticcamera) \
    X(render3dloadmaterial) \
    X(render3dunloadmaterial) \
    X(render3dupdatematerial) \
    X(render3dscreentomaterial)
// These operations return a pointer and so need recordhandle; an int hook would have the wrong
// return type.
#define REC_HANDLE(X) \
    X(render3dloadstaticgeom) \
    X(render3dloaddynamicgeom)
#define REC_ROOT(X) \
    X(sqrt) \
    X(fastsqrt)
// clang-format on

#define REC_OPNAME(op) constexpr char op_##op[] = #op;
// Makes a named array op_<name> for each operation, because a string literal can't be a template
// argument itself.
REC_PLAIN(REC_OPNAME)
REC_HANDLE(REC_OPNAME)
ZO_ENG3D_TRANSFORMS(REC_OPNAME)
REC_ROOT(REC_OPNAME)

} // namespace

Render3DRecorder::Render3DRecorder() : Render3DRecorder(Render3DOptions()) {}

Render3DRecorder::Render3DRecorder(const Render3DOptions &options)
{
    // Set before any hook is registered, so that the first hooked call already finds its recorder.
    recorder = this;
#define REC_HOOKINT(op) hook(#op, (void (*)(void)) & recordint<op_##op>);
#define REC_HOOKTRANSFORM(op) hook(#op, (void (*)(void)) & recordtransform<op_##op>);
#define REC_HOOKHANDLE(op) hook(#op, (void (*)(void)) & recordhandle<op_##op>);
#define REC_HOOKROOT(op) hook(#op, (void (*)(void)) & recordroot<op_##op, &zo_lowdriver_##op>);
    REC_PLAIN(REC_HOOKINT)
    REC_HANDLE(REC_HOOKHANDLE)
    hook("render3dscreencapture", (void (*)(void)) & recordscreencapture);
    hook("extgetint", (void (*)(void)) & recordextgetint);
    // Hooked transforms are only logged and answer 0; no points are computed, so a test that needs
    // the results leaves this option off.
    if (options.transforms) {
        ZO_ENG3D_TRANSFORMS(REC_HOOKTRANSFORM)
    }
    if (options.sqrt) {
        REC_ROOT(REC_HOOKROOT)
    }
}

Render3DRecorder::~Render3DRecorder()
{
    // looked up again: a test may have emptied the registry since
    for (const auto &h : m_hooks) {
        zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction(h.first.c_str());
        // Deletes the entry only if it still holds this recorder's function; a hook someone else
        // put under the same name stays.
        if (entry && entry->function == h.second)
            zo_plugin_callbackdelete(entry);
    }
    // Another back end's face function is left alone.
    if (ptr_teng3d->backend.face == &recordface)
        ptr_teng3d->backend.face = nullptr;
    if (recorder == this)
        recorder = nullptr;
}

// Builds the registry name, so "sqrt" becomes "zo_driver_sqrtcb", and keeps name and function for
// the destructor's check.
void Render3DRecorder::hook(const char *op, void (*function)(void))
{
    std::string name = std::string("zo_driver_") + op + "cb";
    zo_plugin_callbackinsert(name.c_str(), function);
    m_hooks.emplace_back(name, function);
}

void Render3DRecorder::bindFace()
{
    ptr_teng3d->backend.face = &recordface;
}

void Render3DRecorder::setCapability(int32_t code, int32_t value)
{
    // Codes outside the range that recordextgetint answers from the table are ignored.
    if (code >= 1 && code <= 9)
        m_capability[code] = value;
}

std::vector<std::string> Render3DRecorder::ops(bool withext) const
{
    std::vector<std::string> out;
    // Capability queries are left out unless asked for, which keeps expected drawing sequences
    // short.
    for (const Render3DCall &c : m_log)
        if (withext || c.op != "extgetint")
            out.push_back(c.op);
    return out;
}

int32_t Render3DRecorder::count(const std::string &op) const
{
    int32_t n = 0;
    for (const Render3DCall &c : m_log)
        n += c.op == op;
    return n;
}

Render3DRecorder *Render3DRecorder::active()
{
    return recorder;
}

} // namespace zotest
