#pragma once
// The settings of one import or export job, read from and written to a task
// file: an INI file whose section (Section) holds the job's keys. Other
// sections of the file (the logon sections "SourceDB" and "TargetDB") are
// left as they are.
#include <memory>
#include <string>

class TMRUListFileStore;

class TTaskSession {
public:
    virtual ~TTaskSession() = default;

    // FileName := fileName; an existing file is first copied to
    // fileName + ".bak" (a failed copy is ignored); the file joins the
    // saved-task list; then WriteKeys.
    virtual void SaveToFile(const std::string& fileName);
    // FileName := fileName; the file joins the saved-task list; then every key
    // is read (a missing file or key gives the defaults).
    virtual void LoadFromFile(const std::string& fileName);
    // Every setting equal (texts exactly).
    virtual bool SameAs(const TTaskSession& other) const = 0;
    // Writes every key of the job's section into the file, keeping the rest.
    virtual void WriteKeys(const std::string& fileName) const = 0;
    // No file yet and no folder chosen.
    virtual bool IsBlank() const = 0;
    // A new session of the same kind.
    virtual std::unique_ptr<TTaskSession> CreateEmpty() const = 0;
    // Two lines "From : ..." CR LF "To : ...".
    virtual std::string GetDescription() const = 0;

    void SetSavedTaskList(TMRUListFileStore* list) { SavedTaskList = list; }
    TMRUListFileStore* GetSavedTaskList() const { return SavedTaskList; }
    // Adds FileName to the saved-task list when it is not there yet. The list
    // is a convenience: a failure to update it is logged, never raised.
    void AddToSavedList();
    // True when there is no file, or the file's settings differ from these.
    bool IsModified() const;
    // FileName, or the description for a session without a file.
    std::string GetCaption() const;

    const std::string& GetFileFilter() const { return FileFilter; }
    const std::string& GetDefaultExt() const { return DefaultExt; }
    const std::string& GetSection() const { return Section; }
    const std::string& GetFileName() const { return FileName; }

    // The text the job dialogs show before a folder is chosen.
    static constexpr const char* FolderPlaceholder = "select a directory";

protected:
    TTaskSession(std::string fileFilter, std::string defaultExt, std::string section);
    TTaskSession(const TTaskSession&) = default;
    TTaskSession& operator=(const TTaskSession&) = default;

    // Reads every key of the job's section from the file.
    virtual void ReadKeys(const std::string& fileName) = 0;
    static bool IsBlankFolder(const std::string& folder);

private:
    std::string FileFilter;
    std::string DefaultExt;
    std::string Section;
    std::string FileName;
    TMRUListFileStore* SavedTaskList = nullptr;
};
