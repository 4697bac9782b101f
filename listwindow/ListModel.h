#pragma once
// The table of the list window: one model over the whole list (never a widget per cell). The
// input columns as the file has them, then the values the program adds: for a list of addresses,
// survey coordinates or Tokyo Datum positions the WGS 84 position used and what its places gave
// (the match and its level, the converted position, the datum), the half-mesh code and
// the table's factor (at once), the service's factors under model versions 1 and 2, its 2020
// model (ARV, AVS30, landform) and 2024 probabilities (once asked), and the row's status with its
// reason. Rows are coloured by status; ListFilter sorts and filters them.

#include "listwindow/ListDocument.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace ListWindow {

// Gives the sort key of a cell: a number where the cell holds one, else its text.
inline constexpr int SortRole = Qt::UserRole + 1;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows another list (or none).
    void SetDocument(ListDocument* document);
    ListDocument* Document() const { return FDocument; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The first of the places' columns (the input's count when the list has none), the first of
    // the columns added for every list (the code), and the status column.
    int FirstPlaceColumn() const;
    int FirstAddedColumn() const;
    int StatusColumn() const { return columnCount() - 1; }

    // Rows first..last got new results.
    void RowsChanged(std::size_t first, std::size_t last);

private:
    // The cell's text as shown, copied and handed to the map's panel: without the controls of
    // bidirectional text, which could make a list's cell (or a message quoting it) read
    // backwards.
    QString Cell(std::size_t row, int column) const;
    QString CellAsHeld(std::size_t row, int column) const;

    ListDocument* FDocument = nullptr;
};

class ListFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Show { All, Errors, NoData };

    explicit ListFilter(QObject* parent = nullptr);
    void SetShow(Show show);
    Show Shown() const { return FShow; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Show FShow = Show::All;
};

} // namespace ListWindow
