#!/usr/bin/env python3
"""Writes the rest scenes of butterfly catching's butterflies, the five colours of the
flock and the brown one, and their flap in OUT/game/models/.

    python3 disc/modelmaker/zo_butterflies.py OUT

Each butterfly has the objects the flap "idle_butterfly" turns: "body" (pivot at the
origin) and "wing_l" and "wing_r" (pivots on the wing roots at x = -2 and 2, the hinge
along z). The head is at -z. Each wing is a forewing and a hindwing lying in y = 0,
drawn from both sides; each of them is three rings around its own middle: a dark
border, the wing's colour, and a pale eyespot in the middle. The forewings span x from
-26 to 26 and the whole butterfly z from -24 (the antennae) to 17; the model list
makes the game's size from these (the brown one is also the garden's).

It also writes the game's flap, "butterfly_raised_flap.owy": the wings beat in a V
above the back (y grows downward, so up is -y) between RAISED_LOW and RAISED_HIGH
degrees, never lying flat and never closing shut, so they show from behind and from
the side alike.
"""
import math

from zo_owyshapes import Mesh, emit, run, write as write_scene

MODELS = "game/models/"

# (x, z) outlines of the left wings, walked around; the right wings mirror them.
FOREWING = [(-2.0, -9.0), (-9.0, -17.0), (-18.0, -21.0), (-25.0, -19.0), (-26.0, -12.0),
            (-22.0, -5.0), (-13.0, -2.0), (-2.0, -1.5)]
HINDWING = [(-2.0, 0.0), (-12.0, 0.5), (-20.0, 4.0), (-21.0, 10.0), (-16.0, 15.0),
            (-9.0, 17.0), (-4.0, 13.0), (-2.0, 6.0)]
INNER = 0.72  # the coloured field's outline, scaled from the wing's middle
SPOT = 0.3    # the eyespot's

# name, material prefix, wing colour, border, eyespot
BUTTERFLIES = [
    ("model_butterfly_blue", "model_butterfly_blue", (70, 120, 235), (20, 30, 70),
     (235, 240, 255)),
    ("model_butterfly_red", "model_butterfly_red", (225, 50, 40), (50, 20, 20),
     (250, 215, 110)),
    ("model_butterfly_green", "model_butterfly_green", (70, 190, 60), (25, 60, 25),
     (245, 240, 130)),
    ("model_butterfly_darkblue", "model_butterfly_darkblue", (30, 40, 150), (10, 10, 35),
     (130, 205, 250)),
    ("model_butterfly_pink", "model_butterfly_pink", (245, 125, 195), (110, 35, 85),
     (255, 240, 250)),
    ("butterfly_brown", "butterfly_brown", (170, 95, 35), (45, 25, 15), (250, 210, 90)),
]
BODY = (40, 30, 25)
FLAP_KEYS = 16  # keys of one wing beat
RAISED_LOW, RAISED_HIGH = 20.0, 65.0  # degrees above the body's plane


def middle(outline):
    n = float(len(outline))
    return (sum(x for x, _ in outline) / n, sum(z for _, z in outline) / n)


def ring(mesh, outline, centre, scale):
    cx, cz = centre
    return [mesh.point((cx + (x - cx) * scale, 0.0, cz + (z - cz) * scale)) for x, z in outline]


def check_star(outline, centre):
    """Every edge turns the same way around the middle, so the scaled rings nest."""
    cx, cz = centre
    signs = set()
    for k in range(len(outline)):
        (x0, z0), (x1, z1) = outline[k], outline[(k + 1) % len(outline)]
        signs.add((x0 - cx) * (z1 - cz) - (z0 - cz) * (x1 - cx) > 0.0)
    if len(signs) != 1:
        raise SystemExit("a wing outline does not go round its middle")


