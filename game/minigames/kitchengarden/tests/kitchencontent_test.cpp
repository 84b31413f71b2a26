// The kitchen garden's content on the built disc: every costume the mode loads answers
// the gardener's animations and holds the hand dummy of each vegetable, which those
// animations carry with the hands; the grab bends the figure at the hips toward the
// vegetable in front of it and holds it between the hands; each vegetable model answers
// the growing, standing and sunk animations, its faces shaded by the light, and the
// sprite sets the generic file lists hold the bags and vegetables the HUD shows; the
// vegetables' colours stand apart from the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_sprite.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/tests/scene_probe.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/kitchengarden/kitchenfield.h"
#include "game/minigames/kitchengarden/kitchensettings.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"

namespace
{

std::string readBuilt(const std::string &name)
{
    std::ifstream in(std::string(ZO_TEST_GAMEDISC) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KitchenContent : public WorldTest
{
protected:
    bool copy(const std::string &name)
    {
        const std::string bytes = readBuilt(name);
        if (bytes.empty())
            return false;
        addDiscFile(name, bytes);
        return true;
    }
    // The built entity file and the model it names copied into the test's disc; the
    // entity made from it.
    Entity *load(const std::string &config)
    {
        const std::string text = readBuilt(config);
        if (text.empty())
            return nullptr;
        addDiscFile(config, text);
        const size_t from = text.find("Model(\"");
        if (from == std::string::npos)
            return nullptr;
        std::string model = text.substr(from + 7, text.find('"', from + 7) - from - 7);
        model.replace(model.rfind(".mdl"), 4, "_wii.mdl");
        const std::string bytes = readBuilt(model);
        if (bytes.empty())
            return nullptr;
        addDiscFile(model, bytes);
        Entity *e = Entity::Create(config.c_str(), nullptr, -1);
        if (e) {
            entities.push_back(e);
            e->InitActor();
        }
        return e;
    }
};

TEST_F(KitchenContent, CostumesAnswerTheGardenersAnimationsAndHoldEachHandDummy)
{
    const KitchenPatch::VegetableType kinds[] = {KitchenPatch::eCabbage, KitchenPatch::eRadish,
                                                 KitchenPatch::eCarrot};
    for (int costume = 48; costume <= 55; costume++) {
        SCOPED_TRACE(costume);
        Entity *e = load(DizozeGame::GetCharacterFile(costume).getstrbuffer());
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetModel(), nullptr);
        for (const char *a : {"grab", "idle_empty", "idle_full", "run_empty", "run_full"})
            EXPECT_TRUE(e->AnimExists(a)) << a;
        for (KitchenPatch::VegetableType kind : kinds) {
            const WEString dummy = KitchenSettings::DummyName(e->mModelName.getstrbuffer(), kind);
            ASSERT_NE(dummy.getstrbuffer()[0], 0) << "model " << e->mModelName.getstrbuffer();
            EXPECT_NE(e->GetObjectFromModel(dummy.getstrbuffer()), nullptr) << dummy.getstrbuffer();
        }
    }
}

// A picked vegetable hangs from the hand dummy, so each dummy moves with the hands in
// every animation the gardener plays: in each key it sits at one place below the hands'
// middle as its own turn (the key's quaternion read as the scene display reads it) carries
// that place; in the grab the hands turn alike and the dummy turns with them, and the
// reach carries it along.
TEST_F(KitchenContent, HandDummiesFollowTheHandsInEveryAnimation)
{
    const KitchenPatch::VegetableType kinds[] = {KitchenPatch::eCabbage, KitchenPatch::eRadish,
                                                 KitchenPatch::eCarrot};
    for (int costume = 48; costume <= 55; costume++) {
        SCOPED_TRACE(costume);
        Entity *e = load(DizozeGame::GetCharacterFile(costume).getstrbuffer());
        ASSERT_NE(e, nullptr);
        zo_tmodel *model = e->GetModel();
        ASSERT_NE(model, nullptr);
        zo_tskin *skin = zo_model_getskin(model);
        ASSERT_NE(skin, nullptr);
        zo_tobj3d *left = e->GetObjectFromModel("hand_left");
        zo_tobj3d *right = e->GetObjectFromModel("hand_right");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        for (KitchenPatch::VegetableType kind : kinds) {
            const WEString name = KitchenSettings::DummyName(e->mModelName.getstrbuffer(), kind);
            zo_tobj3d *dummy = e->GetObjectFromModel(name.getstrbuffer());
            ASSERT_NE(dummy, nullptr) << name.getstrbuffer();
            ASSERT_EQ(dummy->nbquatern, left->nbquatern) << name.getstrbuffer();
            ASSERT_EQ(dummy->nbquatern, right->nbquatern) << name.getstrbuffer();
            for (const char *a : {"grab", "idle_empty", "idle_full", "run_empty", "run_full"}) {
                SCOPED_TRACE(a);
                const bool grab = std::string(a) == "grab";
                const int32_t group = zo_model_getnamedgroupanim(model, a);
                ASSERT_GE(group, 0);
                const int32_t anim = zo_model_getgroupanimindexanim(model, group, 0);
                const int32_t start = zo_skin_getanimstart(skin, anim);
                const int32_t size = zo_skin_getanimsize(skin, anim);
                ASSERT_GT(size, 0);
                ASSERT_LE(start + size, dummy->nbquatern);
                float place[3] = {0.0f, 0.0f, 0.0f}, travel = 0.0f;
                const zo_teng3dquatern &first = dummy->quatern[start];
                for (int32_t k = start; k < start + size; k++) {
                    const zo_teng3dquatern &d = dummy->quatern[k], &l = left->quatern[k],
                                           &r = right->quatern[k];
                    if (grab) {
                        for (const zo_teng3dquatern *h : {&l, &r}) {
                            EXPECT_NEAR(d.qx, h->qx, 1e-3f) << "key " << k - start;
                            EXPECT_NEAR(d.qy, h->qy, 1e-3f) << "key " << k - start;
                            EXPECT_NEAR(d.qz, h->qz, 1e-3f) << "key " << k - start;
                            EXPECT_NEAR(d.qw, h->qw, 1e-3f) << "key " << k - start;
                        }
                    }
                    // the dummy's turn undone from its offset to the hands' middle: the
                    // same place in every key when the dummy rides on the hands
                    zo_teng3dmatrix turn;
                    zo_eng3d_quaterntomatrix(&d, &turn);
                    const float off[3] = {d.x - 0.5f * (l.x + r.x), d.y - 0.5f * (l.y + r.y),
                                          d.z - 0.5f * (l.z + r.z)};
                    float at[3];
                    for (int c = 0; c < 3; c++)
                        at[c] = turn.cell[c] * off[0] + turn.cell[3 + c] * off[1] +
                                turn.cell[6 + c] * off[2];
                    for (int c = 0; c < 3; c++) {
                        if (k == start)
                            place[c] = at[c];
                        EXPECT_NEAR(at[c], place[c], 0.05f) << "key " << k - start << " axis " << c;
                    }
                    travel = std::fmax(travel, std::fabs(d.y - first.y) + std::fabs(d.z - first.z));
                }
                // a vegetable's pivot is its base: the dummy lies below the hands' middle
                EXPECT_NEAR(place[0], 0.0f, 0.05f);
                EXPECT_GT(place[1], 10.0f) << "the vegetable's base under the hands";
                EXPECT_NEAR(place[2], 0.0f, 0.05f);
                if (grab) {
                    EXPECT_GT(travel, 40.0f) << "the reach carries the hands";
                }
            }
        }
    }
}

// A gardener turned by a yaw, as the game turns a walker: the back vector is (0, 0, 1)
// turned by the yaw with the engine's point rotation, and the walker heads the other way.
// Posed points are read in the walker's own terms: ahead of it, across it (to its side)
// and up.
struct Walker {
    int32_t yaw;
    float back[3];

    explicit Walker(int32_t y) : yaw(y)
    {
        zo_eng3d_rotatepoint3d(0.0f, 0.0f, 1.0f, 0, yaw, 0, &back[0], &back[1], &back[2]);
    }
    float ahead(const float *p) const { return -(p[0] * back[0] + p[2] * back[2]); }
    float across(const float *p) const { return p[0] * back[2] - p[2] * back[0]; }
};

// A box of posed points in the walker's terms.
struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f}; // ahead, across, up

