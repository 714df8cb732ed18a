#pragma once
// The field editor of large-object cells: seven views, the tab chosen by the
// field's kind and the value.
#include "ui/fieldeditor/UFieldEditor.h"

class TBlobFieldEditor : public TFieldEditor {
    Q_OBJECT
public:
    explicit TBlobFieldEditor(QWidget* parentWindow = nullptr);

protected:
    TFieldEditForm* CreateEditForm() override;
    std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};