def wing(mesh, outline, border, field, spot):
    centre = middle(outline)
    check_star(outline, centre)
    rings = [ring(mesh, outline, centre, s) for s in (1.0, INNER, SPOT)]
    n = len(outline)
    for band, material in ((0, border), (1, field)):
        lo, hi = rings[band], rings[band + 1]
        for k in range(n):
            k1 = (k + 1) % n
            mesh.face(lo[k], lo[k1], hi[k1], material, both=True)
            mesh.face(lo[k], hi[k1], hi[k], material, both=True)
    middle_point = mesh.point((centre[0], 0.0, centre[1]))
    for k in range(n):
        mesh.face(rings[2][k], rings[2][(k + 1) % n], middle_point, spot, both=True)


def body(material):
    mesh = Mesh()
    mesh.box((-2.0, -2.0, -8.0), (2.0, 2.0, 13.0), material)  # thorax and abdomen
    mesh.box((-2.5, -2.5, -12.0), (2.5, 2.5, -8.0), material)  # head
    for side in (-1.0, 1.0):  # antennae, drawn from both sides
        a = mesh.point((side * 1.0, -1.0, -12.0))
        b = mesh.point((side * 2.5, -1.0, -12.0))
        c = mesh.point((side * 7.0, -3.0, -24.0))
        mesh.face(a, b, c, material, both=True)
    return mesh


def wings(side, prefix):
    mesh = Mesh()
    for outline in (FOREWING, HINDWING):
        shape = [(x * side, z) for x, z in outline]
        if side > 0:
            shape.reverse()
        wing(mesh, shape, prefix + "_edge", prefix + "_wing", prefix + "_spot")
    return mesh


def write(name, prefix, colours):
    wing_colour, edge, spot = colours
    # each object keeps its written position as its pivot, its points around it, so the
    # flap's keys turn the wings on their roots
    header = ["scene()", "scene_xyzcenter(0)", "scene_pivotcenter(1)",
              "scene_ambientlight(255,255,255)", "scene_welding(1)", "scene_lightraytracing(0)"]
    materials = ((prefix + "_wing", wing_colour), (prefix + "_edge", edge),
                 (prefix + "_spot", spot), (prefix + "_body", BODY))
    write_scene(name, header, materials,
                (("body", (0, 0, 0), body(prefix + "_body")),
                 ("wing_l", (-2, 0, 0), wings(-1.0, prefix).moved(2.0, 0.0, 0.0)),
                 ("wing_r", (2, 0, 0), wings(1.0, prefix).moved(-2.0, 0.0, 0.0))))


def raised_flap(name):
    """One beat of both wings turning on their hinges (along z), from RAISED_LOW up to
    RAISED_HIGH and back, eased at both ends; the body keeps still."""
    lines = ["owy_start()", "scene()", "scene_ambientlight(255,255,255)",
             'object("body",0,0,0)']
    lines += ["object_animquatern(0,0,0,0,0,0,1)"] * FLAP_KEYS
    for wing, pivot, side in (("wing_l", -2, -1.0), ("wing_r", 2, 1.0)):
        lines.append('object("%s",%d,0,0)' % (wing, pivot))
        for k in range(FLAP_KEYS):
            ease = (1.0 - math.cos(2.0 * math.pi * k / FLAP_KEYS)) / 2.0
            raised = math.radians(RAISED_LOW + (RAISED_HIGH - RAISED_LOW) * ease)
            # a turn about z by -side * raised lifts the wing's tip (x = side * span)
            # to y = -span * sin(raised)
            half = -side * raised / 2.0
            lines.append("object_animquatern(%d,0,0,0,0,%.4f,%.4f)" %
                         (pivot, math.sin(half), math.cos(half)))
    lines.append("owy_end()")
    emit(name, lines)


def main():
    for name, prefix, wing_colour, edge, spot in BUTTERFLIES:
        write(MODELS + name + ".owy", prefix, (wing_colour, edge, spot))
    raised_flap(MODELS + "butterfly_raised_flap.owy")


if __name__ == "__main__":
    run(main)
