"""Site lists as clients send them, through tolvera-lookup: CSV in CP932 and UTF-8 with and
without a byte-order mark, .xlsx written by openpyxl and by libxlsxwriter (the tool's own
workbook output), and .ods written by odfpy. Each comes back with every row at its place (the
title, the blank rows, the header), the positions read as written, and the result columns
typed when the result is a workbook (read back with openpyxl); the refusals name the columns or
sheets found and write nothing."""

import csv
import io
import os
import resource
import subprocess
import zipfile

import openpyxl
import pytest
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

from conftest import write_table

TITLE = "現場一覧（2026年12月）"
HEADER = ["No", "現場名", "北緯", "東経", "住所"]
# (cells, the status, lat_used/lon_used as the output shows them)
ROWS = [
    ([1, "本社ビル新築工事", 35.6895, 139.6917, "東京都新宿区"], "ok", None),
    (None, "", None),  # a blank separator row
    ([2, "=支店", "35°41'22.2\"N", "139°41'30.1\"E", None], "ok", (35.6895, 139.6917)),
    ([3, "倉庫", "３５．６８９５", "１３９．６９１７", None], "ok", (35.6895, 139.6917)),
    ([4, "工場", "35度41分22.2秒", "139度41分30.1秒", None], "ok", (35.6895, 139.6917)),
    ([5, "南", "35°41'22.2\"S", 139.6917, None], "error", None),
    ([6, "誤記", "abc", 139.6917, None], "error", None),
]
SHEET_ROWS = [[TITLE], None, HEADER] + [cells for cells, _, _ in ROWS]


def text_of(value):
    return "" if value is None else str(value)


def write_csv(path, encoding, bom):
    out = io.StringIO(newline="")
    writer = csv.writer(out, lineterminator="\r\n")
    for cells in SHEET_ROWS:
        writer.writerow([text_of(v) for v in cells] if cells else [""] * len(HEADER))
    data = out.getvalue().encode(encoding)
    path.write_bytes((b"\xef\xbb\xbf" if bom else b"") + data)


def write_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "現場"
    for r, cells in enumerate(SHEET_ROWS, start=1):
        for c, value in enumerate(cells or [], start=1):
            if value is not None:
                cell = sheet.cell(row=r, column=c, value=value)
                if isinstance(value, str):
                    cell.data_type = "s"  # "=支店" is a name, not a formula
    book.create_sheet("メモ")
    book.save(path)


def write_ods(path):
    document = OpenDocumentSpreadsheet()
    table = Table(name="現場")
    for cells in SHEET_ROWS:
        row = TableRow()
        for value in cells or [None]:
            if value is None:
                cell = TableCell()
            elif isinstance(value, (int, float)):
                cell = TableCell(valuetype="float", value=value)
                cell.addElement(P(text=str(value)))
            else:
                cell = TableCell(valuetype="string")
                cell.addElement(P(text=value))
            row.addElement(cell)
        table.addElement(row)
    document.spreadsheet.addElement(table)
    document.save(str(path))


@pytest.fixture
def tool(tmp_path):
    environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", XDG_DATA_HOME=str(tmp_path))
    environment.pop("LANGUAGE", None)

    def run(*arguments):
        return subprocess.run([os.environ["TOLVERA_LOOKUP"], *map(str, arguments)],
                              env=environment, capture_output=True, text=True)

    return run


def csv_rows(path, encoding):
    with open(path, newline="", encoding=encoding) as got:
        return list(csv.reader(got))


def check_rows(rows, typed):
    """rows: the output's rows as lists of values (strings from CSV, typed from a workbook)."""
    assert len(rows) == len(SHEET_ROWS), rows
    assert text_of(rows[0][0]) == TITLE and all(v in (None, "") for v in rows[0][1:])
    assert all(v in (None, "") for v in rows[1])
    assert [text_of(v) for v in rows[2]] == HEADER + [
        "lat_used", "lon_used", "tokyo_lat", "tokyo_lon", "mesh_code", "factor", "status",
        "error"]
    for (cells, status, used), got in zip(ROWS, rows[3:]):
        if cells is None:
            assert all(v in (None, "") for v in got), got
            continue
        assert [text_of(v) for v in got[:4]] == [text_of(v) for v in cells[:4]]
        lat_used, lon_used, tokyo_lat, _, code, factor, got_status, error = got[5:13]
        assert got_status == status, got
        if status == "error":
            assert error and code in (None, "")
            continue
        assert code == "533945252" and factor in (None, "") or float(factor) == 1.2345
        if typed:
            assert isinstance(tokyo_lat, float) and isinstance(code, str)
            assert isinstance(cells[2], str) or isinstance(got[2], float)
        assert float(tokyo_lat) == pytest.approx(35.6862755)
        if used:
            assert (float(lat_used), float(lon_used)) == pytest.approx(used, abs=1e-4)
        else:
            assert lat_used in (None, "") and lon_used in (None, "")
    south, wrong = rows[-2], rows[-1]
    assert south[12] == "'35°41'22.2\"S' is a southern latitude: outside Japan"
    assert wrong[12] == "'abc' is not a valid floating point value"


