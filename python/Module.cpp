// tolvera._core: the Python face of the batch code (python/Positions.h, python/FactorTable.h).
// Everything here is about Python objects: turning what the caller passes into contiguous NumPy
// arrays, shaping the results, and the docstrings. The work runs without the GIL.

#include "hazard/ServiceSettings.h"
#include "mesh/TableLocation.h"
#include "python/FactorTable.h"
#include "python/Positions.h"
#include "python/SiteList.h"
#include "rtl/SystemError.h"
#include "sites/AddressText.h"
#include "sites/GeocodeCache.h"
#include "sites/PlaneCoordinates.h"

#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace py::literals;

namespace {

using PyTolvera::CoordinateType;

// c_style gives one row-major run, so that a flat index means the same element in the inputs and
// in the results. forcecast lets NumPy convert the element type even where that loses digits, so
// the functions below look at the dtype before they convert.
constexpr auto Contiguous = py::array::c_style | py::array::forcecast;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// np.asarray(value): anything NumPy can view as an array (a ragged list raises its ValueError).
py::array AsArray(py::handle value) {
    return py::module_::import("numpy").attr("asarray")(value);
}

// A scalar has no dimensions and gives an empty shape; a result array made from it is a scalar
// array again, with one element.
std::vector<py::ssize_t> ShapeOf(const py::array& array) {
    return std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim());
}

// Does not return, so the code after a call runs for numeric arrays only.
[[noreturn]] void NotNumbers(const char* what, const py::array& array) {
    throw py::type_error(std::string(what) + " must be numbers, not an array of " +
                         py::str(array.dtype()).cast<std::string>());
}

// One coordinate as a contiguous array of float32, float64 or long double. float32 and float64
// are read where they lie; other numbers (integers, float16) go through NumPy's exact cast to
// long double, so that each is rounded to float32 only once.
struct Coordinates {
    py::array Array; // holds the data
    // View.Data points into Array's buffer. Copying or moving the struct keeps it valid, because
    // Array is a counted reference to the same NumPy object; replacing Array alone would leave the
    // pointer behind.
    PyTolvera::CoordinateArray View;
};

// Picks the element type from the dtype's kind and size, then lets the array_t constructor do the
// conversion. An array that already has the type and layout is used without a copy; a strided or
// byte-swapped one is copied into a plain run.
Coordinates CoordinatesOf(py::handle value, const char* what) {
    const py::array array = AsArray(value);
    const py::dtype dtype = array.dtype();
    const char kind = dtype.kind();
    // Only floats, signed and unsigned integers pass: arrays of bool, complex, str or object are
    // refused. An empty list passes, since NumPy makes it float64.
    if (kind != 'f' && kind != 'i' && kind != 'u')
        NotNumbers(what, array);
    Coordinates result;
    if (kind == 'f' && dtype.itemsize() == 4) {
        result.Array = py::array_t<float, Contiguous>(array);
        result.View.Type = CoordinateType::Float32;
    } else if (kind == 'f' && dtype.itemsize() == 8) {
        result.Array = py::array_t<double, Contiguous>(array);
        result.View.Type = CoordinateType::Float64;
    } else {
        result.Array = py::array_t<long double, Contiguous>(array);
        result.View.Type = CoordinateType::LongDouble;
    }
    // Taken from the converted array, not from the input, whose elements may have another type or
    // lie apart.
    result.View.Data = result.Array.data();
    return result;
}

struct Positions {
    Coordinates Lat, Lon;
    std::vector<py::ssize_t> Shape;
    std::size_t Count = 0;
};

// The shapes must be equal; nothing is broadcast. Shapes (3,) and (1,) raise ValueError, and so
// does a list paired with a scalar.
Positions PositionsOf(py::handle lat, py::handle lon) {
    Positions positions{CoordinatesOf(lat, "lat"), CoordinatesOf(lon, "lon"), {}, 0};
    positions.Shape = ShapeOf(positions.Lat.Array);
    if (ShapeOf(positions.Lon.Array) != positions.Shape)
        throw py::value_error("lat and lon must have the same shape, not " +
                              py::str(positions.Lat.Array.attr("shape")).cast<std::string>() +
                              " and " +
                              py::str(positions.Lon.Array.attr("shape")).cast<std::string>());
    // One count serves both coordinates because their shapes were found equal: shape (2, 3) gives
    // 6, a scalar 1, an empty array 0.
    positions.Count = static_cast<std::size_t>(positions.Lat.Array.size());
    return positions;
}

