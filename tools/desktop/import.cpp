// import: the command-line 3D importer. Starts the driver and the engine headless,
// reads a Wavefront OBJ file (with its companion text scene) or a text scene file,
// converts it through the 3D importer and writes the scene file and the world file
// that the options name, reporting through its exit status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/sdk.h"
#include "tools/desktop/zo_toolnames.h"

// Turns a command line into one conversion run and an exit status. main parses the options, sizes
// the engine's memory, starts the driver and then the engine, hands over to import_run and takes
// both down again. import_run reads the source into a builder, lets the options override its
// settings, points textures at files beside the input, converts the builder to a scene and passes
// that to import_write. Because the engine can end the program from inside a conversion,
// import_progress records the current step for the exit callback, which picks the message and
// status from it.
enum {
    IMPORT_OK = 0,
    IMPORT_USAGE = 1,
    IMPORT_NOINPUT = 2,
    IMPORT_CONVERTERRORS = 3,
    IMPORT_ENGINEERROR = 4,
    IMPORT_NOTWRITTEN = 5,
};

static const char import_help[] =
    "usage: import [options] IN.obj|IN.owy\n"
    "\n"
    "Converts a Wavefront OBJ file (settings and materials from its companion text\n"
    "scene IN.obj.owy when there is one) or a text scene file into an engine scene\n"
    "file (.scn) and/or a world file (.wld).\n"
    "\n"
    "options:\n"
    "  --scn=NAME    write the converted scene to NAME\n"
    "  --wld=NAME    build a world from the scene and write it to NAME\n"
    "                (without either option the scene goes to IN with .scn)\n"
    "  --user=DIR    the user folder (default: $ZO_USER, else the current folder)\n"
    "  --disc=DIR    the read-only disc folder (default: $ZO_DISC, else none)\n"
    "  --scenescale=N  scale the scene by N/256 before welding (1 to 99999; 256\n"
    "                keeps it, 25600 makes it a hundred times larger)\n"
    "  --weldingsize=N  join points closer than N/256 of a unit (1 to 16777216)\n"
    "  --ngonify=N   0 keeps the faces as read; 1 and 2 merge neighbouring faces\n"
    "                into polygons (2, the default, also along any edge of faces\n"
    "                that are nearly parallel)\n"
    "  --heap=MIB    the engine's memory in MiB (64 to 1792, default 1024); pages\n"
    "                are taken from the host only as they are used\n"
    "  -h, --help    this text\n"
    "\n"
    "Scale and welding: points closer than the welding size (by default 32/256, an\n"
    "eighth of a unit) are joined and the faces they flatten dropped, so a model\n"
    "whose detail is smaller than that, one measured in metres at its own scale say,\n"
    "comes out with few faces or none. Scale it up (--scenescale=25600) or lower the\n"
    "welding size; a companion text scene does the same with the lines\n"
    "scene_scale(N) and scene_weldingsize(N), which the options override. The\n"
    "console reports the faces before and after welding and ngonify, and warns when\n"
    "a step leaves fewer than half of them, naming the setting to change.\n"
    "\n"
    "Ngonify: neighbouring faces of one material whose first-triangle normals lie\n"
    "within 60 degrees of each other are merged into polygons of up to 256 points,\n"
    "as long as every fan triangle of the polygon stays within 60 degrees of its\n"
    "first one. Merged faces are therefore not always flat: on a curved surface a\n"
    "polygon may bend by up to 60 degrees. Each face is drawn whole, as its fan of\n"
    "triangles, when any of them faces the camera; --ngonify=0 keeps the triangles.\n"
    "\n"
    "Names are names inside those folders, never host paths: the input is read from\n"
    "the user folder, else from the disc; outputs go to the user folder. Absolute\n"
    "names and names climbing out with \"..\" are refused. The targets a source names\n"
    "itself are replaced by the options. Textures, companions and merged scenes are\n"
    "looked for beside the input first. The engine's messages go to standard error;\n"
    "one summary line (objects, faces, materials) goes to standard output.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  usage error (bad option, no input, a name outside the folders)\n"
    "  2  the input is missing or unreadable, or the conversion failed (no scene, a\n"
    "     scene without faces, the engine's memory exhausted); nothing is written\n"
    "  3  converted with errors (a texture not found); outputs written\n"
    "  4  the engine did not start\n"
    "  5  an output could not be written (no partial file is left)\n";