    void add(const Walker &w, const float *p)
    {
        const float v[3] = {w.ahead(p), w.across(p), -p[1]};
        for (int c = 0; c < 3; c++)
            lo[c] = std::fmin(lo[c], v[c]), hi[c] = std::fmax(hi[c], v[c]);
    }
    bool empty() const { return lo[0] > hi[0]; }
    float middle(int c) const { return 0.5f * (lo[c] + hi[c]); }
};

// The posed points of a scene's object; with `end` 1 or -1 only those at the top or the
// bottom of the object at rest (its least or greatest object-space y).
bool posedBox(zo_tscn3d *scene, const char *name, const Walker &w, Box *out, int end = 0)
{
    zo_tobj3d *o = zo_scn3d_getnamedobj3d(scene, name);
    if (!o || !o->pointdst || !o->point)
        return false;
    const int32_t n = std::min(o->nbpoint, o->nbwork);
    float top = 1e9f, bottom = -1e9f;
    for (int32_t p = 0; p < n; p++)
        top = std::fmin(top, o->point[p * 3 + 1]), bottom = std::fmax(bottom, o->point[p * 3 + 1]);
    for (int32_t p = 0; p < n; p++) {
        const float y = o->point[p * 3 + 1];
        if ((end == 1 && y > top + 0.01f) || (end == -1 && y < bottom - 0.01f))
            continue;
        out->add(w, &o->pointdst[p * 3]);
    }
    return !out->empty();
}

