#!/usr/bin/env python3
"""Writes the kitchen garden's gardeners: each costume's rest scene (kg_<costume>.owy)
and its grab, idle and run animations (kg_<costume>_grab.owy, _idle.owy, _run.owy),
and the vegetables' held animation (kg_vegetable_held.owy), in OUT/game/models/.

    python3 disc/makekitchen/kg_gardeners.py OUT

A gardener is a body (the trunk, its pivot at the hips), a head on its top, two arms
hanging from the shoulders with a hand at each end, and two legs standing on y = 0.
The figures face -z (an actor's yaw turns its model's +z to the walker's back vector).
Heights grow downward (the engine's y). Each part's position is its pivot and its
points are written relative to it (scene_xyzcenter(0), scene_pivotcenter(1)); the faces
take three tones of their colour by how much they turn to the light (zo_owyshapes.lit).

The hidden dummy objects of the three vegetables (the names the game looks up for the
costume's model) hold a picked vegetable between the hands: a vegetable's pivot is its
base, so each dummy sits below the hands' middle by half its vegetable's height (the
models are drawn at twice these sizes), and turns as the hands do.

Animations: one key per frame, every object's key placing its pivot and turning it.
The parts hang together as a chain (the body on the hips, the head and the arms on the
body, the hands on the arms) that this script walks for every key. The grab (40 keys)
bends the body forward at the hips while the arms swing forward and down, so that the
hands come down in front of the feet by 30 per cent, lift the vegetable to the belly by
60 per cent and the figure stands up again; the idle (40 keys) breathes; the run (24
keys, a stride each 12) swings the legs and the arms against them.

Keys are written as the engine reads a key's quaternion: it turns points by the
transpose of the usual rotation matrix of (x, y, z, w), so a turn R is written as the
quaternion of R's transpose.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "modelmaker"))
from zo_owyshapes import (HEADER_PIVOTED, Mesh, emit, lit, material_lines, number,  # noqa: E402
                          object_lines, run)

MODELS = "game/models/"

HEADER = HEADER_PIVOTED

SKIN = (240, 200, 160)
SHOE = (70, 45, 30)

# The vegetables' heights (their own models' units), by the dummy's vegetable.
VEGETABLE_HEIGHTS = {"cabbage": 48.0, "radish": 34.0, "carrot": 60.0}
MODEL_SCALE = 2.0

# costume: neck height, shirt, trousers (None: bare legs under a skirt), hair, hat,
# dummy names (cabbage, radish, carrot)
COSTUMES = {
    "boy": (60.0, (70, 120, 200), (55, 60, 95), (110, 70, 40), None,
            ("dummy_boy1_cabbage", "dummy_boy1_radish", "dummy_boy1_carrot")),
    "boy_alt": (60.0, (200, 80, 60), (60, 85, 60), (60, 40, 25), None,
                ("dummy_boy1_cabbage", "dummy_boy1_radish", "dummy_boy1_carrot")),
    "girl": (60.0, (220, 110, 170), None, (235, 195, 95), None,
             ("dummy_girl1_cabbage", "dummy_girl1_radish", "dummy_girl1_carrot")),
    "girl_alt": (60.0, (130, 90, 200), None, (150, 60, 30), None,
                 ("dummy_girl1_cabbage", "dummy_girl1_radish", "dummy_girl1_carrot")),
    "jardinier": (70.0, (60, 140, 70), (110, 80, 50), (80, 60, 40), (230, 200, 120),
                  ("Dummy_Cabbage", "dummy_radish", "dummy_carrot")),
    "jardinier_alt": (70.0, (150, 120, 50), (70, 70, 110), (40, 35, 30), (200, 60, 50),
                      ("Dummy_Cabbage", "dummy_radish", "dummy_carrot")),
    "jardiniere": (70.0, (230, 170, 60), None, (120, 70, 35), (220, 90, 80),
                   ("dummy_jardiniere_cabbage", "dummy_jardiniere_radish",
                    "dummy_jardiniere_carrot")),
    "jardiniere_alt": (70.0, (90, 170, 170), None, (210, 170, 80), (240, 235, 220),
                       ("dummy_jardiniere_cabbage", "dummy_jardiniere_radish",
                        "dummy_jardiniere_carrot")),
}


# ---------------------------------------------------------------------------
# Turns: 3 x 3 matrices, rows of the usual form, acting on column vectors.

def rx(degrees):
    """About x; a positive angle takes the top of an upright figure (-y) toward -z."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return ((1.0, 0.0, 0.0), (0.0, c, -s), (0.0, s, c))


