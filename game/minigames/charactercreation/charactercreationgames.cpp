// Snowman making and scarecrow crafting: their files and names, figures and buttons.
#include "game/minigames/charactercreation/charactercreationgames.h"

#include <cstring>

#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/gameglobals.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"

// Lets two games share one class: a constant row holds file names, animations and button sprites,
// and each subclass adds its row and its data object. The constructor builds the level path, and
// Load reads it and prepares figures, scene and example before the base Load dresses the example.
// Init parks the figures and starts the round, and InitEntity sets them going once the camera has
// reached the play view.
const CharacterCreationKind SnowmanMaking::kKind = {
    eGameSnowman,
    "Snowman",
    "config/Characters/Snowman.cfg",
    {"config/Objects/scene_SnowmanMakingP1.cfg", "config/Objects/scene_SnowmanMakingP2.cfg"},
    "bgWinter",
    "snowman_anim_intro",
    "snowman_anim_intro",
    "snowman_anim_idle",
    "S_MG_SN_START",
    {"BtnConfirm", "BtnConfirmOver", "BtnConfirmClicked", "BtnConfirmDisabled"},
};

// Init starts the idle clip here and the separate intro waits for InitEntity, whereas the
// snowman's row names the same clip for both.
const CharacterCreationKind ScarecrowCrafting::kKind = {
    eGameScarecrow,
    "Scarecrow",
    "config/Characters/Scarecrow.cfg",
    {"config/Objects/scene_ScarecrowMakingP1.cfg", "config/Objects/scene_ScarecrowMakingP2.cfg"},
    "bgAutomn",
    "scarecrow_idle",
    "scarecrow_anim",
    "scarecrow_idle",
    "S_MG_SC_START",
    {"BtnConfirmSC", "BtnConfirmOverSC", "BtnConfirmClickedSC", "BtnConfirmDisabledSC"},
};

// Takes over data, which the base destructor deletes. The kind is kept by reference, so it must
// outlive the game, as the static rows do.
CharacterCreationGame::CharacterCreationGame(const CharacterCreationKind &kind,
                                             MiniGameMode::Mode mode, unsigned int level,
                                             CharacterCreationDatas *data)
    : MiniGameCharacterCreation(mode, level, kind.id), mKind(kind)
{
    // two players always play the gold level's file
    mLevelFile = "config/MiniGame/";
    mLevelFile.append(kind.folder);
    mLevelFile.append("/level");
    // A one-player Snowman game at level 1 reads config/MiniGame/Snowman/level1.cfg; with two
    // players the name ends in level2.cfg whatever level is passed.
    mLevelFile.appenddec(mode == MiniGameMode::eMultiPlayer ? 2 : int(level));
    mLevelFile.append(".cfg");
    mData = data;
}

SnowmanMaking::SnowmanMaking(MiniGameMode::Mode mode, unsigned int level)
    : CharacterCreationGame(kKind, mode, level, new SnowmanDatas(mode))
{
}

ScarecrowCrafting::ScarecrowCrafting(MiniGameMode::Mode mode, unsigned int level)
    : CharacterCreationGame(kKind, mode, level, new ScarecrowDatas(mode))
{
}

void CharacterCreationGame::Load()
{
    // Set before LoadConfig, whose SetItemsCount call bounds the extras by the type counts in
    // mData.
    mExample.mData = mData;
    mGround.mData = mData;
    LoadConfig();
    // Comes after LoadConfig because it copies the build positions read there into mData.
    CreateFigures(mKind.figureFile);
    if (PlayerCount() == 2) {
        // the party characters' winter variants (8 above the summer ones)
        const GameGlobals *globals = GameGlobals::getinstance();
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerOneCharacter + 8);
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerTwoCharacter + 8);
    }
    // Has to exist before the base Load, which passes mScene on to the example. A scene that is
    // already loaded is kept.
    if (!mScene)
        mScene = SkyBox::Create(mKind.scenes[PlayerCount() == 2 ? 1 : 0], nullptr, -1);
    if (std::strcmp(mKind.folder, "Scarecrow") == 0)
        mExample.InitScarecrowData();
    else
        mExample.InitSnowmanData();
    MiniGameCharacterCreation::Load();
}

void CharacterCreationGame::Init()
{
    for (int p = 0; p < PlayerCount(); p++)
        if (mFigures[p]) {
            mFigures[p]->mPosition = zo_vector3d(1000.0f, 1000.0f, 1000.0f);
            mFigures[p]->PlayAnim(mKind.initAnim, false, false);
        }
    InitExemple(mKind.background);
    MiniGameCharacterCreation::Init();
}

void CharacterCreationGame::InitExemple(const char *spriteName)
{
    MiniGameCharacterCreation::InitExemple(spriteName);
}

void CharacterCreationGame::CreateScreens(const char *name)
{
    MiniGameCharacterCreation::CreateScreens(name);
    for (int p = 0; p < PlayerCount(); p++)
        CreateCompleteButton(p, mKind.buttonSprites);
}

void CharacterCreationGame::InitEntity()
{
    // The anchors come first, since InitAnchorScoreState walks them to mark the ones the example
    // uses.
    if (mData)
        mData->InitAnchors();
    for (int p = 0; p < PlayerCount(); p++)
        StartFigure(p, mKind.introAnim, mKind.idleAnim, mKind.startSound);
    InitAnchorScoreState();
}

// Moves the figure from its parking place to its build position and queues the idle clip behind
// the intro. The sound is requested per call, so twice with two players, even when a figure is
// missing.
void MiniGameCharacterCreation::StartFigure(int player, const char *intro, const char *idle,
                                            const char *sound)
{
    if (ModelEntity *f = mFigures[player]) {
        f->SetAnimFrame(intro, 0.0f);
        f->PlayAnim(intro, false, false);
        f->Init(mBuildPositions[player], 0, 0, 0);
        f->PlayAnimAfterCurrentEnds(idle);
    }
    WGSoundManager::getinstance()->PlaySound(sound, 0, 0, 1.0f, 0, nullptr, 0.0f);
}
