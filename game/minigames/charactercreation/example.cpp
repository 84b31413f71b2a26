// Example: dressing at random, rising, showing, sinking and the hand-over to the ground.
#include "game/minigames/charactercreation/example.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_driver.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"
#include "game/core/objectentity.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"

namespace
{

// Dresses the figure that the players must copy and runs its appearance. Items are first chosen as
// plain records in mItems, then made into one object per player; player 1's copies dress the
// example while player 2's wait. Update moves through the states by the picture's height on
// screen, and the last step hides the objects and reveals their models in the scene instead. The
// tables in mData have to be filled before InitModels, and the mini-game's scene set before the
// hand-over. Entities are released through the running mini-game when there is one and deleted
// directly otherwise.
void deleteEntity(WGEntity *e)
{
    if (!e)
        return;
    if (g_pMiniGame)
        g_pMiniGame->DeleteEntity(e);
    else
        delete e;
}

// Starting point of the example; MoveStep changes y alone from here.
const zo_vector3d kFigurePosition(0.0f, 300.0f, -380.0f);

} // namespace

Example::Example() : mDirectory("Snowman") {}

Example::~Example()
{
    delete mTitle;
    mTitle = nullptr;
}

// A figure that already exists is kept, so a repeated call just refreshes the tables. The figure
// is stored in mData before mData->Init runs, so that the tables can be filled from it.
void Example::InitFigureData(const char *figureFile)
{
    if (!mFigure) {
        mFigure = ModelEntity::Create(figureFile, nullptr, -1);
        if (mFigure)
            mFigure->Init(kFigurePosition, 0, 0, 0);
    }
    if (mData) {
        mData->mExampleFigure = mFigure;
        mData->Init();
        mDirectory = mData->GetDirectory();
    }
}

void Example::InitSnowmanData()
{
    InitFigureData("config/Characters/Snowman.cfg");
    // Set after InitFigureData, which may have taken a directory from mData, so this name is the
    // one BuildCFGPath ends up using.
    mDirectory = "Snowman";
}

void Example::InitScarecrowData()
{
    InitFigureData("config/Characters/Scarecrow.cfg");
    mDirectory = "Scarecrow";
}

// The total after bounding, which can differ from the number in the level file.
// AddTimeBonusToScore compares the correctly placed items with it.
int Example::GetItemsCount() const
{
    return mExtraItemCount + (mData ? mData->mMandatoryTypeCount : 0);
}

// With 3 mandatory and 4 optional types, asking for 5 gives 2 extras, asking for 10 gives 7 cut to
// 4, and -1 from a missing level value gives 0.
void Example::SetItemsCount(int n)
{
    const int mandatory = mData ? mData->mMandatoryTypeCount : 0;
    const int optional = mData ? mData->mTypeCount - mData->mFirstOptionalType : 0;
    int extra = n - mandatory;
    // each optional type is worn at most once
    if (extra > optional)
        extra = optional;
    if (extra < 0)
        extra = 0;
    mExtraItemCount = extra;
}

// In the Snowman directory a stem of hat and model 2 give config/MiniGame/Snowman/items/hat2.cfg.
WEString Example::BuildCFGPath(const WEString &stem, int modelIndex) const
{
    WEString path("config/MiniGame/");
    path.append(mDirectory.getstrbuffer());
    path.append("/items/");
    path.append(stem.getstrbuffer());
    path.appenddec(modelIndex);
    path.append(".cfg");
    return path;
}

// Turns a type value into its position t in the type list, because the file stems and offsets are
// indexed by position. A type that is not listed adds nothing.
void Example::AddItem(int type, int modelIndex, int placement)
{
    if (!mData)
        return;
    const std::vector<int> types = mData->GetTypeList();
    int t = -1;
    for (size_t i = 0; i < types.size(); i++)
        if (types[i] == type) {
            t = int(i);
            break;
        }
    if (t < 0)
        return;
    const std::vector<WEString> stems = mData->GetCFGList();
    const std::vector<int> listOffsets = mData->GetListOffSet();
    const std::vector<WEString> anchorNames = mData->GetAnchorNameList();
    const std::vector<zo_vector3d> positions = mData->GetAnchorPositionList();
    const std::vector<zo_vector3d> rotations = mData->GetAchorRotationList();
    VectorObject item;
    item.itemFile =
        BuildCFGPath(size_t(t) < stems.size() ? stems[size_t(t)] : WEString(""), modelIndex);
    // The anchor lists hold the places of all types one after another, and the offset is where
    // this type's places begin: offset 6 and placement 2 give entry 8. An entry outside a list
    // leaves that field at its default.
    const int anchor = placement + (size_t(t) < listOffsets.size() ? listOffsets[size_t(t)] : 0);
    if (anchor >= 0 && size_t(anchor) < anchorNames.size())
        item.anchorName = anchorNames[size_t(anchor)];
    if (anchor >= 0 && size_t(anchor) < positions.size())
        item.position = positions[size_t(anchor)];
    if (anchor >= 0 && size_t(anchor) < rotations.size()) {
        // The cast drops the fraction, so 12.9 becomes 12; DressUpSnowman converts the whole
        // degrees to engine angles.
        item.angles[0] = int32_t(rotations[size_t(anchor)].x);
        item.angles[1] = int32_t(rotations[size_t(anchor)].y);
        item.angles[2] = int32_t(rotations[size_t(anchor)].z);
    }
    item.modelName = mData->ModelNameOf(t, modelIndex);
    item.type = type;
    item.modelIndex = modelIndex;
    AddToVector(item);
}

