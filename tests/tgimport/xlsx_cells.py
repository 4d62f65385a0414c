#!/usr/bin/python3
"""Reads a workbook of 'tgimport export --format xlsx' back with openpyxl and
writes what it holds in the CSV form of the CSV export: the cells of every
triangle as triangles.csv has them (all twelve columns: the company number
and the line from the rows above the group's blocks, the type, the form and
the multiplier from each block's heading) to TRIANGLES, and the sheet of
variables as variables.csv has it to VARIABLES. To HEADINGS it writes a row
for each group sheet (group, the two labels, the company number and name,
the line code and description) and then a row for each block (group,
triangle, type, form, the label and the multiplier), each row tagged "sheet"
or "block".

Usage: xlsx_cells.py WORKBOOK TRIANGLES VARIABLES HEADINGS

As a module it gives the reading of a group sheet (group_sheet) to
check_workbook.py.
"""
import csv
import sys

import openpyxl

# The rows of a group sheet above its first block (0-based): the group's name,
# its company, its line, its shape, the link to the index, the legend.
NAME_ROW, COMPANY_ROW, LINE_ROW, SHAPE_ROW, INDEX_LINK_ROW = 0, 1, 2, 3, 4


def number(value):
    """A cell's number as the CSV export writes it (whole numbers without a point)."""
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    return str(value)


def text(cell):
    """A cell's text ("" for an empty cell)."""
    return "" if cell.value is None else number(cell.value)


def value(rows, r, c):
    """The value of row r, column c (0-based); None beyond the sheet's cells."""
    return rows[r][c].value if r < len(rows) and c < len(rows[r]) else None


def group_sheet(sheet):
    """A group sheet as a dict: its heading rows ("rows"), the premiums block
    ("premiums": name -> (multiplier, {year: value})) and its triangle blocks
    ("blocks", in order), each a dict with the heading (name, type, form,
    multiplier, note), the developments, the first row and column of its cells
    ("first_row"), "cells" ({(year, development): cell}) and "rows_end" (the
    row after its last accident year)."""
    rows = list(sheet.iter_rows())
    result = {"rows": rows, "premiums": {}, "blocks": []}
    r = INDEX_LINK_ROW + 1
    while r < len(rows):
        heading = value(rows, r, 0)
        if heading == "Premiums and exposures":
            names = [value(rows, r + 1, c) for c in range(1, len(rows[r + 1]))]
            names = names[:names.index(None)] if None in names else names
            years = {}
            r += 3
            while isinstance(value(rows, r, 0), int):
                years[value(rows, r, 0)] = [value(rows, r, c + 1) for c in range(len(names))]
                r += 1
            for k, name in enumerate(names):
                result["premiums"][name] = (value(rows, r - len(years) - 1, k + 1),
                                            {y: v[k] for y, v in years.items()})
            continue
        if isinstance(heading, str) and value(rows, r, 3) == "multiplier":
            block = {"name": heading, "type": value(rows, r, 1), "form": value(rows, r, 2),
                     "multiplier": value(rows, r, 4), "note": value(rows, r, 5), "heading_row": r}
            developments = []
            c = 1
            while isinstance(value(rows, r + 1, c), int):
                developments.append(value(rows, r + 1, c))
                c += 1
            block["developments"] = developments
            block["first_row"] = r + 2
            block["cells"] = {}
            r += 2
            while isinstance(value(rows, r, 0), int):
                year = value(rows, r, 0)
                for j, development in enumerate(developments):
                    block["cells"][(year, development)] = rows[r][j + 1] if j + 1 < len(rows[r]) else None
                r += 1
            block["rows_end"] = r
            result["blocks"].append(block)
            continue
        r += 1
    return result


def main(workbook, triangles_path, variables_path, headings_path):
    book = openpyxl.load_workbook(workbook)
    with open(triangles_path, "w", newline="") as out, open(headings_path, "w", newline="") as headings_out:
        triangles = csv.writer(out, lineterminator="\r\n")
        headings = csv.writer(headings_out, lineterminator="\r\n")
        for sheet in book.worksheets[2:]:  # after the index and the variables
            read = group_sheet(sheet)
            rows = read["rows"]
            group = rows[NAME_ROW][0].value
            company, line = rows[COMPANY_ROW], rows[LINE_ROW]
            headings.writerow(["sheet", group, text(company[0]), text(company[1]), text(company[2]),
                               text(line[0]), text(line[1]), text(line[2])])
            # The line as triangles.csv has it: its code, or its description when it has none.
            line_of_business = text(line[1]) or text(line[2])
            for block in read["blocks"]:
                name, kind, form, multiplier = block["name"], block["type"], block["form"], block["multiplier"]
                headings.writerow(["block", group, name, kind, form, "multiplier", number(multiplier)])
                # A balance triangle is stored incremental, as triangles.csv says.
                stored = "incremental" if form == "balance" else form
                for (year, development), cell in block["cells"].items():
                    if cell is not None and cell.value is not None:
                        flag = "0" if cell.font.i else "1"
                        triangles.writerow([group, name, year, development, year + development - 1,
                                            number(cell.value), flag, text(company[1]), line_of_business,
                                            kind, stored, number(multiplier)])
    with open(variables_path, "w", newline="") as out:
        variables = csv.writer(out, lineterminator="\r\n")
        for row in book["Variables"].iter_rows(values_only=True):
            variables.writerow(["" if v is None else number(v) for v in row])


if __name__ == "__main__":
    main(*sys.argv[1:])