// The input pointer refers to argv and is not copied. An empty output name means that this output
// was not asked for.
struct import_options {
    const char *input = nullptr;
    std::string scn;
    std::string wld;
    // settings that override the source's, -1 when not given
    int32_t scale = -1;
    int32_t weldingsize = -1;
    int32_t ngonify = -1;
    int32_t heap = 1024; // MiB
};

// A whole number within its range after "--name=", else false.
static bool import_number(const char *text, int32_t low, int32_t high, int32_t *value)
{
    // The value is range-checked as a long long before it is narrowed. A number too long even for
    // that is clamped by strtoll and so fails the range test, and trailing characters, as in 12x,
    // leave end short of the terminator.
    char *end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (!text[0] || *end || v < low || v > high)
        return false;
    *value = (int32_t)v;
    return true;
}

// Returns the usage status so that a caller can report and set its status in one statement.
static int import_usage(const char *message, const char *argument)
{
    fprintf(stderr, "import: %s%s\n", message, argument ? argument : "");
    fprintf(stderr, "Try 'import --help'.\n");
    return IMPORT_USAGE;
}

// Returns 0 when the run may go on. On -1 the program ends with the value in status, which is
// IMPORT_OK after the help text and a usage error otherwise.
static int import_parse(int argc, char **argv, import_options *o, int *status)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            fputs(import_help, stdout);
            *status = IMPORT_OK;
            return -1;
        }
        // Each row ties an option prefix to its inclusive range and, through a member pointer, to
        // the field it fills. The upper heap bound is the platform's limit in bytes shifted down
        // to MiB.
        static const struct {
            const char *name;
            int32_t low, high;
            int32_t import_options::*field;
        } numbers[] = {
            {"--scenescale=", 1, 99999, &import_options::scale},
            {"--weldingsize=", 1, 16777216, &import_options::weldingsize},
            {"--ngonify=", 0, 2, &import_options::ngonify},
            {"--heap=", 64, (int32_t)(SDK_MEM2_MAXSIZE >> 20), &import_options::heap},
        };
        bool number = false;
        for (const auto &n : numbers) {
            // The equals sign is part of the compared prefix, so --heap without a value matches no
            // row and ends up as an unknown option.
            const size_t length = strlen(n.name);
            if (strncmp(a, n.name, length) != 0)
                continue;
            if (!import_number(a + length, n.low, n.high, &(o->*n.field))) {
                *status = import_usage("a whole number out of range or malformed: ", a);
                return -1;
            }
            number = true;
        }
        if (number)
            continue;
        // An empty value, as in --scn=, leaves the name empty and counts as if the option had not
        // been given.
        if (!strncmp(a, "--scn=", 6)) {
            o->scn = a + 6;
        } else if (!strncmp(a, "--wld=", 6)) {
            o->wld = a + 6;
        } else if (a[0] == '-' && a[1]) {
            *status = import_usage("unknown option ", a);
            return -1;
        } else if (o->input) {
            *status = import_usage("more than one input: ", a);
            return -1;
        } else {
            // A lone dash also gets here, since only a dash with something after it is taken for
            // an option; the extension check below then judges it like any other name.
            o->input = a;
        }
    }
    if (!o->input) {
        *status = import_usage("no input given", nullptr);
        return -1;
    }
    if (!zo_tool_hasextension(o->input, "obj") && !zo_tool_hasextension(o->input, "owy")) {
        *status = import_usage("the input must be a .obj or .owy file: ", o->input);
        return -1;
    }
    if (o->scn.empty() && o->wld.empty()) {
        std::string in(o->input);
        // The input has passed the extension check, so its last dot starts the extension:
        // models/a.obj becomes models/a.scn.
        const size_t dot = in.find_last_of('.');
        o->scn = in.substr(0, dot) + ".scn";
    }
    const char *names[] = {o->input, o->scn.c_str(), o->wld.c_str()};
    for (int k = 0; k < 3; k++) {
        const char *name = names[k];
        // The input is checked in any case, an output only when it has a name. This runs after the
        // default scene name is made, so that one is checked too. A length equal to ZO_STR_SIZE is
        // refused because the terminator needs a place.
        if ((k == 0 || name[0]) && (!zo_tool_confined(name) || strlen(name) >= ZO_STR_SIZE)) {
            *status = import_usage("not a name inside the user or disc folder: ", name);
            return -1;
        }
    }
    return 0;
}

