/*
 * Shows one notification dialog in one of three states: an update is available, this is the latest
 * version, or the version was not checked because no version server is set. The two static entry
 * points ask TUpdateChecker, pick the state and run the dialog modally. ShowUpgradeNotify shows
 * nothing unless an update is found, while ShowCheckUpdate always shows a result. The link label
 * opens its own text through the user services, and the check box writes the reminder setting as
 * soon as it changes.
 */
#include "ui/report/UNotifyUpdateDlg.h"

#include "core/UAppSettings.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/report/UHttpClient.h"
#include "ui/common/ULinkLabel.h"
#include "ui/report/UUpdateChecker.h"
#include "ui/common/UControlUtils.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NotifyUpdateDlg"));
    resize(460, 163);
    // Without auto-fill the cream Window color would not be painted behind the child widgets.
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    cream.setColor(QPalette::WindowText, Qt::black);
    setPalette(cream);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    lblHeader = NewPlainLabel(bevel);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);
    lblNotify = NewPlainLabel(bevel);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblLink = new TLinkLabel(bevel);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->addWidget(lblHeader);
    bevelLayout->addWidget(lblNotify);
    bevelLayout->addWidget(lblLink);

    chkNotShow = new QCheckBox(QStringLiteral("Do not remind me again"), this);
    chkNotShow->setObjectName(QStringLiteral("chkNotShow"));
    auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkNotShow);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(chkNotShow, &QCheckBox::toggled, this, &TNotifyUpdateDlg::NotShowClicked);
    connect(lblLink, &TLinkLabel::clicked, this, &TNotifyUpdateDlg::OpenLink);
}

std::string TNotifyUpdateDlg::UpdateNewsUrl()
{
    const std::string server = TrimText(ReadAppSetting(AppSettingUpdateNewsServer));
    // The product name is percent-encoded into the query. A blank setting gives no address, so no
    // news link is shown.
    return server.empty() ? std::string() : server + "/update_news.php?product=" + UrlEncode("SqliteQuillary");
}

void TNotifyUpdateDlg::ShowUpdateAvailable()
{
    const TUpdateChecker& checker = TUpdateChecker::Instance();
    lblHeader->setText(ToQ("Updates are available for SqliteQuillary, version " + checker.GetLatestVersion()));
    lblNotify->setText(QStringLiteral("Please download and install latest version from "));
    const std::string page = TrimText(ReadAppSetting(AppSettingProductPage));
    lblLink->setText(ToQ(page));
    // With no product page set, the link is hidden while the sentence before it stays.
    lblLink->setVisible(!page.empty());
}

void TNotifyUpdateDlg::ShowLatestVersion()
{
    const TUpdateChecker& checker = TUpdateChecker::Instance();
    lblHeader->setText(ToQ("This is the latest version (" + checker.GetCurrentVersion() + ") of SqliteQuillary"));
    const std::string news = UpdateNewsUrl();
    lblNotify->setText(news.empty() ? QString() : QStringLiteral("You can see update news on this page: "));
    lblLink->setText(ToQ(news));
    lblLink->setVisible(!news.empty());
}

void TNotifyUpdateDlg::ShowNotChecked()
{
    lblHeader->setText(QStringLiteral("No version server is set (\"VersionCheckServer\" in conf.ini), so the version "
                                      "was not checked."));
    lblNotify->setText(ToQ("This is version " + TUpdateChecker::ShortVersion() + " of SqliteQuillary."));
    lblLink->clear();
    lblLink->setVisible(false);
}

void TNotifyUpdateDlg::OpenLink()
{
    // An empty link text, as after ShowNotChecked, opens nothing.
    if (!lblLink->text().isEmpty())
        TUserServices::Get().OpenUrl(FromQ(lblLink->text()));
}

void TNotifyUpdateDlg::NotShowClicked(bool checked)
{
    // The choice is saved at each toggle rather than on Close, so ticking and unticking again
    // restores "0".
    WriteAppSetting(AppSettingNotNotifyUpdate, checked ? "-1" : "0");
}

void TNotifyUpdateDlg::ShowUpgradeNotify(QWidget* parent)
{
    TUpdateChecker& checker = TUpdateChecker::Instance();
    // Unlike the unconditional Check of ShowCheckUpdate, this uses CheckIfDue, and the dialog
    // opens only when the checker reports an update.
    checker.CheckIfDue();
    if (!checker.IsUpdateAvailable())
        return;
    TNotifyUpdateDlg dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Upgrade Notify"));
    dialog.ShowUpdateAvailable();
    dialog.exec();
}

void TNotifyUpdateDlg::ShowCheckUpdate(QWidget* parent)
{
    TUpdateChecker& checker = TUpdateChecker::Instance();
    checker.Check();
    TNotifyUpdateDlg dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Check Update"));
    // An available update comes first. Otherwise WasRequested separates a real check from no check
    // at all, so the latest-version text appears only after a request.
    if (checker.IsUpdateAvailable())
        dialog.ShowUpdateAvailable();
    else if (!checker.WasRequested())
        dialog.ShowNotChecked();
    else
        dialog.ShowLatestVersion();
    dialog.exec();
}