// The gardener and its picked vegetable as the display pass draws them while the grab
// holds it (from 30 to 60 per cent of the grab, from the link to the stow): the gardener
// at the origin, turned by the walker's yaw, and the vegetable posed on its hand dummy
// with the gardener's angles and key.
struct HeldPose {
    int32_t key;
    Box body, bodyTop, head, headBottom, vegetable;
    bool hands = false; // the figure has hands, posed below
    Box handLeft, handRight;
};

class HeldVegetable : public KitchenContent
{
protected:
    // Every key of the holding part of the grab, for each costume and vegetable kind;
    // false when something could not be loaded.
    bool poseAll(const Walker &w,
                 const std::function<void(int costume, int kind, const HeldPose &)> &check)
    {
        const char *const kinds[] = {"cabbage", "radish", "carrot"};
        Entity *vegetables[KitchenPatch::eTypeCount];
        for (int t = 0; t < KitchenPatch::eTypeCount; t++) {
            vegetables[t] = load(std::string("config/Objects/") + kinds[t] + ".cfg");
            if (!vegetables[t])
                return false;
        }
        zo_tworld3d *world = zo_base_getworld3d(game->mBase->getbaseclass());
        for (int costume = 48; costume <= 55; costume++) {
            Entity *e = load(DizozeGame::GetCharacterFile(costume).getstrbuffer());
            if (!e || !e->GetModel())
                return false;
            zo_tskin *skin = zo_model_getskin(e->GetModel());
            zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
            const int32_t grab = zo_skin_getnamedanim(skin, "grab");
            const uint32_t speed = scene ? zo_scn3d_getquaternspeed(scene) : 0;
            if (grab < 0 || speed == 0)
                return false;
            const int32_t start = zo_skin_getanimstart(skin, grab),
                          size = zo_skin_getanimsize(skin, grab);
            for (int t = 0; t < KitchenPatch::eTypeCount; t++) {
                const WEString name = KitchenSettings::DummyName(e->mModelName.getstrbuffer(),
                                                                 KitchenPatch::VegetableType(t));
                zo_tobj3d *dummy = e->GetObjectFromModel(name.getstrbuffer());
                zo_tskin *carried = zo_model_getskin(vegetables[t]->GetModel());
                zo_tscn3d *held = zo_skin_getscn3d(carried, 0);
                if (!dummy || !held)
                    return false;
                const auto dummyIndex = int32_t(dummy - scene->obj3d);
                // objects placed through the scene matrix, as an installed base's models
                scene->flags |= ZO_SCN3D_MATRIX;
                held->flags |= ZO_SCN3D_MATRIX;
                for (int32_t key = (3 * size + 9) / 10; key * 10 <= 6 * size; key++) {
                    const auto counter = int32_t(uint32_t(start + key) * 65536u / speed);
                    zo_skin_process(skin, world, 0, 0, w.yaw, 0, nullptr, nullptr, 0.0f, 0.0f, 0.0f,
                                    1.0f, 0, -1, counter, 0, 0);
                    zo_skin_process(carried, world, 0, 0, w.yaw, 0, nullptr, skin, 0.0f, 0.0f, 0.0f,
                                    1.0f, 0, dummyIndex, counter, 0, 4);
                    HeldPose pose;
                    pose.key = key;
                    if (!posedBox(scene, "body", w, &pose.body) ||
                        !posedBox(scene, "body", w, &pose.bodyTop, 1) ||
                        !posedBox(scene, "head", w, &pose.head) ||
                        !posedBox(scene, "head", w, &pose.headBottom, -1) ||
                        !posedBox(held, "vegetable", w, &pose.vegetable))
                        return false;
                    pose.hands = posedBox(scene, "hand_left", w, &pose.handLeft) &&
                                 posedBox(scene, "hand_right", w, &pose.handRight);
                    check(costume, t, pose);
                }
            }
        }
        return true;
    }
};

