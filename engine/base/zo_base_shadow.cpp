// Bases: the static shadow table and the global shadow settings of actors.
#include "engine/base/zo_base.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"

// Edits and reads two things kept in a base: a table of static shadows, each known by a sector
// name and an object name, and a set of single values for global shadows. Functions that take an
// index go through entry, which turns a null base or a bad index into null; getters then answer
// zero, null or empty text and the others do nothing. Adding or renaming an entry ends in
// removeduplicates, so indices and entry pointers held from before may no longer fit.
static const char shadow_source[] = "zo_base_shadow.cpp";

// The line is the caller's __LINE__, so the report points at the edit that was tried and not at
// this helper.
static void checkinstalled(zo_tbase *base, int32_t line)
{
    if (base->flags & ZO_BASE_INSTALLED)
        zo_sys_assert("Error, base is allready installed!", shadow_source, line);
}

static zo_tbaseshadow *entry(zo_tbase *base, int32_t index)
{
    return base && index >= 0 && index < base->nbshadow ? &base->shadow[index] : nullptr;
}

static bool samenames(const zo_tbaseshadow &a, const zo_tbaseshadow &b)
{
    return zo_str_cmpcase(a.sectorname, b.sectorname) == 0 &&
           zo_str_cmpcase(a.objectname, b.objectname) == 0;
}

// No two entries keep the same two names: the later one goes.
static void removeduplicates(zo_tbase *base)
{
    // Entry i stays and its later twins go. After a deletion j is not advanced, because the next
    // entry has moved into that place. With names A, B, A, A, the pass for i = 0 deletes at j = 2
    // twice and leaves A, B. Count and block are read afresh at each step, since a deletion can
    // change both.
    for (int32_t i = 0; i < base->nbshadow; i++)
        for (int32_t j = i + 1; j < base->nbshadow;) {
            if (samenames(base->shadow[i], base->shadow[j]))
                zo_array_deletecelldebug(&base->nbshadow, (void **)&base->shadow,
                                         (int32_t)sizeof(zo_tbaseshadow), j, shadow_source,
                                         __LINE__);
            else
                j++;
        }
}

void zo_base_insertshadow(zo_tbase *base, const char *sectorname, const char *objectname)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    auto *s = (zo_tbaseshadow *)zo_array_insertcelldebug(&base->nbshadow, (void **)&base->shadow,
                                                         (int32_t)sizeof(zo_tbaseshadow),
                                                         base->nbshadow, shadow_source, __LINE__);
    if (!s)
        return;
    zo_str_copy(s->sectorname, sectorname);
    zo_str_copy(s->objectname, objectname);
    s->precision = 3.0f;
    s->distancelod1 = 512.0f;
    s->distancelod2 = 1024.0f;
    // If the pair was already in the table, the entry just added is the later twin and goes again,
    // leaving the older one with its own settings. After this call s must not be used.
    removeduplicates(base);
}

void zo_base_deleteshadow(zo_tbase *base, int32_t index)
{
    if (!entry(base, index))
        return;
    checkinstalled(base, __LINE__);
    zo_array_deletecelldebug(&base->nbshadow, (void **)&base->shadow,
                             (int32_t)sizeof(zo_tbaseshadow), index, shadow_source, __LINE__);
}

void zo_base_freeshadow(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    zo_array_freedebug(&base->nbshadow, (void **)&base->shadow, shadow_source, __LINE__);
}

int32_t zo_base_getnbshadow(zo_tbase *base)
{
    return base ? base->nbshadow : 0;
}

void zo_base_getshadowname(zo_tbase *base, int32_t index, char *sectorname, char *objectname)
{
    zo_tbaseshadow *s = entry(base, index);
    // Either buffer may be null when the caller wants just one name. A missing entry still writes
    // an empty text, so the caller does not read stale names.
    if (sectorname)
        zo_str_copy(sectorname, s ? s->sectorname : "");
    if (objectname)
        zo_str_copy(objectname, s ? s->objectname : "");
}

void zo_base_setshadowname(zo_tbase *base, int32_t index, const char *sectorname,
                           const char *objectname)
{
    zo_tbaseshadow *s = entry(base, index);
    if (!s)
        return;
    zo_str_copy(s->sectorname, sectorname);
    zo_str_copy(s->objectname, objectname);
    // A rename can delete an entry. If entry 3 takes the names of entry 1, entry 3 goes; if entry
    // 1 takes those of entry 3, entry 3 goes as well and entry 1 stays under its new names.
    // Entries behind it move down by one.
    removeduplicates(base);
}

