#pragma once
// The page a SQL window lives in until the SQL window proper is handed to
// the form manager: an editor for the SQL text that runs nothing.
#include "ui/sql/USqlPage.h"

#include <QPlainTextEdit>

class TPlainSqlPage : public QPlainTextEdit, public TSqlPage {
    Q_OBJECT
public:
    explicit TPlainSqlPage(QWidget* parent = nullptr);

    void SetSqlText(const std::string& text) override;
    void RunSql() override {}
};
