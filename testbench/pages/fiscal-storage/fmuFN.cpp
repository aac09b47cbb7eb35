/*
 * Runs the fiscal storage's commands from a table of buttons and reports their results as text
 * lines in the memo. A table row names a page method or wraps a driver operation directly when
 * there is nothing to report. The methods put inputs into the shared driver object, run the
 * command and then format the driver's result fields, so the fields are meaningful only after the
 * command and until the next one overwrites them. Codes and bit masks become words through the
 * constant tables at the top. A found document is printed by a method chosen by its type.
 */
#include "testbench/pages/fiscal-storage/fmuFN.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/BinUtils.h"
#include "shared/ControlParams.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/PrinterTypes.h"
#include "shared/fmuReasonCodes.h"
#include "shared/untTypes.h"
#include "shared/untUtil.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

// The key-update argument when the setting is missing or not 4 bytes.
constexpr uint32_t DefaultOKPKeysArgument = 0x00000000;

// The blanks are added after the lookup, so the resource text itself is looked up without them.
QString Blanks2(const char *text)
{
    return QStringLiteral("  ") + GetRes(text);
}

// Pairs of code and text for ValueToText. A code with no row gets the fallback text given by the
// caller, so a missing row does no more than lose the wording.
constexpr TValueText DocumentDataTexts[] = {{0, "Нет данных документа"}, {1, "Получены данные документа"}};
constexpr TValueText SessionStateTexts[] = {{0, "Смена закрыта"}, {1, "Смена открыта"}};
constexpr TValueText VersionTypeTexts[] = {{0, "Отладочная версия"}, {1, "Серийная версия"}};
constexpr TValueText OSUSupportStatusTexts[] = {{0, "ФН поддерживает ОСУ, функция не активна"},
                                                {1, "ФН поддерживает ОСУ, функция активна"},
                                                {255, "ФН не поддерживает ОСУ"}};
// The answer to the OKP key update: 0 to 2 give the number of updated keys, 0xFE and 0xFF are
// failures. A value such as 3 has no row and is shown as an unknown answer.
constexpr TValueText OKPKeysAnswerTexts[] = {
    {0, "Успешно. 0 ключей обновлено"},
    {1, "Успешно. 1 ключ обновлен"},
    {2, "Успешно. 2 ключа обновлено"},
    {0xFE, "Ошибка. См. напечатанное.\r\n Либо не поддерживается данной прошивкой,\r\n либо ключи уже обновлены"},
    {0xFF, "Нет связи с сервером ОКП"},
};
// Key-update results other than success (0) and the fiscal storage's own errors.
constexpr TValueText UpdateKeysResultTexts[] = {{254, "Обновление не требуется"}, {255, "НЕТ СВЯЗИ"}};

// These resource texts carry their two blanks themselves.
constexpr TBitText TaxSystemBits[] = {{0, "  ОСН"},  {1, "  УСН доход"}, {2, "  УСН доход минус расход"},
                                      {3, "  ЕНВД"}, {4, "  ЕСХН"},      {5, "  Патент"}};
constexpr TBitText WorkModeBits[] = {{0, "  Шифрование"},        {1, "  Автономный режим"},
                                     {2, "  Автоматический режим"}, {3, "  Применение в сфере услуг"},
                                     {4, "  Режим БСО"},         {5, "  Применение в Интернет"}};
// These texts have no blanks of their own, unlike the two tables above, so AddWorkModeEx passes
// the indent separately.
constexpr TBitText WorkModeExBits[] = {{0, "Продажа подакцизного товара"},
                                       {1, "Признак проведения азартных игр"},
                                       {2, "Признак проведения лотереи"},
                                       {3, "Признак установки принтера в автомате"}};

} // namespace

const char *const OKPKeysArgumentName = "OKPKeysArgument";

