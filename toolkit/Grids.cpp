/*
 * Presents a QTableWidget as a grid addressed column first, while the widget itself takes the row
 * first, so each cell access swaps the two. Counts, widths and heights are kept in the table
 * alone; the string grid keeps its texts there too, as items made on the first write to a cell.
 */
#include "toolkit/Grids.h"

#include <QHeaderView>
#include <QTableWidget>

TCustomGrid::TCustomGrid(TComponent* AOwner) : TWinControl(AOwner), FTable(new QTableWidget) {
    // Fixed rows and columns are cells like the others: no separate heading strips.
    FTable->horizontalHeader()->hide();
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setDefaultSectionSize(64);
    FTable->verticalHeader()->setDefaultSectionSize(24);
    FTable->setColumnCount(5);
    FTable->setRowCount(5);
    SetWidget(FTable);
}

int TCustomGrid::ColCount() const {
    return FTable->columnCount();
}
void TCustomGrid::SetColCount(int v) {
    FTable->setColumnCount(qMax(0, v));
}
int TCustomGrid::RowCount() const {
    return FTable->rowCount();
}
void TCustomGrid::SetRowCount(int v) {
    FTable->setRowCount(qMax(0, v));
}
void TCustomGrid::SetColWidth(int ACol, int width) {
    FTable->setColumnWidth(ACol, width);
}
void TCustomGrid::SetRowHeight(int ARow, int height) {
    FTable->setRowHeight(ARow, height);
}

QRect TCustomGrid::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return {};
    // The whole column and row, so that neighbouring cells tile without gaps.
    const QRect r(FTable->columnViewportPosition(ACol), FTable->rowViewportPosition(ARow),
                  FTable->columnWidth(ACol), FTable->rowHeight(ARow));
    // With 64 by 24 sections and no scrolling, cell (2, 1) starts at (128, 24) in the viewport.
    // The mapping then adds the viewport's offset inside the table, such as its frame. A cell
    // scrolled out of sight still gets a rectangle, outside the visible part.
    return r.translated(FTable->viewport()->mapTo(FTable, QPoint(0, 0)));
}

QString TStringGrid::Cells(int ACol, int ARow) const {
    const QTableWidgetItem* item = Table()->item(ARow, ACol);
    return item ? item->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    if (QTableWidgetItem* item = Table()->item(ARow, ACol))
        item->setText(Value);
    else
        Table()->setItem(ARow, ACol, new QTableWidgetItem(Value));
}
