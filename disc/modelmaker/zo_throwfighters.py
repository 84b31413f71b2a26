#!/usr/bin/env python3
"""Writes the throw fights' fighters and snow wall.

    python3 disc/modelmaker/zo_throwfighters.py OUT

writes them, and the fighters' animations, in OUT/game/models/.

Fighters: four families (boy1, girl1, jardinier, jardiniere), each in four dresses: the
summer clothes of the water-bomb fight (tf_<family>.owy), their second colours for a
second player of the same family (tf_<family>_alt.owy), and the winter clothes of the
snowball fight (tf_<family>_winter.owy, tf_<family>_winter_alt.owy). Every dress has the
four objects the game and the family's animations know, each positioned at its pivot
with its points written relative to it (scene_xyzcenter(0), scene_pivotcenter(1)):

  Root    (0, 0, 0)      the lower legs and the shoes, from the ground (y 0) to y -30
  spine   (0, -60, 0)    hips, upper legs, the body in its shirt or coat from y -30 to
                         the neck at y -98, and the arm that hangs at the figure's side
  head    (0, -114, 0)   the head from the chin at y -98 up, with its hair or hat (its
                         top from y -125 to -132 by the dress); the pivot is near the
                         middle of that height, so the game's hit box (the pivot less
                         the object's half height) reaches within a few units of the top
  hand    (22, -100, 0)  the raised throwing hand, where the game links the projectile,
                         with the forearm and the upper arm that join it to the shoulder

The figures face -z (the opponents face the camera, the players turn their backs to
it). Heights grow downward (the engine's y). The scenes carry a full ambient light and
colour-only materials, so each face takes one of three tones of its colour by how much
it turns to a light from above and from the figure's right (-x), neither front nor
back: the opponents and the players, seen from the other side, are lit alike.

The animations (tf_<family>_<anim>.owy, shared by a family's four dresses) carry the
figure whole: every object's key is the Root key plus the object's pivot. The Root
track bobs the figure up and down (ROOT_TRACKS: its keys, its height in units, and how
many half waves of a sine it makes), and its keys are written to three decimals.

Snow wall (tf_snowwall.owy): the object "SnowWall", a wall of packed snow blocks 160
across, 60 high and 40 deep on the ground (y 0 to -60), in blue-grey shaded tones with
a lit top, so it stands apart from the white snow ground.
"""
import math

from zo_owyshapes import HEADER_PIVOTED, Mesh, ball, emit, limb, lit, run, write

MODELS = "game/models/"

HEADER = HEADER_PIVOTED

# toward the light: up and to the figure's right (-x), neither front nor back
LIGHT = (-0.5, -0.85, 0.0)

ROOT = (0.0, 0.0, 0.0)
SPINE = (0.0, -60.0, 0.0)
HEAD = (0.0, -114.0, 0.0)
HAND = (22.0, -100.0, 0.0)

NECK_TOP = -98.0   # where the body ends and the head begins
LEGS_TOP = -30.0   # where the legs end and the body begins
HEAD_MIDDLE = -110.0
HEAD_RADIUS = 12.0

# family: (spine, head, hand object names)
FAMILIES = {
    "boy1": ("Boy1_Spine0", "Boy1_Head", "Dummy_Balloon"),
    "girl1": ("Spine0", "Head", "Dummy_Balloon_Girl1"),
    "jardinier": ("Jardinier_Spine0", "Jardinier_Head", "Dummy_Balloon_Jardinier"),
    "jardiniere": ("Jardiniaire_Spine0", "Jardiniaire_Head", "Dummy_Balloon_Jardiniere"),
}

# how finely the balls are faceted: the head and hair, middling parts, small parts
ROUND = {"segments": 10, "bands": 5}
MID = {"segments": 8, "bands": 4}
SMALL = {"segments": 6, "bands": 3}

SKIN = (240, 195, 155)
EYE = (35, 30, 40)
MOUTH = (190, 70, 70)


# ---------------------------------------------------------------------------
# Dresses: the colours of each part and the pieces a family wears.