SOURCES = {
    "CSV, CP932": lambda p: write_csv(p, "cp932", False),
    "CSV, UTF-8 with a byte-order mark": lambda p: write_csv(p, "utf-8", True),
    "CSV, UTF-8": lambda p: write_csv(p, "utf-8", False),
    "xlsx by openpyxl": write_openpyxl,
    "ods by odfpy": write_ods,
}
SUFFIX = {"xlsx by openpyxl": ".xlsx", "ods by odfpy": ".ods"}


@pytest.mark.parametrize("kind", list(SOURCES))
@pytest.mark.parametrize("out", [".xlsx", ".csv"])
def test_client_lists_come_back_row_for_row(tool, tmp_path, kind, out):
    source = tmp_path / ("sites" + SUFFIX.get(kind, ".csv"))
    SOURCES[kind](source)
    table = write_table(tmp_path / "500Mesh.dat", {533945252: 12345})
    result = tmp_path / ("result" + out)
    run = tool("--list", source, "--table", table, "-o", result)
    assert run.returncode == 1, run.stderr  # two rows are errors
    assert "rows read: 6, looked up: 4, failed: 2" in run.stderr
    if out == ".xlsx":
        book = openpyxl.load_workbook(result)
        assert book.sheetnames[1] == "出典"
        sources = dict(book["出典"].iter_rows(values_only=True))
        assert sources["増幅率のテーブル"] == "500Mesh.dat" and "tolvera-lookup" in sources["プログラム"]
        sheet = book.worksheets[0]
        assert sheet.freeze_panes == "A4"  # below the header
        check_rows([list(r) for r in sheet.iter_rows(values_only=True)], typed=True)
        assert sheet["K4"].number_format == "0.0000" and sheet["H4"].number_format == "0.0000000"
    else:
        encoding = "cp932" if kind == "CSV, CP932" else "utf-8-sig"
        check_rows(csv_rows(result, encoding), typed=False)


def test_a_workbook_written_by_libxlsxwriter_reads_back(tool, tmp_path):
    # The tool's own workbook (libxlsxwriter), read as a client's list again: the same rows, and
    # the earlier result columns kept as the client's columns.
    source = tmp_path / "sites.csv"
    write_csv(source, "utf-8", False)
    first = tmp_path / "first.xlsx"
    assert tool("--csv", source, "-o", first).returncode == 1
    again = tmp_path / "again.csv"
    run = tool("--csv", first, "-o", again)
    assert run.returncode == 1, run.stderr
    rows = csv_rows(again, "utf-8-sig")
    assert len(rows) == len(SHEET_ROWS)
    assert rows[3][:5] == ["1", "本社ビル新築工事", "35.6895", "139.6917", "東京都新宿区"]
    assert rows[3][9] == rows[3][17] == "533945252"


