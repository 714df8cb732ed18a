/*
 * Builds and runs the exception report dialog: the message memo, an optional driver link, the
 * screenshot preview and the masked debug log. Execute picks the heading and fills FormFields.
 * FormFields is an ordered list of name/value pairs that SetField, the fill methods and PostReport
 * all share. Send Report, or the notify link, adds the screenshot and log fields as ticked and
 * posts the list; Sent records a successful post for the caller. ShowExceptionReportDialog takes
 * the screenshot first, then sets the message and the screenshot file, and calls Execute.
 */
#include "ui/report/UExceptionReportDlg.h"

#include "core/UApp.h"
#include "core/UAppUtils.h"
#include "core/UAppSettings.h"
#include "core/UDebugHelper.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "platform/sqlite/USqlText.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/ULinkLabel.h"
#include "ui/common/UReadableText.h"
#include "ui/report/UScreenshot.h"
#include "ui/report/UUpdateChecker.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

#include <stdexcept>

namespace {
// Shown in LblLink when HeadingOf has appended the driver hint to the message.
const char* const MongoDriverPage = "https://mongoc.org/libmongoc/current/installing.html";

// A label showing a picture that reports a click.
class TClickableImage : public QLabel {
public:
    explicit TClickableImage(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release with a handler set counts as a click; the base call keeps
        // QLabel's own handling.
        if (event->button() == Qt::LeftButton && OnClick)
            OnClick();
        QLabel::mouseReleaseEvent(event);
    }
};

std::string SystemInfo()
{
    // If the application cannot give its system info, the operating system's name stands in, so
    // that filling the fields does not stop here.
    try {
        return TApp::GetApp()->GetSystemInfo();
    } catch (const std::exception&) {
        return GetOSName();
    }
}
}

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionReportDlg"));
    setWindowTitle(QStringLiteral("Error Message"));
    resize(394, 433);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    memMessage = new QPlainTextEdit(bevel);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    MakeReadableText(memMessage);
    memMessage->setAccessibleName(QStringLiteral("Message"));
    LblLink = new TLinkLabel(bevel);
    LblLink->setObjectName(QStringLiteral("LblLink"));
    LblLink->setWordWrap(true);
    LblLink->hide();
    LblNotify = new TLinkLabel(bevel);
    LblNotify->setObjectName(QStringLiteral("LblNotify"));
    LblNotify->setText(QStringLiteral("Report error and search the solution"));
    LblNotify->setWordWrap(true);
    ChkScreenshot = new QCheckBox(QStringLiteral("Include Screenshot"), bevel);
    ChkScreenshot->setObjectName(QStringLiteral("ChkScreenshot"));
    ChkScreenshot->setChecked(true);
    auto* image = new TClickableImage(bevel);
    image->OnClick = [this] { OpenScreenshot(); };
    ImgScreenshot = image;
    ImgScreenshot->setObjectName(QStringLiteral("ImgScreenshot"));
    ImgScreenshot->setFixedSize(345, 121);
    ImgScreenshot->setAlignment(Qt::AlignCenter);
    ImgScreenshot->setCursor(Qt::PointingHandCursor);
    ImgScreenshot->setAccessibleName(QStringLiteral("Screenshot"));
    ChkLog = new QCheckBox(QStringLiteral("Include Log"), bevel);
    ChkLog->setObjectName(QStringLiteral("ChkLog"));
    ChkLog->setChecked(true);
    MemLog = new QPlainTextEdit(bevel);
    MemLog->setObjectName(QStringLiteral("MemLog"));
    MakeReadableText(MemLog);
    MemLog->setAccessibleName(QStringLiteral("Log"));
    // The log is masked before it is shown. CRLF pairs become newlines and one trailing newline is
    // dropped, so "a\r\nb\r\n" shows as two lines with no empty third one.
    QString log = ToQ(MaskSecretsInSql(TDebugHelper::GetLog()));
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (log.endsWith(QLatin1Char('\n')))
        log.chop(1);
    MemLog->setPlainText(log);
    // Moves the cursor to the end now; showEvent sets the scroll position again.
    ShowNewestLogLine();

    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->addWidget(memMessage, 1);
    bevelLayout->addWidget(LblLink);
    bevelLayout->addWidget(LblNotify);
    bevelLayout->addWidget(ChkScreenshot);
    bevelLayout->addWidget(ImgScreenshot, 0, Qt::AlignHCenter);
    bevelLayout->addWidget(ChkLog);
    bevelLayout->addWidget(MemLog, 1);

    OKBtn = new QPushButton(QStringLiteral("Send Report"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addLayout(buttons);

    // Without a report server both ways of sending are disabled, and their tool tips say why;
    // Close still works.
    if (ReportUrl().empty()) {
        const QString off = QStringLiteral("No report server is set (\"ReportServer\" in conf.ini).");
        OKBtn->setEnabled(false);
        OKBtn->setToolTip(off);
        LblNotify->setEnabled(false);
        LblNotify->setToolTip(off);
    }

    // Unticking a box hides its preview, and SendReport then leaves that field out.
    connect(ChkScreenshot, &QCheckBox::toggled, ImgScreenshot, &QWidget::setVisible);
    connect(ChkLog, &QCheckBox::toggled, MemLog, &QWidget::setVisible);
    connect(LblLink, &TLinkLabel::clicked, this, [this] { TUserServices::Get().OpenUrl(FromQ(LblLink->text())); });
    connect(LblNotify, &TLinkLabel::clicked, this, [this] {
        // The link is disabled when no report server is set; this check makes a click do nothing
        // then.
        if (!LblNotify->isEnabled())
            return;
        // The wait cursor covers the blocking POST. The dialog is accepted whether or not the post
        // succeeded.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SendReport();
        QApplication::restoreOverrideCursor();
        accept();
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        SendReport();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TExceptionReportDlg::ReportUrl()
{
    // Surrounding spaces are trimmed: "  srv  " gives "srv/report_exception.php", and a blank
    // setting gives an empty address.
    const std::string server = TrimText(ReadAppSetting(AppSettingReportServer));
    return server.empty() ? std::string() : server + "/report_exception.php";
}

void TExceptionReportDlg::SetScreenshotFile(const std::string& fileName)
{
    ScreenshotFile = fileName;
    QPixmap picture;
    // The picture is used only when it loads, scaled into the 345x121 preview with its proportions
    // kept. On failure the name is cleared, so nothing is posted or opened, and the box is
    // disabled.
    if (!fileName.empty() && picture.load(ToQ(fileName))) {
        ImgScreenshot->setPixmap(picture.scaled(ImgScreenshot->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        ChkScreenshot->setChecked(true);
        ImgScreenshot->setVisible(true);
    } else {
        ScreenshotFile.clear();
        ChkScreenshot->setChecked(false);
        ChkScreenshot->setEnabled(false);
        ImgScreenshot->setVisible(false);
    }
}

std::string TExceptionReportDlg::HeadingOf(const std::string& message)
{
    // A test of rfind at position 0 checks a prefix, while "data-access" may appear anywhere. The
    // driver rule returns the whole message with the hint appended, so that heading still starts
    // with the message.
    if (message.rfind("Assertion failure", 0) == 0)
        return "Assertion failure";
    if (message.rfind("Access violation", 0) == 0)
        return "Memory Error";
    if (message.find("data-access") != std::string::npos)
        return "Database Error";
    if (message.find("Cannot load client library") != std::string::npos &&
        message.find("libmongoc") != std::string::npos)
        return message + "\r\n\r\nYou need to install the MongoDB C Driver.";
    return message;
}

std::string TExceptionReportDlg::MemoTextOf(const std::string& message)
{
    const std::string heading = HeadingOf(message);
    // A heading that contains the message is shown alone; otherwise, as with "Memory Error", the
    // message follows after an empty line.
    if (heading.find(message) != std::string::npos)
        return heading;
    return heading + "\r\n\r\n" + message;
}

int TExceptionReportDlg::Execute()
{
    LblLink->hide();
    const std::string heading = HeadingOf(Message);
    // Of all the rules, only the driver rule yields a heading that differs from the message yet
    // starts with it.
    if (heading != Message && heading.rfind(Message, 0) == 0) {
        LblLink->setText(QString::fromLatin1(MongoDriverPage));
        LblLink->show();
    }
    QString memo = ToQ(MaskSecretsInSql(MemoTextOf(Message)));
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memMessage->setPlainText(memo);
    // This runs on every Execute, and SetField updates existing names in place, so a repeat call
    // adds no duplicates.
    FillFormFields();
    return exec();
}

void TExceptionReportDlg::SetField(const std::string& name, const std::string& value)
{
    // A linear search by exact name keeps the list in order. An empty value removes the field, a
    // known name is overwritten in place and a new name is added at the end.
    auto it = FormFields.begin();
    while (it != FormFields.end() && it->first != name)
        ++it;
    if (value.empty()) {
        if (it != FormFields.end())
            FormFields.erase(it);
    } else if (it != FormFields.end()) {
        it->second = value;
    } else {
        FormFields.emplace_back(name, value);
    }
}

void TExceptionReportDlg::FillFormFields()
{
    const std::string message = MaskSecretsInSql(Message);
    // The order of these calls is the order in which the fields are posted.
    SetField("app_name", "SqliteQuillary");
    SetField("os_version", GetOSName());
    SetField("app_version", TUpdateChecker::FullVersion());
    SetField("info", "Exception: " + message + "\r\n\r\nSystem Info: " + SystemInfo());
    SetField("msg", message);
}

void TExceptionReportDlg::AddScreenshotField()
{
    // The field holds the file's path; PostReport takes it out and uploads the file itself.
    SetField("screenshot", ChkScreenshot->isChecked() ? ScreenshotFile : std::string());
}

void TExceptionReportDlg::AddLogField()
{
    SetField("log", ChkLog->isChecked() ? MaskSecretsInSql(TDebugHelper::GetLog()) : std::string());
}

void TExceptionReportDlg::SendReport()
{
    AddScreenshotField();
    AddLogField();
    PostReport();
    if (Sent && ChkLog->isChecked())
        TDebugHelper::ClearLog();
}

void TExceptionReportDlg::PostReport()
{
    const std::string url = ReportUrl();
    // With no server nothing is posted and Sent stays false.
    if (url.empty())
        return;
    THttpFields plain;
    std::string file;
    for (const auto& [name, value] : FormFields) {
        // Any field whose name contains "screenshot", in any letter case, becomes the upload. An
        // empty path makes HttpPost send a plain form-encoded body.
        if (LowerCaseAscii(name).find("screenshot") != std::string::npos)
            file = value;
        else
            plain.emplace_back(name, value);
    }
    try {
        const THttpResult result = HttpPost(url, plain, "screenshot", file);
        // Transport errors and non-2xx answers both become exceptions, so a single handler shows
        // them; a 500 answer, for example, shows "...status 500.". An unreadable screenshot file
        // also raises here.
        if (!result.Error.empty())
            throw std::runtime_error(result.Error);
        if (result.Status < 200 || result.Status >= 300)
            throw std::runtime_error("The report server answered with status " + std::to_string(result.Status) + ".");
        Sent = true;
    } catch (const std::exception& e) {
        TUserServices::Get().ShowMessage(e.what(), TMsgKind::Error);
    }
}

void TExceptionReportDlg::OpenScreenshot()
{
    // The local path is turned into a file URL so that it can be passed to OpenUrl.
    if (!ScreenshotFile.empty())
        TUserServices::Get().OpenUrl(FromQ(QUrl::fromLocalFile(ToQ(ScreenshotFile)).toString()));
}

void TExceptionReportDlg::ShowNewestLogLine()
{
    MemLog->moveCursor(QTextCursor::End);
    MemLog->verticalScrollBar()->setValue(MemLog->verticalScrollBar()->maximum());
}

bool TExceptionReportDlg::event(QEvent* event)
{
    // Once the window is active and its title read: the heading and the
    // cause, which a reader would otherwise find only by reading on.
    if (event->type() == QEvent::WindowActivate && !CauseAnnounced) {
        // The flag limits the announcement to the first activation. The timer is tied to the
        // dialog, so it does not fire once the dialog is destroyed.
        CauseAnnounced = true;
        QTimer::singleShot(AnnounceDelayMs, this, [this] { Announce(this, memMessage->toPlainText()); });
    }
    return QDialog::event(event);
}

void TExceptionReportDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The scroll range is known only once the memo has its size.
    ShowNewestLogLine();
}

void ShowExceptionReportDialog(const std::string& message)
{
    // The screenshot is taken before the dialog exists, so it shows the window the user was in.
    const std::string screenshot = GetAppDataDir() + "screenshot.jpg";
    EnsureAppDataDir();
    const bool saved = SaveActiveFormScreenshot(screenshot);
    TExceptionReportDlg dialog;
    dialog.SetMessage(message);
    // A failed save passes an empty name, which disables the screenshot option.
    dialog.SetScreenshotFile(saved ? screenshot : std::string());
    dialog.Execute();
    // Sent becomes true only after a 2xx answer, so a failed post is not thanked.
    if (dialog.IsSent())
        TUserServices::Get().ShowMessage("Thanks for your report.");
}