// The grab bends the figure toward the vegetable in front of the walker: the head
// stays on the body's top as the body leans ahead, and the vegetable is pulled up in
// front of the figure and under the chin: its box lies below the head, across the
// figure's middle and ahead of it (its back beyond the upright figure's middle), so a
// vegetable does not swallow the figure. Two yaws, so that neither axis of the ground
// stands in for the heading.
TEST_F(HeldVegetable, TheGrabBendsTheFigureForwardOverTheVegetableItHolds)
{
    for (int32_t yaw : {0, 1000, 5000}) {
        SCOPED_TRACE(yaw);
        int32_t checked = 0;
        const bool posed = poseAll(Walker(yaw), [&](int costume, int kind, const HeldPose &p) {
            SCOPED_TRACE(testing::Message()
                         << "costume " << costume << " kind " << kind << " key " << p.key);
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(p.headBottom.middle(c), p.bodyTop.middle(c), 1.0f)
                    << "axis " << c << ": the head is off the body's top";
            EXPECT_GT(p.bodyTop.middle(0), 10.0f) << "the body leans back";
            EXPECT_GT(p.head.middle(0), 10.0f) << "the head stays back";
            EXPECT_LE(p.vegetable.hi[2], p.head.lo[2] + 0.5f) << "over the chin";
            EXPECT_NEAR(p.vegetable.middle(1), 0.0f, 1.0f) << "off the figure's middle";
            EXPECT_GE(p.vegetable.lo[0], 0.0f) << "round the body or behind it";
            checked++;
        });
        EXPECT_TRUE(posed) << "a costume, a vegetable or an animation is missing";
        EXPECT_GT(checked, 0);
    }
}

