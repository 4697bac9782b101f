/*
 * Gives script per-item access to check list boxes, on top of what windowed controls already
 * offer. Calls go straight to the wrapped box with index and value unchanged.
 */
#pragma once
// Wrappers of list boxes and of the toolkit unit CheckLst: check list boxes.

#include "script_bridge/ComponentWrappers.h"
#include "toolkit/CheckLst.h"

namespace Automation {

// Adds no members; it gives plain list boxes their own catalogue entry and serves as base for
// check list boxes.
class TCustomListboxWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
};

class TCheckListBoxWrapper : public TCustomListboxWrapper {
    Q_OBJECT
public:
    using TCustomListboxWrapper::TCustomListboxWrapper;
    Q_INVOKABLE bool GetChecked(int Index) const { return Box()->Checked(Index); }
    Q_INVOKABLE TCheckBoxState GetState(int Index) const { return Box()->State(Index); }
    Q_INVOKABLE bool GetHeader(int Index) const { return Box()->Header(Index); }
    Q_INVOKABLE bool GetItemEnabled(int Index) const { return Box()->ItemEnabled(Index); }
    Q_INVOKABLE void SetChecked(int Index, bool Value) { Box()->SetChecked(Index, Value); }
    Q_INVOKABLE void SetState(int Index, TCheckBoxState Value) { Box()->SetState(Index, Value); }
    Q_INVOKABLE void SetHeader(int Index, bool Value) { Box()->SetHeader(Index, Value); }
    Q_INVOKABLE void SetItemEnabled(int Index, bool Value) { Box()->SetItemEnabled(Index, Value); }

private:
    // Fetches the wrapped box on each call, so the wrapper caches no state.
    TCheckListBox* Box() const { return Wrapped<TCheckListBox>(); }
};

} // namespace Automation
