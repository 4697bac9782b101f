#pragma once
// Which sheet of a workbook holds the sites, asked when the workbook has several: a small list
// of its sheets, the first chosen. The answer is remembered per file, as the columns are, so the
// workbook opens at that sheet the next time; 表示 → シートを選ぶ asks again.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace ListWindow {

class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // `current`: the sheet chosen at first, when it is among `sheets`.
    SheetDialog(const QString& path, const std::vector<std::string>& sheets,
                const std::string& current = {}, QWidget* parent = nullptr);

    std::string Choice() const;
    QComboBox* SheetBox() const { return FSheets; }

private:
    QComboBox* FSheets;
};

// The sheet chosen for this file before, if any.
std::optional<std::string> RememberedSheet(const QString& path);
void RememberSheet(const QString& path, const std::string& sheet);
void ForgetSheet(const QString& path);

} // namespace ListWindow
