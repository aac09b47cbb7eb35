/*
 * Edits the link to the operator in nine text fields and hands them to the controller's RegParams
 * when the user goes on. PageShow() fills the fields, mostly from RegParams or else from the
 * device's tables, and then copies them to FDefRegParams, which the first entry of the template
 * list restores. Templates move the same nine texts as one list, so their order is shared by
 * Edits(), Texts(), SetTexts() and RestoreDefParams(). Next() checks the texts and SaveToKKT() the
 * ports before anything is stored; the device itself is written only in the OFD setting mode with
 * OFDEnabled set.
 */
#include "wizard/network/fmuOFDParams.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/pages/fmuUserParams.h"
#include "wizard/registration/OFDTemplate.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/untDriver.h"

namespace {

const QString TemplateFilter = QStringLiteral("*.xml|*.xml|*.*|*.*");

// Refuses only an empty text; blanks count as a value. The throw ends Next() before anything is
// saved.
void Require(QLineEdit *edit, const char *name)
{
    if (edit->text().isEmpty())
        throw Exception(RequiredValueText(QString::fromUtf8(name)));
}

// A port text: 0 when it is no integer.
int IntDef(const QString &text)
{
    // An empty text, letters and a number too large for int all give 0: "7777" gives 7777, "" and
    // "99999999999" give 0.
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

// A port edit that must hold 0-65535 before anything is stored.
int CheckedPort(QLineEdit *edit, const char *name, bool strict)
{
    // The lenient way lets an empty field through as port 0; the strict way hands the text to
    // StrToInt() instead.
    int value = 0;
    if (strict)
        value = StrToInt(edit->text());
    else
        value = IntDef(edit->text());
    // Both ends are allowed: 0 and 65535 pass, -1 and 65536 are refused.
    if (value < 0 || value > 65535)
        throw Exception(QStringLiteral("Некорректное значение в поле \"%1\"").arg(QString::fromUtf8(name)));
    return value;
}

} // namespace

TfmOFDParams::TfmOFDParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));
    SetDesignSize(561, 380);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setVerticalSpacing(4);
    // One line of the form. The edits do not exist yet, so the row holds the address of the member
    // that the loop below fills. A limit of 0 sets no maximum length, and labelOut is given just
    // for the labels that PageShow() greys out with their edits.
    struct Row
    {
        const char *label;
        QLineEdit **edit;
        const char *name;
        int limit;
        QLabel **labelOut;
    };
    const Row rows[] = {
        {"Сервер ОФД (URL):", &edtOFDServer, "edtOFDServer", 0, nullptr},
        {"Порт сервера ОФД:", &edtOFDPort, "edtOFDPort", 0, nullptr},
        {"Имя ОФД:", &edtOFDName, "edtOFDName", 0, nullptr},
        {"URL ОФД:", &edtOFDUrl, "edtOFDUrl", 0, nullptr},
        {"ИНН ОФД:", &edtINNOFD, "edtINNOFD", 0, nullptr},
        {"URL налог. органа:", &edtTaxOfficeURL, "edtTaxOfficeURL", 0, nullptr},
        {"Сервер КМ:", &edtServerKM, "edtServerKM", 64, &lblServerKM},
        {"Порт сервера КМ:", &edtPortKM, "edtPortKM", 0, &lblPortKM},
        {"E-mail отправителя:", &edtSenderEmail, "edtSenderEmail", 64, nullptr},
    };
    int r = 0;
    auto *templates = new QHBoxLayout;
    templates->addWidget(new QLabel(QStringLiteral("Шаблоны:"), this));
    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    templates->addWidget(cbTemplate, 1);
    btnOpenFile = new QPushButton(QStringLiteral("Открыть шаблон..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    templates->addWidget(btnOpenFile);
    btnSaveFile = new QPushButton(QStringLiteral("Сохранить шаблон..."), this);
    btnSaveFile->setObjectName(QStringLiteral("btnSaveFile"));
    templates->addWidget(btnSaveFile);
    layout->addLayout(templates, r++, 0, 1, 2);
    for (const Row &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.label), this);
        if (row.labelOut)
            *row.labelOut = label;
        layout->addWidget(label, r, 0);
        *row.edit = new QLineEdit(this);
        (*row.edit)->setObjectName(QString::fromLatin1(row.name));
        if (row.limit > 0)
            (*row.edit)->setMaxLength(row.limit);
        layout->addWidget(*row.edit, r, 1);
        ++r;
    }
    // Has to follow the loop: edtPortKM is null until its row has been built.
    DigitsOnly(edtPortKM);
    layout->setRowStretch(r++, 1);
    auto *lbl1 = MakeLabel(QStringLiteral("Введите нужные настройки и нажмите  \"Далее\""), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    layout->addWidget(lbl1, r, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(btnOpenFile, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnOpenFileClick(); }); });
    connect(btnSaveFile, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSaveFileClick(); }); });
    // activated comes from a choice by the user and not from setCurrentIndex(). It also comes when
    // the current entry is picked again, so a template can be reloaded over edited fields.
    connect(cbTemplate, &QComboBox::activated, this, [this](int i) { Guarded(this, [this, i] { cbTemplateActivated(i); }); });
}

