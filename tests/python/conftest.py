"""What the module's tests share: tolvera-lookup run on a site list, and sparse test tables.

CTest runs these tests with PYTHONPATH naming the build tree's package and TOLVERA_LOOKUP the
tool (tests/python/CMakeLists.txt).
"""

import csv
import os
import subprocess

import numpy as np
import pytest

FIRST_CODE = 302200001
LAST_CODE = 695400001
FULL_TABLE_SIZE = 2 * (LAST_CODE - FIRST_CODE + 1)


def write_table(path, records, size=FULL_TABLE_SIZE):
    """A table of `size` bytes, all zero but for records {code: value}: sparse, as the tools'
    tests make them."""
    with open(path, "wb") as table:
        table.truncate(size)
        for code, value in records.items():
            table.seek(2 * (code - FIRST_CODE))
            table.write(int(value).to_bytes(2, "little"))
    return str(path)


class LookupRow:
    def __init__(self, fields):
        self.code = int(fields["mesh_code"]) if fields["mesh_code"] else 0
        self.tokyo_lat = np.float32(fields["tokyo_lat"]) if fields["tokyo_lat"] else np.nan
        self.tokyo_lon = np.float32(fields["tokyo_lon"]) if fields["tokyo_lon"] else np.nan
        self.factor = float(fields["factor"]) if fields["factor"] else np.nan
        self.status = fields["status"]
        self.error = fields["error"]


@pytest.fixture
def lookup(tmp_path):
    """lookup(rows, table=None): tolvera-lookup --csv on rows of (latitude text, longitude
    text), giving one LookupRow per row."""
    tool = os.environ["TOLVERA_LOOKUP"]
    environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    environment.pop("LANGUAGE", None)

    def run(rows, table=None):
        source = tmp_path / "sites.csv"
        result = tmp_path / "sites-out.csv"
        with open(source, "w", newline="", encoding="utf-8") as out:
            writer = csv.writer(out)
            writer.writerow(["lat", "lon"])
            writer.writerows(rows)
        command = [tool, "--csv", str(source), "-o", str(result)]
        if table:
            command += ["--table", table]
        finished = subprocess.run(command, env=environment, capture_output=True, text=True)
        assert finished.returncode in (0, 1), finished.stderr
        with open(result, newline="", encoding="utf-8") as got:
            found = [LookupRow(fields) for fields in csv.DictReader(got)]
        assert len(found) == len(rows)
        return found

    return run