// An array of str of the positions' shape: each position's message, "" where it has a code.
py::array Messages(const Positions& positions, const PyTolvera::PositionFault* faults) {
    // np.full lays its elements out in row-major order, as the coordinate arrays are, so item i
    // belongs to position i. Everything here makes Python objects, so the caller must hold the
    // GIL.
    py::array messages = py::module_::import("numpy").attr("full")(
        py::tuple(py::cast(positions.Shape)), "", "dtype"_a = "object");
    // An object array holds one reference per element: swap the "" for the message.
    auto** items = static_cast<PyObject**>(messages.mutable_data());
    for (std::size_t i = 0; i < positions.Count; ++i) {
        if (faults[i] == PyTolvera::PositionFault::None)
            continue;
        // The text is built before the slot is touched: if building it throws, the slot still owns
        // its "" and the array can be destroyed normally.
        py::str message(
            Utf8(PyTolvera::PositionMessage(positions.Lat.View, positions.Lon.View, i, faults[i])));
        // The slot's own reference to "" is given up, and release() hands the new string's
        // reference to the array without counting it twice.
        Py_DECREF(items[i]);
        items[i] = message.release().ptr();
    }
    return messages;
}

// Python objects are made only while the GIL is held: the result arrays before the conversion, the
// messages and the tuple after it. In between, the work sees nothing but raw pointers into arrays
// that the locals here keep alive.
py::object ToTokyo(py::handle lat, py::handle lon, bool errors) {
    const Positions positions = PositionsOf(lat, lon);
    py::array_t<float> tokyoLat(positions.Shape), tokyoLon(positions.Shape);
    // Stays null unless errors are asked for, so faults.get() passes either the buffer or a null
    // pointer and one call serves both cases.
    std::unique_ptr<PyTolvera::PositionFault[]> faults;
    if (errors)
        faults = std::make_unique<PyTolvera::PositionFault[]>(positions.Count);
    {
        py::gil_scoped_release unlocked;
        // The braces fill the outputs in the order codes, Tokyo latitude, Tokyo longitude, faults;
        // null stands for an output that is not wanted, here the codes.
        PyTolvera::LocatePositions(
            positions.Lat.View, positions.Lon.View, positions.Count,
            {nullptr, tokyoLat.mutable_data(), tokyoLon.mutable_data(), faults.get()});
    }
    if (!errors)
        return py::make_tuple(tokyoLat, tokyoLon);
    return py::make_tuple(tokyoLat, tokyoLon, Messages(positions, faults.get()));
}

// Takes the same path as ToTokyo, but fills the code output and leaves the two Tokyo coordinates
// null.
py::object MeshCodes(py::handle lat, py::handle lon, bool errors) {
    const Positions positions = PositionsOf(lat, lon);
    py::array_t<std::uint32_t> codes(positions.Shape);
    std::unique_ptr<PyTolvera::PositionFault[]> faults;
    if (errors)
        faults = std::make_unique<PyTolvera::PositionFault[]>(positions.Count);
    {
        py::gil_scoped_release unlocked;
        // The outputs have no names here, so their order matters: codes first, faults last.
        PyTolvera::LocatePositions(positions.Lat.View, positions.Lon.View, positions.Count,
                                   {codes.mutable_data(), nullptr, nullptr, faults.get()});
    }
    if (!errors)
        return codes;
    return py::make_tuple(codes, Messages(positions, faults.get()));
}

// Codes as the table reads them: a code is an integer from 0 to 2^32 - 1 (0 and numbers outside
// the table's range hold no record); NaN, a missing code in a pandas column, is no code.
struct Codes {
    std::vector<std::uint32_t> Values;
    // A plain bool array rather than std::vector<bool>, which packs its elements into bits and has
    // no bool pointer to hand to FactorTable::Factors. Entry i says whether Values[i] is a code at
    // all.
    std::unique_ptr<bool[]> Valid;
};

