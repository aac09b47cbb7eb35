/*
 * Supplies the main window with its page catalogue: captioned groups, each holding an ordered list
 * of entries made by PageClassOf from a page type. The list is built once, on first request, and
 * then handed out by const reference, so every window made in the process reads the same object.
 * Both the program and the start-up benchmark pass it straight to TfmMain's constructor. Pages do
 * not register themselves here: including a header only makes the class name available, and a page
 * joins the catalogue through its entry in the table.
 */
#include "testbench/program/PageTable.h"

#include "testbench/pages/device/fmuDeviceStatus.h"
#include "testbench/pages/device/fmuFullStatus.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"
#include "testbench/pages/fiscal-storage/TfmFNFiscalization.h"
#include "testbench/pages/fiscal-storage/fmuFNData.h"
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"
#include "testbench/pages/device/fmuRNM.h"
#include "testbench/pages/fiscal-storage/TfmFNOperation.h"
#include "testbench/pages/fiscal-storage/TfmFNCheckAttributes.h"
#include "testbench/pages/fiscal-storage/fmuFNTag.h"
#include "testbench/pages/fiscal-storage/TfmFNOperation2.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN2.h"
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"
#include "testbench/pages/device/fmuReports.h"
#include "testbench/pages/device/fmuPrintText.h"
#include "testbench/pages/device/fmuPrintHeader.h"
#include "testbench/pages/device/fmuPrintAttribute.h"
#include "testbench/pages/device/fmuPrintBuffer.h"
#include "testbench/pages/device/fmuPrintOperations.h"
#include "testbench/pages/device/fmuPrintTest.h"
#include "testbench/pages/device/fmuTestEncoding.h"
#include "testbench/pages/device/fmuPrintImage.h"
#include "testbench/pages/device/fmuPrintImage2.h"
#include "testbench/pages/device/fmuPrintBarcode.h"
#include "testbench/pages/device/fmuPrintBarcodePrinter.h"
#include "testbench/pages/device/fmuPrintLine.h"
#include "testbench/pages/device/fmu2DBarcode.h"
#include "testbench/pages/device/fmuPDF417.h"
#include "testbench/pages/device/TfmTable.h"
#include "testbench/pages/device/TfmTotalizers.h"
#include "testbench/pages/device/TfmCashTotalizer.h"
#include "testbench/pages/device/TfmWorkTotalizer.h"
#include "testbench/pages/device/TfmFont.h"
#include "testbench/pages/device/TfmWares.h"
#include "testbench/pages/device/TfmLoader.h"
#include "testbench/pages/device/TfmNonClearableSumm.h"
#include "testbench/pages/device/TfmPrintCheckAttributeParams.h"
#include "testbench/pages/device/TfmMinimizeEF.h"
#include "testbench/pages/device/TfmFirmwareUpdate.h"
#include "testbench/pages/device/TfmDateTime.h"
#include "testbench/pages/device/TfmWriteSerial.h"
#include "testbench/pages/device/TfmResetSettings.h"
#include "testbench/pages/device/TfmReadDump.h"
#include "testbench/pages/device/TfmCashDrawer.h"
#include "testbench/pages/device/TfmSDCard.h"
#include "testbench/pages/device/TfmAuthKey.h"
#include "testbench/pages/fiscal-storage/TfmServiceSorvel.h"
#include "testbench/pages/device/TfmReboot.h"
#include "testbench/pages/fiscal-storage/fmuDB.h"
#include "testbench/pages/device/fmuDBSession.h"
#include "testbench/pages/device/fmuExtendedService.h"
#include "testbench/pages/device/fmuConnectionTest.h"
#include "testbench/pages/device/fmuLogicDevice.h"
#include "testbench/pages/device/TfmFindDevice.h"
#include "testbench/pages/device/fmuPrintServer.h"
#include "testbench/pages/device/fmuCashControl.h"
#include "testbench/pages/device/TfmPresenter.h"
#include "testbench/pages/device/fmuIBMPrinter.h"
#include "testbench/pages/device/fmuCommand.h"
#include "testbench/pages/device/TfmCashCore.h"
#include "testbench/pages/device/fmuTest.h"
#include "testbench/pages/device/TfmMono.h"
#include "testbench/pages/device/fmuConnection.h"
#include "testbench/pages/device/fmuTaxMapping.h"

