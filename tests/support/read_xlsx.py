#!/usr/bin/env python3
"""Reads the first sheet of a workbook with openpyxl, independently of the writer under
test, and prints it as JSON on stdout:

{
  "cells":  {"A1": {"value": ..., "type": "s"|"n"|..., "format": "@", "align": "center"|null}},
  "widths": {"A": 11.0},          # columns with a <col> entry, in character units
  "merged": ["A1:C1"],
  "maxRow": 5
}

Only cells that exist in the file are listed (an empty text column cell may exist as a
styled blank, with value null). Exit status 2 when the file cannot be read.
"""
import json
import sys

try:
    import openpyxl
    from openpyxl.utils import get_column_letter
except ImportError as error:  # reported by the calling test
    print(f"openpyxl missing: {error}", file=sys.stderr)
    sys.exit(3)

# The file stores a width with the cell padding of the default font added
# (5 pixels at 7 pixels per character); the user sets and sees the width without it.
DIGIT_PIXELS = 7.0
PADDING_PIXELS = 5.0


def character_width(stored):
    return round((stored * DIGIT_PIXELS - PADDING_PIXELS) / DIGIT_PIXELS, 1)


def main(path):
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # noqa: BLE001 - any failure means an unreadable file
        print(f"cannot read {path}: {error}", file=sys.stderr)
        return 2
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            value = cell.value
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                value = float(value)
            elif value is not None and not isinstance(value, str):
                value = str(value)
            cells[cell.coordinate] = {
                "value": value,
                "type": cell.data_type,
                "format": cell.number_format,
                "align": cell.alignment.horizontal if cell.has_style else None,
            }
    widths = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.width is None or not dimension.min:
            continue
        for index in range(dimension.min, (dimension.max or dimension.min) + 1):
            widths[get_column_letter(index)] = character_width(dimension.width)
    result = {
        "cells": cells,
        "widths": widths,
        "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
        "maxRow": sheet.max_row,
    }
    json.dump(result, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: read_xlsx.py WORKBOOK", file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1]))