// A texture name of the source resolves beside the input when a file of that name is
// there; otherwise it stays for the importer's own lookup.
static void import_beside(const std::string &dir, char *texture)
{
    // An empty dir means that the input has no folder part, so the name already points beside it.
    if (dir.empty() || !texture[0] || !zo_tool_confined(texture))
        return;
    // The two parts are joined without a separator, so dir has to end with its own.
    const std::string there = dir + texture;
    if (there.size() < ZO_STR_SIZE && zo_file_getsize(there.c_str()) > 0)
        zo_str_copy(texture, there.c_str());
}

// Does the same for a name held in its own engine allocation. The pointer comes by reference
// because a longer name needs a new block.
static void import_besideowned(const std::string &dir, char *&texture)
{
    if (dir.empty() || !texture || !texture[0] || !zo_tool_confined(texture))
        return;
    const std::string there = dir + texture;
    if (there.size() >= ZO_STR_SIZE || zo_file_getsize(there.c_str()) <= 0)
        return;
    // The new block comes from the engine's allocator because the face owns it from here on, as it
    // owned the old one. The old name is released only after the joined one has been copied.
    char *copy = (char *)zo_mem_allocdebug((int32_t)there.size() + 1, __FILE__, __LINE__);
    memcpy(copy, there.c_str(), there.size() + 1);
    zo_mem_deallocdebug(texture, __FILE__, __LINE__);
    texture = copy;
}

// Has to run before import_missingtextures and the conversion, so that both look for the same
// resolved names. It covers the materials, the objects and each object's faces; an array that was
// never created counts as empty.
static void import_resolvetextures(zo_timporter3d *b, const char *input)
{
    char dir[ZO_STR_SIZE];
    zo_str_getfiledirectory(dir, input);
    const std::string d(dir);
    if (d.empty())
        return;
    const int32_t nm = b->material ? zo_xarray_getnbcell(b->material) : 0;
    for (int32_t i = 0; i < nm; i++) {
        auto *m = (zo_timporter3dmaterial *)zo_xarray_getcell(b->material, i, 0);
        for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
            import_beside(d, m->texture[c]);
    }
    const int32_t no = b->object ? zo_xarray_getnbcell(b->object) : 0;
    for (int32_t i = 0; i < no; i++) {
        auto *o = (zo_timporter3dobject *)zo_xarray_getcell(b->object, i, 0);
        for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
            import_beside(d, o->texture[c]);
        const int32_t nf = o->face ? zo_xarray_getnbcell(o->face) : 0;
        for (int32_t f = 0; f < nf; f++) {
            auto *face = (zo_timporter3dface *)zo_xarray_getcell(o->face, f, 0);
            // Face names are separate allocations, unlike the material and object names above, so
            // they take the variant that swaps the pointer.
            for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
                import_besideowned(d, face->texture[c]);
        }
    }
}

// Whether a texture of the source loads the way the conversion loads it.
static bool import_loads(const char *texture)
{
    // A channel without a name needs no file, so it must not count as missing.
    if (!texture || !texture[0])
        return true;
    // The picture is loaded only to learn whether it can be, and is not kept.
    zo_tbitmap *picture = zo_importer3d_loadbitmap(texture);
    zo_bitmap_free(picture);
    return picture != nullptr;
}

// How many material textures the conversion will not find (those of the materials
// that faces name): the ones it reports as errors.
static int32_t import_missingtextures(zo_timporter3d *b)
{
    int32_t n = 0;
    const int32_t nm = b->material ? zo_xarray_getnbcell(b->material) : 0;
    for (int32_t i = 0; i < nm; i++) {
        auto *m = (zo_timporter3dmaterial *)zo_xarray_getcell(b->material, i, 0);
        // An unused material ends its loop at once. A channel that already holds a picture is
        // skipped without a trial load, and each remaining one that fails adds one. The channel
        // count stored in the material is also capped by the size of its arrays.
        for (int32_t c = 0; m->used && c < m->nbchannel && c < ZO_IMPORTER3D_NBCHANNEL; c++)
            n += !m->picture[c] && !import_loads(m->texture[c]);
    }
    return n;
}

// Adapts the scene writer to the callback that zo_filechunck_savefile expects. It reports 0
// whatever happens, so a failed write has to be noticed by the caller.
static int32_t import_writescene(void *scene, int32_t file)
{
    zo_scn3d_savechunck((zo_tscn3d *)scene, file);
    return 0;
}