// Gives the four argument bytes of the key-update command. The stored setting is used only if its
// key opens, the value is binary and it is exactly 4 bytes long; in every other case the default
// is taken without any message. A setting stored as a number or with 3 bytes is therefore ignored.
QByteArray OKPKeysArgument()
{
    TRegistry reg;
    const QString name = QString::fromLatin1(OKPKeysArgumentName);
    // The order of the tests matters: the type is asked only when the key is open, and the data is
    // read only when it is known to be binary.
    if (reg.OpenKeyReadOnly(TestBenchParamKey()) && reg.GetDataType(name) == rdBinary) {
        const QByteArray value = reg.ReadBinaryData(name);
        if (value.size() == 4)
            return value;
    }
    return IntToBin(DefaultOKPKeysArgument, 4);
}

// Two command bytes followed by the four argument bytes, six in all. The explicit length 2 makes
// the array cover just the two command bytes.
QByteArray OKPKeysCommand()
{
    return QByteArray("\xFE\xE1", 2) + OKPKeysArgument();
}

QString FNDocumentDataToStr(int Value)
{
    return ValueToText(DocumentDataTexts, Value, "Неизвестное значение", TextKind::Res);
}

QString FNSessionStateToStr(int Value)
{
    return ValueToText(SessionStateTexts, Value, "Неизвестное значение", TextKind::Res);
}

QString FNVersionTypeToStr(int Value)
{
    return ValueToText(VersionTypeTexts, Value, "Неизвестное значение", TextKind::Res);
}

// The number comes before the wording, so an unknown code can still be read: 7 gives "7, " and the
// fallback text.
QString OSUSupportStatusToStr(int Value)
{
    return QString::number(Value) + QStringLiteral(", ")
           + ValueToText(OSUSupportStatusTexts, Value, "Неизвестный код ответа");
}

// The two lowest bits of the status are flags, tested in GetUpdateKeysResult, and the count starts
// above them. Status 12 is binary 1100: 12 >> 2 = 3 keys, and both flags are clear.
uint32_t GetKeysCount(uint32_t Status)
{
    return Status >> 2;
}

