#pragma once
// Grids of cells over QTableWidget: TCustomGrid lays out columns and rows; TDrawGrid leaves the
// drawing to its user; TStringGrid keeps a text per cell.

#include "toolkit/Controls.h"

class QTableWidget;

class TCustomGrid : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
public:
    int ColCount() const;
    void SetColCount(int v);
    int RowCount() const;
    void SetRowCount(int v);
    void SetColWidth(int ACol, int width);
    void SetRowHeight(int ARow, int height);
    // The cell's rectangle in the control's client coordinates; empty for no such cell.
    QRect CellRect(int ACol, int ARow) const;
    QTableWidget* Table() const { return FTable; }

protected:
    explicit TCustomGrid(TComponent* AOwner);

private:
    QTableWidget* FTable;
};

class TDrawGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
};

class TStringGrid : public TDrawGrid {
    Q_OBJECT
public:
    explicit TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}
    // The text of a cell; empty for a cell never written or outside the grid.
    QString Cells(int ACol, int ARow) const;
    // Ignored outside the grid.
    void SetCells(int ACol, int ARow, const QString& Value);
};