def dress(family, winter, alt):
    """The dress's colours (material: colour) and its pieces."""
    d = {
        "skin": SKIN, "eye": EYE, "mouth": MOUTH, "shoe": (70, 50, 40),
        "hair": (110, 70, 35), "sleeve": None, "hand": SKIN,
        "shorts": False, "skirt": False, "bib": False, "scarf": False,
        "hat": None, "pigtails": False, "moustache": False, "bun": False,
        "winter": winter,
    }
    if family == "boy1":
        d.update(top=(60, 120, 215), bottom=(55, 60, 85), hat="cap", hatcolour=(215, 45, 40),
                 shorts=True)
        if alt:
            d.update(top=(245, 180, 40), hatcolour=(40, 150, 70))
    elif family == "girl1":
        d.update(top=(225, 80, 150), bottom=(120, 60, 160), hair=(230, 180, 70),
                 skirt=True, pigtails=True)
        if alt:
            d.update(top=(90, 200, 190), bottom=(60, 90, 170), hair=(120, 65, 30))
    elif family == "jardinier":
        d.update(top=(235, 225, 200), bottom=(60, 95, 165), hat="straw",
                 hatcolour=(230, 195, 95), bib=True, moustache=True, hair=(95, 85, 80))
        if alt:
            d.update(top=(200, 80, 70), bottom=(95, 120, 60))
    else:
        d.update(top=(240, 210, 90), bottom=(200, 95, 60), hat="sunhat",
                 hatcolour=(245, 240, 225), skirt=True, bun=True, hair=(150, 75, 40))
        if alt:
            d.update(top=(150, 200, 240), bottom=(110, 150, 70))
    d["sleeve"] = d["top"]
    if winter:
        coats = {"boy1": (40, 110, 200), "girl1": (215, 50, 110), "jardinier": (60, 110, 70),
                 "jardiniere": (150, 60, 140)}
        alts = {"boy1": (235, 120, 30), "girl1": (110, 70, 190), "jardinier": (150, 90, 50),
                "jardiniere": (40, 140, 150)}
        coat = alts[family] if alt else coats[family]
        hats = {"boy1": (230, 40, 45), "girl1": (120, 200, 235), "jardinier": (70, 90, 140),
                "jardiniere": (250, 200, 40)}
        d.update(top=coat, sleeve=coat, bottom=(50, 55, 75), shorts=False, skirt=False,
                 bib=False, scarf=True, hat="beanie", hand=(200, 40, 40),
                 hatcolour=hats[family] if not alt else (40, 170, 90),
                 scarfcolour=(245, 245, 245) if not alt else (40, 40, 60),
                 shoe=(60, 40, 35))
    colours = {
        "skin": d["skin"], "eye": d["eye"], "mouth": d["mouth"], "shoe": d["shoe"],
        "hair": d["hair"], "top": d["top"], "sleeve": d["sleeve"], "bottom": d["bottom"],
        "hand": d["hand"], "hat": d.get("hatcolour", d["hair"]),
        "scarf": d.get("scarfcolour", (240, 240, 240)),
        "band": tuple(int(c * 0.55) for c in d.get("hatcolour", d["hair"])),
    }
    return d, colours


# ---------------------------------------------------------------------------
# Pieces, in the figure's coordinates (feet on y 0, front -z).

def block(lo, hi, material):
    return Mesh().box(lo, hi, material).outward()


def legs(d):
    """Root: the lower legs and the shoes."""
    mesh = Mesh()
    leg = "skin" if d["shorts"] or d["skirt"] else "bottom"
    for x in (-6.5, 6.5):
        mesh.add(limb((x, LEGS_TOP, 0.0), (x, -5.0, 0.0), [5.5, 5.0, 4.5], leg))
        mesh.add(ball((x, -4.0, -2.5), 5.0, "shoe", squash=(1.1, 0.8, 1.6), **MID))
    return mesh


