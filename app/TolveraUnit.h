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

    // The components keep the designer's default names, which page script reaches them by; in
    // the designed declaration order.
    TPanel* Panel1;                        // the input strip at the top
    TLabeledEdit* LabeledEdit1;            // "緯度:" latitude (input)
    TLabeledEdit* LabeledEdit2;            // "経度:" longitude (input)
    TButton* Button1;                      // "取得": Button1Click
    TBevel* Bevel1;                        // the line between the inputs and the results
    TLabeledEdit* LabeledEdit3;            // "j-SHIS V2:" the service's factor, model version 2
    TLabeledEdit* LabeledEdit4;            // "j-SHIS V1:" the service's factor, model version 1
    TLabeledEdit* LabeledEdit5;            // "MeshCode:" the half-mesh code
    TLabeledEdit* LabeledEdit6;            // "500m Mesh:" the local table's factor
    TLabel* Label1;                        // "(世界測地系)" the datum of the typed position
    TIdHTTP* IdHTTP1;                      // the HTTP client of the two service requests
    TLabeledEdit* LabeledEdit7;            // "住所:" address (input, and the found address)
    TButton* Button2;                      // "検索": Button2Click (the address search)
    TPanel* Panel2;                        // the browser area below
    TolveraUnit::TWebBrowser* WebBrowser1; // the map page

    // A page message: a position report fills latitude and longitude, an address report the
    // address box. The form's caption never changes.
    Q_INVOKABLE void CaptionChanged(const QString& S);

    void Button1Click(TObject* Sender);
    // A change of the latitude or longitude box: the four results are emptied.
    void PositionChanged(TObject* Sender);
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
    QString FSearchedAddress; // the last address 検索 asked the page for
};

// The single main form.
extern TForm1* Form1;

// The program's own 48 x 48 icon.
QIcon ApplicationIcon();

} // namespace TolveraUnit
