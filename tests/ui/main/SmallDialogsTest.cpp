/*
 * Tests the smaller pieces around the main window. These are how TQtUserServices turns filter
 * strings and messages into Qt dialogs, how TQuillarySettings reads and writes its Export section,
 * and the options, about and log dialogs reached from the main menu. The program icon and
 * TDBFacade with and without a provider are checked too. Modal dialogs are driven through
 * WithModalDialog, whose handler runs from a zero-delay timer while the dialog's loop is open and
 * must close it. UseLobValueAsName is static, so the tests that use it set it first.
 */
#include "ui/main/MainWindowTestSupport.h"
#include "ui/common/WindowTitleTestSupport.h"
#include "db/LogonTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "ui/common/UProgramIcon.h"
#include "ui/main/UAboutBoxDialog.h"
#include "ui/main/UDBFacade.h"
#include "ui/main/UMainForm.h"
#include "ui/common/UQtUserServices.h"
#include "ui/main/UQuillaryFormManager.h"
#include "ui/main/UQuillarySettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Returns nullptr when the form has no action of that name.
QAction* MenuEntry(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(name);
}

// Opens the options dialog from the menu, sets the check box and presses
// the button.
void RunOptions(TMainForm& form, bool check, const char* button)
{
    // The handler also checks the check box's caption, trailing blanks included.
    WithModalDialog(
        [&](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Options");
            auto* box = dialog->findChild<QCheckBox*>("chkUseLobValueAsName");
            EXPECT_EQ(box->text(), "Use LOB Value As Name (For Exported File Name, Ext, SubFolder, etc.)  ");
            box->setChecked(check);
            dialog->findChild<QPushButton*>(button)->click();
        },
        [&] { MenuEntry(form, "Options1")->trigger(); });
}
}

// A filter is pipe-separated description|pattern pairs, which become Qt's "desc (patterns)" joined
// by ";;". Patterns split on ";" are joined by spaces, *.* becomes *, and a description with no
// pattern gets (*). An empty description takes its pattern as its name, and a description already
// ending in its pattern in parentheses is kept.
TEST(QtUserServices, FileFilterConversion)
{
    const struct {
        const char* Filter;
        const char* Qt;
    } cases[] = {
        {"", ""},
        {"Sql file (*.sql)|*.sql|All (*.*)|*.*", "Sql file (*.sql);;All (*)"},
        {"Import Lob Task (*.ilt)|*.ilt", "Import Lob Task (*.ilt)"},
        {"Images|*.png;*.jpg", "Images (*.png *.jpg)"},
        {"Text files|*.txt|Everything", "Text files (*.txt);;Everything (*)"},
        {"|*.db", "*.db (*.db)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToQtFileFilter(c.Filter).toStdString(), c.Qt) << c.Filter;
}

// Each case clicks a button found by its text, & mnemonic included, or closes the box. Closing
// answers Cancel when Cancel is offered and No when only Yes and No are.
TEST(QtUserServices, QuestionsAnswerWithTheButtonPressed)
{
    TQtUserServices services;
    const struct {
        const char* Pressed;  // nullptr: the box is closed
        int Buttons;
        TMsgButton Answer;
    } cases[] = {
        {"&Yes", mbYes | mbNo | mbCancel, mbYes},
        {"&No", mbYes | mbNo | mbCancel, mbNo},
        {"Cancel", mbYes | mbNo | mbCancel, mbCancel},
        {nullptr, mbYes | mbNo | mbCancel, mbCancel},
        {nullptr, mbYes | mbNo, mbNo},
        {"Retry", mbRetry | mbIgnore | mbAbort, mbRetry},
    };
    for (const auto& c : cases) {
        TMsgButton answer = mbNone;
        WithModalDialog(
            [&c](QWidget* box) {
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), "Question title");
                QPushButton* target = nullptr;
                // Scans every push button; the last one whose text matches wins, and with no
                // Pressed nothing matches.
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (c.Pressed && button->text() == c.Pressed)
                        target = button;
                if (c.Pressed) {
                    ASSERT_NE(target, nullptr) << c.Pressed;
                    target->click();
                } else {
                    box->close();
                }
            },
            [&] { answer = services.Ask("Go on?", c.Buttons, mbYes, TMsgKind::Confirmation, "Question title"); });
        EXPECT_EQ(answer, c.Answer) << (c.Pressed ? c.Pressed : "(closed)");
    }
}

