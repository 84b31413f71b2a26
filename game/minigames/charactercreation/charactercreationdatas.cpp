// The item and anchor tables of the snowman and the scarecrow, and their anchors.
#include "game/minigames/charactercreation/charactercreationdatas.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_string.h"
#include "game/core/anchor.h"
#include "game/core/entity.h"

// Holds the lookup tables for the parts a snowman or scarecrow is built from, and creates the
// anchors where those parts go. The derived Init runs FillTables, which calls the table fillers in
// a fixed order; InitAnchors then turns the anchor tables into Anchor objects for each player. The
// tables are parallel vectors tied together by position, by type or by anchor index, so an entry
// added to one needs its partner in the others. mExampleFigure must be set before Init, and
// mBuildPositions before InitAnchors, because those steps read them.
CharacterCreationDatas::CharacterCreationDatas(MiniGameMode::Mode mode) : mMode(mode) {}

CharacterCreationDatas::~CharacterCreationDatas()
{
    // Named with its class because the derived part is already gone here: an UnLoad overridden
    // further down would not run from this destructor.
    CharacterCreationDatas::UnLoad();
}

void CharacterCreationDatas::UnLoad()
{
    for (std::vector<Anchor *> &list : mAnchors) {
        for (Anchor *a : list)
            delete a;
        // Emptying the list keeps a second UnLoad, such as the destructor's, from deleting the
        // same anchors twice. Pointers copied out through GetAnchorList dangle from here on.
        list.clear();
    }
}

// Appends to the lists without clearing them, so call UnLoad before building the anchors again.
void CharacterCreationDatas::InitAnchors()
{
    const int players = mMode == MiniGameMode::eMultiPlayer ? 2 : 1;
    for (int p = 0; p < players; p++)
        for (size_t i = 0; i < mAnchorNames.size(); i++)
            CreateAnchor(int(i), DizozeGame::eWiimoteIndex(p));
}

void CharacterCreationDatas::CreateAnchor(int index, DizozeGame::eWiimoteIndex player)
{
    // mBuildPositions and mAnchors have two entries each, so the player is checked before it
    // indexes either.
    if (player != 0 && player != 1)
        return;
    // An anchor needs its entry in all four tables; if one is shorter, the index is skipped and no
    // anchor is made.
    if (index < 0 || size_t(index) >= mAnchorNames.size() ||
        size_t(index) >= mAnchorPositions.size() || size_t(index) >= mAnchorRotations.size() ||
        size_t(index) >= mAnchorTypes.size())
        return;
    const zo_vector3d &at = mAnchorPositions[size_t(index)];
    const zo_vector3d &rot = mAnchorRotations[size_t(index)];
    const zo_vector3d &base = mBuildPositions[player];
    // The rotation table is in degrees, while the anchor receives engine angle units.
    const zo_vector3d angles(float(zo_eng3d_degtoang(rot.x)), float(zo_eng3d_degtoang(rot.y)),
                             float(zo_eng3d_degtoang(rot.z)));
    Anchor *anchor = new Anchor;
    mAnchors[player].push_back(anchor);
    anchor->Init(zo_vector3d(base.x + at.x, base.y + at.y, base.z + at.z), index,
                 mAnchorTypes[size_t(index)], player, angles,
                 mAnchorNames[size_t(index)].getstrbuffer());
}

void CharacterCreationDatas::InitAnchorPosition()
{
    mAnchorPositions.clear();
    for (const WEString &name : mAnchorNames) {
        zo_tobj3d *object =
            mExampleFigure ? mExampleFigure->GetObjectFromModel(name.getstrbuffer()) : nullptr;
        // The zeros are what a name without an object keeps, which includes every name when there
        // is no example figure.
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (object) {
            zo_obj3d_getpos(object, &x, &y, &z);
        } else {
            zo_string line("CharacterCreationDatas::InitAnchorPosition : no anchor object \"");
            line.append(name.getstrbuffer());
            line.append("\" in the figure; it is placed at (0, 0, 0)");
            zo_driver::printconsol(line.getstrbuffer());
        }
        mAnchorPositions.push_back(zo_vector3d(x, y, z));
    }
}

