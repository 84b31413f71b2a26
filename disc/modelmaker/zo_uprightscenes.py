#!/usr/bin/env python3
"""Rewrites model text scenes in place for the engine's axes.

usage: zo_uprightscenes.py [--local] [--flip] SCENE.owy...

  --local  vertices written in scene coordinates become object-local: each vertex
           loses its object's position, and the scene asks the importer to keep each
           object's position as its pivot (scene_xyzcenter(0), scene_pivotcenter(1))
           instead of centring the object on its points, so that animation keys place
           the object by that pivot
  --flip   heights written growing upwards are mirrored to the engine's y, which grows
           downward: object positions, vertices and animation keys get -y, each key's
           rotation is mirrored with them (qx and qz change sign) and each face swaps
           its last two corners so that it still faces outward

Each option changes the numbers once: running it again over its own output undoes
--flip and moves --local vertices again, so a scene is rewritten once, when it is
brought in. Lines the options do not touch are kept as they stand.
"""
import re
import sys

CALL = re.compile(r'^(\s*)([a-z_]+)\((.*)\)(\s*)$')


def number(text):
    return float(text)


def write(value):
    if value == 0:
        return '0'
    if value == int(value):
        return str(int(value))
    return ('%.4f' % value).rstrip('0').rstrip('.')


def negate(text):
    text = text.strip()
    if number(text) == 0:
        return text.lstrip('-')
    return text[1:] if text.startswith('-') else '-' + text


def rewrite(lines, local, flip):
    pivot = (0.0, 0.0, 0.0)
    out = []
    for line in lines:
        m = CALL.match(line.rstrip('\n'))
        if not m:
            out.append(line)
            continue
        lead, word, args, tail = m.groups()
        parts = args.split(',')
        if word == 'scene' and local:
            out.append(line)
            for extra in ('scene_xyzcenter(0)', 'scene_pivotcenter(1)'):
                if not any(l.strip() == extra for l in lines):
                    out.append(extra + '\n')
            continue
        if word == 'object' and len(parts) == 4:
            pivot = tuple(number(p) for p in parts[1:4])
            if flip:
                parts[2] = negate(parts[2])
        elif word == 'vertex' and len(parts) == 3:
            if local:
                parts = [write(number(p) - pivot[i]) for i, p in enumerate(parts)]
            if flip:
                parts[1] = negate(parts[1])
        elif word == 'face_indexed' and len(parts) >= 3 and flip:
            parts[1], parts[2] = parts[2], parts[1]
        elif word == 'object_animquatern' and len(parts) == 7 and flip:
            for i in (1, 3, 5):
                parts[i] = negate(parts[i])
        elif word in ('object_animmatrix', 'object_animangle') and flip:
            raise ValueError('%s keys are not mirrored here' % word)
        out.append('%s%s(%s)%s\n' % (lead, word, ','.join(parts), tail))
    return out


def main(argv):
    local = '--local' in argv
    flip = '--flip' in argv
    files = [a for a in argv if not a.startswith('--')]
    if not files or not (local or flip):
        sys.stderr.write(__doc__)
        return 1
    for path in files:
        with open(path, newline='') as f:
            lines = f.readlines()
        try:
            out = rewrite(lines, local, flip)
        except ValueError as e:
            sys.stderr.write('%s: %s\n' % (path, e))
            return 2
        with open(path, 'w', newline='') as f:
            f.writelines(out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
