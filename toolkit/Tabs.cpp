/*
 * Wraps a tab bar without pages, whose captions are edited through a string list over the same
 * bar.
 */
#include "toolkit/Tabs.h"

// FBar is declared before FTabs, so it exists when the list takes it.
TTabSet::TTabSet(TComponent* AOwner)
    : TWinControl(AOwner), FBar(new QTabBar), FTabs(std::make_unique<TTabBarStrings>(FBar)) {
    FBar->setShape(QTabBar::RoundedSouth);
    FBar->setExpanding(false);
    SetWidget(FBar);
}

TTabSet::~TTabSet() = default;

int TTabSet::TabIndex() const {
    return FBar->currentIndex();
}
void TTabSet::SetTabIndex(int v) {
    FBar->setCurrentIndex(v);
}

QRect TTabSet::ItemRect(int Item) const {
    if (Item < 0 || Item >= FBar->count())
        return {};
    return TabRectIn(FBar, Item, FBar);
}
