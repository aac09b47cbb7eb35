/*
 * Checks the Russian texts given for document type codes and error codes, and the fixed text for
 * codes that have none. The two document functions use different codings, so one table holds both
 * expected answers for a code.
 */
#include <gtest/gtest.h>

#include "shared/LangUtils.h"
#include "shared/PrinterTypes.h"

TEST(PrinterTypes, DocumentTypesInBothCodings)
{
    // The expected texts are the untranslated ones; a translation left installed by another test
    // would break the comparison.
    RemoveTranslation();
    const QString unknown = QStringLiteral("Неизвестный тип документа");
    // A null text stands for the unknown answer. Code 4 shows that the codings must not be
    // swapped: it gives a different document in each.
    const struct
    {
        int code;
        const char *find;
        const char *status;
    } cases[] = {
        {0, "Нет открытого документа", "Нет открытого документа"},
        {3, "Кассовый чек", nullptr},
        {4, "Бланк строгой отчетности", "Кассовый чек"},
        {17, nullptr, "Бланк строгой отчетности"},
        {18, nullptr, "Отчет об изменении параметров регистрации в связи с заменой ФН"},
        {21, "Отчет о текущем состоянии расчетов", "Бланк строгой отчетности коррекции"},
        {22, nullptr, nullptr},
        {23, nullptr, "Отчет о текущем состоянии расчетов"},
        {31, "Кассовый чек коррекции", nullptr},
        {41, "Бланк строгой отчетности", nullptr},
        {-1, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FNFindDocumentTypeToStr(c.code), c.find ? QString::fromUtf8(c.find) : unknown);
        EXPECT_EQ(FNStatusDocumentTypeToStr(c.code), c.status ? QString::fromUtf8(c.status) : unknown);
    }
}

TEST(PrinterTypes, ErrorTexts)
{
    const QString unknown = QStringLiteral("Неизвестный код ошибки");
    // Gaps in the table and values outside a byte. Cut to eight bits, -255 would become 1, which
    // has a text, so the whole number has to be looked up.
    for (int code : {0, -1, -255, 15, 19, 26, 27, 28, 29, 30, 31, 34, 49, 256})
        EXPECT_EQ(GetFNErrorDescription(code), unknown) << code;
    EXPECT_EQ(GetFNErrorDescription(0x01),
              QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры"));
    EXPECT_EQ(GetFNErrorDescription(0x21), QStringLiteral("Нет связи с ФН. Фатальная ошибка !!!"));
    EXPECT_EQ(GetFNErrorDescription(0xA1), QStringLiteral("Неверная последовательность команд группы Bxh"));
    EXPECT_EQ(GetFNErrorDescription(0xAC),
              QStringLiteral("В реквизите 2007 содержится КМ, который ранее не проверялся в ФН"));
    int known = 0;
    // Counting the codes that have a text catches an entry added or lost whose text is not
    // compared above.
    for (int code = 0; code < 256; ++code) {
        if (GetFNErrorDescription(code) != unknown)
            ++known;
    }
    EXPECT_EQ(known, 35);
}
