// Particles: the launch template and its setters, launches into a base's particle list,
// and the per-frame update and drawing of every particle of a base.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_render_lanes.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

static zo_tparticleparam particle_template;
zo_tparticleparam *const ptr_tparticleparam = &particle_template;

static const char particle_source[] = "zo_particle.cpp";

namespace
{

// Angles beyond 256 turns either way are brought back to one turn.
const float ANGLELIMIT = 2097152.0f;
const float BOUNCE = 1.2f; // a bounce divides the jump and horizontal speeds by it

// The low bits of one fresh draw of the engine's generator.
inline int32_t draw(int32_t mask)
{
    return zo_sys_getrandom() & mask;
}

// trunc(x) as an int; values past the int range (only a script can give them) saturate.
inline int32_t toint(float x)
{
    if (!(x > -2147483520.0f))
        return x != x ? 0 : INT32_MIN;
    if (x > 2147483520.0f)
        return INT32_MAX;
    return (int32_t)x;
}

// An angle past the limit truncated toward zero and reduced to its low 13 bits as a
// two's complement integer (one unit below -2097152 becomes 8191).
inline float wrapangle(float a)
{
    float low = std::fmod(std::trunc(a), 8192.0f);
    if (low < 0.0f)
        low += 8192.0f;
    return low;
}

// v < 0 gives 0, v > 255 gives 255, anything else (an undefined value too) stays; each
// step is written so that it compiles to one max or min instruction.
inline float clamp255(float v)
{
    v = 0.0f > v ? 0.0f : v;
    return 255.0f < v ? 255.0f : v;
}

// Four neighbouring floats of a particle stepped as one compiler vector: every lane
// computes exactly what the same float operations on the single field do.
typedef float lanes __attribute__((vector_size(16)));
typedef int32_t masks __attribute__((vector_size(16)));

inline lanes loadlanes(const float *at)
{
    lanes v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

inline void storelanes(float *at, lanes v)
{
    std::memcpy(at, &v, sizeof(v));
}

// low > v ? low : v in each lane, one max instruction (an undefined v stays).
inline lanes atleast(lanes low, lanes v)
{
    return _mm_max_ps(low, v);
}

// high < v ? high : v in each lane, one min instruction (an undefined v stays).
inline lanes atmost(lanes high, lanes v)
{
    return _mm_min_ps(high, v);
}

static_assert(offsetof(zo_tparticle, reserved1) == offsetof(zo_tparticle, posx) + 12, "position");
static_assert(offsetof(zo_tparticle, reserved2) == offsetof(zo_tparticle, vx) + 12, "speed");
static_assert(offsetof(zo_tparticle, scale) == offsetof(zo_tparticle, angx) + 12, "angles");
static_assert(offsetof(zo_tparticle, scalestep) == offsetof(zo_tparticle, rotx) + 12, "rotation");
static_assert(offsetof(zo_tparticle, blue) == offsetof(zo_tparticle, alpha) + 12, "colour");
static_assert(offsetof(zo_tparticle, bluestep) == offsetof(zo_tparticle, alphastep) + 12,
              "colour steps");

// Position: x, y and z moved by their speeds over dt. The fourth lanes are the two
// reserved values, both always 0, so that lane stays 0.
inline void steppos(zo_tparticle *p, float fdti)
{
    storelanes(&p->posx, loadlanes(&p->posx) + loadlanes(&p->vx) * fdti);
}

// The angles and scale turned and stepped, time = {dt, dt, dt, fdt}, before any limit.
inline lanes turnangles(const zo_tparticle *p, lanes time)
{
    return loadlanes(&p->angx) + loadlanes(&p->rotx) * time;
}

// Bit k set when angle k is past the limit either way.
inline int32_t pastlimit(lanes a)
{
    const lanes limit = {ANGLELIMIT, ANGLELIMIT, ANGLELIMIT, __builtin_inff()};
    return _mm_movemask_ps((lanes)((lanes)((masks)a & 0x7FFFFFFF) > limit)) & 7;
}

// The scale lane held in 0..255 as clamp255 does, the angle lanes unchanged, and stored.
inline void storeangles(zo_tparticle *p, lanes a)
{
    const float inf = __builtin_inff();
    const lanes low = {-inf, -inf, -inf, 0.0f}, high = {inf, inf, inf, 255.0f};
    storelanes(&p->angx, atmost(high, atleast(low, a)));
}

// Angles and scale: each angle turned by its rotation over dt and brought back past the
// limit, or the camera's when it follows the camera; the scale (fourth lane) stepped
// over fdt and held in 0..255. Lanes are chosen by whole-vector selects: a single lane
// written back would cost a trip through memory on every particle.
inline void stepangles(zo_tparticle *p, float fdti, float fdt, const int32_t camera[3])
{
    lanes a = turnangles(p, (lanes){fdti, fdti, fdti, fdt});
    const int32_t past = pastlimit(a);
    if (past) {
        float angle[4];
        storelanes(angle, a);
        for (int32_t k = 0; k < 3; k++)
            if (past & (1 << k))
                angle[k] = wrapangle(angle[k]);
        a = loadlanes(angle);
    }
    const int32_t flag = p->flag;
    if (flag & (ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY | ZO_PARTICLE_CAMERAZ)) {
        const masks bit = {ZO_PARTICLE_CAMERAX, ZO_PARTICLE_CAMERAY, ZO_PARTICLE_CAMERAZ, 0};
        const masks follow = ((masks){flag, flag, flag, flag} & bit) != 0;
        const lanes view = {(float)camera[0], (float)camera[1], (float)camera[2], 0.0f};
        a = follow ? view : a;
    }
    storeangles(p, a);
}

// The four colour values (alpha, red, green, blue) stepped over fdt and held in 0..255.
inline void stepcolour(zo_tparticle *p, float fdt)
{
    lanes c = loadlanes(&p->alpha) + loadlanes(&p->alphastep) * fdt;
    const lanes zero = {0.0f, 0.0f, 0.0f, 0.0f}, top = {255.0f, 255.0f, 255.0f, 255.0f};
    storelanes(&p->alpha, atmost(top, atleast(zero, c)));
}

static_assert(offsetof(zo_tparticle, alphafadestep) == offsetof(zo_tparticle, colorfade) + 12,
              "fades");

// Both fades (colour, then alpha, each a value and its step) in one vector: a value
// below 1.0 grows by its step over fdt and stops at 1.0; a value at 1.0 or past it (an
// undefined one too) becomes 1.0 and its step is dropped.
inline void stepfades(zo_tparticle *p, float fdt)
{
    const lanes f = loadlanes(&p->colorfade);
    // both fades done, 1.0 with a step of 0, bit for bit: the step below writes them back
    // unchanged
    const masks done = {0x3F800000, 0, 0x3F800000, 0};
    if (_mm_movemask_ps((lanes)((masks)f == done)) == 15)
        return;
    const lanes value = __builtin_shufflevector(f, f, 0, 0, 2, 2);
    const lanes step = __builtin_shufflevector(f, f, 1, 1, 3, 3);
    const lanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    lanes grown = value + step * fdt;
    grown = atmost(one, grown);
    const lanes growing = __builtin_shufflevector(grown, f, 0, 5, 2, 7);
    storelanes(&p->colorfade, value < one ? growing : (lanes)done);
}

// A fade reaching 1.0 after n milliseconds, or constant 1.0 for n = 0.
inline void startfade(float *value, float *step, int32_t n)
{
    *value = n != 0 ? 0.0f : 1.0f;
    *step = n != 0 ? 1.0f / (float)n : 0.0f;
}

// One axis of the start position: uniform in [centre - size, centre + size).
inline float emit(float centre, float size)
{
    return centre + size * (float)(draw(0x1FFFF) - 65536) / 65536.0f;
}

// One axis of a random direction around the template's.
inline float spread(float direction)
{
    return (direction + (float)(draw(511) - 256) / 255.0f) * 0.5f;
}

void launchone(zo_tparticle *p, zo_tparticlecold *q, const zo_tparticleparam *t)
{
    p->flag = t->flag;
    p->lifecount = t->lifecount;
    p->posx = emit(t->posx, t->emitx);
    p->posy = emit(t->posy, t->emity);
    p->posz = emit(t->posz, t->emitz);
    p->sector = t->sector;
    p->model = t->model;
    q->material = t->material;
    q->rendermode = t->rendermode;
    q->mapu = t->mapu;
    q->mapv = t->mapv;
    q->mapspan = t->mapspan;
    q->size = t->size;
    float dx = t->dirx, dy = t->diry, dz = t->dirz;
    if (t->flag & ZO_PARTICLE_RANDOMVECTOR) {
        dx = spread(t->dirx);
        dy = (t->flag & ZO_PARTICLE_BALLISTIC) ? 0.0f : spread(t->diry);
        dz = spread(t->dirz);
    }
    if (t->flag & ZO_PARTICLE_BALLISTIC) {
        q->jumpstarty = p->posy;
        const float f = (float)draw(0xFFFF) / 65535.0f;
        q->jumpspeed = t->jumpspeed * f;
        q->gravity = t->gravity * (1.0f + f);
        q->jumptimer = 0;
    }
    if (t->flag & ZO_PARTICLE_RANDOMANGLE) {
        p->angx = (float)draw(8191);
        p->angy = (float)draw(8191);
        p->angz = (float)draw(8191);
    } else {
        p->angx = t->angx;
        p->angy = t->angy;
        p->angz = t->angz;
    }
    q->maxspeed = t->maxspeed;
    p->vx = dx * t->maxspeed;
    p->vy = dy * t->maxspeed;
    p->vz = dz * t->maxspeed;
    if (t->flag & ZO_PARTICLE_RANDOMROTATE) {
        p->rotx = (float)(draw(7) - 4);
        p->roty = (float)(draw(7) - 4);
        p->rotz = (float)(draw(7) - 4);
    } else {
        p->rotx = t->rotx;
        p->roty = t->roty;
        p->rotz = t->rotz;
    }
    p->alphafade = t->alphafade;
    p->alphafadestep = t->alphafadestep;
    p->colorfade = t->colorfade;
    p->colorfadestep = t->colorfadestep;
    q->globalred = t->globalred;
    q->globalgreen = t->globalgreen;
    q->globalblue = t->globalblue;
    p->alpha = t->alpha;
    p->red = t->red;
    p->green = t->green;
    p->blue = t->blue;
    p->alphastep = t->alphastep;
    p->redstep = t->redstep;
    p->greenstep = t->greenstep;
    p->bluestep = t->bluestep;
    p->scale =
        (t->flag & ZO_PARTICLE_RANDOMSCALE) ? t->scale * (float)draw(255) / 255.0f : t->scale;
    p->scalestep = t->scalestep;
    q->ground = t->ground;
    p->age = 0;
}

// The rules a particle's flag can ask for each frame beyond the plain steps: motion, and
// angles following the camera.
const int32_t MOTIONRULES = ZO_PARTICLE_GROUND | ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_JITTER;
const int32_t RULES = MOTIONRULES | ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY | ZO_PARTICLE_CAMERAZ;

// Jumps, jitter and the ground, in that order, after the straight motion of the frame.
void motionrules(zo_tparticle *p, zo_tparticlecold *q, int32_t dt, float fdti)
{
    const int32_t flag = p->flag;
    if (flag & ZO_PARTICLE_BALLISTIC)
        p->posy = p->vy * (float)p->age +
                  zo_eng3d_getgravity(q->jumpstarty, q->jumpspeed, &q->jumptimer, q->gravity, dt);
    if (flag & ZO_PARTICLE_JITTER) {
        const float j = q->maxspeed * fdti / 2550.0f;
        p->posx += j * (float)(draw(511) - 256);
        p->posy += j * (float)(draw(511) - 256);
        p->posz += j * (float)(draw(511) - 256);
    }
    if ((flag & ZO_PARTICLE_GROUND) && p->posy > q->ground) {
        p->posy = q->ground;
        q->jumpstarty = q->ground;
        q->jumptimer = 0;
        q->jumpspeed = std::fabs(q->jumpspeed) / BOUNCE;
        p->vx /= BOUNCE;
        p->vz /= BOUNCE;
    }
}

inline bool alive(const zo_tparticle *p)
{
    return p->lifecount == 0 || p->age <= p->lifecount;
}

// One frame of a particle of the list; false when it has outlived its life. The ground
// rule reads and writes nothing the angle, colour and fade steps touch, so it runs with
// the motion.
bool update(zo_txarray *list, zo_tparticle *p, int32_t dt, float fdt, const int32_t camera[3])
{
    const float fdti = (float)dt;
    steppos(p, fdti);
    if (p->flag & MOTIONRULES)
        motionrules(p, (zo_tparticlecold *)zo_xarray_getcellside(list, p), dt, fdti);
    stepangles(p, fdti, fdt, camera);
    stepcolour(p, fdt);
    stepfades(p, fdt);
    p->age = (int32_t)((uint32_t)p->age + (uint32_t)dt);
    return alive(p);
}

// Whether the link is the guessed address. On x86-64 the comparison is hidden from the
// compiler, which could otherwise take the loaded link for the equal guess and so make
// the walk wait for every load.
inline bool sameaddress(const zo_tlist *link, uintptr_t guess)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    bool same;
    asm("cmpq %1, %2" : "=@ccz"(same) : "r"(guess), "r"((uintptr_t)link));
    return same;
#else
    return (uintptr_t)link == guess;
#endif
}

// The particles from cell on, each stepped for the frame as update steps it, while one
// needs nothing beyond the plain steps: no rule flag, no angle past the limit, still
// alive, and not drawn (an instance of a model the engine does not draw). Answers the
// first cell that needs more, with *stepped telling whether its steps are done, or null
// at the end of the list. The loop makes no call, so its values stay in registers and
// each particle costs little more than its own loads and stores.
__attribute__((always_inline)) inline void *plainwalk(void *cell, int32_t dt, float fdt,
                                                      bool *stepped)
{
    if (!cell)
        return nullptr;
    const float fdti = (float)dt;
    const lanes time = {fdti, fdti, fdti, fdt};
    // The last model seen that the engine does not draw: nothing in the walk changes a
    // model, so particles of the same model (the common case: one launch) are not asked
    // again. No model has the address of all ones.
    uintptr_t undrawn = UINTPTR_MAX;
    // The walk follows the list nodes themselves, so that the next cell's address is one
    // load away from the current one. Neighbours in the list are mostly neighbours in a
    // block, a fixed distance apart: the next node is taken as the current one plus the
    // last distance seen when its link says so, an address that does not wait for the
    // link's load, so that the steps of several particles run at once.
    uintptr_t distance = 0;
    for (const zo_tlist *node = (const zo_tlist *)cell - 1; node;) {
        cell = (void *)(node + 1);
        auto *p = (zo_tparticle *)cell;
        // a rule flag or an angle past the limit: the cell is left as it is
        const lanes a = turnangles(p, time);
        if (__builtin_expect((p->flag & RULES) | pastlimit(a), 0)) {
            *stepped = false;
            return cell;
        }
        steppos(p, fdti);
        storeangles(p, a);
        stepcolour(p, fdt);
        stepfades(p, fdt);
        p->age = (int32_t)((uint32_t)p->age + (uint32_t)dt);
        const zo_tmodel *model = p->model;
        if (__builtin_expect(!alive(p), 0)) {
            *stepped = true;
            return cell;
        }
        if (__builtin_expect((uintptr_t)model != undrawn, 0)) {
            if (!model || (!model->customskin && model->skin)) {
                *stepped = true;
                return cell;
            }
            undrawn = (uintptr_t)model;
        }
        const uintptr_t guess = (uintptr_t)node + distance;
        const zo_tlist *next = node->next;
        if (__builtin_expect(sameaddress(next, guess), 1)) {
            node = (const zo_tlist *)guess;
        } else {
            distance = (uintptr_t)next - (uintptr_t)node;
            node = next;
        }
    }
    return nullptr;
}

__attribute__((noinline, flatten)) void *stepplainbase(void *cell, int32_t dt, float fdt,
                                                       bool *stepped)
{
    return plainwalk(cell, dt, fdt, stepped);
}

#if ZO_RENDER_WIDE
// The same walk in the processor's three-operand vector encoding, which needs no copies
// of the constants and takes the cell's values straight from memory: the same operations
// on the same values, so the same results.
__attribute__((noinline)) ZO_RENDER_WIDEFN void *stepplainwide(void *cell, int32_t dt, float fdt,
                                                               bool *stepped)
{
    return plainwalk(cell, dt, fdt, stepped);
}
#endif

typedef void *(*plainstep)(void *cell, int32_t dt, float fdt, bool *stepped);

// The walk on the render module's vector path: the wide one from ZO_RENDER_SPANWIDE on.
plainstep chooseplainstep()
{
#if ZO_RENDER_WIDE
    if (zo_render_spanpath() >= ZO_RENDER_SPANWIDE)
        return stepplainwide;
#endif
    return stepplainbase;
}

// A square of side size x scale / 255 centred on the particle, turned by its angles.
// The rotation is built in the work matrix as zo_eng3d_angletomatrixzxy builds it, and
// each corner (cx, cy, 0) turned as zo_eng3d_transform3d turns it, the four corners one
// per lane: per axis k the matrix row times the corners' first coordinates (-s, s, s, -s),
// plus the row times their second ones (-s, -s, s, s), plus the row's third entry times
// their 0, plus the particle's position.
void drawsquare(const zo_tparticle *p, const zo_tparticlecold *q, zo_teng3dmatrix *m)
{
    const float r = p->red * p->colorfade, g = p->green * p->colorfade, b = p->blue * p->colorfade;
    const int32_t ax = toint(p->angx) & 8191, ay = toint(p->angy) & 8191,
                  az = toint(p->angz) & 8191;
    const float sx = zo_eng3d_fsin[ax], cx = zo_eng3d_fcos[ax], sy = zo_eng3d_fsin[ay],
                cy = zo_eng3d_fcos[ay], sz = zo_eng3d_fsin[az], cz = zo_eng3d_fcos[az];
    zo_eng3d_zxycells(m->cell, sx, cx, sy, cy, sz, cz);
    const float *e = m->cell;
    zo_render_shader(0, q->material, toint(p->alpha * p->alphafade), q->globalred, q->globalgreen,
                     q->globalblue, q->rendermode);
    const float s = q->size * p->scale / 510.0f, n = -s;
    const lanes first = {n, s, s, n}, second = {n, n, s, s};
    const float position[3] = {p->posx, p->posy, p->posz};
    float corner[3][4];
    for (int32_t k = 0; k < 3; k++) {
        const lanes row0 = {e[3 * k], e[3 * k], e[3 * k], e[3 * k]};
        const lanes row1 = {e[3 * k + 1], e[3 * k + 1], e[3 * k + 1], e[3 * k + 1]};
        const float flat = e[3 * k + 2] * 0.0f;
        storelanes(corner[k], row0 * first + row1 * second + flat + position[k]);
    }
    const float u0 = q->mapu, v0 = q->mapv, u1 = q->mapu + q->mapspan, v1 = q->mapv + q->mapspan;
    const float mapu[4] = {u0, u1, u1, u0}, mapv[4] = {v0, v0, v1, v1};
    zo_render_quad(ZO_RENDER_BEGINONESIDED, corner[0], corner[1], corner[2], r, g, b, mapu, mapv);
}

// An instance of the model's skin, posed at rest where the particle is; nothing while a
// plug-in animates the model or the particle's sector was not drawn (-1 counts as drawn).
void drawinstance(const zo_tparticle *p, zo_tworld3d *world)
{
    const zo_tmodel *model = p->model;
    if (model->customskin || !model->skin)
        return;
    if (p->sector != -1 && !zo_world3d_issectorrendered(world, p->sector))
        return;
    zo_skin_process(model->skin, world, 0, toint(p->angx), toint(p->angy), toint(p->angz), nullptr,
                    nullptr, p->posx, p->posy, p->posz, 0.0f, 0, 0, 0, 0, ZO_SKIN_PROCESSDRAW);
}

// A base's particle list as zo_particle_newlistdebug makes it, so that every cell has its
// side record.
bool islist(zo_txarray *list)
{
    return list && zo_xarray_gettype(list) == ZO_XARRAY_FREELIST &&
           zo_xarray_getsize(list) >= (int32_t)sizeof(zo_tparticle) &&
           zo_xarray_getsidesize(list) >= (int32_t)sizeof(zo_tparticlecold);
}

} // namespace