// The picked vegetable is drawn between the gardener's hands while the grab holds it: the
// middle of its drawn box lies within 4 units (about a pixel from the play camera) of the
// hands' middle in every key, costume and kind, and the hands lie at its two sides, across
// the figure. Two yaws, so that neither axis of the ground stands in for the heading.
TEST_F(HeldVegetable, TheHeldVegetableSitsBetweenTheHands)
{
    for (int32_t yaw : {0, 1000, 5000}) {
        SCOPED_TRACE(yaw);
        int32_t checked = 0;
        const bool posed = poseAll(Walker(yaw), [&](int costume, int kind, const HeldPose &p) {
            SCOPED_TRACE(testing::Message()
                         << "costume " << costume << " kind " << kind << " key " << p.key);
            ASSERT_TRUE(p.hands) << "the gardener has no hands";
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(p.vegetable.middle(c),
                            0.5f * (p.handLeft.middle(c) + p.handRight.middle(c)), 4.0f)
                    << "axis " << c;
            const float l = p.handLeft.middle(1), r = p.handRight.middle(1);
            EXPECT_LT(std::fmin(l, r), p.vegetable.middle(1) - 5.0f) << "a hand at one side";
            EXPECT_GT(std::fmax(l, r), p.vegetable.middle(1) + 5.0f) << "a hand at the other";
            // the hands hold the widest vegetable, the cabbage, at its sides
            if (kind == KitchenPatch::eCabbage) {
                EXPECT_LE(std::fmin(std::fabs(l), std::fabs(r)) -
                              0.5f * (p.vegetable.hi[1] - p.vegetable.lo[1]),
                          12.0f);
            }
            checked++;
        });
        EXPECT_TRUE(posed) << "a costume, a vegetable or an animation is missing";
        EXPECT_GT(checked, 0);
    }
}

// A linked vegetable is posed at its gardener's animation key (the display pass hands an
// attached actor its carrier's counter), which may be any key of the gardener's
// animations: the grab's, or the idle's or run's it plays in the frame of the link and
// blends from. At every such key each vegetable stands as it stands on its cell (the
// first key of its standing animation), neither sunk nor growing.
TEST_F(KitchenContent, AHeldVegetableStandsStillAtEveryKeyOfTheGardener)
{
    zo_tworld3d *world = zo_base_getworld3d(game->mBase->getbaseclass());
    int32_t keys = 0;
    for (int costume = 48; costume <= 55; costume++) {
        Entity *e = load(DizozeGame::GetCharacterFile(costume).getstrbuffer());
        ASSERT_NE(e, nullptr);
        zo_tskin *skin = zo_model_getskin(e->GetModel());
        for (int32_t a = 0; a < zo_skin_getnbanim(skin); a++)
            keys = std::max(keys, zo_skin_getanimstart(skin, a) + zo_skin_getanimsize(skin, a));
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        ASSERT_NE(scene, nullptr);
        for (const char *kind : {"cabbage", "radish", "carrot"}) {
            SCOPED_TRACE(kind);
            Entity *v = load(std::string("config/Objects/") + kind + ".cfg");
            ASSERT_NE(v, nullptr);
            zo_tskin *vskin = zo_model_getskin(v->GetModel());
            zo_tscn3d *vscene = zo_skin_getscn3d(vskin, 0);
            ASSERT_EQ(zo_scn3d_getquaternspeed(vscene), zo_scn3d_getquaternspeed(scene))
                << "the vegetable's keys run at the gardener's pace";
        }
    }
    ASSERT_GE(keys, 168) << "grab, idle and run keys";
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        Entity *v = load(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(v, nullptr);
        zo_tskin *skin = zo_model_getskin(v->GetModel());
        zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
        const uint32_t speed = zo_scn3d_getquaternspeed(scene);
        ASSERT_GT(speed, 0u);
        scene->flags |= ZO_SCN3D_MATRIX;
        const Walker w(0);
        auto posed = [&](int32_t key) {
            zo_skin_process(skin, world, 0, 0, 0, 0, nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 0,
                            -1, int32_t(uint32_t(key) * 65536u / speed), 0, 0);
            Box b;
            posedBox(scene, "vegetable", w, &b);
            return b;
        };
        const int32_t idle = zo_skin_getnamedanim(skin, "vegetable_idle");
        ASSERT_GE(idle, 0);
        const Box standing = posed(zo_skin_getanimstart(skin, idle));
        ASSERT_FALSE(standing.empty());
        ASSERT_NEAR(standing.lo[2], 0.0f, 0.5f) << "standing on the ground";
        for (int32_t key = 0; key < keys; key++) {
            const Box b = posed(key);
            ASSERT_FALSE(b.empty());
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(b.lo[c], standing.lo[c], 0.01f) << "key " << key << " axis " << c;
                EXPECT_NEAR(b.hi[c], standing.hi[c], 0.01f) << "key " << key << " axis " << c;
            }
        }
    }
}

