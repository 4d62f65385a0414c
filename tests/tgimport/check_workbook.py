#!/usr/bin/python3
"""Reads the workbook of 'tgimport export --format xlsx' back with openpyxl, as
a spreadsheet program would, and checks it against the CSV export of the same
document.

Usage: check_workbook.py TGIMPORT SAMPLE_DIR WORK_DIR
Imports SAMPLE_DIR into a new document in WORK_DIR (and one group again under
another name, so that two groups have the same company, line and shape),
exports it as a workbook
and as CSV files, and checks: the sheet names (unique without letter case, at
most 31 characters, "NUMBER LINE SHAPE" for a group); the index (a row per
group sheet, each link leading to its group's sheet, every figure a number and
equal to what 'groups --format csv' and the CSV export say); every group sheet
(its link back to its row of the index, the company number a number, cells no
row filled blank and the others equal to triangles.csv, the premiums, and
beside each cumulative loss triangle its chain ladder, age-to-age factors,
their averages and the reserves by method equal to ultimates.csv,
link_ratios.csv and reserves.csv at the workbook's 16 significant digits);
and the form "balance" with its note on the triangles of balances ("Reserves
Held", the case reserves, ...).
Exits 1 with the problems listed when any check fails.
"""
import csv
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

import openpyxl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlsx_cells  # noqa: E402  (the reading of a group sheet)

METHODS = {"chain-ladder": "Chain ladder", "mack": "Mack", "bf": "Bornhuetter-Ferguson", "cape-cod": "Cape Cod",
           "benktander": "Benktander"}
# The index's figure columns and the columns of 'groups --format csv' they show.
INDEX_FIGURES = {"Loss ratio": "loss_ratio", "Earned premium": "earned_premium", "Reserves held": "reserves_held",
                 "Survival ratio": "survival_ratio", "% IBNR": "ibnr_share",
                 "Relative loss ratio": "relative_loss_ratio", "Relative survival ratio": "relative_survival_ratio"}
# The triangles whose cells are the amount held at each evaluation (stored incremental).
BALANCES = ("CRE(I)", "CRE(I)G", "Bulk & IBNR", "Bulk & IBNR G", "Reserves Held", "Reserves Held G", "NCOS")
AVERAGES = {"Volume-weighted": "volume_weighted", "Simple average": "simple_average",
            "Volume-weighted, latest 3": "volume_weighted_3", "Volume-weighted, latest 5": "volume_weighted_5",
            "To ultimate": "to_ultimate"}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def same(cell, text):
    """A workbook's number against a CSV field: equal at 16 significant digits
    (what the workbook keeps); an empty field is a blank cell."""
    if text == "":
        return cell is None
    return is_number(cell) and format(float(cell), ".16g") == format(float(text), ".16g")


class Checks:
    def __init__(self):
        self.problems = []
        self.count = 0

    def expect(self, ok, what):
        self.count += 1
        if not ok:
            self.problems.append(what)


def link_target(cell):
    """The sheet and cell of an internal link ("'86 WC 10x10'!A1"); None without one."""
    if cell.hyperlink is None or not cell.hyperlink.location:
        return None
    m = re.fullmatch(r"'((?:[^']|'')*)'!([A-Z]+[0-9]+)", cell.hyperlink.location)
    return (m.group(1).replace("''", "'"), m.group(2)) if m else (cell.hyperlink.location, None)


def check_names(checks, book):
    names = book.sheetnames
    checks.expect(names[:2] == ["Index", "Variables"], "the first sheets are %r" % names[:2])
    folded = [n.casefold() for n in names]
    checks.expect(len(set(folded)) == len(folded), "sheet names repeat: %r" % names)
    for name in names:
        checks.expect(len(name) <= 31, "sheet name %r is longer than 31 characters" % name)
    checks.expect("86 WC 10x10 (2)" in names, "no sheet '86 WC 10x10 (2)' for the copy of 86 WC 10x10: %r" % names)
    for name in names[2:]:
        checks.expect(re.fullmatch(r"[0-9]+ [A-Za-z]+ (10x10|20x10)( \([0-9]+\))?", name) is not None,
                      "group sheet %r is not NUMBER LINE SHAPE" % name)


