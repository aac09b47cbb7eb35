#include <QApplication>
#include <memory>

#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "shared/ProgramMain.h"
#include "shared/fmuReasonCodes.h"
#include "wizard/frame/fmuMain.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovia"));
    // No display name: Qt would append it to the window's caption.
    SetApplicationTitle(QStringLiteral("Marovia"));
    InstallQtTranslation(QStringLiteral("RU"));
    return RunProgram(QStringLiteral("Marovia"), [&] {
        auto window = std::make_unique<TfmMain>();
        // Hidden until the work-mode page shows it; the wizard keeps no ticks.
        auto reasonCodes = std::make_unique<TfmReasonCodes>(nullptr, false);
        fmReasonCodes = reasonCodes.get();
        window->show();
        ProbeMainWindow(window.get());
        const int result = app.exec();
        reasonCodes.reset();
        window.reset();
        return result;
    });
}
