/*
 * Checks and prepares session file names, asks whether a changed session should be saved, and runs
 * the save dialog. TSessionSaver puts the session's caption, filter, default extension and file
 * name into a request for the dialog. It then writes the session to the name the dialog returns,
 * and MakeBatch records whether the user also asked for a batch file.
 */
#include "transfer/USessionSaver.h"

#include "core/UAppUtils.h"
#include "core/UStringUtils.h"
#include "core/UTextFileUtils.h"
#include "core/UUserServices.h"
#include "transfer/UTaskSession.h"

#include <QFileInfo>

#include <algorithm>

namespace {
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so it is never rescanned; example: "a\r\nb" with
    // "\r\n" to "  " becomes "a  b".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}

// fileName is rewritten in place: with defaultExt "ilt", a bare "my job" becomes "my_job.ilt" in
// the app data folder. An empty result means the file exists or was just created empty; otherwise
// the text gives the reason.
std::string ValidateSessionFileName(std::string& fileName, const std::string& defaultExt)
{
    if (TrimText(fileName).empty())
        return "Please choose/enter Sessoin file.";
    // Only a name with no '/' counts as bare; spaces are replaced only in that case.
    if (fileName.find('/') == std::string::npos) {
        std::replace(fileName.begin(), fileName.end(), ' ', '_');
        fileName = GetAppDataDir() + fileName;
        EnsureAppDataDir();
    }
    if (ExtractFileExt(fileName).empty())
        fileName += "." + defaultExt;
    if (QFileInfo::exists(QString::fromStdString(fileName)))
        return std::string();
    const std::string error = TryCreateEmptyFile(fileName);
    if (error.empty())
        return std::string();
    return "Can not create Session file \"" + fileName + "\": " + error + ", please select another file.";
}

TSaveAnswer TSessionSaver::ConfirmSave()
{
    if (Session.IsBlank() || !Session.IsModified())
        return TSaveAnswer::DontSave;
    // Yes is the default button; any answer other than Yes or No counts as Cancel.
    switch (TUserServices::Get().Ask("Save changed session now?\r\n" + Session.GetCaption(), mbYes | mbNo | mbCancel,
                                     mbYes)) {
    case mbYes:
        return TSaveAnswer::Save;
    case mbNo:
        return TSaveAnswer::DontSave;
    default:
        return TSaveAnswer::Cancel;
    }
}

bool TSessionSaver::Save(TSessionSaveDialog* dialog)
{
    // Reset first, so a cancelled or missing dialog never leaves an earlier batch request behind.
    MakeBatch = false;
    if (!dialog)
        return false;
    TSessionSaveRequest request;
    request.Description = "Save Session (" + ReplaceAll(Session.GetCaption(), "\r\n", "  ") + ")";
    request.FileFilter = Session.GetFileFilter();
    request.DefaultExt = Session.GetDefaultExt();
    request.FileName = Session.GetFileName();
    if (!dialog->Execute(request))
        return false;
    Session.SaveToFile(request.FileName);
    MakeBatch = request.MakeBatch;
    return true;
}
