/*
 * Reads the finished registration back from the register, shows it as a slip, and lets the user
 * print or save it. ReadResult refreshes the controller's shared RegParams and fills Memo.
 * Printing and the plain text file take their lines from Memo, while the Brenn report is built
 * from RegParams. Both sources are filled by PageShow, which keeps the buttons disabled until the
 * read has succeeded.
 */
#include "wizard/pages/fmuFiscalizationInfo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "kelvo/KelvoTypes.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFinalMessage.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/RegParams.h"
#include "wizard/registration/untDriver.h"

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(QStringLiteral("Печать чека о фискализации"));
    SetDesignSize(585, 350);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    auto label = [this](const QString &text, const char *name) {
        QLabel *l = MakeLabel(text, this, 15);
        l->setObjectName(QString::fromLatin1(name));
        // The label is measured with the text it has now; lbl1 is still empty, so ReadResult
        // measures it again.
        KeepWrappedLines(l);
        return l;
    };
    lbl1 = label(QString(), "lbl1");
    layout->addWidget(lbl1);
    Memo = MakeSlipMemo(this, 13);
    layout->addWidget(Memo, 1);
    lbl2 = label(QStringLiteral("Необходимо зарегистрировать ККТ в личном кабинете ОФД"), "lbl2");
    layout->addWidget(lbl2);
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(BoldFont(16));
        return b;
    };
    btnPrintReceipt = button(QStringLiteral("Распечатать чек для регистрации в ЛК ОФД"), "btnPrintReceipt");
    btnSave = button(QStringLiteral("Сохранить..."), "btnSave");
    layout->addWidget(btnPrintReceipt);
    layout->addWidget(btnSave);
    btnSaveBrenn = button(QStringLiteral("Сохранить в формате Brenn..."), "btnSaveBrenn");
    // PageShow decides at each showing, by BrennMode, whether this button is visible.
    btnSaveBrenn->hide();
    layout->addWidget(btnSaveBrenn);
    lbl3 = label(QStringLiteral("Для продолжения нажмите \"Далее\""), "lbl3");
    layout->addWidget(lbl3);

    connect(btnPrintReceipt, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnPrintReceiptClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSaveClick(); }); });
    connect(btnSaveBrenn, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSaveBrennClick(); }); });
}

void TfmFiscalizationInfo::PageShow()
{
    // An earlier showing's report must not be printed or saved for this one.
    Memo->clear();
    lbl1->clear();
    btnPrintReceipt->setEnabled(false);
    btnSave->setEnabled(false);
    btnSaveBrenn->setEnabled(false);
    btnSaveBrenn->setVisible(Controller().BrennMode);
    // An exception here skips the enabling below, so a failed read leaves an empty memo and three
    // disabled buttons.
    ReadResult();
    btnPrintReceipt->setEnabled(true);
    btnSave->setEnabled(true);
    btnSaveBrenn->setEnabled(true);
}

