// Computer opponents of the throw fights, their AI files, and the projectile pools.
#include "game/minigames/throwfight/aientity.h"

#include <cstring>
#include <strings.h>

#include "engine/base/zo_actor.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"
#include "game/minigames/throwfight/minigamethrowfight.h"

namespace
{

// a stopwatch that never runs out
const float kStopwatch = 2147483648.0f;

// Opponent model names and their hand dummies.
struct DummyRow {
    // Two models of the same character that share one hand dummy.
    const char *models[2];
    const char *dummy;
};
const DummyRow kAIDummies[] = {
    {{"jardiniere_model_WF", "jardiniere_model_Hiver"}, "Dummy_Balloon_Jardiniere"},
    {{"jardinier_model_WF", "jardinier_model_Hiver"}, "Dummy_Balloon_Jardinier"},
    {{"boy1_model_WF", "boy1_model_Hiver"}, "Dummy_Balloon"},
    {{"Girl1_model_WF", "Girl1_model_Hiver"}, "Dummy_Balloon_Girl1"},
};

// The name test is exact, letter case included, and an entity with no current animation matches
// nothing.
bool isAnim(WGEntity *e, const char *name)
{
    return e->mCurrentAnimName && std::strcmp(e->mCurrentAnimName, name) == 0;
}

} // namespace

AIEntityParameters AIEntityParameters::Read(const char *path, bool coneInDegrees)
{
    AIEntityParameters p;
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    const char *model = WGUtils::GetStringFromField(field, "CHARACTER_MODEL_CONFIG");
    // A file without a model gives an empty name, so the string is not built from null.
    p.mModelConfig = model ? model : "";
    p.mMinStandTime = WGUtils::GetFloatFromField(field, "MIN_IDLE_STAND_TIME", -1);
    p.mMaxStandTime = WGUtils::GetFloatFromField(field, "MAX_IDLE_STAND_TIME", -1);
    p.mMinDuckedTime = WGUtils::GetFloatFromField(field, "MIN_DUCKED_IDLE_TIME", -1);
    p.mMaxDuckedTime = WGUtils::GetFloatFromField(field, "MAX_DUCKED_IDLE_TIME", -1);
    p.mMinAimedAtTime = WGUtils::GetFloatFromField(field, "MIN_TIME_AIMED_AT_BEFORE_DUCK", -1);
    p.mMaxAimedAtTime = WGUtils::GetFloatFromField(field, "MAX_TIME_AIMED_AT_BEFORE_DUCK", -1);
    p.mMinAimCone = WGUtils::GetFloatFromField(field, "MIN_AIM_CONE_RADIUS", -1);
    p.mMaxAimCone = WGUtils::GetFloatFromField(field, "MAX_AIM_CONE_RADIUS", -1);
    p.mAggressiveness = WGUtils::GetFloatFromField(field, "AGRESSIVENESS", -1);
    // The cast drops the fraction toward zero, so a converted cone of 910.7 would be kept as 910.
    // The two limits are cut separately, before an opponent draws its own cone between them.
    if (coneInDegrees) {
        p.mMinAimCone = float(int(zo_eng3d::degtoang(p.mMinAimCone)));
        p.mMaxAimCone = float(int(zo_eng3d::degtoang(p.mMaxAimCone)));
    }
    if (field)
        zo_field_free(field);
    return p;
}

// --- pools -------------------------------------------------------------------------

SpawnManager::~SpawnManager()
{
    // the entities belong to the running game's list; Unload deletes them
    mEntries.clear();
}

// Snowballs have a single file, so their colour is ignored here.
WEString SpawnManager::ConfigPath(ProjectileColor color, ProjectileType type)
{
    WEString path("config/Objects/");
    if (type == eSnowball) {
        path.append("Snowball.cfg");
        return path;
    }
    static const char *const balloons[4] = {"waterballoon_red.cfg", "waterballoon_green.cfg",
                                            "waterballoon_yellow.cfg", "waterballoon_blue.cfg"};
    // The range check keeps eColorNone, which is 4, from reading past the four names.
    if (color >= eColorRed && color <= eColorBlue)
        path.append(balloons[color]);
    else
        zo_driver::messagebox((char *)"No ballon color defined in spwaner");
    return path;
}

