#include "testbench/pages/device/TfmCashTotalizer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shared/DelphiFormat.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmCashTotalizer> Buttons[] = {
    {"btnReadAll", "Прочитать денежные регистры", "GetCashReg", &TfmCashTotalizer::btnReadAllClick},
    {"btnReadExCashReg", "Прочитать расширенные регистры (К)", "GetCashRegEx",
     &TfmCashTotalizer::btnReadExCashRegClick},
    {"btnReadFNCounters", "Синхронизировать регистры с счетчиками ФН", "FNCountersSync",
     CheckedOp(&TKelvo::FNCountersSync)},
};

QString CashLine(int number, const QString &name, const QString &value)
{
    return Format(QStringLiteral(" %3d.%-56s : %s"), {number, name, value});
}

} // namespace

TfmCashTotalizer::TfmCashTotalizer(QWidget *owner) : TTotalizerListPage(owner)
{
    setObjectName(QStringLiteral("fmCashTotalizer"));
    setWindowTitle(QStringLiteral("Денежные регистры"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 3);
    LayOutTableButtons(buttons, {btnStop}, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
}

void TfmCashTotalizer::btnReadAllClick()
{
    RunListing(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"), [this](const TPageLoop &loop) {
        TDriver &d = Driver();
        for (int number = 0; number <= 255; ++number) {
            loop.CheckStop();
            d.RegisterNumber = number;
            if (d.GetCashReg() != 0)
                throw ELoopAbort::Failed(d.ResultCode, d.ResultCodeDescription);
            AddText(CashLine(number, d.NameCashReg, d.AmountToStr(d.ContentsOfCashRegister)));
            QCoreApplication::processEvents();
        }
    });
}

void TfmCashTotalizer::btnReadExCashRegClick()
{
    RunListing(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"), [this](const TPageLoop &loop) {
        TDriver &d = Driver();
        for (int number = 4096; number <= 4522; ++number) {
            loop.CheckStop();
            d.RegisterNumber = number;
            if (d.GetCashRegEx() != 0)
                throw ELoopAbort::Failed(d.ResultCode, d.ResultCodeDescription);
            const Currency content = d.ContentsOfCashRegister;
            const QString value = IsCountRegister(number) ? QString::number(std::llround(content.ToDouble()))
                                                          : d.AmountToStr(content);
            AddText(CashLine(number, d.NameCashRegEx, value));
            QCoreApplication::processEvents();
        }
    });
}
