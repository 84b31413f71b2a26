#!/usr/bin/env python3
"""Writes fruit harvesting's text scenes: the three apples, the basket and the orchard
in OUT/art/models/, and the gardeners' costumes in OUT/game/models/.

    python3 disc/art/models/zo_fruitshapes.py OUT

Heights grow downward (the engine's y); the game's camera looks along +z, so the
fronts face -z. The scenes carry a full ambient light and colour-only materials, so
every face shows its material's colour as it stands: the shapes are lit here instead,
each face in one of three tones of its colour by how much it turns to a light above,
left of and in front of the shape (zo_owyshapes.lit).

Apples: one object "fruit", a round apple of radius 5 around the origin (the game's
catch and landing use that radius) with a dimple on its top, a stalk rising to 7.5 above
the centre and a leaf beside it.

Basket: one object "basket", a wicker basket with walls 4 thick, 110 across, 40 high
and 60 deep, its rim at y = 0 around the origin (the point the catch test measures
from; drawn at 0.3 its rim spans the 24 screen units the test bounces fruits off).

Orchard: the meadow lying at y = 0 from behind the players to the sky, the trees'
trunks and crowns standing on it (an apple tree in the middle, a smaller one on each
side), and the sky standing up at the meadow's far edge. The meadow and the sky keep
one colour each.

Costumes (fh_<figure>.owy): the garden figures' objects "body" and "head" in the boxes
the garden's rest scenes give them (body 30 x 20 and 60 or 70 high, standing on its
pivot at the feet; head 24 x 24 x 24 on its pivot at the neck), each part's points
written relative to its pivot (scene_xyzcenter(0), scene_pivotcenter(1)), so the
garden's animations play on them unchanged: legs in shoes, a rounded coat with arms
and hands, a round head with hair and eyes.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "modelmaker"))
from zo_owyshapes import (HEADER_PIVOTED, HEADER_SCENE, Mesh, ellipsoid, lit,  # noqa: E402
                          outward, panel, run, write)

HEADER_FRUIT = [
    "scene()",
    "scene_ambientlight(255,255,255)",
    "scene_welding(1)",
    "scene_xyzcenter(0)",
    "scene_lightraytracing(0)",
]

HEADER_FIGURE = HEADER_PIVOTED
ART = "art/models/"
MODELS = "game/models/"

STEM = (100, 70, 40)
LEAF = (70, 150, 45)


def apple(spots):
    """The apple's ball, stalk and leaf; spots: the (band, segment) faces of the skin
    drawn as bruises."""
    mesh = Mesh()
    segments = 12
    # from the dimple on the top down to the bottom's centre
    profile = [(-4.2, 0.0), (-5.0, 1.6), (-4.7, 3.1), (-3.6, 4.3), (-1.6, 5.0), (0.6, 5.0),
               (2.6, 4.4), (4.0, 3.2), (4.8, 1.6), (5.0, 0.0)]
    mesh.lathe(profile, segments, lambda band, k: "spot" if (band, k) in spots else "skin")
    mesh.outward()
    stalk = Mesh().lathe([(-4.0, 0.0), (-4.0, 0.5), (-7.5, 0.4), (-7.5, 0.0)], 6,
                         lambda band, k: "stem").outward()
    mesh.add(stalk)
    # the leaf: a flat pointed blade from the stalk's side, seen from both sides
    leaf = [mesh.point(p) for p in ((0.4, -6.0, 0.0), (2.0, -7.0, -0.9), (4.2, -6.8, -0.3),
                                    (2.2, -6.0, 0.8))]
    mesh.face(leaf[0], leaf[1], leaf[2], "leaf", both=True)
    mesh.face(leaf[0], leaf[2], leaf[3], "leaf", both=True)
    return mesh


def basket():
    mesh = Mesh()
    x0, x1, y0, y1, z0, z1, t = -55.0, 55.0, 0.0, 40.0, -30.0, 30.0, 4.0
    rows = 5

    def weave(row, col):
        return ("wicker", "wicker_dark")[(row + col) % 2]

    def wall(fixed_axis, at, span_lo, span_hi, facing, columns, y_top, y_bottom):
        """A wall of woven squares across (span) and down (y)."""
        for row in range(rows):
            ya = y_top + (y_bottom - y_top) * row / rows
            yb = y_top + (y_bottom - y_top) * (row + 1) / rows
            for col in range(columns):
                sa = span_lo + (span_hi - span_lo) * col / columns
                sb = span_lo + (span_hi - span_lo) * (col + 1) / columns
                if fixed_axis == "z":
                    corners = [(sa, ya, at), (sb, ya, at), (sb, yb, at), (sa, yb, at)]
                else:
                    corners = [(at, ya, sa), (at, ya, sb), (at, yb, sb), (at, yb, sa)]
                panel(mesh, corners, facing, weave(row, col))

    # outside
    wall("z", z0, x0, x1, (0, 0, -1), 10, y0, y1)
    wall("z", z1, x0, x1, (0, 0, 1), 10, y0, y1)
    wall("x", x0, z0, z1, (-1, 0, 0), 6, y0, y1)
    wall("x", x1, z0, z1, (1, 0, 0), 6, y0, y1)
    panel(mesh, [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0, 1, 0), "rim")
    # inside, down to the floor 4 above the bottom
    wall("z", z0 + t, x0 + t, x1 - t, (0, 0, 1), 10, y0, y1 - t)
    wall("z", z1 - t, x0 + t, x1 - t, (0, 0, -1), 10, y0, y1 - t)
    wall("x", x0 + t, z0 + t, z1 - t, (1, 0, 0), 6, y0, y1 - t)
    wall("x", x1 - t, z0 + t, z1 - t, (-1, 0, 0), 6, y0, y1 - t)
    panel(mesh, [(x0 + t, y1 - t, z0 + t), (x1 - t, y1 - t, z0 + t), (x1 - t, y1 - t, z1 - t),
                 (x0 + t, y1 - t, z1 - t)], (0, -1, 0), "wicker_dark")
    # the rim on the walls' tops
    for corners in (
            [(x0, y0, z0), (x1, y0, z0), (x1 - t, y0, z0 + t), (x0 + t, y0, z0 + t)],
            [(x1, y0, z1), (x0, y0, z1), (x0 + t, y0, z1 - t), (x1 - t, y0, z1 - t)],
            [(x0, y0, z1), (x0, y0, z0), (x0 + t, y0, z0 + t), (x0 + t, y0, z1 - t)],
            [(x1, y0, z0), (x1, y0, z1), (x1 - t, y0, z1 - t), (x1 - t, y0, z0 + t)]):
        panel(mesh, corners, (0, -1, 0), "rim")
    return mesh


def tree(x, z, height, size, apples):
    """A trunk standing at (x, 0, z) up to height, and a crown of leaf balls on it of the
    given size (its half width), with apples on its front."""
    trunk = Mesh().lathe([(0.0, 0.0), (0.0, 0.1 * size + 30.0), (-height, 0.07 * size + 20.0),
                          (-height, 0.0)], 8, lambda band, k: "bark", phase=math.pi / 8.0)
    trunk.outward().moved(x, 0.0, z)
    crown = Mesh()
    depth = 0.5 * size
    lumps = [((0.0, -height - 0.55 * size, 0.0), (0.7 * size, 0.6 * size, depth)),
             ((-0.55 * size, -height - 0.38 * size, 0.0), (0.45 * size, 0.4 * size, 0.8 * depth)),
             ((0.55 * size, -height - 0.4 * size, 0.0), (0.45 * size, 0.42 * size, 0.8 * depth)),
             ((-0.3 * size, -height - 0.95 * size, 0.0), (0.42 * size, 0.3 * size, 0.7 * depth)),
             ((0.3 * size, -height - 0.9 * size, 0.0), (0.42 * size, 0.3 * size, 0.7 * depth))]
    for i, (centre, radii) in enumerate(lumps):
        crown.add(ellipsoid(centre, radii, ("leaves", "leaves_light")[i % 2]))
    # apples on the crown's front: points on the first lump's surface, facing -z
    cx, cy, _ = lumps[0][0]
    rx, ry, rz = lumps[0][1]
    for u, v in apples:
        ax, ay = cx + u * rx, cy + v * ry
        az = -rz * math.sqrt(max(0.0, 1.0 - u * u - v * v)) - 0.02 * size
        crown.add(ellipsoid((ax, ay, az), (0.05 * size,) * 3, "apple", 8, 4))
    crown.moved(x, 0.0, z)
    return trunk, crown


def orchard():
    meadow, sky = Mesh(), Mesh()
    panel(meadow, [(-4000, 0, -7000), (4000, 0, -7000), (4000, 0, 4000), (-4000, 0, 4000)],
          (0, -1, 0), "grass")
    panel(sky, [(-9000, 100, 4000), (9000, 100, 4000), (9000, -9000, 4000), (-9000, -9000, 4000)],
          (0, 0, -1), "sky")
    trunks, crowns = Mesh(), Mesh()
    # the apple tree in the middle: trunk 1500 high, its crown 1200 each side
    for x, z, height, size, apples in (
            (0.0, 0.0, 1500.0, 1200.0, ((-0.5, -0.1), (0.1, 0.3), (0.45, -0.25), (-0.15, -0.55),
                                        (0.3, 0.55), (-0.6, 0.35))),
            (-2600.0, 100.0, 1000.0, 700.0, ((-0.3, 0.2), (0.35, -0.1))),
            (2600.0, 100.0, 1000.0, 700.0, ((0.25, 0.25), (-0.35, -0.15)))):
        trunk, crown = tree(x, z, height, size, apples)
        trunks.add(trunk)
        crowns.add(crown)
    shaded = lit([(trunks, {"bark": (110, 80, 50)}),
                  (crowns, {"leaves": (50, 130, 45), "leaves_light": (80, 155, 55),
                            "apple": (200, 35, 30)})])
    materials = [("grass", (80, 160, 60))] + shaded + [("sky", (150, 200, 245))]
    return materials, [("meadow", (0.0, 0.0, 0.0), meadow), ("trunk", (0.0, 0.0, 0.0), trunks),
                       ("crown", (0.0, 0.0, 0.0), crowns), ("sky", (0.0, 0.0, 0.0), sky)]


def figure(height):
    """A costume's body (from the feet at y = 0 up to height) and head (from the neck at
    y = 0 up to 24)."""
    body = Mesh()
    hips, shoulders = -0.42 * height, -height
    for x in (-6.0, 6.0):
        body.add(Mesh().lathe([(-2.5, 0.0), (-2.5, 4.2), (hips - 2.0, 4.6), (hips - 2.0, 0.0)],
                              8, lambda band, k: "legs", centre=(x, 0.0, 0.0)).outward())
        body.add(Mesh().box((x - 4.0, -3.0, -9.5), (x + 4.0, 0.0, 4.5), "shoe"))
    coat = Mesh().lathe([(hips, 0.0), (hips, 0.85), (hips - 0.15 * height, 1.0),
                         (shoulders + 0.12 * height, 1.0), (shoulders, 0.7), (shoulders, 0.0)],
                        12, lambda band, k: "cloth").outward()
    body.add(coat.scaled(12.0, 1.0, 9.0))
    for x in (-12.5, 12.5):
        body.add(Mesh().lathe([(shoulders + 2.0, 0.0), (shoulders + 2.0, 2.5),
                               (hips - 4.0, 2.3), (hips - 4.0, 0.0)], 8,
                              lambda band, k: "cloth", centre=(x, 0.0, 0.0)).outward())
        body.add(ellipsoid((x, hips - 3.5, 0.0), (2.4, 2.6, 2.4), "skin", 8, 4))
    head = ellipsoid((0.0, -12.0, 0.0), (11.0, 11.7, 11.0), "skin", 12, 8)
    # the hair: a cap over the head down to the brow, a little out of the face
    hair = Mesh().lathe([(-24.0, 0.0), (-22.5, 5.7), (-19.0, 10.0), (-15.0, 11.7)], 12,
                        lambda band, k: "hair", phase=math.pi / 12.0)
    # an open cap: each face wound away from the head's middle
    hair.faces = [f if outward(hair.points, f[:3], (0.0, -12.0, 0.0)) > 0.0
                  else (f[0], f[2], f[1], f[3]) for f in hair.faces]
    head.add(hair)
    for x in (-4.0, 4.0):
        head.add(ellipsoid((x, -11.0, -10.0), (1.4, 1.6, 1.2), "eye", 6, 3))
    return body, head


def main():
    fruits = (
        ("apple_red", "A red apple", (200, 30, 30), ()),
        ("apple_rotten", "A rotten apple, bruised brown", (90, 110, 40),
         ((3, 4), (4, 4), (3, 5), (5, 9), (6, 9), (2, 1))),
        ("apple_gold", "A golden apple", (240, 200, 40), ()),
    )
    for name, what, skin, spots in fruits:
        mesh = apple(spots)
        colours = {"skin": skin, "spot": (80, 55, 30), "stem": STEM, "leaf": LEAF}
        write(ART + name + ".owy", HEADER_FRUIT, lit([(mesh, colours)]),
              [("fruit", (0.0, 0.0, 0.0), mesh)],
              comment=[what + ", in lit tones: written by zo_fruitshapes.py."])
    mesh = basket()
    colours = {"wicker": (200, 150, 80), "wicker_dark": (165, 115, 55), "rim": (130, 85, 40)}
    write(ART + "basket.owy", HEADER_SCENE, lit([(mesh, colours)]),
          [("basket", (0.0, 0.0, 0.0), mesh)],
          comment=["A wicker basket, in lit tones: written by zo_fruitshapes.py."])
    for figure_name, height, cloth, hair in (
            ("boy", 60.0, (70, 120, 200), (110, 70, 35)),
            ("boy_alt", 60.0, (200, 80, 60), (60, 40, 25)),
            ("girl", 60.0, (220, 110, 170), (170, 110, 45)),
            ("girl_alt", 60.0, (130, 90, 200), (90, 50, 30)),
            ("jardinier", 70.0, (60, 140, 70), (130, 120, 110)),
            ("jardinier_alt", 70.0, (150, 120, 50), (95, 60, 30)),
            ("jardiniere", 70.0, (230, 170, 60), (200, 160, 90)),
            ("jardiniere_alt", 70.0, (90, 170, 170), (120, 70, 40))):
        body, head = figure(height)
        colours = {"cloth": cloth, "legs": (60, 65, 95),
                   "shoe": (80, 55, 35), "skin": (240, 200, 160), "hair": hair,
                   "eye": (40, 30, 30)}
        prefix = "fh_" + figure_name + "_"
        for mesh in (body, head):
            mesh.faces = [(a, b, c, prefix + m) for a, b, c, m in mesh.faces]
        colours = {prefix + m: c for m, c in colours.items()}
        write(MODELS + "fh_" + figure_name + ".owy", HEADER_FIGURE,
              lit([(body, colours), (head, colours)]),
              [("body", (0.0, 0.0, 0.0), body), ("head", (0.0, -height, 0.0), head)])
    materials, objects = orchard()
    write(ART + "scene_fruitsharvesting.owy", HEADER_SCENE, materials, objects,
          comment=["The orchard behind the players: written by zo_fruitshapes.py."])


if __name__ == "__main__":
    run(main)
