#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TFNNotificationArchive;
struct TUploadOutcome;

// "Архив ФН": the storage's archive for the marking operator, the marking
// goods sales report and the read-out report.
class TfmFNArchive : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget *owner = nullptr);

    // "Arc_<serial, 16 digits>_<first>_<last>"; the serial must be a whole number.
    static QString GetDefaultFileName(const QByteArray &Serial, int First, int Last);
    // The FFD version as the model keeps it (its low byte).
    static uint8_t GetFFDVersion();
    // The outcome of a read-out report as the page shows it.
    static QString OutcomeText(const TUploadOutcome &Outcome, const QString &FileName);

    void btnReadFNArchiveClick();
    void btnReadLastDocClick();
    void btnStopClick();
    void UploadArhiveFNbtnClick();
    void FormShow();
    void chkDownloadAllClick();
    void btnGetNotificationCountClick();
    void btnSaveNotificationsClick();

    void EnableButtons(bool value) override;

    QSpinBox *seFirstDocumentNumber = nullptr;
    QSpinBox *seLastDocumentNumber = nullptr;
    QPushButton *btnStop = nullptr;
    QCheckBox *chkIncludeMarkingOnly = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *lblPercent = nullptr;
    QLineEdit *edtFirstNotification = nullptr;
    QLineEdit *edtNotificationCount = nullptr;
    QCheckBox *chkDownloadAll = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateForm();
    void ReadNotifications(TFNNotificationArchive &Archive, int First, int Count, bool All);
    // The bar one step on, the percent label after it.
    void StepProgress();
    // "Прервать" ends the notification export with an error; otherwise the
    // window's events are processed.
    void NextNotificationStep();
    void ReportMessage(int Document, int Last);
    void RunReport(const QString &FileName);

    bool FStopFlag = false;
};
