// The kitchen-garden game mode: settings, world and crates, gardeners, the vegetables'
// growing, picking and stowing, the bag's HUD, scoring at the crates and the end.
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"

#include <cmath>
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/we_input.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"

namespace
{

// Two to the power 31, given to the spawn timer as its length: UpdateGame compares the elapsed
// time with the spawn period itself instead of waiting for the timer to end.
const float kForever = 2147483648.0f;
const char kGrab[] = "grab";
const char kIdleEmpty[] = "idle_empty";
const char kIdleFull[] = "idle_full";
const char kRunEmpty[] = "run_empty";
const char kRunFull[] = "run_full";
// Indexed by VegetableType, as is the sprite table after it, so both must keep the order cabbage,
// radish, carrot.
const char *const kVegetableFiles[KitchenPatch::eTypeCount] = {
    "config/Objects/cabbage.cfg", "config/Objects/radish.cfg", "config/Objects/carrot.cfg"};
const char *const kVegetableSprites[KitchenPatch::eTypeCount] = {"cabbage", "radish", "carrot"};
// The overhead icon stands this far above the gardener and rises each frame.
const zo_vector3d kOverhead(0.0f, -170.0f, 0.0f);
// Subtracted from the icon's screen Y once per update, whatever the frame time; smaller Y is
// higher up.
const float kIconRise = 0.6f;
const zo_vector3d kScoreLabel(0.0f, -40.0f, 0.0f);

zo_vector2d screenOf(const zo_vector3d &p)
{
    return WGUtils::Convert3DPositionToScreenPosition(g_pMiniGame ? g_pMiniGame->mCamera : nullptr,
                                                      p);
}

bool justPressed(int remote, int button)
{
    return DizozeGame::GetControllerInput(remote, button, WEInputDevice::ButtonState::JustPressed);
}

// Leaves out y, so a crate's height relative to the gardener does not count towards the drop
// range.
float horizontalDistance(const zo_vector3d &a, const zo_vector3d &b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Walks from the running game to its base, world, first sector and that sector's scene, giving
// null as soon as one step is missing; InitBoxes then sees zero objects.
zo_tscn3d *sector0scene()
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tworld3dsector *sector = world && zo_world3d_getnbsector(world) > 0
                                    ? zo_world3d_getindexedsector(world, 0)
                                    : nullptr;
    return sector ? zo_world3d_getsectorscn3d(sector) : nullptr;
}

} // namespace

// mPlayers holds pointers into mPlayerData, one entry solo and two for two players. Its size
// drives the per-player loops, so mPlayerData must stay in place. The settings are still unread
// here: only the level's path is built, for Load to use.
MiniGameKitchenDizoze::MiniGameKitchenDizoze(MiniGameMode::Mode mode, unsigned int level)
    : MiniGame(MiniGameIdentityOf(eGameKitchenGarden), int(level)), mMode(mode),
      mLevelPath(KitchenSettings::LevelPath(int(level)))
{
    WGCursor::getinstance()->SetNbrCursors(0);
    mPlayers.push_back(&mPlayerData[0]);
    if (mode == MiniGameMode::eMultiPlayer)
        mPlayers.push_back(&mPlayerData[1]);
}

MiniGameKitchenDizoze::~MiniGameKitchenDizoze()
{
    ReleasePlayers();
    mField.Release();
}

void MiniGameKitchenDizoze::ReleasePlayers()
{
    // Covers both records rather than mPlayers, so the unused one is reset too. Setting the
    // character to null lets Unload and the destructor both call this without deleting it twice.
    for (PlayerData &p : mPlayerData) {
        if (p.character) {
            // While a game exists the character is removed through it as one of its entities; a
            // plain delete is left for when there is none.
            if (g_pMiniGame)
                g_pMiniGame->DeleteEntity(p.character);
            else
                delete p.character;
        }
        p.character = nullptr;
        // The bag holds plain pointers to the field's vegetables, so they are dropped here, not
        // deleted. Both callers release the field afterwards.
        p.bag.clear();
    }
}

