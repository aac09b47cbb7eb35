/*
 * Drives an emulated cash register through a TKelvo and checks what its fiscal storage keeps and
 * reports, from registration through shifts and resets to reading documents back. A test writes
 * inputs into drv's properties, calls a method and reads the answer from the same properties, so
 * what one call leaves there is still set for the next. State that is easier to reach underneath
 * is read or changed directly on the storage through Storage(). Document numbers grow by one per
 * finished document, so many expectations depend on the exact order of the calls before them.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedFiscalStorage.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

// gtest creates a new fixture object for each test, so drv starts with fresh properties every
// time. As a member it is constructed before SetUp() runs.
class FiscalStorageTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        // Later checks compare with this exact moment: tag 1012, the date line of the text report
        // and the first registration's date.
        Register()->SetClock(QDateTime(QDate(2024, 3, 1), QTime(9, 30)), true);
    }

    // Leaves the storage registered with document 1. A failed ASSERT_EQ returns from this helper
    // only, so the calling test still goes on.
    void Registered()
    {
        drv.INN = QStringLiteral("7700000000");
        drv.KKTRegistrationNumber = QStringLiteral("0000000001000001");
        drv.TaxType = 1;
        drv.WorkMode = 0;
        ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    }

    // Callers copy values out through captured references and use them on the next line, so f has
    // to run before this returns.
    void Storage(const std::function<void(EmulatedFiscalStorage &)> &f) { Register()->WithFiscalStorage(f); }

    TKelvo drv;
};

// The little-endian number of a TLV's value.
uint64_t Number(const QByteArray &v)
{
    uint64_t n = 0;
    // Starts at the last byte because it is the most significant one: FA 03 gives 0x03, then
    // 0x0300 | 0xFA, which is 1018. The uint8_t cast keeps a byte such as 0xFA from being
    // sign-extended over the higher bits. An empty value gives 0.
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
    // The property is read as an int, while the sign uses all 32 bits. Casting back to uint32_t
    // restores values above 0x7FFFFFFF, which read as negative.
    EXPECT_EQ(uint32_t(int(drv.FiscalSign)), sign);
    ASSERT_GE(tlv.size(), 4);
    // The whole document has the same four-byte head as a tag inside it. Its number is 1, which
    // FNFindDocument() later gives as the document type, and its length leaves out the head
    // itself.
    EXPECT_EQ(Number(tlv.left(2)), 1u);
    EXPECT_EQ(Number(tlv.mid(2, 2)), uint64_t(tlv.size() - 4));
    // Walk the tags: each is tag, length, value, and together they fill the structure.
    QMap<int, QByteArray> tags;
    // Starts behind the outer head. Each step moves by the value and its own four bytes, so the
    // ten-digit tag 1018 takes 14. A wrong length would carry pos past the end, which the check
    // after the loop catches.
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
    // The register's wall-clock time is stored as if it were UTC, so the time zone of the machine
    // running the test plays no part. 09:30 on 1 March 2024 becomes 1709285400.
    EXPECT_EQ(Number(tags.value(1012)), uint64_t(QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC).toSecsSinceEpoch()));

    drv.DocumentNumber = 1;
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(int(drv.DocumentType), 1);
    EXPECT_EQ(QString(drv.INN), "7700000000");
    // Only one document exists, so number 2 is answered with 8.
    drv.DocumentNumber = 2;
    EXPECT_EQ(drv.FNFindDocument(), 8);
}

TEST_F(FiscalStorageTest, TwoStepDocumentsAndCancelling)
{
    Registered();
    // Code 2 is the answer here to a call that does not fit the storage's state.
    EXPECT_EQ(drv.FNBeginCloseSession(), 2); // no shift open
    ASSERT_EQ(drv.FNBeginOpenSession(), 0);
    EXPECT_EQ(drv.FNBeginCalculationStateReport(), 2); // another document is open
    ASSERT_EQ(drv.FNCancelDocument(), 0);
    // The first cancel left no document open, so there is nothing for the second to drop.
    EXPECT_EQ(drv.FNCancelDocument(), 2);
    ASSERT_EQ(drv.OpenSession(), 0);
    EXPECT_EQ(Register()->Mode(), 2);
    // A shift that is already open gives 115, not the 2 of the storage's own refusals.
    EXPECT_EQ(drv.OpenSession(), 115);
    EXPECT_EQ(drv.FNBeginCloseFiscalMode(), 2); // not while the shift is open
    ASSERT_EQ(drv.FNBeginCloseSession(), 0);
    // The closing was already begun one line above. The report completes that document instead of
    // being refused because one is open.
    ASSERT_EQ(drv.PrintReportWithCleaning(), 0);
    EXPECT_EQ(Register()->Mode(), 4);
    ASSERT_EQ(drv.FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(int(drv.SessionNumber), 1);
    EXPECT_EQ(int(drv.FNSessionState), 0);
    EXPECT_TRUE(Register()->PrintedTexts().contains("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"));

    ASSERT_EQ(drv.FNCloseFiscalMode(), 0);
    // Registration, shift opening, shift closing and this closing make four. The opening that was
    // begun and cancelled used up no number.
    EXPECT_EQ(int(drv.DocumentNumber), 4);
    drv.FNGetStatus();
    EXPECT_EQ(int(drv.FNLifeState), FS_LIFE_CONFIGURED | FS_LIFE_FISCAL_CLOSED | FS_LIFE_DATA_SENT);
    EXPECT_EQ(drv.OpenSession(), 2);
}

TEST_F(FiscalStorageTest, QueueTicketsAndCalculationReport)
{
    Registered();
    // Comes after the registration on purpose: document 1 is not held back, and only what follows
    // stays in the queue.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetOperatorLink(false); });
    Register()->SetClock(QDateTime(QDate(2024, 3, 1), QTime(9, 40)), true);
    ASSERT_EQ(drv.OpenSession(), 0);
    ASSERT_EQ(drv.FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(int(drv.InfoExchangeStatus), 2);
    // Just the shift opening waits, so the count is 1 and the first waiting document is number 2.
    EXPECT_EQ(int(drv.MessageCount), 1);
    EXPECT_EQ(int(drv.DocumentNumber), 2);
    drv.DocumentNumber = 2;
    EXPECT_EQ(drv.FNGetOFDTicketByDocNumber(), 8);
    ASSERT_EQ(drv.FNBuildCalculationStateReport(), 0);
    // The report does not count itself, only the shift opening that waited before it.
    EXPECT_EQ(int(drv.DocumentCount), 1);
    // Date and Time add up to days since 30 December 1899. Multiplying by 86400 gives seconds, and
    // adding 0.5 before the cut to an integer rounds to the nearest one, so a tiny floating-point
    // error cannot lose a second.
    EXPECT_EQ(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qint64((drv.Date + drv.Time) * 86400 + 0.5)),
              QDateTime(QDate(2024, 3, 1), QTime(9, 40)));

    // The tickets arrive although the operator link is still off, and the unconfirmed count then
    // drops to 0.
    Storage([](EmulatedFiscalStorage &fs) { fs.ReceiveTickets(); });
    // Set again because calls in between write their own answers into DocumentNumber.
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
    // Numbering restarts too, which is why Registered() can expect success again and yields
    // document 1.
    EXPECT_EQ(int(drv.DocumentNumber), 0);
    Registered(); // a fresh storage registers again

    drv.GetShortECRStatus();
    EXPECT_EQ(int(drv.UpdateKeysResultCode), 254);
    // With this set, TransferBytes holds hexadecimal text in both directions, as the answer "02"
    // shows.
    drv.BinaryConversion = 1;
    drv.TransferBytes = QStringLiteral("FE E1 00 00 00 00");
    ASSERT_EQ(drv.ExchangeBytes(), 0);
    EXPECT_EQ(QString(drv.TransferBytes), "02");
    drv.GetShortECRStatus();
    EXPECT_EQ(int(drv.UpdateKeysResultCode), 0);
    EXPECT_EQ(int(drv.UpdateKeysStatus), 8);
    // The same command cut to three bytes is refused with 51 instead of being carried out.
    drv.TransferBytes = QStringLiteral("FE E1 00");
    EXPECT_EQ(drv.ExchangeBytes(), 51);
}

// The modes and reasons of a report come from the storage table, where the
// pages write them, with all eight bits of both mode bytes.
TEST_F(FiscalStorageTest, RegistrationResultsReadBackEveryRegistration)
{
    drv.FNGetFiscalizationResult();
    // Before any registration there is no result to read, hence 8.
    EXPECT_EQ(int(drv.ResultCode), 8);
    Register()->SetTableValue(14, 1, 12, QStringLiteral("7700000001"));
    Register()->SetTableValue(14, 1, 21, 0xF5);
    drv.WorkModeEx = 1; // not what the report takes
    drv.INN = QStringLiteral("7700000000");
    drv.KKTRegistrationNumber = QStringLiteral("0000000001000001");
    drv.TaxType = 9;
    // The top bit is set, so a signed byte anywhere on the way would bring this back as a negative
    // number.
    drv.WorkMode = 0xC4;
    ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    Register()->SetClock(QDateTime(QDate(2024, 3, 2), QTime(11, 15, 30)), true);
    // The value is too large for a positive int, so it travels as a negative one and is cast back
    // to uint32_t when compared.
    Register()->SetTableValue(14, 1, 22, int(0x80000002u));
    drv.RegistrationReasonCode = 2;
    drv.WorkMode = 0x01;
    ASSERT_EQ(drv.FNBuildReregistrationReport(), 0);

    // Rows with a non-zero code name only the first two fields, because nothing else is compared
    // for them.
    struct Case
    {
        int number; // 0: the last one
        int code;
        int document = 0, taxType = 0, workMode = 0, workModeEx = 0, reason = 0;
        uint32_t reasonEx = 0;
        QDateTime when = {};
    };
    const QDateTime first(QDate(2024, 3, 1), QTime(9, 30)), second(QDate(2024, 3, 2), QTime(11, 15, 30));
    // Row 1 is the telling one. The driver's own WorkMode and RegistrationReasonCode were last set
    // to 0x01 and 2, so getting 0xC4 and 0 back shows that they were read from the stored first
    // report. Number 0 must give the same as number 2.
    const Case cases[] = {
        {0, 0, 2, 9, 0x01, 0xF5, 2, 0x80000002u, second},
        {1, 0, 1, 9, 0xC4, 0xF5, 0, 0, first},
        {2, 0, 2, 9, 0x01, 0xF5, 2, 0x80000002u, second},
        {3, 8}, {-1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        drv.RegistrationNumber = c.number;
        // The call for the last registration needs no number; the other takes it from
        // RegistrationNumber.
        const int code = c.number == 0 ? drv.FNGetFiscalizationResult() : drv.FNGetFiscalizationResultByNumber();
        ASSERT_EQ(code, c.code);
        if (code)
            continue;
        EXPECT_EQ(int(drv.DocumentNumber), c.document);
        EXPECT_EQ(QString(drv.INN), "7700000000");
        EXPECT_EQ(QString(drv.INNOFD), "7700000001");
        EXPECT_EQ(QString(drv.KKTRegistrationNumber), "0000000001000001");
        EXPECT_EQ(int(drv.TaxType), c.taxType);
        EXPECT_EQ(int(drv.WorkMode), c.workMode);
        EXPECT_EQ(int(drv.WorkModeEx), c.workModeEx);
        EXPECT_EQ(int(drv.RegistrationReasonCode), c.reason);
        EXPECT_EQ(uint32_t(int(drv.RegistrationReasonCodeEx)), c.reasonEx);
        EXPECT_EQ(TDateTimeToDateTime(drv.Date + drv.Time), c.when);
        const FiscalDocument *doc = nullptr;
        Storage([&](EmulatedFiscalStorage &fs) { doc = fs.Document(uint32_t(c.document)); });
        ASSERT_TRUE(doc);
        EXPECT_EQ(uint32_t(int(drv.FiscalSign)), doc->fiscalSign);
    }
    // The status page's document search decodes the same modes.
    drv.DocumentNumber = 1;
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(int(drv.WorkMode), 0xC4);
    EXPECT_EQ(int(drv.WorkModeEx), 0xF5);
}

TEST_F(FiscalStorageTest, DocumentsAsTextAndRegistrationTags)
{
    Registered();
    // Type 1 selects the report by RegistrationNumber, while type 0 further down selects it by
    // DocumentNumber.
    drv.RequestDocumentType = 1;
    drv.RegistrationNumber = 1;
    drv.ShowTagNumber = false;
    ASSERT_EQ(drv.FNGetDocumentAsString(), 0);
    const QStringList plain = QString(drv.StringForPrinting).split("\r\n");
    ASSERT_GE(plain.size(), 8);
    EXPECT_EQ(plain.mid(0, 6), QStringList({"ОТЧЕТ О РЕГИСТРАЦИИ", "ДАТА, ВРЕМЯ: 01.03.2024 09:30", "ФД: 1",
                                            "ФП: " + QString::number(uint32_t(int(drv.FiscalSign))),
                                            "ФН: 9999078900012345", "ИНН: 7700000000"}));
    drv.ShowTagNumber = true;
    ASSERT_EQ(drv.FNGetDocumentAsString(), 0);
    const QStringList numbered = QString(drv.StringForPrinting).split("\r\n");
    // Tag numbers are put in front of existing lines and add none, so index 5 is the same INN line
    // in both lists.
    EXPECT_EQ(numbered.size(), plain.size());
    EXPECT_EQ(numbered[5], "[1018] ИНН: 7700000000");
    // By document number, as the document page asks.
    drv.RequestDocumentType = 0;
    drv.DocumentNumber = 1;
    ASSERT_EQ(drv.FNGetDocumentAsString(), 0);
    EXPECT_EQ(QString(drv.StringForPrinting).split("\r\n"), numbered);
    drv.DocumentNumber = 2;
    EXPECT_EQ(drv.FNGetDocumentAsString(), 8);
    EXPECT_TRUE(QString(drv.StringForPrinting).isEmpty());

    // One tag of the registration as its TLV, every byte kept.
    drv.TagNumber = 1018;
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    // FA 03 is 1018 and 0A 00 is the length 10, both little-endian, followed by the ten digits.
    // TLVData is a text property, so TextToAnsi() turns it back into bytes first.
    EXPECT_EQ(TextToAnsi(drv.TLVData), QByteArray::fromHex("FA030A00") + "7700000000");
    drv.TagNumber = 1077;
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    // Four bytes of head and a value of six.
    EXPECT_EQ(TextToAnsi(drv.TLVData).size(), 10);
    drv.TagNumber = 1101; // only a change carries a reason
    EXPECT_EQ(drv.FNRequestRegistrationTLV(), 8);
    EXPECT_TRUE(QString(drv.TLVData).isEmpty());
    drv.TagNumber = 1018;
    drv.RegistrationNumber = 2;
    // Tag 1018 was found a moment ago; this time it is the registration number that does not
    // exist.
    EXPECT_EQ(drv.FNRequestRegistrationTLV(), 8);
}

TEST_F(FiscalStorageTest, OSUSupportStatusAsSet)
{
    ASSERT_EQ(drv.FNGetOSUSupportStatus(), 0);
    EXPECT_EQ(int(drv.FNOSUSupportStatus), 0);
    // 255 has every bit of a byte set and must come back as 255, not as -1.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetOSUSupportStatus(255); });
    ASSERT_EQ(drv.FNGetOSUSupportStatus(), 0);
    EXPECT_EQ(int(drv.FNOSUSupportStatus), 255);
}

} // namespace
