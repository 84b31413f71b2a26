// The item, model and anchor tables of one figure kind of the character-creation
// games, and the anchors made from them. The snowman's and the scarecrow's tables are
// filled in code by the two derived classes.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"

class Anchor;
class ModelEntity;

class CharacterCreationDatas
{
public:
    static constexpr char source[] = "charactercreationdatas.h";

    explicit CharacterCreationDatas(MiniGameMode::Mode mode);
    // Deletes the anchors still held.
    virtual ~CharacterCreationDatas();
    CharacterCreationDatas(const CharacterCreationDatas &) = delete;
    CharacterCreationDatas &operator=(const CharacterCreationDatas &) = delete;

    virtual void Init() {}
    // Every anchor of player 1, and of player 2 in two-player mode.
    virtual void InitAnchors();
    // Deletes every anchor of both players.
    virtual void UnLoad();
    virtual void InitModelTypeCount() = 0;
    virtual void InitType() = 0;
    virtual void InitAnchorRotation() = 0;
    // Each anchor name's object of the example figure gives its position; a name the
    // figure lacks gives (0, 0, 0) and a console line, so the list stays aligned.
    virtual void InitAnchorPosition();
    virtual void InitAnchorType() = 0;
    virtual void InitModelName() = 0;
    virtual void InitAnchorName() = 0;
    virtual void InitCFG() = 0;
    // One (0, 0) offset per model slot (16).
    virtual void InitPickingZoneSizeOffset();
    virtual void InitPlacementCount() = 0;
    // A new anchor of the player at the player's build position plus anchor i's.
    virtual void CreateAnchor(int index, DizozeGame::eWiimoteIndex player);

    std::vector<int> GetTypeModelCountList() const { return mModelCounts; }
    std::vector<int> GetPlacementCountList() const { return mPlacementCounts; }
    std::vector<int> GetModelOffSetList() const { return mModelOffsets; }
    std::vector<int> GetListOffSet() const { return mListOffsets; }
    std::vector<int> GetTypeList() const { return mTypes; }
    std::vector<WEString> GetModelNameList() const { return mModelNames; }
    std::vector<WEString> GetShadowModelNameList() const { return mShadowModelNames; }
    std::vector<WEString> GetCFGList() const { return mFileStems; }
    std::vector<WEString> GetAnchorNameList() const { return mAnchorNames; }
    std::vector<zo_vector3d> GetAnchorPositionList() const { return mAnchorPositions; }
    std::vector<zo_vector3d> GetAchorRotationList() const { return mAnchorRotations; }
    std::vector<int> GetAnchorTypeList() const { return mAnchorTypes; }
    std::vector<zo_vector2d> GetPickingZoneSizeOffsetList() const { return mPickingOffsets; }
    std::vector<Anchor *> GetAnchorList(int player) const
    {
        return player == 0 || player == 1 ? mAnchors[player] : std::vector<Anchor *>();
    }
    WEString GetDirectory() const { return mDirectory; }
    WEString GetIdleName() const { return mIdleName; }

    // The model name of a type's model index, empty outside the tables.
    WEString ModelNameOf(int type, int modelIndex) const;
    // "config/MiniGame/" + directory + "/items/" + stem of the type + index + ".cfg".
    WEString ItemFileOf(int type, int modelIndex) const;

    std::vector<int> mModelCounts;
    std::vector<int> mPlacementCounts;
    std::vector<int> mModelOffsets;
    std::vector<int> mListOffsets;
    std::vector<int> mTypes;
    std::vector<WEString> mModelNames;
    std::vector<WEString> mShadowModelNames;
    std::vector<WEString> mFileStems;
    std::vector<WEString> mAnchorNames;
    std::vector<zo_vector3d> mAnchorPositions;
    std::vector<zo_vector3d> mAnchorRotations; // degrees
    std::vector<int> mAnchorTypes;
    std::vector<Anchor *> mAnchors[2]; // owned
    std::vector<zo_vector2d> mPickingOffsets;
    MiniGameMode::Mode mMode;
    int32_t mFirstMandatoryType = 0;
    int32_t mFirstOptionalType = 0;
    int32_t mTypeCount = 0;
    WEString mDirectory;
    WEString mIdleName;
    ModelEntity *mExampleFigure = nullptr; // not owned
    float mTitleOffset = 0.0f;
    int32_t mMandatoryTypeCount = 0;
    bool mWinter = false;
    zo_vector3d mBuildPositions[2];

protected:
    // Every table in the order the derived Init fills them.
    void FillTables();
};

class SnowmanDatas : public CharacterCreationDatas
{
public:
    explicit SnowmanDatas(MiniGameMode::Mode mode);
    void Init() override;
    void InitModelTypeCount() override;
    void InitType() override;
    void InitAnchorRotation() override;
    void InitAnchorType() override;
    void InitModelName() override;
    void InitAnchorName() override;
    void InitCFG() override;
    void InitPlacementCount() override;
};

class ScarecrowDatas : public CharacterCreationDatas
{
public:
    explicit ScarecrowDatas(MiniGameMode::Mode mode);
    void Init() override;
    void InitModelTypeCount() override;
    void InitType() override;
    void InitAnchorRotation() override;
    void InitAnchorType() override;
    void InitModelName() override;
    void InitAnchorName() override;
    void InitCFG() override;
    void InitPlacementCount() override;
};
