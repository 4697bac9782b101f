#pragma once
// Forms, the application object and the screen.

#include "toolkit/Controls.h"

#include <QFont>
#include <functional>

class TForm;

enum class TFormBorderStyle { bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter };

// A top-level window. Its bounds are those of its client area.
class TForm : public TWinControl {
    Q_OBJECT
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }

    // bsDialog: fixed size, close button only.
    void SetBorderStyle(TFormBorderStyle style);
    void SetPosition(TPosition position) { FPosition = position; }
    void SetFont(const QFont& font);
    QFont Font() const;

    Q_INVOKABLE void Show();
    Q_INVOKABLE void Hide();
    // Hides the window; closing the main form ends the program's event loop.
    Q_INVOKABLE void Close();
    // Visible true shows the window, false hides it.
    void SetVisible(bool v) override;
    bool Showing() const;

    // Fires OnCreate; CreateForm calls it once the form is built.
    virtual void AfterConstruction();
    // The key focus chain over every windowed control of the form.
    void UpdateTabOrder();

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;
    void UpdateWidgetGeometry() override;

private:
    friend class TFormWidget;
    void DoShow();
    // The window went away (hidden or closed): the form reads as not visible.
    void WindowHidden();
    void PlaceOnScreen();
    // The window moved or changed size: when that is the window manager framing it, the frame
    // is centred now that its size is known.
    void FrameMayHaveChanged();

    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TPosition FPosition = TPosition::poDesigned;
    bool FPlaced = false;
    // Centred before the window manager gave the window its frame: centre again once it has.
    bool FAwaitingFrame = false;
};

class TScreen : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int FormCount READ FormCount)
public:
    explicit TScreen(TComponent* AOwner);
    int FormCount() const { return static_cast<int>(FForms.size()); }
    // Raises EListError outside the list.
    TForm* Forms(int index) const;
    Q_INVOKABLE TForm* GetForm(int Index) const { return Forms(Index); }

private:
    friend class TForm;
    QList<TForm*> FForms;
};

class TApplication : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString ExeName READ ExeName)
    Q_PROPERTY(TForm* MainForm READ MainForm)
public:
    explicit TApplication(TComponent* AOwner = nullptr);
    ~TApplication() override;

    void Initialize();
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool v) { FMainFormOnTaskBar = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title);
    // The full path of the running executable.
    QString ExeName() const;
    // Tests place a program beside its table and page without moving the test binary.
    void SetExeNameForTesting(const QString& path) { FExeNameOverride = path; }
    TForm* MainForm() const { return FMainForm; }
    // The application's own window handle as stored: there is none on this platform.
    qulonglong Handle() const { return 0; }

    // Builds a form owned by the application (hidden) and fires its OnCreate; the first form
    // created becomes the main form.
    template <typename T> void CreateForm(T*& reference) {
        reference = new T(this);
        AdoptForm(reference);
    }
    // Shows the main form and runs the event loop until it is closed.
    int Run();
    // Shows an exception's message in the error box.
    void ShowException(const QString& message);

    // Runs an event handler; every exception it raises ends in the error box, none reaches Qt.
    static void Dispatch(const std::function<void()>& handler);

private:
    void AdoptForm(TForm* form);
    QString FTitle;
    QString FExeNameOverride;
    TForm* FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
};

// The process's single application and screen objects.
extern TApplication* Application;
extern TScreen* Screen;

namespace Forms {
// Installs the presenter that shows real modal Qt message boxes (the running program's).
void InstallQtMessagePresenter();
} // namespace Forms
