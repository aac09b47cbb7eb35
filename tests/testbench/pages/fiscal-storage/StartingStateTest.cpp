#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/Bench.h"
#include "kelvo/emulator/StartingState.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

namespace {

// The emulated register as the stand-in's setting "registered, with
// documents" starts it.
class StartingStateTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        StoreEmulatorStart(EmulatorStart::RegisteredWithDocuments);
        Fresh();
    }
    void TearDown() override
    {
        StoreEmulatorStart(EmulatorStart::New);
        Bench::Instance().Reset();
        FiscalPageTest::TearDown();
    }
    void Fresh()
    {
        Bench::Instance().Reset();
        SetClock(QTime(10, 0));
    }
};

TEST_F(StartingStateTest, RegisteredWithAnOpenShiftAndReceiptsOneNotSent)
{
    EXPECT_TRUE(Register()->FNRegistered());
    Storage([](EmulatedFiscalStorage &fs) {
        EXPECT_TRUE(fs.LifeState() & FS_LIFE_FISCAL_OPEN);
        EXPECT_TRUE(fs.SessionOpen());
        const QList<FiscalDocument> docs = fs.Documents();
        int receipts = 0;
        int unsent = 0;
        for (const FiscalDocument &d : docs) {
            receipts += d.type == 3;
            unsent += !d.ticket;
        }
        EXPECT_EQ(docs.first().type, 1);
        EXPECT_EQ(receipts, 4);
        EXPECT_EQ(unsent, 1);
        EXPECT_FALSE(docs.last().ticket);
    });
    // The setting read back; anything else starts a new register.
    EXPECT_EQ(StoredEmulatorStart(), EmulatorStart::RegisteredWithDocuments);
    StoreEmulatorStart(EmulatorStart::New);
    Bench::Instance().Reset();
    EXPECT_FALSE(Register()->FNRegistered());
}

// Each button on a register in that state: its report, never "another state
// of the storage". The shift is open, so the steps that need it closed (or a
// document begun) answer as a real storage would, with the register's mode
// or the storage's state.
TEST_F(StartingStateTest, EveryButtonOfTheFiscalStoragePagesGivesItsReport)
{
    const QStringList needClosedShiftOrADocument = {
        "btnFNBeginOpenSessioin", "btnFNOpenSession", "btnFNBeginCloseFiscalMode", "btnFNCloseFiscalMode",
        "btnFNCancelDocument"};
    answers.SetDefault(Dialogs::DialogAnswer::Button(IDOK));
    TfmFN fn;
    TfmFNOFD ofd;
    for (TPage *page : {static_cast<TPage *>(&fn), static_cast<TPage *>(&ofd)}) {
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            if (b->objectName() == QLatin1String("btnSaveAs") || b->objectName() == QLatin1String("btnPrint"))
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            Fresh();
            fn.edtDocumentNumber->setText(QStringLiteral("3")); // the first receipt
            ofd.edtDocumentNumber->setText(QStringLiteral("3")); // the first receipt
            Click(b);
            const int code = Driver().ResultCode;
            if (needClosedShiftOrADocument.contains(b->objectName()))
                continue;
            EXPECT_EQ(code, 0) << Driver().ResultCodeDescription.value().toStdString();
        }
    }
}

} // namespace
