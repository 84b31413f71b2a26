#!/usr/bin/env python3
"""Writes the rest scenes of the kitchen garden's vegetables in OUT/game/models/
(kg_cabbage.owy, kg_radish.owy, kg_carrot.owy).

    python3 disc/modelmaker/zo_smallshapes.py OUT

The shapes are turned around the vertical axis (rings of points joined by bands of
faces, closed at both ends) and coloured band by band and, for leaves, every other
segment. Heights grow downward (the engine's y); the faces are wound so that
(q1 - q0) x (q2 - q0) points out of the shape. The vegetables' faces take one of three
tones of their colour by how much they turn to the light (zo_owyshapes.lit).

Vegetables: one object "vegetable" (the object their growing, standing and sunk
animations move) standing on y = 0 with its pivot there (scene_xyzcenter(0),
scene_pivotcenter(1)); each keeps the box it had: the cabbage 60 across and 48 high,
the radish 44 across and 34 high, the carrot 24 across and 60 high. Every colour, in each
of its tones, stands apart from the patch's earth and the lawn.

"""
import math

from zo_owyshapes import Mesh, lit, run, write

HEADER_VEGETABLE = [
    "scene()",
    "scene_xyzcenter(0)",
    "scene_pivotcenter(1)",
    "scene_ambientlight(255,255,255)",
    "scene_welding(1)",
    "scene_ngonify(0)",
    "scene_lightraytracing(0)",
]


def cabbage():
    # leaves wrapped round a pale heart: 16 segments, the outer leaves scalloped (the
    # radius dips on every other segment) in two greens, the heart's top pale
    mesh = Mesh()
    segments = 16
    profile = [(0.0, 0.0), (0.0, 12.0), (-5.0, 22.0), (-13.0, 28.5), (-23.0, 30.0),
               (-33.0, 27.5), (-40.0, 22.0), (-45.0, 14.0), (-48.0, 0.0)]
    leaves = ("kg_cabbage_leaf", "kg_cabbage_vein")

    def material(band, k):
        if band >= 6:
            return "kg_cabbage_heart"
        return leaves[(k // 2 + band // 3) % 2]

    mesh.lathe(profile, segments, material, phase=math.pi / 16.0 * 0.0)
    # scallops: every other ring point of the outer leaves drawn in a little
    for i, p in enumerate(mesh.points):
        x, y, z = p
        r = math.hypot(x, z)
        if r > 0.0 and -42.0 < y < -3.0:
            k = round((math.atan2(z, x) % (2.0 * math.pi)) / (2.0 * math.pi / segments))
            if k % 2 == 1:
                mesh.points[i] = (x * 0.9, y, z * 0.9)
    mesh.outward()
    return mesh, [("kg_cabbage_leaf", (190, 245, 160)), ("kg_cabbage_vein", (215, 252, 180)),
                  ("kg_cabbage_heart", (235, 255, 205))]


def crown(mesh, top, segments, drop):
    """The top ring notched: every other point of the ring at height top, and the
    centre point closing it, brought down by drop (drop / 2 for the centre), so that
    the leaves end in points."""
    for i, (x, y, z) in enumerate(mesh.points):
        if y != top:
            continue
        if not (x or z):
            mesh.points[i] = (x, y + drop / 2.0, z)
            continue
        k = round((math.atan2(z, x) % (2.0 * math.pi)) / (2.0 * math.pi / segments))
        if k % 2 == 0:
            mesh.points[i] = (x, y + drop, z)


def radish():
    # a round red root on a white tip, with a tuft of leaves on top
    mesh = Mesh()
    segments = 12
    profile = [(0.0, 0.0), (0.0, 14.0), (-4.0, 19.0), (-9.0, 21.5), (-15.0, 22.0),
               (-19.0, 20.0), (-22.0, 16.0), (-27.0, 18.0), (-34.0, 22.0), (-34.0, 0.0)]

    def material(band, k):
        if band <= 1:
            return "kg_radish_tip"
        if band <= 5:
            return "kg_radish_root"
        return ("kg_radish_leaf", "kg_radish_leafdark")[(k + band) % 2]

    mesh.lathe(profile, segments, material)
    crown(mesh, -34.0, segments, 4.0)
    # the leaves' points spread to the corners of the radish's square
    for i, (x, y, z) in enumerate(mesh.points):
        if y == -34.0 and (x or z):
            mesh.points[i] = (x * 22.0 / max(abs(x), abs(z)), y, z * 22.0 / max(abs(x), abs(z)))
    mesh.outward()
    return mesh, [("kg_radish_root", (235, 30, 80)), ("kg_radish_tip", (245, 235, 235)),
                  ("kg_radish_leaf", (40, 140, 15)), ("kg_radish_leafdark", (20, 110, 30))]


def carrot():
    # an orange root tapering to its tip, ringed with darker lines, a green top
    mesh = Mesh()
    segments = 12
    profile = [(0.0, 0.0), (-8.0, 3.5), (-16.0, 6.0), (-24.0, 8.5), (-32.0, 10.5),
               (-40.0, 12.0), (-45.0, 10.0), (-46.0, 4.5), (-53.0, 6.5), (-60.0, 6.5),
               (-60.0, 0.0)]

    def material(band, k):
        if band <= 5:
            return ("kg_carrot", "kg_carrot_ring")[band % 2]
        if band == 6:
            return "kg_carrot"
        return ("kg_carrot_leaf", "kg_carrot_leafdark")[(k + band) % 2]

    mesh.lathe(profile, segments, material)
    crown(mesh, -60.0, segments, 5.0)
    mesh.outward()
    return mesh, [("kg_carrot", (250, 135, 25)), ("kg_carrot_ring", (255, 115, 15)),
                  ("kg_carrot_leaf", (40, 140, 15)), ("kg_carrot_leafdark", (20, 110, 30))]


# The vegetables' three tones of light, closer together than zo_owyshapes.TONES so
# that the shaded faces of the pale cabbage and the bright roots stay apart from the
# lawn and the earth they grow in.
VEGETABLE_TONES = (1.0, 0.88, 0.76)


def vegetable_tone(colours, tone):
    """The colour of a tone name written by lit ("<material>_<tone>")."""
    material, index = tone.rsplit("_", 1)
    return tuple(int(round(c * VEGETABLE_TONES[int(index)])) for c in colours[material])


def main():
    for name, make in (("kg_cabbage", cabbage), ("kg_radish", radish), ("kg_carrot", carrot)):
        mesh, materials = make()
        mesh.check_outward()
        colours = dict(materials)
        materials = [(tone, vegetable_tone(colours, tone))
                     for tone, _ in lit([(mesh, colours)])]
        write("game/models/" + name + ".owy", HEADER_VEGETABLE, materials,
              [("vegetable", (0.0, 0.0, 0.0), mesh)])


if __name__ == "__main__":
    run(main)
