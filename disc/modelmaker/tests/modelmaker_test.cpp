// The model maker run as the build runs it, on a two-animation model: two runs write
// the same bytes, an entity loads the model, both animations answer and end at the
// lengths their sources give; a malformed source stops it with its file and line and
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "disc/tests/disc_run.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_entity.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/tests/scene_probe.h"
#include "game/core/tests/world_fixture.h"
#include "tests/support/zo_testsupport.h"

namespace fs = std::filesystem;

namespace
{

using Outcome = disc_toolrun;

Outcome makemodels(const std::string &disc, const std::string &user, const std::string &list)
{
    const std::string command = std::string("ZO_VIRTUAL_CLOCK=1 '") + ZO_TEST_MAKEMODELS +
                                "' --disc='" + disc + "' --user='" + user + "' '" + list + "'";
    return disc_runtool(command);
}

const std::string k_good = std::string(ZO_TEST_MODELDATA) + "/good";

struct Ended {
    std::vector<std::string> names;
};

void onEnd(WGEntity *, char *name, void *data)
{
    static_cast<Ended *>(data)->names.push_back(name);
}

} // namespace

class ModelMakerTest : public WorldTest
{
protected:
    // Frames until the animation's end callback runs, played once from its start.
    int framesToEnd(WGEntity *e, const char *anim, Ended &ended)
    {
        ended.names.clear();
        e->SetEndAnimCallback(anim, &onEnd, &ended);
        e->PlayAnim(anim, false, false);
        for (int frame = 1; frame <= 400; frame++) {
            e->Update();
            zo_base_manageactor(game->mBase->getbaseclass(), e->GetActor());
            if (!ended.names.empty())
                return frame;
        }
        return -1;
    }

    // The entity of an entity file of the built disc, with the model the file names (the
    // model of that index for an entity file that names one per index).
    WGEntity *builtEntity(const std::string &config, int index = -1)
    {
        const zotest::bytes text = zotest::readFile(std::string(ZO_TEST_BUILTDISC) + "/" + config);
        driver.platform().addDiscFile(config, text);
        const std::string body(text.begin(), text.end());
        const size_t at = body.find("Name(\"");
        if (at == std::string::npos)
            return nullptr;
        std::string name = body.substr(at + 6, body.find('"', at + 6) - at - 6);
        if (index != -1)
            name += std::to_string(index);
        const std::string model = "models/" + name + "_wii.mdl";
        driver.platform().addDiscFile(
            model, zotest::readFile(std::string(ZO_TEST_BUILTDISC) + "/" + model));
        WGEntity *e = new WGEntity(config.c_str(), nullptr, index);
        entities.push_back(e);
        return e->GetModel() ? e : nullptr;
    }

    // Poses the skin's first scene in world space at the origin on one key of an animation.
    void pose(zo_tskin *skin, int32_t anim, int32_t key)
    {
        zo_tworld3d *world = zo_base_getworld3d(game->mBase->getbaseclass());
        const uint32_t speed = zo_scn3d_getquaternspeed(zo_skin_getscn3d(skin, 0));
        const int32_t start = zo_skin_getanimstart(skin, anim);
        const auto counter = (int32_t)((uint32_t)(start + key) * 65536u / speed);
        zo_skin_process(skin, world, 0, 0, 0, 0, nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 0, -1,
                        counter, 0, 0);
    }
};

