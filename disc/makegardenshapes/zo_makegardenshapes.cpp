// zo_makegardenshapes: writes the garden's shapes at build time. "figures DIR" writes the
// sixteen garden avatars' figures, their animations and their model list into DIR;
// "garden SOURCE OUTPUT" and "winter SOURCE OUTPUT" write the summer or winter garden's
// text scene SOURCE with its scenery as OUTPUT. Outputs are rewritten only when their
// bytes change.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/makegardenshapes/zo_gardenfigures.h"
#include "disc/makegardenshapes/zo_gardenscenery.h"
#include "disc/makegardenshapes/zo_shapemesh.h"

namespace
{

const char program[] = "zo_makegardenshapes";

const char help[] = "usage: zo_makegardenshapes figures DIR\n"
                    "       zo_makegardenshapes garden|winter SOURCE.owy OUTPUT.owy\n"
                    "\n"
                    "figures: the garden avatars' rest scenes, animations and model list\n"
                    "(gardeners.txt) written into DIR. garden, winter: the season's garden\n"
                    "text scene SOURCE written with its scenery as OUTPUT.\n"
                    "\n"
                    "exit status: 0 done, 1 usage, 2 a source missing or malformed, 5 an output\n"
                    "could not be written\n";

int fail(int status, const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::fputs(help, stdout);
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "figures")) {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        std::string error;
        if (!zo_gardenfigures_write(argv[2], &error))
            return fail(5, error);
        return 0;
    }
    if (argc == 4 && (!std::strcmp(argv[1], "garden") || !std::strcmp(argv[1], "winter"))) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in)
            return fail(2, std::string(argv[2]) + ": not found");
        std::vector<std::string> source, out;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            source.push_back(line);
        }
        std::string error;
        if (!zo_gardenscenery_rewrite(source, argv[1][0] == 'w', &out, &error))
            return fail(2, std::string(argv[2]) + ": " + error);
        const std::filesystem::path output(argv[3]);
        std::error_code ec;
        if (output.has_parent_path())
            std::filesystem::create_directories(output.parent_path(), ec);
        if (!zo_shape_writelines(argv[3], out))
            return fail(5, std::string(argv[3]) + " could not be written");
        return 0;
    }
    std::fputs(help, stderr);
    return 1;
}
