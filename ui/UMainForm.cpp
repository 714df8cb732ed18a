/*
 * Main window with the program's title and a starting size of 900 by 600.
 */
#include "ui/UMainForm.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("SqliteQuillary"));
    resize(900, 600);
}
