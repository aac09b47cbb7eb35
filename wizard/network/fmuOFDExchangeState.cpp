/*
 * Shows how many documents the device has yet to send to the operator, and asks the driver anew on
 * each showing of the page and each press of the refresh button. Both paths run UpdateState(),
 * which turns the driver's MessageCount into one of two texts in lblInfo. The count only informs:
 * Next() names the final page whatever the answer was.
 */
#include "wizard/network/fmuOFDExchangeState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFinalMessage.h"
#include "wizard/registration/untDriver.h"

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(QStringLiteral("Проверка отправки данных в ОФД"));
    SetDesignSize(500, 220);
    // Room for the longest outcome text, wrapped.
    setMinimumSize(460, 200);

    lblInfo = MakeLabel(QString(), this, 12, true);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Both outcome texts hold a line break, so two lines are reserved while the label is still
    // empty. With a line spacing of 20 this gives 44 pixels.
    lblInfo->setMinimumHeight(QFontMetrics(lblInfo->font()).lineSpacing() * 2 + 4);
    btnRefresh = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setMinimumSize(170, 28);
    lblSerialEntered = MakeLabel(QStringLiteral("Дождитесь отправки всех документов в ОФД"), this, 10, false);
    lblSerialEntered->setObjectName(QStringLiteral("lblSerialEntered"));
    lblSerialEntered->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 24, 12);
    layout->addWidget(lblInfo);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addWidget(lblSerialEntered);
    layout->addStretch(1);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { Guarded(this, [this] { UpdateState(); }); });
}

void TfmOFDExchangeState::PageShow()
{
    UpdateState();
}

void TfmOFDExchangeState::UpdateState()
{
    TKelvo &d = Driver();
    // Declared before the query, so the connection is dropped on every way out, a throw from the
    // check included.
    const TDisconnectOnExit disconnect(d);
    // A failing query leaves the text shown before.
    CheckDriverResult(d.FNGetInfoExchangeStatus());
    // MessageCount is filled by the query above, so it is read only once the check has passed.
    const int count = d.MessageCount;
    if (count != 0)
        lblInfo->setText(QStringLiteral("Кол-во неотправленных документов в ОФД: ") + QString::number(count)
                         + QStringLiteral("\r\n") + QStringLiteral("Проверьте настройки соединения с Интернет"));
    else
        lblInfo->setText(QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
}

void TfmOFDExchangeState::Next()
{
    Controller().NextPageClass = &TfmFinalMessage::staticMetaObject;
}
