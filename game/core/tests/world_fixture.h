// Fixture of the game-entity tests: a hosting game (the record alone) with a base,
// frames forced to 16 ms, the character model "Boy" (a box with the animations "wait"
// and "walk") written with the engine's own writers, its configuration files, and solid
// boxes that the game's sweeps meet (collision id 2).
#pragma once

#include <string>
#include <vector>

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"
#include "game/core/minigame.h"
#include "game/core/tests/game_fixture.h"

class CoreGame;
class Character;
struct zo_teventbox;

// A game mode that only answers its characters.
class CharacterMode : public MiniGame
{
public:
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    Character *GetCharacter(PlayerIds::ePlayerId player) override
    {
        return player == PlayerIds::ePlayer1   ? mFirst
               : player == PlayerIds::ePlayer2 ? mSecond
                                               : nullptr;
    }
    Character *mFirst = nullptr;
    Character *mSecond = nullptr;
};

class WorldTest : public GameTest
{
protected:
    CoreGame *game = nullptr;
    std::vector<WGEntity *> entities; // deleted before the game

    void SetUp() override;
    void TearDown() override;
    // The entities, then the hosting game with its game modes.
    void releaseGame();

    void addDiscFile(const std::string &name, const std::string &text) const
    {
        driver.platform().addDiscFile(name, text);
    }
    // A solid box of half sizes (hx, hy, hz) met by the sweeps (collision id 2).
    zo_teventbox *addBox(zo_vector3d centre, zo_vector3d half, int id = 2);
    // A floor whose top is y = 0 over x and z in -5000..5000.
    void addFloor();
    // A character of "config/Characters/Dizoze_Boy.cfg" bound to its actor and placed.
    Character *makeCharacter(zo_vector3d position, int yaw = 0);
    // The animation the entity played last, "" for none.
    static std::string anim(const WGEntity *e)
    {
        return e->mCurrentAnimName ? e->mCurrentAnimName : "";
    }
    // A running hosting game mode whose characters the scenes reach.
    CharacterMode *installMode();

private:
    void writeModel() const;
};
