/*
 * Tests the small widget helpers. They cover looking up a named child, which throws a message
 * naming the owner when the child is absent or of another type, and choosing a combo item by its
 * whole text regardless of case. They also cover moving focus only to a widget that can take it,
 * widening a combo's drop-down list, and the hook that gives the keyboard back to the window below
 * a closed dialog. Each test builds its widgets on the stack, so Qt's parent ownership deletes the
 * children when the test ends.
 */
#include "ui/common/UControlUtils.h"
#include "ui/common/UFocusReturn.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(ControlUtils, FindComponentOrRaise)
{
    QDialog form;
    form.setObjectName("TDBLogonDlg");
    auto* panel = new QWidget(&form);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName("edtDatabase");

    EXPECT_EQ(FindComponentOrRaise(&form, "edtDatabase"), edit);
    EXPECT_EQ(FindComponentOrRaise<QLineEdit>(&form, "edtDatabase"), edit);
    // Three lookups that must fail: a name not present, an empty name, and a present name asked
    // for as the wrong type. All three must give the same message, which quotes the name and the
    // dialog's object name.
    const struct {
        const char* Name;
        bool Typed;
    } missing[] = {{"edtPassword", false}, {"", false}, {"edtDatabase", true}};
    for (const auto& c : missing) {
        try {
            if (c.Typed)
                FindComponentOrRaise<QComboBox>(&form, c.Name);
            else
                FindComponentOrRaise(&form, c.Name);
            // Reached only when the lookup returned instead of throwing.
            ADD_FAILURE() << "no exception for " << c.Name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Can not find '" + std::string(c.Name) + "' in 'TDBLogonDlg'");
        }
    }
}

TEST(ControlUtils, SelectComboItem)
{
    QComboBox combo;
    combo.addItems({"BLOB", "Text", "text", "Image"});
    combo.setCurrentIndex(3);
    SelectComboItem(&combo, "TEXT");  // the first match, without regard to case
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboItem(&combo, "none");
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboItem(&combo, "Tex");  // whole texts only
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(ControlUtils, TrySetFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* disabled = new QLineEdit(&window);
    auto* hidden = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(disabled);
    layout->addWidget(hidden);
    disabled->setEnabled(false);
    hidden->hide();
    window.show();
    window.activateWindow();
    first->setFocus();

    // A disabled widget, a hidden one and null are each passed over without a change, so the focus
    // stays on the first edit.
    TrySetFocus(disabled);
    TrySetFocus(hidden);
    TrySetFocus(nullptr);
    EXPECT_EQ(window.focusWidget(), first);

    // Added after the window is shown, so it must be shown on its own before it can take the
    // focus.
    auto* second = new QLineEdit(&window);
    layout->addWidget(second);
    second->show();
    TrySetFocus(second);
    EXPECT_EQ(window.focusWidget(), second);
}

TEST(ControlUtils, FitComboDropDownWidth)
{
    QComboBox combo;
    combo.resize(40, 20);
    const QString wide = QStringLiteral("a rather long item text that is wider than the box");
    combo.addItems({"short", wide});
    const QFontMetrics metrics(combo.font());
    FitComboDropDownWidth(&combo);
    // The list's least width is the widest item's advance plus the advance of "ok" as padding. The
    // box is only 40 pixels wide here, so the long item decides.
    const int expected = metrics.horizontalAdvance(wide) + metrics.horizontalAdvance(QStringLiteral("ok"));
    EXPECT_EQ(combo.view()->minimumWidth(), expected);

    // When every item is narrower than the box, the box's own width plus the same padding is the
    // least width, so the list is never narrower than the box: 300 plus the width of "ok".
    QComboBox narrowItems;
    narrowItems.resize(300, 20);
    narrowItems.addItem("x");
    FitComboDropDownWidth(&narrowItems);
    EXPECT_EQ(narrowItems.view()->minimumWidth(), 300 + metrics.horizontalAdvance(QStringLiteral("ok")));
}

// A question closes, then its dialog; the window manager leaves no window of
// the program active: the window below takes the keyboard back.
TEST(FocusReturn, TheWindowBelowAClosedDialogIsActivatedAgain)
{
    InstallFocusReturn();
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    QDialog dialog(&main);
    // The zero timer fires inside the dialog's modal loop. The question opened there gets its own
    // zero timer that rejects it, and the dialog is rejected right after the question's exec
    // returns.
    QTimer::singleShot(0, &dialog, [&] {
        QDialog question(&dialog);
        QTimer::singleShot(0, &question, [&] { question.reject(); });
        question.exec();
        dialog.reject();
        // The manager's own window takes the activation.
        QApplication::setActiveWindow(nullptr);
    });
    dialog.exec();
    // Activation is taken away once more after exec returns. The loop then pumps events in 20 ms
    // slices for up to two seconds, waiting for the installed hook to activate main again.
    QApplication::setActiveWindow(nullptr);
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != &main && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QApplication::activeWindow(), &main);
}
