#!/usr/bin/env python3
"""Writes the shapes of the garden's unlockable improvements into both garden scenes.

    python3 disc/art/garden/zo_gardenshapes.py OUT

Reads garden.owy and gardenwinter.owy beside this script and writes each into
OUT/art/garden/ with the objects unlock_<name> of the nine improvements below (the
greenhouse keeps its own) filled with their shapes, and the colour materials they use
(named "improve_...") placed after the material "wood"; every other line stays as it
is. An improvement's object stands in the source as its object line alone. Each improvement stands on the footprint of its
collision box (unlock_physic_<name>) drawn in by 10 on each side, from the ground up to
the box's height, turned so that its front faces the camera (toward -z). Its parts are
closed shapes whose faces wind outward, lit in three tones.

Heights grow downward (the engine's y): the ground is at 0, the boxes' tops at -120.
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "modelmaker"))
from zo_owyshapes import (Mesh, emit, lit, material_lines, object_lines, run,  # noqa: E402
                          source)

SCENES = ("garden.owy", "gardenwinter.owy")
PREFIX = "improve_"
INSET = 10.0  # from the collision box's sides to the footprint's

COLOURS = {
    "plank": (170, 112, 58),
    "roof": (150, 45, 35),
    "door": (105, 62, 30),
    "bark": (110, 72, 38),
    "leaves": (60, 140, 50),
    "darkleaves": (35, 105, 55),
    "steel": (60, 90, 170),
    "red": (215, 40, 35),
    "orange": (245, 140, 30),
    "yellow": (245, 210, 40),
    "purple": (150, 70, 190),
    "white": (240, 244, 250),
    "pot": (190, 95, 55),
    "soil": (90, 60, 35),
    "water": (60, 150, 225),
    "stone": (205, 190, 160),
    "coal": (35, 32, 38),
    "carrot": (245, 120, 25),
}


def part(mesh):
    """A closed part, its faces wound outward."""
    return mesh.outward()


def block(lo, hi, material):
    return part(Mesh().box(lo, hi, material))


def turned(profile, segments, material, centre=(0.0, 0.0, 0.0), axis="y", phase=0.0):
    """A closed shape turned about an axis; the profile starts and ends on the axis."""
    return part(Mesh().lathe(profile, segments, lambda band, k: material, axis, centre, phase))


def ball(centre, radius, material, segments=8, bands=5, squash=1.0):
    """A faceted ball; squash scales its height."""
    profile = []
    for i in range(bands + 1):
        a = math.pi * i / bands
        profile.append((radius * squash * math.cos(a), radius * math.sin(a)))
    return turned(profile, segments, material, centre)


def stick(a, b, width, material):
    """A square beam from point a to point b."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in d))
    w = width / 2.0
    m = Mesh().box((-w, 0.0, -w), (w, length, w), material)
    # turn the beam's +y toward d: first about x (into the y-z plane), then about y
    tilt = math.degrees(math.acos(max(-1.0, min(1.0, d[1] / length))))
    heading = math.degrees(math.atan2(d[0], d[2])) if abs(d[0]) + abs(d[2]) > 1e-9 else 0.0
    m.turned("x", tilt).turned("y", heading)
    return part(m.moved(*a))


def joined(parts):
    mesh = Mesh()
    for p in parts:
        mesh.add(p)
    return mesh


# ---------------------------------------------------------------------------
# The improvements, in a footprint x, z -80..80, from the ground up to -120, facing +z.

def outhouse():
    ridge = -118.0
    roof = Mesh()
    p = [roof.point(v) for v in ((-62, -78, -56), (62, -78, -56), (62, -78, 56), (-62, -78, 56),
                                 (-62, ridge, 0), (62, ridge, 0))]
    for a, b, c in ((0, 1, 2), (0, 2, 3), (0, 4, 5), (0, 5, 1), (3, 2, 5), (3, 5, 4),
                    (0, 3, 4), (1, 5, 2)):
        roof.face(p[a], p[b], p[c], "roof")
    return joined([
        block((-50, -80, -46), (50, 0, 46), "plank"),
        part(roof),
        block((-20, -64, 46), (20, 0, 49), "door"),
        block((-6, -54, 49), (6, -46, 51), "coal"),  # the door's little window
        block((-60, -4, -56), (60, 0, 56), "stone"),  # the doorstep slab
    ])


