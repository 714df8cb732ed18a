#pragma once
// Helpers of the command-line tests: log texts with their time stamps and
// elapsed times masked, and an application object logged on to a database.
#include "DbTestSupport.h"

#include "core/UApp.h"
#include "app/UDBObjectFactory.h"
#include "app/UQuillary.h"
#include "app/USqliteQuillary.h"
#include "db/UDBLogon.h"

#include <regex>
#include <string>

// The log text with every "[yyyy-mm-dd hh.nn.ss.zzz]" made "[T]" and every
// elapsed time "hh:mm:ss.zzz" made "E".
inline std::string MaskedLog(const std::string& text)
{
    static const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\])");
    static const std::regex elapsed(R"(Elapsed: \d\d:\d\d:\d\d\.\d{3})");
    return std::regex_replace(std::regex_replace(text, stamp, "[T]"), elapsed, "Elapsed: E");
}

// The program's application object for one test (command line: the program
// name alone), freed at the end.
class TTestApp {
public:
    TTestApp()
    {
        static const char* const argv[] = {"SqliteQuillary"};
        TApp::SetCommandLine(1, argv);
        TSqliteQuillary::GetApp();
        App = TQuillary::Instance();
    }
    ~TTestApp()
    {
        delete App;
        TApp::SetCommandLine(0, nullptr);
    }
    TTestApp(const TTestApp&) = delete;
    TTestApp& operator=(const TTestApp&) = delete;

    TQuillary* operator->() const { return App; }
    // Logs the program's connection on to the database file.
    void Logon(const std::string& database) const
    {
        App->GetDBObjectFactory()->GetLogon()->LogonFromParams({"database=" + database});
    }

private:
    TQuillary* App = nullptr;
};
