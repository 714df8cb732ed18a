#pragma once
// When a dialog closes, the window below it takes the keyboard again. Under
// some window managers the activation goes to the manager's own window when
// two dialogs close one after the other (a question, then its dialog), and
// the keys and a screen reader are left with nothing until Alt+Tab.
class QObject;

// Watches every dialog of the application: after one hides and no window of
// the program is active, the window it belonged to (or the main window) is
// activated. Call once after the application object exists.
void InstallFocusReturn();
