/*
 * Edits a tab bar through the string-list interface, keeping each string's object in its tab's
 * data.
 */
#include "toolkit/TabBarStrings.h"

void TTabBarStrings::Clear() {
    while (FBar && FBar->count() > 0)
        FBar->removeTab(FBar->count() - 1);
}

TObject* TTabBarStrings::GetObject(int Index) const {
    return qobject_cast<TObject*>(FBar->tabData(Index).value<QObject*>());
}

void TTabBarStrings::PutObject(int Index, TObject* AObject) {
    FBar->setTabData(Index, QVariant::fromValue<QObject*>(AObject));
}

QRect TabRectIn(const QTabBar* bar, int index, const QWidget* client) {
    const QRect r = bar->tabRect(index);
    if (!r.isValid())
        return {};
    // mapTo needs client to be the bar itself or one of its ancestors.
    const QPoint offset = bar->mapTo(client, QPoint(0, 0));
    return r.translated(offset);
}
