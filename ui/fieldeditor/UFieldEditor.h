#pragma once
// The field editor of the SQL window's grid: binds a record cursor and a
// field name to an editor window whose views show and change the value.
// One editor of each kind lives as long as its SQL window; between uses it
// is unbound. Calling order for one cell: SetDataField, SetCursor,
// SetReadOnly, Edit, then SetCursor(nullptr) and SetDataField("").
#include "ui/fieldeditor/UFieldLink.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class TDBViewFormSelector;
class TFieldEditForm;

class TFieldEditor : public QObject {
    Q_OBJECT
public:
    ~TFieldEditor() override;

    const std::string& GetDataField() const { return DataLink.GetFieldName(); }
    void SetDataField(const std::string& name) { DataLink.SetFieldName(name); }
    TRecordCursor* GetCursor() const { return DataLink.GetCursor(); }
    // The cursor is not owned; whoever frees it unbinds it first.
    void SetCursor(TRecordCursor* cursor) { DataLink.SetCursor(cursor); }
    bool IsReadOnly() const { return DataLink.IsReadOnly(); }
    void SetReadOnly(bool readOnly) { DataLink.SetReadOnly(readOnly); }

    // Shows the window modally; false without showing anything when no
    // cursor is bound.
    bool Edit();

    TFieldEditForm* GetEditForm() const;
    TDBViewFormSelector* GetSelector() const { return Selector.get(); }
    TFieldLink* GetDataLink() { return &DataLink; }

protected:
    explicit TFieldEditor(QWidget* parentWindow);
    // Builds selector and window; called by the constructors of the kinds.
    void Init();
    virtual TFieldEditForm* CreateEditForm() = 0;
    virtual std::unique_ptr<TDBViewFormSelector> CreateViewSelector() = 0;

    QWidget* ParentWindow;

private:
    TFieldLink DataLink;
    std::unique_ptr<TDBViewFormSelector> Selector;
    QPointer<TFieldEditForm> EditForm;
};