void CharacterCreationDatas::InitPickingZoneSizeOffset()
{
    mPickingOffsets.assign(16, zo_vector2d(0.0f, 0.0f));
}

// InitAnchorName must come before InitAnchorPosition, which looks up each of those names in the
// example figure.
void CharacterCreationDatas::FillTables()
{
    InitModelTypeCount();
    InitType();
    InitModelName();
    InitPickingZoneSizeOffset();
    InitPlacementCount();
    InitCFG();
    InitAnchorName();
    InitAnchorPosition();
    InitAnchorRotation();
    InitAnchorType();
}

// Model indices start at 1, and a type's count is one more than its number of models. Snowman type
// 4 has count 5 and offset 6, so indices 1 to 4 give names 7 to 10, the four hats, while 0 and 5
// give an empty name.
WEString CharacterCreationDatas::ModelNameOf(int type, int modelIndex) const
{
    if (type < 0 || size_t(type) >= mModelOffsets.size() || size_t(type) >= mModelCounts.size() ||
        modelIndex < 1 || modelIndex >= mModelCounts[size_t(type)])
        return WEString("");
    const int i = modelIndex + mModelOffsets[size_t(type)];
    return i >= 0 && size_t(i) < mModelNames.size() ? mModelNames[size_t(i)] : WEString("");
}

// Snowman type 4 with index 2 gives "config/MiniGame/Snowman/items/hat2.cfg". The index is not
// checked, and a type outside the table just leaves the stem out.
WEString CharacterCreationDatas::ItemFileOf(int type, int modelIndex) const
{
    WEString path("config/MiniGame/");
    path.append(mDirectory.getstrbuffer());
    path.append("/items/");
    if (type >= 0 && size_t(type) < mFileStems.size())
        path.append(mFileStems[size_t(type)].getstrbuffer());
    path.appenddec(modelIndex);
    path.append(".cfg");
    return path;
}

namespace
{

void fillNames(std::vector<WEString> &list, std::initializer_list<const char *> names)
{
    list.clear();
    for (const char *n : names)
        list.push_back(WEString(n));
}

// Keeps the order of the models, so a shadow is found at its model's index; the model names must
// be filled first.
void fillShadows(std::vector<WEString> &shadows, const std::vector<WEString> &models)
{
    shadows.clear();
    for (const WEString &m : models) {
        WEString s("shadow_");
        s.append(m.getstrbuffer());
        shadows.push_back(s);
    }
}

} // namespace

// --- snowman ---

SnowmanDatas::SnowmanDatas(MiniGameMode::Mode mode) : CharacterCreationDatas(mode)
{
    // Types 0 to 3 are mandatory and 4 to 7 optional.
    mFirstMandatoryType = 0;
    mFirstOptionalType = 4;
    mTypeCount = 8;
    mDirectory = "Snowman";
    mIdleName = "snowman_anim_idle";
    mTitleOffset = 110.0f;
    mMandatoryTypeCount = 4;
    mWinter = true;
}

void SnowmanDatas::Init()
{
    CharacterCreationDatas::Init();
    // Done here rather than in the constructor, since the example figure is assigned to the object
    // only after it is constructed.
    FillTables();
}

void SnowmanDatas::InitModelTypeCount()
{
    mModelCounts = {3, 5, 2, 2, 5, 3, 2, 3};
}

void SnowmanDatas::InitType()
{
    mTypes = {0, 1, 2, 3, 4, 5, 6, 7};
}

void SnowmanDatas::InitPlacementCount()
{
    // Anchors per type; they add up to the 11 names of InitAnchorName.
    mPlacementCounts = {1, 1, 2, 2, 2, 1, 1, 1};
}

void SnowmanDatas::InitModelName()
{
    fillNames(mModelNames,
              {"eyes_big", "eyes_small", "mouth_thin", "mouth_wide", "mouth_open", "pipe",
               "arm_branch", "hat_casquette", "hat_melon", "hat_highshape", "hat_christmas",
               "potato", "nose_carrot", "neck_scarf", "button_blue", "button_red"});
    // both hands take the one arm model
    mModelOffsets = {-1, 1, 5, 5, 6, 10, 12, 13};
    fillShadows(mShadowModelNames, mModelNames);
    // Has no model of its own, so it goes last, where it shifts none of the shared indices.
    mShadowModelNames.push_back(WEString("shadow_neck_tie"));
}

