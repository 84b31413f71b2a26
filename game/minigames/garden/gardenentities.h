// The garden's two plain entities: the guide dog, which idles through three animations
// picked at random, and the plants recorded for the garden, which draw nothing of
// their own.
#pragma once

#include "game/core/entity.h"

class Dog : public WGEntity
{
public:
    static constexpr char source[] = "gardenentities.h";
    static constexpr char AnimWait[] = "chien_Wait";
    static constexpr char AnimSit[] = "chien_Sit";
    static constexpr char AnimPlayful[] = "chien_Playful";

    static Dog *Create(const char *model, const char *name, int index);
    Dog(const char *model, const char *name, int index) : WGEntity(model, name, index) {}
    ~Dog() override {}

    // The entity's frame, then the animation that follows the current one, drawn
    // again every frame.
    void Update() override;
    // Placed, then "chien_Wait" looping.
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;
    // The animation queued for a draw of WGUtils::Rand(0, 100).
    static const char *AnimForDraw(int r);
};

class Plant : public WGEntity
{
public:
    static Plant *Create(const char *model, const char *name, int index);
    Plant(const char *model, const char *name, int index) : WGEntity(model, name, index) {}
    ~Plant() override {}
    void Update() override { WGEntity::Update(); }
    void Render() override {}
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
};
