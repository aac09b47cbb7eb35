/*
 * Edits the tax systems, work modes, agent signs and re-registration reasons, most of which are
 * bit fields shown as check boxes. The box at index n stands for bit n: SetBoxes spreads a value
 * over the boxes and GatherBits builds it again. PageShow enables what the format and task allow,
 * then fills the boxes from RegParams and the device. Next checks the choices, asks about features
 * the device may lack, and only then writes RegParams and names the next page.
 */
#include "wizard/pages/fmuWorkMode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/fmuReasonCodes.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/untDriver.h"

namespace {

// The position in each caption table is the bit number, so entries must not be moved or closed up.
// A null entry gets no check box: "ЕСХН" stands at index 4 and therefore means 16.
const char *const TaxCaptions[8] = {"ОСН", "УСН доход", "УСН доход минус расход", nullptr, "ЕСХН", "ПСН", nullptr, nullptr};
const char *const WorkModeCaptions[8] = {
    "Шифрование", "Автономный режим", "Автоматический режим", "Применение в сфере услуг", "Режим БСО",
    "Применение в Интернет", "ККТ в общественном питании (ФФД 1.2 + ОСУ)",
    "Опт. торговля с организациями и ИП (ФФД 1.2 + ОСУ)",
};
const char *const WorkModeExCaptions[8] = {
    "Продажа подакцизных товаров", "Проведение азартных игр", "Проведение лотереи", "Установка принтера в автомате",
    "Торговля маркиров. товарами (ФФД 1.2)", "Ломбардная деятельность (ФФД 1.2)", "Страховая деятельность (ФФД 1.2)",
    "ККТ с торговым автоматом (ФФД 1.2 + ОСУ)",
};
const char *const AgentCaptions[8] = {
    "Банк. плат. агент", "Банк. плат. субагент", "Плат. агент", "Плат. субагент", "Поверенный", "Комиссионер", "Агент", nullptr,
};

const QString ReasonCodesHeading = QStringLiteral("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):");

// The boxes of a field from its bits, bits first..last only.
void SetBoxes(QCheckBox *const (&boxes)[8], int value, int first = 0, int last = 7)
{
    // Boxes outside the range keep their state, and bits without a box are passed over. A value of
    // 9 over the full range checks boxes 0 and 3 and clears the others.
    for (int bit = first; bit <= last; ++bit)
        if (boxes[bit])
            boxes[bit]->setChecked((value >> bit) & 1);
}

// The reverse of SetBoxes. Only existing boxes contribute, so a bit without a caption comes back
// as 0, while a checked box counts even when it is disabled. Boxes 0 and 2 give 1 + 4 = 5.
uint8_t GatherBits(QCheckBox *const (&boxes)[8])
{
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (boxes[bit] && boxes[bit]->isChecked())
            value = uint8_t(value | (1u << bit));
    return value;
}

QString Lines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out.join(QLatin1Char('\n'));
}

