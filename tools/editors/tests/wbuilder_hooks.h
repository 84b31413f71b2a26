// Test helper for the world builder's commands: the toolkit's dialogs replaced by hooks
// that record what was asked and answer from queues (a request says Ok, a selector
// cancels, a file selector answers nothing, a number dialog keeps its value, once its
// queue is empty), and small fixtures of pictures, scenes and grids.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_wbuilder.h"

namespace wbtest
{

// One record serves a whole test. Titles and flags append in call order, so the same index in
// selecttitles, selectflags and entries describes one selector; the answer queues are used up from
// the front.
struct Dialogs {
    std::vector<std::string> requests, selecttitles, filetitles, filefilters, modifytitles,
        texttitles, idtitles;
    std::vector<std::vector<std::string>> entries; // the names each selector listed
    std::vector<int32_t> selectflags;
    std::deque<int32_t> requestanswers, selectanswers;
    std::deque<std::string> fileanswers, textanswers;
    std::deque<int32_t> modifyanswers;  // < 0 keeps the value (cancel)
    std::function<void()> onfileselect; // runs inside the file selector
    // When set, it decides the answer alone and requestanswers is left untouched.
    std::function<int32_t()> onrequest; // answers requests when set
    std::vector<std::string> pending;   // entries added since the last selector
    int32_t consoles = 0, snapshots = 0;
};

// The hooks are plain functions without a context argument, so they share this one record, built
// on first use.
inline Dialogs &dialogs()
{
    static Dialogs d;
    return d;
}

// Copies the front answer before popping it, because the pop destroys the element.
template <typename T> T next(std::deque<T> &q, T fallback)
{
    if (q.empty())
        return fallback;
    T v = q.front();
    q.pop_front();
    return v;
}

// Reads an argument of the callback being run, so it has meaning only inside a hook. The callers
// store the result in a std::string, which needs a non-null pointer.
inline const char *text(uint32_t slot)
{
    return (const char *)zo_plugin_callbackgetvoidparameter(slot);
}

inline int32_t request()
{
    dialogs().requests.push_back(text(0));
    // The title is already recorded here, so onrequest can look at the request it is answering.
    if (dialogs().onrequest)
        return dialogs().onrequest();
    return next(dialogs().requestanswers, 0);
}
inline int32_t addselect()
{
    dialogs().pending.push_back(text(1));
    return 0;
}
// Takes over the entries gathered by addselect() and empties pending, so the next selector starts
// a new list.
inline int32_t select()
{
    Dialogs &d = dialogs();
    d.selecttitles.push_back(text(0));
    d.selectflags.push_back(zo_plugin_callbackgetintparameter(5));
    d.entries.push_back(d.pending);
    d.pending.clear();
    return next(d.selectanswers, -1);
}
inline int32_t fileselect()
{
    Dialogs &d = dialogs();
    d.filetitles.push_back(text(0));
    d.filefilters.push_back(text(1));
    // Runs before the answer is taken from the queue, so the function can still push one for this
    // very call.
    if (d.onfileselect)
        d.onfileselect();
    // The answer overwrites the caller's buffer even when it is empty; the buffer must have room
    // for the queued text and its terminator.
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2),
                next(d.fileanswers, std::string()).c_str());
    return 0;
}
inline int32_t modify()
{
    dialogs().modifytitles.push_back(text(0));
    const int32_t v = next(dialogs().modifyanswers, -1);
    // 0 is a real answer and is written; a negative one leaves the parameter alone, so a negative
    // value cannot be entered here.
    if (v >= 0)
        zo_plugin_callbacksetintparameter(1, v);
    return 0;
}
inline int32_t stringmodify()
{
    Dialogs &d = dialogs();
    d.texttitles.push_back(text(0));
    // Unlike the file selector, an empty queue leaves the caller's text as it was; a queued empty
    // string clears it.
    if (!d.textanswers.empty())
        std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1),
                    next(d.textanswers, std::string()).c_str());
    return 0;
}
inline int32_t idmodify()
{
    dialogs().idtitles.push_back(text(0));
    return 0;
}
inline int32_t consol()
{
    dialogs().consoles++;
    return 0;
}
inline int32_t showconsol()
{
    dialogs().snapshots++;
    return 0;
}

