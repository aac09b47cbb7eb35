/*
 * Exercises the core of the emulator through TKelvo: finding a register by connection, tables,
 * model parameters, printing, raw bytes, tags and status. The bench holds registers under their
 * connections, and a driver reaches whichever one matches its connection properties, so separate
 * drivers can share one. Requests go in through properties and answers come back the same way,
 * often into the properties that made the request; tests therefore copy a value they need later.
 * Tag structures are built in steps, by a begin, then adds, then a send, and are checked as the
 * bytes the register received.
 */
#include <gtest/gtest.h>

#include "kelvo/fmuKelvoTables.h"

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

class EmulatorTest : public KelvoEnvTest
{
protected:
    // Leaves the value in the driver's properties and returns the code, so a test can check both.
    int Read(TKelvo &drv, int table, int row, int field)
    {
        drv.TableNumber = table;
        drv.RowNumber = row;
        drv.FieldNumber = field;
        return drv.ReadTable();
    }
};

TEST_F(EmulatorTest, InstancesOnOneConnectionShareTheRegister)
{
    // Neither driver sets a connection, so both use the same default one.
    TKelvo a, b;
    a.TableNumber = 1;
    a.RowNumber = 1;
    a.FieldNumber = 4;
    a.ValueOfFieldInteger = 12;
    ASSERT_EQ(a.WriteTable(), 0);
    ASSERT_EQ(Read(b, 1, 1, 4), 0);
    EXPECT_EQ(b.ValueOfFieldInteger, 12);
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 12);
}

TEST_F(EmulatorTest, ConnectionSelectsTheRegister)
{
    // These two join the register already on the bench. Parameter 32 is given a different value in
    // each, so the number read back tells which one answered.
    auto slow = Bench::Instance().Place(BenchConnection::Serial(3, 2));
    auto tcp = Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("10.1.1.1"), 7778));
    slow->SetModelParam(32, 16);
    tcp->SetModelParam(32, 46);

    struct Case
    {
        int type, com, baud;
        const char *ip;
        int port;
        int code;
        int model;
    };
    // Type 0 goes by port and baud code, type 6 by address and TCP port, and both parts must
    // match. The value 19 is that of the register on port 1 at code 6.
    const Case cases[] = {
        {0, 1, 6, "", 0, 0, 19},
        {0, 3, 2, "", 0, 0, 16},
        {0, 3, 6, "", 0, KELVO_E_NOLINK, 0},   // wrong baud rate
        {0, 1, 1, "", 0, KELVO_E_NOLINK, 0},
        {0, 1, 99, "", 0, KELVO_E_NOLINK, 0},  // reads as 4800
        {6, 0, 0, "10.1.1.1", 7778, 0, 46},
        {6, 0, 0, "10.1.1.1", 7779, KELVO_E_NOLINK, 0},
        {1, 1, 6, "", 0, KELVO_E_NOLINK, 0},
    };
    for (const Case &c : cases) {
        // A new driver for each case, so that no setting or link is carried over from the one
        // before.
        TKelvo drv;
        drv.ConnectionType = c.type;
        drv.ComNumber = c.com;
        drv.BaudRate = c.baud;
        drv.IPAddress = QString::fromLatin1(c.ip);
        drv.TCPPort = c.port;
        drv.ModelParamNumber = 32;
        EXPECT_EQ(drv.ReadModelParamValue(), c.code) << c.type << " " << c.com << " " << c.baud << " " << c.port;
        if (c.code == 0) {
            EXPECT_EQ(drv.ModelParamValue.value().toInt(), c.model);
        }
    }
    // Code 1 is 4800 baud too.
    Bench::Instance().Place(BenchConnection::Serial(2, 1));
    // Code 99 is outside the table and is taken as 4800 baud. The register at code 1 has that same
    // rate, so the link is made though the codes differ.
    TKelvo drv;
    drv.ComNumber = 2;
    drv.BaudRate = 99;
    EXPECT_EQ(drv.Connect(), 0);
}

