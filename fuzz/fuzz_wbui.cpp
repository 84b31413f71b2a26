// Fuzz target of the WBUI loader: the input is a world-builder file held in memory. A
// builder that loads has blocks exactly when it has a grid, no empty picture or model
// entry, terminated names and an instance list; writing it and reading it back gives
// the same flags, grid, blocks, lists and names.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_light.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_wbuilder.h"

#include <cstring>
#include <string>
#include <vector>

static void wbuifuzz_check(const zo_twbuilder *w)
{
    if ((w->block != nullptr) != (w->columns > 0 && w->rows > 0) || w->columns < 0 || w->rows < 0 ||
        !w->instance)
        abort();
    for (int32_t i = 0; i < w->nbbitmap; i++)
        if (!w->bitmap[i])
            abort(); // empty entries are removed after reading
    for (int32_t i = 0; i < w->nbmodel; i++)
        if (!w->model[i])
            abort();
    for (int32_t i = 0; i < zo_wbuilder_getnbinstance(); i++)
        if (zo_wbuilder_getindexedinstance(i)->name[ZO_WBUILDER_TEXTSIZE - 1])
            abort();
    for (int32_t i = 0; i < w->nblight; i++)
        if (w->light[i].name[ZO_WBUILDER_TEXTSIZE - 1])
            abort();
}

// Pictures the writer would prepare beyond what a fuzz run should allocate.
static bool wbuifuzz_small(const zo_twbuilder *w)
{
    for (int32_t i = 0; i < w->nbbitmap; i++)
        if (w->bitmap[i]->sizex > 256 || w->bitmap[i]->sizey > 256)
            return false;
    for (int32_t m = 0; m < w->nbmodel; m++)
        for (int32_t k = 0; k < w->model[m]->nbmaterial; k++) {
            const zo_tbitmap *p = w->model[m]->material[k].bitmap;
            if (p && (p->sizex > 256 || p->sizey > 256))
                return false;
        }
    return true;
}

// What a read gives back after a write: everything but the pictures' and models'
// contents, which their own targets cover.
struct wbuifuzz_summary {
    std::vector<int32_t> words;
    std::vector<std::string> names;
};

static wbuifuzz_summary wbuifuzz_summarize(const zo_twbuilder *w)
{
    wbuifuzz_summary s;
    float size = w->blocksize;
    int32_t bits = 0;
    std::memcpy(&bits, &size, 4);
    s.words = {w->flags,
               w->posx,
               w->posy,
               w->posz,
               w->columns,
               w->rows,
               bits,
               w->nbbitmap,
               w->nbmodel,
               w->nblight,
               zo_wbuilder_getnbinstance()};
    for (int32_t b = 0; w->block && b < w->columns * w->rows; b++) {
        zo_twbuilderblock k = w->block[b];
        k.ceilingmaterial = k.cwallmaterial = k.floormaterial = k.fwallmaterial = 0;
        const int32_t *p = (const int32_t *)&k;
        s.words.insert(s.words.end(), p, p + sizeof k / 4);
    }
    for (int32_t i = 0; i < zo_wbuilder_getnbinstance(); i++) {
        const zo_twbuilderinstance *c = zo_wbuilder_getindexedinstance(i);
        s.names.push_back(c->name);
        s.words.insert(s.words.end(), {c->model, c->angx, c->angy, c->angz});
    }
    for (int32_t i = 0; i < w->nblight; i++) {
        const zo_tlight &l = w->light[i];
        s.names.push_back(l.name);
        s.words.insert(s.words.end(), {l.flags, l.r, l.g, l.b});
    }
    for (int32_t i = 0; i < w->nbbitmap; i++)
        s.names.push_back(w->bitmap[i]->name);
    for (int32_t i = 0; i < w->nbmodel; i++)
        s.names.push_back(zo_scn3d_getname(w->model[i]));
    return s;
}

static void wbuifuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    int32_t h;
    zo_file_open(name, &h, 1);
    zo_wbuilder_loadchunck(h, size, 0);
    zo_file_close(h);
    zo_filememory_uninstall(name);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 32768)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_wbuilder_free();
    wbuifuzz_load("fuzz.wbr", data, (int32_t)size);
    const zo_twbuilder *w = ptr_twbuilder;
    if (w->instance) {
        wbuifuzz_check(w);
        if (wbuifuzz_small(w)) {
            const wbuifuzz_summary before = wbuifuzz_summarize(w);
            zo_filememory_directcreate("again.wbr");
            int32_t h;
            zo_file_open("again.wbr", &h, 0);
            zo_wbuilder_savechunck(h);
            zo_file_close(h);
            void *buffer = nullptr;
            int32_t saved = 0;
            zo_filememory_getbuffer("again.wbr", &buffer, &saved);
            std::vector<uint8_t> copy((const uint8_t *)buffer, (const uint8_t *)buffer + saved);
            zo_filememory_uninstall("again.wbr");
            zo_wbuilder_free();
            wbuifuzz_load("copy.wbr", copy.data(), (int32_t)copy.size());
            if (!ptr_twbuilder->instance)
                abort(); // what the engine writes it reads
            wbuifuzz_check(ptr_twbuilder);
            const wbuifuzz_summary after = wbuifuzz_summarize(ptr_twbuilder);
            if (after.words != before.words || after.names != before.names)
                abort();
        }
    }
    zo_wbuilder_free();
    filefuzz_checkclean();
    return 0;
}
