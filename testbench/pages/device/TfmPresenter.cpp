/*
 * Drives the receipt presenter from a column of buttons beside a memo. Output and shutter buttons
 * only send a command, while the status button writes two paper sensor states into the memo.
 */
#include "testbench/pages/device/TfmPresenter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>

#include "shared/LangUtils.h"
#include "shared/untTypes.h"
#include "testbench/frame/ButtonTable.h"

namespace {

// The three output rows share one template handler, where the number in the name is the
// ReceiptOutputType sent; the shutter rows bind TKelvo methods directly.
const TButtonRow<TfmPresenter> Buttons[] = {
    {"btnOutputReceipt0", "Выдать чек", nullptr, &TfmPresenter::OutputReceipt<0>},
    {"btnOutputReceipt1", "Фиксировать чек", nullptr, &TfmPresenter::OutputReceipt<1>},
    {"btnOutputReceipt2", "Выдать чек с фиксацией", nullptr, &TfmPresenter::OutputReceipt<2>},
    {"btnOpenScreen", "Открыть заслонку", nullptr, UncheckedOp(&TKelvo::OpenScreen)},
    {"btnCloseScreen", "Закрыть заслонку", nullptr, UncheckedOp(&TKelvo::CloseScreen)},
    {"btnGetECRStatus", "Получить состояние", nullptr, &TfmPresenter::btnGetECRStatusClick},
};

} // namespace

TfmPresenter::TfmPresenter(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmPresenter"));
    setWindowTitle(QStringLiteral("Презентер"));

    CreateReportMemo(MemoMode::Editable);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, int(std::size(Buttons)));
    buttons->setRowStretch(int(created.size()), 1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmPresenter::btnGetECRStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // On a nonzero code the memo stays empty, so old sensor states are not taken for new ones.
    if (d.GetECRStatus() != 0)
        return;
    Memo->appendPlainText(GetRes("Бумага на входе в накопитель") + QLatin1Char(' ') + BoolToYesNo(d.PresenterIn));
    Memo->appendPlainText(GetRes("Бумага на выходе из накопителя") + QLatin1Char(' ') + BoolToYesNo(d.PresenterOut));
}
