#include "toolkit/TabControls.h"

#include "rtl/SysUtils.h"

#include <QTabWidget>

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::SetTabBar(QTabBar* bar, QWidget* control) {
    FBar = bar;
    FControl = control;
    FTabs = std::make_unique<TTabBarStrings>(bar);
}

int TCustomTabControl::BarIndex(int Index) const {
    if (Index < 0)
        return -1;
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
    int shown = 0;
    for (int i = 0; i < current; ++i)
        shown += FBar->isTabVisible(i) ? 1 : 0;
    return shown;
}

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
    auto* bar = new QTabBar;
    bar->setExpanding(false);
    SetWidget(bar);
    SetTabBar(bar, bar);
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
}

TTabSheet::~TTabSheet() {
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* control) {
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
    SetTabBar(FTabWidget->tabBar(), FTabWidget);
}

TPageControl::~TPageControl() {
    for (TTabSheet* page : std::as_const(FPages))
        page->FPageControl = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
    if (Index < 0 || Index >= FPages.size())
        throw EListError(Index);
    return FPages.at(Index);
}

TTabSheet* TPageControl::ActivePage() const {
    return FPages.value(FTabWidget->currentIndex(), nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    const auto at = FPages.indexOf(page);
    if (at >= 0)
        FTabWidget->setCurrentIndex(static_cast<int>(at));
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.append(page);
    page->SetParent(this);
    FTabWidget->addTab(page->Widget(), page->FCaption);
    UpdateTab(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    const auto at = FPages.indexOf(page);
    if (at < 0)
        return;
    FTabWidget->removeTab(static_cast<int>(at));
    FPages.removeAt(at);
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