TEST_F(ModelMakerTest, TwoRunsWriteTheSameModelThatAnEntityPlays)
{
    zotest::TempDir a("zo_makemodels"), b("zo_makemodels");
    const Outcome first = makemodels(k_good, a.path(), "models.txt");
    ASSERT_EQ(first.status, 0) << first.output;
    const Outcome second = makemodels(k_good, b.path(), "models.txt");
    ASSERT_EQ(second.status, 0) << second.output;
    const zotest::bytes made = zotest::readFile(a.file("models/Hopper_wii.mdl"));
    EXPECT_EQ(made, zotest::readFile(b.file("models/Hopper_wii.mdl")))
        << "the output is the same from build to build";
    ASSERT_GT(made.size(), 8u);
    EXPECT_EQ(std::string(made.begin(), made.begin() + 4), "MDEL");

    driver.platform().addDiscFile("models/Hopper_wii.mdl", made);
    addDiscFile("config/hopper.cfg", "Name(\"Hopper\")\nModel(\"models/Hopper.mdl\")\n");
    WGEntity::m_pClassName = "Animal";
    WGEntity *hopper = new WGEntity("config/hopper.cfg", nullptr, -1);
    WGEntity::m_pClassName = nullptr;
    entities.push_back(hopper);
    ASSERT_NE(hopper->GetModel(), nullptr);
    hopper->InitActor();
    EXPECT_TRUE(hopper->AnimExists("wait"));
    EXPECT_TRUE(hopper->AnimExists("HOP"));
    EXPECT_FALSE(hopper->AnimExists("walk"));

    // one group a animation, under its name; the event keys as written
    zo_tmodel *model = hopper->GetModel();
    ASSERT_EQ(zo_model_getnbgroupanim(model), 2);
    EXPECT_STREQ(zo_model_getgroupanimname(model, 0), "wait");
    EXPECT_STREQ(zo_model_getgroupanimname(model, 1), "hop");
    EXPECT_EQ(zo_model_getgroupanimindexanim(model, 1, 0), 1);
    zo_tskin *skin = zo_model_getskin(model);
    ASSERT_EQ(zo_skin_getnbanim(skin), 2);
    EXPECT_EQ(zo_skin_getanimsize(skin, 0), 12);
    EXPECT_EQ(zo_skin_getanimsize(skin, 1), 30);
    EXPECT_EQ(skin->anim[0].event, 6) << "half the length without an event in the list";
    EXPECT_EQ(skin->anim[1].event, 20);

    // at 16 ms a frame an animation advances 0.4 keys a frame: 12 keys end after about
    // 30 frames, 30 keys after about 75
    Ended ended;
    const int wait = framesToEnd(hopper, "wait", ended);
    EXPECT_GE(wait, 27);
    EXPECT_LE(wait, 33);
    const int hop = framesToEnd(hopper, "hop", ended);
    EXPECT_GE(hop, 72);
    EXPECT_LE(hop, 78);
    EXPECT_EQ(ended.names, std::vector<std::string>{"hop"});
}

