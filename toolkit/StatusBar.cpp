/*
 * Backs each panel with a fixed-width QLabel placed in the QStatusBar as a permanent widget, so
 * text and width are read straight from the label.
 */
#include "toolkit/StatusBar.h"

#include <QLabel>
#include <QStatusBar>

TStatusPanel::TStatusPanel(TStatusPanels* Panels) : TCollectionItem(Panels), FLabel(new QLabel) {
    FLabel->setFixedWidth(50);
    if (Panels && Panels->StatusBar())
        Panels->StatusBar()->Bar()->addPermanentWidget(FLabel);
}

TStatusPanel::~TStatusPanel() {
    delete FLabel;
}

QString TStatusPanel::Text() const {
    return FLabel->text();
}
void TStatusPanel::SetText(const QString& v) {
    FLabel->setText(v);
}
int TStatusPanel::Width() const {
    return FLabel->width();
}
void TStatusPanel::SetWidth(int v) {
    FLabel->setFixedWidth(qMax(0, v));
}

TStatusPanel* TStatusPanels::Items(int Index) const {
    return static_cast<TStatusPanel*>(TCollection::Items(Index));
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), FBar(new QStatusBar), FPanels(std::make_unique<TStatusPanels>(this)) {
    SetWidget(FBar);
}

TStatusBar::~TStatusBar() {
    // The bar becomes the parent of the labels, and a parent widget deletes its children; the
    // panels, which delete them too, therefore go first.
    FPanels.reset();
}
