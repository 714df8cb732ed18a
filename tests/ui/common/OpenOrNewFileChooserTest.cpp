#include "TestSupport.h"

#include "ui/common/UQtUserServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// The chooser of a file that need not exist: a new name is taken (with the
// default extension when typed without one), an existing file too, and no
// question about the name comes up.
TEST(QtUserServices, OpenOrNewFileTakesANewNameOrAnExistingFile)
{
    TTempDir dir;
    WriteWholeFile(dir.File("old.db"), "x");
    const struct {
        const char* Typed;
        std::string Chosen;
    } cases[] = {
        {"new", dir.File("new.db")},
        {"new.sqlite", dir.File("new.sqlite")},
        {"old.db", dir.File("old.db")},
    };
    TQtUserServices services;
    for (const auto& c : cases) {
        std::string path = dir.Path();
        bool asked = false;
        // A question would be modal over the dialog: note it and close both,
        // so that the test ends.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&asked] {
            for (int i = 0; i < 3; ++i)
                if (QWidget* window = QApplication::activeModalWidget()) {
                    asked = asked || qobject_cast<QMessageBox*>(window) != nullptr;
                    window->close();
                }
        });
        QTimer::singleShot(0, [&] {
            guard.start(2000);
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Sqlite File");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(c.Typed);
            static_cast<QDialog*>(dialog)->accept();
        });
        const bool chosen = services.ChooseOpenOrNewFile("Sqlite File", "SQLite DB Files|*.db", "db", path);
        EXPECT_TRUE(chosen) << c.Typed;
        EXPECT_FALSE(asked) << c.Typed;
        EXPECT_EQ(path, c.Chosen) << c.Typed;
        QApplication::processEvents();
    }
}
