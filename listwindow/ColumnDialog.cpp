/*
 * Asks which columns of a list hold its positions and in what system they are given, and stores
 * the answer through QSettings. The constructor shows the first rows as text, fills the two column
 * boxes from them and the kind box in a fixed order of items, then selects what the given choice
 * says. Choice reads the boxes back and has to undo the same numbering: columns count from 1,
 * kinds go by item position. RememberColumns and RememberedColumns write and read such a choice
 * under one key per list and sheet, so their entry names and texts must agree.
 */
#include "listwindow/ColumnDialog.h"

#include "listwindow/ListText.h"
#include "sites/CsvFields.h"
#include "sites/PlaneCoordinates.h"
#include "sites/RowReader.h"
#include "sites/SheetBatch.h"
#include "sites/TextEncoding.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace ListWindow {

namespace {

// The column count and the names in the boxes come from these rows alone: a wider row further down
// the list adds no column to choose.
constexpr int PreviewRows = 8;

// The kind box's last item: the positions come from the addresses.
constexpr int AddressKind = 2 + Sites::LastPlaneZone;

// The list's first rows as text: the file's, or a workbook's sheet's records.
std::vector<QStringList> FirstRows(const QString& path, const std::string& sheetText) {
    // Every failure below returns no rows instead of an error; the dialog then opens with an empty
    // preview and no columns in its boxes.
    std::vector<QStringList> rows;
    const int fd = sheetText.empty()
                       ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)
                       : Sites::TextDescriptor(sheetText);
    if (fd < 0)
        return rows;
    Sites::RowReader reader(fd);
    // The descriptor is closed right after this, before the first row is taken, so the whole list
    // has to be read here.
    reader.ReadAll();
    ::close(fd);
    QString error;
    // Encoding and delimiter are known only once this succeeds; the codec and the splitting below
    // depend on both.
    if (!reader.FindFormat({}, error))
        return rows;
    Sites::TextCodec codec(reader.Format().TextEncoding);
    std::vector<Sites::Field> fields;
    // The count is tested before Next, so no row is taken from the reader beyond the last one
    // shown.
    for (Sites::RowSpan span; rows.size() < PreviewRows && reader.Next(span);) {
        // Rows are split while still in the file's encoding; each field is then freed of its
        // quotes and decoded on its own.
        Sites::SplitFields(reader.Text(span), reader.Format().Delimiter, fields);
        QStringList texts;
        for (const Sites::Field& field : fields)
            texts.push_back(codec.Decode(Sites::Unquoted(field)));
        rows.push_back(texts);
    }
    return rows;
}

// A file's columns, or a workbook's sheet's, apart from the others.
QString Key(const QString& path, const QString& sheet) {
    // The absolute path makes a list opened by a relative name find the same entry. A list that is
    // moved or renamed gets a new key.
    QString listed = QFileInfo(path).absoluteFilePath();
    if (!sheet.isEmpty())
        listed += QLatin1Char('\n') + sheet;
    // QSettings treats a slash in a key as a group separator, so the path itself would nest
    // groups; the hex digest is one plain name of 40 characters.
    const QByteArray id =
        QCryptographicHash::hash(listed.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("listColumns/") + QString::fromLatin1(id);
}

} // namespace

