#pragma once
// The exception report of window mode: the dialog "Error Message" with a
// heading chosen from the message, a screenshot of the window the user was
// in and the debug log, which can send all of it to the report server in one
// POST. Without a report server in the settings nothing can be sent.
//
// What is sent has every PRAGMA key/rekey and ATTACH ... KEY value masked;
// the debug log is emptied only after a report that included it was sent.
#include "ui/report/UHttpClient.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLinkLabel;

class TExceptionReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionReportDlg(QWidget* parent = nullptr);

    void SetMessage(const std::string& message) { Message = message; }
    // Shows the picture and ticks "Include Screenshot"; an empty name or a
    // file that cannot be read clears it.
    void SetScreenshotFile(const std::string& fileName);
    // Chooses the heading, fills the report fields and shows the dialog
    // modally; the result of exec.
    int Execute();
    // The heading for a message (the first rule that holds, case-sensitive).
    static std::string HeadingOf(const std::string& message);
    // What the message memo shows: the heading on the first line and, where
    // the heading does not already hold it, the message itself below an
    // empty line, so that the cause is never only in the log.
    static std::string MemoTextOf(const std::string& message);

    void FillFormFields();
    // Adds the screenshot and log fields as ticked, posts, and on success
    // sets Sent and empties the debug log when it was included.
    void SendReport();
    bool IsSent() const { return Sent; }
    // The fields of the report in order (a field with an empty value is
    // never sent).
    const THttpFields& GetFormFields() const { return FormFields; }
    // The report address: the server + "/report_exception.php"; empty
    // without a report server.
    static std::string ReportUrl();

private:
    void SetField(const std::string& name, const std::string& value);
    void AddScreenshotField();
    void AddLogField();
    void PostReport();
    void OpenScreenshot();
    void ShowNewestLogLine();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:

    QPlainTextEdit* memMessage;
    TLinkLabel* LblLink;
    TLinkLabel* LblNotify;
    QCheckBox* ChkScreenshot;
    QLabel* ImgScreenshot;
    QCheckBox* ChkLog;
    QPlainTextEdit* MemLog;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    bool Sent = false;
    bool CauseAnnounced = false;
    static constexpr int AnnounceDelayMs = 400;
    std::string ScreenshotFile;
    std::string Message;
    THttpFields FormFields;
};

// The whole report: screenshot, dialog, and "Thanks for your report." after
// a report was sent. Installed as the program's exception report in window
// mode.
void ShowExceptionReportDialog(const std::string& message);
