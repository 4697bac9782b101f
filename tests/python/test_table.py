"""tolvera.Table: factors as tolvera-lookup reads them, NaN where the table holds no data, the
tables it refuses, where it looks by default, and its lock, which a lookup of the window takes."""

import fcntl
import os
import re
import subprocess
import sys
import threading

import numpy as np
import pandas as pd
import pytest
from conftest import FIRST_CODE, FULL_TABLE_SIZE, LAST_CODE, write_table

import tolvera

TOKYO_STATION = 533945252  # the code of 35.6895, 139.6917


@pytest.fixture
def table_path(tmp_path):
    return write_table(
        tmp_path / "500Mesh.dat",
        {
            TOKYO_STATION: 12345,
            TOKYO_STATION + 1: 0,  # a record of 0: no data
            TOKYO_STATION + 2: 10000,
            FIRST_CODE: 1,
            LAST_CODE: 65535,
        },
    )


def test_factors_and_no_data(table_path):
    codes = [
        TOKYO_STATION,
        TOKYO_STATION + 1,
        TOKYO_STATION + 2,
        TOKYO_STATION + 3,  # never written: 0
        FIRST_CODE,
        LAST_CODE,
        LAST_CODE + 1,  # no record
        FIRST_CODE - 1,
        0,  # no code
        -TOKYO_STATION,
        2**32 + TOKYO_STATION,
    ]
    expected = [1.2345, np.nan, 1.0, np.nan, 0.0001, 6.5535, np.nan, np.nan, np.nan, np.nan, np.nan]
    with tolvera.Table(table_path) as table:
        factors = table.factors(codes)
        assert factors.dtype == np.float64
        np.testing.assert_array_equal(factors, expected)
        # The codes as mesh_codes gives them, as a pandas column, as floats with a missing code.
        np.testing.assert_array_equal(table.factors(np.uint32(codes[:3])), expected[:3])
        np.testing.assert_array_equal(table.factors(pd.Series(codes[:3])), expected[:3])
        np.testing.assert_array_equal(
            table.factors([float(TOKYO_STATION), np.nan, float(TOKYO_STATION + 2)]),
            [1.2345, np.nan, 1.0],
        )
        assert table.factors(np.array([[TOKYO_STATION]])).shape == (1, 1)
        # A code written as text (a sheet's text cell) is that code; other text is no code.
        np.testing.assert_array_equal(
            table.factors([str(TOKYO_STATION), "not a code"]), [1.2345, np.nan]
        )


@pytest.mark.parametrize(
    "codes, error",
    [
        # float32 rounds 533945183 to 533945184, the code of the square beside it.
        (np.array([533945183], dtype=np.float32), TypeError),
        (np.array([TOKYO_STATION], dtype=np.float16), TypeError),
        ([TOKYO_STATION + 0.5], ValueError),
        ([float(TOKYO_STATION), -1.0], ValueError),
        ([np.inf], ValueError),
        ([-np.inf], ValueError),
        ([2.0**32], ValueError),
        ([1e300], ValueError),
    ],
    ids=["float32", "float16", "fraction", "negative", "inf", "-inf", "2**32", "1e300"],
)
def test_float_codes_that_are_no_code_are_refused(table_path, codes, error):
    with tolvera.Table(table_path) as table:
        with pytest.raises(error):
            table.factors(codes)
        # The table is still good for the next call.
        np.testing.assert_array_equal(table.factors([TOKYO_STATION]), [1.2345])