void MiniGameKitchenDizoze::LoadWorld()
{
    // A base already in place is kept, so a second call does not load the world again.
    if (!g_pMiniGame || g_pMiniGame->mBase)
        return;
    zo_tfield *f = WGUtils::CreateFieldFromFile(KitchenSettings::kWorldConfigPath);
    const char *level = f ? WGUtils::GetStringFromField(f, "LevelFile") : nullptr;
    zo_string world;
    // The length limit keeps the directory and the name, both cut from this path, well within
    // their 512-byte buffers. The world file is then directory + name + "_wii.wld".
    if (level && level[0] && std::strlen(level) < 256) {
        char directory[512] = {0}, name[512] = {0};
        zo_str_getfiledirectory(directory, level);
        zo_str_getfilename(name, level);
        world = directory;
        world.append(name);
        world.append("_wii.wld");
    }
    // Freed only now because the level string came from this field and was in use until here.
    if (f)
        zo_field_free(f);
    zo_string text("Loading level \"");
    text.append(world);
    text.append("\"");
    WGLoadingScreen::getinstance()->DrawLoadingScreen(text.getstrbuffer());
    zo_base *base = nullptr;
    if (world.getstrbuffer()[0]) {
        base = LoadLevelBase(world.getstrbuffer());
    }
    // With no usable path or a failed load, the game still gets a base, holding an empty world
    // when one can be created.
    if (!base) {
        base = zo_base::newbase();
        if (base)
            if (zo_world3d *empty = zo_world3d::createemptyworld3d())
                base->insertworld3d(empty);
    }
    g_pMiniGame->mBase = base;
    g_pMiniGame->AttachLightsToActors();
}

void MiniGameKitchenDizoze::Load()
{
    // The settings come first because the rest depends on them: the field's pools are sized by
    // mMaxOnField, and the sprite, sound and font lists are loaded from the paths read here.
    mSettings.LoadGeneric();
    mSettings.LoadLevel(mLevelPath.getstrbuffer());
    if (mMode == MiniGameMode::eMultiPlayer) {
        GameGlobals *g = GameGlobals::getinstance();
        // In the same order as mPlayers, so one index serves the choice and the player record.
        const int chosen[2] = {g->mPlayerOneCharacter, g->mPlayerTwoCharacter};
        for (size_t i = 0; i < mPlayers.size(); i++) {
            mPlayers[i]->character =
                DizozeGame::LoadCharacter(KitchenSettings::Costume(mMode, chosen[i]));
            DizozeGame::LoadCharacterEmotionSpriteSet(chosen[i]);
        }
    } else {
        // Without a current profile avatar 0 is used, which Costume turns into 48.
        Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
        mPlayers[0]->character =
            DizozeGame::LoadCharacter(KitchenSettings::Costume(mMode, p ? p->mAvatar : 0));
    }
    mField.CreateObject(mSettings.mMaxOnField, kVegetableFiles);
    LoadSpriteSets(mSettings.mSpriteSetListPath);
    LoadSounds(mSettings.mSoundListPath);
    LoadFonts(mSettings.mFontListPath);
}

void MiniGameKitchenDizoze::CreateScreens(const char *)
{
    // The name passed in is ignored: this mode has a fixed screen.
    MiniGame::CreateScreens("HUD_KitchenDizoze");
}

WGImage *MiniGameKitchenDizoze::MakeImage(const char *name, const char *sprite, float x, float y,
                                          float depth, bool visible)
{
    WGImageDesc desc;
    desc.name = name;
    desc.spriteName = sprite;
    desc.x = x;
    desc.y = y;
    // The depth is a distance past the near limit: the overhead icons at 18 are closest, the bag
    // slots at 23 come next, and the bags at 24 lie behind their slots.
    desc.z = zo_driver::getznearlimit() + depth;
    // The size follows the sprite's own width and height converted to screen units; if the sprite
    // is not found, the descriptor keeps its default size.
    if (WGSprite *s = WGSpriteSetManager::getinstance()->GetSprite(const_cast<char *>(sprite))) {
        desc.width = WGUtils::GetUnitSizeFromRealWidth(float(s->GetWidth()));
        desc.height = WGUtils::GetUnitSizeFromRealHeight(float(s->GetHeight()));
    }
    WGImage *image = new WGImage;
    image->Create(&desc);
    image->SetVisible(visible ? 1 : 0);
    if (mMainScreen)
        mMainScreen->AddWidget(image);
    // Clear goes through this list to remove the widgets, so an image made elsewhere would have to
    // be added to it as well.
    mImages.push_back(image);
    return image;
}

