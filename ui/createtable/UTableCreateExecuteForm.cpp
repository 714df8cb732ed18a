/*
 * Shows the table creator's generated script in an editable SQL editor and runs it when the user
 * presses Execute. Run clears the result text, has the creator generate the script, loads the full
 * script with LF line ends and blocks in exec. Execute passes the edited text to the creator's
 * ExecuteSql. A successful run or Cancel ends the modal loop. The caller reads only the result
 * text: "created", "canceled", "failed" after a run that returned false and left the window open,
 * or empty when the window closed any other way.
 */
#include "ui/createtable/UTableCreateExecuteForm.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "db/UTableCreator.h"
#include "ui/common/USqlEditor.h"

// QScintilla's headers use the Qt keywords that this build switches off.
#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TTableCreateExecuteForm::TTableCreateExecuteForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Execute SQL"));
    edtSql = NewSqlEditor(this, "edtSql");
    // The generated script needs no TAB typed: the keys leave the text.
    LetTabAndAreaKeysMoveFocus(edtSql);
    edtSql->setToolTip(QStringLiteral("Tab, Ctrl+Tab or F6: to the buttons"));

    BitBtn1 = new QPushButton(QStringLiteral("&Execute"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &TTableCreateExecuteForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TTableCreateExecuteForm::BitBtn2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtSql);
    layout->addLayout(buttons);
    resize(584, 441);
}

void TTableCreateExecuteForm::Run()
{
    // A result of an earlier run must never pass for this one's.
    ResultText.clear();
    if (!TableCreator)
        throw std::runtime_error("No table creator for the Execute SQL window.");
    TableCreator->Generate();
    QString text = ToQ(TableCreator->GetFullSql());
    // CR LF pairs become LF so the editor gets one line-end style; a lone CR is kept as it stands.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edtSql->setText(text);
    exec();
}

void TTableCreateExecuteForm::BitBtn1Click()
{
    try {
        // A missing creator counts like a false result: "failed" is stored and the window stays
        // open for another try or Cancel.
        if (TableCreator && TableCreator->ExecuteSql(FromQ(edtSql->text()))) {
            ResultText = "created";
            accept();
        } else {
            ResultText = "failed";
        }
    } catch (const std::exception& e) {
        TLog::Global()->Error(e.what());
        TUserServices::Get().ShowMessage(e.what(), TMsgKind::Error);
    }
}

void TTableCreateExecuteForm::BitBtn2Click()
{
    ResultText = "canceled";
    reject();
}