zo_txarray *zo_particle_newlistdebug(const char *file, int32_t line)
{
    return zo_xarray_newfreelistsidedebug((int32_t)sizeof(zo_tparticle),
                                          (int32_t)sizeof(zo_tparticlecold), file, line);
}

zo_tparticlecold *zo_particle_getcold(zo_tparticle *p)
{
    return (zo_tparticlecold *)zo_xarray_getfreelistcellside(p);
}

void zo_particle_install()
{
    zo_tparticleparam *t = ptr_tparticleparam;
    if (!t->matrix1)
        t->matrix1 = zo_eng3d_newmatrix();
    if (!t->matrix2)
        t->matrix2 = zo_eng3d_newmatrix();
}

void zo_particle_uninstall()
{
    zo_tparticleparam *t = ptr_tparticleparam;
    zo_eng3d_freematrix(t->matrix1);
    zo_eng3d_freematrix(t->matrix2);
    t->matrix1 = nullptr;
    t->matrix2 = nullptr;
}

void zo_particle_setflag(int32_t flag, int32_t lifecount, float maxspeed)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->flag = flag;
    t->lifecount = lifecount < 0 ? 0 : lifecount;
    t->maxspeed = maxspeed;
}

void zo_particle_setinstance(zo_tmodel *model, int32_t material, int32_t rendermode, float mapu,
                             float mapv, float mapspan, float size)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->model = model;
    t->material = material;
    t->rendermode = rendermode;
    t->mapu = mapu;
    t->mapv = mapv;
    t->mapspan = mapspan;
    t->size = size;
}