void MiniGameKitchenDizoze::Init()
{
    MiniGame::Init();
    hud()->Init(mMainScreen, mMode, false, true);
    hud()->Set(mSettings.mGameDuration);
    mSpawnTimer.Init(kForever, 0, 1, "SpawnVegetableTimer", 0, nullptr, nullptr, nullptr, nullptr);
    for (size_t i = 0; i < mPlayers.size(); i++) {
        PlayerData *p = mPlayers[i];
        const zo_vector3d s = mSettings.mPlayerStart[i];
        // Only x and z come from the settings. The height is searched along a vertical line from
        // -1000 to 1000, starting from a y of 0.
        zo_vector3d ground(s.x, 0.0f, s.z);
        WGUtils::FindGround(zo_vector3d(s.x, -1000.0f, s.z), zo_vector3d(s.x, 1000.0f, s.z),
                            ground);
        // In seconds, matching effectTime, which ManageVegetableEffectOverHead adds up from
        // milliseconds divided by 1000.
        p->effectDuration = 1.0f;
        if (!p->character)
            continue;
        p->character->Init(ground, 0, 0, 0);
        p->character->SetSpeedFactor(1.0f);
        p->character->PlayAnim(kIdleEmpty, true, true);
    }
    if (g_pMiniGame && g_pMiniGame->mCamera) {
        WGCamera *camera = g_pMiniGame->mCamera;
        camera->mMode = 0;
        camera->mPosition = mSettings.mCameraPosition;
        // The camera takes whole angles, so fractions are cut off: 12.7 becomes 12. The setting's
        // z is not used; the third angle stays 0.
        camera->mAngles[0] = int32_t(mSettings.mCameraRotation.x);
        camera->mAngles[1] = int32_t(mSettings.mCameraRotation.y);
        camera->mAngles[2] = 0;
    }
    for (int t = 0; t < KitchenPatch::eTypeCount; t++)
        for (KitchenField::Vegetable *v : mField.GetPool(t))
            if (v->entity) {
                // The pooled vegetables start hidden and in their under animation, before the
                // round can spawn one.
                v->entity->PlayAnim(KitchenField::kUnderAnim, true, true);
                v->entity->SetVisible(false);
            }
    // overhead icons, then each player's bag and its three slots
    for (PlayerData *p : mPlayers) {
        const zo_vector3d at = p->character ? p->character->mPosition : zo_vector3d();
        const zo_vector2d s = screenOf(at + kOverhead);
        // Hidden, with a cabbage only as a first sprite: LinkVegetable sets the right one and
        // shows it when a vegetable reaches the hand.
        p->overhead = MakeImage("cabbage", "cabbage", s.x, s.y, 18.0f, false);
    }
    for (size_t i = 0; i < mPlayers.size(); i++) {
        zo_string bag("PlayerBag");
        bag.appenddec(int(i + 1));
        WGSprite *bagSprite = WGSpriteSetManager::getinstance()->GetSprite(bag.getstrbuffer());
        // The second bag is shifted by its own width plus 80, the second row of slots by a fixed
        // 140, so the two shifts agree for a bag 60 units wide. With slots 20 wide, player two's
        // third slot stands at 31 + 40 + 140 = 211.
        const float bagWidth =
            bagSprite ? WGUtils::GetUnitSizeFromRealWidth(float(bagSprite->GetWidth())) : 0.0f;
        MakeImage("HUD_Vegetable", bag.getstrbuffer(), 25.0f + float(i) * (bagWidth + 80.0f),
                  205.0f, 24.0f, true);
        WGSprite *slotSprite = WGSpriteSetManager::getinstance()->GetSprite((char *)"radish");
        const float slotWidth =
            slotSprite ? WGUtils::GetUnitSizeFromRealWidth(float(slotSprite->GetWidth())) : 0.0f;
        for (int j = 0; j < KitchenPatch::kBagSize; j++)
            mPlayers[i]->slots[j] =
                MakeImage("HUD_Vegetable", "radish",
                          31.0f + float(j) * slotWidth + 140.0f * float(i), 223.0f, 23.0f, false);
    }
    InitBoxes();
    if (mMainScreen)
        mMainScreen->Display();
    StartRound();
}