// Builds the text in two independent parts. The code gives the first line: a key count for 0, a
// fixed text for 254 and 255, the fiscal storage's error description for the rest. The status
// flags may then add a second line whatever the code was. Code 254 with status 2 gives "Обновление
// не требуется" followed by the advice to contact support.
QString GetUpdateKeysResult(int ResultCode, uint32_t Status)
{
    QString result;
    if (ResultCode == 0)
        result = Format(QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: %d, ОШИБОК НЕТ"), {GetKeysCount(Status)});
    else if (const TValueText *row = FindValueText(UpdateKeysResultTexts, ResultCode))
        result = QString::fromUtf8(row->Text);
    else
        result = GetFNErrorDescription(ResultCode);
    // Bit 1 is tested first because its message contains the one for bit 0 and adds to it. With
    // both set, as in status 3, only the longer message appears.
    if (TestBit(int(Status), 1))
        result += QStringLiteral("\r\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки");
    else if (TestBit(int(Status), 0))
        result += QStringLiteral("\r\nОбновление ключей проверки не выполнено.");
    return result;
}

// The unsigned byte parameter matters for the upper codes: 0xFE arrives as 254 and finds its row,
// while a signed char would hold -2 and match nothing.
QString OKPKeysAnswerToStr(uint8_t Value)
{
    return ValueToText(OKPKeysAnswerTexts, Value, "Неизвестный ответ");
}

// Three columns of eight, in this order.
const TButtonRow<TfmFN> Buttons[] = {
    {"btnFNGetStatus", "Запрос статуса ФН", "FNGetStatus", &TfmFN::btnFNGetStatusClick},
    {"btnFNGetSerial", "Запрос номера ФН", "FNGetSerial", &TfmFN::btnFNGetSerialClick},
    {"btnFNGetExpirationTime", "Запрос срока действ. ФН", "FNGetExpirationTime", &TfmFN::btnFNGetExpirationTimeClick},
    {"btnFNGetVersion", "Запрос версии ФН", "FNGetVersion", &TfmFN::btnFNGetVersionClick},
    {"btnFNGetImplementation", "Запрос исполнения ФН", "FNGetImplementation", &TfmFN::btnFNGetImplementationClick},
    {"btnFNGetDocumentSize", "Запрос размера док-та в ФН", "FNGetDocumentSize", &TfmFN::btnFNGetDocumentSizeClick},
    {"btnFNGetOSUSupportStatus", "Запрос статуса поддержки ОСУ", "FNGetOSUSupportStatus",
     &TfmFN::btnFNGetOSUSupportStatusClick},
    {"btnFNGetFreeMemoryResource", "Запр. ресурса своб. памяти ФН", "FNGetFreeMemoryResource",
     &TfmFN::btnFNGetFreeMemoryResourceClick},
    // The memo keeps its report; the result panel tells how it went.
    {"btnFNCountersSync", "Синхр регистры со счетч. ФН", "FNCountersSync", UncheckedOp(&TKelvo::FNCountersSync)},
    {"btnFNBeginOpenSessioin", "Начать откр. смены в ФН", "FNBeginOpenSession",
     CheckedOp(&TKelvo::FNBeginOpenSession)},
    {"btnFNOpenSession", "Открыть смену в ФН", "FNOpenSession", &TfmFN::btnFNOpenSessionClick},
    {"btnFNBeginCloseSession", "Начать закр. смены в ФН", "FNBeginCloseSession",
     CheckedOp(&TKelvo::FNBeginCloseSession)},
    {"btnFNCloseSession", "Закрыть смену в ФН", "FNCloseSession", CheckedOp(&TKelvo::PrintReportWithCleaning)},
    {"btnBeginCalculationStateReport", "Начать отчет о сост. расчетов", "FNBeginCalculationStateReport",
     CheckedOp(&TKelvo::FNBeginCalculationStateReport)},
    {"btnBuildCalculationStateReport", "Сформ. отчет о сост. расчетов", "FNBuildCalculationStateReport",
     &TfmFN::btnBuildCalculationStateReportClick},
    {"btnFNResetState", "Сбросить состояние ФН", "FNResetState", &TfmFN::btnFNResetStateClick},
    {"btnFNCancelDocument", "Отменить документ в ФН", "FNCancelDocument", CheckedOp(&TKelvo::FNCancelDocument)},
    {"btnFNGetCurrentSessionParams", "Параметры текущей смены", "FNGetCurrentSessionParams",
     &TfmFN::btnFNGetCurrentSessionParamsClick},
    {"btnFNBeginCloseFiscalMode", "Начать закр. фиск. режима", "FNBeginCloseFiscalMode",
     CheckedOp(&TKelvo::FNBeginCloseFiscalMode)},
    // Asks first, then starts the action itself.
    {"btnFNCloseFiscalMode", "Закрыть фиск. режим", "FNCloseFiscalMode", Guarded(&TfmFN::btnFNCloseFiscalModeClick)},
    {"btnFNFindDocument", "Найти фиск. документ", "FNFindDocument", &TfmFN::btnFNFindDocumentClick},
    {"btnFNReadFiscalBarcode", "Прочитать QR чека", "FNReadFiscalBarcode", &TfmFN::btnFNReadFiscalBarcodeClick},
    {"btnFNUpdateOKPKeys", "Обновление ключей ОКП", "Требуется прошивка 13.02.23 и новее",
     &TfmFN::btnFNUpdateOKPKeysClick},
};

TfmFN::TfmFN(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(QStringLiteral("Состояние ФН"));
    resize(575, 462);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    // Eight buttons to a column, so the ninth row of the table, FNCountersSync, starts the second
    // column. The returned list is not kept, as no member refers to the buttons.
    AddButtonTable(this, buttons, Buttons, 8);

    // Both inputs start at "0", so the handlers that convert them have a number even if the user
    // has typed nothing.
    auto edit = [&](const char *name, const char *hint) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(hint));
        e->setFocusPolicy(Qt::ClickFocus); // out of the tab order
        SetNumberKeys(e);
        return e;
    };
    edtRequestType = edit("edtRequestType", "RequestType");
    edtDocumentNumber = edit("edtDocumentNumber", "DocumentNumber");
    auto *inputs = new QHBoxLayout;
    auto *lblRequestType = new QLabel(QStringLiteral("Код запроса:"), this);
    auto *lblDocumentNumber = new QLabel(QStringLiteral("№ документа:"), this);
    lblRequestType->setBuddy(edtRequestType);
    lblDocumentNumber->setBuddy(edtDocumentNumber);
    inputs->addWidget(lblRequestType);
    inputs->addWidget(edtRequestType);
    inputs->addSpacing(12);
    inputs->addWidget(lblDocumentNumber);
    inputs->addWidget(edtDocumentNumber);
    inputs->addStretch();

    // Creates Memo, which the layout below uses, so it cannot be moved after it.
    CreateReportMemo(MemoMode::ReadOnly);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CreateSaveButton());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(inputs);
    layout->addWidget(Memo, 1);
    layout->addLayout(bottom);
}

