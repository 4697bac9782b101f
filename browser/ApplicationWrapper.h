#pragma once
// The page-facing wrapper behind window.external.

#include "script_bridge/ObjectWrapper.h"
#include "toolkit/Forms.h"

namespace TolveraUnit {

// Made with Connect on the application object. Its two members use the program's single
// application object and its main form directly, whatever the wrapper is bound to.
class TApplicationWrapper : public Automation::TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(TApplication* Application READ GetApplication)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
public:
    using TObjectWrapper::TObjectWrapper;

    TApplication* GetApplication() const;
    // The main form's caption.
    QString GetCaption() const;
    // A message of the page: handed to the main form's CaptionChanged, found by name, so that
    // this unit needs no knowledge of the form. The caption itself stays as it is.
    void SetCaption(const QString& value);
};

} // namespace TolveraUnit
