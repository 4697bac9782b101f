/*
 * The status bar owns a collection of panels that points back to it. Along that path a panel made
 * by Add reaches the Qt bar and places its own label there, so the caller has only the text and
 * width left to set.
 */
#pragma once
// A status line (TStatusBar over QStatusBar) divided into panels kept in a collection.

#include "rtl/Collection.h"
#include "toolkit/Controls.h"

#include <memory>

class QLabel;
class QStatusBar;
class TStatusBar;
class TStatusPanels;

class TStatusPanel : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit TStatusPanel(TStatusPanels* Panels);
    ~TStatusPanel() override;

    QString Text() const;
    void SetText(const QString& v);
    int Width() const;
    void SetWidth(int v);

private:
    QLabel* FLabel;
};

class TStatusPanels : public TCollection {
    Q_OBJECT
public:
    explicit TStatusPanels(TStatusBar* bar) : FBar(bar) {}
    TStatusPanel* Add() { return new TStatusPanel(this); }
    TStatusPanel* Items(int Index) const;
    TStatusBar* StatusBar() const { return FBar; }

private:
    // Not owned: the status bar holds this collection and destroys it in its own destructor.
    TStatusBar* FBar;
};

class TStatusBar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TStatusPanels* Panels READ Panels)
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return FPanels.get(); }
    QStatusBar* Bar() const { return FBar; }

private:
    QStatusBar* FBar;
    std::unique_ptr<TStatusPanels> FPanels;
};
