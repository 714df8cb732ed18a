/*
 * A field editor for large-object cells that pairs the shared Field Data Editor window with the
 * blob view selector.
 */
#include "ui/fieldeditor/UBlobFieldEditor.h"

#include "ui/fieldeditor/UCommonFieldEditForm.h"
#include "ui/fieldeditor/UDBViewFormSelector.h"

TBlobFieldEditor::TBlobFieldEditor(QWidget* parentWindow) : TFieldEditor(parentWindow)
{
    // Init is called here, once the object is a TBlobFieldEditor, so any virtual call it makes
    // reaches the overrides below.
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
