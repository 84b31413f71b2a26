#!/usr/bin/env python3
"""Writes the text scenes of snowman making and scarecrow crafting.

    python3 disc/art/charactercreation/zo_ccshapes.py OUT

Writes, in OUT/art/charactercreation/, the item scenes (Snowman/*.owy, Scarecrow/*.owy)
and the play scenes (scene_SnowmanMakingP1/P2.owy, scene_ScarecrowMakingP1/P2.owy), and
in OUT/game/models/ the rest scenes of the two figures (snowman.owy, scarecrow.owy) and
their animations (snowman_idle, snowman_intro, scarecrow_idle, scarecrow_anim).

Heights grow downward (the engine's y); the cameras look along +z, so the figures'
fronts face -z. The scenes carry a full ambient light and colour-only materials, so
every face shows its material's colour as it stands: the shapes are lit here instead.
Each face takes one of three tones of its colour by how much it turns to a light above,
left of and in front of the figure, so round shapes read as round and white snow stands
apart from the white ground.

Items: one object each, named after its model, its pivot the file's origin
(scene_xyzcenter(0), scene_pivotcenter(1)) at the point that goes on the anchor: a
hat's brim centre, a nose's or an arm's root, the middle of a face part on the face.

Figures: each part's position is its pivot (the same scene settings), its points
written relative to it; the animations' keys place the pivots, so they carry the rest
positions and move the body only. The anchors are small objects on the figure's
surface, just under the items that go there; the game reads their pivots as the
anchors' positions.

Play scenes: the ground, a bench, each item lying on the ground or on the bench
over its "shadow_" object (a flat patch a little darker than the ground under it),
and around them a wider ground just under it and the sky: walls rising from its edges
and a ceiling, seen from inside only. Below the wider ground, walls and a floor of the
ground's colour close the box, so a camera at ground height (the example's view) sees
ground under the horizon. Their objects stand at the origin with their points where
they lie (an object's position would be added to its points).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "modelmaker"))
from zo_owyshapes import (HEADER_PIVOTED, HEADER_SCENE, Mesh, emit, lit, number, run,  # noqa: E402
                          write)

ART = "art/charactercreation/"
MODELS = "game/models/"

HEADER_ITEM = HEADER_PIVOTED


def part(profile, segments, material, axis="y"):
    """A closed lathe part of one material (or a material(band, k) function)."""
    pick = material if callable(material) else (lambda band, k: material)
    return Mesh().lathe(profile, segments, pick, axis).outward()


def sphere(radius, segments=14, bands=8, material="x", squash=(1.0, 1.0, 1.0)):
    profile = [(radius, 0.0)]
    for i in range(1, bands):
        a = math.pi * i / bands
        profile.append((radius * math.cos(a), radius * math.sin(a)))
    profile.append((-radius, 0.0))
    return part(profile, segments, material).scaled(*squash)


def disc(radius, depth, segments=10, material="x"):
    """A flat round piece facing -z, its back at z = 0."""
    return part([(0.0, 0.0), (0.0, radius), (-depth, radius), (-depth, 0.0)], segments,
                material, axis="z")


def stick(length, radius, material, segments=6):
    """A stick from the origin along -y, tapering a little."""
    return part([(0.0, 0.0), (0.0, radius), (-length, radius * 0.6), (-length, 0.0)],
                segments, material)


# ---------------------------------------------------------------------------
# Colours
COAL = (35, 32, 38)
WOOD = (120, 78, 40)
TWIG = (95, 60, 30)
CARROT = (245, 120, 25)
POTATO = (180, 140, 80)
SNOW = (250, 252, 255)
BLACK_HAT = (40, 38, 45)
RED = (210, 35, 40)
WHITE = (245, 245, 245)
BLUE = (40, 90, 210)
PUMPKIN = (240, 130, 20)
STEM = (60, 130, 40)
SACK = (215, 190, 140)
BONE = (235, 230, 210)
STRAW = (235, 200, 90)
DENIM = (60, 95, 170)


# ---------------------------------------------------------------------------
# Snowman items: origin at the anchor's point, fronts toward -z.

def eyes(radius, apart):
    m = Mesh()
    for x in (-apart, apart):
        m.add(disc(radius, 3.0, 10, "coal").moved(x, 0.0, 1.0))
    return m, {"coal": COAL}


def pebbles(count, width, sag, radius):
    """A smile of coal pebbles across the origin."""
    m = Mesh()
    for i in range(count):
        t = -1.0 + 2.0 * i / (count - 1)
        x = t * width / 2.0
        y = sag * (1.0 - t * t)
        m.add(sphere(radius, 8, 4, "coal").moved(x, y, -1.0))
    return m, {"coal": COAL}


def mouth_open():
    m = disc(8.0, 2.5, 12, "lip").scaled(1.0, 0.55, 1.0).moved(0.0, 0.0, 1.0)
    m.add(disc(6.0, 3.0, 12, "inside").scaled(1.0, 0.45, 1.0).moved(0.0, 0.0, 0.5))
    return m, {"lip": (150, 30, 40), "inside": (70, 15, 20)}


def pipe():
    m = stick(18.0, 1.6, "stem").turned("z", 90.0).moved(0.0, 0.0, -2.0)
    bowl = part([(0.0, 0.0), (0.0, 4.0), (-9.0, 4.5), (-9.0, 0.0)], 10, "bowl")
    m.add(bowl.moved(-17.0, 2.0, -2.0))
    return m, {"stem": (60, 40, 25), "bowl": WOOD}


def arm():
    """A branch from its root along -y, with two twigs at its end."""
    m = stick(46.0, 2.6, "wood")
    for angle, at, length in ((35.0, -34.0, 13.0), (-40.0, -40.0, 10.0)):
        m.add(stick(length, 1.4, "twig").turned("z", angle).moved(0.0, at, 0.0))
    return m, {"wood": WOOD, "twig": TWIG}


def brim(radius, thickness, material):
    return part([(0.0, 0.0), (0.0, radius), (-thickness, radius), (-thickness, 0.0)], 16,
                material)


def hat_cap():
    m = part([(0.0, 0.0), (0.0, 24.0), (-6.0, 23.0), (-11.0, 18.0), (-14.0, 9.0),
              (-15.0, 0.0)], 16, lambda band, k: "cap" if band < 4 else "button")
    m.add(Mesh().box((-14.0, -2.0, -38.0), (14.0, 0.0, -16.0), "visor"))
    return m, {"cap": RED, "button": WHITE, "visor": (150, 20, 25)}


def hat_bowler():
    m = brim(30.0, 2.5, "felt")
    m.add(part([(0.0, 0.0), (-1.0, 21.0), (-12.0, 20.0), (-19.0, 15.0), (-23.0, 7.0),
                (-24.0, 0.0)], 16, lambda band, k: "band" if band == 0 else "felt"))
    return m, {"felt": BLACK_HAT, "band": (120, 40, 40)}


def hat_top():
    m = brim(30.0, 2.5, "felt")
    m.add(part([(0.0, 0.0), (-1.0, 19.0), (-8.0, 19.0), (-38.0, 20.0), (-38.0, 0.0)], 16,
               lambda band, k: "band" if band == 1 else "felt"))
    return m, {"felt": BLACK_HAT, "band": RED}


def hat_christmas():
    m = part([(0.0, 0.0), (0.0, 24.0), (-7.0, 24.0), (-7.0, 21.0), (-44.0, 3.0),
              (-44.0, 0.0)], 16, lambda band, k: "fur" if band < 3 else "red")
    m.add(sphere(6.0, 10, 6, "fur").moved(0.0, -46.0, 0.0))
    return m, {"red": RED, "fur": WHITE}


def potato():
    m = sphere(1.0, 10, 6, "potato").scaled(9.0, 8.0, 10.0)
    # a few bumps
    m.points = [(x * (1.0 + 0.12 * math.sin(3.0 * y + x)), y, z) for x, y, z in m.points]
    m.moved(0.0, 0.0, 0.0)
    # root end at the origin, the rest along -y (the anchor's turn points it ahead)
    m.moved(0.0, -8.0, 0.0)
    return m, {"potato": POTATO}


def carrot():
    m = part([(0.0, 0.0), (0.0, 5.5), (-8.0, 4.2), (-16.0, 2.6), (-26.0, 0.0)], 10,
             lambda band, k: "ring" if band == 2 else "carrot")
    return m, {"carrot": CARROT, "ring": (215, 95, 15)}


def scarf():
    """A ring round the neck (the origin its centre) with an end hanging at the front."""
    def stripes(band, k):
        return "red" if (k // 2) % 2 == 0 else "white"
    outer = [(5.0, 0.0), (5.0, 27.0), (-5.0, 27.0), (-5.0, 0.0)]
    m = part(outer, 20, stripes)
    tail = Mesh().box((-5.0, 0.0, -30.0), (5.0, 30.0, -24.0), "red")
    tail.turned("z", -12.0).moved(-12.0, 2.0, 0.0)
    m.add(tail)
    m.add(Mesh().box((-5.5, 30.0, -30.5), (5.5, 34.0, -23.5), "white").turned("z", -12.0)
          .moved(-12.0, 2.0, 0.0))
    return m, {"red": RED, "white": WHITE}


def buttons(colour):
    m = Mesh()
    for y in (-17.0, 0.0, 17.0):
        back = 40.0 * 40.0 - y * y
        dz = 40.0 - math.sqrt(back)
        m.add(disc(4.5, 3.0, 10, "button").moved(0.0, y, 1.0 + dz))
    return m, {"button": colour}


SNOWMAN_ITEMS = [
    # (model, file stem + index, builder)
    ("eyes_big", "eye1", lambda: eyes(4.5, 9.0)),
    ("eyes_small", "eye2", lambda: eyes(3.0, 8.0)),
    ("mouth_thin", "mouth1", lambda: pebbles(5, 16.0, 3.0, 1.7)),
    ("mouth_wide", "mouth2", lambda: pebbles(7, 24.0, 4.0, 2.1)),
    ("mouth_open", "mouth3", mouth_open),
    ("pipe", "mouth4", pipe),
    ("arm_branch", "arm1", arm),
    ("hat_casquette", "hat1", hat_cap),
    ("hat_melon", "hat2", hat_bowler),
    ("hat_highshape", "hat3", hat_top),
    ("hat_christmas", "hat4", hat_christmas),
    ("potato", "nose1", potato),
    ("nose_carrot", "nose2", carrot),
    ("neck_scarf", "neck1", scarf),
    ("button_blue", "belly1", lambda: buttons(BLUE)),
    ("button_red", "belly2", lambda: buttons(RED)),
]

# The snowman: a body ball (x, z within 40, y 0 to -90) and a head ball (within 25, y
# -90 to -140); the anchors on their surfaces, fronts at -z.
SNOWMAN_ANCHORS = [
    ("eyes", (0.0, -122.0, -21.0)),
    ("mouth_x24", (0.0, -104.0, -21.0)),
    ("lefthand_ym30", (-30.0, -72.0, 0.0)),
    ("lefthand_ym120", (-33.0, -58.0, 0.0)),
    ("righthand_y30", (30.0, -72.0, 0.0)),
    ("righthand_y120", (33.0, -58.0, 0.0)),
    ("hatfront_x15ym26z7", (-3.0, -134.0, 0.0)),
    ("hatmiddle", (0.0, -136.0, 0.0)),
    ("nose_x90", (0.0, -113.0, -23.0)),
    ("neck", (0.0, -88.0, 0.0)),
    ("button01", (0.0, -50.0, -39.0)),
]


def ball(cx, cy, rx, ry, segments, bands, material):
    profile = [(cy + ry, 0.0)]
    for i in range(1, bands):
        a = math.pi * i / bands
        profile.append((cy + ry * math.cos(a), rx * math.sin(a)))
    profile.append((cy - ry, 0.0))
    return part(profile, segments, material).moved(cx, 0.0, 0.0)


def anchor_mark(p, material):
    x, y, z = p
    return Mesh().box((x - 1.0, y - 1.0, z - 1.0), (x + 1.0, y + 1.0, z + 1.0), material)


def snowman_figure():
    body = ball(0.0, -45.0, 40.0, 45.0, 20, 10, "snow")
    head = ball(0.0, -115.0, 25.0, 25.0, 16, 8, "snow")
    objects = [("body", (0.0, 0.0, 0.0), body), ("head", (0.0, -90.0, 0.0), head)]
    for name, p in SNOWMAN_ANCHORS:
        objects.append((name, p, anchor_mark(p, "snow")))
    return objects, {"snow": SNOW}


# ---------------------------------------------------------------------------
# Scarecrow items: the pole stands at x = 0, the crossbar at y -120 (x within 60).

def head_sack():
    m = sphere(19.0, 14, 8, "sack", squash=(1.0, 1.1, 1.0))
    for x in (-7.0, 7.0):
        m.add(disc(3.5, 2.5, 8, "button").moved(x, -4.0, -18.0))
    m.add(pebbles(5, 14.0, 2.5, 1.5)[0].moved(0.0, 7.0, -18.0))
    return m, {"sack": SACK, "button": COAL, "coal": COAL}


def head_pumpkin():
    m = sphere(1.0, 16, 8, lambda band, k: "rib" if k % 4 == 0 else "pumpkin")
    m.scaled(22.0, 18.0, 22.0)
    m.add(stick(8.0, 2.5, "stem").moved(0.0, -17.0, 0.0))
    for x in (-8.0, 8.0):
        m.add(Mesh().box((x - 3.0, -7.0, -23.0), (x + 3.0, -2.0, -19.0), "carved"))
    m.add(Mesh().box((-9.0, 4.0, -23.0), (9.0, 7.0, -19.0), "carved"))
    return m, {"pumpkin": PUMPKIN, "rib": (210, 100, 10), "stem": STEM,
               "carved": (70, 30, 10)}


def head_skull():
    m = sphere(18.0, 14, 8, "bone", squash=(1.0, 1.05, 1.05))
    m.add(Mesh().box((-10.0, 6.0, -14.0), (10.0, 20.0, 6.0), "bone"))
    for x in (-7.0, 7.0):
        m.add(disc(4.5, 2.0, 8, "hole").moved(x, -1.0, -17.0))
    m.add(Mesh().box((-1.5, 5.0, -18.5), (1.5, 9.0, -16.0), "hole"))
    return m, {"bone": BONE, "hole": COAL}


def shirt(colour, trim, length, reach, depth, collar=True):
    """A torso from y -12 (shoulders, above the crossbar's -120 at anchor height -105)
    down by length, sleeves along the crossbar to reach."""
    m = Mesh().box((-20.0, -18.0, -depth), (20.0, length - 18.0, depth), "cloth")
    for side in (-1.0, 1.0):
        lo = (min(side * 18.0, side * reach), -21.0, -depth + 2.0)
        hi = (max(side * 18.0, side * reach), -8.0, depth - 2.0)
        m.add(Mesh().box(lo, hi, "cloth"))
        cuff = side * reach
        m.add(Mesh().box((min(cuff, cuff - side * 4.0), -22.0, -depth + 1.0),
                         (max(cuff, cuff - side * 4.0), -7.0, depth - 1.0), "trim"))
    if collar:
        m.add(Mesh().box((-9.0, -20.0, -depth - 1.0), (9.0, -14.0, depth + 1.0), "trim"))
    return m, {"cloth": colour, "trim": trim}


def checked_shirt():
    m, colours = shirt(RED, (120, 20, 25), 46.0, 52.0, 11.0)
    # the check: darker squares on the front
    for row in range(3):
        for col in range(4):
            if (row + col) % 2 == 0:
                x = -16.0 + col * 9.0
                y = -12.0 + row * 12.0
                m.add(Mesh().box((x, y, -12.0), (x + 6.0, y + 6.0, -11.0), "trim"))
    return m, colours


def trenchcoat():
    m, colours = shirt((190, 160, 105), (140, 110, 65), 80.0, 54.0, 12.0)
    for y in (-4.0, 10.0, 24.0, 38.0):
        m.add(disc(2.0, 1.5, 8, "button").moved(5.0, y, -12.0))
    m.add(Mesh().box((-21.0, 22.0, -13.0), (21.0, 26.0, 13.0), "trim"))
    colours["button"] = (70, 50, 30)
    return m, colours


def trousers(colour, bib):
    m = Mesh()
    m.add(Mesh().box((-18.0, -20.0, -9.0), (18.0, -8.0, 9.0), "cloth"))
    for x in (-10.0, 10.0):
        m.add(Mesh().box((x - 8.0, -8.0, -8.0), (x + 8.0, 42.0, 8.0), "cloth"))
        m.add(Mesh().box((x - 8.5, 36.0, -8.5), (x + 8.5, 42.0, 8.5), "hem"))
    if bib:
        m.add(Mesh().box((-12.0, -40.0, -10.0), (12.0, -20.0, -7.0), "cloth"))
        for x in (-9.0, 9.0):
            m.add(Mesh().box((x - 2.0, -58.0, -10.0), (x + 2.0, -40.0, -8.0), "hem"))
        m.add(Mesh().box((-4.0, -36.0, -11.0), (4.0, -28.0, -10.0), "hem"))
    return m, {"cloth": colour, "hem": (35, 55, 110) if not bib else (90, 55, 25)}


def hat_patched():
    m = brim(28.0, 2.5, "felt")
    m.add(part([(0.0, 0.0), (-1.0, 18.0), (-16.0, 16.0), (-22.0, 8.0), (-22.0, 0.0)], 14,
               "felt"))
    m.add(Mesh().box((-12.0, -14.0, -17.5), (-2.0, -6.0, -15.0), "patch"))
    m.add(Mesh().box((5.0, -10.0, -18.0), (12.0, -4.0, -16.0), "patch2"))
    return m, {"felt": (110, 80, 50), "patch": (60, 130, 60), "patch2": (200, 60, 50)}


def hat_straw():
    m = brim(34.0, 2.0, lambda band, k: "straw" if k % 2 else "straw2")
    m.add(part([(0.0, 0.0), (-1.0, 16.0), (-14.0, 15.0), (-16.0, 0.0)], 14,
               lambda band, k: "band" if band == 0 else "straw"))
    return m, {"straw": STRAW, "straw2": (210, 170, 60), "band": RED}


def hat_witch():
    m = brim(30.0, 2.0, "felt")
    m.add(part([(0.0, 0.0), (0.0, 15.0), (-6.0, 14.0), (-30.0, 6.0), (-50.0, 0.0)], 14,
               lambda band, k: "band" if band == 1 else "felt"))
    return m, {"felt": (45, 30, 60), "band": (150, 90, 200)}


SCARECROW_ITEMS = [
    ("head_button", "head1", head_sack),
    ("head_pumpkin", "head2", head_pumpkin),
    ("head_skull", "head3", head_skull),
    ("torso1_tshirt_a", "torso11", lambda: shirt((230, 180, 30), (180, 130, 10), 40.0,
                                                 30.0, 10.0)),
    ("torso1_tshirt_b", "torso12", lambda: shirt((150, 60, 170), (100, 30, 120), 40.0,
                                                 30.0, 10.0)),
    ("torso1_tshirt_c", "torso13", lambda: shirt((30, 170, 170), (10, 110, 110), 40.0,
                                                 30.0, 10.0)),
    ("pant_jeans", "pant1", lambda: trousers(DENIM, False)),
    ("pant_salopette", "pant2", lambda: trousers((150, 100, 50), True)),
    ("hat_patched", "hat1", hat_patched),
    ("hat_straw0", "hat2", hat_straw),
    ("hat_witch", "hat3", hat_witch),
    ("torso2_shirt", "torso21", checked_shirt),
    ("torso2_trenchcoat", "torso22", trenchcoat),
]

SCARECROW_ANCHORS = [
    ("sc_head", (0.0, -148.0, 0.0)),
    ("sc_torso1", (0.0, -105.0, 0.0)),
    ("sc_pant", (0.0, -55.0, 0.0)),
    ("sc_hat", (0.0, -163.0, 0.0)),
    ("sc_torso2", (0.0, -105.0, -1.0)),
]


def scarecrow_figure():
    pole = Mesh().box((-4.0, -165.0, -4.0), (4.0, 0.0, 4.0), "pole")
    bar = Mesh().box((-60.0, -123.0, -3.0), (60.0, -117.0, 3.0), "pole")
    objects = [("body", (0.0, 0.0, 0.0), pole), ("bar", (0.0, -120.0, 0.0), bar)]
    for name, p in SCARECROW_ANCHORS:
        objects.append((name, p, anchor_mark(p, "pole")))
    return objects, {"pole": (150, 105, 60)}


# ---------------------------------------------------------------------------
# Figures and their animations

# Keys place each object's pivot, so they carry the rest positions. The intro, played
# while the figure comes into view and before anything is placed on it, bobs the body
# under the still head and anchors. The idle animation plays while items sit on the
# anchors, which the game places once, at the anchors' rest positions: it holds every
# part at rest, so no part slides under the items placed on it.
ANIMS = {
    "snowman": [("snowman_idle", 40, 0.0), ("snowman_intro", 30, 12.0)],
    "scarecrow": [("scarecrow_idle", 40, 0.0), ("scarecrow_anim", 30, 10.0)],
}


def local(objects):
    """Objects written with vertices relative to their positions (the pivots)."""
    out = []
    for name, position, mesh in objects:
        mesh.moved(-position[0], -position[1], -position[2])
        out.append((name, position, mesh))
    return out


def write_anim(file_name, objects, frames, amplitude):
    lines = ["owy_start()", "scene()", "scene_ambientlight(255,255,255)"]
    for name, position, _ in objects:
        lines.append('object("%s",%s)' % (name, ",".join(number(v) for v in position)))
        for i in range(frames):
            dy = -amplitude * math.sin(math.pi * i / (frames - 1)) if name == "body" else 0.0
            x, y, z = position
            lines.append("object_animquatern(%s,%s,%s,0,0,0,1)" %
                         (number(x), "%.3f" % (y + dy), number(z)))
    lines.append("owy_end()")
    emit(file_name, lines)


def write_figure(kind, objects, colours):
    materials = lit([(mesh, colours) for _, _, mesh in objects])
    objects = local(objects)
    write(MODELS + kind + ".owy", HEADER_ITEM, materials, objects)
    for name, frames, amplitude in ANIMS[kind]:
        write_anim(MODELS + name + ".owy", objects, frames, amplitude)


# ---------------------------------------------------------------------------
# Play scenes

# Where the items lie: the bench takes the larger ones, the ground in front of it the
# smaller ones; each row shown at its own scale, spread evenly over its width.
BENCH_ROW = (-27.0, -148.0, 85.0)  # top, z, half width
GROUND_ROW = (0.0, -175.0, 100.0)


def flat_patch(cx, cy, cz, rx, rz, material):
    """A thin oval patch lying at height cy (its top)."""
    m = part([(0.0, 0.0), (0.0, 1.0), (-0.6, 1.0), (-0.6, 0.0)], 14, material)
    return m.scaled(rx, 1.0, rz).moved(cx, cy, cz)


def lying(name, mesh, scale):
    """An item as it lies: branches and noses on their side, the rest upright; scaled
    for its row, its lowest point at y = 0, centred on x and z."""
    m = Mesh().add(mesh)
    if name in ("arm_branch", "nose_carrot", "potato"):
        m.turned("z", 90.0)
    m.scaled(scale, scale, scale)
    lo, hi = m.extent()
    return m.moved(-(lo[0] + hi[0]) / 2.0, -hi[1], -(lo[2] + hi[2]) / 2.0)


def box_shape(lo, hi, material):
    return Mesh().box(lo, hi, material)


def write_scene(file_name, items, ground, bench_names, scales, extra_shadows):
    """items: (model name, mesh, colours) in layout order; bench_names lie on the
    bench, the others on the ground; scales: (bench, ground)."""
    colours = {"ground": ground, "bench": (120, 85, 55), "sky": (150, 200, 245)}
    shade = tuple(int(c * 0.72) for c in ground)
    colours["shade"] = shade
    colours["benchshade"] = (85, 60, 38)
    lit_meshes = []
    objects = []
    ground_box = box_shape((-400.0, 0.0, -400.0), (400.0, 4.0, 400.0), "ground")
    bench = Mesh()
    bench.add(box_shape((-100.0, -27.0, -160.0), (100.0, -23.0, -136.0), "bench"))
    for x in (-92.0, 92.0):
        bench.add(box_shape((x - 3.0, -23.0, -152.0), (x + 3.0, 0.0, -144.0), "bench"))
    objects.append(("ground", (0.0, 0.0, 0.0), ground_box))
    objects.append(("bench", (0.0, 0.0, 0.0), bench))
    lit_meshes.append((bench, colours))
    rows = ([i for i in items if i[0] in bench_names], [i for i in items if i[0] not in bench_names])
    placed = []
    for row, (top, z, half), scale, under in ((rows[0], BENCH_ROW, scales[0], "benchshade"),
                                             (rows[1], GROUND_ROW, scales[1], "shade")):
        for col, item in enumerate(row):
            x = -half + col * 2.0 * half / max(len(row) - 1, 1)
            placed.append((item, x, top, z, scale, under))
    for (name, mesh, item_colours), x, y, z, scale, under in placed:
        m = lying(name, mesh, scale).moved(x, y - 0.7, z)
        prefixed = {name + "_" + k: v for k, v in item_colours.items()}
        m.faces = [(a, b, c, name + "_" + mt) for a, b, c, mt in m.faces]
        lit_meshes.append((m, prefixed))
        lo, hi = m.extent()
        shadow = flat_patch(x + 1.5, y - 0.1, z + 1.5, max((hi[0] - lo[0]) * 0.55, 3.0),
                            max((hi[2] - lo[2]) * 0.55, 3.0), under)
        # scene objects stand at the origin with their points where they lie
        objects.append((name, (0.0, 0.0, 0.0), m))
        objects.append(("shadow_" + name, (0.0, 0.0, 0.0), shadow))
    for name in extra_shadows:
        objects.append((name, (0.0, 0.0, 0.0), flat_patch(300.0, -0.1, 300.0, 1.0, 1.0,
                                                            "shade")))
    materials = dict(lit(lit_meshes))
    for k in ("ground", "sky", "shade"):
        materials[k] = colours[k]
    lawn = Mesh()
    p = [lawn.point(v) for v in ((-3000, 1, -2000), (3000, 1, -2000), (3000, 1, 4000),
                                 (-3000, 1, 4000))]
    lawn.face(p[0], p[1], p[2], "ground")
    lawn.face(p[0], p[2], p[3], "ground")
    sky = Mesh()
    s = [sky.point(v) for v in ((-3000, 0, -2000), (3000, 0, -2000), (3000, 0, 4000),
                                (-3000, 0, 4000), (-3000, -3000, -2000), (3000, -3000, -2000),
                                (3000, -3000, 4000), (-3000, -3000, 4000))]
    for a, b, c in ((0, 5, 1), (0, 4, 5), (1, 6, 2), (1, 5, 6), (2, 7, 3), (2, 6, 7), (3, 4, 0),
                    (3, 7, 4), (4, 6, 5), (4, 7, 6)):
        sky.face(s[a], s[b], s[c], "sky")
    under = Mesh()
    u = [under.point(v) for v in ((-3000, 1, -2000), (3000, 1, -2000), (3000, 1, 4000),
                                  (-3000, 1, 4000), (-3000, 3000, -2000), (3000, 3000, -2000),
                                  (3000, 3000, 4000), (-3000, 3000, 4000))]
    for a, b, c in ((0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7), (2, 7, 6), (3, 0, 4),
                    (3, 4, 7), (4, 5, 6), (4, 6, 7)):
        under.face(u[a], u[b], u[c], "ground")
    objects += [("lawn", (0.0, 0.0, 0.0), lawn), ("sky", (0.0, 0.0, 0.0), sky),
                ("underground", (0.0, 0.0, 0.0), under)]
    write(file_name, HEADER_SCENE, sorted(materials.items()), objects, comment=[
        "The character creation scenery, written by zo_ccshapes.py (heights grow",
        "downward): the ground, the bench, the items lying on them over their shadows,",
        "a wider ground, the sky's walls and ceiling, and the ground's box below."])


SNOWMAN_BENCH = ("hat_casquette", "hat_melon", "hat_highshape", "hat_christmas", "neck_scarf",
                 "arm_branch")
SCARECROW_BENCH = ("head_button", "head_pumpkin", "head_skull", "hat_patched", "hat_straw0",
                   "hat_witch")


def write_items(folder, items):
    built = []
    for name, stem, make in items:
        mesh, colours = make()
        built.append((name, mesh, colours))
        copy = Mesh().add(mesh)
        materials = lit([(copy, colours)])
        write(folder + stem + ".owy", HEADER_ITEM, materials,
              [(name, (0.0, 0.0, 0.0), copy)])
    return built


def main():
    snowman = write_items(ART + "Snowman/", SNOWMAN_ITEMS)
    scarecrow = write_items(ART + "Scarecrow/", SCARECROW_ITEMS)
    for players in ("P1", "P2"):
        write_scene(ART + "scene_SnowmanMaking%s.owy" % players, snowman,
                    (205, 218, 238), SNOWMAN_BENCH, (0.45, 0.8), ["shadow_neck_tie"])
        write_scene(ART + "scene_ScarecrowMaking%s.owy" % players, scarecrow,
                    (90, 140, 70), SCARECROW_BENCH, (0.5, 0.45), [])
    objects, colours = snowman_figure()
    write_figure("snowman", objects, colours)
    objects, colours = scarecrow_figure()
    write_figure("scarecrow", objects, colours)


if __name__ == "__main__":
    run(main)
