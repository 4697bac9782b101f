/*
 * Exposes the common controls and the nodes and items inside them to script. Script starts at a
 * control wrapper, reads an object from it such as a tab list or the selected node, and gets that
 * object back under its own wrapper through the class map. Properties cover plain state, and those
 * with a WRITE setter change the control directly. Lookups by index and rectangles are invokable
 * methods. The wrappers hold no copies, so each read shows the current state.
 */
#pragma once
// Wrappers of the common controls: tab sheets and tab controls, tree views with their nodes,
// list views with their items, and tab sets.

#include "script_bridge/ComponentWrappers.h"
#include "script_bridge/RectPoint.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Tabs.h"

namespace Automation {

// TabIndex has no setter, so script can ask for a sheet's position but not change it here.
class TTabSheetWrapper : public TWinControlWrapper {
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex)
public:
    using TWinControlWrapper::TWinControlWrapper;
    int TabIndex() const { return Wrapped<TTabSheet>()->TabIndex(); }
};

// Tabs cannot be replaced, but the list it returns is live and can be edited through
// TStringsWrapper. The return type of GetTabRect carries its namespace because moc records type
// names as they are written.
class TCustomTabControlWrapper : public TWinControlWrapper {
    Q_OBJECT
    Q_PROPERTY(TStrings* Tabs READ Tabs)
public:
    using TWinControlWrapper::TWinControlWrapper;
    TStrings* Tabs() const { return Wrapped<TCustomTabControl>()->Tabs(); }
    // A new rectangle, owned by the caller.
    Q_INVOKABLE Automation::TRectClass* GetTabRect(int Index) const {
        // Allocates on every call, so a caller that asks twice owns two rectangles.
        return new TRectClass(Wrapped<TCustomTabControl>()->TabRect(Index));
    }
};

class TCustomTreeViewWrapper : public TWinControlWrapper {
    Q_OBJECT
    Q_PROPERTY(TTreeNode* Selected READ Selected)
public:
    using TWinControlWrapper::TWinControlWrapper;
    // Returns the tree view's answer unchanged, so a null node reaches the dispatch object as
    // null.
    TTreeNode* Selected() const { return Wrapped<TCustomTreeView>()->Selected(); }
};

// Wraps the node container, a separate object from the tree view and from a single node.
class TTreeNodesWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    using TObjectWrapper::TObjectWrapper;
    int Count() const { return Wrapped<TTreeNodes>()->Count(); }
    Q_INVOKABLE TTreeNode* GetItem(int Index) const { return Wrapped<TTreeNodes>()->Item(Index); }
};

// Text, Selected, Expanded and Focused can be written; the other properties are read-only.
// Selected is a flag here, whereas on the tree view wrapper the same name yields a node.
class TTreeNodeWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(bool Expanded READ Expanded WRITE SetExpanded)
    Q_PROPERTY(bool HasChildren READ HasChildren)
    Q_PROPERTY(bool IsVisible READ IsVisible)
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(bool Focused READ Focused WRITE SetFocused)
    Q_PROPERTY(int Level READ Level)
public:
    using TObjectWrapper::TObjectWrapper;
    int Count() const { return Node()->Count(); }
    QString Text() const { return Node()->Text(); }
    void SetText(const QString& v) { Node()->SetText(v); }
    // Comes from its own getter on the node and is not worked out from the Selected flag.
    int SelectedIndex() const { return Node()->SelectedIndex(); }
    bool Selected() const { return Node()->Selected(); }
    void SetSelected(bool v) { Node()->SetSelected(v); }
    bool Expanded() const { return Node()->Expanded(); }
    void SetExpanded(bool v) { Node()->SetExpanded(v); }
    bool HasChildren() const { return Node()->HasChildren(); }
    bool IsVisible() const { return Node()->IsVisible(); }
    int Index() const { return Node()->Index(); }
    bool Focused() const { return Node()->Focused(); }
    void SetFocused(bool v) { Node()->SetFocused(v); }
    int Level() const { return Node()->Level(); }
    // Indexes within this node, while TTreeNodesWrapper::GetItem indexes within the node
    // container.
    Q_INVOKABLE TTreeNode* GetItem(int Index) const { return Node()->Item(Index); }
    // A method beside the Expanded property, because a property write has no room for the Recurse
    // choice.
    Q_INVOKABLE void Expand(bool Recurse) { Node()->Expand(Recurse); }

private:
    TTreeNode* Node() const { return Wrapped<TTreeNode>(); }
};

// Adds no members of its own; the list's items are reached through TListItemsWrapper and
// TListItemWrapper.
class TCustomListViewWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
};

// Caption, Focused, Indent and Selected can be written; position and index are read-only.
class TListItemWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(TStrings* SubItems READ SubItems)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Focused READ Focused WRITE SetFocused)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(int Left READ Left)
    Q_PROPERTY(int Top READ Top)
public:
    using TObjectWrapper::TObjectWrapper;
    // Read-only as a property, yet script can still add, delete or clear entries, since the
    // returned list is wrapped by TStringsWrapper.
    TStrings* SubItems() const { return Item()->SubItems(); }
    QString Caption() const { return Item()->Caption(); }
    void SetCaption(const QString& v) { Item()->SetCaption(v); }
    bool Focused() const { return Item()->Focused(); }
    void SetFocused(bool v) { Item()->SetFocused(v); }
    int Indent() const { return Item()->Indent(); }
    void SetIndent(int v) { Item()->SetIndent(v); }
    int Index() const { return Item()->Index(); }
    bool Selected() const { return Item()->Selected(); }
    void SetSelected(bool v) { Item()->SetSelected(v); }
    int Left() const { return Item()->Left(); }
    int Top() const { return Item()->Top(); }

private:
    TListItem* Item() const { return Wrapped<TListItem>(); }
};

class TListItemsWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    using TObjectWrapper::TObjectWrapper;
    int Count() const { return Wrapped<TListItems>()->Count(); }
    // The index is passed on unchecked by the wrapper, so an index out of range is answered by the
    // list itself.
    Q_INVOKABLE TListItem* GetItem(int Index) const { return Wrapped<TListItems>()->Item(Index); }
};

// Derives from the windowed control wrapper and not from TCustomTabControlWrapper, so it has no
// Tabs or GetTabRect; GetItemRect is its own counterpart.
class TTabSetWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
    // A new rectangle, owned by the caller.
    Q_INVOKABLE Automation::TRectClass* GetItemRect(int Item) const {
        return new TRectClass(Wrapped<TTabSet>()->ItemRect(Item));
    }
};

} // namespace Automation
