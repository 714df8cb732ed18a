#pragma once
// The field editor of fixed and variable byte cells: one hex view.
#include "ui/fieldeditor/UFieldEditor.h"

class TBinaryEditor : public TFieldEditor {
    Q_OBJECT
public:
    explicit TBinaryEditor(QWidget* parentWindow = nullptr);

protected:
    TFieldEditForm* CreateEditForm() override;
    std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};