ColumnDialog::ColumnDialog(const QString& path, const QString& reason, QWidget* parent,
                           const ListChoice& current, const std::string& sheetText)
    : QDialog(parent), FKind(new QComboBox(this)), FLatitude(new QComboBox(this)),
      FLongitude(new QComboBox(this)) {
    setWindowTitle(Text("列の指定 — %1", "Columns — %1").arg(QFileInfo(path).fileName()));
    auto* layout = new QVBoxLayout(this);
    auto* why = new QLabel(reason.isEmpty()
                               ? Text("位置の種類と、それを持つ列を選んでください",
                                      "Choose what the positions are and which columns hold them")
                               : Text("どの列が位置か決められません: %1",
                                      "Which columns hold the position is not clear: %1")
                                     .arg(reason),
                           this);
    why->setWordWrap(true);
    layout->addWidget(why);

    const std::vector<QStringList> rows = FirstRows(path, sheetText);
    // The widest row sets the number of columns. Shorter rows, such as a title line, leave their
    // remaining cells without an item.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    auto* preview =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(columns), this);
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList names;
    for (qsizetype c = 0; c < columns; ++c)
        names.push_back(Text("列 %1", "Column %1").arg(c + 1));
    preview->setHorizontalHeaderLabels(names);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            preview->setItem(static_cast<int>(r), static_cast<int>(c),
                             new QTableWidgetItem(rows[r][c]));
    preview->resizeColumnsToContents();
    layout->addWidget(preview);

    // The choices are named after the first full row: the header, not a title above it.
    const auto full = std::find_if(rows.begin(), rows.end(),
                                   [&](const QStringList& row) { return row.size() == columns; });
    // The widest row always matches, so there is no full row only when no rows were read. For a
    // one-field title above a header of four fields, the names come from the header, and a third
    // field "lat" is offered as "Column 3 (lat)".
    const QStringList first = full == rows.end() ? QStringList() : *full;
    // Each item carries its column number from 1 as data. Choice returns that number, and the
    // preselection below searches for it.
    for (QComboBox* box : {FLatitude, FLongitude})
        for (qsizetype c = 0; c < columns; ++c)
            box->addItem(first.value(c).isEmpty()
                             ? names[c]
                             : QStringLiteral("%1 (%2)").arg(names[c], first.value(c)),
                         static_cast<int>(c + 1));
    // The starting guess is latitude in the first column and longitude in the second; a list of
    // one column has only the first to offer.
    FLongitude->setCurrentIndex(columns > 1 ? 1 : 0);
    FKind->addItem(Text("緯度・経度 (世界測地系: WGS 84、JGD2000、JGD2011)",
                        "Latitude and longitude (WGS 84, JGD2000, JGD2011)"));
    FKind->addItem(Text("緯度・経度 (日本測地系: 旧測地系、Tokyo Datum)",
                        "Latitude and longitude (Tokyo Datum)"));
    // Items 0 and 1 are taken by the two datums, so zone N lands on item 1 + N and the addresses
    // follow on AddressKind. Choice decodes by position: an item added or moved here must be
    // matched there and in the selection below.
    for (int zone = Sites::FirstPlaneZone; zone <= Sites::LastPlaneZone; ++zone)
        FKind->addItem(Text("平面直角座標 第%1系 (X 北向き、Y 東向き、m、JGD2011)",
                            "Plane rectangular coordinates, zone %1 (X north, Y east, metres, "
                            "JGD2011)")
                           .arg(Sites::ZoneNumeral(zone)));
    FKind->addItem(Text("住所 (住所の検索で位置を求めます。列は見出しの 住所 / 所在地)",
                        "Addresses (found by the address search; the header's address column)"));
    const Sites::ColumnChoice& was = current.Columns;
    // Geocoding outranks a zone, and a zone outranks the datum. A PlaneZone of 0 means no zone;
    // zone 9 selects item 10.
    FKind->setCurrentIndex(was.Geocode == Sites::GeocodeChoice::On    ? AddressKind
                           : was.PlaneZone != 0                       ? 1 + was.PlaneZone
                           : current.ListDatum == Sites::Datum::Tokyo ? 1
                                                                      : 0);
    for (const auto& [box, chosen] :
         {std::pair{FLatitude, was.Latitude}, std::pair{FLongitude, was.Longitude}}) {
        // The stored column is text: "3" finds the item whose data is 3, at index 2. Text that is
        // no number becomes 0, which no item carries, and a number beyond the list's columns is
        // not found either; the starting guess then stays.
        const int at = chosen ? box->findData(std::atoi(chosen->c_str())) : -1;
        if (at >= 0)
            box->setCurrentIndex(at);
    }
    auto* form = new QFormLayout;
    form->addRow(Text("位置:", "Positions:"), FKind);
    form->addRow(Text("緯度 (X) の列:", "Latitude (X) column:"), FLatitude);
    form->addRow(Text("経度 (Y) の列:", "Longitude (Y) column:"), FLongitude);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

ListChoice ColumnDialog::Choice() const {
    ListChoice choice;
    choice.Columns.Latitude = std::to_string(FLatitude->currentData().toInt());
    choice.Columns.Longitude = std::to_string(FLongitude->currentData().toInt());
    // AddressKind has to be tested before the zones, since it is also greater than 1 and would
    // otherwise pass as a zone after the last. For the zones, item 10 gives 10 - 1 = zone 9; item
    // 0 sets neither datum nor zone.
    const int kind = FKind->currentIndex();
    if (kind == AddressKind) {
        // The header's address column, whatever the boxes say.
        choice.Columns = {};
        choice.Columns.Geocode = Sites::GeocodeChoice::On;
    } else if (kind == 1)
        choice.ListDatum = Sites::Datum::Tokyo;
    else if (kind > 1)
        choice.Columns.PlaneZone = kind - 1;
    return choice;
}

std::optional<ListChoice> RememberedColumns(const QString& path, const QString& sheet) {
    QSettings settings;
    const QString key = Key(path, sheet);
    const QString latitude = settings.value(key + QStringLiteral("/latitude")).toString();
    const QString longitude = settings.value(key + QStringLiteral("/longitude")).toString();
    ListChoice choice;
    // Geocoding is looked at first because RememberColumns then stores nothing but this flag, and
    // column entries of an earlier choice may still be there.
    if (settings.value(key + QStringLiteral("/geocode")).toBool()) {
        choice.Columns.Geocode = Sites::GeocodeChoice::On;
        return choice;
    }
    // One column without the other is no usable answer, so the list counts as not yet asked about.
    if (latitude.isEmpty() || longitude.isEmpty())
        return std::nullopt;
    choice.Columns.Latitude = latitude.toStdString();
    choice.Columns.Longitude = longitude.toStdString();
    // A settings file edited by hand may hold anything: what is no zone or datum is left out.
    const int zone = settings.value(key + QStringLiteral("/planeZone")).toInt();
    // A missing or unreadable entry reads as 0, the same value that is stored for a choice without
    // a zone.
    if (zone >= Sites::FirstPlaneZone && zone <= Sites::LastPlaneZone)
        choice.Columns.PlaneZone = zone;
    // The word has to be the one DatumText gives for the Tokyo Datum, as RememberColumns writes
    // it; any other text leaves the default datum.
    if (settings.value(key + QStringLiteral("/datum")).toString() == QStringLiteral("tokyo"))
        choice.ListDatum = Sites::Datum::Tokyo;
    return choice;
}

void RememberColumns(const QString& path, const QString& sheet, const ListChoice& choice) {
    QSettings settings;
    const QString key = Key(path, sheet);
    const bool geocode = choice.Columns.Geocode == Sites::GeocodeChoice::On;
    // Written even when false, so that choosing columns after addresses clears the earlier flag.
    settings.setValue(key + QStringLiteral("/geocode"), geocode);
    if (geocode || !choice.Columns.Latitude || !choice.Columns.Longitude)
        return;
    settings.setValue(key + QStringLiteral("/latitude"),
                      QString::fromStdString(*choice.Columns.Latitude));
    settings.setValue(key + QStringLiteral("/longitude"),
                      QString::fromStdString(*choice.Columns.Longitude));
    // Zone and datum are stored with their plain values too; left out, an older zone would survive
    // and be applied to columns that now hold degrees.
    settings.setValue(key + QStringLiteral("/planeZone"), choice.Columns.PlaneZone);
    settings.setValue(
        key + QStringLiteral("/datum"),
        QString::fromLatin1(Sites::DatumText(choice.ListDatum).data(),
                            static_cast<qsizetype>(Sites::DatumText(choice.ListDatum).size())));
}

} // namespace ListWindow