// The position in this list is what ties a text to its field. A new or moved field has to change
// here, in RestoreDefParams() and in the template reading and writing alike.
QList<QLineEdit *> TfmOFDParams::Edits() const
{
    return {edtOFDServer, edtOFDPort, edtOFDName, edtOFDUrl, edtINNOFD, edtTaxOfficeURL, edtServerKM, edtPortKM, edtSenderEmail};
}

QStringList TfmOFDParams::Texts() const
{
    QStringList texts;
    for (QLineEdit *e : Edits())
        texts << e->text();
    return texts;
}

void TfmOFDParams::SetTexts(const QStringList &Texts)
{
    const auto edits = Edits();
    // value() gives an empty string past the end, so a short list clears the remaining fields and
    // surplus texts are ignored. Six texts would empty the KM server, the KM port and the sender
    // e-mail.
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(Texts.value(i));
}

void TfmOFDParams::LoadTemplate(const QString &Path)
{
    QStringList texts;
    // When loading reports failure the fields keep what they held.
    if (LoadOFDTemplate(Path, texts))
        SetTexts(texts);
}

// Puts back the copy PageShow() took, in the order of Edits(). The ports were kept as numbers, so
// a port field that was empty then comes back as "0".
void TfmOFDParams::RestoreDefParams()
{
    const TRegParams &d = FDefRegParams;
    SetTexts({d.OFDServer, QString::number(d.OFDPort), d.OFDName, d.OFDUrl, d.OFDINN, d.TaxOfficeURL, d.ServerKM,
              QString::number(d.PortKM), d.SenderEmail});
}

void TfmOFDParams::cbTemplateActivated(int Index)
{
    // With one entry the list holds just the prompt, and there is no template to choose.
    if (cbTemplate->count() <= 1 || Index < 0)
        return;
    if (Index == 0) {
        RestoreDefParams();
        return;
    }
    // The item data is the position in FFileList, one less than the row because of the prompt: row
    // 1 carries 0 and loads the first file.
    LoadTemplate(FFileList.value(cbTemplate->itemData(Index).toInt()));
}

void TfmOFDParams::btnOpenFileClick()
{
    QString name;
    if (OpenFileDialog(this, name, TemplateFilter, {}, QStringLiteral("xml"), OFDTemplateFolder()))
        LoadTemplate(name);
}

void TfmOFDParams::btnSaveFileClick()
{
    QString name;
    // The texts are saved as they stand, without the checks made in Next(), so a half-filled form
    // can be kept as a template.
    if (SaveFileDialog(this, name, TemplateFilter, {}, QStringLiteral("xml"), OFDTemplateFolder()))
        SaveOFDTemplate(name, Texts());
}

