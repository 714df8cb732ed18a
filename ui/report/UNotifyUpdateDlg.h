#pragma once
// The dialog that tells about a newer version ("Upgrade Notify", the
// automatic road) or answers the manual check ("Check Update"). The
// server's answer is shown as plain text.
#include <QDialog>

class QCheckBox;
class QLabel;
class TLinkLabel;

class TNotifyUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNotifyUpdateDlg(QWidget* parent = nullptr);

    // The automatic road: checks when due; opens "Upgrade Notify" only when
    // an update exists.
    static void ShowUpgradeNotify(QWidget* parent = nullptr);
    // The manual road: always checks and always opens "Check Update".
    static void ShowCheckUpdate(QWidget* parent = nullptr);

    // Fill the labels (the dialog is then shown by the caller).
    void ShowUpdateAvailable();
    void ShowLatestVersion();
    // No version-check server is set: says that nothing was checked.
    void ShowNotChecked();

    // The address of the update-news page; empty without a news server.
    static std::string UpdateNewsUrl();

private:
    void OpenLink();
    void NotShowClicked(bool checked);

    QLabel* lblHeader;
    QLabel* lblNotify;
    TLinkLabel* lblLink;
    QCheckBox* chkNotShow;
};