void zo_particle_setpos(float x, float y, float z, int32_t sector)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->posx = x;
    t->posy = y;
    t->posz = z;
    t->sector = sector;
}

void zo_particle_setang(float x, float y, float z)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->angx = x;
    t->angy = y;
    t->angz = z;
}

void zo_particle_setemitersize(float x, float y, float z)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->emitx = x;
    t->emity = y;
    t->emitz = z;
}

void zo_particle_setvector(float x, float y, float z)
{
    zo_eng3d_normalizevector(&x, &y, &z);
    zo_tparticleparam *t = ptr_tparticleparam;
    t->dirx = x;
    t->diry = y;
    t->dirz = z;
}

void zo_particle_setrotation(float x, float y, float z)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->rotx = x;
    t->roty = y;
    t->rotz = z;
}

void zo_particle_setglobalcolor(int32_t red, int32_t green, int32_t blue)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->globalred = red;
    t->globalgreen = green;
    t->globalblue = blue;
}

void zo_particle_setstartcolor(int32_t alphafade, int32_t colorfade)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    startfade(&t->alphafade, &t->alphafadestep, alphafade);
    startfade(&t->colorfade, &t->colorfadestep, colorfade);
}

void zo_particle_setcolor(float a0, float r0, float g0, float b0, float a1, float r1, float g1,
                          float b1)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->alpha = a0;
    t->red = r0;
    t->green = g0;
    t->blue = b0;
    const float life = (float)t->lifecount;
    const bool timed = t->lifecount != 0;
    t->alphastep = timed ? (a1 - a0) / life : 0.0f;
    t->redstep = timed ? (r1 - r0) / life : 0.0f;
    t->greenstep = timed ? (g1 - g0) / life : 0.0f;
    t->bluestep = timed ? (b1 - b0) / life : 0.0f;
}

