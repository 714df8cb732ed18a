#pragma once
// What the main window needs of the database object tree in its left
// panel. The tree either works on the window's own controls (tvDB,
// cbbSchema, lblSchema, pmTree; see TMainForm's getters) or brings its own
// widget, which then takes the place of those controls.
#include <functional>
#include <string>

class QMenu;
class QWidget;
class TDBObjectProvider;

class TObjectTreeView {
public:
    virtual ~TObjectTreeView() = default;

    // The tree's own panel content, or none when it uses the window's
    // controls.
    virtual QWidget* Widget() { return nullptr; }
    // After a logon: loads schemas, tables and views of the provider.
    virtual void SetDBObjectFactory(TDBObjectProvider* provider) = 0;
    // After a log-off: schemas and tree emptied, the tree's commands off.
    virtual void Clear() = 0;
    // The selected table or view; empty when a folder or nothing is selected.
    virtual std::string GetSelectedObject() const = 0;
    // The selected table; empty for a view, a folder or nothing.
    virtual std::string GetSelectedTable() const = 0;
    virtual std::string GetSchema() const = 0;
    // The command for a double click on a table or view (View/Edit Data).
    virtual void SetViewDataHandler(std::function<void()> handler) = 0;
    // The window's tree pop-up menu; the tree puts its own commands in
    // front of the window's entries.
    virtual void SetPopupMenu(QMenu* menu) = 0;
};
