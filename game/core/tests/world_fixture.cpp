// The game-entity fixture's steps.
#include "game/core/tests/world_fixture.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "game/core/character.h"
#include "game/core/coregame.h"

namespace
{

// An animation of n keys for the object "body".
zo_tscn3d *animation(int32_t keys)
{
    zo_tscn3d *s = zo_scn3d_new();
    // Key k is inserted at position k with k as the first component of its quaternion record. The
    // other components stay 0 except the last, which is 1, so the object does not turn.
    const int32_t i = zo_scn3d_insertobj3d(s, "body", 0, 0, 0);
    for (int32_t k = 0; k < keys; k++) {
        const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
        zo_obj3d_insertquaternanim(&s->obj3d[i], k, &q);
    }
    zo_scn3d_updatenbmaxanim(s);
    return s;
}

} // namespace

// The bitmap part is installed first because writeModel creates a texture, and the base class is
// set up before anything goes on its driver's disc.
void WorldTest::SetUp()
{
    zo_bitmap_install();
    GameTest::SetUp();
    zo_sys_forcetimer(16.0f);
    writeModel();
    addDiscFile("config/Characters/Dizoze_Boy.cfg", "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
    game = new CoreGame;
    game->mBase = zo_base::newbase();
    ASSERT_NE(game->mBase, nullptr);
}

// The list is emptied and the pointer nulled, so a test may call this itself and TearDown can call
// it again without a second delete.
void WorldTest::releaseGame()
{
    for (WGEntity *e : entities)
        delete e;
    entities.clear();
    delete game;
    game = nullptr;
}

void WorldTest::TearDown()
{
    releaseGame();
    zo_sys_forcetimer(0.0f);
    GameTest::TearDown();
}

void WorldTest::writeModel() const
{
    zo_tbase *maker = zo_base_new();
    zo_base_insertmodel(maker, "Boy");
    zo_tmodel *m = zo_base_getnamedmodel(maker, "Boy");
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("boypic", 8, 8, 16), 1);
    zo_scn3d_createbox(scene, "body", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
    m->skin = zo_skin_new();
    zo_skin_setscn3d(zo_base_getworld3d(maker), m->skin, scene);
    const std::pair<const char *, int32_t> anims[] = {{"wait", 10}, {"walk", 20}};
    for (const auto &a : anims) {
        // Each animation is built in a scene of its own, which is freed here as soon as the skin
        // has taken it in.
        zo_tscn3d *s = animation(a.second);
        zo_skin_insertanim(m->skin, s, a.first);
        zo_scn3d_free(s);
    }
    zo_model_save(m, "boy.made");
    zo_base_free(maker);
    // The model is saved as a user file and read back as a disc file. The configuration names
    // "models/boy.mdl", while the disc holds the name with "_wii".
    driver.platform().addDiscFile("models/boy_wii.mdl",
                                  zotest::readFile(driver.platform().userFile("boy.made")));
}

zo_teventbox *WorldTest::addBox(zo_vector3d centre, zo_vector3d half, int id)
{
    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_settype(box, ZO_EVENTBOX_BOX);
    zo_eventbox_setpos(box, centre.x, centre.y, centre.z);
    zo_eventbox_setsize(box, half.x, half.y, half.z);
    zo_eventbox_setcollisionid(box, id);
    zo_eventbox_enable(box);
    zo_base_inserteventbox(game->mBase->getbaseclass(), box);
    return box;
}

void WorldTest::addFloor()
{
    // Centre 100 with half height 100 spans y from 0 to 200, and y grows downward, so the top is
    // at 0.
    addBox({0, 100, 0}, {5000, 100, 5000});
}

Character *WorldTest::makeCharacter(zo_vector3d position, int yaw)
{
    Character *c = Character::Create("config/Characters/Dizoze_Boy.cfg", nullptr, -1);
    if (!c)
        return nullptr;
    // Listed before it is initialised, so releaseGame deletes it even if the test stops early.
    entities.push_back(c);
    c->InitActor();
    c->Init(position, 0, yaw, 0);
    return c;
}

CharacterMode *WorldTest::installMode()
{
    CharacterMode *mode = new CharacterMode;
    // The game takes the mode over, so the caller must not delete the returned pointer. Both its
    // characters are null until the test sets them.
    game->SetRootGame(mode);
    return mode;
}
