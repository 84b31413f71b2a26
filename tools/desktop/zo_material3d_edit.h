// The material property dialog in its steps: the values it shows, read from a material
// and written back to it, and its window; zo_material3d_edit runs them in turn.
#pragma once

#include <cstdint>

struct zo_tmaterial3d;
struct zo_twbwindow;

// What the dialog's resources show and change. The four animation check boxes share
// animation (0 none, 1 block, 2 scroll, 3 wave); a material of type 4 shows none.
struct zo_tmaterial3dedit {
    int32_t animation;
    int32_t speed;
    int32_t blockx, blocky;
    int32_t mipmap;      // 1 unless the no-mipmap or the dynamic flag is set
    int32_t filtering;   // 1 unless the no-filtering flag is set
    int32_t compression; // 1 unless the no-compression or the dynamic flag is set
    int32_t dynamic;     // 1 while the dynamic flag is set
};

void zo_material3d_editread(zo_tmaterial3d *material, zo_tmaterial3dedit *values);
// The animation type only for a choice of 0 to 3, the speed clamped to 0..65535 and the
// block sizes to 0..7, then the mipmap, filtering, compression and dynamic flags.
void zo_material3d_editwrite(zo_tmaterial3d *material, const zo_tmaterial3dedit *values);
// The centred "Material property" window with its fourteen resources bound to values,
// which must outlive it; null without the toolkit.
zo_twbwindow *zo_material3d_editcreatewindow(zo_tmaterial3dedit *values);
