// Point lights of a level: a named position, radius and colour with the flags that
// say what the light reaches; stored as a LIGH chunk, alone as an "lgh" file.
#pragma once

#include <cstdint>

struct zo_tfield;
struct zo_tvub;

typedef void (*zo_tlightcallback)(void *parent);

// Light flags.
enum {
    ZO_LIGHT_DISABLED = 1,
    ZO_LIGHT_WORLD = 2,
    ZO_LIGHT_ACTOR = 4,
    ZO_LIGHT_SHADOW = 8,
    ZO_LIGHT_AMBIENT = 16,
};

struct zo_tlight {
    char name[512];
    int32_t flags;
    void *parent; // wrapper object, null when none
    zo_tlightcallback callback;
    zo_tfield *field;                      // owned, may be null
    float firstposx, firstposy, firstposz; // stored placement
    float posx, posy, posz;                // current position
    float radius;
    int32_t r, g, b; // kept unclamped
    int32_t currentsector;
};

void *zo_light_getparentclass(zo_tlight *light);
void zo_light_setparentclass(zo_tlight *light, void *parent, zo_tlightcallback callback);

zo_tlight *zo_light_new();
zo_tlight *zo_light_load(const char *name);
zo_tlight *zo_light_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_light_save(zo_tlight *light, const char *name);
int32_t zo_light_savechunck(zo_tlight *light, int32_t file);
int32_t zo_light_free(zo_tlight *light);
zo_tlight *zo_light_copy(zo_tlight *light);
void zo_light_merge(zo_tlight *dest, zo_tlight *source);

char *zo_light_getname(zo_tlight *light);
void zo_light_setname(zo_tlight *light, const char *name);
zo_tfield *zo_light_getfield(zo_tlight *light);
void zo_light_setfield(zo_tlight *light, zo_tfield *field);
int32_t zo_light_getcurrentsector(zo_tlight *light);

// Flag setters answer the light; tests answer 0 or 1 (0 for null).
zo_tlight *zo_light_enable(zo_tlight *light);
zo_tlight *zo_light_disable(zo_tlight *light);
int32_t zo_light_isenabled(zo_tlight *light);

// The roles a light plays, each with its flag: set, unset and test.
// clang-format off
#define ZO_LIGHT_ROLES(X) \
    X(world, ZO_LIGHT_WORLD) \
    X(actor, ZO_LIGHT_ACTOR) \
    X(shadow, ZO_LIGHT_SHADOW) \
    X(ambient, ZO_LIGHT_AMBIENT)
// clang-format on
#define ZO_LIGHT_ROLEDECLARE(role, flag)                                                           \
    zo_tlight *zo_light_set##role(zo_tlight *light);                                               \
    zo_tlight *zo_light_unset##role(zo_tlight *light);                                             \
    int32_t zo_light_is##role(zo_tlight *light);
ZO_LIGHT_ROLES(ZO_LIGHT_ROLEDECLARE)

void zo_light_getfirstpos(zo_tlight *light, float *x, float *y, float *z);
void zo_light_setfirstpos(zo_tlight *light, float x, float y, float z);
void zo_light_getpos(zo_tlight *light, float *x, float *y, float *z);
void zo_light_setpos(zo_tlight *light, float x, float y, float z);
float zo_light_getradius(zo_tlight *light);
void zo_light_setradius(zo_tlight *light, float radius);
void zo_light_getcolor(zo_tlight *light, int32_t *r, int32_t *g, int32_t *b);
void zo_light_setcolor(zo_tlight *light, int32_t r, int32_t g, int32_t b);

// Script registration.
void zo_light_ginstall(zo_tvub *script);
