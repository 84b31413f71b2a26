#!/usr/bin/env python3
"""Writes the rest scenes of whack-a-mole's moles, their hole and the hit stars in
OUT/game/models/ (mole_<kind>.owy, mole_hole.owy, mole_stars.owy).

    python3 disc/modelmaker/zo_moleshapes.py OUT

Heights grow downward (the engine's y); the faces are wound so that
(q1 - q0) x (q2 - q0) points out of the shape. The scenes carry a full ambient light and
colour-only materials, so every face shows its material's colour as it stands: the
shapes are lit here instead, each face in one of three tones of its colour by how much
it turns to a light above, left of and toward the camera (zo_owyshapes.lit), taken as
the game shows the shape: the moles turned to face the camera, the stars unturned under
a camera that looks along -z.

Moles: the objects "body" and "head", each centred by the importer on its points'
box, which stays the box the moles had (body 44 x 40 x 38 from y 0 to -40, head
38 x 24 x 34 from y -40 to -64), so the pivots the animations and the hit point use do
not move. The furred head's front (-z, toward the camera) carries a pale snout with a
nose, and two eyes with a glint; two pale paws rest on the body's front. Every point
stays within 30 of the vertical axis, the circle the hole keeps at any turn.

Hole: the object "hole", a mound of earth 60 across and 4 high (y 0 to -4) round a dark
opening, the box the hole had.

Stars: the object "star", three gold stars side by side, their box centred on
(0, -85, 0), the point the stars' animations circle round the head.
"""
import math

from zo_owyshapes import Mesh, ellipsoid, lit, lit_shown, run, write

HEADER = [
    "scene()",
    "scene_welding(1)",
    "scene_lightraytracing(0)",
    "scene_ambientlight(255,255,255)",
]
FACE = (240, 190, 170)
EYE = (40, 30, 30)
GLINT = (255, 255, 255)
# the stars as shown: seen from +z
STARS_SHOWN = (("y", 180.0),)


def mole():
    """The body and the head of a mole (points in scene coordinates)."""
    body = Mesh()
    # a rounded trunk within x -22..22, z -19..19, y 0..-40 (an ellipse's ring scaled)
    profile = [(0.0, 0.0), (0.0, 1.0), (-10.0, 1.0), (-30.0, 1.0), (-38.0, 0.85),
               (-40.0, 0.6), (-40.0, 0.0)]
    body.lathe(profile, 16, lambda band, k: "fur")
    body.points = [(x * 22.0, y, z * 19.0) for x, y, z in body.points]
    body.outward()
    for x in (-9.0, 9.0):
        body.add(ellipsoid((x, -34.0, -15.5), (4.5, 3.0, 3.5), "face", 8, 5))

    # the head is built facing +z and mirrored below
    head = Mesh()
    # the skull: a rounded dome, z -17..9 (its front flattened for the snout)
    skull = Mesh()
    profile = [(-40.0, 0.0), (-40.0, 0.8), (-42.0, 1.0), (-56.0, 1.0), (-62.0, 0.75),
               (-64.0, 0.0)]
    skull.lathe(profile, 16, lambda band, k: "fur")
    skull.points = [(x * 19.0, y, z * 13.0 - 4.0) for x, y, z in skull.points]
    skull.outward()
    # the snout: a short tapered cone along the face, nose at its end (z 17)
    snout = Mesh()
    snout.lathe([(6.0, 0.0), (6.0, 7.0), (13.0, 5.5), (15.0, 4.5), (15.0, 0.0)], 10,
                lambda band, k: "face", axis="z", centre=(0.0, -49.0, 0.0))
    snout.outward()
    tip = Mesh()
    tip.lathe([(14.0, 0.0), (14.0, 3.5), (17.0, 2.5), (17.0, 0.0)], 8,
              lambda band, k: "nose", axis="z", centre=(0.0, -49.0, 0.0))
    tip.outward()
    for part in (skull, snout, tip):
        head.add(part)
    for x in (-7.5, 7.5):
        head.add(ellipsoid((x, -56.0, 7.6), (2.4, 2.4, 2.4), "eye", 8, 5))
        head.add(ellipsoid((x - 0.7, -57.0, 9.6), (0.7, 0.7, 0.5), "glint", 6, 3))
    # the face turned to -z, the side the game shows the camera
    head.points = [(x, y, -z) for x, y, z in head.points]
    head.faces = [(a, c, b, m) for a, b, c, m in head.faces]
    return body, head


