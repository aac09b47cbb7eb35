#include "testbench/pages/fiscal-storage/fmuFN.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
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
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

constexpr int ButtonWidth = 172;
constexpr int ButtonHeight = 25;

// The key-update argument when the setting is missing or not 4 bytes.
constexpr uint32_t DefaultOKPKeysArgument = 0x00000000;

QString Blanks2(const char *text)
{
    return QStringLiteral("  ") + GetRes(text);
}

// One line per bit after a header line with the whole value.
void AddBitBlock(TReportLines &report, const QString &header, int value, const QStringList &names)
{
    report.AddLine(header, QString::number(value));
    for (int bit = 0; bit < names.size(); ++bit)
        report.AddBool(names[bit], TestBit(value, bit));
}

} // namespace

const char *const OKPKeysArgumentName = "OKPKeysArgument";

QByteArray OKPKeysArgument()
{
    TRegistry reg;
    const QString name = QString::fromLatin1(OKPKeysArgumentName);
    if (reg.OpenKeyReadOnly(TestBenchParamKey()) && reg.GetDataType(name) == rdBinary) {
        const QByteArray value = reg.ReadBinaryData(name);
        if (value.size() == 4)
            return value;
    }
    return IntToBin(DefaultOKPKeysArgument, 4);
}

QByteArray OKPKeysCommand()
{
    return QByteArray("\xFE\xE1", 2) + OKPKeysArgument();
}

QString FNDocumentDataToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("Нет данных документа");
    case 1: return GetRes("Получены данные документа");
    default: return GetRes("Неизвестное значение");
    }
}

QString FNSessionStateToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("Смена закрыта");
    case 1: return GetRes("Смена открыта");
    default: return GetRes("Неизвестное значение");
    }
}

QString FNVersionTypeToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("Отладочная версия");
    case 1: return GetRes("Серийная версия");
    default: return GetRes("Неизвестное значение");
    }
}

QString OSUSupportStatusToStr(int Value)
{
    QString text;
    switch (Value) {
    case 0: text = QStringLiteral("ФН поддерживает ОСУ, функция не активна"); break;
    case 1: text = QStringLiteral("ФН поддерживает ОСУ, функция активна"); break;
    case 255: text = QStringLiteral("ФН не поддерживает ОСУ"); break;
    default: text = QStringLiteral("Неизвестный код ответа"); break;
    }
    return QString::number(Value) + QStringLiteral(", ") + text;
}

uint32_t GetKeysCount(uint32_t Status)
{
    return Status >> 2;
}

QString OKPKeysAnswerToStr(uint8_t Value)
{
    switch (Value) {
    case 0: return QStringLiteral("Успешно. 0 ключей обновлено");
    case 1: return QStringLiteral("Успешно. 1 ключ обновлен");
    case 2: return QStringLiteral("Успешно. 2 ключа обновлено");
    case 0xFE:
        return QStringLiteral("Ошибка. См. напечатанное.\r\n Либо не поддерживается данной прошивкой,\r\n либо ключи уже обновлены");
    case 0xFF: return QStringLiteral("Нет связи с сервером ОКП");
    default: return QStringLiteral("Неизвестный ответ");
    }
}

