/*
 * Converts registration data to and from text files made of "name: value" lines. Reading splits
 * the file into lines, looks attributes up by name and fills TRegParams, building its bit sets
 * from separate 0/1 lines. Writing runs the other way: a function ending in Bytes lists the lines,
 * LinesFileBytes encodes them, and a Save function passes the bytes to WriteFileData, so content
 * can be built without touching the disk. LoadRegParamsFromFile and RegistrationReportBytes use
 * the same bit numbers for Agent and WorkMode, so a change in one needs the same change in the
 * other.
 */
#include "wizard/registration/BrennFile.h"

#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/FileUtils.h"
#include "wizard/registration/RegParams.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/WizardSettings.h"

namespace {

// MM is the month and mm the minutes; hh without an AM/PM mark runs from 00 to 23. An invalid date
// gives an empty string, so its report line ends after the name.
QString DateTimeText(const QDateTime &Value)
{
    return Value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// N must be 0 to 7 to pick a bit of the byte. For 0x12 the answer is true for N 1 and 4.
bool Bit(uint8_t Value, int N)
{
    return (Value >> N) & 1u;
}

QString B(bool Value)
{
    return BoolToFileStr(Value);
}

} // namespace

QByteArray LinesFileBytes(const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines)
        text += line + QStringLiteral("\r\n");
    return TextToAnsiFile(text);
}

