#pragma once
// The logon dialog of SQLite database files: a recent logon or a file name,
// its password, "Save Password" and "Use Unicode" on the page "Database";
// the SSH tunnel settings on the page "SSH".
//
// Connecting: a blank password opens the file plain. A password opens it
// with the cipher that opened it at the last logon first (when the recent
// entry knows one), then with every cipher of this build in turn; the
// cipher that opened it is stored with the recent logon. When none opens
// it, the message ends with "Maybe you used a wrong password.".
//
// A relative file name is taken as a full path in the program's working
// folder before anything else. A file that does not exist is created only
// after the user agreed to "Create the database file <full path>?"; with a
// password it is encrypted at once with NewFileCipher, without one it is a
// plain SQLite file, whatever an earlier logon used.
#include "ui/logon/UDBLogonForm.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TSqliteDBLogonOption;

class TSqliteLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    static constexpr const char* FileFilter = "SQLite DB Files (*.db,*.db3,*.sqlite)|*.db;*.db3;*.sqlite";
    // The cipher of a new encrypted file: ChaCha20-Poly1305.
    static constexpr const char* NewFileCipher = "chacha20";
    // The extension the file chooser gives a new name typed without one.
    static constexpr const char* DefaultExt = "db";

    explicit TSqliteLogonForm(QWidget* parent = nullptr);

    // The browse button's work: the file chooser, which takes an existing
    // file or a new name, starting in the folder of the file in the box (the
    // documents folder when the box is empty).
    void ChooseFile();

protected:
    void InitForm() override;
    // A relative file name becomes the full path in the working folder.
    void BeforeConnect() override;
    void ConnectDatabase() override;
    bool ValidateInput() override;
    void PrepareDatabase() override;
    // "  Sqlite file: " + the file name.
    std::string GetErrorHint() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
    void ShowFirstPage() override;

private:
    void BuildLayout();
    void EnableSSHControls();
    std::string FileName() const;
    std::string PasswordText() const;
    TSqliteDBLogonOption* SqliteOption() const;

    QLineEdit* edtSqliteFile = nullptr;
    QToolButton* btnSqliteFile = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkSavePassword = nullptr;
    QCheckBox* chkUseUnicode = nullptr;
    QCheckBox* chkUseSSH = nullptr;
    QLineEdit* edtSSHHost = nullptr;
    QSpinBox* edtSSHPort = nullptr;
    QLineEdit* edtSSHUserName = nullptr;
    QLineEdit* edtSSHPassword = nullptr;
    QCheckBox* chkSSHSavePassword = nullptr;
};
