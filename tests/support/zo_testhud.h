// Test helper: named input-script fragments for the HUD road every mini-game takes
// (its instructions, the start countdown, the end prompt, the result screen), to be
// joined into a GameOptions input script of zo_testgame.h. Each fragment leaves
// remote 0 idle with its pointer where the fragment put it; "wait" counts polls, about
// one a frame of the game's loop.
#pragma once

#include <string>

namespace zotest
{
namespace hud
{

// The pointer of remote 0 on the lower-right leaf button of an in-game screen (the
// instructions' "Play" and the results' "Continue": 75 x 40 units at (166, 205)),
// given time to settle, then A pressed and let go.
inline std::string pressLowerRightLeaf()
{
    return "point 0 0.5625 0.734\nwait 40\nhold 0 A\nwait 4\nfree 0 A\nwait 4\n";
}

// Instructions "Play": the game answers 3 and the start countdown begins.
inline std::string instructionsPlay()
{
    return pressLowerRightLeaf();
}

// The three-second start countdown with a margin (177 frames at 17 ms).
inline std::string countdown()
{
    return "wait 190\n";
}

// About the given seconds of play at 17 ms frames.
inline std::string play(float seconds)
{
    return "wait " + std::to_string(int(seconds / 0.017f) + 10) + "\n";
}

// A of remote 0 at the HUD's press-A prompt (state 6).
inline std::string pressA()
{
    return "hold 0 A\nwait 4\nfree 0 A\nwait 4\n";
}

// The result screen's "Continue": the game ends with its result.
inline std::string scoreContinue()
{
    return pressLowerRightLeaf();
}

} // namespace hud
} // namespace zotest
