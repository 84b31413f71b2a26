// Meshes, tones and text scene lines of the garden's shape generator.
#include "disc/makegardenshapes/zo_shapemesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

const double kPi = 3.14159265358979323846;

zo_tshapepoint place(char axis, double along, double u, double v)
{
    if (axis == 'y')
        return {u, along, v};
    if (axis == 'z')
        return {u, v, along};
    return {along, u, v};
}

zo_tshapepoint unit(zo_tshapepoint v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0.0 ? zo_tshapepoint{v.x / n, v.y / n, v.z / n} : zo_tshapepoint{0, 0, 0};
}

} // namespace

int zo_tshapemesh::point(zo_tshapepoint p)
{
    points.push_back(p);
    return (int)points.size() - 1;
}

void zo_tshapemesh::face(int a, int b, int c, const std::string &material, bool both)
{
    faces.push_back({a, b, c, material});
    if (both)
        faces.push_back({a, c, b, material});
}

zo_tshapemesh &zo_tshapemesh::add(const zo_tshapemesh &other)
{
    const int base = (int)points.size();
    points.insert(points.end(), other.points.begin(), other.points.end());
    for (const zo_tshapeface &f : other.faces)
        faces.push_back({f.a + base, f.b + base, f.c + base, f.material});
    return *this;
}