QString BoolToFileStr(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString GetFileAttribute(const QStringList &Lines, const QString &Name)
{
    // The colon is part of the key, so asking for "версия ФФД" does not stop at the line "версия
    // ФФД ККТ: ...", which begins with the same words.
    const QString key = Name + QLatin1Char(':');
    for (const QString &line : Lines) {
        // Letter case has to be ignored because the spellings differ: loading asks for "Адрес",
        // while the reports write "адрес".
        if (!line.startsWith(key, Qt::CaseInsensitive))
            continue;
        QString value = line.mid(key.size());
        // One blank belongs to the separator; further blanks are kept as part of the value. A line
        // with nothing after the colon yields an empty string and counts as found.
        if (value.startsWith(QLatin1Char(' ')))
            value.remove(0, 1);
        return value;
    }
    throw Exception(QStringLiteral("Не найден атрибут файла: ") + Name);
}

bool GetFileAttributeBool(const QStringList &Lines, const QString &Name)
{
    // Other texts, such as an empty value, "01" or "true", read as false without an error. A
    // missing line still raises, in GetFileAttribute.
    return GetFileAttribute(Lines, Name).trimmed() == QStringLiteral("1");
}

int GetFileAttributeInt(const QStringList &Lines, const QString &Name)
{
    const QString value = GetFileAttribute(Lines, Name).trimmed();
    // The conversion error does not say which attribute was wrong, so it is replaced by one with
    // the name and the text. The lookup stands before the try, so a missing attribute keeps its
    // own message.
    try {
        return StrToInt(value);
    } catch (const EConvertError &) {
        throw Exception(QStringLiteral("Некорректное значение атрибута файла\"") + Name + QStringLiteral("\": ") + value);
    }
}

uint8_t TaxSystemFromIndex(int N)
{
    // The check must precede the shift: a negative count is undefined, and a bit above 7 would be
    // lost in the cast to a byte. Index 2 gives 0x04, index 5 gives 0x20.
    if (N < 0 || N > 5)
        throw Exception(QStringLiteral("Некорректная система налогообложения: ") + QString::number(N));
    return uint8_t(1u << N);
}

QString TaxSystemToIndex(uint8_t Bits)
{
    // The file has room for one number, so a set of several systems shrinks to its lowest: 0x06
    // (bits 1 and 2) gives "1".
    for (int n = 0; n <= 5; ++n)
        if (Bit(Bits, n))
            return QString::number(n);
    return {};
}

QStringList LoadFileLines(const QString &FileName)
{
    QString text = TextFileToText(ReadFileData(FileName));
    // CR LF has to be folded before lone CRs. In the other order each CR LF would become two LFs,
    // and an empty line would appear after every real one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The terminator of the last line leaves one empty element after the split. Just that one is
    // dropped, so blank lines before it survive, and an empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void LoadRegParamsFromFile(TRegParams &Params, const QString &FileName)
{
    const QStringList lines = LoadFileLines(FileName);
    // The names are passed as UTF-8 literals; a Latin-1 conversion would garble the Cyrillic, and
    // the lookups would find no line.
    auto text = [&](const char *name) { return GetFileAttribute(lines, QString::fromUtf8(name)); };
    auto flag = [&](const char *name) { return GetFileAttributeBool(lines, QString::fromUtf8(name)); };
    auto setBit = [](uint8_t &value, int n, bool on) {
        if (on)
            value = uint8_t(value | (1u << n));
    };
    TRegParams &p = Params;
    p.User = text("наименование пользователя");
    p.Address = text("Адрес");
    p.INN = text("ИНН пользователя");
    p.RNM = text("рег. номер ККТ");
    // The file gives an index, while the field holds a bit set: "1" is stored as 0x02, replacing
    // whatever set was there.
    p.TaxSystem = TaxSystemFromIndex(GetFileAttributeInt(lines, QStringLiteral("системы налогообложения")));
    // setBit can set a bit but not clear one, so Agent here and WorkMode below start from zero.
    // Without that, bits of earlier data would survive a "0" in the file.
    p.Agent = 0;
    setBit(p.Agent, 0, flag("Признак банковского агента"));
    setBit(p.Agent, 1, flag("Признак банковского субагента"));
    setBit(p.Agent, 2, flag("признак платежного агента"));
    setBit(p.Agent, 3, flag("Признак платежного субагента"));
    p.WorkMode = 0;
    // The bit numbers, not the order of these lines, decide the result: with just "автономный
    // режим" and "признак услуги" at 1, WorkMode becomes 0x0A (bits 1 and 3).
    setBit(p.WorkMode, 1, flag("автономный режим"));
    setBit(p.WorkMode, 4, flag("признак АС БСО"));
    setBit(p.WorkMode, 0, flag("признак шифрования"));
    setBit(p.WorkMode, 2, flag("автоматический режим"));
    setBit(p.WorkMode, 3, flag("признак услуги"));
    setBit(p.WorkMode, 5, flag("признак расчетов в интернете"));
    p.LotterySign = flag("признак лотереи");
    p.DeliveryTradeSign = flag("признак развозной торговли");
    p.ExciseSign = flag("признак продажи подакцизных товаров");
    p.GameSign = flag("признак проведения игр");
    p.PayTerminalSign = flag("признак платежный терминал");
    p.PrinterInAutomat = flag("признак установки принтера в автомате");
    p.PayPlace = text("место расчетов");
    p.OFDName = text("наименование ОФД");
    p.OFDINN = text("ИНН ОФД");
    p.OFDServer = text("Сервер ОФД");
    p.OFDPort = GetFileAttributeInt(lines, QStringLiteral("Порт"));
}

QByteArray KKTParamsFileBytes(const TBrennKKTParamsRec &Rec)
{
    // The title and the row of "=" contain no colon, so an attribute lookup passes over them.
    return LinesFileBytes({
        QStringLiteral("Параметры ФР"),
        QString(36, QLatin1Char('=')),
        QStringLiteral("Код завода: ") + Rec.FactoryCode,
        QStringLiteral("зав. номер ККТ: ") + Rec.KKTSerial,
        QStringLiteral("Модель ККТ: ") + Rec.KKTModel,
        QStringLiteral("зав. номер ФН: ") + Rec.FNSerial,
        QStringLiteral("Модель ФН: ") + Rec.FNModel,
        QStringLiteral("Версия модели: ") + Rec.KKTModelNumber,
        QStringLiteral("Номер автомата: ") + Rec.AutomatNumber,
        QStringLiteral("Производитель: Velkor"),
    });
}

QByteArray CloseFNReportBytes(const TBrennCloseFNRec &Rec)
{
    // The document type is fixed here, whereas the registration report takes it from its data.
    return LinesFileBytes({
        QStringLiteral("Отчёт о закрытии архива"),
        QString(37, QLatin1Char('=')),
        QStringLiteral("Тип документа: 3"),
        QStringLiteral("наименование пользователя: ") + Rec.UserName,
        QStringLiteral("адрес: ") + Rec.Address,
        QStringLiteral("место расчетов: ") + Rec.PayPlace,
        QStringLiteral("ИНН пользователя: ") + Rec.INN,
        QStringLiteral("рег. номер ККТ: ") + Rec.RNM,
        QStringLiteral("зав. номер ККТ: ") + Rec.KKTSerial,
        QStringLiteral("версия ФФД: ") + QString::number(Rec.FFD),
        QStringLiteral("номер смены: ") + QString::number(Rec.SessionNumber),
        QStringLiteral("кассир: ") + Rec.Cashier,
        QStringLiteral("ИНН кассира: ") + Rec.CashierINN,
        QStringLiteral("зав. номер ФН: ") + Rec.FNSerial,
        QStringLiteral("дата, время: ") + DateTimeText(Rec.DateTime),
        QStringLiteral("порядковый номер ФД: ") + QString::number(Rec.DocNumber),
        QStringLiteral("ФП документа: ") + Rec.FiscalSign,
    });
}

QByteArray RegistrationReportBytes(const TRegParams &P, const QString &TaxOfficeURL, const QString &SenderEmail)
{
    // These names match the ones LoadRegParamsFromFile asks for, apart from letter case, but there
    // is no "Сервер ОФД" or "Порт" line. The report therefore cannot serve as a parameter file:
    // loading it raises at the server attribute at the latest.
    QStringList lines{
        QStringLiteral("Отчёт о регистрации"),
        QString(36, QLatin1Char('=')),
        QStringLiteral("наименование пользователя: ") + P.User,
        QStringLiteral("адрес: ") + P.Address,
        QStringLiteral("ИНН пользователя: ") + P.INN,
        QStringLiteral("рег. номер ККТ: ") + P.RNM,
        QStringLiteral("зав. номер ККТ: ") + P.KKTSerial,
        QStringLiteral("системы налогообложения: ") + TaxSystemToIndex(P.TaxSystem),
        QStringLiteral("признак лотереи: ") + B(P.LotterySign),
        QStringLiteral("признак проведения игр: ") + B(P.GameSign),
        QStringLiteral("признак банковского агента: ") + B(Bit(P.Agent, 0)),
        QStringLiteral("признак банковского субагента: ") + B(Bit(P.Agent, 1)),
        QStringLiteral("признак платежного агента: ") + B(Bit(P.Agent, 2)),
        QStringLiteral("признак платежного субагента: ") + B(Bit(P.Agent, 3)),
        QStringLiteral("признак развозной торговли: ") + B(P.DeliveryTradeSign),
        QStringLiteral("признак платежный терминал: ") + B(P.PayTerminalSign),
        QStringLiteral("признак продажи подакцизных товаров: ") + B(P.ExciseSign),
        QStringLiteral("Тип документа: ") + QString::number(P.DocType),
        QStringLiteral("автономный режим: ") + B(Bit(P.WorkMode, 1)),
        QStringLiteral("признак услуги: ") + B(Bit(P.WorkMode, 3)),
        QStringLiteral("признак шифрования: ") + B(Bit(P.WorkMode, 0)),
        QStringLiteral("признак расчетов в интернете: ") + B(Bit(P.WorkMode, 5)),
        QStringLiteral("автоматический режим: ") + B(Bit(P.WorkMode, 2)),
        QStringLiteral("номер автомата: ") + P.AutomatNumber,
        QStringLiteral("ИНН ОФД: ") + P.OFDINN,
    };
    // The reason line is left out just for a first registration without a new FN. Its place is in
    // the middle of the report, which is why the list is built in two parts.
    if (P.NewFN || !P.FirstTime)
        lines << QStringLiteral("Код причины перерегистрации: ") + QString::number(P.ReasonCode);
    lines << QStringLiteral("признак установки принтера в автомате: ") + B(P.PrinterInAutomat)
          << QStringLiteral("признак АС БСО: ") + B(Bit(P.WorkMode, 4))
          << QStringLiteral("место расчетов: ") + P.PayPlace
          << QStringLiteral("адрес сайта ФНС: ") + TaxOfficeURL
          << QStringLiteral("адрес электронной почты отправителя чека: ") + SenderEmail
          << QStringLiteral("наименование ОФД: ") + P.OFDName
          << QStringLiteral("версия ККТ: ") + P.VersionKKT
          << QStringLiteral("версия ФФД ККТ: ") + QString::number(P.FFD)
          << QStringLiteral("версия ФФД: ") + QString::number(P.FFD)
          << QStringLiteral("зав. номер ФН: ") + P.FNSerial
          << QStringLiteral("дата, время: ") + DateTimeText(P.DateTime)
          << QStringLiteral("порядковый номер ФД: ") + QString::number(P.DocNumber)
          << QStringLiteral("ФП документа: ") + P.FiscalSign
          << QStringLiteral("кассир: ") + P.Cashier;
    return LinesFileBytes(lines);
}

void SaveKKTParamsToFile(const TBrennKKTParamsRec &Rec, const QString &FileName)
{
    // The bytes are complete before the write begins, so an exception while building them leaves
    // the target file alone.
    WriteFileData(FileName, KKTParamsFileBytes(Rec));
}

void SaveCloseFNReport(const TBrennCloseFNRec &Rec, const QString &FileName)
{
    WriteFileData(FileName, CloseFNReportBytes(Rec));
}

void SaveRegistrationReport(const TRegParams &Params, const QString &FileName)
{
    // The two addresses are the customer's fixed settings, whatever the page held.
    WriteFileData(FileName, RegistrationReportBytes(Params, BrennTaxOfficeURL(), BrennSenderEmail()));
}

QString BrennFileName(int Kind, const QString &Serial, const QDate &Date, const QString &FactoryCode)
{
    // The kind is padded to two digits, so 3 becomes "03". With year, month and day in front,
    // sorting by name also sorts by date.
    const QString name = Format(QStringLiteral("%s_%.2d_%s_%s.txt"),
                                {Date.toString(QStringLiteral("yyyyMMdd")), Kind, FactoryCode, Serial});
    // Device data must not lead the proposed file elsewhere.
    return DeviceFileName(name);
}

QString FNModelName(int Index)
{
    static const char *const models[] = {"1", "1.05", "1.1"};
    QString name = QStringLiteral(
        "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-");
    // Index 1 ends the name with "1.05". An index outside the table, such as -1, leaves it ending
    // in "ФН-" and raises nothing. The bound 3 must follow the table's length.
    if (Index >= 0 && Index < 3)
        name += QLatin1String(models[Index]);
    return name;
}

QString BrennTaxOfficeURL()
{
    return WizardSetting(QStringLiteral("TaxOfficeURL"), QStringLiteral("www.tax-service.example"));
}

QString BrennSenderEmail()
{
    return WizardSetting(QStringLiteral("BrennSenderEmail"), QStringLiteral("receipts@brenn.example"));
}
