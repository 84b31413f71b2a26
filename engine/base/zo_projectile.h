// Projectiles: actor cells of the installed base's projectile pool, run by their own
// script labels, animated and drawn like actors, removed by the base's end-manage once
// a script has deleted them.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tvub;

// Null without an installed base or for a model index outside its model table. With
// a class, the install label runs with the projectile pushed.
zo_tactor *zo_projectile_create(int32_t modelindex, zo_tvub *script, int32_t installlabel,
                                int32_t uninstalllabel, int32_t managelabel, float x, float y,
                                float z, int32_t ax, int32_t ay, int32_t az);
// Runs the uninstall label and marks the projectile for removal.
void zo_projectile_delete(zo_tactor *projectile);

// Script registration.
void zo_projectile_ginstall(zo_tvub *script);
