/*
 * Checks what sets the service table, table 10, apart from the others, and how raw FE commands are
 * answered. The fixture keeps one TKelvo for the whole test, so properties set by its helper stay
 * set for later calls. Outcomes are read as return codes and from the register itself.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "platform/Registry.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatorExtendedServiceTest : public KelvoEnvTest
{
protected:
    // Sets the password and the full address anew on each call, since the driver's properties keep
    // their values between calls.
    int WriteServiceField(int password, int field, int value)
    {
        Drv.Password = password;
        Drv.TableNumber = 10;
        Drv.RowNumber = 1;
        Drv.FieldNumber = field;
        Drv.ValueOfFieldInteger = value;
        return Drv.WriteTable();
    }

    TKelvo Drv;
};

TEST_F(EmulatorExtendedServiceTest, ServiceTableTakesOnlyTheServicePassword)
{
    const int service = Register()->ServicePassword();
    EXPECT_EQ(service, EmulatedRegister::DefaultServicePassword);
    EXPECT_EQ(WriteServiceField(30, 7, 1), 79); // the administrator's is not enough
    EXPECT_EQ(Register()->TableValue(10, 1, 7).toInt(), 0);
    for (int field : {7, 10, 11, 14, 15}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(WriteServiceField(service, field, 1), 0);
        EXPECT_EQ(Register()->TableValue(10, 1, field).toInt(), 1);
    }
    // The password is right here, so the refusal is for the negative value.
    EXPECT_EQ(WriteServiceField(service, 15, -1), 51);
    // Other tables keep the administrator's rule.
    Drv.Password = service;
    Drv.TableNumber = 1;
    Drv.FieldNumber = 1;
    EXPECT_EQ(Drv.WriteTable(), 79);
}

TEST_F(EmulatorExtendedServiceTest, ServicePasswordIsASettingAndStaysOutOfTheBytesShown)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvo\\Emulator"), true));
    reg.WriteInteger(QStringLiteral("ServicePassword"), 0x11223344);
    // The register is placed anew after the setting is written, so that it starts with the new
    // password.
    Bench::Instance().Clear();
    Bench::Instance().Place(BenchConnection::Serial(1, 6));
    EXPECT_EQ(Register()->ServicePassword(), 0x11223344);
    EXPECT_EQ(WriteServiceField(0x11223344, 7, 1), 0);
    // Sent low byte first, 0x11223344 would show as 44 33 22 11.
    EXPECT_FALSE(Drv.ECRInput.value().contains(QStringLiteral("44 33 22 11")));
    EXPECT_EQ(WriteServiceField(EmulatedRegister::DefaultServicePassword, 7, 0), 79);
}

TEST_F(EmulatorExtendedServiceTest, UnknownFeFormsAreRefused)
{
    Drv.BinaryConversion = 1;
    for (const char *bytes : {"FE 0E 02 00 00 00", "FE 0F 01 00 00 00", "FE ED 01 00 00 00"}) {
        SCOPED_TRACE(bytes);
        Drv.TransferBytes = QString::fromLatin1(bytes);
        EXPECT_EQ(Drv.ExchangeBytes(), 51);
    }
    Drv.TransferBytes = QStringLiteral("FE 0F 02 00 00 00");
    // The answer is FE, a zero result code, then the two bytes set here.
    Register()->SetOSUSupportAnswer(QByteArray::fromHex("0501"));
    EXPECT_EQ(Drv.ExchangeBytes(), 0);
    EXPECT_EQ(Drv.TransferBytes.value(), QStringLiteral("FE 00 05 01"));
}

} // namespace
