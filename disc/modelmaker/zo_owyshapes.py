"""Shapes for the text scenes our shape scripts write: meshes of points and
triangles (turned shapes, boxes, moves, scales and turns), their winding, the scene
file writer, and the output folder every shape script writes into.

Heights grow downward (the engine's y); a face (q0, q1, q2) faces where
(q1 - q0) x (q2 - q0) points.

A shape script runs as `SCRIPT OUT`: it writes its scenes below the folder OUT (the
build's disc folder, whose art/ and game/ stand for disc/art and disc/game of the
sources) and nowhere else. `SCRIPT --list` prints the names it writes, one a line,
and writes nothing: the build takes them as the step's outputs.
"""
import math
import os
import sys


def number(v):
    text = "%.3f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v) if n else (0.0, 0.0, 0.0)


def place(axis, along, u, v):
    """A point at "along" on an axis ("x", "y" or "z") and (u, v) across it."""
    if axis == "y":
        return (u, along, v)
    if axis == "z":
        return (u, v, along)
    return (along, u, v)


def outward(points, corners, mid):
    """How far a face turns away from the point mid (positive: away)."""
    q = [points[i] for i in corners]
    u = [q[1][i] - q[0][i] for i in range(3)]
    v = [q[2][i] - q[0][i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    centre = [sum(p[i] for p in q) / 3.0 for i in range(3)]
    return sum(n[i] * (centre[i] - mid[i]) for i in range(3))


class Mesh:
    """An object's points and faces (corner indexes, material)."""

    def __init__(self):
        self.points = []
        self.faces = []

    def point(self, p):
        self.points.append(tuple(float(c) for c in p))
        return len(self.points) - 1

    def face(self, a, b, c, material, both=False):
        """A face, and with both its back as well (seen from either side)."""
        self.faces.append((a, b, c, material))
        if both:
            self.faces.append((a, c, b, material))

    def add(self, other):
        base = len(self.points)
        self.points.extend(other.points)
        self.faces.extend((a + base, b + base, c + base, m) for a, b, c, m in other.faces)
        return self

    def moved(self, dx, dy, dz):
        self.points = [(x + dx, y + dy, z + dz) for x, y, z in self.points]
        return self

    def scaled(self, sx, sy, sz):
        self.points = [(x * sx, y * sy, z * sz) for x, y, z in self.points]
        if sx * sy * sz < 0.0:
            self.faces = [(a, c, b, m) for a, b, c, m in self.faces]
        return self

    def turned(self, axis, degrees):
        """Turned about an axis through the origin ("x", "y" or "z")."""
        a = math.radians(degrees)
        c, s = math.cos(a), math.sin(a)
        out = []
        for x, y, z in self.points:
            if axis == "x":
                out.append((x, y * c - z * s, y * s + z * c))
            elif axis == "y":
                out.append((x * c + z * s, y, -x * s + z * c))
            else:
                out.append((x * c - y * s, x * s + y * c, z))
        self.points = out
        return self

    def lathe(self, profile, segments, material, axis="y", centre=(0.0, 0.0, 0.0), phase=0.0):
        """A shape turned around an axis ("x", "y" or "z") through centre.

        profile: (along, radius) from the first end to the other; a radius of 0 is a
        single point. material(band, segment) names the faces between ring band and
        band + 1.
        """
        cx, cy, cz = centre
        rings = []
        for along, radius in profile:
            if radius == 0.0:
                x, y, z = place(axis, along, 0.0, 0.0)
                rings.append([self.point((cx + x, cy + y, cz + z))])
                continue
            ring = []
            for k in range(segments):
                a = phase + 2.0 * math.pi * k / segments
                x, y, z = place(axis, along, radius * math.cos(a), radius * math.sin(a))
                ring.append(self.point((cx + x, cy + y, cz + z)))
            rings.append(ring)
        for band in range(len(rings) - 1):
            lo, hi = rings[band], rings[band + 1]
            for k in range(segments):
                m = material(band, k)
                k1 = (k + 1) % segments
                if len(lo) == 1:
                    self.face(lo[0], hi[k1], hi[k], m)
                elif len(hi) == 1:
                    self.face(lo[k], lo[k1], hi[0], m)
                else:
                    self.face(lo[k], lo[k1], hi[k1], m)
                    self.face(lo[k], hi[k1], hi[k], m)
        return self

    def box(self, lo, hi, material):
        """A box between two corners."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        p = [self.point((x, y, z)) for y in (y0, y1) for z in (z0, z1) for x in (x0, x1)]
        for a, b, c in ((0, 1, 3), (0, 3, 2), (4, 6, 7), (4, 7, 5), (0, 4, 5), (0, 5, 1),
                        (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 5, 7), (1, 7, 3)):
            self.face(p[a], p[b], p[c], material)
        return self

    def outward(self):
        """Winds the faces of a closed shape so that they face outward: all of them are
        turned over when the volume they enclose comes out negative."""
        volume = 0.0
        for a, b, c, _ in self.faces:
            p, q, r = self.points[a], self.points[b], self.points[c]
            volume += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                       p[2] * (q[0] * r[1] - q[1] * r[0]))
        if volume < 0.0:
            self.faces = [(a, c, b, m) for a, b, c, m in self.faces]
        return self

    def check_outward(self):
        """Stops the script when a face of the shape turns toward its middle."""
        n = float(len(self.points))
        mid = [sum(p[i] for p in self.points) / n for i in range(3)]
        bad = [f for f in self.faces if outward(self.points, f[:3], mid) <= 0.0]
        if bad:
            raise SystemExit("%d faces do not face outward" % len(bad))

    def normal(self, face):
        a, b, c = (self.points[i] for i in face[:3])
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        return unit((u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                     u[0] * v[1] - u[1] * v[0]))

    def extent(self):
        return ([min(p[i] for p in self.points) for i in range(3)],
                [max(p[i] for p in self.points) for i in range(3)])


# The head of a scene whose objects are placed by their pivots (each object centred on
# its points' box, its pivot there), and of a scene kept where its points stand.
HEADER_PIVOTED = [
    "scene()",
    "scene_xyzcenter(0)",
    "scene_pivotcenter(1)",
    "scene_ambientlight(255,255,255)",
    "scene_welding(1)",
    "scene_lightraytracing(0)",
]
HEADER_SCENE = [
    "scene()",
    "scene_ambientlight(255,255,255)",
    "scene_welding(1)",
    "scene_lightraytracing(0)",
]


def panel(mesh, corners, facing, material):
    """A four-cornered face of the mesh, split in two and wound to face along facing."""
    p = [mesh.point(c) for c in corners]
    a, b, c = (mesh.points[i] for i in p[:3])
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    if sum(n[i] * facing[i] for i in range(3)) < 0.0:
        p.reverse()
    mesh.face(p[0], p[1], p[2], material)
    mesh.face(p[0], p[2], p[3], material)


def ball(centre, radius, material, segments=10, bands=6, squash=(1.0, 1.0, 1.0)):
    """A closed faceted ball around centre, scaled by squash (x, y, z) before it moves
    there."""
    profile = []
    for i in range(bands + 1):
        a = math.pi * i / bands
        across = 0.0 if i in (0, bands) else radius * math.sin(a)
        profile.append((-radius * math.cos(a), across))
    mesh = Mesh().lathe(profile, segments, lambda band, k: material).outward()
    return mesh.scaled(*squash).moved(*centre)


def ellipsoid(centre, radii, material, segments=10, bands=6):
    """A closed faceted ball of unit radius squashed to radii (x, y, z) around centre;
    material is a name or, as lathe takes it, a function of band and segment."""
    profile = [(1.0, 0.0)]
    for i in range(1, bands):
        a = math.pi * i / bands
        profile.append((math.cos(a), math.sin(a)))
    profile.append((-1.0, 0.0))
    paint = material if callable(material) else (lambda band, k: material)
    mesh = Mesh().lathe(profile, segments, paint).outward()
    return mesh.scaled(*radii).moved(*centre)


def limb(a, b, radii, material, segments=8):
    """A closed round piece from point a to point b, its radius going through radii
    (from a to b, evenly spaced; two or more), its ends flat."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in d))
    n = len(radii) - 1
    profile = [(0.0, 0.0)] + [(length * i / n, r) for i, r in enumerate(radii)]
    profile.append((length, 0.0))
    mesh = Mesh().lathe(profile, segments, lambda band, k: material).outward()
    # the piece's +y turned toward d: about x into the y-z plane, then about y
    tilt = math.degrees(math.acos(max(-1.0, min(1.0, d[1] / length))))
    heading = math.degrees(math.atan2(d[0], d[2])) if abs(d[0]) + abs(d[2]) > 1e-9 else 0.0
    return mesh.turned("x", tilt).turned("y", heading).moved(*a)


# toward the light: up, left, and toward the camera (which stands at -z)
LIGHT = (-0.45, -0.75, -0.5)
TONES = (1.0, 0.84, 0.68)


def lit(meshes_and_colours, light=LIGHT):
    """The materials of the meshes split into tones by light (a direction toward it):
    returns the materials list and rewrites each face's material name to its tone's."""
    light = unit(light)
    used = {}
    for mesh, colours in meshes_and_colours:
        faces = []
        for f in mesh.faces:
            n = mesh.normal(f)
            d = sum(n[i] * light[i] for i in range(3))
            tone = 0 if d > 0.45 else (1 if d > -0.1 else 2)
            name = "%s_%d" % (f[3], tone)
            r, g, b = colours[f[3]]
            used[name] = tuple(int(round(c * TONES[tone])) for c in (r, g, b))
            faces.append(f[:3] + (name,))
        mesh.faces = faces
    return sorted(used.items())


def lit_shown(meshes_and_colours, turns):
    """lit, for meshes that the game shows turned: each face's tone comes from its normal
    once the mesh is turned as shown (turns: (axis, degrees) applied in order); the
    meshes' points stay as they are."""
    shown = []
    for mesh, colours in meshes_and_colours:
        copy = Mesh()
        copy.points, copy.faces = list(mesh.points), list(mesh.faces)
        for axis, degrees in turns:
            copy.turned(axis, degrees)
        shown.append((copy, colours))
    materials = lit(shown)
    for (mesh, _), (copy, _) in zip(meshes_and_colours, shown):
        mesh.faces = copy.faces
    return materials


def material_lines(materials):
    """A scene's lines for colour-only materials: (name, (r, g, b))."""
    lines = []
    for name, (r, g, b) in materials:
        lines.append('material("%s")' % name)
        lines.append('material_channel("","g",255,%d,%d,%d)' % (r, g, b))
    return lines


def object_lines(name, position, mesh):
    """A scene's lines for an object, its mesh's points written as they stand."""
    lines = ['object("%s",%s)' % (name, ",".join(number(v) for v in position))]
    lines += ["vertex(%s)" % ",".join(number(v) for v in p) for p in mesh.points]
    lines += ['face_indexed(%d,%d,%d,"%s")' % (a, b, c, m) for a, b, c, m in mesh.faces]
    return lines


def write(name, header, materials, objects, comment=()):
    """Writes a text scene. materials: (name, (r, g, b)) colour-only materials;
    objects: (name, position, mesh), the mesh's points written as they stand; comment:
    lines written first, as comments."""
    lines = ["// " + c for c in comment] + ["owy_start()"] + header
    lines += material_lines(materials)
    for object_name, position, mesh in objects:
        lines += object_lines(object_name, position, mesh)
    lines.append("owy_end()")
    emit(name, lines)


# ---------------------------------------------------------------------------
# The output folder

# the sources' disc folder, which no script writes into
SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USAGE = "usage: %s OUT | --list"

_output = {"root": None, "listing": False, "names": set()}


def emit(name, lines):
    """Writes a text file of lines, each ended by a newline, as NAME below the output
    folder ("art/models/basket.owy", "game/models/tf_boy1.owy"), through a temporary
    file renamed over the old one; when listing, prints NAME instead."""
    parts = name.split("/")
    if parts[0] not in ("art", "game") or any(p in ("", ".", "..") for p in parts):
        raise SystemExit("%s: not a name below art/ or game/" % name)
    if name in _output["names"]:
        raise SystemExit("%s: written twice" % name)
    _output["names"].add(name)
    if _output["listing"]:
        print(name)
        return
    path = os.path.join(_output["root"], *parts)
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + ".tmp", "w", newline="\n") as out:
            out.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)
    except OSError as e:
        sys.stderr.write("%s: not written: %s\n" % (path, e.strerror))
        sys.exit(5)


def source(path):
    """The text of a source file the script reads; ends the run with status 2 when it
    cannot be read."""
    try:
        with open(path) as f:
            return f.read()
    except OSError as e:
        sys.stderr.write("%s: not read: %s\n" % (path, e.strerror))
        sys.exit(2)


def run(main):
    """Runs a shape script's main from its command line (SCRIPT OUT or SCRIPT --list);
    ends with status 1 and the usage line for any other command line or an OUT inside
    the sources' disc folder."""
    args = sys.argv[1:]
    script = os.path.basename(sys.argv[0])
    if len(args) != 1 or (args[0].startswith("-") and args[0] != "--list"):
        sys.stderr.write(USAGE % script + "\n")
        sys.exit(1)
    if args[0] == "--list":
        _output["listing"] = True
    else:
        root = os.path.realpath(args[0])
        if os.path.commonpath([root, os.path.realpath(SOURCES)]) == os.path.realpath(SOURCES):
            sys.stderr.write("%s: %s is inside the sources' disc folder\n" % (script, args[0]))
            sys.stderr.write(USAGE % script + "\n")
            sys.exit(1)
        _output["root"] = root
    main()
