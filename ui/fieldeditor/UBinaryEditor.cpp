/*
 * A field editor for byte cells that pairs the shared Field Data Editor window with the binary
 * view selector.
 */
#include "ui/fieldeditor/UBinaryEditor.h"

#include "ui/fieldeditor/UCommonFieldEditForm.h"
#include "ui/fieldeditor/UDBViewFormSelector.h"

TBinaryEditor::TBinaryEditor(QWidget* parentWindow) : TFieldEditor(parentWindow)
{
    // Init is called here, once the object is a TBinaryEditor, so any virtual call it makes
    // reaches the overrides below.
    Init();
}

TFieldEditForm* TBinaryEditor::CreateEditForm()
{
    return new TCommonFieldEditForm(ParentWindow);
}

std::unique_ptr<TDBViewFormSelector> TBinaryEditor::CreateViewSelector()
{
    return std::make_unique<TBinaryDBViewFormSelector>();
}
