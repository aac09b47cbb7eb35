/*
 * Checks the text files that carry registration data in and out of the wizard. On the way in,
 * lines of "name: value" are looked up by name, converted to booleans, numbers and bit masks, and
 * collected in TRegParams. On the way out, records are saved as reports that are compared byte by
 * byte, including line ends and encoding. The fixture gives each test its own temporary folder,
 * and the tests write or save a file there before reading it back. Failures are expected as
 * Exception with an exact message or prefix.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/RegParams.h"

namespace {

// A complete registration-parameter file as the customer prepares it.
QStringList SampleLines()
{
    // Several lines are traps for the lookup. The tax site's address stands before the plain
    // address, and "ИНН пользователя ОФД" before "ИНН ОФД", so matching on a loose prefix would
    // pick the wrong value. One flag has a trailing blank, one says "да" and one is empty; only
    // the first of these counts as set. Names also differ in case from line to line.
    return {
        QStringLiteral("Параметры регистрации"),
        QStringLiteral("наименование пользователя: ООО \"Ёлка\""),
        QStringLiteral("адрес сайта ФНС: www.wrong.example"),
        QStringLiteral("АДРЕС: г. Москва, ул. Тверская, д. 1"),
        QStringLiteral("ИНН пользователя: 7707083893"),
        QStringLiteral("рег. номер ККТ: 0000000001000013"),
        QStringLiteral("системы налогообложения: 2"),
        QStringLiteral("Признак банковского агента: 1"),
        QStringLiteral("Признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 1 "),
        QStringLiteral("Признак платежного субагента: да"),
        QStringLiteral("автономный режим: 0"),
        QStringLiteral("признак АС БСО: 1"),
        QStringLiteral("признак шифрования: 1"),
        QStringLiteral("автоматический режим: 1"),
        QStringLiteral("признак услуги:"),
        QStringLiteral("признак расчетов в интернете: 0"),
        QStringLiteral("признак лотереи: 1"),
        QStringLiteral("признак развозной торговли: 0"),
        QStringLiteral("признак продажи подакцизных товаров: 1"),
        QStringLiteral("признак проведения игр: 0"),
        QStringLiteral("признак платежный терминал: 1"),
        QStringLiteral("признак установки принтера в автомате: 1"),
        QStringLiteral("место расчетов: Магазин"),
        QStringLiteral("ИНН пользователя ОФД: 000"),
        QStringLiteral("наименование ОФД: ОФД Первый"),
        QStringLiteral("ИНН ОФД: 7704211201"),
        QStringLiteral("Сервер ОФД: k-server.ofd.example"),
        QStringLiteral("Порт: 7790"),
    };
}

class BrennFileTest : public ::testing::Test
{
protected:
    // Returns the full path so that the call can be nested in a load. The file is closed when f
    // goes out of scope, so the bytes are on disk before the caller opens it. A name with a
    // subfolder needs that folder to exist already.
    QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("p.txt"))
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Adds a line end after the last line too, while the Unicode samples below end without one, so
    // the loader meets both forms.
    static QByteArray Ansi(const QStringList &lines, const QString &eol = QStringLiteral("\r\n"))
    {
        return TextToAnsi(lines.join(eol) + eol);
    }
    // Removed together with its contents when the test ends, which is why a test that changes
    // permissions inside it must restore them.
    QTemporaryDir Dir;
};

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST_F(BrennFileTest, AttributeLookup)
{
    const QStringList lines = {
        QStringLiteral("адрес сайта ФНС: www.tax.example"),
        QStringLiteral("АДРЕС:  two blanks"),
        QStringLiteral(" ИНН ОФД: not at the start"),
        QStringLiteral("ИНН пользователя: 7707083893"),
        QStringLiteral("Порт:7x"),
        QStringLiteral("Флаг: 1 "),
        QStringLiteral("Число: -12 "),
        QStringLiteral("Шестнадцать: $1F"),
    };
    struct Case
    {
        const char *name;
        const char *value; // nullptr: not found
    } cases[] = {
        {"Адрес", " two blanks"},         // one blank removed, any case, not "адрес сайта ФНС:"
        {"адрес сайта ФНС", "www.tax.example"},
        {"ИНН ОФД", nullptr},             // neither indented nor "ИНН пользователя"
        {"ИНН", nullptr},
        {"порт", "7x"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        if (c.value) {
            EXPECT_EQ(GetFileAttribute(lines, name), QString::fromUtf8(c.value));
        } else {
            try {
                GetFileAttribute(lines, name);
                // Reached only if the lookup returned. It records a failure without throwing, so
                // the handler below does not swallow it.
                ADD_FAILURE() << "found";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Не найден атрибут файла: ") + name);
            }
        }
    }
    // Blanks after the value do not matter to the boolean and integer readers, although the plain
    // text lookup above keeps all but one leading blank.
    EXPECT_TRUE(GetFileAttributeBool(lines, QStringLiteral("Флаг")));
    EXPECT_EQ(GetFileAttributeInt(lines, QStringLiteral("Число")), -12);
    // The whole value must be a decimal number: "7x" is not cut down to 7, and "$1F" is not taken
    // as hexadecimal. The message quotes both the attribute and its value.
    for (const char *name : {"Порт", "Шестнадцать"}) {
        try {
            GetFileAttributeInt(lines, QString::fromUtf8(name));
            ADD_FAILURE() << name;
        } catch (const Exception &e) {
            const QString value = QString::fromUtf8(name) == QStringLiteral("Порт") ? QStringLiteral("7x") : QStringLiteral("$1F");
            EXPECT_EQ(e.Message(), QStringLiteral("Некорректное значение атрибута файла\"") + QString::fromUtf8(name)
                                       + QStringLiteral("\": ") + value);
        }
    }
    EXPECT_EQ(BoolToFileStr(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToFileStr(false), QStringLiteral("0"));
}

TEST_F(BrennFileTest, Booleans)
{
    const struct
    {
        const char *value;
        // Only a lone 1, with or without blanks around it, is true. Everything else is false
        // without an error, even "11", "true" and an empty value, so a misspelt flag is read as
        // off.
        bool expected;
    } cases[] = {{"1", true}, {"1 ", true}, {" 1", true}, {"0", false}, {"да", false}, {"", false}, {"11", false}, {"true", false}};
    for (const auto &c : cases) {
        const QStringList lines = {QStringLiteral("ф:") + QString::fromUtf8(c.value)};
        EXPECT_EQ(GetFileAttributeBool(lines, QStringLiteral("Ф")), c.expected) << c.value;
    }
}

TEST_F(BrennFileTest, TaxSystemIndex)
{
    for (int n = 0; n <= 5; ++n) {
        // The file holds a bit's position and the parameters hold its mask, so index 2 becomes
        // 0b100 and is written back as "2".
        EXPECT_EQ(TaxSystemFromIndex(n), 1 << n);
        EXPECT_EQ(TaxSystemToIndex(uint8_t(1 << n)), QString::number(n));
    }
    // Bits 2 and 5 are set, and the lower one wins because the file has room for one system only.
    // A mask with none of bits 0-5 gives an empty text instead of an error.
    EXPECT_EQ(TaxSystemToIndex(0b100100), QStringLiteral("2"));
    EXPECT_EQ(TaxSystemToIndex(0), QString());
    EXPECT_EQ(TaxSystemToIndex(0b11000000), QString());
    // The nearest values on either side of the valid range 0-5.
    for (int n : {6, -1}) {
        try {
            TaxSystemFromIndex(n);
            ADD_FAILURE() << n;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Некорректная система налогообложения: ") + QString::number(n));
        }
    }
}

TEST_F(BrennFileTest, LoadsTheFileInEveryEncodingAndLineEnd)
{
    const QStringList lines = SampleLines();
    const QString text = lines.join(QStringLiteral("\r\n"));
    // These encoders write no byte order mark by default, so the marks are put in front by hand
    // below.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } files[] = {
        {"1251 CR LF", Ansi(lines)},
        {"1251 LF", Ansi(lines, QStringLiteral("\n"))},
        {"1251 CR", Ansi(lines, QStringLiteral("\r"))},
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 LE BOM", QByteArray("\xFF\xFE") + QByteArray(le.encode(text))},
        {"UTF-16 BE BOM", QByteArray("\xFE\xFF") + QByteArray(be.encode(text))},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.what);
        // A new object for every encoding, so a value that failed to load cannot be hidden by the
        // round before.
        TRegParams p;
        LoadRegParamsFromFile(p, Write(f.bytes));
        EXPECT_EQ(p.User, QStringLiteral("ООО \"Ёлка\""));
        EXPECT_EQ(p.Address, QStringLiteral("г. Москва, ул. Тверская, д. 1"));
        EXPECT_EQ(p.INN, QStringLiteral("7707083893"));
        EXPECT_EQ(p.RNM, QStringLiteral("0000000001000013"));
        // Index 2 in the file becomes 1 << 2.
        EXPECT_EQ(p.TaxSystem, 0b100);
        // Bit 0 is the bank agent and bit 2 the payment agent, whose "1 " counts. The bank
        // subagent is 0 and the payment subagent says "да", so bits 1 and 3 stay clear.
        EXPECT_EQ(p.Agent, 0b0101);
        // From bit 0 upwards: encryption 1, autonomous 0, automatic 1, service empty, АС БСО 1,
        // internet 0. The order of the lines in the file differs from the order of the bits.
        EXPECT_EQ(p.WorkMode, 0b010101);
        EXPECT_TRUE(p.LotterySign);
        EXPECT_FALSE(p.DeliveryTradeSign);
        EXPECT_TRUE(p.ExciseSign);
        EXPECT_FALSE(p.GameSign);
        EXPECT_TRUE(p.PayTerminalSign);
        EXPECT_TRUE(p.PrinterInAutomat);
        EXPECT_EQ(p.PayPlace, QStringLiteral("Магазин"));
        EXPECT_EQ(p.OFDName, QStringLiteral("ОФД Первый"));
        EXPECT_EQ(p.OFDINN, QStringLiteral("7704211201"));
        EXPECT_EQ(p.OFDServer, QStringLiteral("k-server.ofd.example"));
        EXPECT_EQ(p.OFDPort, 7790);
    }
}

TEST_F(BrennFileTest, AFaultyFileStopsAtItsFirstFaultKeepingWhatWasRead)
{
    // Drops the lines that start with the prefix. The comparison is case-sensitive, unlike the
    // attribute lookup, so the prefix must be spelled as in the sample.
    auto without = [](const QString &prefix) {
        QStringList lines = SampleLines();
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }),
                    lines.end());
        return lines;
    };
    // Swaps the line in place, so the rest of the sample keeps its order.
    auto replaced = [](const QString &prefix, const QString &line) {
        QStringList lines = SampleLines();
        for (QString &l : lines)
            if (l.startsWith(prefix))
                l = line;
        return lines;
    };
    // The cases follow the loader's own reading order, not that of the file: user and INN, then
    // registration number, tax system, agents, work modes, OFD server and finally port. The two
    // flags tell how far it got. An illegal tax index stops it before the agent bits; a missing
    // service flag stops it after them but before the server.
    const struct
    {
        QStringList lines;
        const char *message;
        bool taxRead;
        bool modesRead;
    } cases[] = {
        {without(QStringLiteral("рег. номер")), "Не найден атрибут файла: рег. номер ККТ", false, false},
        {replaced(QStringLiteral("системы"), QStringLiteral("системы налогообложения: 6")),
         "Некорректная система налогообложения: 6", false, false},
        {without(QStringLiteral("признак услуги")), "Не найден атрибут файла: признак услуги", true, false},
        {replaced(QStringLiteral("Порт"), QStringLiteral("Порт: 7x")), "Некорректное значение атрибута файла\"Порт\": 7x",
         true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        TRegParams p;
        p.RNM = QStringLiteral("old");
        // A recognisable old value: no case gets a valid port, so it must still be 1 afterwards.
        p.OFDPort = 1;
        try {
            LoadRegParamsFromFile(p, Write(Ansi(c.lines)));
            ADD_FAILURE() << "loaded";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(p.User, QStringLiteral("ООО \"Ёлка\""));
        EXPECT_EQ(p.INN, QStringLiteral("7707083893"));
        // 255 is what a new TRegParams holds here, so it shows that the loader never reached the
        // field.
        EXPECT_EQ(p.TaxSystem, c.taxRead ? 0b100 : 255);
        EXPECT_EQ(p.Agent, c.taxRead ? 0b0101 : 255);
        EXPECT_EQ(p.OFDServer.isEmpty(), !c.modesRead);
        EXPECT_EQ(p.OFDPort, 1);
        if (c.modesRead) {
            EXPECT_EQ(p.WorkMode, 0b010101);
        }
    }
    // The temporary object lives until the end of the full expression, so the reference stays
    // valid for the whole call. A missing file has to surface as the same exception type.
    EXPECT_THROW(LoadRegParamsFromFile(*std::make_unique<TRegParams>(), Dir.filePath(QStringLiteral("missing.txt"))),
                 Exception);
}

TEST_F(BrennFileTest, DeviceParameterFileBytes)
{
    // Filled by position: factory code, register serial, register model, storage serial, storage
    // model, version, machine number. Reordering the record's fields would shift these values,
    // since all of them are strings.
    TBrennKKTParamsRec r{QStringLiteral("FC01"), QStringLiteral("0012345678"), QStringLiteral("ККТ-Эмулятор"),
                         QStringLiteral("9999078900001234"), FNModelName(1), QStringLiteral("19"), QStringLiteral("A-42")};
    const QString path = Dir.filePath(QStringLiteral("k.txt"));
    SaveKKTParamsToFile(r, path);
    const QByteArray bytes = ReadAll(path);
    // The heading is spelled out in raw bytes, so this check does not lean on TextToAnsi, which
    // the full comparison below uses for its expected side.
    EXPECT_TRUE(bytes.startsWith("\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB \xD4\xD0\r\n" + QByteArray(36, '=') + "\r\n"));
    EXPECT_EQ(bytes, TextToAnsi(QStringLiteral(
                         "Параметры ФР\r\n====================================\r\nКод завода: FC01\r\n"
                         "зав. номер ККТ: 0012345678\r\nМодель ККТ: ККТ-Эмулятор\r\nзав. номер ФН: 9999078900001234\r\n"
                         "Модель ФН: ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный "
                         "накопитель ФН-1.05\r\nВерсия модели: 19\r\nНомер автомата: A-42\r\nПроизводитель: Velkor\r\n")));
    // Heading, rule and eight attributes, with the last line terminated as well.
    EXPECT_EQ(bytes.count("\r\n"), 10);
    EXPECT_TRUE(FNModelName(0).endsWith(QStringLiteral("ФН-1")));
    EXPECT_TRUE(FNModelName(2).endsWith(QStringLiteral("ФН-1.1")));
    // A model number without a known version still yields a name; it just ends at the hyphen.
    EXPECT_TRUE(FNModelName(3).endsWith(QStringLiteral("ФН-")));
}

TEST_F(BrennFileTest, CloseReportBytes)
{
    // The cashier's INN is not set, and its line must still appear with nothing after the blank.
    // Attributes are not skipped for being empty.
    TBrennCloseFNRec r;
    r.UserName = QStringLiteral("ООО Ромашка");
    r.Address = QStringLiteral("Москва");
    r.PayPlace = QStringLiteral("Зал");
    r.INN = QStringLiteral("7707083893");
    r.RNM = QStringLiteral("0000000001000013");
    r.KKTSerial = QStringLiteral("0012345678");
    r.FFD = 4;
    r.SessionNumber = 12;
    r.Cashier = QStringLiteral("Иванов");
    r.FNSerial = QStringLiteral("9999078900001234");
    // Single-digit parts show the padding: the report has 31.01.2024 09:05:07.
    r.DateTime = QDateTime(QDate(2024, 1, 31), QTime(9, 5, 7));
    r.DocNumber = 42;
    r.FiscalSign = QStringLiteral("3735928559");
    const QString path = Dir.filePath(QStringLiteral("c.txt"));
    SaveCloseFNReport(r, path);
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\xCE\xF2\xF7\xB8\xF2 ")); // "Отчёт ", ё as 0xB8
    EXPECT_EQ(bytes, TextToAnsi(QStringLiteral(
                         "Отчёт о закрытии архива\r\n=====================================\r\nТип документа: 3\r\n"
                         "наименование пользователя: ООО Ромашка\r\nадрес: Москва\r\nместо расчетов: Зал\r\n"
                         "ИНН пользователя: 7707083893\r\nрег. номер ККТ: 0000000001000013\r\nзав. номер ККТ: 0012345678\r\n"
                         "версия ФФД: 4\r\nномер смены: 12\r\nкассир: Иванов\r\nИНН кассира: \r\n"
                         "зав. номер ФН: 9999078900001234\r\nдата, время: 31.01.2024 09:05:07\r\n"
                         "порядковый номер ФД: 42\r\nФП документа: 3735928559\r\n")));
    // Two heading lines and fifteen attributes.
    EXPECT_EQ(bytes.count("\r\n"), 17);
}

TEST_F(BrennFileTest, RegistrationReportBytes)
{
    TRegParams p;
    p.FirstTime = true;
    p.User = QStringLiteral("ООО Ромашка");
    p.Address = QStringLiteral("Москва");
    p.INN = QStringLiteral("7707083893");
    p.RNM = QStringLiteral("0000000001000013");
    p.KKTSerial = QStringLiteral("0012345678");
    // Bits 2 and 5 are set, but the report names only the lower one, as "2".
    p.TaxSystem = 0b100100;
    p.LotterySign = true;
    p.Agent = 0b1010;
    p.PayTerminalSign = true;
    p.DocType = 1;
    // Bits 1, 2, 4 and 5 are set, so the report has autonomous, automatic, АС БСО and internet at
    // 1, and encryption and service at 0. It is the same bit order that the loader uses, which
    // keeps saved and loaded files consistent.
    p.WorkMode = 0b110110;
    p.AutomatNumber = QStringLiteral("A-42");
    p.OFDINN = QStringLiteral("7704211201");
    p.ReasonCode = 3;
    p.PrinterInAutomat = true;
    p.PayPlace = QStringLiteral("Зал");
    p.TaxOfficeURL = QStringLiteral("edited.example");
    p.SenderEmail = QStringLiteral("edited@example");
    p.OFDName = QStringLiteral("ОФД Первый");
    p.VersionKKT = QStringLiteral("001");
    p.FFD = 2;
    p.FNSerial = QStringLiteral("9999078900001234");
    p.DateTime = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 0));
    p.DocNumber = 1;
    p.FiscalSign = QStringLiteral("123");
    p.Cashier = QStringLiteral("Кассир Иванов");
    // The %1 marks where the reason code line goes. It is filled with nothing or with a complete
    // line including its CR LF, so one template serves both kinds of report.
    const QString expected = QStringLiteral(
        "Отчёт о регистрации\r\n====================================\r\nнаименование пользователя: ООО Ромашка\r\n"
        "адрес: Москва\r\nИНН пользователя: 7707083893\r\nрег. номер ККТ: 0000000001000013\r\nзав. номер ККТ: 0012345678\r\n"
        "системы налогообложения: 2\r\nпризнак лотереи: 1\r\nпризнак проведения игр: 0\r\n"
        "признак банковского агента: 0\r\nпризнак банковского субагента: 1\r\nпризнак платежного агента: 0\r\n"
        "признак платежного субагента: 1\r\nпризнак развозной торговли: 0\r\nпризнак платежный терминал: 1\r\n"
        "признак продажи подакцизных товаров: 0\r\nТип документа: 1\r\nавтономный режим: 1\r\nпризнак услуги: 0\r\n"
        "признак шифрования: 0\r\nпризнак расчетов в интернете: 1\r\nавтоматический режим: 1\r\nномер автомата: A-42\r\n"
        "ИНН ОФД: 7704211201\r\n%1признак установки принтера в автомате: 1\r\nпризнак АС БСО: 1\r\nместо расчетов: Зал\r\n"
        "адрес сайта ФНС: www.tax-service.example\r\nадрес электронной почты отправителя чека: receipts@brenn.example\r\n"
        "наименование ОФД: ОФД Первый\r\nверсия ККТ: 001\r\nверсия ФФД ККТ: 2\r\nверсия ФФД: 2\r\n"
        "зав. номер ФН: 9999078900001234\r\nдата, время: 31.01.2024 23:59:00\r\nпорядковый номер ФД: 1\r\n"
        "ФП документа: 123\r\nкассир: Кассир Иванов\r\n");
    const QString path = Dir.filePath(QStringLiteral("r.txt"));
    // The two addresses are the settings' defaults, not the edited values.
    SaveRegistrationReport(p, path);
    QByteArray bytes = ReadAll(path);
    EXPECT_EQ(bytes, TextToAnsi(expected.arg(QString())));
    EXPECT_EQ(bytes.count("\r\n"), 39);
    // A re-registration adds the reason code line, which raises the count from 39 to 40. The
    // document type comes from DocType and is not derived from FirstTime, so both are changed.
    p.FirstTime = false;
    p.DocType = 2;
    SaveRegistrationReport(p, path);
    bytes = ReadAll(path);
    EXPECT_EQ(bytes, TextToAnsi(expected.arg(QStringLiteral("Код причины перерегистрации: 3\r\n"))
                                    .replace(QStringLiteral("Тип документа: 1"), QStringLiteral("Тип документа: 2"))));
    EXPECT_EQ(bytes.count("\r\n"), 40);
    p.FirstTime = true;
    // With NewFN set the report has 40 lines again although FirstTime is true, so the shorter form
    // needs a first registration without that flag.
    p.NewFN = true;
    SaveRegistrationReport(p, path);
    EXPECT_EQ(ReadAll(path).count("\r\n"), 40);
}

TEST_F(BrennFileTest, TextOutsideTheCodePageIsWrittenAsUtf8WithBom)
{
    TBrennKKTParamsRec r;
    // The euro sign exists in code page 1251; the two Japanese characters do not. They switch the
    // whole file to UTF-8, not just their own line, and the mark at the start lets a reader tell
    // the encoding.
    r.FactoryCode = QStringLiteral("€ 日本");
    const QString path = Dir.filePath(QStringLiteral("u.txt"));
    SaveKKTParamsToFile(r, path);
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the mark are skipped before decoding.
    EXPECT_TRUE(QString::fromUtf8(bytes.mid(3)).contains(QStringLiteral("Код завода: € 日本\r\n")));
}

TEST_F(BrennFileTest, FileNames)
{
    const QDate date(2024, 1, 31);
    // The parts are date, type, factory code and serial. The type is padded to two digits, so 4
    // becomes 04, but a longer one such as 123 is kept whole.
    EXPECT_EQ(BrennFileName(4, QStringLiteral("0012345678"), date, QStringLiteral("FC01")),
              QStringLiteral("20240131_04_FC01_0012345678.txt"));
    EXPECT_EQ(BrennFileName(123, QStringLiteral("1"), date, QStringLiteral("F")), QStringLiteral("20240131_123_F_1.txt"));
    // Slashes, backslashes and control characters are removed from both texts, so neither can lead
    // into another folder. Dots stay: "../00\12" and a line feed become "..0012", and "F/C" with a
    // tab becomes "FC".
    EXPECT_EQ(BrennFileName(3, QStringLiteral("../00\\12\n"), date, QStringLiteral("F/C\t")),
              QStringLiteral("20240131_03_FC_..0012.txt"));
}

// The write fails on a read-only folder, and where root ignores that, on
// the process's file-size limit; either way the older file stays whole.
TEST_F(BrennFileTest, AFailedWriteLeavesTheOlderFileWhole)
{
    const QString folder = Dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/k.txt");
    const QByteArray old("older content\r\n");
    Write(old, QStringLiteral("ro/k.txt"));
    const QByteArray folderName = QFile::encodeName(folder);
    // Root is not held back by permission bits, so it needs the other way to make the write fail.
    const bool root = geteuid() == 0;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*savedSignal)(int) = SIG_DFL;
    if (root) {
        // Exceeding the limit raises this signal, which by default ends the process. Ignored, it
        // lets the write return an error instead.
        savedSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // The 200-character model alone exceeds 64 bytes, while the older file is far smaller.
        // Only the soft limit is lowered, so it can be raised again afterwards.
        small.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
        // The folder can still be listed and entered, but no file can be created, renamed or
        // removed in it.
        ASSERT_EQ(chmod(folderName.constData(), 0500), 0);
    }
    TBrennKKTParamsRec r;
    r.KKTModel = QString(200, QLatin1Char('x'));
    // The message is kept and judged later, so that the limit or the permissions are restored
    // first. A failed check then cannot leave the process restricted or the folder unremovable.
    QString message;
    try {
        SaveKKTParamsToFile(r, path);
    } catch (const Exception &e) {
        message = e.Message();
    }
    if (root) {
        // The limit goes back before the signal handler, so no write can meet the small limit with
        // the default action in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);
    } else {
        chmod(folderName.constData(), 0700);
    }
    // Only the start is compared, because the reason after the path depends on which of the two
    // ways made the write fail.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". "))) << message.toStdString();
    EXPECT_EQ(ReadAll(path), old);
    // The older file must be the only one left: a failed save may not leave a partial or temporary
    // file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("k.txt")});
}
