#pragma once
// A tree of text nodes (TTreeView over QTreeWidget). Nodes are façades over the widget's items:
// made on demand, owned by the tree's node list, one per item for as long as the item lives.

#include "toolkit/Controls.h"

#include <QHash>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TCustomTreeView;
class TTreeNodes;

class TTreeNode : public TObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
public:
    TTreeNodes* Owner() const { return FOwner; }
    QTreeWidgetItem* TreeItem() const { return FItem; }

    QString Text() const;
    void SetText(const QString& v);
    // Number of child nodes.
    int Count() const;
    // The child node at Index; raises EListError outside the children.
    TTreeNode* Item(int Index) const;
    TTreeNode* Parent() const;
    // Image indexes: the node's image, and the one drawn while it is selected.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int v) { FSelectedIndex = v; }
    bool Selected() const;
    void SetSelected(bool v);
    bool Expanded() const;
    void SetExpanded(bool v);
    bool HasChildren() const { return Count() > 0; }
    // Whether the tree shows the node now: its window exists and every ancestor is expanded.
    bool IsVisible() const;
    // Position among its siblings.
    int Index() const;
    bool Focused() const;
    void SetFocused(bool v);
    // Depth; root nodes are level 0.
    int Level() const;
    void Expand(bool Recurse);

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item);
    QTreeWidget* Tree() const;
    TTreeNodes* FOwner;
    QTreeWidgetItem* FItem;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
};

class TTreeNodes : public TObject {
    Q_OBJECT
public:
    explicit TTreeNodes(TCustomTreeView* owner);
    ~TTreeNodes() override;

    TCustomTreeView* Owner() const { return FOwner; }
    // Nodes in the whole tree; 0 while the tree control has no window.
    int Count() const;
    // The node at a position of the whole tree, parents before their children; raises
    // EListError outside the tree.
    TTreeNode* Item(int Index) const;
    // A new last node on Sibling's level (root level for none), or a new last child of Parent.
    TTreeNode* Add(TTreeNode* Sibling, const QString& S);
    TTreeNode* AddChild(TTreeNode* Parent, const QString& S);
    // Removes the node with all its children; their façades go with them.
    void Delete(TTreeNode* Node);
    void Clear();

    // The façade of a widget item (made on first use).
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;

private:
    void Forget(QTreeWidgetItem* item);
    TCustomTreeView* FOwner;
    mutable QHash<QTreeWidgetItem*, TTreeNode*> FNodes;
};

class TCustomTreeView : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TTreeNodes* Items READ Items)
public:
    ~TCustomTreeView() override;

    TTreeNodes* Items() const { return FItems.get(); }
    // The selected node, or nullptr.
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    QTreeWidget* Tree() const { return FTree; }

protected:
    explicit TCustomTreeView(TComponent* AOwner);

private:
    QTreeWidget* FTree;
    std::unique_ptr<TTreeNodes> FItems;
};

class TTreeView : public TCustomTreeView {
    Q_OBJECT
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};