// Writes the scene first; if that fails, it returns before a world is built. The scene stays the
// caller's.
static int import_write(zo_tscn3d *scene, const import_options &o)
{
    if (!o.scn.empty()) {
        zo_file_error = 0;
        // The size is tested besides the result, so an output that is absent or empty counts as
        // not written even when the save reports success.
        if (zo_filechunck_savefile(o.scn.c_str(), scene, import_writescene) != 0 ||
            zo_file_getsize(o.scn.c_str()) <= 0) {
            fprintf(stderr, "import: %s could not be written\n", o.scn.c_str());
            return IMPORT_NOTWRITTEN;
        }
    }
    if (!o.wld.empty()) {
        // The world is built from a copy because import_run still reads the scene for its summary
        // line and then frees it.
        zo_tworld3d *world = zo_world3d_build(zo_scn3d_getname(scene), zo_scn3d_copy(scene));
        zo_file_error = 0;
        // A world that could not be built becomes -1 and shares the message of a failed save.
        const int32_t failed = world ? zo_world3d_save(world, o.wld.c_str(), nullptr) : -1;
        zo_world3d_free(world);
        if (failed != 0 || zo_file_getsize(o.wld.c_str()) <= 0) {
            fprintf(stderr, "import: %s could not be written\n", o.wld.c_str());
            return IMPORT_NOTWRITTEN;
        }
    }
    return IMPORT_OK;
}

// Faces the source gave the builder.
static int32_t import_sourcefaces(zo_timporter3d *b)
{
    // Objects without a face array add nothing. The sum is only reported, so that the user can
    // compare it with the faces that survive.
    int32_t n = 0;
    const int32_t no = b->object ? zo_xarray_getnbcell(b->object) : 0;
    for (int32_t i = 0; i < no; i++) {
        auto *o = (zo_timporter3dobject *)zo_xarray_getcell(b->object, i, 0);
        n += o->face ? zo_xarray_getnbcell(o->face) : 0;
    }
    return n;
}

// The input and the step under way, for the message of an engine that stops (a fatal
// error such as its memory running out ends the program from inside the conversion).
static struct {
    // The exit callback takes no arguments, so what it reports has to be kept here.
    const char *input;
    bool writing;
} import_progress;

// Does not return to the engine. The status depends on the step: stopping during import_write
// gives IMPORT_NOTWRITTEN, and stopping at any other time gives IMPORT_NOINPUT.
static int32_t import_enginestops()
{
    // _exit does not flush the standard streams, so buffered text would be lost without these
    // flushes.
    fflush(stdout);
    fprintf(stderr, "import: %s: %s\n", import_progress.input ? import_progress.input : "",
            import_progress.writing
                ? "the engine stopped while writing (see above); no partial file is left"
                : "the conversion failed, the engine stopped (see above); nothing was written");
    fflush(stderr);
    _exit(import_progress.writing ? IMPORT_NOTWRITTEN : IMPORT_NOINPUT);
}