// ---- status and documents ----

void TfmFN::AddFNLifeState()
{
    // The state is a bit mask with one bit for each phase of life. A value of 3 has bits 0 and 1
    // set: the storage is configured and its fiscal mode is open; 7 means that this mode has also
    // been closed.
    const int state = Driver().FNLifeState;
    AddSeparator();
    AddLine(GetRes("Состояние фазы жизни"), HexDec(state));
    AddSeparator();
    AddLine(Blanks2("Проведена настройка ФН"), GetBitStr(state, 0));
    AddLine(Blanks2("Открыт фискальный режим"), GetBitStr(state, 1));
    AddLine(Blanks2("Закрыт фискальный режим"), GetBitStr(state, 2));
    AddLine(Blanks2("Закончена передача фискальных данных в ОФД"), GetBitStr(state, 3));
    AddSeparator();
}

void TfmFN::btnFNGetStatusClick()
{
    // The command has to come first: the lines below show driver fields and would otherwise report
    // an earlier command's values.
    RunChecked(&TKelvo::FNGetStatus);
    TDriver &d = Driver();
    AddFNLifeState();
    AddLine(GetRes("Текущий документ"), HexText(d.FNCurrentDocument, FNStatusDocumentTypeToStr(d.FNCurrentDocument)));
    AddLine(GetRes("Данные документа"), HexText(d.FNDocumentData, FNDocumentDataToStr(d.FNDocumentData)));
    AddLine(GetRes("Состояние смены"), HexText(d.FNSessionState, FNSessionStateToStr(d.FNSessionState)));
    AddLine(GetRes("Флаги предупреждения"), HexDec(d.FNWarningFlags));
    // The date holds whole days and the time a fraction of a day, so adding them gives one moment.
    AddLine(GetRes("Дата и время ФН"), DateTimeToStr(d.Date + d.Time));
    AddLine(GetRes("Номер ФН"), d.SerialNumber);
    AddLine(GetRes("Номер последнего ФД"), UDec(d.DocumentNumber));
}

void TfmFN::btnFNGetSerialClick()
{
    RunChecked(&TKelvo::FNGetSerial);
    AddLine(GetRes("Номер ФН"), Driver().SerialNumber);
}

// Only the date is printed here; the driver's time field is not added to it as it is in the status
// report.
void TfmFN::btnFNGetExpirationTimeClick()
{
    RunChecked(&TKelvo::FNGetExpirationTime);
    TDriver &d = Driver();
    AddLine(GetRes("Срок действия ФН"), DateTimeToStr(d.Date));
    AddLine(GetRes("Кол-во оставшихся отчетов о перерегистрации"), QString::number(d.FreeRegistration));
    AddLine(GetRes("Выполнено отчетов о перерегистрации"), QString::number(d.RegistrationNumber));
}