// A short message does not make its box too narrow for the title.
TEST(QtUserServices, MessageBoxesKeepTheirTitlesWhole)
{
    TQtUserServices services;
    const struct {
        TMsgKind Kind;
        const char* Caption;
        bool Question;
    } cases[] = {
        {TMsgKind::Information, "", false},
        {TMsgKind::Warning, "", false},
        {TMsgKind::Error, "", false},
        {TMsgKind::Confirmation, "", true},
        {TMsgKind::Information, "Start a task - SqliteQuillary", false},
        {TMsgKind::Warning, "Start a task - SqliteQuillary", true},
    };
    for (const auto& c : cases) {
        // TitleBarNeed gives the width the title needs. The box must be at least that wide both
        // for empty captions, which still produce a non-empty title, and for a long caption on a
        // message or a question.
        int width = 0, need = 0;
        QString title;
        WithModalDialog(
            [&](QWidget* box) {
                ASSERT_NE(box, nullptr);
                title = box->windowTitle();
                width = box->width();
                need = TitleBarNeed(box);
                box->close();
            },
            [&] {
                if (c.Question)
                    services.Ask("x", mbOK, mbOK, c.Kind, c.Caption);
                else
                    services.ShowMessage("x", c.Kind, c.Caption);
            });
        EXPECT_FALSE(title.isEmpty());
        EXPECT_GE(width, need) << title.toStdString();
    }
}

TEST(QtUserServices, MessagesAreShownAsPlainText)
{
    // A table name such as "<img src='/dev/zero'>" in a database error must
    // show as it is written, never as markup that loads what it names.
    TQtUserServices services;
    const std::string text = "no such table: <img src='/dev/zero'><b>x</b>";
    // Both ShowMessage and Ask must set Qt::PlainText and keep the text unchanged.
    for (const bool question : {false, true}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        WithModalDialog(
            [&](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                ASSERT_NE(box, nullptr);
                shown = box->text();
                format = box->textFormat();
                box->close();
            },
            [&] {
                if (question)
                    services.Ask(text, mbOK, mbOK, TMsgKind::Error, "");
                else
                    services.ShowMessage(text, TMsgKind::Error, "");
            });
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown.toStdString(), text);
    }
}

// Only a stored value that reads as a non-zero integer is true: "1" and "10" are, while "0",
// empty, "yes" and "true" read false. Each case first sets the opposite value, so a Load that
// changed nothing would fail.
TEST(QuillarySettings, ReadsAndWritesSectionExport)
{
    TTempConfigHome home;
    const std::string file = TQuillarySettings::ConfigFileName();
    const struct {
        const char* Stored;
        bool Value;
    } cases[] = {{"1", true}, {"10", true}, {"0", false}, {"", false}, {"yes", false}, {"true", false}};
    for (const auto& c : cases) {
        TQuillarySettings::UseLobValueAsName = !c.Value;
        WriteWholeFile(file, std::string("[Export]\nUseLobValueAsName=") + c.Stored + "\n");
        TQuillarySettings::Load();
        EXPECT_EQ(TQuillarySettings::UseLobValueAsName, c.Value) << c.Stored;
    }
    // No file: the value stays; saving keeps the other sections.
    std::remove(file.c_str());
    TQuillarySettings::UseLobValueAsName = true;
    TQuillarySettings::Load();
    EXPECT_TRUE(TQuillarySettings::UseLobValueAsName);
    WriteWholeFile(file, "[DBImport]\nDefaultFieldType=text\n");
    TQuillarySettings::Save();
    // Save appends the Export section after the existing DBImport section, with a blank line
    // between them, and writes true as 1.
    EXPECT_EQ(ReadWholeFile(file), "[DBImport]\nDefaultFieldType=text\n\n[Export]\nUseLobValueAsName=1\n");
    // Resets the static so later tests start from false.
    TQuillarySettings::UseLobValueAsName = false;
}

// Cancel leaves the static value and the file as they were (none is created the first time); OK
// writes the value to the config file as 1 or 0.
TEST(QuillaryOptionDlg, OkSavesConfigIniAndCancelChangesNothing)
{
    TTempConfigHome home;
    TFakeUserServices services;
    // A default context has no provider; the Options entry needs none.
    TMainForm form{TMainFormContext()};
    const std::string file = TQuillarySettings::ConfigFileName();
    TQuillarySettings::UseLobValueAsName = false;

    RunOptions(form, true, "btnCancelBtn");
    EXPECT_FALSE(TQuillarySettings::UseLobValueAsName);
    EXPECT_FALSE(Exists(file));

    RunOptions(form, true, "btnOKBtn");
    EXPECT_TRUE(TQuillarySettings::UseLobValueAsName);
    EXPECT_NE(ReadWholeFile(file).find("[Export]\nUseLobValueAsName=1"), std::string::npos);

    // The dialog starts from the setting; Cancel leaves file and value.
    WithModalDialog(
        [](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->findChild<QCheckBox*>("chkUseLobValueAsName")->isChecked());
            dialog->findChild<QCheckBox*>("chkUseLobValueAsName")->setChecked(false);
            dialog->findChild<QPushButton*>("btnCancelBtn")->click();
        },
        [&] { MenuEntry(form, "Options1")->trigger(); });
    EXPECT_TRUE(TQuillarySettings::UseLobValueAsName);
    EXPECT_NE(ReadWholeFile(file).find("UseLobValueAsName=1"), std::string::npos);

    RunOptions(form, false, "btnOKBtn");
    EXPECT_FALSE(TQuillarySettings::UseLobValueAsName);
    EXPECT_NE(ReadWholeFile(file).find("UseLobValueAsName=0"), std::string::npos);
}