def body(d):
    """The spine's object: hips and upper legs, the body and the hanging arm."""
    mesh = Mesh()
    upper = "bottom" if not d["skirt"] else "skin"
    for x in (-6.5, 6.5):
        mesh.add(limb((x, LEGS_TOP, 0.0), (x, -50.0, 0.0), [5.5, 6.5], upper))
    if d["skirt"]:
        mesh.add(Mesh().lathe([(-64.0, 0.0), (-64.0, 10.5), (-44.0, 15.0), (-40.0, 15.0),
                               (-40.0, 0.0)], 10, lambda band, k: "bottom").outward()
                 .scaled(1.0, 1.0, 0.8))
    elif not d["winter"]:
        # the hips (a winter coat covers them)
        mesh.add(ball((0.0, -52.0, 0.0), 11.0, "bottom", squash=(1.0, 0.8, 0.7), **MID))
    # the body, from the hips to the shoulders, flattened front to back
    hem = -56.0 if d["shorts"] or d["skirt"] else (-42.0 if d["winter"] else -50.0)
    mesh.add(Mesh().lathe([(hem, 0.0), (hem, 11.5), (-70.0, 12.0), (-86.0, 12.5),
                           (-92.0, 11.0), (-95.5, 6.0), (-95.5, 0.0)], 10,
                          lambda band, k: "top").outward().scaled(1.0, 1.0, 0.72))
    if d["bib"]:
        mesh.add(block((-8.0, -80.0, -9.4), (8.0, -56.0, -7.0), "bottom"))
        for x in (-7.0, 7.0):
            mesh.add(block((x - 1.5, -92.0, -9.2), (x + 1.5, -80.0, -7.5), "bottom"))
    # the neck, up to where the head begins
    mesh.add(limb((0.0, -93.0, 0.0), (0.0, NECK_TOP, 0.0), [4.5, 4.5], "skin"))
    if d["scarf"]:
        mesh.add(Mesh().lathe([(-89.5, 0.0), (-89.5, 8.5), (-97.0, 7.5), (-97.0, 0.0)], 10,
                              lambda band, k: "scarf").outward().scaled(1.0, 1.0, 0.9))
        mesh.add(block((-8.0, -90.0, -10.5), (-2.5, -74.0, -8.5), "scarf"))
    # the hanging arm at the figure's right (-x): sleeve and hand
    shoulder, wrist = (-12.5, -90.0, 0.0), (-16.0, -63.0, -1.0)
    sleeve_end = wrist if d["winter"] else (-14.0, -78.0, -0.5)
    mesh.add(ball(shoulder, 4.6, "sleeve", **SMALL))
    mesh.add(limb(shoulder, sleeve_end, [4.6, 4.0], "sleeve", segments=6))
    if sleeve_end != wrist:
        mesh.add(limb(sleeve_end, wrist, [3.4, 3.0], "skin", segments=6))
    mesh.add(ball((-16.3, -59.5, -1.0), 3.8, "hand", squash=(0.9, 1.1, 0.9), **SMALL))
    return mesh


