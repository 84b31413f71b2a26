// Shapes for the text scenes the garden's shape generator writes: meshes of points and
// triangles (turned shapes, boxes, balls, moves, scales and turns), their winding, the
// three light tones of their colours, and the text scene lines.
//
// Heights grow downward (the engine's y); a face (q0, q1, q2) faces where
// (q1 - q0) x (q2 - q0) points.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct zo_tshapepoint {
    double x, y, z;
};

struct zo_tshapeface {
    int a, b, c;
    std::string material;
};

// A material's colour.
struct zo_tshapecolour {
    int r, g, b;
};

// A turned shape's profile point: the distance along the axis and the radius there (0 is a
// single point on the axis).
struct zo_tshapering {
    double along, radius;
};

// Names the faces between ring band and band + 1 at segment k of a turned shape.
using zo_tshapepaint = std::function<std::string(int band, int k)>;

struct zo_tshapemesh {
    std::vector<zo_tshapepoint> points;
    std::vector<zo_tshapeface> faces;

    int point(zo_tshapepoint p);
    // A face, and with both its back as well (seen from either side).
    void face(int a, int b, int c, const std::string &material, bool both = false);
    zo_tshapemesh &add(const zo_tshapemesh &other);
    zo_tshapemesh &moved(double dx, double dy, double dz);
    // A negative volume scale turns the faces over so that they keep their side.
    zo_tshapemesh &scaled(double sx, double sy, double sz);
    // Turned about an axis through the origin ('x', 'y' or 'z').
    zo_tshapemesh &turned(char axis, double degrees);
    // A shape turned around an axis through centre, the profile from one end to the other.
    zo_tshapemesh &lathe(const std::vector<zo_tshapering> &profile, int segments,
                         const zo_tshapepaint &paint, char axis = 'y',
                         zo_tshapepoint centre = {0, 0, 0}, double phase = 0.0);
    zo_tshapemesh &box(zo_tshapepoint lo, zo_tshapepoint hi, const std::string &material);
    // Winds the faces of a closed shape outward: all are turned over when the volume they
    // enclose comes out negative.
    zo_tshapemesh &outward();
    // The unit normal of a face.
    zo_tshapepoint normal(const zo_tshapeface &f) const;
    // The smallest box around the points.
    void extent(zo_tshapepoint *lo, zo_tshapepoint *hi) const;
};

// A closed shape of one material turned about y through centre, wound outward.
zo_tshapemesh zo_shape_lathe(const std::vector<zo_tshapering> &profile, int segments,
                             const std::string &material, zo_tshapepoint centre = {0, 0, 0});
// A closed faceted ball around centre, scaled by (sx, sy, sz) before it moves there.
zo_tshapemesh zo_shape_ball(zo_tshapepoint centre, double radius, const std::string &material,
                            int segments = 10, int bands = 6, double sx = 1.0, double sy = 1.0,
                            double sz = 1.0);
// A closed box, wound outward.
zo_tshapemesh zo_shape_box(zo_tshapepoint lo, zo_tshapepoint hi, const std::string &material);
// A closed square beam of the given width from a to b.
zo_tshapemesh zo_shape_beam(zo_tshapepoint a, zo_tshapepoint b, double width,
                            const std::string &material);

// Splits the meshes' colours into three tones by how much each face turns toward the light
// (up, left and toward the camera at -z): every face's material becomes "<name>_<tone>";
// adds the tones used to materials. A face whose colour name is missing from colours is
// an error: false, with the name in *missing.
bool zo_shape_lit(std::vector<zo_tshapemesh *> meshes,
                  const std::map<std::string, zo_tshapecolour> &colours,
                  std::map<std::string, zo_tshapecolour> *materials, std::string *missing);

// A number as the text scenes write it: three places at most, no trailing zeros, "0" for
// minus zero.
std::string zo_shape_number(double v, int places = 3);
// A text scene's lines for colour-only materials.
void zo_shape_materiallines(const std::map<std::string, zo_tshapecolour> &materials,
                            std::vector<std::string> *lines);
// A text scene's lines for an object at position, its mesh's points written as they stand.
void zo_shape_objectlines(const std::string &name, zo_tshapepoint position,
                          const zo_tshapemesh &mesh, std::vector<std::string> *lines);
// A text scene's vertex and face lines of a mesh, for the object above them.
void zo_shape_pointlines(const zo_tshapemesh &mesh, std::vector<std::string> *lines);
// Writes the lines, each ending in a newline, unless the file already holds exactly them;
// false when the file cannot be written.
bool zo_shape_writelines(const std::string &path, const std::vector<std::string> &lines);