// A held vegetable is drawn at its own model's size on the gardener's hand: across the
// gardener (seen from the front or the back) it is at most as wide as the figure, so the
// figure still shows around what it carries.
TEST_F(HeldVegetable, AHeldVegetableIsNoWiderThanTheGardener)
{
    int32_t checked = 0;
    const bool posed = poseAll(Walker(1000), [&](int costume, int kind, const HeldPose &p) {
        SCOPED_TRACE(testing::Message()
                     << "costume " << costume << " kind " << kind << " key " << p.key);
        const float figure = std::fmax(p.body.hi[1] - p.body.lo[1], p.head.hi[1] - p.head.lo[1]);
        EXPECT_LE(p.vegetable.hi[1] - p.vegetable.lo[1], figure + 1.0f);
        checked++;
    });
    EXPECT_TRUE(posed) << "a costume, a vegetable or an animation is missing";
    EXPECT_GT(checked, 0);
}

TEST_F(KitchenContent, VegetablesAnswerGrowingStandingAndSunk)
{
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        Entity *e = load(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetModel(), nullptr);
        for (const char *a :
             {KitchenField::kGrowAnim, KitchenField::kIdleAnim, KitchenField::kUnderAnim})
            EXPECT_TRUE(e->AnimExists(a)) << a;
    }
}

// The colours the faces of a scene's object draw with.
std::set<zotest::Colour> objectColours(zo_tscn3d *scene, const char *name)
{
    std::set<zotest::Colour> colours;
    zo_tobj3d *o = zo_scn3d_getnamedobj3d(scene, name);
    for (int32_t f = 0; o && f < zo_obj3d_getnbface(o); f++) {
        int32_t a, r, g, b;
        zo_obj3d_getfacecolor(o, f, 0, &a, &r, &g, &b);
        colours.insert({r, g, b});
    }
    return colours;
}

// Every colour a vegetable draws with stands apart from the lawn around the patch (a
// carried vegetable crosses it) and from the patch's earth: its channels differ from
// theirs by 120 or more, added up.
TEST_F(KitchenContent, VegetablesStandApartFromTheLawnAndTheEarth)
{
    const std::string level = "levels/KitchenDizoze/kitchengarden.scn";
    ASSERT_TRUE(copy(level));
    zo_tscn3d *garden = zo_scn3d_load(level.c_str());
    ASSERT_NE(garden, nullptr);
    std::set<zotest::Colour> ground = objectColours(garden, "lawn");
    const std::set<zotest::Colour> earth = objectColours(garden, "patch");
    zo_scn3d_free(garden);
    ASSERT_FALSE(ground.empty());
    ASSERT_FALSE(earth.empty());
    ground.insert(earth.begin(), earth.end());
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        Entity *e = load(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(e, nullptr);
        std::set<zotest::Colour> colours;
        zotest::drawnColours(zo_skin_getscn3d(zo_model_getskin(e->GetModel()), 0), &colours);
        ASSERT_FALSE(colours.empty());
        for (const zotest::Colour &c : colours)
            for (const zotest::Colour &g : ground) {
                const int32_t apart =
                    std::abs(c[0] - g[0]) + std::abs(c[1] - g[1]) + std::abs(c[2] - g[2]);
                EXPECT_GE(apart, 120) << "(" << c[0] << ", " << c[1] << ", " << c[2] << ") beside ("
                                      << g[0] << ", " << g[1] << ", " << g[2] << ")";
            }
    }
}