def hole():
    # from the opening's middle out over the mound's top to its foot, closed underneath
    mesh = Mesh().lathe([(-0.5, 0.0), (-0.5, 13.0), (-1.2, 15.0), (-4.0, 20.0), (-3.4, 25.0),
                         (0.0, 30.0), (0.0, 0.0)], 16,
                        lambda band, k: "dark" if band < 2 else ("earth", "earth_dark")[k % 2])
    return mesh.outward()


def star(cx, cy, outer, inner, depth):
    """A five-pointed star standing in the x-y plane, point up, depth thick along z."""
    mesh = Mesh()
    rim = []
    for i in range(10):
        a = math.pi * i / 5.0
        r = outer if i % 2 == 0 else inner
        rim.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    front = [mesh.point((x, y, -depth / 2.0)) for x, y in rim]
    back = [mesh.point((x, y, depth / 2.0)) for x, y in rim]
    middle = [mesh.point((cx, cy, -depth / 2.0)), mesh.point((cx, cy, depth / 2.0))]
    for i in range(10):
        j = (i + 1) % 10
        mesh.face(middle[0], front[i], front[j], "gold")
        mesh.face(middle[1], back[j], back[i], "gold")
        mesh.face(front[i], back[i], back[j], "gold")
        mesh.face(front[i], back[j], front[j], "gold")
    return mesh.outward()


def stars():
    mesh = Mesh()
    for cx, cy, outer in ((-11.0, 3.0, 5.0), (0.0, -5.0, 6.0), (11.0, 3.0, 5.0)):
        mesh.add(star(cx, cy, outer, outer * 0.45, 2.5))
    # the box centred on the point the animations circle
    (x0, y0, z0), (x1, y1, z1) = mesh.extent()
    return mesh.moved(-(x0 + x1) / 2.0, -85.0 - (y0 + y1) / 2.0, -(z0 + z1) / 2.0)


def main():
    for kind, fur, nose in (("brown", (130, 80, 40), (220, 90, 120)),
                            ("pink", (240, 150, 190), (190, 50, 90)),
                            ("black", (55, 55, 70), (220, 90, 120))):
        body, head = mole()
        prefix = "mole_" + kind + "_"
        colours = {prefix + m: c for m, c in (("fur", fur), ("face", FACE), ("nose", nose),
                                               ("eye", EYE), ("glint", GLINT))}
        for mesh in (body, head):
            mesh.faces = [(a, b, c, prefix + m) for a, b, c, m in mesh.faces]
        write("game/models/mole_" + kind + ".owy", HEADER,
              lit([(body, colours), (head, colours)]),
              [("body", (0.0, 0.0, 0.0), body), ("head", (0.0, -52.0, 0.0), head)])
    mesh = hole()
    colours = {"dark": (45, 30, 20), "earth": (125, 90, 55), "earth_dark": (100, 80, 60)}
    mesh.faces = [(a, b, c, "mole_hole_" + m) for a, b, c, m in mesh.faces]
    write("game/models/mole_hole.owy", HEADER,
          lit([(mesh, {"mole_hole_" + m: c for m, c in colours.items()})]),
          [("hole", (0.0, 0.0, 0.0), mesh)])
    mesh = stars()
    mesh.faces = [(a, b, c, "mole_stars_" + m) for a, b, c, m in mesh.faces]
    write("game/models/mole_stars.owy", HEADER,
          lit_shown([(mesh, {"mole_stars_gold": (250, 220, 40)})], STARS_SHOWN),
          [("star", (0.0, -85.0, 0.0), mesh)])


if __name__ == "__main__":
    run(main)
