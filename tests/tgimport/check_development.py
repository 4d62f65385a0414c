#!/usr/bin/env python3
"""Checks an export's link_ratios.csv and ultimates.csv against figures worked
out here, independently, from the cells of its triangles.csv.

Usage: check_development.py TGIMPORT SAMPLE_DIR WORK_DIR
Imports SAMPLE_DIR into a new document in WORK_DIR, exports it, recomputes
every age-to-age average, factor to ultimate and chain-ladder ultimate of the
cumulative loss triangles and compares them (relative difference 1e-12).
Exits 1 with the differences listed when any figure disagrees.
"""
import csv
import os
import shutil
import subprocess
import sys
from collections import defaultdict

LOSS_TRIANGLES = ("PL(C)", "IL(C)", "PL(C)G", "IL(C)G")


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def number(text):
    return None if text == "" else float(text)


def weighted(pairs):
    """sum of next / sum of current over the pairs whose current cell is not 0."""
    used = [(c, n) for c, n in pairs if c != 0]
    total = sum(c for c, _ in used)
    if not used or total == 0:
        return None
    return sum(n for _, n in used) / total


def figures(rows, developments):
    """rows: accident year -> [cell of development 1, 2, ...], None for a cell
    that no row filled (missing: no factor from or to it)."""
    years = sorted(rows)
    links = []
    for j in range(developments - 1):
        both = [y for y in years if len(rows[y]) >= j + 2 and rows[y][j] is not None and rows[y][j + 1] is not None]
        pairs = [(rows[y][j], rows[y][j + 1]) for y in both]
        factors = [n / c for c, n in pairs if c != 0]
        links.append({
            "volume_weighted": weighted(pairs),
            "simple_average": sum(factors) / len(factors) if factors else None,
            "volume_weighted_3": weighted(pairs[-3:]),
            "volume_weighted_5": weighted(pairs[-5:]),
        })
    to_ultimate = [1.0] * (developments + 1)
    for j in reversed(range(developments - 1)):
        vw = links[j]["volume_weighted"]
        to_ultimate[j] = to_ultimate[j + 1] * (1.0 if vw is None else vw)
    for j, link in enumerate(links):
        link["to_ultimate"] = to_ultimate[j]
    ultimates = {}
    for y in years:
        filled = [k for k, cell in enumerate(rows[y]) if cell is not None]
        if not filled:
            ultimates[y] = {"latest": None, "to_ultimate": None, "ultimate": None, "reserve": None}
            continue
        latest = rows[y][filled[-1]]
        factor = to_ultimate[filled[-1]]
        ultimates[y] = {"latest": latest, "to_ultimate": factor, "ultimate": latest * factor,
                        "reserve": latest * factor - latest}
    return links, ultimates


def close(actual, expected):
    if actual is None or expected is None:
        return actual is None and expected is None
    return abs(actual - expected) <= 1e-12 * max(1.0, abs(expected))


def import_and_export(tgimport, samples, work, *more):
    """A fresh WORK_DIR with the import of SAMPLE_DIR (sample.tgdb) and its CSV
    export (export/); then each command of MORE (argument lists, run in that
    order after "tgimport"). Returns the document and the export folder."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    document = os.path.join(work, "sample.tgdb")
    export = os.path.join(work, "export")
    for args in (["import", samples, "--db", document], ["export", "--db", document, "--out", export]) + more:
        subprocess.run([tgimport] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return document, export


def loss_triangles(export):
    """The cells of the cumulative loss triangles of triangles.csv:
    (group, triangle) -> accident year -> [cell of development 1, 2, ...],
    and (group, triangle) -> the number of developments."""
    cells = defaultdict(lambda: defaultdict(dict))
    developments = defaultdict(int)
    for row in read_csv(os.path.join(export, "triangles.csv")):
        if row["triangle"] not in LOSS_TRIANGLES:
            continue
        key = (row["group"], row["triangle"])
        d = int(row["development"])
        cells[key][int(row["accident_year"])][d] = float(row["value"]) if row["filled"] == "1" else None
        developments[key] = max(developments[key], d)
    triangles = {key: {y: [by_dev[d] for d in sorted(by_dev)] for y, by_dev in rows.items()}
                 for key, rows in cells.items()}
    return triangles, developments


def main():
    tgimport, samples, work = sys.argv[1:4]
    _, export = import_and_export(tgimport, samples, work)
    triangles, developments = loss_triangles(export)

    exported_links = defaultdict(dict)
    for row in read_csv(os.path.join(export, "link_ratios.csv")):
        exported_links[(row["group"], row["triangle"])][int(row["development"])] = row
    exported_ultimates = defaultdict(dict)
    for row in read_csv(os.path.join(export, "ultimates.csv")):
        exported_ultimates[(row["group"], row["triangle"])][int(row["accident_year"])] = row

    problems = []
    if set(exported_links) != set(triangles) or set(exported_ultimates) != set(triangles):
        problems.append("the exported triangles differ: %s" %
                        sorted(set(triangles) ^ set(exported_links) | set(triangles) ^ set(exported_ultimates)))
    compared = 0
    for key, rows in sorted(triangles.items()):
        links, ultimates = figures(rows, developments[key])
        if len(exported_links[key]) != len(links) or len(exported_ultimates[key]) != len(ultimates):
            problems.append("%s: %d link ratios and %d accident years exported, %d and %d expected" %
                            (key, len(exported_links[key]), len(exported_ultimates[key]), len(links), len(ultimates)))
            continue
        for j, link in enumerate(links):
            row = exported_links[key][j + 1]
            for field, expected in link.items():
                compared += 1
                if not close(number(row[field]), expected):
                    problems.append("%s development %d %s: exported %r, computed %r" %
                                    (key, j + 1, field, row[field], expected))
        for year, expected_year in ultimates.items():
            row = exported_ultimates[key][year]
            for field, expected in expected_year.items():
                compared += 1
                if not close(number(row[field]), expected):
                    problems.append("%s %d %s: exported %r, computed %r" % (key, year, field, row[field], expected))
    for problem in problems[:50]:
        print(problem)
    print("%d triangles, %d figures compared, %d differences" % (len(triangles), compared, len(problems)))
    return 1 if problems or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