void zo_particle_setscale(float start, float end)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->scale = start;
    t->scalestep = t->lifecount != 0 ? (end - start) / (float)t->lifecount : 0.0f;
}

void zo_particle_setgravity(float jumpspeed, float gravity, float ground)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    t->jumpspeed = jumpspeed;
    t->gravity = gravity;
    t->ground = ground;
}

void zo_particle_setdefaultparam()
{
    zo_particle_setflag(ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMANGLE | ZO_PARTICLE_CAMERAX |
                            ZO_PARTICLE_CAMERAY,
                        2000, 0.01f);
    zo_particle_setinstance(nullptr, 0, 25, 0.0f, 0.0f, 255.0f, 100.0f);
    zo_particle_setpos(0.0f, 0.0f, 0.0f, -1);
    zo_particle_setang(0.0f, 0.0f, 0.0f);
    zo_particle_setemitersize(50.0f, 50.0f, 50.0f);
    zo_particle_setvector(0.0f, 0.0f, 0.0f);
    zo_particle_setrotation(0.0f, 0.0f, 0.0f);
    zo_particle_setglobalcolor(255, 255, 255);
    zo_particle_setstartcolor(0, 0);
    zo_particle_setcolor(255.0f, 255.0f, 255.0f, 255.0f, 0.0f, 255.0f, 255.0f, 255.0f);
    zo_particle_setscale(255.0f, 255.0f);
    zo_particle_setgravity(0.0f, 0.0001f, 0.0f);
}

