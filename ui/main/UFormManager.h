#pragma once
// The windows of the main window: pages that host child windows, and the
// modal dialogs opened from the menus.
#include <string>

class TFormManager {
public:
    virtual ~TFormManager() = default;

    // Opens a task file by its extension (compared exactly): ".ilt" in the
    // import dialog, ".elt" in the export dialog, anything else not at all.
    virtual void OpenFile(const std::string& fileName) = 0;
    virtual void ActivateForm(int index) = 0;
    virtual int FormCount() = 0;
    // Frees every page with its window, the last first.
    virtual void CloseAll() = 0;
};
