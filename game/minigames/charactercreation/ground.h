// The pickable items of each player in the character-creation games: the example's
// items (which the player must find) and extra items chosen at random, which belong
// nowhere on the figure.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "game/core/gameglobals.h"

class CharacterCreationDatas;
class ObjectEntity;

class Ground
{
public:
    static constexpr char source[] = "ground.h";

    Ground() {}
    Ground(const Ground &) = delete;
    Ground &operator=(const Ground &) = delete;

    // Keeps the mode and chooses the extra items. Their number is bounded by the models
    // that are neither on the example nor already chosen.
    void Init(MiniGameMode::Mode mode);
    // A good or extra object of player 1 has that type and model index; each true
    // answer counts one attempt.
    bool CheckDouble(int modelIndex, int type);
    void AddObject(int type, int modelIndex);
    // The item of player 1 and, in two-player mode, the same of player 2.
    void CreateObj(const WEString &file, const WEString &modelName, int modelIndex, int type,
                   MiniGameMode::Mode mode);
    std::vector<ObjectEntity *> GetItemOnGroundP1() const { return ItemsOf(0); }
    std::vector<ObjectEntity *> GetItemOnGroundP2() const { return ItemsOf(1); }
    std::vector<ObjectEntity *> GetBadObjectOnGroundP1() const { return mExtraObjects[0]; }
    std::vector<ObjectEntity *> GetBadObjectOnGroundP2() const { return mExtraObjects[1]; }
    void SetGoodObjectsP1List(const std::vector<ObjectEntity *> &list) { mGoodObjects[0] = list; }
    void SetGoodObjectsP2List(const std::vector<ObjectEntity *> &list) { mGoodObjects[1] = list; }
    // Forgets the good objects and deletes the extra ones.
    void Unload();

    std::vector<ObjectEntity *> mGoodObjects[2];  // not owned
    std::vector<ObjectEntity *> mExtraObjects[2]; // owned
    int32_t mExtraCount = 0;
    MiniGameMode::Mode mMode = MiniGameMode::eSinglePlayer;
    CharacterCreationDatas *mData = nullptr; // not owned
    int32_t mAttempts = 0;

private:
    std::vector<ObjectEntity *> ItemsOf(int player) const;
    // Models of the tables that neither the example nor the extras hold yet.
    int FreeModelCount() const;
};
