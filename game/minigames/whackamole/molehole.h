// Whack-a-mole's holes and the stars that circle over a hole after a successful hit.
// A hole borrows a mole from the game's pools, reports once when that mole has
// finished and gives it back; it owns its stars.
#pragma once

#include "framework/wg_entity.h"
#include "framework/wg_vector.h"
#include "game/minigames/whackamole/mole.h"

class MoleStars : public WGEntity
{
public:
    static constexpr char source[] = "molehole.h";

    static MoleStars *Create(const char *file, const char *name, int index);
    MoleStars(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    ~MoleStars() override {}

    void Update() override { WGEntity::Update(); }
    // Hidden and still, then placed.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;
    // Shown: "mole_stars_anim" once, then "mole_stars_idle" looping.
    void Start();
    void Reset();
};

class MoleHole : public WGEntity
{
public:
    static constexpr char source[] = "molehole.h";
    static constexpr char kStarsPath[] = "config/Characters/mole_stars.cfg";

    static MoleHole *Create(const char *file, const char *name, int index);
    MoleHole(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    // Deletes its stars through the running game.
    ~MoleHole() override;

    // A finished mole is reported, given back to its pool and the stars reset; then the
    // entity's update.
    void Update() override;
    void Render() override {}
    // The stars at the same place (angles 0), then the hole itself.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;

    void CreateStars();
    // The entity's angles from the vector's components, truncated.
    void Rotate(zo_vector3d angles);
    // A mole still in the hole goes back to its pool first; null leaves the hole free.
    void StartMole(Mole *mole);
    void HitMole();
    void StartStars();
    void ResetMole();
    bool IsOccupied() const;
    bool IsMoleActive() const;
    bool IsMoleHit() const;
    // True once per finished mole.
    bool IsMoleMissed();
    Mole::MoleType GetMoleType() const;
    int GetScoreValue() const;
    // World position of the mole's "head" object; the mole's own position when its
    // model has none; (0, 0, 0) for a free hole.
    zo_vector3d GetMoleHeadPosition() const;

    Mole *GetMole() const { return mMole; }
    MoleStars *GetStars() const { return mStars; }

    Mole *mMole = nullptr;        // borrowed from the game's pools
    MoleStars *mStars = nullptr;  // owned
    bool mFinishedReport = false; // the mole finished since the last read
};
