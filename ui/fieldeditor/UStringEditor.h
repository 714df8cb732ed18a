#pragma once
// The field editor of text cells: one memo view, tabs hidden.
#include "ui/fieldeditor/UFieldEditor.h"

class TStringEditor : public TFieldEditor {
    Q_OBJECT
public:
    explicit TStringEditor(QWidget* parentWindow = nullptr);

protected:
    TFieldEditForm* CreateEditForm() override;
    std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};
