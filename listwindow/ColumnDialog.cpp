#include "listwindow/ColumnDialog.h"

#include "listwindow/ListText.h"
#include "sites/CsvFields.h"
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

constexpr int PreviewRows = 8;

// The list's first rows as text: the file's, or a workbook's sheet's records.
std::vector<QStringList> FirstRows(const QString& path, const std::string& sheetText) {
    std::vector<QStringList> rows;
    const int fd = sheetText.empty()
                       ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)
                       : Sites::TextDescriptor(sheetText);
    if (fd < 0)
        return rows;
    Sites::RowReader reader(fd);
    reader.ReadAll();
    ::close(fd);
    QString error;
    if (!reader.FindFormat({}, error))
        return rows;
    Sites::TextCodec codec(reader.Format().TextEncoding);
    std::vector<Sites::Field> fields;
    for (Sites::RowSpan span; rows.size() < PreviewRows && reader.Next(span);) {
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
    QString listed = QFileInfo(path).absoluteFilePath();
    if (!sheet.isEmpty())
        listed += QLatin1Char('\n') + sheet;
    const QByteArray id =
        QCryptographicHash::hash(listed.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("listColumns/") + QString::fromLatin1(id);
}

} // namespace

ColumnDialog::ColumnDialog(const QString& path, const QString& reason, QWidget* parent,
                           const std::string& sheetText)
    : QDialog(parent), FLatitude(new QComboBox(this)), FLongitude(new QComboBox(this)) {
    setWindowTitle(Text("列の指定 — %1", "Columns — %1").arg(QFileInfo(path).fileName()));
    auto* layout = new QVBoxLayout(this);
    auto* why = new QLabel(Text("どの列が緯度と経度か決められません: %1",
                                "Which columns hold the position is not clear: %1")
                               .arg(reason),
                           this);
    why->setWordWrap(true);
    layout->addWidget(why);

    const std::vector<QStringList> rows = FirstRows(path, sheetText);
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
    const QStringList first = full == rows.end() ? QStringList() : *full;
    for (QComboBox* box : {FLatitude, FLongitude})
        for (qsizetype c = 0; c < columns; ++c)
            box->addItem(first.value(c).isEmpty()
                             ? names[c]
                             : QStringLiteral("%1 (%2)").arg(names[c], first.value(c)),
                         static_cast<int>(c + 1));
    FLongitude->setCurrentIndex(columns > 1 ? 1 : 0);
    auto* form = new QFormLayout;
    form->addRow(Text("緯度の列:", "Latitude column:"), FLatitude);
    form->addRow(Text("経度の列:", "Longitude column:"), FLongitude);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

Sites::ColumnChoice ColumnDialog::Choice() const {
    Sites::ColumnChoice choice;
    choice.Latitude = std::to_string(FLatitude->currentData().toInt());
    choice.Longitude = std::to_string(FLongitude->currentData().toInt());
    return choice;
}

std::optional<Sites::ColumnChoice> RememberedColumns(const QString& path, const QString& sheet) {
    QSettings settings;
    const QString key = Key(path, sheet);
    const QString latitude = settings.value(key + QStringLiteral("/latitude")).toString();
    const QString longitude = settings.value(key + QStringLiteral("/longitude")).toString();
    if (latitude.isEmpty() || longitude.isEmpty())
        return std::nullopt;
    Sites::ColumnChoice choice;
    choice.Latitude = latitude.toStdString();
    choice.Longitude = longitude.toStdString();
    return choice;
}

void RememberColumns(const QString& path, const QString& sheet, const Sites::ColumnChoice& choice) {
    if (!choice.Latitude || !choice.Longitude)
        return;
    QSettings settings;
    const QString key = Key(path, sheet);
    settings.setValue(key + QStringLiteral("/latitude"), QString::fromStdString(*choice.Latitude));
    settings.setValue(key + QStringLiteral("/longitude"),
                      QString::fromStdString(*choice.Longitude));
}

} // namespace ListWindow
