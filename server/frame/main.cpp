// zelmo: the device-sharing server. Registration switches end here; any
// other start listens on the local socket (its own, or the one the service
// manager hands over) and runs the tray window until it is closed, its last
// object goes (when started for a client) or a termination signal comes.
#include <QApplication>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "server/com/untDcom.h"
#include "server/frame/fmuMain.h"
#include "server/frame/untSignals.h"
#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "shared/LogFile.h"
#include "shared/ProgramMain.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Refused settings go to the log as well as to stderr.
    TRegistry::SetRefusalSink([](const QString &text) { GetLogFile()->Error(text); });
    app.setQuitOnLastWindowClosed(false);
    InstallTranslation(TranslationLanguage());
    SetApplicationTitle(QStringLiteral("Zelmo"));
    const QStringList params = app.arguments().mid(1);
    return RunProgram(QStringLiteral("Zelmo"), [&] {
        // Before the server, so that a second signal still ends its stop.
        TTerminationSignals termination([](int sig) {
            std::fprintf(stderr, "zelmo: %s, stopping\n", ::strsignal(sig));
            // Not quit(): that asks the windows, and nobody is there to answer.
            QCoreApplication::exit(0);
        });
        TComServer comServer;
        if (!comServer.Initialize(params))
            return 0;
        TfmMain fmMain(params);
        // Without a notification area the window is the only way in.
        if (!QSystemTrayIcon::isSystemTrayAvailable() && !comServer.StartedByCom())
            fmMain.ShowProperties();
        ProbeMainWindow(&fmMain);
        return app.exec();
    });
}
