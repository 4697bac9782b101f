"""A client's workbook of 100,000 sites (8 columns, written by openpyxl) looked up locally and
written back as .xlsx: tolvera-lookup beside the Python user's way (pandas.read_excel with
openpyxl, tolvera.mesh_codes and Table.factors, DataFrame.to_excel), in the same run (make bench
runs it through run-benchmarks, which prints the summary).

    PYTHONPATH=build/python TOLVERA_LOOKUP=build/bin/tolvera-lookup \\
        /usr/bin/python3 bench/sheet_bench.py

Wall-clock seconds, the best of a few runs each (the pandas way once: it takes long). Prints
"name value" lines.
"""

import os
import random
import subprocess
import sys
import tempfile
import time

import openpyxl
import pandas

import tolvera

ROWS = 100_000
FIRST_CODE = 302200001
LAST_CODE = 695400001


def write_sites(path):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("現場")
    sheet.append(["No", "現場名", "緯度", "経度", "住所", "構造", "階数", "備考"])
    rng = random.Random(21)
    for i in range(ROWS):
        sheet.append([i + 1, f"現場{i + 1}", round(rng.uniform(24, 46), 6),
                      round(rng.uniform(122, 154), 6), f"東京都新宿区西新宿{i % 9 + 1}丁目",
                      "RC", rng.randint(1, 40), ""])
    book.save(path)


def write_table(path):
    with open(path, "wb") as table:
        table.truncate(2 * (LAST_CODE - FIRST_CODE + 1))


def best_of(runs, work):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        work()
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "sites.xlsx")
        table = os.path.join(folder, "500Mesh.dat")
        write_sites(source)
        write_table(table)

        def tool():
            subprocess.run([os.environ["TOLVERA_LOOKUP"], "--list", source, "--table", table,
                            "-o", os.path.join(folder, "tool.xlsx")], check=True,
                           capture_output=True)

        def python_way():
            frame = pandas.read_excel(source, engine="openpyxl")
            frame["mesh_code"] = tolvera.mesh_codes(frame["緯度"], frame["経度"])
            with tolvera.Table(table) as opened:
                frame["factor"] = opened.factors(frame["mesh_code"])
            frame.to_excel(os.path.join(folder, "pandas.xlsx"), index=False, engine="openpyxl")

        print(f"sheet_tool_seconds {best_of(3, tool):.3f}")
        print(f"sheet_pandas_seconds {best_of(1, python_way):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
