// Names that come with a database file are shown as the text they are: a
// table named like a picture tag, whose source is a fifo, appears literally in
// the object tree and its tool tip, in a job's error on the progress page and
// its tool tip and in the SQL window's messages, and nothing opens the fifo.
#include "FifoWatch.h"
#include "ui/jobs/JobFormTestSupport.h"

#include "core/UTextConv.h"
#include "transfer/USessionManager.h"
#include "ui/jobs/ULobImportForm.h"
#include "ui/sql/USqlForm.h"
#include "ui/tree/UDBObjectView.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
// The text the user reads in the tool tip shown when the mouse rests at the
// point of the widget: a tip Qt takes for markup is read as its rendering.
QString ToolTipShownAt(QWidget* widget, const QPoint& point)
{
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    QApplication::processEvents();
    QToolTip::hideText();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}
}

TEST(HostileNames, AreShownAsTextAndOpenNothing)
{
    TTempDir dir;
    TTempDir fifoDir;
    TFifoWatch fifo(fifoDir.File("fifo"));
    const std::string name = "<img src='" + fifoDir.File("fifo") + "'>";
    CreateDatabase(dir.File("test.db"),
                   "create table \"" + name + "\"(id integer primary key, data blob, name text)");
    TTestDbObjects db(dir.File("test.db"));

    TDBObjectView tree;
    tree.resize(600, 400);
    tree.SetDBObjectProvider(&db);
    tree.show();
    QTreeWidget* nodes = tree.GetTree();
    nodes->expandAll();
    ASSERT_EQ(nodes->topLevelItem(0)->child(0)->childCount(), 1);
    QTreeWidgetItem* table = nodes->topLevelItem(0)->child(0)->child(0);
    EXPECT_EQ(FromQ(table->text(0)), name);
    EXPECT_EQ(FromQ(ToolTipShownAt(nodes->viewport(), nodes->visualItemRect(table).center())), name);
    tree.hide();

    TFakeUserServices user{mbNo};
    TSessionManager manager;
    TTestLobObjects lob(db);
    TLobImportForm form(&db, &lob, &manager);
    form.InitTables();
    form.SetTable("", name);
    form.show();
    auto* nameField = form.findChild<QComboBox*>("cbNameField");
    nameField->setCurrentIndex(nameField->findText("name"));
    // A load folder named like the table, which is not there.
    const std::string folder = dir.File(name);
    form.findChild<QLineEdit*>("edtLoadFolder")->setText(ToQ(folder));
    form.findChild<QPushButton*>("btnImport")->click();
    auto* notify = form.findChild<QLabel*>("lblNotify");
    const std::string error = "Load folder \"" + folder + "\" not found.";
    EXPECT_THAT(FromQ(notify->text()), HasSubstr(error));
    EXPECT_THAT(FromQ(ToolTipShownAt(notify, notify->rect().center())), HasSubstr(error));
    form.hide();

    // A table of that name and a space after it is not there.
    TSqlForm sql(&db);
    sql.resize(600, 400);
    sql.show();
    sql.SetSqlText("select * from \"" + name + " \"");
    sql.actRunSqlExecute();
    EXPECT_TRUE(ProcessEventsUntil([&sql] { return !sql.IsWorking(); }));
    EXPECT_THAT(FromQ(sql.findChild<QTextEdit*>("memInfo")->toPlainText()),
                HasSubstr("no such table: " + name + " "));
    sql.hide();

    QApplication::processEvents();
    EXPECT_FALSE(fifo.WasOpened());
}
