// zelmo: the device-sharing server. Registration switches end here; any
// other start listens on the local socket and runs the tray window.
#include <QApplication>
#include <QSystemTrayIcon>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "server/com/untDcom.h"
#include "server/frame/fmuMain.h"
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
