"""read_sites on workbooks whose places are no WGS 84 positions: addresses against a fake address
search, a Tokyo Datum list, and plane coordinates against PROJ's cs2cs.

The fake search answers as the public address search documents its reply
(https://msearch.gsi.go.jp/address-search/AddressSearch?q=...: a JSON array of GeoJSON point
features, each with properties.title). read_sites runs in a child Python whose settings and
cache folders are the test's own, so that the user's are never read or written.
"""

import http.server
import json
import math
import os
import subprocess
import sys
import threading
import urllib.parse

import openpyxl
import pytest

ANSWERS = {
    "東京都新宿区西新宿2-8-1": [(35.689634, 139.692101, "東京都新宿区西新宿二丁目8番")],
    "東京都港区芝公園4-2-8": [(35.658581, 139.745433, "東京都港区芝公園四丁目")],
    "東京都新宿区": [(35.693825, 139.703356, "東京都新宿区")],
    "東京都府中市宮町1-1": [(35.672, 139.479, "東京都府中市宮町一丁目"),
                            (35.690, 139.500, "東京都府中市宮町一丁目")],
}

# (住所, status, geocoded_lat, geocode_match, geocode_level, a part of the error)
ADDRESSES = [
    ("〒160-0023 東京都新宿区西新宿２丁目８番１号 都庁第一本庁舎", "ok", 35.689634,
     "東京都新宿区西新宿二丁目8番", "番地/号", ""),
    ("東京都港区芝公園四丁目2-8　東京タワー", "ok", 35.658581, "東京都港区芝公園四丁目", "丁目", ""),
    ("東京都新宿区", "error", None, "東京都新宿区", "市区町村", "too coarse"),
    ("どこにもない町1-1", "error", None, "", "", "found nothing"),
    ("東京都府中市宮町1-1", "error", None, "東京都府中市宮町一丁目", "丁目", "several places"),
]


class FakeSearch(http.server.BaseHTTPRequestHandler):
    asked = []

    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("q", [""])[0]
        FakeSearch.asked.append(query)
        features = [{"geometry": {"coordinates": [lon, lat], "type": "Point"}, "type": "Feature",
                     "properties": {"addressCode": "", "title": title}}
                    for lat, lon, title in ANSWERS.get(query, [])]
        body = json.dumps(features, ensure_ascii=False).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=UTF-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


@pytest.fixture
def search():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeSearch)
    FakeSearch.asked = []
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{server.server_address[1]}/search?q="
    server.shutdown()
    server.server_close()


def workbook(path, rows):
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save(path)
    return path


