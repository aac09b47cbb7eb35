/*
 * Lists cash registers in the memo, one line each. The two read buttons call ReadCashRegisters
 * with their own caption, range and kind, and it gives RunListing a loop that reads a register and
 * adds its line. A stop request or a driver error ends that loop early.
 */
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

// Pads the number to three places and the name to 56, so the colons line up: 7 starts the line as
// "   7." and 4096 as " 4096.".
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
    ReadCashRegisters(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"), 0, 255, false);
}

void TfmCashTotalizer::btnReadExCashRegClick()
{
    ReadCashRegisters(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"), 4096, 4522, true);
}

// Both bounds are included: 0 to 255 reads 256 registers, 4096 to 4522 reads 427.
void TfmCashTotalizer::ReadCashRegisters(const QString &caption, int first, int last, bool extended)
{
    RunListing(caption, [=, this](const TPageLoop &loop) {
        TDriver &d = Driver();
        for (int number = first; number <= last; ++number) {
            loop.CheckStop();
            d.RegisterNumber = number;
            // The first register that fails ends the listing, and the exception carries the
            // driver's code and text for it.
            if ((extended ? d.GetCashRegEx() : d.GetCashReg()) != 0)
                throw ELoopAbort::Failed(d.ResultCode, d.ResultCodeDescription);
            const Currency content = d.ContentsOfCashRegister;
            // The flag is tested first, so IsCountRegister is asked only about extended registers.
            // A count of 12.0000 prints as "12"; an amount goes through AmountToStr.
            const QString value = extended && IsCountRegister(number)
                                      ? QString::number(std::llround(content.ToDouble()))
                                      : d.AmountToStr(content);
            AddText(CashLine(number, extended ? d.NameCashRegEx.value() : d.NameCashReg.value(), value));
            // Handles pending window events between registers, so a press of btnStop can reach the
            // next CheckStop.
            QCoreApplication::processEvents();
        }
    });
}
