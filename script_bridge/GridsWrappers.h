#pragma once
// Wrappers of the toolkit unit Grids: grids and string grids.

#include "script_bridge/ComponentWrappers.h"
#include "script_bridge/RectPoint.h"
#include "toolkit/Grids.h"

namespace Automation {

class TCustomGridWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
    // A new rectangle, owned by the caller.
    Q_INVOKABLE Automation::TRectClass* GetCellRect(int ACol, int ARow) const {
        return new TRectClass(Wrapped<TCustomGrid>()->CellRect(ACol, ARow));
    }
};

class TStringGridWrapper : public TCustomGridWrapper {
    Q_OBJECT
public:
    using TCustomGridWrapper::TCustomGridWrapper;
    Q_INVOKABLE QString GetCells(int ACol, int ARow) const {
        return Wrapped<TStringGrid>()->Cells(ACol, ARow);
    }
};

} // namespace Automation