// Each case replaces one file of the good sources; the maker names the file and the
// line and writes nothing.
TEST(ModelMaker, AMalformedSourceStopsWithItsFileAndLine)
{
    struct Case {
        const char *file;
        std::string text;
        const char *where; // "file:line:" expected in the report
    };
    const std::string rest = "owy_start()\nobject(\"body\",0,0,0)\nvertex(0,0,0)\nvertex(1,0,0)\n"
                             "vertex(0,1,0)\nface_indexed(0,1,2,\"\")\nowy_end()\n";
    const Case cases[] = {
        {"models.txt", "model(Hopper, hopper.owy)\nanim(wait hopper_wait.owy\n", "models.txt:2:"},
        {"models.txt", "anim(wait, hopper_wait.owy)\n", "models.txt:1:"},
        {"models.txt", "model(Hopper, hopper.owy)\nframes(wait, hopper_wait.owy)\n",
         "models.txt:2:"},
        {"models.txt", "model(Hopper, hopper.owy)\nanim(wait, hopper_wait.owy, 12)\n",
         "models.txt:2:"},
        {"models.txt", "model(Hopper, hopper.owy)\nanim(wait, hopper_wait.owy, x)\n",
         "models.txt:2:"},
        {"models.txt", "\nmodel(Hopper, ../hopper.owy)\n", "models.txt:2:"},
        {"models.txt", "model(Hopper, hopper.owy, 0)\n", "models.txt:1:"},
        {"models.txt", "model(Hopper, hopper.owy, big)\n", "models.txt:1:"},
        {"models.txt", "model(Hopper, hopper.owy, 1000)\n", "models.txt:1:"},
        {"models.txt", "model(Hopper, hopper.owy, 2, 3)\n", "models.txt:1:"},
        {"models.txt",
         "model(Hopper, hopper.owy)\nanim(wait, hopper_wait.owy)\n"
         "anim(WAIT, hopper_hop.owy)\n",
         "models.txt:3:"},
        {"models.txt", "model(Hopper, gone.owy)\n", "gone.owy:"},
        {"hopper.owy", "scene()\nowy_start()\n", "hopper.owy:1:"},
        {"hopper.owy", "owy_start()\nobject(\"body\",0,0,0)\nvertex(0,zero,0)\nowy_end()\n",
         "hopper.owy:3:"},
        {"hopper.owy", "owy_start()\nobject(\"body\",0,0,0)\nvertex(0,0,0\nowy_end()\n",
         "hopper.owy:3:"},
        {"hopper.owy", "owy_start()\nobject(\"body\",0,0,0)\nvertex(0,0,0)\n", "hopper.owy:3:"},
        {"hopper_wait.owy", "owy_start()\nobject(\"body\",0,0,0)\nowy_end()\n",
         "hopper_wait.owy:3:"},
        {"hopper_wait.owy",
         "owy_start()\nobject(\"tail\",0,0,0)\nobject_animquatern(0,0,0,0,0,0,1)\nowy_end()\n",
         "hopper_wait.owy:2:"},
        {"hopper_hop.owy",
         "owy_start()\nobject(\"body\",0,0,0)\nobject_animquatern(0,0,0,0,0,1)\nowy_end()\n",
         "hopper_hop.owy:3:"},
        {"hopper_hop.owy", "owy_start()\nobject_animangle(0,0,0,0,0,0)\nowy_end()\n",
         "hopper_hop.owy:2:"},
        {"hopper_hop.owy", std::string("owy_start()\n") + std::string(600, ' ') + "\n",
         "hopper_hop.owy:2:"},
    };
    for (const Case &c : cases) {
        zotest::TempDir src("zo_modelsrc"), out("zo_makemodels");
        for (const auto &e : fs::directory_iterator(k_good))
            fs::copy_file(e.path(), src.file(e.path().filename().string()));
        zotest::writeFile(src.file("hopper.owy"), rest);
        zotest::writeFile(src.file(c.file), c.text);
        const Outcome r = makemodels(src.path(), out.path(), "models.txt");
        EXPECT_EQ(r.status, 2) << c.file << ": " << c.text << r.output;
        EXPECT_NE(r.output.find(c.where), std::string::npos)
            << "expected " << c.where << " in: " << r.output;
        EXPECT_FALSE(fs::exists(out.file("models/Hopper_wii.mdl"))) << c.where;
    }
    // the same folder with the good sources builds
    zotest::TempDir src("zo_modelsrc"), out("zo_makemodels");
    for (const auto &e : fs::directory_iterator(k_good))
        fs::copy_file(e.path(), src.file(e.path().filename().string()));
    zotest::writeFile(src.file("hopper.owy"), rest);
    const Outcome r = makemodels(src.path(), out.path(), "models.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(out.file("models/Hopper_wii.mdl")));
}

// The sixteen garden avatars of the built disc: each entity file names a model that
// loads with the animations the garden plays.
TEST_F(ModelMakerTest, TheGardenAvatarsOfTheDiscLoadWithWaitAndWalk)
{
    for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++) {
        const std::string file = DizozeGame::GetCharacterFile(i).getstrbuffer();
        const zotest::bytes config = zotest::readFile(std::string(ZO_TEST_BUILTDISC) + "/" + file);
        driver.platform().addDiscFile(file, config);
        const std::string body(config.begin(), config.end());
        const size_t at = body.find("Name(\"");
        ASSERT_NE(at, std::string::npos) << file;
        const std::string name = body.substr(at + 6, body.find('"', at + 6) - at - 6);
        const std::string model = "models/" + name + "_wii.mdl";
        driver.platform().addDiscFile(
            model, zotest::readFile(std::string(ZO_TEST_BUILTDISC) + "/" + model));
        Character *c = DizozeGame::LoadCharacter(i);
        ASSERT_NE(c, nullptr) << file;
        entities.push_back(c);
        ASSERT_NE(c->GetModel(), nullptr) << file;
        EXPECT_STREQ(c->GetModelPath(), model.c_str());
        c->InitActor();
        EXPECT_TRUE(c->AnimExists("wait")) << file;
        EXPECT_TRUE(c->AnimExists("walk")) << file;
    }
}