TfmFN::TfmFN(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(QStringLiteral("Состояние ФН"));
    resize(575, 462);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    int index = 0;
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        // Never narrower than its caption needs in the font in use.
        b->setMinimumSize(qMax(ButtonWidth, b->sizeHint().width()), ButtonHeight);
        buttons->addWidget(b, index % 8, index / 8);
        ++index;
        return b;
    };
    btnFNGetStatus = button("btnFNGetStatus", "Запрос статуса ФН", "FNGetStatus");
    btnFNGetSerial = button("btnFNGetSerial", "Запрос номера ФН", "FNGetSerial");
    btnFNGetExpirationTime = button("btnFNGetExpirationTime", "Запрос срока действ. ФН", "FNGetExpirationTime");
    btnFNGetVersion = button("btnFNGetVersion", "Запрос версии ФН", "FNGetVersion");
    btnFNGetImplementation = button("btnFNGetImplementation", "Запрос исполнения ФН", "FNGetImplementation");
    btnFNGetDocumentSize = button("btnFNGetDocumentSize", "Запрос размера док-та в ФН", "FNGetDocumentSize");
    btnFNGetOSUSupportStatus =
        button("btnFNGetOSUSupportStatus", "Запрос статуса поддержки ОСУ", "FNGetOSUSupportStatus");
    btnFNGetFreeMemoryResource =
        button("btnFNGetFreeMemoryResource", "Запр. ресурса своб. памяти ФН", "FNGetFreeMemoryResource");
    btnFNCountersSync = button("btnFNCountersSync", "Синхр регистры со счетч. ФН", "FNCountersSync");
    btnFNBeginOpenSessioin = button("btnFNBeginOpenSessioin", "Начать откр. смены в ФН", "FNBeginOpenSession");
    btnFNOpenSession = button("btnFNOpenSession", "Открыть смену в ФН", "FNOpenSession");
    btnFNBeginCloseSession = button("btnFNBeginCloseSession", "Начать закр. смены в ФН", "FNBeginCloseSession");
    btnFNCloseSession = button("btnFNCloseSession", "Закрыть смену в ФН", "FNCloseSession");
    btnBeginCalculationStateReport = button("btnBeginCalculationStateReport", "Начать отчет о сост. расчетов",
                                            "FNBeginCalculationStateReport");
    btnBuildCalculationStateReport = button("btnBuildCalculationStateReport", "Сформ. отчет о сост. расчетов",
                                            "FNBuildCalculationStateReport");
    btnFNResetState = button("btnFNResetState", "Сбросить состояние ФН", "FNResetState");
    btnFNCancelDocument = button("btnFNCancelDocument", "Отменить документ в ФН", "FNCancelDocument");
    btnFNGetCurrentSessionParams =
        button("btnFNGetCurrentSessionParams", "Параметры текущей смены", "FNGetCurrentSessionParams");
    btnFNBeginCloseFiscalMode =
        button("btnFNBeginCloseFiscalMode", "Начать закр. фиск. режима", "FNBeginCloseFiscalMode");
    btnFNCloseFiscalMode = button("btnFNCloseFiscalMode", "Закрыть фиск. режим", "FNCloseFiscalMode");
    btnFNFindDocument = button("btnFNFindDocument", "Найти фиск. документ", "FNFindDocument");
    btnFNReadFiscalBarcode = button("btnFNReadFiscalBarcode", "Прочитать QR чека", "FNReadFiscalBarcode");
    btnFNUpdateOKPKeys = button("btnFNUpdateOKPKeys", "Обновление ключей ОКП", "Требуется прошивка 13.02.23 и новее");

    auto edit = [&](const char *name, const char *hint) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(hint));
        e->setFocusPolicy(Qt::ClickFocus); // out of the tab order
        e->installEventFilter(this);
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

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    Memo->setFont(font);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo->setPalette(palette);
    SetReportMemo(Memo);

    btnSaveAs = new QPushButton(QStringLiteral("Сохранить..."), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSaveAs);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(inputs);
    layout->addWidget(Memo, 1);
    layout->addLayout(bottom);

    BindAction(btnFNGetStatus, &QPushButton::clicked, &TfmFN::btnFNGetStatusClick);
    BindAction(btnFNGetSerial, &QPushButton::clicked, &TfmFN::btnFNGetSerialClick);
    BindAction(btnFNGetExpirationTime, &QPushButton::clicked, &TfmFN::btnFNGetExpirationTimeClick);
    BindAction(btnFNGetVersion, &QPushButton::clicked, &TfmFN::btnFNGetVersionClick);
    BindAction(btnFNGetImplementation, &QPushButton::clicked, &TfmFN::btnFNGetImplementationClick);
    BindAction(btnFNGetDocumentSize, &QPushButton::clicked, &TfmFN::btnFNGetDocumentSizeClick);
    BindAction(btnFNGetOSUSupportStatus, &QPushButton::clicked, &TfmFN::btnFNGetOSUSupportStatusClick);
    BindAction(btnFNGetFreeMemoryResource, &QPushButton::clicked, &TfmFN::btnFNGetFreeMemoryResourceClick);
    BindAction(btnFNGetCurrentSessionParams, &QPushButton::clicked, &TfmFN::btnFNGetCurrentSessionParamsClick);
    BindAction(btnFNFindDocument, &QPushButton::clicked, &TfmFN::btnFNFindDocumentClick);
    BindAction(btnFNReadFiscalBarcode, &QPushButton::clicked, &TfmFN::btnFNReadFiscalBarcodeClick);
    BindAction(btnFNResetState, &QPushButton::clicked, &TfmFN::btnFNResetStateClick);
    BindAction(btnFNCancelDocument, &QPushButton::clicked, &TfmFN::btnFNCancelDocumentClick);
    BindAction(btnFNBeginOpenSessioin, &QPushButton::clicked, &TfmFN::btnFNBeginOpenSessioinClick);
    BindAction(btnFNOpenSession, &QPushButton::clicked, &TfmFN::btnFNOpenSessionClick);
    BindAction(btnFNBeginCloseSession, &QPushButton::clicked, &TfmFN::btnFNBeginCloseSessionClick);
    BindAction(btnFNCloseSession, &QPushButton::clicked, &TfmFN::btnFNCloseSessionClick);
    BindAction(btnFNBeginCloseFiscalMode, &QPushButton::clicked, &TfmFN::btnFNBeginCloseFiscalModeClick);
    BindAction(btnBeginCalculationStateReport, &QPushButton::clicked, &TfmFN::btnBeginCalculationStateReportClick);
    BindAction(btnBuildCalculationStateReport, &QPushButton::clicked, &TfmFN::btnBuildCalculationStateReportClick);
    BindAction(btnFNCountersSync, &QPushButton::clicked, &TfmFN::btnFNCountersSyncClick);
    BindAction(btnFNUpdateOKPKeys, &QPushButton::clicked, &TfmFN::btnFNUpdateOKPKeysClick);
    // These two decide themselves whether a driver action starts.
    Bind(btnFNCloseFiscalMode, &QPushButton::clicked, &TfmFN::btnFNCloseFiscalModeClick);
    Bind(btnSaveAs, &QPushButton::clicked, &TfmFN::btnSaveAsClick);
}

