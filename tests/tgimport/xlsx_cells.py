#!/usr/bin/python3
"""Reads a workbook of 'tgimport export --format xlsx' back with openpyxl and
writes what it holds in the CSV form of the CSV export: the cells of every
triangle as triangles.csv has them (its first seven columns) to TRIANGLES,
and the sheet of variables as variables.csv has it to VARIABLES.

Usage: xlsx_cells.py WORKBOOK TRIANGLES VARIABLES
"""
import csv
import sys

import openpyxl


def number(value):
    """A cell's number as the CSV export writes it (whole numbers without a point)."""
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    return str(value)


def main(workbook, triangles_path, variables_path):
    book = openpyxl.load_workbook(workbook)
    with open(triangles_path, "w", newline="") as out:
        triangles = csv.writer(out, lineterminator="\r\n")
        for sheet in book.worksheets[1:]:
            rows = list(sheet.iter_rows())
            group = rows[0][0].value
            r = 5  # the first block's heading: the group, company, line, legend and a blank row before it
            while r < len(rows) and rows[r][0].value is not None:
                name = rows[r][0].value
                developments = [cell.value for cell in rows[r + 1][1:] if cell.value is not None]
                r += 2
                while r < len(rows) and isinstance(rows[r][0].value, int):
                    year = rows[r][0].value
                    for j, development in enumerate(developments):
                        cell = rows[r][j + 1]
                        if cell.value is not None:
                            flag = "0" if cell.font.i else "1"
                            triangles.writerow([group, name, year, development, year + development - 1,
                                                number(cell.value), flag])
                    r += 1
                r += 1  # the blank row between blocks
    with open(variables_path, "w", newline="") as out:
        variables = csv.writer(out, lineterminator="\r\n")
        for row in book["Variables"].iter_rows(values_only=True):
            variables.writerow(["" if v is None else number(v) for v in row])


if __name__ == "__main__":
    main(*sys.argv[1:])
