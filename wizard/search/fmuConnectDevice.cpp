/*
 * Shows the connection instructions and checks the driver before the wizard may go on. Each time
 * the page is shown, PageShow creates the driver and compares its version with MinVersion. A
 * driver that cannot be created and one that is too old both show a red message and disable the
 * next button; otherwise the button is enabled.
 */
#include "wizard/search/fmuConnectDevice.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuSelectPortType.h"

namespace {

const int MinVersion[4] = {4, 13, 0, 594};

} // namespace

QString MinDriverVersionText()
{
    return QStringLiteral("%1.%2.%3.%4").arg(MinVersion[0]).arg(MinVersion[1]).arg(MinVersion[2]).arg(MinVersion[3]);
}

TfmConnectDevice::TfmConnectDevice(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmConnectDevice"));
    setWindowTitle(QStringLiteral("Подключите устройство"));

    lbl1 = MakeLabel(QStringLiteral("1. Подключите устройство к  ПК\r\n2. Включите устройство, дождитесь звукового сигнала\r\n3. Нажмите \"Далее\""), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lblInfo = MakeLabel(QString(), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    SetLabelColor(lblInfo, Qt::red);
    lblInfo->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    layout->setSpacing(16);
    layout->addWidget(lbl1);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmConnectDevice::PageShow()
{
    // A message from an earlier showing must not stay while the driver is checked again.
    lblInfo->hide();
    bool failed = false;
    QString cause;
    try {
        CreateDriver();
    } catch (const std::exception &e) {
        failed = true;
        cause = QString::fromUtf8(e.what());
    } catch (...) {
        // An exception of another type carries no text, so the cause stays empty and only the
        // fixed message is shown.
        failed = true;
    }
    if (failed) {
        // The cause on a line of its own: the fixed text alone hides it.
        QString text = QStringLiteral("Внимание! Не установлен драйвер ФР\r\nДля корректной работы установите драйвер версии не ниже ")
                       + MinDriverVersionText() + QStringLiteral(" и перезапустите приложение");
        if (!cause.isEmpty())
            text += QStringLiteral("\r\n") + cause;
        lblInfo->setText(text);
        Controller().EnableNext(false);
        // Only a driver that cannot be created turns the settings off too; one that is too old
        // leaves them as they are.
        Controller().EnableSettings(false);
        lblInfo->show();
        // The version check below needs the driver, so it must not run after a failed creation.
        return;
    }
    TKelvo &d = Driver();
    const int cmp = CompareVersions(d.DriverMajorVersion, d.DriverMinorVersion, d.DriverRelease, d.DriverBuild,
                                    MinVersion[0], MinVersion[1], MinVersion[2], MinVersion[3]);
    if (cmp < 0) {
        lblInfo->setText(QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\nДля корректной работы необходима версия не ниже ")
                         + MinDriverVersionText());
        lblInfo->show();
        Controller().EnableNext(false);
    } else {
        lblInfo->hide();
        Controller().EnableNext(true);
    }
}

void TfmConnectDevice::Next()
{
    Controller().NextPageClass = &TfmSelectPortType::staticMetaObject;
}