int32_t zo_base_getshadowindex(zo_tbase *base, const char *sectorname, const char *objectname)
{
    // -1 stands for a null argument or a pair that is not in the table; 0 is a real entry.
    if (!base || !sectorname || !objectname)
        return -1;
    for (int32_t i = 0; i < base->nbshadow; i++)
        if (zo_str_cmpcase(base->shadow[i].sectorname, sectorname) == 0 &&
            zo_str_cmpcase(base->shadow[i].objectname, objectname) == 0)
            return i;
    return -1;
}

char *zo_base_getshadowmaterialname(zo_tbase *base, int32_t index)
{
    zo_tbaseshadow *s = entry(base, index);
    // This is the entry's own text, not a copy; an insertion or deletion in the table can leave
    // the pointer stale.
    return s ? s->materialname : nullptr;
}

void zo_base_setshadowmaterialname(zo_tbase *base, int32_t index, const char *name)
{
    zo_tbaseshadow *s = entry(base, index);
    if (!s)
        return;
    checkinstalled(base, __LINE__);
    zo_str_copy(s->materialname, name);
}

int32_t zo_base_getshadowrender(zo_tbase *base, int32_t index)
{
    zo_tbaseshadow *s = entry(base, index);
    return s ? s->render : 0;
}

void zo_base_setshadowrender(zo_tbase *base, int32_t index, int32_t mode)
{
    zo_tbaseshadow *s = entry(base, index);
    if (!s)
        return;
    // Render mode and material name report an edit on an installed base; position, angles, color
    // and distances below are changed without that report.
    checkinstalled(base, __LINE__);
    s->render = mode;
}

void zo_base_getshadowpos(zo_tbase *base, int32_t index, float *x, float *y, float *z)
{
    // The three targets are written whether or not the entry exists, so none may be null.
    zo_tbaseshadow *s = entry(base, index);
    *x = s ? s->posx : 0.0f;
    *y = s ? s->posy : 0.0f;
    *z = s ? s->posz : 0.0f;
}

void zo_base_setshadowpos(zo_tbase *base, int32_t index, float x, float y, float z)
{
    if (zo_tbaseshadow *s = entry(base, index)) {
        s->posx = x;
        s->posy = y;
        s->posz = z;
    }
}

void zo_base_getshadowang(zo_tbase *base, int32_t index, int32_t *ax, int32_t *ay, int32_t *az)
{
    zo_tbaseshadow *s = entry(base, index);
    *ax = s ? s->angx : 0;
    *ay = s ? s->angy : 0;
    *az = s ? s->angz : 0;
}

void zo_base_setshadowang(zo_tbase *base, int32_t index, int32_t ax, int32_t ay, int32_t az)
{
    if (zo_tbaseshadow *s = entry(base, index)) {
        // Masking wraps the angle into 0 to 8191: 9000 is stored as 808, and -1 as 8191.
        s->angx = ax & 8191;
        s->angy = ay & 8191;
        s->angz = az & 8191;
    }
}

void zo_base_getshadowcolor(zo_tbase *base, int32_t index, int32_t *a, int32_t *r, int32_t *g,
                            int32_t *b)
{
    zo_tbaseshadow *s = entry(base, index);
    *a = s ? s->color[0] : 0;
    *r = s ? s->color[1] : 0;
    *g = s ? s->color[2] : 0;
    *b = s ? s->color[3] : 0;
}

void zo_base_setshadowcolor(zo_tbase *base, int32_t index, int32_t a, int32_t r, int32_t g,
                            int32_t b)
{
    if (zo_tbaseshadow *s = entry(base, index)) {
        // The components wrap into 0 to 255 and are not clamped: 256 becomes 0 and 300 becomes 44.
        // The getter relies on this order in the array.
        s->color[0] = a & 255;
        s->color[1] = r & 255;
        s->color[2] = g & 255;
        s->color[3] = b & 255;
    }
}

float zo_base_getshadowdistancelod1(zo_tbase *base, int32_t index)
{
    zo_tbaseshadow *s = entry(base, index);
    return s ? s->distancelod1 : 0.0f;
}

