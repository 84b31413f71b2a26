// The garden hub's scenery: paths, flower beds, the fence, hedges and trees round the walk,
// the meadow and hills beyond it and the sky over all, written into the garden's text
// scene around the objects the source holds.
#include "disc/makegardenshapes/zo_gardenscenery.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "disc/makegardenshapes/zo_shapemesh.h"

namespace
{

const double kPi = 3.14159265358979323846;

// The walk's rectangle (the avatar's bounds; winter stops further left) and the ground's.
struct rect {
    double x0, x1, z0, z1;
};
const rect kSummerWalk{-1800.0, 2112.0, -2204.0, 2225.0};
const rect kWinterWalk{-1800.0, 1900.0, -2204.0, 2225.0};
// How far out the meadow, the hills and the sky reach from the ground's middle.
const double kMeadow = 8000.0, kHills = 6200.0, kSky = 9000.0, kSkyHeight = 5000.0;
// The places the avatar starts from (summer, winter) and where the dog sits: kept clear.
const double kClear[][2] = {{-25.0, -641.0}, {-934.0, 880.0}, {-5.0, -221.0}, {-769.0, 1102.0}};

struct spot {
    double x, z;
};

struct palette {
    std::map<std::string, zo_tshapecolour> colours;
};

palette colours(bool winter)
{
    palette p;
    if (!winter) {
        p.colours = {
            {"meadow", {118, 156, 72}},    {"path", {214, 196, 150}},
            {"pathedge", {180, 160, 118}}, {"soil", {110, 76, 48}},
            {"bedwood", {128, 84, 50}},    {"fence", {235, 228, 210}},
            {"hedge", {46, 118, 52}},      {"bark", {110, 72, 38}},
            {"leaves", {62, 142, 54}},     {"darkleaves", {38, 106, 58}},
            {"hill", {84, 148, 70}},       {"farhill", {120, 170, 120}},
            {"haze", {215, 232, 250}},     {"sky", {150, 200, 245}},
            {"red", {215, 40, 35}},        {"yellow", {245, 210, 40}},
            {"purple", {150, 70, 190}},    {"white", {240, 244, 250}},
            {"stem", {60, 130, 50}},       {"snow", {240, 244, 250}},
        };
    } else {
        p.colours = {
            {"meadow", {242, 242, 236}},  {"path", {190, 180, 170}},  {"pathedge", {160, 150, 140}},
            {"soil", {200, 205, 215}},    {"bedwood", {130, 90, 56}}, {"fence", {200, 190, 170}},
            {"hedge", {60, 100, 70}},     {"bark", {90, 62, 36}},     {"leaves", {50, 100, 70}},
            {"darkleaves", {38, 86, 62}}, {"hill", {225, 232, 246}},  {"farhill", {190, 204, 224}},
            {"haze", {222, 230, 240}},    {"sky", {176, 198, 228}},   {"red", {200, 50, 50}},
            {"yellow", {230, 200, 60}},   {"purple", {140, 80, 170}}, {"white", {250, 250, 255}},
            {"stem", {70, 100, 70}},      {"snow", {245, 248, 255}},
        };
    }
    return p;
}

// A flat four-cornered piece at height y facing up (toward -y).
void flat(zo_tshapemesh &m, double x0, double z0, double x1, double z1, double y,
          const std::string &material)
{
    const int a = m.point({x0, y, z0}), b = m.point({x1, y, z0}), c = m.point({x1, y, z1}),
              d = m.point({x0, y, z1});
    // (b - a) x (c - a) for x0 < x1 and z0 < z1 points along -y: up
    m.face(a, b, c, material);
    m.face(a, c, d, material);
}

// A flat band of width w from (ax, az) to (bx, bz) at height y, facing up.
void band(zo_tshapemesh &m, double ax, double az, double bx, double bz, double w, double y,
          const std::string &material)
{
    const double dx = bx - ax, dz = bz - az, n = std::sqrt(dx * dx + dz * dz);
    if (n <= 0.0)
        return;
    const double px = -dz / n * w / 2.0, pz = dx / n * w / 2.0;
    const int a = m.point({ax + px, y, az + pz}), b = m.point({ax - px, y, az - pz}),
              c = m.point({bx - px, y, bz - pz}), d = m.point({bx + px, y, bz + pz});
    zo_tshapemesh probe;
    probe.points = {m.points[a], m.points[b], m.points[c]};
    probe.faces = {{0, 1, 2, material}};
    if (probe.normal(probe.faces[0]).y < 0.0) {
        m.face(a, b, c, material);
        m.face(a, c, d, material);
    } else {
        m.face(a, c, b, material);
        m.face(a, d, c, material);
    }
}

// An upright wall from (ax, az) to (bx, bz), from y0 up to y1 (y1 < y0), seen from the side
// toward the point (cx, cz).
void wall(zo_tshapemesh &m, double ax, double az, double bx, double bz, double y0, double y1,
          double cx, double cz, const std::string &material)
{
    const int a = m.point({ax, y0, az}), b = m.point({bx, y0, bz}), c = m.point({bx, y1, bz}),
              d = m.point({ax, y1, az});
    zo_tshapemesh probe;
    probe.points = {m.points[a], m.points[b], m.points[c]};
    probe.faces = {{0, 1, 2, material}};
    const zo_tshapepoint n = probe.normal(probe.faces[0]);
    const double toward = n.x * (cx - ax) + n.z * (cz - az);
    if (toward > 0.0) {
        m.face(a, b, c, material);
        m.face(a, c, d, material);
    } else {
        m.face(a, c, b, material);
        m.face(a, d, c, material);
    }
}

// A tree standing at (x, z): a round crown on a trunk, or in winter and when pine is set a
// fir of two cones, snow-capped in winter.
zo_tshapemesh tree(double x, double z, double height, bool pine, bool winter)
{
    zo_tshapemesh m = zo_shape_lathe(
        {{0.0, 0.0}, {0.0, 0.07 * height}, {-0.5 * height, 0.05 * height}, {-0.5 * height, 0.0}}, 6,
        "bark", {x, 0.0, z});
    if (pine) {
        const double r = 0.32 * height;
        m.add(zo_shape_lathe({{-0.25 * height, 0.0}, {-0.25 * height, r}, {-0.75 * height, 0.0}}, 6,
                             winter ? "darkleaves" : "darkleaves", {x, 0.0, z}));
        m.add(zo_shape_lathe({{-0.55 * height, 0.0}, {-0.55 * height, 0.75 * r}, {-height, 0.0}}, 7,
                             winter ? "snow" : "darkleaves", {x, 0.0, z}));
    } else {
        m.add(zo_shape_ball({x, -0.68 * height, z}, 0.34 * height, "leaves", 6, 3, 1.0, 0.85, 1.0));
    }
    return m;
}

// A hill: a faceted dome of radii rx and rz standing on the ground at (x, z), height h, open
// below.
zo_tshapemesh dome(double x, double z, double rx, double rz, double h, const std::string &material)
{
    zo_tshapemesh m;
    m.lathe({{-1.0, 0.0}, {-0.6, 0.8}, {0.0, 1.0}}, 7, [&](int, int) { return material; });
    // built about the origin with its base in the plane y = 0, the open base adds nothing
    // to the volume outward() weighs
    m.outward().scaled(rx, h, rz).moved(x, 0.0, z);
    return m;
}

// Whether (x, z) lies within margin of a box's footprint.
bool near(const std::vector<rect> &boxes, double x, double z, double margin)
{
    for (const rect &r : boxes)
        if (x > r.x0 - margin && x < r.x1 + margin && z > r.z0 - margin && z < r.z1 + margin)
            return true;
    return false;
}

// Whether the segment from a to b passes within margin of a box's footprint (checked at
// points every 20 units).
bool crosses(const std::vector<rect> &boxes, spot a, spot b, double margin)
{
    const double n = std::hypot(b.x - a.x, b.z - a.z);
    for (double t = 0.0; t <= n; t += 20.0) {
        const double u = n > 0.0 ? t / n : 0.0;
        if (near(boxes, a.x + (b.x - a.x) * u, a.z + (b.z - a.z) * u, margin))
            return true;
    }
    return false;
}

double distance(spot a, spot b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The distance from p to the segment from a to b.
double tosegment(spot p, spot a, spot b)
{
    const double dx = b.x - a.x, dz = b.z - a.z, n2 = dx * dx + dz * dz;
    double t = n2 > 0.0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / n2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The object named on an "object(" line, or "" for another line.
std::string objectname(const std::string &line)
{
    if (line.rfind("object(\"", 0) != 0)
        return "";
    const size_t end = line.find('"', 8);
    return end == std::string::npos ? "" : line.substr(8, end - 8);
}

bool vertexof(const std::string &line, zo_tshapepoint *p)
{
    return std::sscanf(line.c_str(), "vertex(%lf,%lf,%lf)", &p->x, &p->y, &p->z) == 3;
}

} // namespace

bool zo_gardenscenery_rewrite(const std::vector<std::string> &source, bool winter,
                              std::vector<std::string> *out, std::string *error)
{
    // the source's objects: the spots' middles and the improvements' footprints
    std::vector<spot> spots;
    std::vector<rect> boxes;
    std::vector<std::string> kept;
    size_t firstobject = std::string::npos, end = std::string::npos;
    bool ground = false, skipping = false;
    std::string current;
    std::vector<zo_tshapepoint> points;
    auto close = [&]() {
        if (points.empty())
            return;
        zo_tshapepoint lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
        double sx = 0.0, sz = 0.0;
        for (const zo_tshapepoint &p : points) {
            lo = {std::min(lo.x, p.x), 0.0, std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), 0.0, std::max(hi.z, p.z)};
            sx += p.x;
            sz += p.z;
        }
        if (current.rfind("spot_", 0) == 0)
            spots.push_back({sx / points.size(), sz / points.size()});
        else if (current.rfind("unlock_physic_", 0) == 0)
            boxes.push_back({lo.x, hi.x, lo.z, hi.z});
        points.clear();
    };
    for (const std::string &line : source) {
        const std::string name = objectname(line);
        if (!name.empty() || line.rfind("owy_end(", 0) == 0) {
            close();
            current = name;
            skipping = name == "sky";
            if (name == "ground")
                ground = true;
            if (!name.empty() && firstobject == std::string::npos)
                firstobject = kept.size();
            if (line.rfind("owy_end(", 0) == 0) {
                end = kept.size();
                kept.push_back(line);
                break;
            }
        }
        zo_tshapepoint p;
        if (!current.empty() && vertexof(line, &p))
            points.push_back(p);
        if (!skipping)
            kept.push_back(line);
    }
    if (!ground || spots.empty() || end == std::string::npos || firstobject == std::string::npos) {
        *error = !ground ? "no \"ground\" object"
                         : (spots.empty() ? "no spot objects" : "no objects or no owy_end()");
        return false;
    }
    const rect walk = winter ? kWinterWalk : kSummerWalk;
    for (const auto &c : kClear)
        boxes.push_back({c[0] - 40.0, c[0] + 40.0, c[1] - 40.0, c[1] + 40.0});

    zo_tshapemesh paths, beds, fence, hedges, treesleft, treesright, treesfar, meadow, hills, sky;

    // paths: a loop through the spots in turn round their middle, each leg kept off the
    // improvements' footprints, ending at the spots' paved rims
    spot middle{0.0, 0.0};
    for (const spot &s : spots) {
        middle.x += s.x / spots.size();
        middle.z += s.z / spots.size();
    }
    std::vector<spot> loop = spots;
    std::sort(loop.begin(), loop.end(), [&](spot a, spot b) {
        return std::atan2(a.z - middle.z, a.x - middle.x) <
               std::atan2(b.z - middle.z, b.x - middle.x);
    });
    std::vector<std::pair<spot, spot>> legs;
    for (size_t k = 0; k < loop.size() && loop.size() > 1; k++) {
        const spot a = loop[k], b = loop[(k + 1) % loop.size()];
        const double n = distance(a, b);
        if (n < 200.0 || crosses(boxes, a, b, 40.0))
            continue;
        const double ux = (b.x - a.x) / n, uz = (b.z - a.z) / n;
        const spot from{a.x + ux * 58.0, a.z + uz * 58.0}, to{b.x - ux * 58.0, b.z - uz * 58.0};
        band(paths, from.x, from.z, to.x, to.z, 64.0, -0.6, "pathedge");
        band(paths, from.x, from.z, to.x, to.z, 50.0, -0.8, "path");
        legs.push_back({a, b});
    }

    // flower beds on the free lawn: away from the spots, the paths, the improvements, the
    // places kept clear and the walk's edges
    // every free place of a grid over the lawn, then a spread of them
    std::vector<spot> free;
    for (double z = walk.z0 + 260.0; z < walk.z1 - 200.0; z += 215.0)
        for (double x = walk.x0 + 260.0; x < walk.x1 - 200.0; x += 265.0) {
            const spot c{x, z};
            bool clear = !near(boxes, c.x, c.z, 170.0);
            for (const spot &s : spots)
                clear = clear && distance(c, s) > 230.0;
            for (const auto &l : legs)
                clear = clear && tosegment(c, l.first, l.second) > 150.0;
            for (const spot &s : free)
                clear = clear && distance(c, s) > 420.0;
            if (clear)
                free.push_back(c);
        }
    const char *const blooms[] = {"red", "yellow", "purple", "white"};
    const size_t bedsmade = std::min<size_t>(free.size(), 12);
    for (size_t k = 0; k < bedsmade; k++) {
        const spot c = free[k * free.size() / bedsmade];
        const int bedcount = int(k);
        {
            const double w = 110.0, d = 60.0;
            beds.add(zo_shape_box({c.x - w - 6.0, -10.0, c.z - d - 6.0},
                                  {c.x + w + 6.0, 0.0, c.z + d + 6.0}, "bedwood"));
            flat(beds, c.x - w, c.z - d, c.x + w, c.z + d, -10.5, "soil");
            // two rows of leaves along the bed, blooms on them (snow covers them in winter)
            for (double fz : {c.z - d + 22.0, c.z + d - 22.0}) {
                beds.add(zo_shape_box({c.x - w + 10.0, -24.0, fz - 9.0},
                                      {c.x + w - 10.0, -10.0, fz + 9.0}, winter ? "snow" : "stem"));
                if (winter)
                    continue;
                for (int i = 0; i < 4; i++) {
                    const double fx = c.x - w + 30.0 + i * (2.0 * w - 60.0) / 3.0;
                    flat(beds, fx - 8.0, fz - 8.0, fx + 8.0, fz + 8.0, -24.5,
                         blooms[(i + int(fz) + bedcount) & 3]);
                }
            }
        }
    }

    // the fence round the walk: posts, two rails on each side
    const rect f{walk.x0 - 45.0, walk.x1 + 45.0, walk.z0 - 45.0, walk.z1 + 45.0};
    const spot corners[4] = {{f.x0, f.z0}, {f.x1, f.z0}, {f.x1, f.z1}, {f.x0, f.z1}};
    for (int side = 0; side < 4; side++) {
        const spot a = corners[side], b = corners[(side + 1) % 4];
        const double n = distance(a, b);
        const int posts = std::max(1, int(n / 320.0));
        for (int k = 0; k < posts; k++) {
            const double u = double(k) / posts;
            const double x = a.x + (b.x - a.x) * u, z = a.z + (b.z - a.z) * u;
            fence.add(zo_shape_box({x - 5.0, -62.0, z - 5.0}, {x + 5.0, 0.0, z + 5.0}, "fence"));
        }
        for (double y : {-22.0, -48.0}) {
            const bool alongx = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
            const zo_tshapepoint lo{std::min(a.x, b.x) - (alongx ? 0.0 : 2.5), y - 4.0,
                                    std::min(a.z, b.z) - (alongx ? 2.5 : 0.0)};
            const zo_tshapepoint hi{std::max(a.x, b.x) + (alongx ? 0.0 : 2.5), y + 4.0,
                                    std::max(a.z, b.z) + (alongx ? 2.5 : 0.0)};
            fence.add(zo_shape_box(lo, hi, "fence"));
        }
    }

    // hedges outside the fence on the far and the side edges (the near edge, behind the
    // camera, keeps the fence alone), then trees behind them
    const double hedge = 80.0, ht = winter ? 60.0 : 75.0;
    hedges.add(zo_shape_box({f.x0 - 40.0 - hedge, -ht, f.z0},
                            {f.x0 - 40.0, 0.0, f.z1 + 40.0 + hedge}, "hedge"));
    hedges.add(zo_shape_box({f.x1 + 40.0, -ht, f.z0},
                            {f.x1 + 40.0 + hedge, 0.0, f.z1 + 40.0 + hedge}, "hedge"));
    hedges.add(zo_shape_box({f.x0 - 40.0, -ht, f.z1 + 40.0},
                            {f.x1 + 40.0, 0.0, f.z1 + 40.0 + hedge}, "hedge"));
    if (winter)
        hedges.add(zo_shape_box({f.x0 - 40.0 - hedge, -ht - 6.0, f.z1 + 40.0},
                                {f.x1 + 40.0 + hedge, -ht, f.z1 + 40.0 + hedge}, "snow"));
    int count = 0;
    auto plant = [&](zo_tshapemesh &row, double x, double z) {
        const double h = 260.0 + 90.0 * ((count * 7) % 5) / 4.0;
        row.add(tree(x, z, h, winter || count % 3 == 1, winter));
        count++;
    };
    for (double z = f.z0 + 100.0; z < f.z1 + 200.0; z += 400.0) {
        plant(treesleft, f.x0 - 260.0 - (count % 2) * 120.0, z);
        plant(treesright, f.x1 + 260.0 + (count % 2) * 120.0, z + 200.0);
    }
    for (double x = f.x0 - 100.0; x < f.x1 + 200.0; x += 400.0)
        plant(treesfar, x + (count % 2) * 80.0, f.z1 + 280.0 + (count % 2) * 140.0);

    // the meadow: four pieces round the ground, out to the hills
    double g0x = 1e30, g1x = -1e30, g0z = 1e30, g1z = -1e30;
    {
        bool inground = false;
        for (const std::string &line : source) {
            const std::string name = objectname(line);
            if (!name.empty())
                inground = name == "ground";
            zo_tshapepoint p;
            if (inground && vertexof(line, &p)) {
                g0x = std::min(g0x, p.x);
                g1x = std::max(g1x, p.x);
                g0z = std::min(g0z, p.z);
                g1z = std::max(g1z, p.z);
            }
        }
    }
    const double cx = 0.5 * (g0x + g1x), cz = 0.5 * (g0z + g1z);
    flat(meadow, cx - kMeadow, cz - kMeadow, g0x, cz + kMeadow, 0.0, "meadow");
    flat(meadow, g1x, cz - kMeadow, cx + kMeadow, cz + kMeadow, 0.0, "meadow");
    flat(meadow, g0x, g1z, g1x, cz + kMeadow, 0.0, "meadow");
    flat(meadow, g0x, cz - kMeadow, g1x, g0z, 0.0, "meadow");

    // hills: a ring of low mounds round the meadow's middle, a paler ring further out
    for (int k = 0; k < 14; k++) {
        const double a = 2.0 * kPi * k / 14.0;
        const double r = 700.0 + 300.0 * ((k * 5) % 3);
        hills.add(dome(cx + kHills * std::cos(a), cz + kHills * std::sin(a), 1.6 * r, 1.2 * r,
                       0.55 * r, "hill"));
    }
    for (int k = 0; k < 10; k++) {
        const double a = 2.0 * kPi * (k + 0.5) / 10.0;
        // within the sky's walls: 1.1 times the ring out, 1800 across at most
        hills.add(dome(cx + 1.1 * kHills * std::cos(a), cz + 1.1 * kHills * std::sin(a), 1800.0,
                       1500.0, 900.0, "farhill"));
    }

    // the sky: walls round the meadow, a band of haze low down, and a ceiling, seen from
    // inside
    const double s0x = cx - kSky, s1x = cx + kSky, s0z = cz - kSky, s1z = cz + kSky;
    const spot sc[4] = {{s0x, s0z}, {s1x, s0z}, {s1x, s1z}, {s0x, s1z}};
    for (int side = 0; side < 4; side++) {
        const spot a = sc[side], b = sc[(side + 1) % 4];
        wall(sky, a.x, a.z, b.x, b.z, 200.0, -1400.0, cx, cz, "haze");
        wall(sky, a.x, a.z, b.x, b.z, -1400.0, -kSkyHeight, cx, cz, "sky");
    }
    {
        const int a = sky.point({s0x, -kSkyHeight, s0z}), b = sky.point({s1x, -kSkyHeight, s0z}),
                  c = sky.point({s1x, -kSkyHeight, s1z}), d = sky.point({s0x, -kSkyHeight, s1z});
        // seen from below: facing down (+y)
        sky.face(a, c, b, "sky");
        sky.face(a, d, c, "sky");
    }

    const palette pal = colours(winter);
    std::map<std::string, zo_tshapecolour> materials;
    std::string missing;
    if (!zo_shape_lit({&paths, &beds, &fence, &hedges, &treesleft, &treesright, &treesfar, &hills},
                      pal.colours, &materials, &missing)) {
        *error = "no colour for " + missing;
        return false;
    }
    // the flat pieces and the sky take their colours as they are
    for (zo_tshapemesh *m : {&meadow, &sky})
        for (zo_tshapeface &f : m->faces) {
            const auto found = pal.colours.find(f.material);
            if (found == pal.colours.end()) {
                *error = "no colour for " + f.material;
                return false;
            }
            f.material += "_flat";
            materials[f.material] = found->second;
        }
    std::map<std::string, zo_tshapecolour> named;
    for (const auto &m : materials)
        named["scenery_" + m.first] = m.second;
    for (zo_tshapemesh *m : {&paths, &beds, &fence, &hedges, &treesleft, &treesright, &treesfar,
                             &hills, &meadow, &sky})
        for (zo_tshapeface &face : m->faces)
            face.material = "scenery_" + face.material;

    out->clear();
    out->insert(out->end(), kept.begin(), kept.begin() + firstobject);
    zo_shape_materiallines(named, out);
    out->insert(out->end(), kept.begin() + firstobject, kept.begin() + end);
    const std::pair<const char *, zo_tshapemesh *> objects[] = {
        {"scenery_paths", &paths},         {"scenery_beds", &beds},
        {"scenery_fence", &fence},         {"scenery_hedges", &hedges},
        {"scenery_treesleft", &treesleft}, {"scenery_treesright", &treesright},
        {"scenery_treesfar", &treesfar},   {"scenery_meadow", &meadow},
        {"scenery_hills", &hills},         {"scenery_sky", &sky}};
    for (const auto &o : objects)
        if (!o.second->faces.empty())
            zo_shape_objectlines(o.first, {0.0, 0.0, 0.0}, *o.second, out);
    out->push_back("owy_end()");
    return true;
}