namespace
{

// The smallest and largest y (growing downward) of an object's posed points.
struct span {
    float top = 0.0f;
    float bottom = 0.0f;
};

bool posedspan(zo_tscn3d *scene, const char *name, span *out)
{
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        if (strcmp(zo_obj3d_getname(o), name) != 0 || !o->pointdst || o->nbpoint <= 0)
            continue;
        out->top = out->bottom = o->pointdst[1];
        for (int32_t p = 1; p < o->nbpoint && p < o->nbwork; p++) {
            out->top = std::min(out->top, o->pointdst[p * 3 + 1]);
            out->bottom = std::max(out->bottom, o->pointdst[p * 3 + 1]);
        }
        return true;
    }
    return false;
}

} // namespace

// The figures of the built disc posed in world space at the ground (y grows downward):
// the body stands on or above the ground, the head is above the body and meets it, in
// every key of the animation the garden plays first.
TEST_F(ModelMakerTest, TheGardenFiguresStandUprightWithTheHeadOnTheBody)
{
    struct figure {
        std::string config; // entity file of the built disc
        const char *anim;
    };
    std::vector<figure> figures;
    for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++)
        figures.push_back({DizozeGame::GetCharacterFile(i).getstrbuffer(), "wait"});
    figures.push_back({"config/Characters/chien_Model.cfg", "chien_Wait"});

    ASSERT_NE(zo_base_getworld3d(game->mBase->getbaseclass()), nullptr);
    for (const figure &f : figures) {
        SCOPED_TRACE(f.config);
        WGEntity *e = builtEntity(f.config);
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        const int32_t anim = zo_skin_getnamedanim(skin, f.anim);
        ASSERT_GE(anim, 0) << f.anim;
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        ASSERT_GT(zo_scn3d_getquaternspeed(scene), 0u);
        for (int32_t key = 0; key < zo_skin_getanimsize(skin, anim); key++) {
            pose(skin, anim, key);
            span head, trunk;
            ASSERT_TRUE(posedspan(scene, "head", &head));
            ASSERT_TRUE(posedspan(scene, "body", &trunk));
            EXPECT_LE(trunk.bottom, 2.0f) << "key " << key << ": the body is under the ground";
            EXPECT_LT(trunk.top, trunk.bottom - 10.0f) << "key " << key;
            EXPECT_LT(head.top, trunk.top) << "key " << key << ": the head is not above the body";
            EXPECT_GE(head.bottom, trunk.top - 1.0f)
                << "key " << key << ": the head is apart from the body";
            EXPECT_LT(head.bottom, trunk.bottom) << "key " << key;
        }
    }
}

namespace
{

// The middle of an object's posed points; false when the scene has no such object.
bool posedmiddle(zo_tscn3d *scene, const char *name, float middle[3])
{
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        if (strcmp(zo_obj3d_getname(o), name) != 0 || !o->pointdst || o->nbpoint <= 0)
            continue;
        middle[0] = middle[1] = middle[2] = 0.0f;
        for (int32_t p = 0; p < o->nbpoint; p++)
            for (int c = 0; c < 3; c++)
                middle[c] += o->pointdst[p * 3 + c] / (float)o->nbpoint;
        return true;
    }
    return false;
}

} // namespace