bool TfmFN::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtRequestType || watched == edtDocumentNumber)) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1) {
            QChar key = text.at(0);
            NumberKeyPress(watched, key);
            if (key.isNull())
                return true;
        }
    }
    return TPage::eventFilter(watched, event);
}

void TfmFN::NumberKeyPress(QObject *, QChar &Key)
{
    // Other control characters (shortcuts such as paste) pass.
    if (Key.unicode() < 0x20 && Key != QLatin1Char('\b') && Key != QLatin1Char('\t'))
        return;
    if (Key == QLatin1Char('\b') || Key == QLatin1Char('\t') || Key == QLatin1Char('.')
        || (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
        return;
    Key = QChar();
}

void TfmFN::RunChecked(int (TKelvo::*operation)())
{
    Memo->clear();
    Check((Driver().*operation)());
}

// ---- status and documents ----

void TfmFN::AddFNLifeState()
{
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
    RunChecked(&TKelvo::FNGetStatus);
    TDriver &d = Driver();
    AddFNLifeState();
    AddLine(GetRes("Текущий документ"), HexText(d.FNCurrentDocument, FNStatusDocumentTypeToStr(d.FNCurrentDocument)));
    AddLine(GetRes("Данные документа"), HexText(d.FNDocumentData, FNDocumentDataToStr(d.FNDocumentData)));
    AddLine(GetRes("Состояние смены"), HexText(d.FNSessionState, FNSessionStateToStr(d.FNSessionState)));
    AddLine(GetRes("Флаги предупреждения"), HexDec(d.FNWarningFlags));
    AddLine(GetRes("Дата и время ФН"), DateTimeToStr(d.Date + d.Time));
    AddLine(GetRes("Номер ФН"), d.SerialNumber);
    AddLine(GetRes("Номер последнего ФД"), UDec(d.DocumentNumber));
}

void TfmFN::btnFNGetSerialClick()
{
    RunChecked(&TKelvo::FNGetSerial);
    AddLine(GetRes("Номер ФН"), Driver().SerialNumber);
}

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
    Memo->clear();
    TDriver &d = Driver();
    if (d.FNGetImplementation() == 0)
        AddLine(GetRes("Исполнение ФН:"), d.FNImplementation);
}

void TfmFN::btnFNGetDocumentSizeClick()
{
    Memo->clear();
    TDriver &d = Driver();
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
    AddLine(GetRes("Состояние смены"), QString::number(d.FNSessionState));
    AddLine(GetRes("Номер чека"), QString::number(d.ReceiptNumber));
}

void TfmFN::btnFNFindDocumentClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNFindDocument());
    const int type = d.DocumentType;
    AddLine(GetRes("Тип фиск. документа"), QString::number(type) + QStringLiteral(", ") + FNFindDocumentTypeToStr(type));
    AddLine(GetRes("Получена ли квитанция из ОФД"), BoolToYesNo(d.OFDTicketReceived));
    AddDocumentData(type);
}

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