def test_a_table_cut_while_open_is_an_error_not_no_data(table_path):
    with tolvera.Table(table_path) as table:
        os.truncate(table_path, FULL_TABLE_SIZE // 2)
        # Before the cut, as before; beyond it, no factor can be told: an error, not sea.
        np.testing.assert_array_equal(table.factors([FIRST_CODE]), [0.0001])
        with pytest.raises(OSError, match="cut"):
            table.factors([TOKYO_STATION, LAST_CODE])


def test_factors_agree_with_lookup(lookup, tmp_path):
    random = np.random.default_rng(99)
    lat = random.integers(24_000_000, 46_000_000, 5000)
    lon = random.integers(122_000_000, 154_000_000, 5000)
    lat_texts = [f"{v // 1000000}.{v % 1000000:06d}" for v in lat]
    lon_texts = [f"{v // 1000000}.{v % 1000000:06d}" for v in lon]
    codes = tolvera.mesh_codes([float(t) for t in lat_texts], [float(t) for t in lon_texts])
    # Every third site's square has a factor, every seventh a record of 0.
    records = {int(code): (i * 37) % 65535 + 1 for i, code in enumerate(codes[::3])}
    records.update({int(code): 0 for code in codes[::7]})
    path = write_table(tmp_path / "500Mesh.dat", records)
    found = lookup(list(zip(lat_texts, lon_texts)), table=path)
    with tolvera.Table(path) as table:
        factors = table.factors(codes)
    np.testing.assert_array_equal(factors, [row.factor for row in found])
    assert [row.status for row in found] == [
        "no_data" if np.isnan(f) else "ok" for f in factors
    ]
    assert 0 < np.count_nonzero(np.isnan(factors)) < len(factors)


def write_text(path, text):
    path.write_text(text)
    return str(path)


@pytest.mark.parametrize(
    "make, reason",
    [
        (lambda d: str(d / "missing.dat"), "No such file or directory"),
        (lambda d: str(d), "Is a directory"),
        (lambda d: write_table(d / "short.dat", {}, FULL_TABLE_SIZE - 2), "cut short"),
        (lambda d: write_table(d / "long.dat", {}, FULL_TABLE_SIZE + 2), "not a table"),
        (lambda d: write_table(d / "empty.dat", {}, 0), "the file is empty"),
        (lambda d: write_text(d / "sites.csv", "# CODE, JCODE, AVS, ARV\n"), "holds text"),
    ],
)
def test_files_that_are_no_table_are_refused(tmp_path, make, reason):
    path = make(tmp_path)
    with pytest.raises(OSError) as refusal:
        tolvera.Table(path)
    message = str(refusal.value)
    assert reason in message
    assert os.path.abspath(path) in message
    if reason in ("No such file or directory", "Is a directory"):
        # The window's own message.
        assert message.startswith(f"ファイル {os.path.abspath(path)} は開けません。 ")


def hold_lock(path):
    """A lookup of the window: the table opened and locked exclusively."""
    holder = os.open(path, os.O_RDONLY)
    fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
    return holder


def in_use_message(path):
    return f"ファイル {path} は開けません。 the file is in use by another process "


def test_the_lock_is_free_between_calls_and_a_lookup_holding_it_is_waited_for(table_path):
    with tolvera.Table(table_path, lock_wait=0.2) as table:
        assert table.factors([TOKYO_STATION])[0] == 1.2345
        # Between calls a lookup of the window takes the lock at once.
        holder = hold_lock(table_path)
        try:
            with pytest.raises(OSError) as busy:
                table.factors([TOKYO_STATION])
            assert str(busy.value) == in_use_message(table_path)
            with pytest.raises(OSError) as busy:
                tolvera.Table(table_path, lock_wait=0.1)
            assert str(busy.value) == in_use_message(table_path)
        finally:
            os.close(holder)
        assert table.factors([TOKYO_STATION])[0] == 1.2345

    with tolvera.Table(table_path, lock_wait=60) as table:
        holder = hold_lock(table_path)
        # Released by another Python thread while the call waits, which it can only do because
        # the call waits without the GIL.
        release = threading.Timer(0.3, os.close, [holder])
        release.start()
        try:
            assert table.factors([TOKYO_STATION])[0] == 1.2345
        finally:
            release.join()


def open_descriptors_to(path):
    found = 0
    for entry in os.listdir("/proc/self/fd"):
        try:
            found += os.readlink(f"/proc/self/fd/{entry}") == path
        except OSError:
            pass
    return found


def test_the_table_stays_open_until_closed(table_path):
    table = tolvera.Table(table_path)
    assert table.path == table_path and not table.closed
    assert open_descriptors_to(table_path) == 1
    with table:
        table.factors([TOKYO_STATION])
    assert table.closed and open_descriptors_to(table_path) == 0
    with pytest.raises(ValueError):
        table.factors([TOKYO_STATION])
    table.close()
    assert "closed" in repr(table)


@pytest.mark.parametrize("wait", [-1, float("nan"), 3601])
def test_lock_wait_out_of_range_is_refused(table_path, wait):
    with pytest.raises(ValueError):
        tolvera.Table(table_path, lock_wait=wait)


def test_build_tree_module_looks_beside_the_build_trees_program():
    program = os.path.join(os.environ["TOLVERA_BUILD_DIR"], "bin")
    assert tolvera.table_places()[0] == os.path.join(program, "500Mesh.dat")


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """The package installed by cmake into a temporary prefix."""
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(
        [
            os.environ["TOLVERA_CMAKE"],
            "--install",
            os.environ["TOLVERA_BUILD_DIR"],
            "--component",
            "python",
            "--prefix",
            str(prefix),
        ],
        check=True,
        capture_output=True,
    )
    return prefix


def installed_table(installed, data_home):
    """Table() in a Python that imports the installed package: its path, or the error."""
    script = (
        "import tolvera\n"
        "assert tolvera.__file__.startswith(%r), tolvera.__file__\n"
        "try:\n"
        "    print(tolvera.Table().path)\n"
        "except OSError as error:\n"
        "    print('OSError', error)\n" % str(installed)
    )
    environment = dict(
        os.environ,
        PYTHONPATH=str(installed / "lib/python3/dist-packages"),
        XDG_DATA_HOME=str(data_home),
    )
    finished = subprocess.run(
        [sys.executable, "-c", script], env=environment, capture_output=True, text=True
    )
    assert finished.returncode == 0, finished.stderr
    return finished.stdout.rstrip("\n")


def test_installed_module_looks_beside_the_program_then_in_the_users_data(installed, tmp_path):
    beside = installed / "lib/tolvera/500Mesh.dat"
    users = tmp_path / "data/Tolvera/500Mesh.dat"
    assert installed_table(installed, tmp_path / "data") == (
        f"OSError ファイル {beside} は開けません。 No such file or directory "
        f"(探した場所: {beside}, {users}) "
    )
    users.parent.mkdir(parents=True)
    write_table(users, {})
    assert installed_table(installed, tmp_path / "data") == str(users)
    beside.parent.mkdir(parents=True)
    write_table(beside, {})
    assert installed_table(installed, tmp_path / "data") == str(beside)


@pytest.mark.parametrize(
    "lang, reason",
    [
        ("C.UTF-8", "No such file or directory"),
        ("ja_JP.UTF-8", "そのようなファイルやディレクトリはありません"),
    ],
)
def test_the_missing_tables_message_is_in_the_users_language(tmp_path, lang, reason):
    """The module's process takes only its character set from the environment; the system's
    text in the message follows the user's messages locale all the same."""
    script = (
        "import tolvera\n"
        "try:\n"
        "    tolvera.Table()\n"
        "except OSError as error:\n"
        "    print(error)\n"
    )
    environment = {
        key: value for key, value in os.environ.items() if key not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")
    }
    environment.update(LANG=lang, XDG_DATA_HOME=str(tmp_path / "data"))
    finished = subprocess.run(
        [sys.executable, "-c", script], env=environment, capture_output=True, text=True
    )
    assert finished.returncode == 0, finished.stderr
    message = finished.stdout.rstrip("\n")
    assert message.startswith("ファイル ") and f"は開けません。 {reason} (探した場所: " in message
    if lang.startswith("ja"):
        # Nothing but the places is Latin text.
        words = re.sub(r"/[^ ,)]*", "", message)
        assert not re.search(r"[A-Za-z]", words), message
