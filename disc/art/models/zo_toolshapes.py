#!/usr/bin/env python3
"""Writes butterfly catching's garden tools, the butterfly net and the seed tray, in
OUT/art/models/ (butterfly_net.owy, seedtray.owy).

    python3 disc/art/models/zo_toolshapes.py OUT

Heights grow downward (the engine's y). The scenes carry a full ambient light and
colour-only materials, so every face shows its material's colour as it stands: the
shapes are lit here instead, each face in one of three tones of its colour by how much
it turns to a light above, left of and toward the camera (zo_owyshapes.lit), taken as
the game shows the shape.

Net: one object "net": a wooden handle along z from the grip at the origin to 163, the
metal hoop at its end lying in the x-z plane around (0, 0, 196), 72 across, and the mesh
bag hanging from the hoop toward +y, seen from both sides. The game holds it up with a
pitch of -90 degrees (the handle rises from the grip, the hoop faces the camera) in a
meadow its camera looks at along -z: the tones are those of that pose.

Seed tray: one object "tray": a wooden box of five sides, 4 across and 2 deep, its rim
level with the ground at y = 0, its bottom 0.5 under it and its soil in furrows
just above the bottom, facing up.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "modelmaker"))
from zo_owyshapes import Mesh, lit, lit_shown, panel, run, write  # noqa: E402



def header(xyzcenter):
    return ["scene()", "scene_ambientlight(255,255,255)", "scene_welding(1)",
            "scene_xyzcenter(%d)" % xyzcenter, "scene_lightraytracing(0)"]


# the net as the game holds it: its handle turned up, then seen from +z
NET_SHOWN = (("x", 90.0), ("y", 180.0))


def net():
    mesh = Mesh()
    mesh.add(Mesh().lathe([(0.0, 0.0), (0.0, 2.4), (40.0, 2.4), (40.0, 0.0)], 8,
                          lambda band, k: "grip", axis="z").outward())
    mesh.add(Mesh().lathe([(39.0, 0.0), (39.0, 2.0), (163.0, 2.0), (163.0, 0.0)], 8,
                          lambda band, k: "wood", axis="z").outward())
    # the hoop: a tube of radius 1.5 round a circle of radius 34.5
    tube = [(1.5 * math.sin(a), 34.5 + 1.5 * math.cos(a))
            for a in (2.0 * math.pi * i / 6.0 for i in range(7))]
    mesh.add(Mesh().lathe(tube, 24, lambda band, k: "hoop", centre=(0.0, 0.0, 196.0)).outward())
    # the bag: a cone of netting in stripes, seen from inside and outside
    bag = Mesh().lathe([(0.5, 33.5), (10.0, 28.0), (19.0, 18.0), (26.0, 8.0), (30.0, 0.0)], 24,
                       lambda band, k: ("mesh", "mesh_dark")[k % 2], centre=(0.0, 0.0, 196.0))
    bag.faces += [(a, c, b, m) for a, b, c, m in bag.faces]
    mesh.add(bag)
    return mesh


def tray():
    mesh = Mesh()
    x, z, soil, t = 2.0, 1.0, 0.5, 0.2
    for facing, corners in (
            ((0, 0, -1), [(-x, 0, -z), (x, 0, -z), (x, soil, -z), (-x, soil, -z)]),
            ((0, 0, 1), [(-x, 0, z), (x, 0, z), (x, soil, z), (-x, soil, z)]),
            ((-1, 0, 0), [(-x, 0, -z), (-x, 0, z), (-x, soil, z), (-x, soil, -z)]),
            ((1, 0, 0), [(x, 0, -z), (x, 0, z), (x, soil, z), (x, soil, -z)]),
            ((0, 1, 0), [(-x, soil, -z), (x, soil, -z), (x, soil, z), (-x, soil, z)])):
        panel(mesh, corners, facing, "wood")
    # the rim round the top and the walls' inner sides down to the soil
    xi, zi, top = x - t, z - t, soil - 0.1
    for corners in ([(-x, 0, -z), (x, 0, -z), (xi, 0, -zi), (-xi, 0, -zi)],
                    [(-x, 0, z), (x, 0, z), (xi, 0, zi), (-xi, 0, zi)],
                    [(-x, 0, -z), (-x, 0, z), (-xi, 0, zi), (-xi, 0, -zi)],
                    [(x, 0, -z), (x, 0, z), (xi, 0, zi), (xi, 0, -zi)]):
        panel(mesh, corners, (0, -1, 0), "wood")
    for facing, corners in (
            ((0, 0, 1), [(-xi, 0, -zi), (xi, 0, -zi), (xi, top, -zi), (-xi, top, -zi)]),
            ((0, 0, -1), [(-xi, 0, zi), (xi, 0, zi), (xi, top, zi), (-xi, top, zi)]),
            ((1, 0, 0), [(-xi, 0, -zi), (-xi, 0, zi), (-xi, top, zi), (-xi, top, -zi)]),
            ((-1, 0, 0), [(xi, 0, -zi), (xi, 0, zi), (xi, top, zi), (xi, top, -zi)])):
        panel(mesh, corners, facing, "wood")
    # the soil: furrows across the tray, each a ridge of two slopes
    furrows = 5
    for i in range(furrows):
        a = -xi + 2.0 * xi * i / furrows
        b = -xi + 2.0 * xi * (i + 0.5) / furrows
        c = -xi + 2.0 * xi * (i + 1) / furrows
        ridge = top - 0.08
        panel(mesh, [(a, top, -zi), (b, ridge, -zi), (b, ridge, zi), (a, top, zi)], (-1, -3, 0),
              "soil")
        panel(mesh, [(b, ridge, -zi), (c, top, -zi), (c, top, zi), (b, ridge, zi)], (1, -3, 0),
              "soil")
        # the furrows' ends against the long walls
        for zz, facing in ((-zi, (0, 0, -1)), (zi, (0, 0, 1))):
            p = [mesh.point(q) for q in ((a, top, zz), (b, ridge, zz), (c, top, zz))]
            n = mesh.normal((p[0], p[1], p[2], ""))
            if sum(n[j] * facing[j] for j in range(3)) < 0.0:
                p.reverse()
            mesh.face(p[0], p[1], p[2], "soil")
    return mesh


def main():
    mesh = net()
    colours = {"grip": (120, 40, 35), "wood": (150, 105, 60), "hoop": (170, 170, 180),
               "mesh": (235, 235, 220), "mesh_dark": (210, 205, 170)}
    write("art/models/butterfly_net.owy", header(0),
          lit_shown([(mesh, colours)], NET_SHOWN), [("net", (0.0, 0.0, 0.0), mesh)],
          comment=["The butterfly net, in lit tones: written by zo_toolshapes.py."])
    mesh = tray()
    colours = {"wood": (160, 120, 80), "soil": (96, 64, 32)}
    write("art/models/seedtray.owy", header(1), lit([(mesh, colours)]),
          [("tray", (0.0, 0.0, 0.0), mesh)],
          comment=["The seed tray, in lit tones: written by zo_toolshapes.py."])


if __name__ == "__main__":
    run(main)
