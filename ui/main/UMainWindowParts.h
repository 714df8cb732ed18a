#pragma once
// Puts the program's windows into the main window: the database object
// tree, SQL windows with the field editor for their cells, the import,
// export and merge dialogs, the start-task dialog, the create-table dialog
// and the update dialogs. Called once, after the window is built and
// before it is shown.
#include "ui/main/UMainFormContext.h"

class TMainForm;

void AddMainWindowParts(TMainForm& window, const TMainFormContext& context);
