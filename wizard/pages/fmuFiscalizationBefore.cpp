/*
 * Previews the parameters gathered in the controller's RegParams as a text slip, and registers the
 * device with them on Next. PageShow first puts the serial numbers of the register and its fiscal
 * storage into that shared record, so the slip shows the connected device. The font, label and
 * memo helpers here also serve other report pages.
 */
#include "wizard/pages/fmuFiscalizationBefore.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/registration/RegParams.h"
#include "wizard/registration/untDriver.h"

QFont SlipFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    return font;
}

void KeepWrappedLines(QLabel *label)
{
    KeepWrappedLines(label, ReportPageMinWidth);
}

void KeepWrappedLines(QLabel *label, int width)
{
    // Wrapping must be on before the height is asked for, since a QLabel without it has no height
    // for a width. The result fits the current text only, so callers repeat this after changing
    // the text.
    label->setWordWrap(true);
    label->setMinimumWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

QPlainTextEdit *MakeSlipMemo(QWidget *parent, int pointSize)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(SlipFont(pointSize));
    return memo;
}

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));
    SetDesignSize(584, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    lbl1 = MakeLabel(QString(), this, 15);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    layout->addWidget(lbl1);
    Memo = MakeSlipMemo(this, 15);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);
}

void TfmFiscalizationBefore::PageShow()
{
    TRegParams &p = Controller().RegParams;
    lbl1->setText(p.FirstTime ? QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:")
                              : QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    KeepWrappedLines(lbl1);
    TKelvo &d = Driver();
    TDisconnectOnExit disconnect(d);
    CheckDriverResult(d.ReadSerialNumber());
    // Both serial reads leave their result in SerialNumber, so this one is copied before
    // FNGetSerial replaces it.
    p.KKTSerial = d.SerialNumber;
    CheckDriverResult(d.FNGetSerial());
    p.FNSerial = d.SerialNumber;
    // The preview has a fixed width of 80 characters; the result page takes its width from the
    // printer instead.
    FSlip.SetWidth(80);
    FSlip.SetWidth2(24);
    FSlip.SetRightAligned(false);
    FSlip.Clear();
    BuildRegistrationSlip(FSlip, false, p);
    Memo->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

void TfmFiscalizationBefore::Next()
{
    {
        // The block ends the connection before the next page is set. If RegisterDevice raises, the
        // guard still disconnects and NextPageClass is not changed.
        TDisconnectOnExit disconnect(Driver());
        Controller().RegParams.RegisterDevice();
    }
    Controller().NextPageClass = &TfmFiscalizationInfo::staticMetaObject;
}