// FormatVersion reads major.minor.release.build and fills missing parts with 0. The about box from
// the menu shows the product name with the OS, a version line and the home page label. A box built
// after HomePage is set shows that address and opens it through the user services when its link is
// activated.
TEST(AboutBoxDialog, ShowsProductVersionAndLink)
{
    TTempConfigHome home;
    TFakeUserServices services;
    EXPECT_EQ(TAboutBoxDialog::FormatVersion("1.2.3.4"), "Version 1.2 (Release 3 Build 4)");
    EXPECT_EQ(TAboutBoxDialog::FormatVersion("2.5"), "Version 2.5 (Release 0 Build 0)");

    TMainForm form{TMainFormContext()};
    WithModalDialog(
        [](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "About");
            EXPECT_EQ(dialog->findChild<QLabel*>("ProductName")->text().toStdString(),
                      "SqliteQuillary (" + GetOSName() + ")");
            EXPECT_TRUE(dialog->findChild<QLabel*>("VersionLabel")->text().startsWith("Version "));
            EXPECT_EQ(dialog->findChild<QLabel*>("HyperType")->text(), "HomePage:");
            dialog->findChild<QPushButton*>("OKButton")->click();
        },
        [&] { MenuEntry(form, "mniAbout")->trigger(); });

    WriteAppSetting("HomePage", "https://example.org/q");
    TAboutBoxDialog dialog;
    auto* link = dialog.findChild<QLabel*>("HyperLink");
    EXPECT_TRUE(link->text().contains("https://example.org/q"));
    // The string passed with the signal plays no part; the opened URL is the HomePage setting.
    Q_EMIT link->linkActivated("link");
    EXPECT_EQ(services.Urls, std::vector<std::string>{"https://example.org/q"});
}

// The program's own icon is drawn (the picture format's plug-in is there)
// and is what the about box shows, as set for the application or alone.
TEST(AboutBoxDialog, ShowsTheProgramIcon)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(48, 48).toImage();
    ASSERT_EQ(picture.size(), QSize(48, 48));
    // More than a quarter of the 48x48 pixels (576) must be fully opaque, so a blank or
    // transparent picture fails.
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque += qAlpha(picture.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(opaque, 48 * 48 / 4);

    // The about box must show the same picture whether or not the application icon is set; the
    // previous icon is restored at the end.
    const QIcon before = QApplication::windowIcon();
    for (bool applicationIcon : {false, true}) {
        QApplication::setWindowIcon(applicationIcon ? icon : QIcon());
        TAboutBoxDialog dialog;
        const QLabel* shown = dialog.findChild<QLabel*>("ProgramIcon");
        ASSERT_NE(shown, nullptr);
        // Both sides are converted to ARGB32 so pixels are compared rather than storage formats.
        EXPECT_EQ(shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32));
    }
    QApplication::setWindowIcon(before);
}

// A debug line written to the global log appears in the read-only memLog as "[debug]", a tab and
// the text, with the cursor at the start of the newest line.
TEST(LogViewerForm, ShowsTheInMemoryDebugLog)
{
    TMainForm form{TMainFormContext()};
    TLog::Global()->Debug("a line for the log window");
    WithModalDialog(
        [](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Log");
            auto* memo = dialog->findChild<QPlainTextEdit*>("memLog");
            EXPECT_TRUE(memo->toPlainText().contains("[debug]\ta line for the log window"));
            EXPECT_TRUE(memo->isReadOnly());
            // A reader starts at the newest entry; Up reads the ones before.
            EXPECT_TRUE(memo->textCursor().block().text().endsWith("a line for the log window"));
            EXPECT_EQ(memo->textCursor().positionInBlock(), 0);
            dialog->close();
        },
        [&] { MenuEntry(form, "ShowLog1")->trigger(); });
}

// Without a provider the facade reports not connected, yet Logoff still answers true. With the
// fake provider and a database path, logon opens the file and Logoff disconnects it.
TEST(DBFacade, AnswersWithoutAndWithAProvider)
{
    TDBFacade facade;
    EXPECT_FALSE(facade.IsConnected());
    EXPECT_TRUE(facade.Logoff());

    TTempDir dir;
    TFakeDBProvider provider;
    facade.SetDBObjectFactory(&provider);
    provider.Dialog->Database = dir.File("x.db");
    ASSERT_TRUE(provider.GetLogon()->LogonWithDialog());
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_TRUE(facade.Logoff());
    EXPECT_FALSE(facade.IsConnected());
}
