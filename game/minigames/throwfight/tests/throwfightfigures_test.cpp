// The throw fights' fighters as the disc's model list makes them: every model the game
// knows by its spine, head and hand names is a figure in one piece (legs, body and head
// meet, and every animation carries the parts together so they meet in every pose), the
// hand where the projectile goes is the end of an arm that reaches the body, the game's
// hit box (from the head's pivot up by half the head's height) reaches near the drawn
// top of the head, and the figure shows several colours in shaded tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/minigames/throwfight/minigamethrowfight.h"

namespace
{

struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    void add(const float p[3])
    {
        for (int i = 0; i < 3; i++) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    bool touches(const Box &o, float slack) const
    {
        for (int i = 0; i < 3; i++)
            if (lo[i] > o.hi[i] + slack || o.lo[i] > hi[i] + slack)
                return false;
        return true;
    }
};

struct Object {
    float pivot[3] = {0, 0, 0};
    Box box;                              // points in figure coordinates
    float nearest = 1e9f;                 // the point nearest to the pivot, how far
    std::vector<std::vector<float>> keys; // animation keys (x, y, z, qx, qy, qz, qw)
    int points = 0;
};

struct Scene {
    bool read = false;
    std::map<std::string, Object> objects;
    std::set<std::string> colours;
};

std::vector<float> numbers(const std::string &list)
{
    std::vector<float> out;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = list.find(',', at);
        out.push_back(std::stof(list.substr(at, comma - at)));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return out;
}

// The text between "name(" at the start of a line and the ")" that ends it; false when
// the line is no such call.
bool callargs(const std::string &line, const std::string &name, std::string &args)
{
    if (line.size() < name.size() + 2 || line.compare(0, name.size() + 1, name + "(") != 0 ||
        line.back() != ')')
        return false;
    args = line.substr(name.size() + 1, line.size() - name.size() - 2);
    return true;
}

// The first two of a call's arguments written "A, B" or "A, B, ...".
bool twoargs(const std::string &args, std::string &first, std::string &second)
{
    const size_t comma = args.find(", ");
    if (comma == std::string::npos || comma == 0)
        return false;
    first = args.substr(0, comma);
    const size_t end = args.find(',', comma + 2);
    second = args.substr(comma + 2, end == std::string::npos ? std::string::npos : end - comma - 2);
    return !second.empty();
}

// A text scene: its objects (pivot, points placed by the pivot, animation keys) and the
// colours of its materials.
Scene readScene(const std::string &path)
{
    Scene s;
    std::ifstream in(path);
    if (!in)
        return s;
    s.read = true;
    std::string line, a;
    Object *current = nullptr;
    const std::string channel = "\"\",\"g\",255,";
    while (std::getline(in, line)) {
        if (callargs(line, "object", a) && a.size() > 2 && a[0] == '"') {
            const size_t q = a.find('"', 1);
            if (q == std::string::npos || q + 1 >= a.size() || a[q + 1] != ',')
                continue;
            current = &s.objects[a.substr(1, q - 1)];
            const std::vector<float> p = numbers(a.substr(q + 2));
            for (int i = 0; i < 3 && i < int(p.size()); i++)
                current->pivot[i] = p[size_t(i)];
        } else if (current && callargs(line, "vertex", a)) {
            const std::vector<float> v = numbers(a);
            if (v.size() != 3)
                continue;
            const float p[3] = {v[0] + current->pivot[0], v[1] + current->pivot[1],
                                v[2] + current->pivot[2]};
            current->box.add(p);
            current->nearest =
                std::min(current->nearest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
            current->points++;
        } else if (current && callargs(line, "object_animquatern", a)) {
            current->keys.push_back(numbers(a));
        } else if (callargs(line, "material_channel", a) &&
                   a.compare(0, channel.size(), channel) == 0) {
            s.colours.insert(a.substr(channel.size()));
        }
    }
    return s;
}

struct Model {
    std::string name, file;
    std::vector<std::string> anims;
};

// The model list's throw-fight fighters: the models the game names a spine for.
std::vector<Model> fighters(const std::string &models)
{
    std::vector<Model> out;
    std::ifstream in(models + "models.txt");
    std::string line, a, name, second;
    bool inFighter = false;
    while (std::getline(in, line)) {
        if (callargs(line, "model", a) && twoargs(a, name, second)) {
            inFighter = *MiniGameThrowFight::GetSpineName(name.c_str()) != 0;
            if (inFighter)
                out.push_back({name, second, {}});
        } else if (inFighter && callargs(line, "anim", a) && twoargs(a, name, second)) {
            out.back().anims.push_back(second);
        }
    }
    return out;
}

} // namespace

TEST(ThrowFightFigures, EveryFighterIsALitFigureInOnePieceWithItsHandOnAnArm)
{
    const std::string folder = std::string(ZO_TEST_GAMEDISC) + "/models/";
    const std::vector<Model> models = fighters(folder);
    // four families, each in summer and winter clothes and their second colours
    ASSERT_EQ(models.size(), 16u);
    std::set<std::string> files;
    for (const Model &model : models) {
        SCOPED_TRACE(model.name + " (" + model.file + ")");
        files.insert(model.file);
        const Scene s = readScene(folder + model.file);
        ASSERT_TRUE(s.read);
        const char *names[] = {"Root", MiniGameThrowFight::GetSpineName(model.name.c_str()),
                               MiniGameThrowFight::GetHeadName(model.name.c_str()),
                               MiniGameThrowFight::GetPlayerDummyName(model.name.c_str())};
        for (const char *name : names)
            ASSERT_TRUE(s.objects.count(name) && s.objects.at(name).points > 0) << name;
        const Object &legs = s.objects.at(names[0]), &body = s.objects.at(names[1]),
                     &head = s.objects.at(names[2]), &hand = s.objects.at(names[3]);

        // y grows downward: the body stands on the legs, the head on the body
        EXPECT_NEAR(legs.box.hi[1], 0.0f, 0.5f) << "the feet on the ground";
        EXPECT_NEAR(body.box.hi[1], legs.box.lo[1], 0.5f);
        EXPECT_NEAR(head.box.hi[1], body.box.lo[1], 0.5f);
        // the game's hit box reaches from the head's pivot up by the head's half height
        // (and half a unit): near the drawn top of the head, hat and all
        EXPECT_NEAR(head.pivot[1] - ((head.box.hi[1] - head.box.lo[1]) / 2.0f + 0.5f),
                    head.box.lo[1], 4.0f)
            << "the hit box's top";
        // the hand is at the projectile's place, and its arm reaches the body
        EXPECT_LT(hand.nearest, 5.0f) << "a part of the hand at its pivot";
        EXPECT_TRUE(hand.box.touches(body.box, 0.5f)) << "the arm joins the body";
        EXPECT_GT(hand.box.hi[1] - hand.box.lo[1], 15.0f) << "an arm, not a lone hand";
        // coloured parts in lit and shaded tones
        EXPECT_GE(s.colours.size(), 12u);

        // every animation moves the parts together: each key is the Root key moved by
        // the part's rest pivot, with the Root key's turn
        for (const std::string &file : model.anims) {
            SCOPED_TRACE(file);
            const Scene a = readScene(folder + file);
            ASSERT_TRUE(a.read);
            ASSERT_TRUE(a.objects.count("Root"));
            const std::vector<std::vector<float>> &root = a.objects.at("Root").keys;
            ASSERT_FALSE(root.empty());
            for (const char *name : names) {
                ASSERT_TRUE(a.objects.count(name)) << name << " has a track";
                const Object &track = a.objects.at(name);
                ASSERT_EQ(track.keys.size(), root.size()) << name;
                const float *pivot = s.objects.at(name).pivot;
                for (size_t k = 0; k < root.size(); k++) {
                    ASSERT_EQ(track.keys[k].size(), 7u);
                    for (int i = 0; i < 3; i++)
                        ASSERT_NEAR(track.keys[k][size_t(i)], root[k][size_t(i)] + pivot[i], 0.01f)
                            << name << " key " << k;
                    for (int i = 3; i < 7; i++)
                        ASSERT_NEAR(track.keys[k][size_t(i)], root[k][size_t(i)], 1e-4f);
                }
            }
        }
    }
    // the dresses differ: summer, winter and the second colours of each family
    EXPECT_EQ(files.size(), 16u);
}