void TfmFN::AddDocHead()
{
    TDriver &d = Driver();
    AddLine(GetRes("Дата"), DateTimeToStr(d.Date + d.Time));
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
}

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
    AddLine(GetRes("Сумма операции"), Format(QStringLiteral("%.2f"), {d.Summ1.value().ToDouble()}));
}

void TfmFN::AddDoc6()
{
    TDriver &d = Driver();
    AddDocHead();
    AddLine(GetRes("ИНН"), d.INN);
    AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber);
}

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
    AddLine(GetRes("Дата 1-го неподтвержд. документа"), DateTimeToStr(d.Date2 + d.Time2));
}

void TfmFN::AddTaxSystem()
{
    // These resource texts carry their two blanks themselves.
    AddBitBlock(*this, GetRes("Код сист. налогообложения"), Driver().TaxType,
                {GetRes("  ОСН"), GetRes("  УСН доход"), GetRes("  УСН доход минус расход"), GetRes("  ЕНВД"),
                 GetRes("  ЕСХН"), GetRes("  Патент")});
}

void TfmFN::AddWorkMode()
{
    AddBitBlock(*this, GetRes("Режим работы"), Driver().WorkMode,
                {GetRes("  Шифрование"), GetRes("  Автономный режим"), GetRes("  Автоматический режим"),
                 GetRes("  Применение в сфере услуг"), GetRes("  Режим БСО"), GetRes("  Применение в Интернет")});
}

void TfmFN::AddWorkModeEx()
{
    AddBitBlock(*this, GetRes("Расширенные признаки работы ККТ"), Driver().WorkModeEx,
                {Blanks2("Продажа подакцизного товара"), Blanks2("Признак проведения азартных игр"),
                 Blanks2("Признак проведения лотереи"), Blanks2("Признак установки принтера в автомате")});
}

void TfmFN::AddRegistrationReasonCodeEx()
{
    const uint32_t code = uint32_t(int(Driver().RegistrationReasonCodeEx));
    AddLine(GetRes("Код причины изменения сведений о ККТ"), QString::number(code));
    auto AddCodeExLine = [&](const char *text, int bit) {
        if (fmuReasonCodes::TestBit(code, uint32_t(bit)))
            AddBool(Blanks2(text), true);
    };
    for (const TReasonCode &reason : ReasonCodes)
        AddCodeExLine(reason.Text, reason.Bit);
}

