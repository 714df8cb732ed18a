/*
 * Implements the user services with Qt dialogs parented to the active modal widget or active
 * window. Message boxes show plain text and get a spacer row as wide as their title. Ask maps the
 * mb flags to standard buttons through ButtonMap, and maps the clicked button back the same way.
 * File dialogs take filters converted by ToQtFileFilter and write the path back only on
 * acceptance, so a cancel leaves it unchanged. RunProgram passes arguments as a list and reports
 * -1 for any failure.
 */
#include "ui/common/UQtUserServices.h"

#include "core/UTextConv.h"
#include "ui/common/UControlUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QUrl>

namespace {
QWidget* DialogParent()
{
    // An open modal dialog comes first, so a new box stacks above it; when there is neither a
    // modal nor an active window, the parent is null and the box stands alone.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString CaptionOr(const std::string& caption, const QString& fallback)
{
    return caption.empty() ? fallback : ToQ(caption);
}

QMessageBox::Icon IconOf(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Warning:
        return QMessageBox::Warning;
    case TMsgKind::Error:
        return QMessageBox::Critical;
    case TMsgKind::Confirmation:
        return QMessageBox::Question;
    case TMsgKind::Information:
        // Information breaks out to the shared return below, which also covers any value outside
        // the listed enumerators.
        break;
    }
    return QMessageBox::Information;
}

QString DefaultCaption(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Warning:
        return QStringLiteral("Warning");
    case TMsgKind::Error:
        return QStringLiteral("Error");
    case TMsgKind::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgKind::Information:
        break;
    }
    return QStringLiteral("Information");
}

// A default extension as Qt wants it: "db" for ".db" and "db".
QString WithoutLeadingDot(const std::string& extension)
{
    QString suffix = ToQ(extension);
    // Only one dot is stripped, so "..db" becomes ".db"; an empty extension gives an empty suffix,
    // and Qt then adds none.
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}

// Messages are plain text: a name or value from a database inside one is
// never read as markup (an <img> in it would make Qt open the file it names).
// A message box takes the width of its text and buttons; a row as wide as
// the title needs keeps a short message from cutting its title.
void PrepareBox(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // With another kind of layout only the plain-text format applies.
    if (!grid)
        return;
    // The Fixed-width spacer on a new row spanning all columns makes the title width a floor for
    // the box's width, and its zero height adds no row height.
    grid->addItem(new QSpacerItem(WindowTitleWidth(&box, box.windowTitle()), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// One entry per flag, read both when adding buttons and when turning the clicked standard button
// back into a flag.
const struct {
    TMsgButton Button;
    QMessageBox::StandardButton Qt;
} ButtonMap[] = {
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},
};
}

QString ToQtFileFilter(const std::string& filter)
{
    // "Databases (*.db)|*.db;*.sqlite|All|*.*" splits into four parts read in pairs: it becomes
    // "Databases (*.db *.sqlite)" and "All (*)", joined by ";;".
    const QStringList parts = ToQ(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // An empty pair, such as the one left by a trailing "|", is skipped.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // With an odd number of parts, the last description has no pattern and lists every file.
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file; Qt would want a dot in the name.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString shown = description.isEmpty() ? patterns : description;
        // Qt reads the patterns from the last parentheses of an entry.
        if (shown.endsWith(QLatin1Char(')')) && shown.contains(QLatin1Char('(')))
            shown = shown.left(shown.lastIndexOf(QLatin1Char('('))).trimmed();
        filters << shown + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return filters.join(QStringLiteral(";;"));
}

void TQtUserServices::ShowMessage(const std::string& text, TMsgKind kind, const std::string& caption)
{
    // A message always has the single Ok button.
    QMessageBox box(IconOf(kind), CaptionOr(caption, DefaultCaption(kind)), ToQ(text), QMessageBox::Ok,
                    DialogParent());
    PrepareBox(box);
    box.exec();
}

TMsgButton TQtUserServices::Ask(const std::string& text, int buttons, TMsgButton defaultButton, TMsgKind kind,
                                const std::string& caption)
{
    // The box starts with no buttons; the loop below adds one for each requested flag.
    QMessageBox box(IconOf(kind), CaptionOr(caption, DefaultCaption(kind)), ToQ(text), QMessageBox::NoButton,
                    DialogParent());
    for (const auto& entry : ButtonMap) {
        if (buttons & entry.Button) {
            QAbstractButton* button = box.addButton(entry.Qt);
            // The default only takes effect when its flag is also among the requested buttons.
            if (entry.Button == defaultButton)
                box.setDefaultButton(qobject_cast<QPushButton*>(button));
        }
    }
    // A zero or unmapped flag set still gets Ok, so the box can be closed.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    PrepareBox(box);
    box.exec();
    // This can be null when the box was closed without a button, in which case the loop finds no
    // match.
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& entry : ButtonMap)
        if (clicked && box.standardButton(clicked) == entry.Qt)
            return entry.Button;
    // The fallback for no match is Cancel if it was offered, else No.
    return (buttons & mbCancel) ? mbCancel : mbNo;
}

bool TQtUserServices::ChooseOpenFile(const std::string& caption, const std::string& filter, std::string& path)
{
    const QString chosen =
        QFileDialog::getOpenFileName(DialogParent(), CaptionOr(caption, QStringLiteral("Open")), ToQ(path),
                                     ToQtFileFilter(filter));
    // Qt returns an empty name on cancel; path keeps its value.
    if (chosen.isEmpty())
        return false;
    path = FromQ(chosen);
    return true;
}

bool TQtUserServices::ChooseSaveFile(const std::string& caption, const std::string& filter,
                                     const std::string& defaultExt, std::string& path)
{
    QFileDialog dialog(DialogParent(), CaptionOr(caption, QStringLiteral("Save As")), ToQ(path),
                       ToQtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts names that do not exist yet, while AcceptSave has Qt confirm before
    // overwriting.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(WithoutLeadingDot(defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = FromQ(dialog.selectedFiles().constFirst());
    return true;
}

bool TQtUserServices::ChooseOpenOrNewFile(const std::string& caption, const std::string& filter,
                                          const std::string& defaultExt, std::string& path)
{
    // An open dialog that takes any name: it never asks about overwriting.
    QFileDialog dialog(DialogParent(), CaptionOr(caption, QStringLiteral("Open")), ToQ(path), ToQtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The default suffix is added to a typed name that has none.
    dialog.setDefaultSuffix(WithoutLeadingDot(defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = FromQ(dialog.selectedFiles().constFirst());
    return true;
}

bool TQtUserServices::ChooseFolder(const std::string& caption, std::string& path)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        DialogParent(), CaptionOr(caption, QStringLiteral("Select Folder")), ToQ(path));
    if (chosen.isEmpty())
        return false;
    path = FromQ(chosen);
    return true;
}

bool TQtUserServices::OpenUrl(const std::string& url)
{
    // fromUserInput turns a bare host name into an http URL and a local path into a file URL; an
    // invalid result returns false without asking the desktop.
    const QUrl target = QUrl::fromUserInput(ToQ(url));
    return target.isValid() && QDesktopServices::openUrl(target);
}

int TQtUserServices::RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << ToQ(argument);
    if (!wait)
        return QProcess::startDetached(ToQ(program), list) ? 0 : -1;
    QProcess process;
    process.start(ToQ(program), list);
    // Waiting with -1 has no timeout, so the calling thread blocks until the program ends.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    // A crash reports -1, the same as a failure to start.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