def gardenstuff():
    tray = turned([(-22, 0), (-22, 22), (-46, 34), (-46, 0)], 4, "steel", (-10, 0, 0), phase=45)
    tray.scaled(1.0, 1.0, 0.7).moved(0, 0, -20)
    parts = [
        tray,
        turned([(-4, 0), (-4, 16), (4, 16), (4, 0)], 10, "coal", (38, -16, -20), axis="x"),
        stick((28, -20, -32), (-70, -30, -42), 5, "bark"),
        stick((28, -20, -8), (-70, -30, 2), 5, "bark"),
        stick((-40, -1, -34), (-40, -24, -34), 5, "bark"),
        stick((-40, -1, -6), (-40, -24, -6), 5, "bark"),
    ]
    for x, z, r in ((-45, 45, 18), (10, 50, 14), (50, 30, 12)):
        parts.append(turned([(0, 0), (0, r * 0.7), (-r * 1.4, r), (-r * 1.4, 0)], 8, "pot",
                            (x, 0, z)))
        parts.append(ball((x, -r * 1.4 - r * 0.6, z), r * 0.85, "leaves", 7, 4))
    # a spade leaning upright by the barrow
    parts.append(stick((62, -30, -62), (62, -112, -62), 5, "bark"))
    parts.append(block((52, -30, -64), (72, 0, -60), "steel"))
    return joined(parts)


def pool():
    rim = turned([(0, 62), (-16, 62), (-16, 76), (0, 76), (0, 62)], 16, "stone")
    water = turned([(-1, 0), (-1, 63), (-11, 63), (-11, 0)], 16, "water")
    return joined([rim, water])


def tree(x, z, height, trunk, crown, leaves):
    """A trunk and a round faceted crown centred at the given height."""
    return [
        turned([(0, 0), (0, trunk), (-height, trunk * 0.7), (-height, 0)], 8, "bark", (x, 0, z)),
        ball((x, -height, z), crown, leaves, 9, 5, 0.8),
    ]


def oak():
    return joined([
        turned([(0, 0), (0, 14), (-74, 10), (-74, 0)], 8, "bark"),
        ball((0, -80, 0), 70, "darkleaves", 10, 6, 0.55),
    ])


def playground():
    parts = []
    for x in (-66, 66):
        parts.append(stick((x, -2, -40), (x, -112, 0), 7, "steel"))
        parts.append(stick((x, -2, 40), (x, -112, 0), 7, "steel"))
    parts.append(block((-74, -118, -5), (74, -108, 5), "steel"))
    for x in (-44, -16, 16, 44):
        parts.append(block((x - 1.5, -108, -1.5), (x + 1.5, -34, 1.5), "coal"))
    parts.append(block((-50, -34, -10), (-10, -28, 10), "yellow"))
    parts.append(block((10, -34, -10), (50, -28, 10), "red"))
    return joined(parts)


def fruittrees():
    parts = []
    for x, z, h, r, fruit in ((-40, -35, 70, 34, "red"), (40, -30, 60, 30, "orange"),
                              (0, 40, 66, 32, "red")):
        parts += tree(x, z, h, 7, r, "leaves")
        for k in range(6):
            a = 2.0 * math.pi * (k + 0.5 * (x > 0)) / 6
            up = -h + (8 if k % 2 else -6)
            parts.append(ball((x + r * 0.9 * math.cos(a), up, z + r * 0.9 * math.sin(a)), 6,
                              fruit, 6, 3))
    return joined(parts)


def flowers():
    parts = [
        block((-76, -10, -76), (76, 0, -68), "plank"),
        block((-76, -10, 68), (76, 0, 76), "plank"),
        block((-76, -10, -68), (-68, 0, 68), "plank"),
        block((68, -10, -68), (76, 0, 68), "plank"),
        block((-68, -8, -68), (68, 0, 68), "soil"),
    ]
    blooms = ("red", "yellow", "purple", "white", "orange")
    for i in range(4):
        for j in range(4):
            x, z = -48 + 32 * i, -48 + 32 * j
            h = 34 + 10 * ((i * 3 + j * 5) % 3)
            parts.append(block((x - 1.5, -h, z - 1.5), (x + 1.5, -8, z + 1.5), "leaves"))
            parts.append(ball((x, -h - 4, z), 10, blooms[(i + 2 * j) % len(blooms)], 6, 3,
                              0.5))
            parts.append(ball((x, -h - 8, z), 3.5, "yellow", 5, 3))
    return joined(parts)


def sapin():
    parts = [turned([(0, 0), (0, 11), (-26, 9), (-26, 0)], 8, "bark")]
    for bottom, radius, top in ((-18, 72, -66), (-50, 56, -94), (-80, 40, -120)):
        parts.append(turned([(bottom, 0), (bottom, radius), (top, 0)], 10, "darkleaves"))
    return joined(parts)