// Takes no lock of its own, because C++ guarantees that a local static is initialised exactly once
// even when several threads make the first call. In the program that call comes after QApplication
// exists and InstallTranslation has run, as main evaluates it while building the window. In the
// start-up benchmark, which creates 5 windows in each of 7 repetitions, only the first window's
// time includes building the table; the other 34 get the finished list.
const QList<TPageGroup> &PageTable()
{
    // QList keeps the order written here, for groups and for the pages inside them: index 0 is
    // "Состояние" with two pages, index 4 is "Печать текста" with seven. A group with one page,
    // such as "Отчеты", still needs the inner braces, since its second value is a list. The
    // header's folder does not decide the group: fmuRNM.h lies under pages/device, yet TfmRNM
    // stands among the "ФН сервис" pages. Dialogs that main creates itself, such as TfmReasonCodes
    // and TfmExPayments, have no entry. Adding or removing a page also outdates the count of 66
    // quoted in PageTable.h and StartupBench.cpp.
    static const QList<TPageGroup> table = {
        {"Состояние",
            {
             PageClassOf<TfmDeviceStatus>(),
             PageClassOf<TfmFullStatus>(),
            }},
        {"ФН сервис",
            {
             PageClassOf<TfmFN>(),
             PageClassOf<TfmFNFiscalization>(),
             PageClassOf<TfmFNData>(),
             PageClassOf<TfmFNOFD>(),
             PageClassOf<TfmFNArchive>(),
             PageClassOf<TfmRNM>(),
            }},
        {"ФН чеки (ФФД 1.05-1.2)",
            {
             PageClassOf<TfmFNOperation>(),
             PageClassOf<TfmFNCheckAttributes>(),
             PageClassOf<TfmFNTag>(),
             PageClassOf<TfmFNOperation2>(),
             PageClassOf<TfmFNKTN>(),
             PageClassOf<TfmFNKTN2>(),
             PageClassOf<TfmFNAgent>(),
            }},
        {"Отчеты",
            {
             PageClassOf<TfmReports>(),
            }},
        {"Печать текста",
            {
             PageClassOf<TfmPrintText>(),
             PageClassOf<TfmPrintHeader>(),
             PageClassOf<TfmPrintAttribute>(),
             PageClassOf<TfmPrintBuffer>(),
             PageClassOf<TfmPrintOperations>(),
             PageClassOf<TfmPrintTest>(),
             PageClassOf<TfmTestEncoding>(),
            }},
        {"Печать графики",
            {
             PageClassOf<TfmPrintImage>(),
             PageClassOf<TfmPrintImage2>(),
             PageClassOf<TfmPrintBarcode>(),
             PageClassOf<TfmPrintBarcodePrinter>(),
             PageClassOf<TfmPrintLine>(),
             PageClassOf<Tfm2DBarcode>(),
             PageClassOf<TfmPDF417>(),
            }},
        {"Параметры устройства",
            {
             PageClassOf<TfmTable>(),
             PageClassOf<TfmTotalizers>(),
             PageClassOf<TfmCashTotalizer>(),
             PageClassOf<TfmWorkTotalizer>(),
             PageClassOf<TfmFont>(),
             PageClassOf<TfmWares>(),
             PageClassOf<TfmLoader>(),
             PageClassOf<TfmNonClearableSumm>(),
             PageClassOf<TfmPrintCheckAttributeParams>(),
             PageClassOf<TfmMinimizeEF>(),
            }},
        {"Сервис",
            {
             PageClassOf<TfmFirmwareUpdate>(),
             PageClassOf<TfmDateTime>(),
             PageClassOf<TfmWriteSerial>(),
             PageClassOf<TfmResetSettings>(),
             PageClassOf<TfmReadDump>(),
             PageClassOf<TfmCashDrawer>(),
             PageClassOf<TfmSDCard>(),
             PageClassOf<TfmAuthKey>(),
             PageClassOf<TfmServiceSorvel>(),
             PageClassOf<TfmReboot>(),
            }},
        {"БД чеков",
            {
             PageClassOf<TfmDB>(),
             PageClassOf<TfmDBSession>(),
            }},
        {"Прочее",
            {
             PageClassOf<TfmExtendedService>(),
             PageClassOf<TfmConnectionTest>(),
             PageClassOf<TfmLogicDevice>(),
             PageClassOf<TfmFindDevice>(),
             PageClassOf<TfmPrintServer>(),
             PageClassOf<TfmCashControl>(),
             PageClassOf<TfmPresenter>(),
             PageClassOf<TfmIBMPrinter>(),
             PageClassOf<TfmCommand>(),
             PageClassOf<TfmCashCore>(),
             PageClassOf<TfmTest>(),
             PageClassOf<TfmMono>(),
             PageClassOf<TfmConnection>(),
             PageClassOf<TfmTaxMapping>(),
            }},
    };
    // Returning a reference is sound because the static outlives the call: it is destroyed only
    // during normal program exit, after main has returned and so after main has already reset the
    // window. Code that runs in the destructors of other static objects must not count on the list
    // still existing. Being const, it can't be altered by one window to the surprise of the next.
    return table;
}
