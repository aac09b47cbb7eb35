#include <QDateTime>
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedFiscalStorage.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class FiscalStorageTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        Register()->SetClock(QDateTime(QDate(2024, 3, 1), QTime(9, 30)), true);
    }

    void Registered()
    {
        drv.INN = QStringLiteral("7700000000");
        drv.KKTRegistrationNumber = QStringLiteral("0000000001000001");
        drv.TaxType = 1;
        drv.WorkMode = 0;
        ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    }

    void Storage(const std::function<void(EmulatedFiscalStorage &)> &f) { Register()->WithFiscalStorage(f); }

    TKelvo drv;
};

// The little-endian number of a TLV's value.
uint64_t Number(const QByteArray &v)
{
    uint64_t n = 0;
    for (int i = int(v.size()) - 1; i >= 0; --i)
        n = (n << 8) | uint8_t(v[i]);
    return n;
}

TEST_F(FiscalStorageTest, RegistrationReportIsKeptAsTlv)
{
    drv.FNGetStatus();
    EXPECT_EQ(int(drv.FNLifeState), FS_LIFE_CONFIGURED);
    Registered();
    EXPECT_EQ(int(drv.DocumentNumber), 1);
    drv.FNGetStatus();
    EXPECT_EQ(int(drv.FNLifeState), FS_LIFE_CONFIGURED | FS_LIFE_FISCAL_OPEN);

    QByteArray tlv;
    uint32_t sign = 0;
    Storage([&](EmulatedFiscalStorage &fs) {
        tlv = fs.Document(1)->tlv;
        sign = fs.Document(1)->fiscalSign;
    });
    EXPECT_EQ(uint32_t(int(drv.FiscalSign)), sign);
    ASSERT_GE(tlv.size(), 4);
    EXPECT_EQ(Number(tlv.left(2)), 1u);
    EXPECT_EQ(Number(tlv.mid(2, 2)), uint64_t(tlv.size() - 4));
    // Walk the tags: each is tag, length, value, and together they fill the structure.
    QMap<int, QByteArray> tags;
    int pos = 4;
    while (pos < tlv.size()) {
        const int tag = int(Number(tlv.mid(pos, 2)));
        const int len = int(Number(tlv.mid(pos + 2, 2)));
        tags[tag] = tlv.mid(pos + 4, len);
        pos += 4 + len;
    }
    EXPECT_EQ(pos, tlv.size());
    EXPECT_EQ(Number(tags.value(1040)), 1u);
    EXPECT_EQ(tags.value(1018), QByteArray("7700000000"));
    EXPECT_EQ(Number(tags.value(1012)), uint64_t(QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC).toSecsSinceEpoch()));

    drv.DocumentNumber = 1;
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(int(drv.DocumentType), 1);
    EXPECT_EQ(QString(drv.INN), "7700000000");
    drv.DocumentNumber = 2;
    EXPECT_EQ(drv.FNFindDocument(), 8);
}

TEST_F(FiscalStorageTest, TwoStepDocumentsAndCancelling)
{
    Registered();
    EXPECT_EQ(drv.FNBeginCloseSession(), 2); // no shift open
    ASSERT_EQ(drv.FNBeginOpenSession(), 0);
    EXPECT_EQ(drv.FNBeginCalculationStateReport(), 2); // another document is open
    ASSERT_EQ(drv.FNCancelDocument(), 0);
    EXPECT_EQ(drv.FNCancelDocument(), 2);
    ASSERT_EQ(drv.OpenSession(), 0);
    EXPECT_EQ(Register()->Mode(), 2);
    EXPECT_EQ(drv.OpenSession(), 115);
    EXPECT_EQ(drv.FNBeginCloseFiscalMode(), 2); // not while the shift is open
    ASSERT_EQ(drv.FNBeginCloseSession(), 0);
    ASSERT_EQ(drv.PrintReportWithCleaning(), 0);
    EXPECT_EQ(Register()->Mode(), 4);
    ASSERT_EQ(drv.FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(int(drv.SessionNumber), 1);
    EXPECT_EQ(int(drv.FNSessionState), 0);
    EXPECT_TRUE(Register()->PrintedTexts().contains("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"));

    ASSERT_EQ(drv.FNCloseFiscalMode(), 0);
    EXPECT_EQ(int(drv.DocumentNumber), 4);
    drv.FNGetStatus();
    EXPECT_EQ(int(drv.FNLifeState), FS_LIFE_CONFIGURED | FS_LIFE_FISCAL_CLOSED | FS_LIFE_DATA_SENT);
    EXPECT_EQ(drv.OpenSession(), 2);
}

TEST_F(FiscalStorageTest, QueueTicketsAndCalculationReport)
{
    Registered();
    Storage([](EmulatedFiscalStorage &fs) { fs.SetOperatorLink(false); });
    Register()->SetClock(QDateTime(QDate(2024, 3, 1), QTime(9, 40)), true);
    ASSERT_EQ(drv.OpenSession(), 0);
    ASSERT_EQ(drv.FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(int(drv.InfoExchangeStatus), 2);
    EXPECT_EQ(int(drv.MessageCount), 1);
    EXPECT_EQ(int(drv.DocumentNumber), 2);
    drv.DocumentNumber = 2;
    EXPECT_EQ(drv.FNGetOFDTicketByDocNumber(), 8);
    ASSERT_EQ(drv.FNBuildCalculationStateReport(), 0);
    EXPECT_EQ(int(drv.DocumentCount), 1);
    EXPECT_EQ(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qint64((drv.Date + drv.Time) * 86400 + 0.5)),
              QDateTime(QDate(2024, 3, 1), QTime(9, 40)));

    Storage([](EmulatedFiscalStorage &fs) { fs.ReceiveTickets(); });
    drv.DocumentNumber = 2;
    ASSERT_EQ(drv.FNGetOFDTicketByDocNumber(), 0);
    EXPECT_EQ(QString(drv.FiscalSignOFD).size(), 18);
    ASSERT_EQ(drv.FNGetUnconfirmedDocCount(), 0);
    EXPECT_EQ(int(drv.DocumentCount), 0);
}

TEST_F(FiscalStorageTest, ResetAndKeyUpdate)
{
    Registered();
    Storage([](EmulatedFiscalStorage &fs) { fs.SetSoftType(1); });
    EXPECT_EQ(drv.FNResetState(), 2); // a serial storage cannot be reset
    Storage([](EmulatedFiscalStorage &fs) { fs.SetSoftType(0); });
    ASSERT_EQ(drv.FNResetState(), 0);
    drv.FNGetStatus();
    EXPECT_EQ(int(drv.FNLifeState), FS_LIFE_CONFIGURED);
    EXPECT_EQ(int(drv.DocumentNumber), 0);
    Registered(); // a fresh storage registers again

    drv.GetShortECRStatus();
    EXPECT_EQ(int(drv.UpdateKeysResultCode), 254);
    drv.BinaryConversion = 1;
    drv.TransferBytes = QStringLiteral("FE E1 00 00 00 00");
    ASSERT_EQ(drv.ExchangeBytes(), 0);
    EXPECT_EQ(QString(drv.TransferBytes), "02");
    drv.GetShortECRStatus();
    EXPECT_EQ(int(drv.UpdateKeysResultCode), 0);
    EXPECT_EQ(int(drv.UpdateKeysStatus), 8);
    drv.TransferBytes = QStringLiteral("FE E1 00");
    EXPECT_EQ(drv.ExchangeBytes(), 51);
}

} // namespace
