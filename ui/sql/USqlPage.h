#pragma once
// What the main window needs of a SQL window hosted as a page: its SQL text
// and running it. The SQL window widget implements this interface; the form
// manager creates it through a TSqlPageCreator.
#include "ui/main/UChildPage.h"

#include <functional>
#include <string>

class QWidget;

class TSqlPage : public TChildPage {
public:
    // Replaces the editor's text.
    virtual void SetSqlText(const std::string& text) = 0;
    // Runs the editor's SQL as the window's own Run command does.
    virtual void RunSql() = 0;
};

// Creates a new SQL window as a child of the page; the returned widget must
// also be a TSqlPage.
using TSqlPageCreator = std::function<QWidget*(QWidget* page)>;
