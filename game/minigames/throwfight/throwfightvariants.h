// The two throw fights: the snowball fight (mini-game 6) behind snow walls and the
// water-bomb fight (mini-game 5) behind bushes with coloured balloons. Each names its
// files, makes its entities and characters, places the camera and sets its pictures.
#pragma once

#include "game/minigames/throwfight/minigamethrowfight.h"

class MiniGameThrowFightVariant : public MiniGameThrowFight
{
public:
    // What differs between the two fights.
    struct Look {
        MiniGameId id; // title, instructions and objective come from its identity
        const char *gameplayFile;
        const char *levelFolder;
        const char *aiFolder;
        bool coneInDegrees;
        const char *shelter;
        const char *displayModel;
        const char *ammoStack;
        const char *scene;
        int characterBase;       // the fight's first model (avatar 0)
        int winterCharacterBase; // added to a winter avatar (8 to 15) in solo play
        bool winterHud;
        const char *prefix;     // "snow" or "water"
        const char *ammoSprite; // "snowbucketball" or "bucketball"
        float displayOffset[2];
        const float (*splashPoints)[3];
        bool water;
    };

    MiniGameThrowFightVariant(MiniGameMode::Mode mode, unsigned int level, const Look &look);
    ~MiniGameThrowFightVariant() override;

    void Load() override;
    void Unload() override;
    void Start() override;
    void Init() override;
    void CreateEntities() override;
    void DeleteEntities() override;
    void InitializeCamera() override;
    void InitializeEntitiesPosition() override;
    void SetConfigFile() override;
    int IsLevelPassed() override { return mPlayerRecords[0].mScore >= mScoreRequired; }
    Character *GetCharacter(PlayerIds::ePlayerId id) override;

    // The character model of a player: two players by their chosen avatars, one by
    // the current profile's avatar (winter avatars get the matching fight model).
    int CharacterModel(int player) const;

    const Look &mLook;
};

class MiniGameSnowBallThrow : public MiniGameThrowFightVariant
{
public:
    static const Look kLook;
    MiniGameSnowBallThrow(MiniGameMode::Mode mode, unsigned int level);
};

class MiniGameWaterBombFight : public MiniGameThrowFightVariant
{
public:
    static const Look kLook;
    MiniGameWaterBombFight(MiniGameMode::Mode mode, unsigned int level);
};