// Finds the crates by object name in the first sector's scene and stores where they stand.
// UpdateGame measures the drop distance of player i from mCrates[i], so index 0 belongs to
// "woodenbox01" and index 1 to "woodenbox". The whole name is compared, so the shorter one does
// not match the longer.
void MiniGameKitchenDizoze::InitBoxes()
{
    zo_tscn3d *scene = sector0scene();
    const int32_t count = scene ? zo_scn3d_getnbobj3d(scene) : 0;
    for (int32_t o = 0; o < count; o++) {
        zo_tobj3d *object = &scene->obj3d[o];
        const char *name = zo_obj3d_getname(object);
        if (!name)
            continue;
        float x, y, z;
        zo_obj3d_getpos(object, &x, &y, &z);
        if (zo_str_cmpcase(name, "woodenbox01") == 0) {
            mCrates[0] = zo_vector3d(x, y, z);
        } else if (zo_str_cmpcase(name, "woodenbox") == 0) {
            // Solo there is no second gardener to use this crate, so it is hidden instead of
            // recorded.
            if (mMode == MiniGameMode::eMultiPlayer)
                mCrates[1] = zo_vector3d(x, y, z);
            else
                zo_obj3d_hide(object);
        }
    }
}

void MiniGameKitchenDizoze::Start()
{
    MiniGame::Start();
    WGSoundManager::getinstance()->PlaySound(GetIdentity().music, 1, 0, 1.0f, 0, nullptr, 0.0f);
}

void MiniGameKitchenDizoze::Unload()
{
    ReleasePlayers();
    mField.Release();
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
}

// More than a test: on success the vegetable in reach is taken, its bag slot is shown and the
// overhead effect is started. The caller must therefore ask only when a button was pressed.
bool MiniGameKitchenDizoze::IsCanGrab(PlayerData *player)
{
    if (!player || !player->character)
        return false;
    KitchenField::Vegetable *v =
        mField.TakeInReach(player->character->mPosition, player->character->mBack,
                           mSettings.mPickupRange, mSettings.mConeOffset, player->bag);
    if (!v)
        return false;
    WGSoundManager::getinstance()->PlaySound("Pull_Vegetable_Out", 0, 0, 1.0f, 0, nullptr, 0.0f);
    // The vegetable just taken is expected last in the bag: with two in it, slot 1 is filled. For
    // an empty bag the unsigned subtraction wraps to a huge number, which the range test below
    // rejects.
    const size_t slot = player->bag.size() - 1;
    if (slot < KitchenPatch::kBagSize && player->slots[slot]) {
        player->slots[slot]->SetSprite(const_cast<char *>(kVegetableSprites[v->type]));
        player->slots[slot]->SetVisible(1);
    }
    // The effect's clock starts at the pull, while the icon itself is shown later, by
    // LinkVegetable. Its fourth colour value starts at 0 and climbs to 255 as the effect runs.
    player->effectTime = 0.0f;
    player->effectActive = true;
    if (player->overhead)
        player->overhead->SetColor(Color(255, 255, 255, 0));
    return true;
}

void MiniGameKitchenDizoze::LinkVegetable(PlayerData *player)
{
    if (!player || player->bag.empty() || !player->character)
        return;
    // Set before the hand is looked up, so that UpdateGame goes on to stow the vegetable even when
    // the model has no matching dummy and nothing is linked.
    player->inHand = true;
    KitchenField::Vegetable *v = player->bag.back();
    Character *c = player->character;
    const WEString dummy = KitchenSettings::DummyName(c->mModelName.getstrbuffer(), v->type);
    if (player->overhead) {
        player->overhead->SetSprite(const_cast<char *>(kVegetableSprites[v->type]));
        player->overhead->SetVisible(1);
    }
    zo_tobj3d *hand =
        dummy.getstrbuffer()[0] ? c->GetObjectFromModel(dummy.getstrbuffer()) : nullptr;
    // The link needs both actors and the hand object; if one is missing the vegetable stays where
    // it is.
    if (hand && v->entity && v->entity->GetActor() && c->GetActor())
        zo_actor_link(v->entity->GetActor(), c->GetActor(), hand, hand, hand);
}

