// The sixteen garden avatars as figures: each one's rest scene, and the shared wait, walk,
// dig, win and fail animations of the children's and the grown-ups' figures, with the
// model list that names them for the garden and the dowsing stick.
//
// A figure is a body (the trunk, its pivot at the hips), a head on its top, two arms
// hanging from the shoulders with a hand at each end, and two legs standing on y = 0. It
// faces -z (an actor's yaw turns its model's +z to the walker's back vector). Each part's
// position is its pivot and its points are written relative to it; the faces take three
// tones of their colour by how much they turn to the light. The parts hang together as a
// chain (the body on the hips, the head and the arms on the body, the hands on the arms)
// that every animation key is worked out along; a key places a part's pivot and turns it.
//
// Keys are written as the engine reads a key's quaternion: it turns points by the
// transpose of the usual rotation matrix of (x, y, z, w), so a turn R is written as the
// quaternion of R's transpose.
#include "disc/makegardenshapes/zo_gardenfigures.h"

#include <array>
#include <cmath>
#include <functional>

#include "disc/makegardenshapes/zo_shapemesh.h"

namespace
{

const double kPi = 3.14159265358979323846;
// The figures are shaped at the kitchen garden's proportions and written a little
// larger: a child stands 90 high, a grown-up 101 and up to 108 with a hat, 48 across at
// the hands.
const double kScale = 1.05;

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = zo_tshapepoint;

mat3 rx(double degrees)
{
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    return {{{1.0, 0.0, 0.0}, {0.0, c, -s}, {0.0, s, c}}};
}

mat3 ry(double degrees)
{
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    return {{{c, 0.0, s}, {0.0, 1.0, 0.0}, {-s, 0.0, c}}};
}

mat3 mul(const mat3 &a, const mat3 &b)
{
    mat3 m{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

vec3 apply(const mat3 &m, vec3 v)
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

vec3 plus(vec3 a, vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The usual (x, y, z, w) of a turn.
std::array<double, 4> quaternion(const mat3 &m)
{
    const double t = m[0][0] + m[1][1] + m[2][2];
    if (t > 0.0) {
        const double s = std::sqrt(t + 1.0) * 2.0;
        return {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s,
                0.25 * s};
    }
    if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        return {0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s,
                (m[2][1] - m[1][2]) / s};
    }
    if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        return {(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s,
                (m[0][2] - m[2][0]) / s};
    }
    const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
    return {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s};
}

// A key as the engine reads it: the position scaled to the written size, the quaternion of
// the turn's transpose.
std::string keyline(vec3 position, const mat3 &turn)
{
    std::array<double, 4> q = quaternion(turn);
    if (q[3] < 0.0)
        q = {-q[0], -q[1], -q[2], -q[3]};
    return "object_animquatern(" + zo_shape_number(position.x * kScale) + "," +
           zo_shape_number(position.y * kScale) + "," + zo_shape_number(position.z * kScale) + "," +
           zo_shape_number(-q[0], 4) + "," + zo_shape_number(-q[1], 4) + "," +
           zo_shape_number(-q[2], 4) + "," + zo_shape_number(q[3], 4) + ")";
}

// A figure's proportions, from its neck height.
struct build {
    double neck, hip, shoulder, shoulderx, legx, arm;
    explicit build(double n)
        : neck(n), hip(std::round(0.47 * n * 10.0) / 10.0), shoulder(n - 4.0), shoulderx(19.0),
          legx(6.5), arm(std::round(0.45 * n * 10.0) / 10.0)
    {
    }
};

const build kChild(60.0), kGrownUp(70.0);

// The part names in the order the scenes list them.
const char *const kParts[] = {"leg_left", "leg_right", "body",      "head",
                              "arm_left", "arm_right", "hand_left", "hand_right"};
const int kPartCount = 8;

struct placing {
    vec3 at;
    mat3 turn;
};

// Joint angles of a pose: bend, the body's forward bend at the hips (degrees); arms,
// each arm's forward swing from the body; legs, each leg's forward swing; lift, the whole
// figure raised; twist, a turn about the vertical; nod, the head's own bend. Left is -x.
struct joints {
    double bend = 0.0, arml = 5.0, armr = 5.0, legl = 0.0, legr = 0.0, lift = 0.0, twist = 0.0,
           nod = 0.0, spread = 0.0;
};

// Every part's pivot and turn for the joint angles, in kParts order.
std::array<placing, kPartCount> pose(const build &b, const joints &j)
{
    std::array<placing, kPartCount> out;
    const mat3 root = ry(j.twist);
    const vec3 hips{0.0, -b.hip - j.lift, 0.0};
    const mat3 body = mul(root, rx(j.bend));
    out[2] = {hips, body};
    out[3] = {plus(hips, apply(body, {0.0, -(b.neck - b.hip), 0.0})), mul(body, rx(j.nod))};
    const double swing[2] = {j.arml, j.armr};
    for (int side = 0; side < 2; side++) {
        const double sign = side == 0 ? -1.0 : 1.0;
        const vec3 shoulder =
            plus(hips, apply(body, {sign * b.shoulderx, -(b.shoulder - b.hip), 0.0}));
        // spread lifts both arms sideways (about z), away from the body
        const double a = sign * j.spread * kPi / 180.0;
        const mat3 side_turn = {
            {{std::cos(a), -std::sin(a), 0.0}, {std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}}};
        const mat3 arm = mul(mul(body, rx(-swing[side])), side_turn);
        out[4 + side] = {shoulder, arm};
        out[6 + side] = {plus(shoulder, apply(arm, {0.0, b.arm, 0.0})), arm};
    }
    const double legs[2] = {j.legl, j.legr};
    for (int side = 0; side < 2; side++) {
        const double sign = side == 0 ? -1.0 : 1.0;
        out[side] = {plus(apply(root, {sign * b.legx, 0.0, 0.0}), hips),
                     mul(root, rx(-legs[side]))};
    }
    return out;
}

double ease(double t)
{
    return 0.5 - 0.5 * std::cos(kPi * std::min(1.0, std::max(0.0, t)));
}

zo_tshapemesh lathe(const std::vector<zo_tshapering> &profile, int segments,
                    const zo_tshapepaint &paint, double squash = 1.0)
{
    zo_tshapemesh m;
    m.lathe(profile, segments, paint);
    if (squash != 1.0)
        m.scaled(1.0, 1.0, squash);
    return std::move(m.outward());
}

zo_tshapepaint one(const std::string &material)
{
    return [material](int, int) { return material; };
}

// The trunk from the hips up to the neck, relative to the hips: wider at the shoulders, the
// shirt's hem flared into a skirt for the girls and women; a coat's collar in winter.
zo_tshapemesh bodymesh(const build &b, bool skirt, bool scarf)
{
    const double top = -(b.neck - b.hip);
    zo_tshapemesh mesh = lathe({{3.0, 0.0},
                                {3.0, 12.0},
                                {top * 0.45, 13.0},
                                {top + 4.0, 15.5},
                                {top + 1.0, 11.0},
                                {top, 5.0},
                                {top, 0.0}},
                               8, one("shirt"), 0.6);
    if (skirt)
        mesh.add(lathe({{0.45 * b.hip, 0.0}, {0.45 * b.hip, 17.0}, {-2.0, 13.5}, {-2.0, 0.0}}, 8,
                       one("shirt")));
    else
        mesh.add(lathe({{2.0, 0.0}, {2.0, 12.5}, {-3.0, 12.8}, {-3.0, 0.0}}, 8, one("belt"), 0.65));
    // two buttons down the front
    for (int k = 0; k < 2; k++) {
        const double y = top + 9.0 + k * 9.0;
        mesh.add(zo_shape_box({-1.2, y - 1.2, -9.4}, {1.2, y + 1.2, -7.6}, "button"));
    }
    if (scarf)
        mesh.add(lathe({{top + 1.0, 0.0}, {top + 1.0, 8.0}, {top - 3.0, 7.0}, {top - 3.0, 0.0}}, 8,
                       one("scarf")));
    return mesh;
}

// What a figure wears on its head.
enum headwear { eBare, eStrawHat, eBobbleHat };

// Relative to the neck: the neck, the head with hair on its top and back, two eyes, a nose
// and a smile on its front (-z); long hair falls down the back, a beard covers the chin; a
// straw hat or a winter bobble hat on top.
zo_tshapemesh headmesh(headwear wear, bool longhair, bool beard)
{
    zo_tshapemesh mesh = lathe({{0.0, 0.0}, {0.0, 4.5}, {-4.0, 4.5}, {-4.0, 0.0}}, 5, one("skin"));
    auto skull = [](int band, int k) -> std::string {
        // hair over the top bands and round the back (+z half) down to the ears
        const bool back = std::sin(2.0 * kPi * (k + 0.5) / 8.0) > 0.0;
        return band >= 4 || (band >= 2 && back) ? "hair" : "skin";
    };
    mesh.add(lathe({{-2.0, 0.0},
                    {-3.0, 8.0},
                    {-7.0, 11.5},
                    {-14.0, 12.5},
                    {-20.0, 11.5},
                    {-24.0, 8.0},
                    {-26.0, 0.0}},
                   8, skull));
    for (double x : {-4.5, 4.5})
        mesh.add(zo_shape_box({x - 1.6, -17.0, -12.6}, {x + 1.6, -13.8, -10.0}, "eye"));
    mesh.add(zo_shape_box({-1.5, -13.0, -14.0}, {1.5, -10.0, -11.0}, "nose"));
    mesh.add(zo_shape_box({-3.5, -7.6, -11.9}, {3.5, -6.0, -10.4}, "mouth"));
    // a fringe over the forehead, under a straw hat or none
    if (wear != eBobbleHat)
        mesh.add(zo_shape_box({-9.5, -23.5, -11.6}, {9.5, -18.8, -4.0}, "hair"));
    if (longhair) {
        mesh.add(zo_shape_box({-10.5, -19.0, 0.0}, {10.5, -2.0, 11.0}, "hair"));
        mesh.add(zo_shape_ball({0.0, -6.0, 12.0}, 5.0, "hair", 6, 3));
    }
    if (beard)
        mesh.add(zo_shape_ball({0.0, -4.5, -8.0}, 7.5, "hair", 6, 3, 1.2, 0.8, 0.7));
    if (wear == eStrawHat) {
        mesh.add(lathe({{-21.0, 0.0}, {-21.0, 17.0}, {-23.0, 16.5}, {-23.0, 0.0}}, 8, one("hat")));
        mesh.add(lathe({{-22.0, 0.0}, {-22.0, 11.0}, {-30.0, 9.5}, {-30.0, 0.0}}, 8, one("hat")));
    } else if (wear == eBobbleHat) {
        mesh.add(lathe(
            {{-15.0, 0.0}, {-15.0, 13.2}, {-17.0, 13.2}, {-23.0, 11.5}, {-27.5, 7.0}, {-29.0, 0.0}},
            8, [](int band, int) { return band == 0 ? "scarf" : "hat"; }));
        mesh.add(zo_shape_ball({0.0, -31.0, 0.0}, 4.0, "scarf", 5, 3));
    }
    return mesh;
}

// Relative to the shoulder, hanging down to the wrist: a sleeve then the forearm (a coat's
// sleeve to the wrist in winter).
zo_tshapemesh armmesh(const build &b, bool longsleeves)
{
    const double wrist = b.arm - 3.0;
    return lathe(
        {{-2.0, 0.0},
         {-2.0, 3.4},
         {0.45 * wrist, 3.6},
         {0.5 * wrist, 3.3},
         {wrist, 2.8},
         {wrist, 0.0}},
        5, [longsleeves](int band, int) { return longsleeves || band <= 1 ? "shirt" : "skin"; });
}

// Relative to the hip joint, down to the sole on y = 0, with a shoe.
zo_tshapemesh legmesh(const build &b)
{
    const double ankle = b.hip - 4.0;
    zo_tshapemesh mesh =
        lathe({{-1.0, 0.0}, {-1.0, 4.8}, {ankle, 4.0}, {ankle, 0.0}}, 5, one("trousers"));
    mesh.add(zo_shape_box({-4.5, ankle, -9.0}, {4.5, b.hip, 4.5}, "shoe"));
    return mesh;
}

struct avatar {
    const char *model;   // the entry's name in the model list
    const char *file;    // the rest scene's name
    const char *dowsing; // the dowsing stick's entry of the same figure, or null
    bool grownup;
    zo_tshapecolour skin, hair, shirt, trousers;
    bool skirt, longhair, beard;
    headwear wear;
    zo_tshapecolour hat;
    bool winter;
};

zo_tshapecolour rgb(int r, int g, int b)
{
    return {r, g, b};
}

// The sixteen avatars in character order: the eight summer ones, then the winter
// variants (a red and a blue outfit) of each pair's first avatar.
std::vector<avatar> avatars()
{
    const zo_tshapecolour light = rgb(240, 200, 160), tan = rgb(205, 150, 105);
    const zo_tshapecolour none = rgb(0, 0, 0);
    std::vector<avatar> all = {
        {"Dizoze_Boy", "gardener_boy", "Dowsing_Boy", false, light, rgb(120, 70, 30),
         rgb(70, 120, 200), rgb(55, 60, 95), false, false, false, eBare, none, false},
        {"Dizoze_Boy_alt", "gardener_boy_alt", "Dowsing_Boy_alt", false, tan, rgb(30, 25, 20),
         rgb(230, 150, 40), rgb(60, 85, 60), false, false, false, eBare, none, false},
        {"Dizoze_Girl", "gardener_girl", "Dowsing_Girl", false, light, rgb(230, 190, 70),
         rgb(220, 80, 130), light, true, true, false, eBare, none, false},
        {"Dizoze_Girl_alt", "gardener_girl_alt", "Dowsing_Girl_alt", false, tan, rgb(150, 60, 30),
         rgb(130, 80, 200), tan, true, true, false, eBare, none, false},
        {"Dizoze_Jardinier", "gardener_man", "Dowsing_Jardinier", true, light, rgb(160, 160, 160),
         rgb(60, 140, 60), rgb(110, 80, 50), false, false, true, eStrawHat, rgb(230, 200, 120),
         false},
        {"Dizoze_Jardinier_alt", "gardener_man_alt", "Dowsing_Jardinier_alt", true, tan,
         rgb(60, 40, 30), rgb(150, 110, 60), rgb(70, 70, 110), false, false, true, eStrawHat,
         rgb(200, 60, 50), false},
        {"dizoze_jardiniere", "gardener_woman", "Dowsing_Jardiniere", true, light,
         rgb(200, 200, 210), rgb(90, 160, 90), light, true, true, false, eStrawHat,
         rgb(220, 90, 80), false},
        {"dizoze_jardiniere_alt", "gardener_woman_alt", "Dowsing_Jardiniere_alt", true, tan,
         rgb(90, 50, 30), rgb(200, 110, 60), tan, true, true, false, eStrawHat, rgb(240, 235, 220),
         false},
    };
    const char *const winter[8][2] = {
        {"Dizoze_Boy_Winter1", "gardener_boy_winter1"},
        {"Dizoze_Boy_Winter2", "gardener_boy_winter2"},
        {"Dizoze_Girl_Winter1", "gardener_girl_winter1"},
        {"Dizoze_Girl_Winter2", "gardener_girl_winter2"},
        {"Dizoze_Jardinier_Winter1", "gardener_man_winter1"},
        {"Dizoze_Jardinier_Winter2", "gardener_man_winter2"},
        {"dizoze_jardiniere_Winter1", "gardener_woman_winter1"},
        {"dizoze_jardiniere_Winter2", "gardener_woman_winter2"},
    };
    for (int i = 0; i < 8; i++) {
        avatar a = all[i - i % 2];
        a.model = winter[i][0];
        a.file = winter[i][1];
        a.dowsing = nullptr;
        a.winter = true;
        a.shirt = i % 2 == 0 ? rgb(180, 40, 40) : rgb(40, 70, 170);
        a.hat = a.shirt;
        a.wear = eBobbleHat;
        a.trousers = a.skirt ? rgb(70, 55, 80) : rgb(50, 50, 70);
        all.push_back(a);
    }
    return all;
}

bool writerest(const std::string &folder, const avatar &a, std::string *error)
{
    const build &b = a.grownup ? kGrownUp : kChild;
    zo_tshapemesh parts[kPartCount] = {
        legmesh(b),
        legmesh(b),
        bodymesh(b, a.skirt, a.winter),
        headmesh(a.wear, a.longhair, a.beard),
        armmesh(b, a.winter),
        armmesh(b, a.winter),
        zo_shape_ball({0, 0, 0}, 3.6, a.winter ? "hat" : "skin", 5, 3),
        zo_shape_ball({0, 0, 0}, 3.6, a.winter ? "hat" : "skin", 5, 3),
    };
    const std::map<std::string, zo_tshapecolour> colours = {
        {"shirt", a.shirt},
        {"trousers", a.trousers},
        {"belt", rgb(60, 45, 35)},
        {"skin", a.skin},
        {"hair", a.hair},
        {"eye", rgb(40, 30, 30)},
        {"nose", a.skin},
        {"mouth", rgb(170, 60, 60)},
        {"hat", a.hat},

        {"shoe", rgb(70, 45, 30)},
        {"button", rgb(245, 235, 200)},
        {"scarf", rgb(245, 245, 240)},
    };
    std::map<std::string, zo_tshapecolour> materials;
    std::vector<zo_tshapemesh *> meshes;
    for (zo_tshapemesh &m : parts) {
        m.scaled(kScale, kScale, kScale);
        meshes.push_back(&m);
    }
    std::string missing;
    if (!zo_shape_lit(meshes, colours, &materials, &missing)) {
        *error = std::string(a.file) + ": no colour for " + missing;
        return false;
    }
    // every material carries the avatar's name, so that the sixteen models' colours
    // stay apart when their skins share a base
    std::map<std::string, zo_tshapecolour> named;
    for (const auto &m : materials)
        named[std::string(a.file) + "_" + m.first] = m.second;
    for (zo_tshapemesh &m : parts)
        for (zo_tshapeface &f : m.faces)
            f.material = std::string(a.file) + "_" + f.material;
    std::vector<std::string> lines = {"owy_start()",
                                      "scene()",
                                      "scene_xyzcenter(0)",
                                      "scene_pivotcenter(1)",
                                      "scene_ambientlight(255,255,255)",
                                      "scene_welding(1)",
                                      "scene_lightraytracing(0)"};
    zo_shape_materiallines(named, &lines);
    const std::array<placing, kPartCount> rest = pose(b, joints());
    for (int k = 0; k < kPartCount; k++) {
        const vec3 at{rest[k].at.x * kScale, rest[k].at.y * kScale, rest[k].at.z * kScale};
        zo_shape_objectlines(kParts[k], at, parts[k], &lines);
    }
    lines.push_back("owy_end()");
    const std::string path = folder + "/" + a.file + ".owy";
    if (!zo_shape_writelines(path, lines)) {
        *error = path + " could not be written";
        return false;
    }
    return true;
}

bool writeanim(const std::string &path, const build &b, int keys,
               const std::function<joints(double)> &at, std::string *error)
{
    std::vector<std::array<placing, kPartCount>> poses;
    for (int k = 0; k < keys; k++)
        poses.push_back(pose(b, at(double(k) / keys)));
    std::vector<std::string> lines = {"owy_start()", "scene()", "scene_ambientlight(255,255,255)"};
    for (int p = 0; p < kPartCount; p++) {
        const vec3 first = poses[0][p].at;
        lines.push_back(
            std::string("object(\"") + kParts[p] + "\"," + zo_shape_number(first.x * kScale) + "," +
            zo_shape_number(first.y * kScale) + "," + zo_shape_number(first.z * kScale) + ")");
        for (const auto &pose : poses)
            lines.push_back(keyline(pose[p].at, pose[p].turn));
    }
    lines.push_back("owy_end()");
    if (!zo_shape_writelines(path, lines)) {
        *error = path + " could not be written";
        return false;
    }
    return true;
}

// The animations, t from 0 up to (not including) 1 over the keys.
joints waitpose(double t)
{
    // a breath: the body and arms sway a little, the figure rises and sinks
    const double a = 2.0 * kPi * t;
    joints j;
    j.bend = 1.5 * std::sin(a);
    j.arml = j.armr = 5.0 + 2.0 * std::sin(a);
    j.lift = 0.3 * (1.0 - std::cos(a));
    j.nod = -1.0 * std::sin(a);
    return j;
}

joints walkpose(double t)
{
    // one stride each half: the legs swing against each other and the arms against them
    const double a = 2.0 * kPi * t;
    const double swing = 26.0 * std::sin(a);
    joints j;
    j.bend = 4.0;
    j.arml = 6.0 - 0.9 * swing;
    j.armr = 6.0 + 0.9 * swing;
    j.legl = swing;
    j.legr = -swing;
    j.lift = 1.5 * std::fabs(std::sin(a));
    j.twist = 3.0 * std::sin(a);
    j.nod = -3.0;
    return j;
}

joints digpose(double t)
{
    // two strokes of the stick into the ground: a bow with the arms down in front
    const double u = ease(std::fabs(std::sin(2.0 * kPi * t)));
    joints j;
    j.bend = 30.0 * u;
    j.arml = j.armr = 5.0 + 60.0 * u;
    j.nod = -10.0 * u;
    return j;
}

joints winpose(double t)
{
    // a jump with both arms thrown up
    const double u = std::sin(kPi * t);
    joints j;
    j.arml = j.armr = 5.0 + 150.0 * ease(std::min(1.0, 2.5 * u));
    j.spread = 20.0 * u;
    j.lift = 10.0 * u;
    j.nod = 10.0 * u;
    return j;
}

joints failpose(double t)
{
    // the head drops and the shoulders slump, then the figure stands up again
    const double u = ease(std::min(1.0, 3.0 * std::sin(kPi * t)));
    joints j;
    j.bend = 12.0 * u;
    j.arml = j.armr = 5.0 - 4.0 * u;
    j.nod = -25.0 * u;
    return j;
}

} // namespace

bool zo_gardenfigures_write(const std::string &folder, std::string *error)
{
    const std::vector<avatar> all = avatars();
    for (const avatar &a : all)
        if (!writerest(folder, a, error))
            return false;
    struct anim {
        const char *name;
        int keys;
        std::function<joints(double)> at;
    };
    const anim anims[] = {{"wait", 40, waitpose},
                          {"walk", 24, walkpose},
                          {"dig", 24, digpose},
                          {"win", 20, winpose},
                          {"fail", 20, failpose}};
    for (const char *size : {"child", "grownup"})
        for (const anim &m : anims)
            if (!writeanim(folder + "/gardener_" + size + "_" + m.name + ".owy",
                           std::string(size) == "child" ? kChild : kGrownUp, m.keys, m.at, error))
                return false;
    std::vector<std::string> list = {
        "# The garden avatars (characters 0..15) and the dowsing stick's (16..23): figures with a",
        "# body, a head, arms and legs, the children's and the grown-ups' sharing their",
        "# animations; written by zo_makegardenshapes. Each model is written as",
        "# models/NAME_wii.mdl."};
    for (const avatar &a : all) {
        const std::string size = a.grownup ? "grownup" : "child";
        list.push_back(std::string("model(") + a.model + ", " + a.file + ".owy)");
        list.push_back("anim(wait, gardener_" + size + "_wait.owy)");
        list.push_back("anim(walk, gardener_" + size + "_walk.owy, 12)");
    }
    for (const avatar &a : all) {
        if (!a.dowsing)
            continue;
        const std::string size = a.grownup ? "grownup" : "child";
        list.push_back(std::string("model(") + a.dowsing + ", " + a.file + ".owy)");
        list.push_back("anim(wait, gardener_" + size + "_wait.owy)");
        list.push_back("anim(walk, gardener_" + size + "_walk.owy, 12)");
        list.push_back("anim(dig, gardener_" + size + "_dig.owy)");
        list.push_back("anim(win, gardener_" + size + "_win.owy)");
        list.push_back("anim(fail, gardener_" + size + "_fail.owy)");
    }
    const std::string path = folder + "/gardeners.txt";
    if (!zo_shape_writelines(path, list)) {
        *error = path + " could not be written";
        return false;
    }
    return true;
}
