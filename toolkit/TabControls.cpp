/*
 * Two tab controls over Qt share a base that translates between positions among the shown tabs and
 * positions in the bar, which counts hidden tabs too. The tab control's strings are the bar's own
 * tabs; the page control's are read from its pages. A sheet joins or leaves through
 * SetPageControl, which has the page control add or drop both its list entry and its tab. Page
 * list and tab widget must stay in the same order, since a page's list index is used directly as
 * its tab index.
 */
#include "toolkit/TabControls.h"

#include "rtl/SysUtils.h"

#include <QTabWidget>

namespace {

// A page control's tabs: one per page whose tab is shown, its caption the page's, its object the
// page. A tab comes and goes with its page, so the list takes no tab of its own and gives none
// away.
class TPageTabStrings : public TStrings {
public:
    explicit TPageTabStrings(const TPageControl* control) : FControl(control) {}

    int Count() const override {
        int shown = 0;
        for (int i = 0; i < FControl->PageCount(); ++i)
            shown += FControl->Pages(i)->TabVisible() ? 1 : 0;
        return shown;
    }
    void Clear() override { RaiseFixed(); }

protected:
    // Index must name a shown tab, 0 to Count() - 1: ShownPage has no page to give for another.
    QString Get(int Index) const override { return FControl->ShownPage(Index)->Caption(); }
    void Put(int Index, const QString& S) override { FControl->ShownPage(Index)->SetCaption(S); }
    TObject* GetObject(int Index) const override { return FControl->ShownPage(Index); }
    void PutObject(int, TObject*) override { RaiseFixed(); }
    void InsertItem(int, const QString&) override { RaiseFixed(); }
    void DeleteItem(int) override { RaiseFixed(); }

private:
    [[noreturn]] static void RaiseFixed() {
        throw Exception(QStringLiteral(
            "The tabs of a page control follow its pages: add, remove or hide a tab sheet"));
    }
    const TPageControl* FControl;
};

} // namespace

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::SetTabBar(QTabBar* bar, QWidget* control, std::unique_ptr<TStrings> tabs) {
    FBar = bar;
    FControl = control;
    FTabs = std::move(tabs);
}

int TCustomTabControl::BarIndex(int Index) const {
    if (Index < 0)
        return -1;
    // With tabs A, hidden B and C, Index 1 passes A, skips B without counting it, and returns bar
    // position 2.
    for (int i = 0, shown = 0; i < FBar->count(); ++i) {
        if (!FBar->isTabVisible(i))
            continue;
        if (shown++ == Index)
            return i;
    }
    return -1;
}

QRect TCustomTabControl::TabRect(int Index) const {
    const int at = BarIndex(Index);
    return at < 0 ? QRect() : TabRectIn(FBar, at, FControl);
}

int TCustomTabControl::TabIndex() const {
    const int current = FBar->currentIndex();
    if (current < 0)
        return -1;
    // The reverse of BarIndex: only shown tabs before the current one count, so bar position 2
    // after one hidden tab gives 1.
    int shown = 0;
    for (int i = 0; i < current; ++i)
        shown += FBar->isTabVisible(i) ? 1 : 0;
    return shown;
}

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
    auto* bar = new QTabBar;
    bar->setExpanding(false);
    SetWidget(bar);
    SetTabBar(bar, bar, std::make_unique<TTabBarStrings>(bar));
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
}

TTabSheet::~TTabSheet() {
    // Leaves the control while the sheet is still whole, so that no list entry or tab is left for
    // it.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* control) {
    // Without this, setting the same control again would remove the page and append it last.
    if (control == FPageControl)
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    FPageControl = control;
    if (control)
        control->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v) {
    FTabVisible = v;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

int TTabSheet::PageIndex() const {
    return FPageControl ? static_cast<int>(FPageControl->FPages.indexOf(this)) : -1;
}

int TTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible)
        return -1;
    int shown = 0;
    for (const TTabSheet* page : FPageControl->FPages) {
        if (page == this)
            return shown;
        shown += page->FTabVisible ? 1 : 0;
    }
    return -1;
}

void TTabSheet::SetTextValue(const QString& v) {
    FCaption = v;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

QString TTabSheet::GetText() const {
    return FCaption;
}

TPageControl::TPageControl(TComponent* AOwner)
    : TCustomTabControl(AOwner), FTabWidget(new QTabWidget) {
    SetWidget(FTabWidget);
    SetTabBar(FTabWidget->tabBar(), FTabWidget, std::make_unique<TPageTabStrings>(this));
}

TPageControl::~TPageControl() {
    // A sheet may outlive the control; with the link cleared, its destructor does not call
    // RemovePage on it.
    for (TTabSheet* page : std::as_const(FPages))
        page->FPageControl = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
    if (Index < 0 || Index >= FPages.size())
        throw EListError(Index);
    return FPages.at(Index);
}

TTabSheet* TPageControl::ShownPage(int Index) const {
    for (int i = 0, shown = 0; i < FPages.size(); ++i)
        if (FPages[i]->FTabVisible && shown++ == Index)
            return FPages[i];
    return nullptr;
}

TTabSheet* TPageControl::ActivePage() const {
    return FPages.value(FTabWidget->currentIndex(), nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A null page or another control's page is not in the list, so the current page stays.
    const auto at = FPages.indexOf(page);
    if (at >= 0)
        FTabWidget->setCurrentIndex(static_cast<int>(at));
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.append(page);
    page->SetParent(this);
    FTabWidget->addTab(page->Widget(), page->FCaption);
    // addTab took only the caption; a page hidden before it joined has its tab hidden here.
    UpdateTab(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    const auto at = FPages.indexOf(page);
    if (at < 0)
        return;
    FTabWidget->removeTab(static_cast<int>(at));
    FPages.removeAt(at);
    // A page that has already been given another parent keeps it.
    if (page->Parent() == this)
        page->SetParent(nullptr);
}

void TPageControl::UpdateTab(TTabSheet* page) {
    const int at = static_cast<int>(FPages.indexOf(page));
    if (at < 0)
        return;
    FTabWidget->setTabText(at, page->FCaption);
    FTabWidget->setTabVisible(at, page->FTabVisible);
}