// The garden avatars and the dowsing stick's of the built disc are figures: legs, a body,
// a head, arms and hands, each a part of its own. Walking, the legs swing against each
// other and each arm against its leg (the figure faces -z): a quarter of the stride in,
// the left foot is ahead and the right arm forward; three quarters in, the other way
// round. Waiting, the feet stay where they stand.
TEST_F(ModelMakerTest, TheGardenFiguresSwingTheirLegsAndArmsAsTheyWalk)
{
    std::vector<std::string> configs;
    for (int i = 0; i < DizozeGame::eNbGardenCharacter + 8; i++)
        configs.push_back(DizozeGame::GetCharacterFile(i).getstrbuffer());
    ASSERT_NE(zo_base_getworld3d(game->mBase->getbaseclass()), nullptr);
    for (const std::string &config : configs) {
        SCOPED_TRACE(config);
        WGEntity *e = builtEntity(config);
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        const int32_t walk = zo_skin_getnamedanim(skin, "walk");
        const int32_t wait = zo_skin_getnamedanim(skin, "wait");
        ASSERT_GE(walk, 0);
        ASSERT_GE(wait, 0);
        const int32_t keys = zo_skin_getanimsize(skin, walk);
        ASSERT_GE(keys, 8);
        const char *const parts[] = {"leg_left", "leg_right", "body",      "head",
                                     "arm_left", "arm_right", "hand_left", "hand_right"};
        float at[8][3];
        for (int32_t quarter : {1, 3}) {
            SCOPED_TRACE(quarter);
            pose(skin, walk, keys * quarter / 4);
            for (int k = 0; k < 8; k++)
                ASSERT_TRUE(posedmiddle(scene, parts[k], at[k])) << parts[k];
            const float ahead = quarter == 1 ? 1.0f : -1.0f; // the left leg's lead
            EXPECT_GT(ahead * (at[1][2] - at[0][2]), 4.0f) << "the legs swing apart";
            EXPECT_GT(ahead * (at[6][2] - at[7][2]), 4.0f) << "the arms swing against the legs";
            EXPECT_LT(at[3][1], at[2][1]) << "the head above the body";
            EXPECT_LT(at[2][1], std::min(at[0][1], at[1][1])) << "the body above the legs";
            EXPECT_GT(std::fabs(at[0][0] - at[1][0]), 5.0f) << "the legs stand apart";
        }
        float first[3], later[3];
        pose(skin, wait, 0);
        ASSERT_TRUE(posedmiddle(scene, "leg_left", first));
        pose(skin, wait, zo_skin_getanimsize(skin, wait) / 2);
        ASSERT_TRUE(posedmiddle(scene, "leg_left", later));
        EXPECT_NEAR(first[0], later[0], 0.5f);
        EXPECT_NEAR(first[2], later[2], 0.5f);
    }
}

namespace
{

// The faces of an object whose first three posed corners turn away from the middle of
// the object's posed points (the outside of a closed shape), and all its faces.
std::pair<int32_t, int32_t> outwardfaces(zo_tscn3d *scene, const char *name)
{
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        if (strcmp(zo_obj3d_getname(o), name) != 0 || !o->pointdst || o->nbpoint <= 0)
            continue;
        float mid[3] = {0.0f, 0.0f, 0.0f};
        for (int32_t p = 0; p < o->nbpoint; p++)
            for (int c = 0; c < 3; c++)
                mid[c] += o->pointdst[p * 3 + c] / (float)o->nbpoint;
        int32_t out = 0;
        for (int32_t f = 0; f < o->nbface; f++) {
            const zo_tobj3dface &face = o->face[f];
            if (face.nbpoint < 3)
                continue;
            const float *q[3];
            for (int k = 0; k < 3; k++)
                q[k] = &o->pointdst[o->facepoint[face.firstfacepoint + k].point * 3];
            const float u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
            const float v[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                u[0] * v[1] - u[1] * v[0]};
            float centre[3] = {0.0f, 0.0f, 0.0f}, away = 0.0f;
            for (int32_t k = 0; k < face.nbpoint; k++)
                for (int c = 0; c < 3; c++)
                    centre[c] += o->pointdst[o->facepoint[face.firstfacepoint + k].point * 3 + c] /
                                 (float)face.nbpoint;
            for (int c = 0; c < 3; c++)
                away += n[c] * (centre[c] - mid[c]);
            if (away > 0.0f)
                out++;
        }
        return {out, o->nbface};
    }
    return {-1, -1};
}

} // namespace