TEST_F(EmulatorTest, TablesCheckNumbersRangesAndPasswords)
{
    TKelvo drv;
    // A table or field that does not exist gives 93; a row past the end gives 51, as table 2 has
    // 30 rows.
    EXPECT_EQ(Read(drv, 18, 1, 1), 93);
    EXPECT_EQ(Read(drv, 14, 1, 99), 93);
    EXPECT_EQ(Read(drv, 2, 31, 1), 51);
    ASSERT_EQ(Read(drv, 14, 1, 7), 0);
    EXPECT_TRUE(drv.FieldType);
    EXPECT_EQ(drv.ValueOfFieldString.value(), QStringLiteral("ООО \"Эмулятор\""));
    // The operator number follows from the password in use: 30 here, and 1 once Password is 1
    // below.
    EXPECT_EQ(drv.OperatorNumber, 30);

    drv.TableNumber = 1;
    drv.FieldNumber = 4;
    drv.ValueOfFieldInteger = 16;
    EXPECT_EQ(drv.WriteTable(), 51); // above the field's maximum

    drv.Password = 1;
    // The value is within the field's range, so the refusal that follows can be for the password
    // alone.
    drv.ValueOfFieldInteger = 5;
    EXPECT_EQ(drv.WriteTable(), 79); // an operator may not write tables
    // Reading is open to an operator; a password that belongs to nobody is refused even for the
    // status.
    ASSERT_EQ(Read(drv, 1, 1, 4), 0);
    EXPECT_EQ(drv.OperatorNumber, 1);
    drv.Password = 12345;
    EXPECT_EQ(drv.GetECRStatus(), 79);
    EXPECT_EQ(drv.ResultCodeDescription.value(), QStringLiteral("Неверный пароль"));

    drv.Password = 30;
    drv.TableNumber = 2;
    ASSERT_EQ(drv.GetTableStruct(), 0);
    EXPECT_EQ(drv.RowsNumber, 30);
    EXPECT_EQ(drv.FieldsNumber, 2);
    drv.FieldNumber = 2;
    ASSERT_EQ(drv.GetFieldStruct(), 0);
    EXPECT_EQ(drv.FieldName.value(), QStringLiteral("Имя"));
    EXPECT_TRUE(drv.FieldType);
    EXPECT_EQ(drv.FieldSize, 21);
}

TEST_F(EmulatorTest, ModelParametersFontsAndModes)
{
    TKelvo drv;
    drv.ModelParamNumber = 71;
    ASSERT_EQ(drv.ReadModelParamValue(), 0);
    EXPECT_EQ(drv.ModelParamValue.value(), QVariant(true));
    drv.ModelParamNumber = 72;
    ASSERT_EQ(drv.ReadModelParamValue(), 0);
    EXPECT_EQ(drv.ModelParamValue.value().toInt(), 14);
    // An unknown parameter number is refused with 51, and so is the unknown font below.
    drv.ModelParamNumber = 999;
    EXPECT_EQ(drv.ReadModelParamValue(), 51);

    drv.FontType = 1;
    ASSERT_EQ(drv.GetFontMetrics(), 0);
    // The width is in dots, so dividing by the width of a character gives the characters that fit
    // on a line.
    EXPECT_EQ(drv.PrintWidth / drv.CharWidth, 48);
    drv.FontType = 42;
    EXPECT_EQ(drv.GetFontMetrics(), 51);

    Register()->SetMode(8, 3);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode, 8);
    EXPECT_EQ(drv.ECRModeDescription.value(), QStringLiteral("Документ открыт"));
    EXPECT_EQ(drv.ECRAdvancedModeDescription.value(), QStringLiteral("Ожидание продолжения печати"));
    EXPECT_FALSE(drv.ECRInput.value().isEmpty());
    EXPECT_FALSE(drv.ECROutput.value().isEmpty());
}

