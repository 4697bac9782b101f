"""tolvera.mesh_codes on 1 million float64 positions beside the same steps in vectorised NumPy
float64, in the same run (make bench runs it through run-benchmarks, which prints the summary).

    PYTHONPATH=build/python /usr/bin/python3 bench/mesh_codes_bench.py

The positions are typed positions: six decimals, uniform over 24-46 N, 122-154 E. The NumPy
version is the usual way of computing codes in Python: the datum formula, then whole 40-minute,
5-minute, 30-second and 15-second steps of latitude (1 degree, 7.5 minutes, 45 seconds and
22.5 seconds of longitude) by floor division, every value a float64, over whole arrays.

Rates are codes per second of processor time, as Google Benchmark's, so that other work on a
shared machine moves them less: the median of repeated calls of each, in blocks that take turns
(each block's first call, which finds the other's data in the caches, is not counted). Prints
"name value" lines.
"""

import sys
import time

import numpy as np

import tolvera

COUNT = 1_000_000
ROUNDS = 5
CALLS_PER_BLOCK = 4


def numpy_mesh_codes(lat, lon):
    """Half-mesh codes of WGS 84 positions in NumPy float64."""
    tokyo_lon = lon + 0.000046047 * lat + 0.000083049 * lon - 0.010041
    tokyo_lat = lat + 0.00010696 * lat - 0.000017467 * lon - 0.004602

    minutes = tokyo_lat * 60
    primary_lat = np.floor(minutes / 40)
    minutes -= primary_lat * 40
    secondary_lat = np.floor(minutes / 5)
    seconds = (minutes - secondary_lat * 5) * 60
    tertiary_lat = np.floor(seconds / 30)
    half_lat = np.floor((seconds - tertiary_lat * 30) / 15)

    degrees = np.floor(tokyo_lon)
    primary_lon = degrees - 100
    minutes = (tokyo_lon - degrees) * 60
    secondary_lon = np.floor(minutes / 7.5)
    seconds = (minutes - secondary_lon * 7.5) * 60
    tertiary_lon = np.floor(seconds / 45)
    half_lon = np.floor((seconds - tertiary_lon * 45) / 22.5)

    code = (
        primary_lat * 10_000_000
        + primary_lon * 100_000
        + secondary_lat * 10_000
        + secondary_lon * 1_000
        + tertiary_lat * 100
        + tertiary_lon * 10
        + (2 * half_lat + half_lon + 1)
    )
    return code.astype(np.uint32)


def seconds_of(function, lat, lon):
    start = time.process_time()
    function(lat, lon)
    return time.process_time() - start


def block(function, lat, lon, runs):
    seconds_of(function, lat, lon)
    runs.extend(seconds_of(function, lat, lon) for _ in range(CALLS_PER_BLOCK))


def main():
    random = np.random.default_rng(20240611)
    lat = np.round(random.uniform(24, 46, COUNT), 6)
    lon = np.round(random.uniform(122, 154, COUNT), 6)

    exact = tolvera.mesh_codes(lat, lon)
    differing = int(np.count_nonzero(numpy_mesh_codes(lat, lon) != exact))

    module_runs, numpy_runs = [], []
    for _ in range(ROUNDS):
        block(tolvera.mesh_codes, lat, lon, module_runs)
        block(numpy_mesh_codes, lat, lon, numpy_runs)

    print(f"positions {COUNT}")
    print(f"runs {len(module_runs)}")
    print(f"tolvera_codes_per_second {COUNT / np.median(module_runs):.0f}")
    print(f"numpy_codes_per_second {COUNT / np.median(numpy_runs):.0f}")
    print(f"numpy_codes_differing {differing}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
