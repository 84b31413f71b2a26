// The kitchen garden's settings, file names, costumes and hand dummies.
#include "game/minigames/kitchengarden/kitchensettings.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/wg_utils.h"

namespace
{

// The hand dummies of the costume models: two model names share a row; cabbage,
// radish and carrot in type order.
struct DummyRow {
    // Either name picks the row, and DummyName compares them without case.
    const char *models[2];
    const char *dummies[KitchenPatch::eTypeCount];
};
// clang-format off
const DummyRow k_dummies[] = {
    {{"jardiniere_model_KG", "jardiniere_model_alt_KG"},
     {"dummy_jardiniere_cabbage", "dummy_jardiniere_radish", "dummy_jardiniere_carrot"}},
    {{"jardinier_model_KG", "jardinier_model_alt_KG"},
     {"Dummy_Cabbage", "dummy_radish", "dummy_carrot"}},
    {{"boy1_model_KG", "boy1_model_alt_KG"},
     {"dummy_boy1_cabbage", "dummy_boy1_radish", "dummy_boy1_carrot"}},
    {{"girl1_model_KG", "Girl1_model_alt_KG"},
     {"dummy_girl1_cabbage", "dummy_girl1_radish", "dummy_girl1_carrot"}},
};
// clang-format on

WEString text(zo_tfield *field, const char *key)
{
    // A null result becomes an empty string, so the caller gets a value to store either way.
    const char *v = WGUtils::GetStringFromField(field, key);
    return WEString(v ? v : "");
}

// Builds a vector from the three values under one key: the last argument is the position of the
// value, 0 for x, 1 for y and 2 for z.
zo_vector3d vector(zo_tfield *field, const char *key)
{
    return zo_vector3d(WGUtils::GetFloatFromField(field, key, 0),
                       WGUtils::GetFloatFromField(field, key, 1),
                       WGUtils::GetFloatFromField(field, key, 2));
}

} // namespace

zo_string KitchenSettings::LevelPath(int level)
{
    zo_string path("config/MiniGame/KitchenDizoze/level");
    path.appenddec(level);
    path.append(".cfg");
    return path;
}

void KitchenSettings::ReadGeneric(zo_tfield *f)
{
    // LoadGeneric hands its field on unchecked, so this test is what keeps the current values when
    // the file gave no field.
    if (!f)
        return;
    mSpriteSetListPath = text(f, "SPRITESET_LIST_PATH");
    mSoundListPath = text(f, "SOUNDS_LIST_PATH");
    mFontListPath = text(f, "FONTS_LIST_PATH");
    // Single numbers here are read as the first value of their key, index 0, while ReadLevel
    // passes -1 to read a value whole.
    mPickupRange = WGUtils::GetFloatFromField(f, "RANGE_PICKUP_VEGETABLE", 0);
    mDropRange = WGUtils::GetFloatFromField(f, "RANGE_DROP_IN_BASKET", 0);
    mPlayerSpeed = WGUtils::GetFloatFromField(f, "PLAYER_SPEED", 0);
    mConeOffset = WGUtils::GetFloatFromField(f, "CONE_OFFSET", 0);
    mCameraPosition = vector(f, "CAMERA_POS");
    mCameraRotation = vector(f, "CAMERA_ROT");
    mPlayerStart[0] = vector(f, "PLAYER0");
    mPlayerStart[1] = vector(f, "PLAYER1");
}

void KitchenSettings::ReadLevel(zo_tfield *f)
{
    if (!f)
        return;
    mGameDuration = WGUtils::GetFloatFromField(f, "GAME_DURATION", -1);
    mScoreRequired = WGUtils::GetIntFromField(f, "SCORE_REQUIRED", -1);
    mCabbageRatio = WGUtils::GetFloatFromField(f, "CABBAGE_SPAWN_RATIO", -1);
    mRadishRatio = WGUtils::GetFloatFromField(f, "RADISH_SPAWN_RATIO", -1);
    mCarrotRatio = WGUtils::GetFloatFromField(f, "CARROT_SPAWN_RATIO", -1);
    // Points go under the vegetable's enum value, not in reading order: carrot lands at index 2
    // and radish at index 1.
    mScoring.points[KitchenPatch::eCabbage] = WGUtils::GetIntFromField(f, "SCORE_PER_CABBAGE", -1);
    mScoring.points[KitchenPatch::eCarrot] = WGUtils::GetIntFromField(f, "SCORE_PER_CARROT", -1);
    mScoring.points[KitchenPatch::eRadish] = WGUtils::GetIntFromField(f, "SCORE_PER_RADISH", -1);
    // Clamped just below: -5 becomes 0, which keeps UpdateGame from spawning anything, and 80
    // becomes 56.
    const int n = WGUtils::GetIntFromField(f, "MAX_VEGETABLES_ON_FIELD", -1);
    // it sizes three pools and counts against the reachable cells
    mMaxOnField = n < 0 ? 0 : (n > kMaxOnField ? kMaxOnField : n);
    mLifespan = WGUtils::GetFloatFromField(f, "VEGETABLE_LIFESPAN", -1);
    mSpawnPeriod = WGUtils::GetFloatFromField(f, "VEGETABLE_SPAWN_TIMER", -1);
    mScoring.threeSame = WGUtils::GetFloatFromField(f, "THREE_SAME_COMBO_MODIFIER", -1);
    mScoring.twoSame = WGUtils::GetFloatFromField(f, "TWO_SAME_COMBO_MODIFIER", -1);
    mScoring.threeDifferent = WGUtils::GetFloatFromField(f, "THREE_DIFFERENT_COMBO_MODIFIER", -1);
}

void KitchenSettings::LoadGeneric(const char *path)
{
    // The field lives for this call alone: created, read and freed here, with the free skipped
    // when it is null.
    zo_tfield *f = WGUtils::CreateFieldFromFile(path);
    ReadGeneric(f);
    if (f)
        zo_field_free(f);
}

void KitchenSettings::LoadLevel(const char *path)
{
    zo_tfield *f = WGUtils::CreateFieldFromFile(path);
    ReadLevel(f);
    if (f)
        zo_field_free(f);
}

int KitchenSettings::Costume(MiniGameMode::Mode mode, int avatar)
{
    // Two players use the chosen avatar directly, so avatar 8 gives 56. Solo, avatars from 8 up
    // fall back onto the same range as 0 and up: 3 gives 51, 8 gives 48 and 9 gives 49.
    if (mode == MiniGameMode::eMultiPlayer)
        return avatar + 48;
    return avatar >= 8 ? avatar + 40 : avatar + 48;
}

WEString KitchenSettings::DummyName(const char *modelName, KitchenPatch::VegetableType type)
{
    // The range test keeps the index into a row's dummies within its three entries.
    if (!modelName || type < 0 || type >= KitchenPatch::eTypeCount)
        return WEString("");
    // The first matching name wins: "BOY1_MODEL_KG" with eRadish gives "dummy_boy1_radish".
    for (const DummyRow &row : k_dummies)
        for (const char *model : row.models)
            if (zo_str_cmpcase(modelName, model) == 0)
                return WEString(row.dummies[type]);
    // LinkVegetable takes the empty name as "no hand to attach to" and leaves the vegetable
    // unlinked.
    return WEString("");
}