TEST_F(EmulatorTest, PrintingFillsTheJournal)
{
    TKelvo drv;
    // PrintStringWithFont cuts the text at this width: the first 24 characters, up to the blank
    // after the third word, are printed and the rest is dropped.
    drv.FontType = 3; // 24 characters
    drv.StringForPrinting = QStringLiteral("Строка, которая длиннее ширины печати");
    ASSERT_EQ(drv.PrintStringWithFont(), 0);
    // 60 digits. PrintStringWithWrap breaks at 48 although FontType still says 3, which gives
    // lines of 48 and 12; the line break in the text starts one more. With the cut line from
    // before that makes four.
    const QString digits = QStringLiteral("1234567890").repeated(6);
    drv.StringForPrinting = digits + QStringLiteral("\r\nВторая");
    ASSERT_EQ(drv.PrintStringWithWrap(), 0);
    const QList<PrintedLine> lines = Register()->PrintedLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].font, 3);
    EXPECT_EQ(lines[0].text, QStringLiteral("Строка, которая длиннее "));
    EXPECT_EQ(lines[1].text, digits.left(48));
    EXPECT_EQ(lines[2].text, digits.mid(48));
    EXPECT_EQ(lines[3].text, QStringLiteral("Вторая"));

    // Fails the next two calls of this operation with code 80; the third works again.
    Register()->FailNext(KelvoOp::PrintStringWithFont, 80, 2);
    EXPECT_EQ(drv.PrintStringWithFont(), 80);
    EXPECT_EQ(drv.PrintStringWithFont(), 80);
    EXPECT_EQ(drv.PrintStringWithFont(), 0);
}

TEST_F(EmulatorTest, ExchangeBytesAnswersAndShowsTheBytes)
{
    TKelvo drv;
    // With this setting TransferBytes is hex text in both directions: the request is replaced by
    // the answer.
    drv.BinaryConversion = 1;
    drv.TransferBytes = QStringLiteral("FC");
    ASSERT_EQ(drv.ExchangeBytes(), 0);
    EXPECT_EQ(drv.ECRInput.value(), QStringLiteral("FC"));
    EXPECT_TRUE(drv.TransferBytes.value().startsWith(QStringLiteral("FC 00 13")));
    EXPECT_EQ(drv.ECROutput.value(), drv.TransferBytes.value());

    drv.TransferBytes = QStringLiteral("01 02");
    EXPECT_EQ(drv.ExchangeBytes(), 55);
    // An unknown command is answered with its first byte and the error code: 0x37 is 55.
    EXPECT_EQ(drv.TransferBytes.value(), QStringLiteral("01 37"));
    drv.TransferBytes = QStringLiteral("zz");
    EXPECT_EQ(drv.ExchangeBytes(), 51);
    // The text "zz" is not hex and was refused before it reached the register, so the log has two
    // commands.
    EXPECT_EQ(Register()->Commands().size(), 2);
}

