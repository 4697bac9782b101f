"""Half-mesh codes and ground amplification factors of sites in Japan, for NumPy and pandas.

The same code as the Tolvera window and tolvera-lookup, so every code and every Tokyo Datum
position agrees with them digit for digit:

    >>> import tolvera
    >>> tolvera.mesh_codes([35.6895], [139.6917])
    array([533945252], dtype=uint32)
    >>> with tolvera.Table() as table:
    ...     table.factors([533945252])
    >>> sites = tolvera.read_sites("sites.xlsx")   # a client's list, looked up whole

read_sites(path, ...) a site list (CSV, .xlsx, .ods) looked up: a pandas DataFrame
to_tokyo(lat, lon)    WGS 84 -> Tokyo Datum (two float32 arrays)
mesh_codes(lat, lon)  the 9-digit 500 m half-mesh codes (uint32; 0 for no code)
Table(path=None)      500Mesh.dat, with factors(codes) (float64; NaN for no data)
table_places()        where Table() looks for 500Mesh.dat

Positions outside Japan (latitude 20 to 46, longitude 122 to 154) get no code, as in
tolvera-lookup; errors=True says why for each position. Lists and pandas columns may hold text
cells (as a sheet read with dtype=object does): a cell that is no number gets no code and its
message, a blank cell (None, NaN, "") the message "empty"; the other cells are looked up.
"""

# The module takes and gives NumPy arrays: without NumPy, say so at import, not at the first call.
import io as _io
import math as _math
import unicodedata as _unicodedata

import numpy

from . import _core
from ._core import __version__, table_places

__all__ = ["Table", "mesh_codes", "read_sites", "table_places", "to_tokyo", "__version__"]

_EMPTY = "empty"
_MINUS = str.maketrans({"\u2212": "-", "\u2010": "-", "\u2011": "-", "\ufe63": "-"})


def _cell_number(cell):
    """A cell as a float and its message ("" when it is a number)."""
    if cell is None or (isinstance(cell, float) and _math.isnan(cell)):
        return numpy.nan, _EMPTY
    if isinstance(cell, (bool, numpy.bool_)):
        return numpy.nan, f"'{cell}' is not a valid floating point value"
    if isinstance(cell, (int, float, numpy.integer, numpy.floating)):
        return float(cell), "" if not _math.isnan(float(cell)) else _EMPTY
    text = str(cell)
    plain = _unicodedata.normalize("NFKC", text).translate(_MINUS).strip()
    if not plain:
        return numpy.nan, _EMPTY
    try:
        return float(plain), ""
    except ValueError:
        return numpy.nan, f"'{text}' is not a valid floating point value"


def _coordinates(values):
    """values as a float64 array and the messages of its cells that are no number (None when
    every cell is a number)."""
    array = numpy.asarray(values)
    if array.dtype.kind in "fiu":
        return array, None
    if array.dtype.kind not in "OUS":
        return array, None  # the compiled part says what it takes
    flat = [_cell_number(cell) for cell in array.ravel()]
    numbers = numpy.array([number for number, _ in flat], dtype=numpy.float64).reshape(array.shape)
    messages = numpy.array([message for _, message in flat], dtype=object).reshape(array.shape)
    return numbers, messages


def _positions(lat, lon):
    lat, lat_messages = _coordinates(lat)
    lon, lon_messages = _coordinates(lon)
    return lat, lon, lat_messages, lon_messages


def _cell_messages(lat, lon, lat_messages, lon_messages):
    """Each position's own message where its cells are no numbers or blank; "" elsewhere."""
    messages = numpy.full(numpy.shape(lat), "", dtype=object)
    if numpy.shape(lat) != numpy.shape(lon):
        return messages
    for coordinate, own in ((lon, lon_messages), (lat, lat_messages)):
        if own is not None:
            messages = numpy.where(own != "", own, messages)
        elif numpy.asarray(coordinate).dtype.kind == "f":
            messages = numpy.where(numpy.isnan(coordinate), _EMPTY, messages)
    return messages


def mesh_codes(lat, lon, *, errors=False):
    lat, lon, lat_messages, lon_messages = _positions(lat, lon)
    if not errors:
        # The codes alone: no message is made (a million of them cost more than the codes).
        return _core.mesh_codes(lat, lon)
    codes, found = _core.mesh_codes(lat, lon, errors=True)
    own = _cell_messages(lat, lon, lat_messages, lon_messages)
    return codes, numpy.where(own != "", own, found)


def to_tokyo(lat, lon, *, errors=False):
    lat, lon, lat_messages, lon_messages = _positions(lat, lon)
    if not errors:
        return _core.to_tokyo(lat, lon)
    tokyo_lat, tokyo_lon, found = _core.to_tokyo(lat, lon, errors=True)
    own = _cell_messages(lat, lon, lat_messages, lon_messages)
    return tokyo_lat, tokyo_lon, numpy.where(own != "", own, found)


mesh_codes.__doc__ = _core.mesh_codes.__doc__ + """
Text cells (a list or an object column): a cell that is a number written as text (full-width
digits too) is read as that number; any other text gives its position code 0 and the message
"'...' is not a valid floating point value"; a blank cell (None, NaN, "") the message "empty".
"""
to_tokyo.__doc__ = _core.to_tokyo.__doc__ + """
Text cells are read as mesh_codes reads them; a blank cell's message is "empty".
"""


