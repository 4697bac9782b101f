/*
 * Presents one list document as a flat Qt table and sorts and filters its rows. Columns run in
 * three blocks: the list's own, those added for converted or looked-up places, and a fixed set
 * added for every list. A column number becomes a value or a header by finding its block and
 * subtracting the block's start. Values are read from the document on each request and no copy is
 * kept, so whoever changes a row's result must announce it through RowsChanged, and another
 * document goes through SetDocument. The filter reads statuses straight from the document, but its
 * sort keys come through the model.
 */
#include "listwindow/ListModel.h"

#include "hazard/ReplyText.h"
#include "listwindow/ListText.h"

#include <QBrush>
#include <QColor>
#include <array>

namespace ListWindow {

namespace {

// Chooses which part of the document CellAsHeld reads for an added column. Only Service goes on to
// use the column's service name.
enum class Added { Code, Factor, Service, Status };

// The pointers refer to string literals, so entries can be handed out without any care for their
// lifetime.
struct AddedColumn {
    Added Kind;
    const char* Service; // the service column shown (Added::Service)
    const char* Japanese;
    const char* English;
    const char* JapaneseTip;
    const char* EnglishTip;
};

// The order here is the order on screen, and Status must stay last because StatusColumn() is
// simply the last column. A service name has to match one of the document's ServiceColumns, else
// its cells stay empty. Keep the array's size equal to the number of entries: a missing entry
// would be zero-filled, that is, a second Code column with null texts.
constexpr std::array<AddedColumn, 12> AddedColumns{{
    {Added::Code, "", "メッシュコード", "Mesh code",
     "500 m 半メッシュ (JIS X 0410) の 9 桁のコード。位置を日本測地系 (Tokyo Datum) "
     "に換算して求めたもの",
     "The 9-digit code of the 500 m half grid square (JIS X 0410) holding the position, after "
     "conversion to the Tokyo Datum"},
    {Added::Factor, "", "500mメッシュ", "500 m mesh",
     "ローカルの表 500Mesh.dat がそのコードに持つ地盤増幅率",
     "The amplification factor the local table 500Mesh.dat holds for the code"},
    {Added::Service, "jshis_v1", "J-SHIS V1", "J-SHIS V1",
     "J-SHIS (地震ハザードステーション) が地盤モデル V1 で返す地盤増幅率",
     "The amplification factor the J-SHIS hazard service gives under its model version 1"},
    {Added::Service, "jshis_v2", "J-SHIS V2", "J-SHIS V2",
     "J-SHIS が地盤モデル V2 で返す地盤増幅率",
     "The amplification factor the J-SHIS hazard service gives under its model version 2"},
    {Added::Service, "jshis_v4", "ARV (2020)", "ARV (2020)",
     "J-SHIS の 2020 年地盤モデルによる表層地盤増幅率 (工学的基盤から地表)",
     "The surface-ground amplification factor of the J-SHIS 2020 ground model"},
    {Added::Service, "jshis_v4_avs", "AVS30 (m/s)", "AVS30 (m/s)",
     "J-SHIS の 2020 年地盤モデルによる地表から 30 m までの平均 S 波速度",
     "The average S-wave velocity of the top 30 m, J-SHIS 2020 ground model"},
    {Added::Service, "jshis_v4_jname", "微地形", "Landform",
     "J-SHIS の 2020 年地盤モデルの微地形区分",
     "The landform class of the J-SHIS 2020 ground model"},
    {Added::Service, "t30_i45_ps", "震度5弱 30年", "30 yr ≥ 5-",
     "J-SHIS 2024 年版: 30 年以内に震度5弱以上となる確率",
     "J-SHIS 2024: probability of seismic intensity 5- or more within 30 years"},
    {Added::Service, "t30_i50_ps", "震度5強 30年", "30 yr ≥ 5+",
     "J-SHIS 2024 年版: 30 年以内に震度5強以上となる確率",
     "J-SHIS 2024: probability of seismic intensity 5+ or more within 30 years"},
    {Added::Service, "t30_i55_ps", "震度6弱 30年", "30 yr ≥ 6-",
     "J-SHIS 2024 年版: 30 年以内に震度6弱以上となる確率",
     "J-SHIS 2024: probability of seismic intensity 6- or more within 30 years"},
    {Added::Service, "t30_i60_ps", "震度6強 30年", "30 yr ≥ 6+",
     "J-SHIS 2024 年版: 30 年以内に震度6強以上となる確率",
     "J-SHIS 2024: probability of seismic intensity 6+ or more within 30 years"},
    {Added::Status, "", "状態", "Status", "この行の結果: OK、データなし、エラー、未照会 (理由つき)",
     "What became of the row: OK, no data, error or not answered, with the reason"},
}};

// The places' columns: the WGS 84 position looked up, then PlaceRows' columns.
constexpr int UsedColumns = 2;

// Zero without places, so that the places' block vanishes and the added columns follow the input
// directly. With four PlaceColumns it is 2 + 4 = 6.
int PlaceColumnCount(const ListDocument& document) {
    return document.HasPlaces() ? UsedColumns + static_cast<int>(document.PlaceColumns().size())
                                : 0;
}

// Header texts for one column of the places' block, found by name and not by position.
struct PlaceHeader {
    const char* Column; // as PlaceRows.h names it
    const char* Japanese;
    const char* English;
    const char* JapaneseTip;
    const char* EnglishTip;
};

// The order here does not matter to the screen: the document's PlaceColumns decide which columns
// appear and where, and PlaceHeaderOf searches this table by name.
constexpr std::array<PlaceHeader, 9> PlaceHeaders{{
    {"lat_used", "使用緯度", "Latitude used",
     "照会に使った緯度 (世界測地系 WGS 84、十進の度): 住所の検索、平面直角座標の換算、日本測地系の"
     "逆換算で得たもの",
     "The latitude looked up (WGS 84, decimal degrees): from the address search, the survey "
     "coordinates or the Tokyo Datum position"},
    {"lon_used", "使用経度", "Longitude used", "照会に使った経度 (世界測地系 WGS 84、十進の度)",
     "The longitude looked up (WGS 84, decimal degrees)"},
    {"geocoded_lat", "検索緯度", "Geocoded latitude", "住所の検索が返した緯度 (JGD2011)",
     "The latitude the address search gave (JGD2011)"},
    {"geocoded_lon", "検索経度", "Geocoded longitude", "住所の検索が返した経度 (JGD2011)",
     "The longitude the address search gave (JGD2011)"},
    {"geocode_match", "一致した住所", "Address matched", "住所の検索が見つけた住所",
     "The address the address search found"},
    {"geocode_level", "一致の細かさ", "Match level",
     "見つけた住所が入力のどこまでと一致したか: 番地/号、丁目、町字、市区町村、都道府県",
     "How much of the address the match covers: block/number, chōme, town, municipality, "
     "prefecture"},
    {"converted_lat", "換算緯度", "Converted latitude",
     "平面直角座標を PROJ で換算した緯度 (JGD2011、倍精度のすべての桁)",
     "The latitude PROJ gave for the survey coordinates (JGD2011, every digit)"},
    {"converted_lon", "換算経度", "Converted longitude",
     "平面直角座標を PROJ で換算した経度 (JGD2011、倍精度のすべての桁)",
     "The longitude PROJ gave for the survey coordinates (JGD2011, every digit)"},
    {"datum", "測地系", "Datum",
     "この行の緯度・経度の測地系: tokyo (日本測地系) または wgs84 (世界測地系)",
     "The datum of the row's latitude and longitude: tokyo or wgs84"},
}};

// `at` counts from the start of the places' block and must be below PlaceColumnCount. Columns 0
// and 1 are the position used, which PlaceColumns does not hold, so column 3 is PlaceColumns()[1].
const PlaceHeader* PlaceHeaderOf(const ListDocument& document, int at) {
    const char* column =
        at == 0   ? "lat_used"
        : at == 1 ? "lon_used"
                  : document.PlaceColumns()[static_cast<std::size_t>(at - UsedColumns)].c_str();
    // Comparing through string_view compares the characters; two plain `const char*` would compare
    // addresses.
    for (const PlaceHeader& header : PlaceHeaders)
        if (std::string_view(header.Column) == column)
            return &header;
    // A column without an entry here still shows its cells, but headerData gives it no title or
    // tip.
    return nullptr;
}

// The word for a row's status, without the reason, which CellAsHeld appends.
QString StatusWord(const ListDocument& document, std::size_t row) {
    const RowResult& result = document.Result(row);
    switch (document.Status(row)) {
    case Sites::RowStatus::Ok:
        // The status Ok alone does not tell whether the service has answered. A row that
        // LookedUp() accepts but that has not been asked reads "not asked"; one it does not accept
        // reads "OK" without any question to the service.
        return result.Asked || !document.Row(row).LookedUp() ? Text("OK", "OK")
                                                             : Text("未照会", "not asked");
    case Sites::RowStatus::NoData:
        return Text("データなし", "no data");
    case Sites::RowStatus::Error:
        return Text("エラー", "error");
    case Sites::RowStatus::Unanswered:
        return Text("未回答", "unanswered");
    }
    return {};
}

// An invalid QColor stands for no background, and data() turns it into an empty QVariant. An Ok
// row that was not asked stays uncoloured even where StatusWord calls it OK.
QColor StatusColour(Sites::RowStatus status, bool asked) {
    switch (status) {
    case Sites::RowStatus::Ok:
        return asked ? QColor(0xe6, 0xf4, 0xe6) : QColor();
    case Sites::RowStatus::NoData:
        return QColor(0xee, 0xee, 0xee);
    case Sites::RowStatus::Error:
        return QColor(0xfb, 0xdc, 0xdc);
    case Sites::RowStatus::Unanswered:
        return QColor(0xfd, 0xf0, 0xd0);
    }
    return {};
}

} // namespace

// The pointer changes between the two reset calls because the new document may have other rows and
// columns, and views must drop their indexes and count again. The model does not own the document:
// it must outlive its use here or be replaced by null first.
void ListModel::SetDocument(ListDocument* document) {
    beginResetModel();
    FDocument = document;
    endResetModel();
}

// A valid parent means a view asks for the children of a cell; a table has none, hence 0.
int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !FDocument ? 0 : static_cast<int>(FDocument->RowCount());
}

