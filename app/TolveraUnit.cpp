#include "app/TolveraUnit.h"

#include "app/AddressMatchNote.h"
#include "app/AppIcon.h"
#include "app/PagePath.h"
#include "browser/AddressSearch.h"
#include "browser/CaptionMessage.h"
#include "browser/MapPosition.h"
#include "browser/TolveraWebBrowser.h"
#include "hazard/GetJshisArv.h"
#include "hazard/ServiceSettings.h"
#include "hazard/TIdHTTP.h"
#include "mesh/GetMeshArv.h"
#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "mesh/TableLocation.h"
#include "rtl/Dialogs.h"
#include "rtl/PageNumber.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>

namespace TolveraUnit {

TForm1* Form1 = nullptr;

namespace {

// A labelled edit at its designed place, with its label's designed size.
TLabeledEdit* MakeLabeledEdit(TForm1* form, TPanel* parent, const char* name, int left, int top,
                              int width, const QString& label, int labelWidth, int tabOrder) {
    auto* edit = new TLabeledEdit(form);
    edit->SetName(QString::fromLatin1(name));
    edit->EditLabel()->SetBounds(0, 0, labelWidth, 13);
    edit->EditLabel()->SetCaption(label);
    edit->SetBounds(left, top, width, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetParent(parent);
    return edit;
}

void SetResultHint(TControl* control, const QString& hint) {
    control->SetHint(hint);
    control->SetShowHint(true);
}

TButton* MakeButton(TForm1* form, TPanel* parent, const char* name, int left, int top,
                    const QString& caption, const QString& hint, int tabOrder) {
    auto* button = new TButton(form);
    button->SetName(QString::fromLatin1(name));
    button->SetBounds(left, top, 66, 25);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetTabOrder(tabOrder);
    button->SetParent(parent);
    return button;
}

} // namespace

QIcon ApplicationIcon() {
    return QIcon(QPixmap::fromImage(ApplicationIconImage(48)));
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("Form1"));
    Form1 = this;
    // The mesh routines' faults appear in the plain message dialog.
    SetFaultReporter([](const QString& message) { Dialogs::ShowMessage(message); });
    SetCaption(QStringLiteral("地盤増幅率の検索"));
    SetClientSize(394, 540);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    QFont font;
    // Tahoma where it exists; else Liberation Sans, whose Latin widths fit the designed label
    // sizes; a CJK-capable face for the Japanese texts.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                      QStringLiteral("sans-serif")});
    font.setPixelSize(11);
    SetFont(font);
    Widget()->setWindowIcon(ApplicationIcon());

    // Created in declaration order: that order is each component's index in the form.
    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBounds(0, 0, 394, 153);
    Panel1->SetAlign(TAlign::alTop);
    Panel1->SetTabOrder(0);
    Panel1->SetParent(this);

    LabeledEdit1 =
        MakeLabeledEdit(this, Panel1, "LabeledEdit1", 44, 16, 115, QStringLiteral("緯度:"), 28, 0);
    LabeledEdit2 =
        MakeLabeledEdit(this, Panel1, "LabeledEdit2", 191, 16, 115, QStringLiteral("経度:"), 28, 1);
    Button1 = MakeButton(this, Panel1, "Button1", 320, 116, QStringLiteral("取得"),
                         QStringLiteral("経緯度から地盤増幅率を取得します"), 2);

    Bevel1 = new TBevel(this);
    Bevel1->SetName(QStringLiteral("Bevel1"));
    Bevel1->SetBounds(10, 77, 368, 2);
    Bevel1->SetParent(Panel1);

    LabeledEdit3 = MakeLabeledEdit(this, Panel1, "LabeledEdit3", 226, 91, 80,
                                   QStringLiteral("j-SHIS V2:"), 49, 3);
    LabeledEdit4 = MakeLabeledEdit(this, Panel1, "LabeledEdit4", 70, 91, 80,
                                   QStringLiteral("j-SHIS V1:"), 49, 4);
    LabeledEdit5 = MakeLabeledEdit(this, Panel1, "LabeledEdit5", 226, 118, 80,
                                   QStringLiteral("MeshCode:"), 54, 5);
    LabeledEdit6 = MakeLabeledEdit(this, Panel1, "LabeledEdit6", 70, 118, 80,
                                   QStringLiteral("500m Mesh:"), 58, 6);
    // What each number is and where it comes from, in one line; the captions stay as designed.
    SetResultHint(LabeledEdit4, QStringLiteral("J-SHIS が返す表層地盤増幅率（表層地盤モデル V1）"));
    SetResultHint(LabeledEdit3, QStringLiteral("J-SHIS が返す表層地盤増幅率（表層地盤モデル V2）"));
    SetResultHint(
        LabeledEdit5,
        QStringLiteral("日本測地系に換算した位置の 500m メッシュ（JIS X 0410 2分の1地域メッシュ）"
                       "のコード"));
    SetResultHint(LabeledEdit6,
                  QStringLiteral("表 500Mesh.dat がこのコードに持つ値（記録 ÷ 10000）"));

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(320, 19, 68, 13);
    Label1->SetCaption(QStringLiteral("(世界測地系)"));
    Label1->SetParent(Panel1);

    IdHTTP1 = new TIdHTTP(this);
    IdHTTP1->SetName(QStringLiteral("IdHTTP1"));

