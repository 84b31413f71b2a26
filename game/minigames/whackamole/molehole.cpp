// Mole holes and hit stars.
#include "game/minigames/whackamole/molehole.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/base/zo_actor.h"
#include "framework/wg_minigame.h"
#include "game/core/entity.h"

namespace
{

const char kStarsAnim[] = "mole_stars_anim";
const char kStarsIdle[] = "mole_stars_idle";

} // namespace

MoleStars *MoleStars::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<MoleStars>("MoleStars", file, name, index);
}

void MoleStars::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    SetVisible(false);
    StopAnim();
    WGEntity::Init(position, angleX, angleY, angleZ);
}

void MoleStars::Start()
{
    SetVisible(true);
    PlayAnim(kStarsAnim, false, false);
    PlayAnimAfterCurrentEnds(kStarsIdle);
}

void MoleStars::Reset()
{
    SetVisible(false);
    StopAnim();
}

MoleHole *MoleHole::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<MoleHole>("MoleHole", file, name, index);
}

MoleHole::~MoleHole()
{
    // The member is cleared first, so the hole no longer points at the stars while they are being
    // deleted. The mole is not deleted here, since it is only borrowed.
    MoleStars *stars = mStars;
    mStars = nullptr;
    if (stars) {
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(stars);
        else
            delete stars;
    }
}

void MoleHole::CreateStars()
{
    // A second call keeps the stars already made.
    if (!mStars)
        mStars = MoleStars::Create(kStarsPath, nullptr, -1);
}

void MoleHole::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    // Stars created after this call are not placed by it, so CreateStars has to come first.
    if (mStars)
        mStars->Init(position, 0, 0, 0);
    WGEntity::Init(position, angleX, angleY, angleZ);
}

void MoleHole::Rotate(zo_vector3d angles)
{
    // Conversion to int cuts toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    mAngles[0] = int(angles.x);
    mAngles[1] = int(angles.y);
    mAngles[2] = int(angles.z);
    if (mActor)
        zo_actor_setang(mActor, mAngles[0], mAngles[1], mAngles[2]);
}

void MoleHole::StartMole(Mole *mole)
{
    // A report nobody has read belongs to the previous mole and is dropped, so it cannot be taken
    // for the new one.
    mFinishedReport = false;
    if (mMole) {
        // Without this the old mole would stay marked in use and its pool could not lend it again.
        mMole->Reset();
        mMole = nullptr;
        if (mStars)
            mStars->Reset();
    }
    mMole = mole;
    if (mMole)
        mMole->Start();
}

void MoleHole::HitMole()
{
    if (mMole)
        mMole->Hit();
}

void MoleHole::StartStars()
{
    if (mStars)
        mStars->Start();
}

// The stars are reset even when the hole is free. A finished report still waiting to be read is
// kept.
void MoleHole::ResetMole()
{
    if (mMole) {
        mMole->Reset();
        mMole = nullptr;
    }
    if (mStars)
        mStars->Reset();
}

bool MoleHole::IsOccupied() const
{
    // A finished mole is still held until the next Update, yet the hole already counts as free.
    return mMole && mMole->IsInHole();
}

bool MoleHole::IsMoleActive() const
{
    return mMole && mMole->IsActive();
}

bool MoleHole::IsMoleHit() const
{
    return mMole && mMole->IsHit();
}

bool MoleHole::IsMoleMissed()
{
    // Reading clears the report, so a second call before another mole finishes answers false.
    const bool report = mFinishedReport;
    mFinishedReport = false;
    return report;
}

Mole::MoleType MoleHole::GetMoleType() const
{
    return mMole ? mMole->GetType() : Mole::eNoMole;
}

int MoleHole::GetScoreValue() const
{
    return mMole ? mMole->GetScoreValue() : 0;
}

zo_vector3d MoleHole::GetMoleHeadPosition() const
{
    WGEntity *entity = MoleEntity(mMole);
    if (!entity)
        return zo_vector3d(0.0f, 0.0f, 0.0f);
    zo_tobj3d *head = entity->GetObjectFromModel("head");
    if (!head)
        return entity->mPosition;
    zo_vector3d p;
    zo_obj3d_getpos(head, &p.x, &p.y, &p.z);
    // The head's position is added as an offset, with no rotation applied: a head at (0, 40, 0) on
    // a mole at (150, 0, 150) gives (150, 40, 150).
    return zo_vector3d(p.x + entity->mPosition.x, p.y + entity->mPosition.y,
                       p.z + entity->mPosition.z);
}

void MoleHole::Update()
{
    if (mMole && mMole->IsMissed()) {
        // The report is kept in the hole because the mole is let go in the same step. Afterwards
        // GetMoleType answers eNoMole and GetScoreValue 0, so only the report tells that a mole
        // finished.
        mFinishedReport = true;
        mMole->Reset();
        mMole = nullptr;
        if (mStars)
            mStars->Reset();
    }
    WGEntity::Update();
}