void Example::InitModels(MiniGameMode::Mode mode)
{
    mMode = mode;
    DressUpSnowman();
}

// Chooses the mandatory types first, then the extras, and makes the objects last from the finished
// list. mItems should be empty on entry, as Unload leaves it, because types still listed there
// count as worn.
void Example::DressUpSnowman()
{
    if (!mData)
        return;
    const std::vector<int> counts = mData->GetTypeModelCountList();
    const std::vector<int> places = mData->GetPlacementCountList();
    const std::vector<int> types = mData->GetTypeList();
    auto pick = [&](int t) {
        if (t < 0 || size_t(t) >= counts.size() || size_t(t) >= places.size() ||
            size_t(t) >= types.size())
            return;
        // Models are numbered from 1 and the table count is one above the highest number, so a
        // count of 4 asks for a model from 1 to 3. Placements start at 0.
        const int m = WGUtils::Rand(1, counts[size_t(t)] - 1);
        const int p = WGUtils::Rand(0, places[size_t(t)] - 1);
        AddItem(types[size_t(t)], m, p);
    };
    for (int t = mData->mFirstMandatoryType; t < mData->mMandatoryTypeCount; t++)
        pick(t);
    // SetItemsCount keeps the extras within the optional types, so a free type exists
    const int optional = mData->mTypeCount - mData->mFirstOptionalType;
    const int extras = mExtraItemCount < optional ? mExtraItemCount : optional;
    for (int e = 0; e < extras; e++) {
        int t;
        bool used;
        do {
            // Drawn again while the type is already worn, so two extras never share a type.
            t = WGUtils::Rand(mData->mFirstOptionalType, mData->mTypeCount - 1);
            used = false;
            for (const VectorObject &item : mItems)
                used = used || (size_t(t) < types.size() && item.type == types[size_t(t)]);
        } while (used);
        pick(t);
    }
    const int players = mMode == MiniGameMode::eMultiPlayer ? 2 : 1;
    // Both players' lists are filled in item order, because MoveObjectToGround pairs them by
    // index.
    for (const VectorObject &item : mItems)
        for (int p = 0; p < players; p++) {
            ObjectEntity *o = ObjectEntity::Create(item.itemFile.getstrbuffer(), nullptr, -1);
            if (!o)
                continue;
            o->Init(zo_vector3d(0.0f, 1000.0f, 0.0f), zo_eng3d_degtoang(float(item.angles[0])),
                    zo_eng3d_degtoang(float(item.angles[1])),
                    zo_eng3d_degtoang(float(item.angles[2])), item.type,
                    item.anchorName.getstrbuffer(), item.position);
            o->mKind = item.modelIndex;
            o->mCategory = item.modelName;
            o->mPlayer = p;
            mObjects[p].push_back(o);
        }
}

void Example::InitSprites(MiniGameMode::Mode mode, const char *spriteName)
{
    mBackground.SetSprite(const_cast<char *>(spriteName ? spriteName : ""));
    // Starts at the hidden height so that the rising state begins out of view.
    mCentre = zo_vector2d(128.0f, kHiddenY);
    if (mBackground.GetSprite())
        mBackground.SetCenterPosition(mCentre);
    mBackground.SetZOrder(kBackgroundZ);
    // The old title goes first, which lets this be called again without leaking a label.
    delete mTitle;
    WGLabelDesc desc;
    desc.name = "ExampleTitle";
    desc.textID = "SM_EXAMPLE";
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(12.0f, 14.0f);
    desc.alignment = 1;
    desc.symbolSpacing = -3.0f;
    desc.shadow = 1;
    desc.r = desc.g = desc.b = desc.a = 255;
    desc.width = 1.0f;
    desc.height = 1.0f;
    mTitle = new WGLabel;
    mTitle->Create(&desc);
    mTitle->SetX(128.0f);
    mTitle->SetY(128.0f);
    mTitle->SetZIndex(zo_driver::getznearlimit() + 17.0f);
    mTitle->SetVisible(1);
    mMode = mode;
    if (mFigure && mData) {
        mIdleName = mData->GetIdleName();
        mFigure->PlayAnim(mIdleName.getstrbuffer(), false, false);
    }
}

