// zo_recordscript: plays the solo level-0 round of a mini-game on the built disc with
// the autopilot of its play tests and writes the remote script those tests replay:
// one "frame held" line per change of the remote's buttons (hexadecimal), after two
// comment lines.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "game/minigames/kitchengarden/tests/kitchen_play.h"
#include "tests/support/zo_testgame.h"

namespace
{

// A game the tool records: its options, the autopilot's buttons of a frame and the
// script's description.
struct Recording {
    const char *name;
    const char *description;
    std::function<zotest::GameOptions()> options;
    std::function<uint32_t(int32_t frame)> buttons;
};

int usage()
{
    std::fprintf(stderr, "usage: zo_recordscript dowsing|kitchen OUTPUT\n"
                         "  plays the solo level-0 round with the play tests' autopilot on\n"
                         "  the built disc and writes its remote script to OUTPUT\n");
    return 2;
}

// Plays the round; the script when it reached the end event, else empty.
std::string record(const Recording &game)
{
    zotest::GameRun run(game.options());
    std::ostringstream script;
    uint32_t last = ~0u;
    run.onFrame = [&](int32_t frame) {
        if (!run.report().ends.empty())
            run.quit(); // this frame's buttons are still written, as the replays read them
        const uint32_t held = game.buttons(frame);
        if (held != last) {
            script << frame << " " << std::hex << held << std::dec << "\n";
            last = held;
        }
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, held);
    };
    const zotest::GameReport r = run.run();
    if (r.ends.empty())
        return std::string();
    std::printf("%s: the round ended with %d and %d\n", game.name, r.ends[0].first,
                r.ends[0].second);
    return script.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    dowsingtest::Pilot dowsingPilot;
    kitchentest::Pilot kitchenPilot;
    const Recording games[] = {
        {"dowsing", "The solo dowsing game of level 0",
         [] { return dowsingtest::options(1, "60"); },
         [&](int32_t frame) { return dowsingPilot.buttons(dowsing(), 0, frame); }},
        {"kitchen", "The solo kitchen garden of level 0", [] { return kitchentest::options(); },
         [&](int32_t frame) { return kitchenPilot.buttons(kitchentest::kitchen(), frame); }},
    };
    for (const Recording &game : games) {
        if (std::strcmp(argv[1], game.name) != 0)
            continue;
        const std::string script = record(game);
        if (script.empty()) {
            std::fprintf(stderr, "zo_recordscript: %s: the round did not end; nothing written\n",
                         game.name);
            return 1;
        }
        std::ofstream out(argv[2]);
        out << "# " << game.description << " as the autopilot played it: \"frame held\",\n"
            << "# the remote's buttons (hexadecimal) from that frame on.\n"
            << script;
        out.close();
        if (!out) {
            std::fprintf(stderr, "zo_recordscript: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return usage();
}