def head(d):
    """The head from the chin up: face, eyes, nose, mouth, hair or hat."""
    y = HEAD_MIDDLE
    r = HEAD_RADIUS
    mesh = Mesh()
    mesh.add(ball((0.0, y, 0.0), r, "skin", **ROUND))
    for x in (-4.2, 4.2):
        mesh.add(ball((x, y - 1.5, -r + 0.8), 1.7, "eye", **SMALL))
    mesh.add(ball((0.0, y + 2.0, -r - 0.2), 1.9, "skin", **SMALL))
    mesh.add(block((-3.0, y + 5.5, -r + 0.9), (3.0, y + 6.7, -r + 2.2), "mouth"))
    if d["moustache"]:
        mesh.add(block((-4.5, y + 3.6, -r + 0.2), (4.5, y + 5.0, -r + 2.5), "hair"))
    # hair over the top and the back, the face left open in front
    if d["hat"] == "beanie":
        # only under the hat's band at the back
        mesh.add(ball((0.0, y, 1.0), r + 0.2, "hair", squash=(1.0, 0.95, 1.0), **ROUND))
    else:
        mesh.add(ball((0.0, y - 3.0, 3.0), r + 0.5, "hair", squash=(1.0, 0.95, 1.0),
                      **ROUND))
    if d["pigtails"]:
        for x in (-13.5, 13.5):
            mesh.add(ball((x, y - 1.0, 3.0), 4.0, "hair", squash=(0.8, 1.2, 0.8), **SMALL))
            mesh.add(ball((x * 1.05, y + 4.0, 3.0), 3.6, "hair", squash=(0.8, 1.1, 0.8),
                          **SMALL))
    if d["bun"] and d["hat"] != "beanie":
        mesh.add(ball((0.0, y - 4.0, 12.0), 5.0, "hair", **MID))
    hat = d["hat"]
    if hat == "cap":
        mesh.add(Mesh().lathe([(y - 14.5, 0.0), (y - 12.5, 7.0), (y - 8.0, 12.3),
                               (y - 3.5, 13.4), (y - 3.5, 0.0)], 10,
                              lambda band, k: "hat").outward())
        mesh.add(block((-8.0, y - 4.5, -18.0), (8.0, y - 3.3, -9.0), "hat"))
    elif hat == "straw":
        mesh.add(Mesh().lathe([(y - 7.4, 0.0), (y - 7.4, 18.0), (y - 6.0, 18.0),
                               (y - 6.0, 0.0)], 12, lambda band, k: "hat").outward())
        mesh.add(Mesh().lathe([(y - 18.0, 0.0), (y - 18.0, 9.5), (y - 10.0, 11.0),
                               (y - 7.0, 11.5), (y - 7.0, 0.0)], 10,
                              lambda band, k: "hat").outward())
        mesh.add(Mesh().lathe([(y - 10.5, 0.0), (y - 10.5, 11.3), (y - 7.2, 11.8),
                               (y - 7.2, 0.0)], 10, lambda band, k: "band").outward())
    elif hat == "sunhat":
        mesh.add(Mesh().lathe([(y - 7.5, 0.0), (y - 7.5, 17.0), (y - 5.8, 18.0),
                               (y - 5.8, 0.0)], 12, lambda band, k: "hat").outward())
        mesh.add(Mesh().lathe([(y - 17.0, 0.0), (y - 16.0, 7.5), (y - 11.5, 11.5),
                               (y - 7.2, 12.2), (y - 7.2, 0.0)], 10,
                              lambda band, k: "hat").outward())
        mesh.add(Mesh().lathe([(y - 11.0, 0.0), (y - 11.0, 11.8), (y - 8.0, 12.3),
                               (y - 8.0, 0.0)], 10, lambda band, k: "band").outward())
    elif hat == "beanie":
        mesh.add(Mesh().lathe([(y - 15.5, 0.0), (y - 13.5, 7.5), (y - 9.0, 12.2),
                               (y - 6.0, 13.0), (y - 6.0, 0.0)], 10,
                              lambda band, k: "hat").outward())
        mesh.add(Mesh().lathe([(y - 6.5, 0.0), (y - 6.5, 13.3), (y - 3.0, 13.3),
                               (y - 3.0, 0.0)], 10, lambda band, k: "band").outward())
        mesh.add(ball((0.0, y - 18.0, 0.0), 3.8, "scarf", **SMALL))
    return mesh


def hand(d):
    """The raised throwing hand at the figure's left (+x), with its arm down from the
    shoulder to the elbow and up again."""
    shoulder, elbow, wrist = (12.5, -90.0, 0.0), (27.0, -82.0, 1.0), (23.0, -96.0, 0.5)
    mesh = Mesh()
    mesh.add(ball(shoulder, 4.6, "sleeve", **SMALL))
    mesh.add(limb(shoulder, elbow, [4.6, 4.0], "sleeve", segments=6))
    forearm = "sleeve" if d["winter"] else "skin"
    mesh.add(ball(elbow, 4.0, forearm, **SMALL))
    mesh.add(limb(elbow, wrist, [3.6, 3.1], forearm, segments=6))
    mesh.add(ball(HAND, 4.0, "hand", squash=(1.0, 1.1, 1.0), **SMALL))
    return mesh


def figure(family, winter, alt):
    d, colours = dress(family, winter, alt)
    spine, head_name, hand_name = FAMILIES[family]
    objects = [("Root", ROOT, legs(d)), (spine, SPINE, body(d)), (head_name, HEAD, head(d)),
               (hand_name, HAND, hand(d))]
    prefix = "tf_%s_" % family
    for _, _, mesh in objects:
        mesh.faces = [f[:3] + (prefix + f[3],) for f in mesh.faces]
    named = {prefix + k: v for k, v in colours.items()}
    materials = lit([(mesh, named) for _, _, mesh in objects], LIGHT)
    local = [(n, p, m.moved(-p[0], -p[1], -p[2])) for n, p, m in objects]
    return materials, local


# ---------------------------------------------------------------------------
# Animations: every track is the Root track carried by the object's pivot.