// Moves the figure first and derives the rest from its new position: each of player 1's items sits
// at the figure plus its own mSpin. Player 2's copies are left alone until the hand-over.
void Example::MoveStep(float direction)
{
    if (!mFigure)
        return;
    mFigure->mPosition.y += direction * kStep;
    const zo_vector3d f = mFigure->mPosition;
    for (ObjectEntity *o : mObjects[0])
        o->SetPosition(zo_vector3d(f.x + o->mSpin.x, f.y + o->mSpin.y, f.z + o->mSpin.z));
    const float offset = mData ? mData->mTitleOffset : 0.0f;
    // The screen centre is projected through the camera, so the limits tested in Update hold for
    // the camera position used during the example.
    mCentre = WGUtils::Convert3DPositionToScreenPosition(
        g_pMiniGame ? g_pMiniGame->mCamera : nullptr, zo_vector3d(f.x, f.y - offset, f.z));
    if (mBackground.GetSprite())
        mBackground.SetCenterPosition(mCentre);
    if (mTitle) {
        // Centres the title on the picture: a centre of 128 and a width of 40 give x 108.
        mTitle->SetX(mCentre.x - mTitle->GetWidth() / 2.0f);
        mTitle->SetY(mCentre.y - kTitleAbove);
    }
}

void Example::Update()
{
    if (mTitle)
        mTitle->Update();
    switch (mState) {
    case eRising:
        // Screen y grows downwards, so rising runs from 454 until the centre is at or above 158;
        // the state changes in the Update after that.
        if (mCentre.y > kShownY)
            MoveStep(-1.0f);
        else
            mState = eShown;
        break;
    case eShown:
        // Converted to seconds to match mDisplayTime: a timer value of 20 adds 0.02. A display
        // time of -1, the default in LoadConfig, ends the showing at the first check.
        mShownTime += float(zo_driver::gettimer()) / 1000.0f;
        if (mShownTime > mDisplayTime)
            mState = eSinking;
        break;
    case eSinking:
        if (mCentre.y < kHiddenY) {
            MoveStep(1.0f);
        } else {
            // UpdateStateExample tests for eDone right after this Update, by which time the
            // objects have been moved away in the same call.
            mState = eDone;
            MoveObjectToGround();
        }
        break;
    default:
        break;
    }
}

// InitStateStart hid the item models, and unhiding the ones in this round is what later gives them
// a picking zone. For hat it shows both hat and shadow_hat; a name the scene lacks is passed over.
void Example::ShowSceneObject(const WEString &modelName)
{
    if (!mScene)
        return;
    if (zo_tobj3d *o = mScene->GetObjectFromModel(modelName.getstrbuffer()))
        zo_obj3d_unhide(o);
    WEString shadow("shadow_");
    shadow.append(modelName.getstrbuffer());
    if (zo_tobj3d *o = mScene->GetObjectFromModel(shadow.getstrbuffer()))
        zo_obj3d_unhide(o);
}

// The scene models now stand for the items, and the objects wait far away until CheckItemPicked
// fetches them. The scene is shared, so going through player 1's lists is enough to show the
// models for both players.
void Example::MoveObjectToGround()
{
    const zo_vector3d away(0.0f, -5000.0f, 0.0f);
    for (ObjectEntity *o : mObjects[0]) {
        ShowSceneObject(o->mCategory);
        o->SetPosition(away);
    }
    if (mMode == MiniGameMode::eMultiPlayer)
        for (size_t i = 0; i < mObjects[1].size() && i < mObjects[0].size(); i++)
            mObjects[1][i]->SetPosition(mObjects[0][i]->mPosition);
    for (ObjectEntity *o : mGroundObjects[0]) {
        ShowSceneObject(o->mCategory);
        o->SetPosition(away);
    }
}

void Example::Render()
{
    mBackground.Render();
    if (mTitle)
        mTitle->Render();
}

void Example::Unload()
{
    deleteEntity(mFigure);
    mFigure = nullptr;
    // Cleared together with the figure, so that the tables do not keep a pointer to a deleted
    // entity.
    if (mData)
        mData->mExampleFigure = nullptr;
    delete mTitle;
    mTitle = nullptr;
    for (std::vector<ObjectEntity *> &list : mObjects) {
        for (ObjectEntity *o : list)
            deleteEntity(o);
        list.clear();
    }
    // Forgotten without deleting, since Ground owns these objects and deletes them in its own
    // Unload.
    mGroundObjects[0].clear();
    mGroundObjects[1].clear();
    mItems.clear();
}