// Float codes: float64 (or wider) holding whole numbers exactly. A narrower float cannot hold
// every nine-digit code (float32 rounds 533945183 to 533945184, a neighbouring square's code),
// and a fraction or a number out of range is no code of any square: both are refused rather than
// looked up as some other code.
void ReadFloatCodes(const py::array& array, std::size_t count, Codes& codes) {
    // Judged by the type alone, before any value is read, so even an empty float32 array is
    // refused.
    if (array.dtype().itemsize() < 8)
        throw py::type_error("codes of " + std::string(py::str(array.dtype())) +
                             " cannot hold every half-mesh code exactly: give integers (uint32, "
                             "as mesh_codes returns them) or float64");
    const py::array_t<double, Contiguous> values(array);
    const double* data = values.data();
    for (std::size_t i = 0; i < count; ++i) {
        const double value = data[i];
        // NaN has to be picked out first: it fails every comparison, so the range test below would
        // raise for it. Its entry in Values keeps the 0 it was created with.
        if (std::isnan(value)) {
            codes.Valid[i] = false;
            continue;
        }
        // 533945252.0 passes; 533945252.5 fails the trunc test, -1.0 and 4294967296.0 the range.
        // The test must come before the cast, because converting a double outside the range of
        // uint32 is undefined in C++.
        if (!(value >= 0 && value <= double(UINT32_MAX) && value == std::trunc(value)))
            throw py::value_error("codes[" + std::to_string(i) +
                                  "] = " + std::string(py::str(py::float_(value))) +
                                  " is no half-mesh code: a code is a whole number from 0 to "
                                  "4294967295 (or NaN for none)");
        codes.Valid[i] = true;
        codes.Values[i] = static_cast<std::uint32_t>(value);
    }
}

// Integers that do not fit 32 bits are marked as no code and end as NaN in the result; they do not
// raise, as floats out of range do. For example, -1 and 5000000000 both give NaN.
void ReadIntegerCodes(const py::array& array, std::size_t count, Codes& codes) {
    if (array.dtype().kind() == 'u') {
        // Widened to 64 bits before the range test: cut to 32 bits first, 4294967296 would become
        // 0 and pass as a code.
        const py::array_t<std::uint64_t, Contiguous> values(array);
        const std::uint64_t* data = values.data();
        for (std::size_t i = 0; i < count; ++i) {
            codes.Valid[i] = data[i] <= UINT32_MAX;
            codes.Values[i] = codes.Valid[i] ? static_cast<std::uint32_t>(data[i]) : 0;
        }
        return;
    }
    // Signed input goes through int64, so that a negative number stays negative and is caught by
    // the test for 0.
    const py::array_t<std::int64_t, Contiguous> values(array);
    const std::int64_t* data = values.data();
    for (std::size_t i = 0; i < count; ++i) {
        codes.Valid[i] = data[i] >= 0 && data[i] <= INT64_C(0xffffffff);
        codes.Values[i] = codes.Valid[i] ? static_cast<std::uint32_t>(data[i]) : 0;
    }
}

// Sorts the codes by dtype into one of the two readers, which leave 32-bit values and validity
// flags for FactorTable::Factors. The result has the input's shape, so a single code gives a
// scalar array.
py::array_t<double> Factors(PyTolvera::FactorTable& table, py::handle value) {
    const py::array array = AsArray(value);
    const char kind = array.dtype().kind();
    const auto count = static_cast<std::size_t>(array.size());
    // Both arrays start zeroed: every entry is value 0 and not valid until a reader sets it.
    Codes codes{std::vector<std::uint32_t>(count), std::make_unique<bool[]>(count)};
    if (kind == 'i' || kind == 'u') {
        ReadIntegerCodes(array, count, codes);
    } else if (kind == 'f') {
        ReadFloatCodes(array, count, codes);
    } else {
        NotNumbers("codes", array);
    }
    // Allocated before the GIL is let go, since making an array needs it.
    py::array_t<double> factors(ShapeOf(array));
    {
        // The call may wait for the table's mutex and for the file lock; with the GIL held, every
        // other Python thread would stand still for that time. If it throws, unwinding takes the
        // GIL back before the error is turned into a Python exception.
        py::gil_scoped_release unlocked;
        table.Factors(codes.Values.data(), codes.Valid.get(), count, factors.mutable_data());
    }
    return factors;
}

