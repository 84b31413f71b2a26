// Helpers shared by the scene tools of this folder: the progress window of a long tool
// and the engine options they read.
#pragma once

#include <cstdint>

#include "engine/winbox/zo_winbox.h"

struct zo_tscn3d;

// A progress window for the tool's life, asked for only from an installed toolkit; the
// bar takes 1/256 steps.
struct scn3dtools_progress {
    const char *text;
    zo_twbwindow *window;
    int32_t shown = -1;

    explicit scn3dtools_progress(const char *label)
        : text(label), window(zo_winbox_isinstalled() ? zo_winbox_installprogress(-1, -1) : nullptr)
    {
    }
    scn3dtools_progress(const scn3dtools_progress &) = delete;
    scn3dtools_progress &operator=(const scn3dtools_progress &) = delete;
    void show(int32_t done)
    {
        if (done == shown)
            return;
        shown = done;
        zo_winbox_progress(window, text, 0, done);
    }
    ~scn3dtools_progress()
    {
        if (window)
            zo_winbox_uninstallprogress(window);
    }
};

// The octree depth option as the builds take it: a missing or non-positive value
// would make the build halve its cells forever, so it reads as the declared default 1.
float scn3dtools_octreedepth();
// importer_optimizationlevel, 0 when missing.
int32_t scn3dtools_optimizationlevel();
// What scn3dtools_insertoctree does with each object's tree.
enum scn3dtools_octrees {
    SCN3DTOOLS_OCTREE_NONE, // no new trees, for a caller that will not read them
    SCN3DTOOLS_OCTREE_KEEP, // the object keeps its tree (zo_scn3d_insertoctree)
    // no tree is kept: each is built and freed at once where its build could report on
    // the console, and not built elsewhere
    SCN3DTOOLS_OCTREE_DISCARD,
};
// zo_scn3d_insertoctree with the same order, texts and dropped octrees whatever the mode.
void scn3dtools_insertoctree(zo_tscn3d *scene, scn3dtools_octrees mode);
// Ngonify's merging over one object; scan tries every later face as a partner where the
// search otherwise takes only the faces with a corner near the face's corners.
void scn3dtools_ngonifyobject(zo_tscn3d *scene, int32_t index, int32_t level, bool scan);
// Deletes the objects without faces or points, re-examining the index each frees.
void scn3dtools_deleteempty(zo_tscn3d *scene);