    LabeledEdit7 =
        MakeLabeledEdit(this, Panel1, "LabeledEdit7", 44, 43, 262, QStringLiteral("住所:"), 28, 7);
    Button2 = MakeButton(this, Panel1, "Button2", 320, 40, QStringLiteral("検索"),
                         QStringLiteral("住所から経緯度を取得します"), 8);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetBorderStyle(TBorderStyle::bsSingle);
    Panel2->SetBounds(0, 153, 394, 387);
    Panel2->SetAlign(TAlign::alClient);
    Panel2->SetTabOrder(1);
    Panel2->SetParent(this);

    WebBrowser1 = new TolveraUnit::TWebBrowser(this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetBounds(0, 0, 390, 383);
    WebBrowser1->SetAlign(TAlign::alClient);
    WebBrowser1->SetTabOrder(0);
    WebBrowser1->SetParent(Panel2);

    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    LabeledEdit1->OnChange = [this](TObject* sender) { PositionChanged(sender); };
    LabeledEdit2->OnChange = [this](TObject* sender) { PositionChanged(sender); };
    Button2->OnClick = [this](TObject* sender) { Button2Click(sender); };
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

void TForm1::FormCreate(TObject*) {
    TheFirst = true;
}

void TForm1::FormShow(TObject*) {
    if (!TheFirst)
        return;
    TheFirst = false;
    WebBrowser1->Navigate(PagePathFor(Application->ExeName()));
}

void TForm1::Button1Click(TObject*) {
    LabeledEdit3->SetText(QString());
    LabeledEdit4->SetText(QString());
    LabeledEdit5->SetText(QString());
    LabeledEdit6->SetText(QString());

    // A text that is no number, or a number beyond the float32 range, ends the command here:
    // before any request, with the error box.
    auto readPosition = [this](float& latitude, float& longitude) {
        const long double lat = SysUtils::StrToFloat(LabeledEdit1->Text());
        const long double lon = SysUtils::StrToFloat(LabeledEdit2->Text());
        latitude = SysUtils::StoreFloat32(lat);
        longitude = SysUtils::StoreFloat32(lon);
    };

    float latitude = 0, longitude = 0;
    readPosition(latitude, longitude);
    LabeledEdit4->SetText(GetJshisArv(1, latitude, longitude));
    // The boxes are read again for the second request, as the command is defined: nothing can
    // change them in between (the request does not return to the event loop), so the values are
    // the first reading's, and a change to that rule would show here.
    readPosition(latitude, longitude);
    LabeledEdit3->SetText(GetJshisArv(2, latitude, longitude));
    // Then the map shows the position that the four boxes describe: its marker, outlines and
    // site panel move there, also when the local step ends in the error box (the service values
    // are shown by then).
    try {
        GetMeshArv();
    } catch (...) {
        try {
            ShowPositionOnPage(*WebBrowser1, latitude, longitude);
        } catch (...) {
            // The local step's message is the one to show.
        }
        throw;
    }
    ShowPositionOnPage(*WebBrowser1, latitude, longitude);
}

void TForm1::PositionChanged(TObject*) {
    // The results belong to the position they were looked up for: a new position, typed or
    // reported by the page, empties them until the next 取得.
    for (TLabeledEdit* result : {LabeledEdit3, LabeledEdit4, LabeledEdit5, LabeledEdit6})
        if (!result->Text().isEmpty())
            result->SetText(QString());
}

QString TForm1::GetJshisArv(int version, float latitude, float longitude) {
    return Hazard::GetJshisArv(*IdHTTP1, Hazard::ServiceBaseUrl(), version, latitude, longitude);
}

void TForm1::GetMeshArv() {
    GetMeshArvCore(
        TableToRead(QFileInfo(Application->ExeName()).absolutePath()), LabeledEdit1->Text(),
        LabeledEdit2->Text(), [this](const QString& code) { LabeledEdit5->SetText(code); },
        [this](const QString& factor) { LabeledEdit6->SetText(factor); });
}

void TForm1::CaptionChanged(const QString& S) {
    const TCaptionMessage message = ParseCaptionMessage(S);
    switch (message.kind) {
    case TCaptionMessage::Kind::Ignored:
        return;
    case TCaptionMessage::Kind::Position:
        // The page writes "." whatever the locale; the boxes hold the user's separator.
        LabeledEdit2->SetText(SysUtils::PageNumberForBox(message.Longitude));
        LabeledEdit1->SetText(SysUtils::PageNumberForBox(message.Latitude));
        if (!LabeledEdit7->Text().isEmpty())
            LabeledEdit7->SetText(QString());
        return;
    case TCaptionMessage::Kind::Address:
        LabeledEdit7->SetText(message.Address);
        // How sure the match is: in the box's tooltip, the layout as designed.
        if (const QString note = AddressMatchNote(FSearchedAddress, message.Address);
            !note.isEmpty()) {
            LabeledEdit7->SetHint(note);
            LabeledEdit7->SetShowHint(true);
        }
        return;
    }
}

void TForm1::Button2Click(TObject*) {
    // The address the page's report is compared with.
    FSearchedAddress = LabeledEdit7->Text();
    RunAddressSearch(*WebBrowser1, *LabeledEdit7);
}

} // namespace TolveraUnit
