#pragma once

#include <QString>
#include <QStringList>

#include "shared/BaseForm.h"

class QLabel;
class QListWidget;
class QPushButton;

// The maker's texts and links of the About box. They are settings (key
// "\SOFTWARE\Ostrevan\About" under the current user, values "FirmName",
// "Address", "WebSite", "SupportMail"); the defaults are neutral placeholders.
struct TAboutSettings
{
    QString FirmName;
    QString Address;
    QString WebSite;
    QString SupportMail;
};
TAboutSettings AboutSettings();

class TfmAbout : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);

    QLabel *NameLabel;
    QLabel *lblFirmName;
    QLabel *imgLogo;
    QLabel *Label1;
    QListWidget *lbVersion;
    QLabel *lblWebSite;
    QLabel *lblURL;
    QLabel *lblSupport;
    QLabel *lblSupportMail;
    QPushButton *btnOK;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAboutSettings FSettings;
};

// Shows the About box modally over parent with title and the version lines.
void ShowAboutBox(QWidget *parent, const QString &Title, const QStringList &Lines);