TEST_F(EmulatorTest, TagsAreKeptAsTlv)
{
    TKelvo drv;
    drv.TagNumber = 1227;
    drv.TagType = 7;
    drv.TagValueStr = QStringLiteral("Ив");
    ASSERT_EQ(drv.FNSendTag(), 0);

    // Zero means that no structure is open, so the next begin makes an outermost one.
    drv.TagID = 0;
    drv.TagNumber = 1224;
    ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
    // Kept, because the nested begin puts its own handle into TagID.
    const int outer = drv.TagID;
    drv.TagNumber = 1225;
    drv.TagType = 0;
    drv.TagValueInt = 0x1FF; // a byte: the low eight bits
    ASSERT_EQ(drv.FNAddTag(), 0);
    drv.TagNumber = 1100;
    ASSERT_EQ(drv.FNBeginSTLVTag(), 0); // nested in the open one
    const int inner = drv.TagID;
    EXPECT_NE(inner, outer);
    drv.TagNumber = 1012;
    drv.TagType = 6;
    // One day is 86400 seconds, 0x15180, which is sent low byte first as 80 51 01 00.
    drv.TagValueDateTime = 25569.0 + 1.0; // one day after 1970-01-01
    ASSERT_EQ(drv.FNAddTag(), 0);
    // The outer structure goes on after the nested one, in order.
    drv.TagID = outer;
    drv.TagNumber = 1226;
    drv.TagType = 0;
    drv.TagValueInt = 2;
    ASSERT_EQ(drv.FNAddTag(), 0);
    // A send of the nested handle delivers the outermost with all it holds.
    drv.TagID = inner;
    ASSERT_EQ(drv.FNSendSTLVTagOperation(), 0);
    EXPECT_EQ(drv.TagID, 0);
    EXPECT_EQ(drv.FNAddTag(), 51); // nothing open any more
    drv.TagID = outer;
    EXPECT_EQ(drv.FNSendSTLVTag(), 51);

    const QList<SentTag> sent = Register()->SentTags();
    ASSERT_EQ(sent.size(), 2);
    // The tag number and length are two bytes each, low byte first: 1227 is 0x04CB, the length is
    // 2, and the two letters are one byte each in code page 866.
    EXPECT_EQ(sent[0].tlv, QByteArray::fromHex("cb04020088a2"));
    EXPECT_FALSE(sent[0].operation);
    // The outer length 0x16 is 22: 5 bytes for tag 1225, 12 for the nested structure with its
    // header, and 5 for tag 1226.
    EXPECT_EQ(sent[1].tlv,
              QByteArray::fromHex("c8041600" "c9040100ff" "4c040800" "f403040080510100" "ca04010002"));
    EXPECT_TRUE(sent[1].operation);
}

TEST_F(EmulatorTest, TableStructureLeavesTheCountsInRowAndFieldNumber)
{
    TKelvo drv;
    drv.TableNumber = 2;
    ASSERT_EQ(drv.GetTableStruct(), 0);
    // The call overwrites the row and field numbers with the counts, so code that goes on to read
    // a cell must set both again.
    EXPECT_EQ(drv.RowNumber, 30);
    EXPECT_EQ(drv.FieldNumber, 2);
    EXPECT_EQ(drv.RowsNumber, 30);
    EXPECT_EQ(drv.FieldsNumber, 2);
    drv.TableNumber = 3;
    EXPECT_EQ(drv.GetTableStruct(), 93);
}

TEST_F(EmulatorTest, ModelParametersByIndexAndErrorTextsEndWithTheirLists)
{
    TKelvo drv;
    ASSERT_EQ(drv.GetDeviceMetrics(), 0);
    const int count = drv.ModelParamCount;
    ASSERT_GT(count, 0);
    // The index counts from 0 and is not the parameter's number: index 0 gives number 1. The last
    // valid index is thus count - 1.
    drv.ModelParamIndex = 0;
    ASSERT_EQ(drv.ReadModelParam(), 0);
    EXPECT_EQ(drv.ModelParamNumber, 1);
    EXPECT_EQ(drv.ModelParamDescription.value(), QStringLiteral("CapJrnSensor"));
    drv.ModelParamIndex = count - 1;
    EXPECT_EQ(drv.ReadModelParam(), 0);
    drv.ModelParamIndex = count;
    EXPECT_EQ(drv.ReadModelParam(), 51);

    drv.ErrorCode = EmulatedRegister::LastErrorCode;
    ASSERT_EQ(drv.ReadErrorDescription(), 0);
    EXPECT_EQ(drv.ErrorDescription.value(), QStringLiteral("Заводской номер уже введен"));
    drv.ErrorCode = EmulatedRegister::LastErrorCode + 1;
    EXPECT_EQ(drv.ReadErrorDescription(), 51);
}