// Owns the builder until the conversion is over and the scene from then on, so each return after
// that point has to free the scene.
static int import_run(const import_options &o)
{
    // A missing file and an empty one are treated alike, before an importer is chosen by
    // extension.
    if (zo_file_getsize(o.input) <= 0) {
        fprintf(stderr, "import: %s: no such file, or it is empty\n", o.input);
        return IMPORT_NOINPUT;
    }
    const bool obj = zo_tool_hasextension(o.input, "obj");
    zo_timporter3d *b =
        obj ? zo_converter3d_preimportobj(o.input) : zo_converter3d_preimportowy(o.input);
    if (!b) {
        fprintf(stderr, "import: %s: %s\n", o.input,
                obj ? "not readable" : "not a text scene (no \"owy_start()\" line)");
        return IMPORT_NOINPUT;
    }
    // the tool writes the outputs itself, where the options say
    b->targetfile[0] = 0;
    b->targetworld3dfile[0] = 0;
    // The settings are applied after the source has been read, which is what lets them override
    // it. Scale and welding size start at 1, while 0 is a real value for ngonify, hence its
    // different test; -1 leaves the source's setting alone.
    if (o.scale > 0)
        zo_importer3d_scenesetscale(b, o.scale);
    if (o.weldingsize > 0)
        zo_importer3d_scenesetweldingsize(b, o.weldingsize);
    if (o.ngonify >= 0)
        zo_importer3d_scenesetngonify(b, o.ngonify);
    // Counted now because the builder is gone by the time the messages need the number.
    const int32_t read = import_sourcefaces(b);
    import_resolvetextures(b, o.input);
    // Has to come after the names are resolved and while the builder still exists. The result is
    // kept and only affects the status once the outputs are written.
    const bool errors = import_missingtextures(b) > 0;
    zo_tscn3d *scene = zo_importer3d_convert(b);
    // The builder is freed before the scene is tested, so the failure path has nothing left to
    // release.
    zo_converter3d_freebuilder(b);
    if (!scene) {
        fprintf(stderr, "import: %s gives no scene\n", o.input);
        return IMPORT_NOINPUT;
    }
    int32_t faces = 0;
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++)
        faces += zo_obj3d_getnbface(zo_scn3d_getindexedobj3d(scene, i));
    // A scene can exist and still be empty, for instance when welding flattened every face. That
    // is reported as an input failure before any output is opened.
    if (faces == 0) {
        fprintf(stderr,
                "import: %s: %d faces read, none left after the conversion; nothing written "
                "(see the warnings above; --scenescale and --weldingsize in 'import --help')\n",
                o.input, read);
        zo_scn3d_free(scene);
        return IMPORT_NOINPUT;
    }
    // Set only around the writing, so that import_enginestops can tell a stop here from one in the
    // conversion.
    import_progress.writing = true;
    int status = import_write(scene, o);
    import_progress.writing = false;
    if (status == IMPORT_OK) {
        printf("%s: %d objects, %d faces, %d materials (%d faces read)\n", o.input,
               zo_scn3d_getnbobj3d(scene), faces, zo_scn3d_getnbmaterial3d(scene), read);
        fflush(stdout);
        // Missing textures change the status only after a successful write; a failed write keeps
        // its own status.
        if (errors) {
            fprintf(stderr, "import: %s converted with errors (a texture not found)\n", o.input);
            status = IMPORT_CONVERTERRORS;
        }
    }
    zo_scn3d_free(scene);
    return status;
}

// A headless tool: the engine's modal windows (the console shown after errors) stay
// closed.
static int32_t import_consolemode()
{
    // Answers yes to the engine's question whether it runs in console mode.
    return 1;
}

int main(int argc, char **argv)
{
    // Comes first because import_parse does not know --user and --disc and would refuse them as
    // unknown options.
    if (sdk_parseoptions(&argc, argv) < 0)
        return IMPORT_USAGE;
    import_options o;
    int status = IMPORT_OK;
    if (import_parse(argc, argv, &o, &status) < 0)
        return status;
    static char cwd[4096];
    // The current folder is used only when no user folder has been set. If getcwd fails, the root
    // stays unset.
    if (!sdk_getuserroot()[0] && getcwd(cwd, sizeof cwd))
        sdk_setuserroot(cwd);
    sdk_installsignals();
    // Converts MiB to bytes, so the default 1024 becomes 1073741824. The cast to unsigned comes
    // before the shift because 2048 MiB or more would not fit a signed 32-bit value. The size is
    // settled before the driver starts.
    if (sdk_setmem2size((uint32_t)o.heap << 20) != 0) {
        fprintf(stderr, "import: %d MiB of engine memory cannot be had\n", o.heap);
        return IMPORT_ENGINEERROR;
    }

    zo_texternplugin *table =
        zo_driver_start(-1, "import", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "import: the driver did not start\n");
        return IMPORT_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    // Both callbacks are registered before the engine is installed, so they are already in place
    // during its start-up.
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&import_consolemode);
    // Stored before the exit callback is registered, so that its message can name the input from
    // the start.
    import_progress.input = o.input;
    zo_plugin_callbackinsert("zo_driver_exitcb", (zo_tfunction)&import_enginestops);
    if (zo_orvandel_install(0) != 1) {
        fprintf(stderr, "import: the engine did not start\n");
        // A failed install is still followed by the full teardown, in the same order as after a
        // normal run.
        zo_orvandel_uninstall();
        zo_driver_stopengine(table, nullptr);
        return IMPORT_ENGINEERROR;
    }
    status = import_run(o);
    // The engine is taken down before the driver it was started on, and the status of the run is
    // kept until both are gone.
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return status;
}
