// Converters between outside 3D formats and engine scenes: text scene files (.owy) and
// Wavefront OBJ files are read through the 3D importer builder and written from a scene.
#pragma once

#include <cstdint>

struct zo_timporter3d;
struct zo_tscn3d;
struct zo_tvub;

// Reads a text scene file into a new builder, not yet converted: null when the file is
// missing or empty or has no "owy_start()" line. Target names that are absolute or
// climb out with ".." are ignored with a console warning.
zo_timporter3d *zo_converter3d_preimportowy(const char *path);
// The same, converted: a new scene the caller owns, or null.
zo_tscn3d *zo_converter3d_importowy(const char *path);
// Writes the scene as a text scene file through a replacing open, so a failed write
// keeps the old file. 0 when written, -1 on a null scene or a failed write.
int32_t zo_converter3d_exportowy(zo_tscn3d *scene, const char *path);
// Frees a builder read by the converters together with its options field.
void zo_converter3d_freebuilder(zo_timporter3d *builder);
// Converts a builder made by one of the readers into a scene and frees the builder;
// null in, null out.
zo_tscn3d *zo_converter3d_convertbuilder(zo_timporter3d *builder);

// Reads an OBJ file into a new builder (positions, map coordinates, groups as objects,
// "usemtl" names as materials), not yet converted; null when the file is missing or
// empty. Faces of n >= 3 points become fans of n - 2 triangles; a face before any "v"
// line is skipped with a console warning; without any "vt" line map coordinates are 0.
// A companion text scene kept beside it under its full name plus ".owy" (tree.obj.owy)
// gives the settings and materials; the OBJ's own material names are then not added.
zo_timporter3d *zo_converter3d_preimportobj(const char *path);
// The same, converted: a new scene the caller owns, or null.
zo_tscn3d *zo_converter3d_importobj(const char *path);
// Writes the scene as an OBJ file through a replacing open, so a failed write keeps the
// old file. 0 when written, -1 on a null scene or a failed write.
int32_t zo_converter3d_exportobj(zo_tscn3d *scene, const char *path);

void zo_converter3d_ginstall(zo_tvub *script); // script registration
