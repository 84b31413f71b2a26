// Snowman making (mini-game 4) and scarecrow crafting (mini-game 9): the two games of
// the character-creation mode, which differ in files, names and tables.
#pragma once

#include "game/minigames/charactercreation/minigamecharactercreation.h"

// What differs between the two games.
struct CharacterCreationKind {
    MiniGameId id;      // title and instructions come from its identity
    const char *folder; // "config/MiniGame/<folder>/level<n>.cfg"
    const char *figureFile;
    const char *scenes[2]; // one player, two players
    const char *background;
    const char *initAnim;  // started in Init
    const char *introAnim; // started when the play view is reached
    const char *idleAnim;
    const char *startSound;
    const char *buttonSprites[4];
};

class CharacterCreationGame : public MiniGameCharacterCreation
{
public:
    CharacterCreationGame(const CharacterCreationKind &kind, MiniGameMode::Mode mode,
                          unsigned int level, CharacterCreationDatas *data);
    ~CharacterCreationGame() override {}

    void Load() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void InitExemple(const char *spriteName) override;
    void InitEntity() override;

    const CharacterCreationKind &mKind;
};

class SnowmanMaking : public CharacterCreationGame
{
public:
    static const CharacterCreationKind kKind;
    SnowmanMaking(MiniGameMode::Mode mode, unsigned int level);
};

class ScarecrowCrafting : public CharacterCreationGame
{
public:
    static const CharacterCreationKind kKind;
    ScarecrowCrafting(MiniGameMode::Mode mode, unsigned int level);
};