void TfmOFDParams::btn1Click()
{
    Driver().ShowProperties();
}

void TfmOFDParams::PageShow()
{
    const QSignalBlocker block(cbTemplate);
    cbTemplate->clear();
    // The file list and the entries are rebuilt together, since each entry refers to its file by
    // position.
    FFileList = OFDTemplateFiles(OFDTemplateFolder(), PreferredOFDName());
    cbTemplate->addItem(QStringLiteral("--Выбрать шаблон--"));
    for (int i = 0; i < FFileList.size(); ++i)
        cbTemplate->addItem(QFileInfo(FFileList[i]).completeBaseName(), i);
    cbTemplate->setCurrentIndex(0);

    const TRegParams &p = Controller().RegParams;
    SetEditEnabled(edtOFDServer, p.OFDEnabled);
    SetEditEnabled(edtOFDPort, p.OFDEnabled);
    // The same test recurs in ReadFromKKT(), Next() and SaveToKKT(); the four must agree, or a
    // disabled field could be demanded from the user.
    const bool km = p.FFD == 4;
    for (QWidget *w : {static_cast<QWidget *>(edtServerKM), static_cast<QWidget *>(edtPortKM),
                       static_cast<QWidget *>(lblServerKM), static_cast<QWidget *>(lblPortKM)})
        w->setEnabled(km);

    // The fields must be filled before they are copied below. The other way round, the defaults
    // would be the texts left from an earlier showing.
    ReadFromKKT();
    FDefRegParams.OFDServer = edtOFDServer->text();
    // Without an operator table the port edit stays empty: it reads as 0.
    FDefRegParams.OFDPort = p.OFDEnabled ? StrToInt(edtOFDPort->text()) : IntDef(edtOFDPort->text());
    FDefRegParams.OFDName = edtOFDName->text();
    FDefRegParams.OFDUrl = edtOFDUrl->text();
    FDefRegParams.OFDINN = edtINNOFD->text();
    FDefRegParams.TaxOfficeURL = edtTaxOfficeURL->text();
    FDefRegParams.ServerKM = edtServerKM->text();
    FDefRegParams.PortKM = IntDef(edtPortKM->text());
    FDefRegParams.SenderEmail = edtSenderEmail->text();
    cbTemplate->setMaxVisibleItems(qMax(1, cbTemplate->count()));
}

// A value already in RegParams wins over the device's table, so coming back to the page shows what
// was entered before. An empty text or a port of 0 counts as not set: a stored port of 7777 is
// shown as it is, while 0 makes the table be read.
void TfmOFDParams::ReadFromKKT()
{
    const TRegParams &p = Controller().RegParams;
    TDisconnectOnExit disconnect(Driver());
    if (p.OFDEnabled) {
        edtOFDServer->setText(!p.OFDServer.isEmpty() ? p.OFDServer : ReadTableStr(19, 1, 1));
        edtOFDPort->setText(QString::number(p.OFDPort != 0 ? p.OFDPort : ReadTableInt(19, 1, 2)));
    }
    edtOFDName->setText(!p.OFDName.isEmpty() ? p.OFDName : ReadTableStr(18, 1, 10));
    edtOFDUrl->setText(!p.OFDUrl.isEmpty() ? p.OFDUrl : ReadTableStr(18, 1, 11));
    edtINNOFD->setText(!p.OFDINN.isEmpty() ? p.OFDINN : ReadTableStr(18, 1, 12));
    edtTaxOfficeURL->setText(!p.TaxOfficeURL.isEmpty() ? p.TaxOfficeURL : ExpectedTaxOfficeURL());
    if (p.FFD == 4) {
        if (p.ServerKM.isEmpty())
            edtServerKM->setText(ReadTableStr(19, 1, 5));
        if (p.PortKM == 0)
            edtPortKM->setText(QString::number(ReadTableInt(19, 1, 6)));
    }
    edtSenderEmail->setText(!p.SenderEmail.isEmpty() ? p.SenderEmail : ReadTableStrDef(18, 1, 15));
}