// The kitchen garden's vegetables of the built disc posed in world space at the ground (y
// grows downward). Standing, each stands on the ground; growing, it rises from wholly
// under the ground to standing on it and never goes down on the way; sunk, it is wholly
// under the ground. Every face turns outward.
TEST_F(ModelMakerTest, TheKitchenVegetablesGrowOutOfTheGroundAndStandOnIt)
{
    ASSERT_NE(zo_base_getworld3d(game->mBase->getbaseclass()), nullptr);
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        WGEntity *e = builtEntity(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        ASSERT_GT(zo_scn3d_getquaternspeed(scene), 0u);
        const int32_t idle = zo_skin_getnamedanim(skin, "vegetable_idle");
        const int32_t grow = zo_skin_getnamedanim(skin, "vegetable_growing");
        const int32_t under = zo_skin_getnamedanim(skin, "vegetable_idle_under");
        ASSERT_GE(idle, 0);
        ASSERT_GE(grow, 0);
        ASSERT_GE(under, 0);

        span v;
        for (int32_t key = 0; key < zo_skin_getanimsize(skin, idle); key++) {
            pose(skin, idle, key);
            ASSERT_TRUE(posedspan(scene, "vegetable", &v));
            EXPECT_NEAR(v.bottom, 0.0f, 2.0f) << "standing, key " << key;
            EXPECT_LT(v.top, v.bottom - 10.0f) << "standing, key " << key;
        }
        const int32_t growkeys = zo_skin_getanimsize(skin, grow);
        ASSERT_GT(growkeys, 1);
        float before = 0.0f;
        for (int32_t key = 0; key < growkeys; key++) {
            pose(skin, grow, key);
            ASSERT_TRUE(posedspan(scene, "vegetable", &v));
            if (key == 0)
                EXPECT_GE(v.top, -0.5f) << "growing starts with the vegetable out of the ground";
            else
                EXPECT_LE(v.top, before + 0.01f) << "growing goes down at key " << key;
            before = v.top;
        }
        EXPECT_NEAR(v.bottom, 0.0f, 0.5f) << "grown, it does not stand on the ground";
        EXPECT_LT(v.top, v.bottom - 10.0f);
        for (int32_t key = 0; key < zo_skin_getanimsize(skin, under); key++) {
            pose(skin, under, key);
            ASSERT_TRUE(posedspan(scene, "vegetable", &v));
            EXPECT_GE(v.top, -0.5f) << "sunk, it shows above the ground at key " << key;
        }

        pose(skin, idle, 0);
        const std::pair<int32_t, int32_t> faces = outwardfaces(scene, "vegetable");
        ASSERT_GT(faces.second, 0);
        EXPECT_EQ(faces.first, faces.second) << "faces turned inward";
    }
}

