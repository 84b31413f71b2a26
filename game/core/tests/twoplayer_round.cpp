// The two-player round of the whole-game tests.
#include "game/core/tests/twoplayer_round.h"

#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/resultscreen.h"
#include "game/menu/dizozemenu.h"

namespace twoplayer
{

namespace
{

// The loop holds the game's update for its first frames after the boot: the menu
// runs from this frame on.
const int32_t kGame = 12;
// Frames the run goes on once the menu runs again.
const int32_t kAfter = 10;

// Gives null while there is no game yet or when its root is not this menu, so callers must check
// the result.
DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// The round calls this before the game starts and after it has ended, but not while it runs, so
// the remotes are then left to the test's own script.
void idleRemotes()
{
    for (int32_t r = 0; r < 2; r++)
        zotest::GameRun::setRemote(r, 128.0f, 128.0f, 0);
}

// Added to the game before the menu's own listeners: records the end event and leaves
// it to them.
class EndRecorder : public EventDispatcher::EventListener
{
public:
    // Keeps a reference, so the outcome must live as long as the game this listener is added to.
    explicit EndRecorder(Outcome &out) : mOut(out) {}
    int OnEventMiniGameEnd(const Event &event) override
    {
        if (auto *args = dynamic_cast<EventArgsMiniGameEnd *>(&event.Args())) {
            mOut.ended = true;
            mOut.end[0] = args->mFirstResult;
            mOut.end[1] = args->mSecondResult;
        }
        return 0;
    }

private:
    Outcome &mOut;
};

} // namespace

// Sets both players' characters and asks for a second controller, so that a game can start without
// anyone walking through the menu screens.
void asTheMenusLeaveIt(int first, int second)
{
    GameGlobals *globals = GameGlobals::getinstance();
    globals->mPlayerOneCharacter = first;
    globals->mPlayerTwoCharacter = second;
    ComplementaryControllerErrorManager::getinstance()->SetPlayerTwoNeeded(true);
}

Round::Round(const zotest::GameOptions &options, int32_t id) : m_id(id)
{
    // Works on a copy: the caller's options stay as they are, and the three values set here win
    // over the caller's.
    zotest::GameOptions o = options;
    o.startChild = false;
    o.firstMode = -2;
    o.gameplayMode = 1;
    m_run = new zotest::GameRun(o);
}

Round::~Round()
{
    delete m_run;
}

const Outcome &Round::play()
{
    // Keeps the test's own frame script and puts the round's in its place, which calls the kept
    // one first. Play a round only once: a second call would keep the round's own function as the
    // script, and it would call itself.
    m_script = m_run->onFrame;
    m_run->onFrame = [this](int32_t f) { frame(f); };
    m_out.report = m_run->run();
    return m_out;
}

// Goes through three stages, told apart by the frames noted in the outcome: bring the menu to
// start the game, watch the game until its result shows, then wait in the menu and quit. The
// set-up steps each match one exact frame (15 and 22), so a step missed is not made up for.
void Round::frame(int32_t f)
{
    if (m_script)
        m_script(f);
    DizozeMenu *m = menu();
    MiniGame *running = zotest::runningMode();
    if (m_out.startFrame < 0) {
        idleRemotes();
        if (f == 0 || f == kGame + 3)
            asTheMenusLeaveIt(0, 4);
        if (!m)
            return;
        if (f == kGame + 3)
            m->ChangeScreen(DizozeMenu::eScreenMultiGame);
        if (f == kGame + 10) {
            // what the game choice does with the chosen game
            GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
            MiniGame *game = CoreGame::CreateMiniGame(m_id, 0);
            // The listener goes in before the menu takes the game over, which puts it ahead of the
            // menu's own.
            game->AddListener(new EndRecorder(m_out));
            m->StartChildMode(game);
        }
        // The running mode was read at the top of this call, so a game started just above is
        // noticed in a later frame at the earliest.
        if (running && running != m)
            m_out.startFrame = f;
        return;
    }
    if (running && running != m && m_out.menuBackFrame < 0) {
        InGameScreenManager *manager = running->GetInGameScreenManager();
        auto *screen =
            manager ? dynamic_cast<InGameScreenScoreMulti *>(manager->GetCurrentScreen()) : nullptr;
        // The scores are copied only the first time the screen is seen, and the callback runs
        // once, while the game still exists.
        if (screen && !m_out.resultShown) {
            m_out.resultShown = true;
            m_out.result[0] = screen->mScore1;
            m_out.result[1] = screen->mScore2;
            if (scores)
                scores(running, m_out.played);
        }
        return;
    }
    if (m_out.menuBackFrame < 0 && m && running == m) {
        m_out.menuBackFrame = f;
        m_out.menuScreen = m->GetCurrentScreenId();
        m_out.gameDeleted = m->GetChild() == nullptr;
    }
    idleRemotes();
    // The menu runs on for ten frames after its return before the run is told to quit.
    if (m_out.menuBackFrame >= 0 && f >= m_out.menuBackFrame + kAfter)
        m_run->quit();
}

} // namespace twoplayer
