#pragma once
// The captions of a QTabBar as a TStrings: adding, deleting and renaming a string changes the
// bar's tabs.

#include "rtl/StringList.h"

#include <QPointer>
#include <QTabBar>

class TTabBarStrings : public TStrings {
    Q_OBJECT
public:
    explicit TTabBarStrings(QTabBar* bar) : FBar(bar) {}

    int Count() const override { return FBar ? FBar->count() : 0; }
    void Clear() override;

protected:
    QString Get(int Index) const override { return FBar->tabText(Index); }
    void Put(int Index, const QString& S) override { FBar->setTabText(Index, S); }
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void InsertItem(int Index, const QString& S) override { FBar->insertTab(Index, S); }
    void DeleteItem(int Index) override { FBar->removeTab(Index); }

private:
    QPointer<QTabBar> FBar;
};

// A tab's rectangle in the coordinates of `client`, the widget holding the bar.
QRect TabRectIn(const QTabBar* bar, int index, const QWidget* client);