// Can be called once per colour: numbering goes on from the last call, so 10 red then 10 green
// projectiles in a new pool get indexes 1 to 10 and 11 to 20.
void SpawnManager::InitializeEntityList(ProjectileColor color, ProjectileType type, int count)
{
    const WEString path = ConfigPath(color, type);
    for (int k = 0; k < count; k++) {
        Entry e;
        e.mEntity = Entity::Create(path.getstrbuffer(), nullptr, -1);
        e.mInUse = false;
        e.mIndex = mNextIndex;
        e.mColor = color;
        // An entry is added even when its entity could not be created. Skipping it would shift the
        // later entries away from the positions Find works out from their indexes.
        if (e.mEntity) {
            const float n = float(e.mIndex);
            e.mEntity->Init(zo_vector3d(n, -10.0f * n, -25.0f * n), 0, 0, 0);
        }
        mEntries.push_back(e);
        mNextIndex++;
    }
}

// Scans from the front, so the lowest free index of the colour goes out first. The caller must
// keep that index, since it is what SetAvailableProjectile needs to free the projectile again.
zo_tactor *SpawnManager::GetAvailableProjectile(ProjectileColor color, int &index)
{
    for (Entry &e : mEntries) {
        if (e.mColor != color || e.mInUse)
            continue;
        zo_tactor *actor = e.mEntity ? e.mEntity->GetActor() : nullptr;
        if (actor)
            zo_actor_setdisplayon(actor);
        index = e.mIndex;
        e.mInUse = true;
        return actor;
    }
    return nullptr;
}

const SpawnManager::Entry *SpawnManager::Find(int index) const
{
    // indexes are handed out 1, 2, 3 ... in list order
    if (index < 1 || size_t(index) > mEntries.size())
        return nullptr;
    // Index 1 sits at position 0, so no search is needed. The comparison after it gives null if
    // position and index ever disagree.
    const Entry &e = mEntries[size_t(index - 1)];
    return e.mIndex == index ? &e : nullptr;
}

void SpawnManager::SetAvailableProjectile(int index)
{
    // Only the mark is cleared: the actor is neither hidden nor moved back to its parking place.
    // An unknown index is ignored.
    if (const Entry *e = Find(index))
        const_cast<Entry *>(e)->mInUse = false;
}

zo_tactor *SpawnManager::GetActorInList(int index) const
{
    const Entry *e = Find(index);
    return e && e->mEntity ? e->mEntity->GetActor() : nullptr;
}

Entity *SpawnManager::GetEntityInList(int index) const
{
    const Entry *e = Find(index);
    return e ? e->mEntity : nullptr;
}

void SpawnManager::SetDisplayOfAllList(bool show)
{
    // Covers free and handed out projectiles alike and leaves their in-use marks as they are.
    for (Entry &e : mEntries)
        if (e.mEntity)
            e.mEntity->SetVisible(show);
}

void SpawnManager::Unload()
{
    for (Entry &e : mEntries) {
        // The running game deletes the entities while there is one, since its list holds them.
        // Without a game they are deleted directly, and a null entity passes harmlessly through
        // that branch.
        if (e.mEntity && g_pMiniGame)
            g_pMiniGame->DeleteEntity(e.mEntity);
        else
            delete e.mEntity;
        e.mEntity = nullptr;
    }
    mEntries.clear();
}

// --- opponents ---------------------------------------------------------------------

AIEntity *AIEntity::Create(const char *config, const char *name, int index)
{
    return CreateGameEntity<AIEntity>("AIEntity", config, name, index);
}

AIEntity::AIEntity(const char *config, const char *name, int index) : WGEntity(config, name, index)
{
}

AIEntity::~AIEntity()
{
    // RemoveSplashImage only detaches the images from a screen; they are deleted here.
    for (WGImage *image : mSplashImages)
        delete image;
    mSplashImages.clear();
    mHand.clear();
}

