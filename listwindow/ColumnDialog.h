#pragma once
// Which column is which, asked when the list's header does not say (two latitude columns, none,
// a name the program does not know, survey coordinates without their zone), and on the user's
// asking: the first rows of the list, what its positions are (latitude and longitude in WGS 84
// or in the Tokyo Datum, or plane rectangular coordinates of a zone) and which columns hold
// them. The answer is remembered per file, so the list opens straight away the next time.

#include "listwindow/ListDocument.h"
#include "sites/Columns.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;

namespace ListWindow {

class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    // `reason`: why the columns could not be decided, shown above the rows (empty: the user
    // asked). `current`: the choice shown first. `sheetText`: a workbook's sheet's records as it
    // shows them (ListDocument::ShownText), empty for a CSV list (its rows are read from the
    // file).
    ColumnDialog(const QString& path, const QString& reason, QWidget* parent = nullptr,
                 const ListChoice& current = {}, const std::string& sheetText = {});

    // The columns chosen (numbers from 1), the datum or the zone.
    ListChoice Choice() const;
    QComboBox* LatitudeBox() const { return FLatitude; }
    QComboBox* LongitudeBox() const { return FLongitude; }
    // What the positions are: item 0 WGS 84, item 1 the Tokyo Datum, item 1 + N zone N, then
    // addresses.
    QComboBox* KindBox() const { return FKind; }

private:
    QComboBox* FKind;
    QComboBox* FLatitude;
    QComboBox* FLongitude;
};

// The columns chosen for this file (`sheet`: for this sheet of a workbook chosen among several)
// before, if any.
std::optional<ListChoice> RememberedColumns(const QString& path, const QString& sheet = {});
void RememberColumns(const QString& path, const QString& sheet, const ListChoice& choice);

} // namespace ListWindow
