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
"""
import csv
import sys

import openpyxl


def number(value):
    """A cell's number as the CSV export writes it (whole numbers without a point)."""
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    return str(value)


def text(cell):
    """A cell's text ("" for an empty cell)."""
    return "" if cell.value is None else str(cell.value)


def main(workbook, triangles_path, variables_path, headings_path):
    book = openpyxl.load_workbook(workbook)
    with open(triangles_path, "w", newline="") as out, open(headings_path, "w", newline="") as headings_out:
        triangles = csv.writer(out, lineterminator="\r\n")
        headings = csv.writer(headings_out, lineterminator="\r\n")
        for sheet in book.worksheets[1:]:
            rows = list(sheet.iter_rows())
            group = rows[0][0].value
            company, line = rows[1], rows[2]
            headings.writerow(["sheet", group, text(company[0]), text(company[1]), text(company[2]),
                               text(line[0]), text(line[1]), text(line[2])])
            # The line as triangles.csv has it: its code, or its description when it has none.
            line_of_business = text(line[1]) or text(line[2])
            r = 5  # the first block's heading: the group, company, line, legend and a blank row before it
            while r < len(rows) and rows[r][0].value is not None:
                name, kind, form, label, multiplier = (rows[r][c].value for c in range(5))
                headings.writerow(["block", group, name, kind, form, label, number(multiplier)])
                developments = [cell.value for cell in rows[r + 1][1:] if cell.value is not None]
                r += 2
                while r < len(rows) and isinstance(rows[r][0].value, int):
                    year = rows[r][0].value
                    for j, development in enumerate(developments):
                        cell = rows[r][j + 1]
                        if cell.value is not None:
                            flag = "0" if cell.font.i else "1"
                            triangles.writerow([group, name, year, development, year + development - 1,
                                                number(cell.value), flag, text(company[1]), line_of_business,
                                                kind, form, number(multiplier)])
                    r += 1
                r += 1  # the blank row between blocks
    with open(variables_path, "w", newline="") as out:
        variables = csv.writer(out, lineterminator="\r\n")
        for row in book["Variables"].iter_rows(values_only=True):
            variables.writerow(["" if v is None else number(v) for v in row])


if __name__ == "__main__":
    main(*sys.argv[1:])
