#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs a program's start-up and message loop: anything that escapes it is
// shown in an error box (and on stderr) instead of ending the process with
// an abort; the program then exits with 1.
int RunProgram(const QString &caption, const std::function<int()> &body);

// With SUITE_STARTUP_PROBE set in the environment, the program prints
// "main window: <title>" once the window is shown and quits (the start-up
// smoke check); otherwise nothing.
void ProbeMainWindow(QWidget *window);