// Fruit harvesting's costumes (characters 24 to 31) as the game draws them: scaled by 0.3,
// with the basket's rim hung 28 above the feet. In every key of Idle and Run the rim is
// at the body, under its top, and the whole head is above the rim, so the basket hangs
// at the figure's front and never over its head.
TEST_F(ModelMakerTest, TheFruitHarvestingCostumesHoldTheBasketUnderTheHead)
{
    const float rim = -28.0f / 0.3f; // in the model's own units
    for (int i = 24; i < 32; i++) {
        const std::string config = DizozeGame::GetCharacterFile(i).getstrbuffer();
        SCOPED_TRACE(config);
        ASSERT_NE(config.find("_FH"), std::string::npos);
        WGEntity *e = builtEntity(config);
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        for (const char *name : {"Idle", "Run"}) {
            const int32_t anim = zo_skin_getnamedanim(skin, name);
            ASSERT_GE(anim, 0) << name;
            for (int32_t key = 0; key < zo_skin_getanimsize(skin, anim); key++) {
                pose(skin, anim, key);
                span head, trunk;
                ASSERT_TRUE(posedspan(scene, "head", &head));
                ASSERT_TRUE(posedspan(scene, "body", &trunk));
                EXPECT_LT(head.bottom, rim) << name << " key " << key << ": the rim is on the head";
                EXPECT_LT(trunk.top, rim) << name << " key " << key << ": the rim is over the body";
                EXPECT_GT(trunk.bottom, rim) << name << " key " << key;
            }
        }
    }
}

// Whack-a-mole's moles of the built disc, up in their hole (every key of the look-around,
// posed at the hole's point): each fills the hole across, at least 7/10 of its width, and
// stays within the circle the hole's square keeps whatever turn the game gives the hole,
// so no corner of the mole stands out over the grass beside it.
TEST_F(ModelMakerTest, TheMolesFillTheirHoleWhenUp)
{
    WGEntity *hole = builtEntity("config/Objects/mole_hole.cfg");
    ASSERT_NE(hole, nullptr);
    zotest::Extent rim;
    ASSERT_TRUE(
        zotest::extentOf(zo_skin_getscn3d(zo_model_getskin(hole->GetModel()), 0), "hole", &rim));
    const float width = std::min(rim.hi[0] - rim.lo[0], rim.hi[2] - rim.lo[2]);
    ASSERT_GT(width, 10.0f);
    for (const char *kind : {"brown", "pink", "black"}) {
        SCOPED_TRACE(kind);
        WGEntity *e = builtEntity(std::string("config/Characters/mole_") + kind + ".cfg", 0);
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        const int32_t idle = zo_skin_getnamedanim(skin, "mole_idle");
        ASSERT_GE(idle, 0);
        for (int32_t key = 0; key < zo_skin_getanimsize(skin, idle); key++) {
            pose(skin, idle, key);
            float across = 0.0f, reach = 0.0f;
            for (int32_t i = 0; i < scene->nbobj3d; i++) {
                const zo_tobj3d &o = scene->obj3d[i];
                float lo = 1e9f, hi = -1e9f;
                for (int32_t p = 0; o.pointdst && p < o.nbpoint && p < o.nbwork; p++) {
                    const float x = o.pointdst[p * 3], z = o.pointdst[p * 3 + 2];
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                    reach = std::max(reach, std::sqrt(x * x + z * z));
                }
                across = std::max(across, hi - lo);
            }
            EXPECT_GE(across, 0.7f * width) << "key " << key << ": small in its hole";
            EXPECT_LE(reach, width / 2.0f) << "key " << key << ": wider than its hole";
        }
    }
}

