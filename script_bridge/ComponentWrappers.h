#pragma once
// Wrappers of components, controls, windowed controls, memos, the screen and the application.

#include "rtl/StringList.h"
#include "script_bridge/ObjectWrapper.h"
#include "toolkit/Forms.h"

namespace Automation {

class TComponentWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int ComponentCount READ ComponentCount)
    Q_PROPERTY(int ComponentIndex READ ComponentIndex)
    Q_PROPERTY(int DesignInfo READ DesignInfo)
    Q_PROPERTY(TComponent* Owner READ Owner)
public:
    using TObjectWrapper::TObjectWrapper;
    int ComponentCount() const { return Wrapped<TComponent>()->ComponentCount(); }
    int ComponentIndex() const { return Wrapped<TComponent>()->ComponentIndex(); }
    int DesignInfo() const { return Wrapped<TComponent>()->DesignInfo(); }
    TComponent* Owner() const { return Wrapped<TComponent>()->Owner(); }
    Q_INVOKABLE TComponent* GetComponent(int Index) const {
        return Wrapped<TComponent>()->Components(Index);
    }
    Q_INVOKABLE TComponent* FindComponent(const QString& AName) const {
        return Wrapped<TComponent>()->FindComponent(AName);
    }
};

class TControlWrapper : public TComponentWrapper {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TWinControl* Parent READ Parent)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    using TComponentWrapper::TComponentWrapper;
    bool Enabled() const { return Wrapped<TControl>()->Enabled(); }
    void SetEnabled(bool v) { Wrapped<TControl>()->SetEnabled(v); }
    TWinControl* Parent() const { return Wrapped<TControl>()->Parent(); }
    QString Text() const { return Wrapped<TControl>()->Text(); }
    void SetText(const QString& v) { Wrapped<TControl>()->SetText(v); }
    bool Visible() const { return Wrapped<TControl>()->Visible(); }
    void SetVisible(bool v) { Wrapped<TControl>()->SetVisible(v); }
};

class TWinControlWrapper : public TControlWrapper {
    Q_OBJECT
    Q_PROPERTY(int Handle READ Handle)
    Q_PROPERTY(int ControlCount READ ControlCount)
public:
    using TControlWrapper::TControlWrapper;
    // Creates the window first when it does not exist yet.
    int Handle() const { return static_cast<int>(Wrapped<TWinControl>()->Handle()); }
    int ControlCount() const { return Wrapped<TWinControl>()->ControlCount(); }
    // A direct, non-windowed child under the point (client coordinates), disabled ones too.
    Q_INVOKABLE TControl* ControlAtPos(int X, int Y) const {
        return Wrapped<TWinControl>()->ControlAtPos(QPoint(X, Y), true, false, false);
    }
    Q_INVOKABLE TControl* GetControls(int Index) const {
        return Wrapped<TWinControl>()->Controls(Index);
    }
    // Never creates the window.
    Q_INVOKABLE bool HandleAllocated() const { return Wrapped<TWinControl>()->HandleAllocated(); }
};

class TMemoWrapper : public TWinControlWrapper {
    Q_OBJECT
    Q_PROPERTY(TStrings* Lines READ Lines)
public:
    using TWinControlWrapper::TWinControlWrapper;
    TStrings* Lines() const;
};

class TScreenWrapper : public TComponentWrapper {
    Q_OBJECT
    Q_PROPERTY(int FormCount READ FormCount)
public:
    using TComponentWrapper::TComponentWrapper;
    int FormCount() const { return Wrapped<TScreen>()->FormCount(); }
    Q_INVOKABLE TForm* GetForm(int Index) const { return Wrapped<TScreen>()->Forms(Index); }
};

// The catalogue's wrapper of the application object; made for that object only.
class TApplicationWrapper : public TComponentWrapper {
    Q_OBJECT
    Q_PROPERTY(int Handle READ Handle)
    Q_PROPERTY(TForm* MainForm READ MainForm)
    Q_PROPERTY(QString ExeName READ ExeName)
    Q_PROPERTY(TScreen* Screen READ Screen)
public:
    using TComponentWrapper::TComponentWrapper;
    // The application's own window handle as stored; no window is created.
    int Handle() const { return static_cast<int>(Wrapped<TApplication>()->Handle()); }
    TForm* MainForm() const { return Wrapped<TApplication>()->MainForm(); }
    QString ExeName() const { return Wrapped<TApplication>()->ExeName(); }
    // The process's screen object, whichever application is wrapped.
    TScreen* Screen() const { return ::Screen; }
    // The control owning the window with that handle when it is one of this process's controls.
    Q_INVOKABLE TControl* GetObjFromHandle(int Handle) const;

    // Refuses every object but the process's application object.
    void Connect(TObject* AObject) override;
};

} // namespace Automation