// Where the window's program lives, as the package knows it (tolvera/_places.py: the build
// folder's bin/ in the build tree, lib/tolvera/ when installed).
QString ProgramFolder() {
    // The attribute is read anew on each call. fsencode and decodeName carry the name across as
    // file system bytes, just as PathOf does.
    const auto folder = py::module_::import("tolvera._places").attr("PROGRAM_FOLDER");
    return QFile::decodeName(QByteArray::fromStdString(
        py::module_::import("os").attr("fsencode")(folder).cast<std::string>()));
}

// For an object that is no path, such as a number, os.fsencode raises TypeError, which reaches the
// caller as it is.
QString PathOf(py::handle path) {
    // os.fsencode takes str, bytes and path-like objects, and gives back the bytes of the name
    // as the file system has them.
    return QFile::decodeName(QByteArray::fromStdString(
        py::module_::import("os").attr("fsencode")(path).cast<std::string>()));
}

// Everything that needs Python, such as finding the program folder and converting the path, comes
// before the GIL is released. The open and the check of the table then run without it.
std::unique_ptr<PyTolvera::FactorTable> OpenTable(py::object path, double lockWait) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound also keeps the conversion to milliseconds small: 3600 gives 3,600,000.
    if (!(lockWait >= 0 && lockWait <= 3600))
        throw py::value_error("lock_wait must be from 0 to 3600 seconds");
    // With no path given and no table in any of the places, DefaultTablePath raises EFOpenError,
    // which the module's translator turns into OSError.
    const QString file =
        path.is_none() ? PyTolvera::DefaultTablePath(ProgramFolder()) : PathOf(path);
    // Rounded to the nearest millisecond: 0.25 becomes 250, and 0.0004 becomes 0, which means no
    // waiting.
    const auto wait = std::chrono::milliseconds(std::llround(lockWait * 1000));
    // Lives until the function returns, so the GIL is back only after the table is built or its
    // constructor has thrown.
    py::gil_scoped_release unlocked;
    return std::make_unique<PyTolvera::FactorTable>(file, wait);
}

// A site list looked up whole: its result as UTF-8 CSV bytes (tolvera.read_sites reads them).
// The places' options as tolvera-lookup takes them (--geocode, --datum, --plane, --min-level),
// with the address search of the user's settings, its cache, and the tool's pace.
void ChoosePlaces(py::object geocode, py::object datum, py::object plane, py::object minLevel,
                  Sites::BatchOptions& options) {
    // None leaves the default of BatchOptions in place, here and for each option below, so "not
    // given" stays distinct from False.
    if (!geocode.is_none())
        options.Columns.Geocode =
            geocode.cast<bool>() ? Sites::GeocodeChoice::On : Sites::GeocodeChoice::Off;
    if (!datum.is_none()) {
        // str() comes first, so an object whose text is one of the two names is accepted as well.
        // The comparison is exact: "WGS84" raises ValueError.
        const std::string name = py::str(datum).cast<std::string>();
        if (name != "wgs84" && name != "tokyo")
            throw py::value_error("datum takes 'wgs84' or 'tokyo'");
        options.Places.ListDatum = name == "tokyo" ? Sites::Datum::Tokyo : Sites::Datum::Wgs84;
    }
    if (!plane.is_none()) {
        // Going through str() lets a caller give the zone as a number or as text: 9 arrives as
        // "9". ZoneNamed's 0 means that the text names no zone.
        options.Columns.PlaneZone =
            Sites::ZoneNamed(QString::fromStdString(py::str(plane).cast<std::string>()));
        if (options.Columns.PlaneZone == 0)
            throw py::value_error("plane takes a zone of the plane coordinates, 1 to 19 (or "
                                  "'I' to 'XIX')");
    }
    if (!minLevel.is_none()) {
        // An empty optional means that the name is no known level, and raises instead of quietly
        // keeping the default.
        const std::optional<Sites::GeocodeLevel> level =
            Sites::LevelNamed(py::str(minLevel).cast<std::string>());
        if (!level)
            throw py::value_error("min_level takes 番地/号 (block), 丁目 (chome), 町字 (town), "
                                  "市区町村 (municipality) or 都道府県 (prefecture)");
        options.Places.Geocoding.MinLevel = *level;
    }
    // The search address and the cache path are set on every call, whatever was chosen for
    // geocode.
    options.Places.Geocoding.SearchUrl = Hazard::AddressSearchUrl();
    options.Places.CachePath = Sites::DefaultGeocodeCachePath();
}

