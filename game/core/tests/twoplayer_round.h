// Test helper: one two-player round of a mini-game played through the whole game. The
// game boots on its menu, which goes to the party mode's game choice; with both remotes
// connected and the avatars chosen as the menus leave them, the menu starts the game in
// two-player mode as that screen does; the round is played by the mode's own script for
// both remotes; the game's end event, the two-player result screen's scores and the
// mode's own per-player scores at that screen are recorded, and the run ends a few
// frames after the menu has the control back.
//
//   zotest::GameOptions o = ...;           // the mode's fixture files, frames
//   twoplayer::Round round(o, 3);          // mini-game 3
//   hosetest::play(round.run(), 2, true);  // the mode's script for two remotes
//   round.scores = [](MiniGame *m, int s[2]) { ... };
//   const twoplayer::Outcome &out = round.play();
//
// The mode's script sets the remotes while the game runs; before the game starts and
// after it ends the round sets them itself (connected, idle).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/zo_testgame.h"

class MiniGame;

namespace twoplayer
{

// What the menus leave before a two-player game starts: the avatars chosen for both
// remotes and the second remote needed.
void asTheMenusLeaveIt(int first, int second);

struct Outcome {
    int32_t startFrame = -1;      // the frame the game became the running mode
    bool ended = false;           // the game sent its end event
    int32_t end[2] = {-1, -1};    // the end event's two results
    bool resultShown = false;     // the two-player result screen was shown
    int32_t result[2] = {-1, -1}; // the scores it shows
    int32_t played[2] = {-1, -1}; // the mode's own scores while it shows them
    int32_t menuBackFrame = -1;   // the first frame the menu ran again after the game
    int32_t menuScreen = -1;      // the menu's screen then
    bool gameDeleted = false;     // no mode of the game is left below the menu
    zotest::GameReport report;
};

class Round
{
public:
    // options: the mode's fixture files and frames (the run boots the menu whatever its
    // start fields say); id: the mini-game to pick.
    Round(const zotest::GameOptions &options, int32_t id);
    ~Round();

    zotest::GameRun &run() { return *m_run; }
    // The mode's per-player scores (false when the mode is not the expected one).
    std::function<bool(MiniGame *mode, int32_t scores[2])> scores;

    // Plays the round once; the mode's script must be installed on run() before.
    const Outcome &play();

private:
    void frame(int32_t frame);

    zotest::GameRun *m_run = nullptr;
    std::function<void(int32_t)> m_script;
    int32_t m_id;
    Outcome m_out;
};

} // namespace twoplayer
