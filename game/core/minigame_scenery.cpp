// The game-mode base's level scenery: world elements placed on the level's "[Pos]"
// objects and the occluding scenery that turns see-through between camera and players.
#include <cstring>
#include <string>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/minigame.h"
#include "game/core/transparentobject.h"

namespace
{

// Puts scenery on the level held by the hosting game, in two independent groups. A world element
// is loaded first and recorded by name alone; once the base is installed, InitWorldElements finds
// its actor and moves it onto its marker object. Occluding entities are built straight on objects
// of the sector 0 scene, so that scene must already be there when their file is read. Each frame
// HideWorldElements hands them the eye and the player positions. g_pMiniGame is reached by every
// method except the unloading of occluders, and mostly tested for null first.
const char k_posmark[] = "[Pos]";
const char k_elementmark[] = "[Elmt]";
// Collision id of the element models and their actors' cylinders, and the face render
// mode their scenes take.
const int k_elementcollision = 8;
const int k_elementrender = 20;

// Each link of the chain is tested, so a missing hosting game, base, world or sector gives null.
// The callers take null as a scene without objects.
zo_tscn3d *sector0scene()
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tworld3dsector *sector = world && zo_world3d_getnbsector(world) > 0
                                    ? zo_world3d_getindexedsector(world, 0)
                                    : nullptr;
    return sector ? zo_world3d_getsectorscn3d(sector) : nullptr;
}

// Every occurrence of mark, letters compared without case, replaced by with.
std::string replaceall(const char *text, const char *mark, const char *with)
{
    // With "Rock[pos]", the mark "[Pos]" matches at 4 and the text becomes "Rock[Elmt]". The
    // search then goes on at 10, behind the inserted text, so a replacement is never searched
    // again. The mark must not be empty, since an empty one would match everywhere and the loop
    // would not end.
    std::string out(text);
    const size_t n = std::strlen(mark);
    for (size_t at = 0; at + n <= out.size();) {
        if (zo_str_cmpcase(out.substr(at, n).c_str(), mark) == 0) {
            out.replace(at, n, with);
            at += std::strlen(with);
        } else {
            at++;
        }
    }
    return out;
}

// The camera object wins over the hosting game's own mCameraPosition, which serves only while
// there is no camera.
zo_vector3d eyeposition()
{
    if (!g_pMiniGame)
        return zo_vector3d();
    return g_pMiniGame->mCamera ? g_pMiniGame->mCamera->mPosition : g_pMiniGame->mCameraPosition;
}

std::string numbered(const char *key, int n)
{
    // "BoundMax." and 3 give "BoundMax.3", the key form of the occluder file.
    return std::string(key) + std::to_string(n);
}

} // namespace

// For "Rock" the scene is "levels/Elements/Rock.scn" and the element "[Elmt]Rock", which
// InitWorldElements later matches to the object "[Pos]Rock".
void MiniGame::LoadWorldElement(const char *name)
{
    if (!name)
        return;
    std::string path = "levels/Elements/";
    path += name;
    path += ".scn";
    // the path leaves every "[Pos]" out; the element's name keeps it
    for (size_t at; (at = path.find(k_posmark)) != std::string::npos;)
        path.erase(at, std::strlen(k_posmark));
    zo_string element(k_elementmark);
    element.append(name);
    // The element is listed whatever comes of this load; one that has no actor in the base is
    // passed over by InitWorldElements.
    WGUtils::LoadSCNObject(path.c_str(), element.getstrbuffer(), k_elementcollision,
                           k_elementrender);
    if (!mWorldElements)
        mWorldElements = new std::vector<WorldElement>;
    WorldElement cell;
    cell.mName = element;
    mWorldElements->push_back(cell);
}

