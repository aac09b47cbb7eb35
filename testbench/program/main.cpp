// The test bench: the main window with its pages, then the start-up dialogs
// (hidden until a page shows one), then the message loop.
#include <QApplication>
#include <memory>

#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "shared/ProgramMain.h"
#include "shared/fmuReasonCodes.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/device/fmuExpayments2.h"
#include "testbench/pages/device/tagsetting.h"
#include "testbench/pages/fiscal-storage/TfmExPayments.h"
#include "testbench/program/PageTable.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallTranslation(TranslationLanguage());
    SetApplicationTitle(QStringLiteral("Ostrevan: Driver test"));
    return RunProgram(QStringLiteral("Ostrevan: Driver test"), [&] {
        auto mainForm = std::make_unique<TfmMain>(PageTable());
        fmMain = mainForm.get();
        auto reasonCodes = std::make_unique<TfmReasonCodes>();
        fmReasonCodes = reasonCodes.get();
        auto exPayments2 = std::make_unique<TfmExPayments2>();
        fmExPayments2 = exPayments2.get();
        auto exPayments = std::make_unique<TfmExPayments>();
        fmExPayments = exPayments.get();
        auto tagSetting = std::make_unique<TTagSettingForm>();
        TagSettingForm = tagSetting.get();

        mainForm->show();
        ProbeMainWindow(mainForm.get());
        int result = app.exec();

        // The last created goes first: the dialogs save their values before the
        // main window saves its own and frees the driver.
        tagSetting.reset();
        exPayments.reset();
        exPayments2.reset();
        reasonCodes.reset();
        mainForm.reset();
        return result;
    });
}
