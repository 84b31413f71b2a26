// Helpers shared by the importer's files: list access, the release of an object's
// geometry, the settings read at creation, the console texts and the conversion's
// passes that live in their own files.
#pragma once

#include <cstdint>

#include "engine/3d/world/zo_importer3d.h"

struct zo_tscn3d;

extern const char importer3d_source[];

int32_t importer3d_count(zo_txarray *list);
// Cell i, null outside the list.
void *importer3d_cell(zo_txarray *list, int32_t i);
zo_timporter3dmaterial *importer3d_material(zo_timporter3d *builder, int32_t i);
zo_timporter3dobject *importer3d_object(zo_timporter3d *builder, int32_t i);
// A copy of the text in a block of its own (null for a null text).
char *importer3d_strdup(const char *text);

// An object's faces (their texts freed) and vertices (their weight lists freed) go.
void importer3d_clearfaces(zo_timporter3dobject *object);
void importer3d_clearvertices(zo_timporter3dobject *object);
void importer3d_clearkeys(zo_timporter3dobject *object);

// Settings from the engine option field, as a new builder takes them.
void importer3d_readengine(zo_timporter3d *builder);

// Console: a plain line, a red line, and the console shown once.
void importer3d_print(const char *text);
void importer3d_printred(const char *text);
void importer3d_show();

// The conversion's passes of their own.
void importer3d_skin(zo_timporter3d *builder);
void importer3d_morph(zo_tscn3d *scene);
void importer3d_bake(zo_timporter3d *builder, zo_tscn3d *scene);
// Whether that baking, run on the scene as it stands, casts shadow or radiosity rays (which
// read the face octrees).
bool importer3d_bakecastsrays(zo_timporter3d *builder, zo_tscn3d *scene);
// "light_" prefix, letters compared without case.
bool importer3d_islight(const char *name);