int32_t zo_particle_launch(zo_tbase *base, int32_t n)
{
    if (n < 0 || !base || !islist(base->particle))
        return -1;
    for (int32_t i = 0; i < n; i++) {
        auto *p =
            (zo_tparticle *)zo_xarray_insertcelldebug(base->particle, 0, particle_source, __LINE__);
        if (!p)
            return -1;
        launchone(p, (zo_tparticlecold *)zo_xarray_getcellside(base->particle, p),
                  ptr_tparticleparam);
    }
    return 0;
}

// One frame of every particle of the base's list: each stepped, those past their life
// removed, the others drawn when Draw is set.
template <bool Draw> static void stepall(zo_tbase *base)
{
    zo_teng3dmatrix *m = ptr_tparticleparam->matrix1;
    if (!base || !islist(base->particle) || (Draw && !m))
        return;
    if (Draw) {
        float cx = 0.0f, cy = 0.0f, cz = 0.0f;
        zo_base_getcamerapos(base, &cx, &cy, &cz);
        zo_render_camera(cx, cy, cz, zo_world3d_getmatrix(base->world));
    }
    int32_t camera[3];
    zo_base_getcameraang(base, &camera[0], &camera[1], &camera[2]);
    const int32_t dt = zo_driver_gettimer();
    const float fdt = zo_driver_getftimer();
    zo_txarray *list = base->particle;
    zo_tworld3d *world = base->world;
    const plainstep stepplain = chooseplainstep();
    // the next cell is taken first: the current one may leave the list
    for (void *cell = zo_xarray_getcellfirst(list, 0), *next; cell; cell = next) {
        bool stepped = false;
        cell = stepplain(cell, dt, fdt, &stepped);
        if (!cell)
            break;
        next = zo_xarray_getnextfreelistcell(cell);
        auto *p = (zo_tparticle *)cell;
        if (stepped ? !alive(p) : !update(list, p, dt, fdt, camera)) {
            zo_xarray_deletecurrentcelldebug(list, cell, particle_source, __LINE__);
            continue;
        }
        if (!Draw)
            continue;
        if (p->model)
            drawinstance(p, world);
        else
            drawsquare(p, (const zo_tparticlecold *)zo_xarray_getcellside(list, p), m);
    }
}

void zo_particle_display(zo_tbase *base)
{
    stepall<true>(base);
}

void zo_particle_update(zo_tbase *base)
{
    stepall<false>(base);
}
