// zelmo: the device-sharing server. Registration switches end here; any
// other start listens on the local socket (its own, or the one the service
// manager hands over) and runs the tray window until it is closed, its last
// object goes (when started for a client) or a termination signal comes.
#include <QApplication>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>

#include "platform/Dialogs.h"
#include "server/com/untDcom.h"
#include "server/frame/fmuMain.h"
#include "server/frame/untSignals.h"
#include "shared/BaseForm.h"
#include "shared/LangUtils.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InstallTranslation(TranslationLanguage());
    SetApplicationTitle(QStringLiteral("Zelmo"));
    const QStringList params = app.arguments().mid(1);
    try {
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
        return app.exec();
    } catch (const std::exception &e) {
        MessageBox(QApplication::activeWindow(), QString::fromUtf8(e.what()), QStringLiteral("Zelmo"),
                   MB_OK | MB_ICONERROR);
        return 1;
    }
}