// Turns the Python arguments into BatchOptions, runs the whole lookup without the GIL and hands
// back its CSV. Bad arguments raise before the list is looked up; failures of the lookup itself
// come back in the result and are raised at the end.
py::bytes LookUpList(py::handle path, py::object table, py::object lat, py::object lon,
                     py::object headerRow, py::object sheet, py::object geocode, py::object datum,
                     py::object plane, py::object minLevel) {
    const QString file = PathOf(path);
    QString tablePath;
    // Three cases: None searches the usual places, False leaves the path empty, and anything else
    // is taken as a path, so True raises TypeError in PathOf. FindTable is used rather than
    // DefaultTablePath because it returns an empty path, where the other raises, when there is no
    // table.
    if (table.is_none())
        tablePath = TolveraUnit::FindTable(ProgramFolder()); // none found: no factors
    else if (!(py::isinstance<py::bool_>(table) && !table.cast<bool>()))
        tablePath = PathOf(table);
    Sites::BatchOptions options;
    ChoosePlaces(geocode, datum, plane, minLevel, options);
    // Both or neither must be given, so that one chosen column is never paired with one left to
    // the default.
    if (lat.is_none() != lon.is_none())
        throw py::value_error("lat and lon go together");
    if (!lat.is_none()) {
        options.Columns.Latitude = py::str(lat).cast<std::string>();
        options.Columns.Longitude = py::str(lon).cast<std::string>();
    }
    if (!headerRow.is_none()) {
        const long row = headerRow.cast<long>();
        // Checked while the number is still signed: as a std::size_t, -1 would become a huge row
        // number.
        if (row < 1)
            throw py::value_error("header_row counts rows from 1");
        options.Columns.HeaderRow = static_cast<std::size_t>(row);
    }
    // Left unset when no sheet was named, which keeps that case apart from an empty name.
    std::optional<std::string> sheetChoice;
    if (!sheet.is_none())
        sheetChoice = py::str(sheet).cast<std::string>();
    const std::string name = QFile::encodeName(file).toStdString();
    // Declared outside the block so that it outlives the release: the errors and bytes made from
    // it below need the GIL again.
    PyTolvera::SiteListResult result;
    {
        py::gil_scoped_release unlocked;
        result = PyTolvera::LookUpSiteList(name, tablePath, options, sheetChoice);
    }
    // An error whose ColumnsUnfit flag is set becomes ValueError; any other becomes OSError, with
    // the file's name put in front.
    if (!result.Error.isEmpty()) {
        if (result.ColumnsUnfit)
            throw py::value_error(Utf8(result.Error));
        PyErr_SetString(PyExc_OSError, Utf8(file + QStringLiteral(": ") + result.Error).c_str());
        // error_already_set picks up the Python error that the line before has set and carries it
        // through the C++ frames to the caller.
        throw py::error_already_set();
    }
    // bytes and not str: the CSV is passed on undecoded, and the Python side reads it as UTF-8.
    return py::bytes(result.Csv);
}

const char ModuleDoc[] = R"(The compiled part of the package tolvera; use the package.)";

const char ToTokyoDoc[] = R"(to_tokyo(lat, lon, *, errors=False)

The Tokyo Datum positions of WGS 84 positions, as the Tolvera window converts them, digit for
digit.

lat, lon: latitudes and longitudes in decimal degrees (WGS 84, north and east positive), anything
    NumPy can view as arrays of numbers of one shape: lists, NumPy arrays, pandas columns. Each
    value is narrowed to float32 once, as the window holds a typed number (float32 input is
    taken as it is).
