"""tolvera.to_tokyo and tolvera.mesh_codes: the same Tokyo positions, codes and messages as
tolvera-lookup, position by position, and what the module makes of what callers pass."""

import numpy as np
import pandas as pd
import pytest

import tolvera


def expect_same_as_lookup(lat_texts, lon_texts, found):
    """The module, given the numbers the texts stand for, against the tool's rows for them."""
    lat = np.array([float(text) for text in lat_texts])
    lon = np.array([float(text) for text in lon_texts])
    codes, errors = tolvera.mesh_codes(lat, lon, errors=True)
    tokyo_lat, tokyo_lon, tokyo_errors = tolvera.to_tokyo(lat, lon, errors=True)
    np.testing.assert_array_equal(codes, np.array([row.code for row in found], dtype=np.uint32))
    np.testing.assert_array_equal(
        tokyo_lat, np.array([row.tokyo_lat for row in found], dtype=np.float32)
    )
    np.testing.assert_array_equal(
        tokyo_lon, np.array([row.tokyo_lon for row in found], dtype=np.float32)
    )
    assert list(errors) == [row.error for row in found]
    assert list(tokyo_errors) == list(errors)
    return codes


def test_known_positions():
    # The window's own examples: the second lies 22.511" into its tertiary square, in the
    # eastern half, only because the Tokyo longitude is held as float32.
    lat = [35.6895, 27.469591]
    lon = [139.6917, 136.266201]
    np.testing.assert_array_equal(tolvera.mesh_codes(lat, lon), [533945252, 413612514])
    tokyo_lat, tokyo_lon = tolvera.to_tokyo(lat, lon)
    assert tokyo_lat.dtype == np.float32 and tokyo_lon.dtype == np.float32
    np.testing.assert_array_equal(tokyo_lat, np.float32([35.6862755, 27.4655476]))
    np.testing.assert_array_equal(tokyo_lon, np.float32([139.694901, 136.268753]))


def test_random_positions_agree_with_lookup(lookup):
    # Typed positions over Japan and a degree beyond it on every side.
    random = np.random.default_rng(20240611)
    lat = random.integers(19_000_000, 47_000_000, 20000)
    lon = random.integers(121_000_000, 155_000_000, 20000)
    lat_texts = [f"{v // 1000000}.{v % 1000000:06d}" for v in lat]
    lon_texts = [f"{v // 1000000}.{v % 1000000:06d}" for v in lon]
    codes = expect_same_as_lookup(lat_texts, lon_texts, lookup(list(zip(lat_texts, lon_texts))))
    assert 0 < np.count_nonzero(codes == 0) < len(codes) // 4


def wgs_for_tokyo(tokyo_lat, tokyo_lon):
    """The WGS 84 position whose conversion lands on the Tokyo Datum position (the conversion's
    formula solved in float64: close enough to aim at an edge)."""
    a, b, c = 0.000046047, 0.000083049, 0.010041
    d, e, f = 0.00010696, 0.000017467, 0.004602
    # tokyo_lon = a lat + (1 + b) lon - c;  tokyo_lat = (1 + d) lat - e lon - f
    matrix = np.array([[a, 1 + b], [1 + d, -e]])
    return np.linalg.solve(matrix, np.array([tokyo_lon + c, tokyo_lat + f]))


def test_positions_on_and_around_square_edges_agree_with_lookup(lookup):
    # Aimed at the corners of half squares (15" of latitude by 22.5" of longitude, every edge of
    # every larger square among them), then a few float32 units either way in both coordinates.
    random = np.random.default_rng(7)
    groups = []
    for _ in range(300):
        tokyo_lat = 20 + random.integers(0, 26 * 240) * 15 / 3600
        tokyo_lon = 122 + random.integers(0, 32 * 160) * 22.5 / 3600
        lat, lon = (np.float32(v) for v in wgs_for_tokyo(tokyo_lat, tokyo_lon))
        group = []
        for lat_units in range(-2, 3):
            for lon_units in range(-2, 3):
                group.append((step(lat, lat_units), step(lon, lon_units)))
        groups.append(group)
    positions = [position for group in groups for position in group]
    # Exact decimal texts of the float32 values: the tool reads the very same numbers.
    lat_texts = [repr(float(lat)) for lat, _ in positions]
    lon_texts = [repr(float(lon)) for _, lon in positions]
    codes = expect_same_as_lookup(lat_texts, lon_texts, lookup(list(zip(lat_texts, lon_texts))))
    # The positions straddle edges: most groups fall into more than one half square.
    per_group = codes.reshape(len(groups), -1)
    straddling = sum(len(set(group)) > 1 for group in per_group)
    assert straddling > len(groups) // 2


def step(value, units):
    direction = np.float32(np.inf if units > 0 else -np.inf)
    for _ in range(abs(units)):
        value = np.nextafter(value, direction)
    return value


# (latitude, longitude, whether it gets a code). The area is judged on the float32 values, so
# a millionth of a degree beyond it may still round onto its border.
BAD_AND_BORDER_ROWS = [
    ("-35.6895", "139.6917", False),  # a minus sign too many
    ("35.6895", "-139.6917", False),
    ("139.6917", "35.6895", False),  # swapped
    ("-139.6917", "35.6895", False),
    ("1e39", "139.6917", False),  # beyond the float32 range: the window's overflow
    ("35.6895", "-1e39", False),
    ("3.4e38", "3.4e38", False),  # huge, yet a float32
    ("20", "122", True),  # the area's corners belong to it
    ("46", "154", True),
    ("19.999999", "139", False),  # 19.999998 as float32
    ("46.000001", "139", True),  # 46 as float32
    ("46.00001", "139", False),
    ("35", "121.999999", True),  # 122 as float32
    ("35", "121.99999", False),
    ("35", "154.000001", True),
    ("35", "154.0001", False),
    ("0", "0", False),
    ("-0", "0", False),
    ("90", "180", False),
    ("35", "1e-45", False),
]


