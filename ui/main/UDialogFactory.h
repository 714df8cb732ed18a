#pragma once
// The small dialogs of the main window: about box, start-task dialog and
// the update dialogs. The start-task and update dialogs are handed in by
// whoever builds them; until then their entries do nothing.
#include <functional>

class QWidget;

class TDialogFactory {
public:
    // The modal about box.
    void ShowAbout(QWidget* parent);
    // The start-task dialog, whatever the setting says.
    void ShowStartTask();
    // The start-task dialog when "ShowTaskListOnLaunch" of section "App" in
    // "conf.ini" reads true ("true"/"false" in any letter case or a number,
    // non-zero meaning true; a missing key or any other text counts as true),
    // and at most once per run.
    void ShowStartTaskOnLaunch();
    // The manual version check.
    void ShowCheckUpdate();
    // The automatic, once-a-day update notice; never blocks the window from
    // showing.
    void ShowUpgradeNotify();

    void SetStartTaskDialog(std::function<void()> show) { StartTaskDialog = std::move(show); }
    void SetCheckUpdateDialog(std::function<void()> show) { CheckUpdateDialog = std::move(show); }
    void SetUpgradeNotify(std::function<void()> show) { UpgradeNotify = std::move(show); }

    bool GetStartTaskShown() const { return StartTaskShown; }

private:
    bool StartTaskShown = false;
    std::function<void()> StartTaskDialog;
    std::function<void()> CheckUpdateDialog;
    std::function<void()> UpgradeNotify;
};