// Returns only when the user accepts; any other answer leaves through Abort. Cancel is the
// default, so pressing Enter does not go on.
void AskToGoOn(QWidget *parent, const QString &text)
{
    if (MessageBox(parent, text, QStringLiteral("Внимание"), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        Abort();
}

} // namespace

TfmWorkMode::TfmWorkMode(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(QStringLiteral("Тип налогообложения и режим работы ККТ"));
    SetDesignSize(647, 498);

    auto makeBoxes = [this](QCheckBox *(&boxes)[8], const char *const (&captions)[8], const char *prefix) {
        for (int bit = 0; bit < 8; ++bit) {
            // No box is created for a missing caption; the loops over tax systems and agents test
            // for null for this reason.
            if (!captions[bit])
                continue;
            boxes[bit] = new QCheckBox(QString::fromUtf8(captions[bit]), this);
            boxes[bit]->setObjectName(QString::fromLatin1(prefix) + QString::number(bit));
        }
    };
    makeBoxes(chkTax, TaxCaptions, "chkTax");
    makeBoxes(chkWorkMode, WorkModeCaptions, "chkWorkMode");
    makeBoxes(chkWorkModeEx, WorkModeExCaptions, "chkWorkModeEx");
    makeBoxes(chkAgent, AgentCaptions, "chkAgent");

    auto heading = [this](const QString &text, const char *name) {
        QLabel *l = MakeLabel(text, this, 11);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblTax = heading(QStringLiteral("Системы налогообложения"), "lblTax");
    lblWorkMode = heading(QStringLiteral("Режим работы"), "lblWorkMode");
    lblAgent = heading(QStringLiteral("Признак агента (ФФД 1.05)"), "lblAgent");
    lblReasonCode = heading(QStringLiteral("Код причины перерегистрации:"), "lblReasonCode");
    lblReasonCodes = heading(ReasonCodesHeading, "lblReasonCodes");

    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    edtAutomatNumber->setMaxLength(20);
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    // The captions carry the codes themselves, starting at 2, and Next computes the code as index
    // + 2. The items must stay in this order without gaps.
    cbReasonCode->addItems({QStringLiteral("2. Замена ОФД"), QStringLiteral("3. Изменение реквизитов"),
                            QStringLiteral("4. Изменение настроек ККТ")});
    // The field starts with a zero because ReasonCodesValue does not accept empty text, and Next
    // reads the field even for a first registration.
    edtReasonCodes = new QLineEdit(QStringLiteral("0"), this);
    edtReasonCodes->setObjectName(QStringLiteral("edtReasonCodes"));
    edtReasonCodes->setMaxLength(20);
    DigitsOnly(edtReasonCodes);
    btnSelectReasonCodes = new QPushButton(QStringLiteral("Выбрать коды..."), this);
    btnSelectReasonCodes->setObjectName(QStringLiteral("btnSelectReasonCodes"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(2);
    auto *columns = new QGridLayout;
    columns->setVerticalSpacing(1);
    columns->setHorizontalSpacing(16);
    int left = 0;
    columns->addWidget(lblTax, left++, 0);
    for (QCheckBox *b : chkTax)
        if (b)
            columns->addWidget(b, left++, 0);
    columns->addWidget(lblAgent, left++, 0);
    for (QCheckBox *b : chkAgent)
        if (b)
            columns->addWidget(b, left++, 0);
    auto *automat = new QHBoxLayout;
    automat->addWidget(new QLabel(QStringLiteral("Номер автомата:"), this));
    automat->addWidget(edtAutomatNumber, 1);
    columns->addLayout(automat, left++, 0);
    int right = 0;
    columns->addWidget(lblWorkMode, right++, 1);
    // Unlike the tax and agent loops, these two have no null test, since all eight captions exist
    // in both tables. A null caption added there would need one here and in PageShow.
    for (QCheckBox *b : chkWorkMode)
        columns->addWidget(b, right++, 1);
    for (QCheckBox *b : chkWorkModeEx)
        columns->addWidget(b, right++, 1);
    columns->setColumnStretch(1, 1);
    layout->addLayout(columns);

    auto *reason = new QHBoxLayout;
    reason->addWidget(lblReasonCode);
    reason->addWidget(cbReasonCode, 1);
    layout->addLayout(reason);
    layout->addWidget(lblReasonCodes);
    auto *codes = new QHBoxLayout;
    codes->addWidget(edtReasonCodes, 1);
    codes->addWidget(btnSelectReasonCodes);
    layout->addLayout(codes);
    layout->addStretch(1);
    layout->addWidget(MakeLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this));

    // The signal also fires when SetBoxes changes the box, so the automat number follows values
    // loaded by PageShow as well as clicks.
    connect(chkWorkMode[2], &QCheckBox::toggled, this, [this] { UpdateAutomatNumber(); });
    // The click can throw when the typed number is invalid, and Qt does not support exceptions
    // leaving a slot, so the handler runs inside Guarded.
    connect(btnSelectReasonCodes, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btnSelectReasonCodesClick(); }); });
    // A new check box is clear and has sent no signal yet, so the first state is set by hand.
    UpdateAutomatNumber();
}

void TfmWorkMode::UpdateAutomatNumber()
{
    SetEditEnabled(edtAutomatNumber, chkWorkMode[2]->isChecked());
}

// Parses in 64 bits first so that a value too large for 32 bits is recognised and not cut:
// 4294967295 is accepted, 4294967296 is refused. The field admits 20 characters, which can exceed
// even 64 bits; such text fails the first conversion and cannot get past the second test. The
// message drops the heading's final colon.
uint32_t TfmWorkMode::ReasonCodesValue() const
{
    const QString text = edtReasonCodes->text();
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok)
        StrToInt(text); // raises the conversion error of a text that is no number
    // Only 32 bits reach the device: a larger number would register no reason.
    if (!ok || value > 0xFFFFFFFFull)
        throw Exception(QStringLiteral("Некорректное значение в поле \"%1\"").arg(ReasonCodesHeading.chopped(1)));
    return uint32_t(value);
}