zo_tshapemesh &zo_tshapemesh::moved(double dx, double dy, double dz)
{
    for (zo_tshapepoint &p : points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
    return *this;
}

zo_tshapemesh &zo_tshapemesh::scaled(double sx, double sy, double sz)
{
    for (zo_tshapepoint &p : points) {
        p.x *= sx;
        p.y *= sy;
        p.z *= sz;
    }
    if (sx * sy * sz < 0.0)
        for (zo_tshapeface &f : faces)
            std::swap(f.b, f.c);
    return *this;
}

zo_tshapemesh &zo_tshapemesh::turned(char axis, double degrees)
{
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    for (zo_tshapepoint &p : points) {
        const zo_tshapepoint q = p;
        if (axis == 'x')
            p = {q.x, q.y * c - q.z * s, q.y * s + q.z * c};
        else if (axis == 'y')
            p = {q.x * c + q.z * s, q.y, -q.x * s + q.z * c};
        else
            p = {q.x * c - q.y * s, q.x * s + q.y * c, q.z};
    }
    return *this;
}

zo_tshapemesh &zo_tshapemesh::lathe(const std::vector<zo_tshapering> &profile, int segments,
                                    const zo_tshapepaint &paint, char axis, zo_tshapepoint centre,
                                    double phase)
{
    std::vector<std::vector<int>> rings;
    for (const zo_tshapering &r : profile) {
        std::vector<int> ring;
        if (r.radius == 0.0) {
            const zo_tshapepoint p = place(axis, r.along, 0.0, 0.0);
            ring.push_back(point({centre.x + p.x, centre.y + p.y, centre.z + p.z}));
        } else {
            for (int k = 0; k < segments; k++) {
                const double a = phase * kPi / 180.0 + 2.0 * kPi * k / segments;
                const zo_tshapepoint p =
                    place(axis, r.along, r.radius * std::cos(a), r.radius * std::sin(a));
                ring.push_back(point({centre.x + p.x, centre.y + p.y, centre.z + p.z}));
            }
        }
        rings.push_back(ring);
    }
    for (size_t band = 0; band + 1 < rings.size(); band++) {
        const std::vector<int> &lo = rings[band], &hi = rings[band + 1];
        for (int k = 0; k < segments; k++) {
            const std::string m = paint((int)band, k);
            const int k1 = (k + 1) % segments;
            if (lo.size() == 1 && hi.size() == 1)
                break;
            if (lo.size() == 1) {
                face(lo[0], hi[k1], hi[k], m);
            } else if (hi.size() == 1) {
                face(lo[k], lo[k1], hi[0], m);
            } else {
                face(lo[k], lo[k1], hi[k1], m);
                face(lo[k], hi[k1], hi[k], m);
            }
        }
    }
    return *this;
}

zo_tshapemesh &zo_tshapemesh::box(zo_tshapepoint lo, zo_tshapepoint hi, const std::string &material)
{
    int p[8];
    int n = 0;
    for (double y : {lo.y, hi.y})
        for (double z : {lo.z, hi.z})
            for (double x : {lo.x, hi.x})
                p[n++] = point({x, y, z});
    static const int corners[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5},
                                       {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6},
                                       {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto &c : corners)
        face(p[c[0]], p[c[1]], p[c[2]], material);
    return *this;
}

zo_tshapemesh &zo_tshapemesh::outward()
{
    double volume = 0.0;
    for (const zo_tshapeface &f : faces) {
        const zo_tshapepoint &p = points[f.a], &q = points[f.b], &r = points[f.c];
        volume += p.x * (q.y * r.z - q.z * r.y) - p.y * (q.x * r.z - q.z * r.x) +
                  p.z * (q.x * r.y - q.y * r.x);
    }
    if (volume < 0.0)
        for (zo_tshapeface &f : faces)
            std::swap(f.b, f.c);
    return *this;
}

zo_tshapepoint zo_tshapemesh::normal(const zo_tshapeface &f) const
{
    const zo_tshapepoint &a = points[f.a], &b = points[f.b], &c = points[f.c];
    const zo_tshapepoint u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    return unit({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
}

void zo_tshapemesh::extent(zo_tshapepoint *lo, zo_tshapepoint *hi) const
{
    *lo = {1e30, 1e30, 1e30};
    *hi = {-1e30, -1e30, -1e30};
    for (const zo_tshapepoint &p : points) {
        lo->x = std::min(lo->x, p.x);
        lo->y = std::min(lo->y, p.y);
        lo->z = std::min(lo->z, p.z);
        hi->x = std::max(hi->x, p.x);
        hi->y = std::max(hi->y, p.y);
        hi->z = std::max(hi->z, p.z);
    }
}

zo_tshapemesh zo_shape_lathe(const std::vector<zo_tshapering> &profile, int segments,
                             const std::string &material, zo_tshapepoint centre)
{
    zo_tshapemesh m;
    m.lathe(
        profile, segments, [&](int, int) { return material; }, 'y', centre);
    return std::move(m.outward());
}

zo_tshapemesh zo_shape_ball(zo_tshapepoint centre, double radius, const std::string &material,
                            int segments, int bands, double sx, double sy, double sz)
{
    std::vector<zo_tshapering> profile;
    for (int i = 0; i <= bands; i++) {
        const double a = kPi * i / bands;
        const double across = i == 0 || i == bands ? 0.0 : radius * std::sin(a);
        profile.push_back({-radius * std::cos(a), across});
    }
    zo_tshapemesh m;
    m.lathe(profile, segments, [&](int, int) { return material; });
    m.outward().scaled(sx, sy, sz).moved(centre.x, centre.y, centre.z);
    return m;
}

zo_tshapemesh zo_shape_box(zo_tshapepoint lo, zo_tshapepoint hi, const std::string &material)
{
    zo_tshapemesh m;
    m.box(lo, hi, material);
    return std::move(m.outward());
}

zo_tshapemesh zo_shape_beam(zo_tshapepoint a, zo_tshapepoint b, double width,
                            const std::string &material)
{
    const zo_tshapepoint d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double w = width / 2.0;
    zo_tshapemesh m = zo_shape_box({-w, 0.0, -w}, {w, length, w}, material);
    // the beam's +y turned toward d: about x into the y-z plane, then about y
    const double tilt =
        std::acos(std::max(-1.0, std::min(1.0, length > 0.0 ? d.y / length : 1.0))) * 180.0 / kPi;
    const double heading =
        std::fabs(d.x) + std::fabs(d.z) > 1e-9 ? std::atan2(d.x, d.z) * 180.0 / kPi : 0.0;
    m.turned('x', tilt).turned('y', heading).moved(a.x, a.y, a.z);
    return std::move(m.outward());
}

bool zo_shape_lit(std::vector<zo_tshapemesh *> meshes,
                  const std::map<std::string, zo_tshapecolour> &colours,
                  std::map<std::string, zo_tshapecolour> *materials, std::string *missing)
{
    static const double tones[3] = {1.0, 0.84, 0.68};
    const zo_tshapepoint light = unit({-0.45, -0.75, -0.5});
    for (zo_tshapemesh *mesh : meshes)
        for (zo_tshapeface &f : mesh->faces) {
            const auto found = colours.find(f.material);
            if (found == colours.end()) {
                *missing = f.material;
                return false;
            }
            const zo_tshapepoint n = mesh->normal(f);
            const double d = n.x * light.x + n.y * light.y + n.z * light.z;
            const int tone = d > 0.45 ? 0 : (d > -0.1 ? 1 : 2);
            const zo_tshapecolour c = found->second;
            f.material += "_" + std::to_string(tone);
            (*materials)[f.material] = {(int)std::lround(c.r * tones[tone]),
                                        (int)std::lround(c.g * tones[tone]),
                                        (int)std::lround(c.b * tones[tone])};
        }
    return true;
}

std::string zo_shape_number(double v, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s == "-0" || s.empty() ? "0" : s;
}

void zo_shape_materiallines(const std::map<std::string, zo_tshapecolour> &materials,
                            std::vector<std::string> *lines)
{
    for (const auto &m : materials) {
        lines->push_back("material(\"" + m.first + "\")");
        lines->push_back("material_channel(\"\",\"g\",255," + std::to_string(m.second.r) + "," +
                         std::to_string(m.second.g) + "," + std::to_string(m.second.b) + ")");
    }
}

void zo_shape_objectlines(const std::string &name, zo_tshapepoint position,
                          const zo_tshapemesh &mesh, std::vector<std::string> *lines)
{
    lines->push_back("object(\"" + name + "\"," + zo_shape_number(position.x) + "," +
                     zo_shape_number(position.y) + "," + zo_shape_number(position.z) + ")");
    zo_shape_pointlines(mesh, lines);
}

void zo_shape_pointlines(const zo_tshapemesh &mesh, std::vector<std::string> *lines)
{
    for (const zo_tshapepoint &p : mesh.points)
        lines->push_back("vertex(" + zo_shape_number(p.x) + "," + zo_shape_number(p.y) + "," +
                         zo_shape_number(p.z) + ")");
    for (const zo_tshapeface &f : mesh.faces)
        lines->push_back("face_indexed(" + std::to_string(f.a) + "," + std::to_string(f.b) + "," +
                         std::to_string(f.c) + ",\"" + f.material + "\")");
}

bool zo_shape_writelines(const std::string &path, const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text)
            return true;
    }
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}