errors: also return why a position has no Tokyo position.

Returns (tokyo_lat, tokyo_lon), two float32 arrays of that shape, or with errors=True
(tokyo_lat, tokyo_lon, errors), errors an array of str: "" where the position has a Tokyo
position. A position that gets no half-mesh code gets NaN: one outside Japan as tolvera-lookup
judges it (latitude 20 to 46, longitude 122 to 154; NaN is outside), or a coordinate beyond the
float32 range. One bad position never fails the call.

Raises TypeError when the input is not numbers, ValueError when lat and lon differ in shape.)";

const char MeshCodesDoc[] = R"(mesh_codes(lat, lon, *, errors=False)

The 9-digit 500 m half-mesh codes (JIS X 0410, in the Tokyo Datum) of WGS 84 positions, exactly
as the Tolvera window computes them: float32 values, each step in x87 extended precision.

lat, lon: as for to_tokyo (each value narrowed to float32 once).
errors: also return why a position has no code.

Returns a uint32 array of the positions' shape, or with errors=True (codes, errors), errors an
array of str: "" where the position has a code. A position outside Japan as tolvera-lookup
judges it (latitude 20 to 46, longitude 122 to 154), or with a coordinate beyond the float32
range, gets code 0 and its message in English ("... is outside Japan (...): a minus sign too
many?", "Floating point overflow"). One bad position never fails the call.

Raises TypeError when the input is not numbers, ValueError when lat and lon differ in shape.

>>> tolvera.mesh_codes([35.6895], [139.6917])
array([533945252], dtype=uint32))";

// The default of 3.0 and the limits 0 and 3600 are only text here. The binding takes its default
// from TMeshTable::DefaultLockWait and OpenTable enforces the limits, so a change there has to be
// repeated in this string.
const char TableDoc[] = R"(Table(path=None, lock_wait=3.0)

The local amplification table 500Mesh.dat, kept open until close() or the end of a with block:

    with tolvera.Table() as table:
        factors = table.factors(tolvera.mesh_codes(lat, lon))

path: the table's file (str, bytes or a path-like object). None: where the window looks for it,
    beside the installed program (lib/tolvera/), then the user's data folder
    (~/.local/share/Tolvera/500Mesh.dat); tolvera.table_places() lists them.
lock_wait: seconds that opening the table and each read wait while a lookup of the window holds
    the table's lock (from 0 to 3600).

The table is locked only while a call reads it (as tolvera-lookup does), so a window running
beside a Python program is never locked out between calls.

Raises OSError with the window's message ("ファイル ... は開けません。 ...") when the table is
missing, cannot be read, or is held by a lookup for longer than lock_wait, and OSError when the
file is no whole table (786,400,002 bytes; tolvera-mktable builds one).)";

// The rules for float codes described here are enforced by ReadFloatCodes, and the conversion to
// factors by FactorTable::Factors; keep the three in step.
const char FactorsDoc[] = R"(factors(codes)

The ground amplification factors that the table holds for half-mesh codes.

codes: the codes as numbers, anything NumPy can view as an array of them (the uint32 array of
    mesh_codes, a pandas column of integers, or of floats with NaN where a code is missing).

Returns a float64 array of the codes' shape: the record / 10000, or NaN where the table holds no
data: a record of 0, no record (a code outside 302200001 to 695400001, 0 included), or no code
(NaN). Float codes must be float64 holding whole numbers: a float32 array raises TypeError (it
cannot hold every nine-digit code exactly, and would name a neighbouring square), and a negative
number, a fraction or a number beyond 4294967295 raises ValueError.

Waits up to lock_wait while a lookup of the window holds the table's lock, then raises OSError
with the window's message for a table in use, and OSError when the table ends before a code's
record (it was cut after it was opened). Raises TypeError when codes are not numbers,
ValueError when the table is closed.)";

const char TablePlacesDoc[] = R"(table_places()