void MiniGameKitchenDizoze::TryDroppingVegetableInBasket(int i)
{
    PlayerData *p = mPlayers[size_t(i)];
    // This is called on each update spent within range of the crate. The empty bag stops a second
    // scoring, and busy holds the drop back until the vegetable being pulled has been stowed.
    if (p->bag.empty() || p->busy)
        return;
    if (p->character)
        p->character->PlayAnim(kIdleEmpty, true, true);
    std::vector<KitchenPatch::VegetableType> kinds;
    for (KitchenField::Vegetable *v : p->bag)
        kinds.push_back(v->type);
    // Worked out for the whole bag before it is cleared, since the combo depends on all the kinds
    // together: two cabbages at 10 points with a two-alike modifier of 1.5 give 30.
    const int points = KitchenPatch::GetVegetableScore(kinds, mSettings.mScoring);
    const zo_vector3d at = p->character ? p->character->mPosition : zo_vector3d();
    hud()->AddActionScoreLabel(screenOf(at + kScoreLabel), points);
    p->score += points;
    p->bag.clear();
    if (p->overhead)
        p->overhead->SetVisible(0);
    WGSoundManager::getinstance()->PlaySound("Drop_Vegetable", 0, 0, 1.0f, 0, nullptr, 0.0f);
    for (WGImage *slot : p->slots)
        if (slot)
            slot->SetVisible(0);
}

void MiniGameKitchenDizoze::ManageVegetableEffectOverHead()
{
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    for (PlayerData *p : mPlayers) {
        if (!p->effectActive || !p->overhead)
            continue;
        // On the effect's first update the icon's height is taken from where UpdateGame has just
        // put it. From then on iconHeight replaces that Y, so the icon follows the gardener
        // sideways but climbs on its own.
        if (p->effectStartPending) {
            p->iconHeight = p->overhead->GetY();
            p->effectStartPending = false;
        }
        p->effectTime += zo_driver::getftimer() * speed / 1000.0f;
        // Kept between 0 and the duration, so the share below stays within 0..1 and the colour
        // value within 0..255: halfway through, 255 x 0.5 is cut to 127.
        p->effectTime = p->effectTime < 0.0f                ? 0.0f
                        : p->effectTime > p->effectDuration ? p->effectDuration
                                                            : p->effectTime;
        // A duration of zero counts as finished, which avoids dividing by it.
        const float share = p->effectDuration > 0.0f ? p->effectTime / p->effectDuration : 1.0f;
        p->overhead->SetColor(Color(255, 255, 255, int(255.0f * share)));
        p->iconHeight -= kIconRise;
        p->overhead->SetY(p->iconHeight);
        if (p->effectTime >= p->effectDuration) {
            p->effectActive = false;
            p->effectTime = 0.0f;
            p->overhead->SetVisible(0);
            // Armed again so that the next effect picks up a fresh starting height.
            p->effectStartPending = true;
        }
    }
}