class Table(_core.Table):
    __doc__ = _core.Table.__doc__

    def factors(self, codes):
        array = numpy.asarray(codes)
        if array.dtype.kind in "OUS":
            # Text cells: a code written as text is read; anything else is no code (NaN).
            def code_of(cell):
                number, message = _cell_number(cell)
                return number if not message and number == int(number) and number >= 0 else 0
            array = numpy.array([code_of(cell) for cell in array.ravel()],
                                dtype=numpy.float64).reshape(array.shape)
        return super().factors(array)

    factors.__doc__ = _core.Table.factors.__doc__ + """
Text cells (a list or an object column): a code written as text is read; any other cell, blank
ones included, has no code and gives NaN.
"""


# The columns the result of a site list appends, in order, and the ones that hold numbers.
_LOCAL = ["lat_used", "lon_used", "tokyo_lat", "tokyo_lon", "mesh_code", "factor"]
# The columns a list's places add, between the local ones and status (each list has some of them).
_PLACES = ["geocoded_lat", "geocoded_lon", "geocode_match", "geocode_level", "converted_lat",
           "converted_lon", "datum"]
_NUMBERS = ["lat_used", "lon_used", "tokyo_lat", "tokyo_lon", "factor", "geocoded_lat",
            "geocoded_lon", "converted_lat", "converted_lon"]


def _appended_start(row):
    """Where the result's columns begin in a header row, or None for any other row."""
    if row[-2:] != ["status", "error"]:
        return None
    start = len(row) - 2
    while start > 0 and row[start - 1] in _PLACES:
        start -= 1
    start -= len(_LOCAL)
    return start if start >= 0 and row[start:start + len(_LOCAL)] == _LOCAL else None


def read_sites(path, *, table=None, lat=None, lon=None, header_row=None, sheet=None,
               geocode=None, datum=None, plane=None, min_level=None):
    """read_sites(path, *, table=None, lat=None, lon=None, header_row=None, sheet=None,
           geocode=None, datum=None, plane=None, min_level=None)

A site list looked up whole, as tolvera-lookup --csv looks it up: a pandas DataFrame.

path: the list: CSV (UTF-8 with or without a byte-order mark, or CP932; comma, tab or
    semicolon) or a workbook (.xlsx, .ods). A title and blank rows above the header are found;
    the header's names tell the position's columns (緯度/経度, 北緯/東経, lat/lon, ..., or one
    column for both), and positions may be decimal degrees, full width, or degrees-minutes-
    seconds.
table: the table file; None for 500Mesh.dat where Table() finds it (no factors without one),
    False for none.
lat, lon: the position's columns, as header names or column numbers from 1 (the two together).
header_row: the header's row, counting every row from 1 (blank ones too).
sheet: a workbook's sheet, by name or number from 1 (default: the first).
geocode, datum, plane, min_level: places that are no WGS 84 positions, as tolvera-lookup's
    --geocode/--no-geocode (True/False; None: a list of 住所 without positions is geocoded),
    --datum ("wgs84" or "tokyo"; a 測地系 column gives each row's), --plane (the zone of X and Y
    in metres, 1 to 19 or "I" to "XIX"; a 系 column gives each row's) and --min-level (the
    coarsest geocode_level taken, default "町字"). Addresses are asked one at a time of the
    address search of the settings (map/addressSearchUrl), each once, its answers kept in the
    user's cache folder; the result then has the places' columns (geocoded_lat, geocoded_lon,
    geocode_match, geocode_level; converted_lat, converted_lon; datum) before status.

Returns a DataFrame with the list's columns (numbers as numbers where a whole column holds
numbers, text otherwise) and the result columns: lat_used, lon_used (the WGS 84 position used,
when the list did not give it as plain decimals), tokyo_lat, tokyo_lon, factor (float64, NaN
where empty), mesh_code (the 9-digit code as text, "" without one), status ("ok", "no_data",
"error", or "" for a blank row) and error (why a row has no code). One DataFrame row per row
below the header, blank rows included, so that the rows line up with the sheet's.

Raises ValueError when the columns do not fit the list (no header names a position column:
the message lists the columns found) or the sheet is not in the workbook (the message lists its
sheets), and OSError when the file cannot be read or is no list.
"""
    import pandas

    data = _core.look_up_list(path, table=table, lat=lat, lon=lon, header_row=header_row,
                              sheet=sheet, geocode=geocode, datum=datum, plane=plane,
                              min_level=min_level)
    text = data.decode("utf-8-sig")
    import csv

    rows = list(csv.reader(_io.StringIO(text, newline="")))
    header = next(i for i, row in enumerate(rows) if _appended_start(row) is not None)
    columns = rows[header]
    appended = _appended_start(columns)
    frame = pandas.DataFrame(rows[header + 1:], columns=columns, dtype=object)
    frame = frame.reindex(columns=columns)  # rows shorter than the header: empty cells
    frame = frame.fillna("")
    for name in columns[:appended]:
        numbers = pandas.to_numeric(frame[name].replace("", numpy.nan), errors="coerce")
        if not frame[name].ne("").any() or numbers.notna().sum() == frame[name].ne("").sum():
            frame[name] = numbers
    for name in (n for n in _NUMBERS if n in columns[appended:]):
        frame[name] = pandas.to_numeric(frame[name].replace("", numpy.nan), errors="coerce")
    return frame
