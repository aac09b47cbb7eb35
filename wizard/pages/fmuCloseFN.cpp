/*
 * Showing the page is what closes the fiscal storage's archive: PageShow runs the closing, reports
 * the outcome in lblStatus and, in BrennMode, goes on to collect the closing record into
 * FBrennParams. FRecordRead tells whether that collection ran to its end; the save button repeats
 * it if it did not, then writes the report. The document number and fiscal sign are taken from the
 * driver right after the closing, ahead of the other reads. Next leads back to the choice of work
 * type.
 */
#include "wizard/pages/fmuCloseFN.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kelvo/Kelvo.h"
#include "kelvo/KelvoTypes.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/untDriver.h"

TfmCloseFN::TfmCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
    SetDesignSize(516, 215);

    lblStatus = MakeLabel(QString(), this, 13);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblBrennFactoryCode = MakeLabel(QStringLiteral("Код завода:"), this, 13);
    lblBrennFactoryCode->setObjectName(QStringLiteral("lblBrennFactoryCode"));
    edtBrennFactoryCode = new QLineEdit(this);
    edtBrennFactoryCode->setObjectName(QStringLiteral("edtBrennFactoryCode"));
    edtBrennFactoryCode->setFont(BoldFont(13));
    btnSaveBrenn = new QPushButton(QStringLiteral("Сохранить в формате Brenn..."), this);
    btnSaveBrenn->setObjectName(QStringLiteral("btnSaveBrenn"));
    btnSaveBrenn->setFont(BoldFont(16));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->setVerticalSpacing(12);
    layout->addWidget(lblStatus, 0, 0, 1, 2);
    layout->addWidget(lblBrennFactoryCode, 1, 0);
    layout->addWidget(edtBrennFactoryCode, 1, 1);
    layout->addWidget(btnSaveBrenn, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    // The save controls start hidden; PageShow reveals them after a successful closing in
    // BrennMode.
    ShowCustomerControls(false);

    connect(btnSaveBrenn, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSaveBrennClick(); }); });
}

void TfmCloseFN::ShowCustomerControls(bool AVisible)
{
    lblBrennFactoryCode->setVisible(AVisible);
    edtBrennFactoryCode->setVisible(AVisible);
    btnSaveBrenn->setVisible(AVisible);
}

// The text is set before KeepWrappedLines because the height is measured from it. The width of 468
// is the design width 516 less the left and right margins of 24 each.
void TfmCloseFN::SetStatus(const QString &AText, const QColor &AColor)
{
    SetLabelColor(lblStatus, AColor);
    lblStatus->setText(AText);
    // The device's text may be long: the label keeps room for all its lines.
    KeepWrappedLines(lblStatus, 468);
}

void TfmCloseFN::PageShow()
{
    ShowCustomerControls(false);
    lblStatus->clear();
    // The record and its flag are reset before the device is touched, so a page shown again cannot
    // offer the record of an earlier closing.
    FBrennParams = TBrennCloseFNRec();
    FRecordRead = false;
    TKelvo &d = Driver();
    TDisconnectOnExit disconnect(d);
    // The press of "Далее >" that led here was the confirmation.
    const int code = d.FNCloseFiscalMode();
    if (code != 0) {
        SetStatus(QStringLiteral("Ошибка при закрытии архива ФН: ") + QString::number(code) + QStringLiteral(", ")
                      + QString(d.ResultCodeDescription),
                  Qt::red);
        // A refused closing is reported as text, not raised. The save controls stay hidden and the
        // record stays empty.
        return;
    }
    SetStatus(QStringLiteral("Архив ФН успешно закрыт "), Qt::black);
    if (!Controller().BrennMode)
        return;
    // ReadCloseRecord does not fill these two fields, so a repeated read at saving time relies on
    // the values kept here.
    FBrennParams.DocNumber = d.DocumentNumber;
    FBrennParams.FiscalSign = d.FiscalSignAsString;
    // The report of this closing must stay savable even when a read fails.
    ShowCustomerControls(true);
    ReadCloseRecord();
}

// The flag is set on the last line, so an exception from any step leaves it false and the next
// save starts the whole read again.
void TfmCloseFN::ReadCloseRecord()
{
    TKelvo &d = Driver();
    TBrennCloseFNRec &r = FBrennParams;
    r.Address = ReadTableStr(18, 1, 9).trimmed();
    r.PayPlace = ReadTableStr(18, 1, 14).trimmed();
    r.UserName = ReadTableStr(18, 1, 7).trimmed();
    r.INN = ReadTableStr(18, 1, 2).trimmed();
    r.RNM = ReadTableStr(18, 1, 3).trimmed();
    r.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
    r.FFD = ReadFFDVersion();
    r.Cashier = ReadTableStr(18, 1, 8).trimmed();
    r.CashierINN.clear();
    r.FNSerial = ReadTableStr(18, 1, 4).trimmed();
    CheckDriverResult(d.FNGetStatus());
    CheckDriverResult(d.FNFindDocument());
    // Date counts days and Time is a fraction of a day, so their sum is one moment: a Time of 0.5
    // means noon.
    r.DateTime = TDateTimeToDateTime(d.Date + d.Time);
    CheckDriverResult(d.FNGetCurrentSessionParams());
    r.SessionNumber = d.SessionNumber;
    FRecordRead = true;
}

void TfmCloseFN::btnSaveBrennClick()
{
    // A failed read raises here, and nothing is written.
    if (!FRecordRead) {
        // The guard lives only in this block, so the connection is released before the file dialog
        // waits for the user.
        TDisconnectOnExit disconnect(Driver());
        ReadCloseRecord();
    }
    // The first argument is the document type: the registration page passes 1 or 2 to the same
    // function, a closing passes 3.
    QString name = BrennFileName(3, FBrennParams.KKTSerial, FBrennParams.DateTime.date(), edtBrennFactoryCode->text());
    if (SaveTextFileDialog(this, name))
        SaveCloseFNReport(FBrennParams, name);
}

void TfmCloseFN::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
}