def ry(degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return ((c, 0.0, s), (0.0, 1.0, 0.0), (-s, 0.0, c))


def mul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3))
                 for i in range(3))


def apply(m, v):
    return tuple(sum(m[i][k] * v[k] for k in range(3)) for i in range(3))


def add(a, b):
    return tuple(a[i] + b[i] for i in range(3))


def quaternion(m):
    """The usual (x, y, z, w) of a turn."""
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0.0:
        s = math.sqrt(t + 1.0) * 2.0
        return ((m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s,
                0.25 * s)
    if m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0
        return (0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s,
                (m[2][1] - m[1][2]) / s)
    if m[1][1] > m[2][2]:
        s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0
        return ((m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s,
                (m[0][2] - m[2][0]) / s)
    s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0
    return ((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s,
            (m[1][0] - m[0][1]) / s)


def key_line(position, turn):
    """A key as the engine reads it: the quaternion of the turn's transpose."""
    x, y, z, w = quaternion(turn)
    if w < 0.0:
        x, y, z, w = -x, -y, -z, -w
    q = (-x, -y, -z, w)
    return "object_animquatern(%s,%s)" % (",".join(trimmed(c, 3) for c in position),
                                          ",".join(trimmed(c, 4) for c in q))


def trimmed(v, places):
    text = ("%.*f" % (places, v)).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# ---------------------------------------------------------------------------
# Proportions and shapes

class Build:
    """A costume's proportions (model units; the model is drawn at twice its size)."""

    def __init__(self, neck):
        self.neck = neck
        self.hip = round(0.47 * neck, 1)
        self.shoulder = neck - 4.0
        self.shoulder_x = 19.0
        self.leg_x = 6.5
        self.arm = round(0.45 * neck, 1)  # shoulder to the hand's middle


def lathe(profile, segments, material, squash=1.0):
    pick = material if callable(material) else (lambda band, k: material)
    m = Mesh().lathe(profile, segments, pick)
    if squash != 1.0:
        m.scaled(1.0, 1.0, squash)
    return m.outward()


def ball(radius, material, segments=10, bands=6):
    profile = [(radius, 0.0)]
    for i in range(1, bands):
        a = math.pi * i / bands
        profile.append((radius * math.cos(a), radius * math.sin(a)))
    profile.append((-radius, 0.0))
    return lathe(profile, segments, material)


def body_mesh(b, skirt):
    """The trunk from the hips up to the neck, relative to the hips: wider at the
    shoulders (30 across), the shirt's hem flared into a skirt for the girls."""
    top = -(b.neck - b.hip)
    low = 3.0
    profile = [(low, 0.0), (low, 12.0), (top * 0.45, 13.0), (top + 4.0, 15.5),
               (top + 1.0, 11.0), (top, 5.0), (top, 0.0)]
    mesh = lathe(profile, 12, "shirt", squash=0.6)
    if skirt:
        mesh.add(lathe([(0.45 * b.hip, 0.0), (0.45 * b.hip, 17.0), (-2.0, 13.5), (-2.0, 0.0)],
                       12, "shirt"))
    else:
        mesh.add(lathe([(2.0, 0.0), (2.0, 12.5), (-3.0, 12.8), (-3.0, 0.0)], 12, "belt",
                       squash=0.65))
    return mesh


def head_mesh(hat):
    """Relative to the neck: the neck, the head with hair on its top and back, two eyes
    and a nose on its front (-z), a hat for the grown-ups."""
    mesh = lathe([(0.0, 0.0), (0.0, 4.5), (-4.0, 4.5), (-4.0, 0.0)], 8, "skin")

    def skull(band, k):
        # hair over the top bands and round the back (+z half) down to the ears
        back = math.sin(2.0 * math.pi * (k + 0.5) / 12.0) > 0.0
        return "hair" if band >= 4 or (band >= 2 and back) else "skin"

    profile = [(-2.0, 0.0), (-3.0, 8.0), (-7.0, 11.5), (-14.0, 12.5), (-20.0, 11.5),
               (-24.0, 8.0), (-26.0, 0.0)]
    mesh.add(lathe(profile, 12, skull))
    for x in (-4.5, 4.5):
        mesh.add(Mesh().box((x - 1.6, -17.0, -12.6), (x + 1.6, -13.8, -10.0), "eye").outward())
    mesh.add(Mesh().box((-1.5, -13.0, -14.0), (1.5, -10.0, -11.0), "skin").outward())
    if hat:
        mesh.add(lathe([(-21.0, 0.0), (-21.0, 17.0), (-23.0, 16.5), (-23.0, 0.0)], 14, "hat"))
        mesh.add(lathe([(-22.0, 0.0), (-22.0, 11.0), (-30.0, 9.5), (-30.0, 0.0)], 12, "hat"))
    return mesh


def arm_mesh(b):
    """Relative to the shoulder, hanging down to the wrist: a sleeve then the forearm."""
    wrist = b.arm - 3.0
    return lathe([(-2.0, 0.0), (-2.0, 3.4), (0.45 * wrist, 3.6), (0.5 * wrist, 3.3),
                  (wrist, 2.8), (wrist, 0.0)], 8,
                 lambda band, k: "shirt" if band <= 1 else "skin")


def leg_mesh(b, trousers):
    """Relative to the hip joint, down to the sole on y = 0 (at b.hip), with a shoe."""
    ankle = b.hip - 4.0
    mesh = lathe([(-1.0, 0.0), (-1.0, 4.8), (ankle, 4.0), (ankle, 0.0)], 8,
                 "trousers" if trousers else "skin")
    mesh.add(Mesh().box((-4.5, ankle, -9.0), (4.5, b.hip, 4.5), "shoe").outward())
    return mesh


# ---------------------------------------------------------------------------
# The figure's pose: every object's pivot and turn for a set of joint angles.

def pose(b, dummies, bend=0.0, arms=(5.0, 5.0), legs=(0.0, 0.0), lift=0.0, twist=0.0,
         nod=0.0):
    """bend: the body's forward bend at the hips (degrees); arms: each arm's forward
    swing from the body; legs: each leg's forward swing; lift: the whole figure raised;
    twist: a turn about the vertical; nod: the head's own bend. Left is -x."""
    root = ry(twist)
    hips = (0.0, -b.hip - lift, 0.0)
    body = mul(root, rx(bend))
    out = {"body": (hips, body)}
    neck = add(hips, apply(body, (0.0, -(b.neck - b.hip), 0.0)))
    out["head"] = (neck, mul(body, rx(nod)))
    hands = []
    for side, sign, swing in (("left", -1.0, arms[0]), ("right", 1.0, arms[1])):
        shoulder = add(hips, apply(body, (sign * b.shoulder_x, -(b.shoulder - b.hip), 0.0)))
        arm = mul(body, rx(-swing))
        hand = add(shoulder, apply(arm, (0.0, b.arm, 0.0)))
        out["arm_" + side] = (shoulder, arm)
        out["hand_" + side] = (hand, arm)
        hands.append(hand)
    for side, sign, swing in (("left", -1.0, legs[0]), ("right", 1.0, legs[1])):
        joint = add(apply(root, (sign * b.leg_x, 0.0, 0.0)), hips)
        out["leg_" + side] = (joint, mul(root, rx(-swing)))
    held = mul(body, rx(-0.5 * (arms[0] + arms[1])))
    middle = tuple(0.5 * (hands[0][i] + hands[1][i]) for i in range(3))
    for name, height in dummies:
        drop = 0.5 * height / MODEL_SCALE
        out[name] = (add(middle, apply(held, (0.0, drop, 0.0))), held)
    return out


def ease(t):
    return 0.5 - 0.5 * math.cos(math.pi * min(1.0, max(0.0, t)))


def between(marks, t):
    """The values of the marks (t, values...) at t, eased from mark to mark."""
    for (t0, *v0), (t1, *v1) in zip(marks, marks[1:]):
        if t0 <= t <= t1:
            u = ease((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
            return [a + (c - a) * u for a, c in zip(v0, v1)]
    return list(marks[-1][1:])


# the grab: (share of the animation, hips bend, arms' swing, head's nod)
GRAB = [(0.0, 0.0, 5.0, 0.0), (0.28, 70.0, 88.0, -30.0), (0.38, 70.0, 86.0, -30.0),
        (0.6, 30.0, 72.0, -12.0), (0.78, 8.0, 25.0, -3.0), (1.0, 0.0, 5.0, 0.0)]


def grab_poses(b, dummies, keys=40):
    out = []
    for k in range(keys):
        bend, arms, nod = between(GRAB, k / (keys - 1.0))
        out.append(pose(b, dummies, bend=bend, arms=(arms, arms), nod=nod))
    return out


def idle_poses(b, dummies, keys=40):
    out = []
    for k in range(keys):
        a = 2.0 * math.pi * k / keys
        out.append(pose(b, dummies, bend=1.5 * math.sin(a), arms=(5.0 + 2.0 * math.sin(a),
                                                                   5.0 + 2.0 * math.sin(a)),
                        lift=0.6 * (1.0 - math.cos(a)) * 0.5, nod=-1.0 * math.sin(a)))
    return out


def run_poses(b, dummies, keys=24):
    out = []
    for k in range(keys):
        a = 2.0 * math.pi * k / keys
        swing = 30.0 * math.sin(a)
        out.append(pose(b, dummies, bend=8.0, arms=(8.0 - 0.9 * swing, 8.0 + 0.9 * swing),
                        legs=(swing, -swing), lift=2.0 * abs(math.sin(a)),
                        twist=4.0 * math.sin(a), nod=-6.0))
    return out


# ---------------------------------------------------------------------------
# Files

ORDER = ["leg_left", "leg_right", "body", "head", "arm_left", "arm_right", "hand_left",
         "hand_right"]


def write_rest(file_name, b, shirt, trousers, hair, hat, dummies):
    parts = {
        "leg_left": leg_mesh(b, trousers),
        "leg_right": leg_mesh(b, trousers),
        "body": body_mesh(b, skirt=trousers is None),
        "head": head_mesh(hat),
        "arm_left": arm_mesh(b),
        "arm_right": arm_mesh(b),
        "hand_left": ball(3.6, "skin"),
        "hand_right": ball(3.6, "skin"),
    }
    colours = {"shirt": shirt, "trousers": trousers or shirt, "belt": (60, 45, 35),
               "skin": SKIN, "hair": hair, "eye": (40, 30, 30), "hat": hat or hair,
               "shoe": SHOE}
    materials = lit([(parts[name], colours) for name in ORDER])
    rest = pose(b, dummies)
    lines = ["owy_start()"] + HEADER + material_lines(materials)
    for name in ORDER:
        lines += object_lines(name, rest[name][0], parts[name])
    marker = materials[0][0]
    for name, _ in dummies:
        lines.append('object("%s",%s)' % (name, ",".join(number(v) for v in rest[name][0])))
        lines.append("object_hidden(1)")
        lines += ["vertex(-1,0,0)", "vertex(1,0,0)", "vertex(0,-1,0)"]
        lines.append('face_indexed(0,2,1,"%s")' % marker)
    lines.append("owy_end()")
    emit(file_name, lines)


def write_anim(name, names, poses):
    lines = ["owy_start()", "scene()", "scene_ambientlight(255,255,255)"]
    for part in names:
        lines.append('object("%s",%s)' % (part, ",".join(number(v) for v in poses[0][part][0])))
        lines += [key_line(*p[part]) for p in poses]
    lines.append("owy_end()")
    emit(name, lines)


# The gardener's animations as models.txt lists them for each costume: grab, idle_empty,
# idle_full, run_empty, run_full, each its own keys.
GARDENER_KEYS = 40 + 40 + 40 + 24 + 24


def write_held(name):
    """The vegetables' first animation: standing still for as many keys as a gardener
    has. A picked vegetable is drawn on its gardener's hand dummy at the gardener's
    animation key, so whatever the gardener plays, a held vegetable stands still."""
    lines = ["owy_start()", "scene()", "scene_ambientlight(255,255,255)",
             'object("vegetable",0,0,0)']
    lines += ["object_animquatern(0,0,0,0,0,0,1)"] * GARDENER_KEYS
    lines.append("owy_end()")
    emit(name, lines)


def main():
    write_held(MODELS + "kg_vegetable_held.owy")
    for costume, (neck, shirt, trousers, hair, hat, names) in COSTUMES.items():
        b = Build(neck)
        dummies = [(n, VEGETABLE_HEIGHTS[v]) for n, v in zip(names, ("cabbage", "radish",
                                                                     "carrot"))]
        write_rest(MODELS + "kg_%s.owy" % costume, b, shirt, trousers, hair, hat,
                   dummies)
        objects = ORDER + [n for n, _ in dummies]
        for kind, make in (("grab", grab_poses), ("idle", idle_poses), ("run", run_poses)):
            write_anim(MODELS + "kg_%s_%s.owy" % (costume, kind), objects,
                       make(b, dummies))


if __name__ == "__main__":
    run(main)