// For example, 5 input columns, 6 for places and the 12 added ones make 23: places start at 5, the
// added columns at 11, and the status is column 22.
int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !FDocument
               ? 0
               : FirstAddedColumn() + static_cast<int>(AddedColumns.size());
}

int ListModel::FirstPlaceColumn() const {
    return FDocument ? static_cast<int>(FDocument->ListLayout().Columns) : 0;
}

// Equals FirstPlaceColumn() when the list has no places, which leaves the range between the two
// empty.
int ListModel::FirstAddedColumn() const {
    return FDocument ? FirstPlaceColumn() + PlaceColumnCount(*FDocument) : 0;
}

QString ListModel::Cell(std::size_t row, int column) const {
    return Hazard::WithoutBidiControls(CellAsHeld(row, column));
}

// Requires a document, which data() has checked, and a column below columnCount().
QString ListModel::CellAsHeld(std::size_t row, int column) const {
    const ListDocument& document = *FDocument;
    if (column < FirstPlaceColumn()) {
        const QStringList fields = document.Fields(row);
        // A record may have fewer fields than the layout has columns; the cells it lacks are
        // empty.
        return column < fields.size() ? fields[column] : QString();
    }
    if (column < FirstAddedColumn()) {
        const int at = column - FirstPlaceColumn();
        // The first two columns are latitude, then longitude; the third is the document's place
        // column 0.
        return at < UsedColumns
                   ? document.UsedText(row, at == 1)
                   : document.PlaceText(row, static_cast<std::size_t>(at - UsedColumns));
    }
    const AddedColumn& added = AddedColumns[static_cast<std::size_t>(column - FirstAddedColumn())];
    switch (added.Kind) {
    case Added::Code:
        return document.CodeText(row);
    case Added::Factor:
        return document.FactorText(row);
    case Added::Service: {
        const RowResult& result = document.Result(row);
        const std::optional<std::size_t> at = document.ServiceColumn(added.Service);
        // A value appears only once the row was asked, the column is among those requested and the
        // answer reaches that far. The order matters: `at` is tested before it is dereferenced.
        return result.Asked && at && *at < result.Values.size()
                   ? QString::fromStdString(result.Values[*at])
                   : QString();
    }
    case Added::Status: {
        // Without this a blank row would show a status word, though it has none.
        if (document.Blank(row))
            return {};
        const QString error = document.Error(row);
        return error.isEmpty() ? StatusWord(document, row)
                               : StatusWord(document, row) + QStringLiteral(": ") + error;
    }
    }
    return {};
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!FDocument || !index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Cell(row, index.column());
    case Qt::ToolTipRole:
        // Only the status has a tip, its full text, since the reason can be longer than the column
        // is wide.
        return index.column() == StatusColumn() ? QVariant(Cell(row, index.column())) : QVariant();
    case Qt::BackgroundRole: {
        if (FDocument->Blank(row))
            return {};
        // The column plays no part, so the whole row takes the status's colour.
        const QColor colour = StatusColour(FDocument->Status(row), FDocument->Result(row).Asked);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case SortRole: {
        const QString text = Cell(row, index.column());
        bool number = false;
        const double value = text.toDouble(&number);
        return number ? QVariant(value) : QVariant(text);
    }
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers, and a model without a document, get Qt's default, the section number from 1.
    if (!FDocument || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= FirstPlaceColumn() && section < FirstAddedColumn()) {
        const PlaceHeader* header = PlaceHeaderOf(*FDocument, section - FirstPlaceColumn());
        if (!header)
            return {};
        if (role == Qt::DisplayRole)
            return Text(header->Japanese, header->English);
        if (role == Qt::ToolTipRole)
            return Text(header->JapaneseTip, header->EnglishTip);
        return {};
    }
    if (section < FirstPlaceColumn()) {
        const QString name = Hazard::WithoutBidiControls(FDocument->ColumnNames().value(section));
        // An unnamed column is called by its position from 1, so section 2 reads "Column 3".
        const QString shown = !name.isEmpty() ? name : Text("列 %1", "Column %1").arg(section + 1);
        if (role == Qt::DisplayRole)
            return shown;
        if (role == Qt::ToolTipRole) {
            const Sites::Layout& layout = FDocument->ListLayout();
            const auto column = static_cast<std::size_t>(section);
            // The layout's Latitude and Longitude also hold the address column or the plane
            // coordinates X and Y. These cases must come before the degrees below, or such columns
            // would be described as latitude and longitude.
            if (layout.Place == Sites::PlaceKind::Address && column == layout.Latitude)
                return Text("リストの列: 住所 (位置は住所の検索で求めます)",
                            "The list's column: the address (its position from the address "
                            "search)");
            if (layout.Place == Sites::PlaceKind::Plane && column == layout.Latitude)
                return Text("リストの列: 平面直角座標の X (北向き、m)",
                            "The list's column: plane coordinate X (northing, metres)");
            if (layout.Place == Sites::PlaceKind::Plane && column == layout.Longitude)
                return Text("リストの列: 平面直角座標の Y (東向き、m)",
                            "The list's column: plane coordinate Y (easting, metres)");
            const bool tokyo = FDocument->Choice().ListDatum == Sites::Datum::Tokyo;
            if (column == layout.Latitude)
                return tokyo ? Text("リストの列: 緯度 (日本測地系、十進の度)",
                                    "The list's column: latitude (Tokyo Datum, decimal degrees)")
                             : Text("リストの列: 緯度 (WGS 84、十進の度)",
                                    "The list's column: latitude (WGS 84, decimal degrees)");
            if (column == layout.Longitude)
                return tokyo ? Text("リストの列: 経度 (日本測地系、十進の度)",
                                    "The list's column: longitude (Tokyo Datum, decimal degrees)")
                             : Text("リストの列: 経度 (WGS 84、十進の度)",
                                    "The list's column: longitude (WGS 84, decimal degrees)");
            return Text("リストの列 (そのまま)", "The list's own column, as it came");
        }
        return {};
    }
    // Cannot go negative: both earlier blocks have returned by now.
    const std::size_t at = static_cast<std::size_t>(section - FirstAddedColumn());
    if (at >= AddedColumns.size())
        return {};
    const AddedColumn& added = AddedColumns[at];
    if (role == Qt::DisplayRole)
        return Text(added.Japanese, added.English);
    if (role == Qt::ToolTipRole)
        return Text(added.JapaneseTip, added.EnglishTip);
    return {};
}

// Both ends are included, and `last` must be an existing row. The signal starts at the places'
// columns because a run can also bring a row's position, code and factor, while the input columns
// stay as read. Naming no roles refreshes the text, colour and sort key together.
void ListModel::RowsChanged(std::size_t first, std::size_t last) {
    if (!FDocument || first > last)
        return;
    emit dataChanged(index(static_cast<int>(first), FirstPlaceColumn()),
                     index(static_cast<int>(last), columnCount() - 1));
}

ListFilter::ListFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(SortRole);
}

