// The plain game entities' creation.
#include "game/core/entity.h"

// Builds the plain entities through CreateGameEntity, pairing each type with its own class name as
// text; callers get null when memory runs out.
Entity *Entity::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<Entity>("Entity", file, name, index);
}

ModelEntity *ModelEntity::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<ModelEntity>("ModelEntity", file, name, index);
}

SkyBox *SkyBox::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<SkyBox>("SkyBox", file, name, index);
}
