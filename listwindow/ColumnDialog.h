#pragma once
// Which column is which, asked when the list's header does not say (two latitude columns, none,
// a name the program does not know): the first rows of the list, a choice for the latitude and
// the longitude column. The answer is remembered per file, so the list opens straight away the
// next time.

#include "sites/Columns.h"

#include <QDialog>
#include <optional>

class QComboBox;

namespace ListWindow {

class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    // `reason`: why the columns could not be decided, shown above the rows.
    ColumnDialog(const QString& path, const QString& reason, QWidget* parent = nullptr);

    // The columns chosen (numbers from 1).
    Sites::ColumnChoice Choice() const;
    QComboBox* LatitudeBox() const { return FLatitude; }
    QComboBox* LongitudeBox() const { return FLongitude; }

private:
    QComboBox* FLatitude;
    QComboBox* FLongitude;
};

// The columns chosen for this file before, if any.
std::optional<Sites::ColumnChoice> RememberedColumns(const QString& path);
void RememberColumns(const QString& path, const Sites::ColumnChoice& choice);

} // namespace ListWindow