def check_index(checks, book, groups, reserves):
    """The index against the list of groups and the chain ladder's totals of
    reserves.csv; answers group name -> its index row (1-based)."""
    rows = list(book["Index"].iter_rows())
    heading = [c.value for c in rows[0]]
    column = {h: k for k, h in enumerate(heading)}
    checks.expect(len(rows) - 1 == len(book.sheetnames) - 2,
                  "the index has %d rows for %d group sheets" % (len(rows) - 1, len(book.sheetnames) - 2))
    index_rows = {}
    for r, row in enumerate(rows[1:], start=2):
        group = row[0].value
        index_rows[group] = r
        target = link_target(row[0])
        checks.expect(target is not None and target[0] in book.sheetnames and target[1] == "A1",
                      "index row %d: the link %r leads to no sheet" % (r, target))
        if target is not None and target[0] in book.sheetnames:
            checks.expect(book[target[0]]["A1"].value == group,
                          "index row %d: the link leads to %r, whose first cell is %r" %
                          (r, target[0], book[target[0]]["A1"].value))
            checks.expect(row[column["Sheet"]].value == target[0], "index row %d: sheet column" % r)
        listed = groups.get(group)
        checks.expect(listed is not None, "index row %d: %r is not a group of the document" % (r, group))
        if listed is None:
            continue
        number = row[column["Company number"]].value
        checks.expect(isinstance(number, int) and str(number) == listed["company_number"],
                      "index row %d: company number %r (%s), groups says %r" %
                      (r, number, type(number).__name__, listed["company_number"]))
        for name in ("Line", "Shape"):
            checks.expect(row[column[name]].value == listed[name.lower()], "index row %d: %s" % (r, name))
        for name, field in INDEX_FIGURES.items():
            v = row[column[name]].value
            checks.expect(v is None or is_number(v), "index row %d: %s %r is not a number" % (r, name, v))
            checks.expect(same(v, listed[field]), "index row %d: %s %r, groups says %r" % (r, name, v, listed[field]))
        for name, triangle in (("Paid ultimate (chain ladder)", "PL(C)"), ("Incurred ultimate (chain ladder)", "IL(C)")):
            v = row[column[name]].value
            total = reserves.get((group, triangle), {}).get("chain-ladder", {"ultimate": ""})["ultimate"]
            checks.expect(same(v, total), "index row %d: %s %r, reserves.csv %r" % (r, name, v, total))
    return index_rows, column


def check_group_sheet(checks, sheet, index_rows, export):
    read = xlsx_cells.group_sheet(sheet)
    rows = read["rows"]
    group = rows[xlsx_cells.NAME_ROW][0].value
    where = "%s (%s)" % (sheet.title, group)
    back = link_target(rows[xlsx_cells.INDEX_LINK_ROW][0])
    checks.expect(back == ("Index", "A%d" % index_rows.get(group, -1)), "%s: the link to the index is %r" % (where, back))
    company = rows[xlsx_cells.COMPANY_ROW][1].value
    checks.expect(isinstance(company, int), "%s: company number %r is not a number" % (where, company))

    # The premiums.
    for (name, year), v in export["premiums"].get(group, {}).items():
        got = read["premiums"].get(name, (None, {}))[1].get(year)
        checks.expect(same(got, v), "%s: premiums %s %d: %r, premiums.csv %r" % (where, name, year, got, v))

    # The cells: blank where no row filled them.
    for block in read["blocks"]:
        name = block["name"]
        for (year, development), cell in block["cells"].items():
            v = None if cell is None else cell.value
            expected = export["cells"].get((group, name, year, development))
            if expected is None:
                checks.expect(v is None, "%s %s %d/%d: %r where triangles.csv has no cell" %
                              (where, name, year, development, v))
            elif expected["filled"] == "0":
                checks.expect(v is None, "%s %s %d/%d: %r in a cell no row filled" % (where, name, year, development, v))
            else:
                checks.expect(same(v, expected["value"]), "%s %s %d/%d: %r, triangles.csv %r" %
                              (where, name, year, development, v, expected["value"]))
        if name in BALANCES:
            checks.expect(block["form"] == "balance" and block["note"] is not None and "balance" in block["note"],
                          "%s %s: form %r, note %r: no note that its cells are balances" %
                          (where, name, block["form"], block["note"]))
        else:
            checks.expect(block["form"] in ("cumulative", "incremental") and block["note"] is None,
                          "%s %s: form %r, note %r" % (where, name, block["form"], block["note"]))
        ultimates = export["ultimates"].get((group, name))
        if ultimates is not None:
            check_loss_figures(checks, where, rows, block, ultimates, export["links"][(group, name)],
                               export["reserves"][(group, name)])