void AIEntity::Init(zo_vector3d position, const AIEntityParameters &p, MiniGameMode::Mode mode,
                    MiniGameThrowFight *game)
{
    WGEntity::Init(position, 0, 0, 0);
    mState = eWaiting;
    PlayAnim("Idle", true, true);
    mGame = game;
    mMode = mode;
    // Each range is drawn once, so an opponent keeps the same cone and waiting times until the
    // next Init.
    mAimCone = WGUtils::Rand(p.mMinAimCone, p.mMaxAimCone);
    mAggressiveness = p.mAggressiveness;
    mAimedAtTime = WGUtils::Rand(p.mMinAimedAtTime, p.mMaxAimedAtTime);
    mStandTime = WGUtils::Rand(p.mMinStandTime, p.mMaxStandTime);
    mDuckedTime = WGUtils::Rand(p.mMinDuckedTime, p.mMaxDuckedTime);
    mReloaded = mThrowBegun = mProjectileAttached = mForcedBoldness = false;
    // The three timers serve only as stopwatches: their elapsed time is compared with the drawn
    // times in Update, and no callback is given.
    mAimedAtTimer.Init(kStopwatch, 0, 0, "CursorIsOverAIEntityTimer", 0, nullptr, nullptr, nullptr,
                       nullptr);
    mStandTimer.Init(kStopwatch, 0, 0, "IdleStandTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mDuckTimer.Init(kStopwatch, 0, 0, "IdleDuckTimer", 0, nullptr, nullptr, nullptr, nullptr);
    // A colour set before Init is lost here, so it has to be set afterwards. LinkProjectile asks
    // the pool for exactly this colour.
    mColor = eColorNone;
}

// The call that finds the timer stopped starts it and gives 0, so a wait counts from the first
// frame that asks for it and not from the Reset before.
float AIEntity::ReadStopwatch(WETimer &timer)
{
    if (timer.mRunning)
        return timer.GetTime();
    timer.Start();
    return 0.0f;
}

void AIEntity::ChangeState(int state)
{
    // The stopwatches of the state being left are cleared, so that the next visit counts from
    // zero.
    if (mState == eDucked)
        mDuckTimer.Reset();
    else if (mState == eStanding) {
        mAimedAtTimer.Reset();
        mStandTimer.Reset();
    }
    mState = state;
}

void AIEntity::Update()
{
    WGEntity::Update();
    UpdateSplash();
    if (!mGame)
        return;
    // Tested before the switch, so the end of the game overrides whatever state the opponent is
    // in. Repeating it every frame does no harm, as eStopped has no stopwatch and no case of its
    // own.
    if (mGame->mGameState == MiniGame::eStateEnd)
        ChangeState(eStopped);
    switch (mState) {
    case eWaiting:
        if (mGame->mGameState == MiniGame::eStatePlay)
            ChangeState(eStanding);
        break;
    case eDucked:
        // mReloaded stays true until a throw begins. An opponent that ducks again before throwing
        // therefore skips the reload animation and just waits out its time.
        if (!mReloaded) {
            PlayAnim("DuckReload", false, true);
            mReloaded = true;
            PlayAnimAfterCurrentEnds("DuckIdle");
            break;
        }
        // The projectile appears in the hand partway through the reload. The flag stops later
        // frames from taking another one from the pool.
        if (GetAnimProgress() > 35.0f && !mProjectileAttached)
            LinkProjectile();
        if (ReadStopwatch(mDuckTimer) >= mDuckedTime) {
            mDuckTimer.Reset();
            PlayAnim("DuckToIdle", false, true);
            PlayAnimAfterCurrentEnds("Idle");
            ChangeState(eStanding);
        }
        break;
    case eStanding: {
        // Pointer 0 is read in both modes, so a second player's pointer never makes an opponent
        // duck.
        const zo_vector2d c = WGCursor::getinstance()->GetCenteredPosition(0);
        float aimed = 0.0f;
        if (c.x >= mTopLeft.x && c.x <= mBottomRight.x && c.y >= mTopLeft.y &&
            c.y <= mBottomRight.y) {
            aimed = ReadStopwatch(mAimedAtTimer);
        } else {
            // Leaving the rectangle clears the count: the pointer must rest on the opponent
            // without a break for the whole of mAimedAtTime.
            mAimedAtTimer.Reset();
        }
        if (aimed >= mAimedAtTime) {
            mAimedAtTimer.Reset();
            bool stay;
            // Forced boldness is left by a declined attack and is used up by the next decision,
            // whether that is to stay under aim or to throw.
            if (mForcedBoldness) {
                mForcedBoldness = false;
                stay = true;
            } else {
                // With an aggressiveness of 0.7, a draw of 0.5 stays up and a draw of 0.8 ducks.
                stay = WGUtils::Rand(0.0f, 1.0f) < mAggressiveness;
            }
            if (!stay) {
                PlayAnim("IdleToDuck", false, true);
                PlayAnimAfterCurrentEnds("DuckIdle");
                ChangeState(eDucked);
            }
            break;
        }
        // The standing time is up: without a reload the opponent ducks to get one, otherwise it
        // decides whether to throw.
        if (ReadStopwatch(mStandTimer) >= mStandTime) {
            mStandTimer.Reset();
            if (mReloaded) {
                bool attack;
                if (mForcedBoldness) {
                    mForcedBoldness = false;
                    attack = true;
                } else {
                    attack = WGUtils::Rand(0.0f, 1.0f) < mAggressiveness;
                }
                if (attack) {
                    mThrowBegun = mForcedBoldness = mProjectileAttached = false;
                    ChangeState(eThrowing);
                } else {
                    // Declining makes the next decision bold. With a standing time of 2 seconds,
                    // an opponent that declines stands about 2 more and then throws, unless being
                    // aimed at uses up the boldness first.
                    mForcedBoldness = true;
                }
            } else {
                PlayAnim("IdleToDuck", false, true);
                PlayAnimAfterCurrentEnds("DuckIdle");
                ChangeState(eDucked);
            }
        }
        break;
    }
    case eThrowing:
        UpdateThrow();
        break;
    default:
        break;
    }
}

void AIEntity::UpdateThrow()
{
    // Nothing is thrown from an empty hand. The link is tried again each frame, and the throw
    // starts on the frame after it succeeds.
    if (mHand.empty()) {
        LinkProjectile();
        return;
    }
    if (!mThrowBegun) {
        PlayAnim("Throw", true, true);
        PlayAnimAfterCurrentEnds("Idle");
        // Clearing this sends the opponent down to reload once its next standing time is over.
        mReloaded = false;
        mThrowBegun = true;
    }
    // The projectile leaves the hand partway through the animation. The state goes back to
    // standing at once, while the rest of the throw plays on and Idle follows.
    if (GetAnimProgress() > 22.0f) {
        int target = 0;
        if (mMode == MiniGameMode::eMultiPlayer && mGame && mGame->PlayerCount() > 1) {
            target = WGUtils::Rand(0, 1);
            target = target < 0 ? 0 : (target > 1 ? 1 : target);
        }
        PerformAccuracyCheck(target);
        ChangeState(eStanding);
    }
}

// Worked example with no random error: the opponent at (0, 0, 0) and the player at (0, 0, 300)
// give D = (0, -100, 300), a start of (0, -50, 0) and a target of (0, -150, 300). The arc is then
// (0, -200, 300), which puts the control points at (0, -200, 75) and (0, -350, 150).
void AIEntity::PerformAccuracyCheck(int k)
{
    if (!mGame || k < 0 || k >= mGame->PlayerCount() || mHand.empty())
        return;
    const zo_vector3d F(0.0f, -50.0f, 0.0f);
    const zo_vector3d O = mPosition;
    const zo_vector3d A = mGame->GetPlayerPosition(k) + F;
    const zo_vector3d D = VecSub(A, O) + F;
    // The error turns the throw about the vertical axis only, so it goes wide to either side but
    // its height does not change.
    const float theta = WGUtils::Rand(-mAimCone, mAimCone);
    const zo_vector3d Dr = WGUtils::VectorRotateY(D, theta);
    MiniGameThrowFight::sPlayer &player = mGame->Player(k);
    auto *r = new MiniGameThrowFight::ThrowingObject;
    // The box test is made once, at release, along the turned direction. It starts from the
    // opponent's position itself, not from the shifted start of the flight.
    r->mAimed = WGUtils::IntersectBox(O, Dr, player.mBoxMax, player.mBoxMin) ? 1 : 0;
    const zo_vector3d start = O + F;
    r->mTarget = start + Dr;
    r->mActive = 1;
    r->mElapsed = 0.0f;
    r->mDuration = 1000.0f;
    // as the fight has always drawn it: T - O + F, not T - (O + F)
    const zo_vector3d arc = VecSub(r->mTarget, O) + F;
    r->mControl1 = start + VecScale(arc, 0.25f);
    r->mControl1.y -= 100.0f;
    r->mControl2 = start + VecScale(arc, 0.5f);
    r->mControl2.y -= 200.0f;
    r->mTargetIndex = k;
    r->mThrower = 2;
    r->mStart = start;
    // The oldest linked projectile goes first, as LinkProjectile adds at the back. The empty hand
    // was ruled out at the top.
    const int index = mHand.front();
    mHand.pop_front();
    r->mProjectileIndex = index;
    r->mActor = mGame->GetSpawnManager().GetActorInList(index);
    // Without the unlink the projectile would stay tied to the hand dummy during its flight.
    if (r->mActor)
        zo_actor_unlink(r->mActor);
    mProjectileAttached = false;
    // The game's list takes over the new object; the opponent keeps no pointer to it.
    mGame->mFlying.push_back(r);
}

const char *AIEntity::GetAIDummyName() const
{
    const char *model = mModelName.getstrbuffer();
    if (!model)
        return "";
    // Letter case is ignored, so girl1_model_wf finds the Girl1_model_WF row.
    for (const DummyRow &row : kAIDummies)
        for (const char *m : row.models)
            if (strcasecmp(m, model) == 0)
                return row.dummy;
    return "";
}

void AIEntity::LinkProjectile()
{
    if (!mGame)
        return;
    // The dummy is looked up before the pool is asked, so a model without one does not use up a
    // projectile.
    zo_tobj3d *dummy = MiniGameThrowFight::FindDummy(this, GetAIDummyName());
    if (!dummy)
        return;
    int index = 0;
    zo_tactor *projectile = mGame->GetSpawnManager().GetAvailableProjectile(mColor, index);
    if (!projectile)
        return;
    if (mActor)
        zo_actor_link(projectile, mActor, dummy, dummy, dummy);
    mProjectileAttached = true;
    mHand.push_back(index);
}

// Goes by the animation and not by mState. Going down or reloading, an opponent can still be hit
// at progress 60 but not at 80; coming up with DuckToIdle, it can be hit from the start.
bool AIEntity::IsCanBeHit()
{
    if (isAnim(this, "DuckIdle"))
        return false;
    if ((isAnim(this, "IdleToDuck") || isAnim(this, "DuckReload")) && GetAnimProgress() > 75.0f)
        return false;
    return true;
}

void AIEntity::UpdateSplash()
{
    // Nothing runs until mHit is set from outside. The time then adds up in milliseconds, 500 by
    // default, and running past it hides every image and clears mHit for the next splash.
    if (!mHit)
        return;
    mSplashTime += MiniGameThrowFight::FrameMs();
    if (mSplashTime > mSplashDuration) {
        mSplashTime = 0.0f;
        mSplashFrame = 0;
        for (WGImage *image : mSplashImages)
            image->SetVisible(0);
        mHit = false;
        return;
    }
    const int frame = MiniGameThrowFight::SplashFrame(mSplashTime, mSplashDuration);
    // The previous image is hidden before the new one is shown, so one frame of the splash is
    // visible at a time. The size checks cover an opponent whose images were never made.
    if (size_t(mSplashFrame) < mSplashImages.size())
        mSplashImages[size_t(mSplashFrame)]->SetVisible(0);
    mSplashFrame = frame;
    if (size_t(frame) < mSplashImages.size())
        mSplashImages[size_t(frame)]->SetVisible(1);
}

// Makes the images splash0 to splash15, all at the same point and hidden, for UpdateSplash to show
// in turn.
void AIEntity::InitializeSplashImage(WGScreen *screen, zo_vector3d point)
{
    for (int k = 0; k < kSplashFrames; k++) {
        zo_string name("splash");
        name.appenddec(k);
        WGImageDesc desc;
        desc.name = name.getstrbuffer();
        desc.spriteName = name.getstrbuffer();
        WGSprite *sprite = WGSpriteSetManager::getinstance()->GetSprite(name.getstrbuffer());
        // A missing sprite gives an image of size zero instead of a null access.
        const zo_vector2d size = sprite ? WGUtils::GetUnitSizeFromRealSize(
                                              zo_vector2d(sprite->GetWidth(), sprite->GetHeight()))
                                        : zo_vector2d(0.0f, 0.0f);
        desc.width = 0.7f * size.x;
        desc.height = 0.7f * size.y;
        desc.x = point.x;
        desc.y = point.y;
        desc.z = point.z;
        WGImage *image = new WGImage;
        image->Create(&desc);
        image->SetVisible(0);
        // Without a screen the image is still stored, so the destructor deletes it all the same.
        if (screen)
            screen->AddWidget(image);
        mSplashImages.push_back(image);
    }
}

void AIEntity::RemoveSplashImage(WGScreen *screen)
{
    if (!screen)
        return;
    // The images stay in mSplashImages, still owned by the opponent.
    for (WGImage *image : mSplashImages)
        screen->RemoveWidget(image);
}
