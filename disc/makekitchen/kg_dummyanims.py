#!/usr/bin/env python3
"""Writes the kitchen garden costumes' animations with their hand dummies.

Each costume's rest scene (disc/game/models/kg_<costume>.owy) carries hidden dummy
objects in front of it (the figures face -z: an actor's yaw turns its model's +z to
the walker's back vector) where a picked vegetable hangs. The grab, idle and run
animations the costumes share with the garden avatars move only the body and the head,
so this script writes, for each costume, copies of them (kg_<costume>_grab.owy,
_idle.owy, _run.owy) with one more track per dummy: the dummy carried rigidly by the
body, its key the body's key applied to the dummy's place (key position = body key
position + body rotation x (dummy pivot - body pivot), rotation = the body's).

The sources are written in the engine's axes (y grows downward) and the engine's reading
of a key's quaternion: it turns points by the transpose of the usual rotation matrix of
(x, y, z, w), so (sin(a/2), 0, 0, cos(a/2)) is the engine's Rx(a), which takes the top
of an upright figure (negative y) toward -z for a negative a. The dummies' places are
turned the same way, so they stay where the body the engine draws carries them.

    python3 disc/makekitchen/kg_dummyanims.py [MODELS_FOLDER]

Run it again after changing a costume's dummies or one of the source animations.
"""
import math
import os
import re
import sys

# costume: (rest scene, grab, idle, run source animations)
COSTUMES = {
    "boy": ("kg_boy.owy", "kg_grab.owy", "dizoze_boy_wait.owy", "dizoze_boy_walk.owy"),
    "boy_alt": ("kg_boy_alt.owy", "kg_grab.owy", "dizoze_boy_alt_wait.owy",
                "dizoze_boy_alt_walk.owy"),
    "girl": ("kg_girl.owy", "kg_grab.owy", "dizoze_girl_wait.owy", "dizoze_girl_walk.owy"),
    "girl_alt": ("kg_girl_alt.owy", "kg_grab.owy", "dizoze_girl_alt_wait.owy",
                 "dizoze_girl_alt_walk.owy"),
    "jardinier": ("kg_jardinier.owy", "kg_grab_tall.owy", "dizoze_jardinier_wait.owy",
                  "dizoze_jardinier_walk.owy"),
    "jardinier_alt": ("kg_jardinier_alt.owy", "kg_grab_tall.owy",
                      "dizoze_jardinier_alt_wait.owy", "dizoze_jardinier_alt_walk.owy"),
    "jardiniere": ("kg_jardiniere.owy", "kg_grab_tall.owy", "dizoze_jardiniere_wait.owy",
                   "dizoze_jardiniere_walk.owy"),
    "jardiniere_alt": ("kg_jardiniere_alt.owy", "kg_grab_tall.owy",
                       "dizoze_jardiniere_alt_wait.owy", "dizoze_jardiniere_alt_walk.owy"),
}

OBJECT = re.compile(r'object\("([^"]*)",([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\)')
KEY = re.compile(r'object_animquatern\(([^)]*)\)')


def objects(text):
    """Each object's name and pivot, in order."""
    return [(m.group(1), tuple(float(m.group(i)) for i in (2, 3, 4)))
            for m in OBJECT.finditer(text)]


def bodykeys(text):
    """The body track's keys: (position, quaternion x, y, z, w)."""
    keys, inbody = [], False
    for line in text.splitlines():
        m = OBJECT.match(line)
        if m:
            inbody = m.group(1) == "body"
            continue
        k = KEY.match(line)
        if k and inbody:
            v = [float(x) for x in k.group(1).split(",")]
            if len(v) != 7:
                raise SystemExit("a key of 7 values expected: " + line)
            keys.append((v[0:3], v[3:7]))
    return keys


def rotate(q, v):
    """v turned as the engine turns it by the key quaternion q = (x, y, z, w): by the
    transpose of q's usual rotation, which is the usual rotation of q's conjugate."""
    x, y, z, w = -q[0], -q[1], -q[2], q[3]
    vx, vy, vz = v
    # t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    tx = 2 * (y * vz - z * vy)
    ty = 2 * (z * vx - x * vz)
    tz = 2 * (x * vy - y * vx)
    return (vx + w * tx + (y * tz - z * ty),
            vy + w * ty + (z * tx - x * tz),
            vz + w * tz + (x * ty - y * tx))


def number(v, places):
    text = "%.*f" % (places, v)
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def withdummies(source, rest):
    body = dict(objects(rest)).get("body", (0.0, 0.0, 0.0))
    dummies = [(n, p) for n, p in objects(rest) if n.lower().startswith("dummy")]
    keys = bodykeys(source)
    if not keys:
        raise SystemExit("no body track")
    lines = source.rstrip("\n").splitlines()
    end = lines.pop()
    if end.strip() != "owy_end()":
        raise SystemExit("no owy_end() at the end")
    for name, pivot in dummies:
        lines.append('object("%s",%s,%s,%s)' % ((name,) + tuple(number(c, 3) for c in pivot)))
        offset = tuple(pivot[i] - body[i] for i in range(3))
        for position, q in keys:
            turned = rotate(q, offset)
            at = [position[i] + turned[i] for i in range(3)]
            lines.append("object_animquatern(%s,%s)" % (
                ",".join(number(c, 3) for c in at), ",".join(number(c, 4) for c in q)))
    lines.append(end)
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "game", "models")
    read = lambda name: open(os.path.join(folder, name)).read()
    for costume, (rest, grab, idle, run) in COSTUMES.items():
        for kind, source in (("grab", grab), ("idle", idle), ("run", run)):
            name = "kg_%s_%s.owy" % (costume, kind)
            with open(os.path.join(folder, name), "w", newline="\n") as out:
                out.write(withdummies(read(source), read(rest)))


if __name__ == "__main__":
    main()
