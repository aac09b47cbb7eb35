/*
 * Drives the scanner page's buttons and compares its fields, the port list, the dialogs and the
 * traffic to the register with expected values. The first tests run against the emulated register,
 * where Attach() sets which scanner is there and whether its link is up. The last one swaps in a
 * scripted device, whose log also shows the order of property writes and operations. The port list
 * and the driver's port number are tied together by index = port - 1, which runs through all of
 * the port checks.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/fiscal-storage/TfmServiceSorvel.h"
#include "testbench/program/PageTable.h"

namespace {

class ServiceSorvelPageTest : public FiscalPageTest
{
protected:
    // Puts a scanner on the register at the given port; linkUp = false leaves it there without
    // answering. The numbers show up in hex in the page's status text: type 10 as 0x0a, firmware
    // 258 as 0x0102 and hardware 4096 as 0x1000.
    void Attach(int comNumber, bool linkUp = true)
    {
        EmulatedScanner scanner;
        scanner.comNumber = comNumber;
        scanner.linkUp = linkUp;
        scanner.name = QStringLiteral("SC-1");
        scanner.type = 10;
        scanner.firmware = 258;
        scanner.hardware = 4096;
        Register()->SetScanner(scanner);
    }

    TfmServiceSorvel page;
};

TEST_F(ServiceSorvelPageTest, PortsAndTheStartingSelection)
{
    ASSERT_EQ(page.cbPorts->count(), 255);
    EXPECT_EQ(page.cbPorts->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(page.cbPorts->itemText(254), QStringLiteral("COM255"));
    EXPECT_EQ(page.cbPorts->currentIndex(), 0);
    // Ports 1 to 255 map to index port - 1, so 7 gives 6 and 255 gives 254. The values just
    // outside, 0 and 256, must leave nothing selected (-1) and not fall back to a neighbouring
    // port.
    const struct
    {
        int driverPort;
        int index;
    } cases[] = {{7, 6}, {255, 254}, {0, -1}, {256, -1}};
    for (const auto &c : cases) {
        Driver().MCScannerComNumber = c.driverPort;
        // Initialize() takes the port from the driver again, so one page can serve all the cases.
        page.Initialize();
        EXPECT_EQ(page.cbPorts->currentIndex(), c.index) << c.driverPort;
    }
}

TEST_F(ServiceSorvelPageTest, SearchFindsTheScannerAndSelectsItsPort)
{
    Attach(5);
    Click(page.btnSearchScanner);
    EXPECT_EQ(page.edtScannerStatus->text(), QStringLiteral("Найден: SC-1 (0x0a); Fw ver: 0x0102; Hw ver: 0x1000"));
    // Port 5 is the fifth entry, index 4. The later clicks in this test rely on this selection
    // made by the search.
    EXPECT_EQ(page.cbPorts->currentIndex(), 4);

    Click(page.btnMCScannerReadDeviceStatus);
    EXPECT_EQ(page.edtScannerStatus->text(),
              QStringLiteral("Связь есть: SC-1 (0x0a); Fw ver: 0x0102; Hw ver: 0x1000"));
    Click(page.btnMCScannerReadKey);
    EXPECT_EQ(page.edtAuthKey->text(), QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    Click(page.Button1);
    EXPECT_EQ(Register()->Scanner().sent, QStringList({"0f00"}));
    Click(page.btnMCScannerGetLastMCStatus);
    EXPECT_EQ(page.edtMCScannerStatusHex->text(), QStringLiteral("0f00"));
}

TEST_F(ServiceSorvelPageTest, ScannerAbsentOrSilent)
{
    // The page is taken from a main window here, not from the fixture, because the driver's result
    // line, edtResult, belongs to that window.
    TfmMain main(PageTable());
    auto *p = main.Pages().PageByClass<TfmServiceSorvel>();
    ASSERT_TRUE(p);
    Attach(0);
    Click(p->btnSearchScanner);
    EXPECT_EQ(p->edtScannerStatus->text(), QStringLiteral("Сканер не найден"));
    EXPECT_EQ(main.edtResult->text(), QStringLiteral("(-1) Нет связи"));
    EXPECT_TRUE(p->btnSearchScanner->isEnabled());

    // The scanner sits on COM3 with its link down, and index 2 selects that port, so the failure
    // comes from the link and not from a wrong port.
    Attach(3, false);
    p->cbPorts->setCurrentIndex(2);
    Click(p->btnMCScannerReadDeviceStatus);
    EXPECT_EQ(p->edtScannerStatus->text(), QStringLiteral("Нет связи со сканером"));
    Click(p->btnMCScannerReadKey);
    EXPECT_TRUE(p->edtAuthKey->text().isEmpty());
}

TEST_F(ServiceSorvelPageTest, KeyAgreementPrintsTheQrCodeAndFeedsFourteenLines)
{
    Attach(2);
    page.cbPorts->setCurrentIndex(1);
    Click(page.btnMCScannerReadKey);
    // These two fields come back as the third and fifth numbers of p=0,0,6,0,2 in the printed
    // barcode; the other three are 0.
    page.edtBarcodeParameter3->setText(QStringLiteral("6"));
    page.edtBarcodeParameter5->setText(QStringLiteral("2"));
    // Emptied just before the click, so that the two printed lines and the one message below can
    // only come from the key agreement.
    Register()->ClearPrintedLines();
    answers.Clear();
    Click(page.btnMCScannerKeyAgreement);
    const QList<PrintedLine> printed = Register()->PrintedLines();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].kind, PrintKind::Barcode2D);
    EXPECT_EQ(printed[0].text, QStringLiteral("type=3 p=0,0,6,0,2 align=1"));
    // The length field has to match the bytes really printed, and the data ends with the key read
    // earlier.
    EXPECT_EQ(printed[0].bytes.size(), page.edtBarcodeDataLength->text().toInt());
    EXPECT_TRUE(printed[0].bytes.endsWith("00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(printed[1].kind, PrintKind::Feed);
    EXPECT_EQ(printed[1].text, QStringLiteral("14"));
    EXPECT_EQ(answers.Texts(), QStringList({"QR код распечатан на ККТ.\r\nОтсканируйте его сканером\r\nдля "
                                            "согласования сканера и ККТ"}));
}

TEST_F(ServiceSorvelPageTest, CallsAgainstTheScriptedDevice)
{
    auto device = UseScriptedDevice();
    // Plays a successful search by filling in the state the page reads afterwards; port 9 must
    // then select index 8.
    device->OnCall(KelvoOp::MCScannerSearchDevice, [](KelvoState &s) {
        s.MCScannerComNumber = 9;
        s.MCScannerDeviceName = QStringLiteral("SC-1");
        s.MCScannerDeviceType = 10;
        s.MCScannerFirmwareVersion = 258;
        s.MCScannerHardwareVersion = 4096;
        return 0;
    });
    device->OnCall(KelvoOp::MCScannerKeyAgreement, [](KelvoState &s) {
        s.BarcodeDataLength = 77;
        return 0;
    });
    EXPECT_EQ(device->Sequence(), QStringList());
    Click(page.btnSearchScanner);
    EXPECT_EQ(device->Sequence(), QStringList({"MCScannerSearchDevice"}));
    EXPECT_EQ(page.edtScannerStatus->text(), QStringLiteral("Найден: SC-1 (0x0a); Fw ver: 0x0102; Hw ver: 0x1000"));
    EXPECT_EQ(page.cbPorts->currentIndex(), 8);

    device->ClearLog();
    device->SetResults(KelvoOp::MCScannerSearchDevice, {-1});
    Click(page.btnSearchScanner);
    EXPECT_EQ(page.edtScannerStatus->text(), QStringLiteral("Сканер не найден"));
    // A failed search changes the status text but keeps the earlier selection.
    EXPECT_EQ(page.cbPorts->currentIndex(), 8);

    device->ClearLog();
    page.edtBarcodeParameter3->setText(QStringLiteral("8"));
    page.edtBarcodeParameter5->setText(QStringLiteral("1"));
    Click(page.btnMCScannerKeyAgreement);
    // Entries with "=" are property writes, the others are operations. The order matters: the key
    // must be set before the agreement, the barcode properties before Print2DBarcode, and the line
    // count before FeedDocument.
    EXPECT_EQ(device->Sequence(),
              QStringList({"MCScannerKeyHex=", "MCScannerKeyAgreement", "BarcodeType=3", "BarcodeStartBlockNumber=0",
                           "BarcodeParameter1=0", "BarcodeParameter2=0", "BarcodeParameter3=8",
                           "BarcodeParameter4=0", "BarcodeParameter5=1", "BarcodeAlignment=1", "Print2DBarcode",
                           "StringQuantity=14", "FeedDocument"}));
    EXPECT_EQ(page.edtBarcodeDataLength->text(), QStringLiteral("77"));

    // An empty dot size stops after the agreement, before printing.
    device->ClearLog();
    answers.Clear();
    page.edtBarcodeParameter3->clear();
    Click(page.btnMCScannerKeyAgreement);
    EXPECT_EQ(device->Operations(), QStringList({"MCScannerKeyAgreement"}));
    EXPECT_EQ(answers.Texts(), QStringList({"'' is not a valid integer value"}));
    // The conversion error must not leave the button disabled, since the next step clicks it
    // again.
    EXPECT_TRUE(page.btnMCScannerKeyAgreement->isEnabled());
    device->SetResults(KelvoOp::MCScannerKeyAgreement, {51});
    Click(page.btnMCScannerKeyAgreement);
    // After a failed agreement the field shows 0, not the 77 left by the last good one.
    EXPECT_EQ(page.edtBarcodeDataLength->text(), QStringLiteral("0"));

    // No port selected: the next action writes 0.
    Driver().MCScannerComNumber = 0;
    page.Initialize();
    device->ClearLog();
    Click(page.Button1);
    EXPECT_EQ(device->Sequence(), QStringList({"MCScannerComNumber=0", "MCScannerSendMCStatus"}));
    device->ClearLog();
    Click(page.btnMCScannerGetLastMCStatus);
    // The port was written by the action before; with the selection unchanged it is not written a
    // second time.
    EXPECT_EQ(device->Sequence(), QStringList({"MCScannerGetLastMCStatus"}));
}

} // namespace
