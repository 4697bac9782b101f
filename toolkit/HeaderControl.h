#pragma once
// A row of column headings (THeaderControl over QHeaderView) made of sections kept in a
// collection; a section's Left and Right follow from the widths of those before it.

#include "rtl/Collection.h"
#include "toolkit/Controls.h"

#include <memory>

class QHeaderView;
class QStandardItemModel;
class THeaderControl;
class THeaderSections;

class THeaderSection : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit THeaderSection(THeaderSections* Sections);

    QString Text() const { return FText; }
    void SetText(const QString& v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    int Left() const;
    int Right() const { return Left() + FWidth; }

private:
    void Changed();
    QString FText;
    int FWidth = 50;
};

class THeaderSections : public TCollection {
    Q_OBJECT
public:
    explicit THeaderSections(THeaderControl* control) : FControl(control) {}
    THeaderSection* Add() { return new THeaderSection(this); }
    THeaderSection* Items(int Index) const;

protected:
    void Changed() override;

private:
    friend class THeaderSection;
    THeaderControl* FControl;
};

class THeaderControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(THeaderSections* Sections READ Sections)
public:
    explicit THeaderControl(TComponent* AOwner);
    ~THeaderControl() override;

    THeaderSections* Sections() const { return FSections.get(); }
    QHeaderView* Header() const { return FHeader; }

private:
    friend class THeaderSections;
    // Brings the Qt header in line with the sections.
    void UpdateSections();
    QHeaderView* FHeader;
    QStandardItemModel* FModel;
    std::unique_ptr<THeaderSections> FSections;
};