void zo_base_setshadowdistancelod1(zo_tbase *base, int32_t index, float distance)
{
    if (zo_tbaseshadow *s = entry(base, index))
        s->distancelod1 = distance;
}

float zo_base_getshadowdistancelod2(zo_tbase *base, int32_t index)
{
    zo_tbaseshadow *s = entry(base, index);
    return s ? s->distancelod2 : 0.0f;
}

void zo_base_setshadowdistancelod2(zo_tbase *base, int32_t index, float distance)
{
    if (zo_tbaseshadow *s = entry(base, index))
        s->distancelod2 = distance;
}

// ---------------------------------------------------------------------------------
// Global settings

void zo_base_resetglobalshadow(zo_tbase *base)
{
    if (!base)
        return;
    // These first two distances are the base's own, not the shadow ones, and are reset here as
    // well; the shadow distances set at the end are half of them. The table of static shadows is
    // left alone.
    base->distancelod1 = 1024.0f;
    base->distancelod2 = 2048.0f;
    zo_base_setglobalshadowplanecolor(base, 255, 0, 0, 0);
    base->shadowplanerender = 2;
    base->shadowplanematerial = 0;
    zo_base_setglobalshadowcolor(base, 255, 128, 128, 128);
    base->shadowcollisionid = 1;
    base->shadowprecision = 3.0f;
    base->shadowdistancelod1 = 512.0f;
    base->shadowdistancelod2 = 1024.0f;
}

static void getfour(const int32_t *v, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    *a = v ? v[0] : 0;
    *r = v ? v[1] : 0;
    *g = v ? v[2] : 0;
    *b = v ? v[3] : 0;
}

static void setfour(int32_t *v, int32_t a, int32_t r, int32_t g, int32_t b)
{
    // The values are stored as given, without the cut to 0 to 255 that zo_base_setshadowcolor
    // makes.
    v[0] = a;
    v[1] = r;
    v[2] = g;
    v[3] = b;
}

void zo_base_getglobalshadowplanecolor(zo_tbase *base, int32_t *a, int32_t *r, int32_t *g,
                                       int32_t *b)
{
    getfour(base ? base->shadowplanecolor : nullptr, a, r, g, b);
}

void zo_base_setglobalshadowplanecolor(zo_tbase *base, int32_t a, int32_t r, int32_t g, int32_t b)
{
    if (base)
        setfour(base->shadowplanecolor, a, r, g, b);
}

void zo_base_getglobalshadowcolor(zo_tbase *base, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    getfour(base ? base->shadowcolor : nullptr, a, r, g, b);
}

void zo_base_setglobalshadowcolor(zo_tbase *base, int32_t a, int32_t r, int32_t g, int32_t b)
{
    if (base)
        setfour(base->shadowcolor, a, r, g, b);
}

// One getter and setter per single setting: (name, type, member).
// clang-format off
#define ZO_BASE_GLOBALSHADOW(X) \
    X(distancelod1, float, distancelod1) \
    X(distancelod2, float, distancelod2) \
    X(globalshadowplanerender, int32_t, shadowplanerender) \
    X(globalshadowplanematerial, int32_t, shadowplanematerial) \
    X(globalshadowcollisionid, int32_t, shadowcollisionid) \
    X(globalshadowprecision, float, shadowprecision) \
    X(globalshadowdistancelod1, float, shadowdistancelod1) \
    X(globalshadowdistancelod2, float, shadowdistancelod2)
// clang-format on
#define ZO_BASE_GLOBALSHADOWACCESS(name, type, member)                                             \
    type zo_base_get##name(zo_tbase *base)                                                         \
    {                                                                                              \
        return base ? base->member : (type)0;                                                      \
    }                                                                                              \
    void zo_base_set##name(zo_tbase *base, type value)                                             \
    {                                                                                              \
        if (base)                                                                                  \
            base->member = value;                                                                  \
    }
// Makes sixteen functions, a getter and a setter for each of the eight rows. A null base reads as
// zero and swallows writes. The first column goes into the function name and the third picks the
// member, and the two can differ: zo_base_setglobalshadowdistancelod1 writes shadowdistancelod1,
// while zo_base_setdistancelod1 writes distancelod1.
ZO_BASE_GLOBALSHADOW(ZO_BASE_GLOBALSHADOWACCESS)
