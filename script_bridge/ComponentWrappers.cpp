#include "script_bridge/ComponentWrappers.h"

#include "toolkit/Memo.h"

namespace Automation {

TStrings* TMemoWrapper::Lines() const {
    return Wrapped<TCustomMemo>()->Lines();
}

TControl* TApplicationWrapper::GetObjFromHandle(int Handle) const {
    Wrapped<TApplication>();
    if (Handle == 0)
        return nullptr;
    // Only windows of this process are found; a foreign handle finds no widget.
    return TControl::FromWidget(QWidget::find(static_cast<WId>(static_cast<unsigned>(Handle))));
}

void TApplicationWrapper::Connect(TObject* AObject) {
    if (!AObject || AObject != ::Application)
        throw Exception(QStringLiteral(
            "Automation wrapper for the Application can only be created with a TApplication"));
    TComponentWrapper::Connect(AObject);
}

} // namespace Automation
