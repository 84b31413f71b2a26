// Test helper: a render back end that records. It registers hooks for the driver's 3D
// operations, so the 3D core binds its slots to the driver's dispatchers and every
// call lands, with its arguments, in one ordered log.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"

namespace zotest
{

// One call: the driver operation's name without its prefix ("render3dshader") and its
// arguments by kind, each list in argument order.
struct Render3DCall {
    std::string op;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<void *> pointers;
    zo_tdrivertransform job{}; // a point transform's job as it was handed in
};

struct Render3DOptions {
    bool sqrt = false;       // also record the two square roots (answered exactly)
    bool transforms = false; // also record the eleven point transforms
};

// Hooks are registered in the constructor (start the driver first and construct this
// before zo_eng3d_install) and deleted in the destructor. One recorder at a time.
class Render3DRecorder
{
public:
    Render3DRecorder();
    explicit Render3DRecorder(const Render3DOptions &options);
    ~Render3DRecorder();
    Render3DRecorder(const Render3DRecorder &) = delete;
    Render3DRecorder &operator=(const Render3DRecorder &) = delete;

    // What extgetint answers for codes 1 to 9 (capabilities; 1 as on the console);
    // other codes go to the low driver.
    void setCapability(int32_t code, int32_t value);
    // The handle the geometry loads answer (null by default).
    void setGeometryHandle(void *handle) { m_handle = handle; }
    // The 16-bit value a screen capture writes at pixel i: 0x5A00 + (i & 0xFF).
    static uint16_t capturePixel(int32_t i) { return (uint16_t)(0x5A00 + (i & 0xFF)); }

    // Fills the 3D core's optional face slot (after zo_eng3d_install, which empties it;
    // the destructor empties it too): each face call is logged as the shader, begin,
    // vertex and end calls it stands for.
    void bindFace();
    // Vertex counts of the face calls logged since construction, in order.
    const std::vector<int32_t> &faceCalls() const { return m_facecalls; }

    const std::vector<Render3DCall> &log() const { return m_log; }
    void clear() { m_log.clear(); }
    // Names of the logged operations in order, optionally without extgetint calls.
    std::vector<std::string> ops(bool withext = false) const;
    // Number of logged calls of the operation.
    int32_t count(const std::string &op) const;

    // Used by the hooks.
    static Render3DRecorder *active();
    void record(Render3DCall call) { m_log.push_back(std::move(call)); }
    void countFace(int32_t count) { m_facecalls.push_back(count); }
    int32_t capability(int32_t code) const { return m_capability[code]; }
    void *handle() const { return m_handle; }

private:
    void hook(const char *op, void (*function)(void));
    std::vector<Render3DCall> m_log;
    std::vector<std::pair<std::string, void (*)(void)>> m_hooks; // hook name, function
    int32_t m_capability[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    void *m_handle = nullptr;
    std::vector<int32_t> m_facecalls;
};

} // namespace zotest