// Binding comes before placing, because the second pass moves only elements whose actor was found.
void MiniGame::InitWorldElements()
{
    zo_base *base = g_pMiniGame ? g_pMiniGame->mBase : nullptr;
    if (!base || !mWorldElements)
        return;
    for (WorldElement &e : *mWorldElements) {
        // The lookup overwrites an earlier pointer, so calling this again after a new base is
        // installed rebinds the elements.
        e.mActor = base->getnamedactor(e.mName.getstrbuffer());
        if (!e.mActor)
            continue;
        e.mActor->setcolcylinderid(k_elementcollision);
        if (zo_tmodel *model = zo_actor_getmodel(e.mActor->getbaseclass()))
            zo_model_setflagdynamiccollision(model);
    }
    zo_tscn3d *scene = sector0scene();
    // A null scene counts as no objects, which keeps the loop from touching it.
    const int32_t count = scene ? zo_scn3d_getnbobj3d(scene) : 0;
    for (int32_t o = 0; o < count; o++) {
        zo_tobj3d *object = &scene->obj3d[o];
        const char *name = zo_obj3d_getname(object);
        if (!name || zo_str_findcase(name, k_posmark) < 0)
            continue;
        // Only the mark is matched without case: "[pos]Rock" becomes "[Elmt]Rock", but "[Pos]rock"
        // does not place the element "[Elmt]Rock".
        const std::string placed = replaceall(name, k_posmark, k_elementmark);
        float x, y, z;
        zo_obj3d_getpos(object, &x, &y, &z);
        // There is no early exit, so elements sharing a name all move. When several objects give
        // the same name, the last one in the scene decides the position.
        for (WorldElement &e : *mWorldElements)
            if (e.mActor && placed == e.mName.getstrbuffer())
                e.mActor->setpos(x, y, z);
    }
}

// Actors are looked up afresh instead of through mActor, so elements loaded but never bound are
// deleted too.
void MiniGame::UnloadWorldElements()
{
    if (!mWorldElements)
        return;
    zo_base *base = g_pMiniGame ? g_pMiniGame->mBase : nullptr;
    for (WorldElement &e : *mWorldElements)
        if (base)
            g_pMiniGame->DeleteActor(base->getnamedactor(e.mName.getstrbuffer()));
    // The entries go even without a base. The vector itself stays allocated for the next load.
    mWorldElements->clear();
}

// Entries that repeat a name become one entity with several boxes: with "Tree" at entries 0 and 2,
// entry 0 makes the entity and entry 2 adds its box.
void MiniGame::LoadVisibilityOccludingEntity(const char *path)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    if (!field)
        return;
    zo_tscn3d *scene = sector0scene();
    // the entities this file made, by the name of their first entry
    std::vector<std::pair<std::string, VisibilityOccludingEntity *>> made;
    const int count = WGUtils::GetCountFromField(field, "NB");
    // A null scene ends the loop at once instead of returning, so the field is still freed below.
    for (int n = 0; n < count && scene; n++) {
        const char *name = WGUtils::GetStringFromField(field, numbered("Name.", n).c_str());
        zo_tobj3d *object = name ? zo_scn3d_getnamedobj3d(scene, name) : nullptr;
        // An entry without a name or a matching object is skipped and the later numbers are still
        // read.
        if (!object)
            continue;
        const std::string maxkey = numbered("BoundMax.", n), minkey = numbered("BoundMin.", n);
        const zo_vector3d max(WGUtils::GetFloatFromField(field, maxkey.c_str(), 0),
                              WGUtils::GetFloatFromField(field, maxkey.c_str(), 1),
                              WGUtils::GetFloatFromField(field, maxkey.c_str(), 2));
        const zo_vector3d min(WGUtils::GetFloatFromField(field, minkey.c_str(), 0),
                              WGUtils::GetFloatFromField(field, minkey.c_str(), 1),
                              WGUtils::GetFloatFromField(field, minkey.c_str(), 2));
        const bool show =
            WGUtils::GetIntFromField(field, numbered("ShowBounds.", n).c_str(), -1) != 0;
        VisibilityOccludingEntity *entity = nullptr;
        for (const auto &m : made)
            if (m.first == name)
                entity = m.second;
        if (entity) {
            entity->AddBoundingBox(min, max);
            continue;
        }
        entity = new VisibilityOccludingEntity(object, min, max, show);
        if (!entity)
            continue;
        // The local list only borrows the entity for the name search; mOccludingEntities owns it.
        // A second file naming the same object therefore gets an entity of its own.
        made.emplace_back(name, entity);
        mOccludingEntities.push_back(entity);
    }
    zo_field_free(field);
}

void MiniGame::UnloadVisibilityOccludingEntity()
{
    for (VisibilityOccludingEntity *entity : mOccludingEntities)
        delete entity;
    // Emptying the list keeps a later call from deleting the same entities again.
    mOccludingEntities.clear();
}

void MiniGame::HideWorldElements(zo_vector3d position)
{
    const zo_vector3d eye = eyeposition();
    for (VisibilityOccludingEntity *entity : mOccludingEntities)
        entity->Update(position, eye);
}

// Both positions go into a single Update for each entity. Calling the one-player form twice would
// instead update each entity twice in a frame.
void MiniGame::HideWorldElements(zo_vector3d a, zo_vector3d b)
{
    const zo_vector3d eye = eyeposition();
    for (VisibilityOccludingEntity *entity : mOccludingEntities)
        entity->Update(a, b, eye);
}
