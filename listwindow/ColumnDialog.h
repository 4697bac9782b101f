#pragma once
// Which column is which, asked when the list's header does not say (two latitude columns, none,
// a name the program does not know): the first rows of the list, a choice for the latitude and
// the longitude column. The answer is remembered per file, so the list opens straight away the
// next time.

#include "sites/Columns.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;

namespace ListWindow {

class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    // `reason`: why the columns could not be decided, shown above the rows. `sheetText`: a
    // workbook's sheet's records as it shows them (ListDocument::ShownText), empty for a CSV
    // list (its rows are read from the file).
    ColumnDialog(const QString& path, const QString& reason, QWidget* parent = nullptr,
                 const std::string& sheetText = {});

    // The columns chosen (numbers from 1).
    Sites::ColumnChoice Choice() const;
    QComboBox* LatitudeBox() const { return FLatitude; }
    QComboBox* LongitudeBox() const { return FLongitude; }

private:
    QComboBox* FLatitude;
    QComboBox* FLongitude;
};

// The columns chosen for this file (`sheet`: for this sheet of a workbook chosen among several)
// before, if any.
std::optional<Sites::ColumnChoice> RememberedColumns(const QString& path,
                                                     const QString& sheet = {});
void RememberColumns(const QString& path, const QString& sheet, const Sites::ColumnChoice& choice);

} // namespace ListWindow