// The vegetables are shaded by a light above, to the left and in front (toward -z, where
// the camera stands): the faces of one colour come in several tones, and among the faces
// of one colour a brighter tone always faces the light more than a darker one (its face
// normal, (q1 - q0) x (q2 - q0), nearer the light's way). Each vegetable shows at least
// two colours shaded so.
TEST_F(KitchenContent, VegetablesAreShadedByTheLight)
{
    float light[3] = {-0.45f, -0.75f, -0.5f};
    const float norm = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    for (float &c : light)
        c /= norm;
    for (const char *kind : {"cabbage", "radish", "carrot"}) {
        SCOPED_TRACE(kind);
        Entity *e = load(std::string("config/Objects/") + kind + ".cfg");
        ASSERT_NE(e, nullptr);
        zo_tobj3d *o = zo_scn3d_getnamedobj3d(zo_skin_getscn3d(zo_model_getskin(e->GetModel()), 0),
                                              "vegetable");
        ASSERT_NE(o, nullptr);
        // faces by colour family (colours that are one colour darkened), each tone of a
        // family with the least and the greatest turn of its faces to the light
        struct Tone {
            int32_t brightness;
            float least, most;
        };
        std::vector<std::pair<std::array<float, 3>, std::map<int32_t, Tone>>> families;
        for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++) {
            int32_t a, r, g, b;
            zo_obj3d_getfacecolor(o, f, 0, &a, &r, &g, &b);
            float q[3][3];
            for (int k = 0; k < 3; k++)
                zo_obj3d_getpointface(o, f, k, &q[k][0], &q[k][1], &q[k][2]);
            const float u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
            const float v[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                u[0] * v[1] - u[1] * v[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length < 1e-4f)
                continue;
            const float turn = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / length;
            const float size = std::sqrt(float(r * r + g * g + b * b));
            ASSERT_GT(size, 0.0f);
            const std::array<float, 3> way = {r / size, g / size, b / size};
            auto family = std::find_if(families.begin(), families.end(), [&](const auto &fam) {
                return std::fabs(fam.first[0] - way[0]) + std::fabs(fam.first[1] - way[1]) +
                           std::fabs(fam.first[2] - way[2]) <
                       0.04f;
            });
            if (family == families.end()) {
                families.push_back({way, {}});
                family = families.end() - 1;
            }
            const int32_t brightness = r + g + b;
            auto tone = family->second.find(brightness);
            if (tone == family->second.end())
                family->second[brightness] = {brightness, turn, turn};
            else
                tone->second.least = std::fmin(tone->second.least, turn),
                tone->second.most = std::fmax(tone->second.most, turn);
        }
        int32_t shaded = 0;
        for (const auto &family : families) {
            if (family.second.size() < 2)
                continue;
            shaded++;
            // tones from the darkest up: each one's faces all turn to the light more than
            // every face of the darker tones
            float below = -2.0f;
            for (const auto &tone : family.second) {
                EXPECT_GT(tone.second.least, below - 0.01f)
                    << "a face of brightness " << tone.first << " turns from the light";
                below = std::fmax(below, tone.second.most);
            }
        }
        EXPECT_GE(shaded, 2) << "colours shown in several tones of light";
    }
}

TEST_F(KitchenContent, TheListedSpriteSetsHoldTheBagsAndVegetables)
{
    for (const char *name : {"config/MiniGame/KitchenDizoze/GenericParameters.cfg",
                             "config/MiniGame/KitchenDizoze/SpriteSets.cfg",
                             "config/SpriteSets/KitchenDizoze.cfg", "bitmaps/KitchenDizoze.kvx"})
        ASSERT_TRUE(copy(name)) << name;
    MiniGameKitchenDizoze mode(MiniGameMode::eSinglePlayer, 0);
    mode.mSettings.LoadGeneric();
    mode.LoadSpriteSets(mode.mSettings.mSpriteSetListPath);
    struct Case {
        const char *sprite;
        int width, height;
    };
    const Case cases[] = {{"PlayerBag1", 108, 56},
                          {"PlayerBag2", 108, 56},
                          {"cabbage", 32, 32},
                          {"radish", 32, 32},
                          {"carrot", 32, 32}};
    for (const Case &c : cases) {
        WGSprite *s = WGSpriteSetManager::getinstance()->GetSprite(const_cast<char *>(c.sprite));
        ASSERT_NE(s, nullptr) << c.sprite;
        EXPECT_EQ(s->GetWidth(), c.width) << c.sprite;
        EXPECT_EQ(s->GetHeight(), c.height) << c.sprite;
    }
    mode.ReleaseSpriteSets();
}

} // namespace