def test_bad_and_border_rows_agree_with_lookup(lookup):
    rows = [(lat, lon) for lat, lon, _ in BAD_AND_BORDER_ROWS]
    found = lookup(rows)
    expect_same_as_lookup([lat for lat, _ in rows], [lon for _, lon in rows], found)
    assert [row.code != 0 for row in found] == [coded for _, _, coded in BAD_AND_BORDER_ROWS]
    assert "a minus sign too many?" in found[0].error
    assert "latitude and longitude swapped?" in found[2].error
    # One language: the window's overflow text in English, as every other message.
    assert found[4].error == "Floating point overflow"


def test_nan_and_infinite_positions_get_no_code_and_say_why():
    lat = [np.nan, 35.0, np.inf, -np.inf]
    lon = [139.0, np.nan, 139.0, 139.0]
    codes, errors = tolvera.mesh_codes(lat, lon, errors=True)
    tokyo_lat, tokyo_lon = tolvera.to_tokyo(lat, lon)
    np.testing.assert_array_equal(codes, [0, 0, 0, 0])
    assert np.isnan(tokyo_lat).all() and np.isnan(tokyo_lon).all()
    # A NaN is a blank cell (pandas reads one so): "empty"; an infinite one is outside Japan.
    assert list(errors[:2]) == ["empty", "empty"]
    assert all("is outside Japan" in error for error in errors[2:])


@pytest.mark.parametrize(
    "lat, lon",
    [
        ([35.6895, 27.469591], [139.6917, 136.266201]),
        ((35.6895, 27.469591), (139.6917, 136.266201)),
        (np.array([35.6895, 27.469591]), np.array([139.6917, 136.266201])),
        (np.float32([35.6895, 27.469591]), np.float32([139.6917, 136.266201])),
        (np.longdouble([35.6895, 27.469591]), np.longdouble([139.6917, 136.266201])),
        (pd.Series([35.6895, 27.469591]), pd.Series([139.6917, 136.266201])),
        (
            pd.DataFrame({"lat": [35.6895, 27.469591]})["lat"],
            pd.Series([139.6917, 136.266201], index=[7, 3]),
        ),
        # A column of a 2-D array: not contiguous.
        (np.array([[35.6895, 0], [27.469591, 0]])[:, 0], [139.6917, 136.266201]),
        # Each value narrowed to float32 once, whatever type it came as.
        (np.float32([35.6895, 27.469591]), [139.6917, 136.266201]),
    ],
)
def test_anything_numpy_can_view_as_numbers(lat, lon):
    np.testing.assert_array_equal(tolvera.mesh_codes(lat, lon), [533945252, 413612514])


def test_results_keep_the_shape_of_the_positions():
    lat = np.array([[35.6895, 27.469591], [60.0, 35.6895]])
    lon = np.array([[139.6917, 136.266201], [139.0, 139.6917]])
    codes, errors = tolvera.mesh_codes(lat, lon, errors=True)
    assert codes.shape == errors.shape == (2, 2) and codes.dtype == np.uint32
    np.testing.assert_array_equal(codes, [[533945252, 413612514], [0, 533945252]])
    assert errors[0, 0] == "" and "outside Japan" in errors[1, 0]
    tokyo_lat, tokyo_lon = tolvera.to_tokyo(lat, lon)
    assert tokyo_lat.shape == tokyo_lon.shape == (2, 2)
    one = tolvera.mesh_codes(35.6895, 139.6917)
    assert one.shape == () and one == 533945252
    empty, empty_errors = tolvera.mesh_codes([], [], errors=True)
    assert empty.shape == empty_errors.shape == (0,)


def test_integers_are_positions_too():
    np.testing.assert_array_equal(
        tolvera.mesh_codes(np.array([35, 36]), np.array([139, 140], dtype=np.uint8)),
        tolvera.mesh_codes([35.0, 36.0], [139.0, 140.0]),
    )


def test_a_double_is_rounded_to_float32_once():
    # Doubles a hair either side of the midpoint between two neighbouring float32 values.
    low = np.float32(35.6895)
    high = np.nextafter(low, np.float32(np.inf))
    midpoint = (float(low) + float(high)) / 2
    for value, nearest in (
        (np.nextafter(midpoint, np.inf), high),
        (np.nextafter(midpoint, -np.inf), low),
    ):
        got = tolvera.to_tokyo([value], [139.6917])
        expected = tolvera.to_tokyo(np.float32([nearest]), np.float32([139.6917]))
        np.testing.assert_array_equal(got, expected)
    assert tolvera.to_tokyo([float(low)], [139.6917])[0] != tolvera.to_tokyo(
        [float(high)], [139.6917]
    )[0]


@pytest.mark.parametrize(
    "lat, lon, error",
    [
        ([35.0, 36.0], [139.0], ValueError),
        (np.zeros((2, 2)), np.zeros(4), ValueError),
        ([[35.0, 36.0], [37.0]], [[139.0, 139.0], [139.0]], ValueError),
        ([35.6895 + 0j], [139.6917], TypeError),
        ([True], [139.6917], TypeError),
        (np.array(["2024-01-01"], dtype="datetime64[D]"), [139.6917], TypeError),
    ],
)
def test_input_that_is_no_positions_is_refused(lat, lon, error):
    for call in (tolvera.mesh_codes, tolvera.to_tokyo):
        with pytest.raises(error):
            call(lat, lon)