void SnowmanDatas::InitAnchorName()
{
    fillNames(mAnchorNames, {"eyes", "mouth_x24", "lefthand_ym30", "lefthand_ym120",
                             "righthand_y30", "righthand_y120", "hatfront_x15ym26z7", "hatmiddle",
                             "nose_x90", "neck", "button01"});
    // Index of each type's first anchor: type 2 starts at 2 and has two placements, so type 3
    // starts at 4.
    mListOffsets = {0, 1, 2, 4, 6, 8, 9, 10};
}

void SnowmanDatas::InitCFG()
{
    fillNames(mFileStems, {"eye", "mouth", "arm", "arm", "hat", "nose", "neck", "belly"});
}

void SnowmanDatas::InitAnchorRotation()
{
    // In anchor name order. The right hand mirrors the left about z: 330 is 360 - 30 and 240 is
    // 360 - 120.
    mAnchorRotations = {zo_vector3d(0, 0, 0),      zo_vector3d(336, 0, 0), zo_vector3d(0, 0, 30),
                        zo_vector3d(0, 0, 120),    zo_vector3d(0, 0, 330), zo_vector3d(0, 0, 240),
                        zo_vector3d(345, 353, 26), zo_vector3d(0, 0, 0),   zo_vector3d(270, 0, 0),
                        zo_vector3d(0, 0, 0),      zo_vector3d(0, 0, 0)};
}

void SnowmanDatas::InitAnchorType()
{
    // Repeats a type once per placement, in step with mPlacementCounts and mListOffsets.
    mAnchorTypes = {0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7};
}

// --- scarecrow ---

ScarecrowDatas::ScarecrowDatas(MiniGameMode::Mode mode) : CharacterCreationDatas(mode)
{
    // Types 0 to 2 are mandatory, 3 and 4 optional.
    mFirstMandatoryType = 0;
    mFirstOptionalType = 3;
    mTypeCount = 5;
    mDirectory = "Scarecrow";
    mIdleName = "scarecrow_idle";
    mTitleOffset = 160.0f;
    mMandatoryTypeCount = 3;
    mWinter = false;
}

void ScarecrowDatas::Init()
{
    CharacterCreationDatas::Init();
    FillTables();
}

void ScarecrowDatas::InitModelTypeCount()
{
    // One more than the models of each type: 3, 3, 2, 3 and 2 make the 13 names of InitModelName.
    mModelCounts = {4, 4, 3, 4, 3};
}

void ScarecrowDatas::InitType()
{
    mTypes = {0, 1, 2, 3, 4};
}

void ScarecrowDatas::InitPlacementCount()
{
    mPlacementCounts = {1, 1, 1, 1, 1};
}

void ScarecrowDatas::InitModelName()
{
    fillNames(mModelNames,
              {"head_button", "head_pumpkin", "head_skull", "torso1_tshirt_a", "torso1_tshirt_b",
               "torso1_tshirt_c", "pant_jeans", "pant_salopette", "hat_patched", "hat_straw0",
               "hat_witch", "torso2_shirt", "torso2_trenchcoat"});
    // Added to an index that starts at 1: type 3 has offset 7, so its index 1 is name 8,
    // "hat_patched".
    mModelOffsets = {-1, 2, 5, 7, 10};
    fillShadows(mShadowModelNames, mModelNames);
}

void ScarecrowDatas::InitAnchorName()
{
    fillNames(mAnchorNames, {"sc_head", "sc_torso1", "sc_pant", "sc_hat", "sc_torso2"});
    // With one anchor per type, the type, its list offset and its anchor index are the same
    // number.
    mListOffsets = {0, 1, 2, 3, 4};
}

void ScarecrowDatas::InitCFG()
{
    fillNames(mFileStems, {"head", "torso1", "pant", "hat", "torso2"});
}

void ScarecrowDatas::InitAnchorRotation()
{
    // The size must match the anchor names, as CreateAnchor skips an index that has no rotation.
    mAnchorRotations.assign(5, zo_vector3d(0, 0, 0));
}

void ScarecrowDatas::InitAnchorType()
{
    mAnchorTypes = {0, 1, 2, 3, 4};
}
