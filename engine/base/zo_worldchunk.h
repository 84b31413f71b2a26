// Chunk helpers shared by the level elements (lights, event boxes, key paths,
// waypoint graphs): names by version, small runs of numbers in one sub-chunk, and
// the stand-alone files that hold one element's chunk.
#pragma once

#include <cstdint>

#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunckfile.h"

// Names are a packed string from this version on, a fixed 512-byte field before.
constexpr int32_t ZO_WORLDCHUNK_PACKEDNAME = 6227;
// Version assumed for an element chunk stored without VERS.
constexpr int32_t ZO_WORLDCHUNK_NOVERSION = 6400;

// Sub-chunk `tag` of the open chunk, searched from its payload's start, read as its
// name (buffer of 512 bytes, emptied when missing). Answers 1 when found. When
// `after` is given, a found sub-chunk sets it to its end as an offset in the payload.
int32_t zo_worldchunk_readname(int32_t file, int32_t end, const char *tag, int32_t version,
                               char *buffer, int32_t *after = nullptr);
void zo_worldchunk_writename(int32_t file, const char *tag, const char *name);

// Sub-chunk `tag` holding n 32-bit values (ints or floats): read only when the
// payload holds all n; otherwise the values are left alone and 0 answered, else 1.
// At most 16 values; `after` as for names.
int32_t zo_worldchunk_readwords(int32_t file, int32_t end, const char *tag, void *values, int32_t n,
                                int32_t *after = nullptr);
void zo_worldchunk_writeints(int32_t file, const char *tag, const int32_t *values, int32_t n);
void zo_worldchunk_writefloats(int32_t file, const char *tag, const float *values, int32_t n);

// Version of the open element chunk: its VERS, or `missing` without one.
int32_t zo_worldchunk_readversion(int32_t file, int32_t end, int32_t missing);

// The dark red console line of a loader that misses a chunk: "function() error: [tag] what".
void zo_worldchunk_error(const char *function, const char *tag, const char *what);

// FIEL of the open chunk searched from `start` in its payload: the field it holds,
// null when there is none or it is empty.
struct zo_tfield *zo_worldchunk_readfield(int32_t file, int32_t end, int32_t start);

// Three fields of an element read out (zeros for a null element) or set (nothing for
// a null element), named by their members.
template <typename R, typename T>
inline void zo_worldchunk_get3(const R *r, T R::*a, T R::*b, T R::*c, T *x, T *y, T *z)
{
    *x = r ? r->*a : T();
    *y = r ? r->*b : T();
    *z = r ? r->*c : T();
}
template <typename R, typename T>
inline void zo_worldchunk_set3(R *r, T R::*a, T R::*b, T R::*c, T x, T y, T z)
{
    if (!r)
        return;
    r->*a = x;
    r->*b = y;
    r->*c = z;
}

// Accessors of the members that the level elements share, defined for a module from its
// record type: the wrapper and its callback; the name, current sector, placement and
// position. A null element answers null or zeros and takes nothing.
#define ZO_WORLDCHUNK_PARENTACCESSORS(module, type, var)                                           \
    void *zo_##module##_getparentclass(type *var)                                                  \
    {                                                                                              \
        return var ? var->parent : nullptr;                                                        \
    }                                                                                              \
    void zo_##module##_setparentclass(type *var, void *parent, type##callback callback)            \
    {                                                                                              \
        if (!var)                                                                                  \
            return;                                                                                \
        var->parent = parent;                                                                      \
        var->callback = callback;                                                                  \
    }
// The placement moves the element there too.
#define ZO_WORLDCHUNK_PLACEACCESSORS(module, type, var)                                            \
    char *zo_##module##_getname(type *var)                                                         \
    {                                                                                              \
        return var ? var->name : nullptr;                                                          \
    }                                                                                              \
    void zo_##module##_setname(type *var, const char *name)                                        \
    {                                                                                              \
        if (var)                                                                                   \
            zo_str_copy(var->name, name);                                                          \
    }                                                                                              \
    int32_t zo_##module##_getcurrentsector(type *var)                                              \
    {                                                                                              \
        return var ? var->currentsector : 0;                                                       \
    }                                                                                              \
    void zo_##module##_getfirstpos(type *var, float *x, float *y, float *z)                        \
    {                                                                                              \
        zo_worldchunk_get3(var, &type::firstposx, &type::firstposy, &type::firstposz, x, y, z);    \
    }                                                                                              \
    void zo_##module##_setfirstpos(type *var, float x, float y, float z)                           \
    {                                                                                              \
        zo_worldchunk_set3(var, &type::firstposx, &type::firstposy, &type::firstposz, x, y, z);    \
        zo_worldchunk_set3(var, &type::posx, &type::posy, &type::posz, x, y, z);                   \
    }                                                                                              \
    void zo_##module##_getpos(type *var, float *x, float *y, float *z)                             \
    {                                                                                              \
        zo_worldchunk_get3(var, &type::posx, &type::posy, &type::posz, x, y, z);                   \
    }                                                                                              \
    void zo_##module##_setpos(type *var, float x, float y, float z)                                \
    {                                                                                              \
        zo_worldchunk_set3(var, &type::posx, &type::posy, &type::posz, x, y, z);                   \
    }
