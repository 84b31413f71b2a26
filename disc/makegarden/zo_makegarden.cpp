// zo_makegarden: turns a world file built by the importer into a level file the game
// loads, a base around that world. The garden hub's seasons are made this way from
// their text scenes.
#include <cstdio>
#include <cstring>

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/sdk.h"
#include "tools/desktop/zo_toolnames.h"

namespace
{

// These values are the process's exit status, whether they come from makelevel or straight from
// main. make_help spells the same numbers out, so change both together.
enum { MAKE_OK = 0, MAKE_USAGE = 1, MAKE_NOINPUT = 2, MAKE_ENGINEERROR = 4, MAKE_NOTWRITTEN = 5 };

const char make_help[] =
    "usage: zo_makegarden [--disc=DIR] [--user=DIR] WORLD LEVEL\n"
    "\n"
    "Reads the world file WORLD (as the importer writes it) and writes LEVEL, a level\n"
    "file holding a base around that world. Names are names inside the folders.\n"
    "\n"
    "exit status: 0 done, 1 usage error, 2 WORLD missing or damaged, 4 the engine did\n"
    "not start, 5 LEVEL could not be written\n";

// Reached only through the zo_tfunction cast in main, so the compiler will not catch a changed
// signature.
int32_t consolemode()
{
    return 1;
}

// Needs the engine running: main calls it between a successful zo_orvandel_install and the
// teardown.
int makelevel(const char *input, const char *output)
{
    zo_tworld3d *world = zo_world3d_load(input, nullptr);
    if (!world) {
        fprintf(stderr, "zo_makegarden: %s is missing or damaged\n", input);
        return MAKE_NOINPUT;
    }
    zo_tbase *base = zo_base_new();
    if (!base) {
        zo_world3d_free(world);
        return MAKE_ENGINEERROR;
    }
    // From here on only the base is freed; the world is freed separately only when no base could
    // be made.
    zo_base_insertworld3d(base, world);
    // A zero result from the save is not enough: the output must also have a size above zero, so
    // an empty file counts as not written.
    const bool written = zo_base_save(base, output) == 0 && zo_file_getsize(output) > 0;
    zo_base_free(base);
    if (!written) {
        fprintf(stderr, "zo_makegarden: %s could not be written\n", output);
        return MAKE_NOTWRITTEN;
    }
    printf("%s: level written\n", output);
    return MAKE_OK;
}

} // namespace

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return MAKE_USAGE;
    const char *names[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-h") || !strcmp(argv[i], "--help")) {
            fputs(make_help, stdout);
            return MAKE_OK;
        }
        // The count check also keeps names from overflowing: with A B C, C arrives when count is 2
        // and is refused.
        if (argv[i][0] == '-' || count == 2) {
            fprintf(stderr, "zo_makegarden: unexpected argument %s\nTry --help.\n", argv[i]);
            return MAKE_USAGE;
        }
        names[count++] = argv[i];
    }
    // A name not given is still null, so that test comes first and shields strlen. The longest
    // name accepted is ZO_STR_SIZE - 1 characters, leaving room for the terminator.
    for (const char *name : names)
        if (!name || !zo_tool_confined(name) || strlen(name) >= ZO_STR_SIZE) {
            fprintf(stderr, "zo_makegarden: two names inside the disc or user folder are "
                            "expected\nTry --help.\n");
            return MAKE_USAGE;
        }
    sdk_installsignals();
    zo_texternplugin *table =
        zo_driver_start(-1, "zo_makegarden", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "zo_makegarden: the driver did not start\n");
        return MAKE_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    // Registered before zo_orvandel_install, so the callback is already in place while the engine
    // starts.
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    if (zo_orvandel_install(0) != 1) {
        fprintf(stderr, "zo_makegarden: the engine did not start\n");
        zo_orvandel_uninstall();
        zo_driver_stopengine(table, nullptr);
        return MAKE_ENGINEERROR;
    }
    // The status is held rather than returned at once, so that a failed makelevel still goes
    // through both teardown calls.
    const int status = makelevel(names[0], names[1]);
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return status;
}