def check_loss_figures(checks, where, rows, block, ultimates, links, reserves):
    """The figures beside a cumulative loss triangle against the CSV export."""
    name, developments = block["name"], block["developments"]
    beside = len(developments) + 2  # earned premium, latest, to ultimate, ultimate, reserve
    factor_label = len(developments) + 8
    header = [c.value for c in rows[block["heading_row"] + 1]]
    checks.expect(header[beside:beside + 5] == ["Earned premium", "Latest", "To ultimate", "Ultimate", "Reserve"],
                  "%s %s: the headings beside the triangle are %r" % (where, name, header[beside:beside + 5]))
    value = lambda r, c: xlsx_cells.value(rows, r, c)  # noqa: E731
    for r in range(block["first_row"], block["rows_end"]):
        year = value(r, 0)
        row = ultimates[year]
        for k, field in enumerate(("latest", "to_ultimate", "ultimate", "reserve")):
            checks.expect(same(value(r, beside + 1 + k), row[field]), "%s %s %d %s: %r, ultimates.csv %r" %
                          (where, name, year, field, value(r, beside + 1 + k), row[field]))
        # Each factor from its two cells; none where either is blank or the first is 0.
        for j in range(1, len(developments)):
            a, b = value(r, j), value(r, j + 1)
            expected = b / a if is_number(a) and is_number(b) and a != 0 else None
            got = value(r, factor_label + j)
            checks.expect(got == expected if expected is None else same(got, repr(expected)),
                          "%s %s %d factor %d-%d: %r, from the cells %r" % (where, name, year, j, j + 1, got, expected))
    # The averages below the factors, the reserves by method below them.
    r = block["rows_end"]
    for label, field in AVERAGES.items():
        checks.expect(value(r, factor_label) == label, "%s %s: %r where %r is expected" %
                      (where, name, value(r, factor_label), label))
        for development, link in links.items():
            got = value(r, factor_label + development)
            checks.expect(same(got, link[field]), "%s %s %s %d: %r, link_ratios.csv %r" %
                          (where, name, label, development, got, link[field]))
        r += 1
    r += 1
    checks.expect(value(r, beside) == "Reserves by method", "%s %s: no reserves by method" % (where, name))
    for method, total in reserves.items():
        r += 1
        checks.expect(value(r, beside) == METHODS[method], "%s %s: %r in place of %r" %
                      (where, name, value(r, beside), METHODS[method]))
        for k, field in enumerate(("latest", "ultimate", "reserve", "std_error", "cv", "expected_loss_ratio")):
            checks.expect(same(value(r, beside + 1 + k), total[field]), "%s %s %s %s: %r, reserves.csv %r" %
                          (where, name, method, field, value(r, beside + 1 + k), total[field]))


def main():
    tgimport, samples, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    document = os.path.join(work, "sample.tgdb")
    # A copy of one group under another name: its sheet's short name is taken and gets " (2)".
    copy = ["--select", "Allstate Ins Co Grp_86_WC_10x10=Allstate Copy_86_WC_10x10"]
    for args in (["import", samples, "--db", document], ["import", samples, "--db", document] + copy,
                 ["export", "--db", document, "--out", os.path.join(work, "csv")],
                 ["export", "--db", document, "--out", os.path.join(work, "xlsx"), "--format", "xlsx"]):
        subprocess.run([tgimport] + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    listed = subprocess.run([tgimport, "groups", "--db", document, "--format", "csv"], check=True,
                            stdout=subprocess.PIPE, universal_newlines=True).stdout
    groups = {row["group"]: row for row in csv.DictReader(listed.splitlines())}

    csv_dir = os.path.join(work, "csv")
    export = {"cells": {}, "premiums": defaultdict(dict), "ultimates": defaultdict(dict), "links": defaultdict(dict),
              "reserves": defaultdict(dict)}
    for row in read_csv(os.path.join(csv_dir, "triangles.csv")):
        export["cells"][(row["group"], row["triangle"], int(row["accident_year"]), int(row["development"]))] = row
    for row in read_csv(os.path.join(csv_dir, "premiums.csv")):
        export["premiums"][row["group"]][(row["name"], int(row["accident_year"]))] = row["value"]
    for row in read_csv(os.path.join(csv_dir, "ultimates.csv")):
        export["ultimates"][(row["group"], row["triangle"])][int(row["accident_year"])] = row
    for row in read_csv(os.path.join(csv_dir, "link_ratios.csv")):
        export["links"][(row["group"], row["triangle"])][int(row["development"])] = row
    for row in read_csv(os.path.join(csv_dir, "reserves.csv")):
        if row["accident_year"] == "":
            export["reserves"][(row["group"], row["triangle"])][row["method"]] = row

    book = openpyxl.load_workbook(os.path.join(work, "xlsx", "triangles.xlsx"))
    checks = Checks()
    check_names(checks, book)
    index_rows, _ = check_index(checks, book, groups, export["reserves"])
    for name in book.sheetnames[2:]:
        check_group_sheet(checks, book[name], index_rows, export)
    checks.expect(len(book.sheetnames) - 2 == len(groups), "%d group sheets for %d groups" %
                  (len(book.sheetnames) - 2, len(groups)))
    for problem in checks.problems[:50]:
        print(problem)
    print("%d sheets, %d checks, %d problems" % (len(book.sheetnames), checks.count, len(checks.problems)))
    return 1 if checks.problems or checks.count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