// Whack-a-mole's moles, hole and hit stars of the built disc are shapes lit from above
// and the front, as the game shows them (the moles turned to the camera, the stars seen
// from +z): every face in a tone of one of the model's own colours, each lit colour in
// several tones, its faces turned up or toward the camera lighter than those turned down
// or away.
TEST_F(ModelMakerTest, TheMolesTheirHoleAndTheStarsAreLitFromAbove)
{
    using zotest::Colour;
    const Colour face = {240, 190, 170}, eye = {40, 30, 30}, glint = {255, 255, 255};
    const Colour earth = {125, 90, 55}, earthShade = {100, 80, 60}, opening = {45, 30, 20};
    const Colour gold = {250, 220, 40};
    void (*seenFromBehind)(float n[3]) = [](float n[3]) { n[0] = -n[0], n[2] = -n[2]; };
    const struct {
        std::string config;
        int index; // the pool index of an entity file that names a model per index
        std::vector<Colour> colours, lit;
        void (*shown)(float n[3]);
    } models[] = {
        {"config/Characters/mole_brown.cfg",
         0,
         {{130, 80, 40}, face, {220, 90, 120}, eye, glint},
         {{130, 80, 40}, face, {220, 90, 120}, eye},
         nullptr},
        {"config/Characters/mole_pink.cfg",
         0,
         {{240, 150, 190}, face, {190, 50, 90}, eye, glint},
         {{240, 150, 190}, face, {190, 50, 90}, eye},
         nullptr},
        {"config/Characters/mole_black.cfg",
         0,
         {{55, 55, 70}, face, {220, 90, 120}, eye, glint},
         {{55, 55, 70}, face, {220, 90, 120}, eye},
         nullptr},
        {"config/Objects/mole_hole.cfg",
         -1,
         {earth, earthShade, opening},
         {earth, earthShade},
         nullptr},
        {"config/Characters/mole_stars.cfg", -1, {gold}, {gold}, seenFromBehind},
    };
    for (const auto &m : models) {
        SCOPED_TRACE(m.config);
        WGEntity *e = builtEntity(m.config, m.index);
        ASSERT_NE(e, nullptr);
        zo_tscn3d *scene = zo_skin_getscn3d(zo_model_getskin(e->GetModel()), 0);
        ASSERT_NE(scene, nullptr);
        const zotest::Lighting lighting = zotest::lightingOf(scene, m.colours, m.shown);
        zotest::expectLitFromAbove(lighting, m.lit, m.config.c_str());
    }
}

// Fruit harvesting's costumes of the built disc are figures lit from above and the front:
// every face in a tone of the costume's own colours (coat, trousers, shoes, skin, hair,
// eyes), the coat, the trousers and the skin each in several tones, their faces turned up
// or toward the camera lighter than those turned down or away.
TEST_F(ModelMakerTest, TheFruitHarvestingCostumesAreLitFromAbove)
{
    using zotest::Colour;
    const Colour trousers = {60, 65, 95}, shoe = {80, 55, 35}, skin = {240, 200, 160},
                 eye = {40, 30, 30};
    const struct {
        const char *config;
        Colour coat, hair;
    } costumes[] = {
        {"config/Characters/boy1_FH.cfg", {70, 120, 200}, {110, 70, 35}},
        {"config/Characters/boy1_FH_alt.cfg", {200, 80, 60}, {60, 40, 25}},
        {"config/Characters/Girl1_FH.cfg", {220, 110, 170}, {170, 110, 45}},
        {"config/Characters/Girl1_FH_alt.cfg", {130, 90, 200}, {90, 50, 30}},
        {"config/Characters/Jardinier_FH.cfg", {60, 140, 70}, {130, 120, 110}},
        {"config/Characters/Jardinier_FH_alt.cfg", {150, 120, 50}, {95, 60, 30}},
        {"config/Characters/Jardiniere_FH.cfg", {230, 170, 60}, {200, 160, 90}},
        {"config/Characters/Jardiniere_FH_alt.cfg", {90, 170, 170}, {120, 70, 40}},
    };
    for (const auto &c : costumes) {
        SCOPED_TRACE(c.config);
        WGEntity *e = builtEntity(c.config);
        ASSERT_NE(e, nullptr);
        zo_tscn3d *scene = zo_skin_getscn3d(zo_model_getskin(e->GetModel()), 0);
        ASSERT_NE(scene, nullptr);
        const zotest::Lighting lighting =
            zotest::lightingOf(scene, {c.coat, trousers, shoe, skin, c.hair, eye});
        zotest::expectLitFromAbove(lighting, {c.coat, trousers, skin}, c.config);
    }
}