TEST_F(EmulatorTest, StatusRecordRegistersAndBeeps)
{
    RegisterStatus status;
    // Bits 15 and 0. The two flags checked as false below show that other bits are not picked up
    // with them.
    status.ecrFlags = 0x8001; // quantity precision, journal roll
    status.fmFlags = 0x10;
    status.batteryVoltage = 2.9;
    Register()->SetStatus(status);
    Register()->SetCashRegister(255, QStringLiteral("Последний"), Currency(12.34));
    Register()->SetOperationRegister(0, QStringLiteral("Первый"), 7);
    TKelvo drv;
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_TRUE(drv.QuantityPointPosition);
    EXPECT_TRUE(drv.JournalRibbonIsPresent);
    EXPECT_FALSE(drv.ReceiptRibbonIsPresent);
    EXPECT_FALSE(drv.PointPosition);
    EXPECT_TRUE(drv.IsBatteryLow);
    ASSERT_EQ(drv.GetShortECRStatus(), 0);
    EXPECT_EQ(drv.BatteryVoltage, 2.9);

    drv.RegisterNumber = 255;
    ASSERT_EQ(drv.GetCashReg(), 0);
    EXPECT_EQ(drv.NameCashReg.value(), QStringLiteral("Последний"));
    EXPECT_EQ(drv.ContentsOfCashRegister.value(), Currency(12.34));
    // Cash registers are numbered up to 255, so this is the first number refused.
    drv.RegisterNumber = 256;
    EXPECT_EQ(drv.GetCashReg(), 51);
    drv.RegisterNumber = 0;
    ASSERT_EQ(drv.GetOperationReg(), 0);
    EXPECT_EQ(drv.ContentsOfOperationRegister, 7);

    EXPECT_EQ(drv.Beep(), 0);
    EXPECT_EQ(drv.Beep(), 0);
    EXPECT_EQ(Register()->BeepCount(), 2);
    int editors = 0;
    // The hook runs in place of the dialog and counts its calls. It is static and refers to a
    // local variable, so it must be taken off again before the test ends.
    TKelvo::SetShowTablesHook([&editors](TfmKelvoTables &) { return ++editors; });
    EXPECT_EQ(drv.ShowTablesDlg(), 0);
    TKelvo::SetShowTablesHook({});
    EXPECT_EQ(editors, 1);
}

// A begin whose TagID holds no open handle starts afresh: the structure left
// unsent before it is dropped, never sent with the new one.
TEST_F(EmulatorTest, ABeginWithoutAnOpenHandleDropsTheUnsentStructure)
{
    // Zero stands for no handle, and 999 for one that was not given out; both must lead to a new
    // structure.
    for (const int staleHandle : {0, 999}) {
        SCOPED_TRACE(staleHandle);
        // Both rounds use the same register, and the count of sent tags below is for one round.
        Register()->ClearSentTags();
        TKelvo drv;
        drv.TagID = 0;
        drv.TagNumber = 1223;
        ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
        const int abandoned = drv.TagID;
        drv.TagNumber = 1044;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("A");
        ASSERT_EQ(drv.FNAddTag(), 0);

        drv.TagID = staleHandle;
        drv.TagNumber = 1224;
        ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
        const int fresh = drv.TagID;
        drv.TagID = abandoned;
        // The begin closed the abandoned structure, so its handle takes no more tags.
        EXPECT_EQ(drv.FNAddTag(), 51);
        drv.TagID = fresh;
        // TagType is still 7, so this value goes out as text too.
        drv.TagNumber = 1225;
        drv.TagValueStr = QStringLiteral("B");
        ASSERT_EQ(drv.FNAddTag(), 0);
        ASSERT_EQ(drv.FNSendSTLVTag(), 0);
        const QList<SentTag> sent = Register()->SentTags();
        ASSERT_EQ(sent.size(), 1);
        // Tag 1224 holds 5 bytes: tag 1225 with length 1 and the letter B, 0x42. Nothing of 1223
        // or its letter A is left.
        EXPECT_EQ(sent[0].tlv, QByteArray::fromHex("c8040500" "c904010042"));
    }
}
