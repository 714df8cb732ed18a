/*
 * A plain text editor used as a SQL page: SetSqlText shows the text, and RunSql does nothing.
 */
#include "ui/sql/UPlainSqlPage.h"

#include "core/UTextConv.h"

TPlainSqlPage::TPlainSqlPage(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("memSql"));
    setAccessibleName(QStringLiteral("SQL"));
}

void TPlainSqlPage::SetSqlText(const std::string& text)
{
    setPlainText(ToQ(text));
}
