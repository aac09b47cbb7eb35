#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "testbench/frame/ReportPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;

// The page's notation for a group separator (1Dh) in a code.
inline constexpr const char *GroupSeparatorNotation = "<0x1D>";

// The code box of the check page: a typed 1Dh becomes "<0x1D>", and a paste
// first rewrites the clipboard's text so, then pastes it.
class TBarcodeMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

// Every "<0x1D>", in any letter case, turned back into 1Dh.
QString NotationToCode(const QString &text);

// Value-to-text tables of the marking-code checks.
QString MarkingTypeToStr(int Kind, int SubKind);
QString MarkingTypeexToStr(int Value);
QString MarkingTypeToStr2(int Value);
QString CheckItemLocalResultToStr(int Value);
QString CheckItemLocalErrorToStr(int Value);
QString KMServerErrorCodeToStr(int Value);
QString KMServerCheckingStatusToStr(int Value);
QString ReasonErrorToStr(int Value);
QString MCCheckStatusToStr(int Value);
QString MCNotificationStatusToStr(int Value);
QString MCStorageSizeToStr(int Value);

// Marking-code checks of the fiscal storage and the reading of its marking
// notifications.
class TfmFNKTN2 : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget *owner = nullptr);

    QLabel *lbl2;
    QLabel *lblBarcode;
    TBarcodeMemo *memBarcode;
    QRadioButton *rbASCII;
    QRadioButton *rbHEX;
    QComboBox *cbItemStatus;
    QComboBox *cbMeasureUnit;
    QLineEdit *edtQuantity;
    QCheckBox *chkDivisionalQuantity;
    QLineEdit *edtNumerator;
    QLineEdit *edtDenominator;
    QCheckBox *chkOSUSign;
    QCheckBox *chkSeparateKT;
    QPlainTextEdit *memResult;
    QLineEdit *edtNotificationNumber;
    QLineEdit *edtCheckSum;
    QLabel *lbl6;

    void FormShow();
    void cbItemStatusChange();
    void chkDivisionalQuantityClick();
    void chkOSUSignClick();
    void CreateMeasureUnit();
    void UpdateForm();

    void btnFNSendItemBarcodeClick();
    void btnFNCheckItemBarcodeClick();
    void btnFNAcceptMakringCodeClick();
    void btnFNDeclineMarkingCodeClick();
    void btnFNGetMarkingCodeWorkStatusClick();
    void btnFNMarkingClearBufferClick();
    void btnFNGetKMServerExchangeStatusClick();

    void btnFNBeginReadNotificationsClick();
    void btnFNReadNotificationBlockClick();
    void btnReadNotificationClick();
    void btnFNConfirmNotificationReadClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int PlannedStatus() const;
    void CodeToDriver(bool toAnsi);
    void AddCheckResult(const QString &reasonLabel);
    void AddSavedResult();
};
