/*
 * Drives the emulated register's tables and its non-clearable sums through a TKelvo, checking both
 * the returned code and what the register then holds. A test sets properties as the request, calls
 * a method and reads the outcome back through Register(), so a refused call can be shown to have
 * changed nothing. Code 0 means success.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

using EmulatedTablesTest = KelvoEnvTest;

TEST_F(EmulatedTablesTest, NumericFieldTakesTheValueWrittenLast)
{
    TKelvo drv;
    drv.TableNumber = 1;
    drv.RowNumber = 1;
    drv.FieldNumber = 4;
    drv.ValueOfFieldString = QStringLiteral("5");
    drv.ValueOfFieldInteger = 6;
    ASSERT_EQ(drv.WriteTable(), 0);
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 6);
    // Blanks around the digits are ignored. The text is now the later of the two values, so 5
    // replaces the 6 just written.
    drv.ValueOfFieldString = QStringLiteral(" 5 ");
    ASSERT_EQ(drv.WriteTable(), 0);
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 5);
    // The description comes with the write.
    EXPECT_EQ(drv.FieldName.value(), QStringLiteral("Яркость печати"));
    EXPECT_EQ(drv.MAXValueOfField, 15);
}

TEST_F(EmulatedTablesTest, TablesChangeUnderTheAdministratorPasswordOnly)
{
    TKelvo drv;
    drv.Password = Register()->OperatorPassword();
    drv.TableNumber = 6;
    drv.RowNumber = 2;
    drv.FieldNumber = 3;
    drv.ValueOfFieldInteger = 4;
    EXPECT_EQ(drv.WriteTable(), 79);
    EXPECT_EQ(drv.InitTable(), 79);
    // There is no such file, yet the answer is still 79: the password is checked before the file
    // is opened.
    drv.FileName = QStringLiteral("/nonexistent");
    EXPECT_EQ(drv.ImportTables(), 79);
    EXPECT_EQ(Register()->TableValue(6, 2, 3).toInt(), 2);

    drv.Password = Register()->AdminPassword();
    EXPECT_EQ(drv.WriteTable(), 0);
    EXPECT_EQ(Register()->TableValue(6, 2, 3).toInt(), 4);
    EXPECT_EQ(drv.InitTable(), 0);
    EXPECT_EQ(Register()->TableValue(6, 2, 3).toInt(), 2);
}

TEST_F(EmulatedTablesTest, NonClearableSumsByKind)
{
    Register()->SetNonClearableSums(2, {Currency(1.5), Currency(2.0)});
    Register()->SetNonClearableSums(5, {Currency(7.0)});
    TKelvo drv;
    drv.CheckType = 2;
    ASSERT_EQ(drv.FNGetNonClearableSummEx(), 0);
    EXPECT_EQ(drv.CheckType, 2);
    EXPECT_EQ(drv.Summ1.value(), Currency(1.5));
    EXPECT_EQ(drv.Summ2.value(), Currency(2.0));
    EXPECT_EQ(drv.Summ16.value(), Currency());
    drv.CheckType = 6;
    EXPECT_EQ(drv.FNGetNonClearableSummEx(), 51);
    // CheckType is still 6 and does not matter here: the first sum of kind 2, 1.5, arrives in
    // Summ2.
    ASSERT_EQ(drv.FNGetNonClearableSumm(), 0);
    EXPECT_EQ(drv.Summ1.value(), Currency());
    EXPECT_EQ(drv.Summ2.value(), Currency(1.5));
}

} // namespace
