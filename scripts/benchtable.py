#!/usr/bin/env python3
"""Prints one table of every benchmark row from Google Benchmark JSON files.

Usage: benchtable.py <targets file> <folder of <program>.json files>

Each row is shown with what it is measured against (its peer, its floor, or nothing),
the ratio of the two CPU times, and its target; a row whose target is not met is marked
NOT MET. The targets file says, for rows matching a pattern, what they are measured
against and their target (see bench/targets.txt). Rows no line of the file names are
paired by their names: ".../zo/..." with ".../peer/..." or else ".../floor/...". Every
row of every program is printed: a peer or floor row that no project row takes is
printed on its own.
"""
import fnmatch
import json
import os
import re
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
SUFFIX = re.compile(r"/(iterations|min_time|repeats|threads|min_warmup_time):[^/]*|/real_time"
                    r"|/manual_time")


def normalise(name):
    return SUFFIX.sub("", name)


def loadruns(path):
    """The iteration runs of one program's output: name -> run. The JSON object may be
    followed by other text a program printed."""
    text = open(path, errors="replace").read()
    start = text.find("{")
    if start < 0:
        return None
    try:
        data, _ = json.JSONDecoder().raw_decode(text[start:])
    except ValueError:
        return None
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        runs[normalise(b["name"])] = b
    return runs


def cputime(run):
    """CPU time of one iteration in nanoseconds."""
    return run["cpu_time"] * UNITS.get(run.get("time_unit", "ns"), 1.0)


def showtime(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def readtargets(path):
    """Lines "row | against | target | note" of the targets file, in order."""
    lines = []
    for raw in open(path):
        line = raw.split("#", 1)[0].rstrip() if raw.lstrip().startswith("#") else raw.rstrip()
        if not line.strip():
            continue
        fields = [f.strip() for f in line.split("|")]
        while len(fields) < 4:
            fields.append("")
        row, against, target, note = fields[:4]
        counter = None
        m = re.fullmatch(r"(.*)\[(.+)\]", row)
        if m:
            row, counter = m.group(1), m.group(2)
        lines.append({"row": row, "counter": counter, "against": against or "-",
                      "target": target or "-", "note": note})
    return lines


def twin(name, runs, segment):
    parts = name.split("/")
    if "zo" not in parts:
        return None
    i = parts.index("zo")
    other = "/".join(parts[:i] + [segment] + parts[i + 1:])
    return other if other in runs else None


def judge(value, target):
    """'' when met, 'NOT MET' when not, 'accepted' for an accepted row, 'no target'."""
    if target == "-":
        return "no target"
    if target.startswith("accepted"):
        return "accepted"
    m = re.fullmatch(r"(<=|>=|<|>)\s*([0-9.eE+-]+)\s*(ns|us|ms|s|lines/s)?", target)
    if not m or value is None:
        return "?"
    op, bound, unit = m.group(1), float(m.group(2)), m.group(3)
    if unit in UNITS:
        bound *= UNITS[unit]
    ok = {"<=": value <= bound, ">=": value >= bound, "<": value < bound,
          ">": value > bound}[op]
    return "" if ok else "NOT MET"


def rows_of(program, runs, targets):
    """The printed rows of one program: (row, value text, against, ratio text, target,
    mark, note)."""
    taken = set()   # rows shown in another row's against column
    out = []
    plans = []
    for name in runs:
        matching = [t for t in targets if fnmatch.fnmatchcase(f"{program}:{name}", t["row"])
                    or fnmatch.fnmatchcase(name, t["row"])]
        # every counter line gives a row of its own; a row with counter lines has no
        # time row
        counters = [t for t in matching if t["counter"]]
        if counters:
            plans.extend((name, t) for t in counters)
        else:
            plans.append((name, matching[0] if matching else None))
    for name, line in plans:
        against = None
        if line is None or line["against"] in ("peer", "floor", "auto"):
            kinds = [line["against"]] if line and line["against"] != "auto" else ["peer", "floor"]
            for kind in kinds:
                against = against or twin(name, runs, kind)
        elif line["against"] != "-":
            against = line["against"] if line["against"] in runs else None
            if against is None:
                against = "missing: " + line["against"]
        if against and against in runs:
            taken.add(against)
        out.append((name, line, against))
    rows = []
    for name, line, against in out:
        if name in taken and line is None:
            continue
        run = runs[name]
        target = line["target"] if line else "-"
        note = line["note"] if line else ""
        # what the row and its peer each work on, where their programs say
        labels = [f"{who}: {runs[n]['label']}" for who, n in (("zo", name), ("peer", against))
                  if n in runs and runs[n].get("label")]
        if labels:
            note = "; ".join(labels)
        if run.get("error_occurred"):
            rows.append((name, "skipped", "-", "-", target, "", run.get("error_message", "")))
            continue
        counter = line["counter"] if line else None
        if counter == "lines/s":
            lines = run.get("lines")
            value = lines / (cputime(run) / 1e9) if lines else None
            shown = f"{value:,.0f} lines/s" if value else "-"
            ratio_text, ratio = "-", value
            if against and against in runs and runs[against].get("lines"):
                peer = runs[against]["lines"] / (cputime(runs[against]) / 1e9)
                ratio_text = f"{peer / value:.2f}x" if value else "-"
            rows.append((name, shown, against or "-", ratio_text, target,
                         judge(ratio, target), note))
            continue
        if counter:
            value = run.get(counter)
            shown = f"{value:.3g}" if value is not None else "missing"
            rows.append((f"{name} [{counter}]", "-", line["against"], shown, target,
                         judge(value, target), note))
            continue
        t = cputime(run)
        ratio = None
        if against and against in runs and cputime(runs[against]) > 0:
            ratio = t / cputime(runs[against])
        # a target with a unit of time judges the row's own time, any other its ratio
        timed = re.search(r"\d\s*(ns|us|ms|s)$", target) is not None
        rows.append((name, showtime(t), against or "-", f"{ratio:.2f}x" if ratio else "-",
                     target, judge(t if timed else ratio, target), note))
    return rows


def main():
    targets = readtargets(sys.argv[1])
    folder = sys.argv[2]
    table = []
    for f in sorted(os.listdir(folder)):
        if not f.endswith(".json"):
            continue
        program = f[:-5]
        runs = loadruns(os.path.join(folder, f))
        if runs is None:
            table.append((program, "(no results)", "-", "-", "-", "-", "FAILED", ""))
            continue
        for r in rows_of(program, runs, targets):
            table.append((program,) + r)
    if not table:
        print("no benchmark results")
        return 0
    heads = ("program", "row", "time", "against", "ratio", "target", "mark", "")
    widths = [max(len(str(r[i])) for r in table + [heads]) for i in range(6)]
    fmt = "  ".join(f"{{:<{w}}}" for w in widths) + "  {:<9} {}"
    print(fmt.format(*heads).rstrip())
    for r in table:
        print(fmt.format(*[str(x) for x in r]).rstrip())
    missed = sum(1 for r in table if r[6] == "NOT MET")
    print(f"\n{len(table)} rows, {missed} NOT MET")
    return 0


if __name__ == "__main__":
    sys.exit(main())