# animation: (keys, height, half waves): a sway of 4 up and down, or a duck of 30 down
# and up again
SWAY_24, SWAY_30, SWAY_20, SWAY_16 = (24, 4.0, 2), (30, 4.0, 2), (20, 4.0, 2), (16, 4.0, 2)
DUCK_30, DUCK_16 = (30, 30.0, 1), (16, 30.0, 1)
ROOT_TRACKS = {
    "idle": SWAY_24, "throw": SWAY_30, "duckreload": DUCK_30, "idletoduck": DUCK_16,
    "duckidle": DUCK_16, "ducktoidle": DUCK_16, "hit": SWAY_20, "frenzy": SWAY_20,
    "frenzyidle": SWAY_16, "frenzyduck": DUCK_16, "frenzyduckidle": DUCK_16,
    "frenzyducktoidle": DUCK_16, "frenzyhit": SWAY_20, "idletofrenzy": SWAY_16,
    "frenzytoidle": SWAY_16,
}


def num(v):
    text = "%.3f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def root_track(keys, height, half_waves):
    """The Root keys (x, y, z, qx, qy, qz, qw): y as written to three decimals."""
    return [[0.0, float("%.3f" % (height * math.sin(half_waves * math.pi * k / (keys - 1)))),
             0.0, 0.0, 0.0, 0.0, 1.0] for k in range(keys)]


def anim(root, names):
    """The animation's lines: its Root track, and every other track from it and the
    pivots."""
    lines = ["owy_start()", "scene()", "scene_ambientlight(255,255,255)"]
    for name, pivot in zip(("Root",) + names, (ROOT, SPINE, HEAD, HAND)):
        lines.append('object("%s",%s)' % (name, ",".join(num(c) for c in pivot)))
        for key in root:
            # the Root keys as they stand (a -0 stays -0)
            x, y, z = (key[i] + pivot[i] if pivot[i] else key[i] for i in range(3))
            lines.append("object_animquatern(%s,%.3f,%s,%s)" %
                         (num(x), y, num(z), ",".join(num(c) for c in key[3:])))
    lines.append("owy_end()")
    return lines


# ---------------------------------------------------------------------------
# The snow wall: a base of packed snow and two rows of blocks with a rounded top.

def snow_wall():
    mesh = Mesh()
    mesh.add(block((-80.0, -14.0, -20.0), (80.0, 0.0, 20.0), "tf_wall_block"))
    edges = ([-80.0, -40.0, 0.0, 40.0, 80.0], [-80.0, -60.0, -20.0, 20.0, 60.0, 80.0])
    for row, xs in enumerate(edges):
        top = -14.0 - 18.0 * (row + 1)
        for a, b in zip(xs, xs[1:]):
            mesh.add(block((a + 0.8, top, -19.0 + row), (b - 0.8, top + 18.0, 19.0 - row),
                           "tf_wall_block"))
    # packed snow rounded over the last row, its top at y -60
    mesh.add(Mesh().lathe([(-80.0, 0.0), (-80.0, 15.0), (80.0, 15.0), (80.0, 0.0)], 10,
                          lambda band, k: "tf_wall_cap", axis="x").outward()
             .scaled(1.0, 0.75, 1.15).moved(0.0, -48.75, 0.0))
    return mesh


# the blocks' blue-grey and the packed snow's white on top
WALL = {"tf_wall_block": (165, 185, 215), "tf_wall_cap": (225, 236, 252)}
WALL_LIGHT = (-0.3, -0.9, -0.3)


def main():
    for family, names in FAMILIES.items():
        for winter in (False, True):
            for alt in (False, True):
                materials, objects = figure(family, winter, alt)
                name = "tf_%s%s%s.owy" % (family, "_winter" if winter else "",
                                          "_alt" if alt else "")
                write(MODELS + name, HEADER, materials, objects)
        for a, track in ROOT_TRACKS.items():
            emit(MODELS + "tf_%s_%s.owy" % (family, a), anim(root_track(*track), names))
    wall = snow_wall()
    materials = lit([(wall, WALL)], WALL_LIGHT)
    write(MODELS + "tf_snowwall.owy", HEADER[:1] + HEADER[3:], materials,
          [("SnowWall", (0.0, 0.0, 0.0), wall)])


if __name__ == "__main__":
    run(main)