The places where Table() looks for 500Mesh.dat, in order: beside the installed program, then
the user's data folder.)";

} // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = ModuleDoc;
    m.attr("__version__") = TOLVERA_VERSION;
    // The interpreter takes only its character set from the environment: the system's texts in
    // the module's messages ("No such file or directory") are to be in the user's language too.
    SysUtils::DescribeErrorsInEnvironmentLanguage();

    // Maps the program's own exceptions to Python's. Whatever no handler here catches, such as
    // py::value_error, leaves the lambda again and pybind11 offers it to the translators
    // registered earlier.
    py::register_exception_translator([](std::exception_ptr fault) {
        try {
            if (fault)
                std::rethrow_exception(fault);
        } catch (const EFOpenError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const PyTolvera::ETableRefused& error) {
            // ETableRefused and ETableClosed derive from Exception, so their handlers must stand
            // before the one for Exception, which would otherwise take them and raise
            // RuntimeError.
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const PyTolvera::ETableClosed& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const Exception& error) {
            PyErr_SetString(PyExc_RuntimeError, error.what());
        }
    });

    m.def("look_up_list", &LookUpList, "The site list's result as UTF-8 CSV; use read_sites.",
          "path"_a, "table"_a = py::none(), "lat"_a = py::none(), "lon"_a = py::none(),
          "header_row"_a = py::none(), "sheet"_a = py::none(), "geocode"_a = py::none(),
          "datum"_a = py::none(), "plane"_a = py::none(), "min_level"_a = py::none());
    // kw_only() makes errors a keyword argument: to_tokyo(lat, lon, True) raises TypeError.
    m.def("to_tokyo", &ToTokyo, ToTokyoDoc, "lat"_a, "lon"_a, py::kw_only(), "errors"_a = false);
    m.def("mesh_codes", &MeshCodes, MeshCodesDoc, "lat"_a, "lon"_a, py::kw_only(),
          "errors"_a = false);
    m.def(
        "table_places",
        [] {
            // pybind11/stl.h turns the returned vector into a Python list of str, in the order in
            // which the places are tried.
            std::vector<std::string> places;
            for (const QString& place : PyTolvera::DefaultTablePlaces(ProgramFolder()))
                places.push_back(Utf8(place));
            return places;
        },
        TablePlacesDoc);

    // py::init takes OpenTable as a factory, and the unique_ptr it returns becomes the object's
    // holder. The default wait is converted to seconds as a double, the unit OpenTable expects.
    py::class_<PyTolvera::FactorTable>(m, "Table", TableDoc)
        .def(py::init(&OpenTable), "path"_a = py::none(),
             "lock_wait"_a =
                 std::chrono::duration<double>(TolveraUnit::TMeshTable::DefaultLockWait).count())
        .def("factors", &Factors, FactorsDoc, "codes"_a)
        .def(
            "close",
            [](PyTolvera::FactorTable& table) {
                // Close waits for a read running in another thread; holding the GIL meanwhile
                // would stop all Python threads.
                py::gil_scoped_release unlocked;
                table.Close();
            },
            "Lets the table go; later reads raise ValueError. Closing twice does nothing.")
        .def_property_readonly(
            "path", [](const PyTolvera::FactorTable& table) { return Utf8(table.Path()); },
            "The table's full path.")
        .def_property_readonly(
            "closed",
            [](PyTolvera::FactorTable& table) {
                // Even this question takes the table's mutex and can wait for a read, hence the
                // release.
                py::gil_scoped_release unlocked;
                return table.Closed();
            },
            "Whether close() was called.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__",
             [](PyTolvera::FactorTable& table, py::args) {
                 // The exception details passed by the with statement are ignored and None is
                 // returned, so an error raised inside the block goes on to the caller.
                 py::gil_scoped_release unlocked;
                 table.Close();
             })
        .def("__repr__", [](PyTolvera::FactorTable& table) {
            // The lambda is called on the spot and limits the release to the question: the GIL is
            // back before py::repr makes Python objects.
            const bool closed = [&] {
                py::gil_scoped_release unlocked;
                return table.Closed();
            }();
            // py::repr quotes and escapes the path, giving for example <tolvera.Table
            // '/data/500Mesh.dat' closed>.
            return "<tolvera.Table " + py::repr(py::str(Utf8(table.Path()))).cast<std::string>() +
                   (closed ? " closed>" : ">");
        });
}