void TfmFN::btnFNReadFiscalBarcodeClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(d.FNReadFiscalBarcode());
    Memo->setPlainText(d.BarCode);
}

void TfmFN::btnSaveAsClick()
{
    SaveReportAs(this);
}

// ---- service operations ----

void TfmFN::btnFNResetStateClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.RequestType = StrToInt(edtRequestType->text());
    Check(d.FNResetState());
}

void TfmFN::btnFNCancelDocumentClick()
{
    RunChecked(&TKelvo::FNCancelDocument);
}

void TfmFN::btnFNBeginOpenSessioinClick()
{
    RunChecked(&TKelvo::FNBeginOpenSession);
}

void TfmFN::btnFNOpenSessionClick()
{
    RunChecked(&TKelvo::OpenSession);
    Check(Driver().GetShortECRStatus());
    AddText(QStringLiteral("Состояние обновления ключей:"));
    AddText(GetUpdateKeysResult());
}

QString TfmFN::GetUpdateKeysResult()
{
    TDriver &d = Driver();
    const int code = d.UpdateKeysResultCode;
    const uint32_t status = uint32_t(int(d.UpdateKeysStatus));
    QString result;
    switch (code) {
    case 0:
        result = Format(QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: %d, ОШИБОК НЕТ"), {GetKeysCount(status)});
        break;
    case 254: result = QStringLiteral("Обновление не требуется"); break;
    case 255: result = QStringLiteral("НЕТ СВЯЗИ"); break;
    default: result = GetFNErrorDescription(code); break;
    }
    if (TestBit(int(status), 1))
        result += QStringLiteral("\r\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки");
    else if (TestBit(int(status), 0))
        result += QStringLiteral("\r\nОбновление ключей проверки не выполнено.");
    return result;
}

void TfmFN::btnFNBeginCloseSessionClick()
{
    RunChecked(&TKelvo::FNBeginCloseSession);
}

void TfmFN::btnFNCloseSessionClick()
{
    RunChecked(&TKelvo::PrintReportWithCleaning);
}

void TfmFN::btnFNBeginCloseFiscalModeClick()
{
    RunChecked(&TKelvo::FNBeginCloseFiscalMode);
}

void TfmFN::btnFNCloseFiscalModeClick()
{
    const int answer = MessageBox(this,
                                  QStringLiteral("Вы уверены, что хотите произвести закрытие фискального режима?\r\n"
                                                 "Данное действие необратимо."),
                                  QStringLiteral("Закрытие фискального режима?"), MB_OKCANCEL | MB_ICONWARNING);
    if (answer != IDOK)
        return;
    Action([this] {
        RunChecked(&TKelvo::FNCloseFiscalMode);
        TDriver &d = Driver();
        AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
        AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
    });
}

void TfmFN::btnBeginCalculationStateReportClick()
{
    RunChecked(&TKelvo::FNBeginCalculationStateReport);
}

void TfmFN::btnBuildCalculationStateReportClick()
{
    RunChecked(&TKelvo::FNBuildCalculationStateReport);
    TDriver &d = Driver();
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
    AddLine(GetRes("Кол-во неподтвержденных документов"), UDec(d.DocumentCount));
    AddLine(GetRes("Дата первого неподтвержденного документа"), DateTimeToStr(d.Date + d.Time));
}

void TfmFN::btnFNCountersSyncClick()
{
    // The memo keeps its report; the result panel tells how it went.
    Driver().FNCountersSync();
}

void TfmFN::btnFNUpdateOKPKeysClick()
{
    Memo->clear();
    QByteArray answer;
    Check(Driver().SendCommand(OKPKeysCommand(), answer));
    if (answer.isEmpty())
        return;
    AddText(QStringLiteral("Результат обновления ключей ОКП: "));
    AddText(OKPKeysAnswerToStr(uint8_t(answer[0])));
}