// Without invalidateFilter the proxy would keep the rows accepted under the former choice.
void ListFilter::SetShow(Show show) {
    FShow = show;
    invalidateFilter();
}

bool ListFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    if (FShow == Show::All)
        return true;
    // The cast is unchecked, so the source must be a ListModel. `row` is a source row and
    // therefore the document's row number too.
    const auto* model = static_cast<const ListModel*>(sourceModel());
    const ListDocument* document = model ? model->Document() : nullptr;
    if (!document)
        return true;
    if (document->Blank(static_cast<std::size_t>(row)))
        return false; // no status: neither an error nor a site without data
    const Sites::RowStatus status = document->Status(static_cast<std::size_t>(row));
    // Errors takes in unanswered rows as well. A row with status Ok that has not been asked yet
    // appears under neither choice, only under All.
    return FShow == Show::Errors
               ? status == Sites::RowStatus::Error || status == Sites::RowStatus::Unanswered
               : status == Sites::RowStatus::NoData;
}

// The order described below is the ascending one; for a descending sort Qt swaps the two sides,
// which puts empty cells first.
bool ListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Numbers before texts, empty cells last: a sorted column reads as a list of values.
    const QVariant a = left.data(SortRole);
    const QVariant b = right.data(SortRole);
    const bool aNumber = a.typeId() == QMetaType::Double;
    const bool bNumber = b.typeId() == QMetaType::Double;
    if (aNumber && bNumber)
        return a.toDouble() < b.toDouble();
    // Exactly one side is a number here, and it counts as less if it is the left one.
    if (aNumber != bNumber)
        return aNumber;
    const QString at = a.toString();
    const QString bt = b.toString();
    // With "" on the left and "x" on the right this gives false, so the empty cell goes after. Two
    // empty cells fall through to the comparison and count as equal.
    if (at.isEmpty() != bt.isEmpty())
        return bt.isEmpty();
    return QString::localeAwareCompare(at, bt) < 0;
}

} // namespace ListWindow
