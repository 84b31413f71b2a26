// Helpers shared by the world, scene, preview and flight commands.
#pragma once

#include <cstdint>

struct zo_tscn3d;

// The file selector centred from an empty name: 1 when a name was chosen into path
// (512 bytes).
int32_t worldcmd_ask(const char *title, const char *filter, char *path);
// A writer's answer passed on; a failure prints one red console line naming the file.
int32_t worldcmd_report(int32_t answer, const char *path);
// Copies a path into one of the editor's 512-byte names (null: empty).
void worldcmd_setname(char *field, const char *path);
// Makes the scene the editor's current one with object 0 and an empty selection.
void worldcmd_takescene(zo_tscn3d *scene);
// value >> k rounding toward minus infinity.
int32_t worldcmd_shift(int32_t value, int32_t k);
