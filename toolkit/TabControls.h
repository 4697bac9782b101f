#pragma once
// Tab controls: TTabControl, a tab row over one shared client area (QTabBar), and TPageControl,
// whose tabs each show a page, a TTabSheet (QTabWidget).

#include "toolkit/Controls.h"
#include "toolkit/TabBarStrings.h"

#include <memory>

class QTabWidget;
class TPageControl;

class TCustomTabControl : public TWinControl {
    Q_OBJECT
public:
    ~TCustomTabControl() override;

    // The captions of the shown tabs, in the order shown.
    TStrings* Tabs() const { return FTabs.get(); }
    // The rectangle of shown tab Index in the control's client coordinates; empty for none.
    QRect TabRect(int Index) const;
    int TabIndex() const;

protected:
    explicit TCustomTabControl(TComponent* AOwner);
    // The bar holding the tabs, the widget it sits in, and the list that shows its tabs.
    void SetTabBar(QTabBar* bar, QWidget* control, std::unique_ptr<TStrings> tabs);
    // The bar's position of the Index-th shown tab, or -1.
    int BarIndex(int Index) const;
    QTabBar* TabBar() const { return FBar; }

private:
    QTabBar* FBar = nullptr;
    QWidget* FControl = nullptr;
    std::unique_ptr<TStrings> FTabs;
};

class TTabControl : public TCustomTabControl {
    Q_OBJECT
public:
    explicit TTabControl(TComponent* AOwner);
};

// One page of a page control; its caption is its tab's.
class TTabSheet : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* control);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool v);
    // Position among all pages of its control; -1 without one.
    int PageIndex() const;
    // Position of its tab among the shown tabs; -1 when its tab is not shown.
    int TabIndex() const;

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    QString FCaption;
};

class TPageControl : public TCustomTabControl {
    Q_OBJECT
    Q_PROPERTY(int PageCount READ PageCount)
    Q_PROPERTY(TTabSheet* ActivePage READ ActivePage)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Raises EListError outside the list.
    TTabSheet* Pages(int Index) const;
    Q_INVOKABLE TTabSheet* GetPage(int Index) const { return Pages(Index); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);

    // The page of the Index-th shown tab, or nullptr.
    TTabSheet* ShownPage(int Index) const;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UpdateTab(TTabSheet* page);
    QTabWidget* FTabWidget;
    QList<TTabSheet*> FPages;
};