def snowman():
    parts = [
        ball((0, -34, 0), 34, "white", 10, 6),
        ball((0, -82, 0), 22, "white", 10, 6),
        turned([(-99, 0), (-99, 24), (-103, 24), (-103, 15), (-119, 15), (-119, 0)], 10,
               "coal"),
        turned([(0, 0), (0, 4), (20, 0)], 6, "carrot", (0, -82, 20), axis="z"),
    ]
    for x in (-8, 8):
        parts.append(ball((x, -88, 19), 3, "coal", 5, 3))
    for y, z in ((-42, 30), (-54, 26)):
        parts.append(ball((0, y, z), 3.5, "coal", 5, 3))
    return joined(parts)


IMPROVEMENTS = {
    "outhouse": outhouse,
    "gardenstuff": gardenstuff,
    "pool": pool,
    "oak": oak,
    "playground": playground,
    "fruittrees": fruittrees,
    "flowers": flowers,
    "Sapin": sapin,
    "snowman": snowman,
}


# ---------------------------------------------------------------------------
# The scenes

def blocks(lines):
    """The objects' line ranges: name -> (first, end)."""
    starts = [(i, re.match(r'object\("([^"]*)"', l).group(1)) for i, l in enumerate(lines)
              if l.startswith("object(")]
    ends = [i for i, l in enumerate(lines) if l.startswith("owy_end(")]
    out = {}
    for k, (i, name) in enumerate(starts):
        out[name] = (i, starts[k + 1][0] if k + 1 < len(starts) else ends[0])
    return out


def extent(lines, first, end):
    points = [tuple(float(c) for c in l[len("vertex("):-1].split(","))
              for l in lines[first:end] if l.startswith("vertex(")]
    return ([min(p[i] for p in points) for i in range(3)],
            [max(p[i] for p in points) for i in range(3)])


def placed(name, box):
    """The improvement's mesh fitted to its collision box's footprint and height."""
    lo, hi = box
    cx, cz = (lo[0] + hi[0]) / 2.0, (lo[2] + hi[2]) / 2.0
    half = min(hi[0] - lo[0], hi[2] - lo[2]) / 2.0 - INSET
    height = hi[1] - lo[1]
    mesh = IMPROVEMENTS[name]()
    mesh.faces = [(a, b, c, PREFIX + m) for a, b, c, m in mesh.faces]
    got = mesh.extent()
    reach = max(max(abs(got[0][i]), abs(got[1][i])) for i in (0, 2))
    if reach > 80.0 + 1e-6 or got[0][1] < -120.0 - 1e-6 or got[1][1] > 1e-6:
        raise SystemExit("%s leaves its footprint: %s" % (name, got))
    # the front (+z) turned toward the camera, which looks on from -z
    mesh.turned("y", 180.0)
    mesh.scaled(half / 80.0, height / 120.0, half / 80.0)
    mesh.points = [(round(x, 3), round(y, 3), round(z, 3)) for x, y, z in mesh.points]
    return mesh.moved(cx, hi[1], cz)


def rewrite(scene):
    lines = source(os.path.join(HERE, scene)).split("\n")
    found = blocks(lines)
    wanted = [p + n for n in IMPROVEMENTS for p in ("unlock_", "unlock_physic_")]
    missing = [n for n in wanted if n not in found] + \
        ([] if 'material("wood")' in lines else ['material "wood"'])
    if missing:
        raise SystemExit("%s: no %s" % (scene, ", ".join(missing)))
    meshes = {}
    for name in IMPROVEMENTS:
        first, end = found["unlock_physic_" + name]
        meshes[name] = placed(name, extent(lines, first, end))
    colours = {PREFIX + k: v for k, v in COLOURS.items()}
    materials = lit([(m, colours) for m in meshes.values()])
    # the objects, from the last up so that the earlier ranges hold
    for name in sorted(IMPROVEMENTS, key=lambda n: -found["unlock_" + n][0]):
        first, end = found["unlock_" + name]
        lines[first:end] = object_lines("unlock_" + name, (0, 0, 0), meshes[name])
    # the materials: those of an earlier run out, the new ones after "wood"'s
    kept = []
    skip = 0
    for l in lines:
        if skip:
            skip -= 1
            continue
        if l.startswith('material("%s' % PREFIX):
            skip = 1
            continue
        kept.append(l)
    at = kept.index('material("wood")') + 2
    kept[at:at] = material_lines(materials)
    # the source's last line ends with a newline, which emit writes again
    if kept and kept[-1] == "":
        kept.pop()
    emit("art/garden/" + scene, kept)


def main():
    for scene in SCENES:
        rewrite(scene)


if __name__ == "__main__":
    run(main)