void TfmWorkMode::PageShow()
{
    const TRegParams &p = Controller().RegParams;
    UpdateAutomatNumber();
    // Code 4 and above count as this format, except 255, which would otherwise pass the
    // comparison. The extended boxes 4 to 7 and work modes 6 and 7 depend on it.
    const bool ffd12 = p.FFD >= 4 && p.FFD != 255;
    for (int bit = 4; bit < 8; ++bit)
        chkWorkModeEx[bit]->setEnabled(ffd12);
    chkWorkMode[6]->setEnabled(ffd12);
    chkWorkMode[7]->setEnabled(ffd12);
    for (QWidget *w : std::initializer_list<QWidget *>{lblReasonCode, cbReasonCode, edtReasonCodes, lblReasonCodes,
                                                       btnSelectReasonCodes})
        w->setEnabled(!p.FirstTime);
    // The single reason code is shown only when the storage is kept, whereas the extended codes
    // stay visible and are merely disabled for a first registration.
    const bool reRegistration = !p.FirstTime && !p.NewFN;
    lblReasonCode->setVisible(reRegistration);
    cbReasonCode->setVisible(reRegistration);
    lblAgent->setEnabled(p.FFD == 2);
    for (QCheckBox *b : chkAgent)
        if (b)
            b->setEnabled(p.FFD == 2);

    // 255 marks a field nobody has set yet. It must not be spread as bits, or every box would be
    // checked; the boxes start clear and may be filled from the device below.
    SetBoxes(chkTax, p.TaxSystem == 255 ? 0 : p.TaxSystem);
    SetBoxes(chkWorkMode, p.WorkMode == 255 ? 0 : p.WorkMode);
    if (p.WorkModeEx == 255)
        SetBoxes(chkWorkModeEx, 0);
    else
        SetBoxes(chkWorkModeEx, p.WorkModeEx, 0, ffd12 ? 7 : 3);

    TKelvo &d = Driver();
    // The guard covers the rest of the method, including a table read that throws.
    TDisconnectOnExit disconnect(d);
    SetBoxes(chkAgent, p.Agent != 255 ? p.Agent : ReadTableIntDef(18, 1, 16));
    // A first registration has no earlier settings to take over, so only a re-registration reads
    // them from the device.
    if (!p.FirstTime) {
        const bool model19 = IsModel19();
        if (p.OFDEnabled && !model19)
            edtAutomatNumber->setText(ReadTableStr(24, 1, 1));
        if (!model19)
            SetBoxes(chkWorkModeEx, ReadTableIntDef(18, 1, 21), 0, ffd12 ? 7 : 3);
        // A non-zero result is not raised as an error here; the boxes then keep what they have.
        // Device values are used only for fields still at 255, so choices the user made on an
        // earlier visit are preserved.
        if (d.FNGetFiscalizationResult() == 0) {
            if (p.WorkMode == 255)
                SetBoxes(chkWorkMode, int(d.WorkMode));
            if (p.TaxSystem == 255)
                SetBoxes(chkTax, int(d.TaxType));
        }
    }
    UpdateAutomatNumber();
}

void TfmWorkMode::btnSelectReasonCodesClick()
{
    // The form is shared and may not exist, in which case the button does nothing.
    if (!fmReasonCodes)
        return;
    // An invalid number throws here, before the dialog opens. The dialog starts from the typed
    // codes, and only acceptance writes the new number back as decimal text.
    fmReasonCodes->SetCode(ReasonCodesValue());
    if (fmReasonCodes->ShowModal() == QDialog::Accepted)
        edtReasonCodes->setText(QString::number(fmReasonCodes->GetCode()));
}

void TfmWorkMode::Next()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    // At least one tax system is required. This and the reason checks come before the device is
    // contacted, so an incomplete page fails without a connection.
    if (GatherBits(chkTax) == 0)
        throw Exception(QStringLiteral("Внимание!\nВыберите систему налогообложения"));
    // Read once, ahead of every write to RegParams, because the conversion can throw.
    const uint32_t reasons = ReasonCodesValue();
    // Holds for format code 4 alone, and only for a re-registration; elsewhere zero is a permitted
    // value.
    if (p.FFD == 4 && reasons == 0 && !p.FirstTime)
        throw Exception(Lines({"Внимание!", "Не выбрана ни один из расширенных кодов", "причин изменения сведений о ККТ.",
                               "Если причины нет в списке, укажите \"32. Иные причины\""}));
    {
        TKelvo &d = Driver();
        TDisconnectOnExit disconnect(d);
        // Only these three modes depend on the support being asked about, so without them the
        // device is not queried at all.
        if (chkWorkModeEx[7]->isChecked() || chkWorkMode[6]->isChecked() || chkWorkMode[7]->isChecked()) {
            // The result code is tested first: 55 and 51 bring the question about the register's
            // firmware. FNOSUSupportStatus is looked at only for other codes, and 255 there brings
            // the question about the storage. At most one question is asked, and refusing it
            // aborts before anything is stored.
            const int code = d.FNGetOSUSupportStatus();
            if (code == 55 || code == 51)
                AskToGoOn(this, Lines({"Текущая прошивка ККТ ", "не поддерживает следующие параметры: ",
                                       " ККТ в обществ. питании,", " Опт. торговля с организациями и ИП,",
                                       " ККТ с торговым автоматом.", "Продолжить в любом случае?"}));
            else if (int(d.FNOSUSupportStatus) == 255)
                AskToGoOn(this, Lines({"ФН не поддерживает ОСУ.", "Следующие параметры не поддерживаются:",
                                       " ККТ в обществ. питании,", " Опт. торговля с организациями и ИП,",
                                       " ККТ с торговым автоматом.", "Продолжить в любом случае?"}));
        }
    }
    // All checks are done, so the fields change together. Work mode boxes 2 and 5, for example,
    // are stored as 4 + 32 = 36.
    p.WorkMode = GatherBits(chkWorkMode);
    p.WorkModeEx = GatherBits(chkWorkModeEx);
    p.TaxSystem = GatherBits(chkTax);
    p.Agent = GatherBits(chkAgent);
    p.AutomatNumber = edtAutomatNumber->text();
    // The first item has index 0 and gives 2, the number in its own caption.
    p.ReasonCode = cbReasonCode->currentIndex() + 2;
    p.ReasonCodesEx = reasons;
    c.NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