def test_refusals_name_what_was_found_and_write_nothing(tool, tmp_path):
    nameless = tmp_path / "nameless.xlsx"
    book = openpyxl.Workbook()
    book.active.append(["番号", "現場名", "X", "Y"])
    book.active.append([1, "本社", 35.6, 139.7])
    book.create_sheet("二")
    book.save(nameless)
    xls = tmp_path / "old.xls"
    xls.write_bytes(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 504)
    locked = tmp_path / "locked.xlsx"
    locked.write_bytes(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 100 +
                       "EncryptedPackage".encode("utf-16-le") + b"\0" * 100)
    bomb = tmp_path / "bomb.xlsx"
    with zipfile.ZipFile(bomb, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", "<Types/>")
        with archive.open("xl/worksheets/sheet1.xml", "w", force_zip64=False) as part:
            zeros = b"\0" * (1 << 20)
            for _ in range(600):
                part.write(zeros)
    # A part whose own header claims 4 GB (its directory entry says otherwise): refused, and
    # nothing is unpacked to what a header claims.
    liar = tmp_path / "liar.xlsx"
    write_openpyxl(liar)
    data = bytearray(liar.read_bytes())
    data[22:26] = (0xFFFFFFF0).to_bytes(4, "little")  # the first local header's unpacked size
    liar.write_bytes(bytes(data))
    cases = [
        (("--list", liar), 4, "not a workbook"),
        (("--list", nameless), 2, "the columns found: 番号, 現場名, X, Y"),
        (("--list", nameless, "--sheet", "三"), 2, "its sheets: Sheet, 二"),
        (("--list", xls), 4, "(.xls) is not read"),
        (("--list", locked), 4, "protected by a password"),
        (("--list", bomb), 4, "zip bomb"),
    ]
    for arguments, status, message in cases:
        result = tmp_path / "out.xlsx"
        run = tool(*arguments, "-o", result)
        assert run.returncode == status, (arguments, run.stderr)
        assert message in run.stderr, run.stderr
        assert not result.exists()
    # Kilobytes: the largest tool run of this process, the liar's among them.
    assert resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss < 400_000


@pytest.mark.parametrize("kind", list(SOURCES))
def test_read_sites_gives_every_row_in_place(tmp_path, kind):
    import tolvera

    source = tmp_path / ("sites" + SUFFIX.get(kind, ".csv"))
    SOURCES[kind](source)
    table = write_table(tmp_path / "500Mesh.dat", {533945252: 12345})
    frame = tolvera.read_sites(source, table=table)
    assert list(frame.columns) == HEADER + ["lat_used", "lon_used", "tokyo_lat", "tokyo_lon",
                                            "mesh_code", "factor", "status", "error"]
    assert list(frame["status"]) == [status for _, status, _ in ROWS]
    assert list(frame["No"].iloc[[0, 2, 3]]) == [1, 2, 3]  # numbers as numbers
    assert frame["mesh_code"].iloc[0] == "533945252" and frame["factor"].iloc[0] == 1.2345
    assert frame["tokyo_lat"].dtype == "float64"
    assert frame["lat_used"].iloc[2] == pytest.approx(35.6895, abs=1e-4)
    assert frame["lat_used"].isna().iloc[0]
    assert frame["北緯"].iloc[2] == "35°41'22.2\"N"  # the cell as typed
    assert frame["error"].iloc[1] == "" and frame["mesh_code"].iloc[1] == ""


def test_read_sites_refusals_name_what_was_found(tmp_path):
    import tolvera

    nameless = tmp_path / "nameless.csv"
    nameless.write_text("番号,現場名,X,Y\n1,本社,35.6,139.7\n", encoding="utf-8")
    with pytest.raises(ValueError, match="the columns found: 番号, 現場名, X, Y"):
        tolvera.read_sites(nameless, table=False)
    book = tmp_path / "book.xlsx"
    write_openpyxl(book)
    with pytest.raises(ValueError, match="its sheets: 現場, メモ"):
        tolvera.read_sites(book, table=False, sheet="三")
    with pytest.raises(OSError):
        tolvera.read_sites(tmp_path / "missing.csv", table=False)
    # Addresses told not to be geocoded: refused, never read as positions.
    addresses = tmp_path / "addresses.csv"
    addresses.write_text("番号,住所\n1,東京都新宿区西新宿2-8-1\n", encoding="utf-8")
    with pytest.raises(ValueError, match="no position columns"):
        tolvera.read_sites(addresses, table=False, geocode=False)


def test_text_cells_are_row_errors_and_blank_cells_empty(tmp_path):
    import pandas
    import tolvera

    lat = pandas.Series([35.6895, "35.6895", "３５．６８９５", "abc", None, "", float("nan")],
                        dtype=object)
    lon = [139.6917] * len(lat)
    codes, errors = tolvera.mesh_codes(lat, lon, errors=True)
    assert list(codes) == [533945252] * 3 + [0] * 4
    assert list(errors) == ["", "", "", "'abc' is not a valid floating point value", "empty",
                            "empty", "empty"]
    _, numeric_errors = tolvera.mesh_codes([35.6895, float("nan")], [139.6917, 139.6917],
                                           errors=True)
    assert list(numeric_errors) == ["", "empty"]
    _, _, tokyo_errors = tolvera.to_tokyo(lat, lon, errors=True)
    assert list(tokyo_errors) == list(errors)
    table = write_table(tmp_path / "500Mesh.dat", {533945252: 12345})
    with tolvera.Table(table) as opened:
        factors = opened.factors(pandas.Series(["533945252", 533945252, "x", None], dtype=object))
    assert list(factors[:2]) == [1.2345, 1.2345] and all(factors[2:] != factors[2:])
