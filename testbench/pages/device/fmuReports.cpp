/*
 * Sends one session or report operation per button and shows what the driver gives back as text in
 * memResult. Most buttons go through the RunPrint template, which clears the memo and sends the
 * operation; opening a session and the calculation-state report have handlers of their own,
 * because they read driver properties afterwards. Those properties belong to the operation just
 * sent, so they are read only after it. AddText and AddLine, from TReportLines, write to the memo
 * registered in the constructor.
 */
#include "testbench/pages/device/fmuReports.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ReportPage.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

// The model for which btnOpenSessionClick goes on to report the key update; for others it ends
// once the session is open.
constexpr int ModelWithKeyUpdate = 254;

// Two columns of six.
const TButtonRow<TfmReports> Buttons[] = {
    {"btnOpenSession", "Открыть смену", "OpenSession", &TfmReports::btnOpenSessionClick},
    {"btnPrintReportWithCleaning", "Закрыть смену", "PrintReportWithCleaning",
     &TfmReports::RunPrint<&TKelvo::PrintReportWithCleaning>},
    {"btnPrintReportWithoutCleaning", "Снять отчёт без гашения", "PrintReportWithoutCleaning",
     &TfmReports::RunPrint<&TKelvo::PrintReportWithoutCleaning>},
    {"btnBuildCalculationStateReport", "Отчет о состоянии расчетов", "FNBuildCalculationStateReport",
     &TfmReports::btnBuildCalculationStateReportClick},
    {"btnPrintDepartmentReport", "Снять отчёт по отделам", "PrintDepartmentReport",
     &TfmReports::RunPrint<&TKelvo::PrintDepartmentReport>},
    {"btnPrintTaxReport", "Снять отчет по налогам", "PrintTaxReport", &TfmReports::RunPrint<&TKelvo::PrintTaxReport>},
    {"btnPrintZReportInBuffer", "Снять отчёт с гашением в буфер", "PrintZReportInBuffer",
     &TfmReports::RunPrint<&TKelvo::PrintZReportInBuffer>},
    {"btnPrintZReportFromBuffer", "Распечатать отчёт с гашением из буфера", "PrintZReportFromBuffer",
     &TfmReports::RunPrint<&TKelvo::PrintZReportFromBuffer>},
    {"btnPrintCashierReport", "Снять отчёт по кассирам", "PrintCashierReport",
     &TfmReports::RunPrint<&TKelvo::PrintCashierReport>},
    {"btnPrintHourlyReport", "Снять отчёт почасовой", "PrintHourlyReport", &TfmReports::RunPrint<&TKelvo::PrintHourlyReport>},
    {"btnPrintWareReport", "Снять отчёт по товарам", "PrintWareReport", &TfmReports::RunPrint<&TKelvo::PrintWareReport>},
    {"btnPrintOperationReg", "Печать операционных регистров", "PrintOperationReg",
     &TfmReports::RunPrint<&TKelvo::PrintOperationReg>},
};

} // namespace

TfmReports::TfmReports(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmReports"));
    setWindowTitle(QStringLiteral("Отчеты"));
    setMinimumSize(457, 288);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    // Six rows per column: the first six table entries fill the left column, the other six the
    // right.
    const QList<QPushButton *> b = AddButtonTable(this, buttons, Buttons, 6);
    // Pairs with the Buttons table by position alone. A row added, removed or moved there needs
    // the same change here, or a field points to the wrong button and the loop can run past the
    // end of this array.
    QPushButton **fields[] = {&btnOpenSession,          &btnPrintReportWithCleaning, &btnPrintReportWithoutCleaning,
                              &btnBuildCalculationStateReport, &btnPrintDepartmentReport, &btnPrintTaxReport,
                              &btnPrintZReportInBuffer, &btnPrintZReportFromBuffer, &btnPrintCashierReport,
                              &btnPrintHourlyReport,    &btnPrintWareReport,         &btnPrintOperationReg};
    for (int i = 0; i < b.size(); ++i)
        *fields[i] = b[i];

    memResult = new QPlainTextEdit(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    memResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A fixed-pitch font keeps the characters of successive report lines under one another.
    font.setPixelSize(ReportFontPixelSize);
    memResult->setFont(font);
    // Tells TReportLines where to write, so it must come before a handler adds a line.
    SetReportMemo(memResult);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(memResult, 1);
}

// Lets RunPrint clear the memo from the header, where QPlainTextEdit is only declared and its
// clear() cannot be called.
void TfmReports::ClearReport()
{
    memResult->clear();
}

// The memo is cleared first, so text from an earlier report does not remain beside this result.
// The model is asked for only after the session has been opened.
void TfmReports::btnOpenSessionClick()
{
    memResult->clear();
    TDriver &d = Driver();
    Check(d.OpenSession());
    if (d.GetModelID() != ModelWithKeyUpdate)
        return;
    // Fetches the status anew before the two key-update properties below are read.
    Check(d.GetShortECRStatus());
    AddText(QStringLiteral("Состояние обновления ключей:"));
    // Going through int keeps the bits of a negative status: -1 is passed as 4294967295.
    AddText(GetUpdateKeysResult(d.UpdateKeysResultCode, uint32_t(int(d.UpdateKeysStatus))));
}

// The report is built first, and its figures are then taken from the driver's properties, one line
// each.
void TfmReports::btnBuildCalculationStateReportClick()
{
    memResult->clear();
    TDriver &d = Driver();
    Check(d.FNBuildCalculationStateReport());
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
    AddLine(GetRes("Кол-во неподтвержденных документов"), UDec(d.DocumentCount));
    // DateTimeToStr takes a single moment, so the separate date and time are added together.
    AddLine(GetRes("Дата первого неподтвержденного документа"), DateTimeToStr(d.Date + d.Time));
}
