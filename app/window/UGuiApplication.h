#pragma once
#include <QApplication>

// The widget application of window mode. Every exception that escapes an
// event handler is routed to the application object's exception handler; a
// silent abort ends the action quietly.
class TGuiApplication : public QApplication {
    Q_OBJECT
public:
    TGuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // What notify does with an exception in flight (also for direct use by
    // code that catches around its own handlers).
    static void HandleCurrentException();
};
