/*
 * Turns an exception that escapes a program's body into a message on stderr, an error box and exit
 * code 1, and lets a start-up check print the main window's title and quit from the event loop.
 */
#include "shared/ProgramMain.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>

#include "platform/Dialogs.h"

int RunProgram(const QString &caption, const std::function<int()> &body)
{
    QString message;
    try {
        return body();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Goes before the box, so the text is out even if showing the box fails.
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), message.toLocal8Bit().constData());
    try {
        MessageBox(nullptr, message, caption, MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    return 1;
}

void ProbeMainWindow(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("SUITE_STARTUP_PROBE") || !window)
        return;
    // After the events of the first show: the window has been laid out.
    QTimer::singleShot(0, window, [window] {
        std::printf("main window: %s\n", window->windowTitle().toUtf8().constData());
        std::fflush(stdout);
        QApplication::quit();
    });
}
