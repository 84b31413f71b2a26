// The game's plain entities (Entity, ModelEntity, SkyBox) and the creation step every
// game entity shares: the class name the entity base reads while it names the actor is
// set just around the construction.
#pragma once

#include "framework/wg_entity.h"

// A new T built from the entity configuration file, or null when the allocation fails
// (the entity allocator answers null instead of throwing, and no constructor runs
// then). The class name is reset in either case.
template <class T>
T *CreateGameEntity(const char *className, const char *file, const char *name, int index)
{
    WGEntity::m_pClassName = className;
    T *entity = new T(file, name, index);
    WGEntity::m_pClassName = nullptr;
    return entity;
}

class Entity : public WGEntity
{
public:
    static Entity *Create(const char *file, const char *name, int index);
    Entity(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    ~Entity() override {}
    void Update() override { WGEntity::Update(); }
    // Draws nothing, the shadow included.
    void Render() override {}
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
};

class ModelEntity : public WGEntity
{
public:
    static ModelEntity *Create(const char *file, const char *name, int index);
    ModelEntity(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    ~ModelEntity() override {}
    void Update() override { WGEntity::Update(); }
    void Render() override {}
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
};

class SkyBox : public WGEntity
{
public:
    static SkyBox *Create(const char *file, const char *name, int index);
    SkyBox(const char *file, const char *name, int index) : WGEntity(file, name, index) {}
    ~SkyBox() override {}
    void Update() override { WGEntity::Update(); }
    void Render() override {}
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
};
