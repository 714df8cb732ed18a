#include "transfer/ULobConverter.h"

#include "core/UApp.h"
#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UTextFileUtils.h"
#include "platform/sqlite/UDbQuery.h"
#include "transfer/UTaskSession.h"

#include <exception>
#include <stdexcept>

TLobConverter::TLobConverter() : Query(std::make_unique<TDbQuery>()) {}

TLobConverter::~TLobConverter() = default;

void TLobConverter::SetConnection(TDbConnection* connection)
{
    Connection = connection;
    Query->SetConnection(connection);
}

TDBDictionary& TLobConverter::RequireDictionary() const
{
    if (!Dictionary)
        throw std::runtime_error("No database dictionary for the job.");
    return *Dictionary;
}

void TLobConverter::LogSession()
{
    if (!Session || !TApp::IsGuiMode())
        return;
    TLog::Global()->Debug("Session Desc: " + Session->GetCaption());
    const std::string recentFile = GetAppDataDir() + "recent." + Session->GetDefaultExt();
    // The copy of the last job is a convenience: failing to write it never
    // stops the job.
    try {
        EnsureAppDataDir();
        Session->WriteKeys(recentFile);
        TLog::Global()->Debug(LoadTextFile(recentFile));
    } catch (const std::exception& e) {
        TLog::Global()->Info("Copy of the last task not written: " + std::string(e.what()));
    }
}
