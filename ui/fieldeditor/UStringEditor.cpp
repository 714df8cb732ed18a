/*
 * Supplies the shared field editor with a common edit form whose tab bar is hidden, so only one
 * view shows, and with a view selector for string values.
 */
#include "ui/fieldeditor/UStringEditor.h"

#include "ui/fieldeditor/UCommonFieldEditForm.h"
#include "ui/fieldeditor/UDBViewFormSelector.h"

#include <QTabBar>
#include <QTabWidget>

TStringEditor::TStringEditor(QWidget* parentWindow) : TFieldEditor(parentWindow)
{
    Init();
}

TFieldEditForm* TStringEditor::CreateEditForm()
{
    auto* form = new TCommonFieldEditForm(ParentWindow);
    form->pgcData()->tabBar()->hide();
    return form;
}

std::unique_ptr<TDBViewFormSelector> TStringEditor::CreateViewSelector()
{
    return std::make_unique<TStringDBViewFormSelector>();
}
