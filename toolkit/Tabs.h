#pragma once
// A row of tabs without pages (TTabSet) over QTabBar.

#include "toolkit/Controls.h"
#include "toolkit/TabBarStrings.h"

#include <memory>

class TTabSet : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(TStrings* Tabs READ Tabs)
public:
    explicit TTabSet(TComponent* AOwner);
    ~TTabSet() override;

    TStrings* Tabs() const { return FTabs.get(); }
    int TabIndex() const;
    void SetTabIndex(int v);
    // The rectangle of tab Item in the control's client coordinates; empty for no such tab.
    QRect ItemRect(int Item) const;

private:
    QTabBar* FBar;
    std::unique_ptr<TTabBarStrings> FTabs;
};
