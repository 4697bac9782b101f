/*
 * Lets the user pick one sheet name from a workbook's list, and keeps one name per file in the
 * application's settings. The dialog itself stores nothing: the caller reads Choice after the
 * dialog is accepted and passes it to RememberSheet.
 */
#include "listwindow/SheetDialog.h"

#include "listwindow/ListText.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QSettings>

namespace ListWindow {

namespace {

// The absolute path makes a relative and a full spelling share one entry, while a moved or renamed
// file starts without one. Hashing to hex keeps the path's slashes out of the key, where QSettings
// would read them as groups.
QString Key(const QString& path) {
    const QByteArray id = QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex();
    return QStringLiteral("listSheet/") + QString::fromLatin1(id);
}

} // namespace

SheetDialog::SheetDialog(const QString& path, const std::vector<std::string>& sheets,
                         const std::string& current, QWidget* parent)
    : QDialog(parent), FSheets(new QComboBox(this)) {
    setWindowTitle(Text("シートの選択 — %1", "Sheet — %1").arg(QFileInfo(path).fileName()));
    for (const std::string& sheet : sheets)
        FSheets->addItem(QString::fromStdString(sheet));
    // findText gives -1 for an empty or vanished name, and the first sheet is then chosen.
    const int at = FSheets->findText(QString::fromStdString(current), Qt::MatchExactly);
    FSheets->setCurrentIndex(at >= 0 ? at : 0);
    auto* form = new QFormLayout(this);
    form->addRow(Text("地点の一覧があるシート:", "The sheet that lists the sites:"), FSheets);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

std::string SheetDialog::Choice() const {
    return FSheets->currentText().toStdString();
}

std::optional<std::string> RememberedSheet(const QString& path) {
    // A missing entry reads as an empty string, so a stored empty name also counts as no choice.
    const QString sheet = QSettings().value(Key(path)).toString();
    if (sheet.isEmpty())
        return std::nullopt;
    return sheet.toStdString();
}

void RememberSheet(const QString& path, const std::string& sheet) {
    QSettings().setValue(Key(path), QString::fromStdString(sheet));
}

void ForgetSheet(const QString& path) {
    QSettings().remove(Key(path));
}

} // namespace ListWindow
