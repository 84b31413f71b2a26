// The example figure of the character-creation games: dressed with items chosen at
// random, it rises into view on a background picture with a title, stays for the
// display time, sinks away and hands its items over to the ground.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_picture.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"

class CharacterCreationDatas;
class ModelEntity;
class ObjectEntity;
class SkyBox;
class WGLabel;

// One chosen item.
struct VectorObject {
    zo_vector3d position;          // the anchor's, relative to the figure
    int32_t angles[3] = {0, 0, 0}; // degrees, truncated
    WEString anchorName;
    WEString modelName;
    WEString itemFile;
    int32_t type = 0;
    int32_t modelIndex = 0; // from 1
};

class Example
{
public:
    static constexpr char source[] = "example.h";

    enum eExampleState { eRising = 0, eShown = 1, eSinking = 2, eDone = 3 };
    // Screen y of the background's centre when shown and when out of view.
    static constexpr float kShownY = 158.0f;
    static constexpr float kHiddenY = 454.0f;
    static constexpr float kStep = 8.0f;
    static constexpr float kTitleAbove = 73.0f;
    static constexpr float kBackgroundZ = 1560.0f;

    Example();
    // Deletes the title; the entities go with Unload.
    ~Example();
    Example(const Example &) = delete;
    Example &operator=(const Example &) = delete;

    // The figure made and placed, the tables filled from it, the directory set.
    void InitSnowmanData();
    void InitScarecrowData();
    // Keeps the mode and dresses the figure.
    void InitModels(MiniGameMode::Mode mode);
    // The background picture, the title, the idle animation.
    void InitSprites(MiniGameMode::Mode mode, const char *spriteName);
    void ChangeState(eExampleState state) { mState = state; }
    int GetState() const { return mState; }
    void Update();
    void Render();
    void Unload();

    int GetItemsCount() const;
    // The extra item count becomes n less the mandatory types, bounded by the optional
    // types.
    void SetItemsCount(int n);
    std::vector<ObjectEntity *> GetObjectP1List() const { return mObjects[0]; }
    std::vector<ObjectEntity *> GetObjectP2List() const { return mObjects[1]; }
    void SetObjectOnGroundP1List(const std::vector<ObjectEntity *> &l) { mGroundObjects[0] = l; }
    void SetObjectOnGroundP2List(const std::vector<ObjectEntity *> &l) { mGroundObjects[1] = l; }
    WEString BuildCFGPath(const WEString &stem, int modelIndex) const;
    void AddItem(int type, int modelIndex, int placement);
    void AddToVector(const VectorObject &item) { mItems.push_back(item); }
    const std::vector<VectorObject> &GetItems() const { return mItems; }

    MiniGameMode::Mode mMode = MiniGameMode::eSinglePlayer;
    int32_t mState = eDone;
    WEPicture mBackground;
    std::vector<ObjectEntity *> mObjects[2];       // owned
    std::vector<ObjectEntity *> mGroundObjects[2]; // not owned
    std::vector<VectorObject> mItems;
    ModelEntity *mFigure = nullptr; // owned
    float mShownTime = 0.0f;
    float mDisplayTime = 0.0f;
    int32_t mExtraItemCount = 0;
    SkyBox *mScene = nullptr; // not owned
    WGLabel *mTitle = nullptr;
    CharacterCreationDatas *mData = nullptr; // not owned
    WEString mDirectory;
    // The background's centre, kept here so a missing sprite cannot stop the motion.
    zo_vector2d mCentre{128.0f, kHiddenY};
    WEString mIdleName; // the figure keeps a pointer to the animation name

private:
    void InitFigureData(const char *figureFile);
    void DressUpSnowman();
    // One step up (-1) or down (+1) of the figure, its items, the picture and the title.
    void MoveStep(float direction);
    void MoveObjectToGround();
    void ShowSceneObject(const WEString &modelName);
};