void MiniGameKitchenDizoze::UpdateGame()
{
    hud()->Update();
    // The timer restarts only after a spawn attempt. While the field is full the time keeps
    // growing, so once a place comes free the next vegetable can follow on the very next update.
    if (mSpawnTimer.GetTime() >= mSettings.mSpawnPeriod &&
        mField.GetOnFieldCount() < mSettings.mMaxOnField) {
        mField.SpawnVegetable(mSettings.mRadishRatio, mSettings.mCabbageRatio);
        mSpawnTimer.Restart();
    }
    for (size_t i = 0; i < mPlayers.size(); i++) {
        PlayerData *p = mPlayers[i];
        if (p->busy || !p->character)
            continue;
        // The grab comes last in the condition because it really takes the vegetable: without a
        // press it is not reached.
        if ((justPressed(int(i), WGInput::A) || justPressed(int(i), WGInput::B)) && IsCanGrab(p)) {
            p->character->PlayAnim(kGrab, true, true);
            p->character->PlayAnimAfterCurrentEnds(kIdleFull);
            // Until the vegetable is stowed, busy blocks another grab, walking and dropping at the
            // crate.
            p->busy = true;
        }
    }
    if (mPlayers.size() == 2)
        hud()->UpdateScoreMulti(mPlayers[0]->score, mPlayers[1]->score);
    else
        hud()->UpdateScoreSingle(mPlayers[0]->score);
    // Runs after the grabs, so a gardener who has just started one is skipped and Move does not
    // get to replace the grab animation.
    for (size_t i = 0; i < mPlayers.size(); i++) {
        PlayerData *p = mPlayers[i];
        if (p->busy || !p->character)
            continue;
        const bool full = !p->bag.empty();
        const zo_vector3d direction = DizozeGame::GetControllerInputVector(int(i), 0);
        const bool two = mPlayers.size() == 2;
        // With two players, 1 - i is the other one: 0 gives 1 and 1 gives 0.
        const PlayerData *other = two ? mPlayers[1 - i] : nullptr;
        const zo_vector3d otherAt =
            other && other->character ? other->character->mPosition : zo_vector3d();
        p->character->Move(direction, two, otherAt, full ? kIdleFull : kIdleEmpty,
                           full ? kRunFull : kRunEmpty, 1.0f, mSettings.mPlayerSpeed, true);
    }
    // Tested after the moves, so a gardener who reaches the crate in this update drops the bag at
    // once.
    for (size_t i = 0; i < mPlayers.size(); i++) {
        PlayerData *p = mPlayers[i];
        if (p->character &&
            horizontalDistance(p->character->mPosition, mCrates[i]) <= mSettings.mDropRange)
            TryDroppingVegetableInBasket(int(i));
    }
    mField.UpdateLifespans(mSettings.mLifespan);
    for (PlayerData *p : mPlayers) {
        if (!p->overhead || !p->character)
            continue;
        const zo_vector2d s = screenOf(p->character->mPosition + kOverhead);
        // Shifted left by half the icon's width, which centres it over the gardener.
        p->overhead->SetX(s.x - p->overhead->GetWidth() / 2.0f);
        p->overhead->SetY(s.y);
    }
    // Must follow the loop above: it reads the Y set there when an effect starts, and overrides it
    // while the effect runs.
    ManageVegetableEffectOverHead();
    for (PlayerData *p : mPlayers) {
        if (!p->busy || !p->character)
            continue;
        const float g = p->character->GetAnimProgress();
        // The grab animation's progress drives the hand-over: past 30 the vegetable is linked to
        // the hand, past 60 it is stowed. If a slow frame jumps from 25 to 65, this update links
        // it and the next one stows it, provided progress is still below 100.
        if (g > 30.0f && g < 100.0f && !p->inHand) {
            LinkVegetable(p);
        } else if (g > 60.0f && g < 100.0f && p->inHand) {
            p->inHand = false;
            p->busy = false;
            KitchenField::Vegetable *v = p->bag.empty() ? nullptr : p->bag.back();
            // Detached from the hand before the field stows it.
            if (v && v->entity && v->entity->GetActor())
                zo_actor_unlink(v->entity->GetActor());
            mField.Stow(v);
        }
    }
    if (hud()->GetTimeLeft() == 0.0f) {
        // When the time is up, play ends, each gardener is put in the idle that matches the bag,
        // and the vegetables of all pools are hidden before the end display is set up.
        EndPlay();
        for (PlayerData *p : mPlayers)
            if (p->character)
                p->character->PlayAnim(p->bag.empty() ? kIdleEmpty : kIdleFull, true, true);
        for (int t = 0; t < KitchenPatch::eTypeCount; t++)
            for (KitchenField::Vegetable *v : mField.GetPool(t))
                if (v->entity) {
                    v->entity->PlayAnim(KitchenField::kUnderAnim, true, true);
                    v->entity->SetVisible(false);
                }
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
    }
}

int MiniGameKitchenDizoze::RoundScore(int player)
{
    // The cast turns a negative index into a huge number, so it gets 0 like any other index
    // without a player.
    return size_t(player) < mPlayers.size() ? mPlayers[size_t(player)]->score : 0;
}

void MiniGameKitchenDizoze::Render()
{
    MiniGame::Render();
    RenderHudAndScreen();
}

void MiniGameKitchenDizoze::Clear()
{
    if (mMainScreen)
        mMainScreen->Hide();
    // The widgets are removed before the list is emptied, as it is what names them here.
    for (WGImage *image : mImages)
        RemoveWidget(image);
    mImages.clear();
    for (PlayerData &p : mPlayerData) {
        // The overhead icons and slots are the same images as in the list just cleared, so these
        // pointers are reset to keep later null checks valid.
        p.overhead = nullptr;
        for (WGImage *&slot : p.slots)
            slot = nullptr;
    }
    ClearHudAndRelease();
}
