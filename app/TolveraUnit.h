#pragma once
// The main form: the one window, its layout, and the commands behind its two buttons.

#include "toolkit/Forms.h"

#include "toolkit/StdCtrls.h"
#include <QIcon>

class TIdHTTP;

namespace TolveraUnit {

class TWebBrowser;

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(TComponent* AOwner);

    TPanel* Panel1;
    TLabeledEdit* LabeledEdit1;
    TLabeledEdit* LabeledEdit2;
    TButton* Button1;
    TBevel* Bevel1;
    TLabeledEdit* LabeledEdit3;
    TLabeledEdit* LabeledEdit4;
    TLabeledEdit* LabeledEdit5;
    TLabeledEdit* LabeledEdit6;
    TLabel* Label1;
    TIdHTTP* IdHTTP1;
    TLabeledEdit* LabeledEdit7;
    TButton* Button2;
    TPanel* Panel2;
    TolveraUnit::TWebBrowser* WebBrowser1;

    // A page message: a position report fills latitude and longitude, an address report the
    // address box. The form's caption never changes.
    Q_INVOKABLE void CaptionChanged(const QString& S);

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCreate(TObject* Sender);

    // The hazard service's factor for one model version, or the empty text.
    QString GetJshisArv(int version, float latitude, float longitude);
    // The half-mesh code and the local table's factor for the typed position.
    void GetMeshArv();

    bool TheFirstForTesting() const { return TheFirst; }

private:
    bool TheFirst = false;
};

// The single main form.
extern TForm1* Form1;

// The program's own 48 x 48 icon.
QIcon ApplicationIcon();

} // namespace TolveraUnit