void TfmFN::btnFNGetVersionClick()
{
    RunChecked(&TKelvo::FNGetVersion);
    TDriver &d = Driver();
    AddLine(GetRes("Версия ПО ФН"), d.FNSoftVersion);
    AddLine(GetRes("Тип ПО ФН"), HexText(d.FNSoftType, FNVersionTypeToStr(d.FNSoftType)));
}

// The next four report only on success and leave the code to the result panel.
void TfmFN::btnFNGetImplementationClick()
{
    // Cleared before the command, so after a failure the memo is empty and does not show an older
    // answer. The three methods below do the same.
    Memo->clear();
    TDriver &d = Driver();
    if (d.FNGetImplementation() == 0)
        AddLine(GetRes("Исполнение ФН:"), d.FNImplementation);
}

void TfmFN::btnFNGetDocumentSizeClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // The sizes are read only after success; on any other code the method leaves with the memo
    // empty.
    if (d.FNGetDocumentSize() != 0)
        return;
    AddLine(GetRes("Размер текущего документа для ОФД, байт"), QString::number(d.DocumentSize));
    AddLine(GetRes("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт"),
            QString::number(d.NotificationSize));
}

void TfmFN::btnFNGetOSUSupportStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.FNGetOSUSupportStatus() == 0)
        AddLine(GetRes("Статус поддержки ОСУ:"), OSUSupportStatusToStr(d.FNOSUSupportStatus));
}

void TfmFN::btnFNGetFreeMemoryResourceClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.FNGetFreeMemoryResource() != 0)
        return;
    AddLine(GetRes("Ресурс данных 5 летнего хранения"), UDec(d.FN5YearResource) + QLatin1Char(' ') + GetRes("документов"));
    AddLine(GetRes("Ресурс данных 30 дневного хранения"), UDec(d.FN30DayResource) + QLatin1Char(' ') + GetRes("Кб"));
    // A negative value means that there is no percentage to show, and the line is left out. Zero
    // is a real value and is printed.
    const int fill = d.FNMarkingFillPercentage;
    if (fill >= 0)
        AddLine(GetRes("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
                QString::number(fill) + QLatin1Char(' ') + GetRes("%"));
}

void TfmFN::btnFNGetCurrentSessionParamsClick()
{
    RunChecked(&TKelvo::FNGetCurrentSessionParams);
    TDriver &d = Driver();
    AddLine(GetRes("Номер смены"), QString::number(d.SessionNumber));
    // The bare number, while btnFNGetStatusClick shows the same field together with its wording.
    AddLine(GetRes("Состояние смены"), QString::number(d.FNSessionState));
    AddLine(GetRes("Номер чека"), QString::number(d.ReceiptNumber));
}

void TfmFN::btnFNFindDocumentClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // Converted before the command is sent, so a text that is not a number stops the handler here
    // and no search takes place.
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNFindDocument());
    // One copy of the type serves both the title line and the choice of details, so the two always
    // agree.
    const int type = d.DocumentType;
    AddLine(GetRes("Тип фиск. документа"), QString::number(type) + QStringLiteral(", ") + FNFindDocumentTypeToStr(type));
    AddLine(GetRes("Получена ли квитанция из ОФД"), BoolToYesNo(d.OFDTicketReceived));
    AddDocumentData(type);
}

// Types that carry the same data share a method: 2 and 5 add the session number, while 3, 4 and 31
// add an operation and its sum. An unlisted type adds nothing, so the report ends after the type
// and the receipt line. A new type needs a case here.
void TfmFN::AddDocumentData(int DocumentType)
{
    switch (DocumentType) {
    case 1: AddDoc1(); break;
    case 2:
    case 5: AddDoc2(); break;
    case 3:
    case 4:
    case 31: AddDoc3(); break;
    case 6: AddDoc6(); break;
    case 11: AddDoc11(); break;
    case 21: AddDoc21(); break;
    default: break;
    }
}