// Clears what the hooks saw and registers them.
inline void install()
{
    // Resetting first keeps answers left over from an earlier test from being used in the next
    // one.
    dialogs() = Dialogs();
    zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
    zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&select);
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
    zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modify);
    zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&stringmodify);
    zo_plugin_callbackinsert("zo_winbox_idmodifycb", (zo_tfunction)&idmodify);
    zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&consol);
    zo_plugin_callbackinsert("zo_winbox_showconsolcb", (zo_tfunction)&showconsol);
}

// A scene named name holding one box object per entry of objects, each at its own
// position.
struct Box {
    const char *name;
    float x, y, z;
    int32_t r, g, b;
};
inline zo_tscn3d *scene(const char *name, std::vector<Box> objects = {{"body", 0, 0, 0, 9, 9, 9}})
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_setname(s, name);
    for (const Box &o : objects)
        zo_scn3d_createbox(s, o.name, o.x, o.y, o.z, 2, 3, 6, 0, ZO_RENDER_FLAT, 255, o.r, o.g,
                           o.b);
    return s;
}

// Zeroed memory from the engine's allocator, the same kind of block the builder releases in its
// own free.
template <typename T> T *cells(int32_t n)
{
    return (T *)zo_mem_clearallocdebug((int32_t)sizeof(T) * n, __FILE__, __LINE__);
}

// A grid of empty blocks (slots -1, ids 1, textures 0) in edition mode.
inline void grid(int32_t columns, int32_t rows, float size = 16.0f)
{
    zo_twbuilder *w = ptr_twbuilder;
    // Drops the previous fixture, so addpictures(), addmodels() and addinstance() must come after
    // grid().
    zo_wbuilder_free();
    w->flags = ZO_WBUILDER_ENABLED;
    w->columns = columns, w->rows = rows, w->blocksize = size;
    w->block = cells<zo_twbuilderblock>(columns * rows);
    // The cells start as zeros, so only the fields with another empty value are set; a 3 x 2 grid
    // visits 6 blocks.
    for (int32_t i = 0; i < columns * rows; i++) {
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
            w->block[i].model[s] = -1;
        w->block[i].collision = 1;
    }
    // addinstance() inserts into this array, so it has to exist first.
    w->instance =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_twbuilderinstance), __FILE__, __LINE__);
}

// Expects an empty picture list, as grid() leaves it, since the array pointer is simply replaced.
inline void addpictures(std::vector<const char *> names)
{
    zo_twbuilder *w = ptr_twbuilder;
    w->bitmap = cells<zo_tbitmap *>((int32_t)names.size());
    w->nbbitmap = (int32_t)names.size();
    for (size_t i = 0; i < names.size(); i++) {
        w->bitmap[i] = zo_bitmap_create(names[i], 8, 8, 16);
    }
}

// The builder holds the scene pointers themselves, not copies, and the list must be empty
// beforehand.
inline void addmodels(std::vector<zo_tscn3d *> scenes)
{
    zo_twbuilder *w = ptr_twbuilder;
    w->model = cells<zo_tscn3d *>((int32_t)scenes.size());
    w->nbmodel = (int32_t)scenes.size();
    for (size_t i = 0; i < scenes.size(); i++)
        w->model[i] = scenes[i];
}

inline zo_twbuilderinstance *addinstance(const char *name, int32_t model)
{
    auto *n = (zo_twbuilderinstance *)zo_xarray_insertcellenddebug(ptr_twbuilder->instance,
                                                                   __FILE__, __LINE__);
    // Clears the new cell, so position, angles and actor are 0 until the test sets them.
    std::memset(n, 0, sizeof *n);
    std::strcpy(n->name, name);
    n->model = model;
    return n;
}

inline std::vector<std::string> instancenames()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < zo_wbuilder_getnbinstance(); i++)
        out.push_back(zo_wbuilder_getindexedinstance(i)->name);
    return out;
}

} // namespace wbtest
