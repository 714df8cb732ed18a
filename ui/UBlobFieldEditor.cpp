/*
 * Field editor for blob fields: it edits through the common field edit form over the parent window
 * and views through the blob view selector.
 */
#include "ui/UBlobFieldEditor.h"

#include "ui/UCommonFieldEditForm.h"
#include "ui/UDBViewFormSelector.h"

TBlobFieldEditor::TBlobFieldEditor(QWidget* parentWindow) : TFieldEditor(parentWindow)
{
    Init();
}

TFieldEditForm* TBlobFieldEditor::CreateEditForm()
{
    return new TCommonFieldEditForm(ParentWindow);
}

std::unique_ptr<TDBViewFormSelector> TBlobFieldEditor::CreateViewSelector()
{
    return std::make_unique<TBlobDBViewFormSelector>();
}