// Each failed check throws, which leaves both RegParams and NextPageClass as they were. The checks
// run in a fixed order, so the user is told of one fault at a time.
void TfmOFDParams::Next()
{
    TController &c = Controller();
    const bool ofd = c.RegParams.OFDEnabled;
    if (ofd) {
        Require(edtOFDServer, "Сервер ОФД");
        Require(edtOFDPort, "Порт сервера ОФД");
    }
    Require(edtOFDName, "Имя ОФД");
    Require(edtOFDUrl, "URL ОФД");
    Require(edtINNOFD, "ИНН ОФД");
    Require(edtTaxOfficeURL, "URL налог. органа");
    const QString expected = ExpectedTaxOfficeURL();
    // Another address is allowed once the user confirms it. The comparison is exact, so a
    // difference in case or a final slash also asks. Cancel is the default button, so pressing
    // Enter does not accept the difference.
    if (edtTaxOfficeURL->text() != expected
        && MessageBox(this,
                      QStringLiteral("URL налогового органа отличается от \n\"") + expected
                          + QStringLiteral("\"\nПродолжить?"),
                      QStringLiteral("Внимание!"), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDOK)
        throw Exception(QStringLiteral("Исправьте URL налогового органа"));
    if (c.RegParams.FFD == 4) {
        Require(edtServerKM, "Сервер KM");
        Require(edtPortKM, "Порт сервера KM");
    }
    Require(edtSenderEmail, "E-mail отправителя");
    if (!IsValidEmail(edtSenderEmail->text()))
        throw Exception(QStringLiteral("Введен некорректный E-mail отправителя"));
    // A conversion error raised by CheckINN() gets its own message. The exception thrown for a
    // failed check is no EConvertError, so it passes this handler unchanged.
    try {
        if (!CheckINN(edtINNOFD->text().trimmed()))
            throw Exception(QStringLiteral("ИНН ОФД не валидный!"));
    } catch (const EConvertError &) {
        throw Exception(QStringLiteral("Ошибка в ИНН ОФД"));
    }
    // Saving comes before the choice of page, because a port out of range still throws here.
    SaveToKKT();
    c.NextPageClass = c.IsOFDSettingMode ? &TfmSelectNetType::staticMetaObject : &TfmUserParams::staticMetaObject;
}

void TfmOFDParams::SaveToKKT()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    // Both ports are checked before anything is stored.
    const int port = CheckedPort(edtOFDPort, "Порт сервера ОФД", p.OFDEnabled);
    // Outside FFD 4 the KM port is converted but not range-checked, as its field is disabled and
    // the user could not correct it.
    const int portKM = p.FFD == 4 ? CheckedPort(edtPortKM, "Порт сервера KM", false) : IntDef(edtPortKM->text());
    if (c.IsOFDSettingMode && p.OFDEnabled) {
        // This task exists to set up the link: the edited server goes into the device.
        TDisconnectOnExit disconnect(Driver());
        WriteTableStr(19, 1, 1, edtOFDServer->text());
        WriteTableInt(19, 1, 2, port);
    }
    // RegParams changes only after the device writes, so a write that throws leaves the earlier
    // values in place.
    p.OFDServer = edtOFDServer->text();
    p.OFDName = edtOFDName->text();
    p.OFDUrl = edtOFDUrl->text();
    p.OFDINN = edtINNOFD->text();
    p.TaxOfficeURL = edtTaxOfficeURL->text();
    p.ServerKM = edtServerKM->text();
    p.SenderEmail = edtSenderEmail->text();
    p.OFDPort = port;
    p.PortKM = portKM;
}
