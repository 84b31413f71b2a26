// The guide dog's idle animations and the plants' creation.
#include "game/minigames/garden/gardenentities.h"

#include "framework/wg_utils.h"

Dog *Dog::Create(const char *model, const char *name, int index)
{
    return CreateGameEntity<Dog>("Dog", model, name, index);
}

// Splits the draw into 0..29 playful, 30..69 sit and 70 upwards wait. The tests run in ascending
// order, so the second one already excludes values below 30.
const char *Dog::AnimForDraw(int r)
{
    if (r < 30)
        return AnimPlayful;
    if (r < 70)
        return AnimSit;
    return AnimWait;
}

void Dog::Update()
{
    WGEntity::Update();
    PlayAnimAfterCurrentEnds(AnimForDraw(WGUtils::Rand(0, 100)));
}

void Dog::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
    // Gives the dog a current animation, which the one queued by Update then follows.
    PlayAnim(AnimWait, true, true);
}

Plant *Plant::Create(const char *model, const char *name, int index)
{
    return CreateGameEntity<Plant>("Plant", model, name, index);
}
