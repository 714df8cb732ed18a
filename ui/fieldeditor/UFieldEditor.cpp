/*
 * Holds the binding of one field of a record cursor and builds the selector and editor window that
 * share it; Edit opens the window.
 */
#include "ui/fieldeditor/UFieldEditor.h"

#include "ui/fieldeditor/UDBViewFormSelector.h"
#include "ui/fieldeditor/UFieldEditForm.h"

TFieldEditor::TFieldEditor(QWidget* parentWindow) : ParentWindow(parentWindow)
{
}

TFieldEditor::~TFieldEditor()
{
    // The window (with its views) goes before the selector and the link.
    delete EditForm.data();
}

TFieldEditForm* TFieldEditor::GetEditForm() const
{
    return EditForm.data();
}

void TFieldEditor::Init()
{
    // The selector comes first, because SetSelector makes it create the views at once.
    Selector = CreateViewSelector();
    Selector->SetDataLink(&DataLink);
    EditForm = CreateEditForm();
    EditForm->SetDataLink(&DataLink);
    EditForm->SetSelector(Selector.get());
}

bool TFieldEditor::Edit()
{
    if (!DataLink.GetCursor())
        return false;
    return EditForm->Execute();
}
