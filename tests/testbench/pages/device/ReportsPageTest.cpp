/*
 * Drives the reports page through its buttons and compares the result memo, the operations sent
 * and the driver's result code. Run() is the common path: it fills the memo with "old", clicks and
 * returns the lines, so an empty list proves that the page cleared the text. Session opening and
 * printed titles are checked on the emulated register, failures and exact calls on a scripted
 * device installed before the first click. The text made from a key update code and status is
 * checked on its own, without a page.
 */
#include <gtest/gtest.h>

#include "shared/PrinterTypes.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuReports.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

class ReportsPageTest : public PageTest
{
protected:
    QStringList Run(QPushButton *button)
    {
        page.memResult->setPlainText(QStringLiteral("old"));
        Click(button);
        return Lines(page.memResult);
    }

    TfmReports page;
};

TEST(KeyUpdateResultText, CodesAndStatusBits)
{
    // The rows fit this reading of the status: the bits above the lowest two count the keys, so 8
    // >> 2 = 2 and 0x0D >> 2 = 3. Bit 0 alone, as in 0x0D, adds the line about the check keys. Bit
    // 1 adds that line together with the advice to call support, whether bit 0 is set (3) or not
    // (2).
    const struct
    {
        int code;
        uint32_t status;
        QString text;
    } cases[] = {
        {0, 8, "ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ"},
        {0, 0x0D, "ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ\r\nОбновление ключей проверки не выполнено."},
        {254, 0, "Обновление не требуется"},
        {255, 3, "НЕТ СВЯЗИ\r\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"},
        {255, 2, "НЕТ СВЯЗИ\r\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"},
        {1, 0, GetFNErrorDescription(1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetUpdateKeysResult(c.code, c.status), c.text) << c.code << " " << c.status;
}

TEST_F(ReportsPageTest, OpenSessionShowsTheKeyUpdateForModel254Only)
{
    Register()->WithFiscalStorage([](EmulatedFiscalStorage &fs) {
        FiscalRegistration r;
        r.inn = QStringLiteral("7700000000");
        fs.AddRegistration(r, false);
        // The update result is in place before the first opening, yet that opening shows nothing,
        // because parameter 32 is not 254 until later in the test.
        fs.SetKeyUpdateResult(0, 8);
    });
    EXPECT_EQ(Run(page.btnOpenSession), QStringList());
    EXPECT_EQ(Register()->Mode(), 2);
    EXPECT_EQ(Register()->PrintedTexts().first(), "ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");

    // The report with cleaning closes the session, so that the next click can open a new one.
    Click(page.btnPrintReportWithCleaning);
    Register()->SetModelParam(32, 254);
    EXPECT_EQ(Run(page.btnOpenSession), QStringList({"Состояние обновления ключей:", "ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ"}));
    Click(page.btnPrintReportWithCleaning);
    Register()->WithFiscalStorage([](EmulatedFiscalStorage &fs) { fs.SetKeyUpdateResult(255, 3); });
    // The \r\n inside the result text becomes a line break in the memo, so the one text yields two
    // lines under the heading.
    EXPECT_EQ(Run(page.btnOpenSession),
              QStringList({"Состояние обновления ключей:", "НЕТ СВЯЗИ",
                           "Обновление ключей проверки не выполнено. Обратитесь в службу технической поддержки"}));
}

TEST_F(ReportsPageTest, CalculationStateReportShowsUnsignedNumbers)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::FNBuildCalculationStateReport, [](KelvoState &s) {
        s.DocumentNumber = 12;
        // As a signed int the value is -294967296; the page has to print the same 32 bits as
        // unsigned.
        s.FiscalSign = int(4000000000u);
        s.DocumentCount = 3;
        s.Date = 45352.0; // 01.03.2024
        // Half a day, shown as 12:00:00; the page joins Date and Time in one line.
        s.Time = 0.5;
        return 0;
    });
    EXPECT_EQ(Run(page.btnBuildCalculationStateReport),
              QStringList({" Номер ФД                : 12", " Фискальный признак      : 4000000000",
                           " Кол-во неподтвержденных документов: 3",
                           " Дата первого неподтвержденного документа: 01.03.2024 12:00:00"}));
}

TEST_F(ReportsPageTest, FailuresOfTheCheckedButtonsLeaveTheMemoEmpty)
{
    auto device = UseScriptedDevice();
    device->SetModelParam(32, 254);
    device->SetResults(KelvoOp::OpenSession, {115});
    EXPECT_EQ(Run(page.btnOpenSession), QStringList());
    // The status is read after a successful opening, so error 115 must end the work before that
    // call.
    EXPECT_EQ(device->CallCount(KelvoOp::GetShortECRStatus), 0);
    // Now the status read is scripted to fail, and the memo must stay empty again, without even
    // the heading.
    device->SetResults(KelvoOp::GetShortECRStatus, {1});
    EXPECT_EQ(Run(page.btnOpenSession), QStringList());
    device->SetResults(KelvoOp::FNBuildCalculationStateReport, {2});
    EXPECT_EQ(Run(page.btnBuildCalculationStateReport), QStringList());
    // The error is found on the driver, not in the memo.
    EXPECT_EQ(int(Driver().ResultCode), 2);
}

TEST_F(ReportsPageTest, EachPrintButtonSendsItsOneOperation)
{
    auto device = UseScriptedDevice();
    const struct
    {
        QPushButton *button;
        KelvoOp op;
    } rows[] = {
        {page.btnPrintReportWithCleaning, KelvoOp::PrintReportWithCleaning},
        {page.btnPrintReportWithoutCleaning, KelvoOp::PrintReportWithoutCleaning},
        {page.btnPrintDepartmentReport, KelvoOp::PrintDepartmentReport},
        {page.btnPrintTaxReport, KelvoOp::PrintTaxReport},
        {page.btnPrintZReportInBuffer, KelvoOp::PrintZReportInBuffer},
        {page.btnPrintZReportFromBuffer, KelvoOp::PrintZReportFromBuffer},
        {page.btnPrintCashierReport, KelvoOp::PrintCashierReport},
        {page.btnPrintHourlyReport, KelvoOp::PrintHourlyReport},
        {page.btnPrintWareReport, KelvoOp::PrintWareReport},
        {page.btnPrintOperationReg, KelvoOp::PrintOperationReg},
    };
    for (const auto &row : rows) {
        // Drops the previous row's calls, so that the log compared below holds this button's
        // operation alone.
        device->ClearLog();
        device->SetResults(row.op, {80}); // a failure is only the result panel's
        EXPECT_EQ(Run(row.button), QStringList()) << row.button->objectName().toStdString();
        EXPECT_EQ(device->Operations(), QStringList({KelvoOpName(row.op)}));
        // The tooltip has to match the name of the operation that was really sent, so a button
        // wired to another call fails here.
        EXPECT_EQ(row.button->toolTip(), KelvoOpName(row.op));
        EXPECT_EQ(int(Driver().ResultCode), 80);
    }
}

TEST_F(ReportsPageTest, PrintedReportsOfTheEmulatedRegister)
{
    Click(page.btnPrintTaxReport);
    Click(page.btnPrintOperationReg);
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({"ОТЧЕТ ПО НАЛОГАМ", "ОПЕРАЦИОННЫЕ РЕГИСТРЫ"}));
}

} // namespace