// The lines shared by all the document types listed above. The AddDoc methods start with it,
// AddDoc11 by way of AddDoc1, so it must not be called again beside them.
void TfmFN::AddDocHead()
{
    TDriver &d = Driver();
    AddLine(GetRes("Дата"), DateTimeToStr(d.Date + d.Time));
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
}

// Also forms the first part of AddDoc11, so a line added here appears in the reports of types 1
// and 11.
void TfmFN::AddDoc1()
{
    TDriver &d = Driver();
    AddDocHead();
    AddLine(GetRes("ИНН"), d.INN);
    AddLine(GetRes("ИНН ОФД"), d.INNOFD);
    AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber);
    AddTaxSystem();
    AddWorkMode();
    AddWorkModeEx();
}

void TfmFN::AddDoc2()
{
    AddDocHead();
    AddLine(GetRes("Номер смены"), QString::number(Driver().SessionNumber));
}

void TfmFN::AddDoc3()
{
    TDriver &d = Driver();
    AddDocHead();
    AddLine(GetRes("Тип операции"), QString::number(d.OperationType));
    // The currency value becomes a double only for display, as the format takes a floating-point
    // number and rounds it to two decimals.
    AddLine(GetRes("Сумма операции"), Format(QStringLiteral("%.2f"), {d.Summ1.value().ToDouble()}));
}

void TfmFN::AddDoc6()
{
    TDriver &d = Driver();
    AddDocHead();
    AddLine(GetRes("ИНН"), d.INN);
    AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber);
}

// A re-registration report is a registration report with reasons, so it prints all of AddDoc1 and
// adds the reason number and the extended reason bits.
void TfmFN::AddDoc11()
{
    AddDoc1();
    AddLine(GetRes("Код причины перерегистрации"), QString::number(Driver().RegistrationReasonCode));
    AddRegistrationReasonCodeEx();
}

void TfmFN::AddDoc21()
{
    TDriver &d = Driver();
    AddDocHead();
    AddLine(GetRes("Кол-во неподтвержд. документов"), QString::number(d.DocumentCount));
    // The second pair of date fields is used because Date and Time belong to the document itself
    // and are already printed by AddDocHead.
    AddLine(GetRes("Дата 1-го неподтвержд. документа"), DateTimeToStr(d.Date2 + d.Time2));
}

// TaxType may name several systems at once: 5 has bits 0 and 2 set and stands for the first and
// third rows of the table.
void TfmFN::AddTaxSystem()
{
    AddBitBlock(GetRes("Код сист. налогообложения"), Driver().TaxType, TaxSystemBits);
}

void TfmFN::AddWorkMode()
{
    AddBitBlock(GetRes("Режим работы"), Driver().WorkMode, WorkModeBits);
}

// The indent is passed as an argument because the texts of this table do not contain it; the two
// blocks above need none.
void TfmFN::AddWorkModeEx()
{
    AddBitBlock(GetRes("Расширенные признаки работы ККТ"), Driver().WorkModeEx, WorkModeExBits, TextKind::Res,
                QStringLiteral("  "));
}

// The leading :: selects the free function. Inside the class the bare name finds this method
// first, and it takes no argument.
void TfmFN::AddRegistrationReasonCodeEx()
{
    ::AddRegistrationReasonCodeEx(*this);
}