def read_sites(tmp_path, path, search_url="http://127.0.0.1:9/search?q=", **options):
    """read_sites(path, table=False, **options) in a child Python: its frame as a list of rows."""
    config = tmp_path / "config" / "Tolvera"
    config.mkdir(parents=True, exist_ok=True)
    (config / "Tolvera.conf").write_text(f"[map]\naddressSearchUrl={search_url}\n",
                                         encoding="utf-8")
    env = dict(os.environ, XDG_CONFIG_HOME=str(tmp_path / "config"),
               XDG_CONFIG_DIRS=str(tmp_path / "system"), XDG_CACHE_HOME=str(tmp_path / "cache"))
    script = ("import json, sys, tolvera\n"
              "frame = tolvera.read_sites(sys.argv[1], table=False, **json.loads(sys.argv[2]))\n"
              "print(frame.to_json(orient='records', force_ascii=False))\n")
    child = subprocess.run([sys.executable, "-c", script, str(path), json.dumps(options)],
                           env=env, capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr
    return json.loads(child.stdout)


def test_a_workbook_of_addresses_gets_positions_matches_and_levels_and_asks_each_once(
        tmp_path, search):
    book = workbook(tmp_path / "sites.xlsx", [["No", "住所"]] +
                    [[k + 1, address] for k, (address, *_) in enumerate(ADDRESSES)])
    rows = read_sites(tmp_path, book, search)
    assert len(FakeSearch.asked) == len(ADDRESSES)
    assert len(rows) == len(ADDRESSES)
    for row, (address, status, lat, match, level, error) in zip(rows, ADDRESSES):
        assert (row["status"], row["geocode_match"], row["geocode_level"]) == (status, match, level)
        assert error in row["error"]
        if lat is None:
            assert row["geocoded_lat"] is None and row["mesh_code"] == "", address
        else:
            assert row["geocoded_lat"] == lat
            assert abs(row["lat_used"] - lat) < 1e-5
            assert len(row["mesh_code"]) == 9
    # A second reading asks nothing: the answers are kept.
    FakeSearch.asked = []
    assert read_sites(tmp_path, book, search) == rows
    assert FakeSearch.asked == []
    # Told not to geocode, the list has no position columns.
    with pytest.raises(AssertionError, match="no position columns"):
        read_sites(tmp_path, book, search, geocode=False)


def half_mesh_code(lat, lon):
    """The 500 m half-mesh code (JIS X 0410) of a position, for points well inside their cell."""
    y, x = lat * 1.5, lon - 100
    p, u = int(y), int(x)
    q, v = int((y - p) * 8), int((x - u) * 8)
    r, w = int(((y - p) * 8 - q) * 10), int(((x - u) * 8 - v) * 10)
    north = ((y - p) * 8 - q) * 10 - r >= 0.5
    east = ((x - u) * 8 - v) * 10 - w >= 0.5
    return f"{p:02d}{u:02d}{q}{v}{r}{w}{1 + east + 2 * north}"


def test_a_tokyo_datum_workbook_gives_the_codes_of_the_tokyo_positions_themselves(tmp_path):
    points = [("都庁", 35.6862755, 139.694901), ("札幌", 43.0621, 141.3544),
              ("那覇", 26.2155, 127.6820)]
    book = workbook(tmp_path / "tokyo.xlsx", [["名称", "緯度", "経度"]] + [list(p) for p in points]
                    + [["海外", -35.68, 139.69]])
    rows = read_sites(tmp_path, book, datum="tokyo")
    assert [row["mesh_code"] for row in rows[:3]] == [half_mesh_code(lat, lon)
                                                      for _, lat, lon in points]
    assert rows[0]["mesh_code"] == "533945252"  # the window's example, WGS 84 35.6895, 139.6917
    assert [row["datum"] for row in rows[:3]] == ["tokyo"] * 3
    # The WGS 84 position the service would be asked at lies north-west of the Tokyo one.
    assert all(row["lat_used"] > lat and row["lon_used"] < lon
               for row, (_, lat, lon) in zip(rows, points))
    assert rows[3]["status"] == "error"
    with pytest.raises(AssertionError, match="datum takes"):
        read_sites(tmp_path, book, datum="nad27")


def test_a_zone_nine_workbook_gives_positions_within_a_millimetre_of_cs2cs(tmp_path):
    points = [("A", -7000.0, -30000.0), ("B", -35000.123, -6000.5), ("C", 50000, 80000),
              ("D", 0, 0), ("E", -12345.678, 23456.789)]
    book = workbook(tmp_path / "plane.xlsx", [["点名", "X", "Y"]] + [list(p) for p in points]
                    + [["遠い", 0, 900000], ["数でない", "abc", 1]])
    rows = read_sites(tmp_path, book, plane="IX")
    cs2cs = subprocess.run(["cs2cs", "EPSG:6677", "EPSG:6668", "-f", "%.12f"],
                           input="".join(f"{x} {y}\n" for _, x, y in points),
                           capture_output=True, text=True, check=True)
    for row, line in zip(rows, cs2cs.stdout.splitlines()):
        lat, lon = (float(v) for v in line.split()[:2])
        north = (row["converted_lat"] - lat) * 111320.0
        east = (row["converted_lon"] - lon) * 111320.0 * math.cos(math.radians(lat))
        assert math.hypot(north, east) < 0.001, row["点名"]
        assert row["status"] == "ok"
    assert rows[5]["status"] == "error" and "zone IX" in rows[5]["error"]
    assert rows[6]["status"] == "error" and "abc" in rows[6]["error"]
    with pytest.raises(AssertionError, match="plane takes"):
        read_sites(tmp_path, book, plane=20)