void TfmFiscalizationInfo::ReadResult()
{
    TRegParams &p = Controller().RegParams;
    TKelvo &d = Driver();
    TDisconnectOnExit disconnect(d);
    // Printing started by the registration may still be running, so the reads wait for it to end.
    CheckDriverResult(d.WaitForPrinting());
    CheckDriverResult(d.FNGetSerial());
    // Here SerialNumber is the fiscal storage's serial; the register's own comes from table 18
    // below.
    p.FNSerial = d.SerialNumber;
    CheckDriverResult(d.FNGetFiscalizationResult());
    p.DateTime = TDateTimeToDateTime(d.Date + d.Time);
    p.INN = QString(d.INN).trimmed();
    p.RNM = QString(d.KKTRegistrationNumber).trimmed();
    // The driver value is read as an int first, then cut to its low 8 bits.
    p.TaxSystem = uint8_t(int(d.TaxType));
    p.WorkMode = uint8_t(int(d.WorkMode));
    p.ReasonCode = d.RegistrationReasonCode;
    p.DocNumber = d.DocumentNumber;
    p.FiscalSign = d.FiscalSignAsString;
    // The field numbers of table 18 match those in TfmCloseFN::ReadCloseRecord: 1 is the serial, 7
    // the user, 8 the cashier, 9 the address.
    p.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
    p.Cashier = ReadTableStr(18, 1, 8).trimmed();
    p.User = ReadTableStr(18, 1, 7).trimmed();
    p.Address = ReadTableStr(18, 1, 9).trimmed();
    p.OFDName = ReadTableStr(18, 1, 10).trimmed();
    p.OFDUrl = ReadTableStr(18, 1, 11).trimmed();
    p.OFDINN = ReadTableStr(18, 1, 12).trimmed();
    p.VersionKKT = QStringLiteral("001");
    // btnSaveBrennClick passes this type on to the file name: 1 for a first registration, 2 for a
    // repeated one.
    p.DocType = p.FirstTime ? 1 : 2;

    FSlip.Clear();
    // The font is chosen before its metrics are read, because the slip's width in characters is
    // worked out from the character width and the print width.
    d.FontType = 1;
    CheckDriverResult(d.GetFontMetrics());
    FSlip.SetWidth(ReceiptWidth(d.PrintWidth, d.CharWidth));
    FSlip.SetRightAligned(true);
    lbl1->setText(p.FirstTime ? QStringLiteral("Произведена фискализация ККТ со следующими параметрами:")
                              : QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    KeepWrappedLines(lbl1);
    // The flag is true for a finished registration; the preview page passes false.
    BuildRegistrationSlip(FSlip, true, p);
    Memo->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

void TfmFiscalizationInfo::btnPrintReceiptClick()
{
    TKelvo &d = Driver();
    TDisconnectOnExit disconnect(d);
    // The lines come from Memo, so the paper carries exactly the report on screen and nothing is
    // read from the device again.
    const QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        d.StringForPrinting = line;
        // A busy printer gets a few more tries; any other refusal skips the line.
        for (int attempt = 1; attempt <= PrintTries; ++attempt) {
            const int code = d.PrintString();
            if (code != E_PRINTING && code != E_PRINTING_WAIT)
                break;
            // There is no pause after the last try: with PrintTries at 3, a line that stays busy
            // costs two pauses.
            if (attempt < PrintTries)
                QThread::msleep(PrintPauseMs);
        }
    }
    d.StringQuantity = 8;
    // Unlike a refused line, a failed feed or wait raises and ends the printing before the cut.
    CheckDriverResult(d.FeedDocument());
    CheckDriverResult(d.WaitForPrinting());
    d.CutType = true;
    d.ModelParamNumber = 35;
    CheckDriverResult(d.ReadModelParamValue());
    // The cut is sent only if model parameter 35, read just above, is true; otherwise the receipt
    // ends with the feed.
    if (QVariant(d.ModelParamValue).toBool())
        d.CutCheck();
}

QByteArray TfmFiscalizationInfo::ReportFileBytes() const
{
    // ReadResult joined the slip's lines with the same line feed, so splitting here restores them
    // one for one.
    return LinesFileBytes(Memo->toPlainText().split(QLatin1Char('\n')));
}

void TfmFiscalizationInfo::btnSaveClick()
{
    QString name = QStringLiteral("Fiscalization.txt");
    if (!SaveTextFileDialog(this, name))
        return;
    QSaveFile file(name);
    // QSaveFile writes to a temporary file, and commit puts it in place of the target. If opening,
    // writing or committing fails, an existing file of that name keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportFileBytes()) < 0 || !file.commit())
        throw Exception(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(name, file.errorString()));
}

void TfmFiscalizationInfo::btnSaveBrennClick()
{
    const TRegParams &p = Controller().RegParams;
    // The type, serial and date are those ReadResult stored. The factory code comes from
    // RegParams, whereas the archive closing page has its own edit for it.
    QString name = BrennFileName(p.DocType, p.KKTSerial, p.DateTime.date(), p.BrennFactoryCode);
    if (SaveTextFileDialog(this, name))
        SaveRegistrationReport(p, name);
}

void TfmFiscalizationInfo::Next()
{
    Controller().NextPageClass = &TfmFinalMessage::staticMetaObject;
}