// Takes the report as a parameter and reads everything else from the driver, so it does not depend
// on this page. It prints the whole mask as a number, then one line for each known reason whose
// bit is set; clear bits print nothing.
void AddRegistrationReasonCodeEx(TReportLines &report)
{
    report.AddLine(GetRes("Код причины изменения сведений о ККТ"), UDec(Driver().RegistrationReasonCodeEx));
    auto AddCodeExLine = [&](const char *text, int bit) {
        // The value goes through int to an unsigned type, which keeps the bit pattern even if the
        // int is negative, so bit 31 can be tested like the others.
        if (fmuReasonCodes::TestBit(uint32_t(int(Driver().RegistrationReasonCodeEx)), uint32_t(bit)))
            report.AddBool(Blanks2(text), true);
    };
    // ReasonCodes decides both the order of the lines and the bit of each text, so a new reason
    // needs only a row in that table.
    for (const TReasonCode &reason : ReasonCodes)
        AddCodeExLine(reason.Text, reason.Bit);
}

void TfmFN::btnFNReadFiscalBarcodeClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNReadFiscalBarcode());
    // Sets the whole memo text to the code's contents instead of adding a named line, so the memo
    // holds nothing but the code.
    Memo->setPlainText(d.BarCode);
}

// ---- service operations ----

void TfmFN::btnFNResetStateClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // The request type decides what is reset and comes from the page's input; text that is not a
    // number stops the handler before the command.
    d.RequestType = StrToInt(edtRequestType->text());
    Check(d.FNResetState());
}

// Opens the session and then reports on the key update that goes with it.
void TfmFN::btnFNOpenSessionClick()
{
    RunChecked(&TKelvo::OpenSession);
    // Keep this request between opening the session and the lines below: the key-update code and
    // status are read from the driver after it, and read earlier they would be whatever was there
    // before.
    Check(Driver().GetShortECRStatus());
    AddText(QStringLiteral("Состояние обновления ключей:"));
    TDriver &d = Driver();
    AddText(GetUpdateKeysResult(d.UpdateKeysResultCode, uint32_t(int(d.UpdateKeysStatus))));
}

// The question stays outside Action, so a refusal starts no action at all. The button's row uses
// Guarded for that reason, and the command itself runs inside the Action below.
void TfmFN::btnFNCloseFiscalModeClick()
{
    const int answer = MessageBox(this,
                                  QStringLiteral("Вы уверены, что хотите произвести закрытие фискального режима?\r\n"
                                                 "Данное действие необратимо."),
                                  QStringLiteral("Закрытие фискального режима?"), MB_OKCANCEL | MB_ICONWARNING);
    // Any answer but OK leaves, so dismissing the box counts as a refusal. This matters because
    // the closing cannot be undone.
    if (answer != IDOK)
        return;
    Action([this] {
        RunChecked(&TKelvo::FNCloseFiscalMode);
        TDriver &d = Driver();
        AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
        AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
    });
}

void TfmFN::btnBuildCalculationStateReportClick()
{
    RunChecked(&TKelvo::FNBuildCalculationStateReport);
    TDriver &d = Driver();
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
    AddLine(GetRes("Кол-во неподтвержденных документов"), UDec(d.DocumentCount));
    // For this command Date and Time hold the first unconfirmed document's date. When such a
    // report is found later, AddDoc21 takes it from Date2 and Time2.
    AddLine(GetRes("Дата первого неподтвержденного документа"), DateTimeToStr(d.Date + d.Time));
}

// Sends the bytes of OKPKeysCommand directly, as the driver object is used here through its
// general command call. The reply comes back in answer and not in driver fields.
void TfmFN::btnFNUpdateOKPKeysClick()
{
    Memo->clear();
    QByteArray answer;
    Check(Driver().SendCommand(OKPKeysCommand(), answer));
    // An empty reply has no first byte to decode, so the access to answer[0] below depends on this
    // test; the memo then stays empty.
    if (answer.isEmpty())
        return;
    AddText(QStringLiteral("Результат обновления ключей ОКП: "));
    // Only the first byte of the reply is decoded; any bytes after it are not shown.
    AddText(OKPKeysAnswerToStr(uint8_t(answer[0])));
}
